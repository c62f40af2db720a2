#include "search_fixture.h"
#include "varno/core/distances.h"
#include "varno/core/plan_check.h"
#include "varno/search/pibt_strict.h"

using namespace search_test;

namespace
{

// The generator over an instance's graph and goals, with its plan as a solution.
struct RollOut
{
    explicit RollOut(const sMultirobotInstance &instance) : m_instance(instance), m_rows(instance.m_environment)
    {
        const sUndirectedGraph &graph = instance.m_environment;
        int vertices = graph.get_VertexCount();
        int robots = instance.m_initial_arrangement.get_RobotCount();
        m_begin.push_back(0);
        for (int v = 0; v < vertices; ++v)
        {
            for (int u : neighbors_of(graph, v))
            {
                m_adjacency.push_back(u);
            }
            m_begin.push_back((int)m_adjacency.size());
        }
        for (int r = 1; r <= robots; ++r)
        {
            m_start.push_back(instance.m_initial_arrangement.get_RobotLocation(r));
            m_distances.push_back(m_rows.get_Row(instance.m_goal_arrangement.get_RobotLocation(r)));
        }
        m_generator.setup_Graph(&m_begin, &m_adjacency, &m_distances, vertices, robots);
    }

    bool run(int step_cap, uint32_t seed)
    {
        std::mt19937 random(seed);
        bool arrived = m_generator.roll_Out(m_start, step_cap, std::function<bool(void)>(), random, m_configs);
        m_plan = sMultirobotSolution();
        for (size_t t = 1; t < m_configs.size(); ++t)
        {
            for (size_t r = 0; r < m_start.size(); ++r)
            {
                if (m_configs[t - 1][r] != m_configs[t][r])
                {
                    m_plan.add_Move((int)t - 1,
                                    sMultirobotSolution::Move((int)r + 1, m_configs[t - 1][r], m_configs[t][r]));
                }
            }
        }
        return arrived;
    }

    int steps(void) const { return (int)m_configs.size() - 1; }

    const sMultirobotInstance &m_instance;
    sDistances m_rows;
    std::vector<int> m_begin, m_adjacency, m_start;
    std::vector<const int *> m_distances;
    sStrictPIBT m_generator;
    std::vector<std::vector<int>> m_configs;
    sMultirobotSolution m_plan;
};

sUndirectedGraph make_Graph(int vertices, const std::vector<std::pair<int, int>> &edges)
{
    sUndirectedGraph graph;
    graph.add_Vertices(vertices);
    for (const std::pair<int, int> &edge : edges)
    {
        graph.add_Edge(edge.first, edge.second);
    }
    return graph;
}

// A T: the corridor 0-1-2 with the branch 1-3.
sUndirectedGraph make_Junction(void) { return make_Graph(4, {{0, 1}, {1, 2}, {1, 3}}); }

// A blind corridor 0-1-2-3 off the junction 3 of the branches 4 and 5 (5 leading on to 6).
sUndirectedGraph make_BlindCorridor(void) { return make_Graph(7, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {3, 5}, {5, 6}}); }

} // namespace

// Against the optimum (breadth-first over arrangements): a queue in a corridor moves off in a
// wave, a ring with one gap turns one robot a step and two robots facing each other at a
// junction pass, all optimally; two robots meeting in a blind corridor (where giving way
// alone sends them to and fro for ever) leave it and pass at its mouth, a few steps over the
// optimum since the one pulled out follows a step behind.
TEST(StrictPIBT, KnownAnswers)
{
    struct Case
    {
        const char *name;
        sUndirectedGraph graph;
        std::vector<int> starts, goals;
        int extra; // steps over the optimum
    };
    std::vector<Case> cases = {
        {"corridor queue", make_Path(10), {0, 1, 2}, {7, 8, 9}, 0},
        {"queue to the far end", make_Path(6), {0, 1, 2, 3}, {2, 3, 4, 5}, 0},
        {"ring with one gap", make_Cycle(6), {0, 1, 2, 3, 4}, {1, 2, 3, 4, 5}, 0},
        {"junction swap", make_Junction(), {0, 2}, {2, 0}, 0},
        {"grid corner swap", make_Grid(3, 2), {0, 2}, {2, 0}, 1},
        {"blind corridor, goals swapped", make_BlindCorridor(), {1, 2}, {2, 1}, 1},
        {"blind corridor, one out, one in", make_BlindCorridor(), {1, 4}, {6, 0}, 1},
        {"blind corridor, deep goal behind a parked robot", make_BlindCorridor(), {2, 4}, {2, 0}, 2},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        sMultirobotInstance instance = make_Instance(c.graph, c.starts, c.goals);
        int optimum = sTestSupport::calc_OptimalMakespan(instance, sTestSupport::PARALLEL_STEPS);
        RollOut roll(instance);
        ASSERT_TRUE(roll.run(100, 0));
        EXPECT_TRUE(check_Plan(instance, roll.m_plan).m_valid) << check_Plan(instance, roll.m_plan).to_String();
        EXPECT_EQ(roll.steps(), optimum + c.extra);
    }
}

// Every step keeps the strict rule on crowded random grids, whether or not the roll-out
// arrives, and where it arrives the plan ends at the goals.
TEST(StrictPIBT, StepsKeepTheRuleOnCrowdedGrids)
{
    std::mt19937 random(7);
    int arrived = 0;
    for (int round = 0; round < 40; ++round)
    {
        std::set<int> blocked;
        for (int v = 0; v < 64; ++v)
        {
            if (random() % 8 == 0)
            {
                blocked.insert(v);
            }
        }
        sUndirectedGraph graph = make_Grid(8, 8, blocked);
        std::vector<int> cells;
        for (int v = 0; v < 64; ++v)
        {
            if (blocked.count(v) == 0)
            {
                cells.push_back(v);
            }
        }
        int robots = (int)cells.size() * (3 + round % 5) / 10;
        std::vector<int> starts = cells, goals = cells;
        std::shuffle(starts.begin(), starts.end(), random);
        std::shuffle(goals.begin(), goals.end(), random);
        starts.resize(robots);
        goals.resize(robots);
        sMultirobotInstance instance = make_Instance(graph, starts, goals);
        RollOut roll(instance);
        bool done = roll.run(300, round);
        sPlanCheck check = check_Plan(graph, instance.m_initial_arrangement,
                                      done ? &instance.m_goal_arrangement : nullptr, roll.m_plan);
        EXPECT_TRUE(check.m_valid) << "round " << round << ": " << check.to_String();
        EXPECT_LE(roll.steps(), 300);
        arrived += done ? 1 : 0;
    }
    // Blocked cells may cut goals off; most crowds still get through.
    EXPECT_GT(arrived, 0);
}

// A full ring whose robots must all turn one place cannot move under the strict rule: the
// roll-out ends at the step cap, or after the stall cap's steps without a new robot on its goal.
TEST(StrictPIBT, StallCapEndsARollOutThatGoesNowhere)
{
    sMultirobotInstance instance = make_Instance(make_Cycle(4), {0, 1, 2, 3}, {1, 2, 3, 0});
    RollOut roll(instance);
    EXPECT_FALSE(roll.run(50, 0));
    EXPECT_EQ(roll.steps(), 50);
    roll.m_generator.setup_Stall(5);
    EXPECT_FALSE(roll.run(50, 0));
    EXPECT_EQ(roll.steps(), 5);
    // A cap above the longest distance (nine) does not cut short a roll-out that keeps
    // bringing robots home; one below it does.
    sMultirobotInstance queue = make_Instance(make_Path(12), {0, 1, 2}, {9, 10, 11});
    RollOut moving(queue);
    moving.m_generator.setup_Stall(10);
    EXPECT_TRUE(moving.run(50, 0));
    moving.m_generator.setup_Stall(8);
    EXPECT_FALSE(moving.run(50, 0));
}
