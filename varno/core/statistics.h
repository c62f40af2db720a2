/*
 * Per-phase statistics: a tree of named phases, each with eight event counters and the
 * wall-clock and CPU time spent while it was current. One global object serves the process.
 *
 *   s_GlobalPhaseStatistics.enter_Phase("compression");   // child of the current phase
 *   s_GlobalPhaseStatistics.increment_Counter(&sPhaseStatistics::Phase::m_move_Executions);
 *   s_GlobalPhaseStatistics.leave_Phase();
 *   s_GlobalPhaseStatistics.to_Screen();                   // the whole tree
 *
 * Every operation, counter increments included, holds m_statistics_Lock, so worker threads
 * may count into the current phase while they run.
 */
#ifndef VARNO_CORE_STATISTICS_H
#define VARNO_CORE_STATISTICS_H

#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

namespace sVarno
{

class sPhaseStatistics
{
public:
    static const std::string ROOT_PHASE_NAME;
    static const double SECONDS_UNDEFINED;

    struct Phase
    {
        Phase(const std::string &name, Phase *parent_phase);

        std::string m_name;
        double m_WC_Seconds;
        double m_CPU_Seconds;

        int64_t m_total_SAT_Calls;
        int64_t m_SAT_Calls;
        int64_t m_UNSAT_Calls;
        int64_t m_INDET_Calls;
        int64_t m_move_Executions;
        int64_t m_produced_CNF_Variables;
        int64_t m_produced_CNF_Clauses;
        int64_t m_search_Steps;

        Phase *m_parent_Phase;
        std::map<std::string, Phase *> m_sub_Phases;
    };

    typedef int64_t Phase::*Counter;

public:
    sPhaseStatistics();
    virtual ~sPhaseStatistics();

    sPhaseStatistics(const sPhaseStatistics &) = delete;
    sPhaseStatistics &operator=(const sPhaseStatistics &) = delete;

    // The pointer stays valid for the object's life; prefer increment_Counter from threads.
    Phase *get_CurrentPhase(void);
    // Adds step to the given counter of the current phase, atomically with respect to every
    // other operation.
    void increment_Counter(Counter counter, int64_t step = 1);

    void enter_Phase(const std::string &phase_name);
    void leave_Phase(void);
    void enter_Root(void);

    void suspend_CurrentPhase(void);
    void restart_CurrentPhase(void);

    static double get_WC_Seconds(void);
    static double get_CPU_Seconds(void);

    virtual void to_Screen(const std::string &indent = "");
    virtual void to_Stream(FILE *output, const std::string &indent = "");
    virtual void to_Screen_subphases(const Phase &phase, const std::string &indent = "");
    virtual void to_Stream_subphases(FILE *output, const Phase &phase, const std::string &indent = "");

public:
    Phase *m_current_Phase;

    double m_WC_start;
    double m_WC_finish;
    double m_CPU_start;
    double m_CPU_finish;

    Phase *m_root_Phase;

private:
    void suspend_Unlocked(void);
    void restart_Unlocked(void);
    void leave_Unlocked(void);
    static void free_Phase(Phase *phase);

    std::recursive_mutex m_statistics_Lock;
};

extern sPhaseStatistics s_GlobalPhaseStatistics;

} // namespace sVarno

#endif
