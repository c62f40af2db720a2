/*
 * Judges multi-robot plans on one fixed graph of eight vertices and compares the verdict, the step
 * and the whole text of the reason under the strict and the standard move rule. Single steps come
 * from a table and go through check_Plan. Longer plans add the check of the goal. sPlanReplay is
 * driven step by step to see what a refusal leaves behind. Reasons are compared as full strings,
 * so a change of wording in the checker breaks these tests.
 */
#include "varno/core/plan_check.h"

#include "varno/core/instance.h"
#include "varno/core/solution.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sVarno;

namespace
{

// A path 0 - 1 - 2 - 3 - 4 and a triangle 5 - 6 - 7 beside it, so that chains, swaps and
// rotations all fit on one graph.
sUndirectedGraph small_Graph(void)
{
    sUndirectedGraph graph;
    graph.add_Vertices(8);
    // The loop ends at v = 3, which makes 3 - 4 the last edge of the path. Vertex 4 stays
    // unconnected to 5, and the triangle is a part of its own.
    for (int v = 0; v < 4; ++v)
        graph.add_Edge(v, v + 1);
    graph.add_Edge(5, 6);
    graph.add_Edge(6, 7);
    graph.add_Edge(7, 5);
    return graph;
}

// One row of the table: the placement before the step, its moves in listed order, and the reason
// expected under either rule. The order of the moves matters, since the strict reason names the
// first move that fails.
struct StepCase
{
    const char *name;
    std::vector<int> starts;             // robot r at starts[r - 1]
    std::vector<std::vector<int>> moves; // {robot, from, to}, one step
    const char *strict;                  // the reason under the strict rule, "" when legal
    const char *standard;                // the same under the standard rule
};

// The two chains show the effect of order under the strict rule. Head first, robot 3 goes 2 -> 3
// legally and robot 2 is then refused, because vertex 2 was taken when the step began. Tail first,
// the very first move fails, because robot 2 still stands on vertex 1. The standard rule accepts
// both orders and the rotation, but not the swap.
const StepCase step_Cases[] = {
    {"a free move", {0}, {{1, 0, 1}}, "", ""},
    {"a chain that follows, head first",
     {0, 1, 2},
     {{3, 2, 3}, {2, 1, 2}, {1, 0, 1}},
     "robot 2 1 -> 2: vertex 2 is not empty at the start of the step",
     ""},
    {"a chain that follows, tail first",
     {0, 1, 2},
     {{1, 0, 1}, {2, 1, 2}, {3, 2, 3}},
     "robot 1 0 -> 1: vertex 1 is occupied by robot 2",
     ""},
    {"a rotation of three",
     {5, 6, 7},
     {{1, 5, 6}, {2, 6, 7}, {3, 7, 5}},
     "robot 1 5 -> 6: vertex 6 is occupied by robot 2",
     ""},
    {"a swap",
     {1, 2},
     {{1, 1, 2}, {2, 2, 1}},
     "robot 1 1 -> 2: vertex 2 is occupied by robot 2",
     "robot 1 1 -> 2: robots 1 and 2 swap vertices 1 and 2"},
    {"two robots into one vertex",
     {0, 2},
     {{1, 0, 1}, {2, 2, 1}},
     "robot 2 2 -> 1: robot 1 already enters vertex 1 in this step",
     "robot 2 2 -> 1: robot 1 already enters vertex 1 in this step"},
    {"entering a vertex whose robot stays",
     {0, 1},
     {{1, 0, 1}},
     "robot 1 0 -> 1: vertex 1 is occupied by robot 2",
     "robot 1 0 -> 1: vertex 1 is occupied by robot 2, which does not move in this step"},
    {"not adjacent",
     {0},
     {{1, 0, 2}},
     "robot 1 0 -> 2: the vertices are not adjacent",
     "robot 1 0 -> 2: the vertices are not adjacent"},
    {"a robot twice",
     {0},
     {{1, 0, 1}, {1, 1, 2}},
     "robot 1 1 -> 2: the robot already moved in this step",
     "robot 1 1 -> 2: the robot already moved in this step"},
    {"wrong source",
     {0},
     {{1, 3, 4}},
     "robot 1 3 -> 4: the robot stands on vertex 0",
     "robot 1 3 -> 4: the robot stands on vertex 0"},
    {"no such robot", {0}, {{2, 0, 1}}, "there is no robot 2", "there is no robot 2"},
    {"no such vertex",
     {4},
     {{1, 4, 9}},
     "robot 1 4 -> 9: vertex 9 is not in the graph",
     "robot 1 4 -> 9: vertex 9 is not in the graph"},
};

TEST(PlanCheck, OneStepUnderBothRules)
{
    const sUndirectedGraph graph = small_Graph();
    for (const StepCase &c : step_Cases)
    {
        // The 8 has to match the vertex count of small_Graph, or the arrangement itself would be
        // the fault. Robot ids start at 1, hence the r + 1 below.
        sRobotArrangement start(8, int(c.starts.size()));
        for (size_t r = 0; r < c.starts.size(); ++r)
            start.place_Robot(int(r) + 1, c.starts[r]);
        sMultirobotSolution solution;
        for (const std::vector<int> &m : c.moves)
            solution.add_Move(0, sMultirobotSolution::Move(m[0], m[1], m[2]));
        for (sMoveRule rule : {sMoveRule::strict, sMoveRule::standard})
        {
            const std::string expected = rule == sMoveRule::strict ? c.strict : c.standard;
            // With nullptr as the goal only the moves are judged, not where the robots end.
            const sPlanCheck check = check_Plan(graph, start, nullptr, solution, rule);
            EXPECT_EQ(check.m_valid, expected.empty()) << c.name << ", " << rule_Name(rule);
            EXPECT_EQ(check.m_reason, expected) << c.name << ", " << rule_Name(rule);
            // A legal row has no fault to locate. In a refused row the fault lies in step 0, the
            // only step there is.
            if (!check.m_valid)
            {
                EXPECT_EQ(check.m_step, 0) << c.name;
            }
        }
    }
}

TEST(PlanCheck, StandardStepsApplyAsAWholeAndTheGoalIsChecked)
{
    const sUndirectedGraph graph = small_Graph();
    sRobotArrangement start(8, 3), goal(8, 3);
    // Robots 1, 2, 3 start on 0, 1, 2 and have their goals on 2, 3, 4, two steps along the path.
    for (int r = 1; r <= 3; ++r)
    {
        start.place_Robot(r, r - 1);
        goal.place_Robot(r, r + 1);
    }
    sMultirobotSolution solution;
    for (int step = 0; step < 2; ++step)
        for (int r = 1; r <= 3; ++r) // tail first: each robot enters the vertex its leader leaves
            solution.add_Move(step, sMultirobotSolution::Move(r, r - 1 + step, r + step));
    sMultirobotInstance instance(graph, start, goal);
    EXPECT_TRUE(check_Plan(instance, solution, sMoveRule::standard).m_valid);
    // Without a rule argument the strict one applies. The text counts moves from 1 but steps from
    // 0.
    EXPECT_EQ(check_Plan(instance, solution).to_String(),
              "step 0, move 1: robot 1 0 -> 1: vertex 1 is occupied by robot 2");

    // Only step 0 is kept, so the robots end on 1, 2, 3. Robot 1 is the first one off its goal,
    // and m_step is -1 because no single step is to blame.
    sMultirobotSolution short_by_one = solution.extract_Subsolution(0, 0);
    const sPlanCheck check = check_Plan(instance, short_by_one, sMoveRule::standard);
    EXPECT_FALSE(check.m_valid);
    EXPECT_EQ(check.m_step, -1);
    EXPECT_EQ(check.to_String(), "after the last step robot 1 stands on vertex 1, its goal is vertex 2");
}

// Arrangements that do not fit the graph or each other are faults before any step; the replay
// refuses to run a step from them.
TEST(PlanCheck, BrokenArrangementsAreFaultsBeforeTheFirstStep)
{
    const sUndirectedGraph graph = small_Graph();
    sMultirobotSolution one_move;
    one_move.add_Move(0, sMultirobotSolution::Move(1, 0, 1));

    // Nine vertices make 8 a valid place in this arrangement, though the graph ends at 7.
    sRobotArrangement outside(9, 1);
    outside.place_Robot(1, 8);
    sRobotArrangement doubled(8, 2);
    // The fields are written directly to put two robots on vertex 0. The occupancy has room for
    // one id per vertex, so the clash shows only in the robots' locations.
    doubled.m_robot_Locs[1] = doubled.m_robot_Locs[2] = 0;
    doubled.m_vertex_Occups[0] = 2;
    sRobotArrangement start(8, 1), fewer(8, 0);
    start.place_Robot(1, 0);
    const struct
    {
        const sRobotArrangement &start;
        const sRobotArrangement *goal;
        const char *reason;
    } cases[] = {
        {outside, nullptr, "robot 1 starts on vertex 8, which is not in the graph"},
        {doubled, nullptr, "robots 1 and 2 both start on vertex 0"},
        {start, &fewer, "the goal arrangement has 0 robots, the start 1"},
    };
    for (const auto &c : cases)
        for (sMoveRule rule : {sMoveRule::strict, sMoveRule::standard})
        {
            const sPlanCheck check = check_Plan(graph, c.start, c.goal, one_move, rule);
            EXPECT_FALSE(check.m_valid) << c.reason;
            EXPECT_EQ(check.m_step, -1) << c.reason;
            EXPECT_EQ(check.to_String(), c.reason);
        }

    sPlanReplay replay(graph, outside, sMoveRule::strict);
    EXPECT_FALSE(replay.is_Ready());
    // A step without moves holds nothing to object to, so the refusal can come only from the
    // replay not being ready.
    EXPECT_FALSE(replay.run_Step(nullptr, 0));
}

// A refused step leaves the replay where the step started, so a caller may report it and stop
// without having half a step applied.
TEST(PlanCheck, ARefusedStepChangesNothing)
{
    const sUndirectedGraph graph = small_Graph();
    sRobotArrangement start(8, 2);
    start.place_Robot(1, 0);
    start.place_Robot(2, 2);
    for (sMoveRule rule : {sMoveRule::strict, sMoveRule::standard})
    {
        sPlanReplay replay(graph, start, rule);
        // The strict rule stops at the second bad move, since robot 2 stood on vertex 2 when the
        // step began. The standard rule lets it pass and stops at the third, robot 2's second
        // move. m_move counts from 0, which gives 1 and 2.
        const sMultirobotSolution::Move good[] = {{1, 0, 1}}, bad[] = {{2, 2, 3}, {1, 1, 2}, {2, 3, 4}};
        ASSERT_TRUE(replay.run_Step(good, 1));
        EXPECT_FALSE(replay.run_Step(bad, 3)) << rule_Name(rule);
        EXPECT_EQ(replay.get_Fault().m_step, 1);
        EXPECT_EQ(replay.get_Fault().m_move, rule == sMoveRule::strict ? 1 : 2);
        // Robot 2's move 2 -> 3 was fine by itself, yet it is not kept.
        EXPECT_EQ(replay.get_RobotLocation(1), 1);
        EXPECT_EQ(replay.get_RobotLocation(2), 2);
        EXPECT_EQ(replay.get_RobotLocation(0), -1);
        EXPECT_EQ(replay.get_RobotLocation(3), -1);
        EXPECT_EQ(replay.get_StepCount(), 1);
    }
}

TEST(PlanCheck, RuleNamesRoundTrip)
{
    for (sMoveRule rule : {sMoveRule::strict, sMoveRule::standard})
    {
        // Starting from the other rule makes a parse that writes nothing fail the comparison.
        sMoveRule read = rule == sMoveRule::strict ? sMoveRule::standard : sMoveRule::strict;
        EXPECT_TRUE(parse_MoveRule(rule_Name(rule), read));
        EXPECT_EQ(read, rule);
    }
    // Names are case-sensitive, and a failed parse leaves its output as it was.
    sMoveRule untouched = sMoveRule::standard;
    EXPECT_FALSE(parse_MoveRule("Strict", untouched));
    EXPECT_EQ(untouched, sMoveRule::standard);
}

} // namespace
