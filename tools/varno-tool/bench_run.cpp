#include "tools/varno-tool/bench_run.h"

#include "tools/varno-tool/figures.h"
#include "tools/varno-tool/tool_files.h"
#include "tools/varno-tool/tool_io.h"

#include "varno/compressor/child_process.h"
#include "varno/search/registry.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace varno_tool
{

namespace
{

// The run as its row's key fields, for messages: a scenario name may hold a line end, which
// would split the message.
std::string run_Name(const SuiteRun &run) { return quoted(csv_Line(run.key())); }

// How long after its time limit a solve is stopped from outside.
const double STOP_GRACE_SECONDS = 5.0;

void pause_Briefly(int milliseconds)
{
    struct timespec wait = {0, long(milliseconds) * 1000000L};
    nanosleep(&wait, NULL);
}

std::string format_Number(double value, const char *format)
{
    char text[64];
    snprintf(text, sizeof(text), format, value);
    return text;
}

struct ChildEnd
{
    bool m_exited = false;
    int m_status = -1;
    bool m_timed_out = false;
    bool m_interrupted = false;
    double m_seconds = 0.0;
    long m_peak_rss_kb = 0;
};

// Starts argv in a process group of its own (so that stopping it reaches the SAT solvers it
// runs), killed with this process, standard output to /dev/null, standard error to error_path.
pid_t spawn(const std::vector<std::string> &arguments, const std::string &error_path, int memory_limit_mb)
{
    fflush(stdout);
    fflush(stderr);
    sVarno::sChildSetup setup;
    setup.m_output = "/dev/null";
    setup.m_error = error_path;
    setup.m_memory_Limit = memory_limit_mb > 0 ? (long long)memory_limit_mb << 20 : 0;
    pid_t pid = -1;
    if (sVarno::sStart_Child(arguments, setup, pid) < 0)
        throw ToolError("cannot start a process: " + errno_Text());
    return pid;
}

// Waits for the child, stopping its group at the limit (seconds, negative = none) or on a
// stop signal: SIGTERM first so that it cleans up, SIGKILL two seconds later.
ChildEnd wait_Child(pid_t pid, double limit, const StopRequest &stop)
{
    ChildEnd end;
    Stopwatch clock;
    double terminated_at = -1.0;
    int pause = 1;
    while (true)
    {
        // Seen ended but not yet reaped: while the child is a zombie its group number cannot
        // pass to another process, so what it left running in its group can be killed safely.
        siginfo_t info;
        memset(&info, 0, sizeof(info));
        int seen = waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT);
        if (seen != 0 && errno != EINTR)
            break;
        if (seen == 0 && info.si_pid == pid)
        {
            kill(-pid, SIGKILL);
            int status;
            struct rusage usage;
            if (wait4(pid, &status, 0, &usage) == pid)
            {
                end.m_exited = WIFEXITED(status);
                end.m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                end.m_peak_rss_kb = usage.ru_maxrss;
            }
            break;
        }
        double now = clock.seconds();
        if (terminated_at < 0.0 && (stop.signal() != 0 || (limit >= 0.0 && now >= limit)))
        {
            end.m_timed_out = stop.signal() == 0;
            end.m_interrupted = stop.signal() != 0;
            kill(-pid, SIGTERM);
            terminated_at = now;
        }
        else if (terminated_at >= 0.0 && now >= terminated_at + 2.0)
        {
            kill(-pid, SIGKILL);
            terminated_at = 1e300;
        }
        pause_Briefly(pause);
        pause = std::min(pause * 2, 20);
    }
    end.m_seconds = clock.seconds();
    return end;
}

std::string first_Line(const std::string &path)
{
    std::ifstream input(path.c_str());
    std::string line;
    std::getline(input, line);
    return line;
}

} // namespace

RunDirectory::RunDirectory()
{
    // A signal between the directory's creation and its registration would leave it.
    SignalsHeld held;
    if (m_directory.create("varno-bench", false) < 0)
        throw ToolError("cannot create a working directory under TMPDIR: " + errno_Text());
    m_cleanup.reset(new CleanupDirectory(m_directory.path()));
}

RunDirectory::~RunDirectory() { m_cleanup.reset(); }

std::string tool_Path(void)
{
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        throw ToolError("cannot find the varno-tool executable: " + errno_Text());
    return std::string(path, size_t(length));
}

std::vector<std::string> run_Row(const SuiteRun &run, const StopRequest &stop)
{
    std::vector<std::string> row = run.row_Start();
    RunDirectory directory;
    const std::string tool = tool_Path();
    try
    {
        sGridInstance instance = import_MovingAI(run.m_map_path, run.m_scen_path, run.m_agents, run.m_first);
        write_Instance(directory.file("instance.txt"), instance,
                       std::vector<std::string>(1, "benchmark run: " + csv_Line(run.key())));
    }
    catch (const ToolError &e)
    {
        row[6] = "0";
        row[13] = "0";
        row[15] = "instance-error";
        fprintf(stderr, "varno-tool: bench-run %s: %s\n", run_Name(run).c_str(), e.what());
        return row;
    }

    std::vector<std::string> solve = {tool,       "--quiet",          "solve", directory.file("instance.txt"),
                                      "--solver", run.m_solver.m_name};
    solve.insert(solve.end(), run.m_solver.m_options.begin(), run.m_solver.m_options.end());
    solve.insert(solve.end(), {"--rule", run.m_rule});
    // A solver that randomises takes the run's seed, so that a row repeats run after run.
    std::string seed_option = run.m_seed_option;
    if (seed_option.empty() && sVarno::is_SolverOption(run.m_solver.m_name, sVarno::sSOLVER_SEED))
        seed_option = "--seed";
    if (!seed_option.empty())
    {
        solve.push_back(seed_option);
        solve.push_back(std::to_string(run.m_seed));
    }
    solve.insert(solve.end(), {"-o", directory.file("plan.sol"), "--json", directory.file("solve.json")});
    // The solver stops itself at the time limit (a suite's options cannot give another); the
    // run is stopped from outside only when it does not end soon after.
    {
        char seconds[32];
        snprintf(seconds, sizeof(seconds), "%.17g", run.m_time_limit);
        solve.insert(solve.end() - 4, {"--time-limit", seconds});
    }
    ChildEnd solved = wait_Child(spawn(solve, directory.file("solve.err"), run.m_memory_limit_mb),
                                 run.m_time_limit + STOP_GRACE_SECONDS, stop);
    long peak_kb = solved.m_peak_rss_kb;
    auto finish = [&](const std::string &status, double seconds) {
        row[6] = status == "solved" || status == "compress-failed" ? "1" : "0";
        row[12] = format_Number(seconds, "%.4f");
        row[14] = format_Number(double(peak_kb) / 1024.0, "%.1f");
        row[15] = status;
    };
    if (solved.m_interrupted)
        throw ToolError("interrupted", 128 + stop.signal());
    if (solved.m_timed_out)
    {
        finish("time-limit", solved.m_seconds);
        row[13] = "0";
        return row;
    }
    if (!solved.m_exited || solved.m_status != 0)
    {
        std::string message = first_Line(directory.file("solve.err"));
        std::string status = "error";
        // A solve that failed still writes its record: a proof of no plan, a limit, or an
        // incomplete solver giving up are its own statuses.
        FigureRecord failed;
        failed.m_sat_calls = 0;
        try
        {
            failed = read_FiguresJson(directory.file("solve.json"));
            status = failed.m_status;
        }
        catch (const ToolError &)
        {
        }
        if (run.m_memory_limit_mb > 0 && message.find("out of memory") != std::string::npos)
            status = "memory-limit";
        else if (solved.m_exited && solved.m_status == 3 && status == "error")
            status = "gave-up";
        finish(status, solved.m_seconds);
        row[13] = std::to_string(std::max(0LL, failed.m_sat_calls));
        if (status == "error")
            fprintf(stderr, "varno-tool: bench-run %s: solve failed: %s\n", run_Name(run).c_str(),
                    message.empty() ? "no message" : message.c_str());
        return row;
    }
    FigureRecord figures = read_FiguresJson(directory.file("solve.json"));
    double seconds = figures.m_runtime_s;
    std::string status = "solved";
    if (!run.m_compress.m_none)
    {
        const CompressEntry &c = run.m_compress;
        std::vector<std::string> compress = {tool,
                                             "--quiet",
                                             "compress",
                                             directory.file("instance.txt"),
                                             directory.file("plan.sol"),
                                             "--method",
                                             c.m_method,
                                             "--threads",
                                             std::to_string(c.m_threads),
                                             "--timeout",
                                             std::to_string(c.m_timeout)};
        if (!c.m_encoding.empty())
            compress.insert(compress.end(), {"--encoding", c.m_encoding});
        if (!c.m_sat_solver.empty())
            compress.insert(compress.end(), {"--sat-solver", c.m_sat_solver});
        if (c.m_max_makespan > 0)
            compress.insert(compress.end(), {"--max-makespan", std::to_string(c.m_max_makespan)});
        compress.insert(compress.end(),
                        {"-o", directory.file("compressed.sol"), "--json", directory.file("compress.json")});
        // The passes check their timeout between SAT calls; one call may run past it.
        ChildEnd compressed = wait_Child(spawn(compress, directory.file("compress.err"), run.m_memory_limit_mb),
                                         2.0 * c.m_timeout + 10.0, stop);
        peak_kb = std::max(peak_kb, compressed.m_peak_rss_kb);
        if (compressed.m_interrupted)
            throw ToolError("interrupted", 128 + stop.signal());
        bool done = compressed.m_exited && compressed.m_status == 0;
        FigureRecord after;
        if (done)
        {
            try
            {
                after = read_FiguresJson(directory.file("compress.json"));
            }
            catch (const ToolError &)
            {
                done = false;
            }
        }
        if (done)
        {
            seconds += after.m_runtime_s;
            figures.m_plan = after.m_plan;
            figures.m_sat_calls = after.m_sat_calls;
        }
        else
        {
            seconds += compressed.m_seconds;
            status = "compress-failed";
            std::string message = first_Line(directory.file("compress.err"));
            fprintf(stderr, "varno-tool: bench-run %s: compress failed: %s\n", run_Name(run).c_str(),
                    compressed.m_timed_out ? "stopped at its time limit" : message.c_str());
        }
    }
    row[7] = std::to_string(figures.m_plan.m_makespan);
    row[8] = std::to_string(figures.m_plan.m_makespan_lb);
    row[9] = std::to_string(figures.m_plan.m_soc);
    row[10] = std::to_string(figures.m_plan.m_soc_lb);
    row[11] = std::to_string(figures.m_plan.m_moves);
    row[13] = std::to_string(std::max(0LL, figures.m_sat_calls));
    finish(status, seconds);
    return row;
}

int run_BenchRun(const BenchRunOptions &options)
{
    SuiteRun run = run_Of(options.m_run);
    StopRequest stop;
    std::vector<std::string> row = run_Row(run, stop);
    std::vector<std::vector<std::string>> rows(1, row);
    write_TextFile(options.m_output, table_Text(rows));
    if (!is_Quiet())
        printf("%s", table_Text(rows).c_str());
    return 0;
}

} // namespace varno_tool
