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
#include "varno/search/solver.h"

namespace sVarno
{

class sMultirobotSolver_SAT : public sMultirobotSolver
{
public:
    sMultirobotSolver_SAT();

    using sMultirobotSolver::setup_Solver;
    virtual void setup_Solver(const sMultirobotSolutionCompressor &compressor, int max_makespan, int lookahead = 0);
    virtual bool solve_Instance(sMultirobotSolution &solution) override;

    int get_Makespan(void) const { return m_makespan; }
    bool is_OptimalityProved(void) const { return m_proved; }
    int get_LowerBound(void) const { return m_lower_Bound; }

private:
    bool finish(int result);

private:
    sMultirobotSolutionCompressor m_compressor;
    int m_max_Makespan;
    int m_lookahead;
    int m_makespan;
    bool m_proved;
    int m_lower_Bound;
};

} // namespace sVarno

#endif
