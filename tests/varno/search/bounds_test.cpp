// Every search solver reports why it ended (get_Result), stops at a deadline that has passed
// and, where it keeps states, at the state cap.
#include "varno/search/registry.h"

#include "search_fixture.h"

#include "varno/core/output.h"
#include "varno/core/types.h"
#include "varno/search/astar.h"
#include "varno/search/cooperative.h"

#include <gtest/gtest.h>

#include <chrono>

namespace
{

using namespace search_test;

// What is kept of one run after its solver is destroyed; seconds is wall time over set-up and
// search together.
struct SolveRun
{
    bool solved;
    int result;
    double seconds;
    sMultirobotSolution solution;
};

// Builds the named solver through the registry, runs it once and copies out everything the tests
// compare. Creation lies outside the measured time, while setup_Instance lies inside it, because a
// deadline has to hold for the set-up too.
SolveRun run_Solver(const std::string &name, const sMultirobotInstance &instance, const sSearchSolverOptions &options)
{
    SolveRun run;
    std::unique_ptr<sMultirobotSolver> solver;
    // EXPECT is needed here: googletest's ASSERT macros return without a value, which a function
    // returning SolveRun does not allow.
    EXPECT_EQ(create_SearchSolver(name, options, solver), 0);
    auto start = std::chrono::steady_clock::now();
    {
        sOutputScope quiet(nullptr);
        solver->setup_Instance(instance);
        run.solved = solver->solve_Instance(run.solution);
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.result = solver->get_Result();
    return run;
}

// Long for every search here: 20 robots on a 10 × 10 grid, each going to a far corner.
sMultirobotInstance hard_Instance(void)
{
    // The seed is fixed and the generator local, so each call gives the same instance and the
    // tests do not depend on their order.
    std::mt19937 random(21);
    return random_Instance(make_Grid(10, 10), 20, random);
}

// A run under a deadline gone before the set-up.
SolveRun run_Late(const std::string &name, const sMultirobotInstance &instance)
{
    sSearchSolverOptions options;
    // Zero means a deadline that has already passed, not the absence of a limit.
    options.m_time_Limit = 0;
    return run_Solver(name, instance, options);
}

TEST(SearchBounds, APassedDeadlineEndsEverySolverQuickly)
{
    sMultirobotInstance instance = hard_Instance();
    for (const std::string &name : list_SearchSolvers())
    {
        SCOPED_TRACE(name);
        SolveRun run = run_Late(name, instance);
        EXPECT_FALSE(run.solved);
        EXPECT_EQ(run.result, sSEARCH_TIME_LIMIT);
        // The bound is wall time and includes the set-up; it is loose enough for a slow machine,
        // yet a search that ignored the deadline on this instance would overrun it.
        EXPECT_LT(run.seconds, 2.0);
    }
}

// On a large map the set-up alone (the copy, the neighbour lists, the components) used to run
// past a short limit: a deadline gone before it leaves only the copy, and no solver plans, but
// an unsound instance is still called so (where no heuristic's own deadline answers first).
TEST(SearchBounds, ALargeMapUnderAPassedDeadlineGivesTheTimeLimit)
{
    std::mt19937 random(5);
    sMultirobotInstance instance = random_Instance(make_Grid(170, 170), 50, random);
    sMultirobotInstance unsound = instance;
    // The goal now places 49 robots against 50 at the start. Only the goal is replaced, so the map
    // is as large as in the sound instance.
    unsound.m_goal_arrangement = sRobotArrangement(instance.m_environment.get_VertexCount(), 49);
    for (const std::string &name : list_SolverNames())
    {
        SCOPED_TRACE(name);
        SolveRun run = run_Late(name, instance);
        EXPECT_FALSE(run.solved);
        EXPECT_EQ(run.result, sSEARCH_TIME_LIMIT);
        EXPECT_TRUE(run.solution.m_Steps.empty());
        SolveRun refused = run_Late(name, unsound);
        EXPECT_FALSE(refused.solved);
        // These three meet the expired deadline in their heuristic's set-up, and that result is
        // reported before the instance is checked. Any other name in the list must still find the
        // mismatch and report sSEARCH_INSTANCE_ERROR, although its time is up as well.
        const bool heuristic_First = name == "astar" || name == "hca" || name == "whca";
        EXPECT_EQ(refused.result, heuristic_First ? sSEARCH_TIME_LIMIT : sSEARCH_INSTANCE_ERROR);
    }
}

TEST(SearchBounds, TheStateCapEndsTheSearchesThatStoreOrVisitStates)
{
    sMultirobotInstance instance = hard_Instance();
    for (const char *name : {"astar", "idastar", "id"})
    {
        SCOPED_TRACE(name);
        sSearchSolverOptions options;
        options.m_state_Limit = 5000;
        // A limit of -1 lifts the depth bound. With a small positive one, id and idastar could end
        // with sSEARCH_NOT_FOUND before they reach 5000 states.
        options.m_limit = -1;
        SolveRun run = run_Solver(name, instance, options);
        EXPECT_FALSE(run.solved);
        EXPECT_EQ(run.result, sSEARCH_STATE_LIMIT);
        EXPECT_LT(run.seconds, 5.0);
    }
    // A cap that is never reached changes nothing.
    sMultirobotInstance small = make_Instance(make_Grid(3, 3), {0, 1}, {1, 0});
    // Two robots on nine vertices have only 9 × 8 = 72 arrangements, far below the cap of a
    // million. These are fresh options, so the -1 set in the loop above does not carry over.
    sSearchSolverOptions options;
    options.m_state_Limit = 1000000;
    for (const char *name : {"astar", "idastar", "id"})
    {
        SCOPED_TRACE(name);
        SolveRun run = run_Solver(name, small, options);
        EXPECT_TRUE(run.solved);
        EXPECT_EQ(run.result, 0);
        EXPECT_EQ(check_Parallel(small, run.solution), "");
    }
}

TEST(SearchBounds, EverySolverSaysWhyItEnded)
{
    sMultirobotInstance solvable = make_Instance(make_Grid(3, 3), {0, 1}, {1, 0});
    // The path is 0-1-2 and vertex 3 is isolated, so the goal can be ruled out for good: the
    // answer must be sSEARCH_NO_PLAN_EXISTS, not the weaker sSEARCH_NOT_FOUND.
    sMultirobotInstance other_component = make_Instance(make_Path(3, 1), {0}, {3});
    sMultirobotInstance unsound = make_Instance(make_Path(3), {0, 1}, {1, 2});
    // The goal is replaced after the instance is made: two robots start, but only one has a goal.
    unsound.m_goal_arrangement = make_Arrangement(3, {1});
    for (const std::string &name : list_SearchSolvers())
    {
        SCOPED_TRACE(name);
        SolveRun run = run_Solver(name, solvable, sSearchSolverOptions());
        // WHCA* commits its plan window by window and can fail on an instance that has a plan, so
        // success is not demanded of it. The two refusals below apply to it like the others.
        if (name != "whca")
        {
            EXPECT_TRUE(run.solved);
            EXPECT_EQ(run.result, 0);
        }
        run = run_Solver(name, other_component, sSearchSolverOptions());
        EXPECT_FALSE(run.solved);
        EXPECT_EQ(run.result, sSEARCH_NO_PLAN_EXISTS);
        run = run_Solver(name, unsound, sSearchSolverOptions());
        EXPECT_FALSE(run.solved);
        EXPECT_EQ(run.result, sSEARCH_INSTANCE_ERROR);
    }
}

TEST(SearchBounds, LimitsAndMissingHeuristicsAreToldApartFromNoPlan)
{
    // Robot 1 needs at least four moves from corner 0 to corner 8, so a depth limit of 2 cannot
    // suffice although a plan exists.
    sMultirobotInstance instance = make_Instance(make_Grid(3, 3), {0, 1}, {8, 7});
    sSearchSolverOptions options;
    options.m_limit = 2;
    EXPECT_EQ(run_Solver("id", instance, options).result, sSEARCH_NOT_FOUND);
    EXPECT_EQ(run_Solver("idastar", instance, options).result, sSEARCH_NOT_FOUND);
    // A single window of size 2 is likewise too short for those four moves.
    options.m_window_Limit = 1;
    options.m_window = 2;
    EXPECT_EQ(run_Solver("whca", instance, options).result, sSEARCH_NOT_FOUND);

    // The solvers are constructed directly and setup_Solver is left out, so they have no
    // heuristic. Set-up must survive that, and the solve must call it an option error instead of
    // claiming that no plan exists.
    for (int kind = 0; kind < 4; ++kind)
    {
        std::unique_ptr<sMultirobotSolver> solver;
        if (kind == 0)
            solver.reset(new sMultirobotSolver_Astar());
        else if (kind == 1)
            solver.reset(new sMultirobotSolver_IDAstar());
        else if (kind == 2)
            solver.reset(new sMultirobotSolver_HCAstar());
        else
            solver.reset(new sMultirobotSolver_WHCAstar());
        solver->setup_Instance(instance);
        sMultirobotSolution solution;
        EXPECT_FALSE(solver->solve_Instance(solution));
        EXPECT_EQ(solver->get_Result(), sSEARCH_OPTION_ERROR) << kind;
    }
}

// No robot can move on a full grid: ID used to deepen forever, printing ever longer lines.
TEST(SearchBounds, IterativeDeepeningEndsWhenNoRobotCanMove)
{
    // All 25 vertices are occupied. Robots on 0 and 1 are to swap and the others are already home,
    // so the start is not the goal and no vertex is free for a first move.
    std::vector<int> starts, goals;
    for (int v = 0; v < 25; ++v)
    {
        starts.push_back(v);
        goals.push_back(v == 0 ? 1 : (v == 1 ? 0 : v));
    }
    sMultirobotInstance instance = make_Instance(make_Grid(5, 5), starts, goals);
    sMultirobotSolver_ID id;
    // Without a depth limit, only the solver's own discovery that nothing can move can end the
    // search; a limit would end it for another reason.
    id.setup_Solver(-1);
    id.setup_Instance(instance);
    sMultirobotSolution solution;
    // Starts as true so that the check below fails unless the call really returns false.
    bool solved = true;
    std::string printed = capture_Stdout([&] { solved = id.solve_Instance(solution); });
    EXPECT_FALSE(solved);
    EXPECT_EQ(id.get_Result(), sSEARCH_NO_PLAN_EXISTS);
    EXPECT_EQ(printed, "");
}

} // namespace
