/*
 * Turns a plan into parallel steps: every move runs as early as the movement rule and the
 * order of the moves on the same vertices allow.
 *
 *   parallelize_Moves(graph, initial, moves, parallel, rule, deadline)
 *                                    moves in the order they are made, one at a time
 *   parallelize_Solution(graph, initial, plan, parallel, rule, deadline)
 *                                    a plan of parallel steps (one move per step, or many);
 *                                    the moves of a step are taken in list order
 *
 *   remove_Returns(moves, N_Vertices, N_Robots)
 *                                    drops every pair of moves in which a robot steps from a
 *                                    to b and later straight back while nobody else touched
 *                                    a or b (repeatedly, so nested returns go too); the moves
 *                                    (one at a time, legal from some arrangement) stay legal
 *                                    and end in the same arrangement
 *   drop_Returns(graph, initial, plan, shorter, rule, deadline)
 *                                    a plan of parallel steps without such detours (a robot
 *                                    that leaves its goal and comes back for nothing), packed
 *                                    again; true and shorter filled when it has fewer moves and
 *                                    no more steps, false and shorter untouched otherwise
 *
 * Both parallelising routines take the movement rule (core/rule.h, strict by default), check the
 * input with the plan checker (core/plan_check.h) and return 0 and fill parallel (cleared
 * first) or, when the input breaks the rule or the initial arrangement has an unplaced robot,
 * return sSEARCH_PLAN_ERROR and leave parallel as it was.
 *
 * A move of robot r from u to v lands on the step after both the robot's previous move and
 * the latest departure from v: v is then empty when the step starts, nobody enters it in the
 * same step, and the robots keep the order in which they used each vertex, so the result
 * ends in the same arrangement. Under the standard rule the move may also land on the step of
 * that departure (following), unless the robot leaving v went to u (a swap); the moves of a
 * rotation in the input land together. No move lands later than in the input, so the result
 * never has more steps than the input (a valid parallel input keeps or shortens its makespan);
 * no step is empty.
 *
 * A deadline (none by default) that passes during the packing ends it: the moves are still
 * checked, and parallel receives them at their input steps, uncompacted (0 returned); drop_Returns
 * then returns false.
 */
#ifndef VARNO_SEARCH_PARALLELIZE_H
#define VARNO_SEARCH_PARALLELIZE_H

#include "varno/core/arrangement.h"
#include "varno/core/graph.h"
#include "varno/core/rule.h"
#include "varno/core/solution.h"
#include "varno/search/deadline.h"

#include <vector>

namespace sVarno
{

int parallelize_Moves(const sUndirectedGraph &graph, const sRobotArrangement &initial,
                      const std::vector<sMultirobotSolution::Move> &moves, sMultirobotSolution &parallel,
                      sMoveRule rule = sMoveRule::strict, const sDeadline &deadline = sDeadline());

int parallelize_Solution(const sUndirectedGraph &graph, const sRobotArrangement &initial,
                         const sMultirobotSolution &plan, sMultirobotSolution &parallel,
                         sMoveRule rule = sMoveRule::strict, const sDeadline &deadline = sDeadline());

void remove_Returns(std::vector<sMultirobotSolution::Move> &moves, int N_Vertices, int N_Robots);

bool drop_Returns(const sUndirectedGraph &graph, const sRobotArrangement &initial, const sMultirobotSolution &plan,
                  sMultirobotSolution &shorter, sMoveRule rule = sMoveRule::strict,
                  const sDeadline &deadline = sDeadline());

} // namespace sVarno

#endif
