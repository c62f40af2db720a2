#include "tools/varno-tool/commands.h"

#include "tools/varno-tool/tool_files.h"
#include "tools/varno-tool/interrupt.h"
#include "tools/varno-tool/process_tree.h"
#include "tools/varno-tool/figures.h"
#include "tools/varno-tool/report.h"
#include "tools/varno-tool/sat_solver_path.h"
#include "tools/varno-tool/tool_io.h"
#include "tools/varno-tool/workdir.h"

#include "varno/compressor/sat_backend.h"
#include "varno/core/statistics.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <unistd.h>

using namespace sVarno;

namespace varno_tool
{

namespace
{

// --timeout bounds the whole command. The pass is told to stop early enough that, should it
// not end when told, the tool can still end it itself (after the grace) and then check and
// write the plan (the finish) within the bound; together they take at most 40% of it.
const double HARD_BOUND_GRACE_SECONDS = 2.0;
const double FINISH_SECONDS = 3.0;

double grace_Seconds(int timeout) { return std::min(HARD_BOUND_GRACE_SECONDS, 0.25 * timeout); }
double finish_Seconds(int timeout) { return std::min(FINISH_SECONDS, 0.15 * timeout); }
// When the pass is told to stop (seconds from the start).
double pass_Seconds(int timeout) { return timeout - grace_Seconds(timeout) - finish_Seconds(timeout); }

std::string method_List(void)
{
    std::string list;
    for (const auto &choice : METHODS)
        list += (list.empty() ? "" : ", ") + std::string(choice.m_name);
    return list;
}

// Makespan first, then moves.
bool is_Shorter(const sMultirobotSolution &candidate, const sMultirobotSolution &reference)
{
    if (candidate.get_StepCount() != reference.get_StepCount())
        return candidate.get_StepCount() < reference.get_StepCount();
    return candidate.get_MoveCount() < reference.get_MoveCount();
}

// The figures of the plan written, with the makespan and moves it started from. The SAT calls
// are counted only once the pass has ended (-1 otherwise): its threads may still count.
void report_Compression(const sMultirobotInstance &instance, const sMultirobotSolution &input,
                        const sMultirobotSolution &output, double seconds, const std::string &json, bool pass_ended,
                        sMoveRule rule, sPairDistance *distances = nullptr)
{
    FigureRecord record;
    record.m_command = "compress";
    record.m_rule = rule;
    record.m_makespan_before = input.get_StepCount();
    record.m_moves_before = input.get_MoveCount();
    record.m_sat_calls = pass_ended ? count_SatCalls() : -1;
    report_Figures(record, instance, output, seconds, json, distances);
}

// The pass did not stop when told (a signal, or the time bound): its children are ended, the
// best plan known is written, and the process ends at once, since the pass's thread cannot be
// joined.
[[noreturn]] void abandon_Pass(const CompressOptions &options, const sMultirobotInstance &instance,
                               const sMultirobotSolution &best, int signal_number, double seconds,
                               PrivateWorkingDirectory *directory)
{
    kill_Descendants();
    int status = signal_number != 0 ? 128 + signal_number : EXIT_DONE;
    std::string why = signal_number != 0
        ? "interrupted by signal " + std::to_string(signal_number)
        : "the pass did not end within --timeout " + std::to_string(options.m_timeout) + " s";
    try
    {
        write_Solution(options.m_output, best, {options.m_instance, options.m_scen.m_scenario, options.m_solution});
        printf("unfinished: %s; the best valid plan so far (the input) was written to %s\n", why.c_str(),
               quoted(options.m_output).c_str());
        report_Compression(instance, best, best, seconds, options.m_json, false, options.m_rule);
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

int sat_CallSeconds(const CompressOptions &options)
{
    if (options.m_sat_timeout_given)
        return options.m_sat_timeout;
    return std::max(1, (int)(COMPRESS_SAT_CALL_SHARE * options.m_timeout));
}

std::string sat_CallHelp(void)
{
    char text[160];
    snprintf(text, sizeof(text), "%g%% of --timeout, at least 1 s", 100.0 * COMPRESS_SAT_CALL_SHARE);
    return text;
}

int run_Compress(const CompressOptions &options)
{
    // --timeout counts from here: reading the files is part of the command.
    Stopwatch command_clock;
    const CompressMethod method = choose(METHODS, options.m_method, "--method");
    if (options.m_threads < 1)
        throw ToolError("--threads must be 1 or more");
    if (options.m_max_makespan < 1)
        throw ToolError("--max-makespan must be 1 or more");
    if (options.m_sat_timeout_given && options.m_sat_timeout < 1 && options.m_sat_timeout != -1)
        throw ToolError("--sat-timeout must be 1 or more seconds, or -1 for none");
    if (options.m_timeout < 0)
        throw ToolError("--timeout must be 0 or more seconds");
    check_Output(options.m_output, {options.m_instance, options.m_scen.m_scenario, options.m_solution});
    check_FiguresJson(options.m_json,
                      {options.m_instance, options.m_scen.m_scenario, options.m_solution, options.m_output});
    const SatChoice sat = read_SatChoice(options.m_encoding, options.m_sat_backend, options.m_sat_solver);
    const sSATBackend backend = sat.m_backend;
    const std::string &solver_path = sat.m_solver_Path;
    // The standard rule's windows ask the compact encoding, which only the in-process back end
    // holds; refused before any work.
    if (options.m_rule == sMoveRule::standard && backend != sSAT_BACKEND_CADICAL)
        throw ToolError("compress: --rule standard: every method (" + method_List()
                        + ") asks the compact encoding in process: use --sat-backend cadical, without --sat-solver "
                          "(library code "
                        + std::to_string(sCOMPRESSOR_RULE_ERROR) + ")");

    sGridInstance tool_instance = read_Problem(options.m_instance, options.m_scen.m_scenario, options.m_scen.m_agents,
                                               options.m_scen.m_first);
    const sMultirobotInstance &instance = tool_instance.m_instance;
    sMultirobotSolution input = read_Solution(options.m_solution);
    require_Plan(instance, input, "solution " + quoted(options.m_solution), options.m_rule);
    // Empty steps carry no moves; the passes work on the steps that do something.
    input.remove_EmptySteps();

    const int call_seconds = sat_CallSeconds(options);
    sMultirobotSolutionCompressor compressor(solver_path, call_seconds, options.m_timeout, options.m_max_makespan,
                                             options.m_threads, sat.m_encoding->get_Encoding());
    compressor.setup_SATBackend(backend);
    compressor.m_local_Settings.m_rule = options.m_rule;
    if (options.m_scope != "local" && options.m_scope != "full")
        throw ToolError("--scope: unknown value " + quoted(options.m_scope) + " (one of local, full)");
    if (options.m_max_cnf_mb < 0)
        throw ToolError("--max-cnf-mb must be 0 (no limit) or more");
    compressor.m_local_Settings.m_scope = options.m_scope == "local" ? sMultirobotSolutionCompressor::SCOPE_LOCAL
                                                                     : sMultirobotSolutionCompressor::SCOPE_FULL;
    compressor.m_local_Settings.m_max_CNF_Bytes = options.m_max_cnf_mb * (1LL << 20);
    const bool threaded = options.m_threads > 1 && method != CompressMethod::COMPRESS;
    progress("compress: %s, solution of %d steps and %d moves", describe_Instance(instance).c_str(),
             input.get_StepCount(), input.get_MoveCount());
    progress("compress: %s%s, %s encoding, solver %s, makespan cap %d, %s per SAT call, %s per formula",
             options.m_method.c_str(),
             threaded ? (" on " + std::to_string(options.m_threads) + " threads").c_str() : "",
             options.m_encoding.c_str(), backend == sSAT_BACKEND_PROGRAM ? solver_path.c_str() : "cadical (in process)",
             options.m_max_makespan, call_seconds < 0 ? "no limit" : (std::to_string(call_seconds) + " CPU s").c_str(),
             options.m_max_cnf_mb == 0 ? "no limit" : (std::to_string(options.m_max_cnf_mb) + " MB").c_str());

    CompressOptions anchored = options;
    anchored.m_instance = absolute_Path(options.m_instance);
    anchored.m_solution = absolute_Path(options.m_solution);
    if (!options.m_scen.m_scenario.empty())
        anchored.m_scen.m_scenario = absolute_Path(options.m_scen.m_scenario);
    anchored.m_output = absolute_Path(options.m_output);
    if (!options.m_json.empty())
        anchored.m_json = absolute_Path(options.m_json);

    Stopwatch clock;
    sMultirobotSolution result;
    int code = 0;
    std::string directory_path;
    int stop_signal = 0;
    bool stopped = false;
    {
        StopRequest stop;
        sDeadline deadline = sDeadline::after_Seconds(
            std::max(0.0, pass_Seconds(options.m_timeout) - command_clock.seconds()));
        deadline.set_StopFlag(stop.flag());
        compressor.setup_Deadline(deadline);
        PrivateWorkingDirectory directory;
        directory_path = directory.path();
        compressor.setup_WorkDirectory(directory.path());
        std::atomic<bool> done(false);
        bool out_of_memory = false;
        std::thread pass([&]() {
            LibraryOutput library_output;
            // An exception that leaves a thread ends the process with an abort and no word.
            try
            {
                code = sRun_CompressPass(compressor, method, threaded, instance, input, result);
            }
            catch (const std::bad_alloc &)
            {
                out_of_memory = true;
            }
            done.store(true);
        });
        double stopped_at = -1.0;
        while (!done.load())
        {
            double now = command_clock.seconds();
            if (stopped_at < 0 && (stop.flag()->load() || now > pass_Seconds(options.m_timeout)))
                stopped_at = now;
            if (stopped_at >= 0 && now > stopped_at + grace_Seconds(options.m_timeout))
                abandon_Pass(anchored, instance, input, stop.signal(), clock.seconds(), &directory);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        pass.join();
        if (out_of_memory)
            throw ToolError("compress: out of memory during the pass (a smaller --max-makespan or fewer --threads "
                            "needs less); nothing written");
        stop_signal = stop.signal();
        // The pass may see the flag or the time before this loop does.
        stopped = stopped_at >= 0 || stop.flag()->load() || command_clock.seconds() >= pass_Seconds(options.m_timeout);
    }
    // A failed pass may leave its phases entered.
    s_GlobalPhaseStatistics.enter_Root();
    double seconds = clock.seconds();
    if (compressor.get_UnreadableAnswers() > 0)
        fprintf(stderr,
                "varno-tool: warning: %d SAT solver answers could not be used (garbage, empty, or satisfiable "
                "without a model that decodes to a plan); the result may be longer than it could be\n",
                compressor.get_UnreadableAnswers());
    // A pass told to stop may fail on its way out (a query cut off mid-way); the input is still
    // a valid plan, and what a bounded run promises is the best valid plan so far.
    const std::string stop_reason = stop_signal != 0
        ? "interrupted by signal " + std::to_string(stop_signal)
        : "the time limit --timeout " + std::to_string(options.m_timeout) + " s came";
    // Running out of memory is no effect of the stop, even when it comes after it.
    if (code < 0 && stopped && code != sCOMPRESSOR_MEMORY_ERROR)
    {
        printf("unfinished: %s (the pass ended with library code %d)\n", stop_reason.c_str(), code);
        code = 0;
        result = input;
        stopped = false; // said once
    }
    if (code < 0)
        throw ToolError("compress: " + sat_Failure(code, directory_path) + " (library code " + std::to_string(code)
                        + ")");
    require_Plan(instance, result, "compress: the compressed solution", options.m_rule);
    const std::vector<std::string> inputs = {options.m_instance, options.m_scen.m_scenario, options.m_solution};
    if (!is_Shorter(result, input))
    {
        write_Solution(options.m_output, input, inputs);
        if (stopped)
            printf("unfinished: %s\n", stop_reason.c_str());
        printf("unchanged: no shorter plan found (the pass gave makespan %d and %d moves); the input plan was "
               "written to %s\n",
               result.get_StepCount(), result.get_MoveCount(), quoted(options.m_output).c_str());
        summarize_Phases();
        std::unique_ptr<sPairDistance> distances = plan_Distances(instance);
        report_Compression(instance, input, input, seconds, options.m_json, true, options.m_rule, distances.get());
        print_Analysis(instance, input, distances.get());
        return stop_signal != 0 ? 128 + stop_signal : EXIT_DONE;
    }
    write_Solution(options.m_output, result, inputs);
    if (stopped)
        printf("unfinished: %s; the best valid plan so far was written to %s\n", stop_reason.c_str(),
               quoted(options.m_output).c_str());
    progress("compress: finished in %.3f s, wrote %s", seconds, quoted(options.m_output).c_str());
    summarize_Phases();
    std::unique_ptr<sPairDistance> distances = plan_Distances(instance);
    report_Compression(instance, input, result, seconds, options.m_json, true, options.m_rule, distances.get());
    print_Analysis(instance, result, distances.get());
    return stop_signal != 0 ? 128 + stop_signal : EXIT_DONE;
}

} // namespace varno_tool
