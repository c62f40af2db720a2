/*
 * Child processes that never outlive the thread that started them: the SAT solver programs of
 * the program back end, and any front end's workers.
 *
 *   sChildSetup      the child's standard streams and address-space limit
 *   sStart_Child     runs a program, no shell, in a process group of its own
 */
#ifndef VARNO_COMPRESSOR_CHILD_PROCESS_H
#define VARNO_COMPRESSOR_CHILD_PROCESS_H

#include <string>
#include <sys/types.h>
#include <vector>

namespace sVarno
{

// Streams: "" = inherited; a path is opened for writing, created, truncated. The limit is in
// bytes (0: none).
struct sChildSetup
{
    std::string m_input = "/dev/null";
    std::string m_output;
    std::string m_error;
    long long m_memory_Limit = 0;
};

// Runs arguments[0] (a name without a slash is looked up on PATH) with the rest as its
// arguments, with SIGINT, SIGTERM, SIGHUP and SIGPIPE at their defaults and nothing blocked.
// The kernel kills it (SIGKILL) when the starting thread ends, also by a kill -9 of this
// process. 0, or sCOMPRESSOR_CHILD_ERROR when no process could be made; a program that cannot
// be executed ends at once with status 127.
int sStart_Child(const std::vector<std::string> &arguments, const sChildSetup &setup, pid_t &pid);

} // namespace sVarno

#endif
