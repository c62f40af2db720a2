/*
 * Keeps an undirected graph as a vector of vertices and a list of edges tied together by raw
 * pointers: an edge owns two arcs, and each endpoint lists the arc that leaves it. Vertices come
 * first and add_Edge then links them; copying a graph and reading one from a stream go through the
 * same calls, so the pointers never cross between graphs. Adjacency tests and the breadth-first
 * search follow those arcs. The to_Screen methods hand the stream from sGet_Output() to their
 * to_Stream counterparts.
 */
#include "varno/core/graph.h"
#include "varno/core/output.h"

#include "varno/core/multirobot_scan.h"
#include "varno/core/types.h"

#include <utility>

namespace sVarno
{

/*----------------------------------------------------------------------------*/
// sArc

sArc::sArc() : m_edge(nullptr), m_target(nullptr) {}

sArc::sArc(sEdge *edge, sVertex *target) : m_edge(edge), m_target(target) {}

void sArc::to_Screen(const std::string &indent) const { to_Stream(sGet_Output(), indent); }

void sArc::to_Stream(FILE *output, const std::string &indent) const
{
    // %p takes a void pointer, hence the casts. The values are addresses, so two dumps of equal
    // graphs can differ here.
    fprintf(output, "%sArc: (edge = %p, target = %p)\n", indent.c_str(), (void *)m_edge, (void *)m_target);
}

/*----------------------------------------------------------------------------*/
// sVertex

sVertex::sVertex() : m_id(0) {}

sVertex::sVertex(int id) : m_id(id) {}

sVertex::sVertex(const sVertex &vertex) : m_id(vertex.m_id) {}

sVertex &sVertex::operator=(const sVertex &vertex)
{
    // The neighbour list of the assigned vertex stays as it was; clearing or rebuilding it is up
    // to the graph.
    m_id = vertex.m_id;
    return *this;
}

int sVertex::calc_NeighborCount(void) const { return (int)m_Neighbors.size(); }

// Linear in the neighbour count. When several arcs lead to the same neighbour, the position of the
// earliest one is returned.
int sVertex::calc_NeighborOrder(int neighbor_id) const
{
    int order = 0;
    for (const sArc *arc : m_Neighbors)
    {
        if (arc->m_target->m_id == neighbor_id)
        {
            return order;
        }
        ++order;
    }
    return -1;
}

int sVertex::calc_NeighborID(int order) const
{
    if (order < 0)
    {
        return -1;
    }
    for (const sArc *arc : m_Neighbors)
    {
        // Counts down to the wanted arc: for order 2 the test sees 2, 1, 0, and the third arc's
        // target is returned. A list that ends first falls through to -1.
        if (order-- == 0)
        {
            return arc->m_target->m_id;
        }
    }
    return -1;
}

void sVertex::to_Screen(const std::string &indent) const { to_Stream(sGet_Output(), indent); }

void sVertex::to_Stream(FILE *output, const std::string &indent) const
{
    fprintf(output, "%sVertex: (id = %d)", indent.c_str(), m_id);
    if (m_Neighbors.empty())
    {
        fprintf(output, "\n");
        return;
    }
    fprintf(output, " {");
    for (const sArc *arc : m_Neighbors)
    {
        fprintf(output, "%d ", arc->m_target->m_id);
    }
    fprintf(output, "}\n");
}

/*----------------------------------------------------------------------------*/
// sEdge

sEdge::sEdge(int id, sVertex *u, sVertex *v) : m_id(id), m_arc_uv(this, v), m_arc_vu(this, u) {}

// The copy points at the same vertices as the source, but no vertex lists its arcs; add_Edge is
// what registers arcs with their endpoints.
sEdge::sEdge(const sEdge &edge)
    : m_id(edge.m_id), m_arc_uv(this, edge.m_arc_uv.m_target), m_arc_vu(this, edge.m_arc_vu.m_target)
{
}

sEdge &sEdge::operator=(const sEdge &edge)
{
    m_id = edge.m_id;
    // Built anew instead of copied from edge.m_arc_uv, whose m_edge would still point at the
    // source edge. Neighbour lists are not touched, so a vertex that lists this arc keeps listing
    // it.
    m_arc_uv = sArc(this, edge.m_arc_uv.m_target);
    m_arc_vu = sArc(this, edge.m_arc_vu.m_target);
    return *this;
}

void sEdge::to_Screen(const std::string &indent) const { to_Stream(sGet_Output(), indent); }

void sEdge::to_Stream(FILE *output, const std::string &indent) const
{
    // The target of m_arc_vu is the first endpoint, so it is printed first: an edge added as (3,
    // 5) reads 3 <-> 5.
    fprintf(output, "%sEdge  %d:%d <-> %d [\n", indent.c_str(), m_id, m_arc_vu.m_target->m_id, m_arc_uv.m_target->m_id);
    m_arc_uv.to_Stream(output, indent + sVARNO_INDENT);
    m_arc_vu.to_Stream(output, indent + sVARNO_INDENT);
    fprintf(output, "%s]\n", indent.c_str());
}

/*----------------------------------------------------------------------------*/
// sUndirectedGraph

sUndirectedGraph::sUndirectedGraph() : m_Edge_cnt(0) {}

sUndirectedGraph::sUndirectedGraph(const sUndirectedGraph &graph) : m_Edge_cnt(0) { *this = graph; }

// Member-wise copying would not do: copied vertices drop their neighbour lists, and copied edges
// would still point at the other graph's vertices. Replaying the construction gives arcs that
// refer to this graph alone.
sUndirectedGraph &sUndirectedGraph::operator=(const sUndirectedGraph &graph)
{
    if (this == &graph)
    {
        // Clearing first would otherwise destroy the very graph that is about to be read.
        return *this;
    }
    clear_Graph();
    add_Vertices(graph.get_VertexCount());
    for (const sEdge &edge : graph.m_Edges)
    {
        // Passing the first endpoint first keeps the direction of m_arc_uv and m_arc_vu the same
        // as in the source.
        add_Edge(edge.m_arc_vu.m_target->m_id, edge.m_arc_uv.m_target->m_id);
    }
    return *this;
}

sUndirectedGraph::sUndirectedGraph(sUndirectedGraph &&graph) noexcept
    : m_Edge_cnt(graph.m_Edge_cnt), m_Vertices(std::move(graph.m_Vertices)), m_Edges(std::move(graph.m_Edges))
{
    // The count is a plain int that moving leaves unchanged, so it is reset here together with the
    // containers.
    graph.clear_Graph();
}

sUndirectedGraph &sUndirectedGraph::operator=(sUndirectedGraph &&graph) noexcept
{
    if (this == &graph)
    {
        return *this;
    }
    // Drops the old contents while their vertices still exist, before the containers are replaced.
    clear_Graph();
    m_Vertices = std::move(graph.m_Vertices);
    m_Edges = std::move(graph.m_Edges);
    m_Edge_cnt = graph.m_Edge_cnt;
    graph.clear_Graph();
    return *this;
}

void sUndirectedGraph::clear_Graph(void)
{
    // Edges first: their arcs sit in the vertices' neighbour lists.
    m_Edges.clear();
    m_Vertices.clear();
    m_Edge_cnt = 0;
}

void sUndirectedGraph::add_Vertex(void)
{
    if (!m_Edges.empty())
    {
        return;
    }
    // The number is the size before the insertion, so a vertex's number equals its index;
    // get_Vertex and the searches rely on that.
    m_Vertices.emplace_back((int)m_Vertices.size());
}

void sUndirectedGraph::add_Vertices(int count)
{
    // A zero or negative count must be stopped here, since it would be converted to a huge
    // unsigned value in the reserve below.
    if (!m_Edges.empty() || count <= 0)
    {
        return;
    }
    m_Vertices.reserve(m_Vertices.size() + count);
    for (int i = 0; i < count; ++i)
    {
        m_Vertices.emplace_back((int)m_Vertices.size());
    }
}

// Linking happens only after both endpoints are known to be valid, so a refused edge uses up no
// number. A repeated pair is not looked for: it gets its own number and two more arcs.
void sUndirectedGraph::add_Edge(int u, int v)
{
    sVertex *vertex_u = get_Vertex(u);
    sVertex *vertex_v = get_Vertex(v);
    if (vertex_u == nullptr || vertex_v == nullptr)
    {
        return;
    }
    m_Edges.emplace_back(m_Edge_cnt++, vertex_u, vertex_v);
    // The arcs must be taken from the edge stored in the list, because their addresses go into the
    // neighbour lists and have to outlast this call.
    sEdge &edge = m_Edges.back();
    vertex_u->m_Neighbors.push_back(&edge.m_arc_uv);
    vertex_v->m_Neighbors.push_back(&edge.m_arc_vu);
}

int sUndirectedGraph::get_VertexCount(void) const { return (int)m_Vertices.size(); }

int sUndirectedGraph::get_EdgeCount(void) const { return m_Edge_cnt; }

// The pointer stays valid until vertices are added or the graph is cleared, assigned or moved
// into.
sVertex *sUndirectedGraph::get_Vertex(int id)
{
    if (id < 0 || id >= (int)m_Vertices.size())
    {
        return nullptr;
    }
    return &m_Vertices[id];
}

const sVertex *sUndirectedGraph::get_Vertex(int id) const
{
    if (id < 0 || id >= (int)m_Vertices.size())
    {
        return nullptr;
    }
    return &m_Vertices[id];
}

bool sUndirectedGraph::is_Adjacent(int u, int v) const
{
    const sVertex *vertex_u = get_Vertex(u);
    const sVertex *vertex_v = get_Vertex(v);
    if (vertex_u == nullptr || vertex_v == nullptr)
    {
        return false;
    }
    // Scan the shorter of the two neighbour lists.
    int count_u = vertex_u->calc_NeighborCount();
    int count_v = vertex_v->calc_NeighborCount();
    // An edge is listed at both endpoints, so an empty list on either side settles the answer.
    // With 5 arcs at u and 2 at v, the 2 are searched for u.
    if (count_v == 0)
    {
        return false;
    }
    if (count_v <= count_u)
    {
        return vertex_v->calc_NeighborOrder(u) >= 0;
    }
    return vertex_u->calc_NeighborOrder(v) >= 0;
}

int sUndirectedGraph::calc_ShortestPath(int u, int v) const
{
    // v is checked here because it indexes the row below. A bad u needs no check: the search then
    // leaves the whole row at -1.
    if (get_Vertex(v) == nullptr)
    {
        return -1;
    }
    std::vector<int> distances;
    calc_SingleSourceShortestPaths(u, distances);
    return distances[v];
}

void sUndirectedGraph::calc_SingleSourceShortestPaths(int source, std::vector<int> &result) const
{
    // A fresh row: stale entries of a reused vector would stop the search early.
    result.assign(m_Vertices.size(), -1);
    if (get_Vertex(source) == nullptr)
    {
        return;
    }
    // Breadth-first: the queue holds vertices in non-decreasing distance, in insertion order
    // among equals.
    std::vector<int> queue;
    queue.reserve(m_Vertices.size());
    result[source] = 0;
    queue.push_back(source);
    // The queue grows while it is being walked, hence the index instead of an iterator. On a path
    // 0-1-2 searched from 0 it becomes 0, 1, 2 with distances 0, 1, 2.
    for (size_t head = 0; head < queue.size(); ++head)
    {
        int x = queue[head];
        int next_distance = result[x] + 1;
        for (const sArc *arc : m_Vertices[x].m_Neighbors)
        {
            int y = arc->m_target->m_id;
            // Since distances leave the queue in non-decreasing order, the first value a vertex
            // gets is already the shortest; it enters the queue once, and the reserved size
            // suffices.
            if (result[y] == -1 || next_distance < result[y])
            {
                result[y] = next_distance;
                queue.push_back(y);
            }
        }
    }
}

void sUndirectedGraph::calc_AllPairsShortestPaths(std::vector<std::vector<int>> &result) const
{
    result.clear();
    result.reserve(m_Vertices.size());
    for (int i = 0; i < (int)m_Vertices.size(); ++i)
    {
        result.emplace_back();
        // The row is filled in place inside result. One search per vertex gives V rows of V
        // entries.
        calc_SingleSourceShortestPaths(i, result.back());
    }
}

void sUndirectedGraph::to_Screen(const std::string &indent) const { to_Stream(sGet_Output(), indent); }

void sUndirectedGraph::to_Screen_vertices(const std::string &indent) const
{
    to_Stream_vertices(sGet_Output(), indent);
}

void sUndirectedGraph::to_Stream(FILE *output, const std::string &indent) const
{
    fprintf(output, "%sUndirected graph: (|V|=%ld |E|=%ld) [\n", indent.c_str(), (long)m_Vertices.size(),
            (long)m_Edges.size());
    for (const sVertex &vertex : m_Vertices)
    {
        vertex.to_Stream(output, indent + sVARNO_INDENT);
    }
    for (const sEdge &edge : m_Edges)
    {
        edge.to_Stream(output, indent + sVARNO_INDENT);
    }
    fprintf(output, "%s]\n", indent.c_str());
}

void sUndirectedGraph::to_Stream_vertices(FILE *output, const std::string &indent) const
{
    fprintf(output, "%sUndirected graph: (|V|=%ld, |E|=%ld) [\n", indent.c_str(), (long)m_Vertices.size(),
            (long)m_Edges.size());
    for (const sVertex &vertex : m_Vertices)
    {
        vertex.to_Stream(output, indent + sVARNO_INDENT);
    }
    fprintf(output, "%s]\n", indent.c_str());
}

int sUndirectedGraph::to_File_multirobot(const std::string &filename, const std::string &indent) const
{
    FILE *output = fopen(filename.c_str(), "w");
    if (output == nullptr)
    {
        return sGRAPH_OPEN_ERROR;
    }
    to_Stream_multirobot(output, indent);
    // The stream is handed over for closing, and a false answer from that step turns the whole
    // write into an error.
    if (!sClose_Written(output))
    {
        return sGRAPH_WRITE_ERROR;
    }
    return sRESULT_SUCCESS;
}

void sUndirectedGraph::to_Stream_multirobot(FILE *output, const std::string &indent) const
{
    fprintf(output, "%sE =\n", indent.c_str());
    for (const sEdge &edge : m_Edges)
    {
        // The second endpoint is written first: an edge added as (3, 5) becomes {5,3} (-1). Only
        // the edge section is written, no vertex lines.
        fprintf(output, "%s{%d,%d} (-1)\n", indent.c_str(), edge.m_arc_uv.m_target->m_id, edge.m_arc_vu.m_target->m_id);
    }
}

int sUndirectedGraph::from_File_multirobot(const std::string &filename)
{
    FILE *input = fopen(filename.c_str(), "r");
    if (input == nullptr)
    {
        return sGRAPH_OPEN_ERROR;
    }
    int result = from_Stream_multirobot(input);
    fclose(input);
    // Negative results pass through unchanged; anything else is reported as sRESULT_SUCCESS. The
    // file is closed before either is returned.
    return result < 0 ? result : sRESULT_SUCCESS;
}

int sUndirectedGraph::from_Stream_multirobot(FILE *input)
{
    clear_Graph();
    if (!sScan_SectionStart(input, 'V'))
    {
        return sRESULT_SUCCESS;
    }
    // The rest of the "V =" line. Vertex lines are only counted; their robots are the
    // arrangement reader's business.
    if (fscanf(input, " = ") == EOF)
    {
        // Input that ends early is not an error: the graph keeps what has been read so far.
        return sRESULT_SUCCESS;
    }
    int c;
    // The first character of a line decides whether it is a vertex line. The one that ends the
    // loop is already consumed, and c is an int so that EOF stays distinct from characters.
    while ((c = fgetc(input)) == '(')
    {
        add_Vertex();
        sScan_SkipLine(input);
    }
    if (c == EOF)
    {
        return sRESULT_SUCCESS;
    }
    // c was the "E" of the edge header (or whatever stands there: then " =" does not match
    // and no edge line follows).
    if (fscanf(input, " = ") == EOF)
    {
        return sRESULT_SUCCESS;
    }
    std::string line;
    while (fgetc(input) == '{')
    {
        sScan_RestOfLine(input, line);
        long long u, v;
        // Parsing stops after the second number, so from "3,7} (-1)" it takes 3 and 7 and ignores
        // the tail. A line without two numbers is skipped.
        if (sscanf(line.c_str(), "%lld,%lld", &u, &v) != 2)
        {
            continue;
        }
        long long vertex_count = get_VertexCount();
        // Compared as long long before the narrowing casts below: 4294967297 is refused here,
        // whereas as a 32-bit int it could pass for vertex 1.
        if (u < 0 || u >= vertex_count || v < 0 || v >= vertex_count)
        {
            clear_Graph();
            return sGRAPH_EDGE_VERTEX_ERROR;
        }
        add_Edge((int)u, (int)v);
    }
    return sRESULT_SUCCESS;
}

} // namespace sVarno
