/*
 * Kills every live process found below the calling one. Each round takes a fresh snapshot of
 * parent and child pids from /proc, walks it from the own pid, then stops and kills what the walk
 * found. It ends when a round finds nothing, or after twenty rounds.
 */
#include "tools/varno-tool/process_tree.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <map>
#include <signal.h>
#include <unistd.h>
#include <vector>

namespace varno_tool
{

namespace
{

// Parent of every process, read from /proc/PID/stat (the command name may hold blanks and
// parentheses, so the fields are read after its last ')').
std::multimap<pid_t, pid_t> read_Parents(void)
{
    // Keyed by parent, so equal_range on a pid gives its direct children. If /proc can't be opened
    // the map stays empty, which the caller takes as no descendants.
    std::multimap<pid_t, pid_t> children;
    DIR *proc = opendir("/proc");
    if (proc == nullptr)
        return children;
    while (struct dirent *entry = readdir(proc))
    {
        char *end;
        long pid = strtol(entry->d_name, &end, 10);
        if (*end != '\0' || pid <= 0)
            continue;
        char path[64], text[1024];
        snprintf(path, sizeof(path), "/proc/%ld/stat", pid);
        FILE *stat = fopen(path, "r");
        // A process may exit between the directory read and this open.
        if (stat == nullptr)
            continue;
        size_t length = fread(text, 1, sizeof(text) - 1, stat);
        fclose(stat);
        text[length] = '\0';
        const char *close = strrchr(text, ')');
        char state;
        long parent;
        // Zombies are left out: they are dead already but stay listed until waited for, and would
        // keep the rounds going. From "42 (a) b) S 7" this reads state S and parent 7.
        if (close != nullptr && sscanf(close + 1, " %c %ld", &state, &parent) == 2 && state != 'Z')
            children.insert(std::make_pair(pid_t(parent), pid_t(pid)));
    }
    closedir(proc);
    return children;
}

} // namespace

int kill_Descendants(void)
{
    int killed = 0;
    for (int round = 0; round < 20; ++round)
    {
        std::multimap<pid_t, pid_t> children = read_Parents();
        // The own pid only seeds the walk and never enters found, so the caller doesn't stop
        // itself.
        std::vector<pid_t> found, frontier(1, getpid());
        while (!frontier.empty())
        {
            pid_t parent = frontier.back();
            frontier.pop_back();
            auto range = children.equal_range(parent);
            for (auto it = range.first; it != range.second; ++it)
            {
                found.push_back(it->second);
                frontier.push_back(it->second);
            }
        }
        if (found.empty())
            break;
        // Stopped first, so that none of them forks a new child between reading and killing.
        for (pid_t pid : found)
            kill(pid, SIGSTOP);
        // SIGKILL also ends a stopped process, so no SIGCONT is needed.
        for (pid_t pid : found)
            kill(pid, SIGKILL);
        killed += int(found.size());
        usleep(10000);
    }
    return killed;
}

} // namespace varno_tool
