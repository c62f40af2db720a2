/*
 * Benchmark studies: every combination of (map, scenario, agents, solver, compression, seed)
 * of a suite file, one result row each, locally on N processes or as job lines for another
 * engine (GNU parallel, Slurm) whose row files are collected afterwards.
 *
 * Suite (JSON; paths relative to the suite file):
 *   maps        [{"map": FILE, "scen": [FILE, …]}, …]                            required
 *   agents      [N, …]  the first N agents of each scenario (from "first")           required
 *   solvers     ["name" | {"name": N, "options": [ARG, …], "label": L}, …]          required
 *   compress    [null | {"method": M, "threads": T, "timeout": S, "encoding": E,
 *                "sat_solver": P, "max_makespan": K, "label": L}, …]           default [null]
 *   seeds       [K, …]  repetitions; with "seed_option" also handed to the solver   default [0]
 *   seed_option the solver option that takes the seed, e.g. "--seed"               default none
 *   time_limit  wall-clock seconds of one solve; compress adds its own timeout      default 60
 *   first       scenario entry of the first agent                                   default 0
 *
 * Result table (CSV, one header line; the key columns first, a row per run):
 *   map, scen, agents, solver, compress, seed, solved, makespan, makespan_lb, soc, soc_lb,
 *   moves, runtime_s, sat_calls, peak_rss_mb, status
 * solver is the label (default: the name, then the options, space separated); compress is
 * "none" or the label (default: the method, then threads=T and the other given keys).
 * status: solved, no-plan, time-limit, error, instance-error (too few agents, a bad file),
 * compress-failed (the plan's figures are those before compression). Figures of an unsolved
 * run are empty; runtime_s is the solve and compress time, peak_rss_mb the largest resident
 * size of their processes.
 *
 *   BenchOptions, run_Bench     bench SUITE -o CSV [--jobs N]        local run with resume
 *                               bench SUITE --emit-jobs FILE --results-dir DIR
 *                               bench --collect DIR -o CSV
 *   run_BenchRun                bench-run SPEC -o ROW   one run (what the job lines call)
 *   CSV helpers                 csv_Line / parse_CsvLine, shared with plot
 */
#ifndef VARNO_TOOL_BENCH_H
#define VARNO_TOOL_BENCH_H

#include <string>
#include <vector>

namespace varno_tool
{

extern const char *const BENCH_COLUMNS[16];
// The columns that name a run: map, scen, agents, solver, compress, seed.
const int BENCH_KEY_COLUMNS = 6;

struct BenchOptions
{
    std::string m_suite, m_output, m_emit_jobs, m_results_dir, m_collect;
    int m_jobs = 1;
};

struct BenchRunOptions
{
    std::string m_spec, m_output;
};

int run_Bench(const BenchOptions &options);
int run_BenchRun(const BenchRunOptions &options);

// One CSV record (no line end), quoting the fields that need it.
std::string csv_Line(const std::vector<std::string> &fields);
// Splits one record; false for an unterminated quote.
bool parse_CsvLine(const std::string &line, std::vector<std::string> &fields);

// The rows of a result table, the header checked against BENCH_COLUMNS; a missing file gives
// no rows. Throws a ToolError for a table of other columns or a malformed line.
std::vector<std::vector<std::string>> read_ResultTable(const std::string &path, bool must_exist);

} // namespace varno_tool

#endif
