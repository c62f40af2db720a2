/*
 * The MovingAI benchmark formats.
 *
 *   map:       "type ...", "height H", "width W", "map", then H rows of W cells;
 *              '.', 'G' and 'S' are passable, every other cell is blocked; 4-connected
 *   scenario:  "version ..." then one agent a line: bucket, map, width, height,
 *              start x, start y, goal x, goal y, optimal length (tab separated)
 *
 *   import_MovingAI(map, scenario, agents, first, instance, error)
 *       the grid instance of agents entries from first on (agents -1: every entry from first
 *       on); refused when a goal cannot be reached from its start
 */
#ifndef VARNO_IO_MOVINGAI_H
#define VARNO_IO_MOVINGAI_H

#include "varno/io/instance_file.h"

#include <string>

namespace sVarno
{

int import_MovingAI(const std::string &map_path, const std::string &scenario_path, int agents, int first,
                    sGridInstance &instance, std::string *error);

} // namespace sVarno

#endif
