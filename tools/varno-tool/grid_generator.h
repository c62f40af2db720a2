/*
 * Random grid instances: obstacles scattered over a W x H grid, then starts and goals drawn
 * from the largest connected region of free cells, all starts distinct and all goals
 * distinct. The draws use only the raw output of std::mt19937, so a seed gives the same
 * instance with every standard library.
 *
 *   generate_Grid(width, height, obstacle_percent, robots, seed)
 */
#ifndef VARNO_TOOL_GRID_GENERATOR_H
#define VARNO_TOOL_GRID_GENERATOR_H

#include "tools/varno-tool/instance_file.h"

#include <cstdint>

namespace varno_tool
{

ToolInstance generate_Grid(int width, int height, double obstacle_percent, int robots, uint32_t seed);

} // namespace varno_tool

#endif
