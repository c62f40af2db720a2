/*
 * Plans of grid instances in the two text forms the MAPF community exchanges, so that a plan
 * of varno can be animated by the common visualiser and a plan of another planner can be
 * verified and compressed here (the results tracker's record, varno/io/tracker_record.h, holds
 * the second). x is the column, y the row, (0,0) the top-left cell.
 *
 *   visualizer   "key=value" header lines (agents, map_file, solver, solved, soc, soc_lb,
 *                makespan, makespan_lb, sum_of_loss, sum_of_loss_lb, comp_time, seed, starts,
 *                goals), then "solution=" and one line "t:(x,y),(x,y),…," per time point
 *                t = 0 … makespan, one cell per agent; the reader takes any other key=value
 *                line before "solution=" and files without the later keys. sum_of_loss adds,
 *                over the agents, the time after which the agent never leaves its goal again
 *                (for the plans written, which end on the goals, the sum of costs);
 *                sum_of_loss_lb is the sum of shortest distances; comp_time is milliseconds
 *   moves        one line per agent over u d l r w (u: y - 1, d: y + 1, l: x - 1, r: x + 1,
 *                w: wait), up to the agent's last move (a robot that never moves: "")
 *
 *   write_VisualizerPlan / write_MovePlan / move_Strings     a plan into either form
 *   read_VisualizerPlan / read_MovePlan / timeline_Of_Moves  either form back to a timeline
 *   solution_Of                                              a timeline into steps
 *   check_GridInstance / check_GridPlan / check_ExportSize   what the writers require
 */
#ifndef VARNO_IO_PLAN_FORMATS_H
#define VARNO_IO_PLAN_FORMATS_H

#include "varno/core/rule.h"
#include "varno/core/solution.h"
#include "varno/io/instance_file.h"

#include <cstdio>
#include <string>
#include <vector>

namespace sVarno
{

// m_vertices[t][r - 1]: the vertex of robot r at time point t.
struct sTimeline
{
    std::vector<std::vector<int>> m_vertices;
};

// What the visualizer header says beyond the plan's own figures.
struct sVisualizerHeader
{
    // map_file= and solver= as given (empty: left out).
    std::string m_map_file;
    std::string m_solver;
    // The milliseconds the plan took (0: not known) and the planner's seed.
    long long m_comp_time_ms = 0;
    long long m_seed = 0;
    // The rule the plan keeps.
    sMoveRule m_rule = sMoveRule::strict;
};

// The solution must be a plan of the instance under the header's rule; sIO_ARGUMENT_ERROR for a
// header value that is not one line.
int write_VisualizerPlan(FILE *output, const sGridInstance &instance, const sMultirobotSolution &solution,
                         const sVisualizerHeader &header, std::string *error);
// The header of a strict plan with only map_file and solver.
int write_VisualizerPlan(FILE *output, const sGridInstance &instance, const sMultirobotSolution &solution,
                         const std::string &map_file, const std::string &solver, std::string *error);
int write_MovePlan(FILE *output, const sGridInstance &instance, const sMultirobotSolution &solution, std::string *error,
                   sMoveRule rule = sMoveRule::strict);
// The u/d/l/r/w line of every robot, as written.
std::vector<std::string> move_Strings(const sGridInstance &instance, const sMultirobotSolution &solution);
// Move strings (one per robot) back to a timeline; what names the text in messages.
int timeline_Of_Moves(const sGridInstance &instance, const std::vector<std::string> &lines, const std::string &what,
                      sTimeline &timeline, std::string *error);
// 0 for a grid instance and a plan of it under the rule, else sIO_CONTENT_ERROR.
int check_GridPlan(const sGridInstance &instance, const sMultirobotSolution &solution, sMoveRule rule,
                   std::string *error);
// sIO_CONTENT_ERROR unless the instance has a grid.
int check_GridInstance(const sGridInstance &instance, std::string *error);
// sIO_SIZE_ERROR for a text above 512 MB.
int check_ExportSize(const sGridInstance &instance, const sMultirobotSolution &solution, int bytes_per_cell,
                     std::string *error);

// Back to a timeline, the message naming the line; at most 2^27 robot positions.
int read_VisualizerPlan(const std::string &path, const sGridInstance &instance, sTimeline &timeline,
                        std::string *error);
int read_MovePlan(const std::string &path, const sGridInstance &instance, sTimeline &timeline, std::string *error);

// A step where a robot enters a cell another leaves in the same step (following) is refused
// with its number unless serialize, which splits it into sub-steps, the heads of the chains
// first (search/serialize.h); swaps, rotations, two robots on one cell and jumps are always
// refused. Under the standard rule the steps stay as they are (following and rotations are
// legal there); the caller's plan check names a swap or a shared cell.
int solution_Of(const sGridInstance &instance, const sTimeline &timeline, bool serialize, sMultirobotSolution &solution,
                std::string *error, sMoveRule rule = sMoveRule::strict);

} // namespace sVarno

#endif
