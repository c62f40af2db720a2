/*
 * Splits the steps of a plan that let robots follow one another into steps that keep the
 * movement rule (each moving robot enters a vertex that is empty when the step starts).
 *
 *   serialize_Following(graph, initial, plan, serialized, bad_step)
 *
 * The input is a plan of parallel steps in which a robot may enter a vertex that another
 * robot leaves in the same step (following). Such moves form chains: the head enters a
 * vertex that is empty at the start of the step, the next robot enters the head's vertex,
 * and so on. Each step with following becomes as many sub-steps as its longest chain holds
 * moves: the heads of all chains first, then the robots right behind them, and so on; the
 * moves of one sub-step keep their list order. A step without following (an empty step
 * included) is copied as it is, so a plan that already keeps the rule comes back unchanged.
 * The result ends in the same arrangement as the input.
 *
 * Returns 0 and fills serialized (cleared first), or leaves serialized as it was and returns
 *   sSEARCH_ROTATION           following moves of one step close a cycle (a swap of two
 *                              robots, or a rotation around a cycle of the graph)
 *   sSEARCH_FOLLOWING_ERROR    the step breaks the rule even with following allowed: a robot
 *                              number outside the arrangement or not where its move starts,
 *                              not an edge, a robot moving twice, two robots entering one
 *                              vertex, or a robot entering a vertex whose robot stays
 * and, when bad_step is given, stores there the index of the offending step (0-based).
 *
 *   pack_Following(graph, initial, plan, packed, deadline)
 *
 * The same split, then packed under the strict rule (parallelize.h), with and without the
 * steps out and straight back (remove_Returns), the shorter kept: a plan of the standard rule
 * without rotations becomes a strict one, a queue of k robots costing about k steps more
 * where it sets off. Returns 0 and fills packed (cleared first), or serialize_Following's
 * result and leaves packed as it was; a deadline as in parallelize.h.
 */
#ifndef VARNO_SEARCH_SERIALIZE_H
#define VARNO_SEARCH_SERIALIZE_H

#include "varno/core/arrangement.h"
#include "varno/core/graph.h"
#include "varno/core/solution.h"
#include "varno/search/deadline.h"

namespace sVarno
{

int serialize_Following(const sUndirectedGraph &graph, const sRobotArrangement &initial,
                        const sMultirobotSolution &plan, sMultirobotSolution &serialized, int *bad_step = nullptr);

int pack_Following(const sUndirectedGraph &graph, const sRobotArrangement &initial, const sMultirobotSolution &plan,
                   sMultirobotSolution &packed, const sDeadline &deadline = sDeadline());

} // namespace sVarno

#endif
