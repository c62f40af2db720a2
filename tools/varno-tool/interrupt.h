/*
 * What an interrupted run (SIGINT, SIGTERM or SIGHUP) removes before it ends, and how a
 * command may instead finish early with what it has.
 *
 *   install_InterruptCleanup()   once at start: each of the three signals removes what is
 *                                registered below and ends the process with 128 + signal
 *   CleanupFile(path)            for its lifetime, the file is removed on such a signal
 *   CleanupDirectory(path)       for its lifetime, the directory and all it holds are
 *   StopRequest                  for its lifetime, the first signal only raises flag() (a
 *                                search or pass stops at it and the command writes what it
 *                                has); a second signal ends the run as above
 *   StopRequest::signal()        the signal that raised the flag, 0 if none
 *   SignalsHeld                  for its lifetime the three signals wait (this thread): a file
 *                                created and then registered is never missed in between
 *
 * The handler does only what is safe inside one: unlink for files, and for a directory it
 * replaces the process by a shell that removes it (a directory walk is not safe there).
 */
#ifndef VARNO_TOOL_INTERRUPT_H
#define VARNO_TOOL_INTERRUPT_H

#include <atomic>
#include <signal.h>
#include <string>

namespace varno_tool
{

void install_InterruptCleanup(void);

class CleanupFile
{
public:
    explicit CleanupFile(const std::string &path);
    ~CleanupFile();

    CleanupFile(const CleanupFile &) = delete;
    CleanupFile &operator=(const CleanupFile &) = delete;

private:
    int m_slot;
};

class CleanupDirectory
{
public:
    explicit CleanupDirectory(const std::string &path);
    ~CleanupDirectory();

    CleanupDirectory(const CleanupDirectory &) = delete;
    CleanupDirectory &operator=(const CleanupDirectory &) = delete;

private:
    bool m_registered;
};

class SignalsHeld
{
public:
    SignalsHeld();
    ~SignalsHeld();

    SignalsHeld(const SignalsHeld &) = delete;
    SignalsHeld &operator=(const SignalsHeld &) = delete;

private:
    sigset_t m_previous;
};

class StopRequest
{
public:
    StopRequest();
    ~StopRequest();

    StopRequest(const StopRequest &) = delete;
    StopRequest &operator=(const StopRequest &) = delete;

    const std::atomic<bool> *flag(void) const;
    int signal(void) const;
};

} // namespace varno_tool

#endif
