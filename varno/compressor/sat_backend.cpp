#include "varno/compressor/sat_backend.h"

#include <cadical.hpp>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace sVarno
{

namespace
{

struct BackendName
{
    sSATBackend m_backend;
    const char *m_name;
};

const BackendName BACKEND_NAMES[] = {
    {sSAT_BACKEND_PROGRAM, "program"},
    {sSAT_BACKEND_CADICAL, "cadical"},
};

// The characters a shell takes literally in a word.
bool is_ShellLiteral(char c) { return isalnum((unsigned char)c) || strchr("/._+-,=@%:", c) != nullptr; }

double thread_CPU_Seconds(void)
{
    struct timespec now;
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0)
    {
        return 0.0;
    }
    return now.tv_sec + now.tv_nsec * 1e-9;
}

double monotonic_Seconds(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
}

} // namespace

bool sFind_SATBackend(const std::string &name, sSATBackend &backend)
{
    for (const BackendName &entry : BACKEND_NAMES)
    {
        if (name == entry.m_name)
        {
            backend = entry.m_backend;
            return true;
        }
    }
    return false;
}

const char *sSATBackend_Name(sSATBackend backend)
{
    for (const BackendName &entry : BACKEND_NAMES)
    {
        if (entry.m_backend == backend)
        {
            return entry.m_name;
        }
    }
    return "";
}

int sCheck_SATSolverPath(const std::string &path)
{
    if (path.empty())
    {
        return sCOMPRESSOR_SOLVER_PATH_ERROR;
    }
    for (char c : path)
    {
        if (!is_ShellLiteral(c))
        {
            return sCOMPRESSOR_SOLVER_PATH_ERROR;
        }
    }
    return 0;
}

double sSATProgram_WallLimit(int cpu_limit)
{
    if (cpu_limit < 0)
    {
        return -1.0;
    }
    // A tenth more and at least two seconds: the solver stops itself first whenever it can.
    double grace = cpu_limit / 10.0;
    return cpu_limit + (grace > 2.0 ? grace : 2.0);
}

/*----------------------------------------------------------------------------*/
// The program back end. The solver gets an argument vector, not a shell text: what the
// described command line means (solver, optional limit, CNF file, answer file, standard output
// to /dev/null) without a shell in between, so nothing in a path is interpreted and there is no
// intermediate process that could outlive a kill.

int sRun_SATProgram(const std::string &solver_path, const std::string &cnf_filename, const std::string &answer_filename,
                    const sSATBounds &bounds, bool &stopped)
{
    stopped = false;
    std::vector<std::string> words;
    words.push_back(solver_path);
    if (bounds.m_cpu_Limit != -1)
    {
        words.push_back("-cpu-lim=" + sInt_32_to_String(bounds.m_cpu_Limit));
    }
    words.push_back(cnf_filename);
    words.push_back(answer_filename);
    std::vector<char *> argv;
    for (std::string &word : words)
    {
        argv.push_back(&word[0]);
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0)
    {
        return sCOMPRESSOR_SAT_SOLVER_ERROR;
    }
    if (posix_spawnattr_init(&attributes) != 0)
    {
        posix_spawn_file_actions_destroy(&actions);
        return sCOMPRESSOR_SAT_SOLVER_ERROR;
    }
    // A group of its own, so that a kill reaches whatever the solver started; the caller's
    // blocked or ignored signals are not handed down.
    sigset_t no_signals;
    sigset_t default_signals;
    sigemptyset(&no_signals);
    sigemptyset(&default_signals);
    sigaddset(&default_signals, SIGINT);
    sigaddset(&default_signals, SIGTERM);
    sigaddset(&default_signals, SIGHUP);
    sigaddset(&default_signals, SIGPIPE);
    bool ready = posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0) == 0
        && posix_spawnattr_setpgroup(&attributes, 0) == 0 && posix_spawnattr_setsigmask(&attributes, &no_signals) == 0
        && posix_spawnattr_setsigdefault(&attributes, &default_signals) == 0
        && posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF)
            == 0;
    pid_t pid = -1;
    int spawned = ready ? posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ) : -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (!ready || spawned == EAGAIN || spawned == ENOMEM || spawned == ENOSYS)
    {
        return sCOMPRESSOR_SAT_SOLVER_ERROR;
    }
    if (spawned != 0)
    {
        // The program could not be executed (missing, not executable): as with a shell, that is
        // a solver that ran and wrote no answer.
        return 0;
    }

    double wall_limit = sSATProgram_WallLimit(bounds.m_cpu_Limit);
    double started = monotonic_Seconds();
    // Most calls take a few milliseconds, so the end of the solver must be seen at once: a
    // descriptor of the process wakes the wait when it ends, and the bounds are looked at
    // every 20 ms. Without one (an old kernel) the wait polls, finely at first.
    int process_fd = (int)syscall(SYS_pidfd_open, pid, 0);
    long pause_ns = 100000;
    // The solver is waited for without being reaped, so that its number (and with it the
    // group's) cannot pass to another process before the group is killed.
    while (true)
    {
        siginfo_t info;
        memset(&info, 0, sizeof info);
        if (waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        {
            if (errno == EINTR)
            {
                continue;
            }
            // The child cannot be waited for (SIGCHLD ignored: it reaps itself); nothing of its
            // group may outlive the call all the same.
            kill(-pid, SIGKILL);
            if (process_fd >= 0)
            {
                close(process_fd);
            }
            return sCOMPRESSOR_SAT_SOLVER_ERROR;
        }
        if (info.si_pid == pid)
        {
            break;
        }
        bool over_time = wall_limit >= 0 && monotonic_Seconds() - started > wall_limit;
        if (over_time || bounds.is_Passed())
        {
            stopped = true;
            break;
        }
        if (process_fd >= 0)
        {
            struct pollfd ended = {process_fd, POLLIN, 0};
            poll(&ended, 1, 20);
            continue;
        }
        struct timespec pause = {0, pause_ns};
        nanosleep(&pause, nullptr);
        if (pause_ns < 20000000)
        {
            pause_ns *= 2;
        }
    }
    if (process_fd >= 0)
    {
        close(process_fd);
    }
    // Anything the solver left running in its group goes with it.
    kill(-pid, SIGKILL);
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    return 0;
}

/*----------------------------------------------------------------------------*/
// The in-process back end.

namespace
{

class CallTerminator : public CaDiCaL::Terminator
{
public:
    explicit CallTerminator(const sSATBounds &bounds) : m_bounds(bounds), m_cpu_Start(thread_CPU_Seconds()), m_calls(0)
    {
    }

    bool terminate() override
    {
        // Called very often; the thread's CPU clock (a system call) is read every 64th time.
        // The deadline's wall clock is cheap and read every time: on a large formula a
        // single call can take a second (long propagations), 64 of them far too long.
        if (m_bounds.is_Passed())
        {
            return true;
        }
        if ((++m_calls & 63) != 0)
        {
            return false;
        }
        return m_bounds.m_cpu_Limit >= 0 && thread_CPU_Seconds() - m_cpu_Start > m_bounds.m_cpu_Limit;
    }

private:
    const sSATBounds &m_bounds;
    double m_cpu_Start;
    unsigned m_calls;
};

} // namespace

struct sInProcessSolver::Implementation
{
    CaDiCaL::Solver m_solver;
};

sInProcessSolver::sInProcessSolver() : m_implementation(new Implementation)
{
    // Its preprocessing costs more than it saves on the small formulas of plan windows, and so
    // does reducing the learnt clauses as often as on large ones (a quarter less time at caps 4
    // and 8 with reductions five times rarer than by default).
    m_implementation->m_solver.configure("plain");
    m_implementation->m_solver.set("reduceint", 5000);
}

sInProcessSolver::~sInProcessSolver() {}

void sInProcessSolver::add_Literal(int literal) { m_implementation->m_solver.add(literal); }

sMultirobotSolutionCompressor::Answer sInProcessSolver::solve(const std::vector<int> &assumptions,
                                                              const sSATBounds &bounds)
{
    if (bounds.is_Passed() || bounds.m_cpu_Limit == 0)
    {
        return sMultirobotSolutionCompressor::ANSWER_INDET;
    }
    CaDiCaL::Solver &solver = m_implementation->m_solver;
    for (int literal : assumptions)
    {
        solver.assume(literal);
    }
    CallTerminator terminator(bounds);
    solver.connect_terminator(&terminator);
    int status = solver.solve();
    solver.disconnect_terminator();
    if (status == 10)
    {
        return sMultirobotSolutionCompressor::ANSWER_SAT;
    }
    if (status == 20)
    {
        return sMultirobotSolutionCompressor::ANSWER_UNSAT;
    }
    return sMultirobotSolutionCompressor::ANSWER_INDET;
}

void sInProcessSolver::get_Model(std::vector<int> &model)
{
    CaDiCaL::Solver &solver = m_implementation->m_solver;
    int variables = solver.vars();
    model.clear();
    model.reserve(variables);
    for (int variable = 1; variable <= variables; ++variable)
    {
        model.push_back(solver.val(variable) > 0 ? variable : -variable);
    }
}

/*----------------------------------------------------------------------------*/

sMakespanQuery::sMakespanQuery(const sMultirobotInstance &instance, sMultirobotSolutionCompressor::Encoding encoding,
                               const sSATQueryConfig &config)
    : m_instance(instance), m_compressor(config.m_solver_Path, config.m_sat_Timeout, -1, 1, 1, encoding), m_upper(-1)
{
    m_compressor.setup_SATBackend(config.m_backend);
    m_compressor.setup_Deadline(config.m_deadline);
}

sMakespanQuery::~sMakespanQuery() {}

int sMakespanQuery::ask_Makespan(int makespan, sMultirobotSolutionCompressor::Answer &answer, sMultirobotSolution &plan)
{
    return m_compressor.query_Makespan(m_instance.m_initial_arrangement, m_instance.m_goal_arrangement,
                                       m_instance.m_environment, makespan, answer, plan);
}

int sMakespanQuery::ask_Incremental(int makespan, int upper_makespan, sMultirobotSolutionCompressor::Answer &answer,
                                    sMultirobotSolution &plan)
{
    if (m_formula == nullptr || upper_makespan != m_upper)
    {
        m_formula.reset(new sMultirobotSolutionCompressor::FormulaQuery(m_compressor, m_instance, -1));
        m_upper = upper_makespan;
    }
    return m_compressor.query_Makespan(*m_formula, upper_makespan, m_instance.m_initial_arrangement,
                                       m_instance.m_goal_arrangement, m_instance.m_environment, makespan, answer, plan);
}

} // namespace sVarno
