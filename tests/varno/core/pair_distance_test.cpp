#include "varno/core/pair_distance.h"

#include "varno/core/graph.h"
#include "tests/support/grids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace sVarno;
using sTestSupport::holed_Grid;

namespace
{

// Every answer is that of a whole breadth-first search, with as many landmarks as the queries
// announced buy (none, a few, the most), also for pairs in different parts of the graph.
TEST(PairDistance, AgreesWithWholeSearchesOnGeneratedGrids)
{
    std::mt19937 random(5);
    for (int round = 0; round < 80; ++round)
    {
        const int width = 2 + int(random() % 24), height = 1 + int(random() % 24), n = width * height;
        const sUndirectedGraph graph = holed_Grid(width, height, random);
        const int queries = std::vector<int>{0, 3, 8, 20, 1000}[round % 5];
        sPairDistance distances(graph, queries);
        SCOPED_TRACE(round);
        for (int pair = 0; pair < 60; ++pair)
        {
            int target = int(random() % n), source = pair % 7 == 0 ? target : int(random() % n);
            ASSERT_EQ(graph.calc_ShortestPath(source, target), distances.measure(target, source))
                << target << " " << source;
        }
        EXPECT_EQ(std::min(8, queries / 4), distances.get_LandmarkCount());
    }
}

TEST(PairDistance, VerticesOutsideTheGraphHaveNoDistance)
{
    sUndirectedGraph path;
    path.add_Vertices(3);
    path.add_Edge(0, 1);
    path.add_Edge(1, 2);
    sPairDistance distances(path, 100);
    for (int outside : {-1, 3, 1000})
    {
        EXPECT_EQ(-1, distances.measure(outside, 0));
        EXPECT_EQ(-1, distances.measure(0, outside));
    }
    EXPECT_EQ(0, distances.measure(1, 1));
    EXPECT_EQ(2, distances.measure(2, 0));
    EXPECT_EQ(-1, sPairDistance(sUndirectedGraph(), 100).measure(0, 0));
}

// A stop that comes abandons the landmarks' rows and the search alike, and the next measure
// after the stop is lifted answers in full.
TEST(PairDistance, AStopAbandonsTheSearchUntilLifted)
{
    std::mt19937 random(9);
    const sUndirectedGraph graph = holed_Grid(120, 120, random);
    int target = 0, source = 120 * 120 - 1;
    while (graph.calc_ShortestPath(source, target) < 0)
        ++target;
    for (int calls_Before_Stop : {0, 1, 2, 5})
    {
        SCOPED_TRACE(calls_Before_Stop);
        int calls = 0;
        bool lifted = false;
        sPairDistance distances(graph, 100);
        distances.set_Stop([&]() { return !lifted && ++calls > calls_Before_Stop; });
        EXPECT_EQ(-1, distances.measure(target, source));
        EXPECT_TRUE(distances.is_Stopped());
        lifted = true;
        EXPECT_EQ(graph.calc_ShortestPath(source, target), distances.measure(target, source));
        EXPECT_FALSE(distances.is_Stopped());
    }
}

} // namespace
