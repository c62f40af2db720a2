#include "tools/varno-tool/plan_check.h"

#include "tools/varno-tool/tool_io.h"

using namespace sVarno;

namespace varno_tool
{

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
    PlanCheck check;

    for (size_t step = 0; step < solution.m_Steps.size(); ++step)
    {
        int index = 0;
        for (const sMultirobotSolution::Move &move : solution.m_Steps[step].m_Moves)
        {
            const int robot = move.m_robot_id, from = move.m_src_vrtx_id, to = move.m_dest_vrtx_id;
            std::string text = "robot " + std::to_string(robot) + " " + std::to_string(from) +
                               " -> " + std::to_string(to);
            std::string reason;
            if (robot < 1 || robot > robots)
                reason = "there is no robot " + std::to_string(robot);
            else if (to < 0 || to >= vertices)
                reason = text + ": vertex " + std::to_string(to) + " is not in the graph";
            else if (current.get_RobotLocation(robot) != from)
                reason = text + ": the robot stands on vertex " +
                         std::to_string(current.get_RobotLocation(robot));
            else if (!graph.is_Adjacent(from, to))
                reason = text + ": the vertices are not adjacent";
            else if (current.get_VertexOccupancy(to) != 0)
                reason = text + ": vertex " + std::to_string(to) + " is occupied by robot " +
                         std::to_string(current.get_VertexOccupancy(to));
            if (!reason.empty())
            {
                check.m_valid = false;
                check.m_step = int(step);
                check.m_move = index;
                check.m_reason = reason;
                return check;
            }
            current.move_Robot(robot, to);
            ++index;
        }
    }
    for (int robot = 1; robot <= robots; ++robot)
        if (current.get_RobotLocation(robot) != instance.m_goal_arrangement.get_RobotLocation(robot))
        {
            check.m_valid = false;
            check.m_reason = "after the last step robot " + std::to_string(robot) + " stands on vertex " +
                             std::to_string(current.get_RobotLocation(robot)) + ", its goal is vertex " +
                             std::to_string(instance.m_goal_arrangement.get_RobotLocation(robot));
            return check;
        }
    return check;
}

void require_Plan(const sMultirobotInstance &instance, const sMultirobotSolution &solution,
                  const std::string &what)
{
    PlanCheck check = check_Plan(instance, solution);
    if (!check.m_valid)
        throw ToolError(what + " is not a plan of the instance: " + check.to_String());
}

} // namespace varno_tool
