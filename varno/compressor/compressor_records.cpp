/*
 * Builds and orders the records that the compressor's passes keep, and books SAT calls into the
 * global phase statistics. Records without data start with -1 as makespan or arrangement index and
 * null pointers, so an unfilled one can be told from a filled one. The two orderings decide what
 * the std::set types over these records treat as a duplicate. A worker's slot is put together from
 * a context and an input, while its output starts out fresh.
 */
#include "varno/compressor/compressor_records.h"

#include "varno/core/statistics.h"

namespace sVarno
{

// Each call raises the total and exactly one of the three other counters, so these add up to the
// total. ANSWER_OTHER is booked together with ANSWER_INDET.
void sCount_SATCall(sCompressorRecords::Answer answer)
{
    s_GlobalPhaseStatistics.increment_Counter(&sPhaseStatistics::Phase::m_total_SAT_Calls);
    if (answer == sCompressorRecords::ANSWER_SAT)
        s_GlobalPhaseStatistics.increment_Counter(&sPhaseStatistics::Phase::m_SAT_Calls);
    else if (answer == sCompressorRecords::ANSWER_UNSAT)
        s_GlobalPhaseStatistics.increment_Counter(&sPhaseStatistics::Phase::m_UNSAT_Calls);
    else
        s_GlobalPhaseStatistics.increment_Counter(&sPhaseStatistics::Phase::m_INDET_Calls);
}

sCompressorRecords::AttemptDatabaseRecord::AttemptDatabaseRecord(const sRobotArrangement &start_arrangement,
                                                                 const sRobotArrangement &final_arrangement)
    : m_start_arrangement(start_arrangement), m_final_arrangement(final_arrangement)
{
}

bool sCompressorRecords::AttemptDatabaseRecord::operator==(const AttemptDatabaseRecord &record) const
{
    return m_start_arrangement == record.m_start_arrangement && m_final_arrangement == record.m_final_arrangement;
}

// Lexicographic order: the start arrangement decides and the final one only breaks ties, so two
// stretches from the same start to different ends remain separate entries in the attempt set.
bool sCompressorRecords::AttemptDatabaseRecord::operator<(const AttemptDatabaseRecord &record) const
{
    if (m_start_arrangement < record.m_start_arrangement)
    {
        return true;
    }
    // Needed for a strict order, as std::set requires. Without it, with numbers standing for
    // arrangements, (2,1) would be less than (1,2) by its final part while (1,2) is less than
    // (2,1) by its start.
    if (record.m_start_arrangement < m_start_arrangement)
    {
        return false;
    }
    return m_final_arrangement < record.m_final_arrangement;
}

/*----------------------------------------------------------------------------*/

sCompressorRecords::CompressionRecord::CompressionRecord()
    : m_makespan(-1), m_first_arrangement(-1), m_last_arrangement(-1), m_left_Record(nullptr), m_right_Record(nullptr)
{
}

// The stretch is known but not its plan: the makespan stays at -1 until a cost is entered.
sCompressorRecords::CompressionRecord::CompressionRecord(int first_arrangement, int last_arrangement)
    : m_makespan(-1), m_first_arrangement(first_arrangement), m_last_arrangement(last_arrangement),
      m_left_Record(nullptr), m_right_Record(nullptr)
{
}

// The two part pointers are stored as given and never freed here, so the records they point at
// must outlive this one and stay at their addresses. The sub-solution is held by value.
sCompressorRecords::CompressionRecord::CompressionRecord(int makespan, int first_arrangement, int last_arrangement,
                                                         CompressionRecord *left_record,
                                                         CompressionRecord *right_record,
                                                         const sMultirobotSolution &sub_solution)
    : m_makespan(makespan), m_first_arrangement(first_arrangement), m_last_arrangement(last_arrangement),
      m_left_Record(left_record), m_right_Record(right_record), m_sub_Solution(sub_solution)
{
}

/*----------------------------------------------------------------------------*/

sCompressorRecords::ProcessingArgument_CTX::ProcessingArgument_CTX()
    : m_compressor(nullptr), m_thread_id(-1), m_thread()
{
}

// Only the compressor's address is kept, so it must outlive the slot. The thread id of -1 has to
// be replaced by a number from 0 up before workers run, because build_Filename tells threads apart
// only by such numbers.
sCompressorRecords::ProcessingArgument_CTX::ProcessingArgument_CTX(sMultirobotSolutionCompressor &compressor)
    : m_compressor(&compressor), m_thread_id(-1), m_thread()
{
}

sCompressorRecords::ProcessingArgument_IN::ProcessingArgument_IN()
    : m_first_arrangement(-1), m_last_arrangement(-1), m_graph(nullptr)
{
}

// The arrangement and the plan become the slot's own, but the graph is held by address and must
// live as long as the worker uses it. Both indices stay at -1 for whoever cuts the plan to fill
// in.
sCompressorRecords::ProcessingArgument_IN::ProcessingArgument_IN(const sRobotArrangement &initial_arrangement,
                                                                 const sMultirobotSolution &solution,
                                                                 const sUndirectedGraph &environment)
    : m_first_arrangement(-1), m_last_arrangement(-1), m_initial_arrangement(initial_arrangement), m_solution(solution),
      m_graph(&environment)
{
}

// 0 is also the success code, so a slot whose worker never ran reads as a success with a default
// solution.
sCompressorRecords::ProcessingArgument_OUT::ProcessingArgument_OUT() : m_result(0) {}

sCompressorRecords::ProcessingArgument::ProcessingArgument() {}

sCompressorRecords::ProcessingArgument::ProcessingArgument(const ProcessingArgument_CTX &context,
                                                           const ProcessingArgument_IN &input)
    : ProcessingArgument_CTX(context), ProcessingArgument_IN(input)
{
}

sCompressorRecords::ProcessedSolutionRecord::ProcessedSolutionRecord() : m_first_arrangement(-1), m_last_arrangement(-1)
{
}

sCompressorRecords::ProcessedSolutionRecord::ProcessedSolutionRecord(int first_arrangement, int last_arrangement,
                                                                     const sMultirobotSolution &sub_solution)
    : m_first_arrangement(first_arrangement), m_last_arrangement(last_arrangement), m_sub_Solution(sub_solution)
{
}

bool sCompressorRecords::ProcessedSolutionRecord::operator==(const ProcessedSolutionRecord &record) const
{
    return m_first_arrangement == record.m_first_arrangement;
}

// Iterating a set of these yields the windows from left to right. Since the last arrangement is
// ignored, inserting (0,6) after (0,4) leaves the set unchanged.
bool sCompressorRecords::ProcessedSolutionRecord::operator<(const ProcessedSolutionRecord &record) const
{
    return m_first_arrangement < record.m_first_arrangement;
}

} // namespace sVarno
