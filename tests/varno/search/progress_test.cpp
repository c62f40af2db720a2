// The progress counters belong to their search routines for the life of the process, so
// each routine is driven by exactly one test of this program.
#include "varno/search/astar.h"
#include "varno/search/solver.h"

#include "search_fixture.h"

#include <gtest/gtest.h>

using namespace sVarno;
using namespace search_test;

namespace
{

std::string depth_Line(int depth, int limit, unsigned long long steps)
{
    return "Current depth/limit (steps): " + std::string(limit, '.') + " " + std::to_string(depth) + "/"
        + std::to_string(limit) + " (" + std::to_string(steps) + ")\n";
}

} // namespace

TEST(SearchProgress, LinesAtCall65537ThenAfterGapsGrowingByOnePointEight)
{
    sSearchProgress progress;
    std::vector<uint64_t> printing_calls;
    for (uint64_t call = 1; call <= 400000; ++call)
    {
        if (progress.count_Call())
        {
            printing_calls.push_back(call);
        }
    }
    // 117965 silent calls after the first line, then int(117965 * 1.8) + 1 = 212338.
    EXPECT_EQ(printing_calls, (std::vector<uint64_t>{65537, 65537 + 117965 + 1, 65537 + 117965 + 1 + 212338 + 1}));
    EXPECT_EQ(progress.search_Step_cnt, 400000u);
    EXPECT_EQ(progress.verbose_period, 382209u);
}

TEST(SearchProgress, IDLinesShowDepthLimitAndCalls)
{
    // The goal is reached: every call only counts and returns true.
    sMultirobotSolver_ID id;
    id.setup_Instance(make_Instance(make_Path(3), {0}, {0}));
    sMultirobotSolution solution;
    std::string printed = capture_Stdout([&] {
        for (int call = 1; call <= 183503; ++call)
        {
            ASSERT_TRUE(id.search_Goal(2, 3, solution));
        }
    });
    EXPECT_EQ(printed, depth_Line(2, 3, 65537) + depth_Line(2, 3, 183503));
    EXPECT_EQ(depth_Line(2, 3, 65537), "Current depth/limit (steps): ... 2/3 (65537)\n");
}

TEST(SearchProgress, IDAstarLinesShowDepthThresholdAndCalls)
{
    sAstarHeuristic_Placement placement;
    sMultirobotSolver_IDAstar ida;
    ida.setup_Solver(-1, &placement);
    ida.setup_Instance(make_Instance(make_Path(3), {0}, {0}));
    sMultirobotSolution solution;
    std::string printed = capture_Stdout([&] {
        for (int call = 1; call <= 65537; ++call)
        {
            int next_threshold = 0;
            ASSERT_TRUE(ida.search_Goal(1, 4, next_threshold, solution));
        }
    });
    EXPECT_EQ(printed, "Current depth/limit (steps): .... 1/4 (65537)\n");
}

TEST(SearchProgress, AstarLinesShowTheContainerSizes)
{
    // One robot searching the path 0 … 63 for the isolated vertex 64: 64 expansions a solve,
    // the frontier always one state.
    sAstarHeuristic_Trivial trivial;
    sMultirobotInstance instance = make_Instance(make_Path(64, 1), {0}, {64});
    std::string printed = capture_Stdout([&] {
        for (int solve = 1; solve <= 2868; ++solve)
        {
            sMultirobotSolver_Astar astar;
            astar.setup_Solver(&trivial);
            astar.setup_Instance(instance);
            sMultirobotSolution solution;
            ASSERT_FALSE(astar.solve_Instance(solution));
        }
    });
    // Call 65537 is the first of solve 1025; call 183503 the 15th of solve 2868.
    EXPECT_EQ(printed,
              "Open/close/exp size (steps): 1/0/1 (65537)\n"
              "Open/close/exp size (steps): 1/14/1 (183503)\n");
}
