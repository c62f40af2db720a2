/*
 * The MovingAI benchmark formats.
 *
 *   map:       "type ...", "height H", "width W", "map", then H rows of W cells;
 *              '.', 'G' and 'S' are passable, every other cell is blocked; 4-connected
 *   scenario:  "version ..." then one agent a line: bucket, map, width, height,
 *              start x, start y, goal x, goal y, optimal length (tab separated)
 *
 *   import_MovingAI(map, scenario, agents, first)   agents -1 = every entry from first on
 */
#ifndef VARNO_TOOL_MOVINGAI_H
#define VARNO_TOOL_MOVINGAI_H

#include "tools/varno-tool/instance_file.h"

#include <string>

namespace varno_tool
{

ToolInstance import_MovingAI(const std::string &map_path, const std::string &scenario_path, int agents, int first);

} // namespace varno_tool

#endif
