#include "varno/compressor/workdir.h"

#include "varno/core/types.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace sVarno
{

void sRemove_Directory(const std::string &path)
{
    DIR *directory = opendir(path.c_str());
    if (directory != nullptr)
    {
        while (struct dirent *entry = readdir(directory))
        {
            std::string name = entry->d_name;
            if (name == "." || name == "..")
            {
                continue;
            }
            std::string child = path + "/" + name;
            struct stat status;
            if (lstat(child.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
            {
                sRemove_Directory(child);
            }
            else
            {
                unlink(child.c_str());
            }
        }
        closedir(directory);
    }
    rmdir(path.c_str());
}

sPrivateWorkDirectory::sPrivateWorkDirectory() : m_watch_fd(-1), m_watcher(-1) {}

sPrivateWorkDirectory::~sPrivateWorkDirectory()
{
    if (!m_path.empty())
    {
        sRemove_Directory(m_path);
    }
    if (m_watch_fd >= 0)
    {
        close(m_watch_fd);
    }
    if (m_watcher > 0)
    {
        while (waitpid(m_watcher, nullptr, 0) < 0 && errno == EINTR)
        {
        }
    }
}

int sPrivateWorkDirectory::create(const std::string &prefix, bool with_compress)
{
    const char *tmp = getenv("TMPDIR");
    std::string base = (tmp != nullptr && tmp[0] == '/') ? tmp : "/tmp";
    std::string pattern = base + "/" + prefix + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr)
    {
        return sCOMPRESSOR_WORKDIR_ERROR;
    }
    m_path = name.data();
    if (with_compress && mkdir((m_path + "/compress").c_str(), 0700) != 0)
    {
        int saved = errno;
        sRemove_Directory(m_path);
        m_path.clear();
        errno = saved;
        return sCOMPRESSOR_WORKDIR_ERROR;
    }
    start_Watcher();
    return 0;
}

// The watcher is a shell, reading a pipe whose only writer is this process (the end is closed
// on exec, so no solver inherits it); in a group of its own and deaf to the interrupting
// signals, so that a Ctrl-C of the terminal's group does not end it before its work. The
// directory is its $1, never part of its command text. Without a watcher (no process could
// be made) the directory is still removed by the destructor.
void sPrivateWorkDirectory::start_Watcher(void)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
    {
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0)
    {
        close(ends[0]);
        close(ends[1]);
        return;
    }
    if (posix_spawnattr_init(&attributes) != 0)
    {
        posix_spawn_file_actions_destroy(&actions);
        close(ends[0]);
        close(ends[1]);
        return;
    }
    sigset_t none;
    sigemptyset(&none);
    std::string script = "trap '' INT TERM HUP; read -r line; rm -rf -- \"$1\"";
    std::vector<std::string> words = {"/bin/sh", "-c", script, "sh", m_path};
    std::vector<char *> argv;
    for (std::string &word : words)
    {
        argv.push_back(&word[0]);
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    bool ready = posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO) == 0
        && posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0) == 0
        && posix_spawnattr_setpgroup(&attributes, 0) == 0 && posix_spawnattr_setsigmask(&attributes, &none) == 0
        && posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK) == 0;
    if (ready && posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ) == 0)
    {
        m_watcher = pid;
        m_watch_fd = ends[1];
    }
    else
    {
        close(ends[1]);
    }
    close(ends[0]);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
}

} // namespace sVarno
