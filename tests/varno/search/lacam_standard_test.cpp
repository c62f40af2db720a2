// LaCAM under the standard rule: hand-made steps only that rule allows, agreement with an
// exhaustive search over joint steps (whether a plan exists, and the optimum makespan once the
// anytime search has run out), and dense random instances, every plan through the one checker.
#include "varno/search/lacam.h"

#include "search_fixture.h"

#include "varno/core/plan_check.h"
#include "varno/core/types.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>

using namespace sVarno;
using namespace search_test;

namespace
{

struct Outcome
{
    bool solved;
    int result;
    sMultirobotSolution plan;
};

Outcome run_Standard(const sMultirobotInstance &instance, const sDeadline &deadline = sDeadline(),
                     sStateLimit limit = 0, uint32_t seed = 1, bool refine = true)
{
    sMultirobotSolver_LaCAM solver;
    solver.setup_Solver(sLACAM_BOTH, seed);
    solver.setup_Rule(sMoveRule::standard);
    solver.setup_Refinement(refine);
    solver.setup_Deadline(deadline);
    solver.setup_StateLimit(limit);
    solver.setup_Instance(instance);
    Outcome outcome;
    outcome.solved = solver.solve_Instance(outcome.plan);
    outcome.result = solver.get_Result();
    return outcome;
}

// Every joint step from config under the standard rule: each robot stays or moves to a
// neighbour, no two end on one vertex, no two exchange vertices.
void joint_Steps(const sUndirectedGraph &graph, const std::vector<int> &config, size_t robot, std::vector<int> &next,
                 std::vector<std::vector<int>> &steps)
{
    if (robot == config.size())
    {
        for (size_t a = 0; a < config.size(); ++a)
        {
            for (size_t b = 0; b < config.size(); ++b)
            {
                if (a != b && next[a] == config[b] && next[b] == config[a])
                {
                    return;
                }
            }
        }
        steps.push_back(next);
        return;
    }
    std::vector<int> choices = neighbors_of(graph, config[robot]);
    choices.push_back(config[robot]);
    for (int v : choices)
    {
        if (std::find(next.begin(), next.begin() + robot, v) != next.begin() + robot)
        {
            continue;
        }
        next[robot] = v;
        joint_Steps(graph, config, robot + 1, next, steps);
    }
}

// Fewest joint steps from start to every configuration reachable under the standard rule.
std::map<std::vector<int>, int> standard_Distances(const sUndirectedGraph &graph, const std::vector<int> &start)
{
    std::map<std::vector<int>, int> distance = {{start, 0}};
    std::deque<std::vector<int>> queue = {start};
    while (!queue.empty())
    {
        std::vector<int> config = queue.front();
        queue.pop_front();
        std::vector<std::vector<int>> steps;
        std::vector<int> next(config.size());
        joint_Steps(graph, config, 0, next, steps);
        for (const std::vector<int> &step : steps)
        {
            if (distance.emplace(step, distance[config] + 1).second)
            {
                queue.push_back(step);
            }
        }
    }
    return distance;
}

} // namespace

// Steps that only the standard rule allows, each in one step; a swap along an edge stays
// impossible; an instance already at its goal needs no step.
TEST(LaCAMStandard, SolvesHandMadeCasesInTheFewestSteps)
{
    struct Case
    {
        const char *name;
        sUndirectedGraph graph;
        std::vector<int> starts;
        std::vector<int> goals;
        int makespan; // -1: no plan
    };
    std::vector<Case> cases = {
        {"a chain that follows", make_Path(4), {0, 1, 2}, {1, 2, 3}, 1},
        {"a rotation of three", make_Cycle(3), {0, 1, 2}, {1, 2, 0}, 1},
        {"a rotation of four on a full grid", make_Grid(2, 2), {0, 1, 3, 2}, {1, 3, 2, 0}, 1},
        {"a swap on an edge", make_Path(2), {0, 1}, {1, 0}, -1},
        {"a swap in a corridor", make_Path(4), {1, 2}, {2, 1}, -1},
        {"already at the goal", make_Path(3), {0, 2}, {0, 2}, 0},
    };
    for (const Case &c : cases)
    {
        sMultirobotInstance instance = make_Instance(c.graph, c.starts, c.goals);
        // With a deadline the anytime search runs until nothing can beat its plan.
        Outcome outcome = run_Standard(instance, sDeadline::after_Seconds(5));
        if (c.makespan < 0)
        {
            EXPECT_FALSE(outcome.solved) << c.name;
            EXPECT_EQ(outcome.result, sSEARCH_NO_PLAN_EXISTS) << c.name;
            continue;
        }
        ASSERT_TRUE(outcome.solved) << c.name;
        EXPECT_EQ(check_Plan(instance, outcome.plan, sMoveRule::standard).to_String(), "valid") << c.name;
        EXPECT_EQ(outcome.plan.get_StepCount(), c.makespan) << c.name;
    }
    // The strict rule has no room for the rotation at all.
    sMultirobotSolver_LaCAM strict;
    strict.setup_Solver(sLACAM_BOTH, 1);
    strict.setup_Instance(make_Instance(make_Cycle(3), {0, 1, 2}, {1, 2, 0}));
    sMultirobotSolution none;
    EXPECT_FALSE(strict.solve_Instance(none));
    EXPECT_EQ(strict.get_Result(), sSEARCH_NO_PLAN_EXISTS);
}

// On every pair of arrangements of small graphs the search finds a plan exactly where joint
// steps reach the goal; without a deadline the plan keeps the rule, and with one the search
// runs out and its makespan is the optimum.
TEST(LaCAMStandard, AgreesWithExhaustiveSearch)
{
    struct Case
    {
        const char *name;
        sUndirectedGraph graph;
        int robots;
        size_t stride; // every stride-th start arrangement
    };
    sUndirectedGraph lollipop = make_Cycle(3);
    lollipop.add_Vertices(2);
    lollipop.add_Edge(2, 3);
    lollipop.add_Edge(3, 4);
    std::vector<Case> cases = {
        {"path 4", make_Path(4), 2, 1},
        {"cycle 4", make_Cycle(4), 3, 1},
        {"cycle 5", make_Cycle(5), 4, 3},
        {"lollipop", lollipop, 3, 1},
        {"grid 2x3", make_Grid(3, 2), 4, 13},
        {"grid 2x3, full", make_Grid(3, 2), 6, 97},
        {"path 3 and isolated", make_Path(3, 1), 2, 1},
    };
    for (const Case &c : cases)
    {
        std::vector<std::vector<int>> all;
        std::vector<int> scratch;
        list_Arrangements(c.graph.get_VertexCount(), c.robots, scratch, all);
        for (size_t s = 0; s < all.size(); s += c.stride)
        {
            std::map<std::vector<int>, int> optimum = standard_Distances(c.graph, all[s]);
            for (size_t g = s % c.stride; g < all.size(); g += c.stride)
            {
                sMultirobotInstance instance = make_Instance(c.graph, all[s], all[g]);
                auto found = optimum.find(all[g]);
                Outcome quick = run_Standard(instance);
                ASSERT_EQ(quick.solved, found != optimum.end()) << c.name;
                if (!quick.solved)
                {
                    ASSERT_EQ(quick.result, sSEARCH_NO_PLAN_EXISTS) << c.name;
                    continue;
                }
                ASSERT_EQ(check_Plan(instance, quick.plan, sMoveRule::standard).to_String(), "valid") << c.name;
                Outcome best = run_Standard(instance, sDeadline::after_Seconds(10));
                ASSERT_TRUE(best.solved) << c.name;
                ASSERT_EQ(check_Plan(instance, best.plan, sMoveRule::standard).to_String(), "valid") << c.name;
                ASSERT_EQ(best.plan.get_StepCount(), found->second) << c.name;
            }
        }
    }
}

// Dense random instances on grids with obstacles, with and without a deadline and over
// several seeds: every plan keeps the standard rule and ends in the goal arrangement.
TEST(LaCAMStandard, PlansOnDenseGridsKeepTheRule)
{
    std::mt19937 random(20261225);
    for (int trial = 0; trial < 24; ++trial)
    {
        int side = 4 + trial % 5;
        std::set<int> blocked;
        for (int v = 0; v < side * side; ++v)
        {
            if (random() % 8 == 0)
            {
                blocked.insert(v);
            }
        }
        sUndirectedGraph grid = make_Grid(side, side, blocked);
        int free_vertices = side * side - (int)blocked.size();
        int robots = std::max(2, free_vertices * (50 + (int)(random() % 45)) / 100);
        sMultirobotInstance instance = random_Instance(grid, robots, random);
        Outcome quick = run_Standard(instance, sDeadline(), 0, (uint32_t)trial);
        if (quick.solved)
        {
            ASSERT_EQ(check_Plan(instance, quick.plan, sMoveRule::standard).to_String(), "valid") << trial;
            // Under a deadline the plan goes through the refiner, or not.
            Outcome anytime = run_Standard(instance, sDeadline::after_Seconds(0.05), 0, (uint32_t)trial,
                                           trial % 3 != 0);
            ASSERT_TRUE(anytime.solved) << trial;
            ASSERT_EQ(check_Plan(instance, anytime.plan, sMoveRule::standard).to_String(), "valid") << trial;
        }
        else
        {
            // Obstacles may cut a goal off from its start.
            EXPECT_EQ(quick.result, sSEARCH_NO_PLAN_EXISTS) << trial;
        }
    }
}

// Shelf blocks two rows high with one-wide aisles between them and a gap every few columns,
// crowded, starts and goals in the aisles: robots must pass others resting at their goals in
// the aisles, where a generator that pushes them on into the aisle goes in circles. Every
// instance is solved within a short deadline and its plan keeps the standard rule. The
// sparser trials at the end are the ones the guide paths steer.
TEST(LaCAMStandard, PlansThroughShelfAislesKeepTheRule)
{
    std::mt19937 random(91);
    for (int trial = 0; trial < 16; ++trial)
    {
        int block = 3 + trial % 3, blocks = 2 + trial % 2, rows = 2 + trial % 3;
        int width = 2 + blocks * (block + 1) + 1, height = 1 + rows * 3;
        std::set<int> blocked;
        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                bool shelf_row = y % 3 != 0;
                bool shelf_column = x >= 2 && x < width - 1 && (x - 2) % (block + 1) != block;
                if (shelf_row && shelf_column)
                {
                    blocked.insert(y * width + x);
                }
            }
        }
        sUndirectedGraph graph = make_Grid(width, height, blocked);
        std::vector<int> free;
        for (int v = 0; v < width * height; ++v)
        {
            if (blocked.count(v) == 0)
            {
                free.push_back(v);
            }
        }
        int percent = trial < 10 ? 40 + (int)(random() % 30) : 8 + (int)(random() % 17);
        int robots = std::max(2, (int)free.size() * percent / 100);
        std::shuffle(free.begin(), free.end(), random);
        std::vector<int> starts(free.begin(), free.begin() + robots);
        std::shuffle(free.begin(), free.end(), random);
        std::vector<int> goals(free.begin(), free.begin() + robots);
        sMultirobotInstance instance = make_Instance(graph, starts, goals);
        Outcome outcome = run_Standard(instance, sDeadline::after_Seconds(0.15), 0, (uint32_t)trial, trial % 2 == 0);
        ASSERT_TRUE(outcome.solved) << trial << " " << outcome.result;
        ASSERT_EQ(check_Plan(instance, outcome.plan, sMoveRule::standard).to_String(), "valid") << trial;
    }
}

TEST(LaCAMStandard, StopsAtDeadlineStopFlagAndStateCap)
{
    std::mt19937 random(5);
    sMultirobotInstance instance = random_Instance(make_Grid(30, 30), 800, random);
    auto started = std::chrono::steady_clock::now();
    Outcome late = run_Standard(instance, sDeadline::after_Seconds(0));
    EXPECT_FALSE(late.solved);
    EXPECT_EQ(late.result, sSEARCH_TIME_LIMIT);

    std::atomic<bool> stop(true);
    sDeadline flagged;
    flagged.set_StopFlag(&stop);
    EXPECT_EQ(run_Standard(instance, flagged).result, sSEARCH_TIME_LIMIT);

    Outcome capped = run_Standard(instance, sDeadline(), 3);
    EXPECT_FALSE(capped.solved);
    EXPECT_EQ(capped.result, sSEARCH_STATE_LIMIT);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 2.0);
}
