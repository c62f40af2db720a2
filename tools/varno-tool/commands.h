/*
 * The subcommands of varno-tool, one function each, taking the options main parsed.
 * Each returns the exit status or throws a ToolError carrying one (tool_io.h); each prints
 * its figures (makespan, moves, time and what else a user compares) and its progress unless
 * quiet.
 *
 *   run_Import     MovingAI map + scenario -> instance file          instance_commands.cpp
 *   run_Generate   random grid instance                              instance_commands.cpp
 *   run_Solve      search solvers -> solution file, then the         solve_command.cpp
 *                  analysis; EXIT_NO_PLAN and no file without a plan
 *   run_Compress   the SAT-based shortening passes in a private      compress_command.cpp
 *                  working directory; never writes a longer plan
 *   run_Cnf        one of the seven DIMACS encodings, size-capped    export_commands.cpp
 *   run_Pddl       domain.pddl and problem.pddl in a directory       export_commands.cpp
 *   run_Render     SVG animation                                     export_commands.cpp
 *   run_Analyze    the analysis of a plan                            plan_commands.cpp
 *   run_Verify     0 for a plan, EXIT_INVALID_PLAN and the first     plan_commands.cpp
 *                  fault otherwise
 */
#ifndef VARNO_TOOL_COMMANDS_H
#define VARNO_TOOL_COMMANDS_H

#include "tools/varno-tool/choices.h"

#include "varno/compressor/sat_backend.h"
#include "varno/core/rule.h"
#include "varno/search/registry.h"
#include "varno/compressor/compress_pass.h"

#include <cstdint>
#include <string>

namespace varno_tool
{

struct ImportOptions
{
    std::string m_map, m_scenario, m_output;
    int m_agents = -1;
    int m_first = 0;
};

struct GenerateOptions
{
    std::string m_grid, m_output;
    double m_obstacles = 0.0;
    int m_robots = 0;
    bool m_seed_given = false;
    uint32_t m_seed = 0;
};

// The solver registry's defaults, which the tool's options start from.
const sVarno::sSearchSolverOptions SOLVER_DEFAULTS;
const std::string DEFAULT_SAT_BACKEND = sVarno::sSATBackend_Name(SOLVER_DEFAULTS.m_sat_Backend);

// compress: the largest formula of one query, and the share of --timeout one SAT call may take
// when --sat-timeout is not given; without them one window of a crowded plan could take the
// whole run (bench/README.md). The library's own defaults are no limits.
const long long COMPRESS_MAX_CNF_MB = 256;
const double COMPRESS_SAT_CALL_SHARE = 0.25;

struct SolveOptions
{
    sVarno::sMoveRule m_rule = sVarno::sMoveRule::strict;
    std::string m_instance, m_output, m_json;
    // With a scenario, m_instance is a MovingAI map imported on the fly (agents -1: all).
    std::string m_scenario;
    int m_agents = -1;
    int m_first = 0;
    // "solution" (the library's solution file) or "visualizer".
    std::string m_format = "solution";
    // The fast, complete anytime search; WHCA* gives up on dense maps.
    std::string m_solver = "lacam";
    std::string m_heuristic = SOLVER_DEFAULTS.m_heuristic;
    int m_window = SOLVER_DEFAULTS.m_window;
    int m_window_limit = SOLVER_DEFAULTS.m_window_Limit;
    int m_limit = SOLVER_DEFAULTS.m_limit;
    bool m_time_limit_given = false;
    double m_time_limit = 0.0;
    // The makespan-optimal "sat" solver.
    // Empty: compact in process, heuristic-differential through a program.
    std::string m_encoding;
    std::string m_sat_backend = DEFAULT_SAT_BACKEND;
    std::string m_sat_solver = SOLVER_DEFAULTS.m_sat_Solver;
    std::string m_objective = "makespan-soc";
    long long m_max_cnf_mb = SOLVER_DEFAULTS.m_max_CNF_MB;
    bool m_max_states_given = false;
    long long m_max_states = 0;
    long long m_seed = 0;
};

// A MovingAI scenario in place of an instance file: m_instance then names the map.
struct ScenarioChoice
{
    std::string m_scenario;
    int m_agents = -1;
    int m_first = 0;
};

struct CompressOptions
{
    sVarno::sMoveRule m_rule = sVarno::sMoveRule::strict;
    std::string m_instance, m_solution, m_output, m_json;
    ScenarioChoice m_scen;
    std::string m_method = "shorten";
    std::string m_encoding = sVarno::sCOMPRESS_ENCODING;
    std::string m_sat_solver = SOLVER_DEFAULTS.m_sat_Solver;
    std::string m_sat_backend = DEFAULT_SAT_BACKEND;
    int m_threads = 1;
    // Not given: a share of --timeout (sat_CallSeconds); -1: none.
    int m_sat_timeout = -1;
    bool m_sat_timeout_given = false;
    int m_timeout = 60;
    int m_max_makespan = 4;
    std::string m_scope = "local";
    long long m_max_cnf_mb = COMPRESS_MAX_CNF_MB;
};

struct CnfOptions
{
    std::string m_instance, m_encoding, m_output;
    int m_layers = 1;
    bool m_names = false;
    // -1: the default limit (a share of the free space); 0: none.
    long long m_max_cnf_mb = -1;
};

struct PddlOptions
{
    std::string m_instance, m_directory;
};

struct PlanOptions
{
    std::string m_instance, m_solution, m_output, m_json;
    ScenarioChoice m_scen;
    sVarno::sMoveRule m_rule = sVarno::sMoveRule::strict;
};

int run_Import(const ImportOptions &options);
int run_Generate(const GenerateOptions &options);
int run_Solve(const SolveOptions &options);
// solve --solver's help from the registry's summaries, and --sat-backend's (both back ends and
// which one the tool takes when not told).
std::string solver_Help(void);
std::string sat_BackendHelp(void);
// The solvers that plan under both movement rules, for messages and help.
std::string rule_Solvers(void);
// The solvers that read --seed, comma-separated.
std::string seed_Solvers(void);
int run_Compress(const CompressOptions &options);
// compress's CPU seconds per SAT call: --sat-timeout, or when not given a share of --timeout;
// and how the help says the default.
int sat_CallSeconds(const CompressOptions &options);
std::string sat_CallHelp(void);
int run_Cnf(const CnfOptions &options);
int run_Pddl(const PddlOptions &options);
int run_Analyze(const PlanOptions &options);
int run_Verify(const PlanOptions &options);
int run_Render(const PlanOptions &options);

// What --method selects, and the names in the order --help lists them (the library's table).
using CompressMethod = sVarno::sCompressMethod;
inline const Choice<CompressMethod> (&METHODS)[7] = sVarno::sCOMPRESS_METHODS;

} // namespace varno_tool

#endif
