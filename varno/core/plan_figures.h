/*
 * The figures a benchmark study compares plans by, with the lower bounds any plan of the
 * instance must meet.
 *
 *   sPlanFigures                    makespan, makespan_lb, soc, soc_lb, moves
 *   calc_PlanFigures(instance, solution, figures)
 *                                   0, or sINSTANCE_FIGURES_ERROR when some robot's goal
 *                                   cannot be reached from its start (no bound exists);
 *                                   figures are left as they were then
 *   calc_PlanBounds(instance, makespan_lb, soc_lb)
 *                                   the bounds alone, same result codes
 *   … (…, distances)                the same with the caller's sPairDistance of the instance's
 *                                   graph, so that the analysis of the plan shares its landmarks
 *
 * makespan is the number of steps; soc (sum of costs) adds, over the robots, the number of the
 * step after which the robot never moves again (0 for a robot that never moves). The bounds
 * are the largest and the sum of the robots' shortest start-to-goal distances. Steps count by
 * position, so an empty step inside a plan still costs every robot that moves after it.
 */
#ifndef VARNO_CORE_PLAN_FIGURES_H
#define VARNO_CORE_PLAN_FIGURES_H

#include "varno/core/pair_distance.h"

namespace sVarno
{

class sMultirobotInstance;
class sMultirobotSolution;

struct sPlanFigures
{
    int m_makespan = 0;
    int m_makespan_lb = 0;
    long long m_soc = 0;
    long long m_soc_lb = 0;
    int m_moves = 0;
};

int calc_PlanBounds(const sMultirobotInstance &instance, int &makespan_lb, long long &soc_lb);
int calc_PlanBounds(const sMultirobotInstance &instance, int &makespan_lb, long long &soc_lb, sPairDistance &distances);
int calc_PlanFigures(const sMultirobotInstance &instance, const sMultirobotSolution &solution, sPlanFigures &figures);
int calc_PlanFigures(const sMultirobotInstance &instance, const sMultirobotSolution &solution, sPlanFigures &figures,
                     sPairDistance &distances);

} // namespace sVarno

#endif
