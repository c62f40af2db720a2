/*
 * The figures and summaries that several subcommands print after their work.
 *
 *   describe_Instance(instance)       "V vertices, E edges, R robots"
 *   print_Analysis(instance, plan[, distances])
 *                                     the library's analysis of the plan (distances: the
 *                                     figures' own, so that both search the graph once)
 *   summarize_Phases()                one progress line per phase that did work
 */
#ifndef VARNO_TOOL_REPORT_H
#define VARNO_TOOL_REPORT_H

#include "varno/core/instance.h"
#include "varno/core/pair_distance.h"
#include "varno/core/solution.h"

#include <string>

namespace varno_tool
{

std::string describe_Instance(const sVarno::sMultirobotInstance &instance);
void print_Analysis(const sVarno::sMultirobotInstance &instance, const sVarno::sMultirobotSolution &solution,
                    sVarno::sPairDistance *distances = nullptr);
void summarize_Phases(void);

} // namespace varno_tool

#endif
