/*
 * Shortening a plan at its end: the robots that arrive last, with the robots in their way, are
 * replanned together by one SAT query to arrive a step earlier, every other robot keeping its
 * path as a space-time obstacle. Unlike in a fixed window only the chosen robots have to fit,
 * so a robot with slack keeps it.
 *
 *   sLateSettings          windows, blockers and late robots at most, worker threads
 *   sLateReport            attempts, SAT calls, attempts the size guard refused, plans accepted
 *   sShorten_LateRobots    the pass
 *
 * One attempt at the end T - 1 of a plan of makespan T: the late robots are those still moving
 * after T - 1; blockers are the fixed robots on a chosen robot's path of fewest blocked cells
 * through the window, taken robot after robot until the limit. A cell (t, v) is open to a chosen
 * robot when no fixed robot stands on v at t - 1, t or t + 1. The formula has x(r, t, v) for the
 * open cells reachable from the robot's start and leading to its goal: a move or a wait from
 * every cell, one cell a robot and layer (a sequential counter), one robot a cell, and the strict
 * rule between chosen robots. A formula unit propagation refutes is not asked; a model is
 * rebuilt into a whole plan, checked, and kept only when shorter.
 * Under the standard rule a cell is open when no fixed robot stands on it at t, and swaps (with
 * a fixed robot or between chosen robots) are forbidden instead of the strict clauses.
 *
 * The schedule of an end doubles the window from the first to the largest (or the whole plan),
 * each with up to 8 and then 32 blockers, the last also with 64, 128, ... up to all allowed; an
 * attempt with no more blockers than the one before is skipped. The first attempt in schedule
 * order to succeed is taken, on any number of threads.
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
    // Windows in steps before the new end.
    int m_first_Window = 8;
    int m_max_Window = 128;
    int m_max_Blockers = 256;
    int m_max_Late = 256;
    int m_N_Threads = 1;
};

struct sLateReport
{
    long long m_attempts = 0;
    long long m_sat_Calls = 0;
    long long m_refused = 0;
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

} // namespace sVarno

#endif
