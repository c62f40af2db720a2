#include "varno/search/neighbourhood.h"

#include "search_fixture.h"

#include "varno/core/distances.h"
#include "varno/core/neighbours.h"

#include <gtest/gtest.h>

using namespace sVarno;
using namespace search_test;

namespace
{

// Robots standing still on a 6 × 6 grid, each at its goal but robot 0, which goes round a
// loop before it heads for its goal: the one delayed robot.
struct StillCrowd
{
    explicit StillCrowd(int robots)
    {
        graph = make_Grid(6, 6);
        sBuild_Neighbours(graph, begin, adjacency);
        distances.reset(new sDistances(graph));
        horizon = 12;
        R = robots;
        const int V = graph.get_VertexCount();
        paths.assign((size_t)R * (horizon + 1), 0);
        who.assign((size_t)(horizon + 1) * V, 0);
        finish.assign(R, 0);
        rows.assign(R, nullptr);
        // Robot 0: 0 1 7 6 0 1 2 3 then at its goal 3; the others on 8, 9, ... for good.
        const int detour[] = {0, 1, 7, 6, 0, 1, 2, 3};
        for (int t = 0; t <= horizon && R > 0; ++t)
        {
            paths[t] = detour[std::min(t, 7)];
            finish[0] = 7;
            rows[0] = distances->get_Row(3);
        }
        for (int r = 1; r < R; ++r)
        {
            for (int t = 0; t <= horizon; ++t)
            {
                paths[(size_t)r * (horizon + 1) + t] = 7 + r;
            }
            rows[r] = distances->get_Row(7 + r);
        }
        for (int r = 0; r < R; ++r)
        {
            for (int t = 0; t <= horizon; ++t)
            {
                who[(size_t)t * V + paths[(size_t)r * (horizon + 1) + t]] = r + 1;
            }
        }
        tables.m_N_Robots = R;
        tables.m_horizon = horizon;
        tables.m_paths = paths.data();
        tables.m_who = who.data();
        tables.m_distances = rows.data();
        tables.m_finish = finish.data();
    }

    sUndirectedGraph graph;
    std::vector<int> begin, adjacency;
    std::unique_ptr<sDistances> distances;
    int horizon, R;
    std::vector<int> paths, who, finish;
    std::vector<const int *> rows;
    sPlanTables tables;
};

std::vector<std::vector<int>> draws_Of(const StillCrowd &crowd, uint32_t seed, int count,
                                       int smallest = sNeighbourhoods::DEFAULT_SMALLEST)
{
    sNeighbourhoods neighbourhoods;
    neighbourhoods.setup_Graph(&crowd.begin, &crowd.adjacency, crowd.graph.get_VertexCount());
    neighbourhoods.setup_Robots(crowd.R, smallest);
    std::mt19937 random(seed);
    std::vector<std::vector<int>> draws;
    for (int k = 0; k < count; ++k)
    {
        std::vector<int> chosen;
        neighbourhoods.choose_Neighbourhood(crowd.tables, random, chosen);
        draws.push_back(chosen);
        // Gains for the neighbourhoods that hold the delayed robot steer the weights.
        neighbourhoods.report_Gain(std::count(chosen.begin(), chosen.end(), 0) != 0 ? 3 : 0);
    }
    return draws;
}

// Every neighbourhood holds distinct robots, as many as asked of it and at most 8 times the
// smallest size (32 by default, 16 from 2); the delayed robot is in many of them (the walks
// from it and the weights favour it); the same seed draws the same neighbourhoods.
TEST(Neighbourhoods, DistinctRobotsAroundTheDelayedOneAndRepeatable)
{
    for (int smallest : {sNeighbourhoods::DEFAULT_SMALLEST, 2})
    {
        for (int robots : {1, 5, 27})
        {
            StillCrowd crowd(robots);
            std::vector<std::vector<int>> draws = draws_Of(crowd, 7, 300, smallest);
            int with_delayed = 0;
            for (const std::vector<int> &chosen : draws)
            {
                ASSERT_FALSE(chosen.empty()) << robots;
                ASSERT_LE((int)chosen.size(), std::min(8 * smallest, robots)) << robots;
                std::set<int> distinct(chosen.begin(), chosen.end());
                ASSERT_EQ(distinct.size(), chosen.size()) << robots;
                ASSERT_GE(*distinct.begin(), 0) << robots;
                ASSERT_LT(*distinct.rbegin(), robots) << robots;
                with_delayed += distinct.count(0) != 0;
            }
            EXPECT_GE(with_delayed * 2, (int)draws.size()) << robots;
            EXPECT_EQ(draws, draws_Of(crowd, 7, 300, smallest)) << robots;
        }
    }
    StillCrowd nobody(0);
    EXPECT_TRUE(draws_Of(nobody, 1, 1)[0].empty());
}

// The makespan's choice: the given robot first, then distinct others, never more than asked;
// a robot outside the crowd gets nothing.
TEST(Neighbourhoods, AroundARobotItComesFirst)
{
    for (int robots : {1, 5, 27})
    {
        StillCrowd crowd(robots);
        sNeighbourhoods neighbourhoods;
        neighbourhoods.setup_Graph(&crowd.begin, &crowd.adjacency, crowd.graph.get_VertexCount());
        neighbourhoods.setup_Robots(crowd.R);
        std::mt19937 random(5);
        for (int k = 0; k < 200; ++k)
        {
            const int robot = k % robots, size = 1 + k % 6;
            std::vector<int> chosen;
            neighbourhoods.choose_Around(crowd.tables, random, robot, size, chosen);
            ASSERT_FALSE(chosen.empty()) << robots << " " << k;
            EXPECT_EQ(robot, chosen[0]) << robots << " " << k;
            ASSERT_LE((int)chosen.size(), std::min(size, robots)) << robots << " " << k;
            std::set<int> distinct(chosen.begin(), chosen.end());
            ASSERT_EQ(distinct.size(), chosen.size()) << robots << " " << k;
            ASSERT_GE(*distinct.begin(), 0);
            ASSERT_LT(*distinct.rbegin(), robots);
        }
        std::vector<int> chosen = {1};
        neighbourhoods.choose_Around(crowd.tables, random, robots, 4, chosen);
        EXPECT_TRUE(chosen.empty());
    }
}

} // namespace
