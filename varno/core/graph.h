/*
 * The environment of every relocation problem: a simple undirected graph whose vertices are
 * numbered 0 … n-1 and whose edges are numbered in insertion order.
 *
 *   sVertex              number + neighbour list (arcs that leave it, in edge-insertion order)
 *   sArc                 one direction of an edge: the edge and the vertex it leads to
 *   sEdge                number + the two arcs u->v (m_arc_uv) and v->u (m_arc_vu)
 *   sUndirectedGraph
 *     add_Vertex / add_Vertices / add_Edge           building (all vertices before the first edge)
 *     get_VertexCount / get_EdgeCount / get_Vertex   queries
 *     is_Adjacent, calc_ShortestPath, calc_SingleSourceShortestPaths,
 *     calc_AllPairsShortestPaths                     unit-weight distances, -1 = unreachable
 *     to_Screen / to_Stream [_vertices]              readable dump
 *     to/from_{File,Stream}_multirobot               the "E =" section of the multirobot format
 *
 * Arcs point into the edge list (a std::list: its elements never move) and at vertices inside
 * the vertex vector. The vector must not grow once an edge exists, so add_Vertex and
 * add_Vertices do nothing on a graph that already has edges. add_Edge ignores an endpoint
 * that is not a vertex of the graph.
 */
#ifndef VARNO_CORE_GRAPH_H
#define VARNO_CORE_GRAPH_H

#include <cstdio>
#include <list>
#include <string>
#include <vector>

namespace sVarno
{

class sEdge;
class sVertex;

/*----------------------------------------------------------------------------*/

class sArc
{
public:
    sArc();
    sArc(sEdge *edge, sVertex *target);

    virtual void to_Screen(const std::string &indent = "") const;
    virtual void to_Stream(FILE *output, const std::string &indent = "") const;

public:
    sEdge *m_edge;
    sVertex *m_target;
};

/*----------------------------------------------------------------------------*/

class sVertex
{
public:
    typedef std::list<sArc *> Neighbors_list;

public:
    sVertex();
    explicit sVertex(int id);
    // Only the number is copied: adjacency belongs to the graph that added the edges.
    sVertex(const sVertex &vertex);
    sVertex &operator=(const sVertex &vertex);

    int calc_NeighborCount(void) const;
    // Position of the first arc leading to neighbor_id, -1 if there is none.
    int calc_NeighborOrder(int neighbor_id) const;
    // Number of the target of the arc at the given position, -1 if the position is not
    // below the neighbour count.
    int calc_NeighborID(int order) const;

    virtual void to_Screen(const std::string &indent = "") const;
    virtual void to_Stream(FILE *output, const std::string &indent = "") const;

public:
    int m_id;
    Neighbors_list m_Neighbors;
};

/*----------------------------------------------------------------------------*/

class sEdge
{
public:
    sEdge(int id, sVertex *u, sVertex *v);
    // Both arcs of a copy belong to the copy itself, never to the source edge.
    sEdge(const sEdge &edge);
    sEdge &operator=(const sEdge &edge);

    virtual void to_Screen(const std::string &indent = "") const;
    virtual void to_Stream(FILE *output, const std::string &indent = "") const;

public:
    int m_id;
    sArc m_arc_uv; // first endpoint -> second endpoint: its target is the second endpoint
    sArc m_arc_vu; // second endpoint -> first endpoint: its target is the first endpoint
};

/*----------------------------------------------------------------------------*/

class sUndirectedGraph
{
public:
    typedef std::vector<sVertex> Vertices_vector;
    typedef std::list<sEdge> Edges_list;

public:
    sUndirectedGraph();
    // Copying rebuilds the target: the same vertices, then the same edges in list order,
    // renumbered 0, 1, 2, …
    sUndirectedGraph(const sUndirectedGraph &graph);
    sUndirectedGraph &operator=(const sUndirectedGraph &graph);
    // Moving takes the vertices and edges over where they are (no arc changes); the source is
    // left empty.
    sUndirectedGraph(sUndirectedGraph &&graph) noexcept;
    sUndirectedGraph &operator=(sUndirectedGraph &&graph) noexcept;

    // Do nothing on a graph that already has edges (arcs would dangle).
    void add_Vertex(void);
    void add_Vertices(int count);
    // Edge number get_EdgeCount() from u to v; ignored unless both are vertices of the graph.
    void add_Edge(int u, int v);

    int get_VertexCount(void) const;
    int get_EdgeCount(void) const;
    // Null for a number that is not a vertex of the graph.
    sVertex *get_Vertex(int id);
    const sVertex *get_Vertex(int id) const;

    bool is_Adjacent(int u, int v) const;
    // Number of edges on a shortest path from u to v, -1 if v cannot be reached.
    int calc_ShortestPath(int u, int v) const;
    // result[v] = distance from source to v, -1 if unreachable; result has one entry per vertex.
    void calc_SingleSourceShortestPaths(int source, std::vector<int> &result) const;
    // result[u][v] = distance from u to v, -1 if unreachable.
    void calc_AllPairsShortestPaths(std::vector<std::vector<int>> &result) const;

    virtual void to_Screen(const std::string &indent = "") const;
    virtual void to_Screen_vertices(const std::string &indent = "") const;
    virtual void to_Stream(FILE *output, const std::string &indent = "") const;
    virtual void to_Stream_vertices(FILE *output, const std::string &indent = "") const;

    // sGRAPH_OPEN_ERROR when the file cannot be opened.
    virtual int to_File_multirobot(const std::string &filename, const std::string &indent = "") const;
    virtual void to_Stream_multirobot(FILE *output, const std::string &indent = "") const;
    // sGRAPH_OPEN_ERROR when the file cannot be opened; sGRAPH_EDGE_VERTEX_ERROR (graph left
    // empty) when an edge line names a vertex not below the vertex count.
    virtual int from_File_multirobot(const std::string &filename);
    virtual int from_Stream_multirobot(FILE *input);

private:
    void clear_Graph(void);

public:
    int m_Edge_cnt;
    Vertices_vector m_Vertices;
    Edges_list m_Edges;
};

} // namespace sVarno

#endif
