/*
 * The optimal makespan of a small instance by breadth-first search over whole arrangements:
 * the oracle the solvers, encodings and compressor passes are checked against.
 *
 *   calc_OptimalMakespan(start, goal, graph, rule)   fewest steps from start to goal, -1 when
 *   calc_OptimalMakespan(instance, rule)             the goal cannot be reached
 *
 *   PARALLEL_STEPS   in one step any set of robots moves, each along an edge into a vertex
 *                    empty when the step starts, no two into one vertex
 *   SINGLE_MOVES     one robot moves a step (so the count is the fewest moves)
 *
 * The number of arrangements grows fast: meant for a handful of robots on a few vertices.
 */
#ifndef TESTS_SUPPORT_OPTIMUM_H
#define TESTS_SUPPORT_OPTIMUM_H

#include "varno/core/arrangement.h"
#include "varno/core/graph.h"
#include "varno/core/instance.h"

#include <map>
#include <queue>
#include <vector>

namespace sTestSupport
{

enum StepRule
{
    PARALLEL_STEPS,
    SINGLE_MOVES
};

namespace optimum_detail
{

typedef std::vector<int> State; // the vertex of robot r at r - 1

inline std::vector<int> neighbors_Of(const sVarno::sUndirectedGraph &graph, int vertex)
{
    std::vector<int> neighbors;
    for (const sVarno::sArc *arc : graph.get_Vertex(vertex)->m_Neighbors)
    {
        neighbors.push_back(arc->m_target->m_id);
    }
    return neighbors;
}

// Every choice of staying or moving for robots robot… given the choices before them.
inline void expand_Parallel(const sVarno::sUndirectedGraph &graph, const State &state,
                            const std::vector<bool> &occupied, size_t robot, State &next, std::vector<bool> &entered,
                            std::vector<State> &successors)
{
    if (robot == state.size())
    {
        successors.push_back(next);
        return;
    }
    expand_Parallel(graph, state, occupied, robot + 1, next, entered, successors);
    for (int target : neighbors_Of(graph, state[robot]))
    {
        if (occupied[target] || entered[target])
        {
            continue;
        }
        entered[target] = true;
        next[robot] = target;
        expand_Parallel(graph, state, occupied, robot + 1, next, entered, successors);
        next[robot] = state[robot];
        entered[target] = false;
    }
}

inline std::vector<State> successors_Of(const sVarno::sUndirectedGraph &graph, const State &state, StepRule rule)
{
    std::vector<bool> occupied(graph.get_VertexCount(), false);
    for (int vertex : state)
    {
        occupied[vertex] = true;
    }
    std::vector<State> successors;
    if (rule == PARALLEL_STEPS)
    {
        State next = state;
        std::vector<bool> entered(graph.get_VertexCount(), false);
        expand_Parallel(graph, state, occupied, 0, next, entered, successors);
        return successors;
    }
    for (size_t robot = 0; robot < state.size(); ++robot)
    {
        for (int target : neighbors_Of(graph, state[robot]))
        {
            if (!occupied[target])
            {
                State next = state;
                next[robot] = target;
                successors.push_back(next);
            }
        }
    }
    return successors;
}

} // namespace optimum_detail

inline int calc_OptimalMakespan(const sVarno::sRobotArrangement &start, const sVarno::sRobotArrangement &goal,
                                const sVarno::sUndirectedGraph &graph, StepRule rule = PARALLEL_STEPS)
{
    typedef optimum_detail::State State;
    State first(start.m_robot_Locs.begin() + 1, start.m_robot_Locs.end());
    State last(goal.m_robot_Locs.begin() + 1, goal.m_robot_Locs.end());
    std::map<State, int> distance;
    std::queue<State> open;
    distance[first] = 0;
    open.push(first);
    while (!open.empty())
    {
        State state = open.front();
        open.pop();
        int depth = distance[state];
        if (state == last)
        {
            return depth;
        }
        for (const State &successor : optimum_detail::successors_Of(graph, state, rule))
        {
            if (distance.emplace(successor, depth + 1).second)
            {
                open.push(successor);
            }
        }
    }
    return -1;
}

inline int calc_OptimalMakespan(const sVarno::sMultirobotInstance &instance, StepRule rule = PARALLEL_STEPS)
{
    return calc_OptimalMakespan(instance.m_initial_arrangement, instance.m_goal_arrangement, instance.m_environment,
                                rule);
}

} // namespace sTestSupport

#endif
