/*
 * The graph section of the multirobot format, read from arbitrary bytes.
 *
 * Promises checked: the reader answers 0 or sGRAPH_EDGE_VERTEX_ERROR; a rejected graph is
 * empty; an accepted graph is consistent (vertex i is numbered i, edges 0, 1, 2, … with both
 * endpoints in range, each arc in its endpoint's neighbour list, adjacency symmetric, distances
 * within the vertex count); and it survives a write-and-read cycle and a copy unchanged.
 */
#include "fuzz/fuzz_support.h"
#include "varno/core/arrangement.h"
#include "varno/core/graph.h"
#include "varno/core/types.h"

#include <vector>

using namespace sVarno;

namespace
{

struct EdgeEnds
{
    int m_u, m_v;
    bool operator==(const EdgeEnds &other) const { return m_u == other.m_u && m_v == other.m_v; }
};

// (first endpoint, second endpoint) of every edge in list order.
std::vector<EdgeEnds> edge_Ends(const sUndirectedGraph &graph)
{
    std::vector<EdgeEnds> ends;
    for (const sEdge &edge : graph.m_Edges)
        ends.push_back({edge.m_arc_vu.m_target->m_id, edge.m_arc_uv.m_target->m_id});
    return ends;
}

// Neighbour numbers of every vertex, in list order.
std::vector<std::vector<int>> neighbour_Lists(const sUndirectedGraph &graph)
{
    std::vector<std::vector<int>> lists;
    for (const sVertex &vertex : graph.m_Vertices)
    {
        lists.emplace_back();
        for (const sArc *arc : vertex.m_Neighbors)
            lists.back().push_back(arc->m_target->m_id);
    }
    return lists;
}

void check_Consistent(const sUndirectedGraph &graph)
{
    int n = graph.get_VertexCount();
    FUZZ_CHECK(graph.get_EdgeCount() == (int)graph.m_Edges.size());
    for (int i = 0; i < n; ++i)
        FUZZ_CHECK(graph.m_Vertices[i].m_id == i);

    const sVertex *first = n > 0 ? &graph.m_Vertices.front() : nullptr;
    const sVertex *last = n > 0 ? &graph.m_Vertices.back() : nullptr;
    // The adjacency queries walk neighbour lists: asking them of every edge and position would
    // make a many-edge input quadratic, so only the first edges and positions are asked.
    const int ASKED = 64;
    size_t arcs = 0;
    int number = 0;
    for (const sEdge &edge : graph.m_Edges)
    {
        FUZZ_CHECK(edge.m_id == number++);
        FUZZ_CHECK(edge.m_arc_uv.m_edge == &edge && edge.m_arc_vu.m_edge == &edge);
        const sVertex *u = edge.m_arc_vu.m_target;
        const sVertex *v = edge.m_arc_uv.m_target;
        FUZZ_CHECK(u >= first && u <= last && v >= first && v <= last);
        if (number <= ASKED)
        {
            FUZZ_CHECK(graph.is_Adjacent(u->m_id, v->m_id) && graph.is_Adjacent(v->m_id, u->m_id));
            FUZZ_CHECK(u->calc_NeighborOrder(v->m_id) >= 0 && v->calc_NeighborOrder(u->m_id) >= 0);
        }
    }
    for (const sVertex &vertex : graph.m_Vertices)
    {
        arcs += vertex.m_Neighbors.size();
        int order = 0;
        for (const sArc *arc : vertex.m_Neighbors)
        {
            if (order < ASKED)
                FUZZ_CHECK(vertex.calc_NeighborID(order) == arc->m_target->m_id);
            ++order;
        }
        FUZZ_CHECK(vertex.calc_NeighborID(order) == -1);
    }
    FUZZ_CHECK(arcs == 2 * graph.m_Edges.size());

    if (n > 0)
    {
        std::vector<int> distances;
        graph.calc_SingleSourceShortestPaths(0, distances);
        FUZZ_CHECK((int)distances.size() == n && distances[0] == 0);
        for (int d : distances)
            FUZZ_CHECK(d >= -1 && d < n);
        FUZZ_CHECK(graph.calc_ShortestPath(n - 1, n - 1) == 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    sUndirectedGraph graph;
    // Something to be emptied: the reader must not keep any of it.
    graph.add_Vertices(2);
    graph.add_Edge(0, 1);

    int result;
    {
        fuzz::MemoryInput input(data, size);
        result = graph.from_Stream_multirobot(input.file());
    }
    FUZZ_CHECK(result == sRESULT_SUCCESS || result == sGRAPH_EDGE_VERTEX_ERROR);
    if (result != sRESULT_SUCCESS)
    {
        FUZZ_CHECK(graph.get_VertexCount() == 0 && graph.get_EdgeCount() == 0 && graph.m_Edges.empty());
        return 0;
    }
    check_Consistent(graph);

    // A complete file: the vertex section of an empty arrangement of the same size, then the
    // edge section.
    fuzz::MemoryOutput output;
    sRobotArrangement(graph.get_VertexCount(), 0).to_Stream_multirobot(output.file());
    graph.to_Stream_multirobot(output.file());
    std::string text = output.text();

    sUndirectedGraph reread;
    fuzz::MemoryInput reinput(text);
    FUZZ_CHECK(reread.from_Stream_multirobot(reinput.file()) == sRESULT_SUCCESS);
    FUZZ_CHECK(reread.get_VertexCount() == graph.get_VertexCount());
    // Endpoints swap roles on every cycle; neighbour lists stay as they were.
    std::vector<EdgeEnds> ends = edge_Ends(graph), reread_ends = edge_Ends(reread);
    FUZZ_CHECK(ends.size() == reread_ends.size());
    for (size_t i = 0; i < ends.size(); ++i)
        FUZZ_CHECK(ends[i].m_u == reread_ends[i].m_v && ends[i].m_v == reread_ends[i].m_u);
    FUZZ_CHECK(neighbour_Lists(graph) == neighbour_Lists(reread));

    sUndirectedGraph copy(graph);
    check_Consistent(copy);
    FUZZ_CHECK(edge_Ends(copy) == ends);
    FUZZ_CHECK(neighbour_Lists(copy) == neighbour_Lists(graph));
    return 0;
}
