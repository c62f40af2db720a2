/*
 * One SAT query at one makespan (makespan + 1 layers) on the configured back end: the external
 * program on a CNF file, or CaDiCaL in this process (sat_backend.h).
 *
 *   query_Makespan         one query: its answer and, on ANSWER_SAT, the checked plan
 *   FormulaQuery           one search's conversation with the back end
 *   is_QueryWithinLimit    the size guard on a query's formula (cnf_size.h)
 *
 * The program back end writes <CNF prefix>_L-P[#T].cnf, removes any old answer of that name,
 * runs the solver and removes the CNF file; the answer file stays while something needs it. The
 * in-process back end writes no file: the clauses go into a solver kept between the calls of a
 * search, whose formula of the search's upper makespan answers each smaller one under the
 * assumption "goal reached by layer k", unless it is more than about twice the size asked. Past
 * the deadline no query runs (ANSWER_INDET), and a running one is stopped.
 */
#ifndef VARNO_COMPRESSOR_COMPRESSOR_QUERIES_H
#define VARNO_COMPRESSOR_COMPRESSOR_QUERIES_H

#include "varno/compressor/compressor_decode.h"
#include "varno/core/instance.h"

#include <memory>

namespace sVarno
{

class sInProcessSolver;

class sCompressorQueries : public sCompressorDecoding
{
public:
    using sCompressorDecoding::sCompressorDecoding;

    class FormulaQuery;

    // On ANSWER_SAT the decoded plan, checked to lead from start to final, is appended to
    // solution; a model that does not decode to one counts as unreadable and turns the answer
    // into ANSWER_OTHER. ANSWER_OTHER returns sCOMPRESSOR_ANSWER_ERROR.
    int query_Makespan(const sRobotArrangement &start_arrangement, const sRobotArrangement &final_arrangement,
                       const sUndirectedGraph &environment, int makespan, Answer &answer, sMultirobotSolution &solution,
                       int thread_id = -1);
    // The same through a query kept by the caller, whose formula may answer makespans up to
    // upper_makespan (the instance must be the query's).
    int query_Makespan(FormulaQuery &query, int upper_makespan, const sRobotArrangement &start_arrangement,
                       const sRobotArrangement &final_arrangement, const sUndirectedGraph &environment, int makespan,
                       Answer &answer, sMultirobotSolution &solution, int thread_id = -1);

    // The program back end runs one file query per call; the in-process one keeps a solver and
    // its formula between calls.
    class FormulaQuery
    {
    public:
        FormulaQuery(const sCompressorQueries &compressor, const sMultirobotInstance &instance, int thread_id);
        ~FormulaQuery();

        FormulaQuery(const FormulaQuery &) = delete;
        FormulaQuery &operator=(const FormulaQuery &) = delete;

        // The query of N_layers layers; upper_layers is the most this search will ask for, the
        // size an in-process formula is loaded at when it is not much larger than N_layers.
        int ask(int N_layers, int upper_layers, Answer &answer, sMultirobotEncodingContext_CNFsat &context);
        // Removes the answer file the last call left (sCOMPRESSOR_UNLINK_ERROR when that fails);
        // a query that never ran, or whose solver was killed, left none.
        int remove_Answer(int N_layers);

    private:
        int load(int N_layers);

        const sCompressorQueries &m_compressor;
        const sMultirobotInstance &m_instance;
        int m_thread_id;
        std::unique_ptr<sInProcessSolver> m_solver;
        std::unique_ptr<sMultirobotEncodingContext_CNFsat> m_context;
        int m_layers;
        bool m_answer_File;
    };

    // Whether the size guard lets a query of N_layers layers over instance be written.
    bool is_QueryWithinLimit(const sMultirobotInstance &instance, int N_layers) const;

private:
    // One query of the program back end; left_answer tells whether its answer file exists.
    int run_SATQuery(const sMultirobotInstance &instance, int N_layers, int thread_id,
                     sMultirobotEncodingContext_CNFsat &encoding_context, Answer &answer, bool &left_answer) const;
    // A CNF file that was opened but not completely written is removed: sCOMPRESSOR_CNF_WRITE_ERROR.
    int write_CNF(const sMultirobotInstance &instance, const std::string &cnf_filename,
                  sMultirobotEncodingContext_CNFsat &encoding_context) const;
};

} // namespace sVarno

#endif
