/*
 * The search solvers by their command-line names, so that every front end builds them the
 * same way from one table.
 *
 *   sSearchSolverOptions             what a solver may take: heuristic name ("trivial",
 *                                    "placement", "distance"), WHCA* window and window
 *                                    limit, ID depth / IDA* threshold limit (-1 = none), a
 *                                    time limit in seconds (negative = none), an optional
 *                                    stop flag, a cap on stored states (0 = none)
 *   list_SearchSolvers()             the names in table order: whca, hca, astar, idastar,
 *                                    id, push-rotate, ...
 *   list_SearchHeuristics()          trivial, placement, distance
 *   is_SearchSolverHeuristic(name)   the solver reads the heuristic option
 *   create_SearchSolver(name, options, solver, description)
 *                                    0 and a configured solver (it owns its heuristic), or
 *                                    sSEARCH_SOLVER_NAME_ERROR / sSEARCH_OPTION_ERROR and
 *                                    solver left empty; description (optional) receives a
 *                                    readable one-line summary of the configuration
 *
 * The time limit starts when the solver is created: create it right before solving.
 */
#ifndef VARNO_SEARCH_SOLVER_CATALOG_H
#define VARNO_SEARCH_SOLVER_CATALOG_H

#include "varno/search/deadline.h"
#include "varno/search/solver.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace sVarno
{

struct sSearchSolverOptions
{
    std::string m_heuristic = "distance";
    int m_window = 16;
    int m_window_Limit = 1000;
    int m_limit = -1;
    double m_time_Limit = -1.0;
    const std::atomic<bool> *m_stop_Flag = nullptr;
    sStateLimit m_state_Limit = 0;
};

std::vector<std::string> list_SearchSolvers(void);
std::vector<std::string> list_SearchHeuristics(void);
bool is_SearchSolverHeuristic(const std::string &name);

int create_SearchSolver(const std::string &name, const sSearchSolverOptions &options,
                        std::unique_ptr<sMultirobotSolver> &solver, std::string *description = nullptr);

} // namespace sVarno

#endif
