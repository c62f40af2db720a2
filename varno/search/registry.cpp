/*
 * Turns a solver's name and a set of options into a ready solver, driven by one static table whose
 * rows pair a solver's public entry with the function that builds it. The lookups and the solver
 * lists all read that table, so a new row shows up in them without further work.
 * create_SearchSolver finds the row, checks what concerns every solver, lets the row's builder
 * check and apply its own options, and then adds the heuristic's ownership, the deadline and the
 * state limit. Builders return a raw pointer that the caller must take over, and set it only when
 * they succeed.
 */
#include "varno/search/registry.h"

#include "varno/compressor/compress_pass.h"
#include "varno/compressor/encoding_table.h"
#include "varno/compressor/optimal.h"
#include "varno/compressor/sat_backend.h"
#include "varno/core/types.h"
#include "varno/search/astar.h"
#include "varno/search/cooperative.h"
#include "varno/search/lacam.h"
#include "varno/search/push_rotate.h"

#include <climits>
#include <cmath>

namespace sVarno
{

namespace
{

// Builds the solver with the heuristic (null when the solver reads none); 0 or a code.
typedef int (*Builder)(const sSearchSolverOptions &options, sAstarHeuristic *heuristic, sMultirobotSolver *&solver,
                       std::string &description);

int build_WHCAstar(const sSearchSolverOptions &options, sAstarHeuristic *heuristic, sMultirobotSolver *&solver,
                   std::string &description)
{
    // Refused before anything is allocated, so the error return leaves nothing to free.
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
    idastar->setup_Solver(options.m_limit, heuristic);
    solver = idastar;
    description = "IDA* (threshold limit " + std::to_string(options.m_limit) + ")";
    return sRESULT_SUCCESS;
}

// The heuristic parameter is unnamed because this solver's row lacks sSOLVER_HEURISTIC and
// create_SearchSolver therefore passes null.
int build_ID(const sSearchSolverOptions &options, sAstarHeuristic *, sMultirobotSolver *&solver,
             std::string &description)
{
    sMultirobotSolver_ID *id = new sMultirobotSolver_ID();
    id->setup_Solver(options.m_limit);
    solver = id;
    description = "ID (depth limit " + std::to_string(options.m_limit) + ")";
    return sRESULT_SUCCESS;
}

int build_PushRotate(const sSearchSolverOptions &options, sAstarHeuristic *, sMultirobotSolver *&solver,
                     std::string &description)
{
    sMultirobotSolver_PushRotate *push_rotate = new sMultirobotSolver_PushRotate();
    push_rotate->setup_Rule(options.m_rule);
    push_rotate->setup_Seed(options.m_seed);
    solver = push_rotate;
    description = options.m_rule == sMoveRule::standard ? "push and rotate, packed under the standard rule"
                                                        : "push and rotate";
    return sRESULT_SUCCESS;
}

int build_LaCAM(const sSearchSolverOptions &options, sAstarHeuristic *, sMultirobotSolver *&solver,
                std::string &description)
{
    sMultirobotSolver_LaCAM *lacam = new sMultirobotSolver_LaCAM();
    lacam->setup_Solver(sLACAM_BOTH, options.m_seed, 32);
    lacam->setup_Rule(options.m_rule);
    solver = lacam;
    description = options.m_rule == sMoveRule::standard
        ? "LaCAM* under the standard rule (PIBT steps with following and rotations, anytime to the time limit or a "
          "plan at the makespan's lower bound)"
        : "LaCAM (moves into empty vertices within a budget, then following split into sub-steps; the shorter plan)";
    return sRESULT_SUCCESS;
}

int build_SAT(const sSearchSolverOptions &options, sAstarHeuristic *, sMultirobotSolver *&solver,
              std::string &description)
{
    const bool compact = options.m_encoding == "compact";
    // The compact formula is built in process; the compressor then carries only the back end.
    const sEncodingEntry *encoding = sFind_Encoding(compact ? sCOMPRESS_ENCODING : options.m_encoding);
    // The null test comes first because the next one dereferences the entry. The solver's path is
    // checked only for the program back end, so with CaDiCaL in process any string passes. The
    // compact encoding goes with CaDiCaL alone. A formula limit of 0 MB is accepted here, a
    // negative one is not.
    if (encoding == nullptr || !encoding->is_Compressible()
        || (options.m_sat_Backend != sSAT_BACKEND_PROGRAM && options.m_sat_Backend != sSAT_BACKEND_CADICAL)
        || (options.m_sat_Backend == sSAT_BACKEND_PROGRAM && sCheck_SATSolverPath(options.m_sat_Solver) < 0)
        || (compact && options.m_sat_Backend != sSAT_BACKEND_CADICAL) || options.m_max_CNF_MB < 0)
    {
        return sSEARCH_OPTION_ERROR;
    }
    // The row of this solver carries sSOLVER_RULE, so the general check in create_SearchSolver
    // lets the standard rule through; only here is it known whether the chosen encoding supports
    // it.
    if (!compact && options.m_rule != sMoveRule::strict)
    {
        return sSEARCH_RULE_ERROR;
    }
    sMultirobotSolutionCompressor compressor(options.m_sat_Solver, -1, INT_MAX, 1, 1, encoding->get_Encoding());
    compressor.setup_SATBackend(options.m_sat_Backend);
    // The product is computed in 64 bits: the default 2048 MB gives 2147483648 bytes, one more
    // than a 32-bit int holds. The search below gets the same limit, so change both together.
    compressor.m_local_Settings.m_max_CNF_Bytes = options.m_max_CNF_MB * 1024LL * 1024LL;
    if (!options.m_work_Directory.empty())
    {
        compressor.setup_WorkDirectory(options.m_work_Directory);
    }
    sOptimalSearch search;
    search.m_compact = compact;
    search.m_bounds_First = true;
    search.m_rule = options.m_rule;
    // Counting moves is a compact formula's; the described encodings prove the makespan only.
    search.m_objective = compact ? options.m_objective : sSATObjective::makespan;
    search.m_max_CNF_Bytes = options.m_max_CNF_MB * 1024LL * 1024LL;
    sMultirobotSolver_SAT *sat = new sMultirobotSolver_SAT();
    sat->setup_Solver(compressor, options.m_max_Makespan);
    sat->setup_Search(search);
    solver = sat;
    description = std::string("makespan-optimal SAT search, ") + (compact ? "compact" : encoding->m_name)
        + " encoding, " + rule_Name(options.m_rule) + " rule, "
        + (options.m_sat_Backend == sSAT_BACKEND_PROGRAM ? "solver " + options.m_sat_Solver : "cadical in process");
    return sRESULT_SUCCESS;
}

// The options shared by the four solvers that read a heuristic; each adds its own bits in the
// table.
const unsigned HEURISTIC_SEARCH = sSOLVER_HEURISTIC | sSOLVER_STATE_LIMIT;
const unsigned SAT_OPTIONS = sSOLVER_ENCODING | sSOLVER_SAT_BACKEND | sSOLVER_SAT_SOLVER | sSOLVER_MAX_MAKESPAN
    | sSOLVER_RULE;

struct Row
{
    sSolverEntry m_entry;
    Builder m_build;
};

// The order here is the order of every solver list. The option bits also steer
// create_SearchSolver: without sSOLVER_HEURISTIC the builder gets a null heuristic, and without
// sSOLVER_RULE the standard rule is refused, so the bits must agree with what the builder reads.
const Row ROWS[] = {
    {{"whca", "windowed cooperative A*, fast but incomplete", HEURISTIC_SEARCH | sSOLVER_WINDOW | sSOLVER_WINDOW_LIMIT,
      false},
     build_WHCAstar},
    {{"hca", "cooperative A*, incomplete", HEURISTIC_SEARCH, false}, build_HCAstar},
    {{"astar", "A* over whole arrangements, optimal, small instances", HEURISTIC_SEARCH, true}, build_Astar},
    {{"idastar", "iterative-deepening A*, optimal, small instances", HEURISTIC_SEARCH | sSOLVER_LIMIT, false},
     build_IDAstar},
    {{"id", "iterative deepening, small instances", sSOLVER_LIMIT | sSOLVER_STATE_LIMIT, false}, build_ID},
    {{"push-rotate", "push and rotate, complete", sSOLVER_RULE | sSOLVER_SEED, false}, build_PushRotate},
    {{"lacam", "configuration search, fast on large dense instances", sSOLVER_STATE_LIMIT | sSOLVER_RULE | sSOLVER_SEED,
      true},
     build_LaCAM},
    {{"sat", "makespan-optimal through SAT, small instances", SAT_OPTIONS, false}, build_SAT},
};

// Keep in step with make_Heuristic: a name added only here would be listed and then refused as an
// option error.
const char *const HEURISTICS[] = {"trivial", "placement", "distance"};

// Compares the text exactly, case included. The row returned lives in a static table, so the
// pointer stays valid for the whole run.
const Row *find_Row(const std::string &name)
{
    for (const Row &row : ROWS)
    {
        if (name == row.m_entry.m_name)
        {
            return &row;
        }
    }
    return nullptr;
}

// The caller owns the new object; null means an unknown name, which create_SearchSolver turns into
// an option error.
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

const std::vector<sSolverEntry> &list_Solvers(void)
{
    // Filled once, on the first call, which the language makes thread-safe for a local static;
    // later calls return the same vector.
    static const std::vector<sSolverEntry> entries = [] {
        std::vector<sSolverEntry> all;
        for (const Row &row : ROWS)
        {
            all.push_back(row.m_entry);
        }
        return all;
    }();
    return entries;
}

const sSolverEntry *find_Solver(const std::string &name)
{
    const Row *row = find_Row(name);
    return row == nullptr ? nullptr : &row->m_entry;
}

std::vector<std::string> list_SolverNames(void)
{
    std::vector<std::string> names;
    for (const Row &row : ROWS)
    {
        names.push_back(row.m_entry.m_name);
    }
    return names;
}

std::vector<std::string> list_SearchSolvers(void)
{
    std::vector<std::string> names;
    for (const Row &row : ROWS)
    {
        // The SAT solver is recognised by its builder rather than by its name, so renaming its
        // entry does not bring it into this list.
        if (row.m_build != build_SAT)
        {
            names.push_back(row.m_entry.m_name);
        }
    }
    return names;
}

std::vector<std::string> list_SearchHeuristics(void)
{
    return std::vector<std::string>(std::begin(HEURISTICS), std::end(HEURISTICS));
}

bool is_SolverOption(const std::string &name, sSolverOption option)
{
    const Row *row = find_Row(name);
    return row != nullptr && (row->m_entry.m_options & option) != 0;
}

bool is_SearchSolverHeuristic(const std::string &name) { return is_SolverOption(name, sSOLVER_HEURISTIC); }

int create_SearchSolver(const std::string &name, const sSearchSolverOptions &options,
                        std::unique_ptr<sMultirobotSolver> &solver, std::string *description)
{
    // Emptied before the first check, so each error return below leaves the caller without a
    // solver, even if one was passed in.
    solver.reset();
    const Row *row = find_Row(name);
    if (row == nullptr)
    {
        return sSEARCH_SOLVER_NAME_ERROR;
    }
    // A NaN fails the comparison with 0 further down and would pass silently for "no time limit".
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
    // Tested after the heuristic's name, so when both are wrong the caller sees the option error.
    if (options.m_rule != sMoveRule::strict && (row->m_entry.m_options & sSOLVER_RULE) == 0)
    {
        return sSEARCH_RULE_ERROR;
    }
    const bool reads_Heuristic = (row->m_entry.m_options & sSOLVER_HEURISTIC) != 0;
    sMultirobotSolver *built = nullptr;
    std::string text;
    // The heuristic is only lent here: the unique_ptr still owns it, so a failing builder does not
    // leak it.
    int result = row->m_build(options, reads_Heuristic ? heuristic.get() : nullptr, built, text);
    if (result < 0)
    {
        return result;
    }
    solver.reset(built);
    // The solver already holds the pointer from its setup; now that it exists, ownership moves to
    // it as well. A heuristic the solver does not read stays with the unique_ptr and is destroyed
    // on return.
    if (reads_Heuristic)
    {
        solver->own_Heuristic(heuristic.release());
        text += " with the " + options.m_heuristic + " heuristic";
    }
    sDeadline deadline;
    // A limit of 0 is a real limit that starts now, while a negative one leaves the default
    // deadline in place.
    if (options.m_time_Limit >= 0.0)
    {
        deadline = sDeadline::after_Seconds(options.m_time_Limit);
    }
    // Set after the assignment above, which replaces the whole deadline and would drop a flag set
    // earlier.
    deadline.set_StopFlag(options.m_stop_Flag);
    solver->setup_Deadline(deadline);
    // Passed on whether or not the row lists sSOLVER_STATE_LIMIT.
    solver->setup_StateLimit(options.m_state_Limit);
    // Written on success only; after an error the caller's string is as it was.
    if (description != nullptr)
    {
        *description = text;
    }
    return sRESULT_SUCCESS;
}

} // namespace sVarno
