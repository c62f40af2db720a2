/*
 * export and import-plan: plans of grid instances in the visualizer and move forms of
 * varno/io/plan_formats.h and the tracker record of varno/io/tracker_record.h; export refuses
 * a text above 512 MB. The tracker record is JSON for an output named "….json", CSV else; its
 * map and scenario names come from --map-file and --scen-file, or from the instance file when
 * import made it.
 *
 *   PLAN_FORMATS                   the names of --format
 *   run_Export / run_ImportPlan    the subcommands
 */
#ifndef VARNO_TOOL_PLAN_FORMATS_H
#define VARNO_TOOL_PLAN_FORMATS_H

#include "tools/varno-tool/choices.h"
#include "tools/varno-tool/tool_files.h"

#include <string>

namespace varno_tool
{

struct ExportOptions
{
    std::string m_instance, m_solution, m_output;
    std::string m_format = "visualizer";
    std::string m_map_file, m_scen_file;
    std::string m_solver = "varno";
    long long m_comp_time_ms = 0, m_seed = 0;
    sVarno::sMoveRule m_rule = sVarno::sMoveRule::strict;
};

struct ImportPlanOptions
{
    std::string m_instance, m_plan, m_output;
    std::string m_format = "visualizer";
    bool m_serialize = false;
    sVarno::sMoveRule m_rule = sVarno::sMoveRule::strict;
};

enum class PlanFormat
{
    VISUALIZER,
    MOVES,
    TRACKER
};

extern const Choice<PlanFormat> PLAN_FORMATS[3];

int run_Export(const ExportOptions &options);
int run_ImportPlan(const ImportPlanOptions &options);

} // namespace varno_tool

#endif
