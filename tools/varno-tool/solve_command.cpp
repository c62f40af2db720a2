#include "tools/varno-tool/commands.h"

#include "tools/varno-tool/figures.h"
#include "tools/varno-tool/interrupt.h"
#include "tools/varno-tool/tool_files.h"
#include "tools/varno-tool/report.h"
#include "tools/varno-tool/sat_solver_path.h"
#include "tools/varno-tool/tool_io.h"
#include "tools/varno-tool/workdir.h"

#include "varno/compressor/optimal.h"
#include "varno/io/plan_formats.h"
#include "varno/compressor/sat_backend.h"
#include "varno/core/memory_budget.h"
#include "varno/search/parallelize.h"
#include "varno/search/solver.h"
#include "varno/search/registry.h"

#include <cstdio>
#include <algorithm>
#include <memory>
#include <unistd.h>

using namespace sVarno;

namespace varno_tool
{

namespace
{

// Why no plan came back, in the user's words.
std::string explain_NoPlan(int result, const SolveOptions &options, sStateLimit state_limit)
{
    switch (result)
    {
    case sSEARCH_NO_PLAN_EXISTS:
        return "no plan exists";
    case sSEARCH_TIME_LIMIT:
    {
        char seconds[32];
        snprintf(seconds, sizeof(seconds), "%g", options.m_time_limit);
        return std::string("no plan within the time limit of ") + seconds + " s";
    }
    case sSEARCH_STATE_LIMIT:
        return "no plan within the cap of " + std::to_string(state_limit)
            + " search states (--max-states; 0 lifts it, at the risk of running out of memory)";
    case sSEARCH_INSTANCE_ERROR:
        return "the instance is not sound";
    case sGRAPH_DISTANCE_SIZE_LIMIT:
        return "the distance heuristic's all-pairs table would not fit in memory (try --heuristic placement)";
    default:
        break;
    }
    std::string why = "the " + options.m_solver + " solver found no plan";
    if (options.m_solver == "whca")
        why += " (a robot had no plan within a window, or " + std::to_string(options.m_window_limit)
            + " windows did not reach the goal)";
    else if ((options.m_solver == "id" || options.m_solver == "idastar") && options.m_limit >= 0)
        why += " within the limit " + std::to_string(options.m_limit);
    return why;
}

// The record's status for a search that ended without a plan: a proof, a limit, or an
// incomplete solver that stopped without one.
std::string status_Of(int result)
{
    switch (result)
    {
    case sSEARCH_NO_PLAN_EXISTS:
        return "no-plan";
    case sSEARCH_TIME_LIMIT:
        return "time-limit";
    case sSEARCH_STATE_LIMIT:
    case sGRAPH_DISTANCE_SIZE_LIMIT:
    case sCOMPRESSOR_CNF_SIZE_LIMIT:
        return "memory-limit";
    case sSEARCH_INSTANCE_ERROR:
        return "error";
    default:
        return "gave-up";
    }
}

// A failure that still leaves its record: the status is set where the cause is known.
struct SolveFailure
{
    std::string m_status = "error";
    double m_seconds = 0.0;
};

// With every vertex taken, no move is ever possible: the start must already be the goal.
bool is_Frozen(const sMultirobotInstance &instance)
{
    const sRobotArrangement &start = instance.m_initial_arrangement;
    if (start.get_RobotCount() < instance.m_environment.get_VertexCount())
        return false;
    for (int robot = 1; robot <= start.get_RobotCount(); ++robot)
        if (start.get_RobotLocation(robot) != instance.m_goal_arrangement.get_RobotLocation(robot))
            return true;
    return false;
}

// Without a cap a search grows until the machine runs out of memory, and the whole system
// suffers before the allocation fails. Measured on the 32x32 maps, a stored state takes about
// 4 bytes a vertex (A*'s arrangements with their occupancy) plus a little per robot (LaCAM's
// configurations and constraint trees); the figures below round that up.
const double STATE_BYTES_PER_VERTEX = 5.0;
const double STATE_BYTES_PER_ROBOT = 4.0;
const double STATE_BYTES_FIXED = 256.0;
const double STATE_MEMORY_CAP_MB = 4096.0;

sStateLimit default_StateLimit(const sMultirobotInstance &instance)
{
    // A quarter of what the process may use (ulimit -v and -d included): the rest is for the
    // instance, the plan and the solver's other tables.
    double memory_mb = STATE_MEMORY_CAP_MB;
    const double budget = sMemory_Budget();
    if (budget > 0.0)
        memory_mb = std::min(memory_mb, budget / 4.0 / 1048576.0);
    double per_state = STATE_BYTES_FIXED + STATE_BYTES_PER_VERTEX * instance.m_environment.get_VertexCount()
        + STATE_BYTES_PER_ROBOT * instance.m_initial_arrangement.get_RobotCount();
    return sStateLimit(std::max(1.0, memory_mb * 1048576.0 / per_state));
}

// What solve does after dropping returns: checking, writing and measuring the plan took 0.6 s
// for 1.7M moves, the rest (leaving the process, a busy machine) is held in reserve.
const double AFTER_SOLVE_SECONDS_PER_MOVE = 0.35e-6;
const double AFTER_SOLVE_RESERVE = 0.3;

// The process ends with the command, and the kernel takes back a solver's memory at once,
// where freeing its tables piece by piece (a formula of millions of clauses) took seconds past
// the time limit. Held from a global, so that a leak checker sees it reachable.
sMultirobotSolver *g_kept_Solver = nullptr;

sMultirobotSolver &keep_UntilExit(std::unique_ptr<sMultirobotSolver> solver)
{
    delete g_kept_Solver;
    g_kept_Solver = solver.release();
    return *g_kept_Solver;
}

// The same for the plans once written: one of a million moves in tens of thousands of steps,
// and the one it was made from, took a quarter of a second to free.
std::vector<sMultirobotSolution::Steps_vector> *g_kept_Steps = nullptr;

void keep_UntilExit(sMultirobotSolution &plan)
{
    if (g_kept_Steps == nullptr)
        g_kept_Steps = new std::vector<sMultirobotSolution::Steps_vector>();
    g_kept_Steps->emplace_back();
    g_kept_Steps->back().swap(plan.m_Steps);
}

} // namespace

std::string solver_Help(void)
{
    std::string help;
    for (const sSolverEntry &entry : list_Solvers())
        help += (help.empty() ? "Solver: " : ", ") + std::string(entry.m_name) + " (" + entry.m_summary + ")";
    return help;
}

namespace
{

std::string solvers_With(sSolverOption option)
{
    std::string names;
    for (const sSolverEntry &entry : list_Solvers())
        if (entry.m_options & option)
            names += (names.empty() ? "" : ", ") + std::string(entry.m_name);
    return names;
}

} // namespace

std::string rule_Solvers(void) { return solvers_With(sSOLVER_RULE); }

std::string seed_Solvers(void) { return solvers_With(sSOLVER_SEED); }

std::string sat_BackendHelp(void)
{
    return std::string("cadical: CaDiCaL in this process, no files; program: the --sat-solver program on CNF files. "
                       "The tool's default: ")
        + DEFAULT_SAT_BACKEND + " (the library's own is " + sSATBackend_Name(sSAT_BACKEND_DEFAULT) + ")";
}

namespace
{

int solve_Planned(const SolveOptions &options, SolveFailure &failure)
{
    if (options.m_solver == "whca" && options.m_window < 1)
        throw ToolError("--window must be 1 or more");
    if (options.m_solver == "whca" && options.m_window_limit < 1)
        throw ToolError("--window-limit must be 1 or more");
    if (options.m_time_limit_given && !(options.m_time_limit > 0))
        throw ToolError("--time-limit must be more than 0 seconds");
    if (options.m_max_states < 0)
        throw ToolError("--max-states must be 0 (no cap) or more");
    if (options.m_seed < 0 || options.m_seed > 4294967295LL)
        throw ToolError("--seed must be from 0 to 4294967295");

    sGridInstance tool_instance = read_Problem(options.m_instance, options.m_scenario, options.m_agents,
                                               options.m_first);
    if (options.m_format == "visualizer")
    {
        std::string error;
        require_Io(check_GridInstance(tool_instance, &error), error);
    }
    const sMultirobotInstance &instance = tool_instance.m_instance;
    check_GoalsReachable(instance);
    if (is_Frozen(instance))
    {
        failure.m_status = "no-plan";
        throw ToolError("no plan: every vertex holds a robot, so no robot can move; nothing written", EXIT_NO_PLAN);
    }

    const sSolverEntry *entry = find_Solver(options.m_solver);
    if (entry == nullptr)
        throw ToolError("--solver: unknown value " + quoted(options.m_solver));
    if (options.m_rule != sMoveRule::strict && (entry->m_options & sSOLVER_RULE) == 0)
        throw ToolError("--rule " + std::string(rule_Name(options.m_rule)) + ": the " + options.m_solver
                        + " solver plans under the strict rule only (under both: " + rule_Solvers() + ")");
    sSearchSolverOptions solver_options;
    solver_options.m_heuristic = options.m_heuristic;
    solver_options.m_window = options.m_window;
    solver_options.m_window_Limit = options.m_window_limit;
    solver_options.m_limit = options.m_limit;
    solver_options.m_time_Limit = options.m_time_limit_given ? options.m_time_limit : -1.0;
    solver_options.m_rule = options.m_rule;
    solver_options.m_seed = uint32_t(options.m_seed);
    // id and idastar count the states they visit, not the few they hold: no default cap.
    solver_options.m_state_Limit = options.m_max_states_given ? sStateLimit(options.m_max_states)
        : entry->m_stores_States                              ? default_StateLimit(instance)
                                                              : 0;
    // The program back end works in a private directory, as compress does.
    std::unique_ptr<PrivateWorkingDirectory> directory;
    const bool sat_solver = is_SolverOption(options.m_solver, sSOLVER_SAT_BACKEND);
    if (sat_solver)
    {
        if (options.m_max_cnf_mb < 0)
            throw ToolError("--max-cnf-mb must be 0 (no limit) or more");
        const std::string encoding = !options.m_encoding.empty() ? options.m_encoding
            : options.m_sat_backend == "cadical"                 ? "compact"
                                                                 : "heuristic-differential";
        // The compact formula is built in process; the choice checks the back end's solver.
        const SatChoice sat = read_SatChoice(encoding == "compact" ? "heuristic-differential" : encoding,
                                             options.m_sat_backend, options.m_sat_solver);
        solver_options.m_encoding = encoding;
        solver_options.m_objective = options.m_objective == "makespan" ? sSATObjective::makespan
                                                                       : sSATObjective::makespan_soc;
        solver_options.m_max_CNF_MB = options.m_max_cnf_mb;
        solver_options.m_sat_Backend = sat.m_backend;
        solver_options.m_sat_Solver = sat.m_solver_Path;
        if (sat.m_backend == sSAT_BACKEND_PROGRAM)
        {
            directory.reset(new PrivateWorkingDirectory());
            solver_options.m_work_Directory = directory->path();
        }
    }
    // Created right before solving: the time limit starts here.
    std::string description;
    std::unique_ptr<sMultirobotSolver> solver;
    // The first Ctrl-C ends the SAT search with the best plan it has (the other solvers end at
    // once, as before).
    std::unique_ptr<StopRequest> stop;
    if (sat_solver)
    {
        stop.reset(new StopRequest());
        solver_options.m_stop_Flag = stop->flag();
    }
    int created = create_SearchSolver(options.m_solver, solver_options, solver, &description);
    if (created == sSEARCH_OPTION_ERROR && sat_solver && solver_options.m_encoding == "compact"
        && solver_options.m_sat_Backend != sSAT_BACKEND_CADICAL)
        throw ToolError("--encoding compact runs in process: it needs --sat-backend cadical");
    if (created == sSEARCH_RULE_ERROR && sat_solver)
        throw ToolError("--rule standard needs --encoding compact");
    check_Result(created, "the " + options.m_solver + " solver does not take these options");
    const sMultirobotSolver_SAT *sat = dynamic_cast<const sMultirobotSolver_SAT *>(solver.get());

    progress("solve: %s, %s", describe_Instance(instance).c_str(), description.c_str());
    Stopwatch clock;
    sMultirobotSolution solution;
    bool solved;
    {
        LibraryOutput library_output;
        // Lent, not copied: a copy of a map of millions of vertices takes seconds of the limit.
        sLentInstance lent(tool_instance.m_instance, *solver);
        solved = solver->solve_Instance(solution);
    }
    double seconds = clock.seconds();
    failure.m_seconds = seconds;
    const sMultirobotSolver &finished = keep_UntilExit(std::move(solver));
    if (!solved)
        failure.m_status = status_Of(finished.get_Result());
    if (!solved && sat && finished.get_Result() == sCOMPRESSOR_CNF_SIZE_LIMIT)
        throw ToolError("no plan: the next query's formula would exceed --max-cnf-mb "
                            + std::to_string(options.m_max_cnf_mb) + "; nothing written",
                        EXIT_NO_PLAN);
    if (!solved && sat && finished.get_Result() != sSEARCH_NO_PLAN_EXISTS && finished.get_Result() != sSEARCH_TIME_LIMIT
        && finished.get_Result() != sSEARCH_NOT_FOUND)
        throw ToolError("the sat solver failed: "
                        + sat_Failure(finished.get_Result(), directory ? directory->path() : std::string())
                        + " (library code " + std::to_string(finished.get_Result()) + "); nothing written");
    if (!solved)
        throw ToolError(explain_NoPlan(finished.get_Result(), options, solver_options.m_state_Limit)
                            + "; nothing written",
                        EXIT_NO_PLAN);
    solution.remove_EmptySteps();
    // Cooperative and SAT plans may send a robot off its goal and straight back for nothing.
    // On a plan of millions of moves that pass takes a second: it gets what the second past the
    // time limit leaves once the plan is checked, written and measured, which takes time by
    // its moves (bench/README.md).
    sMultirobotSolution without_returns;
    const double after_Drop = AFTER_SOLVE_RESERVE + AFTER_SOLVE_SECONDS_PER_MOVE * solution.get_MoveCount();
    const sDeadline finish = options.m_time_limit_given
        ? sDeadline::after_Seconds(options.m_time_limit + 1.0 - after_Drop - seconds)
        : sDeadline();
    if (drop_Returns(instance.m_environment, instance.m_initial_arrangement, solution, without_returns, options.m_rule,
                     finish))
    {
        solution.m_Steps.swap(without_returns.m_Steps);
        solution.m_Moves_cnt = without_returns.m_Moves_cnt;
    }
    require_Plan(instance, solution, "the solver's result", options.m_rule);
    if (options.m_format == "visualizer")
    {
        std::string error;
        require_Io(check_ExportSize(tool_instance, solution, 10, &error), error);
        sVisualizerHeader header;
        if (!options.m_scenario.empty())
            header.m_map_file = options.m_instance;
        header.m_solver = options.m_solver;
        header.m_seed = options.m_seed;
        header.m_rule = options.m_rule;
        OutputFile file(options.m_output, {options.m_instance, options.m_scenario});
        require_Io(write_VisualizerPlan(file.stream(), tool_instance, solution, header, &error), error);
        file.commit();
    }
    else
        write_Solution(options.m_output, solution, {options.m_instance, options.m_scenario});
    progress("solve: plan found in %.3f s, wrote %s", seconds, quoted(options.m_output).c_str());
    if (sat)
    {
        printf("optimal: %s (makespan %d, lower bound %d, upper bound %d)\n",
               sat->is_OptimalityProved() ? "proved" : "not proved", sat->get_Makespan(), sat->get_LowerBound(),
               sat->get_Makespan());
        if (solver_options.m_encoding == "compact" && solver_options.m_objective == sSATObjective::makespan_soc)
            printf("sum of costs: %s at that makespan\n",
                   sat->is_SumOfCostsProved() ? "proved optimal" : "not proved optimal");
    }
    summarize_Phases();
    FigureRecord record;
    record.m_command = "solve";
    record.m_rule = options.m_rule;
    record.m_seed = options.m_seed;
    record.m_sat_calls = count_SatCalls();
    std::unique_ptr<sPairDistance> distances = plan_Distances(instance);
    report_Figures(record, instance, solution, seconds, options.m_json, distances.get());
    print_Analysis(instance, solution, distances.get());
    keep_UntilExit(solution);
    keep_UntilExit(without_returns);
    return EXIT_DONE;
}

} // namespace

int run_Solve(const SolveOptions &options)
{
    check_Output(options.m_output, {options.m_instance, options.m_scenario});
    check_FiguresJson(options.m_json, {options.m_instance, options.m_scenario, options.m_output});
    SolveFailure failure;
    // Every exit leaves a record, so that a script reads why no plan came as it reads a plan's
    // figures; a failure to write it must not hide the failure that came first.
    auto record_Failure = [&](const std::string &status) {
        if (options.m_json.empty())
            return;
        FigureRecord record;
        record.m_command = "solve";
        record.m_solved = false;
        record.m_status = status;
        record.m_rule = options.m_rule;
        record.m_runtime_s = failure.m_seconds;
        record.m_seed = options.m_seed;
        record.m_sat_calls = count_SatCalls();
        try
        {
            write_FiguresJson(options.m_json, record);
        }
        // Out of memory the record may not fit either; the first failure is the one to report.
        catch (const std::exception &)
        {
        }
    };
    try
    {
        return solve_Planned(options, failure);
    }
    catch (const ToolError &e)
    {
        record_Failure(e.m_exit_status == EXIT_NO_PLAN ? failure.m_status : "error");
        throw;
    }
    catch (const std::bad_alloc &)
    {
        record_Failure("memory-limit");
        throw;
    }
    catch (const std::exception &)
    {
        record_Failure("error");
        throw;
    }
}

} // namespace varno_tool
