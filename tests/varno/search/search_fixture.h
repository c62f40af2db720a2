/*
 * Helpers for the search tests: small graphs and instances, checks of plans under the
 * one-move-per-step and the parallel rule, random instances and random plans under the
 * standard rule; the breadth-first optimum (with
 * SINGLE_MOVES, the fewest moves) and the capture of standard output come from tests/support/.
 */
#ifndef TESTS_VARNO_SEARCH_SEARCH_FIXTURE_H
#define TESTS_VARNO_SEARCH_SEARCH_FIXTURE_H

#include "tests/support/capture.h"
#include "tests/support/optimum.h"
#include "varno/core/arrangement.h"
#include "varno/core/graph.h"
#include "varno/core/instance.h"
#include "varno/core/solution.h"
#include "varno/core/statistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace search_test
{

using namespace sVarno;

// Vertices 0 … n-1 joined in a line; extra vertices after them stay isolated.
inline sUndirectedGraph make_Path(int n, int isolated = 0)
{
    sUndirectedGraph graph;
    graph.add_Vertices(n + isolated);
    for (int v = 0; v + 1 < n; ++v)
    {
        graph.add_Edge(v, v + 1);
    }
    return graph;
}

inline sUndirectedGraph make_Cycle(int n)
{
    sUndirectedGraph graph;
    graph.add_Vertices(n);
    for (int v = 0; v < n; ++v)
    {
        graph.add_Edge(v, (v + 1) % n);
    }
    return graph;
}

// Row-major width × height grid; cells listed in blocked get no edges.
inline sUndirectedGraph make_Grid(int width, int height, const std::set<int> &blocked = std::set<int>())
{
    sUndirectedGraph graph;
    graph.add_Vertices(width * height);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            int v = y * width + x;
            if (blocked.count(v) != 0)
            {
                continue;
            }
            if (x + 1 < width && blocked.count(v + 1) == 0)
            {
                graph.add_Edge(v, v + 1);
            }
            if (y + 1 < height && blocked.count(v + width) == 0)
            {
                graph.add_Edge(v, v + width);
            }
        }
    }
    return graph;
}

// The graph with extra isolated vertices after its own.
inline sUndirectedGraph add_Isolated(const sUndirectedGraph &graph, int extra)
{
    sUndirectedGraph result;
    result.add_Vertices(graph.get_VertexCount() + extra);
    for (const sEdge &edge : graph.m_Edges)
    {
        result.add_Edge(edge.m_arc_vu.m_target->m_id, edge.m_arc_uv.m_target->m_id);
    }
    return result;
}

// locations[i] is the vertex of robot i + 1.
inline sRobotArrangement make_Arrangement(int n_vertices, const std::vector<int> &locations)
{
    sRobotArrangement arrangement(n_vertices, (int)locations.size());
    for (int r = 1; r <= (int)locations.size(); ++r)
    {
        arrangement.place_Robot(r, locations[r - 1]);
    }
    return arrangement;
}

inline sMultirobotInstance make_Instance(const sUndirectedGraph &graph, const std::vector<int> &starts,
                                         const std::vector<int> &goals)
{
    int n = graph.get_VertexCount();
    return sMultirobotInstance(graph, make_Arrangement(n, starts), make_Arrangement(n, goals));
}

inline std::vector<int> neighbors_of(const sUndirectedGraph &graph, int v)
{
    std::vector<int> result;
    for (const sArc *arc : graph.get_Vertex(v)->m_Neighbors)
    {
        result.push_back(arc->m_target->m_id);
    }
    return result;
}

// Every arrangement of k robots on n vertices, as location lists.
inline void list_Arrangements(int n, int k, std::vector<int> &current, std::vector<std::vector<int>> &result)
{
    if ((int)current.size() == k)
    {
        result.push_back(current);
        return;
    }
    for (int v = 0; v < n; ++v)
    {
        if (std::find(current.begin(), current.end(), v) == current.end())
        {
            current.push_back(v);
            list_Arrangements(n, k, current, result);
            current.pop_back();
        }
    }
}

// Every arrangement reachable from start by single moves into empty vertices (parallel steps of
// the rule decompose into such moves, so this decides whether a plan exists). An arrangement is
// the robots' vertices from index first on (0, or 1 for robot numbers as indices).
inline std::set<std::vector<int>> reachable_From(const sUndirectedGraph &graph, const std::vector<int> &start,
                                                 size_t first)
{
    std::set<std::vector<int>> seen = {start};
    std::deque<std::vector<int>> queue = {start};
    while (!queue.empty())
    {
        std::vector<int> state = queue.front();
        queue.pop_front();
        std::set<int> occupied(state.begin() + first, state.end());
        for (size_t r = first; r < state.size(); ++r)
        {
            for (int u : neighbors_of(graph, state[r]))
            {
                if (occupied.count(u) == 0)
                {
                    std::vector<int> next = state;
                    next[r] = u;
                    if (seen.insert(next).second)
                    {
                        queue.push_back(next);
                    }
                }
            }
        }
    }
    return seen;
}

// Every move of a plan as {step time, robot, source, destination}, in plan order.
inline std::vector<std::vector<int>> moves_Of(const sMultirobotSolution &solution)
{
    std::vector<std::vector<int>> moves;
    for (const sMultirobotSolution::Step &step : solution.m_Steps)
    {
        for (const sMultirobotSolution::Move &move : step.m_Moves)
        {
            moves.push_back({step.m_time, move.m_robot_id, move.m_src_vrtx_id, move.m_dest_vrtx_id});
        }
    }
    return moves;
}

using sTestSupport::calc_OptimalMakespan;
using sTestSupport::SINGLE_MOVES;

// Empty when every step holds exactly one move that takes its robot from its vertex to an
// adjacent empty vertex, and the plan ends in the goal arrangement; else what went wrong.
inline std::string check_Sequential(const sMultirobotInstance &instance, const sMultirobotSolution &solution)
{
    const sUndirectedGraph &graph = instance.m_environment;
    std::vector<int> locations = instance.m_initial_arrangement.m_robot_Locs;
    for (int step = 0; step < solution.get_StepCount(); ++step)
    {
        const sMultirobotSolution::Moves_list &moves = solution.m_Steps[step].m_Moves;
        if (moves.size() != 1)
        {
            return "step " + std::to_string(step) + " holds " + std::to_string(moves.size()) + " moves";
        }
        const sMultirobotSolution::Move &move = moves.front();
        int r = move.m_robot_id;
        if (r < 1 || r >= (int)locations.size() || locations[r] != move.m_src_vrtx_id)
        {
            return "step " + std::to_string(step) + ": robot not at the source";
        }
        if (!graph.is_Adjacent(move.m_src_vrtx_id, move.m_dest_vrtx_id))
        {
            return "step " + std::to_string(step) + ": not an edge";
        }
        for (int other = 1; other < (int)locations.size(); ++other)
        {
            if (locations[other] == move.m_dest_vrtx_id)
            {
                return "step " + std::to_string(step) + ": destination occupied";
            }
        }
        locations[r] = move.m_dest_vrtx_id;
    }
    if (locations != instance.m_goal_arrangement.m_robot_Locs)
    {
        return "the plan does not end in the goal arrangement";
    }
    return "";
}

// Empty when in every step each moving robot moves once, from its vertex to an adjacent vertex
// that is empty at the start of the step and that no other robot enters, and the plan ends in
// the goal arrangement (when to_goal is set); else what went wrong.
inline std::string check_Parallel(const sMultirobotInstance &instance, const sMultirobotSolution &solution,
                                  bool to_goal = true)
{
    const sUndirectedGraph &graph = instance.m_environment;
    std::vector<int> locations = instance.m_initial_arrangement.m_robot_Locs;
    for (int step = 0; step < solution.get_StepCount(); ++step)
    {
        std::string where = "step " + std::to_string(step) + ": ";
        std::set<int> occupied(locations.begin() + 1, locations.end());
        std::set<int> moved, entered;
        std::vector<int> next = locations;
        for (const sMultirobotSolution::Move &move : solution.m_Steps[step].m_Moves)
        {
            int r = move.m_robot_id;
            if (r < 1 || r >= (int)locations.size() || locations[r] != move.m_src_vrtx_id)
            {
                return where + "robot " + std::to_string(r) + " not at the source";
            }
            if (!moved.insert(r).second)
            {
                return where + "robot " + std::to_string(r) + " moves twice";
            }
            if (!graph.is_Adjacent(move.m_src_vrtx_id, move.m_dest_vrtx_id))
            {
                return where + "not an edge";
            }
            if (occupied.count(move.m_dest_vrtx_id) != 0)
            {
                return where + "vertex " + std::to_string(move.m_dest_vrtx_id) + " not empty at the start of the step";
            }
            if (!entered.insert(move.m_dest_vrtx_id).second)
            {
                return where + "vertex " + std::to_string(move.m_dest_vrtx_id) + " entered twice";
            }
            next[r] = move.m_dest_vrtx_id;
        }
        locations = next;
    }
    if (to_goal && locations != instance.m_goal_arrangement.m_robot_Locs)
    {
        return "the plan does not end in the goal arrangement";
    }
    return "";
}

// A random instance on the graph: robots on distinct random vertices, goals likewise, the
// goal arrangement differing from the initial one.
inline sMultirobotInstance random_Instance(const sUndirectedGraph &graph, int n_robots, std::mt19937 &random)
{
    int n = graph.get_VertexCount();
    std::vector<int> vertices(n);
    for (int v = 0; v < n; ++v)
    {
        vertices[v] = v;
    }
    while (true)
    {
        std::shuffle(vertices.begin(), vertices.end(), random);
        std::vector<int> starts(vertices.begin(), vertices.begin() + n_robots);
        std::shuffle(vertices.begin(), vertices.end(), random);
        std::vector<int> goals(vertices.begin(), vertices.begin() + n_robots);
        if (starts != goals)
        {
            return make_Instance(graph, starts, goals);
        }
    }
}

// A plan of the given steps (step s holds steps[s]; an empty list is a step without moves).
inline sMultirobotSolution plan_From_Steps(const std::vector<std::vector<sMultirobotSolution::Move>> &steps)
{
    sMultirobotSolution plan;
    for (size_t s = 0; s < steps.size(); ++s)
    {
        plan.m_Steps.push_back(sMultirobotSolution::Step((int)s));
        for (const sMultirobotSolution::Move &move : steps[s])
        {
            plan.m_Steps.back().m_Moves.push_back(move);
            ++plan.m_Moves_cnt;
        }
    }
    return plan;
}

// A random plan under the standard rule from the arrangement, which it leaves at the end: in
// each step random robots step to random neighbours, into an empty vertex or after a robot that
// leaves (never swapping with it); each step's moves are listed in random order, so chains come
// tail first as often as head first.
inline sMultirobotSolution random_StandardPlan(const sUndirectedGraph &graph, sRobotArrangement &arrangement, int steps,
                                               std::mt19937 &random)
{
    sMultirobotSolution plan;
    const int R = arrangement.get_RobotCount();
    std::vector<int> order(R), target(R + 1);
    for (int r = 0; r < R; ++r)
    {
        order[r] = r + 1;
    }
    for (int step = 0; step < steps; ++step)
    {
        std::shuffle(order.begin(), order.end(), random);
        std::fill(target.begin(), target.end(), -1);
        std::set<int> entered;
        std::vector<sMultirobotSolution::Move> moves;
        for (int r : order)
        {
            int u = arrangement.get_RobotLocation(r);
            std::vector<int> next = neighbors_of(graph, u);
            if (next.empty() || random() % 3 == 0)
            {
                continue;
            }
            int w = next[random() % next.size()];
            int stander = arrangement.get_VertexOccupancy(w);
            if (entered.count(w) == 0 && (stander == 0 || (target[stander] >= 0 && target[stander] != u)))
            {
                target[r] = w;
                entered.insert(w);
                moves.push_back(sMultirobotSolution::Move(r, u, w));
            }
        }
        std::shuffle(moves.begin(), moves.end(), random);
        for (const sMultirobotSolution::Move &move : moves)
        {
            plan.add_Move(step, move);
            arrangement.clean_Vertex(move.m_src_vrtx_id);
        }
        for (const sMultirobotSolution::Move &move : moves)
        {
            arrangement.m_robot_Locs[move.m_robot_id] = move.m_dest_vrtx_id;
            arrangement.m_vertex_Occups[move.m_dest_vrtx_id] = move.m_robot_id;
        }
    }
    plan.remove_EmptySteps();
    return plan;
}

using sTestSupport::capture_Stdout;

inline int64_t current_Count(int64_t sPhaseStatistics::Phase::*counter)
{
    return s_GlobalPhaseStatistics.get_CurrentPhase()->*counter;
}

} // namespace search_test

#endif
