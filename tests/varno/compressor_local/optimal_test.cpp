// Makespan-optimal solving of whole instances: the breadth-first optimum, proofs and every way a
// solve ends without a plan.
#include "varno/compressor/optimal.h"
#include "varno/compressor/sat_backend.h"
#include "varno/core/statistics.h"
#include "local_support.h"

#include <gtest/gtest.h>

using namespace sLocalTest;

namespace
{

// Checks the SAT solver for whole instances against answers known by other means: a breadth-first
// optimum on small random grids, instances built to fail in one particular way, and the solver
// calls counted in the global phase statistics. Each test hands the solver a compressor first,
// then optional deadline or search settings, then the instance, and after solving compares the
// result code, makespan, proof flag and plan. The fixture moves into a scratch directory, so a
// look into compress/ after the solves shows whether query files were left behind.
class OptimalSolver : public PassScratch
{
};

TEST_F(OptimalSolver, EqualsTheBreadthFirstOptimum)
{
    // The seed fixes the size as well as the placement: seed 5 gives width 3 + 1 = 4 and 2 + 2 = 4
    // robots on 12 vertices. The graphs stay this small because the reference answer comes from an
    // exhaustive search.
    for (unsigned seed = 1; seed <= 10; ++seed)
    {
        std::mt19937 random(seed);
        int width = 3 + seed % 2;
        sUndirectedGraph graph;
        build_Grid(width, 3, graph);
        int N_robots = 2 + seed % 3;
        sRobotArrangement start = random_Arrangement(width * 3, N_robots, random);
        sRobotArrangement goal = random_Arrangement(width * 3, N_robots, random);
        int expected = sVarnoTest::calc_OptimalMakespan(start, goal, graph);
        // The reference search returns -1 for an unreachable goal, so a seed that produced such an
        // instance would stop here instead of comparing against -1.
        ASSERT_GE(expected, 0);

        for (sSATBackend backend : BACKENDS)
        {
            sMultirobotSolver_SAT solver;
            solver.setup_Solver(make_Compressor(backend), -1);
            solver.setup_Instance(sMultirobotInstance(graph, start, goal));
            sMultirobotSolution plan;
            SCOPED_TRACE("seed " + std::to_string(seed) + ", back end " + sSATBackend_Name(backend));
            ASSERT_TRUE(solver.solve_Instance(plan));
            EXPECT_EQ(solver.get_Result(), 0);
            EXPECT_EQ(solver.get_Makespan(), expected);
            EXPECT_TRUE(solver.is_OptimalityProved());
            EXPECT_LE(solver.get_LowerBound(), expected);
            // An upper limit is enough: the checks below require a legal plan that ends at the
            // goal, and such a plan cannot be shorter than the breadth-first optimum.
            EXPECT_LE(plan.get_StepCount(), expected);
            EXPECT_TRUE(sVarnoTest::obeys_ParallelRule(start, plan, graph));
            EXPECT_EQ(final_Arrangement(start, plan).m_robot_Locs, goal.m_robot_Locs);
        }
    }
    EXPECT_TRUE(list_Compress().empty());
}

TEST_F(OptimalSolver, EndsWithoutPlan)
{
    sUndirectedGraph path;
    build_Grid(4, 1, path);
    // Two robots on a path can never pass each other: every makespan is unsatisfiable.
    sMultirobotInstance swap(path, arrangement_Of(4, {0, 1}), arrangement_Of(4, {1, 0}));

    // Edges 0-1 and 2-3 form two components, so the robot on 0 has no route to 3 at any makespan.
    // That is why this case can run without a cap and still end.
    sUndirectedGraph split;
    split.add_Vertices(4);
    split.add_Edge(0, 1);
    split.add_Edge(2, 3);
    sMultirobotInstance apart(split, arrangement_Of(4, {0}), arrangement_Of(4, {3}));

    // Both robots start on vertex 0, which makes the instance itself invalid, whatever the goal
    // is.
    sMultirobotInstance unsound(path, arrangement_Of(4, {0, 0}), arrangement_Of(4, {1, 2}));
    sMultirobotInstance reachable(path, arrangement_Of(4, {0}), arrangement_Of(4, {3}));

    // A max_makespan of -1 sets no cap, and negative seconds mean that no deadline is given. The
    // reachable instance needs 3 steps from 0 to 3, so a cap of 2 stops one short of its optimum.
    struct Case
    {
        const char *name;
        sMultirobotInstance *instance;
        int max_makespan;
        double seconds;
        int result;
    } cases[] = {
        {"no plan up to the cap", &swap, 5, -1, sSEARCH_NOT_FOUND},
        {"goal in another component", &apart, -1, -1, sSEARCH_NO_PLAN_EXISTS},
        {"two robots on one vertex", &unsound, -1, -1, sSEARCH_INSTANCE_ERROR},
        {"cap below the optimum", &reachable, 2, -1, sSEARCH_NOT_FOUND},
        {"deadline already passed", &reachable, -1, 0, sSEARCH_TIME_LIMIT},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        sMultirobotSolver_SAT solver;
        solver.setup_Solver(make_Compressor(), c.max_makespan);
        // Zero seconds must pass this test, since it stands for a deadline that has expired before
        // the solve begins.
        if (c.seconds >= 0)
            solver.setup_Deadline(sDeadline::after_Seconds(c.seconds));
        solver.setup_Instance(*c.instance);
        sMultirobotSolution plan;
        EXPECT_FALSE(solver.solve_Instance(plan));
        EXPECT_EQ(solver.get_Result(), c.result);
        // Whatever the reason for the failure, the makespan reads -1 and the plan holds no moves,
        // so a caller cannot mistake a partial result for a plan.
        EXPECT_EQ(solver.get_Makespan(), -1);
        EXPECT_EQ(plan.get_MoveCount(), 0);
    }
    EXPECT_TRUE(list_Compress().empty());
}

TEST_F(OptimalSolver, EmptyPlanAtTheGoalAndUnprovedAboveAnUndecidedQuery)
{
    sUndirectedGraph path;
    build_Grid(4, 1, path);
    sMultirobotSolver_SAT solver;
    // This solver would answer UNSAT to any query and log the run. A plan of makespan 0 together
    // with an empty log shows that start equal to goal is settled without asking it.
    solver.setup_Solver(make_Compressor(unsat_Solver()), -1);
    solver.setup_Instance(sMultirobotInstance(path, arrangement_Of(4, {2}), arrangement_Of(4, {2})));
    sMultirobotSolution plan;
    ASSERT_TRUE(solver.solve_Instance(plan));
    EXPECT_EQ(solver.get_Makespan(), 0);
    EXPECT_TRUE(solver.is_OptimalityProved());
    EXPECT_EQ(count_Runs(), 0);

    // Undecided at 3 (the lower bound), satisfiable at 4: found, but not proved optimal.
    std::string solver_path = write_Script("indet-at-3.sh",
                                           "for a in \"$@\"; do cnf=$out; out=$a; done\n"
                                           "case \"$cnf\" in *_4-*) echo INDET > \"$out\";;\n"
                                           "*) exec "
                                               + std::string(MINISAT_PATH) + " \"$@\";; esac\n");
    // The script's loop leaves the last argument in out and the one before it in cnf. It writes
    // INDET for formula names containing "_4-" and passes all others to the real solver.
    sMultirobotSolver_SAT unproved;
    unproved.setup_Solver(make_Compressor(solver_path), -1);
    unproved.setup_Instance(sMultirobotInstance(path, arrangement_Of(4, {0}), arrangement_Of(4, {3})));
    ASSERT_TRUE(unproved.solve_Instance(plan));
    // Three steps would do for the walk from 0 to 3, but that query stayed open, so the solver
    // settles for 4 and must not claim a proof.
    EXPECT_EQ(unproved.get_Makespan(), 4);
    EXPECT_FALSE(unproved.is_OptimalityProved());
    EXPECT_TRUE(list_Compress().empty());
}

// The compact search in process counts every call it makes into the phase statistics (what
// varno-tool prints as sat_calls), also the calls its per-call limit cut off: with a limit of 0
// every makespan below push and rotate's plan is asked and left undecided.
TEST_F(OptimalSolver, CountsEveryCompactCallAnsweredOrCutOff)
{
    sUndirectedGraph grid;
    build_Grid(4, 3, grid);
    const sMultirobotInstance instance(grid, arrangement_Of(12, {0, 1, 2, 3, 4, 5, 6}),
                                       arrangement_Of(12, {11, 10, 9, 8, 7, 6, 5}));
    sOptimalSearch search;
    search.m_compact = true;
    search.m_bounds_First = true;
    for (int per_call : {0, -1})
    {
        SCOPED_TRACE(per_call);
        Compressor compressor(MINISAT_PATH, per_call, -1, 16, 1, Compressor::ENCODING_HEURISTIC_DIFFERENTIAL);
        compressor.setup_SATBackend(sSAT_BACKEND_CADICAL);
        sMultirobotSolver_SAT solver;
        solver.setup_Solver(compressor, -1);
        solver.setup_Search(search);
        solver.setup_Instance(instance);
        // This has to be a copy. The statistics are global and keep growing, and a reference would
        // show the new totals on both sides of the differences below.
        const sPhaseStatistics::Phase before = *s_GlobalPhaseStatistics.get_CurrentPhase();
        sMultirobotSolution plan;
        ASSERT_TRUE(solver.solve_Instance(plan));
        const sPhaseStatistics::Phase &after = *s_GlobalPhaseStatistics.get_CurrentPhase();
        const long long calls = after.m_total_SAT_Calls - before.m_total_SAT_Calls;
        EXPECT_EQ(solver.get_SATCalls(), calls);
        // Each call must end in exactly one of the three outcome counters, so their growth adds up
        // to the growth of the total.
        EXPECT_EQ(calls,
                  after.m_SAT_Calls + after.m_UNSAT_Calls + after.m_INDET_Calls - before.m_SAT_Calls
                      - before.m_UNSAT_Calls - before.m_INDET_Calls);
        if (per_call == 0)
        {
            EXPECT_FALSE(solver.is_OptimalityProved());
            // The makespans from the lower bound up to one below the upper bound are asked once
            // each: bounds of 5 and 8 would give the calls 5, 6 and 7, which is 8 - 5 = 3.
            EXPECT_EQ(calls, solver.get_UpperBound() - solver.get_LowerBound());
            EXPECT_EQ(calls, after.m_INDET_Calls - before.m_INDET_Calls);
        }
        else
            EXPECT_TRUE(solver.is_OptimalityProved());
        // Without at least one call the equalities above would hold trivially as 0 = 0.
        EXPECT_GT(calls, 0);
    }
}

} // namespace
