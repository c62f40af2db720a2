/*
 * The anytime improvement of a whole plan: windows move along it and each is replaced by a
 * shorter plan between its two end arrangements whenever the compressor finds one, round after
 * round, until the deadline. The best plan so far is valid at every moment and is returned.
 *
 *   sImproveStrategy     the late robots (and, on long plans, of every stretch), then the
 *                        windows (default); or the windows alone
 *   sImproveSettings     strategy, first and largest window (steps), worker threads
 *   sImproveReport       rounds, windows, the makespan over time, late-robot attempts and gains
 *   sImprove_Solution    the pass
 *
 * A round cuts the plan into windows of one length, their borders shifted by half a window from
 * one round to the next. A round's windows share no step, so they are asked side by side and
 * spliced in at once: more threads ask what one would, and never end with a worse plan. Two
 * rounds without a replacement double the length, up to the largest window or the whole plan
 * (the optimal search of the stretch); after the largest the lengths start again. The plan is
 * packed (search/parallelize.h) first and after every round that replaced a window, and kept
 * when shorter. The compressor's scope decides how far a window looks in space (local_query.h).
 * Every step keeps the compressor's movement rule (m_local_Settings.m_rule): the packing, the
 * refiner, the late robots and the windows.
 * The pass ends early once the plan is as short as the longest start-goal distance.
 */
#ifndef VARNO_COMPRESSOR_IMPROVE_H
#define VARNO_COMPRESSOR_IMPROVE_H

#include "varno/compressor/compressor.h"
#include "varno/search/deadline.h"

#include <utility>
#include <vector>

namespace sVarno
{

enum sImproveStrategy : int
{
    sIMPROVE_WINDOWS = 0,
    // The late robots (late_robots.h) until they bring nothing, then the windows, and the late
    // robots again after every cycle of lengths that shortened the plan. When neither finds more
    // and a deadline bounds the pass, 64 rounds of the plan refiner (search/refine.h, a new seed
    // each) move the plan to another no worse, and the cycle goes on while it changes anything.
    sIMPROVE_LATE_THEN_WINDOWS = 1
};

struct sImproveSettings
{
    sImproveStrategy m_strategy = sIMPROVE_LATE_THEN_WINDOWS;
    int m_first_Window = 4;
    int m_max_Window = 64;
    int m_N_Threads = 1;
};

struct sImproveReport
{
    int m_rounds = 0;
    // Windows asked and replaced, the window length reached, makespans before and after.
    long long m_windows_Asked = 0;
    long long m_windows_Replaced = 0;
    int m_last_Window = 0;
    int m_initial_Makespan = 0;
    int m_final_Makespan = 0;
    // The late robots' attempts, SAT calls and gains.
    long long m_late_Attempts = 0;
    long long m_late_SAT_Calls = 0;
    long long m_late_Accepted = 0;
    // (seconds since the pass began, makespan of the best plan) after every round and gain.
    std::vector<std::pair<double, int>> m_history;
};

// Worker t asks with its own copy of the compressor and thread id t; deadline, when set,
// replaces the compressor's. 0, sCOMPRESSOR_CONFIGURATION_ERROR (fewer than one thread, a first
// window below two steps or a largest below it, an unknown strategy), sCOMPRESSOR_PLAN_ERROR
// (the input breaks the compressor's rule), sCOMPRESSOR_PTHREAD_CREATE_ERROR,
// or a query's code, which stops the pass. improved_solution is assigned on 0 and on a query's
// code, always with a plan from start to the input's end no longer than the input.
int sImprove_Solution(const sMultirobotSolutionCompressor &compressor, const sRobotArrangement &start_arrangement,
                      const sMultirobotSolution &solution, const sUndirectedGraph &environment,
                      const sImproveSettings &settings, const sDeadline &deadline,
                      sMultirobotSolution &improved_solution, sImproveReport *report = nullptr);

} // namespace sVarno

#endif
