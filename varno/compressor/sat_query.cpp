/*
 * The compressor's conversation with its SAT back end: one query, the formula a search keeps,
 * and the three searches over makespans (the configuration and file names: compressor_setup.cpp).
 */
#include "varno/compressor/compressor.h"
#include "varno/compressor/encoding_table.h"
#include "varno/compressor/sat_backend.h"
#include "varno/core/statistics.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace sVarno
{

/*----------------------------------------------------------------------------*/

namespace
{

// The bisections compute hi = max + 1 and hi - lo with lo >= -1; this keeps both in int.
const int MAX_SEARCHED_MAKESPAN = INT_MAX - 2;

void count_Answer(sMultirobotSolutionCompressor::Answer answer)
{
    switch (answer)
    {
    case sMultirobotSolutionCompressor::ANSWER_SAT:
        s_GlobalPhaseStatistics.increment_Counter(&sPhaseStatistics::Phase::m_SAT_Calls);
        break;
    case sMultirobotSolutionCompressor::ANSWER_UNSAT:
        s_GlobalPhaseStatistics.increment_Counter(&sPhaseStatistics::Phase::m_UNSAT_Calls);
        break;
    case sMultirobotSolutionCompressor::ANSWER_INDET:
        s_GlobalPhaseStatistics.increment_Counter(&sPhaseStatistics::Phase::m_INDET_Calls);
        break;
    default:
        break;
    }
}

} // namespace

/*----------------------------------------------------------------------------*/

int sCompressorQueries::write_CNF(const sMultirobotInstance &instance, const std::string &cnf_filename,
                                  sMultirobotEncodingContext_CNFsat &encoding_context) const
{
    const sEncodingEntry *entry = sFind_Encoding(m_encoding);
    if (entry == nullptr)
    {
        return sCOMPRESSOR_ENCODING_ERROR;
    }
    if (!encoding_context.is_Ready())
    {
        return sINSTANCE_CNF_LAYER_ERROR;
    }
    FILE *output = fopen(cnf_filename.c_str(), "w");
    if (output == nullptr)
    {
        return sINSTANCE_CNF_OPEN_ERROR;
    }
    (instance.*entry->m_stream_Writer)(output, encoding_context, "", false);
    // A cut-off formula could be answered SAT or UNSAT for the wrong question: a write that
    // did not complete is an error of its own, never a query.
    bool failed = ferror(output) != 0;
    if (fclose(output) != 0)
    {
        failed = true;
    }
    if (failed)
    {
        unlink(cnf_filename.c_str());
        return sCOMPRESSOR_CNF_WRITE_ERROR;
    }
    return 0;
}

int sCompressorQueries::run_SATQuery(const sMultirobotInstance &instance, int N_layers, int thread_id,
                                     sMultirobotEncodingContext_CNFsat &encoding_context, Answer &answer,
                                     bool &left_answer) const
{
    left_answer = false;
    int result = sCheck_SATSolverPath(m_sat_Solver_Path);
    if (result < 0)
    {
        return result;
    }
    std::string cnf_filename = build_CNF_Filename(N_layers, thread_id);
    std::string output_filename = build_Output_Filename(N_layers, thread_id);

    // An oversized formula is never written: the guard answers in the solver's place, as a
    // solver that gave up would, so every search goes on as it does after such an answer.
    if (!is_QueryWithinLimit(instance, N_layers))
    {
        answer = ANSWER_INDET;
        return 0;
    }

    result = write_CNF(instance, cnf_filename, encoding_context);
    if (result < 0)
    {
        return result;
    }

    // An answer of the same name left by an earlier query or run must never pass for this
    // formula's: a solver that fails to write one then gives an open error, not a stale model.
    if (unlink(output_filename.c_str()) != 0 && errno != ENOENT)
    {
        unlink(cnf_filename.c_str());
        return sCOMPRESSOR_UNLINK_ERROR;
    }

    bool stopped = false;
    if (sRun_SATProgram(m_sat_Solver_Path, cnf_filename, output_filename, get_Bounds(), stopped) < 0)
    {
        unlink(cnf_filename.c_str());
        unlink(output_filename.c_str());
        return sCOMPRESSOR_SAT_SOLVER_ERROR;
    }
    s_GlobalPhaseStatistics.increment_Counter(&sPhaseStatistics::Phase::m_total_SAT_Calls);

    if (stopped)
    {
        // Whatever a killed solver left is no answer.
        unlink(cnf_filename.c_str());
        unlink(output_filename.c_str());
        answer = ANSWER_INDET;
        count_Answer(answer);
        return 0;
    }

    FILE *answer_file = fopen(output_filename.c_str(), "r");
    if (answer_file == nullptr)
    {
        unlink(cnf_filename.c_str());
        return sCOMPRESSOR_OPEN_ERROR;
    }
    std::string word = read_AnswerWord(answer_file);
    fclose(answer_file);

    if (unlink(cnf_filename.c_str()) != 0)
    {
        unlink(output_filename.c_str());
        return sCOMPRESSOR_UNLINK_ERROR;
    }
    answer = classify_Answer(word);
    left_answer = true;
    count_Answer(answer);
    if (answer == ANSWER_OTHER)
    {
        count_UnreadableAnswer();
    }
    return 0;
}

/*----------------------------------------------------------------------------*/

namespace
{

// "Goal reached by layer": the bits of each robot's location (or each vertex's occupant) at that
// layer set to the goal's, as the goal's own unit clauses set them at the last layer.
void goal_Assumptions(sDecoderFamily decoder, const sMultirobotInstance &instance,
                      const sMultirobotEncodingContext_CNFsat &context, int layer, std::vector<int> &assumptions)
{
    const sRobotArrangement &goal = instance.m_goal_arrangement;
    std::vector<std::pair<sSpecifiedStateIdentifier, int>> states;
    if (decoder == sDECODER_ROBOT_LOCATION)
    {
        for (int robot_id = 1; robot_id <= goal.get_RobotCount(); ++robot_id)
        {
            int vertex_id = goal.get_RobotLocation(robot_id);
            if (vertex_id >= 0)
            {
                states.push_back(std::make_pair(
                    sSpecifiedStateIdentifier(&context.m_robot_Location, sIntegerIndex(robot_id), sIntegerIndex(layer)),
                    vertex_id));
            }
        }
    }
    else
    {
        for (int vertex_id = 0; vertex_id < goal.get_VertexCount(); ++vertex_id)
        {
            states.push_back(std::make_pair(
                sSpecifiedStateIdentifier(&context.m_vertex_Occupancy, sIntegerIndex(vertex_id), sIntegerIndex(layer)),
                goal.get_VertexOccupancy(vertex_id)));
        }
    }
    for (const std::pair<sSpecifiedStateIdentifier, int> &state : states)
    {
        sClauseBits bits(state.first);
        for (int i = 0; i < bits.m_count; ++i)
        {
            int variable = bits.m_first + i;
            assumptions.push_back(sStateClauseGenerator::calc_Bit(i, state.second) == 1 ? variable : -variable);
        }
    }
}

} // namespace

sCompressorQueries::FormulaQuery::FormulaQuery(const sCompressorQueries &compressor,
                                               const sMultirobotInstance &instance, int thread_id)
    : m_compressor(compressor), m_instance(instance), m_thread_id(thread_id), m_layers(0), m_answer_File(false)
{
}

int sCompressorQueries::FormulaQuery::remove_Answer(int N_layers)
{
    if (!m_answer_File)
    {
        return 0;
    }
    m_answer_File = false;
    return m_compressor.remove_Output(N_layers, m_thread_id);
}

sCompressorQueries::FormulaQuery::~FormulaQuery() {}

int sCompressorQueries::FormulaQuery::load(int N_layers)
{
    const sEncodingEntry *entry = sFind_Encoding(m_compressor.m_encoding);
    if (entry == nullptr)
    {
        return sCOMPRESSOR_ENCODING_ERROR;
    }
    m_solver.reset();
    m_layers = 0;
    std::unique_ptr<sInProcessSolver> solver(new sInProcessSolver);
    std::unique_ptr<sMultirobotEncodingContext_CNFsat> context(new sMultirobotEncodingContext_CNFsat(N_layers));
    if (!context->is_Ready())
    {
        return sINSTANCE_CNF_LAYER_ERROR;
    }
    context->m_clause_Sink = solver.get();
    (m_instance.*entry->m_stream_Writer)(nullptr, *context, "", false);
    context->m_clause_Sink = nullptr;
    m_solver = std::move(solver);
    m_context = std::move(context);
    m_layers = N_layers;
    return 0;
}

int sCompressorQueries::FormulaQuery::ask(int N_layers, int upper_layers, Answer &answer,
                                          sMultirobotEncodingContext_CNFsat &context)
{
    m_answer_File = false;
    // Past the deadline no query runs: the search gives up as on an indeterminate answer.
    if (m_compressor.is_Stopped())
    {
        answer = ANSWER_INDET;
        return 0;
    }
    if (m_compressor.m_sat_Backend == sSAT_BACKEND_PROGRAM)
    {
        int result = m_compressor.run_SATQuery(m_instance, N_layers, m_thread_id, context, answer, m_answer_File);
        return result;
    }
    const sEncodingEntry *entry = sFind_Encoding(m_compressor.m_encoding);
    if (entry == nullptr)
    {
        return sCOMPRESSOR_ENCODING_ERROR;
    }
    if (m_solver == nullptr || N_layers > m_layers || (!m_compressor.m_incremental && N_layers != m_layers))
    {
        // One formula of the search's upper size answers every smaller question, unless it is
        // so much larger that a fresh small formula is cheaper.
        int layers = N_layers;
        if (m_compressor.m_incremental && upper_layers > N_layers && upper_layers <= 2 * N_layers + 1
            && m_compressor.is_QueryWithinLimit(m_instance, upper_layers))
        {
            layers = upper_layers;
        }
        // A formula above the size limit is never built: refused as the program back end refuses.
        if (layers == N_layers && !m_compressor.is_QueryWithinLimit(m_instance, N_layers))
        {
            answer = ANSWER_INDET;
            return 0;
        }
        int result = load(layers);
        if (result < 0)
        {
            return result;
        }
    }
    std::vector<int> assumptions;
    if (N_layers < m_layers)
    {
        goal_Assumptions(entry->m_decoder, m_instance, *m_context, N_layers - 1, assumptions);
    }
    answer = m_solver->solve(assumptions, m_compressor.get_Bounds());
    s_GlobalPhaseStatistics.increment_Counter(&sPhaseStatistics::Phase::m_total_SAT_Calls);
    count_Answer(answer);
    if (answer == ANSWER_SAT)
    {
        std::shared_ptr<std::vector<int>> model(new std::vector<int>);
        m_solver->get_Model(*model);
        context = *m_context;
        context.m_model = model;
    }
    return 0;
}

/*----------------------------------------------------------------------------*/

sCompressorSearches::KeptAnswer::KeptAnswer(const sCompressorSearches &compressor, int thread_id)
    : m_compressor(compressor), m_thread_id(thread_id), m_layers(0)
{
}

sCompressorSearches::KeptAnswer::~KeptAnswer() { m_compressor.discard_Output(m_layers, m_thread_id); }

int sCompressorSearches::KeptAnswer::keep(int N_layers)
{
    if (m_layers > 0)
    {
        int result = m_compressor.remove_Output(m_layers, m_thread_id);
        if (result < 0)
        {
            // The new answer goes at once; the old one stays this object's to discard.
            m_compressor.discard_Output(N_layers, m_thread_id);
            return result;
        }
    }
    m_layers = N_layers;
    return 0;
}

int sCompressorSearches::KeptAnswer::drop(void)
{
    int layers = m_layers;
    m_layers = 0;
    return layers > 0 ? m_compressor.remove_Output(layers, m_thread_id) : 0;
}

/*----------------------------------------------------------------------------*/

// Every search keeps at most one answer file (KeptAnswer): that of the query whose context is in
// final_context. It survives only when the search returns 0 with a makespan.

int sCompressorSearches::compute_OptimalMakespan(const sRobotArrangement &start_arrangement,
                                                 const sRobotArrangement &final_arrangement,
                                                 const sUndirectedGraph &environment, int max_makespan, int &makespan,
                                                 sMultirobotEncodingContext_CNFsat &final_context, int thread_id)
{
    sMultirobotInstance instance(environment, start_arrangement, final_arrangement);
    makespan = -1;
    if (max_makespan < 1)
    {
        return 0;
    }
    if (max_makespan > MAX_SEARCHED_MAKESPAN)
    {
        max_makespan = MAX_SEARCHED_MAKESPAN;
    }

    FormulaQuery query(*this, instance, thread_id);
    KeptAnswer kept(*this, thread_id);
    for (int N_layers = max_makespan + 1; N_layers >= 2; --N_layers)
    {
        sMultirobotEncodingContext_CNFsat encoding_context(N_layers);
        Answer answer;
        int result = query.ask(N_layers, max_makespan + 1, answer, encoding_context);
        if (result < 0)
        {
            return result;
        }
        switch (answer)
        {
        case ANSWER_SAT:
            if ((result = kept.keep(N_layers)) < 0)
            {
                return result;
            }
            makespan = N_layers - 1;
            final_context = encoding_context;
            break;
        case ANSWER_UNSAT:
            if ((result = query.remove_Answer(N_layers)) < 0)
            {
                return result;
            }
            kept.release();
            return 0;
        case ANSWER_INDET:
            makespan = -1;
            result = query.remove_Answer(N_layers);
            if (kept.drop() < 0)
            {
                result = sCOMPRESSOR_UNLINK_ERROR;
            }
            return result;
        default:
            if ((result = query.remove_Answer(N_layers)) < 0)
            {
                return result;
            }
            break;
        }
    }
    kept.release();
    return 0;
}

int sCompressorSearches::compute_OptimalMakespan(const sRobotArrangement &start_arrangement,
                                                 const sRobotArrangement &final_arrangement,
                                                 const sUndirectedGraph &environment, int max_makespan, int &makespan,
                                                 int thread_id)
{
    sMultirobotEncodingContext_CNFsat final_context;
    int result = compute_OptimalMakespan(start_arrangement, final_arrangement, environment, max_makespan, makespan,
                                         final_context, thread_id);
    if (result < 0)
    {
        return result;
    }
    // Without the context nobody can decode the answer that the search kept.
    return makespan >= 0 ? remove_Output(makespan + 1, thread_id) : 0;
}

int sCompressorSearches::compute_OptimalMakespan(const sRobotArrangement &start_arrangement,
                                                 const sRobotArrangement &final_arrangement,
                                                 const sUndirectedGraph &environment, int min_makespan,
                                                 int max_makespan, int &makespan,
                                                 sMultirobotEncodingContext_CNFsat &final_context, int thread_id)
{
    return bisect_Makespan(start_arrangement, final_arrangement, environment, min_makespan, max_makespan, makespan,
                           final_context, thread_id, false);
}

int sCompressorSearches::compute_OptimalMakespan(const sRobotArrangement &start_arrangement,
                                                 const sRobotArrangement &final_arrangement,
                                                 const sUndirectedGraph &environment, int min_makespan,
                                                 int max_makespan, int &makespan, int thread_id)
{
    sMultirobotEncodingContext_CNFsat final_context;
    int result = compute_OptimalMakespan(start_arrangement, final_arrangement, environment, min_makespan, max_makespan,
                                         makespan, final_context, thread_id);
    if (result < 0)
    {
        return result;
    }
    return makespan >= 0 ? remove_Output(makespan + 1, thread_id) : 0;
}

int sCompressorSearches::compute_SuboptimalMakespan(const sRobotArrangement &start_arrangement,
                                                    const sRobotArrangement &final_arrangement,
                                                    const sUndirectedGraph &environment, int min_makespan,
                                                    int max_makespan, int &makespan,
                                                    sMultirobotEncodingContext_CNFsat &final_context, int thread_id)
{
    return bisect_Makespan(start_arrangement, final_arrangement, environment, min_makespan, max_makespan, makespan,
                           final_context, thread_id, true);
}

int sCompressorSearches::compute_SuboptimalMakespan(const sRobotArrangement &start_arrangement,
                                                    const sRobotArrangement &final_arrangement,
                                                    const sUndirectedGraph &environment, int min_makespan,
                                                    int max_makespan, int &makespan, int thread_id)
{
    sMultirobotEncodingContext_CNFsat final_context;
    int result = compute_SuboptimalMakespan(start_arrangement, final_arrangement, environment, min_makespan,
                                            max_makespan, makespan, final_context, thread_id);
    if (result < 0)
    {
        return result;
    }
    return makespan >= 0 ? remove_Output(makespan + 1, thread_id) : 0;
}

// The two bisections differ only in what a satisfiable answer does: the optimal one narrows
// the range from above, the first-success one stops at it.
int sCompressorSearches::bisect_Makespan(const sRobotArrangement &start_arrangement,
                                         const sRobotArrangement &final_arrangement,
                                         const sUndirectedGraph &environment, int min_makespan, int max_makespan,
                                         int &makespan, sMultirobotEncodingContext_CNFsat &final_context, int thread_id,
                                         bool first_success)
{
    sMultirobotInstance instance(environment, start_arrangement, final_arrangement);
    makespan = -1;
    // No plan has a negative number of steps, and a layer count must be positive.
    if (min_makespan < 0)
    {
        min_makespan = 0;
    }
    if (max_makespan > MAX_SEARCHED_MAKESPAN)
    {
        max_makespan = MAX_SEARCHED_MAKESPAN;
    }
    if (min_makespan > max_makespan)
    {
        return 0;
    }

    int lo = min_makespan - 1;
    int hi = max_makespan + 1;
    FormulaQuery query(*this, instance, thread_id);
    KeptAnswer kept(*this, thread_id);

    while (hi - lo > 1)
    {
        int mid = hi - (hi - lo) / 2;
        int N_layers = mid + 1;
        sMultirobotEncodingContext_CNFsat encoding_context(N_layers);
        Answer answer;
        // Every later question lies below hi: a formula of hi layers answers them all.
        int result = query.ask(N_layers, hi, answer, encoding_context);
        if (result < 0)
        {
            return result;
        }
        switch (answer)
        {
        case ANSWER_SAT:
            if ((result = kept.keep(N_layers)) < 0)
            {
                return result;
            }
            final_context = encoding_context;
            if (first_success)
            {
                makespan = mid;
                kept.release();
                return 0;
            }
            hi = mid;
            break;
        case ANSWER_UNSAT:
            if ((result = query.remove_Answer(N_layers)) < 0)
            {
                return result;
            }
            lo = mid;
            break;
        default:
            // Without a definite answer the range cannot be narrowed: the search gives up.
            makespan = -1;
            result = query.remove_Answer(N_layers);
            if (kept.drop() < 0)
            {
                result = sCOMPRESSOR_UNLINK_ERROR;
            }
            return result;
        }
    }
    makespan = (hi <= max_makespan) ? hi : -1;
    if (makespan >= 0)
    {
        kept.release();
    }
    return 0;
}

} // namespace sVarno
