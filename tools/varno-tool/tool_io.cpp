#include "tools/varno-tool/tool_io.h"

#include "varno/core/types.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varno_tool
{

namespace
{
bool s_quiet = false;
mode_t s_new_file_mode = 0644;
} // namespace

void set_Quiet(bool quiet) { s_quiet = quiet; }
bool is_Quiet(void) { return s_quiet; }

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

/*----------------------------------------------------------------------------*/

LibraryOutput::LibraryOutput()
    : m_saved_stdout(-1)
{
    if (!s_quiet)
        return;
    fflush(stdout);
    int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd < 0)
        return;
    m_saved_stdout = dup(STDOUT_FILENO);
    if (m_saved_stdout >= 0)
        dup2(null_fd, STDOUT_FILENO);
    close(null_fd);
}

LibraryOutput::~LibraryOutput()
{
    if (m_saved_stdout < 0)
        return;
    fflush(stdout);
    dup2(m_saved_stdout, STDOUT_FILENO);
    close(m_saved_stdout);
}

/*----------------------------------------------------------------------------*/

void init_FileMode(void)
{
    mode_t mask = umask(0);
    umask(mask);
    s_new_file_mode = 0666 & ~mask;
}

OutputFile::OutputFile(const std::string &target)
    : m_target(target), m_committed(false)
{
    if (target.empty())
        throw ToolError("no output file name given");
    std::string::size_type slash = target.rfind('/');
    std::string directory = slash == std::string::npos ? std::string("") : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    if (base.empty())
        throw ToolError("output file name '" + target + "' names a directory");

    std::string pattern = directory + "." + base + ".tmp-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0)
        throw ToolError("cannot create output file '" + target + "': " + errno_Text());
    fchmod(fd, s_new_file_mode);
    close(fd);
    m_temporary = name.data();
}

OutputFile::~OutputFile()
{
    if (!m_committed)
        unlink(m_temporary.c_str());
}

void OutputFile::commit(void)
{
    struct stat target_stat;
    if (stat(m_target.c_str(), &target_stat) == 0 && S_ISDIR(target_stat.st_mode))
        throw ToolError("cannot write '" + m_target + "': it is a directory");
    if (rename(m_temporary.c_str(), m_target.c_str()) != 0)
        throw ToolError("cannot write '" + m_target + "': " + errno_Text());
    m_committed = true;
}

/*----------------------------------------------------------------------------*/

Stopwatch::Stopwatch() : m_start(sVarno::sGet_WC_Seconds()) {}

double Stopwatch::seconds(void) const { return sVarno::sGet_WC_Seconds() - m_start; }

void check_Result(int code, const std::string &what)
{
    if (code < 0)
        throw ToolError(what + " (library code " + std::to_string(code) + ")");
}

void write_TextFile(const std::string &path, const std::string &text)
{
    OutputFile file(path);
    FILE *output = fopen(file.temporary_Path().c_str(), "w");
    if (output == NULL)
        throw ToolError("cannot write '" + path + "': " + errno_Text());
    bool failed = fwrite(text.data(), 1, text.size(), output) != text.size();
    if (fclose(output) != 0 || failed)
        throw ToolError("cannot write '" + path + "': " + errno_Text());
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

std::string make_PrivateDirectory(const std::string &prefix)
{
    const char *tmp = getenv("TMPDIR");
    std::string base = (tmp != NULL && tmp[0] == '/') ? tmp : "/tmp";
    std::string pattern = base + "/" + prefix + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == NULL)
        throw ToolError("cannot create a working directory under '" + base + "': " + errno_Text());
    return name.data();
}

} // namespace varno_tool
