/*
 * The instance file of varno-tool: a multirobot file carrying both arrangements, the initial
 * one in bracket column 0 and the goal in column 1, then the "E =" section. Grid instances
 * carry their geometry where the library's multirobot readers skip it: a "# grid WxH" line
 * before "V =" and, in every vertex line, the cell index (row * W + column) as the second
 * number. The writer's first line "# varno-tool instance: V vertices, E edges, R robots" is
 * checked against what follows, so that a file cut off reads as damaged, not as another
 * instance.
 *
 *   sGridGeometry / sGridInstance                  an instance with its optional grid
 *   build_GridGraph                                passable cells -> vertices, 4-connected
 *   read_InstanceFile / write_Instance / write_InstanceFile
 *   check_GoalsReachable                           every goal in its robot's component
 */
#ifndef VARNO_IO_INSTANCE_FILE_H
#define VARNO_IO_INSTANCE_FILE_H

#include "varno/core/instance.h"

#include <cstdio>
#include <string>
#include <vector>

namespace sVarno
{

// The largest grid read or built (cells), so that a header cannot ask for gigabytes.
const long long MAX_GRID_CELLS = 1LL << 24;
// The largest instance file read or written, and what loading one takes per byte of it (the
// measurement is in bench/README.md). A file whose load would exceed sMemory_Budget() is
// refused too.
const long sINSTANCE_MAX_BYTES = 256L << 20;
const double sINSTANCE_LOAD_FACTOR = 16.0;

struct sGridGeometry
{
    bool is_Grid(void) const { return m_width > 0; }

    int m_width = 0;
    int m_height = 0;
    // Cell index of every vertex.
    std::vector<int> m_cells;
};

struct sGridInstance
{
    sMultirobotInstance m_instance;
    sGridGeometry m_grid;
};

// Vertices are the passable cells in row-major order; each is joined to its right and lower
// passable neighbour. vertex_of_cell receives -1 for a blocked cell.
void build_GridGraph(int width, int height, const std::vector<bool> &passable, sUndirectedGraph &graph,
                     sGridGeometry &grid, std::vector<int> &vertex_of_cell);

// Read once and checked line by line before the multirobot readers read the same text;
// sIO_SIZE_ERROR, before reading, for a file above sINSTANCE_MAX_BYTES or one whose load would
// not fit sMemory_Budget().
int read_InstanceFile(const std::string &path, sGridInstance &instance, std::string *error);
// comments: lines before "V =", each written as "# …" on one line.
void write_Instance(FILE *output, const sGridInstance &instance, const std::vector<std::string> &comments);
// Through an sOutputFile; sIO_SIZE_ERROR, the target unchanged, for a text above
// sINSTANCE_MAX_BYTES.
int write_InstanceFile(const std::string &path, const sGridInstance &instance, const std::vector<std::string> &comments,
                       const std::vector<std::string> &inputs, std::string *error);

// sIO_CONTENT_ERROR naming the first robot whose goal lies outside the component of its start.
int check_GoalsReachable(const sMultirobotInstance &instance, std::string *error);

} // namespace sVarno

#endif
