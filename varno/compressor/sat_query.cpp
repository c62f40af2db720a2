/*
 * The compressor's configuration and its conversation with the external SAT solver: file names,
 * the shell command, the answer word and the three searches over makespans.
 */
#include "varno/compressor/compressor.h"
#include "varno/compressor/encoding_table.h"
#include "varno/core/statistics.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace sVarno
{

/*----------------------------------------------------------------------------*/

const int sMultirobotSolutionCompressor::ANSWER_WORD_LENGTH;

namespace
{

const std::string NO_PREFIX = "";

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

sMultirobotSolutionCompressor::AttemptDatabaseRecord::AttemptDatabaseRecord(const sRobotArrangement &start_arrangement,
                                                                             const sRobotArrangement &final_arrangement)
    : m_start_arrangement(start_arrangement), m_final_arrangement(final_arrangement)
{
}

bool sMultirobotSolutionCompressor::AttemptDatabaseRecord::operator==(const AttemptDatabaseRecord &record) const
{
    return m_start_arrangement == record.m_start_arrangement && m_final_arrangement == record.m_final_arrangement;
}

bool sMultirobotSolutionCompressor::AttemptDatabaseRecord::operator<(const AttemptDatabaseRecord &record) const
{
    if (m_start_arrangement < record.m_start_arrangement)
        return true;
    if (record.m_start_arrangement < m_start_arrangement)
        return false;
    return m_final_arrangement < record.m_final_arrangement;
}

/*----------------------------------------------------------------------------*/

sMultirobotSolutionCompressor::sMultirobotSolutionCompressor(const std::string &sat_solver_path,
                                                             int sat_timeout,
                                                             int total_timeout,
                                                             int max_makespan,
                                                             int N_threads,
                                                             Encoding encoding)
    : m_sat_Timeout(sat_timeout),
      m_total_Timeout(total_timeout),
      m_max_Makespan(max_makespan),
      m_sat_Solver_Path(sat_solver_path),
      m_N_Threads(N_threads),
      m_encoding(encoding)
{
}

sMultirobotSolutionCompressor::sMultirobotSolutionCompressor(const sMultirobotSolutionCompressor &compressor)
    : m_sat_Timeout(compressor.m_sat_Timeout),
      m_total_Timeout(compressor.m_total_Timeout),
      m_max_Makespan(compressor.m_max_Makespan),
      m_sat_Solver_Path(compressor.m_sat_Solver_Path),
      m_N_Threads(compressor.m_N_Threads),
      m_encoding(compressor.m_encoding),
      m_local_Settings(compressor.m_local_Settings)
{
}

sMultirobotSolutionCompressor &sMultirobotSolutionCompressor::operator=(const sMultirobotSolutionCompressor &compressor)
{
    m_sat_Timeout = compressor.m_sat_Timeout;
    m_total_Timeout = compressor.m_total_Timeout;
    m_max_Makespan = compressor.m_max_Makespan;
    m_sat_Solver_Path = compressor.m_sat_Solver_Path;
    m_N_Threads = compressor.m_N_Threads;
    m_encoding = compressor.m_encoding;
    m_local_Settings = compressor.m_local_Settings;
    return *this;
}

/*----------------------------------------------------------------------------*/

const std::string &sMultirobotSolutionCompressor::get_CNF_Prefix(Encoding encoding)
{
    const sEncodingEntry *entry = sFind_Encoding(encoding);
    return entry != nullptr ? *entry->m_cnf_Prefix : NO_PREFIX;
}

const std::string &sMultirobotSolutionCompressor::get_Output_Prefix(Encoding encoding)
{
    const sEncodingEntry *entry = sFind_Encoding(encoding);
    return entry != nullptr ? *entry->m_output_Prefix : NO_PREFIX;
}

std::string sMultirobotSolutionCompressor::build_Filename(const std::string &prefix, int N_layers, int process_id,
                                                          int thread_id, const std::string &suffix)
{
    std::string filename = prefix + "_" + sInt_32_to_String(N_layers) + "-" + sInt_32_to_String(process_id);
    if (thread_id >= 0)
        filename += "#" + sInt_32_to_String(thread_id);
    return filename + suffix;
}

std::string sMultirobotSolutionCompressor::build_CNF_Filename(int N_layers, int thread_id) const
{
    return build_Filename(get_CNF_Prefix(m_encoding), N_layers, getpid(), thread_id, ".cnf");
}

std::string sMultirobotSolutionCompressor::build_Output_Filename(int N_layers, int thread_id) const
{
    return build_Filename(get_Output_Prefix(m_encoding), N_layers, getpid(), thread_id, ".txt");
}

std::string sMultirobotSolutionCompressor::build_SATCommand(const std::string &cnf_filename,
                                                            const std::string &output_filename) const
{
    std::string command = m_sat_Solver_Path;
    if (m_sat_Timeout != -1)
        command += " -cpu-lim=" + sInt_32_to_String(m_sat_Timeout);
    return command + " " + cnf_filename + " " + output_filename + " 1>/dev/null";
}

std::string sMultirobotSolutionCompressor::read_AnswerWord(FILE *answer_file)
{
    char word[ANSWER_WORD_LENGTH + 1];
    if (fscanf(answer_file, "%31s", word) != 1)
        return "";
    return word;
}

sMultirobotSolutionCompressor::Answer sMultirobotSolutionCompressor::classify_Answer(const std::string &word)
{
    if (word == "UNSAT")
        return ANSWER_UNSAT;
    if (word == "SAT")
        return ANSWER_SAT;
    if (word == "INDET")
        return ANSWER_INDET;
    return ANSWER_OTHER;
}

/*----------------------------------------------------------------------------*/

int sMultirobotSolutionCompressor::write_CNF(const sMultirobotInstance &instance, const std::string &cnf_filename,
                                             sMultirobotEncodingContext_CNFsat &encoding_context) const
{
    const sEncodingEntry *entry = sFind_Encoding(m_encoding);
    if (entry == nullptr)
    {
        return sCOMPRESSOR_ENCODING_ERROR;
    }
    return (instance.*entry->m_file_Writer)(cnf_filename, encoding_context, "", false);
}

int sMultirobotSolutionCompressor::remove_Output(int N_layers, int thread_id) const
{
    if (unlink(build_Output_Filename(N_layers, thread_id).c_str()) != 0)
        return sCOMPRESSOR_UNLINK_ERROR;
    return 0;
}

void sMultirobotSolutionCompressor::discard_Output(int N_layers, int thread_id) const
{
    if (N_layers > 0)
        unlink(build_Output_Filename(N_layers, thread_id).c_str());
}

int sMultirobotSolutionCompressor::run_SATQuery(const sMultirobotInstance &instance, int N_layers, int thread_id,
                                                sMultirobotEncodingContext_CNFsat &encoding_context,
                                                Answer &answer) const
{
    std::string cnf_filename = build_CNF_Filename(N_layers, thread_id);
    std::string output_filename = build_Output_Filename(N_layers, thread_id);

    // An oversized formula is never written: the guard answers in the solver's place, as a
    // solver that gave up would, so every search goes on as it does after such an answer.
    if (!is_QueryWithinLimit(instance, N_layers))
        return answer_Refused(output_filename, answer);

    int result = write_CNF(instance, cnf_filename, encoding_context);
    if (result < 0)
        return result;

    // An answer of the same name left by an earlier query or run must never pass for this
    // formula's: a solver that fails to write one then gives an open error, not a stale model.
    if (unlink(output_filename.c_str()) != 0 && errno != ENOENT)
    {
        unlink(cnf_filename.c_str());
        return sCOMPRESSOR_UNLINK_ERROR;
    }

    std::string command = build_SATCommand(cnf_filename, output_filename);
    if (system(command.c_str()) < 0)
    {
        // The shell may still have run the solver before the wait failed.
        unlink(cnf_filename.c_str());
        unlink(output_filename.c_str());
        return sCOMPRESSOR_SAT_SOLVER_ERROR;
    }
    s_GlobalPhaseStatistics.increment_Counter(&sPhaseStatistics::Phase::m_total_SAT_Calls);

    FILE *answer_file = fopen(output_filename.c_str(), "r");
    if (answer_file == NULL)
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
    count_Answer(answer);

    return 0;
}

/*----------------------------------------------------------------------------*/
// Every search keeps at most one answer file, kept_layers (0 = none): that of the query whose
// context is in final_context. It survives only when the search returns 0 with a makespan.

int sMultirobotSolutionCompressor::compute_OptimalMakespan(const sRobotArrangement &start_arrangement,
                                                           const sRobotArrangement &final_arrangement,
                                                           const sUndirectedGraph &environment,
                                                           int max_makespan,
                                                           int &makespan,
                                                           sMultirobotEncodingContext_CNFsat &final_context,
                                                           int thread_id)
{
    sMultirobotInstance instance(environment, start_arrangement, final_arrangement);
    makespan = -1;
    if (max_makespan < 1)
        return 0;
    if (max_makespan > MAX_SEARCHED_MAKESPAN)
        max_makespan = MAX_SEARCHED_MAKESPAN;

    int kept_layers = 0;
    for (int N_layers = max_makespan + 1; N_layers >= 2; --N_layers)
    {
        sMultirobotEncodingContext_CNFsat encoding_context(N_layers);
        Answer answer;
        int result = run_SATQuery(instance, N_layers, thread_id, encoding_context, answer);
        if (result < 0)
        {
            discard_Output(kept_layers, thread_id);
            return result;
        }
        switch (answer)
        {
        case ANSWER_SAT:
            if (kept_layers > 0 && (result = remove_Output(kept_layers, thread_id)) < 0)
            {
                discard_Output(N_layers, thread_id);
                return result;
            }
            kept_layers = N_layers;
            makespan = N_layers - 1;
            final_context = encoding_context;
            break;
        case ANSWER_UNSAT:
            if ((result = remove_Output(N_layers, thread_id)) < 0)
            {
                discard_Output(kept_layers, thread_id);
                return result;
            }
            return 0;
        case ANSWER_INDET:
            makespan = -1;
            result = remove_Output(N_layers, thread_id);
            if (kept_layers > 0 && remove_Output(kept_layers, thread_id) < 0)
                result = sCOMPRESSOR_UNLINK_ERROR;
            return result;
        default:
            if ((result = remove_Output(N_layers, thread_id)) < 0)
            {
                discard_Output(kept_layers, thread_id);
                return result;
            }
            break;
        }
    }
    return 0;
}

int sMultirobotSolutionCompressor::compute_OptimalMakespan(const sRobotArrangement &start_arrangement,
                                                           const sRobotArrangement &final_arrangement,
                                                           const sUndirectedGraph &environment,
                                                           int max_makespan,
                                                           int &makespan,
                                                           int thread_id)
{
    sMultirobotEncodingContext_CNFsat final_context;
    int result = compute_OptimalMakespan(start_arrangement, final_arrangement, environment, max_makespan,
                                         makespan, final_context, thread_id);
    if (result < 0)
        return result;
    // Without the context nobody can decode the answer that the search kept.
    return makespan >= 0 ? remove_Output(makespan + 1, thread_id) : 0;
}

int sMultirobotSolutionCompressor::compute_OptimalMakespan(const sRobotArrangement &start_arrangement,
                                                           const sRobotArrangement &final_arrangement,
                                                           const sUndirectedGraph &environment,
                                                           int min_makespan,
                                                           int max_makespan,
                                                           int &makespan,
                                                           sMultirobotEncodingContext_CNFsat &final_context,
                                                           int thread_id)
{
    return bisect_Makespan(start_arrangement, final_arrangement, environment, min_makespan, max_makespan,
                           makespan, final_context, thread_id, false);
}

int sMultirobotSolutionCompressor::compute_OptimalMakespan(const sRobotArrangement &start_arrangement,
                                                           const sRobotArrangement &final_arrangement,
                                                           const sUndirectedGraph &environment,
                                                           int min_makespan,
                                                           int max_makespan,
                                                           int &makespan,
                                                           int thread_id)
{
    sMultirobotEncodingContext_CNFsat final_context;
    int result = compute_OptimalMakespan(start_arrangement, final_arrangement, environment, min_makespan,
                                         max_makespan, makespan, final_context, thread_id);
    if (result < 0)
        return result;
    return makespan >= 0 ? remove_Output(makespan + 1, thread_id) : 0;
}

int sMultirobotSolutionCompressor::compute_SuboptimalMakespan(const sRobotArrangement &start_arrangement,
                                                              const sRobotArrangement &final_arrangement,
                                                              const sUndirectedGraph &environment,
                                                              int min_makespan,
                                                              int max_makespan,
                                                              int &makespan,
                                                              sMultirobotEncodingContext_CNFsat &final_context,
                                                              int thread_id)
{
    return bisect_Makespan(start_arrangement, final_arrangement, environment, min_makespan, max_makespan,
                           makespan, final_context, thread_id, true);
}

int sMultirobotSolutionCompressor::compute_SuboptimalMakespan(const sRobotArrangement &start_arrangement,
                                                              const sRobotArrangement &final_arrangement,
                                                              const sUndirectedGraph &environment,
                                                              int min_makespan,
                                                              int max_makespan,
                                                              int &makespan,
                                                              int thread_id)
{
    sMultirobotEncodingContext_CNFsat final_context;
    int result = compute_SuboptimalMakespan(start_arrangement, final_arrangement, environment, min_makespan,
                                            max_makespan, makespan, final_context, thread_id);
    if (result < 0)
        return result;
    return makespan >= 0 ? remove_Output(makespan + 1, thread_id) : 0;
}

// The two bisections differ only in what a satisfiable answer does: the optimal one narrows
// the range from above, the first-success one stops at it.
int sMultirobotSolutionCompressor::bisect_Makespan(const sRobotArrangement &start_arrangement,
                                                   const sRobotArrangement &final_arrangement,
                                                   const sUndirectedGraph &environment,
                                                   int min_makespan,
                                                   int max_makespan,
                                                   int &makespan,
                                                   sMultirobotEncodingContext_CNFsat &final_context,
                                                   int thread_id,
                                                   bool first_success)
{
    sMultirobotInstance instance(environment, start_arrangement, final_arrangement);
    makespan = -1;
    // No plan has a negative number of steps, and a layer count must be positive.
    if (min_makespan < 0)
        min_makespan = 0;
    if (max_makespan > MAX_SEARCHED_MAKESPAN)
        max_makespan = MAX_SEARCHED_MAKESPAN;
    if (min_makespan > max_makespan)
        return 0;

    int lo = min_makespan - 1;
    int hi = max_makespan + 1;
    int kept_layers = 0;

    while (hi - lo > 1)
    {
        int mid = hi - (hi - lo) / 2;
        int N_layers = mid + 1;
        sMultirobotEncodingContext_CNFsat encoding_context(N_layers);
        Answer answer;
        int result = run_SATQuery(instance, N_layers, thread_id, encoding_context, answer);
        if (result < 0)
        {
            discard_Output(kept_layers, thread_id);
            return result;
        }
        switch (answer)
        {
        case ANSWER_SAT:
            if (kept_layers > 0 && (result = remove_Output(kept_layers, thread_id)) < 0)
            {
                discard_Output(N_layers, thread_id);
                return result;
            }
            kept_layers = N_layers;
            final_context = encoding_context;
            if (first_success)
            {
                makespan = mid;
                return 0;
            }
            hi = mid;
            break;
        case ANSWER_UNSAT:
            if ((result = remove_Output(N_layers, thread_id)) < 0)
            {
                discard_Output(kept_layers, thread_id);
                return result;
            }
            lo = mid;
            break;
        default:
            // Without a definite answer the range cannot be narrowed: the search gives up.
            makespan = -1;
            result = remove_Output(N_layers, thread_id);
            if (kept_layers > 0 && remove_Output(kept_layers, thread_id) < 0)
                result = sCOMPRESSOR_UNLINK_ERROR;
            return result;
        }
    }
    makespan = (hi <= max_makespan) ? hi : -1;
    return 0;
}

} // namespace sVarno
