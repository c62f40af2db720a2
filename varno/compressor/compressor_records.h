/*
 * The compressor's records and enumerations: its encodings and answers, the settings of its
 * windows and threads, and the records its passes keep. sMultirobotSolutionCompressor derives
 * from sCompressorRecords, so every name here is reached as sMultirobotSolutionCompressor::name.
 *
 *   Encoding, Answer                   the six encodings; the first word of an answer file
 *   ThreadSplit                        how the threaded passes share the plan
 *   Scope, LocalSettings               what a window's query encodes
 *   AttemptDatabaseRecord              a stretch the prime shortening found not improvable
 *   CompressionRecord                  one cell of the compression table
 *   ProcessingArgument(_CTX/_IN/_OUT)  one worker's slot
 *   ProcessedSolutionRecord            a window's shortened plan
 *   sCount_SATCall(answer)             one in-process SAT call into the current phase's counts
 */
#ifndef VARNO_COMPRESSOR_COMPRESSOR_RECORDS_H
#define VARNO_COMPRESSOR_COMPRESSOR_RECORDS_H

#include "varno/core/arrangement.h"
#include "varno/core/graph.h"
#include "varno/core/rule.h"
#include "varno/core/solution.h"

#include <pthread.h>
#include <set>
#include <vector>

namespace sVarno
{

class sMultirobotSolutionCompressor;

struct sCompressorRecords
{
    // A fixed underlying type keeps any stored value well defined, so that a value none of the six
    // can be rejected.
    enum Encoding : int
    {
        ENCODING_INVERSE = 0,
        ENCODING_ADVANCED = 1,
        ENCODING_DIFFERENTIAL = 2,
        ENCODING_BIJECTION = 3,
        ENCODING_HEURISTIC_DIFFERENTIAL = 4,
        ENCODING_HEURISTIC_BIJECTION = 5
    };

    // The first word of an answer file.
    enum Answer
    {
        ANSWER_SAT,
        ANSWER_UNSAT,
        ANSWER_INDET,
        ANSWER_OTHER
    };

    // A stretch of a solution that the prime shortening found not improvable.
    struct AttemptDatabaseRecord
    {
        AttemptDatabaseRecord(const sRobotArrangement &start_arrangement, const sRobotArrangement &final_arrangement);

        bool operator==(const AttemptDatabaseRecord &record) const;
        bool operator<(const AttemptDatabaseRecord &record) const;

        sRobotArrangement m_start_arrangement;
        sRobotArrangement m_final_arrangement;
    };

    typedef std::set<AttemptDatabaseRecord> AttemptDatabase_set;
    typedef std::vector<sRobotArrangement> Arrangements_vector;

    // How the threaded shortening passes (and the loops over them) share the plan among workers.
    enum ThreadSplit : int
    {
        // One piece a worker, shortened alone: no replacement crosses the border of two pieces.
        THREAD_SPLIT_PIECES = 0,
        // Each worker walks on from its piece's start until it meets a window another has taken;
        // a window depends only on where it starts, so the walks join into the one-thread walk
        // and every thread count gives the one-thread plan.
        THREAD_SPLIT_JOINED = 1
    };

    // What a window's query encodes (local_query.h): every robot over the whole graph, or only
    // the robots that move in it over the vertices they can reach, the rest standing as
    // obstacles. The passes ask through compute_WindowSolution, which follows m_scope.
    enum Scope : int
    {
        SCOPE_FULL = 0,
        SCOPE_LOCAL = 1
    };

    struct LocalSettings
    {
        Scope m_scope = SCOPE_FULL;
        // A robot that stands still where a moving one could go may move out of its way.
        bool m_free_Idle = true;
        // A query whose formula would exceed this many bytes is not written but answered as
        // indeterminate (0: no limit; the estimate is in cnf_size.h).
        long long m_max_CNF_Bytes = 0;
        // The rule of the plans: under the standard one every window search (the compute_*Solution
        // forms) asks the compact encoding in process (standard_query.h), whatever m_encoding.
        sMoveRule m_rule = sMoveRule::strict;
    };

    typedef std::vector<std::vector<int>> Distances_vector;

    // One cell of the compression table: the stretch A[i] -> A[j] and its cheapest plan. A
    // stretch solved whole holds its moves (at absolute steps, from i); a split one holds none
    // and points at its two parts, whose moves are its own.
    struct CompressionRecord
    {
        CompressionRecord();
        CompressionRecord(int first_arrangement, int last_arrangement);
        CompressionRecord(int makespan, int first_arrangement, int last_arrangement, CompressionRecord *left_record,
                          CompressionRecord *right_record, const sMultirobotSolution &sub_solution);

        int m_makespan;
        int m_first_arrangement;
        int m_last_arrangement;
        CompressionRecord *m_left_Record;
        CompressionRecord *m_right_Record;
        sMultirobotSolution m_sub_Solution;
    };

    // What one worker gets (context and input) and gives back (output).
    struct ProcessingArgument_CTX
    {
        ProcessingArgument_CTX();
        explicit ProcessingArgument_CTX(sMultirobotSolutionCompressor &compressor);

        sMultirobotSolutionCompressor *m_compressor;
        int m_thread_id;
        pthread_t m_thread;
    };

    struct ProcessingArgument_IN
    {
        ProcessingArgument_IN();
        ProcessingArgument_IN(const sRobotArrangement &initial_arrangement, const sMultirobotSolution &solution,
                              const sUndirectedGraph &environment);

        int m_first_arrangement;
        int m_last_arrangement;
        sRobotArrangement m_initial_arrangement;
        sMultirobotSolution m_solution;
        const sUndirectedGraph *m_graph;
    };

    struct ProcessingArgument_OUT
    {
        ProcessingArgument_OUT();

        int m_result;
        sMultirobotSolution m_shortened_Solution;
    };

    struct ProcessingArgument : public ProcessingArgument_CTX,
                                public ProcessingArgument_IN,
                                public ProcessingArgument_OUT
    {
        ProcessingArgument();
        ProcessingArgument(const ProcessingArgument_CTX &context, const ProcessingArgument_IN &input);
    };

    typedef std::vector<ProcessingArgument> ProcessingArguments_vector;

    // A window's shortened plan; ordered and compared by its first arrangement only.
    struct ProcessedSolutionRecord
    {
        ProcessedSolutionRecord();
        ProcessedSolutionRecord(int first_arrangement, int last_arrangement, const sMultirobotSolution &sub_solution);

        bool operator==(const ProcessedSolutionRecord &record) const;
        bool operator<(const ProcessedSolutionRecord &record) const;

        int m_first_arrangement;
        int m_last_arrangement;
        sMultirobotSolution m_sub_Solution;
    };

    typedef std::set<ProcessedSolutionRecord> ProcessedSolutions_set;
};

// A call counts once made, answered or not: one the deadline or its limit cut off counts as
// indeterminate, so that the count says how many calls the time went to.
void sCount_SATCall(sCompressorRecords::Answer answer);

} // namespace sVarno

#endif
