/*
 * Packing of push and rotate's sequential moves into parallel steps.
 *
 *   pack_Moves(graph, initial, N_Robots, moves, rule, packed, deadline)
 *       drops the returns from the moves (which keep what is left), then packs them under the
 *       rule (parallelize.h: under the standard rule a robot may follow into a vertex left in
 *       the same step, never along the same edge the other way); false, and packed as it was,
 *       when the moves, one at a time from initial, break the rule; past the deadline the moves
 *       come back one a step (parallelize.h)
 */
#ifndef VARNO_SEARCH_PUSH_ROTATE_PACK_H
#define VARNO_SEARCH_PUSH_ROTATE_PACK_H

#include "varno/core/arrangement.h"
#include "varno/core/graph.h"
#include "varno/core/rule.h"
#include "varno/core/solution.h"
#include "varno/search/deadline.h"

#include <vector>

namespace sVarno
{

bool pack_Moves(const sUndirectedGraph &graph, const sRobotArrangement &initial, int N_Robots,
                std::vector<sMultirobotSolution::Move> &moves, sMoveRule rule, sMultirobotSolution &packed,
                const sDeadline &deadline = sDeadline());

} // namespace sVarno

#endif
