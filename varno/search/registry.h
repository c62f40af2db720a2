/*
 * Every solver that varno-tool and the Python module can name, with the options each reads and
 * their defaults: solve, bench suites, --help and Python all read this one table.
 *
 *   sSolverOption                    one option a solver may read (a bit of sSolverEntry::m_options)
 *   sSearchSolverOptions             the options' values; the initialisers are the defaults:
 *                                    heuristic "distance", WHCA* window 16 and window limit 1000,
 *                                    ID depth / IDA* threshold limit -1 (none), no state cap; for
 *                                    sat the "compact" encoding (a program back end needs one of
 *                                    the compressor's, e.g. "heuristic-differential"), the front ends'
 *                                    back end sFRONT_END_SAT_BACKEND, the "minisat" program, no
 *                                    makespan cap, objective makespan-soc, formulas up to 2048 MB;
 *                                    the "compact" encoding (in process only) runs the
 *                                    bounds-first search of optimal.h. Time limit in seconds (negative = none), an
 *                                    optional stop flag and the movement rule (strict) for every
 *                                    solver; seed 0 for the solvers that read it (sSOLVER_SEED)
 *   sSolverEntry                     name, a one-line summary for help texts, the options read,
 *                                    whether it stores search states (a memory cap matters)
 *   list_Solvers()                   every entry in table order: whca, hca, astar, idastar, id,
 *                                    push-rotate, lacam, sat
 *   find_Solver(name)                the entry, or nullptr
 *   list_SolverNames()               every name; list_SearchSolvers() those but sat
 *   list_SearchHeuristics()          trivial, placement, distance
 *   is_SolverOption(name, option)    the solver reads that option (false for an unknown name)
 *   is_SearchSolverHeuristic(name)   is_SolverOption(name, sSOLVER_HEURISTIC)
 *   create_SearchSolver(name, options, solver, description)
 *                                    0 and a configured solver (it owns its heuristic), or
 *                                    sSEARCH_SOLVER_NAME_ERROR / sSEARCH_OPTION_ERROR /
 *                                    sSEARCH_RULE_ERROR (the standard rule asked of a solver
 *                                    without sSOLVER_RULE) and
 *                                    solver left empty; description (optional) receives a
 *                                    readable one-line summary of the configuration
 *
 * The time limit starts when the solver is created: create it right before solving. sat with
 * the program back end writes its files under compress/ of the working directory, which the
 * caller provides; its solver path is used as given.
 */
#ifndef VARNO_SEARCH_REGISTRY_H
#define VARNO_SEARCH_REGISTRY_H

#include "varno/compressor/compressor.h"
#include "varno/compressor/optimal.h"
#include "varno/core/rule.h"
#include "varno/search/deadline.h"
#include "varno/search/solver.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace sVarno
{

// The back end the front ends choose when not told: CaDiCaL in process writes no files and, on
// heuristic-differential windows, answers about three times faster than a program (slower on
// inverse ones); the library itself keeps sSAT_BACKEND_DEFAULT.
const sSATBackend sFRONT_END_SAT_BACKEND = sSAT_BACKEND_CADICAL;

enum sSolverOption : unsigned
{
    sSOLVER_HEURISTIC = 1u << 0,
    sSOLVER_WINDOW = 1u << 1,
    sSOLVER_WINDOW_LIMIT = 1u << 2,
    sSOLVER_LIMIT = 1u << 3,
    sSOLVER_STATE_LIMIT = 1u << 4,
    sSOLVER_ENCODING = 1u << 5,
    sSOLVER_SAT_BACKEND = 1u << 6,
    sSOLVER_SAT_SOLVER = 1u << 7,
    sSOLVER_MAX_MAKESPAN = 1u << 8,
    // Plans under either movement rule (the others keep the strict rule only).
    sSOLVER_RULE = 1u << 9,
    // Breaks ties or orders by a seeded generator: the same seed gives the same plan.
    sSOLVER_SEED = 1u << 10
};

struct sSearchSolverOptions
{
    std::string m_heuristic = "distance";
    int m_window = 16;
    int m_window_Limit = 1000;
    int m_limit = -1;
    sStateLimit m_state_Limit = 0;
    std::string m_encoding = "compact";
    sSATBackend m_sat_Backend = sFRONT_END_SAT_BACKEND;
    std::string m_sat_Solver = "minisat";
    // sat with the program back end: the directory that holds its compress/ files (empty: the
    // working directory).
    std::string m_work_Directory;
    int m_max_Makespan = -1;
    // sat: the compact encoding's searches first bound the makespan by push and rotate and
    // LaCAM, then ask only below; makespan-soc then lowers the moves at the proved makespan.
    sSATObjective m_objective = sSATObjective::makespan_soc;
    long long m_max_CNF_MB = 2048;
    double m_time_Limit = -1.0;
    const std::atomic<bool> *m_stop_Flag = nullptr;
    sMoveRule m_rule = sMoveRule::strict;
    // The seed of the solvers with sSOLVER_SEED (lacam, push-rotate); the rest ignore it.
    uint32_t m_seed = 0;
};

struct sSolverEntry
{
    const char *m_name;
    const char *m_summary;
    unsigned m_options;
    bool m_stores_States;
};

const std::vector<sSolverEntry> &list_Solvers(void);
const sSolverEntry *find_Solver(const std::string &name);
std::vector<std::string> list_SolverNames(void);
std::vector<std::string> list_SearchSolvers(void);
std::vector<std::string> list_SearchHeuristics(void);
bool is_SolverOption(const std::string &name, sSolverOption option);
bool is_SearchSolverHeuristic(const std::string &name);

int create_SearchSolver(const std::string &name, const sSearchSolverOptions &options,
                        std::unique_ptr<sMultirobotSolver> &solver, std::string *description = nullptr);

} // namespace sVarno

#endif
