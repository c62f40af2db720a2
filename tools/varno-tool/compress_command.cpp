#include "tools/varno-tool/commands.h"

#include "tools/varno-tool/instance_file.h"
#include "tools/varno-tool/interrupt.h"
#include "tools/varno-tool/plan_check.h"
#include "tools/varno-tool/process_tree.h"
#include "tools/varno-tool/report.h"
#include "tools/varno-tool/sat_solver_path.h"
#include "tools/varno-tool/tool_io.h"
#include "tools/varno-tool/workdir.h"

#include "varno/compressor/encoding_table.h"
#include "varno/core/statistics.h"

#include <atomic>
#include <chrono>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>

using namespace sVarno;

namespace varno_tool
{

namespace
{

// The library checks its own timeout only between solver calls; past it by this much, the
// tool ends the pass itself.
const double HARD_BOUND_GRACE_SECONDS = 2.0;

std::string compress_Error(int code, const std::string &directory)
{
    struct statvfs status;
    bool full = statvfs(directory.c_str(), &status) == 0 && status.f_bavail == 0;
    switch (code)
    {
    case sCOMPRESSOR_SAT_SOLVER_ERROR:
        return "the SAT solver command could not be started";
    case sCOMPRESSOR_OPEN_ERROR:
        if (full)
            return "the file system of the working directory " + quoted(directory) + " is full";
        return "the SAT solver wrote no answer file (does it accept \"solver [-cpu-lim=S] input.cnf answer.txt\"?)";
    case sCOMPRESSOR_PTHREAD_ATTR_ERROR:
    case sCOMPRESSOR_PTHREAD_CREATE_ERROR:
    case sCOMPRESSOR_PTHREAD_JOIN_ERROR:
        return "a worker thread could not be run";
    case sCOMPRESSOR_UNLINK_ERROR:
        return "a temporary file could not be removed";
    case sINSTANCE_CNF_OPEN_ERROR:
        if (full)
            return "the file system of the working directory " + quoted(directory) + " is full";
        return "a CNF file could not be written";
    default:
        return "the compressor failed";
    }
}

int run_Method(sMultirobotSolutionCompressor &compressor, CompressMethod method, bool threaded,
               const sMultirobotInstance &instance, const sMultirobotSolution &input, sMultirobotSolution &result)
{
    const sRobotArrangement &start = instance.m_initial_arrangement;
    const sUndirectedGraph &graph = instance.m_environment;
    switch (method)
    {
    case CompressMethod::SHORTEN:
        return threaded ? compressor.shorten_Solution_mt(start, input, graph, result)
                        : compressor.shorten_Solution(start, input, graph, result, -1);
    case CompressMethod::PRIME_SHORTEN:
        return threaded ? compressor.primeShorten_Solution_mt(start, input, graph, result)
                        : compressor.primeShorten_Solution(start, input, graph, result, -1);
    case CompressMethod::OPTIMIZE:
        return threaded ? compressor.optimize_Solution_mt(start, input, graph, result)
                        : compressor.optimize_Solution(start, input, graph, result);
    case CompressMethod::PRIME_OPTIMIZE:
        return threaded ? compressor.primeOptimize_Solution_mt(start, input, graph, result)
                        : compressor.primeOptimize_Solution(start, input, graph, result);
    case CompressMethod::COMPRESS:
        return compressor.compress_Solution(start, input, graph, result);
    case CompressMethod::DEFLATE:
        break;
    }
    return threaded ? compressor.deflate_Solution_mt(start, input, graph, result)
                    : compressor.deflate_Solution(start, input, graph, result);
}

// Makespan first, then moves.
bool is_Shorter(const sMultirobotSolution &candidate, const sMultirobotSolution &reference)
{
    if (candidate.get_StepCount() != reference.get_StepCount())
        return candidate.get_StepCount() < reference.get_StepCount();
    return candidate.get_MoveCount() < reference.get_MoveCount();
}

void print_Change(const sMultirobotSolution &input, const sMultirobotSolution &output, double seconds)
{
    printf("makespan: %d -> %d\nmoves: %d -> %d\ntime: %.3f s\n", input.get_StepCount(), output.get_StepCount(),
           input.get_MoveCount(), output.get_MoveCount(), seconds);
}

// The pass could not be finished (a signal, or the hard bound): its children are ended, the
// best plan known is written, and the process ends at once, since the pass's thread cannot be
// joined.
[[noreturn]] void abandon_Pass(const CompressOptions &options, const sMultirobotSolution &best, int signal_number,
                               double seconds, PrivateWorkingDirectory *directory)
{
    kill_Descendants();
    int status = signal_number != 0 ? 128 + signal_number : EXIT_DONE;
    std::string why = signal_number != 0 ? "interrupted by signal " + std::to_string(signal_number)
                                         : "the pass did not end within --timeout " + std::to_string(options.m_timeout) +
                                               " s";
    directory->leave();
    try
    {
        write_Solution(options.m_output, best, {options.m_instance, options.m_solution});
        printf("unfinished: %s; the best valid plan so far (the input) was written to %s\n", why.c_str(),
               quoted(options.m_output).c_str());
        print_Change(best, best, seconds);
    }
    catch (const ToolError &e)
    {
        fprintf(stderr, "varno-tool: %s\n", e.what());
        status = EXIT_ERROR;
    }
    fflush(stdout);
    fflush(stderr);
    remove_Directory(directory->path());
    _exit(status);
}

} // namespace

int run_Compress(const CompressOptions &options)
{
    const CompressMethod method = choose(METHODS, options.m_method, "--method");
    const sEncodingEntry *encoding = sFind_Encoding(options.m_encoding);
    if (encoding == nullptr || !encoding->is_Compressible())
        throw ToolError("--encoding: unknown value " + quoted(options.m_encoding) + " (one of " +
                        sEncoding_Names(true) + ")");
    if (options.m_threads < 1)
        throw ToolError("--threads must be 1 or more");
    if (options.m_max_makespan < 1)
        throw ToolError("--max-makespan must be 1 or more");
    if (options.m_sat_timeout < 1 && options.m_sat_timeout != -1)
        throw ToolError("--sat-timeout must be 1 or more seconds, or -1 for none");
    if (options.m_timeout < 0)
        throw ToolError("--timeout must be 0 or more seconds");
    const std::string solver_path = resolve_SatSolver(options.m_sat_solver);

    ToolInstance tool_instance = read_Instance(options.m_instance);
    const sMultirobotInstance &instance = tool_instance.m_instance;
    sMultirobotSolution input = read_Solution(options.m_solution);
    require_Plan(instance, input, "solution " + quoted(options.m_solution));
    // Empty steps carry no moves; the passes work on the steps that do something.
    input.remove_EmptySteps();

    sMultirobotSolutionCompressor compressor(solver_path, options.m_sat_timeout, options.m_timeout,
                                             options.m_max_makespan, options.m_threads, encoding->get_Encoding());
    const bool threaded = options.m_threads > 1 && method != CompressMethod::COMPRESS;
    progress("compress: %s, solution of %d steps and %d moves", describe_Instance(instance).c_str(),
             input.get_StepCount(), input.get_MoveCount());
    progress("compress: %s%s, %s encoding, solver %s, makespan cap %d", options.m_method.c_str(),
             threaded ? (" on " + std::to_string(options.m_threads) + " threads").c_str() : "",
             options.m_encoding.c_str(), solver_path.c_str(), options.m_max_makespan);

    Stopwatch clock;
    sMultirobotSolution result;
    int code = 0;
    std::string directory_path;
    {
        StopRequest stop;
        PrivateWorkingDirectory directory;
        directory_path = directory.path();
        std::atomic<bool> done(false);
        std::thread pass([&]() {
            LibraryOutput library_output;
            code = run_Method(compressor, method, threaded, instance, input, result);
            done.store(true);
        });
        const double bound = options.m_timeout + HARD_BOUND_GRACE_SECONDS;
        while (!done.load())
        {
            if (stop.flag()->load())
                abandon_Pass(options, input, stop.signal(), clock.seconds(), &directory);
            if (clock.seconds() > bound)
                abandon_Pass(options, input, 0, clock.seconds(), &directory);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        pass.join();
    }
    // A failed pass may leave its phases entered.
    s_GlobalPhaseStatistics.enter_Root();
    double seconds = clock.seconds();
    if (code < 0)
        throw ToolError("compress: " + compress_Error(code, directory_path) + " (library code " +
                        std::to_string(code) + ")");
    require_Plan(instance, result, "compress: the compressed solution");
    const std::vector<std::string> inputs = {options.m_instance, options.m_solution};
    if (!is_Shorter(result, input))
    {
        write_Solution(options.m_output, input, inputs);
        printf("unchanged: no shorter plan found (the pass gave makespan %d and %d moves); the input plan was "
               "written to %s\n",
               result.get_StepCount(), result.get_MoveCount(), quoted(options.m_output).c_str());
        summarize_Phases();
        print_Change(input, input, seconds);
        print_Analysis(instance, input);
        return EXIT_DONE;
    }
    write_Solution(options.m_output, result, inputs);
    progress("compress: finished in %.3f s, wrote %s", seconds, quoted(options.m_output).c_str());
    summarize_Phases();
    print_Change(input, result, seconds);
    print_Analysis(instance, result);
    return EXIT_DONE;
}

} // namespace varno_tool
