/*
 * Charts of a result table, as self-contained SVG files: for every map, one chart each of
 *
 *   success-MAP.svg    share of solved runs against agents
 *   makespan-MAP.svg   mean makespan / makespan_lb of the solved runs against agents
 *   runtime-MAP.svg    mean runtime_s of the solved runs against agents, log scale
 *
 * with one series per solver (and compression, where the table has more than "none"), each a
 * <g class="series" data-label="…"> holding a polyline and a circle per point. MAP is the map
 * name without its directory and ".map", characters other than letters, digits, '.', '_' and
 * '-' replaced by '_'.
 *
 *   run_Plot(options)   plot CSV -o DIR
 */
#ifndef VARNO_TOOL_PLOT_H
#define VARNO_TOOL_PLOT_H

#include <string>

namespace varno_tool
{

struct PlotOptions
{
    std::string m_table, m_directory;
};

int run_Plot(const PlotOptions &options);

} // namespace varno_tool

#endif
