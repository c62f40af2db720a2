#include "tools/varno-tool/plan_formats.h"

#include "tools/varno-tool/figures.h"
#include "tools/varno-tool/tool_files.h"
#include "tools/varno-tool/tool_io.h"

#include "varno/io/plan_formats.h"

using namespace sVarno;

namespace varno_tool
{

const Choice<PlanFormat> PLAN_FORMATS[2] = {{"visualizer", PlanFormat::VISUALIZER}, {"moves", PlanFormat::MOVES}};

int run_Export(const ExportOptions &options)
{
    Stopwatch clock;
    sGridInstance instance = read_Instance(options.m_instance);
    sMultirobotSolution solution = read_Solution(options.m_solution);
    require_Plan(instance.m_instance, solution, "solution " + quoted(options.m_solution), options.m_rule);
    std::string error;
    require_Io(check_GridInstance(instance, &error), error);
    const PlanFormat format = choose(PLAN_FORMATS, options.m_format, "--format");
    // About "(x,y)," per robot and time point, or one letter.
    require_Io(check_ExportSize(instance, solution, format == PlanFormat::VISUALIZER ? 10 : 1, &error), error);
    OutputFile file(options.m_output, {options.m_instance, options.m_solution});
    require_Io(format == PlanFormat::VISUALIZER ? write_VisualizerPlan(file.stream(), instance, solution,
                                                                       options.m_map_file, options.m_solver, &error)
                                                : write_MovePlan(file.stream(), instance, solution, &error),
               error);
    file.commit();
    progress("export: %s format, wrote %s", options.m_format.c_str(), quoted(options.m_output).c_str());
    report_Figures("export", instance.m_instance, solution, clock.seconds(), "", options.m_rule);
    return EXIT_DONE;
}

int run_ImportPlan(const ImportPlanOptions &options)
{
    Stopwatch clock;
    if (options.m_serialize && options.m_rule == sMoveRule::standard)
        throw ToolError("import-plan: --serialize splits steps for the strict rule; the standard rule keeps them");
    sGridInstance instance = read_Instance(options.m_instance);
    sTimeline timeline;
    std::string error;
    require_Io(choose(PLAN_FORMATS, options.m_format, "--format") == PlanFormat::VISUALIZER
                   ? read_VisualizerPlan(options.m_plan, instance, timeline, &error)
                   : read_MovePlan(options.m_plan, instance, timeline, &error),
               error);
    sMultirobotSolution solution;
    require_Io(solution_Of(instance, timeline, options.m_serialize, solution, &error, options.m_rule), error);
    sPlanCheck check = check_Plan(instance.m_instance, solution, options.m_rule);
    if (!check.m_valid)
        throw ToolError("plan file " + quoted(options.m_plan) + " is not a plan of the instance: " + check.to_String(),
                        EXIT_INVALID_PLAN);
    write_Solution(options.m_output, solution, {options.m_instance, options.m_plan});
    progress("import-plan: %zu time points, %d steps, wrote %s", timeline.m_vertices.size(), solution.get_StepCount(),
             quoted(options.m_output).c_str());
    report_Figures("import-plan", instance.m_instance, solution, clock.seconds(), "", options.m_rule);
    return EXIT_DONE;
}

} // namespace varno_tool
