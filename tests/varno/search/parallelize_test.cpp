/*
 * Checks the routines that pack a plan's moves into as few parallel steps as they find and those
 * that drop moves out and back. Random walks yield legal plans; each goes through a routine, and
 * the result is judged by a separate plan checker and by its step and move counts. Two rules run
 * through the tests: under the strict one a robot enters only a vertex that was empty when the
 * step began, while the standard one also lets robots follow one another and rotate. The remaining
 * tests fix small hand-made cases: broken starts, illegal moves, an empty plan and a deadline
 * already gone.
 */
#include "varno/search/parallelize.h"

#include "search_fixture.h"

#include "varno/core/plan_check.h"
#include "varno/core/types.h"

#include <gtest/gtest.h>

namespace
{

using namespace search_test;
typedef sMultirobotSolution::Move Move;

// A random legal plan from the arrangement: random walks of random robots into empty
// neighbours, one move per step, and sometimes several moves packed into one parallel step.
sMultirobotSolution random_Plan(const sUndirectedGraph &graph, sRobotArrangement arrangement, int steps, bool pack,
                                std::mt19937 &random)
{
    sMultirobotSolution plan;
    int R = arrangement.get_RobotCount();
    for (int step = 0; step < steps; ++step)
    {
        // With pack a step aims at one to three moves, otherwise at exactly one.
        int wanted = pack ? 1 + (int)(random() % 3) : 1;
        // Vacancy is judged against this copy from the start of the step, while arrangement moves
        // on. A vertex left during the step therefore still counts as occupied, which keeps the
        // plan legal under the strict rule.
        sRobotArrangement start = arrangement;
        // A robot may move once in a step, and no two may enter the same vertex; start alone would
        // show neither, as it does not change within the step.
        std::set<int> moved, entered;
        // The ten tries bound the search when the robots are hemmed in, so a step can end with
        // fewer moves than wanted, or with none.
        for (int attempt = 0; attempt < 10 && (int)moved.size() < wanted; ++attempt)
        {
            int r = 1 + (int)(random() % R);
            if (moved.count(r) != 0)
            {
                continue;
            }
            std::vector<int> free;
            for (int u : neighbors_of(graph, start.get_RobotLocation(r)))
            {
                if (start.get_VertexOccupancy(u) == 0 && entered.count(u) == 0)
                {
                    free.push_back(u);
                }
            }
            if (free.empty())
            {
                continue;
            }
            int u = free[random() % free.size()];
            plan.add_Move(step, Move(r, start.get_RobotLocation(r), u));
            arrangement.move_Robot(r, u);
            moved.insert(r);
            entered.insert(u);
        }
    }
    // Steps in which no robot found a free neighbour go, so that later comparisons of step counts
    // are not won just by dropping gaps.
    plan.remove_EmptySteps();
    return plan;
}

// Replays the plan from initial. The tests use the result as the goal arrangement, so the checker
// also proves that a repacked plan ends where the original did.
sRobotArrangement end_Of(const sRobotArrangement &initial, const sMultirobotSolution &plan)
{
    sRobotArrangement result;
    plan.execute_Solution(initial, result);
    return result;
}

TEST(Parallelize, MovesGoAsEarlyAsTheVerticesAllow)
{
    // Path 0-1-2-3: robot 2 leaves 2 for 3 while robot 1 steps onto 1; robot 1 may enter 2 only
    // in the next step (no following), and robot 3 on the isolated pair waits for nobody.
    sUndirectedGraph graph = make_Path(4);
    sMultirobotInstance instance = make_Instance(graph, {0, 2}, {2, 3});
    // Robot 2's move comes first because the list is read as one move after another: vertex 2 must
    // be empty before robot 1 can reach it.
    std::vector<Move> moves = {Move(2, 2, 3), Move(1, 0, 1), Move(1, 1, 2)};
    sMultirobotSolution parallel;
    ASSERT_EQ(parallelize_Moves(graph, instance.m_initial_arrangement, moves, parallel), 0);
    ASSERT_EQ(parallel.get_StepCount(), 2);
    // Step 0 takes 2 to 3 and 0 to 1 together; 1 to 2 is left for step 1, as robot 1 has already
    // moved and vertex 2 was still occupied when step 0 began.
    EXPECT_EQ(parallel.m_Steps[0].m_Moves.size(), 2u);
    EXPECT_EQ(parallel.m_Steps[1].m_Moves.size(), 1u);
    EXPECT_EQ(check_Parallel(instance, parallel), "");
    EXPECT_EQ(parallel.get_MoveCount(), 3);
}

TEST(Parallelize, NeverBreaksNorLengthensAGeneratedPlan)
{
    // The fixed seed repeats the same plans on each run, so the round number in a failure message
    // is enough to find the case again.
    std::mt19937 random(7);
    std::vector<sUndirectedGraph> graphs = {make_Grid(4, 4), make_Grid(5, 3, {6, 7}), make_Cycle(7), make_Path(6),
                                            make_Grid(6, 6, {7, 14, 21, 28})};
    for (int round = 0; round < 400; ++round)
    {
        const sUndirectedGraph &graph = graphs[round % graphs.size()];
        int n = graph.get_VertexCount();
        // At most n - 1 robots, so at least one vertex stays empty.
        int R = 1 + (int)(random() % (n - 1));
        sMultirobotInstance start = random_Instance(graph, R, random);
        // Five graphs against two kinds of plan: as 5 and 2 share no factor, each graph meets both
        // packed and one-move-a-step plans.
        bool pack = round % 2 == 1;
        sMultirobotSolution plan = random_Plan(graph, start.m_initial_arrangement, 1 + (int)(random() % 40), pack,
                                               random);
        sMultirobotInstance instance(graph, start.m_initial_arrangement, end_Of(start.m_initial_arrangement, plan));
        // The input is checked first, so that a later failure points at the packing and not at the
        // generator.
        ASSERT_EQ(check_Parallel(instance, plan), "");

        sMultirobotSolution parallel;
        ASSERT_EQ(parallelize_Solution(graph, instance.m_initial_arrangement, plan, parallel), 0);
        ASSERT_EQ(check_Parallel(instance, parallel), "") << "round " << round;
        EXPECT_LE(parallel.get_StepCount(), plan.get_StepCount());
        // Packing only shifts moves in time; a differing count would mean that a move was lost or
        // doubled.
        EXPECT_EQ(parallel.get_MoveCount(), plan.get_MoveCount());
        EXPECT_EQ(parallel.calc_EmptySteps(), 0);

        // A second pass finds nothing left to pull forward.
        sMultirobotSolution again;
        ASSERT_EQ(parallelize_Solution(graph, instance.m_initial_arrangement, parallel, again), 0);
        EXPECT_EQ(again.get_StepCount(), parallel.get_StepCount());
    }
}

TEST(Parallelize, UnderTheStandardRuleARobotFollowsAndARotationStaysTogether)
{
    // Path 0-1-2-3: robot 1 follows robot 2 in the step robot 2 leaves (the strict rule waits
    // a step). On a full triangle only rotations move anyone: three of them, an empty step
    // between each, pack into three steps, and the strict rule refuses them.
    sUndirectedGraph graph = make_Path(4);
    sRobotArrangement initial = make_Arrangement(4, {0, 1});
    // Strict: 2 goes 1 to 2; then 1 goes 0 to 1 while 2 goes 2 to 3; then 1 goes 1 to 2, three
    // steps. Standard: both robots advance together twice, two steps.
    const std::vector<Move> chain = {Move(2, 1, 2), Move(1, 0, 1), Move(2, 2, 3), Move(1, 1, 2)};
    sMultirobotSolution strict, standard;
    ASSERT_EQ(parallelize_Moves(graph, initial, chain, strict), 0);
    ASSERT_EQ(parallelize_Moves(graph, initial, chain, standard, sMoveRule::standard), 0);
    EXPECT_EQ(strict.get_StepCount(), 3);
    EXPECT_EQ(standard.get_StepCount(), 2);
    // With nullptr for the goals only the legality of the moves is judged, not where they end.
    EXPECT_TRUE(check_Plan(graph, initial, nullptr, standard, sMoveRule::standard).m_valid);

    sUndirectedGraph triangle = make_Cycle(3);
    sRobotArrangement turned = make_Arrangement(3, {0, 1, 2});
    sMultirobotSolution rotations;
    for (int step = 0; step < 3; ++step)
    {
        for (int r = 1; r <= 3; ++r) // robot r on vertex (r - 1 + step) % 3 moves one on
        {
            // The factor 2 puts the rotations at steps 0, 2 and 4 with gaps at 1 and 3. For
            // example, at step = 1 robot 3 stands on (3 - 1 + 1) % 3 = 0 and moves to 1.
            rotations.add_Move(2 * step, Move(r, (r - 1 + step) % 3, (r + step) % 3));
        }
    }
    sMultirobotSolution packed;
    ASSERT_EQ(parallelize_Solution(triangle, turned, rotations, packed, sMoveRule::standard), 0);
    // Three is the least possible, since each robot moves three times and can move only once a
    // step.
    EXPECT_EQ(packed.get_StepCount(), 3);
    // Three turns of a triangle bring each robot back to its first vertex, so the start serves as
    // the goal too.
    EXPECT_TRUE(check_Plan(triangle, turned, &turned, packed, sMoveRule::standard).m_valid);
    // Without a rule argument the strict rule applies, and on a full triangle there is never an
    // empty vertex to enter.
    EXPECT_EQ(parallelize_Solution(triangle, turned, rotations, packed), sSEARCH_PLAN_ERROR);
}

TEST(Parallelize, StandardPlansStayStandardAndNeverGetLonger)
{
    std::mt19937 random(29);
    std::vector<sUndirectedGraph> graphs = {make_Grid(4, 4), make_Grid(5, 3, {6, 7}), make_Cycle(7), make_Path(6),
                                            make_Grid(6, 6, {7, 14, 21, 28})};
    // Counts the plans that the strict rule refuses; without enough of them the test would say
    // little about following and rotating.
    int followed = 0;
    for (int round = 0; round < 300; ++round)
    {
        const sUndirectedGraph &graph = graphs[round % graphs.size()];
        int n = graph.get_VertexCount();
        int R = 1 + (int)(random() % (n - 1));
        // The copy in end is handed to the generator, which advances it along with the plan, so
        // afterwards it holds the arrangement the plan must reach.
        sRobotArrangement initial = random_Instance(graph, R, random).m_initial_arrangement, end = initial;
        sMultirobotSolution plan = random_StandardPlan(graph, end, 1 + (int)(random() % 40), random);
        ASSERT_TRUE(check_Plan(graph, initial, &end, plan, sMoveRule::standard).m_valid);
        followed += check_Plan(graph, initial, &end, plan).m_valid ? 0 : 1;

        sMultirobotSolution parallel;
        ASSERT_EQ(parallelize_Solution(graph, initial, plan, parallel, sMoveRule::standard), 0);
        const sPlanCheck check = check_Plan(graph, initial, &end, parallel, sMoveRule::standard);
        ASSERT_TRUE(check.m_valid) << "round " << round << ": " << check.to_String();
        EXPECT_LE(parallel.get_StepCount(), plan.get_StepCount());
        EXPECT_EQ(parallel.get_MoveCount(), plan.get_MoveCount());
        EXPECT_EQ(parallel.calc_EmptySteps(), 0);
        sMultirobotSolution again;
        ASSERT_EQ(parallelize_Solution(graph, initial, parallel, again, sMoveRule::standard), 0);
        EXPECT_EQ(again.get_StepCount(), parallel.get_StepCount());

        // The same moves one at a time pack no worse than the strict rule packs them.
        std::vector<Move> serial;
        // Flattening loses the step boundaries, so parallelize_Moves must rebuild the parallelism
        // from the order of the moves alone.
        for (const sMultirobotSolution::Step &step : parallel.m_Steps)
        {
            for (const Move &move : step.m_Moves)
            {
                serial.push_back(move);
            }
        }
        sMultirobotSolution from_serial, strict_serial;
        // The flattened list need not be legal move by move: the first move of a rotation enters a
        // vertex that is still occupied. Such lists are skipped, as there is no strict result to
        // compare with.
        if (parallelize_Moves(graph, initial, serial, strict_serial) == 0)
        {
            ASSERT_EQ(parallelize_Moves(graph, initial, serial, from_serial, sMoveRule::standard), 0);
            EXPECT_TRUE(check_Plan(graph, initial, &end, from_serial, sMoveRule::standard).m_valid);
            EXPECT_LE(from_serial.get_StepCount(), strict_serial.get_StepCount());
        }
    }
    // The generator does make plans that only the standard rule allows.
    EXPECT_GT(followed, 100);
}

TEST(RemoveReturns, DropsStepsOutAndBackThatNobodyNoticed)
{
    // Path 0-1-2-3-4 with robot 1 on 1 and robot 2 on 0.
    struct Case
    {
        const char *what;
        std::vector<Move> moves;
        // The number of moves that must be left after the returns are taken out.
        size_t kept;
    } cases[] = {
        {"out and back", {Move(1, 1, 2), Move(1, 2, 1)}, 0},
        {"out and back around an unrelated move", {Move(1, 1, 2), Move(2, 0, 1), Move(2, 1, 0), Move(1, 2, 1)}, 0},
        {"a return inside a return", {Move(1, 1, 2), Move(1, 2, 3), Move(1, 3, 2), Move(1, 2, 1)}, 0},
        {"the vertex left was used meanwhile", {Move(1, 1, 2), Move(2, 0, 1), Move(1, 2, 3), Move(1, 3, 2)}, 2},
        {"not back to where it came from", {Move(1, 1, 2), Move(1, 2, 3)}, 2},
    };
    sUndirectedGraph graph = make_Path(5);
    sRobotArrangement initial = make_Arrangement(5, {1, 0});
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<Move> moves = c.moves;
        // The list is edited in place, for 5 vertices and 2 robots. In the second case robot 2's
        // trip 0 to 1 to 0 has to vanish first; only then was vertex 1 unused while robot 1 was
        // away, and its own trip can go too. In the fourth, robot 2 stays on 1, so only robot 1's
        // 2 to 3 to 2 goes and two moves are kept.
        remove_Returns(moves, 5, 2);
        EXPECT_EQ(moves.size(), c.kept);
        sMultirobotSolution parallel;
        // What remains must still be a legal sequence from the same start, since a removed pair
        // changes which vertices are occupied in between.
        EXPECT_EQ(parallelize_Moves(graph, initial, moves, parallel), 0);
    }
}

TEST(DropReturns, ARobotOnItsGoalStaysThereAndGeneratedPlansNeverGetLonger)
{
    // A 3x3 grid: robot 1 stands on its goal (0, 0) but steps aside and back while robot 2
    // walks (1, 1) -> (2, 2); both detour moves go, the makespan stays.
    sUndirectedGraph grid = make_Grid(3, 3);
    // Vertices are numbered row by row, so 4 is the centre (1, 1), and robot 2's way 4, 5, 8 ends
    // in the corner (2, 2).
    sRobotArrangement initial = make_Arrangement(9, {0, 4});
    sMultirobotSolution plan;
    plan.add_Move(0, Move(1, 0, 1));
    plan.add_Move(0, Move(2, 4, 5));
    plan.add_Move(1, Move(1, 1, 0));
    plan.add_Move(1, Move(2, 5, 8));
    sMultirobotSolution shorter;
    for (sMoveRule rule : {sMoveRule::strict, sMoveRule::standard})
    {
        ASSERT_TRUE(drop_Returns(grid, initial, plan, shorter, rule));
        EXPECT_EQ(shorter.get_MoveCount(), 2);
        // Robot 2 still needs its two moves one after the other, so the step count cannot fall
        // below two.
        EXPECT_EQ(shorter.get_StepCount(), 2);
        EXPECT_TRUE(check_Plan(grid, initial, nullptr, shorter, rule).m_valid);
        EXPECT_TRUE(end_Of(initial, shorter) == end_Of(initial, plan));
    }
    // Filled with the four-move plan beforehand, so the count below shows that a call with nothing
    // to drop returns false and leaves the output as it was.
    sMultirobotSolution untouched = plan;
    EXPECT_FALSE(drop_Returns(grid, initial, shorter, untouched));
    EXPECT_EQ(untouched.get_MoveCount(), 4);

    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round)
    {
        sRobotArrangement start = make_Arrangement(9, {0, 2, 4, 6});
        sMultirobotSolution walk = random_Plan(grid, start, 12, true, random);
        sMultirobotSolution dropped;
        if (!drop_Returns(grid, start, walk, dropped))
            continue;
        EXPECT_TRUE(check_Plan(grid, start, nullptr, dropped).m_valid);
        EXPECT_LE(dropped.get_StepCount(), walk.get_StepCount());
        // Strictly fewer, because a true result promises that something was dropped; walks without
        // a return were skipped above.
        EXPECT_LT(dropped.get_MoveCount(), walk.get_MoveCount());
        EXPECT_TRUE(end_Of(start, dropped) == end_Of(start, walk));
    }
}

TEST(RemoveReturns, GeneratedWalksStayLegalAndEndTheSame)
{
    std::mt19937 random(17);
    sUndirectedGraph graph = make_Grid(5, 4, {6, 13});
    for (int round = 0; round < 300; ++round)
    {
        int R = 1 + (int)(random() % 12);
        sMultirobotInstance start = random_Instance(graph, R, random);
        // Without packing each step holds one move, so joining the steps gives a list that is
        // legal in exactly that order.
        sMultirobotSolution plan = random_Plan(graph, start.m_initial_arrangement, 1 + (int)(random() % 60), false,
                                               random);
        std::vector<Move> moves;
        for (const sMultirobotSolution::Step &step : plan.m_Steps)
        {
            moves.insert(moves.end(), step.m_Moves.begin(), step.m_Moves.end());
        }
        size_t before = moves.size();
        remove_Returns(moves, graph.get_VertexCount(), R);
        EXPECT_LE(moves.size(), before);
        sMultirobotSolution parallel;
        ASSERT_EQ(parallelize_Moves(graph, start.m_initial_arrangement, moves, parallel), 0) << "round " << round;
        // The goal comes from the full plan, not the shortened list, so the check also shows that
        // removing returns leaves each robot on the same final vertex.
        sMultirobotInstance instance(graph, start.m_initial_arrangement, end_Of(start.m_initial_arrangement, plan));
        EXPECT_EQ(check_Parallel(instance, parallel), "") << "round " << round;
    }
}

TEST(Parallelize, EmptyPlanStaysEmpty)
{
    sUndirectedGraph graph = make_Path(3);
    sMultirobotInstance instance = make_Instance(graph, {0}, {0});
    sMultirobotSolution parallel;
    // The output starts with a leftover move, to show that an accepted empty list clears it rather
    // than adding to it.
    parallel.add_Move(0, Move(1, 0, 1));
    ASSERT_EQ(parallelize_Moves(graph, instance.m_initial_arrangement, {}, parallel), 0);
    EXPECT_EQ(parallel.get_StepCount(), 0);
}

// Random moves, mostly to neighbours of where the robot stands, some of them broken: the
// routine accepts exactly the plans the checker passes under the same rule, and what it packs
// passes too and ends where the input ends.
TEST(Parallelize, AcceptsExactlyWhatThePlanCheckerPasses)
{
    std::mt19937 random(41);
    // With the centre cell blocked the grid is a ring of eight cells, small enough that up to six
    // robots often get in each other's way.
    const sUndirectedGraph graph = make_Grid(3, 3, {4});
    // Index 0 counts plans accepted under the strict rule, index 1 under the standard one.
    int accepted[2] = {0, 0};
    for (int round = 0; round < 2000; ++round)
    {
        const int R = 1 + (int)(random() % 6);
        const sRobotArrangement initial = random_Instance(graph, R, random).m_initial_arrangement;
        // Robots are numbered from 1, so at is indexed by the robot number itself. It follows the
        // destinations whether or not the moves are legal.
        std::vector<int> at(initial.m_robot_Locs);
        sMultirobotSolution plan;
        for (int step = 0; step < 3; ++step)
        {
            for (int k = (int)(random() % 3); k > 0; --k)
            {
                int r = 1 + (int)(random() % R);
                std::vector<int> next = neighbors_of(graph, at[r]);
                // One time in eight, or when there is no neighbour, the target is any of the nine
                // cells, which may be the blocked centre or a cell far away.
                int to = next.empty() || random() % 8 == 0 ? (int)(random() % 9) : next[random() % next.size()];
                // One time in sixteen the true source is kept only if to happens to equal it...
                plan.add_Move(step, Move(r, random() % 16 == 0 ? to : at[r], to));
                at[r] = to;
            }
        }
        for (sMoveRule rule : {sMoveRule::strict, sMoveRule::standard})
        {
            SCOPED_TRACE(std::string(rule_Name(rule)) + ", round " + std::to_string(round));
            const sPlanCheck check = check_Plan(graph, initial, nullptr, plan, rule);
            sMultirobotSolution parallel;
            const int result = parallelize_Solution(graph, initial, plan, parallel, rule);
            // The equivalence runs both ways: refusing a legal plan fails here just as accepting a
            // broken one does.
            ASSERT_EQ(result == 0, check.m_valid) << check.to_String();
            if (result != 0)
            {
                continue;
            }
            ++accepted[rule == sMoveRule::standard];
            sRobotArrangement end(initial);
            for (int r = 1; r <= R; ++r)
            {
                // In an accepted plan the moves really took place, so the last destination noted
                // for each robot is where it must end.
                end.m_robot_Locs[r] = at[r];
            }
            EXPECT_TRUE(check_Plan(graph, initial, &end, parallel, rule).m_valid);
        }
    }
    // Both outcomes happen often under both rules, and the standard rule passes more.
    EXPECT_GT(accepted[0], 200);
    EXPECT_GT(accepted[1], accepted[0]);
    // At least 201 of the 2000 rounds must be refused even under the more lenient rule, so refusal
    // is tested as well as acceptance.
    EXPECT_LT(accepted[1], 1800);
}

TEST(Parallelize, BrokenStartsAreRefusedEvenWithoutMoves)
{
    sUndirectedGraph graph = make_Path(3);
    // Three kinds of broken start: two robots on one vertex (once the next line has run), a robot
    // never placed, and an arrangement made for four vertices on a graph of three.
    sRobotArrangement doubled = make_Arrangement(3, {0, 1}), unplaced(3, 1), wider = make_Arrangement(4, {0});
    // Writing the location directly goes round move_Robot, which leaves the robot table and the
    // vertex table in disagreement.
    doubled.m_robot_Locs[2] = 0;
    for (const sRobotArrangement *initial : {&doubled, &unplaced, &wider})
    {
        for (sMoveRule rule : {sMoveRule::strict, sMoveRule::standard})
        {
            sMultirobotSolution parallel;
            // An empty plan must not be a short cut to success: the start is checked even when
            // there is no move to check.
            EXPECT_EQ(parallelize_Solution(graph, *initial, sMultirobotSolution(), parallel, rule), sSEARCH_PLAN_ERROR);
            EXPECT_EQ(parallelize_Moves(graph, *initial, {}, parallel, rule), sSEARCH_PLAN_ERROR);
        }
    }
}

TEST(Parallelize, PlansThatBreakTheRuleAreRefusedAndTheOutputKept)
{
    // Path 0-1-2-3-4 with robots 1, 2 on 0, 1 and vertex 5 isolated.
    sUndirectedGraph graph = make_Path(5, 1);
    sRobotArrangement initial = make_Arrangement(6, {0, 1});
    struct Case
    {
        const char *what;
        // The outer index is the step. In the last case the first two steps are legal and the
        // clash comes only in the third, where robot 1 from 1 and robot 2 from 3 both enter 2, so
        // the check has to follow the robots through the plan.
        std::vector<std::vector<Move>> steps;
    } cases[] = {
        {"robot not at the source", {{Move(1, 1, 2)}}},
        {"robot number zero", {{Move(0, 0, 1)}}},
        {"robot number beyond the robots", {{Move(3, 0, 1)}}},
        {"not an edge", {{Move(2, 1, 3)}}},
        {"into the isolated vertex", {{Move(2, 1, 5)}}},
        {"vertex outside the graph", {{Move(2, 1, 9)}}},
        {"destination occupied", {{Move(1, 0, 1)}}},
        {"following into a vertex being left", {{Move(2, 1, 2), Move(1, 0, 1)}}},
        {"robot moving twice in a step", {{Move(2, 1, 2), Move(2, 2, 3)}}},
        {"two robots entering one vertex",
         {{Move(2, 1, 2)}, {Move(2, 2, 3), Move(1, 0, 1)}, {Move(1, 1, 2), Move(2, 3, 2)}}},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        sMultirobotSolution plan;
        for (size_t step = 0; step < c.steps.size(); ++step)
        {
            for (const Move &move : c.steps[step])
            {
                plan.add_Move((int)step, move);
            }
        }
        // Past a deadline the moves are checked all the same.
        for (const sDeadline &deadline : {sDeadline(), sDeadline::after_Seconds(0)})
        {
            sMultirobotSolution parallel;
            // A marker that no plan here contains; finding it alone afterwards proves that a
            // refused plan leaves the output unwritten.
            parallel.add_Move(0, Move(7, 7, 7));
            // The strict rule is named because the case of following into a vertex being left
            // would be legal under the standard one.
            EXPECT_EQ(parallelize_Solution(graph, initial, plan, parallel, sMoveRule::strict, deadline),
                      sSEARCH_PLAN_ERROR);
            ASSERT_EQ(parallel.get_MoveCount(), 1);
            EXPECT_EQ(parallel.m_Steps[0].m_Moves.front().m_robot_id, 7);
        }
    }
}

// A deadline gone before the packing hands the plan back as it came (one move a step from
// parallelize_Moves), checked, under either rule; drop_Returns then gives nothing.
TEST(Parallelize, APassedDeadlineHandsBackTheCheckedPlanUncompacted)
{
    std::mt19937 random(11);
    // Zero seconds make the deadline already over when the routines are called, so the outcome
    // does not depend on the speed of the machine.
    const sDeadline passed = sDeadline::after_Seconds(0);
    std::vector<sUndirectedGraph> graphs = {make_Grid(5, 5), make_Grid(6, 4, {5, 9}), make_Cycle(8)};
    for (int round = 0; round < 120; ++round)
    {
        SCOPED_TRACE(round);
        const sUndirectedGraph &graph = graphs[round % graphs.size()];
        const sMoveRule rule = round % 2 == 0 ? sMoveRule::strict : sMoveRule::standard;
        sMultirobotInstance start = random_Instance(graph, 2 + (int)(random() % 5), random);
        // These plans keep the strict rule, which the standard rule includes, so they must be
        // accepted whichever rule the round uses.
        sMultirobotSolution plan = random_Plan(graph, start.m_initial_arrangement, 1 + (int)(random() % 30),
                                               round % 3 != 0, random);
        sMultirobotInstance instance(graph, start.m_initial_arrangement, end_Of(start.m_initial_arrangement, plan));

        sMultirobotSolution parallel;
        ASSERT_EQ(parallelize_Solution(graph, instance.m_initial_arrangement, plan, parallel, rule, passed), 0);
        ASSERT_EQ(parallel.get_StepCount(), plan.get_StepCount());
        EXPECT_EQ(parallel.get_MoveCount(), plan.get_MoveCount());
        for (int t = 0; t < plan.get_StepCount(); ++t)
        {
            EXPECT_EQ(parallel.m_Steps[t].m_time, t);
            ASSERT_EQ(parallel.m_Steps[t].m_Moves.size(), plan.m_Steps[t].m_Moves.size());
            // Walks both lists in step, so the order of the moves within a step must be kept too,
            // not just the set of them.
            auto a = plan.m_Steps[t].m_Moves.begin();
            for (const Move &move : parallel.m_Steps[t].m_Moves)
            {
                EXPECT_TRUE(move.m_robot_id == a->m_robot_id && move.m_src_vrtx_id == a->m_src_vrtx_id
                            && move.m_dest_vrtx_id == a->m_dest_vrtx_id);
                ++a;
            }
        }
        EXPECT_TRUE(check_Plan(instance, parallel, rule).m_valid);

        std::vector<Move> moves;
        // Moves of one step enter different vertices that were empty when it began, so they stay
        // legal when made one after the other.
        for (const sMultirobotSolution::Step &step : plan.m_Steps)
            moves.insert(moves.end(), step.m_Moves.begin(), step.m_Moves.end());
        sMultirobotSolution single;
        ASSERT_EQ(parallelize_Moves(graph, instance.m_initial_arrangement, moves, single, sMoveRule::strict, passed),
                  0);
        // Uncompacted means a step for each move: a plan of two steps with three moves each comes
        // back as six steps.
        EXPECT_EQ(single.get_StepCount(), (int)moves.size());
        EXPECT_EQ(single.get_MoveCount(), (int)moves.size());

        sMultirobotSolution shorter;
        EXPECT_FALSE(drop_Returns(graph, instance.m_initial_arrangement, plan, shorter, rule, passed));
        // The output was empty before the call and must still be, even if the plan does hold
        // returns that could have been dropped.
        EXPECT_EQ(shorter.get_MoveCount(), 0);
    }
}

} // namespace
