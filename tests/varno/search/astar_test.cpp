#include "varno/search/astar.h"

#include "varno/search/registry.h"

#include "search_fixture.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <memory>
#include <random>

using namespace sVarno;
using namespace search_test;

namespace
{

std::string matrix_Text(const sAstarHeuristic_Distance &heuristic, const std::string &indent)
{
    return sTestSupport::capture_Stream([&](FILE *stream) { heuristic.to_Stream_matrix(stream, indent); });
}

} // namespace

TEST(SearchHeuristic, EstimatesOfTheThreeKinds)
{
    sMultirobotInstance instance = make_Instance(make_Path(3), {0, 1}, {1, 2});
    const sRobotArrangement &goal = instance.m_goal_arrangement;
    sAstarHeuristic_Trivial trivial;
    sAstarHeuristic_Placement placement;
    sAstarHeuristic_Distance distance;
    for (sAstarHeuristic *heuristic :
         {(sAstarHeuristic *)&trivial, (sAstarHeuristic *)&placement, (sAstarHeuristic *)&distance})
    {
        heuristic->setup_Instance(instance);
    }

    EXPECT_EQ(trivial.calc_Heuristic(0, 2), 0);
    EXPECT_EQ(trivial.calc_Heuristic(instance.m_initial_arrangement, goal), 0);

    EXPECT_EQ(placement.calc_Heuristic(1, 1), 0);
    EXPECT_EQ(placement.calc_Heuristic(0, 2), 1);
    EXPECT_EQ(placement.calc_Heuristic(goal, goal), 0);
    EXPECT_EQ(placement.calc_Heuristic(make_Arrangement(3, {2, 0}), goal), 2);
    EXPECT_EQ(placement.calc_Heuristic(make_Arrangement(3, {0, 2}), goal), 1);

    EXPECT_EQ(distance.calc_Heuristic(0, 2), 2);
    EXPECT_EQ(distance.calc_Heuristic(2, 0), 2);
    EXPECT_EQ(distance.calc_Heuristic(1, 1), 0);
    // Both robots one step from their goals.
    EXPECT_EQ(distance.calc_Heuristic(instance.m_initial_arrangement, goal), 2);
    EXPECT_EQ(distance.calc_Heuristic(goal, goal), 0);
}

TEST(SearchHeuristic, DistanceRowsFollowTheLastGraphAndUnknownEntriesAreMinusOne)
{
    sAstarHeuristic_Distance distance;
    // Never set up: no rows.
    EXPECT_EQ(distance.calc_Heuristic(0, 0), -1);

    distance.setup_Instance(make_Instance(make_Path(5), {0}, {4}));
    EXPECT_EQ(distance.m_distance_Matrix.size(), 5u);
    distance.setup_Instance(make_Instance(add_Isolated(make_Path(2), 1), {0}, {1}));
    ASSERT_EQ(distance.m_distance_Matrix.size(), 3u);
    for (const std::vector<int> &row : distance.m_distance_Matrix)
    {
        EXPECT_EQ(row.size(), 3u);
    }
    EXPECT_EQ(distance.calc_Heuristic(0, 1), 1);
    EXPECT_EQ(distance.calc_Heuristic(0, 2), -1); // unreachable
    EXPECT_EQ(distance.calc_Heuristic(3, 0), -1); // no such row
    EXPECT_EQ(distance.calc_Heuristic(0, 3), -1); // no such column
    EXPECT_EQ(distance.calc_Heuristic(-1, 0), -1);
    // The -1 of an unreachable goal enters the sum unchanged.
    EXPECT_EQ(distance.calc_Heuristic(make_Arrangement(3, {0, 1}), make_Arrangement(3, {1, 2})), 1 - 1);
}

// Beyond 4 GiB the all-pairs table is refused before any of it is built, and the solvers that
// rely on it say so instead of searching blind.
TEST(SearchHeuristic, DistanceTableTooLargeIsRefused)
{
    sMultirobotInstance instance = make_Instance(make_Path(2, 40000), {0}, {1});
    sAstarHeuristic_Distance distance;
    sMultirobotSolver_Astar astar;
    astar.setup_Solver(&distance);
    astar.setup_Instance(instance);
    EXPECT_EQ(distance.get_Result(), sGRAPH_DISTANCE_SIZE_LIMIT);
    EXPECT_TRUE(distance.m_distance_Matrix.empty());
    sMultirobotSolution solution;
    EXPECT_FALSE(astar.solve_Instance(solution));
    EXPECT_EQ(astar.get_Result(), sGRAPH_DISTANCE_SIZE_LIMIT);

    distance.setup_Instance(make_Instance(make_Path(3), {0}, {2}));
    EXPECT_EQ(distance.get_Result(), sRESULT_SUCCESS);
    EXPECT_EQ(distance.calc_Heuristic(0, 2), 2);
}

TEST(SearchHeuristic, DistanceMatrixText)
{
    sAstarHeuristic_Distance distance;
    EXPECT_EQ(matrix_Text(distance, "  "), "  Distance matrix:\n  \t\n");

    distance.setup_Instance(make_Instance(add_Isolated(make_Path(2), 1), {0}, {1}));
    EXPECT_EQ(matrix_Text(distance, "  "),
              "  Distance matrix:\n"
              "  \t0\t1\t2\t\n"
              "  0:\t0\t1\t-1\t\n"
              "  1:\t1\t0\t-1\t\n"
              "  2:\t-1\t-1\t0\t\n");
    EXPECT_EQ(capture_Stdout([&] { distance.to_String_matrix(""); }), matrix_Text(distance, ""));
}

// The all-pairs table takes seconds on a large graph: a deadline passed before its last row
// drops it, and each solver that reads the heuristic ends with the time limit.
TEST(SearchHeuristic, DistanceTableStopsAtTheDeadline)
{
    sMultirobotInstance instance = make_Instance(make_Grid(30, 30), {0, 1}, {899, 898});
    sAstarHeuristic_Distance distance;
    distance.setup_Deadline(sDeadline::after_Seconds(0));
    distance.setup_Instance(instance);
    EXPECT_EQ(distance.get_Result(), sSEARCH_TIME_LIMIT);
    EXPECT_TRUE(distance.m_distance_Matrix.empty());
    distance.setup_Deadline(sDeadline());
    distance.setup_Instance(instance);
    EXPECT_EQ(distance.get_Result(), sRESULT_SUCCESS);
    EXPECT_EQ(distance.calc_Heuristic(0, 899), 58);

    for (const char *name : {"astar", "idastar", "whca", "hca"})
    {
        SCOPED_TRACE(name);
        sSearchSolverOptions options;
        options.m_time_Limit = 0;
        std::unique_ptr<sMultirobotSolver> solver;
        ASSERT_EQ(create_SearchSolver(name, options, solver), 0);
        solver->setup_Instance(instance);
        sMultirobotSolution plan;
        EXPECT_FALSE(solver->solve_Instance(plan));
        EXPECT_EQ(solver->get_Result(), sSEARCH_TIME_LIMIT);
    }
}

// One expansion of many robots generates thousands of arrangements: the cap is asked before
// each, so the sets never hold more than it.
TEST(SearchAstar, TheStateCapHoldsWithinAnExpansion)
{
    std::mt19937 random(3);
    sMultirobotInstance instance = random_Instance(make_Grid(12, 12), 40, random);
    for (sStateLimit limit : {1, 7, 60, 500})
    {
        SCOPED_TRACE(limit);
        sAstarHeuristic_Distance distance;
        sMultirobotSolver_Astar astar;
        astar.setup_Solver(&distance);
        astar.setup_StateLimit(limit);
        astar.setup_Instance(instance);
        sMultirobotSolution solution;
        EXPECT_FALSE(astar.solve_Instance(solution));
        EXPECT_EQ(astar.get_Result(), sSEARCH_STATE_LIMIT);
        EXPECT_EQ(astar.m_open_States.size() + astar.m_closed_States.size(), limit);
        EXPECT_EQ(astar.m_expansion_Queue.size(), astar.m_open_States.size());
    }
}

// A search stopped by the deadline or the cap leaves its tables full; destroying the solver
// gives them back (heap in use, mapped blocks included, as before the solver).
TEST(SearchAstar, TablesOfAStoppedSearchAreFreed)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator is not glibc's; its leak check covers this";
#endif
    std::mt19937 random(8);
    sMultirobotInstance instance = random_Instance(make_Grid(40, 40), 60, random);
    for (sDeadline deadline : {sDeadline(), sDeadline::after_Seconds(0.05)})
    {
        const struct mallinfo2 before = mallinfo2();
        size_t held = 0;
        {
            sAstarHeuristic_Placement placement;
            sMultirobotSolver_Astar astar;
            astar.setup_Solver(&placement);
            astar.setup_StateLimit(3000);
            astar.setup_Deadline(deadline);
            astar.setup_Instance(instance);
            sMultirobotSolution solution;
            EXPECT_FALSE(astar.solve_Instance(solution));
            EXPECT_FALSE(astar.m_open_States.empty());
            const struct mallinfo2 full = mallinfo2();
            held = full.uordblks + full.hblkhd - before.uordblks - before.hblkhd;
        }
        const struct mallinfo2 after = mallinfo2();
        // 3000 arrangements of 1600 vertices each, at the least.
        EXPECT_GT(held, (size_t)3000 * 1600 * sizeof(int) / 4);
        // The allocator's per-thread caches keep a few freed chunks counted as in use.
        EXPECT_LT(after.uordblks + after.hblkhd, before.uordblks + before.hblkhd + 65536);
    }
}

TEST(SearchAstar, OneRobotAlongAPath)
{
    sAstarHeuristic_Trivial trivial;
    sMultirobotSolver_Astar astar;
    astar.setup_Solver(&trivial);
    astar.setup_Instance(make_Instance(make_Path(3), {0}, {2}));
    int64_t before = current_Count(&sPhaseStatistics::Phase::m_move_Executions);
    sMultirobotSolution solution;
    ASSERT_TRUE(astar.solve_Instance(solution));
    EXPECT_EQ(moves_Of(solution), (std::vector<std::vector<int>>{{0, 1, 0, 1}, {1, 1, 1, 2}}));
    // Generated: 0->1; from 1: back to 0 (known, dropped) and 1->2 (the goal).
    EXPECT_EQ(current_Count(&sPhaseStatistics::Phase::m_move_Executions) - before, 3);
    EXPECT_EQ(astar.m_closed_States.size(), 1u);
    EXPECT_EQ(astar.m_Production_moves.size(), 1u);
}

// Robots already on their goals, including none at all and robots that cannot move, get the
// empty plan instead of a detour out and back.
TEST(SearchAstar, InitialGoalIsSolvedByTheEmptyPlan)
{
    sAstarHeuristic_Trivial trivial;
    struct Case
    {
        const char *what;
        sMultirobotInstance instance;
    } cases[] = {
        {"one robot on its goal", make_Instance(make_Path(3), {1}, {1})},
        {"no robot can move", make_Instance(make_Path(2), {0, 1}, {0, 1})},
        {"no robots", make_Instance(make_Path(3), {}, {})},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        sMultirobotSolver_Astar astar;
        astar.setup_Solver(&trivial);
        astar.setup_Instance(c.instance);
        sMultirobotSolution solution;
        ASSERT_TRUE(astar.solve_Instance(solution));
        EXPECT_EQ(astar.get_Result(), 0);
        EXPECT_EQ(solution.get_MoveCount(), 0);
        EXPECT_TRUE(astar.m_closed_States.empty());
    }
}

TEST(SearchAstar, UnsolvableInstanceExhaustsTheReachableArrangements)
{
    // Robot 1 wanders over the path 0-1-2-3; its goal is the isolated vertex 4.
    sAstarHeuristic_Trivial trivial;
    sAstarHeuristic_Distance distance;
    for (sAstarHeuristic *heuristic : {(sAstarHeuristic *)&trivial, (sAstarHeuristic *)&distance})
    {
        sMultirobotSolver_Astar astar;
        astar.setup_Solver(heuristic);
        astar.setup_Instance(make_Instance(make_Path(4, 1), {0}, {4}));
        sMultirobotSolution solution;
        EXPECT_FALSE(astar.solve_Instance(solution));
        EXPECT_EQ(solution.get_StepCount(), 0);
        EXPECT_EQ(astar.m_closed_States.size(), 4u);
        EXPECT_TRUE(astar.m_open_States.empty());
        EXPECT_TRUE(astar.m_expansion_Queue.empty());
    }
    // Two robots that cannot pass each other: arrangements with robot 1 left of robot 2.
    sMultirobotSolver_Astar astar;
    astar.setup_Solver(&trivial);
    astar.setup_Instance(make_Instance(make_Path(4), {0, 1}, {3, 2}));
    sMultirobotSolution solution;
    EXPECT_FALSE(astar.solve_Instance(solution));
    EXPECT_EQ(astar.m_closed_States.size(), 6u);
}

TEST(SearchAstar, StateRecordsCompareByArrangementOnly)
{
    sRobotArrangement a = make_Arrangement(4, {0, 3});
    sRobotArrangement b = make_Arrangement(4, {1, 2});
    sMultirobotSolver_Astar::StateRecord first(7, nullptr, a);
    sMultirobotSolver_Astar::StateRecord second(a);
    sMultirobotSolver_Astar::StateRecord third(0, nullptr, b);
    EXPECT_TRUE(first == second);
    EXPECT_FALSE(first < second || second < first);
    EXPECT_TRUE(first < third);
    EXPECT_EQ(second.m_cost, 0);
    EXPECT_EQ(second.m_production, nullptr);
}

TEST(SearchAstar, WithoutHeuristicNothingIsSearched)
{
    sMultirobotSolver_Astar astar;
    astar.setup_Instance(make_Instance(make_Path(3), {0}, {2}));
    sMultirobotSolution solution;
    EXPECT_FALSE(astar.solve_Instance(solution));
    EXPECT_TRUE(astar.m_open_States.empty());
}
