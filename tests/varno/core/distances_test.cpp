/*
 * Checks the neighbour lists and the distance rows that are computed from a graph one source at a
 * time and kept until dropped. The graph's own shortest-path and adjacency answers serve as the
 * reference. Later tests cover the ways a row can be refused, by a byte limit or by a stop
 * callback, and show that neither refusal spoils later requests. The last one builds a table
 * holding rows only for vertices where robots stand.
 */
#include "varno/core/distances.h"
#include "varno/core/neighbours.h"
#include "varno/core/types.h"

#include "tests/varno/search/search_fixture.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace sVarno;
using search_test::make_Arrangement;
using search_test::make_Path;

namespace
{

// Random graphs with loops, repeated edges and several components.
sUndirectedGraph random_Graph(std::mt19937 &random, int n)
{
    sUndirectedGraph graph;
    graph.add_Vertices(n);
    // The edge count runs from 0 to 2n, and both ends are drawn independently, which is what
    // produces loops, repeats and separate components. n must be at least 1 because it is used as
    // a divisor.
    int edges = (int)(random() % (unsigned)(2 * n + 1));
    for (int e = 0; e < edges; ++e)
    {
        graph.add_Edge((int)(random() % (unsigned)n), (int)(random() % (unsigned)n));
    }
    return graph;
}

TEST(NeighbourView, SortedWithoutLoopsOrRepeats)
{
    sUndirectedGraph graph;
    graph.add_Vertices(4);
    // Edge 0-3 is added first and again as 3-0, yet row 0 must come out as {1, 3}: sorted, with
    // the repeat merged and the loop 0-0 gone.
    graph.add_Edge(0, 3);
    graph.add_Edge(0, 0);
    graph.add_Edge(0, 1);
    graph.add_Edge(3, 0);
    graph.add_Edge(1, 2);
    sNeighbourView view(graph);
    ASSERT_EQ(view.size(), 4u);
    std::vector<std::vector<int>> lists;
    view.to_Lists(lists);
    EXPECT_EQ(lists, (std::vector<std::vector<int>>{{1, 3}, {0, 2}, {1}, {0}}));
    EXPECT_EQ(sNeighbourView().size(), 0u);
}

// Every row the service gives is the graph's own single-source row, and the view holds exactly
// the graph's adjacency.
TEST(Distances, RowsAgreeWithTheGraph)
{
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round)
    {
        sUndirectedGraph graph = random_Graph(random, 1 + (int)(random() % 12));
        const int n = graph.get_VertexCount();
        sNeighbourView view(graph);
        sDistances distances(graph);
        std::vector<int> expected;
        for (int source = 0; source < n; ++source)
        {
            graph.calc_SingleSourceShortestPaths(source, expected);
            const int *row = distances.get_Row(source);
            ASSERT_NE(row, nullptr);
            // A row is a bare pointer to n ints with no length of its own, so the vertex count has
            // to supply the end.
            EXPECT_EQ(std::vector<int>(row, row + n), expected) << "round " << round << " source " << source;
            for (int v = 0; v < n; ++v)
            {
                bool listed = false;
                for (int x : view[source])
                {
                    listed = listed || x == v;
                }
                // The source itself is excluded because the view drops loops, while the graph may
                // have one at this vertex.
                EXPECT_EQ(listed, v != source && graph.is_Adjacent(source, v));
            }
        }
        EXPECT_EQ(distances.get_Result(), sRESULT_SUCCESS);
    }
}

TEST(Distances, FilledOnDemandAndDropped)
{
    sUndirectedGraph path = make_Path(5);
    sDistances distances(path);
    EXPECT_EQ(distances.get_RowCount(), 0);
    // Asking for a distance fills the whole row of the first argument, so row 4 is now held and
    // the requests below reuse it.
    EXPECT_EQ(distances.get_Distance(4, 0), 4);
    EXPECT_EQ(distances.get_RowCount(), 1);
    const int *row = distances.get_Row(4);
    EXPECT_EQ(distances.get_Row(4), row); // asked again: the same row, no new fill
    EXPECT_EQ(distances.get_RowCount(), 1);
    EXPECT_EQ(distances.get_Bytes(), 5 * sizeof(int));
    distances.drop_Row(4);
    // Dropping a row that is no longer held does nothing, so the count stays at 0 and does not go
    // negative.
    distances.drop_Row(4);
    EXPECT_EQ(distances.get_RowCount(), 0);

    // Sources and targets outside the graph have no distance and refuse nothing.
    EXPECT_EQ(distances.get_Row(-1), nullptr);
    EXPECT_EQ(distances.get_Row(5), nullptr);
    EXPECT_EQ(distances.get_Distance(0, 5), -1);
    EXPECT_EQ(distances.get_Result(), sRESULT_SUCCESS);
}

TEST(Distances, RefusesRowsBeyondTheLimit)
{
    sUndirectedGraph graph = make_Path(100);
    // The limit has room for exactly two rows of 100 ints, so the third source is refused.
    sDistances distances(graph, 2 * 100 * sizeof(int));
    EXPECT_NE(distances.get_Row(0), nullptr);
    EXPECT_NE(distances.get_Row(1), nullptr);
    EXPECT_EQ(distances.get_Row(2), nullptr);
    EXPECT_EQ(distances.get_Result(), sGRAPH_DISTANCE_SIZE_LIMIT);
    EXPECT_EQ(distances.get_Distance(2, 0), -1);
    EXPECT_EQ(distances.get_Distance(1, 99), 98); // rows held stay
    // Giving up one row makes room for another, so source 2, refused a moment ago, can now be
    // filled.
    distances.drop_Row(0);
    EXPECT_EQ(distances.get_Distance(2, 0), 2);

    sDistances none(graph, 0);
    EXPECT_EQ(none.get_Row(0), nullptr);
    EXPECT_EQ(none.get_Result(), sGRAPH_DISTANCE_SIZE_LIMIT);
}

TEST(Distances, StopAbandonsAFill)
{
    // A path long enough that one row spans several stop checks.
    const int n = 20000;
    sUndirectedGraph graph = make_Path(n);
    int asked = 0;
    sDistances distances(graph);
    // The callback says no twice and yes on the third call. The count of exactly 3 shows that the
    // fill ends at once, and the row count of 0 that no partial row is kept.
    distances.set_Stop([&asked]() { return ++asked > 2; });
    EXPECT_EQ(distances.get_Row(0), nullptr);
    EXPECT_EQ(distances.get_Result(), sGRAPH_DISTANCE_STOPPED);
    EXPECT_EQ(distances.get_RowCount(), 0);
    EXPECT_EQ(asked, 3);

    // A stopped fill is not final: with a callback that never stops, the same row is computed from
    // the start and reaches the far end at 19999.
    distances.set_Stop([]() { return false; });
    EXPECT_EQ(distances.get_Distance(0, n - 1), n - 1);
}

TEST(Distances, TableRowsOnlyWhereRobotsStand)
{
    sUndirectedGraph graph = make_Path(6);
    // The robots of both arrangements stand on vertices 0, 1 and 5 together. Vertex 5 occurs twice
    // but needs one row, so three rows are filled and the other entries stay empty vectors.
    std::vector<sRobotArrangement> arrangements{make_Arrangement(6, {0, 5}), make_Arrangement(6, {1, 5})};
    std::vector<std::vector<int>> table, all;
    EXPECT_EQ(sFill_DistanceRows(graph, arrangements, table), sRESULT_SUCCESS);
    graph.calc_AllPairsShortestPaths(all);
    ASSERT_EQ(table.size(), 6u);
    for (int v = 0; v < 6; ++v)
    {
        EXPECT_EQ(table[v], v == 0 || v == 1 || v == 5 ? all[v] : std::vector<int>()) << v;
    }
    // Three rows are needed and the limit holds two, so the call reports the size limit.
    EXPECT_EQ(sFill_DistanceRows(graph, arrangements, table, 2 * 6 * sizeof(int)), sGRAPH_DISTANCE_SIZE_LIMIT);
}

} // namespace
