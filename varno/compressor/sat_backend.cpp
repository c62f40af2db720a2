#include "varno/compressor/sat_backend.h"

#include "varno/compressor/child_process.h"

#include <cadical.hpp>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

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

namespace
{

struct ConventionName
{
    const char *m_stem;
    sSATProgramConvention m_convention;
};

// Programs that print their model; every other name writes an answer file.
const ConventionName OUTPUT_CONVENTIONS[] = {
    {"cadical", sSAT_CONVENTION_CADICAL},
    {"kissat", sSAT_CONVENTION_KISSAT},
};

std::vector<std::string> program_Words(const std::string &solver_path, sSATProgramConvention convention,
                                       const std::string &cnf_filename, const std::string &answer_filename,
                                       int cpu_limit)
{
    std::vector<std::string> words(1, solver_path);
    const std::string seconds = sInt_32_to_String(cpu_limit);
    switch (convention)
    {
    case sSAT_CONVENTION_ANSWER_FILE:
        if (cpu_limit != -1)
        {
            words.push_back("-cpu-lim=" + seconds);
        }
        words.push_back(cnf_filename);
        words.push_back(answer_filename);
        break;
    case sSAT_CONVENTION_CADICAL:
        // Quiet: the comment lines it prints by default would only fill the file.
        words.push_back("-q");
        if (cpu_limit != -1)
        {
            words.push_back("-t");
            words.push_back(seconds);
        }
        words.push_back(cnf_filename);
        break;
    case sSAT_CONVENTION_KISSAT:
        words.push_back("-q");
        if (cpu_limit != -1)
        {
            words.push_back("--time=" + seconds);
        }
        words.push_back(cnf_filename);
        break;
    }
    return words;
}

enum SolverEnd
{
    SOLVER_ENDED,
    SOLVER_STOPPED,
    SOLVER_NOT_WAITABLE
};

// Waits for the solver within the bounds; its status when it ended by itself. Whatever the
// end, nothing of its group is left running.
SolverEnd wait_Solver(pid_t pid, const sSATBounds &bounds, int &status)
{
    double wall_limit = sSATProgram_WallLimit(bounds.m_cpu_Limit);
    double started = monotonic_Seconds();
    SolverEnd end = SOLVER_ENDED;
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
            end = SOLVER_NOT_WAITABLE;
            break;
        }
        if (info.si_pid == pid)
        {
            break;
        }
        bool over_time = wall_limit >= 0 && monotonic_Seconds() - started > wall_limit;
        if (over_time || bounds.is_Passed())
        {
            end = SOLVER_STOPPED;
            break;
        }
        if (process_fd >= 0)
        {
            struct pollfd watched = {process_fd, POLLIN, 0};
            poll(&watched, 1, 20);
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
    status = -1;
    while (end != SOLVER_NOT_WAITABLE && waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    return end;
}

} // namespace

sSATProgramConvention sFind_SATConvention(const std::string &solver_path)
{
    std::string::size_type slash = solver_path.rfind('/');
    std::string name = slash == std::string::npos ? solver_path : solver_path.substr(slash + 1);
    for (const ConventionName &entry : OUTPUT_CONVENTIONS)
    {
        if (name.compare(0, strlen(entry.m_stem), entry.m_stem) == 0)
        {
            return entry.m_convention;
        }
    }
    return sSAT_CONVENTION_ANSWER_FILE;
}

int sTranslate_SATOutput(const std::string &answer_filename, int exit_status)
{
    FILE *input = fopen(answer_filename.c_str(), "r");
    if (input == nullptr)
    {
        return sCOMPRESSOR_OPEN_ERROR;
    }
    std::string word = "";
    std::vector<int> literals;
    bool status_line = false;
    char *line = nullptr;
    size_t capacity = 0;
    while (getline(&line, &capacity, input) > 0)
    {
        if (line[0] == 'v' && (line[1] == ' ' || line[1] == '\n' || line[1] == '\0'))
        {
            const char *cursor = line + 1;
            char *end = nullptr;
            while (true)
            {
                long literal = strtol(cursor, &end, 10);
                if (end == cursor)
                {
                    break;
                }
                if (literal != 0)
                {
                    literals.push_back((int)literal);
                }
                cursor = end;
            }
        }
        else if (strncmp(line, "s SATISFIABLE", 13) == 0)
        {
            word = "SAT";
            status_line = true;
        }
        else if (strncmp(line, "s UNSATISFIABLE", 15) == 0)
        {
            word = "UNSAT";
            status_line = true;
        }
        else if (strncmp(line, "s UNKNOWN", 9) == 0)
        {
            word = "INDET";
            status_line = true;
        }
    }
    free(line);
    fclose(input);
    // The exit status is the convention's verdict; the status line must not contradict it.
    if (exit_status == 10 && (!status_line || word == "SAT"))
    {
        word = "SAT";
    }
    else if (exit_status == 20 && (!status_line || word == "UNSAT"))
    {
        word = "UNSAT";
        literals.clear();
    }
    else if (exit_status == 0 && status_line && word == "INDET")
    {
        literals.clear();
    }
    else
    {
        word = "";
        literals.clear();
    }
    FILE *output = fopen(answer_filename.c_str(), "w");
    if (output == nullptr)
    {
        return sCOMPRESSOR_OPEN_ERROR;
    }
    if (!word.empty())
    {
        fprintf(output, "%s\n", word.c_str());
    }
    for (size_t k = 0; k < literals.size(); ++k)
    {
        fprintf(output, "%d ", literals[k]);
    }
    if (word == "SAT")
    {
        fprintf(output, "0\n");
    }
    return sClose_Written(output) ? 0 : sCOMPRESSOR_OPEN_ERROR;
}

int sRun_SATProgram(const std::string &solver_path, const std::string &cnf_filename, const std::string &answer_filename,
                    const sSATBounds &bounds, bool &stopped)
{
    stopped = false;
    const sSATProgramConvention convention = sFind_SATConvention(solver_path);
    sChildSetup setup;
    setup.m_output = convention == sSAT_CONVENTION_ANSWER_FILE ? "/dev/null" : answer_filename;
    pid_t pid = -1;
    if (sStart_Child(program_Words(solver_path, convention, cnf_filename, answer_filename, bounds.m_cpu_Limit), setup,
                     pid)
        < 0)
    {
        return sCOMPRESSOR_SAT_SOLVER_ERROR;
    }
    int status = -1;
    SolverEnd end = wait_Solver(pid, bounds, status);
    if (end == SOLVER_NOT_WAITABLE)
    {
        return sCOMPRESSOR_SAT_SOLVER_ERROR;
    }
    if (end == SOLVER_STOPPED)
    {
        stopped = true;
        return 0;
    }
    if (convention == sSAT_CONVENTION_ANSWER_FILE)
    {
        return 0;
    }
    int exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (exit_status == 127)
    {
        // Not executed: as with the answer-file convention, a solver that wrote no answer.
        unlink(answer_filename.c_str());
        return 0;
    }
    return sTranslate_SATOutput(answer_filename, exit_status);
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
    // Its messages would go to standard output past the library's output sink.
    m_implementation->m_solver.set("quiet", 1);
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
    m_compressor.setup_WorkDirectory(config.m_work_Directory);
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
