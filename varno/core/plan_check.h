/*
 * The one plan checker: whether a solution is a plan, under either movement rule, and where
 * it first goes wrong.
 *
 *   sPlanCheck                         valid, or the step, the move and the reason
 *   check_Plan(graph, start, goal, solution, rule)
 *                                      replays the steps from start; goal may be null (the
 *                                      final arrangement is then not checked)
 *   check_Plan(instance, solution, rule)   from the initial to the goal arrangement
 *   sPlanReplay                        the same check one step at a time, for callers that
 *                                      hold their moves elsewhere (the parallelising routine)
 *
 * Every step is one parallel step: each robot moves at most once in it, from the vertex it
 * stands on at the start of the step to an adjacent vertex, and no two robots enter one
 * vertex. Under the strict rule the vertex entered is empty at the start of the step; under
 * the standard rule its robot leaves in the same step, but not along the same edge (a swap).
 * Moves of one step are checked in list order, so the fault named is the first in the list.
 * A start with a robot outside the graph or two robots on one vertex, or a goal with another
 * number of robots, is a fault before the first step. Texts are built only for a fault.
 */
#ifndef VARNO_CORE_PLAN_CHECK_H
#define VARNO_CORE_PLAN_CHECK_H

#include "varno/core/rule.h"
#include "varno/core/solution.h"

#include <cstddef>
#include <string>
#include <vector>

namespace sVarno
{

class sUndirectedGraph;
class sRobotArrangement;
class sMultirobotInstance;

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

// Holds a reference to the graph, which must outlive it.
class sPlanReplay
{
public:
    sPlanReplay(const sUndirectedGraph &graph, const sRobotArrangement &start, sMoveRule rule);

    // False when the start itself is a fault; no step may then be run.
    bool is_Ready(void) const { return m_fault.m_valid; }
    // Applies the step when it keeps the rule; otherwise false, the fault recorded and the
    // arrangement left as it was at the start of the step.
    bool run_Step(const sMultirobotSolution::Move *moves, size_t count);
    // The fault when the robots do not stand on the goal's vertices.
    bool reaches_Goal(const sRobotArrangement &goal);

    const sPlanCheck &get_Fault(void) const { return m_fault; }
    // -1 for an unplaced robot or one that does not exist.
    int get_RobotLocation(int robot) const
    {
        return robot >= 1 && robot < (int)m_location.size() ? m_location[robot] : -1;
    }
    int get_StepCount(void) const { return m_step; }

private:
    enum Kind
    {
        NO_ROBOT,
        NO_VERTEX,
        MOVED_TWICE,
        WRONG_SOURCE,
        NOT_ADJACENT,
        ENTERED_TWICE,
        OCCUPIED,
        LEFT_IN_STEP,
        STAYS,
        SWAP
    };
    bool fail_Move(Kind kind, int index, const sMultirobotSolution::Move &move, int other);
    bool fail_Arrangement(const std::string &reason);

    const sUndirectedGraph &m_graph;
    sMoveRule m_rule;
    int m_step;
    sPlanCheck m_fault;
    std::vector<int> m_location, m_occupant;
    // The step in which a robot last moved (and where to), and a vertex was last entered (and
    // by whom) and left: each step is checked against the arrangement at its start.
    std::vector<int> m_moved_in, m_target, m_entered_in, m_entered_by, m_left_in;
};

sPlanCheck check_Plan(const sUndirectedGraph &graph, const sRobotArrangement &start, const sRobotArrangement *goal,
                      const sMultirobotSolution &solution, sMoveRule rule = sMoveRule::strict);
sPlanCheck check_Plan(const sMultirobotInstance &instance, const sMultirobotSolution &solution,
                      sMoveRule rule = sMoveRule::strict);

} // namespace sVarno

#endif
