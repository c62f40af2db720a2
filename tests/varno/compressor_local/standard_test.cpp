// The compressor under the standard rule: windows shorten plans to the standard optimum where
// it is known (a following chain, a rotation of three), every method's result checks under the
// rule and is never longer, the program back end refuses, and the layered formula agrees with
// fresh formulas on every optimal makespan.
#include "varno/compressor/compress_pass.h"
#include "varno/compressor/layered.h"
#include "varno/compressor/late_robots.h"
#include "varno/core/output.h"
#include "varno/core/plan_check.h"
#include "varno/core/plan_figures.h"
#include "varno/io/grid_generator.h"
#include "local_support.h"

#include <gtest/gtest.h>

using namespace sLocalTest;

namespace
{

Compressor standard_Compressor(sSATBackend backend = sSAT_BACKEND_CADICAL)
{
    Compressor compressor = make_Compressor(backend);
    compressor.m_local_Settings.m_rule = sMoveRule::standard;
    compressor.m_local_Settings.m_scope = Compressor::SCOPE_LOCAL;
    compressor.setup_Deadline(sDeadline::after_Seconds(60));
    return compressor;
}

// Each method on the instance: the result checks under the standard rule, is no longer than
// the input, and has the expected makespan when one is given (-1: only no longer).
void expect_Methods(const sMultirobotInstance &instance, const sMultirobotSolution &input, int expected)
{
    ASSERT_TRUE(check_Plan(instance, input, sMoveRule::standard).m_valid);
    sOutputScope quiet(nullptr);
    for (const sChoice<sCompressMethod> &method : sCOMPRESS_METHODS)
        for (bool threaded : {false, true})
        {
            SCOPED_TRACE(std::string(method.m_name) + (threaded ? " threaded" : ""));
            Compressor compressor = standard_Compressor();
            compressor.m_N_Threads = 2;
            sMultirobotSolution result;
            ASSERT_EQ(sRun_CompressPass(compressor, method.m_value, threaded, instance, input, result), 0);
            sPlanCheck check = check_Plan(instance, result, sMoveRule::standard);
            EXPECT_TRUE(check.m_valid) << check.to_String();
            EXPECT_LE(result.get_StepCount(), input.get_StepCount());
            if (expected >= 0)
            {
                EXPECT_EQ(result.get_StepCount(), expected);
            }
        }
}

sMultirobotSolution plan_Of(const std::vector<std::vector<sMultirobotSolution::Move>> &steps)
{
    sMultirobotSolution plan;
    for (size_t i = 0; i < steps.size(); ++i)
        for (const sMultirobotSolution::Move &move : steps[i])
            plan.add_Move((int)i, move);
    return plan;
}

TEST(StandardWindows, FollowingChainTakesOneStep)
{
    // A path 0-1-2-3 with robots on 0, 1, 2, all moving one vertex right: strictly three steps
    // (the head first), one under the standard rule.
    sUndirectedGraph graph;
    build_Grid(4, 1, graph);
    sMultirobotInstance instance(graph, arrangement_Of(4, {0, 1, 2}), arrangement_Of(4, {1, 2, 3}));
    sMultirobotSolution serial = plan_Of({{{3, 2, 3}}, {{2, 1, 2}}, {{1, 0, 1}}});
    expect_Methods(instance, serial, 1);
}

TEST(StandardWindows, RotationOfThreeTakesOneStep)
{
    // A triangle full of robots: no strict move exists, a rotation is one standard step. Four
    // rotations are one.
    sUndirectedGraph graph;
    graph.add_Vertices(3);
    graph.add_Edge(0, 1);
    graph.add_Edge(1, 2);
    graph.add_Edge(2, 0);
    std::vector<sMultirobotSolution::Move> turn = {{1, 0, 1}, {2, 1, 2}, {3, 2, 0}};
    std::vector<sMultirobotSolution::Move> second = {{1, 1, 2}, {2, 2, 0}, {3, 0, 1}};
    std::vector<sMultirobotSolution::Move> third = {{1, 2, 0}, {2, 0, 1}, {3, 1, 2}};
    sMultirobotInstance instance(graph, arrangement_Of(3, {0, 1, 2}), arrangement_Of(3, {1, 2, 0}));
    expect_Methods(instance, plan_Of({turn, second, third, turn}), 1);
}

// Random strict walks are standard plans too, with much room: every method shortens or keeps
// them, never breaks them.
TEST(StandardWindows, GeneratedPlansCheckAndNeverGrow)
{
    int before = 0, after = 0;
    for (unsigned seed = 1; seed <= 2; ++seed)
    {
        Problem problem;
        make_Padded(problem, 5, 5, 8, 16, 3, seed);
        sMultirobotInstance instance(problem.graph, problem.start, problem.goal);
        SCOPED_TRACE("seed " + std::to_string(seed));
        expect_Methods(instance, problem.plan, -1);

        Compressor compressor = standard_Compressor();
        sMultirobotSolution result;
        sOutputScope quiet(nullptr);
        ASSERT_EQ(sRun_CompressPass(compressor, sCompressMethod::OPTIMIZE, false, instance, problem.plan, result), 0);
        before += problem.plan.get_StepCount();
        after += result.get_StepCount();
    }
    EXPECT_LT(after, before);
}

TEST(StandardWindows, LateRobotsKeepTheStandardRule)
{
    for (unsigned seed = 1; seed <= 4; ++seed)
    {
        Problem problem;
        make_Padded(problem, 6, 6, 12, 24, 3, seed);
        Compressor compressor = standard_Compressor();
        sMultirobotSolution plan(problem.plan);
        sLateReport report;
        ASSERT_EQ(sShorten_LateRobots(compressor, problem.start, problem.graph, sLateSettings(),
                                      sDeadline::after_Seconds(60), plan, &report),
                  0);
        sPlanCheck check = check_Plan(problem.graph, problem.start, &problem.goal, plan, sMoveRule::standard);
        EXPECT_TRUE(check.m_valid) << check.to_String();
        EXPECT_LE(plan.get_StepCount(), problem.plan.get_StepCount());
        EXPECT_GT(report.m_attempts, 0);
    }
}

// Stretches of a plan that turns a full triangle seven times: the arrangements at the stretch
// borders come from steps where every robot enters a vertex another leaves, and each stretch of
// two turns is one turn under the standard rule.
TEST(StandardWindows, StretchesOfRotationsJoinIntoAShorterPlan)
{
    sUndirectedGraph graph;
    graph.add_Vertices(3);
    graph.add_Edge(0, 1);
    graph.add_Edge(1, 2);
    graph.add_Edge(2, 0);
    std::vector<std::vector<sMultirobotSolution::Move>> turns;
    for (int k = 0; k < 7; ++k)
        turns.push_back({{1, k % 3, (k + 1) % 3}, {2, (k + 1) % 3, (k + 2) % 3}, {3, (k + 2) % 3, k % 3}});
    sMultirobotSolution plan = plan_Of(turns);
    sRobotArrangement start = arrangement_Of(3, {0, 1, 2}), goal = arrangement_Of(3, {1, 2, 0});
    ASSERT_TRUE(check_Plan(graph, start, &goal, plan, sMoveRule::standard).m_valid);
    Compressor compressor = standard_Compressor();
    sLateSettings settings;
    settings.m_first_Window = 1;
    settings.m_max_Window = 2;
    sMultirobotSolution shortened(plan);
    ASSERT_EQ(sShorten_LateStretches(compressor, start, graph, settings, 0, sDeadline::after_Seconds(60), shortened),
              0);
    sPlanCheck check = check_Plan(graph, start, &goal, shortened, sMoveRule::standard);
    EXPECT_TRUE(check.m_valid) << check.to_String();
    EXPECT_LT(shortened.get_StepCount(), plan.get_StepCount());
}

TEST(StandardWindows, ProgramBackEndAndBrokenPlansAreRefused)
{
    sUndirectedGraph graph;
    build_Grid(4, 1, graph);
    sMultirobotInstance instance(graph, arrangement_Of(4, {0, 1, 2}), arrangement_Of(4, {1, 2, 3}));
    sMultirobotSolution following = plan_Of({{{1, 0, 1}, {2, 1, 2}, {3, 2, 3}}});
    sMultirobotSolution result;
    Compressor program = standard_Compressor(sSAT_BACKEND_PROGRAM);
    EXPECT_EQ(sRun_CompressPass(program, sCompressMethod::SHORTEN, false, instance, following, result),
              sCOMPRESSOR_RULE_ERROR);
    Compressor compressor = standard_Compressor();
    sMultirobotSolution swap = plan_Of({{{1, 0, 1}, {2, 1, 0}}});
    sMultirobotInstance swapped(graph, arrangement_Of(4, {0, 1}), arrangement_Of(4, {1, 0}));
    EXPECT_EQ(sRun_CompressPass(compressor, sCompressMethod::IMPROVE, false, swapped, swap, result),
              sCOMPRESSOR_PLAN_ERROR);
    EXPECT_EQ(result.get_StepCount(), 0);
}

// Upward from the lower bound both forms find the same first satisfiable makespan, and the
// layered plan checks under the rule.
TEST(LayeredFormula, AgreesWithFreshFormulas)
{
    struct Case
    {
        int side;
        double obstacles;
        int robots;
    };
    const Case CASES[] = {{5, 0, 12}, {6, 10, 14}};
    for (const Case &c : CASES)
        for (uint32_t seed = 1; seed <= 2; ++seed)
            for (sMoveRule rule : {sMoveRule::strict, sMoveRule::standard})
            {
                sGridInstance grid;
                if (generate_Grid(c.side, c.side, c.obstacles, c.robots, seed, grid, nullptr) != 0)
                    continue;
                const sMultirobotInstance &instance = grid.m_instance;
                SCOPED_TRACE(std::to_string(c.side) + " " + std::to_string(c.robots) + " seed " + std::to_string(seed)
                             + " " + rule_Name(rule));
                int bound = 0;
                long long soc_bound = 0;
                ASSERT_EQ(calc_PlanBounds(instance, bound, soc_bound), 0);
                int makespans[2], calls[2];
                for (int layered = 0; layered < 2; ++layered)
                {
                    sSATBounds bounds;
                    bounds.m_deadline = sDeadline::after_Seconds(60);
                    sMultirobotSolution plan;
                    ASSERT_EQ(sLayeredSearch(instance, rule, bound, bound + 20, bounds, layered == 1,
                                             makespans[layered], plan, calls[layered]),
                              0);
                    ASSERT_GE(makespans[layered], 0);
                    sPlanCheck check = check_Plan(instance, plan, rule);
                    EXPECT_TRUE(check.m_valid) << check.to_String();
                    EXPECT_LE(plan.get_StepCount(), makespans[layered]);
                }
                EXPECT_EQ(makespans[0], makespans[1]);
                EXPECT_EQ(calls[0], calls[1]);
            }
}

} // namespace
