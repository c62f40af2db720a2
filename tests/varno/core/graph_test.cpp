/*
 * Tests an undirected graph in which an edge holds its two arcs by value, while the vertices list
 * pointers to those arcs. Copying, moving and growing such a graph can leave pointers into the
 * wrong object, so the building tests compare addresses as well as numbers. The helpers build a
 * graph from number pairs and flatten it back into plain vectors for comparison. Queries are
 * checked on small graphs and against a reference algorithm. The writer and reader tests compare
 * exact texts, result codes and the state a graph is left in after success or failure.
 */
#include "varno/core/graph.h"
#include "varno/core/types.h"

#include "tests/varno/core/stream_capture.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

using namespace sVarno;
using varno_test::capture_Stream;
using varno_test::read_from;

namespace
{

// The order within a pair and between pairs matters: it fixes each edge's first and second
// endpoint, its number and the order of the neighbor lists.
typedef std::vector<std::pair<int, int>> EdgePairs;

// Adds the vertices before the edges, because a graph with an edge takes no more vertices. Pairs
// are passed on unchecked, so a test can hand in numbers out of range.
sUndirectedGraph make_Graph(int vertex_count, const EdgePairs &edges)
{
    sUndirectedGraph graph;
    graph.add_Vertices(vertex_count);
    for (const auto &edge : edges)
    {
        graph.add_Edge(edge.first, edge.second);
    }
    return graph;
}

// (edge number, first endpoint, second endpoint) of every edge, in list order.
std::vector<std::vector<int>> edge_Triples(const sUndirectedGraph &graph)
{
    std::vector<std::vector<int>> triples;
    for (const sEdge &edge : graph.m_Edges)
    {
        // An arc points at its far end, so the first endpoint is the target of the vu arc and the
        // second that of the uv arc. Edge 1 added as (2, 1) gives {1, 2, 1}.
        triples.push_back({edge.m_id, edge.m_arc_vu.m_target->m_id, edge.m_arc_uv.m_target->m_id});
    }
    return triples;
}

// The vertex number must exist, as get_Vertex returns null outside the range and the result is
// used at once.
std::vector<int> neighbor_IDs(const sUndirectedGraph &graph, int vertex)
{
    std::vector<int> ids;
    for (const sArc *arc : graph.get_Vertex(vertex)->m_Neighbors)
    {
        ids.push_back(arc->m_target->m_id);
    }
    return ids;
}

// Every arc must belong to an edge of this graph and lead to a vertex of this graph.
void expect_ArcsInside(const sUndirectedGraph &graph)
{
    for (const sVertex &vertex : graph.m_Vertices)
    {
        for (const sArc *arc : vertex.m_Neighbors)
        {
            // Compares addresses, not numbers: a copied graph whose vertices still pointed at the
            // source's arcs would show the right numbers and yet fail here.
            bool own_edge = false;
            for (const sEdge &edge : graph.m_Edges)
            {
                own_edge = own_edge || arc == &edge.m_arc_uv || arc == &edge.m_arc_vu;
            }
            EXPECT_TRUE(own_edge);
            // A vertex's number is its index in m_Vertices, so the target can be looked up by its
            // own number. The address differs if the arc leads to the equally numbered vertex of
            // another graph.
            EXPECT_EQ(arc->m_target, &graph.m_Vertices[arc->m_target->m_id]);
        }
    }
    for (const sEdge &edge : graph.m_Edges)
    {
        EXPECT_EQ(edge.m_arc_uv.m_edge, &edge);
        EXPECT_EQ(edge.m_arc_vu.m_edge, &edge);
    }
}

// The text of %p depends on the C library, so the expected dumps build their addresses with this
// instead of spelling out a format.
std::string pointer_Text(const void *pointer)
{
    char buffer[64];
    snprintf(buffer, sizeof(buffer), "%p", pointer);
    return buffer;
}

} // namespace

TEST(GraphBuilding, EdgesAppendArcsToBothEndpointsInInsertionOrder)
{
    // The second pair names vertex 1 last, the third names it first. Its neighbors still come out
    // as 0, 2, 3, in order of insertion, whichever end of the edge it is.
    sUndirectedGraph graph = make_Graph(4, {{0, 1}, {2, 1}, {1, 3}});
    EXPECT_EQ(graph.get_VertexCount(), 4);
    EXPECT_EQ(graph.get_EdgeCount(), 3);
    EXPECT_EQ(neighbor_IDs(graph, 1), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(neighbor_IDs(graph, 2), (std::vector<int>{1}));
    EXPECT_EQ(edge_Triples(graph), (std::vector<std::vector<int>>{{0, 0, 1}, {1, 2, 1}, {2, 1, 3}}));
    expect_ArcsInside(graph);
}

TEST(GraphBuilding, VerticesAreNotAddedOnceEdgesExist)
{
    sUndirectedGraph graph = make_Graph(2, {{0, 1}});
    // The address is kept because arcs hold pointers to vertices: if the refused additions moved
    // the vertex storage, those pointers would dangle.
    const sVertex *before = graph.get_Vertex(0);
    graph.add_Vertex();
    graph.add_Vertices(5);
    EXPECT_EQ(graph.get_VertexCount(), 2);
    EXPECT_EQ(graph.get_Vertex(0), before);
    expect_ArcsInside(graph);
}

TEST(GraphBuilding, OutOfRangeNumbersAreIgnored)
{
    // With three vertices the valid numbers are 0 to 2, so the first two pairs are dropped without
    // an error and only (0, 1) becomes an edge.
    sUndirectedGraph graph = make_Graph(3, {{0, 3}, {-1, 0}, {0, 1}});
    EXPECT_EQ(graph.get_EdgeCount(), 1);
    EXPECT_EQ(graph.get_Vertex(3), nullptr);
    EXPECT_EQ(graph.get_Vertex(-1), nullptr);
    EXPECT_FALSE(graph.is_Adjacent(0, 7));
    // A vertex that does not exist gives -1, the same answer as one that cannot be reached.
    EXPECT_EQ(graph.calc_ShortestPath(0, 7), -1);
    EXPECT_EQ(graph.calc_ShortestPath(7, 0), -1);
    graph.add_Vertices(0);
    graph.add_Vertices(-4);
    EXPECT_EQ(graph.get_VertexCount(), 3);
}

TEST(GraphBuilding, CopyRebuildsWithOwnArcsAndFreshNumbers)
{
    // Vertex 0 meets 3 before 1, so its neighbor list is {3, 1}; a copy that sorted or rebuilt the
    // list by vertex number would give {1, 3}.
    sUndirectedGraph source = make_Graph(4, {{3, 0}, {0, 1}, {1, 2}});
    sUndirectedGraph copy(source);
    // Starts with nine vertices and two edges of its own, so the assignment also has to discard
    // old content.
    sUndirectedGraph assigned = make_Graph(9, {{5, 6}, {7, 8}});
    assigned = source;
    for (const sUndirectedGraph *graph : {&copy, &assigned})
    {
        EXPECT_EQ(graph->get_VertexCount(), 4);
        EXPECT_EQ(graph->get_EdgeCount(), 3);
        EXPECT_EQ(edge_Triples(*graph), edge_Triples(source));
        EXPECT_EQ(neighbor_IDs(*graph, 0), (std::vector<int>{3, 1}));
        expect_ArcsInside(*graph);
    }
    // An assignment that cleared its target before reading the source would lose the graph here.
    const sUndirectedGraph &same = assigned;
    assigned = same; // self-assignment keeps the graph
    EXPECT_EQ(assigned.get_EdgeCount(), 3);
    expect_ArcsInside(assigned);
}

TEST(GraphBuilding, MoveTakesVerticesAndEdgesOverWhereTheyAre)
{
    sUndirectedGraph source = make_Graph(4, {{3, 0}, {0, 1}, {1, 2}});
    // Numbers and addresses are recorded before the move, since the source is empty afterwards.
    const std::vector<std::vector<int>> triples = edge_Triples(source);
    const sEdge *first_edge = &source.m_Edges.front();
    const sVertex *first_vertex = &source.m_Vertices[0];
    sUndirectedGraph moved(std::move(source));
    sUndirectedGraph assigned = make_Graph(9, {{5, 6}, {7, 8}});
    assigned = std::move(moved);
    // Both graphs are read after being moved from on purpose: the first was emptied by the move
    // constructor, the second by move assignment.
    for (const sUndirectedGraph *emptied : {&source, &moved})
    {
        EXPECT_EQ(emptied->get_VertexCount(), 0);
        EXPECT_EQ(emptied->get_EdgeCount(), 0);
        EXPECT_TRUE(emptied->m_Edges.empty());
    }
    EXPECT_EQ(assigned.get_VertexCount(), 4);
    EXPECT_EQ(assigned.get_EdgeCount(), 3);
    EXPECT_EQ(edge_Triples(assigned), triples);
    // Equal addresses show that the edges and vertices themselves changed owner. The arc pointers
    // between them therefore stay valid without being rebuilt.
    EXPECT_EQ(&assigned.m_Edges.front(), first_edge);
    EXPECT_EQ(&assigned.m_Vertices[0], first_vertex);
    expect_ArcsInside(assigned);
    sUndirectedGraph &same = assigned;
    assigned = std::move(same); // self-assignment keeps the graph
    EXPECT_EQ(assigned.get_EdgeCount(), 3);
    expect_ArcsInside(assigned);
    // A moved-from graph is an empty graph that takes vertices again.
    source.add_Vertices(2);
    source.add_Edge(0, 1);
    EXPECT_TRUE(source.is_Adjacent(1, 0));
}

TEST(GraphBuilding, CopiedVertexAndEdgeKeepTheirOwnLinks)
{
    sUndirectedGraph graph = make_Graph(2, {{0, 1}});
    // Copying a vertex takes its number but not its neighbor list, whose arcs belong to the edges
    // of the source graph.
    sVertex vertex(graph.m_Vertices[0]);
    EXPECT_EQ(vertex.m_id, 0);
    EXPECT_TRUE(vertex.m_Neighbors.empty());
    sVertex target(7);
    target.m_Neighbors.push_back(nullptr);
    target = graph.m_Vertices[1];
    EXPECT_EQ(target.m_id, 1);
    EXPECT_EQ(target.m_Neighbors.size(), 1u);

    const sEdge &source = graph.m_Edges.front();
    // Each arc points back at the edge that contains it. A plain memberwise copy would leave these
    // pointers on the source edge, so the copy must aim them at itself, while the targets stay the
    // source's vertices.
    sEdge edge(source);
    EXPECT_EQ(edge.m_arc_uv.m_edge, &edge);
    EXPECT_EQ(edge.m_arc_vu.m_edge, &edge);
    EXPECT_EQ(edge.m_arc_uv.m_target, source.m_arc_uv.m_target);
    // Begins with number 5 and no endpoints, so the checks below can tell what assignment takes
    // over (number and targets) from what stays its own (the back pointers).
    sEdge other(5, nullptr, nullptr);
    other = source;
    EXPECT_EQ(other.m_id, 0);
    EXPECT_EQ(other.m_arc_uv.m_edge, &other);
    EXPECT_EQ(other.m_arc_vu.m_target, source.m_arc_vu.m_target);
}

TEST(GraphQueries, NeighborOrderAndID)
{
    // Vertex 0 gets the neighbors 2, 1, 3 in this order. Order and ID are inverse lookups:
    // neighbor 3 is at position 2, and position 2 holds 3. A vertex that is no neighbor, or a
    // position outside 0 to 2, gives -1.
    sUndirectedGraph graph = make_Graph(4, {{0, 2}, {0, 1}, {3, 0}});
    const sVertex *vertex = graph.get_Vertex(0);
    EXPECT_EQ(vertex->calc_NeighborCount(), 3);
    EXPECT_EQ(vertex->calc_NeighborOrder(2), 0);
    EXPECT_EQ(vertex->calc_NeighborOrder(1), 1);
    EXPECT_EQ(vertex->calc_NeighborOrder(3), 2);
    EXPECT_EQ(vertex->calc_NeighborOrder(0), -1);
    EXPECT_EQ(vertex->calc_NeighborID(0), 2);
    EXPECT_EQ(vertex->calc_NeighborID(2), 3);
    EXPECT_EQ(vertex->calc_NeighborID(3), -1);
    EXPECT_EQ(vertex->calc_NeighborID(-1), -1);
}

TEST(GraphQueries, DistancesOnSmallGraphs)
{
    // 0-1-2-3 path, 4-5 a second component, 6 isolated.
    sUndirectedGraph graph = make_Graph(7, {{0, 1}, {1, 2}, {2, 3}, {4, 5}});
    EXPECT_EQ(graph.calc_ShortestPath(0, 3), 3);
    EXPECT_EQ(graph.calc_ShortestPath(3, 0), 3);
    EXPECT_EQ(graph.calc_ShortestPath(2, 2), 0);
    EXPECT_EQ(graph.calc_ShortestPath(0, 4), -1);
    // A vertex is at distance 0 from itself even when it has no edge.
    EXPECT_EQ(graph.calc_ShortestPath(6, 6), 0);

    // The stale, too short vector shows that the call resizes its output to the vertex count and
    // overwrites the old values.
    std::vector<int> distances = {9, 9, 9};
    graph.calc_SingleSourceShortestPaths(1, distances);
    EXPECT_EQ(distances, (std::vector<int>{1, 0, 1, 2, -1, -1, -1}));

    std::vector<std::vector<int>> all = {{1, 2, 3}};
    graph.calc_AllPairsShortestPaths(all);
    ASSERT_EQ(all.size(), 7u);
    EXPECT_EQ(all[4], (std::vector<int>{-1, -1, -1, -1, 0, 1, -1}));
    EXPECT_EQ(all[6], (std::vector<int>{-1, -1, -1, -1, -1, -1, 0}));
}

// Distances and adjacency against a plain Floyd-Warshall and edge set on random graphs.
TEST(GraphQueries, RandomGraphsAgreeWithReference)
{
    // The seed is fixed, so each run builds the same 40 graphs and a reported round can be
    // repeated.
    std::mt19937 generator(17);
    for (int round = 0; round < 40; ++round)
    {
        int n = 1 + generator() % 12;
        // Up to 2n attempts on 1 to 12 vertices give both disconnected and dense graphs, including
        // ones with no edge.
        int edge_tries = generator() % (2 * n + 1);
        // Larger than any real distance, which is at most 11 with 12 vertices, and small enough
        // that the sum of two still fits an int.
        const int INF = 1000;
        std::vector<std::vector<int>> reference(n, std::vector<int>(n, INF));
        std::vector<std::vector<bool>> adjacent(n, std::vector<bool>(n, false));
        sUndirectedGraph graph;
        graph.add_Vertices(n);
        for (int e = 0; e < edge_tries; ++e)
        {
            int u = generator() % n, v = generator() % n;
            // Loops and repeated edges are left out, so graph and reference describe the same
            // simple graph.
            if (u == v || adjacent[u][v])
            {
                continue;
            }
            graph.add_Edge(u, v);
            adjacent[u][v] = adjacent[v][u] = true;
            reference[u][v] = reference[v][u] = 1;
        }
        for (int i = 0; i < n; ++i)
        {
            reference[i][i] = 0;
        }
        // The intermediate vertex k has to be the outermost loop: after its round, reference[i][j]
        // is the shortest path whose inner vertices are numbered at most k.
        for (int k = 0; k < n; ++k)
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j)
                    reference[i][j] = std::min(reference[i][j], reference[i][k] + reference[k][j]);

        std::vector<std::vector<int>> all;
        graph.calc_AllPairsShortestPaths(all);
        for (int i = 0; i < n; ++i)
        {
            for (int j = 0; j < n; ++j)
            {
                // The reference marks an unreachable pair with INF, the graph with -1.
                int expected = reference[i][j] >= INF ? -1 : reference[i][j];
                EXPECT_EQ(all[i][j], expected) << "round " << round << " " << i << "->" << j;
                EXPECT_EQ(graph.calc_ShortestPath(i, j), expected);
                EXPECT_EQ(graph.is_Adjacent(i, j), (bool)adjacent[i][j]);
                EXPECT_EQ(graph.is_Adjacent(i, j), graph.is_Adjacent(j, i));
            }
        }
    }
}

TEST(GraphWriters, DumpTexts)
{
    sUndirectedGraph graph = make_Graph(3, {{0, 1}, {1, 2}});
    const sEdge &e0 = graph.m_Edges.front();
    const sEdge &e1 = graph.m_Edges.back();
    const std::string V0 = pointer_Text(graph.get_Vertex(0));
    const std::string V1 = pointer_Text(graph.get_Vertex(1));
    const std::string V2 = pointer_Text(graph.get_Vertex(2));

    // The dump names an edge as number:first <-> second, then prints its uv arc before its vu arc.
    // For edge 0 between 0 and 1 the first arc line therefore has vertex 1 as target. Both arc
    // lines show the address of the same edge.
    std::string expected_full = "  Undirected graph: (|V|=3 |E|=2) [\n"
                                "      Vertex: (id = 0) {1 }\n"
                                "      Vertex: (id = 1) {0 2 }\n"
                                "      Vertex: (id = 2) {1 }\n"
                                "      Edge  0:0 <-> 1 [\n"
                                "          Arc: (edge = "
        + pointer_Text(&e0) + ", target = " + V1
        + ")\n"
          "          Arc: (edge = "
        + pointer_Text(&e0) + ", target = " + V0
        + ")\n"
          "      ]\n"
          "      Edge  1:1 <-> 2 [\n"
          "          Arc: (edge = "
        + pointer_Text(&e1) + ", target = " + V2
        + ")\n"
          "          Arc: (edge = "
        + pointer_Text(&e1) + ", target = " + V1
        + ")\n"
          "      ]\n"
          "  ]\n";
    EXPECT_EQ(capture_Stream([&](FILE *out) { graph.to_Stream(out, "  "); }), expected_full);

    // This form leaves out the edges, so it has no addresses, and its header has a comma between
    // the counts where the full dump has none.
    EXPECT_EQ(capture_Stream([&](FILE *out) { graph.to_Stream_vertices(out, ""); }),
              "Undirected graph: (|V|=3, |E|=2) [\n"
              "    Vertex: (id = 0) {1 }\n"
              "    Vertex: (id = 1) {0 2 }\n"
              "    Vertex: (id = 2) {1 }\n"
              "]\n");

    // Without neighbors the braces are left out too, not printed empty.
    sUndirectedGraph lonely = make_Graph(1, {});
    EXPECT_EQ(capture_Stream([&](FILE *out) { lonely.to_Stream(out, ""); }),
              "Undirected graph: (|V|=1 |E|=0) [\n"
              "    Vertex: (id = 0)\n"
              "]\n");
    EXPECT_EQ(capture_Stream([&](FILE *out) { sUndirectedGraph().to_Stream_vertices(out, "\t"); }),
              "\tUndirected graph: (|V|=0, |E|=0) [\n"
              "\t]\n");
}

TEST(GraphWriters, MultirobotSection)
{
    struct Case
    {
        int vertices;
        EdgePairs edges;
        std::string indent;
        std::string expected;
    };
    // The second endpoint is written first, so the pair (0, 1) becomes {1,0}. The section holds
    // edges alone: even three vertices without an edge leave just the header.
    const Case cases[] = {
        {3, {}, "", "E =\n"},
        {3, {{0, 1}, {1, 2}}, "", "E =\n{1,0} (-1)\n{2,1} (-1)\n"},
        {4, {{3, 0}}, "  ", "  E =\n  {0,3} (-1)\n"},
    };
    for (const Case &c : cases)
    {
        sUndirectedGraph graph = make_Graph(c.vertices, c.edges);
        EXPECT_EQ(capture_Stream([&](FILE *out) { graph.to_Stream_multirobot(out, c.indent); }), c.expected);
    }
}

TEST(GraphReader, Cases)
{
    struct Case
    {
        const char *name;
        std::string text;
        int result;
        int vertices;
        std::vector<std::vector<int>> edges; // (number, first, second)
    };
    // The reader takes its vertex count from the number of these lines. Shorter ones such as
    // (0:-1)[0], used in a row below, count as well.
    const std::string three = "V =\n(0:-1)[1:-1:-1]\n(1:-1)[0:-1:-1]\n(2:-1)[0:-1:-1]\n";
    // Lack of a section is no error: the result is 0 with whatever was read until then. A skipped
    // edge line uses up no number, so {1,2} after two malformed lines becomes edge 0. A vertex
    // number outside the range fails the whole read and leaves the graph empty, even when vertices
    // and earlier edges were good, as with {1,3} after {0,1} on three vertices.
    const Case cases[] = {
        {"the written example", three + "E =\n{0,1} (-1)\n{1,2} (-1)\n", 0, 3, {{0, 0, 1}, {1, 1, 2}}},
        {"lines before V are skipped", "junk line\n\nanother\n" + three + "E =\n{2,0} (-1)\n", 0, 3, {{0, 2, 0}}},
        {"header must follow the vertices", three + "\nE =\n{0,1} (-1)\n", 0, 3, {}},
        {"nothing after the edges is read", three + "E =\n{0,1} (-1)\nFine solution\n{1,2}\n", 0, 3, {{0, 0, 1}}},
        {"no vertex section", "E =\n{0,1} (-1)\n", 0, 0, {}},
        {"empty input", "", 0, 0, {}},
        {"section ends with the input", "V =\n(0:-1)[0]\n(1:-1)[0]", 0, 2, {}},
        {"edge line without two numbers is skipped", three + "E =\n{0} (-1)\n{x,1}\n{1,2} (-1)\n", 0, 3, {{0, 1, 2}}},
        {"extra text on an edge line", three + "E =\n{0,2} whatever\n", 0, 3, {{0, 0, 2}}},
        {"edge vertex equal to the count", three + "E =\n{0,1} (-1)\n{1,3} (-1)\n", sGRAPH_EDGE_VERTEX_ERROR, 0, {}},
        {"negative edge vertex", three + "E =\n{-1,1} (-1)\n", sGRAPH_EDGE_VERTEX_ERROR, 0, {}},
        {"huge edge vertex", three + "E =\n{0,99999999999999999999} (-1)\n", sGRAPH_EDGE_VERTEX_ERROR, 0, {}},
        {"edges without vertices", "V =\nE =\n{0,0} (-1)\n", sGRAPH_EDGE_VERTEX_ERROR, 0, {}},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        // Filled beforehand, so each row also shows that old vertices and edges do not survive a
        // read, be it successful or failed.
        sUndirectedGraph graph = make_Graph(5, {{0, 1}, {1, 2}, {3, 4}});
        int result = read_from(c.text, [&](FILE *in) { return graph.from_Stream_multirobot(in); });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(graph.get_VertexCount(), c.vertices);
        EXPECT_EQ(graph.get_EdgeCount(), (int)c.edges.size());
        EXPECT_EQ(edge_Triples(graph), c.edges);
        expect_ArcsInside(graph);
    }
}

TEST(GraphReader, RoundTripKeepsAdjacencyAndNeighborOrder)
{
    sUndirectedGraph source = make_Graph(5, {{0, 1}, {1, 2}, {4, 1}, {3, 0}, {2, 3}});
    // The graph writes just its edge section, so the vertex lines that the reader counts are put
    // in front by hand.
    std::string text = capture_Stream([&](FILE *out) {
        fprintf(out, "V =\n");
        for (int v = 0; v < source.get_VertexCount(); ++v)
        {
            fprintf(out, "(%d:-1)[0:-1:-1]\n", v);
        }
        source.to_Stream_multirobot(out, "");
    });
    sUndirectedGraph read;
    ASSERT_EQ(read_from(text, [&](FILE *in) { return read.from_Stream_multirobot(in); }), 0);
    ASSERT_EQ(read.get_VertexCount(), 5);
    ASSERT_EQ(read.get_EdgeCount(), 5);
    for (int v = 0; v < 5; ++v)
    {
        // Neighbor order survives because the edges are written in list order and appended in that
        // order on reading, though each pair comes back reversed.
        EXPECT_EQ(neighbor_IDs(read, v), neighbor_IDs(source, v)) << "vertex " << v;
    }
    // Endpoints swap roles on each write-and-read cycle.
    EXPECT_EQ(edge_Triples(read)[0], (std::vector<int>{0, 1, 0}));
}

TEST(GraphFiles, WriteReadAndOpenFailures)
{
    varno_test::ScratchDirectory scratch("varno-core-test");
    ASSERT_TRUE(scratch.is_Ready());
    sUndirectedGraph graph = make_Graph(2, {{0, 1}});
    const std::string path = scratch.file("graph.txt");
    EXPECT_EQ(graph.to_File_multirobot(path, ""), 0);
    EXPECT_EQ(varno_test::read_File(path), "E =\n{1,0} (-1)\n");

    // The file is replaced by one with a vertex section, as the writer's own output would read
    // back as an empty graph.
    FILE *file = fopen(path.c_str(), "w");
    fprintf(file, "V =\n(0:-1)[0]\n(1:-1)[0]\nE =\n{1,0} (-1)\n");
    fclose(file);
    sUndirectedGraph read;
    EXPECT_EQ(read.from_File_multirobot(path), 0);
    EXPECT_EQ(read.get_EdgeCount(), 1);

    file = fopen(path.c_str(), "w");
    // One vertex line makes 0 the sole valid number, so {1,0} is rejected. The graph filled by the
    // previous read has to be empty afterwards.
    fprintf(file, "V =\n(0:-1)[0]\nE =\n{1,0} (-1)\n");
    fclose(file);
    EXPECT_EQ(read.from_File_multirobot(path), sGRAPH_EDGE_VERTEX_ERROR);
    EXPECT_EQ(read.get_VertexCount(), 0);

    // Failing to open the file differs from failing on its content: the graph keeps its vertices
    // and edges.
    sUndirectedGraph untouched = make_Graph(3, {{0, 2}});
    EXPECT_EQ(untouched.to_File_multirobot(scratch.file("missing/g.txt"), ""), sGRAPH_OPEN_ERROR);
    EXPECT_EQ(untouched.from_File_multirobot(scratch.file("missing/g.txt")), sGRAPH_OPEN_ERROR);
    EXPECT_EQ(untouched.get_VertexCount(), 3);
    EXPECT_EQ(untouched.get_EdgeCount(), 1);
    EXPECT_FALSE(varno_test::file_Exists(scratch.file("missing/g.txt")));
}
