// The two SAT back ends against each other and against the breadth-first optimum, the
// incremental searches against fresh ones, and the bounds: deadlines, stop flags, a solver
// program that never returns, answers that cannot be read, a CNF file that cannot be written.
#include "varno/compressor/encoding_table.h"
#include "varno/compressor/sat_backend.h"
#include "varno/core/output.h"
#include "../compressor_passes/pass_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

using namespace sVarno;
using namespace sPassTest;

namespace
{

// Every encoding the compressor takes, as the table lists them.
std::vector<Compressor::Encoding> compressor_Encodings(void)
{
    std::vector<Compressor::Encoding> encodings;
    for (const sEncodingEntry &entry : sEncoding_Table())
    {
        if (entry.is_Compressible())
        {
            encodings.push_back(entry.get_Encoding());
        }
    }
    return encodings;
}

const char *answer_Name(Compressor::Answer answer)
{
    switch (answer)
    {
    case Compressor::ANSWER_SAT:
        return "SAT";
    case Compressor::ANSWER_UNSAT:
        return "UNSAT";
    case Compressor::ANSWER_INDET:
        return "INDET";
    default:
        return "OTHER";
    }
}

// Small grids, some with a blocked cell, and their breadth-first optimum.
struct Case
{
    Problem problem;
    int optimum;
};

std::vector<Case> build_Cases(void)
{
    struct Shape
    {
        int width, height, robots;
        unsigned seed;
    };
    const Shape shapes[] = {{3, 3, 3, 1}, {3, 3, 5, 2}, {4, 3, 4, 3}, {2, 4, 3, 4}, {4, 4, 3, 5}};
    std::vector<Case> cases;
    for (const Shape &shape : shapes)
    {
        Case c;
        std::mt19937 random(shape.seed);
        build_Grid(shape.width, shape.height, c.problem.graph);
        c.problem.start = random_Arrangement(shape.width * shape.height, shape.robots, random);
        c.problem.goal = random_Arrangement(shape.width * shape.height, shape.robots, random);
        c.optimum = calc_OptimalMakespan(c.problem.start, c.problem.goal, c.problem.graph);
        cases.push_back(c);
    }
    return cases;
}

// The breadth-first optima are the slow part: computed once.
const std::vector<Case> &make_Cases(void)
{
    static const std::vector<Case> cases = build_Cases();
    return cases;
}

// A plan handed out must obey the movement rule, reach the goal and fit the makespan asked.
void expect_Plan(const Problem &problem, const sMultirobotSolution &plan, int makespan)
{
    EXPECT_TRUE(Compressor::verify_Unfolding(problem.start, plan, problem.graph));
    EXPECT_EQ(final_Arrangement(problem.start, plan).m_robot_Locs, problem.goal.m_robot_Locs);
    EXPECT_LE(plan.get_StepCount(), makespan);
}

sSATQueryConfig config_Of(sSATBackend backend)
{
    sSATQueryConfig config;
    config.m_backend = backend;
    config.m_solver_Path = MINISAT_PATH;
    return config;
}

class SatBackends : public PassScratch, public ::testing::WithParamInterface<Compressor::Encoding>
{
};

// Both back ends, fresh and incremental, give the verdict the optimum implies at every makespan
// around it, and their plans are sound.
TEST_P(SatBackends, VerdictsAgreeWithTheOptimum)
{
    Compressor::Encoding encoding = GetParam();
    for (const Case &c : make_Cases())
    {
        sMultirobotInstance instance(c.problem.graph, c.problem.start, c.problem.goal);
        sMakespanQuery program(instance, encoding, config_Of(sSAT_BACKEND_PROGRAM));
        sMakespanQuery cadical(instance, encoding, config_Of(sSAT_BACKEND_CADICAL));
        sMakespanQuery incremental(instance, encoding, config_Of(sSAT_BACKEND_CADICAL));
        int upper = c.optimum + 2;
        // Downwards through one formula, as the compressor's descent asks.
        for (int k = upper; k >= (c.optimum > 2 ? c.optimum - 2 : 0); --k)
        {
            SCOPED_TRACE("optimum " + std::to_string(c.optimum) + ", makespan " + std::to_string(k));
            Compressor::Answer expected = k >= c.optimum ? Compressor::ANSWER_SAT : Compressor::ANSWER_UNSAT;
            sMakespanQuery *queries[] = {&program, &cadical, &incremental};
            for (sMakespanQuery *query : queries)
            {
                Compressor::Answer answer;
                sMultirobotSolution plan;
                int result = query == &incremental ? query->ask_Incremental(k, upper, answer, plan)
                                                   : query->ask_Makespan(k, answer, plan);
                ASSERT_EQ(result, 0);
                EXPECT_STREQ(answer_Name(answer), answer_Name(expected));
                if (answer == Compressor::ANSWER_SAT)
                {
                    expect_Plan(c.problem, plan, k);
                }
            }
        }
    }
    EXPECT_TRUE(list_Compress().empty());
}

// The compressor's three searches find the optimum on both back ends, with and without
// incremental formulas, and decode a sound plan of that many steps.
TEST_P(SatBackends, SearchesFindTheOptimumOnEveryBackEnd)
{
    Compressor::Encoding encoding = GetParam();
    struct Setup
    {
        sSATBackend backend;
        bool incremental;
    };
    const Setup setups[] = {{sSAT_BACKEND_PROGRAM, false}, {sSAT_BACKEND_CADICAL, false}, {sSAT_BACKEND_CADICAL, true}};
    for (const Case &c : make_Cases())
    {
        for (const Setup &setup : setups)
        {
            SCOPED_TRACE(std::string(sSATBackend_Name(setup.backend)) + (setup.incremental ? " incremental" : "")
                         + ", optimum " + std::to_string(c.optimum));
            Compressor compressor(MINISAT_PATH, -1, 60, 8, 1, encoding);
            compressor.setup_SATBackend(setup.backend);
            compressor.setup_Incremental(setup.incremental);
            const Problem &p = c.problem;
            int makespan = -2;
            sMultirobotSolution linear, optimal, first;
            ASSERT_EQ(compressor.compute_OptimalSolution(p.start, p.goal, p.graph, c.optimum + 3, makespan, linear), 0);
            EXPECT_EQ(makespan, c.optimum);
            expect_Plan(p, linear, c.optimum);
            ASSERT_EQ(compressor.compute_OptimalSolution(p.start, p.goal, p.graph, 0, c.optimum + 5, makespan, optimal),
                      0);
            EXPECT_EQ(makespan, c.optimum);
            expect_Plan(p, optimal, c.optimum);
            // The first success lies at or above the optimum.
            ASSERT_EQ(
                compressor.compute_SuboptimalSolution(p.start, p.goal, p.graph, 0, c.optimum + 5, makespan, first), 0);
            EXPECT_GE(makespan, c.optimum);
            expect_Plan(p, first, makespan);
            // Below the optimum there is nothing to find.
            ASSERT_EQ(compressor.compute_OptimalMakespan(p.start, p.goal, p.graph, 0, c.optimum - 1, makespan), 0);
            EXPECT_EQ(makespan, -1);
            EXPECT_EQ(compressor.get_UnreadableAnswers(), 0);
        }
    }
    EXPECT_TRUE(list_Compress().empty());
}

INSTANTIATE_TEST_SUITE_P(EveryEncoding, SatBackends, ::testing::ValuesIn(compressor_Encodings()));

/*----------------------------------------------------------------------------*/
// Names and checks.

TEST(SatBackendNames, RoundTripAndRejectUnknown)
{
    for (sSATBackend backend : {sSAT_BACKEND_PROGRAM, sSAT_BACKEND_CADICAL})
    {
        sSATBackend found = backend == sSAT_BACKEND_PROGRAM ? sSAT_BACKEND_CADICAL : sSAT_BACKEND_PROGRAM;
        ASSERT_TRUE(sFind_SATBackend(sSATBackend_Name(backend), found));
        EXPECT_EQ(found, backend);
    }
    EXPECT_STREQ(sSATBackend_Name(sSAT_BACKEND_PROGRAM), "program");
    EXPECT_STREQ(sSATBackend_Name(sSAT_BACKEND_CADICAL), "cadical");
    sSATBackend backend = sSAT_BACKEND_PROGRAM;
    EXPECT_FALSE(sFind_SATBackend("minisat", backend));
    EXPECT_FALSE(sFind_SATBackend("", backend));
    EXPECT_EQ(backend, sSAT_BACKEND_PROGRAM);
}

TEST(SatBackendNames, SolverPathsAShellWouldInterpretAreRefused)
{
    const struct
    {
        const char *path;
        int result;
    } cases[] = {
        {"minisat", 0},
        {"/usr/bin/minisat", 0},
        {"./solvers/my-solver_2.1+x,y=z@host%1:a", 0},
        {"", sCOMPRESSOR_SOLVER_PATH_ERROR},
        {"minisat; rm -rf /", sCOMPRESSOR_SOLVER_PATH_ERROR},
        {"a b", sCOMPRESSOR_SOLVER_PATH_ERROR},
        {"$(reboot)", sCOMPRESSOR_SOLVER_PATH_ERROR},
        {"solver|tee", sCOMPRESSOR_SOLVER_PATH_ERROR},
        {"solver\n", sCOMPRESSOR_SOLVER_PATH_ERROR},
        {"it's", sCOMPRESSOR_SOLVER_PATH_ERROR},
    };
    for (const auto &c : cases)
    {
        EXPECT_EQ(sCheck_SATSolverPath(c.path), c.result) << c.path;
    }
}

TEST(SatBackendNames, WallLimitIsALittleAboveTheCPULimit)
{
    EXPECT_LT(sSATProgram_WallLimit(-1), 0.0);
    EXPECT_DOUBLE_EQ(sSATProgram_WallLimit(0), 2.0);
    EXPECT_DOUBLE_EQ(sSATProgram_WallLimit(5), 7.0);
    EXPECT_DOUBLE_EQ(sSATProgram_WallLimit(100), 110.0);
}

// A copy answers on the same back end, within the same deadline.
TEST(SatBackendNames, CopiesKeepTheBackEndAndTheDeadline)
{
    Problem p = make_Cases()[0].problem;
    Compressor original(MINISAT_PATH, -1, 60, 8, 1, Compressor::ENCODING_INVERSE);
    original.setup_SATBackend(sSAT_BACKEND_CADICAL);
    original.setup_Incremental(false);
    original.setup_Deadline(sDeadline::after_Seconds(0));
    Compressor copied(original);
    Compressor assigned("", -1, 60, 8, 1, Compressor::ENCODING_INVERSE);
    assigned = original;
    for (const Compressor *compressor : {&copied, &assigned})
    {
        EXPECT_EQ(compressor->m_sat_Backend, sSAT_BACKEND_CADICAL);
        EXPECT_FALSE(compressor->m_incremental);
        EXPECT_TRUE(compressor->is_Stopped());
    }
}

/*----------------------------------------------------------------------------*/
// Bounds.

typedef PassScratch SatBounds;

Problem small_Problem(void)
{
    Problem problem;
    std::mt19937 random(3);
    build_Grid(4, 3, problem.graph);
    problem.start = random_Arrangement(12, 4, random);
    problem.goal = random_Arrangement(12, 4, random);
    return problem;
}

// No query runs once the deadline has passed or the stop flag is up: the answer is
// indeterminate, never a verdict, and a search gives up with makespan -1.
TEST_F(SatBounds, PassedDeadlineOrStopFlagGivesIndeterminate)
{
    Problem p = small_Problem();
    sMultirobotInstance instance(p.graph, p.start, p.goal);
    std::atomic<bool> stop(true);
    for (sSATBackend backend : {sSAT_BACKEND_PROGRAM, sSAT_BACKEND_CADICAL})
    {
        for (bool use_flag : {false, true})
        {
            SCOPED_TRACE(std::string(sSATBackend_Name(backend)) + (use_flag ? ", stop flag" : ", deadline"));
            sSATQueryConfig config = config_Of(backend);
            config.m_solver_Path = counting_Minisat();
            if (use_flag)
            {
                config.m_deadline.set_StopFlag(&stop);
            }
            else
            {
                config.m_deadline = sDeadline::after_Seconds(0);
            }
            sMakespanQuery query(instance, Compressor::ENCODING_HEURISTIC_DIFFERENTIAL, config);
            Compressor::Answer answer = Compressor::ANSWER_SAT;
            sMultirobotSolution plan;
            ASSERT_EQ(query.ask_Makespan(20, answer, plan), 0);
            EXPECT_EQ(answer, Compressor::ANSWER_INDET);
            EXPECT_EQ(plan.get_StepCount(), 0);

            Compressor compressor(config.m_solver_Path, -1, 60, 8, 1, Compressor::ENCODING_INVERSE);
            compressor.setup_SATBackend(backend);
            compressor.setup_Deadline(config.m_deadline);
            int makespan = 0;
            ASSERT_EQ(compressor.compute_OptimalMakespan(p.start, p.goal, p.graph, 0, 20, makespan), 0);
            EXPECT_EQ(makespan, -1);
        }
    }
    EXPECT_EQ(count_Runs(), 0);
    EXPECT_TRUE(list_Compress().empty());
}

// A CPU limit of zero stops the in-process solver before it decides anything.
TEST_F(SatBounds, ZeroCPULimitInProcessIsIndeterminate)
{
    Problem p = small_Problem();
    sMultirobotInstance instance(p.graph, p.start, p.goal);
    sSATQueryConfig config = config_Of(sSAT_BACKEND_CADICAL);
    config.m_sat_Timeout = 0;
    sMakespanQuery query(instance, Compressor::ENCODING_DIFFERENTIAL, config);
    Compressor::Answer answer;
    sMultirobotSolution plan;
    ASSERT_EQ(query.ask_Makespan(10, answer, plan), 0);
    EXPECT_EQ(answer, Compressor::ANSWER_INDET);
}

// A passed deadline bounds every pass, deflation's compression phase too: each ends at once with
// a sound plan no longer than its input.
TEST_F(SatBounds, DeadlineBoundsEveryPass)
{
    Problem problem;
    make_Padded(problem, 4, 4, 4, 14, 2, 9);
    for (sSATBackend backend : {sSAT_BACKEND_PROGRAM, sSAT_BACKEND_CADICAL})
    {
        Compressor compressor(counting_Minisat(), -1, 60, 4, 1, Compressor::ENCODING_INVERSE);
        compressor.setup_SATBackend(backend);
        compressor.setup_Deadline(sDeadline::after_Seconds(0));
        sOutputScope quiet(nullptr);
        sMultirobotSolution optimized, deflated, compressed;
        ASSERT_EQ(compressor.optimize_Solution(problem.start, problem.plan, problem.graph, optimized), 0);
        ASSERT_EQ(compressor.deflate_Solution(problem.start, problem.plan, problem.graph, deflated), 0);
        ASSERT_EQ(compressor.compress_Solution(problem.start, problem.plan, problem.graph, compressed), 0);
        EXPECT_EQ(optimized.get_StepCount(), problem.plan.get_StepCount());
        EXPECT_TRUE(Compressor::verify_Unfolding(problem.start, deflated, problem.graph));
        EXPECT_EQ(final_Arrangement(problem.start, compressed).m_robot_Locs, problem.goal.m_robot_Locs);
    }
    EXPECT_EQ(count_Runs(), 0);
}

bool is_Gone(pid_t pid)
{
    if (kill(pid, 0) != 0)
    {
        return errno == ESRCH;
    }
    // A zombie waiting for its new parent runs no more.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pid_text, name, state;
    stat >> pid_text >> name >> state;
    return state == "Z" || state == "X";
}

pid_t read_Pid(const std::string &path)
{
    for (int attempt = 0; attempt < 200; ++attempt)
    {
        std::ifstream file(path);
        pid_t pid = 0;
        if (file >> pid && pid > 0)
        {
            return pid;
        }
        usleep(10000);
    }
    return -1;
}

// A solver program that never returns, and a child it started, are both killed when the stop
// flag rises; the query is indeterminate and leaves no file.
TEST_F(SatBounds, HangingSolverIsKilledWithItsWholeGroup)
{
    std::string solver = write_Script("hang.sh",
                                      "echo $$ > '" + m_scratch
                                          + "/solver.pid'\n"
                                            "sleep 300 &\n"
                                            "echo $! > '"
                                          + m_scratch
                                          + "/child.pid'\n"
                                            "wait\n");
    Problem p = small_Problem();
    std::atomic<bool> stop(false);
    sDeadline deadline;
    deadline.set_StopFlag(&stop);
    Compressor compressor(solver, 100, 60, 8, 1, Compressor::ENCODING_INVERSE);
    compressor.setup_Deadline(deadline);

    std::thread raiser([&]() {
        read_Pid(m_scratch + "/child.pid");
        stop = true;
    });
    int makespan = 0;
    int result = compressor.compute_OptimalMakespan(p.start, p.goal, p.graph, 0, 20, makespan);
    raiser.join();
    ASSERT_EQ(result, 0);
    EXPECT_EQ(makespan, -1);
    pid_t solver_pid = read_Pid(m_scratch + "/solver.pid");
    pid_t child_pid = read_Pid(m_scratch + "/child.pid");
    ASSERT_GT(solver_pid, 0);
    ASSERT_GT(child_pid, 0);
    EXPECT_TRUE(is_Gone(solver_pid));
    for (int attempt = 0; attempt < 100 && !is_Gone(child_pid); ++attempt)
    {
        usleep(10000);
    }
    EXPECT_TRUE(is_Gone(child_pid));
    EXPECT_TRUE(list_Compress().empty());
}

// A solver that ignores its own CPU limit is ended by the wall-clock bound above it, with no
// deadline at all.
TEST_F(SatBounds, WallClockBoundEndsASolverThatIgnoresItsLimit)
{
    std::string solver = write_Script("ignore.sh", "echo $$ > '" + m_scratch + "/solver.pid'\nexec sleep 300\n");
    sSATBounds bounds;
    bounds.m_cpu_Limit = 0;
    bool stopped = false;
    ASSERT_EQ(sRun_SATProgram(solver, "compress/none.cnf", "compress/none.txt", bounds, stopped), 0);
    EXPECT_TRUE(stopped);
    pid_t solver_pid = read_Pid(m_scratch + "/solver.pid");
    ASSERT_GT(solver_pid, 0);
    EXPECT_TRUE(is_Gone(solver_pid));
}

// A program that cannot be started is a solver that wrote no answer, as it was through a shell.
TEST_F(SatBounds, MissingProgramRunsAndAnswersNothing)
{
    sSATBounds bounds;
    bool stopped = true;
    EXPECT_EQ(sRun_SATProgram(m_scratch + "/no-such-solver", "compress/none.cnf", "compress/none.txt", bounds, stopped),
              0);
    EXPECT_FALSE(stopped);
    EXPECT_TRUE(list_Compress().empty());
}

/*----------------------------------------------------------------------------*/
// Answers that cannot be read, files that cannot be written.

// Garbage, an empty answer and "SAT" without a model are each counted once and end the query
// with an error (a solver called by a convention it does not follow answers every query so);
// none passes for a plan.
TEST_F(SatBounds, UnreadableAnswersAreCounted)
{
    Problem p = small_Problem();
    const char *answers[] = {"garbage here", "", "SAT"};
    int expected = 0;
    for (const char *text : answers)
    {
        std::string solver = write_Script(
            "answer.sh", "for a in \"$@\"; do out=$a; done\nprintf '%s' '" + std::string(text) + "' > \"$out\"\n");
        Compressor compressor(solver, -1, 60, 8, 1, Compressor::ENCODING_DIFFERENTIAL);
        Compressor::Answer answer;
        sMultirobotSolution plan;
        ASSERT_EQ(compressor.query_Makespan(p.start, p.goal, p.graph, 12, answer, plan), sCOMPRESSOR_ANSWER_ERROR)
            << text;
        EXPECT_EQ(answer, Compressor::ANSWER_OTHER) << text;
        EXPECT_EQ(plan.get_StepCount(), 0) << text;
        EXPECT_EQ(compressor.get_UnreadableAnswers(), 1) << text;
        ++expected;
    }
    EXPECT_EQ(expected, 3);
    EXPECT_TRUE(list_Compress().empty());
}

// A CNF file that cannot be written (here: its name leads to a device that is always full) is
// its own error, not "no answer", and no solver runs on what was cut off.
TEST_F(SatBounds, FullDiskIsACNFWriteError)
{
    Problem p = small_Problem();
    Compressor compressor(counting_Minisat(), -1, 60, 8, 1, Compressor::ENCODING_INVERSE);
    ASSERT_EQ(symlink("/dev/full", compressor.build_CNF_Filename(5, -1).c_str()), 0);
    int makespan = 0;
    EXPECT_EQ(compressor.compute_OptimalMakespan(p.start, p.goal, p.graph, 4, makespan), sCOMPRESSOR_CNF_WRITE_ERROR);
    EXPECT_EQ(count_Runs(), 0);
    EXPECT_TRUE(list_Compress().empty());
}

TEST_F(SatBounds, ShellWordsInTheSolverPathAreRefusedBeforeAnyFile)
{
    Problem p = small_Problem();
    Compressor compressor(counting_Minisat() + "; touch pwned", -1, 60, 8, 1, Compressor::ENCODING_INVERSE);
    int makespan = 0;
    EXPECT_EQ(compressor.compute_OptimalMakespan(p.start, p.goal, p.graph, 4, makespan), sCOMPRESSOR_SOLVER_PATH_ERROR);
    EXPECT_EQ(count_Runs(), 0);
    EXPECT_NE(access("pwned", F_OK), 0);
    EXPECT_TRUE(list_Compress().empty());
}

} // namespace
