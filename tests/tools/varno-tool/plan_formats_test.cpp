// varno-tool export and import-plan: the visualiser and move-string texts, their round trip
// through the program, and the plans of other planners that must be refused or split.

#include "tests/support/tool_scratch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace varno_test;

namespace
{

// Drives plans through import-plan and export in the visualiser, move-string and tracker formats
// and compares the texts, messages and exit statuses. The usual path is an instance made by
// import, a plan text written by hand, import-plan turning it into a .sol file, and export or
// verify reading that file beside the same instance. The steps of a test share one scratch
// directory, so a file written again under the same name replaces the earlier one and the order of
// calls matters. A refusal is typically checked by its status, a piece of its message and the
// absence of the output.
const std::string DATA = VARNO_TOOL_TEST_DATA;

// Adds grid building to the scratch directory. Files are written through path(), while the
// commands get bare names, so both have to mean the same directory.
class VarnoToolPlans : public ToolScratch
{
protected:
    // A map of the given rows and a scenario of (start x, start y, goal x, goal y) entries,
    // imported as grid.inst (the scenario named as the shared ones are).
    void make_Grid(const std::vector<std::string> &rows, const std::vector<std::vector<int>> &agents) const
    {
        // The width is taken from the first row alone, so there must be at least one row and all
        // rows must have the same length.
        std::string map = "type octile\nheight " + std::to_string(rows.size()) + "\nwidth "
            + std::to_string(rows[0].size()) + "\nmap\n";
        for (const std::string &row : rows)
            map += row + "\n";
        std::string scen = "version 1\n";
        // One tab-separated line per agent, with the grid's width and height before the four
        // coordinates. On a single row of five cells the entry {1, 0, 3, 0} gives 0, grid.map, 5,
        // 1, 1, 0, 3, 0, 1. The order of entries is the order of robots, which messages count from
        // 1.
        for (const std::vector<int> &a : agents)
            scen += "0\tgrid.map\t" + std::to_string(rows[0].size()) + "\t" + std::to_string(rows.size()) + "\t"
                + std::to_string(a[0]) + "\t" + std::to_string(a[1]) + "\t" + std::to_string(a[2]) + "\t"
                + std::to_string(a[3]) + "\t1\n";
        write_File(path("grid.map"), map);
        write_File(path("grid-gen-1.scen"), scen);
        // Each call replaces grid.inst, so a plan imported for an earlier grid must be used before
        // the next call.
        tool_OK({"--quiet", "import", "grid.map", "grid-gen-1.scen", "-o", "grid.inst"});
    }
};

// Two agents on the 7x5 test map: one down the left column and along the bottom row, the
// other along the top row and down the left column behind it.
TEST_F(VarnoToolPlans, ExportWritesTheVisualizerAndMoveTextsExactly)
{
    tool_OK({"--quiet", "import", DATA + "/small.map", DATA + "/small.scen", "--agents", "2", "-o", "small.inst"});
    // One line per agent and one letter per step. The first goes 4 down and 6 right from (0,0) to
    // (6,4), the second 6 left and 4 down from (6,0) to (0,4). The second reaches (0,0) at time 6,
    // when the first is already at (2,4), so they never meet.
    write_File(path("plan.txt"), "ddddrrrrrr\nlllllldddd\n");
    tool_OK({"--quiet", "import-plan", "small.inst", "plan.txt", "--format", "moves", "-o", "plan.sol"});
    tool_OK({"--quiet", "export", "small.inst", "plan.sol", "--map-file", "small.map", "-o", "plan.vis"});
    // Both agents move in all 10 steps, hence makespan 10 and a sum of costs of 20. Neither path
    // can be shorter, so each lower bound equals its figure. The solution part has 11 lines, as
    // time 0 is the starting arrangement.
    std::string expected = "agents=2\nmap_file=small.map\nsolver=varno\nsolved=1\nsoc=20\nsoc_lb=20\n"
                           "makespan=10\nmakespan_lb=10\nsum_of_loss=20\nsum_of_loss_lb=20\ncomp_time=0\nseed=0\n"
                           "starts=(0,0),(6,0),\ngoals=(6,4),(0,4),\nsolution=\n"
                           "0:(0,0),(6,0),\n1:(0,1),(5,0),\n2:(0,2),(4,0),\n3:(0,3),(3,0),\n4:(0,4),(2,0),\n"
                           "5:(1,4),(1,0),\n6:(2,4),(0,0),\n7:(3,4),(0,1),\n8:(4,4),(0,2),\n9:(5,4),(0,3),\n"
                           "10:(6,4),(0,4),\n";
    EXPECT_EQ(expected, read_File(path("plan.vis")));
    // An empty --solver drops the solver line, and leaving out --map-file drops the map_file line.
    // The time and seed given here replace the zeros of the first export.
    tool_OK({"--quiet", "export", "small.inst", "plan.sol", "--solver", "", "--comp-time", "125", "--seed", "7", "-o",
             "timed.vis"});
    const std::string timed = read_File(path("timed.vis"));
    // Only the text before the goals is compared, since the rest does not depend on these options.
    EXPECT_EQ("agents=2\nsolved=1\nsoc=20\nsoc_lb=20\nmakespan=10\nmakespan_lb=10\nsum_of_loss=20\n"
              "sum_of_loss_lb=20\ncomp_time=125\nseed=7\nstarts=(0,0),(6,0),\n",
              timed.substr(0, timed.find("goals=")));
    // A value with a line end would add a header line of its own.
    for (const char *option : {"--map-file", "--solver"})
    {
        ProgramRun injected = tool({"export", "small.inst", "plan.sol", option, "a\nsolved=0", "-o", "bad.vis"});
        EXPECT_EQ(1, injected.status);
        EXPECT_NE(injected.err.find("= value must be one line"), std::string::npos) << injected.err;
        EXPECT_FALSE(names_In(m_dir).count("bad.vis"));
    }
    tool_OK({"--quiet", "export", "small.inst", "plan.sol", "--format", "moves", "-o", "plan.moves"});
    EXPECT_EQ("ddddrrrrrr\nlllllldddd\n", read_File(path("plan.moves")));

    // Run without --quiet, because the figures go to standard output. Here moves counts single
    // robot moves, 10 for each of the two agents.
    ProgramRun figures = tool({"export", "small.inst", "plan.sol", "-o", "again.vis"});
    EXPECT_NE(figures.out.find("makespan: 10\nmoves: 20\nmakespan_lb: 10\nsoc: 20\nsoc_lb: 20\n"), std::string::npos)
        << figures.out;
}

// The same plan as the results tracker's record: the names from the options or from what
// import read, CSV quoting around the plan's line ends, JSON for a .json output; the CSV and
// records of other writers (other columns, CRLF, a line end after the last agent) read back.
TEST_F(VarnoToolPlans, ExportWritesTheTrackerRecordExactlyAndItReadsBack)
{
    tool_OK({"--quiet", "import", DATA + "/small.map", DATA + "/small.scen", "--agents", "2", "-o", "small.inst"});
    write_File(path("plan.txt"), "ddddrrrrrr\nlllllldddd\n");
    tool_OK({"--quiet", "import-plan", "small.inst", "plan.txt", "--format", "moves", "-o", "plan.sol"});

    // Without --scen-file the scenario name kept by import is used. small.scen has no type and
    // number at its end, so scen_type and type_id cannot be filled and no record is written.
    ProgramRun unnamed = tool({"export", "small.inst", "plan.sol", "--format", "tracker", "-o", "rec.csv"});
    EXPECT_EQ(1, unnamed.status);
    EXPECT_NE(unnamed.err.find("small.scen' does not end in a type and a number"), std::string::npos) << unnamed.err;
    EXPECT_FALSE(names_In(m_dir).count("rec.csv"));

    tool_OK({"--quiet", "export", "small.inst", "plan.sol", "--format", "tracker", "--scen-file",
             "scen/small-random-3.scen", "-o", "rec.csv"});
    // The scenario name small-random-3.scen yields the type random and the number 3. The plan
    // holds a line end between the agents, so the field has to be quoted, and there is no line end
    // after the last agent inside the quotes.
    EXPECT_EQ("map_name,scen_type,type_id,agents,lower_cost,solution_cost,solution_plan\n"
              "small,random,3,2,20,20,\"ddddrrrrrr\nlllllldddd\"\n",
              read_File(path("rec.csv")));
    tool_OK({"--quiet", "import-plan", "small.inst", "rec.csv", "--format", "tracker", "-o", "back.sol"});
    tool_OK({"--quiet", "export", "small.inst", "back.sol", "--format", "moves", "-o", "back.moves"});
    // The record has no line end after the last agent, yet the move text written from it has one
    // again, so the two files match to the byte.
    EXPECT_EQ(read_File(path("plan.txt")), read_File(path("back.moves")));

    // The .json ending of the output selects JSON. The map name loses its .map ending and its
    // quotes are escaped, and type_id is written as a number, not a string.
    tool_OK({"--quiet", "export", "small.inst", "plan.sol", "--format", "tracker", "--map-file", "my \"map\".map",
             "--scen-file", "my-even-12.scen", "-o", "rec.json"});
    EXPECT_EQ("{\n  \"map_name\": \"my \\\"map\\\"\",\n  \"scen_type\": \"even\",\n  \"type_id\": 12,\n"
              "  \"agents\": 2,\n  \"lower_cost\": 20,\n  \"solution_cost\": 20,\n"
              "  \"solution_plan\": \"ddddrrrrrr\\nlllllldddd\"\n}\n",
              read_File(path("rec.json")));

    // The same scenario under a name that ends in a type and a number: import now supplies even
    // and 2, and export needs no name options.
    write_File(path("small-even-2.scen"), read_File(DATA + "/small.scen"));
    tool_OK({"--quiet", "import", DATA + "/small.map", "small-even-2.scen", "--agents", "2", "-o", "even.inst"});
    // plan.sol was made for small.inst. It fits here because even.inst comes from the same map and
    // the same scenario text.
    tool_OK({"--quiet", "export", "even.inst", "plan.sol", "--format", "tracker", "-o", "even.csv"});
    EXPECT_EQ(0u,
              read_File(path("even.csv"))
                  .find("map_name,scen_type,type_id,agents,lower_cost,solution_cost,"
                        "solution_plan\nsmall,even,2,2,20,20,"));

    // The plan column comes first, the solver column is one the import has no use for, and its
    // value has a comma inside quotes. The line ends within the quoted plan are CRLF as well, with
    // one after the last agent that must not count as a third robot.
    write_File(path("other.csv"), "solution_plan,agents,solver\r\n\"ddddrrrrrr\r\nlllllldddd\r\n\",2,\"x, y\"\r\n");
    tool_OK({"--quiet", "import-plan", "small.inst", "other.csv", "--format", "tracker", "-o", "other.sol"});
    tool_OK({"--quiet", "export", "small.inst", "other.sol", "--format", "moves", "-o", "other.moves"});
    EXPECT_EQ(read_File(path("plan.txt")), read_File(path("other.moves")));

    tool_OK({"--quiet", "generate", "--grid", "5x5", "--robots", "2", "--seed", "1", "-o", "g.inst"});
    tool_OK({"--quiet", "solve", "g.inst", "--solver", "hca", "-o", "g.sol"});
    // A generated instance has no map or scenario file behind it, so the names can come from the
    // options only.
    ProgramRun generated = tool({"export", "g.inst", "g.sol", "--format", "tracker", "-o", "g.csv"});
    EXPECT_EQ(1, generated.status);
    EXPECT_NE(generated.err.find("give --map-file and --scen-file"), std::string::npos) << generated.err;
    EXPECT_FALSE(names_In(m_dir).count("g.csv"));
}

// Solver plans on generated grids: exporting, importing and exporting again gives the same
// text in every format, and what was read back is a plan of the instance.
TEST_F(VarnoToolPlans, GeneratedPlansRoundTripThroughEveryFormat)
{
    for (int seed = 1; seed <= 8; ++seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        tool_OK({"--quiet", "generate", "--grid", "9x7", "--obstacles", "15", "--robots", "7", "--seed",
                 std::to_string(seed), "-o", "g.inst"});
        // The solver may fail to find a plan on a crowded grid. Such a seed is skipped, as there
        // is nothing to export.
        ProgramRun solved = tool({"--quiet", "solve", "g.inst", "--solver", "hca", "-o", "g.sol"});
        if (solved.status != 0)
            continue;
        for (const std::string format : {"visualizer", "moves", "tracker"})
        {
            SCOPED_TRACE(format);
            // The tracker record cannot be written for a generated instance without these names.
            // They are given for every format so that both exports run with the same options.
            const std::vector<std::string> names = {"--map-file", "g.map", "--scen-file", "g-random-1.scen"};
            std::vector<std::string> first = {"--quiet",  "export", "g.inst", "g.sol",
                                              "--format", format,   "-o",     "1.txt"};
            std::vector<std::string> second = {"--quiet",  "export", "g.inst", "back.sol",
                                               "--format", format,   "-o",     "2.txt"};
            first.insert(first.end(), names.begin(), names.end());
            second.insert(second.end(), names.begin(), names.end());
            tool_OK(first);
            tool_OK({"--quiet", "import-plan", "g.inst", "1.txt", "--format", format, "-o", "back.sol"});
            tool_OK({"--quiet", "verify", "g.inst", "back.sol"});
            tool_OK(second);
            // g.sol gives 1.txt, 1.txt gives back.sol, and back.sol gives 2.txt. Anything the
            // format loses or the reader changes along the way shows as a difference between the
            // two texts.
            EXPECT_EQ(read_File(path("1.txt")), read_File(path("2.txt")));
        }
    }
}

// Under the default rule a robot may enter only a cell that is empty at the start of the step.
// With --serialize a step in which robots follow each other is split into sub-steps, and the robot
// with the free cell ahead goes first.
TEST_F(VarnoToolPlans, FollowingStepsAreRefusedOrSplitHeadsFirst)
{
    // Robot 1 leads, robot 2 follows it two cells to the right.
    make_Grid({"....."}, {{1, 0, 3, 0}, {0, 0, 2, 0}});
    write_File(path("follow.vis"), "agents=2\nsolution=\n0:(1,0),(0,0)\n1:(2,0),(1,0)\n2:(3,0),(2,0)\n");
    // No --format is given, so the text is read in the visualiser form. Steps in the message count
    // from 1, and step 1 leads from time 0 to time 1.
    ProgramRun refused = tool({"import-plan", "grid.inst", "follow.vis", "-o", "follow.sol"});
    EXPECT_EQ(1, refused.status);
    EXPECT_NE(refused.err.find("step 1 (time 0 to 1): robot 2 (0,0) -> (1,0) follows robot 1"), std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("--serialize"), std::string::npos);
    EXPECT_FALSE(names_In(m_dir).count("follow.sol"));

    tool_OK({"--quiet", "import-plan", "grid.inst", "follow.vis", "--serialize", "-o", "follow.sol"});
    tool_OK({"--quiet", "verify", "grid.inst", "follow.sol"});
    tool_OK({"--quiet", "export", "grid.inst", "follow.sol", "--format", "moves", "-o", "follow.moves"});
    // Two steps become four sub-steps: robot 1 moves, robot 2 moves, robot 1 moves, robot 2 moves.
    // Robot 1 waits in the last one, but waits after a robot's final move are not written, so its
    // line is rwr and not rwrw.
    EXPECT_EQ("rwr\nwrwr\n", read_File(path("follow.moves")));

    // A chain of three behind an empty cell takes three sub-steps, the head first.
    make_Grid({"....."}, {{2, 0, 3, 0}, {1, 0, 2, 0}, {0, 0, 1, 0}});
    write_File(path("chain.moves"), "r\nr\nr\n");
    tool_OK({"--quiet", "import-plan", "grid.inst", "chain.moves", "--format", "moves", "--serialize", "-o", "c.sol"});
    tool_OK({"--quiet", "export", "grid.inst", "c.sol", "--format", "moves", "-o", "c.moves"});
    EXPECT_EQ("r\nwr\nwwr\n", read_File(path("c.moves")));
}

// Plans of planners that keep the standard rule read back as they are under --rule standard,
// in a result file of the visualiser form with its other keys (one this reader does not know): a chain that follows in one
// step, a rotation of four; verify agrees under that rule and not under the strict one, and a
// swap or a shared cell is refused with the step and the robots named.
TEST_F(VarnoToolPlans, StandardRulePlansReadBackAsTheyAre)
{
    // Three robots in a row behind one empty cell, each stepping into the cell the next one
    // leaves. The standard rule allows this in one step, the strict rule only in three.
    make_Grid({"....."}, {{2, 0, 3, 0}, {1, 0, 2, 0}, {0, 0, 1, 0}});
    write_File(path("chain.vis"),
               "agents=3\nmap_file=grid.map\nsolver=planner\nsolved=1\nsoc=3\nsoc_lb=3\n"
               "makespan=1\nmakespan_lb=1\nsum_of_loss=3\nsum_of_loss_lb=3\ncomp_time=1\nseed=0\n"
               "some_future_key=a=b\n"
               "starts=(2,0),(1,0),(0,0),\ngoals=(3,0),(2,0),(1,0),\nsolution=\n"
               "0:(2,0),(1,0),(0,0),\n1:(3,0),(2,0),(1,0),\n");
    ProgramRun imported = tool({"import-plan", "grid.inst", "chain.vis", "--rule", "standard", "-o", "chain.sol"});
    ASSERT_EQ(0, imported.status) << imported.err;
    // The chain was not split: three moves share a single step.
    EXPECT_NE(imported.out.find("makespan: 1\nmoves: 3\n"), std::string::npos) << imported.out;
    EXPECT_NE(imported.out.find("rule: standard\n"), std::string::npos) << imported.out;
    tool_OK({"--quiet", "verify", "grid.inst", "chain.sol", "--rule", "standard", "--json", "v.json"});
    EXPECT_NE(read_File(path("v.json")).find("\"rule\": \"standard\""), std::string::npos);
    // Exported under the same rule, the chain stays one step in every format.
    tool_OK(
        {"--quiet", "export", "grid.inst", "chain.sol", "--rule", "standard", "--format", "moves", "-o", "c.moves"});
    EXPECT_EQ("r\nr\nr\n", read_File(path("c.moves")));
    tool_OK({"--quiet", "export", "grid.inst", "chain.sol", "--rule", "standard", "-o", "c.vis"});
    EXPECT_NE(read_File(path("c.vis")).find("makespan=1\n"), std::string::npos);
    tool_OK(
        {"--quiet", "export", "grid.inst", "chain.sol", "--rule", "standard", "--format", "tracker", "-o", "c.csv"});
    // The names come from grid-gen-1.scen. The three numbers after the type number are the agents,
    // the lower cost and the solution cost, and each is 3 because three robots make one move each.
    EXPECT_NE(read_File(path("c.csv")).find("grid,gen,1,3,3,3,\"r\nr\nr\"\n"), std::string::npos)
        << read_File(path("c.csv"));
    // Without --rule the strict rule applies. Robot 1 leaves vertex 2 in this step, but what
    // counts is the start of the step, when it is still there. Status 2 marks a plan that was read
    // but does not hold, and status 1 a refused command or input.
    ProgramRun strict = tool({"verify", "grid.inst", "chain.sol"});
    EXPECT_EQ(2, strict.status);
    EXPECT_NE(strict.err.find("step 0, move 2: robot 2 1 -> 2: vertex 2 is not empty at the start of the step"),
              std::string::npos)
        << strict.err;
    // Splitting steps and keeping them as they are exclude each other, so the two options together
    // are refused.
    ProgramRun both = tool({"import-plan", "grid.inst", "chain.vis", "--rule", "standard", "--serialize", "-o", "x"});
    EXPECT_EQ(1, both.status);

    // Four robots fill the 2x2 square, so there is no empty cell and no order of single moves
    // could do this turn. Each takes the place of the next: (0,0), (1,0), (1,1), (0,1) and back to
    // (0,0).
    make_Grid({"..", ".."}, {{0, 0, 1, 0}, {1, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 0, 0}});
    write_File(path("turn.vis"), "agents=4\nsolution=\n0:(0,0),(1,0),(1,1),(0,1)\n1:(1,0),(1,1),(0,1),(0,0)\n");
    tool_OK({"--quiet", "import-plan", "grid.inst", "turn.vis", "--rule", "standard", "-o", "turn.sol"});
    tool_OK({"--quiet", "verify", "grid.inst", "turn.sol", "--rule", "standard"});

    // Two robots that trade places cross on the same edge, which even the standard rule forbids.
    // Each goal is the other's start, so the swap is the only thing wrong with the plan.
    make_Grid({"..."}, {{0, 0, 1, 0}, {1, 0, 0, 0}});
    write_File(path("swap.vis"), "agents=2\nsolution=\n0:(0,0),(1,0)\n1:(1,0),(0,0)\n");
    ProgramRun swap = tool({"import-plan", "grid.inst", "swap.vis", "--rule", "standard", "-o", "swap.sol"});
    EXPECT_EQ(1, swap.status);
    EXPECT_NE(swap.err.find("step 1 (time 0 to 1): robot 1 (0,0) -> (1,0): robots 1 and 2 swap cells"),
              std::string::npos)
        << swap.err;
    EXPECT_FALSE(names_In(m_dir).count("swap.sol"));
    // Import will not produce such a plan, so the solution file is written by hand to reach the
    // check in verify. Its lines give the robot, the vertices left and entered, and the step in
    // brackets. Steps and vertices count from 0 here, unlike the step in the import message.
    write_File(path("swap.sol"), "Fine solution\nLength:2\n1 # 0 ---> 1 (0)\n2 # 1 ---> 0 (0)\n");
    ProgramRun swapped = tool({"verify", "grid.inst", "swap.sol", "--rule", "standard"});
    EXPECT_EQ(2, swapped.status);
    EXPECT_NE(swapped.err.find("step 0, move 1: robot 1 0 -> 1: robots 1 and 2 swap vertices 0 and 1"),
              std::string::npos)
        << swapped.err;

    make_Grid({"..."}, {{0, 0, 1, 0}, {2, 0, 2, 0}});
    // Both robots stand on (1,0) at time 1, and at time 2 each is on its goal. Only the moment in
    // between is wrong, so a check of the final arrangement alone would miss it.
    write_File(path("shared.vis"), "agents=2\nsolution=\n0:(0,0),(2,0)\n1:(1,0),(1,0)\n2:(1,0),(2,0)\n");
    ProgramRun shared = tool({"import-plan", "grid.inst", "shared.vis", "--rule", "standard", "-o", "shared.sol"});
    EXPECT_NE(shared.status, 0);
    EXPECT_FALSE(names_In(m_dir).count("shared.sol"));
}

// One refused plan: the grid and agents for make_Grid, the plan text with its format, and the
// result to expect.
struct BadPlan
{
    std::vector<std::string> rows;
    std::vector<std::vector<int>> agents;
    std::string format, text;
    bool serialize;
    // 1 when the text or a step is refused, 2 when the steps are allowed but the plan does not
    // bring the robots to their goals.
    int status;
    // A piece of the message that names the reason, so a case cannot pass by failing for another
    // one.
    std::string words;
};

TEST_F(VarnoToolPlans, PlansBreakingTheRulesOrTheFormatAreRefused)
{
    // The blocked map is three cells wide and two high, with the obstacle at (1,0).
    const std::vector<std::string> row = {"....."}, square = {"..", ".."}, blocked = {".@.", "..."};
    // The single robot has to go two cells to the right. The pair has swapped goals.
    const std::vector<std::vector<int>> one = {{0, 0, 2, 0}}, two = {{0, 0, 1, 0}, {1, 0, 0, 0}};
    const std::vector<std::vector<int>> cycle = {{0, 0, 1, 0}, {1, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 0, 0}};
    // The first three cases ask for --serialize and must still fail. In a cycle or a swap no robot
    // has a free cell ahead to go first, and two robots ending on one cell collide in whatever
    // order they move.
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
        {row, one, "tracker", "", false, 1, "0 records after the header where one was expected"},
        {row, one, "tracker", "agents,solution_plan\n1,rr\n1,rr\n", false, 1, "2 records after the header"},
        {row, one, "tracker", "agents\n1\n", false, 1, "the header has no solution_plan column"},
        {row, one, "tracker", "solution_plan\n\"rr\n", false, 1, "line 2: a quoted field is not closed"},
        {row, one, "tracker", "agents,solution_plan\n1\n", false, 1, "1 fields where the header has 2"},
        {row, one, "tracker", "agents,solution_plan\n2,rr\n", false, 1, "the record has 2 agents, the instance 1"},
        {row, one, "tracker", "agents,solution_plan\nx,rr\n", false, 1, "agents needs a number"},
        {row, one, "tracker", "solution_plan\nrx\n", false, 1, "column 2: 'x' is none of u, d, l, r, w"},
        {row, one, "tracker", "solution_plan\nu\n", false, 1, "off the grid or into a blocked cell"},
        {row, two, "tracker", "solution_plan\nr\n", false, 1, "1 lines for 2 robots"},
    };
    for (const BadPlan &c : cases)
    {
        // Names the case by its plan text when a check fails, since the cases share one loop.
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
        // The reason must come as a single line, with no second message from a later stage.
        EXPECT_EQ(1u, lines_Of(result.err).size()) << result.err;
        EXPECT_FALSE(names_In(m_dir).count("bad.sol"));
    }
}

// One move after sixteen million idle steps: the visualiser text would be hundreds of MB (the
// solution reader refuses so many empty steps before the export is reached), and a move string
// that long read back would be a table of as many positions.
TEST_F(VarnoToolPlans, LongPlansAreRefusedBeforeTheyFillMemoryOrDisk)
{
    // Five robots on seven cells. The first four are already on their goals and only the fifth has
    // a move to make.
    make_Grid({"......."}, {{0, 0, 0, 0}, {1, 0, 1, 0}, {2, 0, 2, 0}, {3, 0, 3, 0}, {4, 0, 5, 0}});
    // The one move is set at step 16000000, so the steps before it are empty, far above the
    // reader's bound of 1048576.
    write_File(path("late.sol"), "Fine solution\nLength:1\n5 # 4 ---> 5 (16000000)\n");
    ProgramRun exported = tool({"export", "grid.inst", "late.sol", "-o", "late.vis"});
    EXPECT_EQ(1, exported.status);
    EXPECT_NE(exported.err.find("more than 1048576 empty steps would be made"), std::string::npos) << exported.err;
    EXPECT_FALSE(names_In(m_dir).count("late.vis"));
    // Within the reader's bound, many robots over a million steps meet the export's own.
    std::vector<std::vector<int>> agents;
    // Robots 0 to 98 stay where they are, and robot 99 moves from cell 99 to cell 100, hence a row
    // of 101 cells. The solution file counts robots from 1 and calls it 100.
    for (int robot = 0; robot < 100; ++robot)
        agents.push_back({robot, 0, robot == 99 ? 100 : robot, 0});
    make_Grid({std::string(101, '.')}, agents);
    // A million empty steps stay below 1048576, so the reader accepts the file. Each time point
    // then writes 100 cells of six or seven characters, about 690 bytes, which makes some 690 MB
    // over a million lines.
    write_File(path("late.sol"), "Fine solution\nLength:1\n100 # 99 ---> 100 (1000000)\n");
    exported = tool({"export", "grid.inst", "late.sol", "-o", "late.vis"});
    EXPECT_EQ(1, exported.status);
    EXPECT_NE(exported.err.find("above the limit of 512 MB; nothing written"), std::string::npos) << exported.err;
    EXPECT_FALSE(names_In(m_dir).count("late.vis"));
    // Back to the seven-cell grid, as grid.inst now holds the one with a hundred robots.
    make_Grid({"......."}, {{0, 0, 0, 0}, {1, 0, 1, 0}, {2, 0, 2, 0}, {3, 0, 3, 0}, {4, 0, 5, 0}});

    // The four empty lines are robots that never move, and the fifth waits 27 million steps before
    // its one move. A table of five robots over that many time points would hold about 135 million
    // positions, although the file itself is only 27 MB.
    write_File(path("long.moves"), "\n\n\n\n" + std::string(27000000, 'w') + "r\n");
    ProgramRun imported = tool({"import-plan", "grid.inst", "long.moves", "--format", "moves", "-o", "long.sol"});
    EXPECT_EQ(1, imported.status);
    EXPECT_NE(imported.err.find("robot positions"), std::string::npos) << imported.err;
    EXPECT_FALSE(names_In(m_dir).count("long.sol"));
}

// The visualiser text gives places as column and row, and an instance written as plain vertices
// and edges has neither.
TEST_F(VarnoToolPlans, InstancesWithoutAGridHaveNoCellsToWrite)
{
    // Two vertices joined by one edge, with a plan that moves robot 1 from vertex 0 to vertex 1.
    // The plan suits the instance, so the refusal is due to the missing grid alone.
    write_File(path("path.inst"), "V =\n(0:-1)[1:0:-1]\n(1:-1)[0:1:-1]\nE =\n{1,0} (-1)\n");
    write_File(path("path.sol"), "Fine solution\nLength:1\n1 # 0 ---> 1 (0)\n");
    ProgramRun result = tool({"export", "path.inst", "path.sol", "-o", "path.vis"});
    EXPECT_EQ(1, result.status);
    EXPECT_NE(result.err.find("need a grid instance"), std::string::npos) << result.err;
    EXPECT_FALSE(names_In(m_dir).count("path.vis"));
}

} // namespace
