/*
 * The figures of one plan as every subcommand reports them: readable lines on standard
 * output and, with --json FILE, one JSON object whose keys are the result table's column
 * names, so that a script reads either without knowing which subcommand wrote it.
 *
 *   FigureRecord                 what one run reports; -1 (or an empty text) = not known
 *   plan_Figures(instance, plan[, distances])
 *                                the library's figures, a ToolError when no bound exists;
 *                                distances: the caller's, to be shared with the analysis
 *   plan_Distances(instance)     such a search for the figures and the analysis of one plan
 *   print_Figures(record)        "makespan: …", "moves: …", "makespan_lb: …", "soc: …",
 *                                "soc_lb: …", "sat_calls: …" (when known), "rule: standard"
 *                                (under that rule only), "time: … s"
 *   report_Figures(record, instance, plan, seconds, json[, distances])
 *                                the plan's figures into the record, printed, and written to
 *                                json unless it is empty
 *   count_SatCalls()             SAT solver calls of every phase so far
 *   check_FiguresJson(path, files)
 *                                a ToolError when path names one of the command's files (its
 *                                inputs and its -o output, existing or not), before any work
 *   write_FiguresJson(path, r)   the object, written whole or not at all
 *   read_FiguresJson(path)       the object back; a ToolError for a file that is not one
 *
 * Keys: command, solved, status, rule, makespan, makespan_lb, soc, soc_lb, moves, runtime_s, and
 * where known seed, sat_calls, makespan_before, moves_before (compress: the plan it started from).
 */
#ifndef VARNO_TOOL_FIGURES_H
#define VARNO_TOOL_FIGURES_H

#include "varno/core/instance.h"
#include "varno/core/plan_figures.h"
#include "varno/core/rule.h"
#include "varno/core/solution.h"

#include <memory>
#include <string>
#include <vector>

namespace varno_tool
{

struct FigureRecord
{
    std::string m_command;
    bool m_solved = true;
    // "solved", or why not: "no-plan" (proved), "gave-up" (an incomplete solver stopped
    // without a plan), "time-limit", "memory-limit", "error".
    std::string m_status = "solved";
    // The movement rule the plan keeps.
    sVarno::sMoveRule m_rule = sVarno::sMoveRule::strict;
    sVarno::sPlanFigures m_plan;
    double m_runtime_s = 0.0;
    long long m_sat_calls = -1;
    // The solver's seed (solve); -1 = none given to it.
    long long m_seed = -1;
    int m_makespan_before = -1;
    int m_moves_before = -1;
};

sVarno::sPlanFigures plan_Figures(const sVarno::sMultirobotInstance &instance,
                                  const sVarno::sMultirobotSolution &solution,
                                  sVarno::sPairDistance *distances = nullptr);
// Both ask one pair per robot.
std::unique_ptr<sVarno::sPairDistance> plan_Distances(const sVarno::sMultirobotInstance &instance);

void print_Figures(const FigureRecord &record);
void report_Figures(FigureRecord &record, const sVarno::sMultirobotInstance &instance,
                    const sVarno::sMultirobotSolution &solution, double seconds, const std::string &json,
                    sVarno::sPairDistance *distances = nullptr);
// A record of only the command's name and the rule.
void report_Figures(const char *command, const sVarno::sMultirobotInstance &instance,
                    const sVarno::sMultirobotSolution &solution, double seconds, const std::string &json,
                    sVarno::sMoveRule rule = sVarno::sMoveRule::strict, sVarno::sPairDistance *distances = nullptr);
long long count_SatCalls(void);

void check_FiguresJson(const std::string &path, const std::vector<std::string> &files);
void write_FiguresJson(const std::string &path, const FigureRecord &record);
FigureRecord read_FiguresJson(const std::string &path);

} // namespace varno_tool

#endif
