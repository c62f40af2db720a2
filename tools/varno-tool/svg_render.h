/*
 * An SVG animation of a plan: robots as coloured discs moving step by step, their goals as
 * squares (grid) or rings (other graphs) of the same colour, and a bar above the map with a
 * play / pause button, the step counter and a step slider (space and the arrow keys do the
 * same). Grid instances are drawn on their cells; any other graph gets a circular layout with
 * its edges.
 *
 * One <g id="robot-R"> per robot, inside <g id="robots"> whose transform maps plan coordinates
 * (a grid cell's column and row) to pixels, carries the robot's only animation: an
 * animateTransform through the time points where its motion changes, so waits and straight runs
 * cost nothing; a robot that never moves has none. A static viewer shows the start; a viewer
 * without scripts plays the loop, without the controls.
 *
 *   render_Svg(output, instance, solution)   the solution must be a plan of the instance
 */
#ifndef VARNO_TOOL_SVG_RENDER_H
#define VARNO_TOOL_SVG_RENDER_H

#include "tools/varno-tool/tool_files.h"

#include <cstdio>

namespace varno_tool
{

void render_Svg(FILE *output, const sGridInstance &instance, const sVarno::sMultirobotSolution &solution);

} // namespace varno_tool

#endif
