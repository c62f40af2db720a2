/*
 * Measures a plan against what its instance demands: makespan, sum of costs and move count, next
 * to lower bounds from shortest start-to-goal distances. The overloads without a distance object
 * build one and forward to those that take it. The figures call obtains its bounds first, so an
 * unreachable goal ends the work before the plan is scanned.
 */
#include "varno/core/plan_figures.h"

#include "varno/core/instance.h"
#include "varno/core/solution.h"
#include "varno/core/types.h"

#include <algorithm>
#include <vector>

namespace sVarno
{

int calc_PlanBounds(const sMultirobotInstance &instance, int &makespan_lb, long long &soc_lb)
{
    sPairDistance distances(instance.m_environment, instance.m_initial_arrangement.get_RobotCount());
    return calc_PlanBounds(instance, makespan_lb, soc_lb, distances);
}

int calc_PlanBounds(const sMultirobotInstance &instance, int &makespan_lb, long long &soc_lb, sPairDistance &distances)
{
    const sRobotArrangement &start = instance.m_initial_arrangement;
    const sRobotArrangement &goal = instance.m_goal_arrangement;
    int largest = 0;
    long long sum = 0;
    for (int robot = 1; robot <= start.get_RobotCount(); ++robot)
    {
        int source = start.get_RobotLocation(robot);
        int target = goal.get_RobotLocation(robot);
        if (source < 0 || target < 0)
            return sINSTANCE_FIGURES_ERROR;
        int distance = distances.measure(target, source);
        if (distance < 0)
            return sINSTANCE_FIGURES_ERROR;
        largest = std::max(largest, distance);
        sum += distance;
    }
    // Written after the last robot has passed, so an error return leaves both outputs as they
    // were. With distances 3, 5 and 2 they become 5 and 10.
    makespan_lb = largest;
    soc_lb = sum;
    return sRESULT_SUCCESS;
}

int calc_PlanFigures(const sMultirobotInstance &instance, const sMultirobotSolution &solution, sPlanFigures &figures)
{
    sPairDistance distances(instance.m_environment, instance.m_initial_arrangement.get_RobotCount());
    return calc_PlanFigures(instance, solution, figures, distances);
}

int calc_PlanFigures(const sMultirobotInstance &instance, const sMultirobotSolution &solution, sPlanFigures &figures,
                     sPairDistance &distances)
{
    sPlanFigures result;
    int code = calc_PlanBounds(instance, result.m_makespan_lb, result.m_soc_lb, distances);
    if (code < 0)
        return code;
    int robots = instance.m_initial_arrangement.get_RobotCount();
    // last[r]: the 1-based position of the last step in which robot r moves.
    std::vector<int> last(robots + 1, 0);
    int position = 0;
    for (const sMultirobotSolution::Step &step : solution.m_Steps)
    {
        ++position;
        for (const sMultirobotSolution::Move &move : step.m_Moves)
        {
            ++result.m_moves;
            // A move whose robot id lies outside 1..robots still counts in m_moves but has no cost
            // entry to update.
            if (move.m_robot_id >= 1 && move.m_robot_id <= robots)
                last[move.m_robot_id] = position;
        }
    }
    // If robot 1 moves in the first and third steps and robot 2 only in the second, last holds 3
    // and 2 and the sum is 5.
    for (int robot = 1; robot <= robots; ++robot)
        result.m_soc += last[robot];
    result.m_makespan = solution.get_StepCount();
    figures = result;
    return sRESULT_SUCCESS;
}

} // namespace sVarno
