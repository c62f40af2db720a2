/*
 * Runs the analyze and verify commands on an instance and a solution file. Both check the figures
 * path first, then read their input, check the plan under the chosen move rule, and only then
 * report figures, so nothing is reported for a plan that fails. Analyze goes on to print an
 * analysis, while verify prints a verdict.
 */
#include "tools/varno-tool/commands.h"

#include "tools/varno-tool/figures.h"
#include "tools/varno-tool/tool_files.h"
#include "tools/varno-tool/report.h"
#include "tools/varno-tool/tool_io.h"

using namespace sVarno;

namespace varno_tool
{

int run_Analyze(const PlanOptions &options)
{
    check_FiguresJson(options.m_json, {options.m_instance, options.m_solution});
    // Started before the files are read, so the reported seconds include reading, plan checking
    // and the distances.
    Stopwatch clock;
    sGridInstance tool_instance = read_Instance(options.m_instance);
    sMultirobotSolution solution = read_Solution(options.m_solution);
    require_Plan(tool_instance.m_instance, solution, "solution " + quoted(options.m_solution), options.m_rule);
    // Owned here and lent as a raw pointer to both reports below, so it must outlive them.
    std::unique_ptr<sPairDistance> distances = plan_Distances(tool_instance.m_instance);
    report_Figures("analyze", tool_instance.m_instance, solution, clock.seconds(), options.m_json, options.m_rule,
                   distances.get());
    print_Analysis(tool_instance.m_instance, solution, distances.get());
    return EXIT_DONE;
}

int run_Verify(const PlanOptions &options)
{
    check_FiguresJson(options.m_json, {options.m_instance, options.m_scen.m_scenario, options.m_solution});
    Stopwatch clock;
    sGridInstance tool_instance = read_Problem(options.m_instance, options.m_scen.m_scenario, options.m_scen.m_agents,
                                               options.m_scen.m_first);
    sMultirobotSolution solution = read_Solution(options.m_solution);
    // Uses check_Plan directly, so that a bad plan can leave with EXIT_INVALID_PLAN as its exit
    // code.
    sPlanCheck check = check_Plan(tool_instance.m_instance, solution, options.m_rule);
    if (!check.m_valid)
        throw ToolError("solution " + quoted(options.m_solution)
                            + " is not a plan of the instance: " + check.to_String(),
                        EXIT_INVALID_PLAN);
    if (options.m_rule == sMoveRule::strict)
        printf("valid: every move is legal and every robot ends on its goal\n");
    else
        printf("valid under the %s rule: every step is legal and every robot ends on its goal\n",
               rule_Name(options.m_rule));
    report_Figures("verify", tool_instance.m_instance, solution, clock.seconds(), options.m_json, options.m_rule);
    return EXIT_DONE;
}

} // namespace varno_tool
