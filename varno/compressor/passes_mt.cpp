#include "varno/compressor/compressor.h"
#include "varno/core/output.h"
#include "varno/core/distances.h"

#include "varno/core/statistics.h"
#include "varno/core/thread_pool.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace sVarno
{

// The start routines of the workers: the argument is the worker's slot, returned as it came.
void *s_shorten_Solution_mt(void *argument);
void *s_prime_shorten_Solution_mt(void *argument);

namespace
{

typedef sMultirobotSolutionCompressor::ProcessingArgument ProcessingArgument;
typedef sMultirobotSolutionCompressor::ProcessingArguments_vector ProcessingArguments_vector;
typedef void *(*Worker_routine)(void *);

void *run_Worker(void *argument, bool prime)
{
    ProcessingArgument &slot = *static_cast<ProcessingArgument *>(argument);
    sPrintf("Thread %d started ...\n", slot.m_thread_id);

    sMultirobotSolutionCompressor &compressor = *slot.m_compressor;
    int result;
    try
    {
        result = prime ? compressor.primeShorten_Solution(slot.m_initial_arrangement, slot.m_solution, *slot.m_graph,
                                                          slot.m_shortened_Solution, slot.m_thread_id)
                       : compressor.shorten_Solution(slot.m_initial_arrangement, slot.m_solution, *slot.m_graph,
                                                     slot.m_shortened_Solution, slot.m_thread_id);
    }
    catch (const std::bad_alloc &)
    {
        result = sCOMPRESSOR_MEMORY_ERROR;
    }
    slot.m_result = result;
    if (result >= 0)
    {
        slot.m_result = 0;
        int input_steps = slot.m_solution.get_StepCount();
        // An empty piece neither grew nor shrank.
        double ratio = input_steps == 0 ? 100.0 : slot.m_shortened_Solution.get_StepCount() * 100.0 / input_steps;
        sPrintf("Thread %d finished with ratio %.2f%%\n", slot.m_thread_id, ratio);
    }
    return argument;
}

// Starts the worker of a filled slot on the pool.
int start_Worker(sThreadPool &pool, ProcessingArgument &slot, int thread_id, Worker_routine routine)
{
    slot.m_thread_id = thread_id;
    ProcessingArgument *argument = &slot;
    if (!pool.start([argument, routine]() { routine(argument); }, &slot.m_thread))
    {
        return sCOMPRESSOR_PTHREAD_CREATE_ERROR;
    }
    return sRESULT_SUCCESS;
}

int join_Workers(sThreadPool &pool) { return pool.join_All() ? sRESULT_SUCCESS : sCOMPRESSOR_PTHREAD_JOIN_ERROR; }

// Joins every worker; a worker that could not be started counts before a failed join.
int finish_Workers(sThreadPool &pool, int start_status)
{
    int join_status = join_Workers(pool);
    return start_status < 0 ? start_status : join_status;
}

// Joins a batch of window workers and files their plans; the first negative status (in slot
// order) is returned once the whole batch is joined.
int collect_Workers(sThreadPool &pool, ProcessingArguments_vector &slots, int N_started,
                    sMultirobotSolutionCompressor::ProcessedSolutions_set &processed_solutions)
{
    int result = join_Workers(pool);
    if (result < 0)
    {
        return result;
    }
    for (int k = 0; k < N_started; ++k)
    {
        if (slots[k].m_result < 0)
        {
            return slots[k].m_result;
        }
        processed_solutions.insert(sMultirobotSolutionCompressor::ProcessedSolutionRecord(
            slots[k].m_first_arrangement, slots[k].m_last_arrangement, slots[k].m_shortened_Solution));
    }
    return sRESULT_SUCCESS;
}

// For its lifetime the workers of a pass read one distance table of the graph.
class SharedDistances
{
public:
    SharedDistances(const sUndirectedGraph *&graph, const sMultirobotSolutionCompressor::Distances_vector *&distances,
                    const sUndirectedGraph &environment,
                    const sMultirobotSolutionCompressor::Arrangements_vector &arrangements)
        : m_graph(graph), m_distances(distances)
    {
        sFill_DistanceRows(environment, arrangements, m_table);
        m_graph = &environment;
        m_distances = &m_table;
    }
    ~SharedDistances()
    {
        m_graph = nullptr;
        m_distances = nullptr;
    }
    const sMultirobotSolutionCompressor::Distances_vector &table(void) const { return m_table; }

private:
    const sUndirectedGraph *&m_graph;
    const sMultirobotSolutionCompressor::Distances_vector *&m_distances;
    sMultirobotSolutionCompressor::Distances_vector m_table;
};

// Steps first_step … last_step of the solution, renumbered from 0 without empty steps.
sMultirobotSolution extract_Piece(const sMultirobotSolution &solution, int first_step, int last_step)
{
    sMultirobotSolution piece = solution.extract_Subsolution(first_step, last_step);
    piece.remove_EmptySteps();
    return piece;
}

// Adds the moves of step `step` of source at step `position` of target.
void copy_Step(const sMultirobotSolution &source, int step, sMultirobotSolution &target, int position)
{
    if (step < (int)source.m_Steps.size())
    {
        for (const sMultirobotSolution::Move &move : source.m_Steps[step].m_Moves)
        {
            target.add_Move(position, move);
        }
    }
}

// The fixed split: (first step, last step) of each chunk, at most N_threads chunks of more than
// cap steps each but the trailing ones; a late chunk may be empty (last step before first).
std::vector<std::pair<int, int>> split_Chunks(int N_steps, int N_threads, int cap)
{
    int N_chunks = std::min(N_threads, N_steps / cap);
    if (N_chunks < N_threads && N_steps % cap != 0)
    {
        ++N_chunks;
    }
    std::vector<std::pair<int, int>> chunks;
    int remaining = N_steps - 1;
    int placement = 0;
    for (int j = 0; j < N_chunks; ++j)
    {
        int length = std::min(std::max(remaining / (N_chunks - j), cap), remaining);
        chunks.push_back(std::make_pair(placement, placement + length));
        placement += length + 1;
        remaining -= length + 1;
    }
    return chunks;
}

// The windows of a joined walk and who asks which. The walk's frontier is the first window on
// it not yet asked; a free worker takes the frontier, or else the first free window further
// along the walk, guessing a window of the cap's length where the walk is not known yet. A
// guess off the walk costs time, never the plan.
class WalkSchedule
{
public:
    struct Window
    {
        enum State
        {
            FREE,
            TAKEN,
            DONE
        } m_state = FREE;
        int m_result = 0;
        int m_next = 0;
        sMultirobotSolution m_piece;
    };

    WalkSchedule(int N_steps, int N_workers, int guess) : m_windows(N_steps), m_depth(N_workers + 1), m_guess(guess) {}

    // The next window to ask, or -1 when the walk is complete or ended at an error.
    int take(void)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        for (;;)
        {
            while (m_frontier < (int)m_windows.size() && m_windows[m_frontier].m_state == Window::DONE
                   && m_windows[m_frontier].m_result >= 0)
            {
                m_frontier = m_windows[m_frontier].m_next;
            }
            if (m_frontier >= (int)m_windows.size() || m_windows[m_frontier].m_state == Window::DONE)
            {
                return -1;
            }
            int first = m_frontier;
            for (int k = 0; k < m_depth && first < (int)m_windows.size(); ++k)
            {
                Window &window = m_windows[first];
                if (window.m_state == Window::FREE)
                {
                    window.m_state = Window::TAKEN;
                    return first;
                }
                first = window.m_state == Window::DONE ? window.m_next : first + m_guess;
            }
            m_changed.wait(lock);
        }
    }

    Window &at(int first) { return m_windows[first]; }

    void finish(int first)
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_windows[first].m_state = Window::DONE;
        }
        m_changed.notify_all();
    }

private:
    std::vector<Window> m_windows;
    const int m_depth;
    const int m_guess;
    int m_frontier = 0;
    std::mutex m_lock;
    std::condition_variable m_changed;
};

} // namespace

void *s_shorten_Solution_mt(void *argument) { return run_Worker(argument, false); }

void *s_prime_shorten_Solution_mt(void *argument) { return run_Worker(argument, true); }

/*----------------------------------------------------------------------------*/

int sCompressorPasses::shorten_Solution_mt(const sRobotArrangement &start_arrangement,
                                           const sMultirobotSolution &solution, const sUndirectedGraph &environment,
                                           sMultirobotSolution &shortened_solution)
{
    return split_Solution_mt(false, start_arrangement, solution, environment, shortened_solution);
}

int sCompressorPasses::primeShorten_Solution_mt2(const sRobotArrangement &start_arrangement,
                                                 const sMultirobotSolution &solution,
                                                 const sUndirectedGraph &environment,
                                                 sMultirobotSolution &shortened_solution)
{
    return split_Solution_mt(true, start_arrangement, solution, environment, shortened_solution);
}

// The solution is cut into at most m_N_Threads chunks of more than m_max_Makespan steps each
// (but the trailing ones), shortened side by side and put back together in order.
int sCompressorPasses::split_Solution_mt(bool prime, const sRobotArrangement &start_arrangement,
                                         const sMultirobotSolution &solution, const sUndirectedGraph &environment,
                                         sMultirobotSolution &shortened_solution)
{
    if (!is_ThreadConfigurationValid())
    {
        return sCOMPRESSOR_CONFIGURATION_ERROR;
    }
    if (m_thread_Split == THREAD_SPLIT_JOINED)
    {
        return join_Walks_mt(prime, start_arrangement, solution, environment, shortened_solution);
    }
    s_GlobalPhaseStatistics.enter_Phase(prime ? "prime_shortening_MT" : "shortening_MT");
    sPrintf("Solution shortening(mt) commenced ...\n");
    Arrangements_vector arrangements;
    unfold_Solution(start_arrangement, solution, arrangements);
    int N_steps = solution.get_StepCount();
    SharedDistances shared(m_shared_Graph, m_shared_Distances, environment, arrangements);

    if (prime)
    {
        const Distances_vector &distances = shared.table();
        int cap = m_max_Makespan;
        for (int t = 0; t <= N_steps - cap; ++t)
        {
            int lower = calc_MakespanLowerBound(arrangements[t], arrangements[t + cap], distances);
            sPrintf("%d: step potential: %d,%d: --> %d <-- (%d,%d,%d)\n", t, cap, lower, cap - lower, t, t + cap,
                    lower);
        }
    }

    const std::vector<std::pair<int, int>> chunks = split_Chunks(N_steps, m_N_Threads, m_max_Makespan);
    const int N_chunks = (int)chunks.size();
    ProcessingArguments_vector slots(m_N_Threads);
    sThreadPool pool;
    int status = sRESULT_SUCCESS;
    for (int j = 0; j < N_chunks; ++j)
    {
        int placement = chunks[j].first;
        slots[j] = ProcessingArgument(ProcessingArgument_CTX(get_Compressor()),
                                      ProcessingArgument_IN(arrangements[placement],
                                                            extract_Piece(solution, placement, chunks[j].second),
                                                            environment));
        if (prime)
        {
            sPrintf("Placement: %d\n", placement);
        }
        status = start_Worker(pool, slots[j], j, prime ? s_prime_shorten_Solution_mt : s_shorten_Solution_mt);
        if (status < 0)
        {
            break;
        }
    }

    status = finish_Workers(pool, status);
    if (status < 0)
    {
        return status;
    }

    sMultirobotSolution result;
    int N_result_steps = 0;
    for (int j = 0; j < N_chunks; ++j)
    {
        if (slots[j].m_result < 0)
        {
            return slots[j].m_result;
        }
        result = sMultirobotSolution(result, sMultirobotSolution(N_result_steps, slots[j].m_shortened_Solution));
        N_result_steps += slots[j].m_shortened_Solution.get_StepCount();
    }

    sPrintf(prime ? "Solution prime shortening(mt) finished\n" : "Solution shortening(mt) finished\n");
    shortened_solution = result;
    s_GlobalPhaseStatistics.leave_Phase();
    return sRESULT_SUCCESS;
}

/*----------------------------------------------------------------------------*/
// A window of the walk depends only on where it starts, so whichever worker asks it, the walk
// through the windows asked is the one-thread walk. The calling thread then follows it, asking
// itself any window that no worker finished (one after a failed query off the walk).

int sCompressorPasses::join_Walks_mt(bool prime, const sRobotArrangement &start_arrangement,
                                     const sMultirobotSolution &solution, const sUndirectedGraph &environment,
                                     sMultirobotSolution &shortened_solution)
{
    s_GlobalPhaseStatistics.enter_Phase(prime ? "prime_shortening_MT" : "shortening_MT");
    sPrintf("Solution shortening(mt) commenced ...\n");
    // One walk, so one distance table, for all the workers.
    const ShorteningWalk walk(start_arrangement, solution, environment, nullptr);
    const int N_steps = walk.m_N_steps;
    const int N_workers = std::min(m_N_Threads, std::max(N_steps, 1));
    WalkSchedule schedule(N_steps, N_workers, m_max_Makespan);
    auto ask = [&](int first, int thread_id) {
        WalkSchedule::Window &window = schedule.at(first);
        try
        {
            sMultirobotSolution piece;
            window.m_result = prime ? primeShorten_Window(walk, first, thread_id, piece, window.m_next)
                                    : shorten_Window(walk, first, thread_id, piece, window.m_next);
            // Kept from step 0: the piece stands at its own steps, after first empty ones.
            for (int step = first; step < (int)piece.m_Steps.size(); ++step)
            {
                copy_Step(piece, step, window.m_piece, step - first);
            }
        }
        catch (const std::bad_alloc &)
        {
            window.m_result = sCOMPRESSOR_MEMORY_ERROR;
        }
        if (window.m_result < 0)
        {
            window.m_next = first + 1;
        }
    };

    sThreadPool pool;
    int status = sRESULT_SUCCESS;
    for (int j = 0; j < N_workers && N_steps > 0 && status == sRESULT_SUCCESS; ++j)
    {
        bool started = pool.start([&schedule, &ask, j]() {
            for (int first = schedule.take(); first >= 0; first = schedule.take())
            {
                ask(first, j);
                schedule.finish(first);
            }
        });
        status = started ? sRESULT_SUCCESS : sCOMPRESSOR_PTHREAD_CREATE_ERROR;
    }
    status = finish_Workers(pool, status);
    if (status < 0)
    {
        return status;
    }

    sMultirobotSolution result;
    for (int first = 0; first < N_steps; first = schedule.at(first).m_next)
    {
        WalkSchedule::Window &window = schedule.at(first);
        if (window.m_state != WalkSchedule::Window::DONE)
        {
            ask(first, 0);
            window.m_state = WalkSchedule::Window::DONE;
        }
        if (window.m_result < 0)
        {
            return window.m_result;
        }
        for (int step = 0; step < (int)window.m_piece.m_Steps.size(); ++step)
        {
            copy_Step(window.m_piece, step, result, first + step);
        }
    }
    result.remove_EmptySteps();

    sPrintf(prime ? "Solution prime shortening(mt) finished\n" : "Solution shortening(mt) finished\n");
    shortened_solution = result;
    s_GlobalPhaseStatistics.leave_Phase();
    return sRESULT_SUCCESS;
}

/*----------------------------------------------------------------------------*/
// Windows run from i to the first arrangement whose lower bound from A[i] reaches the cap;
// only windows longer than the cap can improve and get a worker. When every slot is busy the
// whole batch is joined before the next window starts in slot 0.

int sCompressorPasses::primeShorten_Solution_mt(const sRobotArrangement &start_arrangement,
                                                const sMultirobotSolution &solution,
                                                const sUndirectedGraph &environment,
                                                sMultirobotSolution &shortened_solution)
{
    if (!is_ThreadConfigurationValid())
    {
        return sCOMPRESSOR_CONFIGURATION_ERROR;
    }
    if (m_thread_Split == THREAD_SPLIT_JOINED)
    {
        return join_Walks_mt(true, start_arrangement, solution, environment, shortened_solution);
    }
    s_GlobalPhaseStatistics.enter_Phase("prime_shortening_MT");
    sPrintf("Solution shortening(mt) commenced ...\n");
    solution.to_Screen("");
    start_arrangement.to_Screen("");

    Arrangements_vector arrangements;
    unfold_Solution(start_arrangement, solution, arrangements);
    SharedDistances shared(m_shared_Graph, m_shared_Distances, environment, arrangements);
    const Distances_vector &distances = shared.table();
    int N_steps = solution.get_StepCount();

    ProcessedSolutions_set processed_solutions;
    ProcessingArguments_vector slots(m_N_Threads);
    sThreadPool pool;
    int N_running = 0;

    for (int i = 0; i < N_steps;)
    {
        int end = i + 1;
        while (calc_MakespanLowerBound(arrangements[i], arrangements[end], distances) < m_max_Makespan && end < N_steps)
        {
            ++end;
        }
        if (end - i <= m_max_Makespan)
        {
            ++i;
            continue;
        }

        if (N_running == m_N_Threads)
        {
            int status = collect_Workers(pool, slots, N_running, processed_solutions);
            N_running = 0;
            if (status < 0)
            {
                return status;
            }
        }
        ProcessingArgument &slot = slots[N_running];
        slot = ProcessingArgument(
            ProcessingArgument_CTX(get_Compressor()),
            ProcessingArgument_IN(arrangements[i], extract_Piece(solution, i, end - 1), environment));
        slot.m_first_arrangement = i;
        slot.m_last_arrangement = end;

        int status = start_Worker(pool, slot, N_running, s_prime_shorten_Solution_mt);
        if (status < 0)
        {
            join_Workers(pool);
            return status;
        }
        ++N_running;
        i = end;
    }
    int status = collect_Workers(pool, slots, N_running, processed_solutions);
    if (status < 0)
    {
        return status;
    }

    sMultirobotSolution result;
    int position = 0;
    int copied = 0;
    for (const ProcessedSolutionRecord &record : processed_solutions)
    {
        for (; copied < record.m_first_arrangement; ++copied)
        {
            copy_Step(solution, copied, result, position++);
        }
        result = sMultirobotSolution(result, sMultirobotSolution(position, record.m_sub_Solution));
        position += record.m_sub_Solution.get_StepCount();
        copied = record.m_last_arrangement;
    }
    for (; copied < N_steps; ++copied)
    {
        copy_Step(solution, copied, result, position++);
    }
    result.remove_EmptySteps();

    sPrintf("Solution prime shortening(mt) finished\n");
    shortened_solution = result;
    s_GlobalPhaseStatistics.leave_Phase();
    return sRESULT_SUCCESS;
}

/*----------------------------------------------------------------------------*/

int sCompressorPasses::optimize_Solution_mt(const sRobotArrangement &start_arrangement,
                                            const sMultirobotSolution &solution, const sUndirectedGraph &environment,
                                            sMultirobotSolution &optimized_solution)
{
    return optimize_Loop(PASS_SHORTEN_MT, start_arrangement, solution, environment, optimized_solution);
}

int sCompressorPasses::primeOptimize_Solution_mt(const sRobotArrangement &start_arrangement,
                                                 const sMultirobotSolution &solution,
                                                 const sUndirectedGraph &environment,
                                                 sMultirobotSolution &optimized_solution)
{
    return optimize_Loop(PASS_PRIME_SHORTEN_MT, start_arrangement, solution, environment, optimized_solution);
}

int sCompressorPasses::deflate_Solution_mt(const sRobotArrangement &start_arrangement,
                                           const sMultirobotSolution &solution, const sUndirectedGraph &environment,
                                           sMultirobotSolution &deflated_solution)
{
    return deflate_Loop(true, start_arrangement, solution, environment, deflated_solution);
}

} // namespace sVarno
