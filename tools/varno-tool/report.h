/*
 * The figures and summaries that several subcommands print after their work.
 *
 *   describe_Instance(instance)       "V vertices, E edges, R robots"
 *   print_Figures(solution, seconds)  makespan, moves and time lines (or of the given counts)
 *   print_Analysis(instance, plan)    the library's analysis of the plan
 *   summarize_Phases()                one progress line per phase that did work
 */
#ifndef VARNO_TOOL_REPORT_H
#define VARNO_TOOL_REPORT_H

#include "varno/core/instance.h"
#include "varno/core/solution.h"

#include <string>

namespace varno_tool
{

std::string describe_Instance(const sVarno::sMultirobotInstance &instance);
void print_Figures(int steps, int moves, double seconds);
void print_Figures(const sVarno::sMultirobotSolution &solution, double seconds);
void print_Analysis(const sVarno::sMultirobotInstance &instance, const sVarno::sMultirobotSolution &solution);
void summarize_Phases(void);

} // namespace varno_tool

#endif
