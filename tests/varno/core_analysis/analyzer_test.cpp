/*
 * Checks the figures that sMultirobotSolutionAnalyzer derives from a solution, a start arrangement
 * and a graph: makespan, distance, trajectory, their averages and three distributions. Small plans
 * worked out by hand on path graphs fix the numbers and the printed text, and generated plans then
 * compare a reused analyzer with a fresh one. Robots are numbered from 1 and vertices from 0.
 * analyze_Solution also executes the plan and adds its moves to the current phase of
 * s_GlobalPhaseStatistics, a counter that all tests in the process share.
 */
#include "varno/core/analyzer.h"

#include "varno/core/arrangement.h"
#include "varno/core/graph.h"
#include "varno/core/solution.h"
#include "varno/core/statistics.h"
#include "tests/varno/core_analysis/capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace sVarno;

namespace
{

typedef sMultirobotSolution::Move Move;

// Joins each vertex to the next one, so the distance between u and v is simply the difference of
// their numbers. With one vertex the loop adds no edge.
sUndirectedGraph make_Path(int N_Vertices)
{
    sUndirectedGraph graph;
    graph.add_Vertices(N_Vertices);
    for (int v = 0; v + 1 < N_Vertices; ++v)
    {
        graph.add_Edge(v, v + 1);
    }
    return graph;
}

std::string analysis_Text(const sMultirobotSolutionAnalyzer &analyzer, const std::string &indent = "")
{
    return capture_Stream([&](FILE *f) { analyzer.to_Stream(f, indent); });
}

// The averages are compared exactly, without a tolerance, because both sides must come from the
// same calculation or from a copy. Comparing the text as well covers what to_Stream prints.
void expect_SameFigures(const sMultirobotSolutionAnalyzer &expected, const sMultirobotSolutionAnalyzer &actual)
{
    EXPECT_EQ(expected.m_total_makespan, actual.m_total_makespan);
    EXPECT_EQ(expected.m_total_distance, actual.m_total_distance);
    EXPECT_EQ(expected.m_total_trajectory, actual.m_total_trajectory);
    EXPECT_EQ(expected.m_average_parallelism, actual.m_average_parallelism);
    EXPECT_EQ(expected.m_average_distance, actual.m_average_distance);
    EXPECT_EQ(expected.m_average_trajectory, actual.m_average_trajectory);
    EXPECT_EQ(expected.m_parallelism_Distribution, actual.m_parallelism_Distribution);
    EXPECT_EQ(expected.m_distance_Distribution, actual.m_distance_Distribution);
    EXPECT_EQ(expected.m_trajectory_Distribution, actual.m_trajectory_Distribution);
    EXPECT_EQ(analysis_Text(expected), analysis_Text(actual));
}

// Path 0-1-2-3, robot 1 on 0 and robot 2 on 3. Step 0: robot 1 to 1, robot 2 to 2; step 1
// empty; step 2: robot 1 back to 0.
struct AwayAndBack
{
    AwayAndBack() : graph(make_Path(4)), start(4, 2)
    {
        start.place_Robot(1, 0);
        start.place_Robot(2, 3);
        solution.add_Move(0, Move(1, 0, 1));
        solution.add_Move(0, Move(2, 3, 2));
        // Adding to step 2 while only step 0 exists makes step 1 as an empty step, which still
        // counts towards the makespan.
        solution.add_Move(2, Move(1, 1, 0));
    }

    sUndirectedGraph graph;
    sRobotArrangement start;
    sMultirobotSolution solution;
};

} // namespace

TEST(SolutionAnalyzer, DistributionsPrintAsDenseLists)
{
    // Each case maps values to counts. The printed list starts at value 1, or at 0 if the map has
    // that key, and fills gaps with zeros up to the largest key: {2: 5, 4: 1} gives 0 5 0 1. The
    // text alone is therefore ambiguous, as {0: 4} and {1: 4} would both print as [ 4 ], and that
    // is why other tests also compare the maps.
    const struct
    {
        std::map<int, int> distribution;
        const char *indent;
        const char *text;
    } cases[] = {
        {{}, "", "[ ]\n"},
        {{{0, 1}, {1, 1}, {2, 1}}, "", "[ 1 1 1 ]\n"},
        {{{2, 5}, {4, 1}}, "", "[ 0 5 0 1 ]\n"},
        {{{0, 2}, {3, 7}}, "", "[ 2 0 0 7 ]\n"},
        {{{1, 3}}, "", "[ 3 ]\n"},
        {{{0, 4}}, "", "[ 4 ]\n"},
        {{{3, 1}}, "  ", "  [ 0 0 1 ]\n"},
    };
    const sMultirobotSolutionAnalyzer analyzer;
    for (const auto &c : cases)
    {
        EXPECT_EQ(c.text,
                  capture_Stream([&](FILE *f) { analyzer.to_Stream_distribution(f, c.distribution, c.indent); }));
    }
}

TEST(SolutionAnalyzer, AnalysisOfARobotThatMovesAwayAndBack)
{
    AwayAndBack fixture;
    sMultirobotSolutionAnalyzer analyzer;
    analyzer.analyze_Solution(fixture.solution, fixture.start, fixture.graph);

    EXPECT_EQ(3, analyzer.m_total_makespan);
    EXPECT_EQ(3, analyzer.m_total_trajectory);
    // Robot 1 is back where it started; robot 2 ends one edge away.
    EXPECT_EQ((std::map<int, int>{{0, 1}, {1, 1}}), analyzer.m_distance_Distribution);
    EXPECT_EQ((std::map<int, int>{{1, 1}, {2, 1}}), analyzer.m_trajectory_Distribution);
    // Three moves over three steps give parallelism 1.000. The distances 0 and 1 over two robots
    // give 0.500, and the 2 and 1 moves give 1.500. The steps hold 2, 0 and 1 moves, so each
    // parallelism value occurs once. The last two lists look alike, but the distance list starts
    // at 0 and the trajectory list at 1.
    EXPECT_EQ("Multirobot solution analysis: (\n"
              "    total makespan           = 3\n"
              "    total distance           = 1\n"
              "    total trajectory         = 3\n"
              "    average parallelism      = 1.000\n"
              "    average distance         = 0.500\n"
              "    average trajectory       = 1.500\n"
              "    parallelism distribution  = [ 1 1 1 ]\n"
              "    distance distribution     = [ 1 1 ]\n"
              "    trajectory distribution   = [ 1 1 ]\n"
              ")\n",
              analysis_Text(analyzer));
    // The indent must appear in front of every line, the closing bracket included, and change
    // nothing else.
    EXPECT_EQ(prefix_Lines(analysis_Text(analyzer), "\t"), analysis_Text(analyzer, "\t"));
}

TEST(SolutionAnalyzer, OnlyTheSecondRobotMoves)
{
    const sUndirectedGraph graph = make_Path(4);
    sRobotArrangement start(4, 2);
    start.place_Robot(1, 0);
    start.place_Robot(2, 1);
    sMultirobotSolution solution;
    solution.add_Move(0, Move(2, 1, 2));
    solution.add_Move(1, Move(2, 2, 3));

    sMultirobotSolutionAnalyzer analyzer;
    analyzer.analyze_Solution(solution, start, graph);
    // Robot 1 never moves. It counts as distance 0, which gives [ 1 0 1 ] together with robot 2 at
    // distance 2, but it has no entry among the trajectories, where [ 0 1 ] starts at one move.
    // Both averages still divide by two robots: 2 / 2 = 1.
    EXPECT_EQ("Multirobot solution analysis: (\n"
              "    total makespan           = 2\n"
              "    total distance           = 2\n"
              "    total trajectory         = 2\n"
              "    average parallelism      = 1.000\n"
              "    average distance         = 1.000\n"
              "    average trajectory       = 1.000\n"
              "    parallelism distribution  = [ 2 ]\n"
              "    distance distribution     = [ 1 0 1 ]\n"
              "    trajectory distribution   = [ 0 1 ]\n"
              ")\n",
              analysis_Text(analyzer));
}

// The same analyzer goes through every case, so figures left from the previous analysis would show
// up in the next. With no steps or no robots the matching divisor is zero, and the average must
// print as 0.000 and not as a NaN.
TEST(SolutionAnalyzer, AveragesOverNothingAreZero)
{
    const char *const nothing = "Multirobot solution analysis: (\n"
                                "    total makespan           = 0\n"
                                "    total distance           = 0\n"
                                "    total trajectory         = 0\n"
                                "    average parallelism      = 0.000\n"
                                "    average distance         = 0.000\n"
                                "    average trajectory       = 0.000\n"
                                "    parallelism distribution  = [ ]\n"
                                "    distance distribution     = [ ]\n"
                                "    trajectory distribution   = [ ]\n"
                                ")\n";
    sMultirobotSolutionAnalyzer analyzer;
    EXPECT_EQ(nothing, analysis_Text(analyzer));

    // Neither steps nor robots.
    analyzer.analyze_Solution(sMultirobotSolution(), sRobotArrangement(), sUndirectedGraph());
    EXPECT_EQ(nothing, analysis_Text(analyzer));

    // Robots but no steps.
    sRobotArrangement start(3, 2);
    start.place_Robot(1, 0);
    start.place_Robot(2, 2);
    analyzer.analyze_Solution(sMultirobotSolution(), start, make_Path(3));
    EXPECT_EQ(0.0, analyzer.m_average_parallelism);
    // With no steps, both robots end where they started, so each counts at distance 0.
    EXPECT_EQ((std::map<int, int>{{0, 2}}), analyzer.m_distance_Distribution);
    EXPECT_NE(std::string::npos, analysis_Text(analyzer).find("    average parallelism      = 0.000\n"));

    // A step but no robots.
    sMultirobotSolution one_empty_step;
    // The step is pushed directly because add_Move would need a robot to move. An empty step
    // counts as one step with zero moves, hence the list [ 1 ] with a makespan of 1.
    one_empty_step.m_Steps.push_back(sMultirobotSolution::Step(0));
    analyzer.analyze_Solution(one_empty_step, sRobotArrangement(3, 0), make_Path(3));
    EXPECT_EQ("Multirobot solution analysis: (\n"
              "    total makespan           = 1\n"
              "    total distance           = 0\n"
              "    total trajectory         = 0\n"
              "    average parallelism      = 0.000\n"
              "    average distance         = 0.000\n"
              "    average trajectory       = 0.000\n"
              "    parallelism distribution  = [ 1 ]\n"
              "    distance distribution     = [ ]\n"
              "    trajectory distribution   = [ ]\n"
              ")\n",
              analysis_Text(analyzer));
}

// Robot 1 is never placed, so it is left out of the distance distribution and not counted at 0.
// The average still divides by both robots of the arrangement: 1 / 2 = 0.5.
TEST(SolutionAnalyzer, UnplacedRobotsHaveNoDistance)
{
    const sUndirectedGraph graph = make_Path(3);
    sRobotArrangement start(3, 2);
    start.place_Robot(2, 0);
    sMultirobotSolution solution;
    solution.add_Move(0, Move(2, 0, 1));

    sMultirobotSolutionAnalyzer analyzer;
    analyzer.analyze_Solution(solution, start, graph);
    EXPECT_EQ(1, analyzer.m_total_distance);
    EXPECT_EQ((std::map<int, int>{{1, 1}}), analyzer.m_distance_Distribution);
    EXPECT_EQ(0.5, analyzer.m_average_distance);

    // An arrangement larger than the graph: robot 1 stands on a vertex the graph lacks.
    sRobotArrangement larger(5, 1);
    // The graph has vertices 0 to 2 only, so vertex 4 has no distance to look up and the robot
    // must be skipped.
    larger.place_Robot(1, 4);
    analyzer.analyze_Solution(sMultirobotSolution(), larger, graph);
    EXPECT_TRUE(analyzer.m_distance_Distribution.empty());
}

TEST(SolutionAnalyzer, ExecutingTheSolutionCountsItsMoves)
{
    AwayAndBack fixture;
    sMultirobotSolutionAnalyzer analyzer;
    // Earlier tests may already have added moves to this shared counter, so only the difference is
    // checked. Both readings must come from the same current phase.
    const int64_t before = s_GlobalPhaseStatistics.get_CurrentPhase()->m_move_Executions;
    analyzer.analyze_Solution(fixture.solution, fixture.start, fixture.graph);
    EXPECT_EQ(before + 3, s_GlobalPhaseStatistics.get_CurrentPhase()->m_move_Executions);
}

TEST(SolutionAnalyzer, CopiesCarryEveryFigure)
{
    AwayAndBack fixture;
    sMultirobotSolutionAnalyzer analyzer;
    analyzer.analyze_Solution(fixture.solution, fixture.start, fixture.graph);
    const sMultirobotSolutionAnalyzer copy(analyzer);
    expect_SameFigures(analyzer, copy);
    sMultirobotSolutionAnalyzer assigned;
    assigned = analyzer;
    expect_SameFigures(analyzer, assigned);
}

// Random plans of random robots on random connected graphs. Each analysis must agree with
// what the plan and the distributions promise, and an analyzer that analysed the previous
// plan must give exactly the figures of a fresh one.
TEST(SolutionAnalyzer, ReusedAnalyzerEqualsAFreshOneOnGeneratedPlans)
{
    // The fixed seed repeats the same generator sequence on every run, so a failing round can be
    // reproduced.
    std::mt19937 random(42);
    sMultirobotSolutionAnalyzer reused;
    for (int round = 0; round < 150; ++round)
    {
        const int N_Vertices = 2 + random() % 12;
        // At most N_Vertices - 1 robots, so at least one vertex is free; zero robots is possible
        // too.
        const int N_Robots = random() % N_Vertices;
        sUndirectedGraph graph;
        graph.add_Vertices(N_Vertices);
        for (int v = 1; v < N_Vertices; ++v)
        {
            graph.add_Edge(random() % v, v); // a random tree keeps the graph connected
        }
        for (int extra = random() % 4; extra > 0; --extra)
        {
            int u = random() % N_Vertices, v = random() % N_Vertices;
            if (u != v && !graph.is_Adjacent(u, v))
            {
                graph.add_Edge(u, v);
            }
        }

        sRobotArrangement start(N_Vertices, N_Robots);
        std::vector<int> vertices(N_Vertices);
        for (int v = 0; v < N_Vertices; ++v)
        {
            vertices[v] = v;
        }
        std::shuffle(vertices.begin(), vertices.end(), random);
        for (int r = 1; r <= N_Robots; ++r)
        {
            start.place_Robot(r, vertices[r - 1]);
        }

        // One move per robot per step at most, into vertices empty when the step starts.
        sMultirobotSolution solution;
        sRobotArrangement current(start);
        const int N_Steps = random() % 8;
        std::map<int, int> robot_Moves;
        for (int step = 0; step < N_Steps; ++step)
        {
            // Every step is pushed before its moves are drawn, so steps that end up empty still
            // count and the makespan equals N_Steps.
            solution.m_Steps.push_back(sMultirobotSolution::Step(step));
            sRobotArrangement next(current);
            for (int r = 1; r <= N_Robots; ++r)
            {
                int u = current.get_RobotLocation(r);
                const sVertex *vertex = graph.get_Vertex(u);
                // The remainder needs at least one neighbour, which holds because the graph is
                // connected and has two or more vertices.
                int v = vertex->calc_NeighborID(random() % vertex->calc_NeighborCount());
                // The check of current forbids entering a vertex that is only being vacated in
                // this step, and the check of next stops two robots from entering the same vertex.
                if (random() % 2 == 0 && current.get_VertexOccupancy(v) == 0 && next.get_VertexOccupancy(v) == 0)
                {
                    solution.add_Move(step, Move(r, u, v));
                    next.move_Robot(r, v);
                    // Only robots that move get an entry here, which matches the trajectory
                    // distribution, where robots without moves are left out.
                    ++robot_Moves[r];
                }
            }
            current = next;
        }

        sMultirobotSolutionAnalyzer fresh;
        fresh.analyze_Solution(solution, start, graph);
        reused.analyze_Solution(solution, start, graph);
        expect_SameFigures(fresh, reused);

        EXPECT_EQ(N_Steps, fresh.m_total_makespan);
        EXPECT_EQ(solution.get_MoveCount(), fresh.m_total_trajectory);
        int steps = 0, moves = 0;
        // The counts add up to the steps, and value times count adds up to the moves. For {0: 1,
        // 1: 1, 2: 1} that is 3 steps and 0 + 1 + 2 = 3 moves.
        for (const auto &entry : fresh.m_parallelism_Distribution)
        {
            steps += entry.second;
            moves += entry.first * entry.second;
        }
        EXPECT_EQ(N_Steps, steps);
        EXPECT_EQ(fresh.m_total_trajectory, moves);

        int robots = 0, distance = 0;
        for (const auto &entry : fresh.m_distance_Distribution)
        {
            EXPECT_GE(entry.first, 0);
            robots += entry.second;
            distance += entry.first * entry.second;
        }
        // Every robot is placed and the graph is connected, so none may be missing from the
        // distances.
        EXPECT_EQ(N_Robots, robots);
        EXPECT_EQ(fresh.m_total_distance, distance);

        std::map<int, int> trajectories;
        for (const auto &entry : robot_Moves)
        {
            ++trajectories[entry.second];
            // A robot crosses one edge per move, so its shortest distance from start to end cannot
            // exceed its number of moves.
            EXPECT_LE(
                graph.calc_ShortestPath(start.get_RobotLocation(entry.first), current.get_RobotLocation(entry.first)),
                entry.second);
        }
        EXPECT_EQ(trajectories, fresh.m_trajectory_Distribution);
        // Stops after the first failing round, so later rounds do not bury its messages.
        if (HasFailure())
        {
            return;
        }
    }
}
