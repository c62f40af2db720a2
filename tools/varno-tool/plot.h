/*
 * Charts of a result table, as self-contained SVG files: for every map, one chart each of
 *
 *   success-MAP.svg    share of runs solved against agents (bars: only where a scenario
 *                      holds several runs, since a share of one run is all or nothing)
 *   makespan-MAP.svg   mean makespan / makespan_lb of the solved runs against agents
 *   soc-MAP.svg        mean soc / soc_lb of the solved runs against agents
 *   runtime-MAP.svg    mean runtime_s of the solved runs against agents, log scale
 *
 * Each point is the mean of its runs; a bar through it spans the lowest to the highest mean of
 * one scenario (the scen column), and a table under the axis gives the runs behind each point
 * (one row when every series has the same counts). Ticks are round: 1, 2 or 5 times a power of
 * ten, decades on the log scale; a map's four charts share the x axis of all its runs. The title names the map (its file name without directory and
 * ".map"), shortened in the middle when it would not fit.
 *
 * One series per solver (with the compression and the rule where the table has more than one),
 * each a <g class="series" data-label="…"> holding a polyline, a circle per point (data-n: its
 * runs) and its legend entry. A solver's colour depends on its name alone, so it is the same in
 * every chart and every run; the compression and the rule set the dash of the line. Columns are
 * found by name, so a table with more columns plots the same.
 *
 * MAP in the file names is the map name with characters other than letters, digits, '.', '_'
 * and '-' replaced by '_'.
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
