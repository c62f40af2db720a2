/*
 * One benchmark run, from the map and scenario to its row: the instance is imported into a
 * private directory, then varno-tool's own solve (and compress) run as child processes in
 * process groups of their own, so that a time limit or a stop reaches every process a run
 * started, and their resident size is measured apart from the caller's.
 *
 *   run_Row(run)               the row (result_table.h); status solved, no-plan, time-limit,
 *                              error, instance-error (too few agents, a bad file) or
 *                              compress-failed (the figures are those before compression);
 *                              an unsolved run's figures are empty. runtime_s is the solve
 *                              and compress time as they report it, peak_rss_mb the largest
 *                              resident size of their processes. A stop signal ends the run
 *                              with a ToolError of status 128 + the signal.
 *   run_BenchRun(options)      bench-run SPEC -o ROW: the row file, written whole
 *   StopSignals                for its lifetime SIGINT, SIGTERM and SIGHUP only note the
 *                              signal (stop_Signal()), so that children are stopped and
 *                              files removed before the process ends
 *   RunDirectory               a private directory under $TMPDIR, removed with its files
 *   tool_Path()                this program's executable
 */
#ifndef VARNO_TOOL_BENCH_RUN_H
#define VARNO_TOOL_BENCH_RUN_H

#include "tools/varno-tool/bench_suite.h"

#include <csignal>
#include <string>
#include <vector>

namespace varno_tool
{

struct BenchRunOptions
{
    std::string m_spec, m_output;
};

std::vector<std::string> run_Row(const RunSpec &run);
int run_BenchRun(const BenchRunOptions &options);

// 0 until a stop signal arrived under StopSignals, then that signal.
int stop_Signal(void);

class StopSignals
{
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals &) = delete;
    StopSignals &operator=(const StopSignals &) = delete;

private:
    struct sigaction m_previous[3];
};

class RunDirectory
{
public:
    RunDirectory();
    ~RunDirectory();
    RunDirectory(const RunDirectory &) = delete;
    RunDirectory &operator=(const RunDirectory &) = delete;

    std::string file(const char *name) const { return m_path + "/" + name; }
    const std::string &path(void) const { return m_path; }

private:
    std::string m_path;
};

std::string tool_Path(void);

} // namespace varno_tool

#endif
