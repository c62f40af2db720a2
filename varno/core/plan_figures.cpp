#include "varno/core/plan_figures.h"

#include "varno/core/instance.h"
#include "varno/core/neighbours.h"
#include "varno/core/solution.h"
#include "varno/core/types.h"

#include <algorithm>
#include <vector>

namespace sVarno
{

sPairDistance::sPairDistance(const sUndirectedGraph &graph)
    : m_neighbours(graph), m_distance(graph.get_VertexCount(), -1)
{
    m_queue.reserve(graph.get_VertexCount());
}

int sPairDistance::measure(int target, int source)
{
    const int N_Vertices = (int)m_distance.size();
    if (target < 0 || target >= N_Vertices || source < 0 || source >= N_Vertices)
        return -1;
    // The marks are reset through the queue, so one search costs what it visits.
    m_queue.assign(1, target);
    m_distance[target] = 0;
    int found = target == source ? 0 : -1;
    for (size_t head = 0; head < m_queue.size() && found < 0; ++head)
    {
        const int v = m_queue[head];
        for (int u : m_neighbours[v])
        {
            if (m_distance[u] >= 0)
                continue;
            m_distance[u] = m_distance[v] + 1;
            if (u == source)
            {
                found = m_distance[u];
                break;
            }
            m_queue.push_back(u);
        }
    }
    for (int v : m_queue)
        m_distance[v] = -1;
    m_distance[source] = -1;
    return found;
}

int calc_PlanBounds(const sMultirobotInstance &instance, int &makespan_lb, long long &soc_lb)
{
    const sRobotArrangement &start = instance.m_initial_arrangement;
    const sRobotArrangement &goal = instance.m_goal_arrangement;
    int largest = 0;
    long long sum = 0;
    sPairDistance search(instance.m_environment);
    for (int robot = 1; robot <= start.get_RobotCount(); ++robot)
    {
        int source = start.get_RobotLocation(robot);
        int target = goal.get_RobotLocation(robot);
        if (source < 0 || target < 0)
            return sINSTANCE_FIGURES_ERROR;
        int distance = search.measure(target, source);
        if (distance < 0)
            return sINSTANCE_FIGURES_ERROR;
        largest = std::max(largest, distance);
        sum += distance;
    }
    makespan_lb = largest;
    soc_lb = sum;
    return sRESULT_SUCCESS;
}

int calc_PlanFigures(const sMultirobotInstance &instance, const sMultirobotSolution &solution, sPlanFigures &figures)
{
    sPlanFigures result;
    int code = calc_PlanBounds(instance, result.m_makespan_lb, result.m_soc_lb);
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
            if (move.m_robot_id >= 1 && move.m_robot_id <= robots)
                last[move.m_robot_id] = position;
        }
    }
    for (int robot = 1; robot <= robots; ++robot)
        result.m_soc += last[robot];
    result.m_makespan = solution.get_StepCount();
    figures = result;
    return sRESULT_SUCCESS;
}

} // namespace sVarno
