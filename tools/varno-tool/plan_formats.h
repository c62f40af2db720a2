/*
 * Plans of grid instances in the two text forms the MAPF community exchanges, so that a plan
 * of varno can be animated by the common visualiser and a plan of another planner can be
 * verified and compressed here. x is the column, y the row, (0,0) the top-left cell.
 *
 *   visualizer   "key=value" header lines (agents, map_file, solver, solved, soc, soc_lb,
 *                makespan, makespan_lb, starts, goals), then "solution=" and one line
 *                "t:(x,y),(x,y),…," per time point t = 0 … makespan, one cell per agent
 *   moves        one line per agent over u d l r w (u: y - 1, d: y + 1, l: x - 1, r: x + 1,
 *                w: wait), up to the agent's last move (a robot that never moves: "")
 *
 *   Timeline                       the vertex of every robot at every time point
 *   write_VisualizerPlan / write_MovePlan     the two forms (the plan must be a plan of the
 *                                  instance); export refuses a text above 512 MB
 *   read_VisualizerPlan / read_MovePlan       back to a timeline; ToolError naming the line;
 *                                  at most 2^27 robot positions
 *   solution_Of(instance, timeline, serialize)
 *       the steps of the timeline; a step where a robot enters a cell that another leaves in
 *       the same step (following) is refused with its number unless serialize, which splits
 *       it into sub-steps, the heads of the chains first (the library's serializer); swaps,
 *       rotations, two robots on one cell and jumps are always refused
 *   run_Export / run_ImportPlan    the subcommands
 */
#ifndef VARNO_TOOL_PLAN_FORMATS_H
#define VARNO_TOOL_PLAN_FORMATS_H

#include "tools/varno-tool/choices.h"
#include "tools/varno-tool/instance_file.h"

#include <cstdio>
#include <string>
#include <vector>

namespace varno_tool
{

// m_vertices[t][r - 1]: the vertex of robot r at time point t.
struct Timeline
{
    std::vector<std::vector<int>> m_vertices;
};

// map_file and solver go into the header as given (empty: left out).
void write_VisualizerPlan(FILE *output, const ToolInstance &instance, const sVarno::sMultirobotSolution &solution,
                          const std::string &map_file, const std::string &solver);
void write_MovePlan(FILE *output, const ToolInstance &instance, const sVarno::sMultirobotSolution &solution);

Timeline read_VisualizerPlan(const std::string &path, const ToolInstance &instance);
Timeline read_MovePlan(const std::string &path, const ToolInstance &instance);

sVarno::sMultirobotSolution solution_Of(const ToolInstance &instance, const Timeline &timeline, bool serialize);

struct ExportOptions
{
    std::string m_instance, m_solution, m_output;
    std::string m_format = "visualizer";
    std::string m_map_file;
    std::string m_solver = "varno";
};

struct ImportPlanOptions
{
    std::string m_instance, m_plan, m_output;
    std::string m_format = "visualizer";
    bool m_serialize = false;
};

enum class PlanFormat
{
    VISUALIZER,
    MOVES
};

extern const Choice<PlanFormat> PLAN_FORMATS[2];

int run_Export(const ExportOptions &options);
int run_ImportPlan(const ImportPlanOptions &options);

} // namespace varno_tool

#endif
