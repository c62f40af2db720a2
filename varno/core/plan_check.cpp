#include "varno/core/plan_check.h"

#include "varno/core/arrangement.h"
#include "varno/core/graph.h"
#include "varno/core/instance.h"
#include "varno/core/solution.h"

#include <vector>

namespace sVarno
{

std::string sPlanCheck::to_String(void) const
{
    if (m_valid)
        return "valid";
    if (m_step < 0)
        return m_reason;
    return "step " + std::to_string(m_step) + ", move " + std::to_string(m_move + 1) + ": " + m_reason;
}

namespace
{

std::string n(int value) { return std::to_string(value); }

// The replay keeps, per robot and vertex, the step in which it last moved, was entered or
// was left, so that a step is checked against the arrangement at its start without a copy.
class Replay
{
public:
    Replay(const sUndirectedGraph &graph, const sRobotArrangement &start, sMoveRule rule)
        : m_graph(graph), m_current(start), m_rule(rule), m_moved_in(start.get_RobotCount() + 1, -1),
          m_target(start.get_RobotCount() + 1, -1), m_entered_in(graph.get_VertexCount(), -1),
          m_entered_by(graph.get_VertexCount(), 0), m_left_in(graph.get_VertexCount(), -1)
    {
    }

    // The reason the step is not legal (empty when it is), the step applied when it is. Under
    // the standard rule the arrangement changes only once the whole step is known.
    std::string run_Step(int t, const sMultirobotSolution::Step &step, int &bad_move)
    {
        const int robots = m_current.get_RobotCount(), vertices = m_graph.get_VertexCount();
        bad_move = 0;
        for (const sMultirobotSolution::Move &move : step.m_Moves)
        {
            const int robot = move.m_robot_id, from = move.m_src_vrtx_id, to = move.m_dest_vrtx_id;
            if (robot < 1 || robot > robots)
                return "there is no robot " + n(robot);
            const std::string text = "robot " + n(robot) + " " + n(from) + " -> " + n(to);
            if (to < 0 || to >= vertices)
                return text + ": vertex " + n(to) + " is not in the graph";
            if (m_moved_in[robot] == t)
                return text + ": the robot already moved in this step";
            if (m_current.get_RobotLocation(robot) != from)
                return text + ": the robot stands on vertex " + n(m_current.get_RobotLocation(robot));
            if (!m_graph.is_Adjacent(from, to))
                return text + ": the vertices are not adjacent";
            if (m_entered_in[to] == t)
                return text + ": robot " + n(m_entered_by[to]) + " already enters vertex " + n(to) + " in this step";
            if (m_rule == sMoveRule::strict)
            {
                if (m_current.get_VertexOccupancy(to) != 0)
                    return text + ": vertex " + n(to) + " is occupied by robot " + n(m_current.get_VertexOccupancy(to));
                if (m_left_in[to] == t)
                    return text + ": vertex " + n(to) + " is not empty at the start of the step";
                m_current.move_Robot(robot, to);
            }
            m_moved_in[robot] = t;
            m_target[robot] = to;
            m_entered_in[to] = t;
            m_entered_by[to] = robot;
            m_left_in[from] = t;
            ++bad_move;
        }
        if (m_rule == sMoveRule::standard)
            return finish_StandardStep(t, step, bad_move);
        return "";
    }

    const sRobotArrangement &current(void) const { return m_current; }

private:
    // Each vertex entered must be left by its robot in the same step, and not towards the
    // vertex the entering robot comes from.
    std::string finish_StandardStep(int t, const sMultirobotSolution::Step &step, int &bad_move)
    {
        bad_move = 0;
        for (const sMultirobotSolution::Move &move : step.m_Moves)
        {
            const int robot = move.m_robot_id, from = move.m_src_vrtx_id, to = move.m_dest_vrtx_id;
            const int stander = m_current.get_VertexOccupancy(to);
            const std::string text = "robot " + n(robot) + " " + n(from) + " -> " + n(to);
            if (stander != 0 && m_moved_in[stander] != t)
                return text + ": vertex " + n(to) + " is occupied by robot " + n(stander)
                    + ", which does not move in this step";
            if (stander != 0 && m_target[stander] == from)
                return text + ": robots " + n(robot) + " and " + n(stander) + " swap vertices " + n(from) + " and "
                    + n(to);
            ++bad_move;
        }
        for (const sMultirobotSolution::Move &move : step.m_Moves)
            if (m_current.get_VertexOccupancy(move.m_src_vrtx_id) == move.m_robot_id)
                m_current.clean_Vertex(move.m_src_vrtx_id);
        for (const sMultirobotSolution::Move &move : step.m_Moves)
        {
            m_current.m_robot_Locs[move.m_robot_id] = move.m_dest_vrtx_id;
            m_current.m_vertex_Occups[move.m_dest_vrtx_id] = move.m_robot_id;
        }
        return "";
    }

    const sUndirectedGraph &m_graph;
    sRobotArrangement m_current;
    sMoveRule m_rule;
    std::vector<int> m_moved_in, m_target, m_entered_in, m_entered_by, m_left_in;
};

} // namespace

sPlanCheck check_Plan(const sUndirectedGraph &graph, const sRobotArrangement &start, const sRobotArrangement *goal,
                      const sMultirobotSolution &solution, sMoveRule rule)
{
    Replay replay(graph, start, rule);
    sPlanCheck check;
    for (size_t step = 0; step < solution.m_Steps.size(); ++step)
    {
        int bad_move = 0;
        std::string reason = replay.run_Step(int(step), solution.m_Steps[step], bad_move);
        if (!reason.empty())
        {
            check.m_valid = false;
            check.m_step = int(step);
            check.m_move = bad_move;
            check.m_reason = reason;
            return check;
        }
    }
    if (goal == nullptr)
        return check;
    const sRobotArrangement &current = replay.current();
    for (int robot = 1; robot <= current.get_RobotCount(); ++robot)
        if (current.get_RobotLocation(robot) != goal->get_RobotLocation(robot))
        {
            check.m_valid = false;
            check.m_reason = "after the last step robot " + n(robot) + " stands on vertex "
                + n(current.get_RobotLocation(robot)) + ", its goal is vertex " + n(goal->get_RobotLocation(robot));
            return check;
        }
    return check;
}

sPlanCheck check_Plan(const sMultirobotInstance &instance, const sMultirobotSolution &solution, sMoveRule rule)
{
    return check_Plan(instance.m_environment, instance.m_initial_arrangement, &instance.m_goal_arrangement, solution,
                      rule);
}

} // namespace sVarno
