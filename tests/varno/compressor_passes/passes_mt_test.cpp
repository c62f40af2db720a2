// The multi-threaded passes: the fixed split and its chunks, window dispatch in batches, the
// error rules (every worker joined first), the counters the workers add, and the plans they
// give with the real solver.
#include "varno/compressor/compressor.h"
#include "varno/compressor/sat_backend.h"
#include "varno/core/output.h"
#include "varno/core/statistics.h"
#include "varno/search/astar.h"
#include "varno/search/cooperative.h"
#include "pass_support.h"
#include "tests/support/capture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <random>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

using namespace sVarno;
using namespace sPassTest;

namespace
{

// Drives the multi-threaded compression passes through a table of named calls and judges them by
// what can be seen from outside: return code, resulting plan, printed lines, solver log and phase
// statistics. The first tests use shell scripts as solvers, so that the split into pieces, the
// order of workers and the handling of errors can be predicted; later ones use the real solver and
// the in-process back end. The phase statistics are global, and a pass that fails in a worker
// leaves its phase entered, so the error tests must climb back to the caller's phase before they
// go on.
struct NamedPass
{
    const char *name;
    Pass pass;
};

// The order of the entries matters, because other tests pick them by position: the encoding test
// takes entries 0 to 2, the side-by-side test entry 3, and the joined-walk test pairs entries 0 to
// 3 with one-thread passes. Add new passes at the end. The table is built on the first call and
// shared afterwards.
const std::vector<NamedPass> &mt_Passes(void)
{
    static const std::vector<NamedPass> passes = {
        {"shorten_mt",
         [](Compressor &c, const sRobotArrangement &s, const sMultirobotSolution &p, const sUndirectedGraph &g,
            sMultirobotSolution &r) { return c.shorten_Solution_mt(s, p, g, r); }},
        {"primeShorten_mt2",
         [](Compressor &c, const sRobotArrangement &s, const sMultirobotSolution &p, const sUndirectedGraph &g,
            sMultirobotSolution &r) { return c.primeShorten_Solution_mt2(s, p, g, r); }},
        {"primeShorten_mt",
         [](Compressor &c, const sRobotArrangement &s, const sMultirobotSolution &p, const sUndirectedGraph &g,
            sMultirobotSolution &r) { return c.primeShorten_Solution_mt(s, p, g, r); }},
        {"optimize_mt",
         [](Compressor &c, const sRobotArrangement &s, const sMultirobotSolution &p, const sUndirectedGraph &g,
            sMultirobotSolution &r) { return c.optimize_Solution_mt(s, p, g, r); }},
        {"primeOptimize_mt",
         [](Compressor &c, const sRobotArrangement &s, const sMultirobotSolution &p, const sUndirectedGraph &g,
            sMultirobotSolution &r) { return c.primeOptimize_Solution_mt(s, p, g, r); }},
        {"deflate_mt",
         [](Compressor &c, const sRobotArrangement &s, const sMultirobotSolution &p, const sUndirectedGraph &g,
            sMultirobotSolution &r) { return c.deflate_Solution_mt(s, p, g, r); }},
    };
    return passes;
}

// One robot on the path 0 … N_vertices - 1 visiting the given vertices in turn.
void make_PathWalk(Problem &problem, int N_vertices, const std::vector<int> &positions)
{
    // Expects a fresh problem, since the grid and the moves are added to whatever it already
    // holds. There must be at least one position, and neighbours in the list must be adjacent on
    // the path.
    build_Grid(N_vertices, 1, problem.graph);
    problem.start = sRobotArrangement(N_vertices, 1);
    problem.start.place_Robot(1, positions[0]);
    // Step k - 1 leads from positions[k - 1] to positions[k], so a list of 14 positions gives a
    // plan of 13 steps.
    for (size_t k = 1; k < positions.size(); ++k)
        problem.plan.add_Move((int)k - 1, sMultirobotSolution::Move(1, positions[k - 1], positions[k]));
    problem.goal = final_Arrangement(problem.start, problem.plan);
}

// "Total SAT solver calls" of the named child of the current phase (0 before it exists).
long long sub_PhaseCalls(const std::string &name)
{
    // The lookup starts at the current phase, so call it while the caller's own phase is current,
    // not from inside a pass. The count grows over the whole process; for a single run take the
    // difference of two readings.
    sPhaseStatistics::Phase *phase = s_GlobalPhaseStatistics.get_CurrentPhase();
    auto found = phase->m_sub_Phases.find(name);
    return found == phase->m_sub_Phases.end() ? 0 : (long long)found->second->m_total_SAT_Calls;
}

int index_Of(const std::vector<std::string> &lines, const std::string &line, int from = 0)
{
    // Compares whole lines, not parts of them, and returns -1 when none matches. Passing the last
    // hit plus one as the start finds the next occurrence.
    for (int k = from; k < (int)lines.size(); ++k)
        if (lines[k] == line)
            return k;
    return -1;
}

// The alias gives these tests a suite name of their own while they use the shared scratch fixture
// unchanged.
typedef PassScratch PassesMt;

} // namespace

/*----------------------------------------------------------------------------*/

TEST_F(PassesMt, EmptySolutionStartsNoWorker)
{
    Problem problem;
    // Zero steps are requested, so the plan is empty and the goal equals the start.
    make_Padded(problem, 3, 3, 2, 0, 1, 1);
    // The fourth argument is the cap and the fifth the thread count. Both are valid here, so it is
    // the empty plan alone that keeps workers from starting.
    Compressor compressor(unsat_Solver(), -1, 60, 3, 4, Compressor::ENCODING_INVERSE);
    for (const NamedPass &named : mt_Passes())
    {
        sMultirobotSolution result;
        // A leftover move in the result shows that the pass clears it: success on an empty plan
        // must give an empty plan, not the old contents.
        result.add_Move(0, sMultirobotSolution::Move(1, 0, 1));
        sTestSupport::StdoutCapture capture;
        EXPECT_EQ(named.pass(compressor, problem.start, problem.plan, problem.graph, result), 0) << named.name;
        std::string output = capture.text();
        EXPECT_EQ(result.get_StepCount(), 0) << named.name;
        EXPECT_EQ(count_Lines(output, "Thread "), 0) << named.name;
    }
    EXPECT_EQ(count_Runs(), 0);
}

// The threaded passes need a thread and a cap; without them nothing starts and no phase is
// entered.
TEST_F(PassesMt, ConfigurationWithoutThreadsOrCapIsRefused)
{
    Problem problem;
    make_Padded(problem, 3, 3, 2, 6, 2, 2);
    struct Case
    {
        int threads, cap;
    };
    // Zero threads, a negative thread count and a zero cap are each tried with the other value
    // valid, so each is refused on its own account.
    for (const Case &c : {Case{0, 3}, Case{-2, 3}, Case{2, 0}})
    {
        Compressor compressor(unsat_Solver(), -1, 60, c.cap, c.threads, Compressor::ENCODING_INVERSE);
        for (const NamedPass &named : mt_Passes())
        {
            sPhaseStatistics::Phase *caller_phase = s_GlobalPhaseStatistics.get_CurrentPhase();
            sMultirobotSolution result;
            // Robot 7 does not exist in this problem, so the move serves as a marker. Finding one
            // move afterwards shows that a refused call leaves the result untouched, unlike the
            // empty plan above, where it is cleared.
            result.add_Move(0, sMultirobotSolution::Move(7, 7, 7));
            sTestSupport::StdoutCapture capture;
            EXPECT_EQ(named.pass(compressor, problem.start, problem.plan, problem.graph, result),
                      sCOMPRESSOR_CONFIGURATION_ERROR)
                << named.name << " threads " << c.threads << " cap " << c.cap;
            EXPECT_EQ(capture.text(), "") << named.name;
            EXPECT_EQ(result.get_MoveCount(), 1) << named.name;
            EXPECT_EQ(s_GlobalPhaseStatistics.get_CurrentPhase(), caller_phase) << named.name;
        }
    }
    EXPECT_EQ(count_Runs(), 0);
}

// n = 10, cap 3: 8 threads give chunks of 4, 4, 2 and 0 steps, 2 threads 5 and 5. Every
// failing query is one progress line of its worker; the workers' files carry their index and
// their solver calls count in the pass's phase.
TEST_F(PassesMt, FixedSplitChunks)
{
    Problem problem;
    make_Padded(problem, 4, 4, 4, 10, 2, 3);
    // Placements are the first steps of the pieces, the running sum of the chunks: 0, 0 + 4 = 4, 4
    // + 4 = 8, 8 + 2 = 10. With 8 threads only four pieces are expected, and the last one begins
    // at the end of the plan and is empty.
    struct Case
    {
        int threads;
        std::vector<int> chunks;
        std::vector<int> placements;
    };
    for (const Case &c : {Case{8, {4, 4, 2, 0}, {0, 4, 8, 10}}, Case{2, {5, 5}, {0, 5}}})
    {
        for (bool prime : {false, true})
        {
            SCOPED_TRACE(std::to_string(c.threads) + (prime ? " threads, prime" : " threads"));
            // The script appends to its log, so the log is removed before each round; otherwise
            // the comparison with this round's solver calls would include earlier runs.
            remove_Tree(m_scratch + "/runs.log");
            Compressor compressor(unsat_Solver(), -1, 60, 3, c.threads, Compressor::ENCODING_INVERSE);
            const char *phase = prime ? "prime_shortening_MT" : "shortening_MT";
            // Both thread counts run under the same phase name, so the counter already holds the
            // calls of the first round when the second begins.
            long long calls_before = sub_PhaseCalls(phase);
            sMultirobotSolution result;
            sTestSupport::StdoutCapture capture;
            int status = prime
                ? compressor.primeShorten_Solution_mt2(problem.start, problem.plan, problem.graph, result)
                : compressor.shorten_Solution_mt(problem.start, problem.plan, problem.graph, result);
            std::string output = capture.text();
            ASSERT_EQ(status, 0);

            std::vector<std::string> lines = split_Lines(output);
            ASSERT_GE(lines.size(), 2u);
            // The prime variant opens with the same line as the plain one and differs only in its
            // closing line.
            EXPECT_EQ(lines.front(), "Solution shortening(mt) commenced ...");
            EXPECT_EQ(lines.back(),
                      prime ? "Solution prime shortening(mt) finished" : "Solution shortening(mt) finished");
            for (int j = 0; j < (int)c.chunks.size(); ++j)
            {
                // The trailing space ends the number, so a search for thread 1 does not also count
                // lines of thread 10.
                std::string thread = "Thread " + std::to_string(j) + " ";
                EXPECT_EQ(count_Lines(output, thread + "started ..."), 1) << j;
                EXPECT_EQ(count_Lines(output, thread + "finished with ratio 100.00%"), 1) << j;
                // The solver refuses every query, so each step of a piece is tried and reported
                // once: a chunk of 4 gives 4 lines. The empty chunk gives none, yet its worker
                // still reports its start and a ratio of 100%.
                EXPECT_EQ(count_Lines(output, thread + "shortening progress = "), c.chunks[j]) << j;
            }
            // No worker may carry an index equal to the chunk count. With 8 threads and 4 chunks
            // the threads beyond the fourth are never started.
            EXPECT_EQ(count_Lines(output, "Thread " + std::to_string(c.chunks.size()) + " "), 0);
            if (prime)
            {
                std::vector<std::string> placements;
                for (const std::string &line : lines)
                    if (line.rfind("Placement: ", 0) == 0)
                        placements.push_back(line);
                ASSERT_EQ(placements.size(), c.placements.size());
                for (size_t j = 0; j < placements.size(); ++j)
                    EXPECT_EQ(placements[j], "Placement: " + std::to_string(c.placements[j]));
                // One potential line per stretch of cap steps: t = 0 … n - cap.
                EXPECT_EQ(count_Lines(output, ": step potential: 3,"), 8);
            }
            else
            {
                EXPECT_EQ(count_Lines(output, "Placement: "), 0);
                EXPECT_EQ(count_Lines(output, "step potential"), 0);
            }

            // Nothing improves with an UNSAT solver: the input comes back.
            EXPECT_TRUE(same_Moves(result, problem.plan));
            std::vector<std::string> runs = split_Lines(read_File(m_scratch + "/runs.log"));
            EXPECT_GT(runs.size(), 0u);
            // Every file name carries a worker index below the chunk count.
            for (const std::string &run : runs)
            {
                // The worker index follows the '#' in the file name. The conversion stops at the
                // first character that is no digit, so the rest of the argument list does no harm.
                size_t mark = run.find('#');
                ASSERT_NE(mark, std::string::npos) << run;
                EXPECT_LT(atoi(run.c_str() + mark + 1), (int)c.chunks.size()) << run;
            }
            // The log has one line per solver process, so equality means that the calls of all
            // workers were added to the pass's phase, none lost and none counted twice.
            EXPECT_EQ(sub_PhaseCalls(phase) - calls_before, (long long)runs.size());
            EXPECT_TRUE(list_Compress().empty());
        }
    }
}

// Windows longer than the cap go to workers, two at a time; the third starts in slot 0 only
// after both of the first batch are joined. Step 0 lies in no window and stays as it was.
TEST_F(PassesMt, WindowDispatchInBatches)
{
    Problem problem;
    // Thirteen steps: after step 0 (0 to 1) the walk falls into three stretches of four,
    // 1-2-1-2-3, 3-4-3-4-5 and 5-6-5-6-7. Each goes back once, so it gains two vertices in four
    // steps. With a cap of 2 each stretch is long enough to go to a worker.
    make_PathWalk(problem, 8, {0, 1, 2, 1, 2, 3, 4, 3, 4, 5, 6, 5, 6, 7});
    Compressor compressor(MINISAT_PATH, -1, 60, 2, 2, Compressor::ENCODING_INVERSE);
    sMultirobotSolution result;
    sTestSupport::StdoutCapture capture;
    ASSERT_EQ(compressor.primeShorten_Solution_mt(problem.start, problem.plan, problem.graph, result), 0);
    std::string output = capture.text();

    // After its opening line the pass prints the input plan and then the start arrangement. The
    // expected text is made with the same printing methods, so a change of their format does not
    // break this test.
    std::string heading = "Solution shortening(mt) commenced ...\n"
        + sTestSupport::capture_Stream([&](FILE *stream) { problem.plan.to_Stream(stream, ""); })
        + sTestSupport::capture_Stream([&](FILE *stream) { problem.start.to_Stream(stream, ""); });
    EXPECT_EQ(output.compare(0, heading.size(), heading), 0) << output;
    std::vector<std::string> lines = split_Lines(output);
    EXPECT_EQ(lines.back(), "Solution prime shortening(mt) finished");

    // Three windows share two slots, so slot 0 is used twice, slot 1 once, and a slot 2 never
    // appears.
    EXPECT_EQ(count_Lines(output, "Thread 0 started ..."), 2);
    EXPECT_EQ(count_Lines(output, "Thread 1 started ..."), 1);
    EXPECT_EQ(count_Lines(output, "Thread 2 "), 0);
    int first_start = index_Of(lines, "Thread 0 started ...");
    int second_start = index_Of(lines, "Thread 0 started ...", first_start + 1);
    int finished_0 = index_Of(lines, "Thread 0 finished with ratio 50.00%");
    int finished_1 = index_Of(lines, "Thread 1 finished with ratio 50.00%");
    ASSERT_GE(finished_0, 0);
    ASSERT_GE(finished_1, 0);
    // Which of the two first workers finishes earlier is left to the scheduler. Only the start of
    // the third window is fixed, after both of them.
    EXPECT_GT(second_start, finished_0);
    EXPECT_GT(second_start, finished_1);
    // Searching from the second start skips the first finish line of slot 0. The third window's
    // finish must come directly before the closing line, hence size - 2.
    EXPECT_EQ(index_Of(lines, "Thread 0 finished with ratio 50.00%", second_start), (int)lines.size() - 2);

    // Each window of 4 steps becomes 2: the robot walks straight, and step 0 is the input's.
    expect_Sound(problem, result);
    // One untouched step and three windows of two steps each: 1 + 3 * 2 = 7, which is also the
    // distance from vertex 0 to vertex 7.
    EXPECT_EQ(result.get_StepCount(), 7);
    EXPECT_TRUE(same_Moves(result.extract_Subsolution(0, 0), problem.plan.extract_Subsolution(0, 0)));
    EXPECT_TRUE(list_Compress().empty());
}

/*----------------------------------------------------------------------------*/
// Errors.

// Worker 0 fails at once; worker 1 is slow. The pass returns worker 0's code only after
// worker 1 has finished its whole piece, and leaves its phase current.
TEST_F(PassesMt, WorkerErrorIsReturnedAfterItsBatchIsJoined)
{
    Problem problem;
    make_Padded(problem, 4, 4, 4, 10, 2, 3);
    // For an output file ending in "#0.txt" the script exits with success but writes nothing, so
    // worker 0 finds no answer to open. Other workers get UNSAT. The first of their runs sleeps
    // one second and leaves a marker file, so that the delay happens once and worker 0 has failed
    // long before worker 1 is done.
    std::string solver = write_Script("split.sh",
                                      "for a in \"$@\"; do out=$a; done\n"
                                      "case \"$out\" in\n"
                                      "  *#0.txt) exit 0 ;;\n"
                                      "esac\n"
                                      "if [ ! -f '"
                                          + m_scratch + "/slept' ]; then sleep 1; touch '" + m_scratch
                                          + "/slept'; fi\n"
                                            "echo UNSAT > \"$out\"\n"
                                            "echo done >> '"
                                          + m_scratch + "/done.log'\n");
    Compressor compressor(solver, -1, 60, 3, 2, Compressor::ENCODING_INVERSE);
    sPhaseStatistics::Phase *caller_phase = s_GlobalPhaseStatistics.get_CurrentPhase();
    sMultirobotSolution result;
    result.add_Move(0, sMultirobotSolution::Move(7, 7, 7));
    sTestSupport::StdoutCapture capture;
    int status = compressor.shorten_Solution_mt(problem.start, problem.plan, problem.graph, result);
    std::string output = capture.text();

    EXPECT_EQ(status, sCOMPRESSOR_OPEN_ERROR);
    // The marker move is still there: a failed pass does not write to the result.
    EXPECT_EQ(result.get_MoveCount(), 1);
    EXPECT_EQ(count_Lines(output, "Thread 0 finished"), 0);
    EXPECT_EQ(count_Lines(output, "Thread 1 finished with ratio 100.00%"), 1);
    // The line for 100% progress belongs to the end of a piece, so worker 1 was neither cut off
    // nor abandoned when worker 0 failed.
    EXPECT_EQ(count_Lines(output, "Thread 1 shortening progress = 100.00%"), 1);
    EXPECT_GT(count_Lines(read_File(m_scratch + "/done.log")), 0);
    EXPECT_EQ(count_Lines(output, "Solution shortening(mt) finished"), 0);
    EXPECT_EQ(s_GlobalPhaseStatistics.get_CurrentPhase()->m_name, "shortening_MT");
    // The failed pass did not leave its phase. The statistics outlive this test, so the phase is
    // left here by hand; later tests would otherwise run beneath it.
    s_GlobalPhaseStatistics.leave_Phase();
    EXPECT_EQ(s_GlobalPhaseStatistics.get_CurrentPhase(), caller_phase);
    EXPECT_TRUE(list_Compress().empty());
}

// A shell that cannot be waited for fails every worker with -6001; the window dispatcher
// returns it when it collects the first batch and starts no further window.
TEST_F(PassesMt, SolverErrorOfWorkersReachesTheCaller)
{
    Problem problem;
    make_PathWalk(problem, 8, {0, 1, 2, 1, 2, 3, 4, 3, 4, 5, 6, 5, 6, 7});
    struct Case
    {
        const char *name;
        // Number of workers expected to start before the error is returned. The window dispatcher
        // runs with two threads and stops after its first batch of two, though the plan has three
        // windows; the passes with a fixed split start all three of theirs.
        int started;
        // Name of the phase left current by the error. For optimize_mt it is that of the inner
        // shortening pass, which is where the solver fails.
        const char *phase;
    };
    for (const Case &c : {Case{"shorten_mt", 3, "shortening_MT"}, Case{"primeShorten_mt2", 3, "prime_shortening_MT"},
                          Case{"primeShorten_mt", 2, "prime_shortening_MT"}, Case{"optimize_mt", 3, "shortening_MT"}})
    {
        Compressor compressor(MINISAT_PATH, -1, 60, 2, 2, Compressor::ENCODING_INVERSE);
        if (std::string(c.name) != "primeShorten_mt")
            compressor.m_N_Threads = 3;
        const NamedPass *named = nullptr;
        for (const NamedPass &candidate : mt_Passes())
            if (std::string(candidate.name) == c.name)
                named = &candidate;
        // The entry is looked up by name, so a renamed table entry ends the test here instead of
        // calling through a null pointer.
        ASSERT_NE(named, nullptr);

        sPhaseStatistics::Phase *caller_phase = s_GlobalPhaseStatistics.get_CurrentPhase();
        sMultirobotSolution result;
        // With SIGCHLD ignored the system discards the status of ended children, so waiting for
        // the solver's shell fails although the shell itself ran. The structure starts out
        // uninitialised, which is why the mask and the flags are set too.
        struct sigaction ignore, previous;
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ignore.sa_flags = 0;
        ASSERT_EQ(sigaction(SIGCHLD, &ignore, &previous), 0);
        sTestSupport::StdoutCapture capture;
        int status = named->pass(compressor, problem.start, problem.plan, problem.graph, result);
        std::string output = capture.text();
        // The old handling returns before anything is checked, because the setting applies to the
        // whole process and later solver runs need to wait for their children.
        sigaction(SIGCHLD, &previous, nullptr);

        EXPECT_EQ(status, sCOMPRESSOR_SAT_SOLVER_ERROR) << c.name;
        EXPECT_EQ(count_Lines(output, " started ..."), c.started) << c.name << "\n" << output;
        EXPECT_EQ(count_Lines(output, " finished with ratio"), 0) << c.name;
        EXPECT_EQ(s_GlobalPhaseStatistics.get_CurrentPhase()->m_name, c.phase) << c.name;
        // An error can leave more than one phase entered, as when a loop fails inside its inner
        // pass, so phases are left one by one. The check for the root ends the loop if the
        // caller's phase is never met.
        while (s_GlobalPhaseStatistics.get_CurrentPhase() != caller_phase
               && s_GlobalPhaseStatistics.get_CurrentPhase() != s_GlobalPhaseStatistics.m_root_Phase)
            s_GlobalPhaseStatistics.leave_Phase();
        EXPECT_EQ(s_GlobalPhaseStatistics.get_CurrentPhase(), caller_phase) << c.name;
        EXPECT_TRUE(list_Compress().empty()) << c.name;
    }
}

/*----------------------------------------------------------------------------*/
// The real solver.

TEST_F(PassesMt, EveryEncodingGivesSoundPlans)
{
    const Compressor::Encoding encodings[] = {
        Compressor::ENCODING_INVERSE,
        Compressor::ENCODING_ADVANCED,
        Compressor::ENCODING_DIFFERENTIAL,
        Compressor::ENCODING_BIJECTION,
        Compressor::ENCODING_HEURISTIC_DIFFERENTIAL,
        Compressor::ENCODING_HEURISTIC_BIJECTION,
    };
    for (Compressor::Encoding encoding : encodings)
    {
        Problem problem;
        // The encoding's own value goes into the seed, so each encoding works on a different plan,
        // and a failure can be repeated from the encoding alone.
        make_Padded(problem, 3, 3, 3, 8, 2, 200 + encoding);
        Compressor compressor(MINISAT_PATH, -1, 60, 3, 2, encoding);
        // The first three entries are the single shortening passes. The loops and the deflation
        // are left to the tests below.
        for (int k = 0; k < 3; ++k)
        {
            const NamedPass &named = mt_Passes()[k];
            sMultirobotSolution result;
            sTestSupport::StdoutCapture capture;
            ASSERT_EQ(named.pass(compressor, problem.start, problem.plan, problem.graph, result), 0) << named.name;
            capture.text();
            SCOPED_TRACE(std::string(named.name) + ", encoding " + std::to_string(encoding));
            expect_Sound(problem, result);
        }
        EXPECT_TRUE(list_Compress().empty());
    }
}

// Plans of the search solvers and a padded plan through the threaded loops; deflation reaches
// the optimum.
TEST_F(PassesMt, LoopsOnSearchedAndPaddedPlans)
{
    Problem searched;
    bool solved = false;
    // A seed is accepted when the solver reports success, replaying the plan really reaches the
    // goal, and the plan has at least 6 steps, more than the cap of 4 used below. The search stops
    // at the first such seed, and the assertion after the loop fails if none of the 50 qualifies.
    for (unsigned seed = 61; seed < 111 && !solved; ++seed)
    {
        // Building the grid adds to the graph, so a rejected attempt has to be thrown away
        // completely before the next one.
        searched = Problem();
        std::mt19937 random(seed);
        build_Grid(5, 5, searched.graph);
        searched.start = random_Arrangement(25, 6, random);
        searched.goal = random_Arrangement(25, 6, random);
        sMultirobotInstance instance(searched.graph, searched.start, searched.goal);
        // The solver receives the address of the heuristic. Declared first, the heuristic is
        // destroyed after the solver.
        sAstarHeuristic_Distance heuristic;
        sMultirobotSolver_WHCAstar solver;
        solver.setup_Solver(&heuristic, 8, 64);
        sTestSupport::StdoutCapture capture;
        solver.setup_Instance(instance);
        solved = solver.solve_Instance(searched.plan)
            && final_Arrangement(searched.start, searched.plan).m_robot_Locs == searched.goal.m_robot_Locs
            && searched.plan.get_StepCount() >= 6;
        capture.text();
    }
    ASSERT_TRUE(solved);

    Problem padded;
    // At most one move per step means that two robots never move together, which leaves room for
    // the passes to make their moves parallel.
    make_Padded(padded, 3, 3, 2, 9, 1, 71);
    int optimum = calc_OptimalMakespan(padded.start, padded.goal, padded.graph);

    for (Problem *problem : {&searched, &padded})
    {
        // One compressor runs both loops on the same problem, so the second call also shows that
        // the first left nothing behind that disturbs it.
        Compressor compressor(MINISAT_PATH, -1, 60, 4, 2, Compressor::ENCODING_INVERSE);
        sMultirobotSolution optimized, prime_optimized;
        sTestSupport::StdoutCapture capture;
        ASSERT_EQ(compressor.optimize_Solution_mt(problem->start, problem->plan, problem->graph, optimized), 0);
        std::string optimize_output = capture.text();
        sTestSupport::StdoutCapture prime_Capture;
        ASSERT_EQ(compressor.primeOptimize_Solution_mt(problem->start, problem->plan, problem->graph, prime_optimized),
                  0);
        std::string prime_output = prime_Capture.text();
        expect_Sound(*problem, optimized);
        expect_Sound(*problem, prime_optimized);

        std::vector<std::string> lines = split_Lines(optimize_output);
        EXPECT_EQ(lines.front(), "Solution optimization(mt) commenced ...");
        EXPECT_EQ(lines[1], "Solution shortening(mt) pass 1 ...");
        EXPECT_EQ(count_Lines(optimize_output, "Solution shortening pass 1 finished with ratio "), 1);
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a test for a prefix. The ratio after it depends on the plan and is left open.
        EXPECT_EQ(lines.back().rfind("Solution optimization finished with ratio ", 0), 0u) << lines.back();
        lines = split_Lines(prime_output);
        EXPECT_EQ(lines.front(), "Solution prime optimization(mt) commenced ...");
        EXPECT_EQ(lines[1], "Solution prime shortening(mt) pass 1 ...");
        EXPECT_EQ(count_Lines(prime_output, "Solution prime shortening pass 1 finished with ratio "), 1);
        EXPECT_EQ(lines.back().rfind("Solution prime optimization finished with ratio ", 0), 0u) << lines.back();
        EXPECT_TRUE(list_Compress().empty());
    }

    Compressor compressor(MINISAT_PATH, -1, 60, 5, 3, Compressor::ENCODING_DIFFERENTIAL);
    sMultirobotSolution deflated;
    sTestSupport::StdoutCapture capture;
    ASSERT_EQ(compressor.deflate_Solution_mt(padded.start, padded.plan, padded.graph, deflated), 0);
    capture.text();
    expect_Sound(padded, deflated);
    // The cap is 5. The optimum must not exceed it, or demanding the exact optimum from the
    // deflation below would ask for more than one capped query can cover.
    ASSERT_LE(optimum, 5);
    EXPECT_EQ(deflated.get_StepCount(), optimum);
    EXPECT_TRUE(list_Compress().empty());
}

/*----------------------------------------------------------------------------*/
// In-process solvers: one per worker, and compressors side by side. CI runs these under
// ThreadSanitizer.

namespace
{

// A pass's plan and everything it printed, on the calling thread's own sink.
struct PassRun
{
    // Starts at a value other than success, so a run that never got as far as storing its status
    // fails the check for 0.
    int result = 1;
    sMultirobotSolution plan;
    std::string text;
};

PassRun run_Pass(const NamedPass &named, Compressor &compressor, const Problem &problem)
{
    PassRun run;
    // The workers write through the sink of the thread that started them.
    std::mutex text_lock;
    // The sink holds references to the run and the lock. The scope is declared after both and
    // therefore ends first, so no output can arrive once they are gone. The lock is needed because
    // several workers may append at the same moment.
    sOutputScope scope([&run, &text_lock](const char *data, size_t size) {
        std::lock_guard<std::mutex> guard(text_lock);
        run.text.append(data, size);
    });
    run.result = named.pass(compressor, problem.start, problem.plan, problem.graph, run.plan);
    return run;
}

// Text without the figures that differ from run to run (times and statistics).
std::string pass_Lines(const std::string &text)
{
    std::string kept;
    // Worker lines are dropped as well, because their order depends on scheduling. What stays are
    // the opening lines and the numbered passes with their ratios, which must be the same in each
    // run.
    for (const std::string &line : split_Lines(text))
        if (line.find(" pass ") != std::string::npos || line.find("commenced") != std::string::npos)
            kept += line + "\n";
    return kept;
}

} // namespace

TEST_F(PassesMt, InProcessWorkersGiveSoundPlans)
{
    Problem problem;
    make_Padded(problem, 4, 4, 4, 12, 2, 301);
    for (Compressor::Encoding encoding : {Compressor::ENCODING_INVERSE, Compressor::ENCODING_HEURISTIC_BIJECTION})
    {
        Compressor compressor(MINISAT_PATH, -1, 60, 4, 3, encoding);
        compressor.setup_SATBackend(sSAT_BACKEND_CADICAL);
        // All six passes go through one compressor, so its in-process solvers must also give sound
        // plans when the compressor is used again.
        for (const NamedPass &named : mt_Passes())
        {
            SCOPED_TRACE(std::string(named.name) + ", encoding " + std::to_string(encoding));
            PassRun run = run_Pass(named, compressor, problem);
            ASSERT_EQ(run.result, 0);
            expect_Sound(problem, run.plan);
        }
    }
    EXPECT_TRUE(list_Compress().empty());
}

// Two compressors at once, each with its own in-process solvers: every run prints and finds
// what the same run does alone (the pass counters are each run's own).
TEST_F(PassesMt, TwoCompressorsAtOnceMatchTheirRunsAlone)
{
    Problem problems[2];
    make_Padded(problems[0], 4, 4, 3, 12, 2, 311);
    make_Padded(problems[1], 3, 4, 3, 10, 2, 312);
    // Entry 3 is optimize_mt. Despite the variable's name, this run starts two workers of its own,
    // while its partner works on one thread.
    const NamedPass &single = mt_Passes()[3];
    const NamedPass passes[2] = {
        {"optimize",
         [](Compressor &c, const sRobotArrangement &s, const sMultirobotSolution &p, const sUndirectedGraph &g,
            sMultirobotSolution &r) { return c.optimize_Solution(s, p, g, r); }},
        single,
    };
    // Builds each compressor with the same settings, so a run alone and its run in company differ
    // in nothing but what goes on beside them.
    auto make = []() {
        Compressor compressor(MINISAT_PATH, -1, 60, 4, 2, Compressor::ENCODING_DIFFERENTIAL);
        compressor.setup_SATBackend(sSAT_BACKEND_CADICAL);
        return compressor;
    };
    // The runs alone come first and one after the other, which makes them the reference for the
    // concurrent ones.
    PassRun alone[2];
    for (int k = 0; k < 2; ++k)
    {
        Compressor compressor = make();
        alone[k] = run_Pass(passes[k], compressor, problems[k]);
        ASSERT_EQ(alone[k].result, 0);
    }
    PassRun together[2];
    Compressor compressors[2] = {make(), make()};
    std::thread threads[2];
    // The index is captured by value because the loop changes it while the threads are starting.
    // Each thread touches only the compressor, problem and result slot of its own index, so the
    // arrays need no lock.
    for (int k = 0; k < 2; ++k)
        threads[k] = std::thread([&, k]() { together[k] = run_Pass(passes[k], compressors[k], problems[k]); });
    // Both threads must be joined before the results are read below.
    for (std::thread &thread : threads)
        thread.join();
    for (int k = 0; k < 2; ++k)
    {
        SCOPED_TRACE(passes[k].name);
        ASSERT_EQ(together[k].result, 0);
        expect_Sound(problems[k], together[k].plan);
        EXPECT_TRUE(same_Moves(together[k].plan, alone[k].plan));
        EXPECT_EQ(pass_Lines(together[k].text), pass_Lines(alone[k].text));
        // Two empty texts would compare equal, so at least one line must have survived the filter.
        EXPECT_NE(pass_Lines(alone[k].text), "");
    }
}

// Joined walks: every thread count from 1 to 8 reaches the one-thread pass's makespan, on
// plans whose pieces alone fall short of it at some count; an error stops them like the rest.
TEST_F(PassesMt, JoinedWalksAreNeverWorseThanOneThread)
{
    struct Case
    {
        int width, height, robots, steps, moves;
        unsigned seed;
    } cases[] = {{4, 4, 4, 16, 2, 401}, {3, 4, 3, 14, 2, 403}, {5, 5, 6, 18, 3, 402}};
    // One-thread passes in the order used by the second number of each pair below.
    const NamedPass one_thread[] = {
        {"shorten",
         [](Compressor &c, const sRobotArrangement &s, const sMultirobotSolution &p, const sUndirectedGraph &g,
            sMultirobotSolution &r) { return c.shorten_Solution(s, p, g, r); }},
        {"primeShorten",
         [](Compressor &c, const sRobotArrangement &s, const sMultirobotSolution &p, const sUndirectedGraph &g,
            sMultirobotSolution &r) { return c.primeShorten_Solution(s, p, g, r); }},
        {"optimize",
         [](Compressor &c, const sRobotArrangement &s, const sMultirobotSolution &p, const sUndirectedGraph &g,
            sMultirobotSolution &r) { return c.optimize_Solution(s, p, g, r); }},
    };
    // Threaded pass (mt_Passes order) -> its one-thread counterpart.
    const std::pair<int, int> pairs[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}};
    bool pieces_fell_short = false;
    for (const Case &c : cases)
    {
        Problem problem;
        make_Padded(problem, c.width, c.height, c.robots, c.steps, c.moves, c.seed);
        // Entries 1 and 2, the two threaded prime passes, are both measured against primeShorten.
        // The deflation has no partner here and is left out.
        for (const std::pair<int, int> &pair : pairs)
        {
            const NamedPass &threaded = mt_Passes()[pair.first];
            SCOPED_TRACE(std::string(threaded.name) + ", seed " + std::to_string(c.seed));
            // Cap, encoding and back end equal those of the threaded runs, so a different makespan
            // can come only from the threads and the split.
            Compressor single(MINISAT_PATH, -1, 60, 3, 1, Compressor::ENCODING_HEURISTIC_DIFFERENTIAL);
            single.setup_SATBackend(sSAT_BACKEND_CADICAL);
            PassRun base = run_Pass(one_thread[pair.second], single, problem);
            ASSERT_EQ(base.result, 0);
            for (int threads = 1; threads <= 8; ++threads)
            {
                for (Compressor::ThreadSplit split : {Compressor::THREAD_SPLIT_PIECES, Compressor::THREAD_SPLIT_JOINED})
                {
                    Compressor compressor(MINISAT_PATH, -1, 60, 3, threads,
                                          Compressor::ENCODING_HEURISTIC_DIFFERENTIAL);
                    compressor.setup_SATBackend(sSAT_BACKEND_CADICAL);
                    compressor.setup_ThreadSplit(split);
                    PassRun run = run_Pass(threaded, compressor, problem);
                    ASSERT_EQ(run.result, 0) << threads << " threads";
                    expect_Sound(problem, run.plan);
                    // Separate pieces may give a longer plan than one thread, so this is noted and
                    // not treated as a failure. Joined walks have to match the one-thread makespan
                    // exactly at each thread count.
                    if (split == Compressor::THREAD_SPLIT_PIECES)
                        pieces_fell_short = pieces_fell_short || run.plan.get_StepCount() > base.plan.get_StepCount();
                    else
                        EXPECT_EQ(run.plan.get_StepCount(), base.plan.get_StepCount()) << threads << " threads";
                }
            }
        }
    }
    // If separate pieces had matched one thread everywhere, these plans could not tell the two
    // splits apart, and the equality for the joined walks would prove little.
    EXPECT_TRUE(pieces_fell_short);

    Problem problem;
    make_PathWalk(problem, 8, {0, 1, 2, 1, 2, 3, 4, 3, 4, 5, 6, 5, 6, 7});
    // The solver path leads nowhere, so the first query already fails. The back end is not changed
    // to the in-process one, which would not need the path.
    Compressor failing("/nonexistent/solver", -1, 60, 2, 3, Compressor::ENCODING_INVERSE);
    failing.setup_ThreadSplit(Compressor::THREAD_SPLIT_JOINED);
    for (const std::pair<int, int> &pair : pairs)
    {
        sMultirobotSolution result, unused;
        result.add_Move(0, sMultirobotSolution::Move(7, 7, 7));
        sPhaseStatistics::Phase *caller_phase = s_GlobalPhaseStatistics.get_CurrentPhase();
        int status, expected;
        {
            sOutputScope quiet(nullptr);
            status = mt_Passes()[pair.first].pass(failing, problem.start, problem.plan, problem.graph, result);
            // A copy with the thread count set to 1 keeps all other settings, so its error code is
            // the one the joined walk has to return.
            Compressor alone(failing);
            alone.m_N_Threads = 1;
            expected = one_thread[pair.second].pass(alone, problem.start, problem.plan, problem.graph, unused);
        }
        // Makes sure the reference run really failed; equal codes of 0 would otherwise pass the
        // next check.
        EXPECT_LT(expected, 0);
        EXPECT_EQ(status, expected) << mt_Passes()[pair.first].name;
        EXPECT_EQ(result.get_MoveCount(), 1);
        // Two failing passes ran since the phase was noted, and the second may have entered its
        // phase beneath the first one's. The loop leaves them all before the next pair begins.
        while (s_GlobalPhaseStatistics.get_CurrentPhase() != caller_phase
               && s_GlobalPhaseStatistics.get_CurrentPhase() != s_GlobalPhaseStatistics.m_root_Phase)
            s_GlobalPhaseStatistics.leave_Phase();
    }
    EXPECT_TRUE(list_Compress().empty());
}
