/*
 * Words an instance's size, a plan's analysis and the time spent per phase for the user. The phase
 * summary first refreshes the global statistics, then walks their tree recursively from the root
 * and sends each line through progress, while the analysis is left to the library's analyzer.
 */
#include "tools/varno-tool/report.h"

#include "tools/varno-tool/tool_io.h"

#include "varno/core/analyzer.h"
#include "varno/core/statistics.h"

#include <cstdio>

using namespace sVarno;

namespace varno_tool
{

namespace
{

// One summary line per phase that did work, children after their parent.
void summarize_Phase(const sPhaseStatistics::Phase &phase, const std::string &path)
{
    // The phase passed in gets no line of its own, only its descendants do, so the root is never
    // printed. An empty path marks that top level and keeps a leading slash out of the names.
    for (const auto &child : phase.m_sub_Phases)
    {
        const sPhaseStatistics::Phase &p = *child.second;
        std::string name = path.empty() ? p.m_name : path + "/" + p.m_name;
        char times[64];
        snprintf(times, sizeof(times), "%.3f s wall, %.3f s CPU", p.m_WC_Seconds, p.m_CPU_Seconds);
        std::string line = "phase " + name + ": " + times;
        // Each group of counters is added only when its count is above zero, so a phase without
        // SAT calls shows just its times.
        if (p.m_total_SAT_Calls > 0)
            line += ", " + std::to_string(p.m_total_SAT_Calls) + " SAT calls (" + std::to_string(p.m_SAT_Calls)
                + " sat, " + std::to_string(p.m_UNSAT_Calls) + " unsat, " + std::to_string(p.m_INDET_Calls)
                + " indeterminate)";
        if (p.m_produced_CNF_Clauses > 0)
            line += ", " + std::to_string(p.m_produced_CNF_Variables) + " CNF variables, "
                + std::to_string(p.m_produced_CNF_Clauses) + " CNF clauses";
        if (p.m_search_Steps > 0)
            line += ", " + std::to_string(p.m_search_Steps) + " search steps";
        if (p.m_move_Executions > 0)
            line += ", " + std::to_string(p.m_move_Executions) + " move executions";
        progress("%s", line.c_str());
        // The full name becomes the path one level down: phase "b" under "a" is reported as "a/b".
        summarize_Phase(p, name);
    }
}

} // namespace

std::string describe_Instance(const sMultirobotInstance &instance)
{
    return std::to_string(instance.m_environment.get_VertexCount()) + " vertices, "
        + std::to_string(instance.m_environment.get_EdgeCount()) + " edges, "
        + std::to_string(instance.m_initial_arrangement.get_RobotCount()) + " robots";
}

void print_Analysis(const sMultirobotInstance &instance, const sMultirobotSolution &solution, sPairDistance *distances)
{
    sMultirobotSolutionAnalyzer analyzer;
    // A null pointer selects the overload that takes no distance table; otherwise the caller's
    // table is handed on and stays the caller's.
    if (distances != nullptr)
        analyzer.analyze_Solution(solution, instance.m_initial_arrangement, instance.m_environment, *distances);
    else
        analyzer.analyze_Solution(solution, instance.m_initial_arrangement, instance.m_environment);
    analyzer.to_Screen("");
    // Redirected standard output is buffered, so the analysis is pushed out here before anything
    // printed later.
    fflush(stdout);
}

void summarize_Phases(void)
{
    // Brings the current phase's times up to now.
    s_GlobalPhaseStatistics.suspend_CurrentPhase();
    // Must follow the suspension, so that the current phase goes on being timed after the summary.
    s_GlobalPhaseStatistics.restart_CurrentPhase();
    summarize_Phase(*s_GlobalPhaseStatistics.m_root_Phase, "");
}

} // namespace varno_tool
