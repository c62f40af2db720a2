/*
 * What every subcommand of varno-tool shares about talking to the user and the file system.
 *
 *   ToolError                 the one-line message main prints on standard error
 *   set_Quiet / is_Quiet      --quiet: no progress lines, the library's included
 *   progress(fmt, ...)        one progress line on standard output unless quiet
 *   LibraryOutput             for its lifetime, the library's standard output goes to
 *                             /dev/null when quiet
 *   OutputFile                a temporary file beside the target, renamed over it by
 *                             commit(); removed unless committed
 *   Stopwatch                 wall-clock seconds since construction
 *   check_Result(code, what)  a negative library code becomes a ToolError
 *   write_TextFile(path, text)   the whole text through an OutputFile, or a ToolError
 *   ensure_Directory(path)    the directory exists afterwards (made if missing)
 *   make_PrivateDirectory(prefix)   a new directory $TMPDIR/prefix-XXXXXX (or under /tmp)
 */
#ifndef VARNO_TOOL_TOOL_IO_H
#define VARNO_TOOL_TOOL_IO_H

#include <stdexcept>
#include <string>
#include <vector>

namespace varno_tool
{

class ToolError : public std::runtime_error
{
public:
    explicit ToolError(const std::string &message, int exit_status = 1)
        : std::runtime_error(message), m_exit_status(exit_status) {}

    int m_exit_status;
};

// The exit status of verify for a solution that is not a plan (other failures give 1).
const int EXIT_INVALID_PLAN = 2;

void set_Quiet(bool quiet);
bool is_Quiet(void);

void progress(const char *format, ...) __attribute__((format(printf, 1, 2)));

// The text of errno, for messages.
std::string errno_Text(void);

class LibraryOutput
{
public:
    LibraryOutput();
    ~LibraryOutput();

    LibraryOutput(const LibraryOutput &) = delete;
    LibraryOutput &operator=(const LibraryOutput &) = delete;

private:
    int m_saved_stdout;
};

class OutputFile
{
public:
    // Creates the temporary file in the target's directory (so that the rename stays on one
    // file system), with the permissions a new file would get.
    explicit OutputFile(const std::string &target);
    ~OutputFile();

    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    const std::string &temporary_Path(void) const { return m_temporary; }
    const std::string &target_Path(void) const { return m_target; }
    void commit(void);

private:
    std::string m_target;
    std::string m_temporary;
    bool m_committed;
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

void write_TextFile(const std::string &path, const std::string &text);
void ensure_Directory(const std::string &path);
std::string make_PrivateDirectory(const std::string &prefix);

// Must be called once before any OutputFile is created (reads the process umask).
void init_FileMode(void);

} // namespace varno_tool

#endif
