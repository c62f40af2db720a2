/*
 * Turns a plan into parallel steps: every move runs as early as the movement rule and the
 * order of the moves on the same vertices allow.
 *
 *   parallelize_Moves(graph, initial, moves, parallel)
 *                                    moves in the order they are made, one at a time
 *   parallelize_Solution(graph, initial, plan, parallel)
 *                                    a plan of parallel steps (one move per step, or many);
 *                                    the moves of a step are taken in list order
 *
 *   remove_Returns(moves, N_Vertices, N_Robots)
 *                                    drops every pair of moves in which a robot steps from a
 *                                    to b and later straight back while nobody else touched
 *                                    a or b (repeatedly, so nested returns go too); the moves
 *                                    (one at a time, legal from some arrangement) stay legal
 *                                    and end in the same arrangement
 *
 * Both parallelising routines return 0 and fill parallel (cleared first) or, when the input breaks the rule (a
 * robot not where the move starts, not an edge, a destination not empty at the start of the
 * step, a robot moving twice in a step, two robots entering one vertex), return
 * sSEARCH_PLAN_ERROR and leave parallel as it was.
 *
 * A move of robot r from u to v lands on the step after both the robot's previous move and
 * the latest departure from v: v is then empty when the step starts, nobody enters it in the
 * same step, and the robots keep the order in which they used each vertex, so the result
 * ends in the same arrangement. No move lands later than in the input, so the result never
 * has more steps than the input (a valid parallel input keeps or shortens its makespan); no
 * step is empty.
 */
#ifndef VARNO_SEARCH_PARALLELIZE_H
#define VARNO_SEARCH_PARALLELIZE_H

#include "varno/core/arrangement.h"
#include "varno/core/graph.h"
#include "varno/core/solution.h"

#include <vector>

namespace sVarno
{

int parallelize_Moves(const sUndirectedGraph &graph, const sRobotArrangement &initial,
                      const std::vector<sMultirobotSolution::Move> &moves, sMultirobotSolution &parallel);

int parallelize_Solution(const sUndirectedGraph &graph, const sRobotArrangement &initial,
                         const sMultirobotSolution &plan, sMultirobotSolution &parallel);

void remove_Returns(std::vector<sMultirobotSolution::Move> &moves, int N_Vertices, int N_Robots);

} // namespace sVarno

#endif
