/*
 * An instance file read whole as varno-tool reads it (graph, initial arrangement in column 0,
 * goal in column 1, optional grid geometry), and the same bytes read as its solution file.
 *
 * Promises checked: the reader either refuses the file with a ToolError or hands back an
 * instance the library can work on: a consistent graph without loops or repeated edges, two
 * arrangements of the graph's vertices with the same robots 1 … k each placed once, and a grid
 * geometry that gives every vertex its own cell of the grid; the instance is written and read
 * back unchanged. A solution the tool accepts as a plan of the instance replays move by move
 * under verify_Move and ends on the goal.
 */
#include "fuzz/fuzz_support.h"
#include "tools/varno-tool/instance_file.h"
#include "tools/varno-tool/plan_check.h"
#include "tools/varno-tool/tool_io.h"
#include "varno/core/types.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <utility>

using namespace sVarno;
using namespace varno_tool;

namespace
{

std::string g_Written; // where the round trip writes, in memory when /dev/shm is there

void check_Arrangement(const sRobotArrangement &arrangement, int vertices, int robots)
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

void check_Instance(const ToolInstance &tool_instance)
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

    const GridGeometry &grid = tool_instance.m_grid;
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

bool same_Instance(const ToolInstance &a, const ToolInstance &b)
{
    const sUndirectedGraph &ga = a.m_instance.m_environment, &gb = b.m_instance.m_environment;
    if (ga.get_VertexCount() != gb.get_VertexCount() || ga.get_EdgeCount() != gb.get_EdgeCount())
        return false;
    std::set<std::pair<int, int>> ea, eb;
    for (const sEdge &edge : ga.m_Edges)
        ea.insert(std::minmax(edge.m_arc_vu.m_target->m_id, edge.m_arc_uv.m_target->m_id));
    for (const sEdge &edge : gb.m_Edges)
        eb.insert(std::minmax(edge.m_arc_vu.m_target->m_id, edge.m_arc_uv.m_target->m_id));
    return ea == eb && a.m_instance.m_initial_arrangement.m_robot_Locs == b.m_instance.m_initial_arrangement.m_robot_Locs
           && a.m_instance.m_goal_arrangement.m_robot_Locs == b.m_instance.m_goal_arrangement.m_robot_Locs
           && a.m_grid.m_width == b.m_grid.m_width && a.m_grid.m_height == b.m_grid.m_height
           && a.m_grid.m_cells == b.m_grid.m_cells;
}

// As in the solution target: a huge step number only costs time (every lower step exists).
bool has_LargeStep(const uint8_t *data, size_t size)
{
    for (size_t i = 0; i < size; ++i)
    {
        if (data[i] != '(')
            continue;
        size_t j = i + 1;
        while (j < size && (isspace(data[j]) || data[j] == '+' || data[j] == '-'))
            ++j;
        while (j < size && data[j] == '0')
            ++j;
        long value = 0;
        for (; j < size && isdigit(data[j]); ++j)
            if ((value = value * 10 + (data[j] - '0')) > 65535)
                return true;
    }
    return false;
}

void check_Solution(const std::string &path, const ToolInstance &tool_instance)
{
    sMultirobotSolution solution;
    try
    {
        solution = read_Solution(path);
    }
    catch (const ToolError &)
    {
        return;
    }
    const sMultirobotInstance &instance = tool_instance.m_instance;
    if (!check_Plan(instance, solution).m_valid)
        return;
    sRobotArrangement arrangement(instance.m_initial_arrangement);
    for (const sMultirobotSolution::Step &step : solution.m_Steps)
        for (const sMultirobotSolution::Move &move : step.m_Moves)
        {
            FUZZ_CHECK(arrangement.get_RobotLocation(move.m_robot_id) == move.m_src_vrtx_id);
            FUZZ_CHECK(arrangement.verify_Move(move.m_robot_id, move.m_dest_vrtx_id, instance.m_environment));
            arrangement.move_Robot(move.m_robot_id, move.m_dest_vrtx_id);
        }
    FUZZ_CHECK(arrangement.m_robot_Locs == instance.m_goal_arrangement.m_robot_Locs);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (freopen("/dev/null", "w", stdout) == nullptr)
        abort();
    std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    g_Written = base + "/varno-instance-fuzz-" + std::to_string(getpid()) + ".txt";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (has_LargeStep(data, size))
        return -1;
    static fuzz::MemoryFile file("instance.txt");
    file.write(data, size);

    ToolInstance instance;
    try
    {
        instance = read_Instance(file.path());
    }
    catch (const ToolError &)
    {
        return 0;
    }
    check_Instance(instance);

    write_Instance(g_Written, instance, {"fuzz\nround trip"});
    ToolInstance reread = read_Instance(g_Written);
    unlink(g_Written.c_str());
    FUZZ_CHECK(same_Instance(instance, reread));

    check_Solution(file.path(), instance);
    return 0;
}
