/*
 * Test support: the parallel rule of a plan and the optimal makespan by breadth-first search.
 *
 *   obeys_ParallelRule(start, solution, graph)   every step moves each robot at most once,
 *                                                from where it stands, along an edge, into a
 *                                                vertex empty when the step starts, and no
 *                                                two robots into the same vertex
 *   calc_OptimalMakespan(start, goal, graph)     fewest such steps, -1 if unreachable
 */
#ifndef TESTS_VARNO_COMPRESSOR_PLAN_CHECK_H
#define TESTS_VARNO_COMPRESSOR_PLAN_CHECK_H

#include "varno/core/arrangement.h"
#include "varno/core/graph.h"
#include "varno/core/solution.h"

#include <map>
#include <queue>
#include <set>
#include <vector>

namespace sVarnoTest
{

inline bool obeys_ParallelRule(const sVarno::sRobotArrangement &start, const sVarno::sMultirobotSolution &solution,
                               const sVarno::sUndirectedGraph &graph)
{
    std::vector<int> locations = start.m_robot_Locs;
    for (const sVarno::sMultirobotSolution::Step &step : solution.m_Steps)
    {
        std::set<int> occupied(locations.begin() + 1, locations.end());
        std::set<int> moved, targets;
        for (const sVarno::sMultirobotSolution::Move &move : step.m_Moves)
        {
            int robot = move.m_robot_id;
            if (robot < 1 || robot >= (int)locations.size())
                return false;
            if (!moved.insert(robot).second || !targets.insert(move.m_dest_vrtx_id).second)
                return false;
            if (locations[robot] != move.m_src_vrtx_id || occupied.count(move.m_dest_vrtx_id) != 0)
                return false;
            if (!graph.is_Adjacent(move.m_src_vrtx_id, move.m_dest_vrtx_id))
                return false;
        }
        for (const sVarno::sMultirobotSolution::Move &move : step.m_Moves)
            locations[move.m_robot_id] = move.m_dest_vrtx_id;
    }
    return true;
}

namespace detail
{

inline void expand(const sVarno::sUndirectedGraph &graph, const std::vector<int> &state, size_t robot,
                   std::vector<int> &next, std::set<int> &targets, const std::set<int> &occupied,
                   std::vector<std::vector<int>> &successors)
{
    if (robot == state.size())
    {
        successors.push_back(next);
        return;
    }
    next[robot] = state[robot];
    if (targets.insert(state[robot]).second)
    {
        expand(graph, state, robot + 1, next, targets, occupied, successors);
        targets.erase(state[robot]);
    }
    const sVarno::sVertex *vertex = graph.get_Vertex(state[robot]);
    for (int k = 0; k < vertex->calc_NeighborCount(); ++k)
    {
        int target = vertex->calc_NeighborID(k);
        if (occupied.count(target) != 0 || !targets.insert(target).second)
            continue;
        next[robot] = target;
        expand(graph, state, robot + 1, next, targets, occupied, successors);
        targets.erase(target);
    }
    next[robot] = state[robot];
}

} // namespace detail

inline int calc_OptimalMakespan(const sVarno::sRobotArrangement &start, const sVarno::sRobotArrangement &goal,
                                const sVarno::sUndirectedGraph &graph)
{
    std::vector<int> first(start.m_robot_Locs.begin() + 1, start.m_robot_Locs.end());
    std::vector<int> last(goal.m_robot_Locs.begin() + 1, goal.m_robot_Locs.end());
    std::map<std::vector<int>, int> distance;
    std::queue<std::vector<int>> queue;
    distance[first] = 0;
    queue.push(first);
    while (!queue.empty())
    {
        std::vector<int> state = queue.front();
        queue.pop();
        if (state == last)
            return distance[state];
        std::set<int> occupied(state.begin(), state.end());
        std::vector<std::vector<int>> successors;
        std::vector<int> next(state);
        std::set<int> targets;
        detail::expand(graph, state, 0, next, targets, occupied, successors);
        for (const std::vector<int> &successor : successors)
        {
            if (distance.count(successor) == 0)
            {
                distance[successor] = distance[state] + 1;
                queue.push(successor);
            }
        }
    }
    return -1;
}

} // namespace sVarnoTest

#endif
