/*
 * Registers paths to delete when a signal ends the process, or turns the first signal into a stop
 * request. Constructors copy paths into fixed static buffers and raise an atomic flag beside each;
 * destructors lower it. The handler reads only this static state, so it allocates nothing and
 * takes no lock. Registrations have an effect on signals only once install_InterruptCleanup() has
 * run.
 */
#include "tools/varno-tool/interrupt.h"

#include <csignal>
#include <pthread.h>
#include <cstring>
#include <signal.h>
#include <unistd.h>

namespace varno_tool
{

namespace
{

const int INTERRUPT_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

// A run writes at most a handful of files at once; a path that does not fit a slot is simply
// not cleaned up, which is no worse than having no handler.
const int FILE_SLOTS = 8;
const size_t PATH_BYTES = 4096;

char s_files[FILE_SLOTS][PATH_BYTES];
std::atomic<bool> s_file_used[FILE_SLOTS];

char s_directory[PATH_BYTES];
std::atomic<bool> s_directory_used(false);

std::atomic<bool> s_stop_active(false);
std::atomic<bool> s_stop_flag(false);
std::atomic<int> s_stop_signal(0);

// The directory is the shell's $1, never part of its command text.
char s_status[8];
char *s_shell_argv[] = {const_cast<char *>("/bin/sh"),
                        const_cast<char *>("-c"),
                        const_cast<char *>("rm -rf -- \"$1\"; exit \"$2\""),
                        const_cast<char *>("sh"),
                        s_directory,
                        s_status,
                        nullptr};

extern "C" void on_Interrupt(int signal_number)
{
    if (s_stop_active.load() && !s_stop_flag.load())
    {
        // Stored before the flag, so a reader that sees the flag raised also finds the signal
        // number.
        s_stop_signal.store(signal_number);
        s_stop_flag.store(true);
        return;
    }
    for (int slot = 0; slot < FILE_SLOTS; ++slot)
        if (s_file_used[slot].load())
            unlink(s_files[slot]);
    // 128 + the signal, written without the C library's formatting.
    int status = 128 + signal_number;
    if (s_directory_used.load())
    {
        // Three digits are enough: SIGTERM is 15, so 143 is written as '1', '4', '3'.
        s_status[0] = char('0' + status / 100);
        s_status[1] = char('0' + status / 10 % 10);
        s_status[2] = char('0' + status % 10);
        s_status[3] = '\0';
        char *no_environment[] = {nullptr};
        execve(s_shell_argv[0], s_shell_argv, no_environment);
    }
    // Reached when no directory is registered or execve failed, as a successful execve does not
    // return.
    _exit(status);
}

} // namespace

void install_InterruptCleanup(void)
{
    struct sigaction action;
    memset(&action, 0, sizeof(action));
    action.sa_handler = on_Interrupt;
    sigemptyset(&action.sa_mask);
    // Blocks all three while the handler runs, so none of them can enter it again halfway.
    for (int signal_number : INTERRUPT_SIGNALS)
        sigaddset(&action.sa_mask, signal_number);
    for (int signal_number : INTERRUPT_SIGNALS)
    {
        // A signal the caller chose to ignore (nohup, a background job) stays ignored.
        struct sigaction previous;
        if (sigaction(signal_number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        sigaction(signal_number, &action, nullptr);
    }
}

CleanupFile::CleanupFile(const std::string &path) : m_slot(-1)
{
    if (path.size() >= PATH_BYTES)
        return;
    for (int slot = 0; slot < FILE_SLOTS; ++slot)
        if (!s_file_used[slot].load())
        {
            // The path is complete before the flag goes up; a signal in between sees a free slot,
            // not half a path.
            memcpy(s_files[slot], path.c_str(), path.size() + 1);
            s_file_used[slot].store(true);
            m_slot = slot;
            return;
        }
}

CleanupFile::~CleanupFile()
{
    if (m_slot >= 0)
        s_file_used[m_slot].store(false);
}

CleanupDirectory::CleanupDirectory(const std::string &path) : m_registered(false)
{
    // There is room for one directory. A second object registers nothing, and m_registered keeps
    // its destructor from releasing the first one's entry.
    if (path.size() >= PATH_BYTES || s_directory_used.load())
        return;
    memcpy(s_directory, path.c_str(), path.size() + 1);
    s_directory_used.store(true);
    m_registered = true;
}

CleanupDirectory::~CleanupDirectory()
{
    if (m_registered)
        s_directory_used.store(false);
}

SignalsHeld::SignalsHeld()
{
    sigset_t held;
    sigemptyset(&held);
    for (int signal_number : INTERRUPT_SIGNALS)
        sigaddset(&held, signal_number);
    pthread_sigmask(SIG_BLOCK, &held, &m_previous);
}

SignalsHeld::~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }

StopRequest::StopRequest()
{
    // A flag left from an earlier request is cleared before s_stop_active is set; otherwise the
    // first signal would count as the second and end the process.
    s_stop_flag.store(false);
    s_stop_signal.store(0);
    s_stop_active.store(true);
}

StopRequest::~StopRequest() { s_stop_active.store(false); }

const std::atomic<bool> *StopRequest::flag(void) const { return &s_stop_flag; }

int StopRequest::signal(void) const { return s_stop_signal.load(); }

} // namespace varno_tool
