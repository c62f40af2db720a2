#include "varno/core/plan_figures.h"

#include "varno/core/instance.h"
#include "varno/core/solution.h"
#include "varno/core/types.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace sVarno;

namespace
{

typedef sMultirobotSolution::Move Move;

// A path 0 - 1 - ... - (n-1) with robots at the given starts and goals (robot r at index r-1).
sMultirobotInstance path_Instance(int n, const std::vector<int> &starts, const std::vector<int> &goals)
{
    sUndirectedGraph graph;
    graph.add_Vertices(n);
    for (int v = 0; v + 1 < n; ++v)
        graph.add_Edge(v, v + 1);
    sRobotArrangement start(n, int(starts.size())), goal(n, int(goals.size()));
    for (size_t r = 0; r < starts.size(); ++r)
    {
        start.place_Robot(int(r) + 1, starts[r]);
        goal.place_Robot(int(r) + 1, goals[r]);
    }
    return sMultirobotInstance(graph, start, goal);
}

TEST(PlanFigures, SumOfCostsCountsTheStepAfterWhichEachRobotRests)
{
    // Robot 1 walks 0 -> 2 in steps 1 and 2; robot 2 stays put although it is listed; robot 3
    // moves in step 1, rests, and moves again in step 4 (back and forth).
    sMultirobotInstance instance = path_Instance(8, {0, 5, 6}, {2, 5, 6});
    sMultirobotSolution solution;
    solution.add_Move(0, Move(1, 0, 1));
    solution.add_Move(0, Move(3, 6, 7));
    solution.add_Move(1, Move(1, 1, 2));
    solution.add_Move(3, Move(3, 7, 6));
    sPlanFigures figures;
    ASSERT_EQ(sRESULT_SUCCESS, calc_PlanFigures(instance, solution, figures));
    EXPECT_EQ(4, figures.m_makespan);
    EXPECT_EQ(2 + 0 + 4, figures.m_soc);
    EXPECT_EQ(2, figures.m_makespan_lb);
    EXPECT_EQ(2, figures.m_soc_lb);
    EXPECT_EQ(4, figures.m_moves);
}

TEST(PlanFigures, UnreachableGoalOrUnplacedRobotHasNoBound)
{
    sUndirectedGraph graph;
    graph.add_Vertices(4);
    graph.add_Edge(0, 1);
    graph.add_Edge(2, 3);
    sRobotArrangement start(4, 1), goal(4, 1);
    start.place_Robot(1, 0);
    goal.place_Robot(1, 3);
    sMultirobotInstance apart(graph, start, goal);
    sPlanFigures figures;
    figures.m_soc = 77;
    EXPECT_EQ(sINSTANCE_FIGURES_ERROR, calc_PlanFigures(apart, sMultirobotSolution(), figures));
    EXPECT_EQ(77, figures.m_soc);

    sRobotArrangement unplaced(4, 1);
    sMultirobotInstance missing(graph, start, unplaced);
    int makespan_lb = -1;
    long long soc_lb = -1;
    EXPECT_EQ(sINSTANCE_FIGURES_ERROR, calc_PlanBounds(missing, makespan_lb, soc_lb));
    EXPECT_EQ(-1, makespan_lb);
}

// Random walks of single robots that never meet: the figures of every plan sit at or above
// the bounds, and a plan of shortest walks meets both bounds exactly.
TEST(PlanFigures, BoundsHoldOnGeneratedPlans)
{
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round)
    {
        int robots = 1 + int(random() % 4);
        // Each robot owns a segment of 6 vertices of one long path; segments are separated
        // by a vertex no robot enters, so the walks never collide.
        int n = robots * 7;
        std::vector<int> starts, goals;
        sMultirobotSolution walk, shortest;
        std::vector<int> position(robots);
        for (int r = 0; r < robots; ++r)
        {
            starts.push_back(r * 7 + int(random() % 6));
            position[r] = starts[r];
        }
        int steps = int(random() % 12);
        for (int s = 0; s < steps; ++s)
            for (int r = 0; r < robots; ++r)
            {
                int low = r * 7, high = r * 7 + 5, to = position[r] + (random() % 2 ? 1 : -1);
                if (random() % 3 == 0 || to < low || to > high)
                    continue;
                walk.add_Move(s, Move(r + 1, position[r], to));
                position[r] = to;
            }
        goals = position;
        for (int r = 0; r < robots; ++r)
            for (int v = starts[r], s = 0; v != goals[r]; ++s)
            {
                int to = v + (goals[r] > v ? 1 : -1);
                shortest.add_Move(s, Move(r + 1, v, to));
                v = to;
            }
        sMultirobotInstance instance = path_Instance(n, starts, goals);
        sPlanFigures figures, best;
        ASSERT_EQ(sRESULT_SUCCESS, calc_PlanFigures(instance, walk, figures));
        ASSERT_EQ(sRESULT_SUCCESS, calc_PlanFigures(instance, shortest, best));
        EXPECT_GE(figures.m_soc, figures.m_soc_lb);
        EXPECT_GE(figures.m_makespan, figures.m_makespan_lb);
        EXPECT_LE(figures.m_soc, (long long)figures.m_makespan * robots);
        EXPECT_EQ(figures.m_moves, walk.get_MoveCount());
        EXPECT_EQ(best.m_soc, best.m_soc_lb);
        EXPECT_EQ(best.m_makespan, best.m_makespan_lb);
        EXPECT_EQ(best.m_soc_lb, figures.m_soc_lb);
    }
}

// The bounds stop each search at the robot's start: they must agree with whole searches of the
// graph on grids with holes, cut-off parts and robots already home.
TEST(PlanFigures, BoundsAgreeWithShortestPathsOnGeneratedGrids)
{
    std::mt19937 random(13);
    for (int round = 0; round < 60; ++round)
    {
        int width = 3 + int(random() % 8), height = 2 + int(random() % 8), n = width * height;
        std::vector<char> open(n);
        for (int v = 0; v < n; ++v)
            open[v] = random() % 5 != 0;
        sUndirectedGraph graph;
        graph.add_Vertices(n);
        for (int v = 0; v < n; ++v)
        {
            if (open[v] && v % width + 1 < width && open[v + 1])
                graph.add_Edge(v, v + 1);
            if (open[v] && v + width < n && open[v + width])
                graph.add_Edge(v, v + width);
        }
        std::vector<int> cells(n);
        for (int v = 0; v < n; ++v)
            cells[v] = v;
        std::shuffle(cells.begin(), cells.end(), random);
        // Goals drawn from the starts and as many other cells: some robots are home already.
        int robots = 1 + int(random() % std::min(n / 2, 12));
        std::vector<int> pool(cells.begin(), cells.begin() + 2 * robots);
        std::shuffle(pool.begin(), pool.end(), random);
        sRobotArrangement start(n, robots), goal(n, robots);
        int expected_max = 0;
        long long expected_sum = 0;
        bool reachable = true;
        for (int r = 0; r < robots; ++r)
        {
            start.place_Robot(r + 1, cells[r]);
            goal.place_Robot(r + 1, pool[r]);
            int distance = graph.calc_ShortestPath(cells[r], pool[r]);
            reachable = reachable && distance >= 0;
            expected_max = std::max(expected_max, distance);
            expected_sum += distance;
        }
        int makespan_lb = -7;
        long long soc_lb = -7;
        int code = calc_PlanBounds(sMultirobotInstance(graph, start, goal), makespan_lb, soc_lb);
        SCOPED_TRACE(round);
        if (!reachable)
        {
            EXPECT_EQ(code, sINSTANCE_FIGURES_ERROR);
            EXPECT_EQ(makespan_lb, -7);
            continue;
        }
        ASSERT_EQ(code, sRESULT_SUCCESS);
        EXPECT_EQ(makespan_lb, expected_max);
        EXPECT_EQ(soc_lb, expected_sum);
    }
}

} // namespace
