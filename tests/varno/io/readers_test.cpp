// The readers of varno/io on damaged files: each refuses with a negative code and one line
// that names the fault, and hands nothing back.

#include "tests/support/scratch.h"
#include "tests/support/text.h"
#include "varno/core/types.h"
#include "varno/io/file_text.h"
#include "varno/io/movingai.h"
#include "varno/io/output_file.h"
#include "varno/io/result_table.h"
#include "varno/io/solution_file.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

using namespace sVarno;

namespace
{

using sTestSupport::write_File;

using sTestSupport::solution_Text;

// Googletest builds a new fixture object for each test, so every test works in a scratch directory
// object of its own, and the files written by one are not input for another.
class IoReaders : public ::testing::Test
{
protected:
    IoReaders() : m_scratch("varno-io-test") {}
    // The check stands here and not in the constructor because a fatal assertion returns from its
    // function, which a constructor does not allow. When it fails, the test body is skipped.
    void SetUp() override { ASSERT_TRUE(m_scratch.is_Ready()); }

    std::string path(const std::string &name) const { return m_scratch.file(name); }

    // A refusal: a negative code and one line holding the words.
    static void expect_Refused(int code, const std::string &error, const std::string &words)
    {
        // All three checks are non-fatal, so one bad case reports everything wrong with it and the
        // remaining cases still run.
        EXPECT_LT(code, 0);
        EXPECT_NE(error.find(words), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }

    sTestSupport::ScratchDirectory m_scratch;
};

TEST_F(IoReaders, MalformedInstanceFilesGiveOneLineErrors)
{
    // A vertex line reads (vertex:cell)[robot at the start:robot at the goal:-1]. Robots count
    // from 1 and 0 means none; the cell is -1 without a grid. In "(0:-1)[2:1:-1]" the only robot
    // is numbered 2, beyond the count of one. Edges have no direction, so {1,0} followed by {0,1}
    // is a duplicate. A 2x1 grid has only cells 0 and 1, which rules out cell 7.
    struct Case
    {
        std::string text, words;
    } cases[] = {
        {"", "no vertex section"},
        {"garbage\nmore garbage\n", "no vertex section"},
        {"V = x\n(0:-1)[1:1:-1]\nE =\n", "line 1: expected \"V =\""},
        {"V =\nE =\n", "no vertex lines"},
        {"V =\n(0:-1)[1:1:-1]\n", "expected the \"E =\" line"},
        {"V =\n(0:-1)[1:1:-1]\n\nE =\n", "expected the \"E =\" line"},
        {"V =\n(0:-1)[1:1:-1]\n(2:-1)[0:0:-1]\nE =\n", "line 3: vertex 2 where vertex 1"},
        {"V =\n(0:-1)[1]\nE =\n", "line 2: a vertex line reads"},
        {"V =\n(0:-1)[1:x:-1]\nE =\n", "line 2: a vertex line reads"},
        {"V =\n(0:-1)[-3:1:-1]\nE =\n", "negative"},
        {"V =\n(0:-1)[2:1:-1]\n(1:-1)[0:0:-1]\nE =\n", "numbers one 2"},
        {"V =\n(0:-1)[1:1:-1]\n(1:-1)[1:0:-1]\nE =\n", "robot 1 stands twice in the initial"},
        {"V =\n(0:-1)[1:1:-1]\n(1:-1)[0:0:-1]\n(2:-1)[2:0:-1]\nE =\n", "the goal 1"},
        {"V =\n(0:-1)[1:1:-1]\n(1:-1)[0:0:-1]\nE =\n{1,5} (-1)\n", "outside 0 to 1"},
        {"V =\n(0:-1)[1:1:-1]\n(1:-1)[0:0:-1]\nE =\n{1,1} (-1)\n", "loop"},
        {"V =\n(0:-1)[1:1:-1]\n(1:-1)[0:0:-1]\nE =\n{1,0} (-1)\n{0,1} (-1)\n", "listed twice"},
        {"V =\n(0:-1)[1:1:-1]\n(1:-1)[0:0:-1]\nE =\n{1;0} (-1)\n", "an edge line reads"},
        {"# grid 2x1\nV =\n(0:0)[1:1:-1]\n(1:7)[0:0:-1]\nE =\n{1,0} (-1)\n", "cell 7"},
        {"# grid 2x1\nV =\n(0:0)[1:1:-1]\n(1:0)[0:0:-1]\nE =\n{1,0} (-1)\n", "taken by another vertex"},
        {"# grid 0x1\nV =\n(0:0)[1:1:-1]\nE =\n", "not a usable size"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.text);
        write_File(path("bad.inst"), c.text);
        // A new instance for each case, so that the vertex count of 0 below cannot be blurred by
        // an earlier round.
        sGridInstance instance;
        std::string error;
        // The helper takes the error by reference and reads it only in its body, after the reader
        // has run. The order in which the arguments are evaluated therefore does not matter.
        expect_Refused(read_InstanceFile(path("bad.inst"), instance, &error), error, c.words);
        EXPECT_EQ(instance.m_instance.m_environment.get_VertexCount(), 0);
    }
}

TEST_F(IoReaders, SolutionFilesWhoseLengthDisagreesAreRefused)
{
    // Each entry is robot, from, to, step. The two moves give a file with Length:2, which is valid
    // until a case adds a line to it.
    const std::string plan = solution_Text({{1, 0, 1, 0}, {1, 1, 2, 1}});
    struct Case
    {
        const char *name;
        std::string text;
        std::string words;
    };
    const std::string no_length = "no \"Length:N\" line";
    const Case cases[] = {
        // Each of these was read as an empty or shortened plan and then judged as one.
        {"no length line", "Fine solution\n", no_length},
        {"length not a number", "Fine solution\nLength:two\n1 # 0 ---> 1 (0)\n", no_length},
        {"negative length", "Fine solution\nLength:-1\n", no_length},
        {"more moves than the length", "Fine solution\nLength:1\n1 # 0 ---> 1 (0)\n1 # 1 ---> 2 (1)\n",
         "gives Length:1 but holds 2 lines after it"},
        {"text after the moves", plan + "more\n", "gives Length:2 but holds 3 lines after it"},
        {"step beyond the largest", "Fine solution\nLength:1\n1 # 0 ---> 1 (16777216)\n", "a step at most 16777215"},
        // 43 bytes that made every reading command allocate about 530 MB.
        {"steps far past the moves", "Fine solution\nLength:1\n1 # 0 ---> 1 (16777215)\n",
         "numbers a step 16777215 for 1 moves: more than 1048576 empty steps"},
        {"one step past the bound", "Fine solution\nLength:1\n1 # 0 ---> 1 (1048578)\n",
         "more than 1048576 empty steps"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        write_File(path("plan.sol"), c.text);
        sMultirobotSolution solution;
        std::string error;
        expect_Refused(read_SolutionFile(path("plan.sol"), solution, &error), error, c.words);
        // Holds also where good move lines come before the fault, as in "text after the moves":
        // the moves already parsed must not reach the caller.
        EXPECT_EQ(solution.get_MoveCount(), 0);
    }
    // Blank lines at the end are no moves.
    write_File(path("plan.sol"), plan + "\n  \n");
    sMultirobotSolution solution;
    std::string error;
    ASSERT_EQ(read_SolutionFile(path("plan.sol"), solution, &error), 0) << error;
    // The line of two spaces counts as blank too; otherwise the file would be refused for holding
    // more lines than its Length:2.
    EXPECT_EQ(solution.get_MoveCount(), 2);
    // Up to the bound the empty steps are the plan's own.
    write_File(path("plan.sol"), "Fine solution\nLength:1\n1 # 0 ---> 1 (1048577)\n");
    sMultirobotSolution late;
    // The accepted step 1048577 less the one move is exactly 1048576. The refused step 1048578 in
    // the table above is one more, so the two cases pin the bound from both sides.
    ASSERT_EQ(read_SolutionFile(path("plan.sol"), late, &error), 0) << error;
    // Steps count from 0, so a last move at step 1048577 makes 1048578 steps.
    EXPECT_EQ(late.get_StepCount(), 1048578);
}

// Sparse files: the size alone decides, before a byte is read. A child process carries the
// address-space limit, so that the test's own process keeps its memory.
TEST_F(IoReaders, InstanceFilesTooLargeToLoadAreRefusedBeforeTheyAreRead)
{
    // The first file is a single byte over the bound, and in whole megabytes both figures in its
    // message read 256. The second is far below that bound, but 16 bytes of memory for each byte
    // of file turn 40 MB into 640 MB, above the limit of 512 MB.
    const struct
    {
        const char *name;
        off_t bytes;
        rlim_t address_space;
        std::string words;
    } cases[] = {
        {"above the file bound", off_t(sINSTANCE_MAX_BYTES) + 1, RLIM_INFINITY,
         "holds 256 MB, more than the 256 MB an instance file may hold"},
        {"beyond ulimit -v", off_t(40) << 20, rlim_t(512) << 20,
         "holds 40 MB: loading it takes about 640 MB, more than the 512 MB available"},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string file = path("big.inst");
        write_File(file, "");
        // Extending an empty file this way sets its size without writing the data, so even the
        // largest case costs almost no disk space or time.
        ASSERT_EQ(truncate(file.c_str(), c.bytes), 0);
        int pipe_ends[2];
        // The pipe must exist before the fork, so that the child inherits its writing end.
        ASSERT_EQ(pipe(pipe_ends), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            // The limit is set after the fork and before the reader runs, so it binds the child
            // alone and is in force when the reader judges the size.
            struct rlimit limit = {c.address_space, c.address_space};
            setrlimit(RLIMIT_AS, &limit);
            sGridInstance instance;
            std::string error;
            const int code = read_InstanceFile(file, instance, &error);
            // The answer travels as one string, the code first, then a space and the message; the
            // parent checks both parts.
            error = std::to_string(code) + " " + error;
            (void)!write(pipe_ends[1], error.data(), error.size());
            // Leaves at once, without destructors or exit handlers. Returning instead would let
            // the child go on as a second copy of the test program and clean up the scratch
            // directory that the parent still uses.
            _exit(0);
        }
        // The parent has to close its own copy of the writing end, or the loop below would never
        // see the end of the data and would wait forever.
        close(pipe_ends[1]);
        std::string answer;
        char buffer[512];
        ssize_t count;
        // Reads until the child has exited and its end is closed. A child that dies early leaves
        // an empty answer, which fails the checks below instead of stopping the test program.
        while ((count = read(pipe_ends[0], buffer, sizeof(buffer))) > 0)
            answer.append(buffer, size_t(count));
        close(pipe_ends[0]);
        // Collects the finished child so that no zombie remains. Its status is not needed, since
        // the answer already tells whether the reader refused.
        waitpid(child, nullptr, 0);
        // Compares the first five characters with the whole text of the code, so it can hold only
        // while that text is five characters long, such as a minus sign and four digits.
        EXPECT_EQ(answer.compare(0, 5, std::to_string(sIO_SIZE_ERROR)), 0) << answer;
        EXPECT_NE(answer.find(c.words), std::string::npos) << answer;
    }
}

// The system would open the path cut at the NUL: another file than the one named.
TEST_F(IoReaders, PathsHoldingANulAreRefusedByEveryReaderAndWriter)
{
    // The file exists under the part before the NUL, so a reader that let the system cut the path
    // would find a good plan there and succeed.
    write_File(path("plan.sol"), solution_Text({{1, 0, 1, 0}}));
    // The NUL is added as a counted string, because appending a literal would stop at the NUL and
    // lose it.
    const std::string cut = path("plan.sol") + std::string(1, '\0') + "x";
    sGridInstance instance;
    sMultirobotSolution solution;
    std::vector<std::vector<std::string>> rows;
    sOutputFile output;
    std::string error;
    // The calls run while the table is initialized, in the order written, as braces guarantee.
    // They share one error string, so the message checked after the loop is that of the last call,
    // check_OutputPath.
    const struct
    {
        const char *name;
        int code;
    } cases[] = {
        {"instance", read_InstanceFile(cut, instance, &error)},
        {"solution", read_SolutionFile(cut, solution, &error)},
        {"import map", import_MovingAI(cut, path("a.scen"), 1, 0, instance, &error)},
        {"result table", read_ResultTable(cut, false, rows, &error)},
        {"output", output.open(cut, {}, &error)},
        {"output check", check_OutputPath(cut, {}, &error)},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.code, sIO_ARGUMENT_ERROR);
    }
    // The NUL appears as the four visible characters \x00, followed by the x that stood after it,
    // so the message stays printable.
    EXPECT_EQ(error, "the path '" + path("plan.sol") + "\\x00x' holds a NUL byte");
    EXPECT_EQ(solution.get_MoveCount(), 0);
    // The counterpart: an ordinary path passes the same check with 0.
    EXPECT_EQ(check_PathText(path("plan.sol"), &error), 0);
}

TEST_F(IoReaders, ImportRejectsBadInput)
{
    // Three columns and two rows with the middle of the top row blocked; a way round through the
    // bottom row remains.
    const std::string map = "type octile\nheight 2\nwidth 3\nmap\n.@.\n...\n";
    // Here the middle column is blocked in both rows, so nothing gets from the left side to the
    // right.
    const std::string walled = "type octile\nheight 2\nwidth 3\nmap\n.@.\n.@.\n";
    // Nine fields divided by tabs. The third to the eighth are map width and height, start x and
    // y, goal x and y: this agent goes from (0,0) to (0,1).
    const std::string entry = "0\tm.map\t3\t2\t0\t0\t0\t1\t1\n";
    // An agents value of -1 passes the check that refuses -4, so those cases get as far as the
    // fault they are about. Start "1 0" is the blocked cell at x 1, y 0, and "0 5" lies below the
    // two rows. The last two cases add a second agent that shares only the start, or only the
    // goal, of agent 0.
    struct Case
    {
        std::string map, scenario;
        int agents, first;
        std::string words;
    } cases[] = {
        {map, "version 1\n" + entry, 2, 0, "holds 1 agents"},
        {map, "version 1\n" + entry, -1, 2, "no agent at --first 2"},
        {map, "version 1\n" + entry, -1, -1, "--first must be 0 or more"},
        {map, "version 1\n" + entry, -4, 0, "--agents must be 0 or more"},
        {walled, "version 1\n0\tm.map\t3\t2\t0\t0\t2\t0\t1\n", -1, 0, "cannot reach its goal"},
        {"type octile\nheight 2\nwidth 3\nmap\n.@.\n..\n", "version 1\n" + entry, -1, 0, "row 1 has 2 cells"},
        {"type octile\nheight 3\nwidth 3\nmap\n.@.\n...\n", "version 1\n" + entry, -1, 0, "has 2 rows"},
        {"height 2\nwidth 3\nmap\n.@.\n...\n", "version 1\n" + entry, -1, 0, "\"type\" line"},
        {"type octile\nheight two\nwidth 3\nmap\n", "version 1\n" + entry, -1, 0, "expected \"height N\""},
        {map, entry, -1, 0, "\"version\" line"},
        {"type octile\nheight 1\nwidth 2\nmap\n@T\n", "version 1\n", -1, 0, "has no passable cell"},
        {map, "version 1\n0\tm.map\t4\t2\t0\t0\t0\t1\t1\n", -1, 0, "for a 4x2 map"},
        {map, "version 1\n0\tm.map\t3\t2\t1\t0\t0\t1\t1\n", -1, 0, "blocked cell"},
        {map, "version 1\n0\tm.map\t3\t2\t0\t5\t0\t1\t1\n", -1, 0, "outside the map"},
        {map, "version 1\n0\tm.map\t3\t2\t0\t0\t0\tx\t1\n", -1, 0, "not a whole number"},
        {map, "version 1\n0\tm.map\t3\t2\t0\t0\n", -1, 0, "expected 9 fields"},
        {map, "version 1\n" + entry + "0\tm.map\t3\t2\t0\t0\t2\t1\t1\n", -1, 0, "starts on the cell of agent 0"},
        {map, "version 1\n" + entry + "0\tm.map\t3\t2\t2\t1\t0\t1\t1\n", -1, 0, "has the goal of agent 0"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.words);
        write_File(path("m.map"), c.map);
        write_File(path("m.scen"), c.scenario);
        sGridInstance instance;
        std::string error;
        expect_Refused(import_MovingAI(path("m.map"), path("m.scen"), c.agents, c.first, instance, &error), error,
                       c.words);
        // Even when the map itself was good and the scenario was at fault, no grid may be left in
        // the instance.
        EXPECT_FALSE(instance.m_grid.is_Grid());
    }
    sGridInstance instance;
    std::string error;
    // The files of the last round are still in place, and their map is well formed. Each of these
    // two calls therefore lacks exactly one file, and the message must name that one.
    expect_Refused(import_MovingAI("missing.map", path("m.scen"), -1, 0, instance, &error), error,
                   "cannot open map file 'missing.map'");
    expect_Refused(import_MovingAI(path("m.map"), "missing.scen", -1, 0, instance, &error), error,
                   "cannot open scenario file 'missing.scen'");
}

} // namespace
