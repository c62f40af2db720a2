#include "varno/compressor/child_process.h"

#include "varno/core/types.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

extern char **environ;

namespace sVarno
{

namespace
{

// Between fork and exec only async-signal-safe calls are allowed (other threads may hold the
// allocator's locks), so the program is found on PATH before the fork.
std::string find_Program(const std::string &name)
{
    if (name.find('/') != std::string::npos)
    {
        return name;
    }
    const char *search = getenv("PATH");
    std::string directories = search != nullptr ? search : "/usr/bin:/bin";
    std::string::size_type start = 0;
    while (true)
    {
        std::string::size_type end = directories.find(':', start);
        std::string directory = directories.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string candidate = (directory.empty() ? std::string(".") : directory) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
        {
            return candidate;
        }
        if (end == std::string::npos)
        {
            return name;
        }
        start = end + 1;
    }
}

void redirect(const std::string &path, int flags, int target)
{
    if (path.empty())
    {
        return;
    }
    int fd = open(path.c_str(), flags, 0600);
    if (fd < 0)
    {
        _exit(127);
    }
    if (fd != target)
    {
        dup2(fd, target);
        close(fd);
    }
}

} // namespace

int sStart_Child(const std::vector<std::string> &arguments, const sChildSetup &setup, pid_t &pid)
{
    pid = -1;
    if (arguments.empty())
    {
        return sCOMPRESSOR_CHILD_ERROR;
    }
    const std::string program = find_Program(arguments[0]);
    std::vector<char *> argv;
    for (const std::string &argument : arguments)
    {
        argv.push_back(const_cast<char *>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t parent = getpid();

    pid = fork();
    if (pid < 0)
    {
        return sCOMPRESSOR_CHILD_ERROR;
    }
    if (pid == 0)
    {
        // A parent that died before the request took effect would never send the signal.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
        {
            _exit(127);
        }
        setpgid(0, 0);
        struct sigaction defaults;
        defaults.sa_handler = SIG_DFL;
        defaults.sa_flags = 0;
        sigemptyset(&defaults.sa_mask);
        for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        {
            sigaction(signal_number, &defaults, nullptr);
        }
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (setup.m_memory_Limit > 0)
        {
            struct rlimit limit;
            limit.rlim_cur = limit.rlim_max = rlim_t(setup.m_memory_Limit);
            setrlimit(RLIMIT_AS, &limit);
        }
        redirect(setup.m_input, O_RDONLY, STDIN_FILENO);
        redirect(setup.m_output, O_WRONLY | O_CREAT | O_TRUNC, STDOUT_FILENO);
        redirect(setup.m_error, O_WRONLY | O_CREAT | O_TRUNC, STDERR_FILENO);
        execve(program.c_str(), argv.data(), environ);
        _exit(127);
    }
    // Also here, so that a kill of the group right after the fork cannot miss the child.
    setpgid(pid, pid);
    return 0;
}

} // namespace sVarno
