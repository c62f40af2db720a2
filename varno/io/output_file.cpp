#include "varno/io/output_file.h"

#include "varno/core/types.h"
#include "varno/io/file_text.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace sVarno
{

namespace
{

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

int locate_Output(const std::string &target, OutputPlace &place, std::string *error)
{
    if (target.empty())
        return io_Fail(error, sIO_ARGUMENT_ERROR, "no output file name given");
    if (target.back() == '/')
        return io_Fail(error, sIO_ARGUMENT_ERROR, "output file name " + quote_Path(target) + " names a directory");
    std::string current = target;
    // The kernel's own bound on a chain of links.
    for (int hop = 0; hop < 40; ++hop)
    {
        int descriptor = descriptor_Named(current);
        place.m_path = current;
        if (descriptor >= 0 && fcntl(descriptor, F_GETFL) >= 0)
        {
            place.m_descriptor = descriptor;
            return sRESULT_SUCCESS;
        }
        struct stat status;
        if (lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return sRESULT_SUCCESS;
        std::vector<char> text(PATH_MAX + 1);
        ssize_t length = readlink(current.c_str(), text.data(), PATH_MAX);
        if (length < 0)
            return sRESULT_SUCCESS;
        std::string link(text.data(), size_t(length));
        current = link[0] == '/' ? link : directory_Of(current) + link;
    }
    return io_Fail(error, sIO_WRITE_ERROR,
                   "cannot write " + quote_Path(target) + ": too many levels of symbolic links");
}

// A stream on a descriptor just opened (-1: the open failed, errno says why).
int stream_On(int fd, const std::string &target, FILE *&stream, std::string *error)
{
    stream = fd < 0 ? nullptr : fdopen(fd, "w");
    if (stream != nullptr)
        return sRESULT_SUCCESS;
    std::string reason = errno_Text();
    if (fd >= 0)
        close(fd);
    return io_Fail(error, sIO_WRITE_ERROR, "cannot write " + quote_Path(target) + ": " + reason);
}

// The name pattern of the temporary beside a file.
std::vector<char> temporary_Pattern(const std::string &path)
{
    std::string directory = directory_Of(path);
    std::string pattern = directory + "." + path.substr(directory.size()) + ".tmp-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    return name;
}

} // namespace

void init_NewFileMode(void)
{
    mode_t mask = umask(0);
    umask(mask);
    s_new_file_mode = 0666 & ~mask;
}

int refuse_InputAsOutput(const std::string &target, const std::vector<std::string> &inputs, std::string *error)
{
    // stat follows links, so any spelling of the same file is caught.
    struct stat status;
    if (stat(target.c_str(), &status) != 0)
        return sRESULT_SUCCESS;
    for (const std::string &input : inputs)
    {
        struct stat input_status;
        if (stat(input.c_str(), &input_status) == 0 && input_status.st_dev == status.st_dev
            && input_status.st_ino == status.st_ino)
            return io_Fail(error, sIO_ARGUMENT_ERROR,
                           "the output " + quote_Path(target) + " is the input " + quote_Path(input)
                               + "; choose another output file");
    }
    return sRESULT_SUCCESS;
}

int check_OutputPath(const std::string &target, const std::vector<std::string> &inputs, std::string *error)
{
    OutputPlace place;
    int code = check_PathText(target, error);
    if (code >= 0)
        code = locate_Output(target, place, error);
    if (code >= 0)
        code = refuse_InputAsOutput(target, inputs, error);
    if (code < 0 || place.m_descriptor >= 0)
        return code;
    struct stat status;
    bool exists = stat(place.m_path.c_str(), &status) == 0;
    if (exists && S_ISDIR(status.st_mode))
        return io_Fail(error, sIO_WRITE_ERROR, "cannot write " + quote_Path(target) + ": it is a directory");
    // A FIFO would block on opening; a device shows its faults when written.
    if (exists && !S_ISREG(status.st_mode))
        return sRESULT_SUCCESS;
    // The temporary the real write makes beside the target, made and removed at once.
    std::vector<char> name = temporary_Pattern(place.m_path);
    int fd = mkstemp(name.data());
    if (fd < 0)
        return io_Fail(error, sIO_WRITE_ERROR,
                       "cannot create output file " + quote_Path(target) + ": " + errno_Text() + "; nothing was run");
    close(fd);
    unlink(name.data());
    return sRESULT_SUCCESS;
}

int sOutputFile::open(const std::string &target, const std::vector<std::string> &inputs, std::string *error)
{
    discard();
    m_target = target;
    m_committed = false;
    OutputPlace place;
    int code = check_PathText(target, error);
    if (code >= 0)
        code = locate_Output(target, place, error);
    if (code >= 0)
        code = refuse_InputAsOutput(target, inputs, error);
    if (code < 0)
        return code;
    m_resolved = place.m_path;
    if (place.m_descriptor >= 0)
        return stream_On(dup(place.m_descriptor), target, m_stream, error);

    struct stat status;
    bool exists = stat(m_resolved.c_str(), &status) == 0;
    if (exists && S_ISDIR(status.st_mode))
        return io_Fail(error, sIO_WRITE_ERROR, "cannot write " + quote_Path(target) + ": it is a directory");
    // A device, FIFO or socket is written to, never replaced by a regular file.
    if (exists && !S_ISREG(status.st_mode))
        return stream_On(::open(m_resolved.c_str(), O_WRONLY | O_NOCTTY), target, m_stream, error);

    std::vector<char> name = temporary_Pattern(m_resolved);
    int fd = mkstemp(name.data());
    if (fd < 0)
        return io_Fail(error, sIO_WRITE_ERROR, "cannot create output file " + quote_Path(target) + ": " + errno_Text());
    m_temporary = name.data();
    fchmod(fd, s_new_file_mode);
    m_stream = fdopen(fd, "w");
    if (m_stream == nullptr)
    {
        std::string reason = errno_Text();
        close(fd);
        discard();
        return io_Fail(error, sIO_WRITE_ERROR, "cannot write " + quote_Path(target) + ": " + reason);
    }
    return sRESULT_SUCCESS;
}

sOutputFile::~sOutputFile()
{
    if (!m_committed)
        discard();
}

void sOutputFile::discard(void)
{
    if (m_stream != nullptr)
        fclose(m_stream);
    m_stream = nullptr;
    if (!m_temporary.empty())
        unlink(m_temporary.c_str());
    m_temporary.clear();
}

long long sOutputFile::free_Bytes(void) const
{
    if (m_temporary.empty())
        return -1;
    struct statvfs status;
    if (statvfs(m_temporary.c_str(), &status) != 0)
        return -1;
    return (long long)status.f_bavail * (long long)status.f_frsize;
}

int sOutputFile::finish(std::string *error)
{
    if (m_stream == nullptr)
        return sRESULT_SUCCESS;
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
    if (!failed)
        return sRESULT_SUCCESS;
    const bool replacing = !m_temporary.empty();
    discard();
    errno = saved != 0 ? saved : EIO;
    return io_Fail(error, sIO_WRITE_ERROR,
                   "cannot write " + quote_Path(m_target) + ": " + errno_Text()
                       + (replacing ? " (the old file is unchanged)" : ""));
}

int sOutputFile::commit(std::string *error)
{
    int code = finish(error);
    if (code < 0)
        return code;
    if (!m_temporary.empty() && rename(m_temporary.c_str(), m_resolved.c_str()) != 0)
    {
        std::string reason = errno_Text();
        discard();
        return io_Fail(error, sIO_WRITE_ERROR, "cannot write " + quote_Path(m_target) + ": " + reason);
    }
    m_committed = true;
    m_temporary.clear();
    return sRESULT_SUCCESS;
}

int write_TextFile(const std::string &path, const std::string &text, const std::vector<std::string> &inputs,
                   std::string *error)
{
    sOutputFile file;
    int code = file.open(path, inputs, error);
    if (code < 0)
        return code;
    fwrite(text.data(), 1, text.size(), file.stream());
    return file.commit(error);
}

} // namespace sVarno
