/*
 * Cuts steps out of a multi-robot plan by replacing stretches of it with shorter solver plans
 * between the same two arrangements. A walk goes through the plan from left to right, picks each
 * window by bisection, appends its piece and goes on at the window's end. The optimize loop
 * repeats such walks while they save steps, compression fills a table over all stretches and joins
 * the cheapest parts, and deflation runs the first and then repeats the second. Pieces keep the
 * step numbers of the input plan, so the gaps that shorter pieces leave are closed by
 * remove_EmptySteps at the end. A negative result is an error and is passed up before the output
 * is written.
 */
#include "varno/compressor/compressor.h"
#include "varno/core/output.h"
#include "varno/core/distances.h"

#include "varno/core/analyzer.h"
#include "varno/core/statistics.h"

#include <algorithm>
#include <cstdio>

namespace sVarno
{

namespace
{

// A solution without steps neither grew nor shrank: 100 %, not a division by zero.
double calc_Ratio(int part, int whole) { return whole == 0 ? 100.0 : part * 100.0 / whole; }

// built = merge(built, piece) without copying what was built so far.
void append_Moves(sMultirobotSolution &built, const sMultirobotSolution &piece)
{
    for (int i = 0; i < (int)piece.m_Steps.size(); ++i)
    {
        for (const sMultirobotSolution::Move &move : piece.m_Steps[i].m_Moves)
        {
            // The step number is taken over unshifted, so a piece must already stand at its place
            // in the whole plan.
            built.add_Move(i, move);
        }
    }
}

// Expects done and total above zero, which holds because a walk moves on by at least one step per
// window. The gaps inside built are not yet removed, so they are subtracted here: with 10 of 40
// steps done and 8 non-empty steps built, it prints 25 % progress and a ratio of 80 %.
void print_ShorteningProgress(int thread_id, int done, int total, const sMultirobotSolution &built)
{
    double progress = (double)done / total * 100.0;
    double ratio = (double)(built.get_StepCount() - built.calc_EmptySteps()) / done * 100.0;
    if (thread_id == -1)
    {
        sPrintf("Shortening progress = %.2f%% (current ratio = %.2f%%)\n", progress, ratio);
    }
    else
    {
        sPrintf("Thread %d shortening progress = %.2f%% (current ratio = %.2f%%)\n", thread_id, progress, ratio);
    }
}

// The moves of a compression record: its own when solved whole, else those of its parts.
void collect_Compression(const sMultirobotSolutionCompressor::CompressionRecord &record, sMultirobotSolution &solution)
{
    if (record.m_left_Record == nullptr)
    {
        append_Moves(solution, record.m_sub_Solution);
    }
    else
    {
        // The two parts are set together, so testing the left one is enough. Each part spans fewer
        // steps than its parent, which ends the recursion, and the moves land by their own step
        // numbers.
        collect_Compression(*record.m_left_Record, solution);
        collect_Compression(*record.m_right_Record, solution);
    }
}

// Except for m_phase and m_commenced, the texts are format strings that optimize_Loop hands to
// sPrintf, so their placeholders must match its arguments: the pass number for m_pass_started, the
// pass number and a ratio for m_pass_finished, a ratio alone for m_finished.
struct OptimizationTexts
{
    const char *m_phase;
    const char *m_commenced;
    const char *m_pass_started;
    const char *m_pass_finished;
    const char *m_finished;
};

// Indexed by PassKind.
const OptimizationTexts OPTIMIZATION_TEXTS[] = {
    {"optimization", "Solution optimization commenced ...", "Solution shortening pass %d ...\n",
     "Solution shortening pass %d finished with ratio %.2f%%\n", "Solution optimization finished with ratio %.2f%%\n"},
    {"prime_optimization", "Solution prime optimization commenced ...", "Solution prime shortening pass %d ...\n",
     "Solution prime shortening pass %d finished with ratio %.2f%%\n",
     "Solution prime optimization finished with ratio %.2f%%\n"},
    {"optimization_MT", "Solution optimization(mt) commenced ...", "Solution shortening(mt) pass %d ...\n",
     "Solution shortening pass %d finished with ratio %.2f%%\n", "Solution optimization finished with ratio %.2f%%\n"},
    {"prime_optimization_MT", "Solution prime optimization(mt) commenced ...",
     "Solution prime shortening(mt) pass %d ...\n", "Solution prime shortening pass %d finished with ratio %.2f%%\n",
     "Solution prime optimization finished with ratio %.2f%%\n"},
};

} // namespace

/*----------------------------------------------------------------------------*/

bool sCompressorPasses::is_Attempted(const sRobotArrangement &start_arrangement,
                                     const sRobotArrangement &final_arrangement)
{
    // The key is built before the lock is taken, which keeps the time under the lock short. The
    // lock is needed because the workers of a threaded pass call into one compressor.
    AttemptDatabaseRecord record(start_arrangement, final_arrangement);
    std::lock_guard<std::mutex> guard(m_attempt_Database_Lock);
    return m_attempt_Database.find(record) != m_attempt_Database.end();
}

// Looking up and recording take the lock separately, so two workers may both miss a pair and ask
// the solver about it. That costs a second query but does not change which plans are accepted.
void sCompressorPasses::record_Attempt(const sRobotArrangement &start_arrangement,
                                       const sRobotArrangement &final_arrangement)
{
    AttemptDatabaseRecord record(start_arrangement, final_arrangement);
    std::lock_guard<std::mutex> guard(m_attempt_Database_Lock);
    m_attempt_Database.insert(record);
}

/*----------------------------------------------------------------------------*/

sCompressorPasses::ShorteningWalk::ShorteningWalk(const sRobotArrangement &start_arrangement,
                                                  const sMultirobotSolution &solution,
                                                  const sUndirectedGraph &environment, const Distances_vector *shared)
    : m_solution(solution), m_environment(environment), m_N_steps(solution.get_StepCount()), m_distances(shared)
{
    unfold_Solution(start_arrangement, solution, m_arrangements);
    // Without a table from outside the walk fills its own, and m_distances then points into this
    // very object. A shared table was filled from the arrangements of the whole solution, of which
    // a worker's chunk is a stretch.
    if (m_distances == nullptr)
    {
        sFill_DistanceRows(environment, m_arrangements, m_own_Distances);
        m_distances = &m_own_Distances;
    }
}

// Both kinds of walk run through here and differ only in how a window is chosen. A thread_id of -1
// stands for a walk outside the worker threads; only such a walk enters and leaves a phase of the
// global statistics, since the threaded passes open one phase around all their workers.
int sCompressorPasses::walk_Solution(bool prime, const sRobotArrangement &start_arrangement,
                                     const sMultirobotSolution &solution, const sUndirectedGraph &environment,
                                     sMultirobotSolution &shortened_solution, int thread_id)
{
    if (thread_id == -1)
    {
        s_GlobalPhaseStatistics.enter_Phase(prime ? "prime_shortening" : "shortening");
    }
    // The workers of a threaded pass share its table rather than each holding one.
    ShorteningWalk walk(start_arrangement, solution, environment,
                        m_shared_Graph == &environment ? m_shared_Distances : nullptr);
    sMultirobotSolution built;
    // Both window methods set next to at least first + 1, so the walk ends after at most m_N_steps
    // windows.
    for (int first = 0; first < walk.m_N_steps;)
    {
        sMultirobotSolution piece;
        int next;
        int result = prime ? primeShorten_Window(walk, first, thread_id, piece, next)
                           : shorten_Window(walk, first, thread_id, piece, next);
        if (result < 0)
        {
            return result;
        }
        append_Moves(built, piece);
        print_ShorteningProgress(thread_id, next, walk.m_N_steps, built);
        first = next;
    }

    // Gaps are closed only now because the pieces are placed by input step numbers. If steps 0 to
    // 5 were replanned in 3 steps, the next piece still starts at step 6 and steps 3 to 5 are
    // empty.
    built.remove_EmptySteps();
    shortened_solution = built;
    if (thread_id == -1)
    {
        s_GlobalPhaseStatistics.leave_Phase();
    }
    return sRESULT_SUCCESS;
}

// Accepts a plan that is as long as the window it replaces, so the moves may change even where no
// step is saved. The prime variant leaves such a window alone.
int sCompressorPasses::shorten_Solution(const sRobotArrangement &start_arrangement, const sMultirobotSolution &solution,
                                        const sUndirectedGraph &environment, sMultirobotSolution &shortened_solution,
                                        int thread_id)
{
    return walk_Solution(false, start_arrangement, solution, environment, shortened_solution, thread_id);
}

int sCompressorPasses::primeShorten_Solution(const sRobotArrangement &start_arrangement,
                                             const sMultirobotSolution &solution, const sUndirectedGraph &environment,
                                             sMultirobotSolution &shortened_solution, int thread_id)
{
    return walk_Solution(true, start_arrangement, solution, environment, shortened_solution, thread_id);
}

// A window's end is bisected: the longest window from first whose lower bound fits the cap and
// that the solver can plan within its bounds. A plan longer than the window (the upper bound
// allows one more step than the window has) would spill into the next window's steps, so it
// counts as no plan.
int sCompressorPasses::shorten_Window(const ShorteningWalk &walk, int first, int thread_id, sMultirobotSolution &piece,
                                      int &next)
{
    // The fallback is the input's own step, used if no window can be planned; the walk then moves
    // on by one step.
    piece = walk.m_solution.extract_Subsolution(first, first);
    int lo = first;
    // lo is the last end that worked and hi the first one ruled out, so hi starts one past the
    // last arrangement and mid stays within first + 1 to m_N_steps. With first 0 and 10 steps, the
    // ends tried are 5, then 8 if 5 worked, then 6 if 8 failed.
    int hi = walk.m_N_steps + 1;
    while (hi - lo > 1)
    {
        int mid = lo + (hi - lo) / 2;
        int lower = calc_MakespanLowerBound(walk.m_arrangements[first], walk.m_arrangements[mid], *walk.m_distances);
        if (m_max_Makespan < lower)
        {
            // Even the lower bound exceeds the cap, so the window is ruled out without asking the
            // solver.
            hi = mid;
            continue;
        }
        // With a cap of 8, a window of 5 steps gets an upper bound of 6 and a window of 8 steps
        // gets 8. A plan of 6 steps for the 5-step window is turned down below.
        int upper = (mid - first < m_max_Makespan) ? mid - first + 1 : m_max_Makespan;
        sPrintf("Makespan lower:upper %d:%d\n", lower, upper);

        int makespan = -1;
        sMultirobotSolution sub_solution;
        int result = compute_WindowSolution(walk.m_arrangements[first], walk.m_arrangements[mid], walk.m_environment,
                                            lower, upper, makespan, sub_solution, thread_id);
        if (result < 0)
        {
            return result;
        }
        if (makespan == -1 || makespan > mid - first)
        {
            hi = mid;
        }
        else
        {
            // The solver's plan counts from step 0, so it is shifted to start at first. A later
            // success with a longer window overwrites it.
            piece = sMultirobotSolution(first, sub_solution);
            lo = mid;
        }
    }
    next = lo == first ? first + 1 : lo;
    return sRESULT_SUCCESS;
}

// Only strictly shorter plans replace a stretch. A stretch whose lower bound reaches the
// smaller of the cap and its length cannot improve and costs no query; a pair that the solver
// could not improve is remembered for the life of the compressor.
int sCompressorPasses::primeShorten_Window(const ShorteningWalk &walk, int i, int thread_id, sMultirobotSolution &piece,
                                           int &next)
{
    const Arrangements_vector &arrangements = walk.m_arrangements;
    piece = walk.m_solution.extract_Subsolution(i, i);
    // next moves only together with piece, while lo may run ahead of it over stretches that cannot
    // improve. Returning lo instead would skip input steps that piece does not contain.
    next = i + 1;
    int lo = i;
    int hi = walk.m_N_steps + 1;
    while (hi - lo > 1)
    {
        int mid = lo + (hi - lo) / 2;
        int lower = calc_MakespanLowerBound(arrangements[i], arrangements[mid], *walk.m_distances);
        int length = mid - i;
        int upper = std::min(m_max_Makespan, length);

        // Two cases end here without a query. With a cap of 8, a lower bound of 9 rules the end
        // out, and longer windows with it. A 5-step stretch with a lower bound of 5 is already as
        // short as it can be, but a longer one may still improve, so the search goes on to the
        // right.
        if (lower >= upper)
        {
            if (m_max_Makespan < lower)
            {
                hi = mid;
            }
            else
            {
                lo = mid;
            }
            continue;
        }

        int makespan = -1;
        sMultirobotSolution sub_solution;
        // For a remembered pair makespan stays -1, so it is handled below like a query without a
        // plan and the search turns to shorter stretches.
        if (!is_Attempted(arrangements[i], arrangements[mid]))
        {
            int result = compute_WindowSolution(arrangements[i], arrangements[mid], walk.m_environment, lower, upper,
                                                makespan, sub_solution, thread_id);
            if (result < 0)
            {
                return result;
            }
        }
        if (makespan == -1)
        {
            hi = mid;
        }
        else if (makespan < length)
        {
            piece = sMultirobotSolution(i, sub_solution);
            next = mid;
            lo = mid;
        }
        else
        {
            // A plan was found but it is no shorter than the stretch. Only this outcome is
            // remembered; a query that brought no plan is not, so a later pass may ask it again.
            record_Attempt(arrangements[i], arrangements[mid]);
            hi = mid;
        }
    }
    return sRESULT_SUCCESS;
}

/*----------------------------------------------------------------------------*/

int sCompressorPasses::optimize_Solution(const sRobotArrangement &start_arrangement,
                                         const sMultirobotSolution &solution, const sUndirectedGraph &environment,
                                         sMultirobotSolution &optimized_solution)
{
    return optimize_Loop(PASS_SHORTEN, start_arrangement, solution, environment, optimized_solution);
}

int sCompressorPasses::primeOptimize_Solution(const sRobotArrangement &start_arrangement,
                                              const sMultirobotSolution &solution, const sUndirectedGraph &environment,
                                              sMultirobotSolution &optimized_solution)
{
    return optimize_Loop(PASS_PRIME_SHORTEN, start_arrangement, solution, environment, optimized_solution);
}

// Repeats the pass until it no longer cuts steps or the time budget is spent.
int sCompressorPasses::optimize_Loop(PassKind pass_kind, const sRobotArrangement &start_arrangement,
                                     const sMultirobotSolution &solution, const sUndirectedGraph &environment,
                                     sMultirobotSolution &optimized_solution)
{
    bool multithreaded = pass_kind == PASS_SHORTEN_MT || pass_kind == PASS_PRIME_SHORTEN_MT;
    // Checked before the phase is entered, so a configuration error leaves the phase statistics
    // untouched.
    if (multithreaded && !is_ThreadConfigurationValid())
    {
        return sCOMPRESSOR_CONFIGURATION_ERROR;
    }
    const OptimizationTexts &texts = OPTIMIZATION_TEXTS[pass_kind];

    s_GlobalPhaseStatistics.enter_Phase(texts.m_phase);
    // The passes work on local copies, and optimized_solution is assigned only after the last use
    // of solution. On an error it therefore keeps what it held.
    sMultirobotSolution current = solution;
    sMultirobotSolution result;
    int pass_cnt = 1;
    sPrintf("%s\n", texts.m_commenced);
    double start_seconds = sGet_WC_Seconds();

    while (true)
    {
        sPrintf(texts.m_pass_started, pass_cnt);
        sMultirobotSolution next;
        int status;
        switch (pass_kind)
        {
        case PASS_SHORTEN:
            status = shorten_Solution(start_arrangement, current, environment, next, -1);
            break;
        case PASS_PRIME_SHORTEN:
            status = primeShorten_Solution(start_arrangement, current, environment, next, -1);
            break;
        case PASS_SHORTEN_MT:
            status = shorten_Solution_mt(start_arrangement, current, environment, next);
            break;
        // Stands for PASS_PRIME_SHORTEN_MT, the one kind not named above. A new PassKind would
        // land here unless it gets its own case, and it also needs a row in OPTIMIZATION_TEXTS.
        default:
            status = primeShorten_Solution_mt(start_arrangement, current, environment, next);
            break;
        }
        if (status < 0)
        {
            return status;
        }
        sPrintf(texts.m_pass_finished, pass_cnt, calc_Ratio(next.get_StepCount(), current.get_StepCount()));
        ++pass_cnt;

        sPrintf("Intermediate statistics:\n");
        sMultirobotSolutionAnalyzer analyzer;
        // The comparison is with the solution the caller passed in, not with the result of the
        // previous pass.
        analyzer.analyze_Solution(solution, start_arrangement, environment);
        analyzer.to_Screen("");
        analyzer.analyze_Solution(next, start_arrangement, environment);
        analyzer.to_Screen("");
        s_GlobalPhaseStatistics.to_Screen("");

        // Going on requires at least one step less, so the loop ends even without the time budget.
        // At the end the moves decide: if both plans have 40 steps, one with 115 moves replaces
        // one with 120, and a tie keeps current.
        if (next.get_StepCount() >= current.get_StepCount())
        {
            result = next.get_MoveCount() < current.get_MoveCount() ? next : current;
            break;
        }
        // The clock is read only between passes, so a running pass is not cut short and the total
        // may exceed the budget. next is shorter than current at this point and is the one to
        // keep.
        if (sGet_WC_Seconds() - start_seconds > m_total_Timeout)
        {
            result = next;
            break;
        }
        current = next;
    }

    sPrintf(texts.m_finished, calc_Ratio(result.get_StepCount(), solution.get_StepCount()));
    optimized_solution = result;
    s_GlobalPhaseStatistics.leave_Phase();
    return sRESULT_SUCCESS;
}

/*----------------------------------------------------------------------------*/
// T[i][j] is the cheapest known plan of A[i] -> A[j]: a split into two cheaper cells or the
// stretch solved whole. Every stored plan fits inside its stretch, so the parts of a split
// never share a step.

int sCompressorPasses::compress_Solution(const sRobotArrangement &start_arrangement,
                                         const sMultirobotSolution &solution, const sUndirectedGraph &environment,
                                         sMultirobotSolution &compressed_solution)
{
    s_GlobalPhaseStatistics.enter_Phase("compression");
    Arrangements_vector arrangements;
    unfold_Solution(start_arrangement, solution, arrangements);
    Distances_vector distances;
    sFill_DistanceRows(environment, arrangements, distances);

    int N_steps = solution.get_StepCount();
    // Records point to other cells of this table, so it gets its full size here and must not be
    // resized afterwards. It holds (N_steps + 1) squared records, of which only those with i < j
    // are filled.
    std::vector<std::vector<CompressionRecord>> table(N_steps + 1, std::vector<CompressionRecord>(N_steps + 1));

    for (int i = 0; i + 1 <= N_steps; ++i)
    {
        // A single step costs 1 and keeps its input moves. These cells are the leaves on which all
        // splits finally rest.
        table[i][i + 1] = CompressionRecord(1, i, i + 1, nullptr, nullptr, solution.extract_Subsolution(i, i));
    }

    for (int i = 0; i + 2 <= N_steps; ++i)
    {
        int makespan = -1;
        sMultirobotSolution sub_solution;
        int result = compute_OptimalSolution(arrangements[i], arrangements[i + 2], environment, 3, makespan,
                                             sub_solution, -1);
        if (result < 0)
        {
            return result;
        }
        // Three steps for a two-step stretch would spill into the next one: as if not found.
        if (makespan != -1 && makespan <= 2)
        {
            table[i][i + 2] = CompressionRecord(makespan, i, i + 2, nullptr, nullptr,
                                                sMultirobotSolution(i, sub_solution));
        }
        else
        {
            table[i][i + 2] = CompressionRecord(2, i, i + 2, &table[i][i + 1], &table[i + 1][i + 2],
                                                sMultirobotSolution());
        }
    }

    // Stretches are filled by growing length, because both parts of a split are shorter than the
    // whole and must be final before they are added up. Each cell may cost one solver query, so
    // the queries grow with the square of the step count and the split search with its cube.
    for (int length = 3; length <= N_steps; ++length)
    {
        for (int i = 0; i + length <= N_steps; ++i)
        {
            int j = i + length;
            int split = i + 1;
            // Cutting after the first step is the starting candidate, and only a strictly cheaper
            // cut replaces it, so ties keep the leftmost. For the stretch 0 to 4 with costs 1 + 3
            // at cut 1 and 1 + 2 at cut 2, the split moves to 2 with a cost of 3.
            int split_cost = table[i][split].m_makespan + table[split][j].m_makespan;
            for (int k = i + 2; k < j; ++k)
            {
                int cost = table[i][k].m_makespan + table[k][j].m_makespan;
                if (cost < split_cost)
                {
                    split_cost = cost;
                    split = k;
                }
            }
            CompressionRecord record(split_cost, i, j, &table[i][split], &table[split][j], sMultirobotSolution());

            int lower = calc_MakespanLowerBound(arrangements[i], arrangements[j], distances);
            if (lower <= m_max_Makespan)
            {
                int upper = length < m_max_Makespan ? length + 1 : m_max_Makespan;
                int makespan = -1;
                sMultirobotSolution sub_solution;
                int result = compute_WindowSolution(arrangements[i], arrangements[j], environment, lower, upper,
                                                    makespan, sub_solution, -1);
                if (result < 0)
                {
                    return result;
                }
                // No cell costs more than its length, so split_cost is at most length. The strict
                // comparison thus also turns down a plan of length + 1 steps, which the upper
                // bound would allow.
                if (makespan != -1 && makespan < split_cost)
                {
                    record = CompressionRecord(makespan, i, j, nullptr, nullptr, sMultirobotSolution(i, sub_solution));
                }
            }
            // The copied record points to cells of the table, not to the local variable, so it
            // stays valid after this round of the loop.
            table[i][j] = record;
        }
    }

    sMultirobotSolution result;
    // Must run while the table is alive, since the records are followed by pointer from the cell
    // of the whole plan. The parts stand at their input steps: if 0 to 2 takes one step and 2 to 4
    // takes two, step 1 is empty until the next line closes it, leaving 3 steps.
    collect_Compression(table[0][N_steps], result);
    result.remove_EmptySteps();
    compressed_solution = result;
    s_GlobalPhaseStatistics.leave_Phase();
    return sRESULT_SUCCESS;
}

/*----------------------------------------------------------------------------*/

int sCompressorPasses::deflate_Solution(const sRobotArrangement &start_arrangement, const sMultirobotSolution &solution,
                                        const sUndirectedGraph &environment, sMultirobotSolution &deflated_solution)
{
    return deflate_Loop(false, start_arrangement, solution, environment, deflated_solution);
}

// The flag selects only how the first optimization runs; the compression rounds run on the calling
// thread either way. The phases of both are entered inside the deflation phase.
int sCompressorPasses::deflate_Loop(bool multithreaded, const sRobotArrangement &start_arrangement,
                                    const sMultirobotSolution &solution, const sUndirectedGraph &environment,
                                    sMultirobotSolution &deflated_solution)
{
    if (multithreaded && !is_ThreadConfigurationValid())
    {
        return sCOMPRESSOR_CONFIGURATION_ERROR;
    }
    s_GlobalPhaseStatistics.enter_Phase("deflation");

    sMultirobotSolution optimized;
    int result = multithreaded ? optimize_Solution_mt(start_arrangement, solution, environment, optimized)
                               : optimize_Solution(start_arrangement, solution, environment, optimized);
    if (result < 0)
    {
        return result;
    }
    sMultirobotSolution compressed;
    while (true)
    {
        result = compress_Solution(start_arrangement, optimized, environment, compressed);
        if (result < 0)
        {
            return result;
        }
        // Compression runs at least once and is repeated on its own result while it saves a step,
        // since new stretches may have become solvable within the cap. Each repeat has at least
        // one step less to work on, so the loop ends.
        if (compressed.get_StepCount() >= optimized.get_StepCount())
        {
            break;
        }
        optimized = compressed;
    }

    // The last round saved no step, so the number of moves decides between its plan and the one it
    // started from; a tie keeps the latter.
    deflated_solution = compressed.get_MoveCount() < optimized.get_MoveCount() ? compressed : optimized;
    s_GlobalPhaseStatistics.leave_Phase();
    return sRESULT_SUCCESS;
}

} // namespace sVarno
