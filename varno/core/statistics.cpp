/*
 * Keeps a tree of phases and charges elapsed time and counted events to whichever phase is
 * current. Time is taken as intervals: suspend_Unlocked adds the time since the last start to the
 * current phase and restart_Unlocked begins a new interval, so a switch of phase is always
 * suspend, move the pointer, restart. A phase's seconds therefore exclude those spent in its
 * sub-phases. The Unlocked helpers expect the caller to hold m_statistics_Lock, which the public
 * methods take.
 */
#include "varno/core/statistics.h"
#include "varno/core/output.h"

#include "varno/core/types.h"

#include <memory>

namespace sVarno
{

// ROOT_PHASE_NAME is defined before the global object in this one file, so it is initialised
// first and the global's constructor can copy it.
const std::string sPhaseStatistics::ROOT_PHASE_NAME = "root_phase";
const double sPhaseStatistics::SECONDS_UNDEFINED = 1.0;

sPhaseStatistics s_GlobalPhaseStatistics;

// Sets only the link up to the parent; enter_Phase adds the entry in the parent's map.
sPhaseStatistics::Phase::Phase(const std::string &name, Phase *parent_phase)
    : m_name(name), m_WC_Seconds(0.0), m_CPU_Seconds(0.0), m_total_SAT_Calls(0), m_SAT_Calls(0), m_UNSAT_Calls(0),
      m_INDET_Calls(0), m_move_Executions(0), m_produced_CNF_Variables(0), m_produced_CNF_Clauses(0), m_search_Steps(0),
      m_parent_Phase(parent_phase)
{
}

sPhaseStatistics::sPhaseStatistics()
    : m_current_Phase(nullptr), m_WC_start(0.0), m_WC_finish(0.0), m_CPU_start(0.0), m_CPU_finish(0.0),
      m_root_Phase(nullptr)
{
    // The root is the one phase with a null parent, and that null is what stops leave_Unlocked and
    // enter_Root.
    m_root_Phase = new Phase(ROOT_PHASE_NAME, nullptr);
    m_current_Phase = m_root_Phase;
    restart_Unlocked();
}

sPhaseStatistics::~sPhaseStatistics() { free_Phase(m_root_Phase); }

// The maps hold plain pointers, so the tree must be freed by hand, children before the phase whose
// map lists them.
void sPhaseStatistics::free_Phase(Phase *phase)
{
    for (auto &child : phase->m_sub_Phases)
    {
        free_Phase(child.second);
    }
    delete phase;
}

sPhaseStatistics::Phase *sPhaseStatistics::get_CurrentPhase(void)
{
    std::lock_guard<std::recursive_mutex> guard(m_statistics_Lock);
    return m_current_Phase;
}

void sPhaseStatistics::increment_Counter(Counter counter, int64_t step)
{
    std::lock_guard<std::recursive_mutex> guard(m_statistics_Lock);
    // The counter is a pointer to member, so one method serves every int64_t field of Phase. The
    // step goes to the phase current at this moment, whichever thread calls.
    m_current_Phase->*counter += step;
}

void sPhaseStatistics::enter_Phase(const std::string &phase_name)
{
    std::lock_guard<std::recursive_mutex> guard(m_statistics_Lock);
    // Re-entering the current phase does not nest; the matching leave then moves one level up.
    if (phase_name == m_current_Phase->m_name)
    {
        return;
    }
    // Must come before the pointer changes, or the time so far would be charged to the phase being
    // entered.
    suspend_Unlocked();
    // The search covers only children of the current phase. Entering a name again under the same
    // parent resumes its totals, while the same name under another parent is a separate phase.
    auto child = m_current_Phase->m_sub_Phases.find(phase_name);
    if (child != m_current_Phase->m_sub_Phases.end())
    {
        m_current_Phase = child->second;
    }
    else
    {
        // Held by a smart pointer until the map owns it, so a failed insertion leaks nothing.
        std::unique_ptr<Phase> phase(new Phase(phase_name, m_current_Phase));
        m_current_Phase->m_sub_Phases[phase_name] = phase.get();
        m_current_Phase = phase.release();
    }
    restart_Unlocked();
}

void sPhaseStatistics::leave_Unlocked(void)
{
    suspend_Unlocked();
    // Leaving the root stays at the root, so a surplus leave_Phase does no harm to the tree.
    if (m_current_Phase->m_parent_Phase != nullptr)
    {
        m_current_Phase = m_current_Phase->m_parent_Phase;
    }
    restart_Unlocked();
}

void sPhaseStatistics::leave_Phase(void)
{
    std::lock_guard<std::recursive_mutex> guard(m_statistics_Lock);
    leave_Unlocked();
}

void sPhaseStatistics::enter_Root(void)
{
    std::lock_guard<std::recursive_mutex> guard(m_statistics_Lock);
    // Each pass closes one level. The first charges the running interval to the current phase; the
    // phases above it get only the tiny intervals between passes.
    while (m_current_Phase->m_parent_Phase != nullptr)
    {
        leave_Unlocked();
    }
}

// Does not move the start times, so each call needs a restart before the next one. Started at 10,
// a suspend at 13 adds 3 seconds; another at 15 without a restart would add 5 more, counting the
// first 3 twice.
void sPhaseStatistics::suspend_Unlocked(void)
{
    m_WC_finish = get_WC_Seconds();
    m_CPU_finish = get_CPU_Seconds();
    m_current_Phase->m_WC_Seconds += m_WC_finish - m_WC_start;
    m_current_Phase->m_CPU_Seconds += m_CPU_finish - m_CPU_start;
}

void sPhaseStatistics::restart_Unlocked(void)
{
    m_WC_start = get_WC_Seconds();
    m_CPU_start = get_CPU_Seconds();
}

void sPhaseStatistics::suspend_CurrentPhase(void)
{
    std::lock_guard<std::recursive_mutex> guard(m_statistics_Lock);
    suspend_Unlocked();
}

void sPhaseStatistics::restart_CurrentPhase(void)
{
    std::lock_guard<std::recursive_mutex> guard(m_statistics_Lock);
    restart_Unlocked();
}

// The library's two clocks; their failure value is SECONDS_UNDEFINED.
double sPhaseStatistics::get_WC_Seconds(void) { return sGet_WC_Seconds(); }

double sPhaseStatistics::get_CPU_Seconds(void) { return sGet_CPU_Seconds(); }

void sPhaseStatistics::to_Screen(const std::string &indent) { to_Stream(sGet_Output(), indent); }

void sPhaseStatistics::to_Stream(FILE *output, const std::string &indent)
{
    std::lock_guard<std::recursive_mutex> guard(m_statistics_Lock);
    // Brings the current phase's totals up to date before they are printed. The restart at the end
    // opens a fresh interval, so the time spent printing is charged to no phase.
    suspend_Unlocked();
    fprintf(output, "%sPhase statistics (current phase = '%s') [\n", indent.c_str(), m_current_Phase->m_name.c_str());
    to_Stream_subphases(output, *m_root_Phase, indent + sVARNO_INDENT);
    fprintf(output, "%s]\n", indent.c_str());
    restart_Unlocked();
}

void sPhaseStatistics::to_Screen_subphases(const Phase &phase, const std::string &indent)
{
    to_Stream_subphases(sGet_Output(), phase, indent);
}

void sPhaseStatistics::to_Stream_subphases(FILE *output, const Phase &phase, const std::string &indent)
{
    // The lock is taken again here while to_Stream, or an outer level of this recursion, already
    // holds it, so the mutex must stay recursive. On a direct call the current phase shows its
    // time only up to the last suspend.
    std::lock_guard<std::recursive_mutex> guard(m_statistics_Lock);
    const char *in = indent.c_str();
    const char *I = sVARNO_INDENT.c_str();

    fprintf(output, "%s%sPhase (name = '%s') [\n", in, I, phase.m_name.c_str());
    fprintf(output, "%s%s%sTotal SAT solver calls         = %ld\n", in, I, I, (long)phase.m_total_SAT_Calls);
    fprintf(output, "%s%s%sSatisfiable SAT solver calls   = %ld\n", in, I, I, (long)phase.m_SAT_Calls);
    fprintf(output, "%s%s%sUnsatisfiable SAT solver calls = %ld\n", in, I, I, (long)phase.m_UNSAT_Calls);
    fprintf(output, "%s%s%sIndeterminate SAT solver calls = %ld\n", in, I, I, (long)phase.m_INDET_Calls);
    fprintf(output, "%s%s%sMove executions                = %ld\n", in, I, I, (long)phase.m_move_Executions);
    fprintf(output, "%s%s%sProduced CNF variables         = %ld\n", in, I, I, (long)phase.m_produced_CNF_Variables);
    fprintf(output, "%s%s%sProduced CNF clauses           = %ld\n", in, I, I, (long)phase.m_produced_CNF_Clauses);
    fprintf(output, "%s%s%sSearch steps                   = %ld\n", in, I, I, (long)phase.m_search_Steps);
    fprintf(output, "%s%s%sWall clock TIME (seconds)      = %.3f\n", in, I, I, phase.m_WC_Seconds);
    fprintf(output, "%s%s%sCPU/machine TIME (seconds)     = %.3f\n", in, I, I, phase.m_CPU_Seconds);
    fprintf(output, "%s%s]\n", in, I);

    if (!phase.m_sub_Phases.empty())
    {
        fprintf(output, "%s%sSub-phases {\n", in, I);
        // The map is ordered by key, so sub-phases print in name order, not in the order they were
        // entered.
        for (const auto &child : phase.m_sub_Phases)
        {
            to_Stream_subphases(output, *child.second, indent + sVARNO_INDENT);
        }
        fprintf(output, "%s%s}\n", in, I);
    }
}

} // namespace sVarno
