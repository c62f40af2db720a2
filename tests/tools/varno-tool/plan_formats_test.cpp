// varno-tool export and import-plan: the visualiser and move-string texts, their round trip
// through the program, and the plans of other planners that must be refused or split.

#include "tests/support/tool_scratch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace varno_test;

namespace
{

const std::string DATA = VARNO_TOOL_TEST_DATA;

class VarnoToolPlans : public ToolScratch
{
protected:
    // A map of the given rows and a scenario of (start x, start y, goal x, goal y) entries,
    // imported as grid.inst.
    void make_Grid(const std::vector<std::string> &rows, const std::vector<std::vector<int>> &agents) const
    {
        std::string map = "type octile\nheight " + std::to_string(rows.size()) + "\nwidth "
            + std::to_string(rows[0].size()) + "\nmap\n";
        for (const std::string &row : rows)
            map += row + "\n";
        std::string scen = "version 1\n";
        for (const std::vector<int> &a : agents)
            scen += "0\tgrid.map\t" + std::to_string(rows[0].size()) + "\t" + std::to_string(rows.size()) + "\t"
                + std::to_string(a[0]) + "\t" + std::to_string(a[1]) + "\t" + std::to_string(a[2]) + "\t"
                + std::to_string(a[3]) + "\t1\n";
        write_File(path("grid.map"), map);
        write_File(path("grid.scen"), scen);
        tool_OK({"--quiet", "import", "grid.map", "grid.scen", "-o", "grid.inst"});
    }
};

// Two agents on the 7x5 test map: one down the left column and along the bottom row, the
// other along the top row and down the left column behind it.
TEST_F(VarnoToolPlans, ExportWritesTheVisualizerAndMoveTextsExactly)
{
    tool_OK({"--quiet", "import", DATA + "/small.map", DATA + "/small.scen", "--agents", "2", "-o", "small.inst"});
    write_File(path("plan.txt"), "ddddrrrrrr\nlllllldddd\n");
    tool_OK({"--quiet", "import-plan", "small.inst", "plan.txt", "--format", "moves", "-o", "plan.sol"});
    tool_OK({"--quiet", "export", "small.inst", "plan.sol", "--map-file", "small.map", "-o", "plan.vis"});
    std::string expected = "agents=2\nmap_file=small.map\nsolver=varno\nsolved=1\nsoc=20\nsoc_lb=20\n"
                           "makespan=10\nmakespan_lb=10\nstarts=(0,0),(6,0),\ngoals=(6,4),(0,4),\nsolution=\n"
                           "0:(0,0),(6,0),\n1:(0,1),(5,0),\n2:(0,2),(4,0),\n3:(0,3),(3,0),\n4:(0,4),(2,0),\n"
                           "5:(1,4),(1,0),\n6:(2,4),(0,0),\n7:(3,4),(0,1),\n8:(4,4),(0,2),\n9:(5,4),(0,3),\n"
                           "10:(6,4),(0,4),\n";
    EXPECT_EQ(expected, read_File(path("plan.vis")));
    tool_OK({"--quiet", "export", "small.inst", "plan.sol", "--format", "moves", "-o", "plan.moves"});
    EXPECT_EQ("ddddrrrrrr\nlllllldddd\n", read_File(path("plan.moves")));

    ProgramRun figures = tool({"export", "small.inst", "plan.sol", "-o", "again.vis"});
    EXPECT_NE(figures.out.find("makespan: 10\nmoves: 20\nmakespan_lb: 10\nsoc: 20\nsoc_lb: 20\n"), std::string::npos)
        << figures.out;
}

// Solver plans on generated grids: exporting, importing and exporting again gives the same
// text in both formats, and what was read back is a plan of the instance.
TEST_F(VarnoToolPlans, GeneratedPlansRoundTripThroughBothFormats)
{
    for (int seed = 1; seed <= 8; ++seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        tool_OK({"--quiet", "generate", "--grid", "9x7", "--obstacles", "15", "--robots", "7", "--seed",
                 std::to_string(seed), "-o", "g.inst"});
        ProgramRun solved = tool({"--quiet", "solve", "g.inst", "--solver", "hca", "-o", "g.sol"});
        if (solved.status != 0)
            continue;
        for (const char *format : {"visualizer", "moves"})
        {
            SCOPED_TRACE(format);
            tool_OK({"--quiet", "export", "g.inst", "g.sol", "--format", format, "-o", "first.txt"});
            tool_OK({"--quiet", "import-plan", "g.inst", "first.txt", "--format", format, "-o", "back.sol"});
            tool_OK({"--quiet", "verify", "g.inst", "back.sol"});
            tool_OK({"--quiet", "export", "g.inst", "back.sol", "--format", format, "-o", "second.txt"});
            EXPECT_EQ(read_File(path("first.txt")), read_File(path("second.txt")));
        }
    }
}

TEST_F(VarnoToolPlans, FollowingStepsAreRefusedOrSplitHeadsFirst)
{
    // Robot 1 leads, robot 2 follows it two cells to the right.
    make_Grid({"....."}, {{1, 0, 3, 0}, {0, 0, 2, 0}});
    write_File(path("follow.vis"), "agents=2\nsolution=\n0:(1,0),(0,0)\n1:(2,0),(1,0)\n2:(3,0),(2,0)\n");
    ProgramRun refused = tool({"import-plan", "grid.inst", "follow.vis", "-o", "follow.sol"});
    EXPECT_EQ(1, refused.status);
    EXPECT_NE(refused.err.find("step 1 (time 0 to 1): robot 2 (0,0) -> (1,0) follows robot 1"), std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("--serialize"), std::string::npos);
    EXPECT_FALSE(names_In(m_dir).count("follow.sol"));

    tool_OK({"--quiet", "import-plan", "grid.inst", "follow.vis", "--serialize", "-o", "follow.sol"});
    tool_OK({"--quiet", "verify", "grid.inst", "follow.sol"});
    tool_OK({"--quiet", "export", "grid.inst", "follow.sol", "--format", "moves", "-o", "follow.moves"});
    EXPECT_EQ("rwr\nwrwr\n", read_File(path("follow.moves")));

    // A chain of three behind an empty cell takes three sub-steps, the head first.
    make_Grid({"....."}, {{2, 0, 3, 0}, {1, 0, 2, 0}, {0, 0, 1, 0}});
    write_File(path("chain.moves"), "r\nr\nr\n");
    tool_OK({"--quiet", "import-plan", "grid.inst", "chain.moves", "--format", "moves", "--serialize", "-o", "c.sol"});
    tool_OK({"--quiet", "export", "grid.inst", "c.sol", "--format", "moves", "-o", "c.moves"});
    EXPECT_EQ("r\nwr\nwwr\n", read_File(path("c.moves")));
}

// Plans of planners that keep the standard rule read back as they are under --rule standard,
// in a result file of the visualiser form with its other keys: a chain that follows in one
// step, a rotation of four; verify agrees under that rule and not under the strict one, and a
// swap or a shared cell is refused with the step and the robots named.
TEST_F(VarnoToolPlans, StandardRulePlansReadBackAsTheyAre)
{
    make_Grid({"....."}, {{2, 0, 3, 0}, {1, 0, 2, 0}, {0, 0, 1, 0}});
    write_File(path("chain.vis"),
               "agents=3\nmap_file=grid.map\nsolver=planner\nsolved=1\nsoc=3\nsoc_lb=3\n"
               "makespan=1\nmakespan_lb=1\nsum_of_loss=3\ncomp_time=1\nseed=0\n"
               "starts=(2,0),(1,0),(0,0),\ngoals=(3,0),(2,0),(1,0),\nsolution=\n"
               "0:(2,0),(1,0),(0,0),\n1:(3,0),(2,0),(1,0),\n");
    ProgramRun imported = tool({"import-plan", "grid.inst", "chain.vis", "--rule", "standard", "-o", "chain.sol"});
    ASSERT_EQ(0, imported.status) << imported.err;
    EXPECT_NE(imported.out.find("makespan: 1\nmoves: 3\n"), std::string::npos) << imported.out;
    EXPECT_NE(imported.out.find("rule: standard\n"), std::string::npos) << imported.out;
    tool_OK({"--quiet", "verify", "grid.inst", "chain.sol", "--rule", "standard", "--json", "v.json"});
    EXPECT_NE(read_File(path("v.json")).find("\"rule\": \"standard\""), std::string::npos);
    ProgramRun strict = tool({"verify", "grid.inst", "chain.sol"});
    EXPECT_EQ(2, strict.status);
    EXPECT_NE(strict.err.find("step 0, move 2: robot 2 1 -> 2: vertex 2 is not empty at the start of the step"),
              std::string::npos)
        << strict.err;
    ProgramRun both = tool({"import-plan", "grid.inst", "chain.vis", "--rule", "standard", "--serialize", "-o", "x"});
    EXPECT_EQ(1, both.status);

    make_Grid({"..", ".."}, {{0, 0, 1, 0}, {1, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 0, 0}});
    write_File(path("turn.vis"), "agents=4\nsolution=\n0:(0,0),(1,0),(1,1),(0,1)\n1:(1,0),(1,1),(0,1),(0,0)\n");
    tool_OK({"--quiet", "import-plan", "grid.inst", "turn.vis", "--rule", "standard", "-o", "turn.sol"});
    tool_OK({"--quiet", "verify", "grid.inst", "turn.sol", "--rule", "standard"});

    make_Grid({"..."}, {{0, 0, 1, 0}, {1, 0, 0, 0}});
    write_File(path("swap.vis"), "agents=2\nsolution=\n0:(0,0),(1,0)\n1:(1,0),(0,0)\n");
    ProgramRun swap = tool({"import-plan", "grid.inst", "swap.vis", "--rule", "standard", "-o", "swap.sol"});
    EXPECT_EQ(1, swap.status);
    EXPECT_NE(swap.err.find("step 1 (time 0 to 1): robot 1 (0,0) -> (1,0): robots 1 and 2 swap cells"),
              std::string::npos)
        << swap.err;
    EXPECT_FALSE(names_In(m_dir).count("swap.sol"));
    write_File(path("swap.sol"), "Fine solution\nLength:2\n1 # 0 ---> 1 (0)\n2 # 1 ---> 0 (0)\n");
    ProgramRun swapped = tool({"verify", "grid.inst", "swap.sol", "--rule", "standard"});
    EXPECT_EQ(2, swapped.status);
    EXPECT_NE(swapped.err.find("step 0, move 1: robot 1 0 -> 1: robots 1 and 2 swap vertices 0 and 1"),
              std::string::npos)
        << swapped.err;

    make_Grid({"..."}, {{0, 0, 1, 0}, {2, 0, 2, 0}});
    write_File(path("shared.vis"), "agents=2\nsolution=\n0:(0,0),(2,0)\n1:(1,0),(1,0)\n2:(1,0),(2,0)\n");
    ProgramRun shared = tool({"import-plan", "grid.inst", "shared.vis", "--rule", "standard", "-o", "shared.sol"});
    EXPECT_NE(shared.status, 0);
    EXPECT_FALSE(names_In(m_dir).count("shared.sol"));
}

struct BadPlan
{
    std::vector<std::string> rows;
    std::vector<std::vector<int>> agents;
    std::string format, text;
    bool serialize;
    int status;
    std::string words;
};

TEST_F(VarnoToolPlans, PlansBreakingTheRulesOrTheFormatAreRefused)
{
    const std::vector<std::string> row = {"....."}, square = {"..", ".."}, blocked = {".@.", "..."};
    const std::vector<std::vector<int>> one = {{0, 0, 2, 0}}, two = {{0, 0, 1, 0}, {1, 0, 0, 0}};
    const std::vector<std::vector<int>> cycle = {{0, 0, 1, 0}, {1, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 0, 0}};
    const BadPlan cases[] = {
        {square, cycle, "visualizer", "agents=4\nsolution=\n0:(0,0),(1,0),(1,1),(0,1)\n1:(1,0),(1,1),(0,1),(0,0)\n",
         true, 1, "rotate around a cycle"},
        {row, two, "visualizer", "solution=\n0:(0,0),(1,0)\n1:(1,0),(0,0)\n", true, 1, "swap cells"},
        {row,
         {{0, 0, 1, 0}, {2, 0, 3, 0}},
         "visualizer",
         "solution=\n0:(0,0),(2,0)\n1:(1,0),(1,0)\n",
         true,
         1,
         "both end on (1,0)"},
        {row, one, "visualizer", "solution=\n0:(0,0)\n1:(2,0)\n", false, 1, "not adjacent"},
        {blocked, {{0, 0, 2, 0}}, "visualizer", "solution=\n0:(0,0)\n1:(1,0)\n", false, 1, "(1,0) is blocked"},
        {row, one, "visualizer", "solution=\n0:(0,0)\n1:(5,0)\n", false, 1, "outside the 5x1 grid"},
        {row, one, "visualizer", "agents=2\nsolution=\n0:(0,0)\n", false, 1, "2 agents, the instance 1 robots"},
        {row, one, "visualizer", "solution=\n0:(0,0)\n2:(1,0)\n", false, 1, "time point 2 where 1 was expected"},
        {row, one, "visualizer", "solution=\n0:(0,0),(1,0)\n", false, 1, "2 cells where the instance has 1"},
        {row, one, "visualizer", "solution=\n0:(0;0)\n", false, 1, "expected ','"},
        {row, one, "visualizer", "agents=1\n0:(0,0)\n", false, 1, "expected a key=value header line"},
        {row, one, "visualizer", "agents=1\n", false, 1, "no 'solution=' line"},
        {row, one, "visualizer", "solved=0\nsolution=\n", false, 1, "found no plan"},
        {row, one, "visualizer", "solution=\n0:(1,0)\n1:(2,0)\n", false, 1, "initial arrangement"},
        {row, one, "visualizer", "solution=\n0:(0,0)\n1:(1,0)\n", false, 2, "its goal is vertex 2"},
        {row, one, "moves", "rx\n", false, 1, "column 2: 'x' is none of u, d, l, r, w"},
        {row, one, "moves", "u\n", false, 1, "off the grid or into a blocked cell"},
        {row, one, "moves", "rr\nr\n", false, 1, "more lines than the instance's 1 robots"},
        {row, two, "moves", "r\n", false, 1, "1 lines for 2 robots"},
    };
    for (const BadPlan &c : cases)
    {
        SCOPED_TRACE(c.text);
        make_Grid(c.rows, c.agents);
        write_File(path("bad.txt"), c.text);
        std::vector<std::string> arguments = {"import-plan", "grid.inst", "bad.txt", "--format",
                                              c.format,      "-o",        "bad.sol"};
        if (c.serialize)
            arguments.push_back("--serialize");
        ProgramRun result = tool(arguments);
        EXPECT_EQ(c.status, result.status) << result.err;
        EXPECT_NE(result.err.find(c.words), std::string::npos) << result.err;
        EXPECT_EQ(1u, lines_Of(result.err).size()) << result.err;
        EXPECT_FALSE(names_In(m_dir).count("bad.sol"));
    }
}

// One move after sixteen million idle steps: the visualiser text would be hundreds of MB, and a
// move string that long read back would be a table of as many positions.
TEST_F(VarnoToolPlans, LongPlansAreRefusedBeforeTheyFillMemoryOrDisk)
{
    make_Grid({"......."}, {{0, 0, 0, 0}, {1, 0, 1, 0}, {2, 0, 2, 0}, {3, 0, 3, 0}, {4, 0, 5, 0}});
    write_File(path("late.sol"), "Fine solution\nLength:1\n5 # 4 ---> 5 (16000000)\n");
    ProgramRun exported = tool({"export", "grid.inst", "late.sol", "-o", "late.vis"});
    EXPECT_EQ(1, exported.status);
    EXPECT_NE(exported.err.find("above the limit of 512 MB; nothing written"), std::string::npos) << exported.err;
    EXPECT_FALSE(names_In(m_dir).count("late.vis"));

    write_File(path("long.moves"), "\n\n\n\n" + std::string(27000000, 'w') + "r\n");
    ProgramRun imported = tool({"import-plan", "grid.inst", "long.moves", "--format", "moves", "-o", "long.sol"});
    EXPECT_EQ(1, imported.status);
    EXPECT_NE(imported.err.find("robot positions"), std::string::npos) << imported.err;
    EXPECT_FALSE(names_In(m_dir).count("long.sol"));
}

TEST_F(VarnoToolPlans, InstancesWithoutAGridHaveNoCellsToWrite)
{
    write_File(path("path.inst"), "V =\n(0:-1)[1:0:-1]\n(1:-1)[0:1:-1]\nE =\n{1,0} (-1)\n");
    write_File(path("path.sol"), "Fine solution\nLength:1\n1 # 0 ---> 1 (0)\n");
    ProgramRun result = tool({"export", "path.inst", "path.sol", "-o", "path.vis"});
    EXPECT_EQ(1, result.status);
    EXPECT_NE(result.err.find("need a grid instance"), std::string::npos) << result.err;
    EXPECT_FALSE(names_In(m_dir).count("path.vis"));
}

} // namespace
