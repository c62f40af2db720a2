// Replanning the robots that arrive last: every result is a strict-rule plan of the same ends,
// never longer, the same on any thread count; bad settings, a passed deadline and the size
// guard leave the plan as it was.
#include "varno/compressor/improve.h"
#include "varno/compressor/late_robots.h"
#include "varno/core/plan_check.h"
#include "local_support.h"

#include <gtest/gtest.h>

using namespace sLocalTest;

namespace
{

struct Case
{
    int width, height, robots, steps, moves;
    unsigned seed;
};

// Sparse and crowded grids, random plans of a few moves a step (wasteful, so there is room).
const Case CASES[] = {{6, 6, 8, 24, 2, 1},  {6, 6, 8, 24, 2, 2},  {5, 5, 15, 30, 3, 3}, {5, 5, 18, 30, 2, 4},
                      {8, 4, 20, 40, 4, 5}, {7, 7, 30, 40, 5, 6}, {4, 4, 12, 20, 2, 7}};

void expect_StrictPlan(const Problem &problem, const sMultirobotSolution &result)
{
    sPlanCheck check = check_Plan(problem.graph, problem.start, &problem.goal, result, sMoveRule::strict);
    EXPECT_TRUE(check.m_valid) << check.to_String();
    EXPECT_LE(result.get_StepCount(), problem.plan.get_StepCount());
}

// The pass on the problem with windows up to 8 steps; the result is checked as a strict-rule plan.
sMultirobotSolution improve_Checked(const Compressor &compressor, const Problem &problem, sImproveStrategy strategy,
                                    int threads, sImproveReport &report)
{
    sImproveSettings settings;
    settings.m_strategy = strategy;
    settings.m_N_Threads = threads;
    settings.m_max_Window = 8;
    sMultirobotSolution improved;
    EXPECT_EQ(sImprove_Solution(compressor, problem.start, problem.plan, problem.graph, settings,
                                sDeadline::after_Seconds(60), improved, &report),
              0);
    expect_StrictPlan(problem, improved);
    EXPECT_EQ(report.m_final_Makespan, improved.get_StepCount());
    return improved;
}

TEST(LateRobots, GeneratedPlansStayValidNeverLongerAndAgreeAcrossThreads)
{
    Compressor compressor = make_Compressor(sSAT_BACKEND_CADICAL);
    int before = 0, after = 0;
    for (const Case &c : CASES)
    {
        Problem problem;
        make_Padded(problem, c.width, c.height, c.robots, c.steps, c.moves, c.seed);
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        sMultirobotSolution one_thread;
        for (int threads : {1, 3})
        {
            sLateSettings settings;
            settings.m_N_Threads = threads;
            sLateReport report;
            sMultirobotSolution plan(problem.plan);
            std::vector<int> gains;
            ASSERT_EQ(sShorten_LateRobots(compressor, problem.start, problem.graph, settings,
                                          sDeadline::after_Seconds(60), plan, &report,
                                          [&](int makespan) { gains.push_back(makespan); }),
                      0);
            expect_StrictPlan(problem, plan);
            // Each gain is a shorter plan than the one before; the last is the result.
            EXPECT_EQ((long long)gains.size(), report.m_accepted);
            for (size_t i = 1; i < gains.size(); ++i)
                EXPECT_LT(gains[i], gains[i - 1]);
            if (!gains.empty())
            {
                EXPECT_EQ(gains.back(), plan.get_StepCount());
            }
            EXPECT_LE(report.m_sat_Calls + report.m_refused, report.m_attempts);
            if (threads == 1)
            {
                one_thread = plan;
                before += problem.plan.get_StepCount();
                after += plan.get_StepCount();
            }
            else
                EXPECT_TRUE(same_Moves(plan, one_thread));
        }
    }
    // Random plans waste most of their steps: the pass must find some of them.
    EXPECT_LT(after, before);
}

TEST(LateRobots, ImprovePassByDefaultNeverWorseThanWindowsAloneOrOneThread)
{
    Compressor compressor = make_Compressor(sSAT_BACKEND_CADICAL);
    compressor.m_local_Settings.m_scope = Compressor::SCOPE_LOCAL;
    // The window rounds after the late robots are what takes time: the smaller cases.
    for (const Case &c : {CASES[0], CASES[2], CASES[4], CASES[6]})
    {
        Problem problem;
        make_Padded(problem, c.width, c.height, c.robots, c.steps, c.moves, c.seed);
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        int one_thread = 0;
        for (int threads : {1, 3})
        {
            sImproveReport report;
            sMultirobotSolution improved = improve_Checked(compressor, problem, sIMPROVE_LATE_THEN_WINDOWS, threads,
                                                           report);
            EXPECT_GE(report.m_late_Attempts, report.m_late_SAT_Calls);
            if (threads == 1)
                one_thread = improved.get_StepCount();
            else
                EXPECT_LE(improved.get_StepCount(), one_thread) << threads << " threads";
        }
        sImproveReport report;
        improve_Checked(compressor, problem, sIMPROVE_WINDOWS, 1, report);
        EXPECT_EQ(report.m_late_Attempts, 0);
    }
}

TEST(LateRobots, RefusalsLeaveThePlanAsItWas)
{
    Problem problem;
    make_Padded(problem, 5, 5, 15, 30, 3, 3);
    Compressor compressor = make_Compressor(sSAT_BACKEND_CADICAL);
    struct Settings
    {
        int threads, window, largest, blockers, late;
    } refused[] = {{0, 8, 8, 8, 8}, {1, 0, 8, 8, 8}, {1, 8, 4, 8, 8}, {1, 8, 8, -1, 8}, {1, 8, 8, 8, 0}};
    for (const Settings &s : refused)
    {
        sLateSettings settings;
        settings.m_N_Threads = s.threads;
        settings.m_first_Window = s.window;
        settings.m_max_Window = s.largest;
        settings.m_max_Blockers = s.blockers;
        settings.m_max_Late = s.late;
        sMultirobotSolution plan(problem.plan);
        EXPECT_EQ(sShorten_LateRobots(compressor, problem.start, problem.graph, settings, sDeadline(), plan),
                  sCOMPRESSOR_CONFIGURATION_ERROR);
        EXPECT_TRUE(same_Moves(plan, problem.plan));
    }

    sImproveSettings unknown;
    unknown.m_strategy = (sImproveStrategy)7;
    sMultirobotSolution result;
    EXPECT_EQ(sImprove_Solution(compressor, problem.start, problem.plan, problem.graph, unknown, sDeadline(), result),
              sCOMPRESSOR_CONFIGURATION_ERROR);

    // A passed deadline asks nothing; a byte limit no formula fits refuses every query.
    sLateReport report;
    sMultirobotSolution plan(problem.plan);
    EXPECT_EQ(sShorten_LateRobots(compressor, problem.start, problem.graph, sLateSettings(),
                                  sDeadline::after_Seconds(0), plan, &report),
              0);
    EXPECT_TRUE(same_Moves(plan, problem.plan));
    EXPECT_EQ(report.m_attempts, 0);

    Compressor tight = compressor;
    tight.m_local_Settings.m_max_CNF_Bytes = 1;
    report = sLateReport();
    EXPECT_EQ(sShorten_LateRobots(tight, problem.start, problem.graph, sLateSettings(), sDeadline(), plan, &report), 0);
    EXPECT_TRUE(same_Moves(plan, problem.plan));
    EXPECT_EQ(report.m_sat_Calls, 0);
    EXPECT_GT(report.m_refused, 0);
}

// A 4 x 4 grid with half its cells taken: every robot in the late ones' way walks a shortest
// path of its own, so no way attempt fits, and only letting the robots around the corridors step
// aside shortens the plan.
TEST(LateRobots, RegionAttemptsGainWhereTheWayAttemptsFindNothing)
{
    Problem problem;
    make_Padded(problem, 4, 4, 8, 24, 4, 3);
    Compressor compressor = make_Compressor(sSAT_BACKEND_CADICAL);
    sLateSettings ways;
    ways.m_regions = false;
    sLateReport report;
    sMultirobotSolution plan(problem.plan);
    ASSERT_EQ(sShorten_LateRobots(compressor, problem.start, problem.graph, ways, sDeadline(), plan, &report), 0);
    EXPECT_TRUE(same_Moves(plan, problem.plan));
    EXPECT_EQ(report.m_accepted, 0);
    EXPECT_GT(report.m_attempts, 0);

    sMultirobotSolution one_thread;
    for (int threads : {1, 3})
    {
        sLateSettings regions;
        regions.m_N_Threads = threads;
        plan = problem.plan;
        ASSERT_EQ(sShorten_LateRobots(compressor, problem.start, problem.graph, regions, sDeadline(), plan), 0);
        expect_StrictPlan(problem, plan);
        EXPECT_LT(plan.get_StepCount(), problem.plan.get_StepCount());
        if (threads == 1)
            one_thread = plan;
        else
            EXPECT_TRUE(same_Moves(plan, one_thread));
    }
}

// Stretches of 16 steps of long random plans, both border positions: each stretch is
// shortened on its own, so the joined plan is valid, shorter, and the same on three threads.
TEST(LateRobots, StretchesDownTheWholePlanJoinIntoAValidShorterPlan)
{
    Compressor compressor = make_Compressor(sSAT_BACKEND_CADICAL);
    for (const Case &c : {Case{6, 6, 10, 70, 3, 11}, Case{5, 5, 12, 60, 2, 12}, Case{4, 4, 8, 50, 4, 3}})
        for (int offset : {0, 8})
        {
            Problem problem;
            make_Padded(problem, c.width, c.height, c.robots, c.steps, c.moves, c.seed);
            SCOPED_TRACE("seed " + std::to_string(c.seed) + ", offset " + std::to_string(offset));
            sMultirobotSolution one_thread;
            for (int threads : {1, 3})
            {
                sLateSettings settings;
                settings.m_max_Window = 16;
                settings.m_N_Threads = threads;
                sLateReport report;
                sMultirobotSolution plan(problem.plan);
                ASSERT_EQ(sShorten_LateStretches(compressor, problem.start, problem.graph, settings, offset,
                                                 sDeadline(), plan, &report),
                          0);
                expect_StrictPlan(problem, plan);
                EXPECT_LT(plan.get_StepCount(), problem.plan.get_StepCount());
                EXPECT_GT(report.m_accepted, 0);
                if (threads == 1)
                    one_thread = plan;
                else
                    EXPECT_TRUE(same_Moves(plan, one_thread));
            }
        }

    // Bad settings and a plan no longer than one stretch leave the plan as it was.
    Problem problem;
    make_Padded(problem, 5, 5, 12, 60, 2, 12);
    sLateSettings settings;
    sMultirobotSolution plan(problem.plan);
    EXPECT_EQ(sShorten_LateStretches(compressor, problem.start, problem.graph, settings, -1, sDeadline(), plan),
              sCOMPRESSOR_CONFIGURATION_ERROR);
    settings.m_N_Threads = 0;
    EXPECT_EQ(sShorten_LateStretches(compressor, problem.start, problem.graph, settings, 0, sDeadline(), plan),
              sCOMPRESSOR_CONFIGURATION_ERROR);
    settings = sLateSettings();
    settings.m_max_Window = 60;
    sLateReport report;
    EXPECT_EQ(sShorten_LateStretches(compressor, problem.start, problem.graph, settings, 0, sDeadline(), plan, &report),
              0);
    EXPECT_TRUE(same_Moves(plan, problem.plan));
    EXPECT_EQ(report.m_attempts, 0);
}

} // namespace
