/*
 * Tests the two cooperative solvers, HCA* and WHCA*, which plan robots one after another and keep
 * the occupied vertices and times in a reservation table that later robots must respect.
 * setup_Solver hands over the heuristic first, and setup_Instance then prepares both solver and
 * heuristic for the graph. HCA* prints its progress, so its tests compare captured text as well as
 * moves. WHCA* plans in windows and prints nothing, so its tests look at committed steps, at its
 * own advancing copy of the instance and at a counter in the global phase statistics. Plans from
 * both are replayed with check_Parallel.
 */
#include "varno/search/cooperative.h"

#include "search_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

using namespace sVarno;
using namespace search_test;

namespace
{

// The arguments are vertex, then time, but records sort and print with the time first:
// Reservation(2, 0) appears as (0,2).
typedef sMultirobotSolver_Cooperative::ReservationRecord Reservation;

// Catches what to_Stream writes to a FILE, so the exact layout can be compared as a string.
std::string table_Text(const sMultirobotSolver_Cooperative &solver, const std::set<Reservation> &table,
                       const std::string &indent)
{
    return sTestSupport::capture_Stream([&](FILE *stream) { solver.to_Stream(stream, table, indent); });
}

// Looks only directly below the current phase, so it must be called while the statistics stand at
// the phase that encloses the solver's. Null means that no such phase has been entered there yet.
const sPhaseStatistics::Phase *child_Phase(const std::string &name)
{
    const sPhaseStatistics::Phase *current = s_GlobalPhaseStatistics.get_CurrentPhase();
    auto found = current->m_sub_Phases.find(name);
    return found == current->m_sub_Phases.end() ? nullptr : found->second;
}

// "Search steps" of the phase "WHCA*_solving" below the current phase, 0 before it exists.
int64_t whca_Steps()
{
    // The counter belongs to global statistics and keeps growing across solvers, so callers take a
    // value before and after and use the difference.
    const sPhaseStatistics::Phase *phase = child_Phase("WHCA*_solving");
    return phase == nullptr ? 0 : phase->m_search_Steps;
}

// Random instances on small grids with a few obstacles, for the cooperative solvers.
std::vector<sMultirobotInstance> grid_Instances(int count)
{
    std::mt19937 random(7122026);
    std::vector<sMultirobotInstance> instances;
    for (int i = 0; i < count; ++i)
    {
        // Width changes with each i and height with every third, which runs through the nine sizes
        // from 3 × 3 to 5 × 5. For example, i = 5 gives width 5, height 4, one blocked vertex and
        // two robots.
        int width = 3 + i % 3, height = 3 + (i / 3) % 3;
        std::set<int> blocked;
        if (i % 2 == 1)
        {
            blocked.insert((int)(random() % (width * height)));
        }
        sUndirectedGraph grid = make_Grid(width, height, blocked);
        std::vector<int> free;
        for (int v = 0; v < width * height; ++v)
        {
            // A blocked vertex keeps its number in the grid, so starts and goals must be drawn
            // from this list and not from the whole range.
            if (blocked.count(v) == 0)
            {
                free.push_back(v);
            }
        }
        // One to four robots. The smallest grid with an obstacle still has eight free vertices, so
        // taking the first few of the list stays in range.
        int robots = 1 + i % 4;
        std::shuffle(free.begin(), free.end(), random);
        std::vector<int> starts(free.begin(), free.begin() + robots);
        // A second shuffle makes goals independent of starts: a robot may begin on its own goal or
        // on another's, but no two robots share a start or share a goal.
        std::shuffle(free.begin(), free.end(), random);
        std::vector<int> goals(free.begin(), free.begin() + robots);
        instances.push_back(make_Instance(grid, starts, goals));
    }
    return instances;
}

} // namespace

TEST(SearchReservations, TableTextHasOneLinePerTime)
{
    sMultirobotSolver_HCAstar solver;
    // Two records at time 0 and one at time 1 give two lines. The set's order brings records of
    // one time together, which the line breaks rely on.
    std::set<Reservation> table = {Reservation(2, 0), Reservation(5, 0), Reservation(3, 1)};
    EXPECT_EQ(table_Text(solver, table, "  "), "  Reservation table [\n      (0,2) (0,5) \n      (1,3) \n  ]\n");
    EXPECT_EQ(table_Text(solver, std::set<Reservation>(), ""), "Reservation table [\n]\n");
    EXPECT_EQ(capture_Stdout([&] { solver.to_Screen(table, ""); }), table_Text(solver, table, ""));
}

TEST(SearchReservations, RecordsOrderByTimeThenVertex)
{
    // Time decides first: vertex 9 at time 0 comes before vertex 1 at time 1. The vertex only
    // breaks ties.
    EXPECT_TRUE(Reservation(9, 0) < Reservation(1, 1));
    EXPECT_TRUE(Reservation(1, 1) < Reservation(2, 1));
    EXPECT_TRUE(Reservation(4, 2) == Reservation(4, 2));
    EXPECT_FALSE(Reservation(4, 2) == Reservation(2, 4));
    sMultirobotSolver_Cooperative::StateRecord state(3, 1), same(3, 1);
    // The cost takes no part in equality, so two states at the same vertex and time are one state
    // whatever it cost to reach them.
    state.m_cost = 5;
    EXPECT_TRUE(state == same);
    EXPECT_TRUE(sMultirobotSolver_Cooperative::StateRecord(7, 0) < state);
    EXPECT_EQ(sMultirobotSolver_HCAstar::UNDEFINED_PRODUCTION_MOVE.m_previous, nullptr);
    EXPECT_TRUE(sMultirobotSolver_WHCAstar::UNDEFINED_PRODUCTION_MOVE.m_move.is_Undefined());
}

TEST(SearchHCAstar, OppositeEndsOfAPathPlanTheFirstRobotAndFailTheSecond)
{
    sAstarHeuristic_Trivial trivial;
    sMultirobotSolver_HCAstar hca;
    hca.setup_Solver(&trivial);
    hca.setup_Instance(make_Instance(make_Path(4), {0, 3}, {3, 0}));
    sMultirobotSolution solution;
    bool solved = true;
    std::string printed = capture_Stdout([&] { solved = hca.solve_Instance(solution); });
    EXPECT_FALSE(solved);
    // The two kinds of line use opposite orders. "Expanding state:2,0" is time 2 at vertex 0,
    // robot 1 having stepped back, whereas the path lines give the vertex before the time, as the
    // waiting test shows. Robot 2 gets a single expansion, its start at time 0 on vertex 3, and
    // finds no way on.
    EXPECT_EQ(printed,
              "Expanding state:0,0\n"
              "Expanding state:1,1\n"
              "Expanding state:2,0\n"
              "Expanding state:2,2\n"
              "0-0\n"
              "1-1\n"
              "2-2\n"
              "3-3\n"
              "Reservation table size:5\n"
              "Expanding state:0,3\n"
              "Robot 2 not solved\n");
    // Each row is time, robot, from, to. The moves of robot 1 stay in the solution although the
    // solve fails, so a false return does not mean an empty plan.
    EXPECT_EQ(moves_Of(solution), (std::vector<std::vector<int>>{{0, 1, 0, 1}, {1, 1, 1, 2}, {2, 1, 2, 3}}));
}

// HCA* does not count the start as an arrival: the robot has to step from 0 to 1 and back, which
// makes two moves. WHCA*, tested further down, solves the same situation with no step.
TEST(SearchHCAstar, RobotOnItsGoalLeavesAndComesBack)
{
    sAstarHeuristic_Distance distance;
    sMultirobotInstance instance = make_Instance(make_Path(3), {0}, {0});
    sMultirobotSolver_HCAstar hca;
    hca.setup_Solver(&distance);
    hca.setup_Instance(instance);
    sMultirobotSolution solution;
    bool solved = false;
    capture_Stdout([&] { solved = hca.solve_Instance(solution); });
    ASSERT_TRUE(solved);
    EXPECT_EQ(solution.get_MoveCount(), 2);
    EXPECT_EQ(check_Parallel(instance, solution), "");
}

TEST(SearchHCAstar, WaitsArePrintedAndAddNoMove)
{
    // A T-junction: robot 1 crosses vertex 1 at time 1 on its way 0-1-2; robot 2 comes up from
    // 4 through 3, must leave 4 at once and waits on 3 until 1 is clear.
    sUndirectedGraph graph;
    graph.add_Vertices(5);
    graph.add_Edge(0, 1);
    graph.add_Edge(1, 2);
    graph.add_Edge(1, 3);
    graph.add_Edge(3, 4);
    sMultirobotInstance instance = make_Instance(graph, {0, 4}, {2, 0});
    sAstarHeuristic_Distance distance;
    sMultirobotSolver_HCAstar hca;
    hca.setup_Solver(&distance);
    hca.setup_Instance(instance);
    sMultirobotSolution solution;
    bool solved = false;
    std::string printed = capture_Stdout([&] { solved = hca.solve_Instance(solution); });
    ASSERT_TRUE(solved);
    EXPECT_NE(printed.find("0-0\n1-1\n2-2\nReservation table size:4\n"), std::string::npos) << printed;
    // Robot 2 is on 4 at time 0, on 3 at times 1 and 2, on 1 at time 3 and on 0 at time 4. That
    // path has five entries but the table grows only from 4 to 8, so one of them was reserved
    // already.
    EXPECT_NE(printed.find("4-0\nWaiting...\n3-1\n3-2\n1-3\n0-4\nReservation table size:8\n"), std::string::npos)
        << printed;
    // Time 1 has a row for robot 1 alone: the wait of robot 2 takes up time but leaves no move
    // behind.
    EXPECT_EQ(moves_Of(solution),
              (std::vector<std::vector<int>>{{0, 1, 0, 1}, {0, 2, 4, 3}, {1, 1, 1, 2}, {2, 2, 3, 1}, {3, 2, 1, 0}}));
    EXPECT_EQ(check_Parallel(instance, solution), "");
}

TEST(SearchHCAstar, SearchesEndWhenNoPlanExists)
{
    // One heuristic serves all the cases, since each setup_Instance below rebuilds its distances
    // for the new graph.
    sAstarHeuristic_Distance distance;
    struct Case
    {
        const char *name;
        sMultirobotInstance instance;
        const char *ending;
        bool whole; // the ending is everything printed
    } cases[] = {
        // The goal is an isolated vertex: no expansion at all.
        {"goal unreachable", make_Instance(make_Path(3, 1), {0}, {3}), "Robot 1 not solved\n", true},
        // Robot 1 arrives on 2 at time 1 and stays; robot 2 could wander over 0 and 1 forever.
        {"goal behind an arrived robot", make_Instance(make_Path(4), {3, 0}, {2, 3}), "Robot 2 not solved\n", false},
        // Robot 2 may not enter robot 1's goal after robot 1 has arrived there.
        {"way through an arrived robot", make_Instance(make_Path(5), {2, 4}, {1, 0}), "Robot 2 not solved\n", false},
    };
    for (const Case &entry : cases)
    {
        SCOPED_TRACE(entry.name);
        sMultirobotSolver_HCAstar hca;
        hca.setup_Solver(&distance);
        hca.setup_Instance(entry.instance);
        sMultirobotSolution solution;
        bool solved = true;
        std::string printed = capture_Stdout([&] { solved = hca.solve_Instance(solution); });
        EXPECT_FALSE(solved);
        std::string ending = entry.ending;
        if (entry.whole)
        {
            EXPECT_EQ(printed, ending);
        }
        // Guards the substr below: if the output were shorter than the ending, the unsigned
        // subtraction would wrap and substr would throw. ASSERT leaves the test before that.
        ASSERT_GE(printed.size(), ending.size());
        EXPECT_EQ(printed.substr(printed.size() - ending.size()), ending);
        // The false drops the demand that the robots reach their goals; the moves made so far must
        // still be legal.
        EXPECT_EQ(check_Parallel(entry.instance, solution, false), "");
    }
}

TEST(SearchCooperative, PlansKeepTheParallelRule)
{
    std::vector<sMultirobotInstance> instances = grid_Instances(60);
    int hca_solved = 0, whca_solved = 0;
    for (size_t i = 0; i < instances.size(); ++i)
    {
        const sMultirobotInstance &instance = instances[i];
        SCOPED_TRACE("instance " + std::to_string(i));
        // Shared by the HCA* run and the three WHCA* runs on this instance; it has to outlive them
        // because the solvers are given only its address.
        sAstarHeuristic_Distance distance;

        sMultirobotSolver_HCAstar hca;
        hca.setup_Solver(&distance);
        hca.setup_Instance(instance);
        sMultirobotSolution hca_solution;
        bool solved = false;
        capture_Stdout([&] { solved = hca.solve_Instance(hca_solution); });
        // A failed plan leaves the robots after the failing one where they started.
        if (solved)
        {
            EXPECT_EQ(check_Parallel(instance, hca_solution), "");
            ++hca_solved;
        }

        // Three window sizes over 60 instances make 180 WHCA* runs, each allowed at most 30
        // windows.
        for (int window : {2, 4, 7})
        {
            SCOPED_TRACE("window " + std::to_string(window));
            sMultirobotSolver_WHCAstar whca;
            whca.setup_Solver(&distance, window, 30);
            whca.setup_Instance(instance);
            sMultirobotSolution whca_solution;
            std::string printed = capture_Stdout([&] { solved = whca.solve_Instance(whca_solution); });
            EXPECT_EQ(printed, "");
            EXPECT_EQ(check_Parallel(instance, whca_solution, solved), "");
            whca_solved += solved ? 1 : 0;
            if (solved)
            {
                // WHCA* moves the initial arrangement of its own copy forward as it commits steps,
                // so after success it must equal the goal. The caller's instance is unchanged and
                // still serves for the replay.
                EXPECT_TRUE(whca.m_Instance.m_initial_arrangement == instance.m_goal_arrangement);
            }
        }
    }
    // Most of these roomy instances are solved (50 and 122 when this was written; short
    // windows often fail because no robot may wait at the start of a window).
    EXPECT_GE(hca_solved, 40);
    // The bounds lie below the noted counts. std::shuffle may order elements differently in
    // another standard library, so the instances, and with them the counts, need not be the same
    // everywhere.
    EXPECT_GE(whca_solved, 110);
}

TEST(SearchWHCAstar, WindowLimitZeroPlansNothing)
{
    sAstarHeuristic_Distance distance;
    sMultirobotSolver_WHCAstar whca;
    EXPECT_EQ(whca.m_window_Size, 0);
    EXPECT_EQ(whca.m_window_Limit, 0);
    // A size of 4 is valid, so it is the limit of zero windows alone that stops the planning.
    whca.setup_Solver(&distance, 4, 0);
    whca.setup_Instance(make_Instance(make_Path(3), {0}, {2}));
    int64_t before = whca_Steps();
    sMultirobotSolution solution;
    EXPECT_FALSE(whca.solve_Instance(solution));
    EXPECT_EQ(solution.get_StepCount(), 0);
    EXPECT_TRUE(whca.m_reservation_Table.empty());
    // The solver must leave the phase it entered, even when it plans nothing. The next check
    // depends on this, because child_Phase searches below the current phase.
    EXPECT_EQ(s_GlobalPhaseStatistics.get_CurrentPhase(), s_GlobalPhaseStatistics.m_root_Phase);
    EXPECT_NE(child_Phase("WHCA*_solving"), nullptr);
    EXPECT_EQ(whca_Steps(), before);
}

TEST(SearchWHCAstar, WindowSizeOneCommitsNothing)
{
    sAstarHeuristic_Distance distance;
    sMultirobotSolver_WHCAstar whca;
    // Five windows are allowed but each commits no step, so the robot is still on 0 at the end and
    // the solve fails.
    whca.setup_Solver(&distance, 1, 5);
    whca.setup_Instance(make_Instance(make_Path(3), {0}, {2}));
    sMultirobotSolution solution;
    EXPECT_FALSE(whca.solve_Instance(solution));
    EXPECT_EQ(solution.get_StepCount(), 0);
    EXPECT_EQ(whca.m_Instance.m_initial_arrangement.get_RobotLocation(1), 0);

    // Every robot already on its goal: solved with no step.
    sMultirobotSolver_WHCAstar home;
    home.setup_Solver(&distance, 1, 5);
    home.setup_Instance(make_Instance(make_Path(3), {0}, {0}));
    // The goal test does not depend on a window committing anything: a robot that starts at home
    // succeeds at once under the same settings.
    EXPECT_TRUE(home.solve_Instance(solution));
    EXPECT_EQ(solution.get_StepCount(), 0);
}

TEST(SearchWHCAstar, WindowOfFourCommitsAtMostTwoStepsAndCountsSearchSteps)
{
    sAstarHeuristic_Distance distance;
    sMultirobotInstance instance = make_Instance(make_Grid(4, 4), {0, 3, 12}, {15, 12, 3});
    sMultirobotSolver_WHCAstar whca;
    // Only one window is allowed. It commits at most half its size, two steps, while each robot
    // has six moves to go between opposite corners, so this solve must fail with a partial plan.
    whca.setup_Solver(&distance, 4, 1);
    whca.setup_Instance(instance);
    int64_t before = whca_Steps();
    sMultirobotSolution one_window;
    EXPECT_FALSE(whca.solve_Instance(one_window));
    EXPECT_LE(one_window.get_StepCount(), 2);
    EXPECT_GE(one_window.get_MoveCount(), 1);
    EXPECT_EQ(check_Parallel(instance, one_window, false), "");
    sRobotArrangement reached;
    // Replays the partial plan from the original start and compares it with the solver's own
    // arrangement, so the steps written to the solution and the robots' tracked positions cannot
    // drift apart.
    one_window.execute_Solution(instance.m_initial_arrangement, reached);
    EXPECT_TRUE(reached == whca.m_Instance.m_initial_arrangement);

    int64_t steps = whca_Steps() - before;
    // At least the start of each robot's search, one expansion per robot and its neighbours.
    EXPECT_GE(steps, 3 * (1 + 1 + 2));

    sMultirobotSolver_WHCAstar full;
    full.setup_Solver(&distance, 4, 40);
    full.setup_Instance(instance);
    sMultirobotSolution solution;
    ASSERT_TRUE(full.solve_Instance(solution));
    EXPECT_EQ(check_Parallel(instance, solution), "");
    // The difference still includes the steps of the first solver, so being greater means that the
    // second one added its own.
    EXPECT_GT(whca_Steps() - before, steps);
}

TEST(SearchWHCAstar, RefusedSettings)
{
    sAstarHeuristic_Distance distance;
    sMultirobotInstance instance = make_Instance(make_Path(3), {0}, {2});
    struct Case
    {
        const char *name;
        sAstarHeuristic *heuristic;
        int window_size;
        int window_limit;
    } cases[] = {
        {"window size 0", &distance, 0, 5},
        {"negative window size", &distance, -3, 5},
        {"window size beyond the look-ahead", &distance, INT_MAX, 5},
        {"no heuristic", nullptr, 4, 5},
    };
    for (const Case &entry : cases)
    {
        SCOPED_TRACE(entry.name);
        sMultirobotSolver_WHCAstar whca;
        whca.setup_Solver(entry.heuristic, entry.window_size, entry.window_limit);
        whca.setup_Instance(instance);
        sMultirobotSolution solution;
        EXPECT_FALSE(whca.solve_Instance(solution));
        // solve_Robot is also called directly: it has to refuse these settings itself and cannot
        // count on solve_Instance having checked them.
        EXPECT_FALSE(whca.solve_Robot(1, solution));
        EXPECT_EQ(solution.get_StepCount(), 0);
        EXPECT_EQ(s_GlobalPhaseStatistics.get_CurrentPhase(), s_GlobalPhaseStatistics.m_root_Phase);
    }
    // A goal outside the robot's component: no window is planned.
    sMultirobotSolver_WHCAstar cut_off;
    // With a million windows allowed, only a check before the first window ends this quickly; the
    // unchanged step counter shows that no search was started.
    cut_off.setup_Solver(&distance, 4, 1000000);
    cut_off.setup_Instance(make_Instance(make_Path(3, 1), {0}, {3}));
    int64_t before = whca_Steps();
    sMultirobotSolution nothing;
    EXPECT_FALSE(cut_off.solve_Instance(nothing));
    EXPECT_EQ(whca_Steps(), before);

    // A distance heuristic that was never given rows answers -1 everywhere; the plan stays legal.
    sAstarHeuristic_Distance empty;
    sMultirobotSolver_WHCAstar whca;
    whca.setup_Solver(&empty, 4, 5);
    whca.setup_Instance(instance);
    // This has to follow setup_Instance, which fills the rows. Clearing them earlier would have no
    // effect on the search.
    empty.m_distance_Matrix.clear();
    sMultirobotSolution solution;
    // The result is ignored on purpose: with -1 for every distance the search has no guidance and
    // may or may not arrive, so only the legality of its moves is checked.
    whca.solve_Instance(solution);
    EXPECT_EQ(check_Parallel(instance, solution, false), "");
}
