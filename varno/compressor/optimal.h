/*
 * Makespan-optimal solving of a whole instance through the compressor's SAT queries: ask the
 * makespans from the lower bound (the longest shortest distance of a robot to its goal)
 * upward; the first satisfiable one is the optimum, proved when every smaller one was
 * answered unsatisfiable.
 *
 *   sMultirobotSolver_SAT
 *     setup_Solver(compressor, max_makespan, lookahead)
 *                                              the compressor whose queries are asked (back end,
 *                                              solver program, per-call limit, encoding, size
 *                                              guard), the largest makespan tried (negative:
 *                                              none), and how many makespans beyond the one
 *                                              asked a kept in-process formula covers (0: a
 *                                              fresh formula for every makespan)
 *     solve_Instance(solution)                 true with a plan of the found makespan
 *     get_Makespan / is_OptimalityProved / get_LowerBound   what the last solve found
 *
 * Defaults: the heuristic-differential encoding through the "minisat" program, no per-call
 * limit, no makespan cap, no lookahead. With a lookahead and the in-process back end one
 * formula answers the following makespans under assumptions; measured on 8 x 8 and 16 x 16
 * grids that was up to 7 times slower than fresh formulas asked upward, so it is not the
 * default. The program back end writes its files under compress/ of the working directory,
 * which must exist.
 *
 * The bounds-first mode (setup_Search), which varno-tool uses:
 *   sOptimalSearch                    compact encoding (in process), rule, objective, bounds
 *                                      first, formula byte limit (0: none), layered (one
 *                                      formula grown by layers, layered.h; off by default)
 *   (its defaults are the described search above: a described encoding, strict rule, makespan)
 *   - push-rotate runs first: its exact "no plan" ends the solve (sSEARCH_NO_PLAN_EXISTS; for
 *     the standard rule only on a forest, where no cycle lets robots turn);
 *     its plan and lacam's give the upper bound, and a plan at the lower bound is optimal
 *     without a SAT call; only the makespans below the upper bound are asked, upward;
 *   - the deadline also stops a formula being built; with a known plan the solve then ends
 *     with that plan, not proved, and get_LowerBound is the smallest makespan not refuted;
 *   - objective makespan-soc (compact only): once the makespan is proved, the same formula
 *     with a unary count of the moves after each robot's shortest arrival is asked for 0, 1,
 *     ... such moves until satisfiable (is_SumOfCostsProved) or the deadline, which leaves the
 *     plan in hand;
 *   - the standard rule needs the compact encoding (else sCOMPRESSOR_RULE_ERROR);
 *   - a compact query that runs out of memory is unanswered (sCOMPRESSOR_MEMORY_ERROR), and
 *     the plan in hand is the answer, as at the deadline.
 *
 * get_Result after solve_Instance: 0 with a plan; sSEARCH_INSTANCE_ERROR for an unsound
 * instance; sSEARCH_NO_PLAN_EXISTS when a goal lies outside its robot's component;
 * sSEARCH_TIME_LIMIT when the deadline came first (checked before every query and handed to
 * the compressor, whose back end stops a running query at it); sSEARCH_NOT_FOUND when every makespan up to the cap
 * was unsatisfiable or unanswered; sCOMPRESSOR_CNF_SIZE_LIMIT when the next query's formula
 * would exceed the compressor's size limit; any other compressor code as the query returned it.
 * A query the solver leaves undecided does not stop the search, but the optimum found above it
 * is then not proved.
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

struct sOptimalSearch
{
    bool m_compact = false;
    sMoveRule m_rule = sMoveRule::strict;
    sSATObjective m_objective = sSATObjective::makespan;
    bool m_bounds_First = false;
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
    sMultirobotSolver_SAT();

    using sMultirobotSolver::setup_Solver;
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
    // The layered form's formula and solver, kept from one makespan to the next.
    std::shared_ptr<sLayeredEncoding> m_layers;
    std::shared_ptr<sInProcessSolver> m_layers_Solver;
    int m_layers_Cap = -1;
};

} // namespace sVarno

#endif
