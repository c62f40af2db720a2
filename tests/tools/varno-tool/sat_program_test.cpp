// The program back end as a user meets it: each solver program is called by its own convention
// (an answer file, or the model printed on standard output with status 10/20), chosen by the
// program's name; an answer that cannot be read ends the run after the first call; relative
// output names land in the caller's directory; and no solver outlives a killed tool.

#include "tests/support/tool_scratch.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <time.h>

#include <string>
#include <vector>

using namespace varno_test;

namespace
{

std::string find_Minisat(void)
{
    for (const char *candidate : {"/usr/bin/minisat", "/usr/local/bin/minisat"})
        if (access(candidate, X_OK) == 0)
            return candidate;
    return "";
}

class SatProgram : public ToolScratch
{
protected:
    void SetUp() override
    {
        ToolScratch::SetUp();
        // Optimum 3: two robots swap places through the bay of a corridor.
        ASSERT_EQ(0, tool({"generate", "--grid", "4x3", "--robots", "3", "--seed", "11", "-o", "g.inst"}).status);
        ASSERT_EQ(0, mkdir(path("bin").c_str(), 0755));
    }

    // An executable script bin/NAME that appends each call's arguments to NAME.calls first.
    std::string script(const std::string &name, const std::string &body)
    {
        std::string file = path("bin/" + name);
        write_File(file, "#!/bin/sh\necho \"$@\" >> '" + path(name + ".calls") + "'\n" + body);
        chmod(file.c_str(), 0755);
        return file;
    }

    int calls(const std::string &name) { return int(lines_Of(read_File(path(name + ".calls"))).size()); }

    // A solver of the printing convention built on minisat: the model as v lines, status 10/20.
    std::string printing_Solver(const std::string &name, const std::string &minisat)
    {
        return script(name,
                      "for a in \"$@\"; do cnf=$a; done\n"
                      "'" + minisat
                          + "' \"$cnf\" \"$cnf.answer\" >/dev/null 2>&1\n"
                            "read word < \"$cnf.answer\"\n"
                            "if [ \"$word\" = SAT ]; then echo 's SATISFIABLE'; "
                            "tail -n +2 \"$cnf.answer\" | sed 's/^/v /'; rm -f \"$cnf.answer\"; exit 10; fi\n"
                            "rm -f \"$cnf.answer\"; echo 's UNSATISFIABLE'; exit 20\n");
    }

    ProgramRun solve_With(const std::string &solver, const std::string &output = "rel.sol")
    {
        // The time limit only bounds a run that goes wrong (a climb without end).
        return tool({"solve", "g.inst", "--solver", "sat", "--sat-backend", "program", "--sat-solver", solver,
                     "--time-limit", "30", "-o", output});
    }

    int optimum(void)
    {
        ProgramRun run = tool({"solve", "g.inst", "--solver", "sat", "-o", "opt.sol"});
        EXPECT_EQ(0, run.status) << run.err;
        unlink(path("opt.sol").c_str());
        std::string::size_type at = run.out.find("optimal: proved (makespan ");
        return at == std::string::npos ? -1 : atoi(run.out.c_str() + at + 26);
    }
};

// Each convention reaches the makespan that the in-process solver proves, writes the relative
// -o into the caller's directory and leaves nothing under TMPDIR.
TEST_F(SatProgram, EveryConventionProvesTheOptimumAndWritesWhereTheCallerIs)
{
    const std::string minisat = find_Minisat();
    if (minisat.empty())
        GTEST_SKIP() << "minisat is not installed (scripts/install-deps.sh installs it)";
    const int expected = optimum();
    ASSERT_GT(expected, 0);
    struct Case
    {
        std::string name, solver, limit_word;
    };
    const std::vector<Case> cases = {
        {"minisat", minisat, ""},
        {"cadical", printing_Solver("cadical", minisat), ""},
        {"kissat-4", printing_Solver("kissat-4", minisat), ""},
    };
    for (const Case &c : cases)
    {
        ProgramRun run = solve_With(c.solver, "rel-" + c.name + ".sol");
        EXPECT_EQ(0, run.status) << c.name << "\n" << run.out << run.err;
        EXPECT_NE(std::string::npos, run.out.find("optimal: proved (makespan " + std::to_string(expected)))
            << c.name << "\n"
            << run.out;
        EXPECT_EQ(0, tool({"verify", "g.inst", "rel-" + c.name + ".sol"}).status) << c.name;
        EXPECT_TRUE(names_In(m_tmp).empty()) << c.name;
    }
    // The printing programs got the formula alone, never an answer file to write.
    for (const std::string &line : lines_Of(read_File(path("cadical.calls"))))
        EXPECT_EQ(0u, line.find("-q /")) << line;
    // Debian's cadical program, when installed (scripts/install-deps.sh installs it).
    if (access("/usr/bin/cadical", X_OK) == 0)
    {
        ProgramRun run = solve_With("/usr/bin/cadical", "rel-real.sol");
        EXPECT_EQ(0, run.status) << run.out << run.err;
        EXPECT_NE(std::string::npos, run.out.find("optimal: proved (makespan " + std::to_string(expected))) << run.out;
        EXPECT_EQ(0, tool({"verify", "g.inst", "rel-real.sol"}).status);
        EXPECT_TRUE(names_In(m_tmp).empty());
    }
}

TEST_F(SatProgram, CompressCallsThePrintingConventionToo)
{
    const std::string minisat = find_Minisat();
    if (minisat.empty())
        GTEST_SKIP() << "minisat is not installed";
    ASSERT_EQ(0, tool({"solve", "g.inst", "--solver", "push-rotate", "-o", "g.sol"}).status);
    std::string solver = printing_Solver("cadical", minisat);
    ProgramRun run = tool({"compress", "g.inst", "g.sol", "--sat-backend", "program", "--sat-solver", solver,
                           "--sat-timeout", "30", "-o", "c.sol"});
    EXPECT_EQ(0, run.status) << run.out << run.err;
    EXPECT_EQ("", run.err);
    EXPECT_GT(calls("cadical"), 0);
    // The limit in the program's own words.
    EXPECT_EQ(0u, read_File(path("cadical.calls")).find("-q -t 30 "));
    EXPECT_EQ(0, tool({"verify", "g.inst", "c.sol"}).status);
}

// A program that answers by another convention than it is called by: the first call ends the
// run with an error, never a climb through ever larger makespans.
TEST_F(SatProgram, AnUnreadableAnswerEndsTheRunAfterTheFirstCall)
{
    struct Case
    {
        std::string name, body, message;
    };
    const std::vector<Case> cases = {
        // Called with an answer file, prints a model instead: no answer file.
        {"printer", "echo 's SATISFIABLE'; echo 'v 1 0'; exit 10\n", "wrote no answer file"},
        // An answer file of garbage.
        {"garbler", "for a in \"$@\"; do out=$a; done\necho 'c proof follows' > \"$out\"\n", "could not be read"},
        // Called as cadical, exits without a verdict.
        {"cadical", "echo 'c nothing'; exit 0\n", "could not be read"},
    };
    for (const Case &c : cases)
    {
        ProgramRun run = solve_With(script(c.name, c.body), "x.sol");
        EXPECT_EQ(1, run.status) << c.name << "\n" << run.out << run.err;
        EXPECT_NE(std::string::npos, run.err.find(c.message)) << c.name << "\n" << run.err;
        EXPECT_EQ(1, calls(c.name)) << c.name;
        EXPECT_EQ(-1, access(path("x.sol").c_str(), F_OK)) << c.name;
        EXPECT_TRUE(names_In(m_tmp).empty()) << c.name;
    }
}

// kill -9 of the tool: its solver is killed by the kernel and its private directory (with the
// formula in it) is removed by the watcher.
TEST_F(SatProgram, NoSolverNorFormulaOutlivesAKilledTool)
{
    ASSERT_EQ(0, tool({"solve", "g.inst", "--solver", "push-rotate", "-o", "g.sol"}).status);
    std::string solver = script("hang", "echo $$ > '" + path("solver.pid") + "'\nexec sleep 300\n");
    pid_t child = start({VARNO_TOOL_PATH, "compress", "g.inst", "g.sol", "--sat-backend", "program", "--sat-solver",
                         solver, "-o", "c.sol"});
    std::string pid_text;
    for (int wait = 0; wait < 500 && pid_text.empty(); ++wait)
    {
        struct timespec pause = {0, 10000000};
        nanosleep(&pause, nullptr);
        pid_text = read_File(path("solver.pid"));
    }
    ASSERT_FALSE(pid_text.empty());
    ASSERT_FALSE(names_In(m_tmp).empty());
    kill(child, SIGKILL);
    finish(child);
    pid_t solver_pid = atoi(pid_text.c_str());
    bool gone = false, removed = false;
    for (int wait = 0; wait < 500 && !(gone && removed); ++wait)
    {
        struct timespec pause = {0, 10000000};
        nanosleep(&pause, nullptr);
        // A zombie is gone too: only its parent's reaping is missing.
        std::string state = read_File("/proc/" + pid_text.substr(0, pid_text.find('\n')) + "/stat");
        gone = kill(solver_pid, 0) != 0 || state.find(") Z") != std::string::npos;
        removed = names_In(m_tmp).empty();
    }
    EXPECT_TRUE(gone);
    EXPECT_TRUE(removed);
}

} // namespace
