/*
 * The solution compressor: replaces stretches of a long multirobot solution with sub-solutions
 * of the smallest makespan an external SAT solver can prove.
 *
 *   sMultirobotSolutionCompressor(solver_path, sat_timeout, total_timeout, max_makespan,
 *                                 N_threads, encoding)
 *
 *   Records and enumerations (compressor_records.h, inherited from sCompressorRecords)
 *     Encoding, Answer, ThreadSplit, Scope, LocalSettings and the records of the passes
 *
 *   Plans as arrangements (compressor_arrangements.h, inherited from sCompressorArrangements)
 *     unfold_Solution / verify_Unfolding               arrangements of a plan, legality check
 *     to_Screen_arrangements / to_Stream_arrangements
 *     calc_MakespanLowerBound                          the longest distance a robot still has to go
 *
 *   Configuration, files and answers (compressor_setup.h, inherited from sCompressorSetup)
 *     CNF_*_FILENAME_PREFIX, OUTPUT_*_FILENAME_PREFIX   the twelve file-name prefixes
 *     get_CNF_Prefix / get_Output_Prefix               the pair that an encoding uses (from
 *                                                      the encoding table, encoding_table.h)
 *     build_Filename                                   prefix_L-P[#T].suffix
 *     build_SATCommand                                 the command line of one query as text
 *                                                      (it runs as an argument vector, no shell)
 *     read_AnswerWord / classify_Answer                the first word of an answer file
 *     setup_SATBackend(backend)                        sSAT_BACKEND_PROGRAM (sSAT_BACKEND_DEFAULT) or CADICAL
 *     setup_ThreadSplit(split)                         pieces alone (default) or joined walks
 *     setup_Incremental(on)                            in-process searches ask one formula
 *                                                      under assumptions (default on)
 *     setup_Deadline(deadline)                         every query and pass ends once it passes
 *     setup_WorkDirectory(directory)                   the directory holding compress/ (default
 *                                                      "": the working directory)
 *     get_UnreadableAnswers()                          answers that were garbage, empty, or
 *                                                      satisfiable without a usable model
 *
 *   SAT queries and searches (sat_query.cpp, sat_backend.h)
 *     query_Makespan                                   one query at a makespan: answer and plan
 *     compute_OptimalMakespan (max)                    linear descent
 *     compute_OptimalMakespan (min, max)               optimal bisection
 *     compute_SuboptimalMakespan (min, max)            first-success bisection
 *
 *   Decoding models (compressor_decode.h, inherited from sCompressorDecoding)
 *     extract_Computed<Encoding>Solution               read a model back into moves
 *
 *   Searches with decoding (decode.cpp)
 *     compute_OptimalSolution (max)                    linear descent + decoding
 *     compute_OptimalSolution (min, max)               optimal bisection + decoding
 *     compute_SuboptimalSolution (min, max)            first-success bisection + decoding
 *     (under m_local_Settings.m_rule standard all three ask the compact encoding in process,
 *     standard_query.h)
 *
 * The in-process back end writes no file: the formula goes clause by clause into a CaDiCaL
 * solver and the model back into the context (m_model) that the decoders read. A search asks
 * one formula of its upper makespan under the assumption "goal reached by layer k" for every
 * smaller k it tries, unless that formula would be more than about twice the first one asked.
 * A query after the deadline answers INDET without running anything, and a running one is
 * stopped (the program's process group killed, CaDiCaL terminated), so every pass ends soon
 * after the deadline with the best plan it has: a caller that wants m_total_Timeout as a hard
 * bound sets setup_Deadline(sDeadline::after_Seconds(m_total_Timeout)) as well. The optimisation
 * loops still check m_total_Timeout only between passes, as before.
 *
 * Temporary files live in compress/ under the working directory, which must exist (the
 * compressor never creates it; the prefixes start with it), or under the directory given to
 * setup_WorkDirectory: the process's working directory is never changed, so a caller's other
 * threads keep theirs. A query for L layers in process P
 * and worker T writes <CNF prefix>_L-P[#T].cnf, removes any old <answer prefix>_L-P[#T].txt,
 * runs the solver, and removes the CNF file. The answer stays only while something still needs
 * it: a search keeps just the answer of the query whose context it hands back, the decoder
 * removes that one, and the forms without a context remove it themselves. A search that returns
 * makespan -1 or an error leaves no file it created (unless removing it is what failed).
 *
 * Failures are negative codes: sCOMPRESSOR_* (varno/core/types.h) or the CNF writer's
 * sINSTANCE_CNF_OPEN_ERROR; a CNF file that was opened but not completely written (a full
 * disk) is sCOMPRESSOR_CNF_WRITE_ERROR, and the partial file is removed.
 */
#ifndef VARNO_COMPRESSOR_COMPRESSOR_H
#define VARNO_COMPRESSOR_COMPRESSOR_H

#include "varno/compressor/compressor_decode.h"
#include "varno/core/arrangement.h"
#include "varno/core/graph.h"
#include "varno/core/instance.h"
#include "varno/core/rule.h"
#include "varno/core/solution.h"
#include "varno/core/types.h"
#include "varno/encodings/context.h"
#include "varno/search/deadline.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sVarno
{

class sInProcessSolver;

class sMultirobotSolutionCompressor : public sCompressorDecoding
{
public:
    sMultirobotSolutionCompressor(const std::string &sat_solver_path, int sat_timeout, int total_timeout,
                                  int max_makespan, int N_threads, Encoding encoding);
    // Copies the configuration (back end, incremental mode and deadline included); the attempt
    // database starts empty (copy) or stays as it was (assignment), the unreadable-answer count
    // at 0 (copy) or as it was (assignment).
    sMultirobotSolutionCompressor(const sMultirobotSolutionCompressor &compressor);
    sMultirobotSolutionCompressor &operator=(const sMultirobotSolutionCompressor &compressor);

    // One query at makespan steps (makespan + 1 layers) on the configured back end. On
    // ANSWER_SAT the decoded plan, checked to lead from start to final, is appended to
    // solution; a model that does not decode to such a plan counts as an unreadable answer and
    // turns the answer into ANSWER_OTHER. An answer of ANSWER_OTHER returns
    // sCOMPRESSOR_ANSWER_ERROR.
    int query_Makespan(const sRobotArrangement &start_arrangement, const sRobotArrangement &final_arrangement,
                       const sUndirectedGraph &environment, int makespan, Answer &answer, sMultirobotSolution &solution,
                       int thread_id = -1);
    class FormulaQuery;
    // The same through a query kept by the caller, whose formula may answer makespans up to
    // upper_makespan (the instance must be the query's).
    int query_Makespan(FormulaQuery &query, int upper_makespan, const sRobotArrangement &start_arrangement,
                       const sRobotArrangement &final_arrangement, const sUndirectedGraph &environment, int makespan,
                       Answer &answer, sMultirobotSolution &solution, int thread_id = -1);

    // One search's conversation with the back end: the program back end runs one file query
    // per call; the in-process one keeps a solver and its formula between calls.
    class FormulaQuery
    {
    public:
        FormulaQuery(const sMultirobotSolutionCompressor &compressor, const sMultirobotInstance &instance,
                     int thread_id);
        ~FormulaQuery();

        FormulaQuery(const FormulaQuery &) = delete;
        FormulaQuery &operator=(const FormulaQuery &) = delete;

        // The query of N_layers layers; upper_layers is the most this search will ask for, the
        // size an in-process formula is loaded at when it is not much larger than N_layers.
        int ask(int N_layers, int upper_layers, Answer &answer, sMultirobotEncodingContext_CNFsat &context);
        // Removes the answer file the last call left (sCOMPRESSOR_UNLINK_ERROR when that fails);
        // a query that never ran, or whose solver was killed, left none.
        int remove_Answer(int N_layers);

    private:
        int load(int N_layers);

        const sMultirobotSolutionCompressor &m_compressor;
        const sMultirobotInstance &m_instance;
        int m_thread_id;
        std::unique_ptr<sInProcessSolver> m_solver;
        std::unique_ptr<sMultirobotEncodingContext_CNFsat> m_context;
        int m_layers;
        bool m_answer_File;
    };

    /*------------------------------------------------------------------------*/
    // Makespan searches. makespan receives the makespan found, -1 when none was established;
    // thread_id is -1 outside worker threads. With a context, the answer file of the makespan
    // found (and only it) stays for the decoder; final_context is the context of its query.

    int compute_OptimalMakespan(const sRobotArrangement &start_arrangement, const sRobotArrangement &final_arrangement,
                                const sUndirectedGraph &environment, int max_makespan, int &makespan,
                                sMultirobotEncodingContext_CNFsat &final_context, int thread_id = -1);
    int compute_OptimalMakespan(const sRobotArrangement &start_arrangement, const sRobotArrangement &final_arrangement,
                                const sUndirectedGraph &environment, int max_makespan, int &makespan,
                                int thread_id = -1);
    int compute_OptimalMakespan(const sRobotArrangement &start_arrangement, const sRobotArrangement &final_arrangement,
                                const sUndirectedGraph &environment, int min_makespan, int max_makespan, int &makespan,
                                sMultirobotEncodingContext_CNFsat &final_context, int thread_id = -1);
    int compute_OptimalMakespan(const sRobotArrangement &start_arrangement, const sRobotArrangement &final_arrangement,
                                const sUndirectedGraph &environment, int min_makespan, int max_makespan, int &makespan,
                                int thread_id = -1);
    int compute_SuboptimalMakespan(const sRobotArrangement &start_arrangement,
                                   const sRobotArrangement &final_arrangement, const sUndirectedGraph &environment,
                                   int min_makespan, int max_makespan, int &makespan,
                                   sMultirobotEncodingContext_CNFsat &final_context, int thread_id = -1);
    int compute_SuboptimalMakespan(const sRobotArrangement &start_arrangement,
                                   const sRobotArrangement &final_arrangement, const sUndirectedGraph &environment,
                                   int min_makespan, int max_makespan, int &makespan, int thread_id = -1);

    // A search of the same bounds followed by the decoder of the configured encoding. With
    // makespan -1 the result is 0 and computed_solution is left untouched.
    int compute_OptimalSolution(const sRobotArrangement &start_arrangement, const sRobotArrangement &final_arrangement,
                                const sUndirectedGraph &environment, int max_makespan, int &makespan,
                                sMultirobotSolution &computed_solution, int thread_id = -1);
    int compute_OptimalSolution(const sRobotArrangement &start_arrangement, const sRobotArrangement &final_arrangement,
                                const sUndirectedGraph &environment, int min_makespan, int max_makespan, int &makespan,
                                sMultirobotSolution &computed_solution, int thread_id = -1);
    int compute_SuboptimalSolution(const sRobotArrangement &start_arrangement,
                                   const sRobotArrangement &final_arrangement, const sUndirectedGraph &environment,
                                   int min_makespan, int max_makespan, int &makespan,
                                   sMultirobotSolution &computed_solution, int thread_id = -1);

    // compute_OptimalSolution (min, max) for the full scope, sCompute_LocalSolution for the
    // local one.
    int compute_WindowSolution(const sRobotArrangement &start_arrangement, const sRobotArrangement &final_arrangement,
                               const sUndirectedGraph &environment, int min_makespan, int max_makespan, int &makespan,
                               sMultirobotSolution &computed_solution, int thread_id = -1);
    // Whether the size guard lets a query of N_layers layers over instance be written.
    bool is_QueryWithinLimit(const sMultirobotInstance &instance, int N_layers) const;

    /*------------------------------------------------------------------------*/
    // Shortening and optimisation passes (passes.cpp; the threaded ones in passes_mt.cpp).
    //
    //   shorten_Solution                 greedy, left to right: the longest window whose
    //                                    lower bound fits the cap, replaced by an optimal plan
    //   primeShorten_Solution            the same, replacing only what gets strictly shorter,
    //                                    remembering pairs that do not in m_attempt_Database
    //   optimize_Solution / primeOptimize_Solution   repeat a pass while it helps and
    //                                    m_total_Timeout lasts
    //   compress_Solution                interval dynamic programme over every stretch
    //   deflate_Solution                 optimisation, then compression while it helps
    //   *_mt                             the same on up to m_N_Threads workers of the thread
    //                                    pool, each running a single-threaded pass on its own
    //                                    piece, or joined walks (setup_ThreadSplit)
    //
    // All take (start, solution, graph, result), assign result only on success and return 0
    // or a negative code; an error leaves the phases entered on the way current. A replacement
    // is never longer than the stretch it replaces, so no result has more steps than its input.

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
    // End of the shortening and optimisation passes.

private:
    // The answer file a search keeps for its decoder; removed on every way out unless released.
    class KeptAnswer
    {
    public:
        KeptAnswer(const sMultirobotSolutionCompressor &compressor, int thread_id);
        ~KeptAnswer();

        KeptAnswer(const KeptAnswer &) = delete;
        KeptAnswer &operator=(const KeptAnswer &) = delete;

        // The answer of N_layers is kept instead of the one before.
        int keep(int N_layers);
        // The kept answer goes now.
        int drop(void);
        // It stays for the decoder.
        void release(void) { m_layers = 0; }

    private:
        const sMultirobotSolutionCompressor &m_compressor;
        int m_thread_id;
        int m_layers;
    };

    int run_SATQuery(const sMultirobotInstance &instance, int N_layers, int thread_id,
                     sMultirobotEncodingContext_CNFsat &encoding_context, Answer &answer, bool &left_answer) const;
    int write_CNF(const sMultirobotInstance &instance, const std::string &cnf_filename,
                  sMultirobotEncodingContext_CNFsat &encoding_context) const;
    int bisect_Makespan(const sRobotArrangement &start_arrangement, const sRobotArrangement &final_arrangement,
                        const sUndirectedGraph &environment, int min_makespan, int max_makespan, int &makespan,
                        sMultirobotEncodingContext_CNFsat &final_context, int thread_id, bool first_success);
    int decode_Checked(const sRobotArrangement &start_arrangement, const sRobotArrangement &final_arrangement,
                       const sUndirectedGraph &environment, int &makespan,
                       const sMultirobotEncodingContext_CNFsat &final_context, sMultirobotSolution &computed_solution,
                       int thread_id);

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
