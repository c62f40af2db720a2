#include "varno/search/serialize.h"

#include "search_fixture.h"

#include "varno/core/types.h"

#include <gtest/gtest.h>

using namespace sVarno;
using namespace search_test;

namespace
{

typedef sMultirobotSolution::Move Move;

sMultirobotSolution plan_Of(const std::vector<std::vector<Move>> &steps)
{
    sMultirobotSolution plan;
    for (size_t s = 0; s < steps.size(); ++s)
    {
        plan.m_Steps.push_back(sMultirobotSolution::Step((int)s));
        for (const Move &move : steps[s])
        {
            plan.m_Steps.back().m_Moves.push_back(move);
            ++plan.m_Moves_cnt;
        }
    }
    return plan;
}

// Each step as "robot:src>dest" words, steps separated by " | ".
std::string text_Of(const sMultirobotSolution &plan)
{
    std::string text;
    for (size_t s = 0; s < plan.m_Steps.size(); ++s)
    {
        if (s > 0)
        {
            text += " | ";
        }
        bool first = true;
        for (const Move &move : plan.m_Steps[s].m_Moves)
        {
            text += (first ? "" : " ") + std::to_string(move.m_robot_id) + ":" + std::to_string(move.m_src_vrtx_id)
                + ">" + std::to_string(move.m_dest_vrtx_id);
            first = false;
        }
    }
    return text;
}

} // namespace

TEST(SerializeFollowing, SplitsChainsHeadsFirst)
{
    struct Case
    {
        const char *name;
        sUndirectedGraph graph;
        std::vector<int> starts;
        std::vector<std::vector<Move>> steps;
        const char *expected;
    };
    std::vector<Case> cases = {
        // A convoy of three on a path: the head, then the one behind it, then the last.
        {"convoy", make_Path(5), {2, 1, 0}, {{Move(3, 0, 1), Move(2, 1, 2), Move(1, 2, 3)}}, "1:2>3 | 2:1>2 | 3:0>1"},
        // A chain of two beside two single moves: each sub-step holds the moves of its level
        // in list order.
        {"two chains",
         make_Grid(5, 2),
         {1, 0, 5, 9},
         {{Move(1, 1, 2), Move(2, 0, 1), Move(3, 5, 6), Move(4, 9, 8)}},
         "1:1>2 3:5>6 4:9>8 | 2:0>1"},
        // A following step between steps that keep the rule: those stay as they are, empty
        // steps included.
        {"mixed",
         make_Path(6),
         {1, 0},
         {{Move(1, 1, 2)}, {Move(2, 0, 1)}, {}, {Move(2, 1, 2), Move(1, 2, 3)}, {Move(1, 3, 4)}},
         "1:1>2 | 2:0>1 |  | 1:2>3 | 2:1>2 | 1:3>4"},
    };
    for (const Case &c : cases)
    {
        int n = c.graph.get_VertexCount();
        sRobotArrangement initial = make_Arrangement(n, c.starts);
        sMultirobotSolution plan = plan_Of(c.steps);
        sMultirobotSolution out;
        int bad_step = -5;
        ASSERT_EQ(serialize_Following(c.graph, initial, plan, out, &bad_step), 0) << c.name;
        EXPECT_EQ(text_Of(out), c.expected) << c.name;
        EXPECT_EQ(bad_step, -5) << c.name;
        EXPECT_EQ(out.get_MoveCount(), plan.get_MoveCount()) << c.name;

        sRobotArrangement through_plan, through_out;
        plan.execute_Solution(initial, through_plan);
        out.execute_Solution(initial, through_out);
        EXPECT_EQ(through_plan.m_robot_Locs, through_out.m_robot_Locs) << c.name;
        sMultirobotInstance instance(c.graph, initial, through_plan);
        EXPECT_EQ(check_Parallel(instance, out), "") << c.name;
    }
}

TEST(SerializeFollowing, RefusesRotationsAndBrokenSteps)
{
    struct Case
    {
        const char *name;
        sUndirectedGraph graph;
        std::vector<int> starts;
        std::vector<std::vector<Move>> steps;
        int code;
        int bad_step;
    };
    std::vector<Case> cases = {
        {"rotation on a cycle",
         make_Cycle(3),
         {0, 1, 2},
         {{}, {Move(1, 0, 1), Move(2, 1, 2), Move(3, 2, 0)}},
         sSEARCH_ROTATION,
         1},
        {"swap", make_Path(3), {0, 1}, {{Move(1, 0, 1), Move(2, 1, 0)}}, sSEARCH_ROTATION, 0},
        {"robot not at the source", make_Path(3), {0}, {{Move(1, 1, 2)}}, sSEARCH_FOLLOWING_ERROR, 0},
        {"not an edge", make_Path(4), {0}, {{}, {Move(1, 0, 2)}}, sSEARCH_FOLLOWING_ERROR, 1},
        {"robot number outside", make_Path(3), {0}, {{Move(2, 1, 2)}}, sSEARCH_FOLLOWING_ERROR, 0},
        {"vertex outside", make_Path(3), {0}, {{Move(1, 0, 7)}}, sSEARCH_FOLLOWING_ERROR, 0},
        {"robot moves twice", make_Path(4), {1}, {{Move(1, 1, 2), Move(1, 2, 3)}}, sSEARCH_FOLLOWING_ERROR, 0},
        {"two robots enter one vertex",
         make_Path(3),
         {0, 2},
         {{Move(1, 0, 1), Move(2, 2, 1)}},
         sSEARCH_FOLLOWING_ERROR,
         0},
        {"entering a vertex whose robot stays", make_Path(3), {0, 1}, {{Move(1, 0, 1)}}, sSEARCH_FOLLOWING_ERROR, 0},
    };
    for (const Case &c : cases)
    {
        sRobotArrangement initial = make_Arrangement(c.graph.get_VertexCount(), c.starts);
        sMultirobotSolution out = plan_Of({{Move(9, 9, 9)}});
        int bad_step = -1;
        EXPECT_EQ(serialize_Following(c.graph, initial, plan_Of(c.steps), out, &bad_step), c.code) << c.name;
        EXPECT_EQ(bad_step, c.bad_step) << c.name;
        EXPECT_EQ(text_Of(out), "9:9>9") << c.name;
        // Packing refuses what the split refuses.
        EXPECT_EQ(pack_Following(c.graph, initial, plan_Of(c.steps), out), c.code) << c.name;
        EXPECT_EQ(text_Of(out), "9:9>9") << c.name;
    }
}

// Random plans that keep the rule come back identical; random plans with following come back
// as plans that keep the rule, end in the same arrangement and hold the same moves.
TEST(SerializeFollowing, RandomPlansKeepTheirEndAndTheRule)
{
    std::mt19937 random(424242);
    for (int round = 0; round < 200; ++round)
    {
        int width = 3 + round % 4, height = 3 + round % 3;
        sUndirectedGraph grid = make_Grid(width, height);
        int n = width * height;
        int robots = 1 + (int)(random() % (n - 1));
        sMultirobotInstance instance = random_Instance(grid, robots, random);
        std::vector<int> locations(instance.m_initial_arrangement.m_robot_Locs);
        bool following_allowed = round % 2 == 1;
        sMultirobotSolution plan;
        for (int step = 0; step < 6; ++step)
        {
            // Robots in random order claim a random neighbour: an empty one, or (when following
            // is allowed) one whose robot claimed its move earlier. Every chain then points to
            // earlier claims, so no cycle arises.
            std::vector<int> occupant(n, 0), entered(n, 0), left(n, 0);
            for (int r = 1; r <= robots; ++r)
            {
                occupant[locations[r]] = r;
            }
            std::vector<int> order;
            for (int r = 1; r <= robots; ++r)
            {
                order.push_back(r);
            }
            std::shuffle(order.begin(), order.end(), random);
            plan.m_Steps.push_back(sMultirobotSolution::Step(step));
            std::vector<int> next = locations;
            for (int r : order)
            {
                std::vector<int> options;
                for (int u : neighbors_of(grid, locations[r]))
                {
                    bool empty = occupant[u] == 0;
                    bool vacated = following_allowed && occupant[u] != 0 && left[u] != 0;
                    if (entered[u] == 0 && (empty || vacated))
                    {
                        options.push_back(u);
                    }
                }
                if (options.empty() || random() % 4 == 0)
                {
                    continue;
                }
                int u = options[random() % options.size()];
                entered[u] = 1;
                left[locations[r]] = 1;
                next[r] = u;
                plan.m_Steps.back().m_Moves.push_back(Move(r, locations[r], u));
                ++plan.m_Moves_cnt;
            }
            locations = next;
        }
        sMultirobotSolution out;
        ASSERT_EQ(serialize_Following(grid, instance.m_initial_arrangement, plan, out), 0) << round;
        sRobotArrangement end;
        plan.execute_Solution(instance.m_initial_arrangement, end);
        sMultirobotInstance reached(grid, instance.m_initial_arrangement, end);
        ASSERT_EQ(check_Parallel(reached, out), "") << round;
        EXPECT_EQ(out.get_MoveCount(), plan.get_MoveCount());
        if (!following_allowed)
        {
            EXPECT_EQ(text_Of(out), text_Of(plan)) << round;
        }
        // Packed, the split plan keeps the rule and its end, never longer than the split.
        sMultirobotSolution packed;
        ASSERT_EQ(pack_Following(grid, instance.m_initial_arrangement, plan, packed), 0) << round;
        ASSERT_EQ(check_Parallel(reached, packed), "") << round;
        EXPECT_LE(packed.get_StepCount(), out.get_StepCount()) << round;
    }
}

// A plan of the standard rule without rotations as a strict one: a convoy costs one step a
// robot behind the head, and a detour nobody needed goes.
TEST(PackFollowing, ConvoysAndDetours)
{
    auto packed_Steps = [](const sUndirectedGraph &graph, const std::vector<int> &starts,
                           const std::vector<std::vector<Move>> &steps) {
        sRobotArrangement initial = make_Arrangement(graph.get_VertexCount(), starts), end;
        sMultirobotSolution plan = plan_Of(steps), packed;
        EXPECT_EQ(pack_Following(graph, initial, plan, packed), 0);
        plan.execute_Solution(initial, end);
        EXPECT_EQ(check_Parallel(sMultirobotInstance(graph, initial, end), packed), "");
        return packed.get_StepCount();
    };
    // Four robots nose to tail on a path, the head (robot 1) at 3, all moving on five times.
    std::vector<std::vector<Move>> convoy;
    for (int t = 0; t < 5; ++t)
    {
        convoy.push_back({});
        for (int r = 1; r <= 4; ++r)
        {
            convoy.back().push_back(Move(r, 4 - r + t, 5 - r + t));
        }
    }
    EXPECT_EQ(packed_Steps(make_Path(10), {3, 2, 1, 0}, convoy), 5 + 3);
    // Robot 1 steps aside and straight back while robot 2 walks behind: robot 2's walk alone.
    EXPECT_EQ(packed_Steps(make_Path(6), {4, 0}, {{Move(1, 4, 5), Move(2, 0, 1)}, {Move(1, 5, 4), Move(2, 1, 2)}}), 2);
}
