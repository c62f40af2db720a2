#include "varno/search/lacam.h"

#include "varno/core/plan_check.h"
#include "varno/search/registry.h"

#include "search_fixture.h"

#include "varno/core/types.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>

using namespace sVarno;
using namespace search_test;

namespace
{

const sLaCAMMode MODES[] = {sLACAM_FOLLOWING, sLACAM_EMPTY_ONLY, sLACAM_BOTH, sLACAM_CONVOYS};

struct Outcome
{
    bool solved;
    int result;
    sMultirobotSolution plan;
};

Outcome run_LaCAM(const sMultirobotInstance &instance, sLaCAMMode mode, const sDeadline &deadline = sDeadline(),
                  sStateLimit limit = 0)
{
    sMultirobotSolver_LaCAM solver;
    solver.setup_Solver(mode, 1);
    solver.setup_Deadline(deadline);
    solver.setup_StateLimit(limit);
    solver.setup_Instance(instance);
    Outcome outcome;
    outcome.solved = solver.solve_Instance(outcome.plan);
    outcome.result = solver.get_Result();
    return outcome;
}

sUndirectedGraph make_Star(int leaves)
{
    sUndirectedGraph graph;
    graph.add_Vertices(leaves + 1);
    for (int v = 1; v <= leaves; ++v)
    {
        graph.add_Edge(0, v);
    }
    return graph;
}

// A triangle with a tail of two vertices: one place where robots can pass each other.
sUndirectedGraph make_Lollipop()
{
    sUndirectedGraph graph;
    graph.add_Vertices(5);
    graph.add_Edge(0, 1);
    graph.add_Edge(1, 2);
    graph.add_Edge(2, 0);
    graph.add_Edge(2, 3);
    graph.add_Edge(3, 4);
    return graph;
}

} // namespace

// Whether a plan exists agrees with exhaustive search for the arrangements of two to four
// robots on graphs of four to seven vertices, and every plan found keeps the rule and reaches
// the goals.
TEST(LaCAM, DecidesSolvabilityLikeExhaustiveSearch)
{
    struct Case
    {
        const char *name;
        sUndirectedGraph graph;
        int robots;
        // Every stride-th start arrangement, against every goal arrangement.
        size_t stride;
    };
    std::vector<Case> cases = {
        {"path 4", make_Path(4), 2, 1},
        {"path 5", make_Path(5), 3, 1},
        {"cycle 4", make_Cycle(4), 3, 1},
        {"cycle 5", make_Cycle(5), 3, 1},
        {"star 3", make_Star(3), 2, 1},
        {"star 4", make_Star(4), 3, 1},
        {"lollipop", make_Lollipop(), 3, 1},
        {"grid 2x3", make_Grid(3, 2), 3, 1},
        {"path 3 and isolated", make_Path(3, 1), 2, 1},
        {"grid 2x3, four robots", make_Grid(3, 2), 4, 17},
        {"lollipop and isolated, four robots", add_Isolated(make_Lollipop(), 1), 4, 11},
    };
    for (const Case &c : cases)
    {
        int n = c.graph.get_VertexCount();
        std::vector<std::vector<int>> all;
        std::vector<int> scratch;
        list_Arrangements(n, c.robots, scratch, all);
        for (size_t s = 0; s < all.size(); s += c.stride)
        {
            std::set<std::vector<int>> reachable = reachable_From(c.graph, all[s], 0);
            for (const std::vector<int> &goal : all)
            {
                sMultirobotInstance instance = make_Instance(c.graph, all[s], goal);
                bool exists = reachable.count(goal) != 0;
                for (sLaCAMMode mode : MODES)
                {
                    Outcome outcome = run_LaCAM(instance, mode);
                    ASSERT_EQ(outcome.solved, exists) << c.name << " mode " << mode;
                    if (exists)
                    {
                        ASSERT_EQ(outcome.result, 0);
                        ASSERT_EQ(check_Parallel(instance, outcome.plan), "") << c.name << " mode " << mode;
                    }
                    else
                    {
                        ASSERT_EQ(outcome.result, sSEARCH_NO_PLAN_EXISTS) << c.name;
                    }
                }
            }
        }
    }
}

// Dense random instances on grids with obstacles: every plan keeps the rule, step by step.
TEST(LaCAM, PlansOnDenseGridsKeepTheRule)
{
    std::mt19937 random(20261224);
    int solved = 0;
    for (int round = 0; round < 40; ++round)
    {
        int width = 4 + round % 5, height = 4 + (round / 5) % 4;
        std::set<int> blocked;
        for (int b = 0; b < width * height / 10; ++b)
        {
            blocked.insert((int)(random() % (width * height)));
        }
        sUndirectedGraph grid = make_Grid(width, height, blocked);
        // Robots only in the largest part of the grid, so that most draws have a plan.
        std::vector<int> part;
        std::vector<bool> seen(width * height, false);
        for (int root = 0; root < width * height; ++root)
        {
            std::vector<int> component;
            if (seen[root] || blocked.count(root) != 0)
            {
                continue;
            }
            std::deque<int> queue = {root};
            seen[root] = true;
            while (!queue.empty())
            {
                int v = queue.front();
                queue.pop_front();
                component.push_back(v);
                for (int u : neighbors_of(grid, v))
                {
                    if (!seen[u])
                    {
                        seen[u] = true;
                        queue.push_back(u);
                    }
                }
            }
            if (component.size() > part.size())
            {
                part = component;
            }
        }
        int robots = std::max(1, (int)part.size() * (2 + round % 4) / 10);
        std::vector<int> starts = part, goals = part;
        std::shuffle(starts.begin(), starts.end(), random);
        std::shuffle(goals.begin(), goals.end(), random);
        starts.resize(robots);
        goals.resize(robots);
        sMultirobotInstance instance = make_Instance(grid, starts, goals);
        for (sLaCAMMode mode : MODES)
        {
            Outcome outcome = run_LaCAM(instance, mode, sDeadline::after_Seconds(5));
            if (outcome.solved)
            {
                ASSERT_EQ(check_Parallel(instance, outcome.plan), "") << "round " << round << " mode " << mode;
                ++solved;
            }
            else
            {
                ASSERT_EQ(outcome.result, sSEARCH_NO_PLAN_EXISTS) << "round " << round << " mode " << mode;
            }
        }
    }
    // Blocked cells can leave a tree-like part where some draws have no plan, but not most.
    EXPECT_GE(solved, 100);
}

TEST(LaCAM, KnownAnswers)
{
    // One robot along a path: the shortest walk.
    {
        sMultirobotInstance instance = make_Instance(make_Path(6), {0}, {5});
        for (sLaCAMMode mode : MODES)
        {
            Outcome outcome = run_LaCAM(instance, mode);
            ASSERT_TRUE(outcome.solved);
            EXPECT_EQ(outcome.plan.get_StepCount(), 5);
            EXPECT_EQ(outcome.plan.get_MoveCount(), 5);
        }
    }
    // A convoy of three on a path: following would take 3 steps, our rule needs 5 (the
    // last robot waits for gaps to open ahead of it).
    {
        sMultirobotInstance instance = make_Instance(make_Path(6), {2, 1, 0}, {5, 4, 3});
        for (sLaCAMMode mode : MODES)
        {
            Outcome outcome = run_LaCAM(instance, mode);
            ASSERT_TRUE(outcome.solved);
            EXPECT_EQ(check_Parallel(instance, outcome.plan), "");
            EXPECT_EQ(outcome.plan.get_StepCount(), 5) << mode;
            EXPECT_EQ(outcome.plan.get_MoveCount(), 9);
        }
    }
    // Already at the goals, or no robots at all: an empty plan.
    for (const sMultirobotInstance &instance :
         {make_Instance(make_Cycle(5), {0, 2}, {0, 2}), make_Instance(make_Path(3), {}, {})})
    {
        for (sLaCAMMode mode : MODES)
        {
            Outcome outcome = run_LaCAM(instance, mode);
            ASSERT_TRUE(outcome.solved);
            EXPECT_EQ(outcome.result, 0);
            EXPECT_EQ(outcome.plan.get_StepCount(), 0);
        }
    }
}

TEST(LaCAM, ReportsWhyThereIsNoPlan)
{
    struct Case
    {
        const char *name;
        sMultirobotInstance instance;
        int result;
    };
    sMultirobotInstance unsound = make_Instance(make_Path(4), {0, 1}, {2, 3});
    unsound.m_goal_arrangement.remove_Robot(2);
    std::vector<Case> cases = {
        {"goal in another component", make_Instance(make_Path(3, 2), {0}, {4}), sSEARCH_NO_PLAN_EXISTS},
        {"swap on a path", make_Instance(make_Path(4), {1, 2}, {2, 1}), sSEARCH_NO_PLAN_EXISTS},
        {"full graph", make_Instance(make_Cycle(4), {0, 1, 2, 3}, {1, 2, 3, 0}), sSEARCH_NO_PLAN_EXISTS},
        {"unsound goal", unsound, sSEARCH_INSTANCE_ERROR},
    };
    for (const Case &c : cases)
    {
        for (sLaCAMMode mode : MODES)
        {
            Outcome outcome = run_LaCAM(c.instance, mode);
            EXPECT_FALSE(outcome.solved) << c.name;
            EXPECT_EQ(outcome.result, c.result) << c.name << " mode " << mode;
            EXPECT_EQ(outcome.plan.get_StepCount(), 0) << c.name;
        }
    }
}

// A dense instance that takes many configurations: an expired deadline, a raised stop flag
// and a state cap each end the search at once with their own result.
TEST(LaCAM, StopsAtDeadlineStopFlagAndStateCap)
{
    std::mt19937 random(5);
    sUndirectedGraph grid = make_Grid(30, 30);
    sMultirobotInstance instance = random_Instance(grid, 800, random);
    for (sLaCAMMode mode : MODES)
    {
        auto started = std::chrono::steady_clock::now();
        Outcome late = run_LaCAM(instance, mode, sDeadline::after_Seconds(0));
        EXPECT_FALSE(late.solved);
        EXPECT_EQ(late.result, sSEARCH_TIME_LIMIT);

        std::atomic<bool> stop(true);
        sDeadline flagged;
        flagged.set_StopFlag(&stop);
        Outcome stopped = run_LaCAM(instance, mode, flagged);
        EXPECT_EQ(stopped.result, sSEARCH_TIME_LIMIT);

        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        EXPECT_LT(seconds, 2.0);
        // The cap ends the configuration searches; the default mode then still has push and
        // rotate's plan, which stores no states.
        Outcome capped = run_LaCAM(instance, mode, sDeadline(), 3);
        if (mode == sLACAM_BOTH)
        {
            ASSERT_TRUE(capped.solved) << capped.result;
            EXPECT_TRUE(check_Plan(instance, capped.plan).m_valid);
        }
        else
        {
            EXPECT_FALSE(capped.solved);
            EXPECT_EQ(capped.result, sSEARCH_STATE_LIMIT);
        }
    }
}

// The cap is one of bytes (configurations, their constraints, the stack) that every search
// honours: a larger cap stores no fewer configurations, a small one ends each configuration
// search with the state-limit result, and the default mode still plans through push and rotate.
TEST(LaCAM, TheByteBoundEndsEverySearchAndTheDefaultModeStillPlans)
{
    std::mt19937 random(11);
    sMultirobotInstance instance = random_Instance(make_Grid(20, 20), 300, random);
    struct Case
    {
        sLaCAMMode mode;
        sMoveRule rule;
        bool plans;
    };
    const Case cases[] = {{sLACAM_FOLLOWING, sMoveRule::strict, false},
                          {sLACAM_EMPTY_ONLY, sMoveRule::strict, false},
                          {sLACAM_BOTH, sMoveRule::strict, true},
                          {sLACAM_BOTH, sMoveRule::standard, false}};
    for (const Case &c : cases)
    {
        int nodes = 0;
        for (sStateLimit limit : {1, 4, 16})
        {
            SCOPED_TRACE(std::to_string(c.mode) + " rule " + std::to_string((int)c.rule) + " cap "
                         + std::to_string(limit));
            sMultirobotSolver_LaCAM solver;
            solver.setup_Solver(c.mode, 1);
            solver.setup_Rule(c.rule);
            solver.setup_StateLimit(limit);
            solver.setup_Instance(instance);
            sMultirobotSolution plan;
            bool solved = solver.solve_Instance(plan);
            if (c.plans)
            {
                ASSERT_TRUE(solved) << solver.get_Result();
                EXPECT_TRUE(check_Plan(instance, plan).m_valid);
                continue;
            }
            EXPECT_FALSE(solved);
            EXPECT_EQ(solver.get_Result(), sSEARCH_STATE_LIMIT);
            EXPECT_GE(solver.get_NodeCount(), nodes);
            nodes = solver.get_NodeCount();
        }
    }
}

// The catalog builds it by its command-line name, with the time limit of the options.
TEST(LaCAM, CatalogRowBuildsTheSolver)
{
    sSearchSolverOptions options;
    std::unique_ptr<sMultirobotSolver> solver;
    ASSERT_EQ(create_SearchSolver("lacam", options, solver), 0);
    sMultirobotInstance instance = make_Instance(make_Grid(4, 4), {0, 1, 2, 3}, {15, 14, 13, 12});
    solver->setup_Instance(instance);
    sMultirobotSolution plan;
    ASSERT_TRUE(solver->solve_Instance(plan));
    EXPECT_EQ(check_Parallel(instance, plan), "");

    options.m_time_Limit = 0.0;
    ASSERT_EQ(create_SearchSolver("lacam", options, solver), 0);
    solver->setup_Instance(instance);
    sMultirobotSolution none;
    EXPECT_FALSE(solver->solve_Instance(none));
    EXPECT_EQ(solver->get_Result(), sSEARCH_TIME_LIMIT);
}

// The default configuration on crowded rooms joined by one-cell doors, where the generators
// tend to go in circles and the later stages (restarts, the sequential plan) take over: every
// plan still keeps the rule and ends at the goals.
TEST(LaCAM, DefaultModeOnCrowdedRoomsKeepsTheRule)
{
    // Four 5 x 5 rooms in an 11 x 11 grid, walls on row 5 and column 5 with a door in each.
    std::set<int> walls;
    for (int i = 0; i < 11; ++i)
    {
        walls.insert(5 * 11 + i);
        walls.insert(i * 11 + 5);
    }
    for (int door : {5 * 11 + 2, 5 * 11 + 8, 2 * 11 + 5, 8 * 11 + 5})
    {
        walls.erase(door);
    }
    sUndirectedGraph rooms = make_Grid(11, 11, walls);
    std::vector<int> cells;
    for (int v = 0; v < 121; ++v)
    {
        if (walls.count(v) == 0)
        {
            cells.push_back(v);
        }
    }
    std::mt19937 random(77);
    int solved = 0;
    for (int round = 0; round < 6; ++round)
    {
        std::vector<int> starts = cells, goals = cells;
        std::shuffle(starts.begin(), starts.end(), random);
        std::shuffle(goals.begin(), goals.end(), random);
        int robots = (int)cells.size() * (10 + round) / 20;
        starts.resize(robots);
        goals.resize(robots);
        sMultirobotInstance instance = make_Instance(rooms, starts, goals);
        sMultirobotSolver_LaCAM solver;
        solver.setup_Solver();
        solver.setup_Deadline(sDeadline::after_Seconds(5));
        solver.setup_Instance(instance);
        sMultirobotSolution plan;
        if (solver.solve_Instance(plan))
        {
            ASSERT_EQ(check_Parallel(instance, plan), "") << "round " << round;
            ++solved;
        }
        else
        {
            EXPECT_EQ(solver.get_Result(), sSEARCH_TIME_LIMIT) << "round " << round;
        }
    }
    EXPECT_EQ(solved, 6);
}

// Combs (a spine with blind teeth) crowded to half and more (to seven tenths: fuller combs
// often have no plan, and the last-resort search has no bound without a deadline): the capped searches mostly fail
// there and the roll-outs of the strict generator, their hand-over to push and rotate and the
// compaction make the plan; every plan keeps the strict rule and ends at the goals.
TEST(LaCAM, DefaultModeOnCrowdedCombsKeepsTheRule)
{
    std::mt19937 random(5);
    for (int round = 0; round < 16; ++round)
    {
        int width = 7 + round % 3 * 2, depth = 2 + round % 3;
        std::set<int> blocked;
        for (int y = 1; y <= depth; ++y)
        {
            for (int x = 1; x < width; x += 2)
            {
                blocked.insert(y * width + x);
            }
        }
        sUndirectedGraph comb = make_Grid(width, depth + 1, blocked);
        std::vector<int> cells;
        for (int v = 0; v < width * (depth + 1); ++v)
        {
            if (blocked.count(v) == 0)
            {
                cells.push_back(v);
            }
        }
        std::vector<int> starts = cells, goals = cells;
        std::shuffle(starts.begin(), starts.end(), random);
        std::shuffle(goals.begin(), goals.end(), random);
        int robots = (int)cells.size() * (5 + round % 3) / 10;
        starts.resize(robots);
        goals.resize(robots);
        sMultirobotInstance instance = make_Instance(comb, starts, goals);
        sMultirobotSolver_LaCAM solver;
        solver.setup_Solver();
        solver.setup_Refinement(false);
        solver.setup_Instance(instance);
        sMultirobotSolution plan;
        ASSERT_TRUE(solver.solve_Instance(plan)) << "round " << round << ": " << solver.get_Result();
        EXPECT_EQ(check_Parallel(instance, plan), "") << "round " << round;
    }
}
