/*
 * The one plan checker: whether a solution is a plan, under either movement rule, and where
 * it first goes wrong.
 *
 *   sPlanCheck                         valid, or the step, the move and the reason
 *   check_Plan(graph, start, goal, solution, rule)
 *                                      replays the steps from start; goal may be null (the
 *                                      final arrangement is then not checked)
 *   check_Plan(instance, solution, rule)   from the initial to the goal arrangement
 *
 * Every step is one parallel step: each robot moves at most once in it, from the vertex it
 * stands on at the start of the step to an adjacent vertex, and no two robots enter one
 * vertex. Under the strict rule the vertex entered is empty at the start of the step; under
 * the standard rule its robot leaves in the same step, but not along the same edge (a swap).
 * Moves of one step are checked in list order, so the fault named is the first in the list.
 */
#ifndef VARNO_CORE_PLAN_CHECK_H
#define VARNO_CORE_PLAN_CHECK_H

#include "varno/core/rule.h"

#include <string>

namespace sVarno
{

class sUndirectedGraph;
class sRobotArrangement;
class sMultirobotInstance;
class sMultirobotSolution;

struct sPlanCheck
{
    bool m_valid = true;
    // Both 0-based; -1 when the fault is the final arrangement.
    int m_step = -1;
    int m_move = -1;
    std::string m_reason;

    // "valid", the reason alone for the final arrangement, else "step S, move M: reason"
    // with M counted from 1.
    std::string to_String(void) const;
};

sPlanCheck check_Plan(const sUndirectedGraph &graph, const sRobotArrangement &start, const sRobotArrangement *goal,
                      const sMultirobotSolution &solution, sMoveRule rule = sMoveRule::strict);
sPlanCheck check_Plan(const sMultirobotInstance &instance, const sMultirobotSolution &solution,
                      sMoveRule rule = sMoveRule::strict);

} // namespace sVarno

#endif
