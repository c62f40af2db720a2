/*
 * Checks the depth-first solvers and A* against an exhaustive optimum on small generated
 * instances, then pins down their edge cases. A solver is normally given its limits and heuristic
 * through setup_Solver, then an instance through setup_Instance, and solve_Instance then fills a
 * solution. The later tests look at the limits, the goal counter, the state left after success or
 * failure, unsolvable and malformed instances, and destruction through base pointers. HCA* and
 * WHCA* appear here only in the test of malformed instances.
 */
#include "varno/search/astar.h"
#include "varno/search/cooperative.h"
#include "varno/search/solver.h"

#include "search_fixture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace sVarno;
using namespace search_test;

namespace
{

// The generated instances the one-move-per-step solvers are compared on.
std::vector<sMultirobotInstance> small_Instances(int max_optimum)
{
    std::vector<sUndirectedGraph> graphs = {make_Path(4),    make_Path(6),    make_Cycle(5),       make_Cycle(6),
                                            make_Grid(2, 3), make_Grid(3, 3), make_Grid(3, 3, {4})};
    // The fixed seed repeats the same number sequence on each run, so an instance index printed by
    // a failure can be found again.
    std::mt19937 random(20261222);
    std::vector<sMultirobotInstance> instances;
    for (const sUndirectedGraph &graph : graphs)
    {
        // The second condition leaves at least one vertex empty, without which no single move is
        // possible. The path of 4 therefore stops at 3 robots, while the other graphs go up to 4.
        for (int robots = 1; robots <= 4 && robots < graph.get_VertexCount(); ++robots)
        {
            int kept = 0;
            // At most three instances are kept for each graph and robot count. The attempt cap
            // ends the loop when few random instances fit, so a combination may add fewer than
            // three, or none.
            for (int attempt = 0; attempt < 60 && kept < 3; ++attempt)
            {
                sMultirobotInstance instance = random_Instance(graph, robots, random);
                int optimum = calc_OptimalMakespan(instance, SINGLE_MOVES);
                // The lower bound drops unsolvable instances, reported as -1, and those that
                // already stand at the goal. The upper bound keeps the uninformed searches short,
                // since their work grows steeply with plan length.
                if (optimum >= 1 && optimum <= max_optimum)
                {
                    instances.push_back(instance);
                    ++kept;
                }
            }
        }
    }
    return instances;
}

// Sets the instance up in the solver and solves it.
template <typename Solver>
bool solve_With(const sMultirobotInstance &instance, Solver &solver, sMultirobotSolution &solution)
{
    solver.setup_Instance(instance);
    return solver.solve_Instance(solution);
}

} // namespace

TEST(SearchOneMovePerStep, EverySolverFindsValidPlansAndTheExactOnesTheFewestMoves)
{
    std::vector<sMultirobotInstance> instances = small_Instances(6);
    // Seven graphs give 27 combinations of graph and robot count, hence at most 81 instances. The
    // floor of 40 stops the test from passing on a nearly empty list.
    ASSERT_GE(instances.size(), 40u);
    for (size_t i = 0; i < instances.size(); ++i)
    {
        const sMultirobotInstance &instance = instances[i];
        int optimum = calc_OptimalMakespan(instance, SINGLE_MOVES);
        SCOPED_TRACE("instance " + std::to_string(i) + ", optimum " + std::to_string(optimum));

        // The solvers below receive pointers to these heuristics and several share one. Declared
        // first, the heuristics are destroyed last and outlive the solvers that use them.
        sAstarHeuristic_Trivial trivial;
        sAstarHeuristic_Placement placement;
        sAstarHeuristic_Distance distance;

        sMultirobotSolver_ID id;
        id.setup_Solver(-1);
        sMultirobotSolver_IDAstar ida_placement, ida_distance;
        ida_placement.setup_Solver(-1, &placement);
        ida_distance.setup_Solver(-1, &distance);
        sMultirobotSolver_Astar astar_trivial;
        astar_trivial.setup_Solver(&trivial);

        struct Exact
        {
            const char *name;
            sMultirobotSolver *solver;
        } exact[] = {{"ID", &id},
                     {"IDA* placement", &ida_placement},
                     {"IDA* distance", &ida_distance},
                     {"A* trivial", &astar_trivial}};
        for (const Exact &entry : exact)
        {
            SCOPED_TRACE(entry.name);
            sMultirobotSolution solution;
            ASSERT_TRUE(solve_With(instance, *entry.solver, solution));
            // With one move in each step, the shortest makespan is also the smallest number of
            // moves, so a single optimum serves both comparisons.
            EXPECT_EQ(solution.get_MoveCount(), optimum);
            EXPECT_EQ(solution.get_StepCount(), optimum);
            EXPECT_EQ(check_Sequential(instance, solution), "");
        }

        // A* with these two heuristics is only held to a valid plan no shorter than the optimum,
        // whereas IDA* with the same heuristics must reach it exactly.
        sMultirobotSolver_Astar astar_placement, astar_distance;
        astar_placement.setup_Solver(&placement);
        astar_distance.setup_Solver(&distance);
        for (sMultirobotSolver_Astar *astar : {&astar_placement, &astar_distance})
        {
            sMultirobotSolution solution;
            ASSERT_TRUE(solve_With(instance, *astar, solution));
            EXPECT_GE(solution.get_MoveCount(), optimum);
            EXPECT_EQ(check_Sequential(instance, solution), "");
        }
    }
}

TEST(SearchID, InitialEqualToGoalIsSolvedAtLimitOneWithAnEmptyPlan)
{
    sMultirobotInstance instance = make_Instance(make_Path(3), {0, 2}, {0, 2});
    sMultirobotSolver_ID id;
    id.setup_Solver(1);
    id.setup_Instance(instance);
    // Both robots already stand on their goals, so setup_Instance alone must bring the counter to
    // the number of robots; the search then has nothing to move.
    EXPECT_EQ(id.m_goal_Count, 2);
    sMultirobotSolution solution;
    EXPECT_TRUE(id.solve_Instance(solution));
    EXPECT_EQ(solution.get_StepCount(), 0);
}

TEST(SearchIDAstar, InitialEqualToGoalIsSolvedAtThresholdZero)
{
    sMultirobotInstance instance = make_Instance(make_Path(3), {0, 2}, {0, 2});
    sAstarHeuristic_Distance distance;
    sMultirobotSolver_IDAstar ida;
    // Every robot is at distance 0 from its goal, so a threshold of 0 is enough to accept the
    // start.
    ida.setup_Solver(0, &distance);
    ida.setup_Instance(instance);
    sMultirobotSolution solution;
    EXPECT_TRUE(ida.solve_Instance(solution));
    EXPECT_EQ(solution.get_StepCount(), 0);
}

TEST(SearchID, DepthLimitZeroAfterConstructionAndMinusOneRemovesIt)
{
    // Robot 1 stands next to its goal on the path 0-1-2.
    sMultirobotInstance instance = make_Instance(make_Path(3), {1}, {2});
    sMultirobotSolver_ID id;
    EXPECT_EQ(id.m_depth_Limit, 0);
    id.setup_Instance(instance);
    sMultirobotSolution solution;
    EXPECT_FALSE(id.solve_Instance(solution));
    EXPECT_EQ(solution.get_StepCount(), 0);

    // Only the limit changes here; setup_Instance is not called again. The second solve therefore
    // also relies on the failed one having left robot 1 at vertex 1.
    id.setup_Solver(-1);
    EXPECT_TRUE(id.solve_Instance(solution));
    ASSERT_EQ(solution.get_MoveCount(), 1);
    const sMultirobotSolution::Move &move = solution.m_Steps[0].m_Moves.front();
    EXPECT_EQ(move.m_robot_id, 1);
    EXPECT_EQ(move.m_src_vrtx_id, 1);
    EXPECT_EQ(move.m_dest_vrtx_id, 2);
}

TEST(SearchID, TriedMovesCountTwiceAndMovesOfThePlanOnce)
{
    // At limit 1 the move to vertex 0 is tried and undone, then the move to 2 reaches the goal.
    sMultirobotInstance instance = make_Instance(make_Path(3), {1}, {2});
    sMultirobotSolver_ID id;
    id.setup_Solver(1);
    id.setup_Instance(instance);
    // The counter may already hold moves from earlier searches, so only the difference is
    // meaningful. The expected 3 depends on vertex 0 being tried before vertex 2; the other order
    // would reach the goal after a single move.
    int64_t before = current_Count(&sPhaseStatistics::Phase::m_move_Executions);
    sMultirobotSolution solution;
    ASSERT_TRUE(id.solve_Instance(solution));
    EXPECT_EQ(current_Count(&sPhaseStatistics::Phase::m_move_Executions) - before, 3);
    // The search returns without undoing the plan.
    EXPECT_EQ(id.m_current_Arrangement.get_RobotLocation(1), 2);
    EXPECT_EQ(id.m_goal_Count, 1);
}

TEST(SearchID, ConductMoveKeepsTheGoalCounter)
{
    sMultirobotInstance instance = make_Instance(make_Path(4), {0, 3}, {1, 3});
    sMultirobotSolver_ID id;
    id.setup_Instance(instance);
    EXPECT_EQ(id.m_goal_Count, 1);
    // The counter must rise when a robot enters its goal and fall when it leaves. Robot 2 starts
    // at home, giving 1; robot 1 reaching vertex 1 makes 2, and robot 2 stepping off vertex 3
    // makes 1 again.
    id.conduct_Move(1, 0, 1);
    EXPECT_EQ(id.m_goal_Count, 2);
    id.conduct_Move(2, 3, 2);
    EXPECT_EQ(id.m_goal_Count, 1);
    // Undoing is the same call with source and destination exchanged. Robot 2 returning home gives
    // 2 and robot 1 leaving its goal gives 1, the value after set-up.
    id.conduct_Move(2, 2, 3);
    id.conduct_Move(1, 1, 0);
    EXPECT_EQ(id.m_goal_Count, 1);
    EXPECT_EQ(id.m_current_Arrangement.get_RobotLocation(1), 0);
    EXPECT_EQ(id.m_current_Arrangement.get_VertexOccupancy(1), 0);
}

TEST(SearchDepthFirst, UnsolvableInstancesEndWithoutAPlanAndLeaveTheStateAsSetUp)
{
    // In the last case each robot wants its neighbour's place on a full cycle. Turning all three
    // at once would do it, but with single moves into empty vertices nobody can start.
    struct Case
    {
        const char *name;
        sMultirobotInstance instance;
    } cases[] = {
        // Robots on a path cannot pass each other.
        {"swap on a path", make_Instance(make_Path(3), {0, 1}, {1, 0})},
        {"swap on a longer path", make_Instance(make_Path(4), {0, 3}, {3, 0})},
        // Robot 1's goal is the isolated vertex 16.
        {"goal unreachable", make_Instance(add_Isolated(make_Grid(4, 4), 1), {0, 5}, {16, 6})},
        {"no empty vertex", make_Instance(make_Cycle(3), {0, 1, 2}, {1, 2, 0})},
    };
    for (const Case &entry : cases)
    {
        SCOPED_TRACE(entry.name);
        ASSERT_EQ(calc_OptimalMakespan(entry.instance, SINGLE_MOVES), -1);

        sMultirobotSolver_ID id;
        // No limit is set, so the solver has to notice by itself that searching deeper is
        // pointless. If it kept raising its limit, this test would hang instead of failing.
        id.setup_Solver(-1);
        id.setup_Instance(entry.instance);
        sMultirobotSolution solution;
        EXPECT_FALSE(id.solve_Instance(solution));
        EXPECT_EQ(solution.get_StepCount(), 0);
        // A failed search must have undone each move it tried, in the robot locations as well as
        // in the vertex occupancies, which are compared separately below.
        EXPECT_TRUE(id.m_current_Arrangement == entry.instance.m_initial_arrangement);
        EXPECT_EQ(id.m_current_Arrangement.m_vertex_Occups, entry.instance.m_initial_arrangement.m_vertex_Occups);

        sAstarHeuristic_Placement placement;
        sAstarHeuristic_Distance distance;
        for (sAstarHeuristic *heuristic : {(sAstarHeuristic *)&placement, (sAstarHeuristic *)&distance})
        {
            sMultirobotSolver_IDAstar ida;
            ida.setup_Solver(-1, heuristic);
            ida.setup_Instance(entry.instance);
            // The counter is recorded after set-up because its start value differs between cases;
            // the failed search has to bring it back to exactly this value.
            int goal_count = ida.m_goal_Count;
            EXPECT_FALSE(ida.solve_Instance(solution));
            EXPECT_EQ(solution.get_StepCount(), 0);
            EXPECT_TRUE(ida.m_current_Arrangement == entry.instance.m_initial_arrangement);
            EXPECT_EQ(ida.m_goal_Count, goal_count);
        }
    }
}

TEST(SearchIDAstar, ThresholdLimitAndMissingHeuristic)
{
    sMultirobotInstance instance = make_Instance(make_Path(5), {0}, {4});
    sAstarHeuristic_Distance distance;

    // Threshold 0 after construction: the first cut-off estimate is 4.
    sMultirobotSolver_IDAstar limited;
    EXPECT_EQ(limited.m_threshold_Limit, 0);
    limited.setup_Solver(0, &distance);
    limited.setup_Instance(instance);
    sMultirobotSolution solution;
    EXPECT_FALSE(limited.solve_Instance(solution));
    // A limit of 3 still admits the plan of four moves, so the limit is not a plain cap on plan
    // length. Limit 0 with the same instance finds nothing.
    limited.setup_Solver(3, &distance);
    limited.setup_Instance(instance);
    EXPECT_TRUE(limited.solve_Instance(solution));
    EXPECT_EQ(solution.get_MoveCount(), 4);

    sMultirobotSolver_IDAstar without;
    // No setup_Solver call comes before this, so the solver has no heuristic. Solving must then
    // return false and leave the plan empty.
    without.setup_Instance(instance);
    sMultirobotSolution none;
    EXPECT_FALSE(without.solve_Instance(none));
    EXPECT_EQ(none.get_StepCount(), 0);
}

TEST(SearchSolvers, UnsoundInstancesAreRefusedByEverySolver)
{
    sUndirectedGraph path = make_Path(4);
    // Each case copies this sound instance and breaks it in one way. Robot numbers start at 1, so
    // index 2 in the location table is the second robot, while the occupancy table is indexed by
    // vertex and holds robot numbers, with 0 for empty.
    sMultirobotInstance good = make_Instance(path, {0, 1}, {2, 3});

    std::vector<std::pair<std::string, sMultirobotInstance>> cases;
    {
        sMultirobotInstance instance = good;
        instance.m_goal_arrangement = make_Arrangement(4, {2});
        cases.push_back({"goal with fewer robots", instance});
    }
    {
        sMultirobotInstance instance = good;
        instance.m_initial_arrangement = make_Arrangement(6, {0, 5});
        cases.push_back({"arrangement larger than the graph", instance});
    }
    {
        sMultirobotInstance instance = good;
        instance.m_initial_arrangement.m_robot_Locs[2] = 9;
        cases.push_back({"robot beyond the vertices", instance});
    }
    {
        sMultirobotInstance instance = good;
        // Both tables are changed together, so they still agree with each other and the only fault
        // is a robot without a place.
        instance.m_initial_arrangement.m_robot_Locs[2] = -1;
        instance.m_initial_arrangement.m_vertex_Occups[1] = 0;
        cases.push_back({"robot not placed", instance});
    }
    {
        sMultirobotInstance instance = good;
        // Robot 2's goal is vertex 3, yet vertex 0 now names it as well. The location table alone
        // looks correct, so the occupancies have to be checked too.
        instance.m_goal_arrangement.m_vertex_Occups[0] = 2;
        cases.push_back({"stray occupancy", instance});
    }
    {
        sMultirobotInstance instance = good;
        // Vertex 2 is already robot 1's goal, so both robots now claim it, while the occupancy
        // table still places robot 2 at vertex 3.
        instance.m_goal_arrangement.m_robot_Locs[2] = 2;
        cases.push_back({"two robots on one goal", instance});
    }
    {
        sMultirobotInstance instance;
        cases.push_back({"empty instance", instance});
    }

    for (const auto &entry : cases)
    {
        SCOPED_TRACE(entry.first);
        sAstarHeuristic_Distance distance;
        sMultirobotSolver_ID id;
        id.setup_Solver(-1);
        sMultirobotSolver_IDAstar ida;
        ida.setup_Solver(-1, &distance);
        sMultirobotSolver_Astar astar;
        astar.setup_Solver(&distance);
        sMultirobotSolver_HCAstar hca;
        hca.setup_Solver(&distance);
        sMultirobotSolver_WHCAstar whca;
        whca.setup_Solver(&distance, 4, 10);
        for (sMultirobotSolver *solver : std::vector<sMultirobotSolver *>{&id, &ida, &astar, &hca, &whca})
        {
            sMultirobotSolution solution;
            // The capture covers set-up and solving together, so a refusal must be silent in both
            // and show only as a false result with an empty plan.
            std::string printed = capture_Stdout([&] {
                solver->setup_Instance(entry.second);
                EXPECT_FALSE(solver->solve_Instance(solution));
            });
            EXPECT_EQ(solution.get_StepCount(), 0);
            EXPECT_EQ(printed, "");
        }
    }
}

TEST(SearchSolvers, ZeroRobotsAreSolvedByTheDepthFirstSolvers)
{
    // Unlike the empty instance refused above, this one has a graph with vertices. With no robots
    // there is no goal left to reach, so the empty plan is a solution.
    sMultirobotInstance instance = make_Instance(make_Path(3), {}, {});
    sMultirobotSolver_ID id;
    id.setup_Solver(-1);
    sAstarHeuristic_Placement placement;
    sMultirobotSolver_IDAstar ida;
    ida.setup_Solver(-1, &placement);
    for (sMultirobotSolver *solver : std::vector<sMultirobotSolver *>{&id, &ida})
    {
        sMultirobotSolution solution;
        solver->setup_Instance(instance);
        EXPECT_TRUE(solver->solve_Instance(solution));
        EXPECT_EQ(solution.get_StepCount(), 0);
    }
}

TEST(SearchSolvers, DeletedThroughTheBasePointer)
{
    sAstarHeuristic_Trivial trivial;
    // Deleting a derived solver or heuristic through a base pointer requires a virtual destructor
    // in the base. The solver is used first, so that it is destroyed with the state of a finished
    // search.
    std::unique_ptr<sMultirobotSolver> solver(new sMultirobotSolver_Astar());
    static_cast<sMultirobotSolver_Astar *>(solver.get())->setup_Solver(&trivial);
    // The instance is a temporary that is gone once this statement ends, so the solver must not
    // depend on it during solve_Instance.
    solver->setup_Instance(make_Instance(make_Path(3), {0}, {2}));
    sMultirobotSolution solution;
    EXPECT_TRUE(solver->solve_Instance(solution));
    solver.reset();
    std::unique_ptr<sAstarHeuristic> heuristic(new sAstarHeuristic_Distance());
    heuristic.reset();
}
