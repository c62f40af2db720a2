/*
 * Makespan-optimal solving of a whole instance through SAT queries: ask the makespans from the
 * lower bound (the longest distance a robot has to go) upward; the first satisfiable one is the
 * optimum, proved when every smaller one was answered unsatisfiable.
 *
 *   sMultirobotSolver_SAT
 *     setup_Solver(compressor, max_makespan, lookahead)   queries, cap and a kept formula's reach
 *     setup_Search(search)                                the bounds-first mode (sOptimalSearch)
 *     solve_Instance(solution)                            true with a plan of the found makespan
 *     get_Makespan, is_OptimalityProved, get_LowerBound, get_UpperBound, is_SumOfCostsProved
 *
 * Bounds first (varno-tool's mode): push and rotate runs first and its "no plan" ends the solve
 * (under the standard rule only on a forest, where no cycle lets robots turn); its plan and
 * lacam's give the upper bound, a plan at the lower bound is optimal without a SAT call, and
 * only the makespans below the upper bound are asked. With makespan_soc the proved makespan's
 * formula then counts the moves after each robot's shortest arrival, asked for 0, 1, ... such
 * moves until satisfiable. The deadline, or a query out of memory (sCOMPRESSOR_MEMORY_ERROR),
 * ends the solve with the plan in hand, not proved.
 *
 * get_Result after solve_Instance: 0 with a plan; sSEARCH_INSTANCE_ERROR, sSEARCH_NO_PLAN_EXISTS,
 * sSEARCH_TIME_LIMIT, sSEARCH_NOT_FOUND (every makespan up to the cap unsatisfiable or
 * unanswered), sCOMPRESSOR_CNF_SIZE_LIMIT, or the code a query returned. An undecided query does
 * not stop the search but leaves the optimum above it unproved.
 */
#ifndef VARNO_COMPRESSOR_OPTIMAL_H
#define VARNO_COMPRESSOR_OPTIMAL_H

#include "varno/compressor/compressor.h"
#include "varno/core/rule.h"
#include "varno/search/solver.h"

namespace sVarno
{

enum class sSATObjective
{
    makespan,
    makespan_soc
};

// The defaults give the plain upward search over the compressor's encoding.
struct sOptimalSearch
{
    // The compact encoding in process (compact.h).
    bool m_compact = false;
    // The standard rule and makespan_soc need the compact encoding (else sCOMPRESSOR_RULE_ERROR).
    sMoveRule m_rule = sMoveRule::strict;
    sSATObjective m_objective = sSATObjective::makespan;
    bool m_bounds_First = false;
    // A formula above this many bytes is not built (0: no limit).
    long long m_max_CNF_Bytes = 0;
    // Compact only: one formula grown by layers and asked under goal assumptions (layered.h)
    // instead of a fresh one per makespan; measured no faster on the whole (bench/README.md).
    bool m_layered = false;
};

class sCompactEncoding;
class sLayeredEncoding;

class sMultirobotSolver_SAT : public sMultirobotSolver
{
public:
    // The heuristic-differential encoding through the "minisat" program, no per-call limit, no
    // makespan cap, no lookahead.
    sMultirobotSolver_SAT();

    using sMultirobotSolver::setup_Solver;
    // The compressor whose queries are asked (back end, program, per-call limit, encoding, size
    // guard), the largest makespan tried (negative: none), and how many makespans beyond the one
    // asked a kept in-process formula covers (0: a fresh formula each, faster upward).
    virtual void setup_Solver(const sMultirobotSolutionCompressor &compressor, int max_makespan, int lookahead = 0);
    void setup_Search(const sOptimalSearch &search) { m_search = search; }
    virtual bool solve_Instance(sMultirobotSolution &solution) override;

    int get_Makespan(void) const { return m_makespan; }
    bool is_OptimalityProved(void) const { return m_proved; }
    int get_LowerBound(void) const { return m_lower_Bound; }
    // The makespan of the best plan the bounds gave (-1: none).
    int get_UpperBound(void) const { return m_upper_Bound; }
    bool is_SumOfCostsProved(void) const { return m_soc_Proved; }
    // SAT calls of the last solve (compact encoding).
    int get_SATCalls(void) const { return m_sat_Calls; }

private:
    bool finish(int result);
    bool solve_Described(sMultirobotSolution &solution);
    bool solve_BoundsFirst(sMultirobotSolution &solution);
    // The plan of the first solver that has one; 0, sSEARCH_NO_PLAN_EXISTS when one proves
    // there is none, else the last solver's code.
    int find_UpperBound(sMultirobotSolution &plan);
    // One query at makespan: the compact formula in a fresh solver (kept in solver and
    // encoding for the sum-of-costs stage), or the compressor's.
    int ask(int makespan, sMultirobotSolutionCompressor::Answer &answer, sMultirobotSolution &plan);
    int lower_SumOfCosts(int makespan, sMultirobotSolution &plan);
    // The two above without their guard against running out of memory.
    int ask_Compact(int makespan, sMultirobotSolutionCompressor::Answer &answer, sMultirobotSolution &plan);
    int ask_Layered(int makespan, sMultirobotSolutionCompressor::Answer &answer, sMultirobotSolution &plan);
    int lower_Compact(int makespan, sMultirobotSolution &plan);

private:
    sMultirobotSolutionCompressor m_compressor;
    int m_max_Makespan;
    int m_lookahead;
    int m_makespan;
    bool m_proved;
    int m_lower_Bound;
    int m_upper_Bound = -1;
    bool m_soc_Proved = false;
    int m_sat_Calls = 0;
    sOptimalSearch m_search;
    std::shared_ptr<sInProcessSolver> m_kept_Solver;
    std::shared_ptr<sCompactEncoding> m_kept_Encoding;
    int m_kept_Makespan = -1;
    // The formula the deadline cut off, freed with the solver: freeing millions of clauses one
    // by one took seconds past the limit.
    std::shared_ptr<sInProcessSolver> m_spent_Solver;
    std::shared_ptr<sCompactEncoding> m_spent_Encoding;
    // The layered form's formula and solver, kept from one makespan to the next.
    std::shared_ptr<sLayeredEncoding> m_layers;
    std::shared_ptr<sInProcessSolver> m_layers_Solver;
    int m_layers_Cap = -1;
};

} // namespace sVarno

#endif
