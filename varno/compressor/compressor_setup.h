/*
 * The compressor's configuration and the names of its query files: the back end, the limits,
 * the work directory and the deadline a compressor asks under, and the file names, command and
 * answer words of the program back end. sMultirobotSolutionCompressor derives from
 * sCompressorSetup, so every name here is reached as sMultirobotSolutionCompressor::name.
 */
#ifndef VARNO_COMPRESSOR_COMPRESSOR_SETUP_H
#define VARNO_COMPRESSOR_COMPRESSOR_SETUP_H

#include "varno/compressor/compressor_arrangements.h"
#include "varno/search/deadline.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace sVarno
{

// Who answers the compressor's SAT queries (sat_backend.h).
enum sSATBackend : int
{
    sSAT_BACKEND_PROGRAM = 0,
    sSAT_BACKEND_CADICAL = 1
};

// The library's back end wherever none is chosen: the external program of the compressor's
// set-up. (varno-tool and the Python module choose sFRONT_END_SAT_BACKEND, registry.h.)
const sSATBackend sSAT_BACKEND_DEFAULT = sSAT_BACKEND_PROGRAM;

// What bounds one SAT call: a CPU limit in seconds (-1: none) and the caller's deadline with its
// stop flag.
struct sSATBounds
{
    int m_cpu_Limit = -1;
    sDeadline m_deadline;

    bool is_Passed(void) const { return m_deadline.is_Passed(); }
};

class sCompressorSetup : public sCompressorArrangements
{
public:
    static const std::string CNF_INVERSE_FILENAME_PREFIX;
    static const std::string OUTPUT_INVERSE_FILENAME_PREFIX;
    static const std::string CNF_ADVANCED_FILENAME_PREFIX;
    static const std::string OUTPUT_ADVANCED_FILENAME_PREFIX;
    static const std::string CNF_DIFFERENTIAL_FILENAME_PREFIX;
    static const std::string OUTPUT_DIFFERENTIAL_FILENAME_PREFIX;
    static const std::string CNF_BIJECTION_FILENAME_PREFIX;
    static const std::string OUTPUT_BIJECTION_FILENAME_PREFIX;
    static const std::string CNF_HEURISTIC_DIFFERENTIAL_FILENAME_PREFIX;
    static const std::string OUTPUT_HEURISTIC_DIFFERENTIAL_FILENAME_PREFIX;
    static const std::string CNF_HEURISTIC_BIJECTION_FILENAME_PREFIX;
    static const std::string OUTPUT_HEURISTIC_BIJECTION_FILENAME_PREFIX;

    // The longest first word of an answer file that is read; the rest of a longer word is cut.
    static const int ANSWER_WORD_LENGTH = 31;

    sCompressorSetup(const std::string &sat_solver_path, int sat_timeout, int total_timeout, int max_makespan,
                     int N_threads, Encoding encoding);
    // Copies the configuration; the unreadable-answer count starts at 0 (copy) or stays as it
    // was (assignment).
    sCompressorSetup(const sCompressorSetup &setup);
    sCompressorSetup &operator=(const sCompressorSetup &setup);

    /*------------------------------------------------------------------------*/
    // Back end and bounds.

    void setup_SATBackend(sSATBackend backend) { m_sat_Backend = backend; }
    void setup_Incremental(bool incremental) { m_incremental = incremental; }
    // How the threaded passes share the plan among workers (compressor_records.h).
    void setup_ThreadSplit(ThreadSplit split) { m_thread_Split = split; }
    // Kept by value; a stop flag it points at must outlive the compressor's calls.
    void setup_Deadline(const sDeadline &deadline) { m_deadline = deadline; }
    // The directory holding compress/, which must exist ("": the working directory, which the
    // compressor never changes, so a caller's other threads keep theirs).
    void setup_WorkDirectory(const std::string &directory) { m_work_Directory = directory; }
    int get_UnreadableAnswers(void) const { return m_unreadable_Answers.load(); }
    // Whether queries must stop now.
    bool is_Stopped(void) const { return m_deadline.is_Passed(); }
    sSATBounds get_Bounds(void) const
    {
        sSATBounds bounds;
        bounds.m_cpu_Limit = m_sat_Timeout;
        bounds.m_deadline = m_deadline;
        return bounds;
    }

    /*------------------------------------------------------------------------*/
    // Files, command and answers.

    // Empty for a value that is none of the six encodings.
    static const std::string &get_CNF_Prefix(Encoding encoding);
    static const std::string &get_Output_Prefix(Encoding encoding);
    // prefix + "_" + N_layers + "-" + process_id [+ "#" + thread_id] + suffix; the worker part
    // is present for thread_id >= 0 only.
    static std::string build_Filename(const std::string &prefix, int N_layers, int process_id, int thread_id,
                                      const std::string &suffix);
    // The names of this process's query files for N_layers layers, under the work directory.
    std::string build_CNF_Filename(int N_layers, int thread_id) const;
    std::string build_Output_Filename(int N_layers, int thread_id) const;
    // filename under the work directory (unchanged without one).
    std::string in_WorkDirectory(const std::string &filename) const;
    // solver [-cpu-lim=timeout] cnf answer 1>/dev/null (no limit part for a timeout of -1).
    std::string build_SATCommand(const std::string &cnf_filename, const std::string &output_filename) const;

    // Reads the first whitespace-delimited word, at most ANSWER_WORD_LENGTH characters; an
    // empty stream gives the empty word.
    static std::string read_AnswerWord(FILE *answer_file);
    static Answer classify_Answer(const std::string &word);

protected:
    void count_UnreadableAnswer(void) const { ++m_unreadable_Answers; }
    // Removes the answer file of N_layers layers: sCOMPRESSOR_UNLINK_ERROR when that fails.
    int remove_Output(int N_layers, int thread_id) const;
    // The same on a path that already fails (N_layers 0: nothing); the error of the path wins.
    void discard_Output(int N_layers, int thread_id) const;

public:
    sSATBackend m_sat_Backend = sSAT_BACKEND_DEFAULT;
    bool m_incremental = true;
    ThreadSplit m_thread_Split = THREAD_SPLIT_PIECES;
    std::string m_work_Directory;
    // Set before a pass starts its workers; read by all of them.
    sDeadline m_deadline;
    mutable std::atomic<int> m_unreadable_Answers{0};

    int m_sat_Timeout;
    int m_total_Timeout;
    int m_max_Makespan;
    std::string m_sat_Solver_Path;
    int m_N_Threads;
    Encoding m_encoding;

    LocalSettings m_local_Settings;
};

} // namespace sVarno

#endif
