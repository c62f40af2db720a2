/*
 * Replays a solution move by move on a copy of the initial arrangement and stops at the first move
 * that breaks a rule. Per-robot and per-vertex step stamps let moves be applied at once while
 * still being judged as parallel. Once all steps pass, the final arrangement is compared with the
 * goal. check_Plan returns the finding, and require_Plan turns a bad one into a ToolError.
 */
#include "tools/varno-tool/plan_check.h"

#include "tools/varno-tool/tool_io.h"

#include <vector>

using namespace sVarno;

namespace varno_tool
{

// The step is printed 0-based but the move 1-based: m_step 2 with m_move 0 reads "step 2, move 1".
// A negative step means the final arrangement is at fault, so the reason stands alone.
std::string PlanCheck::to_String(void) const
{
    if (m_valid)
        return "valid";
    if (m_step < 0)
        return m_reason;
    return "step " + std::to_string(m_step) + ", move " + std::to_string(m_move + 1) + ": " + m_reason;
}

PlanCheck check_Plan(const sMultirobotInstance &instance, const sMultirobotSolution &solution)
{
    const sUndirectedGraph &graph = instance.m_environment;
    sRobotArrangement current = instance.m_initial_arrangement;
    const int robots = current.get_RobotCount();
    const int vertices = graph.get_VertexCount();
    // The step in which a robot last moved and a vertex was last entered, so that each step
    // is checked against the arrangement at its start without copying it.
    std::vector<int> moved_in(robots + 1, -1), entered_in(vertices, -1), left_in(vertices, -1);
    PlanCheck check;

    for (size_t step = 0; step < solution.m_Steps.size(); ++step)
    {
        const int t = int(step);
        int index = 0;
        for (const sMultirobotSolution::Move &move : solution.m_Steps[step].m_Moves)
        {
            const int robot = move.m_robot_id, from = move.m_src_vrtx_id, to = move.m_dest_vrtx_id;
            std::string text = "robot " + std::to_string(robot) + " " + std::to_string(from) + " -> "
                + std::to_string(to);
            // Stays empty for a legal move. The order of the tests matters: the robot and
            // destination ranges come first because later tests index with them, and the source
            // needs no range test since it must equal the robot's location. The entered test
            // precedes the occupancy test, as a robot that just arrived also occupies the vertex
            // and would get the less exact message.
            std::string reason;
            if (robot < 1 || robot > robots)
                reason = "there is no robot " + std::to_string(robot);
            else if (to < 0 || to >= vertices)
                reason = text + ": vertex " + std::to_string(to) + " is not in the graph";
            else if (moved_in[robot] == t)
                reason = text + ": the robot already moved in this step";
            else if (current.get_RobotLocation(robot) != from)
                reason = text + ": the robot stands on vertex " + std::to_string(current.get_RobotLocation(robot));
            else if (!graph.is_Adjacent(from, to))
                reason = text + ": the vertices are not adjacent";
            else if (entered_in[to] == t)
                reason = text + ": robot " + std::to_string(current.get_VertexOccupancy(to)) + " already enters vertex "
                    + std::to_string(to) + " in this step";
            else if (current.get_VertexOccupancy(to) != 0)
                reason = text + ": vertex " + std::to_string(to) + " is occupied by robot "
                    + std::to_string(current.get_VertexOccupancy(to));
            else if (left_in[to] == t)
                reason = text + ": vertex " + std::to_string(to) + " is not empty at the start of the step";
            if (!reason.empty())
            {
                check.m_valid = false;
                check.m_step = t;
                check.m_move = index;
                check.m_reason = reason;
                return check;
            }
            current.move_Robot(robot, to);
            moved_in[robot] = t;
            entered_in[to] = t;
            left_in[from] = t;
            ++index;
        }
    }
    for (int robot = 1; robot <= robots; ++robot)
        if (current.get_RobotLocation(robot) != instance.m_goal_arrangement.get_RobotLocation(robot))
        {
            // m_step keeps its -1, which tells to_String that no single move is to blame.
            check.m_valid = false;
            check.m_reason = "after the last step robot " + std::to_string(robot) + " stands on vertex "
                + std::to_string(current.get_RobotLocation(robot)) + ", its goal is vertex "
                + std::to_string(instance.m_goal_arrangement.get_RobotLocation(robot));
            return check;
        }
    return check;
}

void require_Plan(const sMultirobotInstance &instance, const sMultirobotSolution &solution, const std::string &what)
{
    PlanCheck check = check_Plan(instance, solution);
    if (!check.m_valid)
        throw ToolError(what + " is not a plan of the instance: " + check.to_String());
}

} // namespace varno_tool
