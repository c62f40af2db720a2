#include "varno/search/unroll.h"

#include "search_fixture.h"

#include "varno/core/plan_check.h"
#include "varno/core/types.h"
#include "varno/search/parallelize.h"

#include <gtest/gtest.h>

using namespace sVarno;
using namespace search_test;

namespace
{

typedef sMultirobotSolution::Move Move;

// Where the robots stand after the plan, its steps applied as they are.
sRobotArrangement end_Of(const sRobotArrangement &start, const sMultirobotSolution &plan)
{
    sRobotArrangement end = start;
    for (const sMultirobotSolution::Step &step : plan.m_Steps)
    {
        for (const Move &move : step.m_Moves)
        {
            end.clean_Vertex(move.m_src_vrtx_id);
        }
        for (const Move &move : step.m_Moves)
        {
            end.m_robot_Locs[move.m_robot_id] = move.m_dest_vrtx_id;
            end.m_vertex_Occups[move.m_dest_vrtx_id] = move.m_robot_id;
        }
    }
    return end;
}

// "" when the moves, one at a time, keep the strict rule and end where the plan ends.
std::string check_Unrolled(const sUndirectedGraph &graph, const sRobotArrangement &start,
                           const sMultirobotSolution &plan, const std::vector<Move> &moves)
{
    sMultirobotSolution sequential;
    for (size_t i = 0; i < moves.size(); ++i)
    {
        sequential.add_Move((int)i, moves[i]);
    }
    sRobotArrangement goal = end_Of(start, plan);
    sPlanCheck check = check_Plan(graph, start, &goal, sequential, sMoveRule::strict);
    return check.m_valid ? "" : check.to_String();
}

} // namespace

TEST(UnrollStandard, TurnsChainsAndRotations)
{
    struct Case
    {
        const char *name;
        sUndirectedGraph graph;
        std::vector<int> starts;
        std::vector<std::vector<Move>> steps;
        size_t moves; // how many single moves come out
    };
    std::vector<Case> cases = {
        // A queue in a corridor: heads first, one move each.
        {"corridor queue", make_Path(5), {2, 1, 0}, {{Move(3, 0, 1), Move(2, 1, 2), Move(1, 2, 3)}}, 3},
        // Four robots turning on the square 0 1 5 4 of a 4 x 2 grid, the right half empty:
        // two gaps beside the square let it turn.
        {"square", make_Grid(4, 2), {0, 1, 5, 4}, {{Move(1, 0, 1), Move(2, 1, 5), Move(3, 5, 4), Move(4, 4, 0)}}, 0},
        // Ten robots around the rim of a 4 x 3 grid, the two inner vertices empty: too many
        // to turn as a whole, so one steps inside and comes round.
        {"ring",
         make_Grid(4, 3),
         {0, 1, 2, 3, 7, 11, 10, 9, 8, 4},
         {{Move(1, 0, 1), Move(2, 1, 2), Move(3, 2, 3), Move(4, 3, 7), Move(5, 7, 11), Move(6, 11, 10), Move(7, 10, 9),
           Move(8, 9, 8), Move(9, 8, 4), Move(10, 4, 0)}},
         0},
        // A turn, a step without moves, then a chain.
        {"mixed",
         make_Grid(4, 2),
         {0, 1, 5, 4},
         {{Move(1, 0, 1), Move(2, 1, 5), Move(3, 5, 4), Move(4, 4, 0)}, {}, {Move(2, 5, 6), Move(3, 4, 5)}},
         0},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        sRobotArrangement start = make_Arrangement(c.graph.get_VertexCount(), c.starts);
        sMultirobotSolution plan = plan_From_Steps(c.steps);
        std::vector<Move> moves;
        ASSERT_EQ(sRESULT_SUCCESS, unroll_Standard(c.graph, start, plan, moves));
        EXPECT_EQ("", check_Unrolled(c.graph, start, plan, moves));
        if (c.moves > 0)
        {
            EXPECT_EQ(c.moves, moves.size());
        }
        EXPECT_GE(moves.size(), (size_t)plan.get_MoveCount());
    }
}

TEST(UnrollStandard, RefusesBrokenStepsAndTightRings)
{
    struct Case
    {
        const char *name;
        sUndirectedGraph graph;
        std::vector<int> starts;
        std::vector<std::vector<Move>> steps;
        int result;
        int bad_step;
    };
    std::vector<Case> cases = {
        // Two robots exchanging vertices at a junction: a swap, not a rotation.
        {"junction swap", make_Grid(3, 3), {4, 5}, {{}, {Move(1, 4, 5), Move(2, 5, 4)}}, sSEARCH_FOLLOWING_ERROR, 1},
        {"not an edge", make_Path(4), {0}, {{Move(1, 0, 2)}}, sSEARCH_FOLLOWING_ERROR, 0},
        {"not where it starts", make_Path(4), {0}, {{Move(1, 1, 2)}}, sSEARCH_FOLLOWING_ERROR, 0},
        {"unknown robot", make_Path(4), {0}, {{Move(2, 1, 2)}}, sSEARCH_FOLLOWING_ERROR, 0},
        {"moves twice", make_Path(4), {1}, {{Move(1, 1, 2), Move(1, 1, 0)}}, sSEARCH_FOLLOWING_ERROR, 0},
        {"two enter one vertex", make_Path(3), {0, 2}, {{Move(1, 0, 1), Move(2, 2, 1)}}, sSEARCH_FOLLOWING_ERROR, 0},
        {"enters a staying robot", make_Path(3), {0, 1}, {{Move(1, 0, 1)}}, sSEARCH_FOLLOWING_ERROR, 0},
        // A full ring has no room to turn in.
        {"full ring",
         make_Cycle(5),
         {0, 1, 2, 3, 4},
         {{Move(1, 0, 1), Move(2, 1, 2), Move(3, 2, 3), Move(4, 3, 4), Move(5, 4, 0)}},
         sSEARCH_ROTATION,
         0},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        sRobotArrangement start = make_Arrangement(c.graph.get_VertexCount(), c.starts);
        std::vector<Move> moves(1, Move(9, 9, 9));
        int bad_step = -1;
        EXPECT_EQ(c.result, unroll_Standard(c.graph, start, plan_From_Steps(c.steps), moves, &bad_step));
        EXPECT_EQ(c.bad_step, bad_step);
        ASSERT_EQ(1u, moves.size());
        EXPECT_EQ(9, moves[0].m_robot_id);
    }
}

// A random plan of the standard rule: random steps of chains (random_StandardPlan), and between
// them, where a square of the width x height grid is full, its four robots turning.
sMultirobotSolution random_TurningPlan(const sUndirectedGraph &graph, int width, int height,
                                       sRobotArrangement &arrangement, int steps, std::mt19937 &random)
{
    sMultirobotSolution plan;
    for (int step = 0; step < steps; ++step)
    {
        int x = (int)(random() % (width - 1));
        int y = (int)(random() % (height - 1));
        int square[4] = {y * width + x, y * width + x + 1, (y + 1) * width + x + 1, (y + 1) * width + x};
        bool full = true;
        for (int v : square)
        {
            full = full && arrangement.get_VertexOccupancy(v) != 0;
        }
        if (full && random() % 2 == 0)
        {
            int at = plan.get_StepCount();
            int robots[4];
            for (int k = 0; k < 4; ++k)
            {
                robots[k] = arrangement.get_VertexOccupancy(square[k]);
            }
            for (int k = 0; k < 4; ++k)
            {
                plan.add_Move(at, Move(robots[k], square[k], square[(k + 1) % 4]));
                arrangement.m_robot_Locs[robots[k]] = square[(k + 1) % 4];
                arrangement.m_vertex_Occups[square[(k + 1) % 4]] = robots[k];
            }
            continue;
        }
        sMultirobotSolution chains = random_StandardPlan(graph, arrangement, 1, random);
        int at = plan.get_StepCount();
        for (const sMultirobotSolution::Step &chain : chains.m_Steps)
        {
            for (const Move &move : chain.m_Moves)
            {
                plan.add_Move(at, move);
            }
        }
    }
    return plan;
}

// Random standard plans with rotations on grids of many densities: every unrolled plan keeps
// the strict rule, ends where the plan ends, and packs under the strict rule.
TEST(UnrollStandard, RandomPlansKeepTheStrictRule)
{
    std::mt19937 random(7);
    int unrolled = 0;
    int turned = 0;
    for (int trial = 0; trial < 300; ++trial)
    {
        int width = 3 + trial % 4;
        int height = 3 + trial % 3;
        sUndirectedGraph graph = make_Grid(width, height);
        int robots = 1 + (int)(random() % (graph.get_VertexCount() - 1));
        sMultirobotInstance instance = random_Instance(graph, robots, random);
        sRobotArrangement arrangement = instance.m_initial_arrangement;
        sMultirobotSolution plan = random_TurningPlan(graph, width, height, arrangement, 8, random);
        std::vector<Move> moves;
        int bad = -1;
        int result = unroll_Standard(graph, instance.m_initial_arrangement, plan, moves, &bad);
        ASSERT_TRUE(result == sRESULT_SUCCESS || result == sSEARCH_ROTATION) << result << " at step " << bad;
        if (result != sRESULT_SUCCESS)
        {
            continue;
        }
        ++unrolled;
        turned += moves.size() > (size_t)plan.get_MoveCount() ? 1 : 0;
        ASSERT_EQ("", check_Unrolled(graph, instance.m_initial_arrangement, plan, moves));
        sMultirobotSolution packed;
        ASSERT_EQ(sRESULT_SUCCESS, parallelize_Moves(graph, instance.m_initial_arrangement, moves, packed));
    }
    EXPECT_GT(unrolled, 200) << unrolled;
    // Rotations came up and were turned, not only chains split.
    EXPECT_GT(turned, 20) << turned;
}
