/*
 * An SVG animation of a plan: robots as coloured discs moving step by step, their goals as
 * squares (grid) or rings (other graphs) of the same colour, and a step counter. Grid
 * instances are drawn on their cells; any other graph gets a circular layout with its edges.
 * One <g id="robot-R"> per robot carries the robot's only animation, an animateTransform
 * through its position at every time point, so a static viewer shows the start.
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
