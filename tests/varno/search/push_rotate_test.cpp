#include "varno/search/push_rotate.h"

#include "search_fixture.h"

#include "varno/core/plan_check.h"
#include "varno/core/plan_figures.h"
#include "varno/core/types.h"
#include "varno/search/push_rotate_checks.h"
#include "varno/search/push_rotate_pack.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sstream>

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
                    ASSERT_EQ(prove_NoPlan(instance), result);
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
            EXPECT_EQ(prove_NoPlan(make_Instance(c.graph, c.starts, c.goals), limit), sSEARCH_NO_PLAN_EXISTS);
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
        EXPECT_EQ(prove_NoPlan(make_Instance(c.graph, c.starts, c.goals)), 0);
    }
}

TEST(PushRotate, UnsoundInstanceIsRefused)
{
    sMultirobotInstance instance = make_Instance(make_Path(4), {0, 1}, {2, 3});
    instance.m_goal_arrangement = make_Arrangement(4, {2});
    sMultirobotSolution solution;
    EXPECT_EQ(solve(instance, 0, solution), sSEARCH_INSTANCE_ERROR);
    EXPECT_EQ(prove_NoPlan(instance), sSEARCH_INSTANCE_ERROR);
}

// A solvable instance gets no proof: a small one because the search finds its plan, a large one
// because no check applies; and a deadline that has passed ends the search, not with a proof.
TEST(PushRotate, ProveNoPlanLeavesSolvableInstancesOpen)
{
    sMultirobotInstance small = make_Instance(make_Grid(3, 3), {0, 1, 2}, {2, 1, 0});
    EXPECT_EQ(prove_NoPlan(small), 0);
    EXPECT_EQ(prove_NoPlan(small, 100000, sDeadline::after_Seconds(0)), sSEARCH_TIME_LIMIT);
    std::mt19937 random(17);
    EXPECT_EQ(prove_NoPlan(random_Instance(make_Grid(12, 12), 100, random)), 0);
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

// A random biconnected graph: a cycle through every vertex in a random order, or a random ear
// decomposition, then random chords up to the edge count.
sUndirectedGraph random_Biconnected(int n, int edges, bool ears, std::mt19937 &random)
{
    std::set<std::pair<int, int>> listed;
    std::vector<std::pair<int, int>> added;
    auto add = [&](int a, int b) {
        if (a != b && listed.insert(std::make_pair(std::min(a, b), std::max(a, b))).second)
        {
            added.push_back(std::make_pair(a, b));
        }
    };
    std::vector<int> order(n);
    for (int v = 0; v < n; ++v)
    {
        order[v] = v;
    }
    std::shuffle(order.begin(), order.end(), random);
    int used = ears ? std::min(n, 3 + (int)(random() % 8)) : n;
    for (int i = 0; i < used; ++i)
    {
        add(order[i], order[(i + 1) % used]);
    }
    while (used < n)
    {
        int length = 1 + (int)(random() % std::min(6, n - used));
        int a = order[random() % used], b = order[random() % used];
        while (b == a)
        {
            b = order[random() % used];
        }
        for (int j = 0; j < length; ++j, ++used)
        {
            add(a, order[used]);
            a = order[used];
        }
        add(a, b);
    }
    while ((int)added.size() < edges)
    {
        add((int)(random() % n), (int)(random() % n));
    }
    return make_Graph(n, added);
}

// Goals by random legal moves from the start, so that a plan exists.
sMultirobotInstance walked_Instance(const sUndirectedGraph &graph, int robots, int moves, std::mt19937 &random)
{
    int n = graph.get_VertexCount();
    std::vector<int> cells(n);
    for (int v = 0; v < n; ++v)
    {
        cells[v] = v;
    }
    std::shuffle(cells.begin(), cells.end(), random);
    std::vector<int> starts(cells.begin(), cells.begin() + robots), goals = starts;
    std::vector<int> occupied(n, 0);
    for (int r = 0; r < robots; ++r)
    {
        occupied[starts[r]] = 1;
    }
    std::vector<std::vector<int>> around(n);
    for (int v = 0; v < n; ++v)
    {
        around[v] = neighbors_of(graph, v);
    }
    for (int i = 0; i < moves; ++i)
    {
        int &at = goals[random() % robots];
        int to = around[at][random() % around[at].size()];
        if (!occupied[to])
        {
            occupied[at] = 0;
            occupied[to] = 1;
            at = to;
        }
    }
    return make_Instance(graph, starts, goals);
}

// "a-b ..." edges of 30 vertices, the robots' starts, their goals.
sMultirobotInstance listed_Instance(const std::string &edges, const std::vector<int> &starts,
                                    const std::vector<int> &goals)
{
    std::vector<std::pair<int, int>> pairs;
    std::istringstream in(edges);
    int a, b;
    char dash;
    while (in >> a >> dash >> b)
    {
        pairs.push_back(std::make_pair(a, b));
    }
    return make_Instance(make_Graph(30, pairs), starts, goals);
}

// 30 vertices, 35 edges, 28 robots, goals from 200,000 random moves: the planner once got stuck
// here (the pair to exchange stood on both vertices through which a long cycle holding the two
// empty vertices hangs on the rest, so nothing could be pushed anywhere).
TEST(PushRotate, PairBlockingTheWayToTheEmptyVerticesIsExchanged)
{
    sMultirobotInstance cases[] = {
        listed_Instance(
            "4-14 4-5 5-23 23-28 17-28 17-26 1-26 1-12 2-12 2-16 7-16 7-24 15-24 0-15 0-8 8-11 11-22 "
            "22-25 21-25 6-21 6-9 9-13 13-29 20-29 18-20 18-27 10-27 3-10 3-19 14-19 10-21 13-22 17-22 "
            "9-29 4-22",
            {22, 3, 28, 16, 23, 26, 9, 27, 6, 15, 12, 4, 29, 13, 20, 18, 17, 14, 5, 10, 2, 1, 11, 0, 24, 19, 8, 25},
            {16, 25, 28, 26, 24, 3, 12, 4, 9, 5, 0, 10, 13, 14, 29, 27, 1, 11, 19, 22, 8, 15, 21, 23, 17, 20, 6, 7}),
        listed_Instance(
            "3-5 3-13 13-22 17-22 17-26 24-26 24-29 11-29 11-15 15-27 23-27 1-23 1-16 4-16 4-21 18-21 2-18 "
            "0-2 0-6 6-7 7-9 8-9 8-28 10-28 10-14 14-20 12-20 12-25 19-25 5-19 6-12 12-18 0-12 1-12 9-12",
            {12, 11, 3, 21, 16, 20, 0, 1, 22, 23, 4, 25, 10, 7, 5, 19, 26, 27, 24, 9, 2, 8, 6, 29, 17, 28, 18, 13},
            {4, 29, 12, 27, 10, 8, 20, 23, 13, 5, 0, 21, 2, 9, 7, 1, 17, 11, 26, 18, 14, 28, 16, 24, 22, 15, 6, 19}),
        listed_Instance(
            "2-29 2-4 4-27 24-27 17-24 17-19 9-19 9-22 14-22 14-26 18-26 18-25 5-25 5-6 6-11 11-13 13-15 "
            "15-23 23-28 10-28 3-10 0-3 0-7 7-21 12-21 8-12 1-8 1-16 16-20 20-29 6-25 15-29 13-24 6-18 "
            "19-29",
            {14, 12, 8, 3, 13, 4, 20, 7, 26, 28, 1, 9, 0, 5, 22, 24, 15, 18, 10, 16, 23, 17, 25, 21, 19, 29, 2, 11},
            {5, 28, 26, 16, 21, 20, 24, 27, 19, 8, 9, 17, 14, 15, 29, 7, 10, 6, 1, 13, 12, 23, 22, 11, 3, 2, 18, 25}),
    };
    for (const sMultirobotInstance &instance : cases)
    {
        sMultirobotSolution solution;
        ASSERT_EQ(solve(instance, 0, solution), 0);
        EXPECT_TRUE(check_Plan(instance, solution).m_valid) << check_Plan(instance, solution).to_String();
    }
}

// Biconnected graphs that are not cycles, two empty vertices: every arrangement is reachable, so
// every instance is solved, and its plan checks.
TEST(PushRotate, CrowdedBiconnectedGraphsAreAllSolved)
{
    std::mt19937 random(23);
    for (int round = 0; round < 120; ++round)
    {
        sUndirectedGraph graph = random_Biconnected(30, 35, round % 2 == 1, random);
        sMultirobotInstance instance = walked_Instance(graph, 28, 200000, random);
        sMultirobotSolution solution;
        ASSERT_EQ(solve(instance, 0, solution), 0) << "round " << round;
        sPlanCheck check = check_Plan(instance, solution);
        ASSERT_TRUE(check.m_valid) << "round " << round << ": " << check.to_String();
    }
}

// Two robots walking down a path one behind the other: under the standard rule the second follows
// the first in the same step; under the strict rule it waits a step.
TEST(PushRotatePack, StandardPackingLetsRobotsFollow)
{
    typedef sMultirobotSolution::Move Move;
    sUndirectedGraph path = make_Path(4);
    sRobotArrangement initial = make_Arrangement(4, {0, 1});
    const std::vector<Move> moves = {Move(2, 1, 2), Move(1, 0, 1), Move(2, 2, 3), Move(1, 1, 2)};
    struct Case
    {
        sMoveRule rule;
        std::vector<std::vector<int>> steps; // robot, from, to per move
    } cases[] = {
        {sMoveRule::standard, {{2, 1, 2, 1, 0, 1}, {2, 2, 3, 1, 1, 2}}},
        {sMoveRule::strict, {{2, 1, 2}, {1, 0, 1, 2, 2, 3}, {1, 1, 2}}},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(rule_Name(c.rule));
        std::vector<Move> sequence = moves;
        sMultirobotSolution packed;
        ASSERT_TRUE(pack_Moves(path, initial, 2, sequence, c.rule, packed));
        std::vector<std::vector<int>> steps;
        for (const sMultirobotSolution::Step &step : packed.m_Steps)
        {
            steps.push_back({});
            for (const Move &move : step.m_Moves)
            {
                steps.back().insert(steps.back().end(), {move.m_robot_id, move.m_src_vrtx_id, move.m_dest_vrtx_id});
            }
        }
        EXPECT_EQ(steps, c.steps);
        sMultirobotInstance instance(path, initial, make_Arrangement(4, {2, 3}));
        EXPECT_TRUE(check_Plan(instance, packed, c.rule).m_valid);
    }
}

// Moves that break the strict rule one at a time are refused, and the packed plan stays as it was.
TEST(PushRotatePack, FollowingPackingRefusesBrokenMoves)
{
    typedef sMultirobotSolution::Move Move;
    sUndirectedGraph path = make_Path(4);
    sRobotArrangement initial = make_Arrangement(4, {0, 1});
    struct Case
    {
        const char *what;
        std::vector<Move> moves;
    } cases[] = {
        {"into an occupied vertex", {Move(1, 0, 1)}},
        {"not an edge", {Move(2, 1, 3)}},
        {"robot not where the move starts", {Move(2, 2, 3)}},
        {"no such robot", {Move(3, 2, 3)}},
        {"no such vertex", {Move(2, 1, 7)}},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        sMultirobotSolution packed;
        packed.add_Move(0, Move(1, 0, 1));
        std::vector<Move> moves = c.moves;
        EXPECT_FALSE(pack_Moves(path, initial, 2, moves, sMoveRule::standard, packed));
        EXPECT_EQ(packed.get_MoveCount(), 1);
    }
}

// Under the standard rule every plan checks under that rule and is no longer than the strict one;
// the strict plan is legal under both rules.
TEST(PushRotate, StandardRulePlansCheckAndAreNoLonger)
{
    std::mt19937 random(29);
    int shorter = 0;
    for (int round = 0; round < 40; ++round)
    {
        sMultirobotInstance instance = round % 2 == 0
            ? walked_Instance(random_Biconnected(30, 35, round % 4 == 2, random), 28, 20000, random)
            : random_Instance(make_Grid(8, 8), 20 + (int)(random() % 40), random);
        sMultirobotSolution strict, standard;
        ASSERT_EQ(solve(instance, 0, strict), 0) << "round " << round;
        sMultirobotSolver_PushRotate solver;
        solver.setup_Solver(0);
        solver.setup_Rule(sMoveRule::standard);
        solver.setup_Instance(instance);
        ASSERT_TRUE(solver.solve_Instance(standard)) << "round " << round;
        sPlanCheck check = check_Plan(instance, standard, sMoveRule::standard);
        ASSERT_TRUE(check.m_valid) << "round " << round << ": " << check.to_String();
        EXPECT_TRUE(check_Plan(instance, strict, sMoveRule::strict).m_valid) << "round " << round;
        EXPECT_TRUE(check_Plan(instance, strict, sMoveRule::standard).m_valid) << "round " << round;
        EXPECT_LE(standard.get_StepCount(), strict.get_StepCount()) << "round " << round;
        shorter += standard.get_StepCount() < strict.get_StepCount() ? 1 : 0;
    }
    EXPECT_GT(shorter, 0);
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

// Under a deadline a plan at the makespan's bound ends the other plans, which could only save
// moves: the makespan is that of the run without a deadline, never more moves are saved.
TEST(PushRotate, APlanAtTheBoundUnderADeadlineEndsTheOthers)
{
    std::mt19937 random(17);
    int at_bound = 0;
    for (int round = 0; round < 30; ++round)
    {
        sMultirobotInstance instance = random_Instance(make_Grid(10, 10), 3 + round % 6, random);
        int makespan_lb = 0;
        long long soc_lb = 0;
        ASSERT_EQ(calc_PlanBounds(instance, makespan_lb, soc_lb), 0);
        sMultirobotSolution untimed, timed;
        for (sMultirobotSolution *plan : {&untimed, &timed})
        {
            sMultirobotSolver_PushRotate solver;
            if (plan == &timed)
                solver.setup_Deadline(sDeadline::after_Seconds(600));
            solver.setup_Instance(instance);
            ASSERT_TRUE(solver.solve_Instance(*plan)) << "round " << round;
            ASSERT_TRUE(check_Plan(instance, *plan).m_valid) << "round " << round;
        }
        EXPECT_EQ(timed.get_StepCount(), untimed.get_StepCount()) << "round " << round;
        EXPECT_LE(untimed.get_MoveCount(), timed.get_MoveCount()) << "round " << round;
        at_bound += timed.get_StepCount() == makespan_lb ? 1 : 0;
    }
    EXPECT_GT(at_bound, 5);
}

} // namespace
