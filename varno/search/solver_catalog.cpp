/*
 * Turns a solver name and an option set into a configured solver, using a static table whose rows
 * pair a name with a build function. Creation looks up the row, checks the options, makes the
 * heuristic, runs the build function, then hands over ownership of the heuristic and sets the
 * deadline and state cap. The caller still has to call setup_Instance before solving. The listing
 * functions read the same static tables, which nothing changes at run time.
 */
#include "varno/search/solver_catalog.h"

#include "varno/core/types.h"
#include "varno/search/astar.h"
#include "varno/search/cooperative.h"
#include "varno/search/lacam.h"
#include "varno/search/push_rotate.h"

#include <cmath>

namespace sVarno
{

namespace
{

struct CatalogRow
{
    const char *m_name;
    // Decides ownership too: when true the finished solver keeps the heuristic, when false
    // create_SearchSolver destroys it on return.
    bool m_heuristic;
    // Builds the solver with the heuristic (null when m_heuristic is false); 0 or a code.
    int (*m_build)(const sSearchSolverOptions &options, sAstarHeuristic *heuristic, sMultirobotSolver *&solver,
                   std::string &description);
};

int build_WHCAstar(const sSearchSolverOptions &options, sAstarHeuristic *heuristic, sMultirobotSolver *&solver,
                   std::string &description)
{
    // Tested before the allocation, so the error return leaves solver null and nothing to free.
    if (options.m_window < 1 || options.m_window_Limit < 1)
    {
        return sSEARCH_OPTION_ERROR;
    }
    sMultirobotSolver_WHCAstar *whca = new sMultirobotSolver_WHCAstar();
    whca->setup_Solver(heuristic, options.m_window, options.m_window_Limit);
    solver = whca;
    description = "WHCA* (window " + std::to_string(options.m_window) + ", at most "
        + std::to_string(options.m_window_Limit) + " windows)";
    return sRESULT_SUCCESS;
}

int build_HCAstar(const sSearchSolverOptions &, sAstarHeuristic *heuristic, sMultirobotSolver *&solver,
                  std::string &description)
{
    sMultirobotSolver_HCAstar *hca = new sMultirobotSolver_HCAstar();
    hca->setup_Solver(heuristic);
    solver = hca;
    description = "HCA*";
    return sRESULT_SUCCESS;
}

int build_Astar(const sSearchSolverOptions &, sAstarHeuristic *heuristic, sMultirobotSolver *&solver,
                std::string &description)
{
    sMultirobotSolver_Astar *astar = new sMultirobotSolver_Astar();
    astar->setup_Solver(heuristic);
    solver = astar;
    description = "A*";
    return sRESULT_SUCCESS;
}

int build_IDAstar(const sSearchSolverOptions &options, sAstarHeuristic *heuristic, sMultirobotSolver *&solver,
                  std::string &description)
{
    sMultirobotSolver_IDAstar *idastar = new sMultirobotSolver_IDAstar();
    // m_limit is shared: here it bounds depth plus heuristic, in build_ID it bounds the depth
    // alone.
    idastar->setup_Solver(options.m_limit, heuristic);
    solver = idastar;
    description = "IDA* (threshold limit " + std::to_string(options.m_limit) + ")";
    return sRESULT_SUCCESS;
}

int build_ID(const sSearchSolverOptions &options, sAstarHeuristic *, sMultirobotSolver *&solver,
             std::string &description)
{
    sMultirobotSolver_ID *id = new sMultirobotSolver_ID();
    id->setup_Solver(options.m_limit);
    solver = id;
    description = "ID (depth limit " + std::to_string(options.m_limit) + ")";
    return sRESULT_SUCCESS;
}

int build_PushRotate(const sSearchSolverOptions &, sAstarHeuristic *, sMultirobotSolver *&solver,
                     std::string &description)
{
    solver = new sMultirobotSolver_PushRotate();
    description = "push and rotate";
    return sRESULT_SUCCESS;
}

int build_LaCAM(const sSearchSolverOptions &, sAstarHeuristic *, sMultirobotSolver *&solver, std::string &description)
{
    sMultirobotSolver_LaCAM *lacam = new sMultirobotSolver_LaCAM();
    lacam->setup_Solver();
    solver = lacam;
    description =
        "LaCAM (moves into empty vertices within a budget, then following split into sub-steps; the shorter plan)";
    return sRESULT_SUCCESS;
}

// Row order is the order list_SearchSolvers reports. Names must stay distinct, since find_Row
// stops at the first match.
const CatalogRow CATALOG[] = {
    {"whca", true, build_WHCAstar},   {"hca", true, build_HCAstar}, {"astar", true, build_Astar},
    {"idastar", true, build_IDAstar}, {"id", false, build_ID},      {"push-rotate", false, build_PushRotate},
    {"lacam", false, build_LaCAM},
};

// Keep in step with make_Heuristic: a name found only here would be listed but refused with
// sSEARCH_OPTION_ERROR.
const char *const HEURISTICS[] = {"trivial", "placement", "distance"};

// Exact, case-sensitive match; the pointer refers to the static table, so it stays valid and must
// not be deleted.
const CatalogRow *find_Row(const std::string &name)
{
    for (const CatalogRow &row : CATALOG)
    {
        if (name == row.m_name)
        {
            return &row;
        }
    }
    return nullptr;
}

// The caller owns the result; an unknown name gives null.
sAstarHeuristic *make_Heuristic(const std::string &name)
{
    if (name == "trivial")
    {
        return new sAstarHeuristic_Trivial();
    }
    if (name == "placement")
    {
        return new sAstarHeuristic_Placement();
    }
    if (name == "distance")
    {
        return new sAstarHeuristic_Distance();
    }
    return nullptr;
}

} // namespace

std::vector<std::string> list_SearchSolvers(void)
{
    std::vector<std::string> names;
    for (const CatalogRow &row : CATALOG)
    {
        names.push_back(row.m_name);
    }
    return names;
}

std::vector<std::string> list_SearchHeuristics(void)
{
    return std::vector<std::string>(std::begin(HEURISTICS), std::end(HEURISTICS));
}

// False also for an unknown name, so it cannot serve as a test that a solver exists.
bool is_SearchSolverHeuristic(const std::string &name)
{
    const CatalogRow *row = find_Row(name);
    return row != nullptr && row->m_heuristic;
}

int create_SearchSolver(const std::string &name, const sSearchSolverOptions &options,
                        std::unique_ptr<sMultirobotSolver> &solver, std::string *description)
{
    // Any solver the caller passed in is destroyed first, so every error return leaves the pointer
    // empty; description is written only on success.
    solver.reset();
    const CatalogRow *row = find_Row(name);
    if (row == nullptr)
    {
        return sSEARCH_SOLVER_NAME_ERROR;
    }
    // NaN would fail the >= 0.0 test below and silently mean no time limit.
    if (std::isnan(options.m_time_Limit))
    {
        return sSEARCH_OPTION_ERROR;
    }
    // The heuristic is checked even for a solver that ignores it: a misspelt name is a
    // mistake whatever the solver.
    std::unique_ptr<sAstarHeuristic> heuristic(make_Heuristic(options.m_heuristic));
    if (!heuristic)
    {
        return sSEARCH_OPTION_ERROR;
    }
    sMultirobotSolver *built = nullptr;
    std::string text;
    int result = row->m_build(options, row->m_heuristic ? heuristic.get() : nullptr, built, text);
    if (result < 0)
    {
        return result;
    }
    solver.reset(built);
    if (row->m_heuristic)
    {
        // The build function has already stored the raw pointer in the solver. Without this
        // release the heuristic would die at return and leave that pointer dangling.
        solver->own_Heuristic(heuristic.release());
        // For example, idastar with limit 40 and distance gives "IDA* (threshold limit 40) with
        // the distance heuristic".
        text += " with the " + options.m_heuristic + " heuristic";
    }
    sDeadline deadline;
    // A negative limit sets no deadline, while 0.0 sets one that is due at once. Time runs from
    // here, so a slow setup_Instance uses it up: of 5 seconds, a 2-second setup leaves 3 for
    // solving.
    if (options.m_time_Limit >= 0.0)
    {
        deadline = sDeadline::after_Seconds(options.m_time_Limit);
    }
    // Set outside the branch above, so the flag can also stop a search that has no time limit.
    deadline.set_StopFlag(options.m_stop_Flag);
    solver->setup_Deadline(deadline);
    solver->setup_StateLimit(options.m_state_Limit);
    if (description != nullptr)
    {
        *description = text;
    }
    return sRESULT_SUCCESS;
}

} // namespace sVarno
