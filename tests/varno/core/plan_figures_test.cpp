/*
 * Compares a plan's makespan, sum of costs and move count, and the lower bounds of the first two,
 * with values worked out by hand or by independent counting. Small instances fix the definitions
 * and the failure behaviour. Generated ones compare the bounds with calc_ShortestPath, and on
 * crowded grids also the solution analyzer's totals and distributions. The generators have fixed
 * seeds, so a round number from a trace leads back to the same instance.
 */
#include "varno/core/plan_figures.h"

#include "varno/core/analyzer.h"
#include "varno/core/instance.h"
#include "varno/core/solution.h"
#include "varno/core/types.h"
#include "tests/support/grids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

using namespace sVarno;

namespace
{

typedef sMultirobotSolution::Move Move;

// A path 0 - 1 - ... - (n-1) with robots at the given starts and goals (robot r at index r-1).
sMultirobotInstance path_Instance(int n, const std::vector<int> &starts, const std::vector<int> &goals)
{
    // Goals are read with the index of the starts, so the two lists need the same length. Start
    // places must differ from each other, and so must goal places, as a vertex holds one robot.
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

// A robot's cost is the index of its last move's step plus one, waits before that move included,
// and 0 if it never moves.
TEST(PlanFigures, SumOfCostsCountsTheStepAfterWhichEachRobotRests)
{
    // Robot 1 walks 0 -> 2 in steps 1 and 2; robot 2 stays put although it is listed; robot 3
    // moves in step 1, rests, and moves again in step 4 (back and forth).
    sMultirobotInstance instance = path_Instance(8, {0, 5, 6}, {2, 5, 6});
    sMultirobotSolution solution;
    // Step arguments count from 0, one less than the step numbers in the comment above. No move is
    // added for index 2, yet that empty step counts towards the makespan of 4.
    solution.add_Move(0, Move(1, 0, 1));
    solution.add_Move(0, Move(3, 6, 7));
    solution.add_Move(1, Move(1, 1, 2));
    solution.add_Move(3, Move(3, 7, 6));
    sPlanFigures figures;
    ASSERT_EQ(sRESULT_SUCCESS, calc_PlanFigures(instance, solution, figures));
    EXPECT_EQ(4, figures.m_makespan);
    // Robot 3's last move is at index 3, so it costs 4 although it moved only twice and ended
    // where it began.
    EXPECT_EQ(2 + 0 + 4, figures.m_soc);
    // Only robot 1 has a goal away from its start, at distance 2. The largest distance and the sum
    // of distances are therefore both 2.
    EXPECT_EQ(2, figures.m_makespan_lb);
    EXPECT_EQ(2, figures.m_soc_lb);
    EXPECT_EQ(4, figures.m_moves);
}

TEST(PlanFigures, UnreachableGoalOrUnplacedRobotHasNoBound)
{
    sUndirectedGraph graph;
    graph.add_Vertices(4);
    // With edges 0 - 1 and 2 - 3 only, no path leads from start 0 to goal 3.
    graph.add_Edge(0, 1);
    graph.add_Edge(2, 3);
    sRobotArrangement start(4, 1), goal(4, 1);
    start.place_Robot(1, 0);
    goal.place_Robot(1, 3);
    sMultirobotInstance apart(graph, start, goal);
    sPlanFigures figures;
    // The 77 is a marker: if it is still there after the error, the failed call left m_soc alone.
    figures.m_soc = 77;
    EXPECT_EQ(sINSTANCE_FIGURES_ERROR, calc_PlanFigures(apart, sMultirobotSolution(), figures));
    EXPECT_EQ(77, figures.m_soc);

    // This goal arrangement knows robot 1 but never places it, so there is no vertex to measure a
    // distance to.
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
            // Robot r, counted from 0, owns vertices 7r to 7r + 5, and 7r + 6 stays free. For r =
            // 1 that is 7 to 12, with 13 as the gap.
            starts.push_back(r * 7 + int(random() % 6));
            position[r] = starts[r];
        }
        int steps = int(random() % 12);
        for (int s = 0; s < steps; ++s)
            for (int r = 0; r < robots; ++r)
            {
                int low = r * 7, high = r * 7 + 5, to = position[r] + (random() % 2 ? 1 : -1);
                // A skipped turn is a wait. Waits and turns back are what lift a walk's cost above
                // its bound.
                if (random() % 3 == 0 || to < low || to > high)
                    continue;
                walk.add_Move(s, Move(r + 1, position[r], to));
                position[r] = to;
            }
        // The goals are wherever the walks ended, which makes the walk a valid plan for the
        // instance built below.
        goals = position;
        // The step count s restarts at 0 for each robot, so all set off at once and none waits.
        // From 3 to 5 the moves are 3 -> 4 in step 0 and 4 -> 5 in step 1: cost 2, equal to the
        // distance.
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
        // No robot can come to rest later than the last step, so the makespan times the robots
        // caps the sum.
        EXPECT_LE(figures.m_soc, (long long)figures.m_makespan * robots);
        EXPECT_EQ(figures.m_moves, walk.get_MoveCount());
        EXPECT_EQ(best.m_soc, best.m_soc_lb);
        EXPECT_EQ(best.m_makespan, best.m_makespan_lb);
        // The bounds depend on the starts and goals alone, so two plans for one instance must
        // report the same ones.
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
        sUndirectedGraph graph = sTestSupport::holed_Grid(width, height, random);
        std::vector<int> cells(n);
        for (int v = 0; v < n; ++v)
            cells[v] = v;
        std::shuffle(cells.begin(), cells.end(), random);
        // Goals drawn from the starts and as many other cells: some robots are home already.
        int robots = 1 + int(random() % std::min(n / 2, 12));
        // The robot count is at most n / 2, so 2 * robots cells exist. Starts are the first half
        // of this pool before it is shuffled, and goals are drawn from the whole of it, each cell
        // at most once.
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
            // An unreachable goal gives distance -1, which also enters the sum. That does no harm,
            // since the expected values are compared only when all goals are reachable.
            reachable = reachable && distance >= 0;
            expected_max = std::max(expected_max, distance);
            expected_sum += distance;
        }
        // The marker is -7 because -1 could be mistaken for the distance of an unreachable pair.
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

// Crowded grids (enough robots for the landmarks) with random-walk plans: the figures and the
// analysis, alone or sharing one search, equal those of one whole search per robot and a count
// of every robot's moves in a map.
TEST(PlanFigures, CrowdedPlansAgreeWithOneSearchPerRobot)
{
    std::mt19937 random(29);
    for (int round = 0; round < 25; ++round)
    {
        const int width = 4 + int(random() % 16), height = 4 + int(random() % 16), n = width * height;
        sUndirectedGraph graph;
        graph.add_Vertices(n);
        for (int v = 0; v < n; ++v)
        {
            // The first condition keeps rows apart: with width 4, vertex 3 gets no edge to vertex
            // 4, which begins the next row. Each possible edge is left out about once in six.
            if (v % width + 1 < width && random() % 6 != 0)
                graph.add_Edge(v, v + 1);
            if (v + width < n && random() % 6 != 0)
                graph.add_Edge(v, v + width);
        }
        const int robots = 32 + int(random() % (n / 2 - 8));
        std::vector<int> cells(n);
        for (int v = 0; v < n; ++v)
            cells[v] = v;
        std::shuffle(cells.begin(), cells.end(), random);
        sRobotArrangement start(n, robots);
        for (int r = 1; r <= robots; ++r)
            start.place_Robot(r, cells[r - 1]);
        // Each step every robot may enter a neighbour empty at the step's start.
        sMultirobotSolution plan;
        sRobotArrangement current(start);
        std::map<int, int> moves_Of;
        std::vector<int> last(robots + 1, 0);
        const int steps = 1 + int(random() % 30);
        for (int step = 0; step < steps; ++step)
        {
            // The step is added even if no robot ends up moving in it, so that the makespan equals
            // the number of steps.
            plan.m_Steps.push_back(sMultirobotSolution::Step(step));
            sRobotArrangement next(current);
            for (int r = 1; r <= robots; ++r)
            {
                const sVertex *vertex = graph.get_Vertex(current.get_RobotLocation(r));
                // A vertex that lost all its edges has no neighbour to choose, and the modulo
                // below would divide by zero.
                if (vertex->calc_NeighborCount() == 0)
                    continue;
                int to = vertex->calc_NeighborID(int(random() % vertex->calc_NeighborCount()));
                // The look at current refuses a vertex taken when the step began, even if its
                // robot has left since. The look at next refuses one that another robot has
                // entered in this step.
                if (current.get_VertexOccupancy(to) != 0 || next.get_VertexOccupancy(to) != 0)
                    continue;
                plan.add_Move(step, Move(r, current.get_RobotLocation(r), to));
                next.move_Robot(r, to);
                ++moves_Of[r];
                // Overwritten at each move, so it ends as the step count after which the robot
                // rests. It stays 0 for a robot that never moves.
                last[r] = step + 1;
            }
            current = next;
        }
        const sMultirobotInstance instance(graph, start, current);
        int makespan_lb = 0;
        long long soc_lb = 0, soc = 0;
        std::map<int, int> distances_Of, trajectories_Of;
        for (int r = 1; r <= robots; ++r)
        {
            const int distance = graph.calc_ShortestPath(start.get_RobotLocation(r), current.get_RobotLocation(r));
            makespan_lb = std::max(makespan_lb, distance);
            soc_lb += distance;
            soc += last[r];
            ++distances_Of[distance];
        }
        // Robots without a move have no entry in moves_Of, so the distribution expected here has
        // no count for 0 moves.
        for (const auto &robot_moves : moves_Of)
            ++trajectories_Of[robot_moves.second];
        SCOPED_TRACE(round);

        sPlanFigures alone, shared;
        ASSERT_EQ(sRESULT_SUCCESS, calc_PlanFigures(instance, plan, alone));
        // One distance object serves both the figures and the analysis, so it is announced twice
        // as many queries as there are robots.
        sPairDistance distances(graph, 2 * robots);
        ASSERT_EQ(sRESULT_SUCCESS, calc_PlanFigures(instance, plan, shared, distances));
        // Without this check the shared run could pass while no landmark was ever in use.
        EXPECT_GT(distances.get_LandmarkCount(), 0);
        sMultirobotSolutionAnalyzer analyzer, analyzer_shared;
        analyzer.analyze_Solution(plan, start, graph);
        analyzer_shared.analyze_Solution(plan, start, graph, distances);
        for (const sPlanFigures &figures : {alone, shared})
        {
            EXPECT_EQ(makespan_lb, figures.m_makespan_lb);
            EXPECT_EQ(soc_lb, figures.m_soc_lb);
            EXPECT_EQ(soc, figures.m_soc);
            EXPECT_EQ(plan.get_MoveCount(), figures.m_moves);
            EXPECT_EQ(steps, figures.m_makespan);
        }
        for (const sMultirobotSolutionAnalyzer *figures : {&analyzer, &analyzer_shared})
        {
            EXPECT_EQ(soc_lb, figures->m_total_distance);
            // Distances are counted for all robots, so those that ended where they started appear
            // under key 0.
            EXPECT_EQ(distances_Of, figures->m_distance_Distribution);
            EXPECT_EQ(trajectories_Of, figures->m_trajectory_Distribution);
        }
    }
}

} // namespace
