/*
 * Converts plans between the tool's own solution files and three exchange formats, in both
 * directions. Export loads the instance and the solution, checks the plan under the chosen move
 * rule, checks the size of the coming text, and opens the output after that. Import goes the other
 * way: each reader fills the same timeline, which becomes a solution that is checked as a plan
 * before it is written. Both commands look up the format in one table and pass library codes with
 * their error text to require_Io.
 */
#include "tools/varno-tool/plan_formats.h"

#include "tools/varno-tool/figures.h"
#include "tools/varno-tool/tool_files.h"
#include "tools/varno-tool/tool_io.h"

#include "varno/io/plan_formats.h"
#include "varno/io/tracker_record.h"

using namespace sVarno;

namespace varno_tool
{

// The header's extern declaration repeats the bound 3, so a new format changes both. It also needs
// a branch in write_Plan, which falls through to the visualizer, and in run_ImportPlan, which
// falls through to the tracker.
const Choice<PlanFormat> PLAN_FORMATS[3] = {
    {"visualizer", PlanFormat::VISUALIZER}, {"moves", PlanFormat::MOVES}, {"tracker", PlanFormat::TRACKER}};

namespace
{

bool ends_With(const std::string &text, const std::string &end)
{
    // The size test comes first because the subtraction is unsigned and would wrap for a short
    // text, making compare throw. For "a.json" and ".json" the comparison starts at 6 - 5 = 1.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The names of the record: the options first, then what import wrote into the instance.
sTrackerNames tracker_Names(const ExportOptions &options)
{
    std::string map = options.m_map_file, scenario = options.m_scen_file, imported_map, imported_scenario;
    if ((map.empty() || scenario.empty()) && imported_Sources(options.m_instance, imported_map, imported_scenario))
    {
        // Each name is filled on its own, so a given --map-file stays while the scenario comes
        // from the instance.
        map = map.empty() ? imported_map : map;
        scenario = scenario.empty() ? imported_scenario : scenario;
    }
    if (map.empty() || scenario.empty())
        throw ToolError("export: the tracker record names the map and the scenario; give --map-file and --scen-file "
                        "(the instance was not made by import)");
    sTrackerNames names;
    std::string error;
    // The qualifier picks the library function over this one of the same name.
    int code = sVarno::tracker_Names(map, scenario, names, &error);
    require_Io(code, "export: " + error);
    return names;
}

int write_Plan(FILE *output, PlanFormat format, const ExportOptions &options, const sTrackerNames &names,
               const sGridInstance &instance, const sMultirobotSolution &solution, std::string *error)
{
    if (format == PlanFormat::MOVES)
        return write_MovePlan(output, instance, solution, error, options.m_rule);
    // The test is case-sensitive: an output named "plan.JSON" gets CSV.
    if (format == PlanFormat::TRACKER)
        return write_TrackerRecord(output, instance, solution, names, ends_With(options.m_output, ".json"),
                                   options.m_rule, error);
    // The time and seed in the header are what the options say, 0 by default; nothing is measured
    // here.
    sVisualizerHeader header;
    header.m_map_file = options.m_map_file;
    header.m_solver = options.m_solver;
    header.m_comp_time_ms = options.m_comp_time_ms;
    header.m_seed = options.m_seed;
    header.m_rule = options.m_rule;
    return write_VisualizerPlan(output, instance, solution, header, error);
}

} // namespace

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
    sTrackerNames names;
    // Resolved before the output is opened, so a missing name ends the export without touching
    // that path. For the other formats the names stay empty and unread.
    if (format == PlanFormat::TRACKER)
        names = tracker_Names(options);
    OutputFile file(options.m_output, {options.m_instance, options.m_solution});
    require_Io(write_Plan(file.stream(), format, options, names, instance, solution, &error), error);
    // Reached after a successful write; an exception from the steps above skips it.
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
    const PlanFormat format = choose(PLAN_FORMATS, options.m_format, "--format");
    // The three readers differ in syntax alone; from here on the code does not depend on the
    // format.
    require_Io(format == PlanFormat::VISUALIZER  ? read_VisualizerPlan(options.m_plan, instance, timeline, &error)
                   : format == PlanFormat::MOVES ? read_MovePlan(options.m_plan, instance, timeline, &error)
                                                 : read_TrackerRecord(options.m_plan, instance, timeline, &error),
               error);
    sMultirobotSolution solution;
    require_Io(solution_Of(instance, timeline, options.m_serialize, solution, &error, options.m_rule), error);
    // A file can be well formed and still describe colliding or incomplete moves, so the converted
    // solution is checked as a plan. A failure has its own exit code and leaves the output
    // unwritten.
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
