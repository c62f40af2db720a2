/*
 * Packing of push and rotate's sequential moves into parallel steps.
 *
 *   pack_Moves(graph, initial, N_Robots, moves, rule, packed)
 *       drops the returns from the moves (which keep what is left), then packs them under the
 *       rule; false only when the moves, one at a time from initial, break the strict rule
 *   pack_Following(graph, initial, N_Robots, moves, packed)
 *       the standard packing (below); false, and packed as it was, for such moves
 *
 * Strict: parallelize_Moves. Standard: a move lands on the step after the robot's previous
 * move, and on the step of the latest departure from its destination (following), or the step
 * after when that robot left along the same edge the other way (a swap). No move lands later
 * than under the strict packing, so the plan is never longer; the robots keep the order in which
 * they use each vertex, so it ends in the same arrangement, and a cycle never closes within a
 * step (its first move would need its destination empty before its last).
 */
#ifndef VARNO_SEARCH_PUSH_ROTATE_PACK_H
#define VARNO_SEARCH_PUSH_ROTATE_PACK_H

#include "varno/core/arrangement.h"
#include "varno/core/graph.h"
#include "varno/core/rule.h"
#include "varno/core/solution.h"

#include <vector>

namespace sVarno
{

bool pack_Moves(const sUndirectedGraph &graph, const sRobotArrangement &initial, int N_Robots,
                std::vector<sMultirobotSolution::Move> &moves, sMoveRule rule, sMultirobotSolution &packed);

bool pack_Following(const sUndirectedGraph &graph, const sRobotArrangement &initial, int N_Robots,
                    const std::vector<sMultirobotSolution::Move> &moves, sMultirobotSolution &packed);

} // namespace sVarno

#endif
