/*
 * Where the compressor's SAT queries are answered, and whole-instance makespan queries on the
 * same machinery.
 *
 *   sFind_SATBackend / sSATBackend_Name   "program" or "cadical", and back
 *   sCheck_SATSolverPath                  refuses a path that a shell would interpret
 *   sFind_SATConvention                   how a solver program is called, by its file name
 *   sRun_SATProgram                       one bounded run of the program on a CNF file
 *   sTranslate_SATOutput                  a printed answer rewritten into the answer-file form
 *   sInProcessSolver                      one CaDiCaL solver ("plain"), fed clause by clause
 *   sMakespanQuery                        "a plan of at most k steps?" for a whole instance
 *
 * Going down from a makespan known to be satisfiable, one formula of the upper makespan asked
 * under assumptions pays (its learnt clauses answer the smaller ones quickly); going up from the
 * lower bound, fresh formulas are faster (bench/README.md).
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

// "program" or "cadical"; false for any other name.
bool sFind_SATBackend(const std::string &name, sSATBackend &backend);
const char *sSATBackend_Name(sSATBackend backend);

// 0, or sCOMPRESSOR_SOLVER_PATH_ERROR for an empty path or one with a character other than
// letters, digits and / . _ + - , = @ % : (build_SATCommand shows the command as shell text).
int sCheck_SATSolverPath(const std::string &path);

// The wall clock a program run gets beyond its CPU limit: start-up, reading the formula, and a
// machine that is busy with other work.
double sSATProgram_WallLimit(int cpu_limit);

enum sSATProgramConvention
{
    // "path [-cpu-lim=S] cnf answer", standard output to /dev/null; the answer file holds
    // SAT / UNSAT / INDET and the model (minisat, and every name not below).
    sSAT_CONVENTION_ANSWER_FILE,
    // "path -q [-t S] cnf" and "path -q [--time=S] cnf": "s ..." and "v ..." lines on standard
    // output, exit status 10 satisfiable, 20 unsatisfiable.
    sSAT_CONVENTION_CADICAL,
    sSAT_CONVENTION_KISSAT
};

// Names that start with "cadical" or "kissat" print their model; every other writes a file.
sSATProgramConvention sFind_SATConvention(const std::string &solver_path);
// Rewrites a printed answer in place into the answer-file form; 0, or sCOMPRESSOR_OPEN_ERROR
// when it cannot be read or rewritten.
int sTranslate_SATOutput(const std::string &answer_filename, int exit_status);

// Runs the program by its convention as a child process, bounded by a wall clock of the CPU
// limit plus sSATProgram_WallLimit's grace and by the deadline; on either the whole group is
// killed and stopped is true. Afterwards answer holds the answer-file form (empty when the
// output could not be read). 0, sCOMPRESSOR_SAT_SOLVER_ERROR, or sTranslate_SATOutput's code.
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

    // ANSWER_SAT / ANSWER_UNSAT, or ANSWER_INDET when the call's thread CPU time passed the
    // limit or the deadline passed (the solver is stopped through its terminate hook).
    sMultirobotSolutionCompressor::Answer solve(const std::vector<int> &assumptions, const sSATBounds &bounds);
    // After SAT: +v or -v for v = 1 .. variables, in order, as an answer file lists them.
    void get_Model(std::vector<int> &model);

private:
    struct Implementation;
    std::unique_ptr<Implementation> m_implementation;
};

/*----------------------------------------------------------------------------*/

// The program back end's files go under compress/ of m_work_Directory (the working directory
// when empty), which must exist.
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

    // Both return 0 or a negative code (plan untouched then); a plan handed out replays under
    // the movement rule and ends in the goal. ANSWER_INDET: the limit or deadline came first.
    // A fresh formula of makespan + 1 layers; ANSWER_SAT fills plan.
    int ask_Makespan(int makespan, sMultirobotSolutionCompressor::Answer &answer, sMultirobotSolution &plan);
    // The same from one formula of upper_makespan + 1 layers kept between calls, asked under
    // "goal reached by layer makespan" (another upper loads a new one; the program back end
    // asks a fresh formula).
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
