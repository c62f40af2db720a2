/*
 * The compressor's window searches under the standard movement rule: the compact encoding
 * (compact.h) in an in-process CaDiCaL.
 *
 *   sCompute_StandardSolution(compressor, start, goal, graph, min, max, makespan, solution,
 *                             first_success)
 *       the largest makespan max first (no plan there: makespan -1), then bisection between
 *       max(min, longest distance) and the plan in hand, unless first_success; a fresh compact
 *       formula a call (growing one by layers measured slower, bench/README.md). A call left
 *       undecided (the compressor's per-call CPU limit, its deadline, its formula limit
 *       m_local_Settings.m_max_CNF_Bytes) counts as a refutation, so the makespan found is the
 *       optimum only when every call was decided. The plan, decoded and checked under the
 *       standard rule to lead from start to goal, is merged into solution (steps 0 ..
 *       makespan - 1); with makespan -1 solution is untouched. Results: 0, or
 *       sCOMPRESSOR_RULE_ERROR on the program back end (it has no compact formula file).
 *
 * Every call counts in the current phase's SAT calls, as the strict-rule queries do.
 */
#ifndef VARNO_COMPRESSOR_STANDARD_QUERY_H
#define VARNO_COMPRESSOR_STANDARD_QUERY_H

#include "varno/compressor/compressor_setup.h"

namespace sVarno
{

int sCompute_StandardSolution(const sCompressorSetup &compressor, const sRobotArrangement &start_arrangement,
                              const sRobotArrangement &goal_arrangement, const sUndirectedGraph &environment,
                              int min_makespan, int max_makespan, int &makespan, sMultirobotSolution &computed_solution,
                              bool first_success = false);

} // namespace sVarno

#endif
