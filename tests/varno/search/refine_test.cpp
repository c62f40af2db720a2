#include "varno/search/refine.h"
#include "varno/search/lacam.h"
#include "varno/search/parallelize.h"
#include "varno/search/push_rotate.h"

#include "search_fixture.h"

#include "varno/core/distances.h"
#include "varno/core/plan_check.h"
#include "varno/core/types.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

using namespace sVarno;
using namespace search_test;

namespace
{

typedef sMultirobotSolution::Move Move;

int cost_Of(const sMultirobotInstance &instance, const sMultirobotSolution &plan)
{
    std::vector<int> finish(instance.m_initial_arrangement.get_RobotCount() + 1, 0);
    for (int step = 0; step < plan.get_StepCount(); ++step)
    {
        for (const Move &move : plan.m_Steps[step].m_Moves)
        {
            finish[move.m_robot_id] = step + 1;
        }
    }
    int cost = 0;
    for (int f : finish)
    {
        cost += f;
    }
    return cost;
}

sMultirobotSolution plan_Of(const std::vector<std::vector<Move>> &steps)
{
    sMultirobotSolution plan;
    for (size_t t = 0; t < steps.size(); ++t)
    {
        for (const Move &move : steps[t])
        {
            plan.add_Move((int)t, move);
        }
    }
    return plan;
}

// 3×3 grid, robot 1 from corner 0 to corner 2 round the centre (0 3 4 5 2: four steps where
// two do); robot 2 sits on 8 and stays. Packing cannot shorten a detour; replanning can.
TEST(PlanRefiner, ReplanningRemovesADetour)
{
    sMultirobotInstance instance = make_Instance(make_Grid(3, 3), {0, 8}, {2, 8});
    sMultirobotSolution detour = plan_Of({{Move(1, 0, 3)}, {Move(1, 3, 4)}, {Move(1, 4, 5)}, {Move(1, 5, 2)}});
    ASSERT_EQ("", check_Parallel(instance, detour));

    sPlanRefiner refiner;
    refiner.setup_Limits(sDeadline(), 20, 1);
    sMultirobotSolution refined;
    ASSERT_EQ(sRESULT_SUCCESS, refiner.refine_Plan(instance, detour, refined));
    EXPECT_EQ("", check_Parallel(instance, refined));
    EXPECT_EQ(2, refined.get_StepCount());
    EXPECT_GE(refiner.get_AcceptedCount(), 1);
}

// Robot 2 could go first, but the plan makes it wait for robot 1 to pass through the
// corridor end it needs; replanned against robot 1's path it leaves at once elsewhere.
TEST(PlanRefiner, AWaitingRobotIsReplannedAroundTheOthers)
{
    // 4×2 grid: 0 1 2 3 / 4 5 6 7. Robot 1 walks 0 -> 3 along the top; robot 2 from 4 to 7
    // trails behind it along the top row too (a longer route, late).
    sMultirobotInstance instance = make_Instance(make_Grid(4, 2), {0, 4}, {3, 7});
    sMultirobotSolution plan = plan_Of({{Move(1, 0, 1)},
                                        {Move(1, 1, 2)},
                                        {Move(1, 2, 3), Move(2, 4, 0)},
                                        {Move(2, 0, 1)},
                                        {Move(2, 1, 2)},
                                        {Move(2, 2, 6)},
                                        {Move(2, 6, 7)}});
    ASSERT_EQ("", check_Parallel(instance, plan));
    sPlanRefiner refiner;
    refiner.setup_Limits(sDeadline(), 50, 3);
    sMultirobotSolution refined;
    ASSERT_EQ(sRESULT_SUCCESS, refiner.refine_Plan(instance, plan, refined));
    EXPECT_EQ("", check_Parallel(instance, refined));
    EXPECT_EQ(3, refined.get_StepCount());
    EXPECT_EQ(6, cost_Of(instance, refined));
}

// A loose plan: a few random steps of random robots into empty neighbours, then the
// sequential solver's plan from where they ended.
bool loose_Plan(const sMultirobotInstance &instance, std::mt19937 &random, sMultirobotSolution &plan)
{
    const sUndirectedGraph &graph = instance.m_environment;
    sRobotArrangement now = instance.m_initial_arrangement;
    int R = now.get_RobotCount();
    int steps = 0;
    for (int k = 0; k < 6; ++k)
    {
        int r = 1 + (int)(random() % R);
        std::vector<int> free;
        for (int u : neighbors_of(graph, now.get_RobotLocation(r)))
        {
            if (now.get_VertexOccupancy(u) == 0)
            {
                free.push_back(u);
            }
        }
        if (!free.empty())
        {
            int u = free[random() % free.size()];
            plan.add_Move(steps++, Move(r, now.get_RobotLocation(r), u));
            now.move_Robot(r, u);
        }
    }
    sMultirobotSolver_PushRotate solver;
    solver.setup_Instance(sMultirobotInstance(graph, now, instance.m_goal_arrangement));
    sMultirobotSolution rest;
    if (!solver.solve_Instance(rest))
    {
        return false;
    }
    plan = sMultirobotSolution(plan, sMultirobotSolution(steps, rest));
    return true;
}

// Loose plans on random small grids: every refined plan keeps the rule, ends at the goals,
// is never longer and, at an equal makespan, never costs more; and the refiner does shorten
// a good share of them.
TEST(PlanRefiner, RefinedPlansVerifyAndNeverGetWorse)
{
    std::mt19937 random(15);
    int shortened = 0, runs = 0;
    for (int trial = 0; trial < 60; ++trial)
    {
        int width = 4 + (int)(random() % 3), height = 3 + (int)(random() % 3);
        std::set<int> blocked;
        for (int k = 0; k < width * height / 10; ++k)
        {
            blocked.insert((int)(random() % (width * height)));
        }
        sUndirectedGraph graph = make_Grid(width, height, blocked);
        sMultirobotInstance instance = random_Instance(graph, 2 + (int)(random() % 6), random);
        sMultirobotSolution plan;
        if (!loose_Plan(instance, random, plan))
        {
            continue;
        }
        ASSERT_EQ("", check_Parallel(instance, plan)) << "trial " << trial;
        ++runs;
        sPlanRefiner refiner;
        refiner.setup_Limits(sDeadline(), 30, (uint32_t)trial);
        sMultirobotSolution refined;
        ASSERT_EQ(sRESULT_SUCCESS, refiner.refine_Plan(instance, plan, refined)) << "trial " << trial;
        ASSERT_EQ("", check_Parallel(instance, refined)) << "trial " << trial;
        ASSERT_LE(refined.get_StepCount(), plan.get_StepCount()) << "trial " << trial;
        if (refined.get_StepCount() == plan.get_StepCount())
        {
            ASSERT_LE(cost_Of(instance, refined), cost_Of(instance, plan)) << "trial " << trial;
        }
        shortened += refined.get_StepCount() < plan.get_StepCount();
    }
    EXPECT_GT(runs, 20);
    EXPECT_GT(shortened, runs / 4);
}

// Under the standard rule: loose plans that start with a few standard steps (robots following
// each other) are refined into plans the checker passes under that rule, never worse; the
// refiner's own paths use following (plans the strict rule refuses), and the strict refiner
// refuses the standard input.
TEST(PlanRefiner, StandardPlansStayStandardAndNeverGetWorse)
{
    std::mt19937 random(23);
    int runs = 0, shortened = 0, only_standard = 0;
    for (int trial = 0; trial < 40; ++trial)
    {
        sUndirectedGraph graph = make_Grid(5 + (int)(random() % 3), 4 + (int)(random() % 3));
        const int R = 6 + (int)(random() % 10);
        sMultirobotInstance instance = random_Instance(graph, R, random);
        sRobotArrangement now = instance.m_initial_arrangement;
        sMultirobotSolution plan = random_StandardPlan(graph, now, 4, random);
        sMultirobotSolver_PushRotate solver;
        solver.setup_Instance(sMultirobotInstance(graph, now, instance.m_goal_arrangement));
        sMultirobotSolution rest;
        if (!solver.solve_Instance(rest))
        {
            continue;
        }
        plan = sMultirobotSolution(plan, sMultirobotSolution(plan.get_StepCount(), rest));
        ASSERT_TRUE(check_Plan(instance, plan, sMoveRule::standard).m_valid) << "trial " << trial;
        ++runs;
        sPlanRefiner refiner;
        refiner.setup_Limits(sDeadline(), 40, (uint32_t)trial);
        sMultirobotSolution refined;
        ASSERT_EQ(sRESULT_SUCCESS, refiner.refine_Plan(instance, plan, refined, sMoveRule::standard));
        const sPlanCheck check = check_Plan(instance, refined, sMoveRule::standard);
        ASSERT_TRUE(check.m_valid) << "trial " << trial << ": " << check.to_String();
        ASSERT_LE(refined.get_StepCount(), plan.get_StepCount()) << "trial " << trial;
        if (refined.get_StepCount() == plan.get_StepCount())
        {
            ASSERT_LE(cost_Of(instance, refined), cost_Of(instance, plan)) << "trial " << trial;
        }
        // A round kept for a gain shows in the result: the fallback to the input (a path that
        // broke the rule) never hides one.
        sMultirobotSolution packed;
        ASSERT_EQ(0, parallelize_Solution(graph, instance.m_initial_arrangement, plan, packed, sMoveRule::standard));
        if (refiner.get_AcceptedCount() > 0)
        {
            EXPECT_TRUE(refined.get_StepCount() < packed.get_StepCount()
                        || cost_Of(instance, refined) < cost_Of(instance, packed))
                << "trial " << trial;
        }
        shortened += refined.get_StepCount() < plan.get_StepCount();
        only_standard += !check_Plan(instance, refined).m_valid;
        if (!check_Plan(instance, plan).m_valid)
        {
            sMultirobotSolution untouched = plan_Of({{Move(1, 1, 1)}});
            EXPECT_EQ(sSEARCH_PLAN_ERROR, refiner.refine_Plan(instance, plan, untouched));
            EXPECT_EQ(untouched.get_MoveCount(), 1);
        }
    }
    EXPECT_GT(runs, 20);
    EXPECT_GT(shortened, runs / 4);
    EXPECT_GT(only_standard, runs / 4);
}

// On a cycle of four, robots 1 and 2 on neighbouring vertices trade places: a swap would take
// one step, the standard rule needs three (one robot goes round, the other follows). The
// refiner must not find the swap.
TEST(PlanRefiner, StandardReplanningNeverSwaps)
{
    sMultirobotInstance instance = make_Instance(make_Cycle(4), {0, 1}, {1, 0});
    sMultirobotSolution plan = plan_Of({{Move(2, 1, 2), Move(1, 0, 1)}, {Move(2, 2, 3)}, {Move(2, 3, 0)}});
    ASSERT_TRUE(check_Plan(instance, plan, sMoveRule::standard).m_valid);
    sPlanRefiner refiner;
    refiner.setup_Limits(sDeadline(), 50, 1);
    sMultirobotSolution refined;
    ASSERT_EQ(sRESULT_SUCCESS, refiner.refine_Plan(instance, plan, refined, sMoveRule::standard));
    EXPECT_TRUE(check_Plan(instance, refined, sMoveRule::standard).m_valid);
    EXPECT_EQ(refined.get_StepCount(), 3);
    EXPECT_EQ(refiner.get_AcceptedCount(), 0);
}

// Crowded grids, where many rounds fail and their paths must go back exactly: the refined
// plan is strictly better (makespan, else sum of costs) than the loose plan packed alone in
// most trials.
TEST(PlanRefiner, CrowdedPlansImprove)
{
    std::mt19937 random(4);
    int better = 0, runs = 0;
    for (int trial = 0; trial < 12; ++trial)
    {
        sUndirectedGraph graph = make_Grid(7, 7);
        sMultirobotInstance instance = random_Instance(graph, 24 + (int)(random() % 12), random);
        sMultirobotSolution plan, packed;
        if (!loose_Plan(instance, random, plan))
        {
            continue;
        }
        ++runs;
        ASSERT_EQ(sRESULT_SUCCESS, parallelize_Solution(graph, instance.m_initial_arrangement, plan, packed));
        sPlanRefiner refiner;
        refiner.setup_Limits(sDeadline(), 100, (uint32_t)trial);
        sMultirobotSolution refined;
        ASSERT_EQ(sRESULT_SUCCESS, refiner.refine_Plan(instance, plan, refined));
        ASSERT_EQ("", check_Parallel(instance, refined)) << "trial " << trial;
        ASSERT_LE(refined.get_StepCount(), packed.get_StepCount());
        better += refined.get_StepCount() < packed.get_StepCount()
            || cost_Of(instance, refined) < cost_Of(instance, packed);
    }
    EXPECT_GE(runs, 10);
    EXPECT_GE(better * 4, runs * 3);
}

// LaCAM's default mode refines what its searches found: never longer than with the refiner
// off, and still a plan.
TEST(PlanRefiner, LaCAMPlansAreRefined)
{
    std::mt19937 random(9);
    for (int trial = 0; trial < 8; ++trial)
    {
        sMultirobotInstance instance = random_Instance(make_Grid(7, 6), 14 + trial, random);
        sMultirobotSolution plans[2];
        for (int refine = 0; refine < 2; ++refine)
        {
            sMultirobotSolver_LaCAM solver;
            solver.setup_Solver();
            solver.setup_Refinement(refine == 1);
            solver.setup_Instance(instance);
            ASSERT_TRUE(solver.solve_Instance(plans[refine])) << "trial " << trial;
            ASSERT_EQ("", check_Parallel(instance, plans[refine])) << "trial " << trial;
        }
        EXPECT_LE(plans[1].get_StepCount(), plans[0].get_StepCount()) << "trial " << trial;
        if (plans[1].get_StepCount() == plans[0].get_StepCount())
        {
            EXPECT_LE(cost_Of(instance, plans[1]), cost_Of(instance, plans[0])) << "trial " << trial;
        }
    }
}

// The sum of costs and the lower bound of both objectives: the robots' distances.
void bounds_Of(const sMultirobotInstance &instance, int &makespan, int &cost)
{
    makespan = cost = 0;
    sDistances distances(instance.m_environment);
    for (int r = 1; r <= instance.m_initial_arrangement.get_RobotCount(); ++r)
    {
        const int d = distances.get_Row(
            instance.m_goal_arrangement.get_RobotLocation(r))[instance.m_initial_arrangement.get_RobotLocation(r)];
        makespan = std::max(makespan, d);
        cost += d;
    }
}

// Crowded grids under both rules with rounds enough for the sum-of-costs neighbourhoods: every
// plan checks under its rule, is never worse, and where the makespan is at its bound (only the
// sum can gain) the sum drops in most trials; the same seed gives the same plan again.
TEST(PlanRefiner, CostRoundsKeepTheRuleAndLowerTheSum)
{
    std::mt19937 random(31);
    int at_bound = 0, cheaper = 0, runs = 0;
    for (int trial = 0; trial < 16; ++trial)
    {
        const sMoveRule rule = trial % 2 == 0 ? sMoveRule::strict : sMoveRule::standard;
        sUndirectedGraph graph = make_Grid(8, 8);
        sMultirobotInstance instance = random_Instance(graph, 16 + (int)(random() % 16), random);
        sMultirobotSolution plan;
        if (!loose_Plan(instance, random, plan))
        {
            continue;
        }
        ++runs;
        sMultirobotSolution refined[2];
        for (sMultirobotSolution &result : refined)
        {
            sPlanRefiner refiner;
            refiner.setup_Limits(sDeadline(), 300, (uint32_t)trial);
            ASSERT_EQ(sRESULT_SUCCESS, refiner.refine_Plan(instance, plan, result, rule)) << "trial " << trial;
            const sPlanCheck check = check_Plan(instance, result, rule);
            ASSERT_TRUE(check.m_valid) << "trial " << trial << ": " << check.to_String();
            ASSERT_LE(result.get_StepCount(), plan.get_StepCount()) << "trial " << trial;
            if (result.get_StepCount() == plan.get_StepCount())
            {
                ASSERT_LE(cost_Of(instance, result), cost_Of(instance, plan)) << "trial " << trial;
            }
        }
        EXPECT_EQ(moves_Of(refined[0]), moves_Of(refined[1])) << "trial " << trial;
        int makespan_bound, cost_bound;
        bounds_Of(instance, makespan_bound, cost_bound);
        sMultirobotSolution packed;
        ASSERT_EQ(0, parallelize_Solution(graph, instance.m_initial_arrangement, plan, packed, rule));
        if (refined[0].get_StepCount() == makespan_bound && cost_Of(instance, packed) > cost_bound)
        {
            ++at_bound;
            cheaper += cost_Of(instance, refined[0]) < cost_Of(instance, packed);
        }
    }
    EXPECT_GE(runs, 12);
    EXPECT_GE(at_bound, 4);
    EXPECT_GE(cheaper * 4, at_bound * 3);
}

// Under a bound of seconds the makespan's rounds hand over to the sum's part-way and come back
// among them; the plans still keep the rule and never get worse.
TEST(PlanRefiner, TimedRoundsKeepTheRuleAndNeverGetWorse)
{
    std::mt19937 random(41);
    int runs = 0;
    for (int trial = 0; trial < 6; ++trial)
    {
        const sMoveRule rule = trial % 2 == 0 ? sMoveRule::strict : sMoveRule::standard;
        sMultirobotInstance instance = random_Instance(make_Grid(8, 8), 24 + (int)(random() % 12), random);
        sMultirobotSolution plan, result;
        if (!loose_Plan(instance, random, plan))
        {
            continue;
        }
        ++runs;
        sPlanRefiner refiner;
        refiner.setup_Limits(sDeadline(), 0, (uint32_t)trial, 0.1);
        ASSERT_EQ(sRESULT_SUCCESS, refiner.refine_Plan(instance, plan, result, rule)) << "trial " << trial;
        const sPlanCheck check = check_Plan(instance, result, rule);
        ASSERT_TRUE(check.m_valid) << "trial " << trial << ": " << check.to_String();
        sMultirobotSolution packed;
        ASSERT_EQ(0, parallelize_Solution(instance.m_environment, instance.m_initial_arrangement, plan, packed, rule));
        ASSERT_LE(result.get_StepCount(), packed.get_StepCount()) << "trial " << trial;
        if (result.get_StepCount() == packed.get_StepCount())
        {
            ASSERT_LE(cost_Of(instance, result), cost_Of(instance, packed)) << "trial " << trial;
        }
        EXPECT_GT(refiner.get_RoundCount(), 0) << "trial " << trial;
    }
    EXPECT_GE(runs, 4);
}

// The rounds bound stops the refiner; a plan of more (vertex, step) cells than the tables may
// hold comes back as it was (packed: a robot pacing to and fro cannot be packed shorter),
// while the same plan on a small map is cut to the one step it needs.
TEST(PlanRefiner, RoundsAndCellsBoundIt)
{
    std::mt19937 random(5);
    sUndirectedGraph graph = make_Grid(7, 7);
    sMultirobotInstance crowded = random_Instance(graph, 20, random);
    sMultirobotSolution loose;
    ASSERT_TRUE(loose_Plan(crowded, random, loose));
    for (int rounds : {1, 7, 40})
    {
        sPlanRefiner refiner;
        refiner.setup_Limits(sDeadline(), rounds, 2);
        sMultirobotSolution refined;
        ASSERT_EQ(sRESULT_SUCCESS, refiner.refine_Plan(crowded, loose, refined));
        EXPECT_LE(refiner.get_RoundCount(), rounds);
        EXPECT_EQ("", check_Parallel(crowded, refined));
    }

    std::vector<std::vector<Move>> pacing;
    for (int k = 0; k < 42; ++k)
    {
        pacing.push_back({Move(1, 0, 1)});
        pacing.push_back({Move(1, 1, 0)});
    }
    pacing.push_back({Move(1, 0, 1)});
    const sMultirobotSolution plan = plan_Of(pacing);
    for (int vertices : {2000, 200000})
    {
        sMultirobotInstance instance = make_Instance(make_Path(vertices), {0}, {1});
        sPlanRefiner refiner;
        refiner.setup_Limits(sDeadline(), 10, 1);
        sMultirobotSolution refined;
        ASSERT_EQ(sRESULT_SUCCESS, refiner.refine_Plan(instance, plan, refined)) << vertices;
        EXPECT_TRUE(check_Plan(instance, refined).m_valid) << vertices;
        EXPECT_EQ(vertices > 100000 ? plan.get_StepCount() : 1, refined.get_StepCount()) << vertices;
        EXPECT_EQ(vertices > 100000 ? 0 : 1, refiner.get_AcceptedCount()) << vertices;
    }
}

TEST(PlanRefiner, BadPlansAndInstancesAreRefused)
{
    sMultirobotInstance instance = make_Instance(make_Grid(3, 3), {0, 8}, {2, 8});
    struct Case
    {
        const char *name;
        sMultirobotSolution plan;
    } cases[] = {
        {"not an edge", plan_Of({{Move(1, 0, 2)}})},
        {"robot not at the source", plan_Of({{Move(1, 1, 2)}})},
        {"destination occupied", plan_Of({{Move(1, 0, 1)}, {Move(1, 1, 2)}, {Move(1, 2, 5)}, {Move(1, 5, 8)}})},
        {"two robots into one vertex", plan_Of({{Move(1, 0, 1)}, {Move(1, 1, 4), Move(2, 8, 7)}, {Move(2, 7, 4)}})},
        {"does not reach the goal", plan_Of({{Move(1, 0, 1)}})},
        {"unknown robot", plan_Of({{Move(3, 0, 1)}})},
    };
    for (const Case &c : cases)
    {
        sPlanRefiner refiner;
        refiner.setup_Limits(sDeadline(), 5);
        sMultirobotSolution refined = plan_Of({{Move(1, 0, 1)}});
        EXPECT_EQ(sSEARCH_PLAN_ERROR, refiner.refine_Plan(instance, c.plan, refined)) << c.name;
        EXPECT_EQ(1, refined.get_MoveCount()) << c.name;
    }
    // A goal arrangement that leaves a robot without a goal.
    sMultirobotInstance partial(make_Grid(3, 3), make_Arrangement(9, {0, 8}), make_Arrangement(9, {2}));
    sPlanRefiner refiner;
    sMultirobotSolution refined;
    EXPECT_EQ(sSEARCH_INSTANCE_ERROR,
              refiner.refine_Plan(partial, plan_Of({{Move(1, 0, 1)}, {Move(1, 1, 2)}}), refined));
}

// A deadline already passed (or a stop flag raised) leaves the plan as it came, packed and
// valid, at once; an instance already at its goals keeps its empty plan.
TEST(PlanRefiner, DeadlineIsHonoured)
{
    std::mt19937 random(7);
    sUndirectedGraph graph = make_Grid(6, 6);
    sMultirobotInstance instance = random_Instance(graph, 12, random);
    sMultirobotSolver_PushRotate solver;
    solver.setup_Instance(instance);
    sMultirobotSolution plan;
    ASSERT_TRUE(solver.solve_Instance(plan));

    std::atomic<bool> stop(true);
    sDeadline flagged;
    flagged.set_StopFlag(&stop);
    for (const sDeadline &deadline : {sDeadline::after_Seconds(0), flagged})
    {
        sPlanRefiner refiner;
        refiner.setup_Limits(deadline, 1000000);
        sMultirobotSolution refined;
        auto begin = std::chrono::steady_clock::now();
        ASSERT_EQ(sRESULT_SUCCESS, refiner.refine_Plan(instance, plan, refined));
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count(), 1.0);
        EXPECT_EQ(0, refiner.get_RoundCount());
        EXPECT_EQ("", check_Parallel(instance, refined));
        EXPECT_LE(refined.get_StepCount(), plan.get_StepCount());
    }
    // A short deadline with an unbounded round count stops near it.
    sPlanRefiner refiner;
    refiner.setup_Limits(sDeadline::after_Seconds(0.2), 0);
    sMultirobotSolution refined;
    auto begin = std::chrono::steady_clock::now();
    ASSERT_EQ(sRESULT_SUCCESS, refiner.refine_Plan(instance, plan, refined));
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count(), 1.5);
    EXPECT_EQ("", check_Parallel(instance, refined));

    sMultirobotInstance still = make_Instance(graph, {0, 1}, {0, 1});
    sMultirobotSolution empty;
    ASSERT_EQ(sRESULT_SUCCESS, refiner.refine_Plan(still, sMultirobotSolution(), empty));
    EXPECT_EQ(0, empty.get_StepCount());
}

// Why the rounds ended: nothing to refine (no robots, or a deadline passed before the set-up),
// both bounds met, the rounds asked, the seconds given.
TEST(PlanRefiner, ReportsWhyItStopped)
{
    std::mt19937 random(13);
    const sMultirobotInstance still = make_Instance(make_Grid(7, 7), {0, 1}, {0, 1});
    const sMultirobotInstance nobody = make_Instance(make_Grid(7, 7), {}, {});
    const sMultirobotInstance crowded = random_Instance(make_Grid(7, 7), 20, random);
    const sMultirobotInstance dense = random_Instance(make_Grid(12, 12), 60, random);
    sMultirobotSolution loose, dense_Plan;
    ASSERT_TRUE(loose_Plan(crowded, random, loose) && loose_Plan(dense, random, dense_Plan));
    struct Case
    {
        const char *name;
        const sMultirobotInstance &instance;
        const sMultirobotSolution plan;
        sDeadline deadline;
        int rounds;
        double seconds;
        sRefineStop stop;
    } cases[] = {
        {"no robots", nobody, sMultirobotSolution(), sDeadline(), 10, 0.0, sRefineStop::NOT_RUN},
        {"deadline passed", crowded, loose, sDeadline::after_Seconds(0), 0, 0.0, sRefineStop::NOT_RUN},
        {"at both bounds", still, sMultirobotSolution(), sDeadline(), 10, 0.0, sRefineStop::BOUNDS},
        {"one round", crowded, loose, sDeadline(), 1, 0.0, sRefineStop::ROUNDS},
        {"seconds given", dense, dense_Plan, sDeadline(), 0, 0.01, sRefineStop::TIME},
    };
    for (const Case &c : cases)
    {
        sPlanRefiner refiner;
        refiner.setup_Limits(c.deadline, c.rounds, 3, c.seconds);
        sMultirobotSolution refined;
        ASSERT_EQ(sRESULT_SUCCESS, refiner.refine_Plan(c.instance, c.plan, refined)) << c.name;
        EXPECT_EQ((int)c.stop, (int)refiner.get_Stop()) << c.name;
    }
}

// A generous limit: once the plan is at the makespan's bound the sum's rounds end when they
// stop gaining, long before the limit (the margin is tens of seconds; timings under the
// sanitizers are another matter).
TEST(PlanRefiner, AGenerousLimitEndsOnceTheGainsStop)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "timing under a sanitizer";
#endif
    std::mt19937 random(17);
    for (sMoveRule rule : {sMoveRule::strict, sMoveRule::standard})
    {
        sMultirobotInstance instance = random_Instance(make_Grid(8, 8), 24, random);
        sMultirobotSolution plan, result;
        ASSERT_TRUE(loose_Plan(instance, random, plan));
        sPlanRefiner refiner;
        refiner.setup_Limits(sDeadline::after_Seconds(60.0), 0, 1, 60.0);
        auto begin = std::chrono::steady_clock::now();
        ASSERT_EQ(sRESULT_SUCCESS, refiner.refine_Plan(instance, plan, result, rule));
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count(), 30.0);
        const sRefineStop stop = refiner.get_Stop();
        EXPECT_TRUE(stop == sRefineStop::FADED || stop == sRefineStop::STALLED || stop == sRefineStop::BOUNDS)
            << (int)stop;
        EXPECT_TRUE(check_Plan(instance, result, rule).m_valid);
    }
}

} // namespace
