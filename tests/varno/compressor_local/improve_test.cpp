// The anytime improvement pass: its result is a legal plan of the same ends, threads do not end
// worse than one thread, and bad settings or plans are refused.
#include "varno/compressor/improve.h"
#include "local_support.h"

#include <gtest/gtest.h>

using namespace sLocalTest;

namespace
{

class Improve : public PassScratch
{
};

TEST_F(Improve, ShortensPaddedPlansAndThreadsAgree)
{
    for (unsigned seed = 1; seed <= 4; ++seed)
    {
        Problem problem;
        make_Padded(problem, 6, 6, 8, 24, 2, seed);
        int optimum_bound = problem.plan.get_StepCount();
        for (int variant = 0; variant < 3; ++variant)
        {
            // Local and full through the program, local through the in-process solver.
            Compressor::Scope scope = variant == 1 ? Compressor::SCOPE_FULL : Compressor::SCOPE_LOCAL;
            Compressor compressor = make_Compressor(variant == 2 ? sSAT_BACKEND_CADICAL : sSAT_BACKEND_PROGRAM);
            compressor.m_local_Settings.m_scope = scope;
            int makespans[2];
            for (int threads : {1, 3})
            {
                sImproveSettings settings;
                settings.m_N_Threads = threads;
                settings.m_max_Window = 16;
                sImproveReport report;
                sMultirobotSolution improved;
                SCOPED_TRACE("seed " + std::to_string(seed) + ", variant " + std::to_string(variant) + ", threads "
                             + std::to_string(threads));
                ASSERT_EQ(sImprove_Solution(compressor, problem.start, problem.plan, problem.graph, settings,
                                            sDeadline::after_Seconds(60), improved, &report),
                          0);
                expect_Sound(problem, improved);
                EXPECT_TRUE(sVarnoTest::obeys_ParallelRule(problem.start, improved, problem.graph));
                EXPECT_EQ(report.m_initial_Makespan, optimum_bound);
                EXPECT_EQ(report.m_final_Makespan, improved.get_StepCount());
                EXPECT_LT(improved.get_StepCount(), optimum_bound);
                makespans[threads == 1 ? 0 : 1] = improved.get_StepCount();
            }
            EXPECT_EQ(makespans[1], makespans[0]);
        }
    }
    EXPECT_TRUE(list_Compress().empty());
}

TEST_F(Improve, RefusesBadInputAndKeepsThePlanAtADeadline)
{
    Problem problem;
    make_Padded(problem, 5, 5, 5, 10, 2, 7);
    Compressor compressor = make_Compressor();
    sMultirobotSolution untouched;
    untouched.add_Move(0, sMultirobotSolution::Move(1, 0, 0));

    struct Case
    {
        int first, max, threads, result;
    } cases[] = {{1, 8, 1, sCOMPRESSOR_CONFIGURATION_ERROR},
                 {4, 2, 1, sCOMPRESSOR_CONFIGURATION_ERROR},
                 {4, 8, 0, sCOMPRESSOR_CONFIGURATION_ERROR}};
    for (const Case &c : cases)
    {
        sImproveSettings settings;
        settings.m_first_Window = c.first;
        settings.m_max_Window = c.max;
        settings.m_N_Threads = c.threads;
        sMultirobotSolution result = untouched;
        EXPECT_EQ(
            sImprove_Solution(compressor, problem.start, problem.plan, problem.graph, settings, sDeadline(), result),
            c.result);
        EXPECT_EQ(result.get_MoveCount(), 1);
    }

    // A plan that does not replay: a robot jumps two cells.
    sMultirobotSolution broken;
    int from = problem.start.get_RobotLocation(1);
    broken.add_Move(0, sMultirobotSolution::Move(1, from, (from + 12) % 25));
    sMultirobotSolution result = untouched;
    EXPECT_EQ(
        sImprove_Solution(compressor, problem.start, broken, problem.graph, sImproveSettings(), sDeadline(), result),
        sCOMPRESSOR_PLAN_ERROR);
    EXPECT_EQ(result.get_MoveCount(), 1);

    // A plan of the standard rule: on the path 0 - 1 - 2 robot 1 follows robot 2 into the vertex
    // it leaves, which the compressor's strict rule does not allow.
    sUndirectedGraph path;
    build_Holed_Grid(3, 1, {}, path);
    sRobotArrangement pair = arrangement_Of(3, {0, 1});
    sMultirobotSolution following;
    following.add_Move(0, sMultirobotSolution::Move(2, 1, 2));
    following.add_Move(0, sMultirobotSolution::Move(1, 0, 1));
    EXPECT_EQ(sImprove_Solution(compressor, pair, following, path, sImproveSettings(), sDeadline(), result),
              sCOMPRESSOR_PLAN_ERROR);
    EXPECT_EQ(result.get_MoveCount(), 1);

    // A deadline that has passed asks nothing and returns the input without its empty steps.
    sMultirobotSolution padded(problem.plan);
    padded.add_Move(padded.get_StepCount() + 2, sMultirobotSolution::Move(1, 0, 0));
    padded.m_Steps.back().m_Moves.clear();
    --padded.m_Moves_cnt;
    sImproveReport report;
    ASSERT_EQ(sImprove_Solution(compressor, problem.start, padded, problem.graph, sImproveSettings(),
                                sDeadline::after_Seconds(0), result, &report),
              0);
    EXPECT_TRUE(same_Moves(result, problem.plan));
    EXPECT_EQ(report.m_windows_Asked, 0);
    EXPECT_EQ(count_Runs(), 0);
}

} // namespace
