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
bool s_quiet = false;
bool s_verbose = false;
mode_t s_new_file_mode = 0644;

std::string directory_Of(const std::string &path)
{
    std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? std::string("") : path.substr(0, slash + 1);
}

// "/dev/stdout", "/dev/fd/N", "/proc/self/fd/N": names of a descriptor this process already
// holds; -1 for any other path.
int descriptor_Named(const std::string &path)
{
    if (path == "/dev/stdout")
        return 1;
    if (path == "/dev/stderr")
        return 2;
    const std::string prefixes[] = {"/dev/fd/", "/proc/self/fd/", "/proc/thread-self/fd/",
                                    "/proc/" + std::to_string(getpid()) + "/fd/"};
    for (const std::string &prefix : prefixes)
    {
        if (path.compare(0, prefix.size(), prefix) != 0 || path.size() == prefix.size()
            || path.size() > prefix.size() + 9)
            continue;
        int number = 0;
        for (std::string::size_type at = prefix.size(); at < path.size(); ++at)
        {
            if (path[at] < '0' || path[at] > '9')
                return -1;
            number = number * 10 + (path[at] - '0');
        }
        return number;
    }
    return -1;
}

// Where an output really goes.
struct OutputPlace
{
    // The target with its symbolic links followed, as far as they lead: a link to a file that
    // does not exist yet resolves to that file, so that writing creates it where the link points.
    std::string m_path;
    // An open descriptor of this process that the target names (-o /dev/stdout), or -1. Its
    // link leads to no path of its own (a pipe, a terminal) or to a file the shell opened for
    // appending, so the output goes through it rather than beside it.
    int m_descriptor = -1;
};

OutputPlace locate_Output(const std::string &target)
{
    if (target.empty())
        throw ToolError("no output file name given");
    if (target.back() == '/')
        throw ToolError("output file name " + quoted(target) + " names a directory");
    OutputPlace place;
    std::string current = target;
    // The kernel's own bound on a chain of links.
    for (int hop = 0; hop < 40; ++hop)
    {
        int descriptor = descriptor_Named(current);
        if (descriptor >= 0 && fcntl(descriptor, F_GETFL) >= 0)
        {
            place.m_path = current;
            place.m_descriptor = descriptor;
            return place;
        }
        struct stat status;
        if (lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
        {
            place.m_path = current;
            return place;
        }
        std::vector<char> text(PATH_MAX + 1);
        ssize_t length = readlink(current.c_str(), text.data(), PATH_MAX);
        if (length < 0)
        {
            place.m_path = current;
            return place;
        }
        std::string link(text.data(), size_t(length));
        current = link[0] == '/' ? link : directory_Of(current) + link;
    }
    throw ToolError("cannot write " + quoted(target) + ": too many levels of symbolic links");
}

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
    fflush(stdout);
}

std::string errno_Text(void) { return strerror(errno); }

std::string quoted(const std::string &path)
{
    std::string text = "'";
    for (unsigned char c : path)
    {
        if (c == '\\')
            text += "\\\\";
        else if (c == '\n')
            text += "\\n";
        else if (c == '\t')
            text += "\\t";
        else if (c == '\r')
            text += "\\r";
        else if (c < 0x20 || c == 0x7f)
        {
            char escape[8];
            snprintf(escape, sizeof(escape), "\\x%02x", c);
            text += escape;
        }
        else
            text += char(c);
    }
    return text + "'";
}

std::string absolute_Path(const std::string &path)
{
    if (!path.empty() && path[0] == '/')
        return path;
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
    if (!s_verbose)
        m_scope.reset(new sVarno::sOutputScope(static_cast<FILE *>(nullptr)));
}

LibraryOutput::~LibraryOutput() {}

/*----------------------------------------------------------------------------*/

void init_FileMode(void)
{
    mode_t mask = umask(0);
    umask(mask);
    s_new_file_mode = 0666 & ~mask;
}

void refuse_InputAsOutput(const std::string &target, const std::vector<std::string> &inputs)
{
    // stat follows links, so any spelling of the same file is caught.
    struct stat status;
    if (stat(target.c_str(), &status) != 0)
        return;
    for (const std::string &input : inputs)
    {
        struct stat input_status;
        if (stat(input.c_str(), &input_status) == 0 && input_status.st_dev == status.st_dev
            && input_status.st_ino == status.st_ino)
            throw ToolError("the output " + quoted(target) + " is the input " + quoted(input)
                            + "; choose another output file");
    }
}

struct OutputFile::Cleanup
{
    explicit Cleanup(const std::string &path) : m_file(path) {}
    CleanupFile m_file;
};

namespace
{

// A stream on a descriptor just opened (-1: the open failed, errno says why).
FILE *stream_On(int fd, const std::string &target)
{
    FILE *stream = fd < 0 ? nullptr : fdopen(fd, "w");
    if (stream == nullptr)
    {
        std::string reason = errno_Text();
        if (fd >= 0)
            close(fd);
        throw ToolError("cannot write " + quoted(target) + ": " + reason);
    }
    return stream;
}

} // namespace

void check_Output(const std::string &target, const std::vector<std::string> &inputs)
{
    OutputPlace place = locate_Output(target);
    refuse_InputAsOutput(target, inputs);
    if (place.m_descriptor >= 0)
        return;
    struct stat status;
    bool exists = stat(place.m_path.c_str(), &status) == 0;
    if (exists && S_ISDIR(status.st_mode))
        throw ToolError("cannot write " + quoted(target) + ": it is a directory");
    // A FIFO would block on opening; a device shows its faults when written.
    if (exists && !S_ISREG(status.st_mode))
        return;
    // The temporary the real write makes beside the target, made and removed at once.
    std::string directory = directory_Of(place.m_path);
    std::string pattern = directory + "." + place.m_path.substr(directory.size()) + ".tmp-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    SignalsHeld held;
    int fd = mkstemp(name.data());
    if (fd < 0)
        throw ToolError("cannot create output file " + quoted(target) + ": " + errno_Text() + "; nothing was run");
    close(fd);
    unlink(name.data());
}

OutputFile::OutputFile(const std::string &target, const std::vector<std::string> &inputs)
    : m_target(target), m_stream(nullptr), m_committed(false)
{
    OutputPlace place = locate_Output(target);
    m_resolved = place.m_path;
    refuse_InputAsOutput(target, inputs);
    if (place.m_descriptor >= 0)
    {
        m_stream = stream_On(dup(place.m_descriptor), target);
        return;
    }

    struct stat status;
    bool exists = stat(m_resolved.c_str(), &status) == 0;
    if (exists && S_ISDIR(status.st_mode))
        throw ToolError("cannot write " + quoted(target) + ": it is a directory");

    if (exists && !S_ISREG(status.st_mode))
    {
        // A device, FIFO or socket is written to, never replaced by a regular file.
        m_stream = stream_On(open(m_resolved.c_str(), O_WRONLY | O_NOCTTY), target);
        return;
    }

    std::string directory = directory_Of(m_resolved);
    std::string base = m_resolved.substr(directory.size());
    std::string pattern = directory + "." + base + ".tmp-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd;
    {
        SignalsHeld held;
        fd = mkstemp(name.data());
        if (fd < 0)
            throw ToolError("cannot create output file " + quoted(target) + ": " + errno_Text());
        m_temporary = name.data();
        m_cleanup.reset(new Cleanup(m_temporary));
    }
    fchmod(fd, s_new_file_mode);
    m_stream = fdopen(fd, "w");
    if (m_stream == nullptr)
    {
        std::string reason = errno_Text();
        close(fd);
        discard();
        throw ToolError("cannot write " + quoted(target) + ": " + reason);
    }
}

OutputFile::~OutputFile()
{
    if (!m_committed)
        discard();
}

void OutputFile::discard(void)
{
    if (m_stream != nullptr)
        fclose(m_stream);
    m_stream = nullptr;
    if (!m_temporary.empty())
        unlink(m_temporary.c_str());
    m_cleanup.reset();
}

long long OutputFile::free_Bytes(void) const
{
    if (m_temporary.empty())
        return -1;
    struct statvfs status;
    if (statvfs(m_temporary.c_str(), &status) != 0)
        return -1;
    return (long long)status.f_bavail * (long long)status.f_frsize;
}

void OutputFile::finish(void)
{
    if (m_stream == nullptr)
        return;
    FILE *stream = m_stream;
    m_stream = nullptr;
    bool failed = fflush(stream) != 0 || ferror(stream) != 0;
    int saved = errno;
    // Data that reaches the disk only at close (network file systems) fails there.
    if (!failed && !m_temporary.empty() && fsync(fileno(stream)) != 0 && errno != EINVAL && errno != EROFS)
    {
        failed = true;
        saved = errno;
    }
    if (fclose(stream) != 0 && !failed)
    {
        failed = true;
        saved = errno;
    }
    if (failed)
    {
        discard();
        errno = saved != 0 ? saved : EIO;
        throw ToolError("cannot write " + quoted(m_target) + ": " + errno_Text()
                        + (m_temporary.empty() ? "" : " (the old file is unchanged)"));
    }
}

void OutputFile::commit(void)
{
    finish();
    if (!m_temporary.empty() && rename(m_temporary.c_str(), m_resolved.c_str()) != 0)
    {
        std::string reason = errno_Text();
        discard();
        throw ToolError("cannot write " + quoted(m_target) + ": " + reason);
    }
    m_committed = true;
    m_cleanup.reset();
}

/*----------------------------------------------------------------------------*/

Stopwatch::Stopwatch() : m_start(sVarno::sGet_WC_Seconds()) {}

double Stopwatch::seconds(void) const { return sVarno::sGet_WC_Seconds() - m_start; }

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

void ensure_Directory(const std::string &path)
{
    if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)
        throw ToolError("cannot create directory '" + path + "': " + errno_Text());
    struct stat status;
    if (stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        throw ToolError("'" + path + "' is not a directory");
}

} // namespace varno_tool
