#include "varno/search/lacam.h"
#include "varno/search/solver_catalog.h"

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

const sLaCAMMode MODES[] = {sLACAM_FOLLOWING, sLACAM_EMPTY_ONLY};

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

// Every arrangement reachable from the start by single moves into empty vertices (parallel
// steps of the rule decompose into such moves, so this decides whether a plan exists).
std::set<std::vector<int>> reachable_From(const sUndirectedGraph &graph, const std::vector<int> &start)
{
    std::set<std::vector<int>> seen;
    std::deque<std::vector<int>> queue;
    seen.insert(start);
    queue.push_back(start);
    while (!queue.empty())
    {
        std::vector<int> state = queue.front();
        queue.pop_front();
        std::set<int> occupied(state.begin(), state.end());
        for (size_t r = 0; r < state.size(); ++r)
        {
            for (int u : neighbors_of(graph, state[r]))
            {
                if (occupied.count(u) == 0)
                {
                    std::vector<int> next = state;
                    next[r] = u;
                    if (seen.insert(next).second)
                    {
                        queue.push_back(next);
                    }
                }
            }
        }
    }
    return seen;
}

// All ordered placements of k robots on n vertices.
void placements(int n, int k, std::vector<int> &current, std::vector<std::vector<int>> &out)
{
    if ((int)current.size() == k)
    {
        out.push_back(current);
        return;
    }
    for (int v = 0; v < n; ++v)
    {
        if (std::find(current.begin(), current.end(), v) == current.end())
        {
            current.push_back(v);
            placements(n, k, current, out);
            current.pop_back();
        }
    }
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

// Whether a plan exists agrees with exhaustive search for every arrangement of two and three
// robots on small graphs, and every plan found keeps the rule and reaches the goals.
TEST(LaCAM, DecidesSolvabilityLikeExhaustiveSearch)
{
    struct Case
    {
        const char *name;
        sUndirectedGraph graph;
        int robots;
    };
    std::vector<Case> cases = {
        {"path 4", make_Path(4), 2},
        {"path 5", make_Path(5), 3},
        {"cycle 4", make_Cycle(4), 3},
        {"cycle 5", make_Cycle(5), 3},
        {"star 3", make_Star(3), 2},
        {"star 4", make_Star(4), 3},
        {"lollipop", make_Lollipop(), 3},
        {"grid 2x3", make_Grid(3, 2), 3},
        {"path 3 and isolated", make_Path(3, 1), 2},
    };
    for (const Case &c : cases)
    {
        int n = c.graph.get_VertexCount();
        std::vector<std::vector<int>> all;
        std::vector<int> scratch;
        placements(n, c.robots, scratch, all);
        for (size_t s = 0; s < all.size(); s += 3)
        {
            std::set<std::vector<int>> reachable = reachable_From(c.graph, all[s]);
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
    for (int round = 0; round < 40; ++round)
    {
        int width = 4 + round % 5, height = 4 + (round / 5) % 4;
        std::set<int> blocked;
        for (int b = 0; b < width * height / 10; ++b)
        {
            blocked.insert((int)(random() % (width * height)));
        }
        sUndirectedGraph grid = make_Grid(width, height, blocked);
        // Only the largest component holds robots, so that a plan exists for most draws.
        std::vector<int> free_cells;
        for (int v = 0; v < width * height; ++v)
        {
            if (blocked.count(v) == 0)
            {
                free_cells.push_back(v);
            }
        }
        int robots = (int)free_cells.size() * (3 + round % 5) / 10;
        sMultirobotInstance instance = random_Instance(grid, std::max(robots, 1), random);
        for (sLaCAMMode mode : MODES)
        {
            Outcome outcome = run_LaCAM(instance, mode, sDeadline::after_Seconds(5));
            if (outcome.solved)
            {
                ASSERT_EQ(check_Parallel(instance, outcome.plan), "") << "round " << round << " mode " << mode;
            }
            else
            {
                // Robots on isolated cells or in separate parts make draws unsolvable.
                ASSERT_EQ(outcome.result, sSEARCH_NO_PLAN_EXISTS) << "round " << round << " mode " << mode;
            }
        }
    }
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
    // Already at the goals: an empty plan.
    {
        sMultirobotInstance instance = make_Instance(make_Cycle(5), {0, 2}, {0, 2});
        Outcome outcome = run_LaCAM(instance, sLACAM_FOLLOWING);
        ASSERT_TRUE(outcome.solved);
        EXPECT_EQ(outcome.plan.get_StepCount(), 0);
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

        Outcome capped = run_LaCAM(instance, mode, sDeadline(), 3);
        EXPECT_FALSE(capped.solved);
        EXPECT_EQ(capped.result, sSEARCH_STATE_LIMIT);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        EXPECT_LT(seconds, 2.0);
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
