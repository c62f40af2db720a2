// What the sweep of every solver under time limits on large instances found overrunning: work
// done before the first check of the deadline, and a cap asked too seldom.
#include "varno/compressor/optimal.h"
#include "varno/io/grid_generator.h"
#include "varno/search/astar.h"
#include "varno/search/registry.h"

#include "search_fixture.h"

#include "varno/core/output.h"
#include "varno/core/plan_check.h"
#include "varno/core/types.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>

using namespace sVarno;
using namespace search_test;

namespace
{

struct Case
{
    const char *m_what;
    const char *m_solver;
    sStateLimit m_cap;
    int m_result;
    // What the solver left behind, checked after the run.
    std::function<void(const sMultirobotSolver &)> m_check;
};

} // namespace

TEST(SweepFindings, PreparatoryWorkAndExpansionsKeepTheBounds)
{
    std::mt19937 random(4);
    sMultirobotInstance instance = random_Instance(make_Grid(30, 30), 120, random);
    const Case cases[] = {
        // The lower bound took a breadth-first search of the whole map per robot, unbounded.
        {"sat: the lower bound stops at the deadline", "sat", 0, sSEARCH_TIME_LIMIT,
         [](const sMultirobotSolver &solver) {
             EXPECT_EQ(dynamic_cast<const sMultirobotSolver_SAT &>(solver).get_LowerBound(), 0);
         }},
        // The all-pairs table took seconds on a large map before the search read the clock.
        {"astar: the heuristic's table stops at the deadline", "astar", 0, sSEARCH_TIME_LIMIT, nullptr},
        {"idastar: the same table", "idastar", 0, sSEARCH_TIME_LIMIT, nullptr},
        {"whca: the same table", "whca", 0, sSEARCH_TIME_LIMIT, nullptr},
        // One expansion of many robots added thousands of states past the cap.
        {"astar: the cap holds within an expansion", "astar", 50, sSEARCH_STATE_LIMIT,
         [](const sMultirobotSolver &solver) {
             const sMultirobotSolver_Astar &astar = dynamic_cast<const sMultirobotSolver_Astar &>(solver);
             EXPECT_EQ(astar.m_open_States.size() + astar.m_closed_States.size(), 50u);
         }},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.m_what);
        sSearchSolverOptions options;
        options.m_time_Limit = c.m_cap == 0 ? 0.0 : -1.0;
        options.m_state_Limit = c.m_cap;
        std::unique_ptr<sMultirobotSolver> solver;
        ASSERT_EQ(create_SearchSolver(c.m_solver, options, solver), 0);
        sMultirobotSolution plan;
        {
            sOutputScope quiet(nullptr);
            solver->setup_Instance(instance);
            EXPECT_FALSE(solver->solve_Instance(plan));
        }
        EXPECT_EQ(solver->get_Result(), c.m_result);
        if (c.m_check)
            c.m_check(*solver);
    }
}

// A solver lent the caller's graph plans as one given a copy, and the caller gets its graph
// back as it was (the same edges, arcs where they were) with its arrangements untouched, also
// after WHCA*, which walks its own start arrangement along the plan.
TEST(SweepFindings, ALentGraphPlansAsACopyAndComesBack)
{
    std::mt19937 random(1);
    sMultirobotInstance instance = random_Instance(make_Grid(4, 3, {5}), 2, random);
    const sRobotArrangement start = instance.m_initial_arrangement, goal = instance.m_goal_arrangement;
    const sEdge *first_edge = &instance.m_environment.m_Edges.front();
    const int edges = instance.m_environment.get_EdgeCount();
    for (const std::string &name : list_SolverNames())
    {
        SCOPED_TRACE(name);
        sSearchSolverOptions options;
        std::unique_ptr<sMultirobotSolver> copied, lent;
        ASSERT_EQ(create_SearchSolver(name, options, copied), 0);
        ASSERT_EQ(create_SearchSolver(name, options, lent), 0);
        sMultirobotSolution copied_Plan, lent_Plan;
        bool solved;
        {
            sOutputScope quiet(nullptr);
            copied->setup_Instance(instance);
            ASSERT_TRUE(copied->solve_Instance(copied_Plan));
            sLentInstance loan(instance, *lent);
            EXPECT_EQ(instance.m_environment.get_VertexCount(), 0);
            solved = lent->solve_Instance(lent_Plan);
        }
        EXPECT_TRUE(solved);
        EXPECT_EQ(lent->get_Result(), copied->get_Result());
        EXPECT_EQ(moves_Of(lent_Plan), moves_Of(copied_Plan));
        EXPECT_EQ(instance.m_environment.get_EdgeCount(), edges);
        EXPECT_EQ(&instance.m_environment.m_Edges.front(), first_edge);
        EXPECT_EQ(instance.m_initial_arrangement.m_robot_Locs, start.m_robot_Locs);
        EXPECT_EQ(instance.m_goal_arrangement.m_robot_Locs, goal.m_robot_Locs);
        EXPECT_TRUE(check_Plan(instance, lent_Plan, sMoveRule::strict).m_valid);
    }
}

// A crowd the searches take longer than the limit over, while push and rotate plans it in a
// fraction: under a short limit the default mode used to spend all of it searching and give
// no plan. The limit here is several times push and rotate's time on a loaded machine.
TEST(SweepFindings, LaCAMKeepsTimeForPushAndRotateUnderAShortLimit)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer slows push and rotate past the share of the limit it is left";
#endif
    // varno-tool generate --grid 40x40 --obstacles 20 --robots 1000 --seed 3
    sGridInstance grid;
    ASSERT_EQ(generate_Grid(40, 40, 20, 1000, 3, grid, nullptr), 0);
    const sMultirobotInstance &instance = grid.m_instance;
    sSearchSolverOptions options;
    options.m_time_Limit = 1.0;
    std::unique_ptr<sMultirobotSolver> solver;
    ASSERT_EQ(create_SearchSolver("lacam", options, solver), 0);
    sMultirobotSolution plan;
    {
        sOutputScope quiet(nullptr);
        solver->setup_Instance(instance);
        ASSERT_TRUE(solver->solve_Instance(plan)) << solver->get_Result();
    }
    EXPECT_TRUE(check_Plan(instance, plan).m_valid);
}
