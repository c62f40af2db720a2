/*
 * The compressor's passes over a plan (passes.cpp; the threaded ones in passes_mt.cpp):
 *
 *   shorten_Solution                 greedy, left to right: the longest window whose lower bound
 *                                    fits the cap, replaced by an optimal plan
 *   primeShorten_Solution            the same, replacing only what gets strictly shorter and
 *                                    remembering the stretches that do not in m_attempt_Database
 *   optimize_Solution / primeOptimize_Solution
 *                                    repeat a pass while it helps and m_total_Timeout lasts
 *   compress_Solution                interval dynamic programme over every stretch
 *   deflate_Solution                 optimisation, then compression while it helps
 *   *_mt                             the same on up to m_N_Threads workers of the thread pool,
 *                                    each running a single-threaded pass on its own piece, or
 *                                    joined walks (setup_ThreadSplit)
 *
 * All take (start, solution, graph, result), assign result only on success and return 0 or a
 * negative code; an error leaves the phases entered on the way current. A replacement is never
 * longer than the stretch it replaces, so no result has more steps than its input. The loops
 * check m_total_Timeout between passes only: a caller that wants it as a hard bound sets
 * setup_Deadline(sDeadline::after_Seconds(m_total_Timeout)) as well.
 *
 * Two hooks are the whole compressor's (compressor.h): the window query, whose local scope
 * (local_query.h) asks through the whole compressor, and the compressor that workers are handed.
 */
#ifndef VARNO_COMPRESSOR_COMPRESSOR_PASSES_H
#define VARNO_COMPRESSOR_COMPRESSOR_PASSES_H

#include "varno/compressor/compressor_searches.h"

#include <mutex>

namespace sVarno
{

class sCompressorPasses : public sCompressorSearches
{
public:
    using sCompressorSearches::sCompressorSearches;
    virtual ~sCompressorPasses() = default;
    // The attempt database starts empty (copy) or stays as it was (assignment).
    sCompressorPasses(const sCompressorPasses &passes) : sCompressorSearches(passes) {}
    sCompressorPasses &operator=(const sCompressorPasses &passes)
    {
        sCompressorSearches::operator=(passes);
        return *this;
    }

    // compute_OptimalSolution (min, max) for the full scope, sCompute_LocalSolution for the local
    // one (m_local_Settings).
    virtual int compute_WindowSolution(const sRobotArrangement &start_arrangement,
                                       const sRobotArrangement &final_arrangement, const sUndirectedGraph &environment,
                                       int min_makespan, int max_makespan, int &makespan,
                                       sMultirobotSolution &computed_solution, int thread_id = -1) = 0;

    int shorten_Solution(const sRobotArrangement &start_arrangement, const sMultirobotSolution &solution,
                         const sUndirectedGraph &environment, sMultirobotSolution &shortened_solution,
                         int thread_id = -1);
    int primeShorten_Solution(const sRobotArrangement &start_arrangement, const sMultirobotSolution &solution,
                              const sUndirectedGraph &environment, sMultirobotSolution &shortened_solution,
                              int thread_id = -1);
    int optimize_Solution(const sRobotArrangement &start_arrangement, const sMultirobotSolution &solution,
                          const sUndirectedGraph &environment, sMultirobotSolution &optimized_solution);
    int primeOptimize_Solution(const sRobotArrangement &start_arrangement, const sMultirobotSolution &solution,
                               const sUndirectedGraph &environment, sMultirobotSolution &optimized_solution);
    int compress_Solution(const sRobotArrangement &start_arrangement, const sMultirobotSolution &solution,
                          const sUndirectedGraph &environment, sMultirobotSolution &compressed_solution);
    int deflate_Solution(const sRobotArrangement &start_arrangement, const sMultirobotSolution &solution,
                         const sUndirectedGraph &environment, sMultirobotSolution &deflated_solution);

    int shorten_Solution_mt(const sRobotArrangement &start_arrangement, const sMultirobotSolution &solution,
                            const sUndirectedGraph &environment, sMultirobotSolution &shortened_solution);
    int primeShorten_Solution_mt2(const sRobotArrangement &start_arrangement, const sMultirobotSolution &solution,
                                  const sUndirectedGraph &environment, sMultirobotSolution &shortened_solution);
    int primeShorten_Solution_mt(const sRobotArrangement &start_arrangement, const sMultirobotSolution &solution,
                                 const sUndirectedGraph &environment, sMultirobotSolution &shortened_solution);
    int optimize_Solution_mt(const sRobotArrangement &start_arrangement, const sMultirobotSolution &solution,
                             const sUndirectedGraph &environment, sMultirobotSolution &optimized_solution);
    int primeOptimize_Solution_mt(const sRobotArrangement &start_arrangement, const sMultirobotSolution &solution,
                                  const sUndirectedGraph &environment, sMultirobotSolution &optimized_solution);
    int deflate_Solution_mt(const sRobotArrangement &start_arrangement, const sMultirobotSolution &solution,
                            const sUndirectedGraph &environment, sMultirobotSolution &deflated_solution);

protected:
    // The compressor whose passes the workers run.
    virtual sMultirobotSolutionCompressor &get_Compressor(void) = 0;

private:
    // The pass that an optimisation loop repeats; each has its own texts and pass counter.
    enum PassKind
    {
        PASS_SHORTEN,
        PASS_PRIME_SHORTEN,
        PASS_SHORTEN_MT,
        PASS_PRIME_SHORTEN_MT
    };

    int optimize_Loop(PassKind pass_kind, const sRobotArrangement &start_arrangement,
                      const sMultirobotSolution &solution, const sUndirectedGraph &environment,
                      sMultirobotSolution &optimized_solution);
    int deflate_Loop(bool multithreaded, const sRobotArrangement &start_arrangement,
                     const sMultirobotSolution &solution, const sUndirectedGraph &environment,
                     sMultirobotSolution &deflated_solution);
    // A plan unfolded for a shortening walk, with the graph's distances.
    struct ShorteningWalk
    {
        // shared: the distance table of a threaded pass over the same graph, or null (own rows).
        ShorteningWalk(const sRobotArrangement &start_arrangement, const sMultirobotSolution &solution,
                       const sUndirectedGraph &environment, const Distances_vector *shared);

        const sMultirobotSolution &m_solution;
        const sUndirectedGraph &m_environment;
        int m_N_steps;
        Arrangements_vector m_arrangements;
        Distances_vector m_own_Distances;
        const Distances_vector *m_distances;
    };
    // The walk of shorten_Solution (prime: primeShorten_Solution), window after window.
    int walk_Solution(bool prime, const sRobotArrangement &start_arrangement, const sMultirobotSolution &solution,
                      const sUndirectedGraph &environment, sMultirobotSolution &shortened_solution, int thread_id);
    // One window of the walk from arrangement first: the piece that replaces steps first ...
    // next - 1 (at their own positions) and next. It follows from first and the plan alone,
    // whichever thread asks (thread_id only names the query files).
    int shorten_Window(const ShorteningWalk &walk, int first, int thread_id, sMultirobotSolution &piece, int &next);
    int primeShorten_Window(const ShorteningWalk &walk, int first, int thread_id, sMultirobotSolution &piece,
                            int &next);
    // The fixed split shared by shorten_Solution_mt and primeShorten_Solution_mt2.
    int split_Solution_mt(bool prime, const sRobotArrangement &start_arrangement, const sMultirobotSolution &solution,
                          const sUndirectedGraph &environment, sMultirobotSolution &shortened_solution);
    // The threaded shortening passes with THREAD_SPLIT_JOINED.
    int join_Walks_mt(bool prime, const sRobotArrangement &start_arrangement, const sMultirobotSolution &solution,
                      const sUndirectedGraph &environment, sMultirobotSolution &shortened_solution);
    bool is_ThreadConfigurationValid(void) const { return m_N_Threads >= 1 && m_max_Makespan >= 1; }
    bool is_Attempted(const sRobotArrangement &start_arrangement, const sRobotArrangement &final_arrangement);
    void record_Attempt(const sRobotArrangement &start_arrangement, const sRobotArrangement &final_arrangement);

public:
    AttemptDatabase_set m_attempt_Database;
    // Serialises the prime workers' lookups and insertions in m_attempt_Database; never copied.
    std::mutex m_attempt_Database_Lock;
    // Set by a threaded pass while its workers run (a graph's table is V^2 numbers: one per
    // worker would multiply the largest allocation of a pass); never copied.
    const sUndirectedGraph *m_shared_Graph = nullptr;
    const Distances_vector *m_shared_Distances = nullptr;
};

} // namespace sVarno

#endif
