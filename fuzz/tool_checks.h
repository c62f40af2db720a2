/*
 * Checks shared by the fuzz targets of the grid instance readers (varno/io): what an instance
 * they hand back must be for the library to work on it.
 *
 *   check_Instance(instance)   consistent graph without loops or repeated edges, two
 *                              arrangements of its vertices with the same robots 1 … k each
 *                              placed once, a grid geometry that gives each vertex its own cell
 *   same_Instance(a, b)        the same graph (as edge sets), arrangements and geometry
 */
#ifndef VARNO_FUZZ_TOOL_CHECKS_H
#define VARNO_FUZZ_TOOL_CHECKS_H

#include "fuzz/fuzz_support.h"
#include "varno/io/instance_file.h"

#include <algorithm>
#include <set>
#include <utility>

namespace fuzz
{

using namespace sVarno;

inline void check_Arrangement(const sRobotArrangement &arrangement, int vertices, int robots)
{
    FUZZ_CHECK(arrangement.get_VertexCount() == vertices);
    FUZZ_CHECK(arrangement.get_RobotCount() == robots);
    for (int r = 1; r <= robots; ++r)
    {
        int v = arrangement.get_RobotLocation(r);
        FUZZ_CHECK(v >= 0 && v < vertices && arrangement.get_VertexOccupancy(v) == r);
    }
    int occupied = 0;
    for (int v = 0; v < vertices; ++v)
    {
        int r = arrangement.get_VertexOccupancy(v);
        FUZZ_CHECK(r >= 0 && r <= robots);
        occupied += r > 0;
    }
    FUZZ_CHECK(occupied == robots);
}

inline void check_Instance(const sGridInstance &tool_instance)
{
    const sMultirobotInstance &instance = tool_instance.m_instance;
    const sUndirectedGraph &graph = instance.m_environment;
    int vertices = graph.get_VertexCount();
    FUZZ_CHECK(vertices >= 1);
    FUZZ_CHECK(graph.get_EdgeCount() == (int)graph.m_Edges.size());
    std::set<std::pair<int, int>> edges;
    for (const sEdge &edge : graph.m_Edges)
    {
        int u = edge.m_arc_vu.m_target->m_id, v = edge.m_arc_uv.m_target->m_id;
        FUZZ_CHECK(u >= 0 && u < vertices && v >= 0 && v < vertices && u != v);
        FUZZ_CHECK(&graph.m_Vertices[u] == edge.m_arc_vu.m_target && &graph.m_Vertices[v] == edge.m_arc_uv.m_target);
        FUZZ_CHECK(edges.insert(std::make_pair(std::min(u, v), std::max(u, v))).second);
        FUZZ_CHECK(graph.is_Adjacent(u, v) && graph.is_Adjacent(v, u));
    }
    int robots = instance.m_initial_arrangement.get_RobotCount();
    check_Arrangement(instance.m_initial_arrangement, vertices, robots);
    check_Arrangement(instance.m_goal_arrangement, vertices, robots);

    const sGridGeometry &grid = tool_instance.m_grid;
    if (grid.is_Grid())
    {
        FUZZ_CHECK(grid.m_height >= 1 && (long long)grid.m_width * grid.m_height <= MAX_GRID_CELLS);
        FUZZ_CHECK((int)grid.m_cells.size() == vertices);
        std::set<int> cells;
        for (int cell : grid.m_cells)
            FUZZ_CHECK(cell >= 0 && cell < grid.m_width * grid.m_height && cells.insert(cell).second);
    }
    else
    {
        FUZZ_CHECK(grid.m_cells.empty());
    }
}

inline bool same_Instance(const sGridInstance &a, const sGridInstance &b)
{
    const sUndirectedGraph &ga = a.m_instance.m_environment, &gb = b.m_instance.m_environment;
    if (ga.get_VertexCount() != gb.get_VertexCount() || ga.get_EdgeCount() != gb.get_EdgeCount())
        return false;
    std::set<std::pair<int, int>> ea, eb;
    for (const sEdge &edge : ga.m_Edges)
        ea.insert(std::minmax(edge.m_arc_vu.m_target->m_id, edge.m_arc_uv.m_target->m_id));
    for (const sEdge &edge : gb.m_Edges)
        eb.insert(std::minmax(edge.m_arc_vu.m_target->m_id, edge.m_arc_uv.m_target->m_id));
    return ea == eb
        && a.m_instance.m_initial_arrangement.m_robot_Locs == b.m_instance.m_initial_arrangement.m_robot_Locs
        && a.m_instance.m_goal_arrangement.m_robot_Locs == b.m_instance.m_goal_arrangement.m_robot_Locs
        && a.m_grid.m_width == b.m_grid.m_width && a.m_grid.m_height == b.m_grid.m_height
        && a.m_grid.m_cells == b.m_grid.m_cells;
}

} // namespace fuzz

#endif
