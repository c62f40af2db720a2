/*
 * Makespan-optimal solving of a whole instance through the compressor's SAT queries: ask the
 * makespans from the lower bound (the longest shortest distance of a robot to its goal)
 * upward; the first satisfiable one is the optimum, proved when every smaller one was
 * answered unsatisfiable.
 *
 *   sMultirobotSolver_SAT
 *     setup_Solver(compressor, max_makespan)   the compressor whose queries are asked (solver
 *                                              program, per-call limit, encoding, size guard)
 *                                              and the largest makespan tried (negative: none)
 *     solve_Instance(solution)                 true with a plan of the found makespan
 *     get_Makespan / is_OptimalityProved / get_LowerBound   what the last solve found
 *
 * Defaults: the heuristic-differential encoding through the "minisat" program, no per-call
 * limit, no makespan cap. With the in-process back end one formula, loaded at an upper makespan
 * a little above the one asked, answers the following makespans under assumptions (the upper
 * grows with the distance from the lower bound); the program back end asks a fresh formula
 * each time, its files under compress/ of the working directory, which must exist.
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
    virtual void setup_Solver(const sMultirobotSolutionCompressor &compressor, int max_makespan);
    virtual bool solve_Instance(sMultirobotSolution &solution) override;

    int get_Makespan(void) const { return m_makespan; }
    bool is_OptimalityProved(void) const { return m_proved; }
    int get_LowerBound(void) const { return m_lower_Bound; }

private:
    bool finish(int result);

private:
    sMultirobotSolutionCompressor m_compressor;
    int m_max_Makespan;
    int m_makespan;
    bool m_proved;
    int m_lower_Bound;
};

} // namespace sVarno

#endif
