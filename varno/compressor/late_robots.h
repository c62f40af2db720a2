/*
 * Shortening a plan at its end: the robots that arrive last (with the robots in their way) are
 * replanned together by one SAT query to arrive a step earlier, every other robot keeping its
 * path as a space-time obstacle. Fixed windows that every robot must fit cannot shrink where
 * some robot walks a shortest path across the whole window; here only the chosen robots have
 * to fit, and everyone with slack keeps it.
 *
 *   sLateSettings                    the first and the largest window (steps before the new
 *                                    end), blockers joined at most, late robots at most, worker
 *                                    threads
 *   sLateReport                      attempts, SAT calls, attempts the size guard refused,
 *                                    plans accepted
 *   sShorten_LateRobots(compressor, start, graph, settings, deadline, plan, report, on_gain)
 *                                    plan (valid under the strict rule) is replaced, again and
 *                                    again, by a checked plan a step shorter or more, until an
 *                                    attempt schedule brings nothing or the deadline passes;
 *                                    on_gain (may be empty) hears each new makespan
 *
 * One attempt for the end T - 1 of a plan of makespan T: the late robots are those still moving
 * after T - 1; blockers are the fixed robots met by a chosen robot's path of fewest blocked
 * cells through the window (a time-layered search within its distances from start and to
 * goal), taken robot after robot, the blockers' own ways included, until the limit. The chosen
 * robots keep their plan up to the window's first step t0 and must stand on their goals at
 * T - 1. A cell (t, v) is open to a chosen robot when no fixed robot stands on v at t - 1, t or
 * t + 1 (under the strict rule a robot enters only a vertex empty at the step start, and nobody
 * may enter one it is leaving); cells neither reachable from the robot's start nor leading to
 * its goal through open cells are left out, so the formula covers only the corridor. Variables
 * x(r, t, v) for the remaining cells; clauses: the start and the goal, a move or a wait from
 * every cell, at most one cell a robot and layer (a sequential counter), at most one robot a
 * cell, and the strict rule between chosen robots (r enters v at t + 1 only if no other stood
 * there at t). A formula that unit propagation already refutes is not handed to the solver.
 * The model is decoded into paths, the whole plan is rebuilt and checked, and kept only when
 * it is shorter.
 *
 * The schedule of an end doubles the window from the first to the largest (or the whole plan
 * when that is shorter), each first with up to 8 blockers and then up to 32, the last window
 * also with 64, 128, ... up to all allowed; an attempt that finds no more blockers than the one
 * before it is skipped, and the first attempt in that order to succeed is taken. With several
 * threads consecutive attempts run side by side and the first in schedule order that succeeds
 * is still the one taken, so more threads reach the same plan sooner.
 *
 * Bounds: the deadline (the compressor's when none is given) and the compressor's per-call CPU
 * limit stop a SAT call; a formula over the compressor's CNF byte limit (about seven bytes a
 * literal) is not asked. Results: 0, sCOMPRESSOR_CONFIGURATION_ERROR (fewer than one thread, a
 * first window below one step or a largest below it, negative blockers, no late robots
 * allowed), sCOMPRESSOR_PTHREAD_CREATE_ERROR, sCOMPRESSOR_MEMORY_ERROR; plan stays valid on
 * each.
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
    int m_first_Window = 8;
    int m_max_Window = 128;
    int m_max_Blockers = 256;
    int m_max_Late = 256;
    int m_N_Threads = 1;
    bool m_regions = true;
};

struct sLateReport
{
    long long m_attempts = 0;
    long long m_sat_Calls = 0;
    long long m_refused = 0;
    long long m_accepted = 0;
};

int sShorten_LateRobots(const sMultirobotSolutionCompressor &compressor, const sRobotArrangement &start_arrangement,
                        const sUndirectedGraph &environment, const sLateSettings &settings, const sDeadline &deadline,
                        sMultirobotSolution &plan, sLateReport *report = nullptr,
                        const std::function<void(int)> &on_gain = std::function<void(int)>());

} // namespace sVarno

#endif
