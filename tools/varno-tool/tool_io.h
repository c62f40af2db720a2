/*
 * What every subcommand of varno-tool shares about talking to the user and the file system.
 *
 *   ToolError                 the one-line message main prints on standard error, with the
 *                             exit status it carries (see the EXIT_ constants)
 *   set_Quiet / is_Quiet      --quiet: no progress lines
 *   set_Verbose / is_Verbose  --verbose: the library's own progress texts are shown
 *   progress(fmt, ...)        one progress line on standard output unless quiet
 *   quoted(path)              'path' with control characters written as escapes, for messages
 *   absolute_Path(path)       the path from the root, for use after a change of directory
 *   LibraryOutput             for its lifetime, the library's texts go nowhere unless verbose
 *   OutputFile                the output of a command: the library's sOutputFile (checked,
 *                             complete writes), its temporary removed on an interrupting
 *                             signal, a ToolError for any failure
 *   refuse_InputAsOutput      a ToolError when the output names one of the inputs, for a
 *                             command that would otherwise learn it only after its work
 *   check_Output              refuse_InputAsOutput, and a ToolError when the output could not
 *                             be created (no such directory, a directory, no permission), for
 *                             a command whose work is long
 *   Stopwatch                 wall-clock seconds since construction
 *   check_Result(code, what)  a negative library code becomes a ToolError
 *   write_TextFile(path, text, inputs)   the whole text through an OutputFile, or a ToolError
 *   ensure_Directory(path)    the directory exists afterwards (made if missing)
 */
#ifndef VARNO_TOOL_TOOL_IO_H
#define VARNO_TOOL_TOOL_IO_H

#include "varno/io/file_text.h"
#include "varno/io/output_file.h"

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace sVarno
{
class sOutputScope;
}

namespace varno_tool
{

// The exit statuses of every subcommand.
const int EXIT_DONE = 0;
const int EXIT_ERROR = 1;        // bad input, bad options, or a failed read or write
const int EXIT_INVALID_PLAN = 2; // verify: the solution is not a plan of the instance
const int EXIT_NO_PLAN = 3;      // solve: none exists, or the limits ended the search first

class ToolError : public std::runtime_error
{
public:
    explicit ToolError(const std::string &message, int exit_status = EXIT_ERROR)
        : std::runtime_error(message), m_exit_status(exit_status)
    {
    }

    int m_exit_status;
};

void set_Quiet(bool quiet);
bool is_Quiet(void);
void set_Verbose(bool verbose);
bool is_Verbose(void);

void progress(const char *format, ...) __attribute__((format(printf, 1, 2)));

// The text of errno, for messages.
using sVarno::errno_Text;

inline std::string quoted(const std::string &path) { return sVarno::quote_Path(path); }
std::string absolute_Path(const std::string &path);

class LibraryOutput
{
public:
    LibraryOutput();
    ~LibraryOutput();

    LibraryOutput(const LibraryOutput &) = delete;
    LibraryOutput &operator=(const LibraryOutput &) = delete;

private:
    std::unique_ptr<sVarno::sOutputScope> m_scope;
};

void refuse_InputAsOutput(const std::string &target, const std::vector<std::string> &inputs);
void check_Output(const std::string &target, const std::vector<std::string> &inputs);

class CleanupFile;

class OutputFile
{
public:
    // inputs: the files the command reads; the output may be none of them.
    explicit OutputFile(const std::string &target, const std::vector<std::string> &inputs = {});
    ~OutputFile();

    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    FILE *stream(void) const { return m_file.stream(); }
    const std::string &target_Path(void) const { return m_file.target_Path(); }
    // Written through to a device or FIFO rather than replaced.
    bool is_WrittenThrough(void) const { return m_file.is_WrittenThrough(); }
    // Free bytes on the file system that receives a regular file; -1 when unknown or not one.
    long long free_Bytes(void) const { return m_file.free_Bytes(); }
    // Flushes, checks every write and closes; on any failure the target is as it was, the
    // temporary is gone, and a ToolError says why. Outputs that go together are all finished
    // before the first is committed.
    void finish(void);
    // finish(), then the temporary replaces the target.
    void commit(void);

private:
    // Declared first, so that it is given up only after the file is gone.
    std::unique_ptr<CleanupFile> m_cleanup;
    sVarno::sOutputFile m_file;
};

class Stopwatch
{
public:
    Stopwatch();
    double seconds(void) const;

private:
    double m_start;
};

void check_Result(int code, const std::string &what);

void write_TextFile(const std::string &path, const std::string &text, const std::vector<std::string> &inputs = {});
void ensure_Directory(const std::string &path);

// Must be called once before any OutputFile is created (reads the process umask).
void init_FileMode(void);

} // namespace varno_tool

#endif
