// The stop at the makespan's lower bound (the longest start-goal distance): why the anytime
// search ends, and solves under a generous limit that end soon after their plan reaches the
// bound, under both rules.
#include "varno/search/lacam.h"
#include "varno/search/lacam_star.h"

#include "search_fixture.h"

#include "varno/core/distances.h"
#include "varno/core/neighbours.h"
#include "varno/core/output.h"
#include "varno/core/plan_check.h"
#include "varno/core/plan_figures.h"
#include "varno/core/types.h"
#include "varno/io/grid_generator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

using namespace sVarno;
using namespace search_test;

namespace
{

// A graph as the search reads it: neighbour lists and every robot's goal distances.
struct StarFixture
{
    std::vector<int> begin;
    std::vector<int> adjacency;
    sDistances distances;
    std::vector<const int *> rows;
    int vertices;

    StarFixture(const sUndirectedGraph &graph, const std::vector<int> &goals)
        : distances(graph), vertices(graph.get_VertexCount())
    {
        sBuild_Neighbours(graph, begin, adjacency);
        for (int goal : goals)
            rows.push_back(distances.get_Row(goal));
    }

    int bound(const std::vector<int> &start) const
    {
        int longest = 0;
        for (size_t r = 0; r < start.size(); ++r)
            longest = std::max(longest, rows[r][start[r]]);
        return longest;
    }

    int search(const std::vector<int> &start, const std::vector<int> &goals, bool at_bound, const sDeadline &deadline,
               sStateLimit cap, sLaCAMStar &star, std::vector<std::vector<int>> &plan)
    {
        star.setup_Graph(&begin, &adjacency, &rows, vertices, (int)start.size());
        star.setup_Swap(false, true);
        star.setup_StopAtBound(at_bound);
        return star.search_Plan(start, goals, 1, deadline, cap, std::chrono::steady_clock::now(), plan);
    }
};

// Empty when the plan runs from start to goals in steps of neighbours or waits, two robots
// never on one vertex; else what is wrong.
std::string check_Configs(const StarFixture &graph, const std::vector<int> &start, const std::vector<int> &goals,
                          const std::vector<std::vector<int>> &plan)
{
    if (plan.empty() || plan.front() != start || plan.back() != goals)
        return "ends";
    for (size_t t = 1; t < plan.size(); ++t)
    {
        std::vector<int> seen(graph.vertices, 0);
        for (size_t r = 0; r < start.size(); ++r)
        {
            int from = plan[t - 1][r], to = plan[t][r];
            bool adjacent = from == to;
            for (int a = graph.begin[from]; a < graph.begin[from + 1]; ++a)
                adjacent = adjacent || graph.adjacency[a] == to;
            if (!adjacent || seen[to]++ != 0)
                return "step " + std::to_string(t);
        }
    }
    return "";
}

} // namespace

// Each reason on an instance where it is the only one possible.
TEST(LaCAMStarStop, EachReasonWhereItIsTheOnlyOne)
{
    struct Case
    {
        const char *m_what;
        sUndirectedGraph m_graph;
        std::vector<int> m_start, m_goals;
        bool m_at_bound;
        bool m_passed; // a deadline already passed
        sStateLimit m_cap;
        int m_result;
        sLaCAMStarStop m_stop;
    };
    const Case cases[] = {
        {"one robot on a path: the space runs out, the plan optimal",
         make_Path(4),
         {0},
         {3},
         false,
         false,
         0,
         sRESULT_SUCCESS,
         sLaCAMStarStop::EXHAUSTED},
        {"the same with the stop: the first plan is at the bound",
         make_Path(4),
         {0},
         {3},
         true,
         false,
         0,
         sRESULT_SUCCESS,
         sLaCAMStarStop::BOUND},
        {"already at the goals, with the stop",
         make_Path(4),
         {1, 2},
         {1, 2},
         true,
         false,
         0,
         sRESULT_SUCCESS,
         sLaCAMStarStop::BOUND},
        {"two robots that cannot pass on a path",
         make_Path(3),
         {0, 1},
         {1, 0},
         true,
         false,
         0,
         sSEARCH_NO_PLAN_EXISTS,
         sLaCAMStarStop::EXHAUSTED},
        {"a deadline passed before the first plan",
         make_Grid(6, 6),
         {0, 35},
         {35, 0},
         true,
         true,
         0,
         sSEARCH_TIME_LIMIT,
         sLaCAMStarStop::TIME},
        {"a cap of one state",
         make_Grid(6, 6),
         {0, 35},
         {35, 0},
         true,
         false,
         1,
         sSEARCH_STATE_LIMIT,
         sLaCAMStarStop::BYTES},
    };
    for (const Case &c : cases)
    {
        StarFixture graph(c.m_graph, c.m_goals);
        sLaCAMStar star;
        std::vector<std::vector<int>> plan;
        int result = graph.search(c.m_start, c.m_goals, c.m_at_bound,
                                  c.m_passed ? sDeadline::after_Seconds(0) : sDeadline(), c.m_cap, star, plan);
        EXPECT_EQ(result, c.m_result) << c.m_what;
        EXPECT_EQ(star.get_Stop(), c.m_stop) << c.m_what;
        if (result == sRESULT_SUCCESS)
        {
            EXPECT_EQ(check_Configs(graph, c.m_start, c.m_goals, plan), "") << c.m_what;
            EXPECT_EQ((int)plan.size() - 1, graph.bound(c.m_start)) << c.m_what;
        }
    }
}

// Random crowds on small grids: with the stop a plan at the bound always ends the search and
// nothing else does; without it the search goes on past such a plan until its visits run out.
TEST(LaCAMStarStop, APlanAtTheBoundEndsTheSearchAndNothingElse)
{
    std::mt19937 random(11);
    int at_bound = 0;
    for (int trial = 0; trial < 40; ++trial)
    {
        const int side = 5 + trial % 4;
        sMultirobotInstance instance = random_Instance(make_Grid(side, side), 3 + trial % 6, random);
        std::vector<int> start, goals;
        for (int r = 1; r <= instance.m_initial_arrangement.get_RobotCount(); ++r)
        {
            start.push_back(instance.m_initial_arrangement.get_RobotLocation(r));
            goals.push_back(instance.m_goal_arrangement.get_RobotLocation(r));
        }
        StarFixture graph(instance.m_environment, goals);
        sLaCAMStar stopping, going_on;
        std::vector<std::vector<int>> stopped_plan, plan;
        ASSERT_EQ(graph.search(start, goals, true, sDeadline(), 0, stopping, stopped_plan), sRESULT_SUCCESS) << trial;
        ASSERT_EQ(graph.search(start, goals, false, sDeadline(), 0, going_on, plan), sRESULT_SUCCESS) << trial;
        ASSERT_EQ(check_Configs(graph, start, goals, stopped_plan), "") << trial;
        ASSERT_EQ(check_Configs(graph, start, goals, plan), "") << trial;
        const bool reached = (int)stopped_plan.size() - 1 == graph.bound(start);
        EXPECT_EQ(stopping.get_Stop() == sLaCAMStarStop::BOUND, reached) << trial;
        EXPECT_NE(going_on.get_Stop(), sLaCAMStarStop::BOUND) << trial;
        EXPECT_LE(stopping.get_NodeCount(), going_on.get_NodeCount()) << trial;
        at_bound += reached ? 1 : 0;
    }
    EXPECT_GT(at_bound, 20);
}

// Under a generous limit the solve ends soon after its plan is at the bound: the searches stop
// there and the refiner ends once its gains fade. Before, the first standard search alone held
// a sixth of the limit (50 s here); the margins either way are tens of seconds.
TEST(LaCAMBoundStop, AGenerousLimitEndsSoonAfterAPlanAtTheBound)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer slows the refiner's rounds too much for a margin of seconds";
#endif
    // varno-tool generate --grid 20x20 --obstacles 10 --robots 30 --seed 1
    sGridInstance grid;
    ASSERT_EQ(generate_Grid(20, 20, 10, 30, 1, grid, nullptr), 0);
    const sMultirobotInstance &instance = grid.m_instance;
    const double limit = 300.0;
    int makespan_lb = 0;
    long long soc_lb = 0;
    ASSERT_EQ(calc_PlanBounds(instance, makespan_lb, soc_lb), 0);
    for (sMoveRule rule : {sMoveRule::standard, sMoveRule::strict})
    {
        sMultirobotSolver_LaCAM solver;
        solver.setup_Solver();
        solver.setup_Rule(rule);
        solver.setup_Deadline(sDeadline::after_Seconds(limit));
        solver.setup_Instance(instance);
        sMultirobotSolution plan;
        auto started = std::chrono::steady_clock::now();
        {
            sOutputScope quiet(nullptr);
            ASSERT_TRUE(solver.solve_Instance(plan)) << solver.get_Result();
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        sPlanCheck checked = check_Plan(instance, plan, rule);
        ASSERT_TRUE(checked.m_valid) << checked.to_String();
        EXPECT_EQ(plan.get_StepCount(), makespan_lb) << rule_Name(rule);
        EXPECT_LT(seconds, 25.0) << rule_Name(rule);
    }
}
