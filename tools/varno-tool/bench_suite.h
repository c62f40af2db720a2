/*
 * A benchmark suite: the JSON file a study is described in, and the runs it stands for.
 *
 *   maps        [{"map": FILE, "scen": [FILE, …]}, …]                            required
 *   agents      [N, …]  the first N agents of each scenario (from "first")           required
 *   solvers     ["name" | {"name": N, "options": [ARG, …], "label": L}, …]          required
 *   compress    [null | {"method": M, "threads": T, "timeout": S, "encoding": E,
 *                "sat_solver": P, "max_makespan": K, "label": L}, …]           default [null]
 *   seeds       [K, …]  repetitions, each handed to the solver through seed_option  default [0]
 *   seed_option the solver option that takes the seed                  default "--seed" for a solver
 *                                                                      that reads it, else none
 *   rules       ["strict" | "standard", …]  the movement rule of each run           default ["strict"]
 *   time_limit  wall-clock seconds of one solve; compress has its own timeout       default 60
 *   first       scenario entry of the first agent                                   default 0
 *   memory_limit_mb   address space of each solve and compress process             default none
 *
 * Paths are relative to the suite file. A solver's options may not name output files (-o,
 * --output, --json): bench sets them; nor --time-limit, --rule, --seed, --solver: the suite's
 * fields say those, and an option would silently win over them. A solver's label (default: the name, then the
 * options, space separated) and a compression's label (default: the method, then the given
 * keys as key=value; "none" for null) name the run in the result table, so two entries of
 * one suite may not share a label.
 *
 *   SuiteRun                     one run: map, scenario, agents, seed, rule, solver, compression
 *   read_Suite(path, max_runs)   every combination, map by map, then scenario, agents,
 *                                solver, compression, rule, seed; m_index counts from 0; a
 *                                suite standing for more than max_runs runs is refused before
 *                                any is built, and so is a file name holding a NUL byte
 *   run_Text / run_Of            a run as one line of JSON and back (what bench-run takes)
 */
#ifndef VARNO_TOOL_BENCH_SUITE_H
#define VARNO_TOOL_BENCH_SUITE_H

#include <string>
#include <vector>

namespace varno_tool
{

struct SolverEntry
{
    std::string m_name, m_label;
    std::vector<std::string> m_options;
};

struct CompressEntry
{
    bool m_none = true;
    std::string m_method, m_encoding, m_sat_solver, m_label;
    int m_threads = 1, m_timeout = 30, m_max_makespan = -1;
};

struct SuiteRun
{
    std::string m_map, m_scen, m_map_path, m_scen_path;
    int m_agents = 0, m_first = 0;
    long long m_seed = 0;
    std::string m_seed_option;
    std::string m_rule = "strict";
    double m_time_limit = 60.0;
    // Address space of each process of the run (MB); 0 = no limit.
    int m_memory_limit_mb = 0;
    SolverEntry m_solver;
    CompressEntry m_compress;
    int m_index = 0;

    // The key columns of the run's row (key_Of's layout), and a row of them with the figures empty.
    std::vector<std::string> key(void) const;
    std::vector<std::string> row_Start(void) const;
};

// The default bound on the runs of one suite (about 1 GB of run descriptions).
const long long MAX_SUITE_RUNS = 1000000;

std::vector<SuiteRun> read_Suite(const std::string &path, long long max_runs = MAX_SUITE_RUNS);
std::string run_Text(const SuiteRun &run);
SuiteRun run_Of(const std::string &text);

} // namespace varno_tool

#endif
