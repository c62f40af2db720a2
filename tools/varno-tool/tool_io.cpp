/*
 * Holds what the subcommands share for talking to the system: the quiet and verbose switches,
 * progress lines, output files, timing and directory creation. Failures are thrown as ToolError.
 * An output goes through OutputFile in a fixed order: the constructor opens it and registers its
 * temporary for cleanup, the caller writes to the stream, and commit completes it and drops the
 * registration. Signals are held while a temporary is created, so an interrupt cannot fall between
 * creation and registration.
 */
#include "tools/varno-tool/tool_io.h"

#include "tools/varno-tool/interrupt.h"

#include "varno/core/output.h"
#include "varno/core/types.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace varno_tool
{

namespace
{
// Process-wide switches, read at the moment of use: progress looks at s_quiet on each call,
// LibraryOutput at s_verbose when it is constructed.
bool s_quiet = false;
bool s_verbose = false;
} // namespace

void set_Quiet(bool quiet) { s_quiet = quiet; }
bool is_Quiet(void) { return s_quiet; }
void set_Verbose(bool verbose) { s_verbose = verbose; }
bool is_Verbose(void) { return s_verbose; }

void progress(const char *format, ...)
{
    if (s_quiet)
        return;
    va_list arguments;
    va_start(arguments, format);
    vprintf(format, arguments);
    va_end(arguments);
    printf("\n");
    // Shows the line at once even when stdout is a pipe or a file and would otherwise be buffered.
    fflush(stdout);
}

// Only joins the strings: "../a" in /x becomes "/x/../a", with no dots or links resolved, and the
// file need not exist.
std::string absolute_Path(const std::string &path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    // With a null buffer getcwd allocates the result itself, hence the free once it has been
    // copied.
    char *cwd = getcwd(nullptr, 0);
    if (cwd == nullptr)
        throw ToolError("cannot determine the working directory: " + errno_Text());
    std::string absolute = std::string(cwd) + "/" + path;
    free(cwd);
    return absolute;
}

/*----------------------------------------------------------------------------*/

LibraryOutput::LibraryOutput()
{
    // The scope lasts as long as this object, so a later set_Verbose does not change one that
    // already exists.
    if (!s_verbose)
        m_scope.reset(new sVarno::sOutputScope(static_cast<FILE *>(nullptr)));
}

LibraryOutput::~LibraryOutput() {}

/*----------------------------------------------------------------------------*/

void init_FileMode(void) { sVarno::init_NewFileMode(); }

void refuse_InputAsOutput(const std::string &target, const std::vector<std::string> &inputs)
{
    std::string error;
    if (sVarno::refuse_InputAsOutput(target, inputs, &error) < 0)
        throw ToolError(error);
}

void check_Output(const std::string &target, const std::vector<std::string> &inputs)
{
    std::string error;
    int code;
    {
        // The library makes and removes a temporary beside the target at once.
        SignalsHeld held;
        code = sVarno::check_OutputPath(target, inputs, &error);
    }
    // Thrown after the block above, when the signals are no longer held.
    if (code < 0)
        throw ToolError(error);
}

OutputFile::OutputFile(const std::string &target, const std::vector<std::string> &inputs)
{
    std::string error;
    int code;
    {
        // A temporary created and then registered is never missed in between.
        SignalsHeld held;
        code = m_file.open(target, inputs, &error);
        // An output without a temporary has an empty path here, and there is nothing to register.
        if (code >= 0 && !m_file.temporary_Path().empty())
            m_cleanup.reset(new CleanupFile(m_file.temporary_Path()));
    }
    if (code < 0)
        throw ToolError(error);
}

OutputFile::~OutputFile() {}

// On success the cleanup stays registered, because the temporary is still waiting for commit; on
// failure it is dropped before the throw.
void OutputFile::finish(void)
{
    std::string error;
    if (m_file.finish(&error) < 0)
    {
        m_cleanup.reset();
        throw ToolError(error);
    }
}

void OutputFile::commit(void)
{
    std::string error;
    int code = m_file.commit(&error);
    // Dropped only after the library's commit has returned, so the temporary stays covered while
    // it runs, and dropped whether or not it succeeded.
    m_cleanup.reset();
    if (code < 0)
        throw ToolError(error);
}

/*----------------------------------------------------------------------------*/

Stopwatch::Stopwatch() : m_start(sVarno::sGet_WC_Seconds()) {}

// Can be read repeatedly; the start time is never reset.
double Stopwatch::seconds(void) const { return sVarno::sGet_WC_Seconds() - m_start; }

// For library calls that return a code but no message, so the number itself goes into the text.
void check_Result(int code, const std::string &what)
{
    if (code < 0)
        throw ToolError(what + " (library code " + std::to_string(code) + ")");
}

void write_TextFile(const std::string &path, const std::string &text, const std::vector<std::string> &inputs)
{
    OutputFile file(path, inputs);
    fwrite(text.data(), 1, text.size(), file.stream());
    file.commit();
}

// Creates only the last component, so a missing parent is an error. An existing name passes
// mkdir's test whatever it is; the stat below then accepts a directory or a link to one and
// refuses a plain file.
void ensure_Directory(const std::string &path)
{
    if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)
        throw ToolError("cannot create directory '" + path + "': " + errno_Text());
    struct stat status;
    if (stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        throw ToolError("'" + path + "' is not a directory");
}

} // namespace varno_tool
