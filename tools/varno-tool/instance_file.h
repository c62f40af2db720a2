/*
 * The instance file of varno-tool: a multirobot file carrying both arrangements, the initial
 * one in bracket column 0 and the goal in column 1, then the "E =" section. Grid instances
 * carry their geometry where the library's readers skip it: a "# grid WxH" line before
 * "V =" and, in every vertex line, the cell index (row * W + column) as the second number.
 *
 *   GridGeometry / ToolInstance     an instance with its optional grid
 *   build_GridGraph                 passable cells -> vertices in row-major order, 4-connected
 *   read_Instance / write_Instance  the file, read once and checked line by line before the
 *                                   library reads the same text; the tool's header line, when
 *                                   present, must match the counts
 *   read_Solution / write_Solution  the "Fine solution" file
 *   check_GoalsReachable            every robot's goal lies in the component of its start
 */
#ifndef VARNO_TOOL_INSTANCE_FILE_H
#define VARNO_TOOL_INSTANCE_FILE_H

#include "varno/core/instance.h"
#include "varno/core/solution.h"

#include <cstdio>
#include <string>
#include <vector>

namespace varno_tool
{

// The largest grid the tool builds or reads (cells), so that a header cannot ask for
// gigabytes.
const long long MAX_GRID_CELLS = 1LL << 24;

struct GridGeometry
{
    bool is_Grid(void) const { return m_width > 0; }

    int m_width = 0;
    int m_height = 0;
    // Cell index of every vertex.
    std::vector<int> m_cells;
};

struct ToolInstance
{
    sVarno::sMultirobotInstance m_instance;
    GridGeometry m_grid;
};

// Vertices are the passable cells in row-major order; each is joined to its right and lower
// passable neighbour. vertex_of_cell receives -1 for a blocked cell.
void build_GridGraph(int width, int height, const std::vector<bool> &passable, sVarno::sUndirectedGraph &graph,
                     GridGeometry &grid, std::vector<int> &vertex_of_cell);

ToolInstance read_Instance(const std::string &path);
// comments: extra lines written before "V =", each prefixed with "# ".
// inputs: the files the command read, which the output may not replace.
void write_Instance(const std::string &path, const ToolInstance &instance, const std::vector<std::string> &comments,
                    const std::vector<std::string> &inputs = {});

sVarno::sMultirobotSolution read_Solution(const std::string &path);
void write_Solution(const std::string &path, const sVarno::sMultirobotSolution &solution,
                    const std::vector<std::string> &inputs = {});

// Throws a ToolError naming the first robot whose goal cannot be reached from its start.
void check_GoalsReachable(const sVarno::sMultirobotInstance &instance);

} // namespace varno_tool

#endif
