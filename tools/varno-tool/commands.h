/*
 * The subcommands of varno-tool, one function each, taking the options main parsed.
 * Each returns the exit status or throws a ToolError; each prints its figures (makespan,
 * moves, time and what else a user compares) and its progress unless quiet.
 *
 *   run_Import     MovingAI map + scenario -> instance file
 *   run_Generate   random grid instance
 *   run_Solve      search solvers -> solution file, then the analysis
 *   run_Compress   the SAT-based shortening passes in a private working directory
 *   run_Cnf        one of the seven DIMACS encodings
 *   run_Pddl       domain.pddl and problem.pddl in a directory
 *   run_Analyze    the analysis of a plan
 *   run_Verify     0 for a plan, EXIT_INVALID_PLAN and the first fault otherwise
 *   run_Render     SVG animation
 */
#ifndef VARNO_TOOL_COMMANDS_H
#define VARNO_TOOL_COMMANDS_H

#include "tools/varno-tool/compress_methods.h"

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

struct SolveOptions
{
    std::string m_instance, m_output;
    std::string m_solver = "whca";
    std::string m_heuristic = "distance";
    int m_window = 16;
    int m_window_limit = 1000;
    int m_limit = -1;
};

struct CompressOptions
{
    std::string m_instance, m_solution, m_output;
    std::string m_method = "shorten";
    std::string m_encoding = "heuristic-differential";
    std::string m_sat_solver = "minisat";
    int m_threads = 1;
    int m_sat_timeout = -1;
    int m_timeout = 60;
    int m_max_makespan = 4;
};

struct CnfOptions
{
    std::string m_instance, m_encoding, m_output;
    int m_layers = 1;
    bool m_names = false;
};

struct PddlOptions
{
    std::string m_instance, m_directory;
};

struct PlanOptions
{
    std::string m_instance, m_solution, m_output;
};

int run_Import(const ImportOptions &options);
int run_Generate(const GenerateOptions &options);
int run_Solve(const SolveOptions &options);
int run_Compress(const CompressOptions &options);
int run_Cnf(const CnfOptions &options);
int run_Pddl(const PddlOptions &options);
int run_Analyze(const PlanOptions &options);
int run_Verify(const PlanOptions &options);
int run_Render(const PlanOptions &options);

// The names the options accept, in the order --help lists them.
extern const char *const SOLVER_NAMES[5];
extern const char *const HEURISTIC_NAMES[3];
extern const char *const CNF_ENCODING_NAMES[7];

} // namespace varno_tool

#endif
