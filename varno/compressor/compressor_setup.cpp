/*
 * Holds the compressor's settings and derives from them the file names, the solver command line
 * and the meaning of an answer for the program back end. Names are recomputed on each use, not
 * stored, so writing, reading and removing a file agree only while the encoding, work directory,
 * layer count and thread id stay the same. An answer file is read in two stages: its first word is
 * taken from the stream, then classified.
 */
#include "varno/compressor/compressor_setup.h"
#include "varno/compressor/encoding_table.h"
#include "varno/core/types.h"

#include <unistd.h>

namespace sVarno
{

// The class supplies the value; this definition gives the constant the storage it needs when its
// address is taken or a reference binds to it.
const int sCompressorSetup::ANSWER_WORD_LENGTH;

namespace
{

// The prefix getters return references, so their fallback must outlive the call; a local string
// would leave the caller with a dangling one.
const std::string NO_PREFIX = "";

} // namespace

/*----------------------------------------------------------------------------*/

sCompressorSetup::sCompressorSetup(const std::string &sat_solver_path, int sat_timeout, int total_timeout,
                                   int max_makespan, int N_threads, Encoding encoding)
    : m_sat_Timeout(sat_timeout), m_total_Timeout(total_timeout), m_max_Makespan(max_makespan),
      m_sat_Solver_Path(sat_solver_path), m_N_Threads(N_threads), m_encoding(encoding)
{
}

// Members are listed by hand, so a new setting must be added both here and in operator=. One
// forgotten here would take its default in the copy; one forgotten there would keep the target's
// old value.
sCompressorSetup::sCompressorSetup(const sCompressorSetup &setup)
    : sCompressorArrangements(setup), m_sat_Backend(setup.m_sat_Backend), m_incremental(setup.m_incremental),
      m_thread_Split(setup.m_thread_Split), m_work_Directory(setup.m_work_Directory), m_deadline(setup.m_deadline),
      m_sat_Timeout(setup.m_sat_Timeout), m_total_Timeout(setup.m_total_Timeout), m_max_Makespan(setup.m_max_Makespan),
      m_sat_Solver_Path(setup.m_sat_Solver_Path), m_N_Threads(setup.m_N_Threads), m_encoding(setup.m_encoding),
      m_local_Settings(setup.m_local_Settings)
{
}

sCompressorSetup &sCompressorSetup::operator=(const sCompressorSetup &setup)
{
    m_sat_Backend = setup.m_sat_Backend;
    m_incremental = setup.m_incremental;
    m_thread_Split = setup.m_thread_Split;
    m_work_Directory = setup.m_work_Directory;
    m_deadline = setup.m_deadline;
    m_sat_Timeout = setup.m_sat_Timeout;
    m_total_Timeout = setup.m_total_Timeout;
    m_max_Makespan = setup.m_max_Makespan;
    m_sat_Solver_Path = setup.m_sat_Solver_Path;
    m_N_Threads = setup.m_N_Threads;
    m_encoding = setup.m_encoding;
    m_local_Settings = setup.m_local_Settings;
    return *this;
}

/*----------------------------------------------------------------------------*/

const std::string &sCompressorSetup::get_CNF_Prefix(Encoding encoding)
{
    const sEncodingEntry *entry = sFind_Encoding(encoding);
    return entry != nullptr ? *entry->m_cnf_Prefix : NO_PREFIX;
}

const std::string &sCompressorSetup::get_Output_Prefix(Encoding encoding)
{
    const sEncodingEntry *entry = sFind_Encoding(encoding);
    return entry != nullptr ? *entry->m_output_Prefix : NO_PREFIX;
}

// With prefix "p", 5 layers, process 120 and suffix ".cnf", thread 3 gives "p_5-120#3.cnf" and
// thread -1 gives "p_5-120.cnf". The process id separates programs sharing a directory, the thread
// id the workers within one.
std::string sCompressorSetup::build_Filename(const std::string &prefix, int N_layers, int process_id, int thread_id,
                                             const std::string &suffix)
{
    std::string filename = prefix + "_" + sInt_32_to_String(N_layers) + "-" + sInt_32_to_String(process_id);
    if (thread_id >= 0)
    {
        filename += "#" + sInt_32_to_String(thread_id);
    }
    return filename + suffix;
}

// Without a work directory the name stays relative to the process's current directory.
std::string sCompressorSetup::in_WorkDirectory(const std::string &filename) const
{
    return m_work_Directory.empty() ? filename : m_work_Directory + "/" + filename;
}

std::string sCompressorSetup::build_CNF_Filename(int N_layers, int thread_id) const
{
    return in_WorkDirectory(build_Filename(get_CNF_Prefix(m_encoding), N_layers, getpid(), thread_id, ".cnf"));
}

std::string sCompressorSetup::build_Output_Filename(int N_layers, int thread_id) const
{
    return in_WorkDirectory(build_Filename(get_Output_Prefix(m_encoding), N_layers, getpid(), thread_id, ".txt"));
}

std::string sCompressorSetup::build_SATCommand(const std::string &cnf_filename,
                                               const std::string &output_filename) const
{
    std::string command = m_sat_Solver_Path;
    if (m_sat_Timeout != -1)
    {
        command += " -cpu-lim=" + sInt_32_to_String(m_sat_Timeout);
    }
    return command + " " + cnf_filename + " " + output_filename + " 1>/dev/null";
}

// The 31 in the format is a literal that must not exceed ANSWER_WORD_LENGTH, as fscanf adds a
// terminator after it. An empty file gives "", which classify_Answer maps to ANSWER_OTHER. The
// stream is left just behind the word, so a caller can read on from there.
std::string sCompressorSetup::read_AnswerWord(FILE *answer_file)
{
    char word[ANSWER_WORD_LENGTH + 1];
    if (fscanf(answer_file, "%31s", word) != 1)
    {
        return "";
    }
    return word;
}

// The match is exact and case-sensitive: "SATISFIABLE" or "sat" yields ANSWER_OTHER.
sCompressorSetup::Answer sCompressorSetup::classify_Answer(const std::string &word)
{
    if (word == "UNSAT")
    {
        return ANSWER_UNSAT;
    }
    if (word == "SAT")
    {
        return ANSWER_SAT;
    }
    if (word == "INDET")
    {
        return ANSWER_INDET;
    }
    return ANSWER_OTHER;
}

// A file that does not exist counts as an error too, so call this only when an answer file was
// left behind. The in-process back end has none and succeeds at once.
int sCompressorSetup::remove_Output(int N_layers, int thread_id) const
{
    if (m_sat_Backend != sSAT_BACKEND_PROGRAM)
    {
        return 0;
    }
    if (unlink(build_Output_Filename(N_layers, thread_id).c_str()) != 0)
    {
        return sCOMPRESSOR_UNLINK_ERROR;
    }
    return 0;
}

// The lenient counterpart of remove_Output for cleaning up: the result of unlink is ignored, and a
// layer count of 0 or less means there is nothing to remove.
void sCompressorSetup::discard_Output(int N_layers, int thread_id) const
{
    if (N_layers > 0 && m_sat_Backend == sSAT_BACKEND_PROGRAM)
    {
        unlink(build_Output_Filename(N_layers, thread_id).c_str());
    }
}

} // namespace sVarno
