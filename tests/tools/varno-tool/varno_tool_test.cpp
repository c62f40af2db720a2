// End-to-end tests of varno-tool: each test runs the program in a scratch directory of its own
// and looks at its exit status, its two output streams and the files it leaves.

#include "tests/support/files.h"
#include "tests/support/optimum.h"
#include "tests/support/scratch.h"
#include "tests/support/small_filesystem.h"
#include "tests/support/text.h"
#include "varno/core/arrangement.h"
#include "varno/core/graph.h"
#include "varno/core/solution.h"
#include "varno/search/registry.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace sVarno;

namespace
{

struct ToolRun
{
    int status;
    std::string out;
    std::string err;
};

using sTestSupport::file_Exists;
using sTestSupport::list_Directory;
using sTestSupport::read_File;
using sTestSupport::write_File;

int count_Of(const std::string &text, const std::string &part)
{
    int count = 0;
    for (std::string::size_type at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

const std::string DATA = VARNO_TOOL_TEST_DATA;

// A path graph 0-1-2-3 with two robots: 1 from 0 to 2, 2 from 3 to 3 (stays).
const std::string PATH_INSTANCE = "V =\n"
                                  "(0:-1)[1:0:-1]\n"
                                  "(1:-1)[0:0:-1]\n"
                                  "(2:-1)[0:1:-1]\n"
                                  "(3:-1)[2:2:-1]\n"
                                  "E =\n"
                                  "{1,0} (-1)\n"
                                  "{2,1} (-1)\n"
                                  "{3,2} (-1)\n";

using sTestSupport::solution_Text;

class VarnoTool : public ::testing::Test
{
protected:
    VarnoTool() : m_scratch("varno-tool-test"), m_dir(m_scratch.path()) {}
    void SetUp() override { ASSERT_TRUE(m_scratch.is_Ready()); }

    std::string path(const std::string &name) const { return m_dir + "/" + name; }

    // Runs the tool in the scratch directory.
    // address_space: a bound in bytes on the program's memory (0: none).
    ToolRun run(const std::vector<std::string> &arguments, const std::string &tmpdir = "",
                rlim_t address_space = 0) const
    {
        std::vector<std::string> all(1, VARNO_TOOL_PATH);
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::string out_path = m_dir + "/.stdout", err_path = m_dir + "/.stderr";
        pid_t child = fork();
        if (child == 0)
        {
            if (chdir(m_dir.c_str()) != 0)
                _exit(127);
            if (!tmpdir.empty())
                setenv("TMPDIR", tmpdir.c_str(), 1);
            if (address_space != 0)
            {
                struct rlimit bound = {address_space, address_space};
                setrlimit(RLIMIT_AS, &bound);
            }
            int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(err, 2);
            std::vector<char *> argv;
            for (const std::string &a : all)
                argv.push_back(const_cast<char *>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ToolRun result;
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        result.out = read_File(out_path);
        result.err = read_File(err_path);
        unlink(out_path.c_str());
        unlink(err_path.c_str());
        return result;
    }

    // Succeeds, or shows what the program said.
    ToolRun run_OK(const std::vector<std::string> &arguments, const std::string &tmpdir = "") const
    {
        ToolRun result = run(arguments, tmpdir);
        EXPECT_EQ(result.status, 0) << result.err << result.out;
        EXPECT_EQ(result.err, "");
        return result;
    }

    // Fails with one line on standard error that holds the expected words.
    void expect_Error(const std::vector<std::string> &arguments, const std::string &words, int status = 1) const
    {
        ToolRun result = run(arguments);
        EXPECT_EQ(result.status, status) << result.out;
        EXPECT_EQ(count_Of(result.err, "\n"), 1) << result.err;
        EXPECT_NE(result.err.find(words), std::string::npos) << result.err;
        EXPECT_EQ(result.err.compare(0, 12, "varno-tool: "), 0) << result.err;
    }

    // The scratch directory holds exactly these names (no temporary files left).
    void expect_Files(const std::set<std::string> &names) const
    {
        std::vector<std::string> present = list_Directory(m_dir);
        EXPECT_EQ(std::set<std::string>(present.begin(), present.end()), names);
    }

    void write_Small_Instance(const std::string &name = "small.inst", int agents = 5) const
    {
        run_OK({"import", DATA + "/small.map", DATA + "/small.scen", "--agents", std::to_string(agents), "-o", name});
    }

    sTestSupport::ScratchDirectory m_scratch;
    std::string m_dir;
};

/*----------------------------------------------------------------------------*/
// import

TEST_F(VarnoTool, ImportWritesTheGridInstanceExactly)
{
    write_File(path("tiny.map"), "type octile\nheight 2\nwidth 3\nmap\n.@.\n...\n");
    write_File(path("tiny.scen"), "version 1\n0\ttiny.map\t3\t2\t0\t0\t2\t0\t4\n0\ttiny.map\t3\t2\t2\t1\t0\t1\t2\n");
    ToolRun result = run_OK({"import", "tiny.map", "tiny.scen", "-o", "tiny.inst"});
    EXPECT_NE(result.out.find("vertices: 5\nedges: 4\nrobots: 2\n"), std::string::npos) << result.out;
    EXPECT_EQ(read_File(path("tiny.inst")),
              "# varno-tool instance: 5 vertices, 4 edges, 2 robots\n"
              "# grid 3x2\n"
              "# imported from map tiny.map and scenario tiny.scen, 2 agents from entry 0\n"
              "V =\n"
              "(0:0)[1:0:-1]\n"
              "(1:2)[0:1:-1]\n"
              "(2:3)[0:2:-1]\n"
              "(3:4)[0:0:-1]\n"
              "(4:5)[2:0:-1]\n"
              "E =\n"
              "{2,0} (-1)\n"
              "{4,1} (-1)\n"
              "{3,2} (-1)\n"
              "{4,3} (-1)\n");

    // The library's own readers take the file as it is: geometry lines and cell numbers are
    // skipped, the two columns are the two arrangements.
    sUndirectedGraph graph;
    sRobotArrangement initial, goal;
    ASSERT_EQ(graph.from_File_multirobot(path("tiny.inst")), 0);
    ASSERT_EQ(initial.from_File_multirobot(path("tiny.inst"), 0), 0);
    ASSERT_EQ(goal.from_File_multirobot(path("tiny.inst"), 1), 0);
    EXPECT_EQ(graph.get_VertexCount(), 5);
    EXPECT_EQ(graph.get_EdgeCount(), 4);
    EXPECT_TRUE(graph.is_Adjacent(1, 4));
    EXPECT_EQ(initial.get_RobotLocation(1), 0);
    EXPECT_EQ(initial.get_RobotLocation(2), 4);
    EXPECT_EQ(goal.get_RobotLocation(1), 1);
    EXPECT_EQ(goal.get_RobotLocation(2), 2);
}

TEST_F(VarnoTool, ImportTakesAgentsFromTheFirstEntryOn)
{
    run_OK({"import", DATA + "/small.map", DATA + "/small.scen", "--first", "1", "--agents", "3", "-o", "a.inst"});
    sRobotArrangement initial, goal;
    ASSERT_EQ(initial.from_File_multirobot(path("a.inst"), 0), 0);
    ASSERT_EQ(goal.from_File_multirobot(path("a.inst"), 1), 0);
    ASSERT_EQ(initial.get_RobotCount(), 3);
    // Entry 1 starts at (6, 0): the seventh passable cell, vertex 6; its goal (0, 4) is the
    // first cell of the last row, vertex 22 (7 + 4 + 6 + 5 passable cells before it).
    EXPECT_EQ(initial.get_RobotLocation(1), 6);
    EXPECT_EQ(goal.get_RobotLocation(1), 22);

    ToolRun all = run_OK({"import", DATA + "/small.map", DATA + "/small.scen", "-o", "b.inst"});
    EXPECT_NE(all.out.find("robots: 5\n"), std::string::npos) << all.out;
}

/*----------------------------------------------------------------------------*/
// generate

// Reads an instance through the library and checks what generate promises.
void check_Generated(const std::string &file, int width, int height, int obstacles, int robots)
{
    std::string text = read_File(file);
    ASSERT_NE(text.find("# grid " + std::to_string(width) + "x" + std::to_string(height) + "\n"), std::string::npos);
    sUndirectedGraph graph;
    sRobotArrangement initial, goal;
    ASSERT_EQ(graph.from_File_multirobot(file), 0);
    ASSERT_EQ(initial.from_File_multirobot(file, 0), 0);
    ASSERT_EQ(goal.from_File_multirobot(file, 1), 0);
    EXPECT_EQ(graph.get_VertexCount(), width * height - obstacles);
    ASSERT_EQ(initial.get_RobotCount(), robots);
    ASSERT_EQ(goal.get_RobotCount(), robots);
    std::set<int> starts, goals;
    std::vector<int> distance;
    if (robots > 0)
        graph.calc_SingleSourceShortestPaths(initial.get_RobotLocation(1), distance);
    for (int robot = 1; robot <= robots; ++robot)
    {
        starts.insert(initial.get_RobotLocation(robot));
        goals.insert(goal.get_RobotLocation(robot));
        // One component: every start and goal is reachable from robot 1's start.
        EXPECT_GE(distance[initial.get_RobotLocation(robot)], 0);
        EXPECT_GE(distance[goal.get_RobotLocation(robot)], 0);
    }
    EXPECT_EQ(int(starts.size()), robots);
    EXPECT_EQ(int(goals.size()), robots);
}

TEST_F(VarnoTool, GenerateKeepsItsPromisesOverManySeeds)
{
    for (int seed = 1; seed <= 12; ++seed)
    {
        SCOPED_TRACE(seed);
        int width = 3 + seed % 5, height = 2 + seed % 4, robots = 1 + seed % 4;
        // 20 % of the cells, rounded to the nearest whole cell.
        int obstacles = int(width * height * 0.2 + 0.5);
        run_OK({"generate", "--grid", std::to_string(width) + "x" + std::to_string(height), "--obstacles", "20",
                "--robots", std::to_string(robots), "--seed", std::to_string(seed), "-o", "g.inst"});
        check_Generated(path("g.inst"), width, height, obstacles, robots);
    }
}

TEST_F(VarnoTool, GenerateIsReproducibleBySeed)
{
    run_OK({"generate", "--grid", "12x12", "--obstacles", "10", "--robots", "16", "--seed", "5", "-o", "a.inst"});
    run_OK({"generate", "--grid", "12x12", "--obstacles", "10", "--robots", "16", "--seed", "5", "-o", "b.inst"});
    run_OK({"generate", "--grid", "12x12", "--obstacles", "10", "--robots", "16", "--seed", "6", "-o", "c.inst"});
    EXPECT_EQ(read_File(path("a.inst")), read_File(path("b.inst")));
    EXPECT_NE(read_File(path("a.inst")), read_File(path("c.inst")));
    check_Generated(path("a.inst"), 12, 12, 14, 16);

    // Without a seed the one drawn is printed and recorded, so the instance can be made again.
    ToolRun drawn = run_OK({"generate", "--grid", "4x4", "--robots", "3", "-o", "d.inst"});
    std::string::size_type at = drawn.out.find("seed: ");
    ASSERT_NE(at, std::string::npos);
    std::string seed = drawn.out.substr(at + 6, drawn.out.find('\n', at) - at - 6);
    run_OK({"generate", "--grid", "4x4", "--robots", "3", "--seed", seed, "-o", "e.inst"});
    EXPECT_EQ(read_File(path("d.inst")), read_File(path("e.inst")));
}

TEST_F(VarnoTool, GenerateRejectsBadOptions)
{
    expect_Error({"generate", "--grid", "12by12", "--robots", "3", "-o", "g.inst"}, "--grid: expected WxH");
    expect_Error({"generate", "--grid", "0x5", "--robots", "3", "-o", "g.inst"}, "--grid: expected WxH");
    expect_Error({"generate", "--grid", "99999999999x5", "--robots", "3", "-o", "g.inst"}, "--grid: expected WxH");
    expect_Error({"generate", "--grid", "5x5x5", "--robots", "3", "-o", "g.inst"}, "--grid: expected WxH");
    expect_Error({"generate", "--grid", "50000x50000", "--robots", "3", "-o", "g.inst"}, "not a usable size");
    expect_Error({"generate", "--grid", "3x3", "--robots", "10", "-o", "g.inst"}, "fewer than 10 robots");
    expect_Error({"generate", "--grid", "3x3", "--obstacles", "100", "--robots", "1", "-o", "g.inst"}, "--obstacles");
    expect_Error({"generate", "--grid", "3x3", "--obstacles", "99", "--robots", "0", "-o", "g.inst"},
                 "every cell of the grid is blocked");
    expect_Error({"generate", "--grid", "3x3", "--robots", "-2", "-o", "g.inst"}, "--robots");
    expect_Error({"generate", "--grid", "3x3", "--robots", "many", "-o", "g.inst"}, "--robots");
    expect_Error({"generate", "--grid", "3x3", "--robots", "1", "-o", "no-such-dir/g.inst"},
                 "cannot create output file");
    expect_Files({});
}

/*----------------------------------------------------------------------------*/
// solve, verify, analyze

TEST_F(VarnoTool, EverySolverPlansASmallInstance)
{
    run_OK({"generate", "--grid", "3x3", "--robots", "2", "--seed", "3", "-o", "s.inst"});
    // Every solver of the library's catalog, by the name scripts use.
    std::vector<std::string> solvers = list_SearchSolvers();
    EXPECT_NE(std::find(solvers.begin(), solvers.end(), "push-rotate"), solvers.end());
    for (const std::string &solver : solvers)
    {
        SCOPED_TRACE(solver);
        ToolRun result = run_OK({"solve", "s.inst", "--solver", solver, "--time-limit", "20", "-o", "s.sol"});
        EXPECT_NE(result.out.find("makespan: "), std::string::npos);
        EXPECT_NE(result.out.find("Multirobot solution analysis: ("), std::string::npos);
        EXPECT_NE(result.out.find("solve: plan found"), std::string::npos);
        ToolRun check = run_OK({"verify", "s.inst", "s.sol"});
        EXPECT_EQ(check.out.find("valid"), 0u);
    }
    // The search solvers move one robot per step: as many steps as moves.
    run_OK({"solve", "s.inst", "--solver", "astar", "--heuristic", "trivial", "-o", "a.sol"});
    sMultirobotSolution solution;
    ASSERT_EQ(solution.from_File_multirobot(path("a.sol")), 0);
    EXPECT_EQ(solution.get_StepCount(), solution.get_MoveCount());
}

// A robot that starts on its goal stays there: the cooperative and SAT plans once stepped it
// aside and back (4 moves where 2 do).
TEST_F(VarnoTool, NoSolverSendsARobotOffItsGoalForNothing)
{
    write_File(path("open.map"), "type octile\nheight 3\nwidth 3\nmap\n...\n...\n...\n");
    write_File(path("open.scen"), "version 1\n0\topen.map\t3\t3\t0\t0\t0\t0\t0\n0\topen.map\t3\t3\t1\t1\t2\t2\t2\n");
    run_OK({"import", "open.map", "open.scen", "-o", "open.inst"});
    for (const char *solver : {"whca", "hca", "astar", "push-rotate", "lacam", "sat"})
    {
        SCOPED_TRACE(solver);
        ToolRun result = run_OK({"solve", "open.inst", "--solver", solver, "--time-limit", "20", "-o", "open.sol"});
        EXPECT_NE(result.out.find("moves: 2\n"), std::string::npos) << result.out;
    }
}

// --rule standard: the solvers that have the rule plan under it, and verify agrees; the others
// say that they keep the strict rule only.
TEST_F(VarnoTool, SolveUnderTheStandardRule)
{
    write_Small_Instance("small.inst", 5);
    ToolRun solved = run_OK({"solve", "small.inst", "--solver", "lacam", "--rule", "standard", "--time-limit", "5",
                             "-o", "s.sol", "--json", "s.json"});
    EXPECT_NE(solved.out.find("rule: standard\n"), std::string::npos) << solved.out;
    EXPECT_NE(read_File(path("s.json")).find("\"rule\": \"standard\""), std::string::npos);
    run_OK({"verify", "small.inst", "s.sol", "--rule", "standard"});
    expect_Error(
        {"solve", "small.inst", "--solver", "hca", "--rule", "standard", "-o", "h.sol"},
        "--rule standard: the hca solver plans under the strict rule only (under both: push-rotate, lacam, sat)");
    expect_Error({"solve", "small.inst", "--rule", "sideways", "-o", "h.sol"}, "--rule");
    ToolRun compressed = run_OK({"compress", "small.inst", "s.sol", "--rule", "standard", "--method", "improve",
                                 "--timeout", "20", "-o", "c.sol"});
    EXPECT_NE(compressed.out.find("rule: standard\n"), std::string::npos) << compressed.out;
    run_OK({"verify", "small.inst", "c.sol", "--rule", "standard"});
    expect_Error({"compress", "small.inst", "s.sol", "--rule", "standard", "--sat-backend", "program", "-o", "c.sol"},
                 "--rule standard: every method (shorten, prime-shorten, optimize, prime-optimize, compress, deflate, "
                 "improve) asks the compact encoding in process: use --sat-backend cadical, without --sat-solver "
                 "(library code -6045)");
}

TEST_F(VarnoTool, SolveRejectsUnreachableGoalsAndBadOptions)
{
    // Two components {0, 1} and {2, 3}; robot 1 must cross.
    write_File(path("split.inst"),
               "V =\n(0:-1)[1:0:-1]\n(1:-1)[0:0:-1]\n(2:-1)[0:1:-1]\n(3:-1)[0:0:-1]\n"
               "E =\n{1,0} (-1)\n{3,2} (-1)\n");
    write_File(path("old.sol"), "kept");
    expect_Error({"solve", "split.inst", "-o", "old.sol"}, "robot 1 cannot reach its goal");
    expect_Error({"solve", "split.inst", "--solver", "hca", "-o", "old.sol"}, "robot 1 cannot reach its goal");
    write_File(path("path.inst"), PATH_INSTANCE);
    expect_Error({"solve", "path.inst", "--solver", "dijkstra", "-o", "old.sol"}, "--solver: dijkstra not in");
    expect_Error({"solve", "path.inst", "--heuristic", "magic", "-o", "old.sol"}, "--heuristic: magic not in");
    expect_Error({"solve", "path.inst", "--solver", "whca", "--window", "0", "-o", "old.sol"},
                 "--window must be 1 or more");
    expect_Error({"solve", "path.inst", "--solver", "whca", "--window", "two", "-o", "old.sol"}, "--window");
    expect_Error({"solve", "path.inst", "--solver", "id", "--limit", "0", "-o", "old.sol"},
                 "found no plan within the limit 0", 3);
    expect_Error({"solve", "missing.inst", "-o", "old.sol"}, "cannot open instance file 'missing.inst'");
    expect_Error({"solve", "path.inst"}, "--output is required");
    // Whole or nothing: the old file is untouched and no temporary file is left.
    EXPECT_EQ(read_File(path("old.sol")), "kept");
    expect_Files({"split.inst", "path.inst", "old.sol"});
}

TEST_F(VarnoTool, SearchesStopAtTheStateCap)
{
    // Uncapped, A* on ten robots of a 32x32 map filled gigabytes within seconds; the cap ends
    // the search with "no plan" and no file, whatever solver stores states.
    run_OK({"generate", "--grid", "3x3", "--robots", "3", "--seed", "3", "-o", "small.inst"});
    write_File(path("old.sol"), "kept");
    for (const char *solver : {"astar", "lacam"})
    {
        SCOPED_TRACE(solver);
        if (std::string(solver) == "astar")
            expect_Error({"solve", "small.inst", "--solver", solver, "--max-states", "1", "-o", "old.sol"},
                         "no plan within the cap of 1 search states (--max-states", 3);
        else
        {
            // The cap ends LaCAM's configuration searches; push and rotate, which stores no
            // states, still gives the plan.
            run_OK({"solve", "small.inst", "--solver", solver, "--max-states", "1", "-o", "lacam.sol"});
            run_OK({"verify", "small.inst", "lacam.sol"});
        }
        // A cap that leaves room changes nothing.
        run_OK({"solve", "small.inst", "--solver", solver, "--max-states", "1000000", "-o", "capped.sol"});
        run_OK({"verify", "small.inst", "capped.sol"});
    }
    // The depth-first searches hold little and count what they visit: no cap unless asked, so
    // their bound is the time limit.
    run_OK({"generate", "--grid", "6x6", "--robots", "6", "--seed", "4", "-o", "six.inst"});
    expect_Error({"solve", "six.inst", "--solver", "id", "--time-limit", "1", "-o", "old.sol"},
                 "no plan within the time limit of 1 s", 3);
    expect_Error({"solve", "six.inst", "--solver", "id", "--max-states", "1000", "-o", "old.sol"},
                 "no plan within the cap of 1000 search states", 3);
    expect_Error({"solve", "small.inst", "--max-states", "-1", "-o", "old.sol"},
                 "--max-states must be 0 (no cap) or more");
    EXPECT_EQ(read_File(path("old.sol")), "kept");

    // The default cap follows ulimit -v: under 1 GB, A* on sixty robots used to end "out of
    // memory" (status 1) instead of reaching its cap. (A sanitizer's shadow memory does not fit
    // under such a bound.)
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    run_OK({"generate", "--grid", "32x32", "--robots", "60", "--seed", "1", "-o", "many.inst"});
    ToolRun bounded = run({"solve", "many.inst", "--solver", "astar", "--time-limit", "60", "-o", "old.sol"}, "",
                          rlim_t(1) << 30);
    EXPECT_EQ(bounded.status, 3) << bounded.err;
    EXPECT_NE(bounded.err.find("no plan within the cap of"), std::string::npos) << bounded.err;
    EXPECT_EQ(read_File(path("old.sol")), "kept");
#endif
}

TEST_F(VarnoTool, VerifyNamesTheFirstFaultyStepAndMove)
{
    write_File(path("path.inst"), PATH_INSTANCE);
    struct Case
    {
        std::vector<std::vector<int>> moves;
        std::string words;
    } cases[] = {
        {{{1, 0, 1, 0}, {1, 1, 3, 1}}, "step 1, move 1: robot 1 1 -> 3: the vertices are not adjacent"},
        {{{1, 0, 1, 0}, {1, 0, 1, 1}}, "step 1, move 1: robot 1 0 -> 1: the robot stands on vertex 1"},
        {{{2, 3, 2, 0}, {1, 0, 1, 1}, {1, 1, 2, 2}}, "step 2, move 1: robot 1 1 -> 2: vertex 2 is occupied by robot 2"},
        // A step is parallel: no robot follows another into the vertex it leaves in the same
        // step, two robots never enter one vertex, a robot moves once.
        {{{1, 0, 1, 0}, {2, 3, 2, 1}, {1, 1, 0, 2}, {2, 2, 1, 2}},
         "step 2, move 2: robot 2 2 -> 1: vertex 1 is not empty at the start of the step"},
        {{{1, 0, 1, 0}, {1, 1, 2, 1}, {2, 3, 2, 1}}, "step 1, move 2: robot 2 3 -> 2: robot 1 already enters vertex 2"},
        {{{1, 0, 1, 0}, {1, 1, 2, 0}}, "step 0, move 2: robot 1 1 -> 2: the robot already moved in this step"},
        {{{3, 0, 1, 0}}, "step 0, move 1: there is no robot 3"},
        {{{1, 0, 9, 0}}, "vertex 9 is not in the graph"},
        {{{1, 0, 1, 0}}, "after the last step robot 1 stands on vertex 1, its goal is vertex 2"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.words);
        write_File(path("plan.sol"), solution_Text(c.moves));
        expect_Error({"verify", "path.inst", "plan.sol"}, c.words, 2);
        // The same plan is refused by the commands that need a plan.
        expect_Error({"analyze", "path.inst", "plan.sol"}, c.words);
        expect_Error({"render", "path.inst", "plan.sol", "-o", "p.svg"}, c.words);
    }
    // Robots move together when each enters a vertex empty at the start of the step.
    write_File(path("plan.sol"), solution_Text({{1, 0, 1, 0}, {2, 3, 2, 0}, {2, 2, 3, 1}, {1, 1, 2, 2}}));
    ToolRun valid = run_OK({"verify", "path.inst", "plan.sol"});
    EXPECT_NE(valid.out.find("makespan: 3\nmoves: 4\n"), std::string::npos) << valid.out;

    write_File(path("bad.sol"), "no section here\n");
    expect_Error({"verify", "path.inst", "bad.sol"}, "no \"Fine solution\" section");
    write_File(path("bad.sol"), "Fine solution\nLength:2\n1 # 0 ---> 1 (0)\n");
    expect_Error({"verify", "path.inst", "bad.sol"}, "does not read as");
    expect_Error({"verify", "path.inst", "missing.sol"}, "cannot open solution file 'missing.sol'");
    expect_Files({"path.inst", "plan.sol", "bad.sol"});
}

TEST_F(VarnoTool, AnalyzePrintsTheFigures)
{
    write_File(path("path.inst"), PATH_INSTANCE);
    write_File(path("plan.sol"), solution_Text({{1, 0, 1, 0}, {1, 1, 2, 1}}));
    ToolRun result = run_OK({"analyze", "path.inst", "plan.sol"});
    EXPECT_EQ(result.out.substr(0, 21), "makespan: 2\nmoves: 2\n");
    EXPECT_NE(result.out.find("Multirobot solution analysis: (\n"
                              "    total makespan           = 2\n"
                              "    total distance           = 2\n"
                              "    total trajectory         = 2\n"
                              "    average parallelism      = 1.000\n"
                              "    average distance         = 1.000\n"
                              "    average trajectory       = 1.000\n"),
              std::string::npos)
        << result.out;
}

/*----------------------------------------------------------------------------*/
// cnf, pddl

TEST_F(VarnoTool, CnfWritesEveryEncodingWithTheCountsItPrints)
{
    // Puzzle instances keep one vertex empty; this one has four vertices and three robots.
    write_File(path("p.inst"),
               "V =\n(0:-1)[1:2:-1]\n(1:-1)[2:1:-1]\n(2:-1)[3:3:-1]\n(3:-1)[0:0:-1]\n"
               "E =\n{1,0} (-1)\n{2,1} (-1)\n{3,2} (-1)\n{3,0} (-1)\n");
    const char *encodings[] = {
        "inverse", "advanced", "differential", "bijection", "heuristic-differential", "heuristic-bijection", "puzzle"};
    for (const char *encoding : encodings)
    {
        SCOPED_TRACE(encoding);
        ToolRun result = run_OK({"cnf", "p.inst", "--encoding", encoding, "--layers", "3", "-o", "p.cnf"});
        std::string text = read_File(path("p.cnf"));
        std::istringstream lines(text);
        std::string line;
        long long variables = -1, clauses = -1, clause_lines = 0;
        bool header = false;
        while (std::getline(lines, line))
        {
            if (line.compare(0, 6, "p cnf ") == 0)
            {
                header = sscanf(line.c_str(), "p cnf %lld %lld", &variables, &clauses) == 2;
                continue;
            }
            if (!line.empty() && line[0] != 'c')
                clause_lines += count_Of(" " + line, " 0");
        }
        ASSERT_TRUE(header);
        EXPECT_EQ(clause_lines, clauses);
        EXPECT_NE(result.out.find("layers: 3\nmakespan: 2\nvariables: " + std::to_string(variables)
                                  + "\nclauses: " + std::to_string(clauses) + "\n"),
                  std::string::npos)
            << result.out;
    }
    ToolRun named = run_OK({"cnf", "p.inst", "--encoding", "inverse", "--layers", "2", "--names", "-o", "n.cnf"});
    EXPECT_GT(read_File(path("n.cnf")).size(), 0u);
    expect_Error({"cnf", "p.inst", "--encoding", "sideways", "--layers", "2", "-o", "x.cnf"},
                 "--encoding: sideways not in");
    expect_Error({"cnf", "p.inst", "--encoding", "inverse", "--layers", "0", "-o", "x.cnf"},
                 "--layers must be 1 or more");
    expect_Error({"cnf", "p.inst", "--layers", "2", "-o", "x.cnf"}, "--encoding is required");
    expect_Files({"p.inst", "p.cnf", "n.cnf"});
}

TEST_F(VarnoTool, PddlWritesDomainAndProblem)
{
    write_File(path("path.inst"), PATH_INSTANCE);
    ToolRun result = run_OK({"pddl", "path.inst", "-o", "out"});
    EXPECT_EQ(read_File(path("out/domain.pddl")).substr(0, 27), "(define (domain multirobot)");
    std::string problem = read_File(path("out/problem.pddl"));
    EXPECT_NE(problem.find("(robot_location r1 v0)"), std::string::npos);
    EXPECT_NE(problem.find("(robot_location r1 v2)"), std::string::npos);
    EXPECT_EQ(count_Of(problem, "(adjacent "), 6);
    EXPECT_EQ(list_Directory(path("out")), (std::vector<std::string>{"domain.pddl", "problem.pddl"}));
    EXPECT_NE(result.out.find("objects: 6\n"), std::string::npos);

    write_File(path("file"), "x");
    expect_Error({"pddl", "path.inst", "-o", "file"}, "'file' is not a directory");
    expect_Error({"pddl", "path.inst", "-o", "a/b/c"}, "cannot create directory 'a/b/c'");
}

/*----------------------------------------------------------------------------*/
// render

// Checks the SVG: it parses, holds one group per robot with at most one animation (a robot
// that never moves has none) of as many key times as values, from 0 to 1, and one counter text
// per time point.
void check_Svg(const std::string &file, int robots, int steps)
{
    TiXmlDocument document(file.c_str());
    ASSERT_TRUE(document.LoadFile()) << document.ErrorDesc();
    TiXmlElement *svg = document.RootElement();
    ASSERT_NE(svg, nullptr);
    EXPECT_STREQ(svg->Value(), "svg");
    int groups = 0, texts = 0;
    std::vector<TiXmlElement *> stack(1, svg);
    while (!stack.empty())
    {
        TiXmlElement *element = stack.back();
        stack.pop_back();
        const char *id = element->Attribute("id");
        if (id != nullptr && std::string(id).compare(0, 6, "robot-") == 0)
        {
            ++groups;
            int animations = 0;
            for (TiXmlElement *child = element->FirstChildElement(); child; child = child->NextSiblingElement())
                if (std::string(child->Value()) == "animateTransform")
                {
                    ++animations;
                    // At most the time points and the final one held for a step.
                    const std::string times = child->Attribute("keyTimes");
                    EXPECT_EQ(count_Of(child->Attribute("values"), ";"), count_Of(times, ";"));
                    EXPECT_LE(count_Of(times, ";"), steps + 1);
                    EXPECT_EQ(times.substr(0, 2), "0;");
                    EXPECT_EQ(times.substr(times.size() - 2), ";1");
                }
            EXPECT_LE(animations, 1) << id;
        }
        if (id != nullptr && std::string(id) == "goals")
        {
            int goals = 0;
            for (TiXmlElement *child = element->FirstChildElement(); child; child = child->NextSiblingElement())
                ++goals;
            EXPECT_EQ(goals, robots);
        }
        if (id != nullptr && std::string(id) == "counter")
            for (TiXmlElement *child = element->FirstChildElement("text"); child;
                 child = child->NextSiblingElement("text"))
                ++texts;
        for (TiXmlElement *child = element->FirstChildElement(); child; child = child->NextSiblingElement())
            stack.push_back(child);
    }
    EXPECT_EQ(groups, robots);
    EXPECT_EQ(texts, steps + 1);
}

TEST_F(VarnoTool, RenderAnimatesOneElementPerRobot)
{
    write_Small_Instance();
    run_OK({"solve", "small.inst", "-o", "small.sol"});
    sMultirobotSolution solution;
    ASSERT_EQ(solution.from_File_multirobot(path("small.sol")), 0);
    ToolRun result = run_OK({"render", "small.inst", "small.sol", "-o", "plan.svg"});
    EXPECT_NE(result.out.find("render: grid layout"), std::string::npos);
    check_Svg(path("plan.svg"), 5, solution.get_StepCount());
    // Blocked cells are drawn, a row's neighbouring ones as one run: the map's 6 make 5.
    EXPECT_EQ(count_Of(read_File(path("plan.svg")), "height=\"32.0\"/>"), 5);

    // A graph without geometry gets the circular layout with its edges drawn.
    write_File(path("path.inst"), PATH_INSTANCE);
    write_File(path("path.sol"), solution_Text({{1, 0, 1, 0}, {1, 1, 2, 1}}));
    ToolRun circular = run_OK({"render", "path.inst", "path.sol", "-o", "path.svg"});
    EXPECT_NE(circular.out.find("render: circular layout"), std::string::npos);
    check_Svg(path("path.svg"), 2, 2);
    EXPECT_EQ(count_Of(read_File(path("path.svg")), "<line "), 3);

    // An empty plan of an instance already at its goal.
    write_File(path("still.inst"), "V =\n(0:-1)[1:1:-1]\n(1:-1)[0:0:-1]\nE =\n{1,0} (-1)\n");
    write_File(path("still.sol"), solution_Text({}));
    run_OK({"render", "still.inst", "still.sol", "-o", "still.svg"});
    check_Svg(path("still.svg"), 1, 0);
}

/*----------------------------------------------------------------------------*/
// compress (through minisat on PATH)

// A path 0-1-2-3-4-5: robot 1 from 0 to 2, robot 2 from 3 to 5; both can move at once.
const std::string LINE_INSTANCE = "V =\n(0:-1)[1:0:-1]\n(1:-1)[0:0:-1]\n(2:-1)[0:1:-1]\n(3:-1)[2:0:-1]\n"
                                  "(4:-1)[0:0:-1]\n(5:-1)[0:2:-1]\n"
                                  "E =\n{1,0} (-1)\n{2,1} (-1)\n{3,2} (-1)\n{4,3} (-1)\n{5,4} (-1)\n";
// The same plan one move per step, as the search solvers give it.
const std::vector<std::vector<int>> LINE_PLAN = {{1, 0, 1, 0}, {1, 1, 2, 1}, {2, 3, 4, 2}, {2, 4, 5, 3}};

TEST_F(VarnoTool, CompressShortensASequentialPlanWithEveryMethod)
{
    write_File(path("line.inst"), LINE_INSTANCE);
    write_File(path("line.sol"), solution_Text(LINE_PLAN));
    mkdir(path("tmp").c_str(), 0700);
    const char *methods[] = {"shorten", "prime-shorten", "optimize", "prime-optimize", "compress", "deflate"};
    for (const char *method : methods)
        for (const char *threads : {"1", "2"})
        {
            SCOPED_TRACE(std::string(method) + " on " + threads);
            const bool verbose = std::string(method) == "shorten";
            std::vector<std::string> arguments = {"compress", "line.inst", "line.sol", "--method",
                                                  method,     "--threads", threads,    "--max-makespan",
                                                  "3",        "-o",        "short.sol"};
            if (verbose)
                arguments.insert(arguments.begin(), "--verbose");
            ToolRun result = run_OK(arguments, path("tmp"));
            EXPECT_NE(result.out.find("makespan: 4 -> 2\nmoves: 4 -> 4\n"), std::string::npos) << result.out;
            EXPECT_NE(result.out.find("Multirobot solution analysis: ("), std::string::npos);
            // The library's progress lines only when asked for, and one summary line per phase.
            EXPECT_EQ(result.out.find("Makespan lower:upper ") != std::string::npos, verbose) << result.out;
            EXPECT_NE(result.out.find("compress: finished in "), std::string::npos);
            EXPECT_NE(result.out.find("\nphase "), std::string::npos);
            run_OK({"verify", "line.inst", "short.sol"});
            // The library's files stayed in the private directory, which is gone.
            expect_Files({"line.inst", "line.sol", "short.sol", "tmp"});
            EXPECT_TRUE(list_Directory(path("tmp")).empty());
        }
    for (const char *encoding : {"inverse", "advanced", "differential", "bijection", "heuristic-bijection"})
    {
        SCOPED_TRACE(encoding);
        ToolRun result = run_OK({"-q", "compress", "line.inst", "line.sol", "--encoding", encoding, "-o", "e.sol"});
        EXPECT_EQ(result.out.compare(0, 17, "makespan: 4 -> 2\n"), 0) << result.out;
    }
}

TEST_F(VarnoTool, ImprovePassShortensInEveryScopeWithinItsTime)
{
    write_File(path("line.inst"), LINE_INSTANCE);
    write_File(path("line.sol"), solution_Text(LINE_PLAN));
    for (const char *scope : {"local", "full"})
        for (const char *threads : {"1", "3"})
        {
            SCOPED_TRACE(std::string(scope) + " on " + threads);
            ToolRun result = run_OK({"compress", "line.inst", "line.sol", "--method", "improve", "--scope", scope,
                                     "--threads", threads, "--timeout", "1", "-o", "better.sol"});
            EXPECT_NE(result.out.find("makespan: 4 -> 2\n"), std::string::npos) << result.out;
            run_OK({"verify", "line.inst", "better.sol"});
        }
    ToolRun bad = run({"compress", "line.inst", "line.sol", "--scope", "everywhere", "-o", "x.sol"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_FALSE(file_Exists(path("x.sol")));
}

TEST_F(VarnoTool, SatSolverGivesTheProvedOptimum)
{
    // Small grids where the breadth-first search over parallel steps is cheap.
    for (int seed = 1; seed <= 6; ++seed)
    {
        SCOPED_TRACE(seed);
        run_OK({"generate", "--grid", "3x3", "--obstacles", "10", "--robots", std::to_string(2 + seed % 3), "--seed",
                std::to_string(seed), "-o", "s.inst"});
        sUndirectedGraph graph;
        sRobotArrangement start, goal;
        ASSERT_EQ(graph.from_File_multirobot(path("s.inst")), 0);
        ASSERT_EQ(start.from_File_multirobot(path("s.inst"), 0), 0);
        ASSERT_EQ(goal.from_File_multirobot(path("s.inst"), 1), 0);
        int optimum = sTestSupport::calc_OptimalMakespan(start, goal, graph, sTestSupport::PARALLEL_STEPS);
        for (const char *backend : {"cadical", "program"})
        {
            SCOPED_TRACE(backend);
            ToolRun result = run({"solve", "s.inst", "--solver", "sat", "--sat-backend", backend, "-o", "s.sol"});
            if (optimum < 0)
            {
                EXPECT_EQ(result.status, 3) << result.err;
                continue;
            }
            ASSERT_EQ(result.status, 0) << result.err;
            EXPECT_NE(result.out.find("optimal: proved (makespan " + std::to_string(optimum)), std::string::npos)
                << result.out;
            EXPECT_NE(result.out.find("makespan: " + std::to_string(optimum) + "\n"), std::string::npos);
            run_OK({"verify", "s.inst", "s.sol"});
        }
    }
    run_OK({"generate", "--grid", "6x6", "--robots", "20", "--seed", "4", "-o", "big.inst"});
    // Out of time: the plan the bounds gave, not proved, or none at all.
    ToolRun limited = run({"solve", "big.inst", "--solver", "sat", "--time-limit", "0.001", "-o", "big.sol"});
    if (limited.status == 0)
    {
        EXPECT_NE(limited.out.find("optimal: not proved"), std::string::npos) << limited.out;
        run_OK({"verify", "big.inst", "big.sol"});
    }
    else
    {
        EXPECT_EQ(limited.status, 3) << limited.err;
        EXPECT_NE(limited.err.find("time limit"), std::string::npos) << limited.err;
        EXPECT_FALSE(file_Exists(path("big.sol")));
    }
}

// The SAT solver's own options: the rule, the objective, the compact encoding's combinations,
// and the compact formula through cnf.
TEST_F(VarnoTool, SatSolverRuleObjectiveAndCompactFormula)
{
    run_OK({"generate", "--grid", "4x4", "--obstacles", "10", "--robots", "6", "--seed", "2", "-o", "s.inst"});
    for (const char *rule : {"strict", "standard"})
    {
        SCOPED_TRACE(rule);
        ToolRun result = run({"solve", "s.inst", "--solver", "sat", "--rule", rule, "-o", "s.sol"});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.out.find("optimal: proved (makespan "), std::string::npos) << result.out;
        EXPECT_NE(result.out.find("sum of costs: proved optimal at that makespan"), std::string::npos) << result.out;
        ToolRun plain = run(
            {"solve", "s.inst", "--solver", "sat", "--rule", rule, "--objective", "makespan", "-o", "p.sol"});
        ASSERT_EQ(plain.status, 0) << plain.err;
        EXPECT_EQ(plain.out.find("sum of costs:"), std::string::npos) << plain.out;
    }
    struct Refused
    {
        std::vector<std::string> options;
        const char *message;
    } refused[] = {
        {{"--rule", "standard", "--encoding", "heuristic-differential"}, "--rule standard needs --encoding compact"},
        {{"--encoding", "compact", "--sat-backend", "program"}, "--encoding compact runs in process"},
        {{"--max-cnf-mb", "-1"}, "--max-cnf-mb must be 0"},
    };
    for (const Refused &r : refused)
    {
        std::vector<std::string> args = {"solve", "s.inst", "--solver", "sat", "-o", "r.sol"};
        args.insert(args.end(), r.options.begin(), r.options.end());
        ToolRun result = run(args);
        EXPECT_EQ(result.status, 1) << r.message;
        EXPECT_NE(result.err.find(r.message), std::string::npos) << result.err;
        EXPECT_FALSE(file_Exists(path("r.sol")));
    }
    ToolRun tiny = run({"solve", "s.inst", "--solver", "sat", "--max-cnf-mb", "0", "-o", "t.sol"});
    EXPECT_EQ(tiny.status, 0) << tiny.err;

    ToolRun cnf = run({"cnf", "s.inst", "--encoding", "compact", "--layers", "6", "-o", "s.cnf"});
    ASSERT_EQ(cnf.status, 0) << cnf.err;
    std::string text = read_File(path("s.cnf"));
    EXPECT_EQ(text.rfind("p cnf ", 0), 0u);
    EXPECT_NE(cnf.out.find("clauses: " + std::to_string(std::count(text.begin(), text.end(), '\n') - 1)),
              std::string::npos)
        << cnf.out;
}

TEST_F(VarnoTool, ImportSolveCompressVerifyRoundTrip)
{
    write_Small_Instance("small.inst", 3);
    run_OK({"solve", "small.inst", "-o", "small.sol"});
    ToolRun result = run_OK({"compress", "small.inst", "small.sol", "--method", "deflate", "--threads", "2",
                             "--max-makespan", "3", "-o", "short.sol"});
    sMultirobotSolution before, after;
    ASSERT_EQ(before.from_File_multirobot(path("small.sol")), 0);
    ASSERT_EQ(after.from_File_multirobot(path("short.sol")), 0);
    EXPECT_LE(after.get_StepCount(), before.get_StepCount());
    EXPECT_NE(result.out.find("makespan: " + std::to_string(before.get_StepCount()) + " -> "
                              + std::to_string(after.get_StepCount()) + "\n"),
              std::string::npos);
    EXPECT_NE(result.out.find("phase deflation"), std::string::npos);
    run_OK({"verify", "small.inst", "short.sol"});
    run_OK({"render", "small.inst", "short.sol", "-o", "short.svg"});
    check_Svg(path("short.svg"), 3, after.get_StepCount());
}

// Without --sat-timeout a SAT call may take a quarter of --timeout, and a formula 256 MB: the tool's
// own defaults, said on the progress line; given values, -1 and 0 lift them.
TEST_F(VarnoTool, CompressBoundsEachQueryByDefault)
{
    write_File(path("line.inst"), LINE_INSTANCE);
    write_File(path("line.sol"), solution_Text(LINE_PLAN));
    const struct
    {
        std::vector<std::string> m_options;
        const char *m_bounds;
    } cases[] = {
        {{}, "15 CPU s per SAT call, 256 MB per formula"},
        {{"--timeout", "25"}, "6 CPU s per SAT call, 256 MB per formula"},
        {{"--timeout", "3"}, "1 CPU s per SAT call, 256 MB per formula"},
        {{"--sat-timeout", "7", "--max-cnf-mb", "64"}, "7 CPU s per SAT call, 64 MB per formula"},
        {{"--sat-timeout", "-1", "--max-cnf-mb", "0"}, "no limit per SAT call, no limit per formula"},
    };
    for (const auto &c : cases)
    {
        std::vector<std::string> arguments = {"compress", "line.inst", "line.sol", "-o", "out.sol"};
        arguments.insert(arguments.end(), c.m_options.begin(), c.m_options.end());
        ToolRun result = run_OK(arguments);
        EXPECT_NE(result.out.find(std::string("makespan cap 4, ") + c.m_bounds + "\n"), std::string::npos)
            << result.out;
        EXPECT_NE(result.out.find("makespan: 4 -> "), std::string::npos);
    }
    EXPECT_NE(run_OK({"compress", "--help"}).out.find("default: 25% of --timeout, at least 1 s"), std::string::npos);
}

TEST_F(VarnoTool, CompressRejectsBadSolversAndOptions)
{
    write_File(path("line.inst"), LINE_INSTANCE);
    write_File(path("line.sol"), solution_Text(LINE_PLAN));
    const std::vector<std::string> base = {"compress", "line.inst", "line.sol", "-o", "out.sol"};
    auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> arguments = base;
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return arguments;
    };
    expect_Error(with({"--sat-solver", "no-such-sat-solver"}), "SAT solver 'no-such-sat-solver' not found on PATH");
    expect_Error(with({"--sat-solver", "./nowhere/minisat"}), "is not an executable file");
    write_File(path("plain"), "#!/bin/sh\n");
    expect_Error(with({"--sat-solver", "./plain"}), "is not an executable file");
    // The path becomes the first word of a shell command: what the shell would read
    // differently is refused, not run.
    write_File(path("sat;touch hacked"), "#!/bin/sh\nexit 0\n");
    chmod(path("sat;touch hacked").c_str(), 0755);
    expect_Error(with({"--sat-solver", "./sat;touch hacked"}), "holds a character the shell would interpret");
    EXPECT_FALSE(file_Exists(path("hacked")));
    // A solver that writes no answer.
    write_File(path("mute"), "#!/bin/sh\nexit 0\n");
    chmod(path("mute").c_str(), 0755);
    expect_Error(with({"--sat-solver", "./mute"}), "wrote no answer file");
    // A solver that claims a model it did not find: the decoded plan is checked, not trusted.
    write_File(path("liar"), "#!/bin/sh\nfor last; do :; done\nprintf 'SAT\\n1 2 3 4 5 6 7 8 9 10 0\\n' > \"$last\"\n");
    chmod(path("liar").c_str(), 0755);
    // Whatever the library makes of it, what gets written is a plan.
    ToolRun lied = run(with({"--sat-solver", "./liar", "--method", "shorten"}));
    if (lied.status == 0)
    {
        run_OK({"verify", "line.inst", "out.sol"});
        unlink(path("out.sol").c_str());
    }
    else
        EXPECT_EQ(count_Of(lied.err, "\n"), 1) << lied.err;

    expect_Error(with({"--method", "squeeze"}), "--method: squeeze not in");
    expect_Error(with({"--encoding", "puzzle"}), "--encoding: puzzle not in");
    expect_Error(with({"--threads", "0"}), "--threads must be 1 or more");
    expect_Error(with({"--max-makespan", "0"}), "--max-makespan must be 1 or more");
    expect_Error(with({"--sat-timeout", "0"}), "--sat-timeout must be 1 or more");
    expect_Error(with({"--timeout", "-1"}), "--timeout must be 0 or more");
    write_File(path("bad.sol"), solution_Text({{1, 0, 2, 0}}));
    expect_Error({"compress", "line.inst", "bad.sol", "-o", "out.sol"},
                 "solution 'bad.sol' is not a plan of the instance: step 0, move 1");
    EXPECT_FALSE(file_Exists(path("out.sol")));
    expect_Files({"line.inst", "line.sol", "bad.sol", "plain", "sat;touch hacked", "mute", "liar"});
}

// Whether a process has ended (gone, or a zombie waiting for its parent).
bool has_Ended(int pid)
{
    for (int wait = 0; wait < 200; ++wait)
    {
        std::string state = read_File("/proc/" + std::to_string(pid) + "/stat");
        if (state.empty() || state.find(") Z") != std::string::npos)
            return true;
        usleep(10000);
    }
    return false;
}

TEST_F(VarnoTool, InterruptedCompressionLeavesNoWorkingDirectory)
{
    write_File(path("line.inst"), LINE_INSTANCE);
    write_File(path("line.sol"), solution_Text(LINE_PLAN));
    mkdir(path("tmp").c_str(), 0700);
    // A solver that says it started, and who it is, and then takes its time.
    write_File(path("slow"),
               "#!/bin/sh\necho $$ > '" + path("started.tmp") + "'\nmv '" + path("started.tmp") + "' '"
                   + path("started") + "'\nexec sleep 20\n");
    chmod(path("slow").c_str(), 0755);
    for (int signal_number : {SIGTERM, SIGINT})
    {
        SCOPED_TRACE(signal_number);
        unlink(path("started").c_str());
        unlink(path("out.sol").c_str());
        pid_t child = fork();
        if (child == 0)
        {
            if (chdir(m_dir.c_str()) != 0)
                _exit(127);
            setenv("TMPDIR", path("tmp").c_str(), 1);
            int null_fd = open("/dev/null", O_WRONLY);
            dup2(null_fd, 1);
            dup2(null_fd, 2);
            execl(VARNO_TOOL_PATH, VARNO_TOOL_PATH, "compress", "line.inst", "line.sol", "--sat-solver", "./slow", "-o",
                  "out.sol", (char *)nullptr);
            _exit(127);
        }
        for (int wait = 0; wait < 1000 && !file_Exists(path("started")); ++wait)
            usleep(10000);
        ASSERT_TRUE(file_Exists(path("started")));
        // The working directory exists while the solver runs, and is gone after the signal.
        EXPECT_EQ(list_Directory(path("tmp")).size(), 1u);
        kill(child, signal_number);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal_number);
        EXPECT_TRUE(list_Directory(path("tmp")).empty());
        // The solver did not outlive the run.
        EXPECT_TRUE(has_Ended(atoi(read_File(path("started")).c_str())));
        // The best valid plan so far, here the input, is written all the same.
        EXPECT_EQ(read_File(path("out.sol")), read_File(path("line.sol")));
        run_OK({"verify", "line.inst", "out.sol"});
    }
}

/*----------------------------------------------------------------------------*/
// behaviour common to all subcommands

TEST_F(VarnoTool, QuietKeepsOnlyTheFigures)
{
    write_Small_Instance();
    ToolRun loud = run_OK({"solve", "small.inst", "--solver", "whca", "-o", "a.sol"});
    ToolRun quiet = run_OK({"--quiet", "solve", "small.inst", "--solver", "whca", "-o", "b.sol"});
    ToolRun late = run_OK({"solve", "small.inst", "--solver", "whca", "-o", "c.sol", "--quiet"});
    EXPECT_NE(loud.out.find("solve: "), std::string::npos);
    EXPECT_NE(loud.out.find("phase WHCA*_solving: "), std::string::npos);
    EXPECT_EQ(quiet.out.find("solve: "), std::string::npos);
    EXPECT_EQ(quiet.out.find("phase "), std::string::npos);
    EXPECT_EQ(quiet.out.compare(0, 10, "makespan: "), 0) << quiet.out;
    EXPECT_EQ(late.out.compare(0, 10, "makespan: "), 0) << late.out;
    EXPECT_EQ(read_File(path("a.sol")), read_File(path("b.sol")));
}

TEST_F(VarnoTool, HelpOnEveryLevel)
{
    const char *commands[] = {"import", "generate", "solve", "compress", "cnf", "pddl", "analyze", "verify", "render"};
    ToolRun top = run_OK({"--help"});
    for (const char *command : commands)
    {
        SCOPED_TRACE(command);
        EXPECT_NE(top.out.find(std::string("  ") + command), std::string::npos);
        ToolRun help = run_OK({command, "--help"});
        EXPECT_NE(help.out.find("Usage: "), std::string::npos);
    }
    expect_Error({}, "A subcommand is required");
    expect_Error({"fly"}, "unknown subcommand 'fly'");
    expect_Error({"--quiet", "fly", "--help"}, "unknown subcommand 'fly'");
    expect_Error({"verify", "a", "b", "c"}, "c");
}

TEST_F(VarnoTool, OutputFilesKeepTheirModeAndReplaceWhole)
{
    write_Small_Instance();
    struct stat status;
    ASSERT_EQ(stat(path("small.inst").c_str(), &status), 0);
    mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);
    // Writing over an existing file replaces it.
    write_File(path("a.sol"), "old");
    run_OK({"solve", "small.inst", "-o", "a.sol"});
    EXPECT_EQ(read_File(path("a.sol")).compare(0, 13, "Fine solution"), 0);
    mkdir(path("dir.sol").c_str(), 0755);
    expect_Error({"solve", "small.inst", "-o", "dir.sol"}, "it is a directory");
    expect_Files({"small.inst", "a.sol", "dir.sol"});
}

/*----------------------------------------------------------------------------*/
// What a careful user expects: nothing lost, nothing hanging, every failure said once.

TEST_F(VarnoTool, OutputsWriteThroughDevicesFollowLinksAndNeverReplaceAnInput)
{
    write_File(path("path.inst"), PATH_INSTANCE);
    write_File(path("path.sol"), solution_Text({{1, 0, 1, 0}, {1, 1, 2, 1}}));
    // A device is written to, not replaced by a regular file (as root it could be).
    run_OK({"solve", "path.inst", "-o", "/dev/null"});
    run_OK({"render", "path.inst", "path.sol", "-o", "/dev/null"});
    struct stat status;
    ASSERT_EQ(stat("/dev/null", &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));

    // A link stays a link; the file it points to gets the output.
    write_File(path("target.svg"), "old");
    ASSERT_EQ(symlink("target.svg", path("link.svg").c_str()), 0);
    run_OK({"render", "path.inst", "path.sol", "-o", "link.svg"});
    ASSERT_EQ(lstat(path("link.svg").c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    EXPECT_NE(read_File(path("target.svg")).find("<svg "), std::string::npos);

    // A FIFO is written through to its reader.
    ASSERT_EQ(mkfifo(path("plan.fifo").c_str(), 0600), 0);
    pid_t reader = fork();
    if (reader == 0)
    {
        std::string text = read_File(path("plan.fifo"));
        write_File(path("from-fifo.sol"), text);
        _exit(0);
    }
    run_OK({"solve", "path.inst", "-o", "plan.fifo"});
    waitpid(reader, nullptr, 0);
    EXPECT_EQ(read_File(path("from-fifo.sol")).compare(0, 13, "Fine solution"), 0);
    unlink(path("plan.fifo").c_str());

    // An output that names an input, under any spelling, is refused and the input kept.
    const std::string instance = read_File(path("path.inst"));
    expect_Error({"render", "path.inst", "path.sol", "-o", "path.inst"}, "is the input 'path.inst'");
    expect_Error({"render", "path.inst", "path.sol", "-o", "./path.sol"}, "is the input 'path.sol'");
    expect_Error({"solve", "path.inst", "-o", m_dir + "/path.inst"}, "choose another output file");
    ASSERT_EQ(symlink("path.inst", path("inst.link").c_str()), 0);
    expect_Error({"cnf", "path.inst", "--encoding", "inverse", "--layers", "2", "-o", "inst.link"}, "is the input");
    // compress learns it before its work, not after.
    expect_Error({"compress", "path.inst", "path.sol", "--sat-solver", "./never-run", "-o", "path.sol"},
                 "is the input 'path.sol'");
    EXPECT_EQ(read_File(path("path.inst")), instance);
    expect_Files({"path.inst", "path.sol", "target.svg", "link.svg", "from-fifo.sol", "inst.link"});
}

// Runs a shell command line in the scratch directory; its standard output.
std::string shell_Output(const std::string &directory, const std::string &command)
{
    std::string line = "cd '" + directory + "' && " + command;
    FILE *pipe = popen(line.c_str(), "r");
    if (pipe == nullptr)
        return "";
    std::string text;
    char buffer[4096];
    for (size_t got; (got = fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
        text.append(buffer, got);
    pclose(pipe);
    return text;
}

TEST_F(VarnoTool, DescriptorNamesWriteThroughWhatTheShellOpened)
{
    write_File(path("path.inst"), PATH_INSTANCE);
    const std::string tool = std::string("'") + VARNO_TOOL_PATH + "' -q solve path.inst -o ";
    // A pipe has no path to put a file beside: the plan goes down it, then the figures.
    for (const char *name : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"})
    {
        std::string out = shell_Output(m_dir, tool + name + " | cat");
        EXPECT_EQ(out.compare(0, 13, "Fine solution"), 0) << name << ": " << out;
        EXPECT_NE(out.find("\nmakespan: 2\n"), std::string::npos) << name << ": " << out;
    }
    // A file opened for appending keeps what it held: the plan is added, not put in its place.
    write_File(path("log.txt"), "earlier runs\n");
    shell_Output(m_dir, tool + "/dev/stdout >> log.txt");
    shell_Output(m_dir, tool + "/dev/fd/3 3>> log.txt");
    const std::string log = read_File(path("log.txt"));
    EXPECT_EQ(log.compare(0, 13, "earlier runs\n"), 0) << log;
    EXPECT_EQ(count_Of(log, "Fine solution"), 2) << log;
    EXPECT_EQ(count_Of(log, "makespan: 2"), 1) << log;
    // A descriptor that is the input is refused as any other spelling of it.
    const std::string instance = read_File(path("path.inst"));
    shell_Output(m_dir, tool + "/dev/stdout 2>/dev/null >> path.inst");
    EXPECT_EQ(read_File(path("path.inst")), instance);
    expect_Files({"path.inst", "log.txt"});
}

TEST_F(VarnoTool, AnOutputThatCannotBeCreatedIsRefusedBeforeTheWork)
{
    write_File(path("path.inst"), PATH_INSTANCE);
    write_File(path("path.sol"), solution_Text({{1, 0, 1, 0}, {1, 1, 2, 1}}));
    // A long search or compression would otherwise end in "cannot create" and lose its result.
    ToolRun solve = run({"solve", "path.inst", "--solver", "push-rotate", "-o", "no/such/dir.sol"});
    EXPECT_EQ(solve.status, 1);
    EXPECT_EQ(solve.out, "");
    EXPECT_NE(solve.err.find("cannot create output file 'no/such/dir.sol': No such file or directory; nothing was run"),
              std::string::npos)
        << solve.err;
    // Before the SAT solver is even looked for.
    ToolRun compress = run({"compress", "path.inst", "path.sol", "--sat-solver", "./never-run", "-o", "no/such.sol"});
    EXPECT_EQ(compress.status, 1);
    EXPECT_EQ(compress.out, "");
    EXPECT_NE(compress.err.find("cannot create output file 'no/such.sol'"), std::string::npos) << compress.err;
    expect_Error({"solve", "path.inst", "-o", "."}, "cannot write '.': it is a directory");
    expect_Error({"solve", "path.inst", "-o", ""}, "no output file name given");
    expect_Files({"path.inst", "path.sol"});
}

TEST_F(VarnoTool, FailedWritesKeepTheOldFileAndExitOne)
{
    write_Small_Instance();
    run_OK({"solve", "small.inst", "-o", "small.sol"});
    // /dev/full answers every write with ENOSPC, as a full disk does.
    const std::vector<std::vector<std::string>> commands = {
        {"solve", "small.inst", "-o", "/dev/full"},
        {"cnf", "small.inst", "--encoding", "bijection", "--layers", "5", "-o", "/dev/full"},
        {"render", "small.inst", "small.sol", "-o", "/dev/full"},
        {"generate", "--grid", "4x4", "--robots", "3", "--seed", "1", "-o", "/dev/full"},
        {"compress", "small.inst", "small.sol", "--max-makespan", "2", "--timeout", "20", "-o", "/dev/full"},
    };
    for (const std::vector<std::string> &command : commands)
    {
        SCOPED_TRACE(command[0]);
        expect_Error(command, "No space left on device");
    }

    SmallFileSystem disk;
    if (!disk.is_Mounted())
        GTEST_SKIP() << "mounting a small file system needs root";
    const std::string old_cnf = disk.path() + "/k.cnf";
    write_File(old_cnf, "p cnf 1 1\n1 0\n");
    ToolRun full = run(
        {"cnf", "small.inst", "--encoding", "bijection", "--layers", "40", "--max-cnf-mb", "0", "-o", old_cnf});
    EXPECT_EQ(full.status, 1) << full.out;
    EXPECT_NE(full.err.find("No space left on device"), std::string::npos) << full.err;
    EXPECT_EQ(read_File(old_cnf), "p cnf 1 1\n1 0\n");
    EXPECT_EQ(list_Directory(disk.path()), std::vector<std::string>({"k.cnf"}));

    // PDDL of an instance far larger than what is left: both old files stay as they were.
    run_OK({"generate", "--grid", "60x60", "--robots", "50", "--seed", "1", "-o", "big.inst"});
    const std::string pddl = disk.path() + "/pddl";
    ASSERT_EQ(mkdir(pddl.c_str(), 0755), 0);
    write_File(pddl + "/domain.pddl", "old domain");
    write_File(pddl + "/problem.pddl", "old problem");
    {
        std::ofstream filler(disk.path() + "/filler", std::ios::binary);
        filler << std::string(900 * 1024, 'x');
    }
    ToolRun pddl_run = run({"pddl", "big.inst", "-o", pddl});
    EXPECT_EQ(pddl_run.status, 1) << pddl_run.out;
    EXPECT_NE(pddl_run.err.find("No space left on device"), std::string::npos) << pddl_run.err;
    EXPECT_EQ(read_File(pddl + "/domain.pddl"), "old domain");
    EXPECT_EQ(read_File(pddl + "/problem.pddl"), "old problem");
    EXPECT_EQ(list_Directory(pddl).size(), 2u);
    sTestSupport::remove_Tree(pddl);
    unlink((disk.path() + "/filler").c_str());
    unlink(old_cnf.c_str());
}

TEST_F(VarnoTool, OversizedCnfAndSvgAreRefusedBeforeWriting)
{
    write_Small_Instance("small.inst", 5);
    // Far more layers than the limit allows: refused from the estimate, at once.
    ToolRun huge = run(
        {"cnf", "small.inst", "--encoding", "bijection", "--layers", "100000", "--max-cnf-mb", "10", "-o", "k.cnf"});
    EXPECT_EQ(huge.status, 1);
    EXPECT_NE(huge.err.find("100000 layers would take about "), std::string::npos) << huge.err;
    EXPECT_NE(huge.err.find("above --max-cnf-mb 10"), std::string::npos) << huge.err;
    // Too few layers for the estimate (this one is about 70 MB): the write itself stops at the
    // limit, and the old file stays.
    run_OK({"generate", "--grid", "20x20", "--robots", "40", "--seed", "1", "-o", "g20.inst"});
    write_File(path("k.cnf"), "old");
    expect_Error({"cnf", "g20.inst", "--encoding", "bijection", "--layers", "6", "--max-cnf-mb", "1", "-o", "k.cnf"},
                 "the formula grew beyond --max-cnf-mb 1");
    EXPECT_EQ(read_File(path("k.cnf")), "old");
    expect_Error({"cnf", "small.inst", "--encoding", "bijection", "--layers", "3", "--max-cnf-mb", "-2", "-o", "k.cnf"},
                 "--max-cnf-mb must be 0");
    expect_Files({"small.inst", "g20.inst", "k.cnf"});

    // A valid plan whose steps run to millions, nearly all of them empty, draws as its moves.
    write_File(path("path.inst"), PATH_INSTANCE);
    write_File(path("far.sol"), solution_Text({{1, 0, 1, 3}, {1, 1, 2, 1000000}}));
    run_OK({"verify", "path.inst", "far.sol"});
    run_OK({"render", "path.inst", "far.sol", "-o", "far.svg"});
    EXPECT_LT(read_File(path("far.svg")).size(), 20000u);
    EXPECT_NE(read_File(path("far.svg")).find("step 2 / 2"), std::string::npos);
}

TEST_F(VarnoTool, InterruptedWritesLeaveNoTemporaryFile)
{
    // A CNF that takes a while (cut off at 200 MB should the signal come late): the signal comes
    // while its temporary file is being written.
    run_OK({"generate", "--grid", "30x30", "--robots", "120", "--seed", "3", "-o", "big.inst"});
    mkdir(path("out").c_str(), 0700);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP})
    {
        SCOPED_TRACE(signal_number);
        pid_t child = fork();
        if (child == 0)
        {
            if (chdir(m_dir.c_str()) != 0)
                _exit(127);
            int null_fd = open("/dev/null", O_WRONLY);
            dup2(null_fd, 1);
            dup2(null_fd, 2);
            execl(VARNO_TOOL_PATH, VARNO_TOOL_PATH, "cnf", "big.inst", "--encoding", "bijection", "--layers", "7",
                  "--max-cnf-mb", "200", "-o", "out/k.cnf", (char *)nullptr);
            _exit(127);
        }
        for (int wait = 0; wait < 15000 && list_Directory(path("out")).empty(); ++wait)
            usleep(2000);
        EXPECT_FALSE(list_Directory(path("out")).empty());
        kill(child, signal_number);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal_number);
        EXPECT_TRUE(list_Directory(path("out")).empty());
    }
}

TEST_F(VarnoTool, CompressIsBoundedAndLeavesNoChild)
{
    write_File(path("line.inst"), LINE_INSTANCE);
    write_File(path("line.sol"), solution_Text(LINE_PLAN));
    // A solver that never answers, and says who it is.
    write_File(path("stuck"), "#!/bin/sh\necho $$ > '" + path("stuck.pid") + "'\nexec sleep 60\n");
    chmod(path("stuck").c_str(), 0755);
    ToolRun bounded = run(
        {"compress", "line.inst", "line.sol", "--sat-solver", "./stuck", "--timeout", "1", "-o", "out.sol"});
    EXPECT_EQ(bounded.status, 0) << bounded.err;
    EXPECT_NE(bounded.out.find("unfinished: "), std::string::npos) << bounded.out;
    EXPECT_NE(bounded.out.find("unchanged: no shorter plan found"), std::string::npos) << bounded.out;
    EXPECT_NE(bounded.out.find("makespan: 4 -> 4\n"), std::string::npos);
    run_OK({"verify", "line.inst", "out.sol"});
    // The solver went with the run.
    int pid = atoi(read_File(path("stuck.pid")).c_str());
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(has_Ended(pid));

    // --timeout bounds the whole command, its files read and written: a pass on 300 robots
    // that was told to stop at the bound used to end 0.6 to 1.4 s after it.
    run_OK({"generate", "--grid", "30x30", "--robots", "300", "--seed", "1", "-o", "big.inst"});
    run_OK({"solve", "big.inst", "--solver", "push-rotate", "-o", "big.sol"});
    for (const char *method : {"improve", "optimize"})
    {
        SCOPED_TRACE(method);
        const auto start = std::chrono::steady_clock::now();
        ToolRun timed = run({"compress", "big.inst", "big.sol", "--method", method, "--threads", "2", "--timeout", "4",
                             "-o", "big-short.sol"});
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(timed.status, 0) << timed.err;
        EXPECT_LE(seconds, 4.0);
        run_OK({"verify", "big.inst", "big-short.sol"});
    }
}

TEST_F(VarnoTool, CompressOutOfMemoryIsAnErrorNotAnAbort)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory does not fit under a bound on the address space";
#endif
    // 300 robots give queries far above the bound; the pass's allocation failure used to end
    // the process by abort, with no message.
    run_OK({"generate", "--grid", "30x30", "--robots", "300", "--seed", "1", "-o", "big.inst"});
    run_OK({"solve", "big.inst", "--solver", "push-rotate", "-o", "big.sol"});
    // Worker threads too: an exception that leaves one used to abort the process as well.
    for (const char *backend : {"program", "cadical"})
        for (const char *threads : {"1", "2"})
        {
            SCOPED_TRACE(std::string(backend) + " on " + threads);
            ToolRun result = run({"compress", "big.inst", "big.sol", "--sat-backend", backend, "--threads", threads,
                                  "--scope", "full", "--max-cnf-mb", "0", "--timeout", "60", "-o", "short.sol"},
                                 "", rlim_t(200) << 20);
            EXPECT_EQ(result.status, 1) << result.err;
            EXPECT_NE(result.err.find("varno-tool: compress: out of memory during the pass"), std::string::npos)
                << result.err;
        }
    expect_Files({"big.inst", "big.sol"});
}

TEST_F(VarnoTool, CompressThatCannotShortenKeepsTheInput)
{
    write_File(path("line.inst"), LINE_INSTANCE);
    write_File(path("line.sol"), solution_Text(LINE_PLAN));
    // Every query unsatisfiable: no pass can do better than the input.
    write_File(path("no"), "#!/bin/sh\nfor last; do :; done\necho UNSAT > \"$last\"\n");
    chmod(path("no").c_str(), 0755);
    for (const char *method : {"shorten", "optimize", "deflate"})
    {
        SCOPED_TRACE(method);
        ToolRun kept = run_OK(
            {"compress", "line.inst", "line.sol", "--sat-solver", "./no", "--method", method, "-o", "out.sol"});
        EXPECT_NE(kept.out.find("unchanged: no shorter plan found"), std::string::npos) << kept.out;
        EXPECT_NE(kept.out.find("makespan: 4 -> 4\nmoves: 4 -> 4\n"), std::string::npos) << kept.out;
        run_OK({"verify", "line.inst", "out.sol"});
    }
    // Answers that cannot be used are counted and reported once, not passed over in silence.
    write_File(path("garbage"), "#!/bin/sh\nfor last; do :; done\necho 'no idea' > \"$last\"\n");
    chmod(path("garbage").c_str(), 0755);
    ToolRun garbled = run({"compress", "line.inst", "line.sol", "--sat-solver", "./garbage", "-o", "out.sol"});
    EXPECT_EQ(garbled.status, 0) << garbled.err;
    EXPECT_EQ(count_Of(garbled.err, "\n"), 1) << garbled.err;
    EXPECT_NE(garbled.err.find("varno-tool: warning: "), std::string::npos) << garbled.err;
    EXPECT_NE(garbled.err.find(" SAT solver answers could not be used"), std::string::npos) << garbled.err;
    run_OK({"verify", "line.inst", "out.sol"});

    // A full TMPDIR is said as such, not blamed on the solver.
    SmallFileSystem disk;
    if (!disk.is_Mounted())
        GTEST_SKIP() << "mounting a small file system needs root";
    {
        std::ofstream filler(disk.path() + "/filler", std::ios::binary);
        std::string block(65536, 'x');
        for (int k = 0; k < 32 && filler; ++k)
            filler << block;
    }
    ToolRun full = run({"compress", "line.inst", "line.sol", "--sat-backend", "program", "-o", "full.sol"},
                       disk.path());
    EXPECT_EQ(full.status, 1) << full.out;
    EXPECT_EQ(full.err.find("wrote no answer file"), std::string::npos) << full.err;
    EXPECT_TRUE(full.err.find("is full") != std::string::npos || full.err.find("No space left") != std::string::npos)
        << full.err;
    EXPECT_FALSE(file_Exists(path("full.sol")));
    unlink((disk.path() + "/filler").c_str());
}

TEST_F(VarnoTool, InputsAreReadOnceSoPipesWork)
{
    write_File(path("path.inst"), PATH_INSTANCE);
    const std::string plan = solution_Text({{1, 0, 1, 0}, {1, 1, 2, 1}});
    ASSERT_EQ(mkfifo(path("inst.fifo").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(path("sol.fifo").c_str(), 0600), 0);
    // One writer per FIFO, each writing once: a second open would wait for ever.
    pid_t writer = fork();
    if (writer == 0)
    {
        write_File(path("inst.fifo"), PATH_INSTANCE);
        write_File(path("sol.fifo"), plan);
        _exit(0);
    }
    ToolRun verified = run({"verify", "inst.fifo", "sol.fifo"});
    waitpid(writer, nullptr, 0);
    EXPECT_EQ(verified.status, 0) << verified.err;
    EXPECT_NE(verified.out.find("valid: "), std::string::npos);
}

TEST_F(VarnoTool, DamagedInstancesAndFullGridsAreRefused)
{
    run_OK({"generate", "--grid", "6x6", "--robots", "5", "--seed", "2", "-o", "g.inst"});
    // Cut off inside its edge section: the tool's own header gives it away.
    std::string text = read_File(path("g.inst"));
    write_File(path("cut.inst"), text.substr(0, text.rfind('{')));
    for (const char *command : {"cnf", "pddl", "solve"})
    {
        SCOPED_TRACE(command);
        std::vector<std::string> arguments = {command, "cut.inst", "-o", "out"};
        if (std::string(command) == "cnf")
            arguments.insert(arguments.end(), {"--encoding", "inverse", "--layers", "2"});
        expect_Error(arguments, "is incomplete or damaged: its header says 36 vertices");
    }
    // No empty cell: refused when generated, no plan when given.
    expect_Error({"generate", "--grid", "5x5", "--robots", "25", "--seed", "1", "-o", "full.inst"},
                 "would leave none empty");
    write_File(path("full.inst"), "V =\n(0:-1)[1:2:-1]\n(1:-1)[2:1:-1]\nE =\n{1,0} (-1)\n");
    expect_Error({"solve", "full.inst", "--solver", "id", "-o", "full.sol"}, "no robot can move", 3);
    expect_Files({"g.inst", "cut.inst", "full.inst"});
}

TEST_F(VarnoTool, ExitStatusesVersionAndVerbose)
{
    ToolRun help = run_OK({"--help"});
    EXPECT_NE(help.out.find("Exit status: 0 done; 1 bad input"), std::string::npos) << help.out;
    ToolRun version = run_OK({"--version"});
    EXPECT_EQ(version.out.compare(0, 11, "varno-tool "), 0) << version.out;
    // No plan within the limit (ID at depth 0 cannot move robot 1): 3, and no file.
    write_File(path("path.inst"), PATH_INSTANCE);
    expect_Error({"solve", "path.inst", "--solver", "id", "--limit", "0", "-o", "none.sol"}, "nothing written", 3);
    expect_Error({"solve", "path.inst", "--time-limit", "0", "-o", "none.sol"}, "--time-limit must be more than 0");
    EXPECT_FALSE(file_Exists(path("none.sol")));
    run_OK({"solve", "path.inst", "--time-limit", "30", "-o", "a.sol"});
    // ID on twelve robots takes far longer than the limit.
    run_OK({"generate", "--grid", "5x5", "--robots", "12", "--seed", "4", "-o", "t5.inst"});
    expect_Error({"solve", "t5.inst", "--solver", "id", "--time-limit", "0.2", "-o", "t5.sol"},
                 "no plan within the time limit of 0.2 s; nothing written", 3);
    EXPECT_FALSE(file_Exists(path("t5.sol")));
    // The library's own progress texts only when asked for.
    write_Small_Instance();
    ToolRun plain = run_OK({"solve", "small.inst", "--solver", "hca", "-o", "a.sol"});
    ToolRun verbose = run_OK({"--verbose", "solve", "small.inst", "--solver", "hca", "-o", "a.sol"});
    EXPECT_EQ(plain.out.find("Expanding state"), std::string::npos) << plain.out;
    EXPECT_NE(verbose.out.find("Expanding state"), std::string::npos) << verbose.out;
    // File names in messages show their control characters escaped, on one line.
    expect_Error({"verify", "bad\nname\x1b.inst", "a.sol"}, "'bad\\nname\\x1b.inst'");
}

} // namespace
