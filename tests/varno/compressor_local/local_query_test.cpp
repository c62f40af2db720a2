// Local queries: which robots and vertices a window's query holds, the way its answer maps
// back, and agreement with the full query.
#include "varno/compressor/local_query.h"
#include "local_support.h"

#include <gtest/gtest.h>

using namespace sLocalTest;

namespace
{

struct GroupCase
{
    const char *name;
    int width, height;
    std::vector<int> start, goal;
    int makespan;
    bool free_idle;
    // The robots of each query, in query order.
    std::vector<std::vector<int>> groups;
};

class LocalGroups : public ::testing::TestWithParam<GroupCase>
{
};

TEST_P(LocalGroups, RobotsAndRegions)
{
    const GroupCase &c = GetParam();
    sUndirectedGraph graph;
    build_Grid(c.width, c.height, graph);
    int N = c.width * c.height;
    sRobotArrangement start = arrangement_Of(N, c.start), goal = arrangement_Of(N, c.goal);
    sLocalQueries_vector queries;
    sBuild_LocalQueries(graph, start, goal, c.makespan, c.free_idle, queries);

    std::vector<std::vector<int>> groups;
    for (const sLocalQuery &query : queries)
        groups.push_back(query.m_robots);
    EXPECT_EQ(groups, c.groups);

    std::set<int> seen;
    for (const sLocalQuery &query : queries)
    {
        ASSERT_EQ(query.m_graph.get_VertexCount(), (int)query.m_vertices.size());
        for (size_t i = 0; i < query.m_vertices.size(); ++i)
        {
            // Queries never share a vertex, and none holds a vertex of a robot left outside.
            EXPECT_TRUE(seen.insert(query.m_vertices[i]).second);
            int occupant = start.get_VertexOccupancy(query.m_vertices[i]);
            if (occupant != 0)
            {
                EXPECT_NE(std::find(query.m_robots.begin(), query.m_robots.end(), occupant), query.m_robots.end());
            }
        }
        // Every local edge is an edge of the grid.
        for (const sEdge &edge : query.m_graph.m_Edges)
            EXPECT_TRUE(graph.is_Adjacent(query.m_vertices[edge.m_arc_vu.m_target->m_id],
                                          query.m_vertices[edge.m_arc_uv.m_target->m_id]));
        for (size_t i = 0; i < query.m_robots.size(); ++i)
        {
            EXPECT_EQ(query.m_vertices[query.m_start.get_RobotLocation((int)i + 1)],
                      start.get_RobotLocation(query.m_robots[i]));
            EXPECT_EQ(query.m_vertices[query.m_goal.get_RobotLocation((int)i + 1)],
                      goal.get_RobotLocation(query.m_robots[i]));
        }
    }
}

// Cells of a 7-wide grid: row * 7 + column.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocalGroups,
    ::testing::Values(GroupCase{"far_apart_split", 7, 1, {0, 6}, {1, 5}, 1, true, {{1}, {2}}},
                      GroupCase{"regions_meet", 7, 1, {0, 4}, {2, 3}, 3, true, {{1, 2}}},
                      GroupCase{"balls_meet_regions_do_not", 7, 1, {0, 4}, {1, 3}, 2, true, {{1}, {2}}},
                      GroupCase{"nobody_moves", 7, 1, {0, 6}, {0, 6}, 3, true, {}},
                      GroupCase{"idle_blocks", 7, 1, {0, 2, 6}, {1, 2, 6}, 3, false, {{1}}},
                      GroupCase{"idle_joins", 7, 1, {0, 2, 6}, {1, 2, 6}, 3, true, {{1, 2}}},
                      GroupCase{"idle_out_of_reach", 7, 3, {0, 17, 13}, {1, 17, 12}, 1, true, {{1}, {3}}}),
    [](const ::testing::TestParamInfo<GroupCase> &info) { return std::string(info.param.name); });

TEST(LocalQuery, GoalBehindABlockingRobotHasNoPlan)
{
    sUndirectedGraph graph;
    build_Grid(5, 1, graph);
    // Robot 2 stays on cell 2, so robot 1 cannot reach cell 3 without freeing it.
    sRobotArrangement start = arrangement_Of(5, {0, 2}), goal = arrangement_Of(5, {3, 2});
    sLocalQueries_vector queries;
    sBuild_LocalQueries(graph, start, goal, 4, false, queries);
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_GT(queries[0].m_lower_Bound, 4);
}

TEST(LocalQuery, MapsMovesBackToTheWholeInstance)
{
    sUndirectedGraph graph;
    build_Grid(7, 1, graph);
    sRobotArrangement start = arrangement_Of(7, {6, 1}), goal = arrangement_Of(7, {5, 1});
    sLocalQueries_vector queries;
    sBuild_LocalQueries(graph, start, goal, 1, false, queries);
    ASSERT_EQ(queries.size(), 1u);
    const sLocalQuery &query = queries[0];
    EXPECT_EQ(query.m_robots, std::vector<int>({1}));
    EXPECT_EQ(query.m_vertices, std::vector<int>({5, 6}));

    sMultirobotSolution local;
    local.add_Move(0, sMultirobotSolution::Move(1, 1, 0));
    // A move that names no robot or vertex of the query is dropped, not read out of bounds.
    local.add_Move(0, sMultirobotSolution::Move(2, 0, 1));
    local.add_Move(0, sMultirobotSolution::Move(1, 0, 9));
    sMultirobotSolution mapped;
    sMap_LocalSolution(query, local, 3, mapped);
    ASSERT_EQ(mapped.get_StepCount(), 4);
    ASSERT_EQ(mapped.get_MoveCount(), 1);
    const sMultirobotSolution::Move &move = mapped.m_Steps[3].m_Moves.front();
    EXPECT_EQ(move.m_robot_id, 1);
    EXPECT_EQ(move.m_src_vrtx_id, 6);
    EXPECT_EQ(move.m_dest_vrtx_id, 5);
}

/*----------------------------------------------------------------------------*/

class LocalAgainstFull : public PassScratch
{
};

// Windows of random plans on small grids. With idle robots free to move, no robot outside a
// query can help it (a robot that cannot be reached in time cannot be in the way either), so
// the local optimum equals the full one; with idle robots fixed it can only be longer. Every
// local answer is a legal plan of the whole instance: it never runs into a robot left out.
TEST_F(LocalAgainstFull, SameOptimumAndLegalPlans)
{
    int compared = 0;
    for (unsigned seed = 1; seed <= 12; ++seed)
    {
        Problem problem;
        std::set<int> holes = {(int)(seed % 7) + 3};
        std::mt19937 random(seed);
        build_Holed_Grid(5, 4, holes, problem.graph);
        int N_robots = 3 + seed % 5;
        // Robots start on cells that still have edges.
        sRobotArrangement start(20, N_robots);
        std::vector<int> cells;
        for (int v = 0; v < 20; ++v)
            if (holes.count(v) == 0)
                cells.push_back(v);
        std::shuffle(cells.begin(), cells.end(), random);
        for (int r = 1; r <= N_robots; ++r)
            start.place_Robot(r, cells[r - 1]);
        problem.start = start;
        int window = 3 + seed % 3;
        problem.plan = random_Walk(problem.graph, problem.start, window, 2, random);
        problem.goal = final_Arrangement(problem.start, problem.plan);

        Compressor full = make_Compressor();
        int full_makespan = -1;
        sMultirobotSolution full_plan;
        ASSERT_EQ(full.compute_OptimalSolution(problem.start, problem.goal, problem.graph, 0, window, full_makespan,
                                               full_plan),
                  0);
        ASSERT_GE(full_makespan, 0);

        for (int variant = 0; variant < 3; ++variant)
        {
            // Idle robots free and fixed through the program, free through the in-process solver.
            bool free_idle = variant != 1;
            Compressor local = make_Compressor(variant == 2 ? sSAT_BACKEND_CADICAL : sSAT_BACKEND_PROGRAM);
            local.m_local_Settings.m_scope = Compressor::SCOPE_LOCAL;
            local.m_local_Settings.m_free_Idle = free_idle;
            int local_makespan = -1;
            sMultirobotSolution local_plan;
            ASSERT_EQ(local.compute_WindowSolution(problem.start, problem.goal, problem.graph, 0, window,
                                                   local_makespan, local_plan),
                      0);
            SCOPED_TRACE("seed " + std::to_string(seed) + ", variant " + std::to_string(variant));
            if (free_idle)
                EXPECT_EQ(local_makespan, full_makespan);
            else
                EXPECT_GE(local_makespan, full_makespan);
            // The window itself is a plan of the fixed form, so one is always found.
            ASSERT_GE(local_makespan, 0);
            EXPECT_LE(local_plan.get_StepCount(), local_makespan);
            EXPECT_TRUE(Compressor::verify_Unfolding(problem.start, local_plan, problem.graph));
            EXPECT_TRUE(sVarnoTest::obeys_ParallelRule(problem.start, local_plan, problem.graph));
            EXPECT_EQ(final_Arrangement(problem.start, local_plan).m_robot_Locs, problem.goal.m_robot_Locs);
            if (!free_idle)
            {
                for (const sMultirobotSolution::Step &step : local_plan.m_Steps)
                {
                    for (const sMultirobotSolution::Move &move : step.m_Moves)
                    {
                        EXPECT_NE(problem.start.get_RobotLocation(move.m_robot_id),
                                  problem.goal.get_RobotLocation(move.m_robot_id))
                            << "robot " << move.m_robot_id << " stands still in the window";
                    }
                }
            }
        }
        ++compared;
    }
    EXPECT_EQ(compared, 12);
    EXPECT_TRUE(list_Compress().empty());
}

TEST_F(LocalAgainstFull, NoPlanWithinTheBoundLeavesTheSolution)
{
    sUndirectedGraph graph;
    build_Grid(6, 1, graph);
    sRobotArrangement start = arrangement_Of(6, {0, 5}), goal = arrangement_Of(6, {2, 3});
    Compressor local = make_Compressor();
    local.m_local_Settings.m_scope = Compressor::SCOPE_LOCAL;
    sMultirobotSolution kept;
    kept.add_Move(0, sMultirobotSolution::Move(1, 0, 1));
    int makespan = 7;
    ASSERT_EQ(local.compute_WindowSolution(start, goal, graph, 0, 1, makespan, kept), 0);
    EXPECT_EQ(makespan, -1);
    EXPECT_EQ(kept.get_MoveCount(), 1);
    sMultirobotSolution found;
    ASSERT_EQ(local.compute_WindowSolution(start, goal, graph, 0, 3, makespan, found), 0);
    EXPECT_EQ(makespan, 2);
    EXPECT_TRUE(Compressor::verify_Unfolding(start, found, graph));
    EXPECT_EQ(final_Arrangement(start, found).m_robot_Locs, goal.m_robot_Locs);
}

} // namespace
