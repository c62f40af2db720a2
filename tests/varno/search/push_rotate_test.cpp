#include "varno/search/push_rotate.h"

#include "search_fixture.h"

#include "varno/core/types.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace
{

using namespace search_test;

struct Shape
{
    const char *name;
    sUndirectedGraph graph;
    // Biconnected and not a cycle: with two empty vertices every arrangement is reachable.
    bool rich;
};

sUndirectedGraph make_Graph(int n, const std::vector<std::pair<int, int>> &edges)
{
    sUndirectedGraph graph;
    graph.add_Vertices(n);
    for (const std::pair<int, int> &edge : edges)
    {
        graph.add_Edge(edge.first, edge.second);
    }
    return graph;
}

std::vector<Shape> small_Shapes(void)
{
    return {
        {"path of 5", make_Path(5), false},
        {"path of 7", make_Path(7), false},
        {"cycle of 5", make_Cycle(5), false},
        {"cycle of 6", make_Cycle(6), false},
        {"star of 5", make_Graph(5, {{0, 1}, {0, 2}, {0, 3}, {0, 4}}), false},
        {"T of 6", make_Graph(6, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {2, 5}}), false},
        {"spider of 7", make_Graph(7, {{0, 1}, {1, 2}, {0, 3}, {3, 4}, {0, 5}, {5, 6}}), false},
        {"grid 2x3", make_Grid(2, 3), true},
        {"grid 2x2 with tail", make_Graph(6, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {3, 4}, {4, 5}}), false},
        {"theta 6", make_Graph(6, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {0, 3}}), true},
        {"K4", make_Graph(4, {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}}), true},
        {"K4 minus an edge", make_Graph(4, {{0, 1}, {0, 2}, {1, 2}, {1, 3}, {2, 3}}), true},
        {"two triangles and a bridge", make_Graph(6, {{0, 1}, {1, 2}, {2, 0}, {2, 3}, {3, 4}, {4, 5}, {5, 3}}), false},
        {"triangle with two tails", make_Graph(7, {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {3, 4}, {1, 5}, {5, 6}}), false},
        {"long T of 7", make_Graph(7, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {3, 6}}), false},
        {"cycle of 5 with a leaf", make_Graph(6, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0}, {0, 5}}), false},
        {"grid 3x2 and an isolated pair", make_Graph(7, {{0, 1}, {1, 2}, {3, 4}, {4, 5}, {0, 3}, {1, 4}, {2, 5}}),
         false},
        {"path and a triangle apart", make_Graph(7, {{0, 1}, {1, 2}, {2, 3}, {4, 5}, {5, 6}, {6, 4}}), false},
    };
}

int solve(const sMultirobotInstance &instance, int exhaustive_limit, sMultirobotSolution &solution)
{
    sMultirobotSolver_PushRotate solver;
    solver.setup_Solver(exhaustive_limit);
    solver.setup_Instance(instance);
    bool solved = solver.solve_Instance(solution);
    EXPECT_EQ(solved, solver.get_Result() == 0);
    return solver.get_Result();
}

// Against an exhaustive search over every arrangement of 2–4 robots: with the small
// components searched exhaustively the answer is exact; without, the walk-push-exchange
// planner and the order rules never claim a wrong answer, and on the rich shapes with two
// empty vertices they solve everything.
TEST(PushRotate, SolvabilityAgreesWithExhaustiveSearch)
{
    std::mt19937 random(3);
    int constructive_solved = 0, constructive_unsure = 0;
    for (const Shape &shape : small_Shapes())
    {
        int n = shape.graph.get_VertexCount();
        for (int k = 2; k <= 4 && k <= n; ++k)
        {
            std::vector<int> current;
            std::vector<std::vector<int>> arrangements;
            list_Arrangements(n, k, current, arrangements);
            for (int trial = 0; trial < 3; ++trial)
            {
                const std::vector<int> &start = arrangements[random() % arrangements.size()];
                std::vector<int> start_locations(1, -1);
                start_locations.insert(start_locations.end(), start.begin(), start.end());
                std::set<std::vector<int>> reachable = reachable_From(shape.graph, start_locations, 1);
                for (int pick = 0; pick < 40; ++pick)
                {
                    const std::vector<int> &goal = arrangements[random() % arrangements.size()];
                    std::vector<int> goal_locations(1, -1);
                    goal_locations.insert(goal_locations.end(), goal.begin(), goal.end());
                    bool expected = reachable.count(goal_locations) != 0;
                    sMultirobotInstance instance = make_Instance(shape.graph, start, goal);
                    SCOPED_TRACE(std::string(shape.name) + ", " + std::to_string(k) + " robots");

                    sMultirobotSolution exact;
                    int result = solve(instance, 100000, exact);
                    ASSERT_EQ(result, expected ? 0 : sSEARCH_NO_PLAN_EXISTS);
                    if (expected)
                    {
                        ASSERT_EQ(check_Parallel(instance, exact), "");
                    }

                    sMultirobotSolution planned;
                    result = solve(instance, 0, planned);
                    if (result == 0)
                    {
                        ASSERT_TRUE(expected);
                        ASSERT_EQ(check_Parallel(instance, planned), "");
                        ++constructive_solved;
                    }
                    else if (result == sSEARCH_NO_PLAN_EXISTS)
                    {
                        ASSERT_FALSE(expected);
                    }
                    else
                    {
                        ASSERT_EQ(result, sSEARCH_NOT_FOUND);
                        ASSERT_FALSE(shape.rich && n - k >= 2);
                        constructive_unsure += expected ? 1 : 0;
                    }
                }
            }
        }
    }
    EXPECT_GT(constructive_solved, 0);
    RecordProperty("constructive_unsure_on_solvable", constructive_unsure);
}

// One empty vertex, no exhaustive search: on a bipartite graph the parity of the arrangement
// decides; on the 2 × 3 grid (biconnected, not a cycle) it is the whole answer, so every
// instance without a plan must be proved so.
TEST(PushRotate, OneEmptyVertexOnABipartiteGraphKeepsItsParity)
{
    std::mt19937 random(9);
    struct Case
    {
        const char *name;
        sUndirectedGraph graph;
        bool parity_decides;
        bool bipartite;
    } cases[] = {
        {"grid 2x3", make_Grid(2, 3), true, true},
        {"cycle of 6", make_Cycle(6), false, true},
        {"square with a tail", make_Graph(6, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {3, 4}, {4, 5}}), false, true},
        {"triangle with a tail", make_Graph(5, {{0, 1}, {1, 2}, {2, 0}, {2, 3}, {3, 4}}), false, false},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        int n = c.graph.get_VertexCount();
        std::vector<int> current;
        std::vector<std::vector<int>> arrangements;
        list_Arrangements(n, n - 1, current, arrangements);
        const std::vector<int> &start = arrangements[random() % arrangements.size()];
        std::vector<int> start_locations(1, -1);
        start_locations.insert(start_locations.end(), start.begin(), start.end());
        std::set<std::vector<int>> reachable = reachable_From(c.graph, start_locations, 1);
        int proved = 0;
        for (const std::vector<int> &goal : arrangements)
        {
            std::vector<int> goal_locations(1, -1);
            goal_locations.insert(goal_locations.end(), goal.begin(), goal.end());
            bool expected = reachable.count(goal_locations) != 0;
            sMultirobotInstance instance = make_Instance(c.graph, start, goal);
            sMultirobotSolution solution;
            int result = solve(instance, 0, solution);
            if (result == 0)
            {
                ASSERT_TRUE(expected);
                ASSERT_EQ(check_Parallel(instance, solution), "");
            }
            else if (result == sSEARCH_NO_PLAN_EXISTS)
            {
                ASSERT_FALSE(expected);
                ++proved;
            }
            else
            {
                ASSERT_EQ(result, sSEARCH_NOT_FOUND);
                ASSERT_FALSE(c.parity_decides && !expected);
            }
        }
        if (c.bipartite)
        {
            EXPECT_GT(proved, 0);
        }
    }
}

TEST(PushRotate, InstancesWithoutAPlanAreToldApart)
{
    struct Case
    {
        const char *what;
        sUndirectedGraph graph;
        std::vector<int> starts, goals;
    } cases[] = {
        {"goal in another component", make_Path(4, 3), {0, 1}, {4, 1}},
        {"two robots must swap on a path", make_Path(6), {1, 2}, {2, 1}},
        {"two robots must swap on a long path", make_Path(60), {10, 11}, {11, 10}},
        {"cyclic order broken on a long cycle", make_Cycle(40), {0, 1, 2}, {1, 0, 2}},
        {"full graph", make_Grid(2, 2), {0, 1, 2, 3}, {1, 0, 2, 3}},
        {"full component beside a free one", make_Path(3, 2), {0, 1, 2}, {1, 0, 2}},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        sMultirobotSolution solution;
        for (int limit : {100000, 0})
        {
            EXPECT_EQ(solve(make_Instance(c.graph, c.starts, c.goals), limit, solution), sSEARCH_NO_PLAN_EXISTS);
        }
    }
}

TEST(PushRotate, TrivialInstancesGetEmptyPlans)
{
    struct Case
    {
        const char *what;
        sUndirectedGraph graph;
        std::vector<int> starts, goals;
    } cases[] = {
        {"no robots", make_Grid(3, 3), {}, {}},
        {"every robot on its goal", make_Grid(3, 3), {0, 4, 8}, {0, 4, 8}},
        {"a full graph left as it is", make_Cycle(4), {0, 1, 2, 3}, {0, 1, 2, 3}},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        sMultirobotSolution solution;
        EXPECT_EQ(solve(make_Instance(c.graph, c.starts, c.goals), 0, solution), 0);
        EXPECT_EQ(solution.get_MoveCount(), 0);
    }
}

TEST(PushRotate, UnsoundInstanceIsRefused)
{
    sMultirobotInstance instance = make_Instance(make_Path(4), {0, 1}, {2, 3});
    instance.m_goal_arrangement = make_Arrangement(4, {2});
    sMultirobotSolution solution;
    EXPECT_EQ(solve(instance, 0, solution), sSEARCH_INSTANCE_ERROR);
}

// Dense random grids, beyond the exhaustive limit, with two to five empty vertices: a grid is
// biconnected and not a cycle, so every instance has a plan.
TEST(PushRotate, DenseGridsArePlannedLegally)
{
    std::mt19937 random(11);
    for (int round = 0; round < 40; ++round)
    {
        int side = 6 + round % 5;
        std::set<int> blocked;
        for (int v = 0; v < side * side; ++v)
        {
            if (round % 2 == 1 && random() % 12 == 0)
            {
                blocked.insert(v);
            }
        }
        sUndirectedGraph grid = make_Grid(side, side, blocked);
        // The largest component only, so that every goal is reachable.
        std::vector<int> component(side * side, -1);
        int best = -1, best_size = 0;
        for (int v = 0; v < side * side; ++v)
        {
            if (blocked.count(v) != 0 || component[v] >= 0)
            {
                continue;
            }
            std::vector<int> queue = {v};
            component[v] = v;
            for (size_t head = 0; head < queue.size(); ++head)
            {
                for (int u : neighbors_of(grid, queue[head]))
                {
                    if (component[u] < 0)
                    {
                        component[u] = v;
                        queue.push_back(u);
                    }
                }
            }
            if ((int)queue.size() > best_size)
            {
                best = v;
                best_size = (int)queue.size();
            }
        }
        std::vector<int> cells;
        for (int v = 0; v < side * side; ++v)
        {
            if (component[v] == best)
            {
                cells.push_back(v);
            }
        }
        int robots = best_size - 2 - (int)(random() % 4);
        std::shuffle(cells.begin(), cells.end(), random);
        std::vector<int> starts(cells.begin(), cells.begin() + robots);
        std::shuffle(cells.begin(), cells.end(), random);
        std::vector<int> goals(cells.begin(), cells.begin() + robots);
        sMultirobotInstance instance = make_Instance(grid, starts, goals);
        SCOPED_TRACE("round " + std::to_string(round));
        sMultirobotSolution solution;
        int result = solve(instance, 0, solution);
        // With obstacles, a pocket may make an instance unsolvable; the planner must not claim
        // a plan it does not have, nor a proof it cannot give.
        if (blocked.empty())
        {
            ASSERT_EQ(result, 0);
        }
        else
        {
            ASSERT_TRUE(result == 0 || result == sSEARCH_NOT_FOUND);
        }
        if (result == 0)
        {
            EXPECT_EQ(check_Parallel(instance, solution), "");
        }
    }
}

// A loop or a second edge between two vertices is no junction and no move.
TEST(PushRotate, LoopsAndRepeatedEdgesChangeNothing)
{
    std::mt19937 random(13);
    sUndirectedGraph grid = make_Grid(4, 4);
    for (int round = 0; round < 200; ++round)
    {
        sUndirectedGraph graph;
        graph.add_Vertices(16);
        for (const sEdge &edge : grid.m_Edges)
        {
            int a = edge.m_arc_vu.m_target->m_id, b = edge.m_arc_uv.m_target->m_id;
            graph.add_Edge(a, b);
            if (random() % 3 == 0)
            {
                graph.add_Edge(b, a);
            }
        }
        for (int v = 0; v < 16; ++v)
        {
            if (random() % 4 == 0)
            {
                graph.add_Edge(v, v);
            }
        }
        sMultirobotInstance instance = random_Instance(graph, 5 + (int)(random() % 9), random);
        sMultirobotSolution solution;
        ASSERT_EQ(solve(instance, 0, solution), 0) << "round " << round;
        ASSERT_EQ(check_Parallel(instance, solution), "") << "round " << round;
    }
}

TEST(PushRotate, DeadlineAndStopFlagEndTheRunQuickly)
{
    sUndirectedGraph grid = make_Grid(40, 40);
    std::mt19937 random(5);
    sMultirobotInstance instance = random_Instance(grid, 1200, random);
    {
        sMultirobotSolver_PushRotate solver;
        solver.setup_Deadline(sDeadline::after_Seconds(0));
        solver.setup_Instance(instance);
        sMultirobotSolution solution;
        auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(solver.solve_Instance(solution));
        EXPECT_EQ(solver.get_Result(), sSEARCH_TIME_LIMIT);
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.0);
        EXPECT_EQ(solution.get_StepCount(), 0);
    }
    {
        std::atomic<bool> stop(true);
        sDeadline deadline;
        deadline.set_StopFlag(&stop);
        sMultirobotSolver_PushRotate solver;
        solver.setup_Deadline(deadline);
        solver.setup_Instance(make_Instance(make_Grid(3, 3), {0, 1}, {1, 0}));
        sMultirobotSolution solution;
        EXPECT_FALSE(solver.solve_Instance(solution));
        EXPECT_EQ(solver.get_Result(), sSEARCH_TIME_LIMIT);
    }
}

} // namespace
