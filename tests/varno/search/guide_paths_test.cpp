// Guide paths: valid and shortest for a robot alone, spread where two routes exist, and
// bounded by their deadline and bytes.
#include "varno/search/guide_paths.h"

#include "search_fixture.h"

#include "varno/core/distances.h"
#include "varno/core/neighbours.h"
#include "varno/core/types.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <set>
#include <vector>

using namespace sVarno;
using namespace search_test;

namespace
{

// A graph with its neighbour view and a goal distance row per robot, from the library's
// distance service.
struct GuideFixture
{
    sUndirectedGraph graph;
    std::vector<int> begin;
    std::vector<int> adjacency;
    std::unique_ptr<sDistances> service;
    std::vector<const int *> rows;

    GuideFixture(const sUndirectedGraph &of, const std::vector<int> &goals) : graph(of)
    {
        sBuild_Neighbours(graph, begin, adjacency);
        service.reset(new sDistances(graph));
        for (int goal : goals)
            rows.push_back(service->get_Row(goal));
    }

    bool adjacent(int u, int v) const
    {
        return std::find(adjacency.begin() + begin[u], adjacency.begin() + begin[u + 1], v)
            != adjacency.begin() + begin[u + 1];
    }
};

sUndirectedGraph graph_Of(int vertices, const std::vector<std::pair<int, int>> &edges)
{
    sUndirectedGraph graph;
    graph.add_Vertices(vertices);
    for (const std::pair<int, int> &edge : edges)
        graph.add_Edge(edge.first, edge.second);
    return graph;
}

} // namespace

// On random grids with obstacles: each robot's path runs along edges from its start to its
// goal, get_Next follows it and is -1 off it and at the goal; a robot alone gets a shortest
// path, and with others it is never shorter than that.
TEST(GuidePaths, PathsAreValidAndShortestAlone)
{
    std::mt19937 random(17);
    for (int trial = 0; trial < 30; ++trial)
    {
        int side = 4 + trial % 7;
        std::set<int> blocked;
        for (int v = 0; v < side * side; ++v)
            if (random() % 6 == 0)
                blocked.insert(v);
        std::vector<int> free;
        for (int v = 0; v < side * side; ++v)
            if (!blocked.count(v))
                free.push_back(v);
        int robots = 1 + (int)(random() % free.size());
        if (trial % 3 == 0)
            robots = 1;
        std::shuffle(free.begin(), free.end(), random);
        std::vector<int> start(free.begin(), free.begin() + robots);
        std::shuffle(free.begin(), free.end(), random);
        std::vector<int> goals(free.begin(), free.begin() + robots);
        GuideFixture setup(make_Grid(side, side, blocked), goals);
        sGuidePaths guide;
        ASSERT_EQ(guide.compute(setup.begin, setup.adjacency, setup.rows, start, goals, 1 + trial % 3, sDeadline(),
                                (size_t)1 << 26),
                  sRESULT_SUCCESS)
            << trial;
        EXPECT_EQ(guide.get_PassCount(), 1 + trial % 3);
        for (int r = 0; r < robots; ++r)
        {
            const std::vector<int> &path = guide.get_Path(r);
            int distance = setup.rows[r][start[r]];
            if (distance < 0)
            {
                // Obstacles cut the goal off: no path, no guidance.
                EXPECT_TRUE(path.empty()) << trial;
                EXPECT_EQ(guide.get_Next(r, start[r]), -1) << trial;
                continue;
            }
            ASSERT_FALSE(path.empty()) << trial;
            EXPECT_EQ(path.front(), start[r]) << trial;
            EXPECT_EQ(path.back(), goals[r]) << trial;
            if (robots == 1)
            {
                EXPECT_EQ((int)path.size() - 1, distance) << trial;
            }
            EXPECT_GE((int)path.size() - 1, distance) << trial;
            std::set<int> on_path(path.begin(), path.end());
            EXPECT_EQ(on_path.size(), path.size()) << trial << ": a vertex twice";
            for (size_t k = 0; k + 1 < path.size(); ++k)
            {
                EXPECT_TRUE(setup.adjacent(path[k], path[k + 1])) << trial;
                EXPECT_EQ(guide.get_Next(r, path[k]), path[k + 1]) << trial;
            }
            EXPECT_EQ(guide.get_Next(r, goals[r]), -1) << trial;
            for (int v : free)
            {
                if (!on_path.count(v))
                {
                    EXPECT_EQ(guide.get_Next(r, v), -1) << trial;
                }
            }
        }
        EXPECT_EQ(guide.get_Next(-1, start[0]), -1);
        EXPECT_TRUE(guide.get_Path(robots).empty());
        EXPECT_EQ(guide.get_Next(robots, start[0]), -1);
    }
}

// A ring of eight: from 0 to 4 two routes of four steps, 0-1-2-3-4 and 0-7-6-5-4. Without
// costs every robot takes the same one; with crowding the robots split evenly. With a chord
// 1-3, opposite traffic sends a robot the long way round, traffic the same way does not; a
// goal of another robot on a route sends it the other way.
TEST(GuidePaths, CongestionSpreadsPaths)
{
    std::vector<std::pair<int, int>> ring = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 0}};
    // Several robots waiting at the same start are not an arrangement, but the guide does
    // not care: what it spreads are routes.
    const int robots = 6;
    std::vector<int> start(robots, 0), goals(robots, 4);
    GuideFixture setup(graph_Of(8, ring), goals);
    auto routes = [&](const sGuidePaths &guide, int &via_1, int &via_7) {
        via_1 = via_7 = 0;
        for (int r = 0; r < robots; ++r)
        {
            ASSERT_EQ(guide.get_Path(r).size(), 5u);
            (guide.get_Path(r)[1] == 1 ? via_1 : via_7) += 1;
        }
    };
    int via_1, via_7;
    sGuidePaths plain;
    plain.setup_Costs(0.0, 0.0, 0.0);
    ASSERT_EQ(plain.compute(setup.begin, setup.adjacency, setup.rows, start, goals, 2, sDeadline(), (size_t)1 << 20),
              sRESULT_SUCCESS);
    routes(plain, via_1, via_7);
    EXPECT_TRUE(via_1 == robots || via_7 == robots) << via_1 << " " << via_7;

    sGuidePaths spread;
    spread.setup_Costs(0.1, 0.0, 0.0);
    ASSERT_EQ(spread.compute(setup.begin, setup.adjacency, setup.rows, start, goals, 2, sDeadline(), (size_t)1 << 20),
              sRESULT_SUCCESS);
    routes(spread, via_1, via_7);
    EXPECT_EQ(via_1, robots / 2);
    EXPECT_EQ(via_7, robots / 2);

    // Two robots 0 -> 4 through the chord, one 4 -> 0.
    std::vector<std::pair<int, int>> chord = ring;
    chord.push_back({1, 3});
    std::vector<int> start2 = {0, 0, 4}, goals2 = {4, 4, 0};
    GuideFixture with_chord(graph_Of(8, chord), goals2);
    sGuidePaths opposite;
    opposite.setup_Costs(0.0, 1.0, 0.0);
    ASSERT_EQ(opposite.compute(with_chord.begin, with_chord.adjacency, with_chord.rows, start2, goals2, 3, sDeadline(),
                               (size_t)1 << 20),
              sRESULT_SUCCESS);
    EXPECT_EQ(opposite.get_Path(0), std::vector<int>({0, 1, 3, 4}));
    EXPECT_EQ(opposite.get_Path(1), std::vector<int>({0, 1, 3, 4}));
    EXPECT_EQ(opposite.get_Path(2), std::vector<int>({4, 5, 6, 7, 0}));
    std::vector<int> start3 = {0, 0, 0}, goals3 = {4, 4, 4};
    GuideFixture same_way(graph_Of(8, chord), goals3);
    ASSERT_EQ(opposite.compute(same_way.begin, same_way.adjacency, same_way.rows, start3, goals3, 3, sDeadline(),
                               (size_t)1 << 20),
              sRESULT_SUCCESS);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(opposite.get_Path(r), std::vector<int>({0, 1, 3, 4})) << r;

    // Another robot's goal on one of the ring's two routes: the goal cost takes the other.
    std::vector<int> start4 = {0, 6}, goals4 = {4, 2};
    GuideFixture with_goal(graph_Of(8, ring), goals4);
    for (double goal : {0.0, 0.5})
    {
        sGuidePaths around;
        around.setup_Costs(0.0, 0.0, goal);
        ASSERT_EQ(around.compute(with_goal.begin, with_goal.adjacency, with_goal.rows, start4, goals4, 1, sDeadline(),
                                 (size_t)1 << 20),
                  sRESULT_SUCCESS);
        std::vector<int> path = around.get_Path(0);
        EXPECT_EQ(std::count(path.begin(), path.end(), 2), goal > 0 ? 0 : 1) << goal;
    }
}

// Starts, goals and neighbours outside the graph and sizes that differ are refused, nothing
// guided.
TEST(GuidePaths, RefusesBadInput)
{
    GuideFixture setup(make_Path(3), {2, 0});
    struct Case
    {
        const char *name;
        std::vector<int> start, goals;
        std::vector<int> adjacency; // empty: the fixture's
        size_t rows;
    };
    std::vector<Case> cases = {
        {"start out of range", {0, 3}, {2, 0}, {}, 2},
        {"negative goal", {0, 2}, {2, -1}, {}, 2},
        {"fewer goals than starts", {0, 2}, {2}, {}, 2},
        {"fewer distance rows", {0, 2}, {2, 0}, {}, 1},
        {"neighbour out of range", {0, 2}, {2, 0}, {1, 0, 7, 1}, 2},
    };
    for (const Case &c : cases)
    {
        std::vector<int> adjacency = c.adjacency.empty() ? setup.adjacency : c.adjacency;
        std::vector<const int *> rows(setup.rows.begin(), setup.rows.begin() + c.rows);
        sGuidePaths guide;
        EXPECT_EQ(guide.compute(setup.begin, adjacency, rows, c.start, c.goals, 2, sDeadline(), (size_t)1 << 20),
                  sSEARCH_INSTANCE_ERROR)
            << c.name;
        EXPECT_TRUE(guide.get_Path(0).empty()) << c.name;
        EXPECT_EQ(guide.get_Next(0, 0), -1) << c.name;
    }
}

// A passed deadline stops before the first robot, a short one on a large grid well before
// all passes are through; a byte bound below the tables refuses at once, one between the
// tables and the paths keeps the robots done so far.
TEST(GuidePaths, StopsAtDeadlineAndByteBound)
{
    const int side = 100;
    const int robots = 1000;
    std::mt19937 random(3);
    std::vector<int> cells(side * side);
    for (int v = 0; v < side * side; ++v)
        cells[v] = v;
    std::shuffle(cells.begin(), cells.end(), random);
    std::vector<int> start(cells.begin(), cells.begin() + robots);
    std::shuffle(cells.begin(), cells.end(), random);
    std::vector<int> goals(cells.begin(), cells.begin() + robots);
    GuideFixture setup(make_Grid(side, side), goals);

    sGuidePaths guide;
    EXPECT_EQ(guide.compute(setup.begin, setup.adjacency, setup.rows, start, goals, 2, sDeadline::after_Seconds(0),
                            (size_t)1 << 28),
              sSEARCH_GUIDE_STOPPED);
    EXPECT_EQ(guide.get_PassCount(), 0);
    EXPECT_TRUE(guide.get_Path(0).empty());

    auto started = std::chrono::steady_clock::now();
    int result = guide.compute(setup.begin, setup.adjacency, setup.rows, start, goals, 1000,
                               sDeadline::after_Seconds(0.05), (size_t)1 << 28);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(result, sSEARCH_GUIDE_STOPPED);
    EXPECT_LT(seconds, 0.5);
    EXPECT_LT(guide.get_PassCount(), 1000);

    EXPECT_EQ(guide.compute(setup.begin, setup.adjacency, setup.rows, start, goals, 1, sDeadline(), 1000),
              sSEARCH_GUIDE_SIZE_LIMIT);
    EXPECT_TRUE(guide.get_Path(0).empty());
    // The tables take about 1.2 MB here; the paths (about 67 steps each, 12 bytes a step)
    // would take another 0.8 MB.
    EXPECT_EQ(guide.compute(setup.begin, setup.adjacency, setup.rows, start, goals, 1, sDeadline(), (size_t)7 << 18),
              sSEARCH_GUIDE_SIZE_LIMIT);
    EXPECT_FALSE(guide.get_Path(0).empty());
    EXPECT_TRUE(guide.get_Path(robots - 1).empty());
    EXPECT_EQ(guide.get_Next(robots - 1, start[robots - 1]), -1);
}
