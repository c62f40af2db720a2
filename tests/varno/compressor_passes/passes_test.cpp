// The single-threaded passes: lower bound, shortening, prime shortening, optimisation,
// compression and deflation, against stand-in solvers (for calls, texts and errors) and the
// real solver (for plans).
#include "varno/compressor/compressor.h"
#include "tests/support/capture.h"
#include "varno/core/statistics.h"
#include "varno/search/astar.h"
#include "varno/search/cooperative.h"
#include "pass_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace sVarno;
using namespace sPassTest;

namespace
{

// Drives one set of assertions through several passes by way of a table. The name is printed on
// failure and is also the key that failing_Depth compares, so a renamed row silently falls back to
// a depth of 1 there.
struct NamedPass
{
    const char *name;
    Pass pass;
    // The phase that is current after the pass failed in its first query.
    const char *failing_phase;
};

// The table is a function-local static, built on the first call and kept to the end of the
// program, so callers may hold the reference. The lambdas give the passes one signature;
// primeShorten_Solution and its optional thread number are called here without that number.
const std::vector<NamedPass> &single_Passes(void)
{
    static const std::vector<NamedPass> passes = {
        {"shorten",
         [](Compressor &c, const sRobotArrangement &s, const sMultirobotSolution &p, const sUndirectedGraph &g,
            sMultirobotSolution &r) { return c.shorten_Solution(s, p, g, r); },
         "shortening"},
        {"primeShorten",
         [](Compressor &c, const sRobotArrangement &s, const sMultirobotSolution &p, const sUndirectedGraph &g,
            sMultirobotSolution &r) { return c.primeShorten_Solution(s, p, g, r); },
         "prime_shortening"},
        {"optimize",
         [](Compressor &c, const sRobotArrangement &s, const sMultirobotSolution &p, const sUndirectedGraph &g,
            sMultirobotSolution &r) { return c.optimize_Solution(s, p, g, r); },
         "shortening"},
        {"primeOptimize",
         [](Compressor &c, const sRobotArrangement &s, const sMultirobotSolution &p, const sUndirectedGraph &g,
            sMultirobotSolution &r) { return c.primeOptimize_Solution(s, p, g, r); },
         "prime_shortening"},
        {"compress",
         [](Compressor &c, const sRobotArrangement &s, const sMultirobotSolution &p, const sUndirectedGraph &g,
            sMultirobotSolution &r) { return c.compress_Solution(s, p, g, r); },
         "compression"},
        {"deflate",
         [](Compressor &c, const sRobotArrangement &s, const sMultirobotSolution &p, const sUndirectedGraph &g,
            sMultirobotSolution &r) { return c.deflate_Solution(s, p, g, r); },
         "shortening"},
    };
    return passes;
}

// How many phases a failing pass leaves entered on top of the caller's.
int failing_Depth(const std::string &name)
{
    // These passes fail while the phase of an inner shortening is current ("shortening" or
    // "prime_shortening"), with one more phase between it and the caller's. That makes two to
    // leave.
    if (name == "optimize" || name == "primeOptimize")
        return 2;
    // Deflation also fails inside "shortening", but two further phases lie between that one and
    // the caller's.
    if (name == "deflate")
        return 3;
    return 1;
}

// Fills problem.plan from start to goal with the named search solver.
bool solve_By(const std::string &name, Problem &problem)
{
    // Graph, start and goal must be set before the call; the plan is the only part of problem that
    // gets replaced.
    sMultirobotInstance instance(problem.graph, problem.start, problem.goal);
    // The solvers are given the address of this heuristic. Declared before them, it is destroyed
    // after them.
    sAstarHeuristic_Distance heuristic;
    sMultirobotSolver_Astar astar;
    sMultirobotSolver_HCAstar hcastar;
    sMultirobotSolver_WHCAstar whcastar;
    // WHCA* is the default: a name other than "A*" and "HCA*" ends up here, and so the last branch
    // below sets up the solver without assigning the pointer.
    sMultirobotSolver *solver = &whcastar;
    if (name == "A*")
    {
        astar.setup_Solver(&heuristic);
        solver = &astar;
    }
    else if (name == "HCA*")
    {
        hcastar.setup_Solver(&heuristic);
        solver = &hcastar;
    }
    else
        whcastar.setup_Solver(&heuristic, 8, 64);
    // Starts from an empty plan, so moves left by an earlier attempt cannot mix with the new ones.
    problem.plan = sMultirobotSolution();
    // Keeps the solver's own output out of the test log; the captured text is dropped.
    sTestSupport::StdoutCapture capture;
    solver->setup_Instance(instance);
    bool solved = solver->solve_Instance(problem.plan);
    capture.text();
    // The solver's word is not enough: the plan is replayed from start and must bring the robots
    // to the goal's locations. A plan that stops short counts as unsolved.
    return solved && final_Arrangement(problem.start, problem.plan).m_robot_Locs == problem.goal.m_robot_Locs;
}

// Kept by hand: a new encoding is exercised by the loop over this array only once it is added
// here.
const Compressor::Encoding ALL_ENCODINGS[] = {
    Compressor::ENCODING_INVERSE,
    Compressor::ENCODING_ADVANCED,
    Compressor::ENCODING_DIFFERENTIAL,
    Compressor::ENCODING_BIJECTION,
    Compressor::ENCODING_HEURISTIC_DIFFERENTIAL,
    Compressor::ENCODING_HEURISTIC_BIJECTION,
};

// TEST_F uses the fixture's class name as suite name, so this alias makes the tests appear as
// "Passes.*" while they run on PassScratch.
typedef PassScratch Passes;

} // namespace

/*----------------------------------------------------------------------------*/

TEST(PassesLowerBound, LongestRemainingDistance)
{
    // The path 0 - 1 - 2 - 3 - 4, where the distance between two vertices is the difference of
    // their numbers.
    sUndirectedGraph path;
    path.add_Vertices(5);
    for (int v = 0; v + 1 < 5; ++v)
        path.add_Edge(v, v + 1);
    Compressor::Distances_vector distances;
    path.calc_AllPairsShortestPaths(distances);

    // With no robots there is no distance to take a maximum of, and the bound is 0.
    sRobotArrangement none(5, 0);
    EXPECT_EQ(Compressor::calc_MakespanLowerBound(none, none, distances), 0);

    sRobotArrangement start(5, 2), goal(5, 2);
    start.place_Robot(1, 0);
    start.place_Robot(2, 4);
    goal.place_Robot(1, 1);
    // Both robots get vertex 1 as goal, which is enough here because the bound looks at each robot
    // by itself: robot 1 needs |0 - 1| = 1 step, robot 2 needs |4 - 1| = 3, and the larger one is
    // the result.
    goal.place_Robot(2, 1);
    EXPECT_EQ(Compressor::calc_MakespanLowerBound(start, goal, distances), 3);
    EXPECT_EQ(Compressor::calc_MakespanLowerBound(start, start, distances), 0);

    // A robot without a vertex, or outside the table, adds nothing instead of reading past it.
    sRobotArrangement unplaced(5, 2);
    // Robot 2 gets no goal vertex and is skipped, which leaves robot 1 with |0 - 2| = 2.
    unplaced.place_Robot(1, 2);
    EXPECT_EQ(Compressor::calc_MakespanLowerBound(start, unplaced, distances), 2);
    // A table for vertices 0 and 1 only. Robot 1 (0 to 1) is inside it and reads a 1; robot 2
    // starts on vertex 4, outside the table, and is skipped.
    Compressor::Distances_vector small(2, std::vector<int>(2, 1));
    EXPECT_EQ(Compressor::calc_MakespanLowerBound(start, goal, small), 1);
}

TEST(PassesRecords, ConstructorsAndOrder)
{
    Compressor::CompressionRecord unset;
    EXPECT_EQ(unset.m_makespan, -1);
    EXPECT_EQ(unset.m_left_Record, nullptr);
    // Giving a stretch its ends does not give it a makespan: -1 still marks it as not computed,
    // and its partial solution is empty.
    Compressor::CompressionRecord stretch(2, 5);
    EXPECT_EQ(stretch.m_makespan, -1);
    EXPECT_EQ(stretch.m_first_arrangement, 2);
    EXPECT_EQ(stretch.m_last_arrangement, 5);
    EXPECT_EQ(stretch.m_sub_Solution.get_StepCount(), 0);

    sMultirobotSolution a, b;
    a.add_Move(0, sMultirobotSolution::Move(1, 0, 1));
    // The first two records differ in last arrangement and in solution yet compare equal, while
    // the third shares its last arrangement with the second and still sorts after it. Only the
    // first arrangement decides the order: 3 equals 3, and 3 is less than 8.
    Compressor::ProcessedSolutionRecord first(3, 7, a), second(3, 9, b), third(8, 9, a);
    EXPECT_TRUE(first == second);
    EXPECT_FALSE(first < second);
    EXPECT_TRUE(second < third);
    // The second record is equivalent to the first under that order, so the set drops it. Two
    // elements remain, and the one at the front is the record ending at 7, not the one ending at
    // 9.
    Compressor::ProcessedSolutions_set set{third, first, second};
    EXPECT_EQ(set.size(), 2u);
    EXPECT_EQ(set.begin()->m_last_arrangement, 7);
}

/*----------------------------------------------------------------------------*/

TEST_F(Passes, EmptySolutionGivesEmptyResultWithoutSolverCall)
{
    Problem problem;
    // The arguments after problem are width, height, robots, steps, moves and seed. Zero steps
    // give an empty plan.
    make_Padded(problem, 3, 3, 2, 0, 1, 1);
    Compressor compressor(unsat_Solver(), -1, 60, 4, 2, Compressor::ENCODING_INVERSE);
    for (const NamedPass &named : single_Passes())
    {
        sMultirobotSolution result;
        // A leftover move is put in beforehand, so the zero counts below prove that a successful
        // pass clears its result and does not merely leave it untouched.
        result.add_Move(0, sMultirobotSolution::Move(1, 0, 1));
        EXPECT_EQ(named.pass(compressor, problem.start, problem.plan, problem.graph, result), 0) << named.name;
        EXPECT_EQ(result.get_StepCount(), 0) << named.name;
        EXPECT_EQ(result.get_MoveCount(), 0) << named.name;
    }
    EXPECT_EQ(count_Runs(), 0);
}

TEST_F(Passes, OneStepSolutionMakesOneQueryAndKeepsTheStepOnFailure)
{
    sUndirectedGraph graph;
    build_Grid(3, 1, graph);
    sRobotArrangement start(3, 1);
    start.place_Robot(1, 0);
    sMultirobotSolution plan;
    plan.add_Move(0, sMultirobotSolution::Move(1, 0, 1));

    Compressor compressor(unsat_Solver(), -1, 60, 4, 1, Compressor::ENCODING_INVERSE);
    sMultirobotSolution result;
    sTestSupport::StdoutCapture capture;
    int status = compressor.shorten_Solution(start, plan, graph, result);
    std::string output = capture.text();

    EXPECT_EQ(status, 0);
    EXPECT_EQ(output,
              "Makespan lower:upper 1:2\n"
              "Shortening progress = 100.00% (current ratio = 100.00%)\n");
    // The bisection over makespans 1 … 2 asks for 2 only; UNSAT ends it.
    std::vector<std::string> runs = split_Lines(read_File(m_scratch + "/runs.log"));
    // Must be an ASSERT: runs[0] is read next and would be out of range with an empty log.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_NE(runs[0].find("makespan_compression_input.inv_3-"), std::string::npos) << runs[0];
    // UNSAT is no error for a pass: the status is 0 and the original step goes into the result.
    EXPECT_TRUE(same_Moves(result, plan));
    EXPECT_TRUE(list_Compress().empty());
}

TEST_F(Passes, CapZeroFailsEveryWindowByBound)
{
    Problem problem;
    make_Padded(problem, 3, 3, 3, 6, 2, 4);
    // The fourth argument is the cap on the makespan of a window, here 0.
    Compressor compressor(unsat_Solver(), -1, 60, 0, 1, Compressor::ENCODING_INVERSE);
    sMultirobotSolution result;
    sTestSupport::StdoutCapture capture;
    EXPECT_EQ(compressor.shorten_Solution(problem.start, problem.plan, problem.graph, result), 0);
    std::string output = capture.text();
    EXPECT_EQ(count_Runs(), 0);
    // The bounds line is missing because the cap rules out a window before a bisection begins. The
    // walk still goes on step by step, so a plan of 6 steps prints 6 progress lines.
    EXPECT_EQ(count_Lines(output, "Makespan lower:upper"), 0);
    EXPECT_EQ(count_Lines(output, "Shortening progress"), 6);
    EXPECT_TRUE(same_Moves(result, problem.plan));
}

// The progress values are the share of steps walked and the share of steps kept.
TEST_F(Passes, ProgressLinesOfAnUnimprovablePlan)
{
    sUndirectedGraph graph;
    build_Grid(5, 1, graph);
    sRobotArrangement start(5, 1);
    start.place_Robot(1, 0);
    sMultirobotSolution plan;
    for (int v = 0; v < 4; ++v)
        plan.add_Move(v, sMultirobotSolution::Move(1, v, v + 1));

    Compressor compressor(unsat_Solver(), -1, 60, 1, 1, Compressor::ENCODING_INVERSE);
    sMultirobotSolution result;
    sTestSupport::StdoutCapture capture;
    // The last argument is the thread number that shows up in the progress text.
    EXPECT_EQ(compressor.primeShorten_Solution(start, plan, graph, result, 3), 0);
    std::string output = capture.text();
    // A straight walk: every window's bound reaches its length, so no query at all.
    EXPECT_EQ(count_Runs(), 0);
    // After step k of 4 the first value is k / 4, so it rises by 25 points a line. The second
    // stays at 100 because each step walked was also kept.
    EXPECT_EQ(output,
              "Thread 3 shortening progress = 25.00% (current ratio = 100.00%)\n"
              "Thread 3 shortening progress = 50.00% (current ratio = 100.00%)\n"
              "Thread 3 shortening progress = 75.00% (current ratio = 100.00%)\n"
              "Thread 3 shortening progress = 100.00% (current ratio = 100.00%)\n");
    EXPECT_TRUE(same_Moves(result, plan));
}

/*----------------------------------------------------------------------------*/
// Errors end every pass with the code, leave result alone and leave the phases current.

TEST_F(Passes, SolverErrorsPassThroughEveryPass)
{
    Problem problem;
    make_Padded(problem, 3, 3, 2, 5, 2, 9);
    struct Case
    {
        const char *what;
        int expected;
    };
    // The expected code doubles as the switch that selects how the failure is provoked in the loop
    // body.
    for (const Case &error :
         {Case{"no answer file", sCOMPRESSOR_OPEN_ERROR}, Case{"shell not waited for", sCOMPRESSOR_SAT_SOLVER_ERROR}})
    {
        // The silent script exits with success but writes no answer, so opening the answer file
        // fails. The other case uses a working script, as there the failure has to come from
        // waiting for the shell.
        std::string solver = error.expected == sCOMPRESSOR_OPEN_ERROR ? write_Script("silent.sh", "exit 0\n")
                                                                      : unsat_Solver();
        for (const NamedPass &named : single_Passes())
        {
            // A new compressor for each pass starts with an empty memory of attempts, so nothing
            // remembered from an earlier pass can suppress the query that has to fail.
            Compressor compressor(solver, -1, 60, 4, 1, Compressor::ENCODING_INVERSE);
            sPhaseStatistics::Phase *caller_phase = s_GlobalPhaseStatistics.get_CurrentPhase();
            sMultirobotSolution result;
            // A marker move: on an error the result must still hold exactly this one move, in
            // contrast to the success case, where old content is cleared.
            result.add_Move(0, sMultirobotSolution::Move(7, 7, 7));

            struct sigaction ignore, previous;
            ignore.sa_handler = SIG_IGN;
            // The structure is a plain local with indeterminate content, so mask and flags have to
            // be set before sigaction reads them.
            sigemptyset(&ignore.sa_mask);
            ignore.sa_flags = 0;
            if (error.expected == sCOMPRESSOR_SAT_SOLVER_ERROR)
            {
                // While SIGCHLD is ignored, ended children are not kept for their parent, so
                // waiting for one fails with ECHILD even though the shell ran properly. The old
                // action is saved for restoring.
                ASSERT_EQ(sigaction(SIGCHLD, &ignore, &previous), 0);
            }
            sTestSupport::StdoutCapture capture;
            int status = named.pass(compressor, problem.start, problem.plan, problem.graph, result);
            capture.text();
            // The disposition belongs to the whole process, so it is put back straight after the
            // pass, before anything else could wait for a child. The condition repeats the one
            // above because previous is filled in only in that case.
            if (error.expected == sCOMPRESSOR_SAT_SOLVER_ERROR)
                sigaction(SIGCHLD, &previous, nullptr);

            EXPECT_EQ(status, error.expected) << named.name << ", " << error.what;
            EXPECT_EQ(result.get_MoveCount(), 1) << named.name;
            // Has to be read before the loop below, which leaves this phase.
            EXPECT_EQ(s_GlobalPhaseStatistics.get_CurrentPhase()->m_name, named.failing_phase) << named.name;
            // Unwinds what the failed pass left entered, for example three phases after "deflate".
            // Besides checking the depth, this lets the next pass start from the caller's phase
            // again; otherwise the phases would nest deeper with each row.
            for (int depth = failing_Depth(named.name); depth > 0; --depth)
                s_GlobalPhaseStatistics.leave_Phase();
            EXPECT_EQ(s_GlobalPhaseStatistics.get_CurrentPhase(), caller_phase) << named.name;
            EXPECT_TRUE(list_Compress().empty()) << named.name;
        }
    }
}

/*----------------------------------------------------------------------------*/
// The real solver.

// Every encoding: each pass gives a sound plan; compression reaches the optimum.
TEST_F(Passes, EveryEncodingShortensPaddedPlans)
{
    for (Compressor::Encoding encoding : ALL_ENCODINGS)
    {
        Problem problem;
        // The encoding's numeric value is part of the seed, so the encodings work on different
        // plans, each the same on every run.
        make_Padded(problem, 3, 3, 3, 5, 2, 100 + encoding);
        int optimum = calc_OptimalMakespan(problem.start, problem.goal, problem.graph);
        Compressor compressor(MINISAT_PATH, -1, 60, 4, 1, encoding);

        sMultirobotSolution shortened, prime, compressed;
        sTestSupport::StdoutCapture capture;
        ASSERT_EQ(compressor.shorten_Solution(problem.start, problem.plan, problem.graph, shortened), 0);
        ASSERT_EQ(compressor.primeShorten_Solution(problem.start, problem.plan, problem.graph, prime), 0);
        ASSERT_EQ(compressor.compress_Solution(problem.start, problem.plan, problem.graph, compressed), 0);
        capture.text();

        // Adds the encoding to failures reported from inside expect_Sound, which do not name it
        // themselves.
        SCOPED_TRACE("encoding " + std::to_string(encoding));
        expect_Sound(problem, shortened);
        expect_Sound(problem, prime);
        expect_Sound(problem, compressed);
        // Guards the next check: compression can be held to the optimum only if that optimum fits
        // under the compressor's cap of 4. The two shortening passes are checked for soundness
        // alone, as they need not reach it.
        ASSERT_LE(optimum, 4);
        EXPECT_EQ(compressed.get_StepCount(), optimum);
        EXPECT_TRUE(list_Compress().empty());
    }
}

// Longer padded plans of more robots, through every single-threaded pass of one encoding.
TEST_F(Passes, OptimisationAndDeflationReachTheOptimum)
{
    struct Case
    {
        int width, height, robots, steps, moves;
        unsigned seed;
    };
    for (const Case &c : {Case{3, 3, 2, 9, 1, 21}, Case{4, 3, 4, 8, 2, 22}})
    {
        Problem problem;
        make_Padded(problem, c.width, c.height, c.robots, c.steps, c.moves, c.seed);
        int optimum = calc_OptimalMakespan(problem.start, problem.goal, problem.graph);
        // The cap of 5 is smaller than the 9 and 8 steps of the plans, so no single window covers
        // a whole plan.
        Compressor compressor(MINISAT_PATH, -1, 60, 5, 1, Compressor::ENCODING_HEURISTIC_DIFFERENTIAL);

        sMultirobotSolution optimized, prime_optimized, deflated;
        sTestSupport::StdoutCapture capture;
        ASSERT_EQ(compressor.optimize_Solution(problem.start, problem.plan, problem.graph, optimized), 0);
        ASSERT_EQ(compressor.primeOptimize_Solution(problem.start, problem.plan, problem.graph, prime_optimized), 0);
        ASSERT_EQ(compressor.deflate_Solution(problem.start, problem.plan, problem.graph, deflated), 0);
        capture.text();

        SCOPED_TRACE("seed " + std::to_string(c.seed));
        expect_Sound(problem, optimized);
        expect_Sound(problem, prime_optimized);
        expect_Sound(problem, deflated);
        // The optimum must lie within the cap of 5 for the equality below to be a fair demand. It
        // is made of deflation only; the two optimisation passes just have to stay sound.
        ASSERT_LE(optimum, 5);
        EXPECT_EQ(deflated.get_StepCount(), optimum);
        EXPECT_TRUE(list_Compress().empty());
    }
}

// Plans of the search solvers, 2 … 8 robots.
TEST_F(Passes, SearchSolverPlansShorten)
{
    struct Case
    {
        const char *solver;
        int width, height, robots;
        unsigned seed;
    };
    for (const Case &c : {Case{"A*", 3, 3, 2, 31}, Case{"HCA*", 5, 5, 8, 32}, Case{"WHCA*", 5, 5, 6, 33}})
    {
        // The first seed from c.seed on whose instance the solver succeeds (the cooperative
        // solvers are incomplete).
        Problem problem;
        bool solved = false;
        // Tries at most 50 seeds, for example 32 to 81 for HCA*, and stops at the first success. A
        // run that finds none fails at the ASSERT after the loop.
        for (unsigned seed = c.seed; seed < c.seed + 50 && !solved; ++seed)
        {
            // Drops the graph and arrangements of the failed seed before build_Grid fills the
            // graph again.
            problem = Problem();
            std::mt19937 random(seed);
            build_Grid(c.width, c.height, problem.graph);
            // Start and goal are drawn from the same generator, one after the other. Swapping the
            // two calls would give other instances for the same seeds.
            problem.start = random_Arrangement(c.width * c.height, c.robots, random);
            problem.goal = random_Arrangement(c.width * c.height, c.robots, random);
            solved = solve_By(c.solver, problem);
        }
        ASSERT_TRUE(solved) << c.solver;
        ASSERT_EQ(final_Arrangement(problem.start, problem.plan).m_robot_Locs, problem.goal.m_robot_Locs) << c.solver;
        // Rules out trivial plans that would leave the passes next to nothing to work on.
        ASSERT_GT(problem.plan.get_StepCount(), 2) << c.solver;

        Compressor compressor(MINISAT_PATH, -1, 60, 4, 1, Compressor::ENCODING_INVERSE);
        sMultirobotSolution shortened, prime;
        sTestSupport::StdoutCapture capture;
        ASSERT_EQ(compressor.shorten_Solution(problem.start, problem.plan, problem.graph, shortened), 0);
        ASSERT_EQ(compressor.primeShorten_Solution(problem.start, problem.plan, problem.graph, prime), 0);
        capture.text();
        SCOPED_TRACE(c.solver);
        expect_Sound(problem, shortened);
        expect_Sound(problem, prime);
        EXPECT_TRUE(list_Compress().empty());
    }
}

// A pair found not improvable is never asked about again by the same compressor; a copy
// starts with an empty memory.
TEST_F(Passes, PrimeShorteningRemembersUnimprovablePairs)
{
    // 0 - 1 - 2 - 3 - 4, robots 1 and 2 on 1 and 2. Steps 0 and 1 cannot run in parallel
    // (robot 2 would enter the vertex robot 1 leaves); then robot 2 walks to and fro.
    Problem problem;
    build_Grid(5, 1, problem.graph);
    problem.start = sRobotArrangement(5, 2);
    problem.start.place_Robot(1, 1);
    problem.start.place_Robot(2, 2);
    // Each row is robot, from, to, and makes up one step. Robot 1 goes from 1 to 0, then robot 2
    // goes 2 to 1, back to 2 and to 1 again. The walk ends with the robots on 0 and 1, which the
    // first two steps alone achieve.
    const int walk[][3] = {{1, 1, 0}, {2, 2, 1}, {2, 1, 2}, {2, 2, 1}};
    for (int step = 0; step < 4; ++step)
        problem.plan.add_Move(step, sMultirobotSolution::Move(walk[step][0], walk[step][1], walk[step][2]));
    problem.goal = final_Arrangement(problem.start, problem.plan);
    // With a cap of 2, a two-step stretch that cannot be done in one is remembered.
    Compressor compressor(counting_Minisat(), -1, 60, 2, 1, Compressor::ENCODING_INVERSE);

    sMultirobotSolution first, second;
    sTestSupport::StdoutCapture capture;
    ASSERT_EQ(compressor.primeShorten_Solution(problem.start, problem.plan, problem.graph, first), 0);
    // The run count is cumulative over the test, so later passes are measured as differences.
    int first_runs = count_Runs();
    size_t remembered = compressor.m_attempt_Database.size();
    ASSERT_EQ(compressor.primeShorten_Solution(problem.start, problem.plan, problem.graph, second), 0);
    int second_runs = count_Runs() - first_runs;
    capture.text();

    // Without a remembered pair the comparisons below would show nothing about the memory.
    ASSERT_GT(remembered, 0u);
    // The second pass meets no new unimprovable pair, so the memory does not grow.
    EXPECT_EQ(compressor.m_attempt_Database.size(), remembered);
    // The same walk, minus the queries about remembered pairs.
    EXPECT_TRUE(same_Moves(first, second));
    // Fewer, but not necessarily none: queries that led to an improvement are not remembered and
    // are asked again.
    EXPECT_LT(second_runs, first_runs);
    expect_Sound(problem, first);

    // An optimal plan: each of its stretches is optimal, so every pair asked about is
    // remembered and the second pass asks nothing.
    Compressor fresh(compressor);
    EXPECT_TRUE(fresh.m_attempt_Database.empty());
    // Raises the copied cap of 2 above the four steps of the walk, so that the cap does not keep
    // compression from the optimum demanded below.
    fresh.m_max_Makespan = 8;
    // A copy takes the compressed plan, so that problem.plan stays intact as the input of the same
    // call.
    Problem optimal = problem;
    sTestSupport::StdoutCapture optimal_Capture;
    ASSERT_EQ(fresh.compress_Solution(problem.start, problem.plan, problem.graph, optimal.plan), 0);
    ASSERT_EQ(optimal.plan.get_StepCount(), calc_OptimalMakespan(problem.start, problem.goal, problem.graph));
    int before = count_Runs();
    ASSERT_EQ(fresh.primeShorten_Solution(optimal.start, optimal.plan, optimal.graph, first), 0);
    int fresh_runs = count_Runs() - before;
    before = count_Runs();
    ASSERT_EQ(fresh.primeShorten_Solution(optimal.start, optimal.plan, optimal.graph, second), 0);
    int repeated_runs = count_Runs() - before;
    optimal_Capture.text();
    // Shows that the pairs were really asked about once, even after the compression by the same
    // compressor; otherwise zero repeated runs would prove nothing.
    EXPECT_GT(fresh_runs, 0);
    EXPECT_EQ(repeated_runs, 0);
    EXPECT_EQ(first.get_StepCount(), optimal.plan.get_StepCount());
}

// Pass numbers of start and finish lines agree; the loop ends after the first pass that cuts
// no step; the final ratio is that of the result.
TEST_F(Passes, OptimisationTextsAndStopRule)
{
    Problem problem;
    make_Padded(problem, 3, 3, 2, 10, 1, 51);
    Compressor compressor(MINISAT_PATH, -1, 60, 3, 1, Compressor::ENCODING_INVERSE);
    sMultirobotSolution optimized;
    sTestSupport::StdoutCapture capture;
    ASSERT_EQ(compressor.optimize_Solution(problem.start, problem.plan, problem.graph, optimized), 0);
    std::string output = capture.text();

    std::vector<std::string> lines = split_Lines(output);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Solution optimization commenced ...");
    int started = 0, finished = 0;
    std::vector<double> ratios;
    for (const std::string &line : lines)
    {
        int number;
        double ratio;
        char rest;
        // The finish pattern is tried first. The trailing %c makes a count of 3 possible only if a
        // character follows the ratio, and that has to be the percent sign. A start line fails at
        // the word "finished" after one conversion and falls through to the next pattern.
        if (sscanf(line.c_str(), "Solution shortening pass %d finished with ratio %lf%c", &number, &ratio, &rest) == 3)
        {
            EXPECT_EQ(rest, '%');
            EXPECT_EQ(number, ++finished);
            EXPECT_EQ(started, finished);
            ratios.push_back(ratio);
        }
        else if (sscanf(line.c_str(), "Solution shortening pass %d ..%c", &number, &rest) == 2)
        {
            // Compares the full text, because sscanf is lenient about white space and ignores
            // whatever follows its last conversion.
            EXPECT_EQ(line, "Solution shortening pass " + std::to_string(number) + " ...");
            // The counters are raised inside the comparisons, so pass numbers must run 1, 2, 3
            // without gap or repeat, and each finish must come after its own start and before the
            // next one.
            EXPECT_EQ(number, ++started);
        }
    }
    // At least one pass that cuts steps and the final one that cuts none.
    ASSERT_GE(finished, 2);
    // These ratios compare a pass with its own input: below 100 while steps are cut, and 100 for
    // the last pass, which ends the loop.
    for (size_t k = 0; k + 1 < ratios.size(); ++k)
        EXPECT_LT(ratios[k], 100.0);
    EXPECT_GE(ratios.back(), 100.0);
    EXPECT_EQ(count_Lines(output, "Intermediate statistics:"), finished);

    char last[128];
    // Unlike the ratios of single passes, this one is taken against the original plan: a result of
    // 4 steps from 10 would print 40.00%.
    snprintf(last, sizeof(last), "Solution optimization finished with ratio %.2f%%",
             optimized.get_StepCount() * 100.0 / problem.plan.get_StepCount());
    EXPECT_EQ(lines.back(), last);
    expect_Sound(problem, optimized);
}

// With no time at all the loop stops after the first pass that helped, with its result; the
// pass counter starts again at 1 on every call.
TEST_F(Passes, ZeroTimeoutStopsAfterTheFirstImprovingPass)
{
    Problem problem;
    make_Padded(problem, 3, 3, 2, 10, 1, 51);
    // The third argument is the time limit of the optimisation loop, here 0.
    Compressor compressor(MINISAT_PATH, -1, 0, 3, 1, Compressor::ENCODING_INVERSE);
    sMultirobotSolution once, optimized, again;
    sTestSupport::StdoutCapture capture;
    // One plain shortening serves as the reference: a loop cut off after its first pass has to
    // return the same moves.
    ASSERT_EQ(compressor.shorten_Solution(problem.start, problem.plan, problem.graph, once), 0);
    capture.text();
    // If this pass cut no step, the loop would end by its other rule and the timeout would not be
    // tested at all.
    ASSERT_LT(once.get_StepCount(), problem.plan.get_StepCount());

    // Two calls on one compressor; the second would print a higher pass number if the counter were
    // kept between calls.
    for (sMultirobotSolution *result : {&optimized, &again})
    {
        sTestSupport::StdoutCapture capture;
        ASSERT_EQ(compressor.optimize_Solution(problem.start, problem.plan, problem.graph, *result), 0);
        std::string output = capture.text();
        EXPECT_EQ(count_Lines(output, "Solution shortening pass 1 ..."), 1);
        EXPECT_EQ(count_Lines(output, "Solution shortening pass 1 finished with ratio "), 1);
        EXPECT_EQ(count_Lines(output, "Solution shortening pass 2"), 0);
        EXPECT_TRUE(same_Moves(*result, once));
    }

    sMultirobotSolution prime;
    sTestSupport::StdoutCapture prime_Capture;
    ASSERT_EQ(compressor.primeOptimize_Solution(problem.start, problem.plan, problem.graph, prime), 0);
    std::vector<std::string> lines = split_Lines(prime_Capture.text());
    // The commencing line, the start of pass 1 and the closing line are the least there can be,
    // and they are indexed below.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Solution prime optimization commenced ...");
    EXPECT_EQ(lines[1], "Solution prime shortening pass 1 ...");
    // rfind with position 0 can match only at the very start, so this is a prefix test; the ratio
    // itself is left open.
    EXPECT_EQ(lines.back().rfind("Solution prime optimization finished with ratio ", 0), 0u) << lines.back();
    expect_Sound(problem, prime);
}

// A two-step plan fills only the one- and two-step cells: one linear descent from 3 down.
TEST_F(Passes, CompressionOfTwoSteps)
{
    sUndirectedGraph graph;
    build_Grid(3, 2, graph);
    sRobotArrangement start(6, 2);
    // The robots stand at opposite corners and each moves one vertex along its own row, so the two
    // steps do not depend on each other and fit into one.
    start.place_Robot(1, 0);
    start.place_Robot(2, 5);
    sMultirobotSolution plan;
    plan.add_Move(0, sMultirobotSolution::Move(1, 0, 1));
    plan.add_Move(1, sMultirobotSolution::Move(2, 5, 4));
    Problem problem;
    // Wraps the hand-made pieces because expect_Sound takes a Problem; the goal is whatever the
    // plan leads to.
    problem.graph = graph;
    problem.start = start;
    problem.plan = plan;
    problem.goal = final_Arrangement(start, plan);

    Compressor compressor(counting_Minisat(), -1, 60, 4, 1, Compressor::ENCODING_BIJECTION);
    sMultirobotSolution compressed;
    ASSERT_EQ(compressor.compress_Solution(start, plan, graph, compressed), 0);
    // Makespans 3, 2 and 1 are satisfiable; 0 is never asked.
    EXPECT_EQ(count_Runs(), 3);
    EXPECT_EQ(compressed.get_StepCount(), 1);
    // Both moves survive and now share a single step.
    EXPECT_EQ(compressed.get_MoveCount(), 2);
    expect_Sound(problem, compressed);
    EXPECT_TRUE(list_Compress().empty());
}
