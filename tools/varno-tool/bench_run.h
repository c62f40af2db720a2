/*
 * One benchmark run, from the map and scenario to its row: the instance is imported into a
 * private directory, then varno-tool's own solve (and compress) run as child processes in
 * process groups of their own, so that a time limit or a stop reaches every process a run
 * started, and their resident size is measured apart from the caller's.
 *
 *   run_Row(run, stop)         the row (result_table.h); status solved, no-plan (proved),
 *                              gave-up (an incomplete solver without a plan; both as the
 *                              solve's own record says), time-limit, memory-limit, error, instance-error (too few agents, a bad
 *                              file) or compress-failed (the figures are those before
 *                              compression);
 *                              an unsolved run's figures are empty. runtime_s is the solve
 *                              and compress time as they report it, peak_rss_mb the largest
 *                              resident size of their processes. A stop request's signal
 *                              stops the children and ends the run with a ToolError of
 *                              status 128 + the signal.
 *   run_BenchRun(options)      bench-run RUN -o ROW: the row file, written whole
 *   RunDirectory               a private directory under $TMPDIR, removed with its files
 *                              (also by a second interrupting signal, and after a kill -9
 *                              by the library's watcher, workdir.h)
 *   tool_Path()                this program's executable
 */
#ifndef VARNO_TOOL_BENCH_RUN_H
#define VARNO_TOOL_BENCH_RUN_H

#include "tools/varno-tool/bench_suite.h"
#include "tools/varno-tool/interrupt.h"

#include "varno/compressor/workdir.h"

#include <memory>
#include <string>
#include <vector>

namespace varno_tool
{

struct BenchRunOptions
{
    std::string m_run, m_output;
};

std::vector<std::string> run_Row(const SuiteRun &run, const StopRequest &stop);
int run_BenchRun(const BenchRunOptions &options);

class RunDirectory
{
public:
    RunDirectory();
    ~RunDirectory();
    RunDirectory(const RunDirectory &) = delete;
    RunDirectory &operator=(const RunDirectory &) = delete;

    std::string file(const char *name) const { return path() + "/" + name; }
    const std::string &path(void) const { return m_directory.path(); }

private:
    sVarno::sPrivateWorkDirectory m_directory;
    std::unique_ptr<CleanupDirectory> m_cleanup;
};

std::string tool_Path(void);

} // namespace varno_tool

#endif
