/*
 * Exercises sMultirobotSolution from building plans to reading them back from files. Plans are
 * written as nested lists, turned into solutions by make_Solution and turned back by plan_Of, so
 * that results compare as plain vectors. Shifting, merging, extracting, executing, printing and
 * parsing are each checked this way or by their exact text. The move count is checked alongside,
 * because it must keep in step with the moves held. The execution test also reads a global
 * statistics counter.
 */
#include "varno/core/arrangement.h"
#include "varno/core/solution.h"
#include "varno/core/statistics.h"
#include "varno/core/types.h"

#include "tests/varno/core/stream_capture.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

using namespace sVarno;
using varno_test::capture_Stream;
using varno_test::read_from;

namespace
{

typedef sMultirobotSolution::Move Move;

// Step by step, each move as robot, source, destination.
typedef std::vector<std::vector<std::vector<int>>> Plan;

// Steps come into being only through add_Move. An empty entry between moves becomes an empty step
// once a later move is added, while empty entries at the end leave no trace: {{{1, 0, 1}}, {}, {}}
// gives a solution of one step.
sMultirobotSolution make_Solution(const Plan &plan)
{
    sMultirobotSolution solution;
    for (int step = 0; step < (int)plan.size(); ++step)
    {
        for (const auto &m : plan[step])
        {
            solution.add_Move(step, Move(m[0], m[1], m[2]));
        }
    }
    return solution;
}

// The steps as a plan (empty steps included) and every step's m_time.
Plan plan_Of(const sMultirobotSolution &solution)
{
    Plan plan;
    for (const auto &step : solution.m_Steps)
    {
        plan.emplace_back();
        for (const Move &move : step.m_Moves)
        {
            plan.back().push_back({move.m_robot_id, move.m_src_vrtx_id, move.m_dest_vrtx_id});
        }
    }
    return plan;
}

// Kept apart from plan_Of because m_time is stored in the step and could disagree with the step's
// position.
std::vector<int> times_Of(const sMultirobotSolution &solution)
{
    std::vector<int> times;
    for (const auto &step : solution.m_Steps)
    {
        times.push_back(step.m_time);
    }
    return times;
}

// A has three moves in two steps. B has two moves in three steps, the middle one empty, so an
// operation that loses or closes gaps shows up with B.
const Plan A = {{{1, 0, 1}}, {{2, 3, 2}, {1, 1, 4}}};
const Plan B = {{{3, 5, 6}}, {}, {{3, 6, 7}}};

} // namespace

TEST(SolutionBasics, MoveAndUndefinedMove)
{
    EXPECT_TRUE(sMultirobotSolution::UNDEFINED_MOVE.is_Undefined());
    EXPECT_EQ(sMultirobotSolution::UNDEFINED_MOVE.m_robot_id, 0);
    EXPECT_EQ(sMultirobotSolution::UNDEFINED_MOVE.m_src_vrtx_id, 0);
    EXPECT_EQ(sMultirobotSolution::UNDEFINED_MOVE.m_dest_vrtx_id, 0);
    // The robot id decides: 0 and negative ids make a move undefined whatever its vertices are,
    // since robots count from 1.
    EXPECT_TRUE(Move(-3, 1, 2).is_Undefined());
    EXPECT_FALSE(Move(1, 1, 2).is_Undefined());
}

TEST(SolutionBasics, StepsGrowOnDemand)
{
    sMultirobotSolution solution;
    // Adding to step 3 of an empty solution creates steps 0 to 3, three of them empty, each with
    // its index as its time.
    solution.add_Move(3, Move(1, 0, 1));
    EXPECT_EQ(solution.get_StepCount(), 4);
    EXPECT_EQ(solution.calc_EmptySteps(), 3);
    EXPECT_EQ(solution.get_MoveCount(), 1);
    EXPECT_EQ(times_Of(solution), (std::vector<int>{0, 1, 2, 3}));
    // A negative step is ignored: the move is not stored and not counted.
    solution.add_Move(-1, Move(1, 1, 0));
    EXPECT_EQ(solution.get_MoveCount(), 1);

    // Step 4 arises as a gap, which makes the empty steps 0, 1, 2 and 4. Removing them brings
    // steps 3 and 5 down to 0 and 1, and their times are renumbered to match.
    solution.add_Move(5, Move(2, 4, 5));
    solution.remove_EmptySteps();
    EXPECT_EQ(plan_Of(solution), (Plan{{{1, 0, 1}}, {{2, 4, 5}}}));
    EXPECT_EQ(times_Of(solution), (std::vector<int>{0, 1}));
    EXPECT_EQ(solution.get_MoveCount(), 2);
    EXPECT_EQ(solution.calc_EmptySteps(), 0);
}

// A moved plan leaves an empty one behind that counts no moves and takes new ones.
TEST(SolutionBasics, MovingLeavesAnEmptyPlan)
{
    sMultirobotSolution source;
    source.add_Move(0, Move(1, 0, 1));
    source.add_Move(2, Move(2, 4, 5));
    sMultirobotSolution moved(std::move(source));
    EXPECT_EQ(plan_Of(moved), (Plan{{{1, 0, 1}}, {}, {{2, 4, 5}}}));
    EXPECT_EQ(moved.get_MoveCount(), 2);
    // Reading a moved-from object relies on a promise of this class. A count left at 2 beside an
    // emptied step list would be caught here.
    EXPECT_EQ(source.get_StepCount(), 0);
    EXPECT_EQ(source.get_MoveCount(), 0);

    // The emptied source grows again from nothing, with step 0 as a gap. The assignment after it
    // replaces what moved held instead of adding to it.
    source.add_Move(1, Move(3, 2, 3));
    moved = std::move(source);
    EXPECT_EQ(plan_Of(moved), (Plan{{}, {{3, 2, 3}}}));
    EXPECT_EQ(moved.get_MoveCount(), 1);
    EXPECT_EQ(source.get_MoveCount(), 0);
    EXPECT_EQ(source.get_StepCount(), 0);
}

// An int with a solution shifts it in time, and two solutions merge step by step. Concatenation is
// the two together: the second is shifted by the first's step count and then merged. All of them
// return new solutions, so the sources must come out unchanged.
TEST(SolutionPieces, ShiftMergeExtract)
{
    sMultirobotSolution a = make_Solution(A);
    sMultirobotSolution b = make_Solution(B);
    struct Case
    {
        const char *name;
        sMultirobotSolution result;
        Plan expected;
        int moves;
    };
    // A shift by -1 sends step 0 of A to -1, where it is dropped, and step 1 to 0, leaving two of
    // three moves. Extracting keeps the original step numbers: steps 1 to 2 of B give two empty
    // steps and then the move of step 2. Limits beyond the plan, such as -5 and 9, are cut to its
    // ends, and a first step above the last gives an empty solution.
    const Case cases[] = {
        {"shift by 2", sMultirobotSolution(2, a), {{}, {}, {{1, 0, 1}}, {{2, 3, 2}, {1, 1, 4}}}, 3},
        {"shift by 0", sMultirobotSolution(0, b), B, 2},
        {"negative shift drops early moves", sMultirobotSolution(-1, a), {{{2, 3, 2}, {1, 1, 4}}}, 2},
        {"shift of an empty solution", sMultirobotSolution(4, sMultirobotSolution()), {}, 0},
        {"trailing empty steps are not shifted",
         sMultirobotSolution(1, make_Solution({{{1, 0, 1}}, {}, {}})),
         {{}, {{1, 0, 1}}},
         1},
        {"concatenation",
         sMultirobotSolution(a, sMultirobotSolution(a.get_StepCount(), b)),
         {{{1, 0, 1}}, {{2, 3, 2}, {1, 1, 4}}, {{3, 5, 6}}, {}, {{3, 6, 7}}},
         5},
        {"merge without shift, first's moves first",
         sMultirobotSolution(a, b),
         {{{1, 0, 1}, {3, 5, 6}}, {{2, 3, 2}, {1, 1, 4}}, {{3, 6, 7}}},
         5},
        {"extract 1..2", make_Solution(B).extract_Subsolution(1, 2), {{}, {}, {{3, 6, 7}}}, 1},
        {"extract 2..3 of five steps",
         make_Solution({{{1, 0, 1}}, {{1, 1, 2}}, {{1, 2, 3}}, {{1, 3, 4}}, {{1, 4, 5}}}).extract_Subsolution(2, 3),
         {{}, {}, {{1, 2, 3}}, {{1, 3, 4}}},
         2},
        {"extract with first above last", a.extract_Subsolution(1, 0), {}, 0},
        {"extract bounds are clipped", a.extract_Subsolution(-5, 9), A, 3},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plan_Of(c.result), c.expected);
        EXPECT_EQ(c.result.get_MoveCount(), c.moves);
        // Moves that change step must not bring their old time along: position and m_time have to
        // agree in every result.
        for (int i = 0; i < c.result.get_StepCount(); ++i)
        {
            EXPECT_EQ(c.result.m_Steps[i].m_time, i);
        }
    }
    // The sources stay as they were.
    EXPECT_EQ(plan_Of(a), A);
    EXPECT_EQ(plan_Of(b), B);
}

TEST(SolutionExecution, StepCounts)
{
    // Robot 1 walks 0 -> 1 -> 2 -> 3 in steps 0, 1 and 3; robot 2 moves 5 -> 4 in step 1.
    sRobotArrangement initial(6, 2);
    initial.place_Robot(1, 0);
    initial.place_Robot(2, 5);
    sMultirobotSolution solution = make_Solution({{{1, 0, 1}}, {{1, 1, 2}, {2, 5, 4}}, {}, {{1, 2, 3}}});

    struct Case
    {
        int step_count;
        std::vector<int> locations;
        int moves;
    };
    // The number is how many steps to run, not the last index. With 1 only step 0 runs. With 2
    // robot 1 reaches vertex 2 and robot 2 vertex 4, after three moves, and 3 adds nothing as step
    // 2 is empty. Both -1 and numbers beyond the plan run everything, while 0 and -2 run nothing.
    // Entry 0 of the locations is -1 because no robot has id 0.
    const Case cases[] = {
        {-1, {-1, 3, 4}, 4}, {4, {-1, 3, 4}, 4}, {9, {-1, 3, 4}, 4}, {1, {-1, 1, 5}, 1},
        {2, {-1, 2, 4}, 3},  {3, {-1, 2, 4}, 3}, {0, {-1, 0, 5}, 0}, {-2, {-1, 0, 5}, 0},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.step_count);
        // The result starts with a wrong size, one vertex and seven robots, and has to take over
        // the shape of the initial arrangement.
        sRobotArrangement result(1, 7);
        // The counter is global and keeps growing over calls, so only the difference tells how
        // many moves this call executed.
        int64_t before = s_GlobalPhaseStatistics.get_CurrentPhase()->m_move_Executions;
        solution.execute_Solution(initial, result, c.step_count);
        EXPECT_EQ(s_GlobalPhaseStatistics.get_CurrentPhase()->m_move_Executions - before, c.moves);
        EXPECT_EQ(result.m_robot_Locs, c.locations);
        // An arrangement stores places twice, by robot and by vertex. An occupied vertex must name
        // a robot whose own location is that vertex.
        for (int v = 0; v < result.get_VertexCount(); ++v)
        {
            int robot = result.get_VertexOccupancy(v);
            EXPECT_TRUE(robot == 0 || result.get_RobotLocation(robot) == v);
        }
    }
    // Leaving out the step count runs the whole plan.
    sRobotArrangement all;
    solution.execute_Solution(initial, all);
    EXPECT_EQ(all.m_robot_Locs, (std::vector<int>{-1, 3, 4}));
}

TEST(SolutionWriters, Dump)
{
    struct Case
    {
        sMultirobotSolution solution;
        std::string indent;
        std::string expected;
    };
    sMultirobotSolution renumbered = make_Solution({{}, {{1, 0, 1}}});
    renumbered.remove_EmptySteps();
    // The ratio is moves per step with empty steps included: 6 moves in 4 steps give 1.500. A plan
    // without steps prints 0.000 instead of dividing by zero. The indent goes before each line,
    // and step lines stand four spaces deeper. The spelling of the header is part of the output
    // compared.
    const Case cases[] = {
        {make_Solution({{{1, 0, 1}, {2, 3, 4}}, {}, {{1, 1, 2}, {2, 4, 5}}, {{3, 7, 8}, {4, 9, 10}}}), "  ",
         "  Mulirobot solution: (|moves| = 6, paralellism = 1.500) [\n"
         "      Step 0: 1#0->1 2#3->4 \n"
         "      Step 1: \n"
         "      Step 2: 1#1->2 2#4->5 \n"
         "      Step 3: 3#7->8 4#9->10 \n"
         "  ]\n"},
        {sMultirobotSolution(), "",
         "Mulirobot solution: (|moves| = 0, paralellism = 0.000) [\n"
         "]\n"},
        {renumbered, "",
         "Mulirobot solution: (|moves| = 1, paralellism = 1.000) [\n"
         "    Step 0: 1#0->1 \n"
         "]\n"},
    };
    for (const Case &c : cases)
    {
        EXPECT_EQ(capture_Stream([&](FILE *out) { c.solution.to_Stream(out, c.indent); }), c.expected);
    }
}

// Length is the number of move lines, not of steps. An empty step gets no line and shows only as a
// gap in the numbers in parentheses, here from 0 to 2.
TEST(SolutionWriters, MultirobotSection)
{
    sMultirobotSolution solution = make_Solution({{{1, 0, 1}}, {}, {{2, 3, 2}, {1, 1, 4}}});
    EXPECT_EQ(capture_Stream([&](FILE *out) { solution.to_Stream_multirobot(out, ""); }),
              "Fine solution\n"
              "Length:3\n"
              "1 # 0 ---> 1 (0)\n"
              "2 # 3 ---> 2 (2)\n"
              "1 # 1 ---> 4 (2)\n");
    EXPECT_EQ(capture_Stream([&](FILE *out) { sMultirobotSolution().to_Stream_multirobot(out, "\t"); }),
              "\tFine solution\n\tLength:0\n");
    // Every line carries the indent; numbers of any size and sign are written in full.
    sMultirobotSolution wide = make_Solution({{{2147483647, -2147483647 - 1, 10}}, {{-7, 0, 1000000}}});
    EXPECT_EQ(capture_Stream([&](FILE *out) { wide.to_Stream_multirobot(out, "  "); }),
              "  Fine solution\n  Length:2\n  2147483647 # -2147483648 ---> 10 (0)\n  -7 # 0 ---> 1000000 (1)\n");
    // A plan larger than one written block: the same lines as formatted one by one.
    sMultirobotSolution large;
    std::string expected = "\tFine solution\n\tLength:6000\n";
    for (int i = 0; i < 6000; ++i)
    {
        // Three moves share a step, so 6000 moves fill steps 0 to 1999, and Length differs from
        // the step count.
        large.add_Move(i / 3, sMultirobotSolution::Move(i % 97 + 1, i, i + 12345));
        char line[96];
        snprintf(line, sizeof(line), "\t%d # %d ---> %d (%d)\n", i % 97 + 1, i, i + 12345, i / 3);
        expected += line;
    }
    EXPECT_EQ(capture_Stream([&](FILE *out) { large.to_Stream_multirobot(out, "\t"); }), expected);
    // Positions, not m_time, are written.
    sMultirobotSolution renumbered = make_Solution({{}, {{1, 0, 1}}});
    // The time is set to disagree with the position 1, and the line must still end in (1).
    renumbered.m_Steps[1].m_time = 7;
    EXPECT_EQ(capture_Stream([&](FILE *out) { renumbered.to_Stream_multirobot(out, ""); }),
              "Fine solution\nLength:1\n1 # 0 ---> 1 (1)\n");
}

TEST(SolutionReader, RoundTripKeepsEmptySteps)
{
    // The gap at step 1 survives the text because the last move carries its own step number, 2.
    sMultirobotSolution source = make_Solution({{{1, 0, 1}, {2, 5, 4}}, {}, {{1, 1, 2}}});
    std::string text = capture_Stream([&](FILE *out) { source.to_Stream_multirobot(out, ""); });
    sMultirobotSolution read;
    ASSERT_EQ(read_from(text, [&](FILE *in) { return read.from_Stream_multirobot(in); }), 0);
    EXPECT_EQ(plan_Of(read), plan_Of(source));
    EXPECT_EQ(read.get_MoveCount(), 3);
}

TEST(SolutionReader, Cases)
{
    // The solution is not empty before reading, which shows two rules at once: a successful read
    // adds to what is there, and a failed one changes nothing.
    const Plan held = {{{9, 8, 7}}};
    struct Case
    {
        const char *name;
        std::string text;
        int result;
        Plan expected; // what the solution holds afterwards (it held `held` before)
    };
    // The number in parentheses picks the step, so lines may come in any order, and new moves
    // follow the held one in step 0. A Length of 0 or below reads no line and succeeds, as does a
    // text without the section. One bad line discards the good lines before it too. The step
    // 4294967296 is 2 to the power 32 and would turn into a valid step 0 if cut to 32 bits.
    const Case cases[] = {
        {"lines in any order, gaps become empty steps",
         "V =\n(0:-1)[1]\n\nFine solution\nLength:3\n4 # 2 ---> 3 (3)\n1 # 0 ---> 1 (0)\n2 # 5 ---> 6 (0)\n",
         0,
         {{{9, 8, 7}, {1, 0, 1}, {2, 5, 6}}, {}, {}, {{4, 2, 3}}}},
        {"indented Length line", "Fine solution\n   Length:1\n1 # 0 ---> 1 (1)\n", 0, {{{9, 8, 7}}, {{1, 0, 1}}}},
        {"only Length lines are read",
         "Fine solution\nLength:1\n1 # 0 ---> 1 (0)\n2 # 0 ---> 1 (0)\n",
         0,
         {{{9, 8, 7}, {1, 0, 1}}}},
        {"Length 0", "Fine solution\nLength:0\n1 # 0 ---> 1 (0)\n", 0, held},
        {"negative Length", "Fine solution\nLength:-4\n1 # 0 ---> 1 (0)\n", 0, held},
        {"no section", "V =\n(0:-1)[1]\nE =\n", 0, held},
        {"a section line must start with F", "  Fine solution\nLength:1\n1 # 0 ---> 1 (0)\n", 0, held},
        {"robot 0 is accepted", "Fine solution\nLength:1\n0 # 0 ---> 0 (0)\n", 0, {{{9, 8, 7}, {0, 0, 0}}}},
        {"negative robot", "Fine solution\nLength:2\n1 # 0 ---> 1 (0)\n-1 # 0 ---> 1 (1)\n", sSOLUTION_MOVE_ERROR,
         held},
        {"negative step", "Fine solution\nLength:1\n1 # 0 ---> 1 (-1)\n", sSOLUTION_MOVE_ERROR, held},
        {"step above the maximum", "Fine solution\nLength:1\n1 # 0 ---> 1 (16777216)\n", sSOLUTION_MOVE_ERROR, held},
        {"step beyond 32 bits", "Fine solution\nLength:1\n1 # 0 ---> 1 (4294967296)\n", sSOLUTION_MOVE_ERROR, held},
        {"fewer lines than Length", "Fine solution\nLength:3\n1 # 0 ---> 1 (0)\n", sSOLUTION_MOVE_ERROR, held},
        {"huge Length", "Fine solution\nLength:2147483647\n1 # 0 ---> 1 (0)\n", sSOLUTION_MOVE_ERROR, held},
        {"line that does not scan", "Fine solution\nLength:2\n1 # 0 ---> 1 (0)\n2 # 0 -> 1 (0)\n", sSOLUTION_MOVE_ERROR,
         held},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        sMultirobotSolution solution = make_Solution(held);
        int result = read_from(c.text, [&](FILE *in) { return solution.from_Stream_multirobot(in); });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(plan_Of(solution), c.expected);
        // The count is taken from the expected plan, so moves dropped by a failed read must not
        // linger in the solution's own total.
        int moves = 0;
        for (const auto &step : c.expected)
        {
            moves += (int)step.size();
        }
        EXPECT_EQ(solution.get_MoveCount(), moves);
    }
}

TEST(SolutionFiles, WriteReadAndOpenFailures)
{
    varno_test::ScratchDirectory scratch("varno-core-test");
    ASSERT_TRUE(scratch.is_Ready());
    sMultirobotSolution source = make_Solution(B);
    const std::string path = scratch.file("solution.txt");
    ASSERT_EQ(source.to_File_multirobot(path, ""), 0);
    EXPECT_EQ(varno_test::read_File(path), "Fine solution\nLength:2\n3 # 5 ---> 6 (0)\n3 # 6 ---> 7 (2)\n");
    sMultirobotSolution read;
    EXPECT_EQ(read.from_File_multirobot(path), 0);
    EXPECT_EQ(plan_Of(read), B);

    // The same path is overwritten with a negative step. The read that follows has to fail and
    // leave the plan from the first read in place.
    FILE *file = fopen(path.c_str(), "w");
    fprintf(file, "Fine solution\nLength:1\n1 # 0 ---> 1 (-3)\n");
    fclose(file);
    EXPECT_EQ(read.from_File_multirobot(path), sSOLUTION_MOVE_ERROR);
    EXPECT_EQ(plan_Of(read), B);

    // The directory "missing" does not exist and writing does not create it, so opening fails both
    // for writing and for reading.
    EXPECT_EQ(source.to_File_multirobot(scratch.file("missing/s.txt"), ""), sSOLUTION_OPEN_ERROR);
    EXPECT_FALSE(varno_test::file_Exists(scratch.file("missing/s.txt")));
    EXPECT_EQ(read.from_File_multirobot(scratch.file("missing/s.txt")), sSOLUTION_OPEN_ERROR);
    EXPECT_EQ(plan_Of(read), B);
}

// Random solutions: the Length line promises exactly the move lines written, and reading the
// text back gives the same moves in the same steps (trailing empty steps are not carried).
TEST(SolutionReader, GeneratedRoundTrips)
{
    // The seed is fixed and the generator's sequence is set by the C++ standard, so a failing
    // round can be repeated.
    std::mt19937 generator(5);
    for (int round = 0; round < 200; ++round)
    {
        sMultirobotSolution source;
        // Between 0 and 11 moves, so plans without any move take part as well.
        int moves = generator() % 12;
        for (int i = 0; i < moves; ++i)
        {
            source.add_Move(generator() % 8, Move(1 + generator() % 5, generator() % 20, generator() % 20));
        }
        std::string text = capture_Stream([&](FILE *out) { source.to_Stream_multirobot(out, ""); });
        int lines = 0;
        for (char c : text)
        {
            lines += c == '\n';
        }
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // test for a prefix.
        EXPECT_EQ(text.rfind("Fine solution\nLength:" + std::to_string(source.get_MoveCount()) + "\n", 0), 0u);
        // The two lines taken off are the section title and the Length line.
        EXPECT_EQ(lines - 2, source.get_MoveCount());

        sMultirobotSolution read;
        ASSERT_EQ(read_from(text, [&](FILE *in) { return read.from_Stream_multirobot(in); }), 0);
        // The comparison can be exact because the source never ends in an empty step: its last
        // step exists only because a move was added there.
        EXPECT_EQ(plan_Of(read), plan_Of(source));
        EXPECT_EQ(read.get_MoveCount(), source.get_MoveCount());
    }
}
