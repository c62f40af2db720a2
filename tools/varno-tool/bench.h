/*
 * Benchmark studies: every run of a suite (bench_suite.h), one row each in a result table
 * (result_table.h), locally on N processes or as job lines for another engine (GNU
 * parallel, Slurm) whose row files are collected afterwards.
 *
 *   bench SUITE -o CSV [--jobs N]    runs the suite's runs that have no row in CSV yet
 *                                    (resume), N at once, appending each row as its run
 *                                    ends; progress: done/total, solved, elapsed and the
 *                                    estimated rest, a bar on a terminal, lines otherwise
 *   bench SUITE --emit-jobs FILE --results-dir DIR
 *                                    one shell command line per run without a row file in
 *                                    DIR; each writes DIR/run-NNNNNN.csv (N: the run's index)
 *   bench --collect DIR -o CSV       the row files merged into CSV, in run order, rows
 *                                    already there kept
 *
 * A suite of more than --max-runs runs (default 1,000,000) is refused before any is built.
 * An interrupted bench stops its runs, keeps the rows written and exits 128 + the signal.
 */
#ifndef VARNO_TOOL_BENCH_H
#define VARNO_TOOL_BENCH_H

#include "tools/varno-tool/bench_suite.h"

#include <string>

namespace varno_tool
{

struct BenchOptions
{
    std::string m_suite, m_output, m_emit_jobs, m_results_dir, m_collect;
    int m_jobs = 1;
    // A suite standing for more runs is refused before any is built.
    long long m_max_runs = MAX_SUITE_RUNS;
};

int run_Bench(const BenchOptions &options);

} // namespace varno_tool

#endif
