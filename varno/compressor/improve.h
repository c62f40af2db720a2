/*
 * The anytime improvement of a whole plan: windows move along it and each is replaced by a
 * shorter plan of the same two end arrangements whenever the compressor finds one, round after
 * round, until the deadline. The best plan so far is valid at every moment, and it is what the
 * pass returns, however it ends.
 *
 *   sImproveSettings                 strategy, first and largest window (steps), worker threads
 *   sImproveStrategy                 sIMPROVE_LATE_THEN_WINDOWS (the default): the robots that
 *                                    arrive last are replanned first (late_robots.h) until that
 *                                    brings nothing, then on a plan longer than their largest
 *                                    window those of every stretch of it, then the windows below
 *                                    run on what they left, and the late robots (and stretches)
 *                                    again after every cycle of window
 *                                    lengths that shortened the plan; when neither finds more
 *                                    and a deadline bounds the pass, 64 rounds of the plan
 *                                    refiner (search/refine.h, a new seed each time) move the
 *                                    plan to another no worse, and the cycle goes on from it
 *                                    while the refiner changes anything;
 *                                    sIMPROVE_WINDOWS: the windows alone
 *   sImproveReport                   rounds, windows asked and replaced, the window reached,
 *                                    the makespans before and after, and the makespan after
 *                                    each round (and each late-robot gain) with the seconds
 *                                    since the start; the late-robot attempts, SAT calls and gains
 *   sImprove_Solution(compressor, start, solution, graph, settings, deadline, improved, report)
 *
 * The pass ends early once the plan is as short as the longest start-goal distance.
 * The plan is packed first, and again after every round that replaced a window: every move as
 * early as the movement rule allows (varno/search/parallelize.h), kept when it is shorter.
 * A round cuts the plan into windows of one length; their borders move by half a window from
 * one round to the next, so a stretch that straddles a border is inside a window of the next
 * round. Windows of one round share no step, so they are asked side by side on the worker
 * threads and all their replacements are spliced in at once: a round on several threads asks
 * exactly what it would ask on one, which is why more threads never end with a worse plan. When
 * two rounds of a length (both border positions) replace nothing, the length doubles, up to
 * the largest window or the whole plan; a whole-plan window is the optimal search of the
 * stretch. At the largest length the pass starts again from the first. How far a window looks
 * in space follows the compressor's scope: the local one asks only the robots that move in it
 * over the vertices they can reach (local_query.h), which keeps queries small as windows grow;
 * the size guard skips a query that would still be too large.
 *
 * Worker thread t asks with its own copy of the compressor (back end, encoding, limits) and
 * thread id t (its own query files); the deadline, when set, replaces the compressor's and
 * stops a running query through the back end. Results: 0, sCOMPRESSOR_CONFIGURATION_ERROR
 * (fewer than one thread, a first window below two steps or a largest below the first, an
 * unknown strategy),
 * sCOMPRESSOR_PLAN_ERROR (the input plan breaks the strict movement rule, core/plan_check.h;
 * a plan of the standard rule is one), sCOMPRESSOR_PTHREAD_CREATE_ERROR (a round's workers
 * could not be started), or a compressor code of a query (the pass stops at it). improved is
 * assigned on 0 and on a query's code, always
 * with a plan that replays from start to the input's final arrangement with no more steps than
 * the input.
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
    long long m_windows_Asked = 0;
    long long m_windows_Replaced = 0;
    int m_last_Window = 0;
    int m_initial_Makespan = 0;
    int m_final_Makespan = 0;
    long long m_late_Attempts = 0;
    long long m_late_SAT_Calls = 0;
    long long m_late_Accepted = 0;
    // (seconds since the pass began, makespan of the best plan) after every round.
    std::vector<std::pair<double, int>> m_history;
};

int sImprove_Solution(const sMultirobotSolutionCompressor &compressor, const sRobotArrangement &start_arrangement,
                      const sMultirobotSolution &solution, const sUndirectedGraph &environment,
                      const sImproveSettings &settings, const sDeadline &deadline,
                      sMultirobotSolution &improved_solution, sImproveReport *report = nullptr);

} // namespace sVarno

#endif
