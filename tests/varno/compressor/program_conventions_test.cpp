// The library side of the program back end: which convention a program is called by, how a
// printed answer becomes an answer file, the checked SAT choices, and the private directory
// that holds the query files.

#include "varno/compressor/child_process.h"
#include "varno/compressor/sat_backend.h"
#include "varno/compressor/sat_solver_path.h"
#include "varno/compressor/workdir.h"

#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace sVarno;

namespace
{

// Covers what surrounds a run of an external solver: picking the calling convention, rewriting
// printed output, refusing bad settings, and cleaning up directories and processes. The first
// tests are tables of inputs and expected results. The last two fork a process that sends a path
// or a process id back through a pipe and then waits to be killed. The clean-up that follows
// happens outside the test process, so they poll for its effect with a time limit.
TEST(ProgramConvention, ChosenByTheProgramsFileName)
{
    // The directory cadical in the last row must not count, and kissat_mab shows that the file
    // name need not equal the solver's name.
    const struct
    {
        const char *path;
        sSATProgramConvention convention;
    } cases[] = {
        {"minisat", sSAT_CONVENTION_ANSWER_FILE},
        {"/usr/bin/minisat", sSAT_CONVENTION_ANSWER_FILE},
        {"/usr/bin/glucose", sSAT_CONVENTION_ANSWER_FILE},
        {"/usr/bin/cadical", sSAT_CONVENTION_CADICAL},
        {"/opt/cadical-2.1/bin/cadical", sSAT_CONVENTION_CADICAL},
        {"kissat", sSAT_CONVENTION_KISSAT},
        {"/x/kissat_mab", sSAT_CONVENTION_KISSAT},
        {"/cadical/minisat", sSAT_CONVENTION_ANSWER_FILE},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.convention, sFind_SATConvention(c.path)) << c.path;
}

// The translation rewrites its file in place, so each test gets a directory of its own with one
// answer file.
class PrintedAnswer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/varno-printed-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        m_file = m_dir + "/answer.txt";
    }
    void TearDown() override
    {
        // rmdir removes only an empty directory, so the file goes first; it does no harm if the
        // test has already removed it.
        unlink(m_file.c_str());
        rmdir(m_dir.c_str());
    }

    std::string m_dir, m_file;
};

// The exit status is the verdict; the status line may confirm it, never contradict it; the
// model may span many v lines, of any length.
TEST_F(PrintedAnswer, BecomesTheAnswerFileForm)
{
    std::string long_line = "v";
    std::string long_model;
    // Every third number is negated, giving 1 2 -3 4 and so on. The single v line grows to nearly
    // 15,000 characters, which a small fixed line buffer would cut.
    for (int v = 1; v <= 3000; ++v)
    {
        long_line += " " + std::to_string(v % 3 == 0 ? -v : v);
        long_model += std::to_string(v % 3 == 0 ? -v : v) + " ";
    }
    // Status 10 means satisfiable and 20 unsatisfiable. In the first row the two v lines are
    // joined into one model line that keeps its closing 0.
    const struct
    {
        std::string printed;
        int status;
        std::string answer;
    } cases[] = {
        {"c hello\ns SATISFIABLE\nv 1 -2 3\nv -4 0\n", 10, "SAT\n1 -2 3 -4 0\n"},
        {"s SATISFIABLE\n" + long_line + "\nv 0\n", 10, "SAT\n" + long_model + "0\n"},
        {"s UNSATISFIABLE\n", 20, "UNSAT\n"},
        {"", 20, "UNSAT\n"},
        {"c stopped\ns UNKNOWN\n", 0, "INDET\n"},
        // Unreadable: no verdict, a contradiction, a crash.
        {"c nothing\n", 0, ""},
        {"s UNSATISFIABLE\n", 10, ""},
        {"s SATISFIABLE\nv 1 0\n", 20, ""},
        {"s SATISFIABLE\nv 1 0\n", -1, ""},
    };
    for (const auto &c : cases)
    {
        sTestSupport::write_File(m_file, c.printed);
        // An unreadable answer still returns 0 and is shown by an emptied file; the missing file
        // below is what gives an error code.
        EXPECT_EQ(0, sTranslate_SATOutput(m_file, c.status)) << c.printed.substr(0, 40);
        EXPECT_EQ(c.answer, sTestSupport::read_File(m_file)) << c.printed.substr(0, 40) << " / " << c.status;
    }
    unlink(m_file.c_str());
    EXPECT_EQ(sCOMPRESSOR_OPEN_ERROR, sTranslate_SATOutput(m_file, 10));
}

TEST(SatChoice, EveryRefusalHasItsCode)
{
    std::string bin = "/bin/sh";
    // The solver "anything" passes with cadical because that back end needs no program. With
    // program, /etc/passwd exists but is not executable, and /bin has its execute bits set but is
    // a directory.
    const struct
    {
        std::string encoding, backend, solver;
        int code;
    } cases[] = {
        {"differential", "cadical", "anything", 0},
        {"differential", "program", "sh", 0},
        {"differential", "program", "/bin/sh", 0},
        {"no-such", "cadical", "", sCOMPRESSOR_ENCODING_ERROR},
        {"differential", "minisat", "", sCOMPRESSOR_BACKEND_NAME_ERROR},
        {"differential", "program", "", sCOMPRESSOR_SOLVER_PATH_ERROR},
        {"differential", "program", "no-such-sat-solver-here", sCOMPRESSOR_SOLVER_NOT_FOUND},
        {"differential", "program", "/etc/passwd", sCOMPRESSOR_SOLVER_NOT_FOUND},
        {"differential", "program", "/bin", sCOMPRESSOR_SOLVER_NOT_FOUND},
    };
    for (const auto &c : cases)
    {
        sSATChoice choice;
        EXPECT_EQ(c.code, sRead_SATChoice(c.encoding, c.backend, c.solver, choice))
            << c.encoding << c.backend << c.solver;
        if (c.code == 0 && c.backend == "program")
        {
            // Even the bare name sh must come back as an absolute path, so a later change of
            // working directory cannot alter which program runs.
            EXPECT_EQ('/', choice.m_solver_Path[0]);
            EXPECT_EQ(0, access(choice.m_solver_Path.c_str(), X_OK));
        }
    }
}

// The directory holds compress/, is removed with its files by the destructor, and by its
// watcher when the process that made it is killed.
TEST(PrivateWorkDirectory, RemovedByItsOwnerOrItsWatcher)
{
    std::string path;
    {
        sPrivateWorkDirectory directory;
        ASSERT_EQ(0, directory.create("varno-workdir-test"));
        path = directory.path();
        ASSERT_EQ('/', path[0]);
        // A file left inside makes the destructor remove a directory that is not empty.
        sTestSupport::write_File(path + "/compress/query.cnf", "p cnf 1 1\n1 0\n");
    }
    EXPECT_NE(0, access(path.c_str(), F_OK));

    // A child makes one, reports its path and is killed.
    int ends[2];
    ASSERT_EQ(0, pipe(ends));
    pid_t child = fork();
    if (child == 0)
    {
        close(ends[0]);
        sPrivateWorkDirectory directory;
        // _exit ends the forked copy without running the test program's exit handlers or going on
        // with the remaining tests.
        if (directory.create("varno-workdir-test") != 0)
            _exit(1);
        std::string line = directory.path() + "\n";
        if (write(ends[1], line.data(), line.size()) != ssize_t(line.size()))
            _exit(1);
        // Keeps the directory object alive until SIGKILL, which runs no destructor, so only the
        // watcher can remove the directory.
        pause();
        _exit(0);
    }
    // While this process held a write end, read could never report end of file for a child that
    // failed before writing.
    close(ends[1]);
    char buffer[4096];
    ssize_t length = read(ends[0], buffer, sizeof(buffer));
    close(ends[0]);
    ASSERT_GT(length, 1);
    // Drops the newline that the child put after the path.
    path.assign(buffer, size_t(length - 1));
    // The directory must be there before the kill, or its absence later would prove nothing.
    EXPECT_EQ(0, access((path + "/compress").c_str(), F_OK));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    bool removed = false;
    // At most 500 waits of 10 ms, about 5 seconds.
    for (int wait = 0; wait < 500 && !removed; ++wait)
    {
        usleep(10000);
        removed = access(path.c_str(), F_OK) != 0;
    }
    EXPECT_TRUE(removed) << path;

    // No directory can be made: the code, and nothing made.
    setenv("TMPDIR", "/proc/no-such-directory", 1);
    // Not even root can make a directory under /proc, so the refusal does not depend on who runs
    // the test.
    sPrivateWorkDirectory refused;
    EXPECT_EQ(sCOMPRESSOR_WORKDIR_ERROR, refused.create("varno-workdir-test"));
    EXPECT_EQ("", refused.path());
    unsetenv("TMPDIR");
}

// A child never outlives the thread that started it, and a program that cannot run ends at once.
TEST(ChildProcess, DiesWithItsParentAndReportsAProgramThatCannotRun)
{
    pid_t missing = -1;
    // The start itself succeeds; the missing program shows only in the child's exit status, 127,
    // as in a shell.
    ASSERT_EQ(0, sStart_Child({"/no/such/program"}, sChildSetup(), missing));
    int status = 0;
    waitpid(missing, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 127);

    int ends[2];
    ASSERT_EQ(0, pipe(ends));
    // Three processes take part: the test kills the middle one, and the sleeper it started must
    // die as a result.
    pid_t middle = fork();
    if (middle == 0)
    {
        close(ends[0]);
        pid_t sleeper = -1;
        if (sStart_Child({"sleep", "300"}, sChildSetup(), sleeper) != 0)
            _exit(1);
        if (write(ends[1], &sleeper, sizeof sleeper) != ssize_t(sizeof sleeper))
            _exit(1);
        pause();
        _exit(0);
    }
    close(ends[1]);
    pid_t sleeper = -1;
    ASSERT_EQ(ssize_t(sizeof sleeper), read(ends[0], &sleeper, sizeof sleeper));
    close(ends[0]);
    // Signal 0 only asks whether the process exists; the sleeper must be alive before its parent
    // is killed.
    EXPECT_EQ(0, kill(sleeper, 0));
    kill(middle, SIGKILL);
    waitpid(middle, nullptr, 0);
    bool gone = false;
    for (int wait = 0; wait < 500 && !gone; ++wait)
    {
        usleep(10000);
        std::string state = sTestSupport::read_File("/proc/" + std::to_string(sleeper) + "/stat");
        // The sleeper is not this process's child, so waitpid cannot be used. An empty stat file
        // means it is gone; Z after the bracketed name marks a zombie, which no longer runs and
        // only waits to be reaped.
        gone = state.empty() || state.find(") Z") != std::string::npos;
    }
    EXPECT_TRUE(gone);
}

} // namespace
