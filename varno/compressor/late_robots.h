/*
 * Shortening a plan at its end: the robots that arrive last, with robots around them, are
 * replanned by one SAT query to arrive a step earlier against everyone else's fixed paths.
 *
 *   sLateSettings                    first and largest window (steps before the new end),
 *                                    blockers joined at most, late robots at most, worker
 *                                    threads, whether region attempts follow the way attempts
 *   sLateReport                      attempts, SAT calls, attempts the size guard refused,
 *                                    plans accepted
 *   sShorten_LateRobots(compressor, start, graph, settings, deadline, plan, report, on_gain)
 *                                    plan (valid under the compressor's rule) is replaced, again and
 *                                    again, by a checked plan a step shorter or more, until no
 *                                    attempt gains, the plan is at the longest start-goal
 *                                    distance or the deadline passes; on_gain (may be empty)
 *                                    hears each new makespan
 *   sShorten_LateStretches(compressor, start, graph, settings, offset, deadline, plan, report)
 *                                    a plan longer than the largest window is cut into
 *                                    stretches of that length (the first ends at offset when
 *                                    it is below it) and each, a plan between the arrangements
 *                                    at its borders, is shortened as above, side by side on the
 *                                    threads, one each; the stretches join into plan when
 *                                    shorter and checked; same results and report
 *
 * An attempt for end T - 1 frees the late robots (still moving after T - 1) and some others from
 * the window's first step on and asks them to stand on their goals at T - 1: a neighbourhood
 * replanned against fixed paths, as in Li et al., "Anytime Multi-Agent Path Finding via Large
 * Neighborhood Search" (IJCAI 2021), but solved by SAT. Way attempts (windows doubling, 8, 32,
 * then more blockers) add the robots on each chosen one's path of fewest blocked cells; region
 * attempts then add everyone next to the late robots' corridors (and next to those chosen),
 * keeping the late ones to their corridors and the others within a vertex or two of their old
 * paths. Unit propagation screens a formula; a model is spliced in, robots settle on their
 * goals, refiner rounds (search/refine.h) take out its detours, and the checked plan is kept
 * when shorter. On several threads the first success in schedule order wins, as on one.
 * Under the standard rule a cell is open when no fixed robot stands on it at t, and swaps (with
 * a fixed robot or between chosen robots) are forbidden instead of the strict clauses.
 *
 * Bounds: the deadline (the compressor's when none is given) and the per-call CPU limit stop a
 * SAT call; a formula over the compressor's CNF byte limit (about seven bytes a literal) is not
 * asked. Results: 0, sCOMPRESSOR_CONFIGURATION_ERROR (fewer than one thread, a first window
 * below one step or a largest below it, negative blockers, no late robots allowed),
 * sCOMPRESSOR_PTHREAD_CREATE_ERROR, sCOMPRESSOR_MEMORY_ERROR; plan stays valid on each.
 */
#ifndef VARNO_COMPRESSOR_LATE_ROBOTS_H
#define VARNO_COMPRESSOR_LATE_ROBOTS_H

#include "varno/compressor/compressor.h"
#include "varno/core/arrangement.h"
#include "varno/core/graph.h"
#include "varno/core/solution.h"
#include "varno/search/deadline.h"

#include <functional>

namespace sVarno
{

struct sLateSettings
{
    int m_first_Window = 8;   // steps, doubled up to the largest
    int m_max_Window = 128;   // steps
    int m_max_Blockers = 256; // robots joined to the late ones at most
    int m_max_Late = 256;     // more late robots than this: no attempt
    int m_N_Threads = 1;
    bool m_regions = true; // region attempts after the way attempts
};

struct sLateReport
{
    long long m_attempts = 0;
    long long m_sat_Calls = 0;
    long long m_refused = 0; // formulas over the size guard
    long long m_accepted = 0;
};

// plan (valid under the compressor's rule) is replaced again and again by a checked plan at least a step shorter,
// until a schedule brings nothing or the deadline (the compressor's when none is given) passes;
// on_gain (may be empty) hears each new makespan. A formula over the compressor's CNF byte
// limit (about seven bytes a literal) is not asked. 0, sCOMPRESSOR_CONFIGURATION_ERROR (fewer
// than one thread, a first window below one step or a largest below it, negative blockers, no
// late robots allowed), sCOMPRESSOR_PTHREAD_CREATE_ERROR or sCOMPRESSOR_MEMORY_ERROR; plan
// stays valid on each.
int sShorten_LateRobots(const sMultirobotSolutionCompressor &compressor, const sRobotArrangement &start_arrangement,
                        const sUndirectedGraph &environment, const sLateSettings &settings, const sDeadline &deadline,
                        sMultirobotSolution &plan, sLateReport *report = nullptr,
                        const std::function<void(int)> &on_gain = std::function<void(int)>());

int sShorten_LateStretches(const sMultirobotSolutionCompressor &compressor, const sRobotArrangement &start_arrangement,
                           const sUndirectedGraph &environment, const sLateSettings &settings, int offset,
                           const sDeadline &deadline, sMultirobotSolution &plan, sLateReport *report = nullptr);

} // namespace sVarno

#endif
