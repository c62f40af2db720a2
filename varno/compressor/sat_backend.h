/*
 * Where the compressor's SAT queries are answered, and whole-instance makespan queries built on
 * the same machinery.
 *
 *   sSATBackend                      sSAT_BACKEND_PROGRAM: an external solver program run on a
 *                                    CNF file, answering in an answer file (the compressor's
 *                                    default); sSAT_BACKEND_CADICAL: CaDiCaL in this process,
 *                                    fed clause by clause, one solver per search and thread
 *   sFind_SATBackend(name, backend)  "program" or "cadical"; false for any other name
 *   sSATBackend_Name(backend)
 *
 *   sCheck_SATSolverPath(path)       0, or sCOMPRESSOR_SOLVER_PATH_ERROR for an empty path or one
 *                                    with a character a shell would interpret (the described
 *                                    command line is a shell text; only / . _ + - , = @ % : and
 *                                    letters and digits pass)
 *   sFind_SATConvention(path)        how the program is called, by its file name: names that
 *                                    start with "cadical" or "kissat" print their model, every
 *                                    other name (minisat) writes an answer file
 *     sSAT_CONVENTION_ANSWER_FILE    "path [-cpu-lim=S] cnf answer", standard output to
 *                                    /dev/null; the answer file holds SAT / UNSAT / INDET and
 *                                    the model
 *     sSAT_CONVENTION_CADICAL        "path -q [-t S] cnf" and sSAT_CONVENTION_KISSAT "path -q
 *                                    [--time=S] cnf": standard output holds "s ..." and "v ..."
 *                                    lines, exit status 10 satisfiable, 20 unsatisfiable
 *   sRun_SATProgram(path, cnf, answer, bounds, stopped)
 *                                    runs the program by its convention (a child process,
 *                                    sStart_Child) bounded by a wall clock of the CPU limit
 *                                    plus a grace (none without a limit) and by the deadlines
 *                                    (sSATBounds, compressor.h); on either the whole group is
 *                                    killed and reaped and stopped is true. Afterwards answer
 *                                    is in the answer-file form, whichever the convention (an
 *                                    empty one when the output could not be read). 0,
 *                                    sCOMPRESSOR_SAT_SOLVER_ERROR when it could not be started
 *                                    or waited for, or sTranslate_SATOutput's code
 *   sTranslate_SATOutput(answer, exit_status)
 *                                    rewrites a printed answer (status lines, v lines) in
 *                                    place into the answer-file form; 0, or
 *                                    sCOMPRESSOR_OPEN_ERROR when it cannot be read or rewritten
 *
 *   sInProcessSolver                 one CaDiCaL solver, configured "plain"; an sClauseSink
 *     solve(assumptions, bounds)     ANSWER_SAT / ANSWER_UNSAT, or ANSWER_INDET when the call's
 *                                    thread CPU time passed the CPU limit or a deadline passed:
 *                                    the solver is stopped through its terminate hook
 *     get_Model(model)               after SAT: +v or -v for v = 1 .. variables, in order, the
 *                                    literals an answer file lists
 *
 * Whole-instance queries (a makespan-optimal solver's building block). Every plan handed out
 * has been replayed under the movement rule and ends in the goal arrangement.
 *
 *   sSATQueryConfig                  back end, solver program and per-call CPU limit (program
 *                                    back end: its files go under compress/ of the work
 *                                    directory, the working directory when empty, which must
 *                                    exist), deadline (with stop flag)
 *   sMakespanQuery(instance, encoding, config)
 *     ask_Makespan(k, answer, plan)  is there a plan of at most k steps? A fresh formula of
 *                                    k + 1 layers. ANSWER_SAT fills plan; ANSWER_INDET when the
 *                                    limit or deadline came first (never a wrong verdict)
 *     ask_Incremental(k, upper, answer, plan)
 *                                    the same answer from one formula of upper + 1 layers kept
 *                                    between calls, asked under the assumption "goal reached by
 *                                    layer k" (k <= upper; a different upper loads a new
 *                                    formula). The program back end has no kept formula and
 *                                    asks a fresh one.
 *
 *   Both return 0 or a negative code (plan untouched then).
 *
 *   Going down from a makespan known to be satisfiable, one upper for the whole descent is what
 *   pays (the learnt clauses answer the smaller makespans quickly). Going up from the lower
 *   bound, ask fresh formulas (ask_Makespan): on 16x16 grids with 20 robots a formula only two
 *   layers above the makespan asked took 1-5 times as long to find the plan as a fresh one.
 */
#ifndef VARNO_COMPRESSOR_SAT_BACKEND_H
#define VARNO_COMPRESSOR_SAT_BACKEND_H

#include "varno/cnf/clause_writer.h"
#include "varno/compressor/compressor.h"
#include "varno/search/deadline.h"

#include <memory>
#include <string>
#include <vector>

namespace sVarno
{

bool sFind_SATBackend(const std::string &name, sSATBackend &backend);
const char *sSATBackend_Name(sSATBackend backend);

int sCheck_SATSolverPath(const std::string &path);

// The wall clock a program run gets beyond its CPU limit: start-up, reading the formula, and a
// machine that is busy with other work.
double sSATProgram_WallLimit(int cpu_limit);

enum sSATProgramConvention
{
    sSAT_CONVENTION_ANSWER_FILE,
    sSAT_CONVENTION_CADICAL,
    sSAT_CONVENTION_KISSAT
};

sSATProgramConvention sFind_SATConvention(const std::string &solver_path);
int sTranslate_SATOutput(const std::string &answer_filename, int exit_status);

int sRun_SATProgram(const std::string &solver_path, const std::string &cnf_filename, const std::string &answer_filename,
                    const sSATBounds &bounds, bool &stopped);

/*----------------------------------------------------------------------------*/

class sInProcessSolver : public sClauseSink
{
public:
    sInProcessSolver();
    ~sInProcessSolver() override;

    sInProcessSolver(const sInProcessSolver &) = delete;
    sInProcessSolver &operator=(const sInProcessSolver &) = delete;

    void add_Literal(int literal) override;

    sMultirobotSolutionCompressor::Answer solve(const std::vector<int> &assumptions, const sSATBounds &bounds);
    void get_Model(std::vector<int> &model);

private:
    struct Implementation;
    std::unique_ptr<Implementation> m_implementation;
};

/*----------------------------------------------------------------------------*/

struct sSATQueryConfig
{
    sSATBackend m_backend = sSAT_BACKEND_DEFAULT;
    std::string m_solver_Path = "minisat";
    int m_sat_Timeout = -1;
    std::string m_work_Directory;
    sDeadline m_deadline;
};

class sMakespanQuery
{
public:
    sMakespanQuery(const sMultirobotInstance &instance, sMultirobotSolutionCompressor::Encoding encoding,
                   const sSATQueryConfig &config);
    ~sMakespanQuery();

    sMakespanQuery(const sMakespanQuery &) = delete;
    sMakespanQuery &operator=(const sMakespanQuery &) = delete;

    int ask_Makespan(int makespan, sMultirobotSolutionCompressor::Answer &answer, sMultirobotSolution &plan);
    int ask_Incremental(int makespan, int upper_makespan, sMultirobotSolutionCompressor::Answer &answer,
                        sMultirobotSolution &plan);

private:
    sMultirobotInstance m_instance;
    sMultirobotSolutionCompressor m_compressor;
    std::unique_ptr<sMultirobotSolutionCompressor::FormulaQuery> m_formula;
    int m_upper;
};

} // namespace sVarno

#endif
