/*
 * Exact answers on whether a plan exists, asked before any planning (by push and rotate, and
 * by the makespan-optimal SAT solver before its first query).
 *
 *   prove_NoPlan(instance, exhaustive_limit, deadline)
 *       sSEARCH_NO_PLAN_EXISTS when a proof below applies; sSEARCH_INSTANCE_ERROR for an unsound
 *       instance; sSEARCH_TIME_LIMIT when the deadline ended an exhaustive search; otherwise 0
 *       (no proof: a plan may exist)
 *   check_Component(neighbors, vertices, robots, start, goal, exhaustive_limit, deadline,
 *                   searched, moves)
 *       the same for one connected component; searched is set when the answer is exact (the
 *       robots are home, or the fewest moves were found by search and appended to moves)
 *
 * Proved without a plan: a robot whose goal lies in another component; a component without an
 * empty vertex whose goal differs from its start; a path whose robots would change order or a
 * cycle whose robots would change cyclic order; a bipartite component with one empty vertex
 * whose goal has the other parity (every move is one transposition and changes the empty
 * vertex's colour); any component with at most exhaustive_limit arrangements of its robots,
 * searched breadth-first.
 */
#ifndef VARNO_SEARCH_PUSH_ROTATE_CHECKS_H
#define VARNO_SEARCH_PUSH_ROTATE_CHECKS_H

#include "varno/core/arrangement.h"
#include "varno/core/instance.h"
#include "varno/core/solution.h"
#include "varno/core/neighbours.h"
#include "varno/search/deadline.h"

#include <vector>

namespace sVarno
{

int prove_NoPlan(const sMultirobotInstance &instance, int exhaustive_limit = 100000,
                 const sDeadline &deadline = sDeadline());

int check_Component(const sNeighbourView &neighbors, const std::vector<int> &vertices, const std::vector<int> &robots,
                    const sRobotArrangement &start, const sRobotArrangement &goal, int exhaustive_limit,
                    const sDeadline &deadline, bool &searched, std::vector<sMultirobotSolution::Move> &moves);

} // namespace sVarno

#endif
