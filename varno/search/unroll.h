/*
 * Turns a plan of the standard rule (robots follow one another and turn along cycles) into
 * moves one at a time, each entering a vertex that is empty when it is made, so that any
 * packing under the strict rule (parallelize.h) takes them.
 *
 *   unroll_Standard(graph, initial, plan, moves, bad_step)
 *                                    0 and moves (cleared first), the robots ending as the
 *                                    plan ends; sSEARCH_FOLLOWING_ERROR when a step breaks
 *                                    even the standard rule (a robot not where its move
 *                                    starts, not an edge, two robots entering one vertex, a
 *                                    swap along an edge), sSEARCH_ROTATION when a rotation
 *                                    found no room to turn in; moves untouched on an error and
 *                                    bad_step (when given) the index of the step
 *
 * Chains of a step go head first. A rotation cannot happen on its own cycle without an empty
 * vertex in it, so it is turned inside a small region around the cycle: the cycle, and the
 * breadth-first paths from it to the nearest empty vertices (two first, as on a bipartite
 * graph a single gap reaches only even permutations; Kornhauser, Miller and Spirakis,
 * "Coordinating Pebble Motion on Graphs", on how two gaps free every permutation); robots
 * inside it that are not on the cycle must end where they began. The region's moves come
 * from a weighted best-first search over the robots' places in it (sum of distances in the
 * region as the estimate), capped in states; a failure retries with one more empty vertex, up
 * to a few.
 */
#ifndef VARNO_SEARCH_UNROLL_H
#define VARNO_SEARCH_UNROLL_H

#include "varno/core/arrangement.h"
#include "varno/core/graph.h"
#include "varno/core/solution.h"

#include <vector>

namespace sVarno
{

int unroll_Standard(const sUndirectedGraph &graph, const sRobotArrangement &initial, const sMultirobotSolution &plan,
                    std::vector<sMultirobotSolution::Move> &moves, int *bad_step = nullptr);

} // namespace sVarno

#endif
