/*
 * Packing of push and rotate's sequential moves into parallel steps.
 *
 *   pack_Moves(graph, initial, N_Robots, moves, packed)
 *       drops the returns from the moves (which keep what is left), then packs them with
 *       parallelize_Moves; false only when the moves break the rule
 *
 * Packing again in the packed order finds no further returns (bench/README.md).
 */
#ifndef VARNO_SEARCH_PUSH_ROTATE_PACK_H
#define VARNO_SEARCH_PUSH_ROTATE_PACK_H

#include "varno/core/arrangement.h"
#include "varno/core/graph.h"
#include "varno/core/solution.h"

#include <vector>

namespace sVarno
{

bool pack_Moves(const sUndirectedGraph &graph, const sRobotArrangement &initial, int N_Robots,
                std::vector<sMultirobotSolution::Move> &moves, sMultirobotSolution &packed);

} // namespace sVarno

#endif
