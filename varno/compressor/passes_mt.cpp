#include "varno/compressor/compressor.h"
#include "varno/core/output.h"

#include "varno/core/statistics.h"

#include <algorithm>
#include <new>
#include <cstdio>
#include <pthread.h>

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
    sOutputScope output(slot.m_output_Stream);
    sPrintf("Thread %d started ...\n", slot.m_thread_id);

    sMultirobotSolutionCompressor &compressor = *slot.m_compressor;
    int result;
    // An exception that leaves a thread's start routine ends the whole process.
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

// Starts the worker of a filled slot. started tells whether the thread runs, which it may do
// even when the attributes cannot be released afterwards.
int start_Worker(ProcessingArgument &slot, int thread_id, Worker_routine routine, bool &started)
{
    started = false;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
    {
        return sCOMPRESSOR_PTHREAD_ATTR_ERROR;
    }
    slot.m_thread_id = thread_id;
    slot.m_output_Stream = sGet_Output();
    if (pthread_create(&slot.m_thread, &attributes, routine, &slot) != 0)
    {
        pthread_attr_destroy(&attributes);
        return sCOMPRESSOR_PTHREAD_CREATE_ERROR;
    }
    started = true;
    if (pthread_attr_destroy(&attributes) != 0)
    {
        return sCOMPRESSOR_PTHREAD_ATTR_ERROR;
    }
    return sRESULT_SUCCESS;
}

// Joins the workers of slots 0 … N_started - 1 in slot order, all of them even after a
// failed join.
int join_Workers(ProcessingArguments_vector &slots, int N_started)
{
    int result = sRESULT_SUCCESS;
    for (int k = 0; k < N_started; ++k)
    {
        if (pthread_join(slots[k].m_thread, nullptr) != 0)
        {
            result = sCOMPRESSOR_PTHREAD_JOIN_ERROR;
        }
    }
    return result;
}

// Joins a batch of window workers and files their plans; the first negative status (in slot
// order) is returned once the whole batch is joined.
int collect_Workers(ProcessingArguments_vector &slots, int N_started,
                    sMultirobotSolutionCompressor::ProcessedSolutions_set &processed_solutions)
{
    int result = join_Workers(slots, N_started);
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
                    const sUndirectedGraph &environment)
        : m_graph(graph), m_distances(distances)
    {
        environment.calc_AllPairsShortestPaths(m_table);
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

} // namespace

const sMultirobotSolutionCompressor::Distances_vector &
sMultirobotSolutionCompressor::pass_Distances(const sUndirectedGraph &environment, Distances_vector &own) const
{
    if (m_shared_Distances != nullptr && m_shared_Graph == &environment)
    {
        return *m_shared_Distances;
    }
    environment.calc_AllPairsShortestPaths(own);
    return own;
}

void *s_shorten_Solution_mt(void *argument) { return run_Worker(argument, false); }

void *s_prime_shorten_Solution_mt(void *argument) { return run_Worker(argument, true); }

/*----------------------------------------------------------------------------*/

sMultirobotSolutionCompressor::ProcessingArgument_CTX::ProcessingArgument_CTX()
    : m_compressor(nullptr), m_thread_id(-1), m_thread()
{
}

sMultirobotSolutionCompressor::ProcessingArgument_CTX::ProcessingArgument_CTX(sMultirobotSolutionCompressor &compressor)
    : m_compressor(&compressor), m_thread_id(-1), m_thread()
{
}

sMultirobotSolutionCompressor::ProcessingArgument_IN::ProcessingArgument_IN()
    : m_first_arrangement(-1), m_last_arrangement(-1), m_graph(nullptr)
{
}

sMultirobotSolutionCompressor::ProcessingArgument_IN::ProcessingArgument_IN(
    const sRobotArrangement &initial_arrangement, const sMultirobotSolution &solution,
    const sUndirectedGraph &environment)
    : m_first_arrangement(-1), m_last_arrangement(-1), m_initial_arrangement(initial_arrangement), m_solution(solution),
      m_graph(&environment)
{
}

sMultirobotSolutionCompressor::ProcessingArgument_OUT::ProcessingArgument_OUT() : m_result(0) {}

sMultirobotSolutionCompressor::ProcessingArgument::ProcessingArgument() {}

sMultirobotSolutionCompressor::ProcessingArgument::ProcessingArgument(const ProcessingArgument_CTX &context,
                                                                      const ProcessingArgument_IN &input)
    : ProcessingArgument_CTX(context), ProcessingArgument_IN(input)
{
}

sMultirobotSolutionCompressor::ProcessedSolutionRecord::ProcessedSolutionRecord()
    : m_first_arrangement(-1), m_last_arrangement(-1)
{
}

sMultirobotSolutionCompressor::ProcessedSolutionRecord::ProcessedSolutionRecord(int first_arrangement,
                                                                                int last_arrangement,
                                                                                const sMultirobotSolution &sub_solution)
    : m_first_arrangement(first_arrangement), m_last_arrangement(last_arrangement), m_sub_Solution(sub_solution)
{
}

bool sMultirobotSolutionCompressor::ProcessedSolutionRecord::operator==(const ProcessedSolutionRecord &record) const
{
    return m_first_arrangement == record.m_first_arrangement;
}

bool sMultirobotSolutionCompressor::ProcessedSolutionRecord::operator<(const ProcessedSolutionRecord &record) const
{
    return m_first_arrangement < record.m_first_arrangement;
}

/*----------------------------------------------------------------------------*/

int sMultirobotSolutionCompressor::shorten_Solution_mt(const sRobotArrangement &start_arrangement,
                                                       const sMultirobotSolution &solution,
                                                       const sUndirectedGraph &environment,
                                                       sMultirobotSolution &shortened_solution)
{
    return split_Solution_mt(false, start_arrangement, solution, environment, shortened_solution);
}

int sMultirobotSolutionCompressor::primeShorten_Solution_mt2(const sRobotArrangement &start_arrangement,
                                                             const sMultirobotSolution &solution,
                                                             const sUndirectedGraph &environment,
                                                             sMultirobotSolution &shortened_solution)
{
    return split_Solution_mt(true, start_arrangement, solution, environment, shortened_solution);
}

// The solution is cut into at most m_N_Threads chunks of more than m_max_Makespan steps each
// (but the trailing ones), shortened side by side and put back together in order.
int sMultirobotSolutionCompressor::split_Solution_mt(bool prime, const sRobotArrangement &start_arrangement,
                                                     const sMultirobotSolution &solution,
                                                     const sUndirectedGraph &environment,
                                                     sMultirobotSolution &shortened_solution)
{
    if (!is_ThreadConfigurationValid())
    {
        return sCOMPRESSOR_CONFIGURATION_ERROR;
    }
    s_GlobalPhaseStatistics.enter_Phase(prime ? "prime_shortening_MT" : "shortening_MT");
    sPrintf("Solution shortening(mt) commenced ...\n");
    Arrangements_vector arrangements;
    unfold_Solution(start_arrangement, solution, arrangements);
    int N_steps = solution.get_StepCount();
    SharedDistances shared(m_shared_Graph, m_shared_Distances, environment);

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

    int N_chunks = std::min(m_N_Threads, N_steps / m_max_Makespan);
    if (N_chunks < m_N_Threads && N_steps % m_max_Makespan != 0)
    {
        ++N_chunks;
    }

    ProcessingArguments_vector slots(m_N_Threads);
    int N_started = 0;
    int status = sRESULT_SUCCESS;
    int remaining = N_steps - 1;
    int placement = 0;
    for (int j = 0; j < N_chunks; ++j)
    {
        int length = remaining / (N_chunks - j);
        length = std::max(length, m_max_Makespan);
        length = std::min(length, remaining);

        slots[j] = ProcessingArgument(ProcessingArgument_CTX(*this),
                                      ProcessingArgument_IN(arrangements[placement],
                                                            extract_Piece(solution, placement, placement + length),
                                                            environment));
        if (prime)
        {
            sPrintf("Placement: %d\n", placement);
        }
        bool started;
        status = start_Worker(slots[j], j, prime ? s_prime_shorten_Solution_mt : s_shorten_Solution_mt, started);
        if (started)
        {
            ++N_started;
        }
        if (status < 0)
        {
            break;
        }
        placement += length + 1;
        remaining -= length + 1;
    }

    int join_status = join_Workers(slots, N_started);
    if (status < 0)
    {
        return status;
    }
    if (join_status < 0)
    {
        return join_status;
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
// Windows run from i to the first arrangement whose lower bound from A[i] reaches the cap;
// only windows longer than the cap can improve and get a worker. When every slot is busy the
// whole batch is joined before the next window starts in slot 0.

int sMultirobotSolutionCompressor::primeShorten_Solution_mt(const sRobotArrangement &start_arrangement,
                                                            const sMultirobotSolution &solution,
                                                            const sUndirectedGraph &environment,
                                                            sMultirobotSolution &shortened_solution)
{
    if (!is_ThreadConfigurationValid())
    {
        return sCOMPRESSOR_CONFIGURATION_ERROR;
    }
    s_GlobalPhaseStatistics.enter_Phase("prime_shortening_MT");
    sPrintf("Solution shortening(mt) commenced ...\n");
    solution.to_Screen("");
    start_arrangement.to_Screen("");

    Arrangements_vector arrangements;
    unfold_Solution(start_arrangement, solution, arrangements);
    SharedDistances shared(m_shared_Graph, m_shared_Distances, environment);
    const Distances_vector &distances = shared.table();
    int N_steps = solution.get_StepCount();

    ProcessedSolutions_set processed_solutions;
    ProcessingArguments_vector slots(m_N_Threads);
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
            int status = collect_Workers(slots, N_running, processed_solutions);
            N_running = 0;
            if (status < 0)
            {
                return status;
            }
        }
        ProcessingArgument &slot = slots[N_running];
        slot = ProcessingArgument(
            ProcessingArgument_CTX(*this),
            ProcessingArgument_IN(arrangements[i], extract_Piece(solution, i, end - 1), environment));
        slot.m_first_arrangement = i;
        slot.m_last_arrangement = end;

        bool started;
        int status = start_Worker(slot, N_running, s_prime_shorten_Solution_mt, started);
        if (started)
        {
            ++N_running;
        }
        if (status < 0)
        {
            join_Workers(slots, N_running);
            return status;
        }
        i = end;
    }
    int status = collect_Workers(slots, N_running, processed_solutions);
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

int sMultirobotSolutionCompressor::optimize_Solution_mt(const sRobotArrangement &start_arrangement,
                                                        const sMultirobotSolution &solution,
                                                        const sUndirectedGraph &environment,
                                                        sMultirobotSolution &optimized_solution)
{
    return optimize_Loop(PASS_SHORTEN_MT, start_arrangement, solution, environment, optimized_solution);
}

int sMultirobotSolutionCompressor::primeOptimize_Solution_mt(const sRobotArrangement &start_arrangement,
                                                             const sMultirobotSolution &solution,
                                                             const sUndirectedGraph &environment,
                                                             sMultirobotSolution &optimized_solution)
{
    return optimize_Loop(PASS_PRIME_SHORTEN_MT, start_arrangement, solution, environment, optimized_solution);
}

int sMultirobotSolutionCompressor::deflate_Solution_mt(const sRobotArrangement &start_arrangement,
                                                       const sMultirobotSolution &solution,
                                                       const sUndirectedGraph &environment,
                                                       sMultirobotSolution &deflated_solution)
{
    return deflate_Loop(true, start_arrangement, solution, environment, deflated_solution);
}

} // namespace sVarno
