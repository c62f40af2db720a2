#include "tools/varno-tool/commands.h"

#include "tools/varno-tool/figures.h"
#include "tools/varno-tool/instance_file.h"
#include "tools/varno-tool/interrupt.h"
#include "tools/varno-tool/plan_check.h"
#include "tools/varno-tool/report.h"
#include "tools/varno-tool/sat_solver_path.h"
#include "tools/varno-tool/tool_io.h"
#include "tools/varno-tool/workdir.h"

#include "varno/compressor/optimal.h"
#include "varno/compressor/sat_backend.h"
#include "varno/core/plan_check.h"
#include "varno/search/solver.h"
#include "varno/search/solver_catalog.h"

#include <climits>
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

// The makespan-optimal solver: its compressor carries the back end and the encoding; the
// program back end works in a private directory, as compress does.
struct SatSolver
{
    explicit SatSolver(const SolveOptions &options, const std::atomic<bool> *stop)
    {
        sOptimalSearch search;
        const std::string encoding = !options.m_encoding.empty() ? options.m_encoding
            : options.m_sat_backend == "cadical"                 ? "compact"
                                                                 : "heuristic-differential";
        m_encoding = encoding;
        search.m_compact = encoding == "compact";
        search.m_bounds_First = true;
        search.m_objective = options.m_objective == "makespan" ? sSATObjective::makespan : sSATObjective::makespan_soc;
        if (!parse_MoveRule(options.m_rule, search.m_rule))
            throw ToolError("--rule: unknown value " + quoted(options.m_rule) + " (one of strict, standard)");
        if (options.m_max_cnf_mb < 0)
            throw ToolError("--max-cnf-mb must be 0 (no limit) or more");
        search.m_max_CNF_Bytes = options.m_max_cnf_mb * 1024LL * 1024LL;
        if (search.m_compact && options.m_sat_backend != "cadical")
            throw ToolError("--encoding compact runs in process: it needs --sat-backend cadical");
        if (!search.m_compact && search.m_rule != sMoveRule::strict)
            throw ToolError("--rule standard needs --encoding compact");
        if (!search.m_compact && search.m_objective == sSATObjective::makespan_soc)
            search.m_objective = sSATObjective::makespan;
        m_objective = search.m_objective;
        // The compressor carries the back end of the described encodings (and none of the
        // compact one's choices).
        const SatChoice sat = read_SatChoice(search.m_compact ? "heuristic-differential" : encoding,
                                             options.m_sat_backend, options.m_sat_solver);
        m_compressor.reset(
            new sMultirobotSolutionCompressor(sat.m_solver_path, -1, INT_MAX, 1, 1, sat.m_encoding->get_Encoding()));
        m_compressor->setup_SATBackend(sat.m_backend);
        m_compressor->m_local_Settings.m_max_CNF_Bytes = search.m_max_CNF_Bytes;
        if (sat.m_backend == sSAT_BACKEND_PROGRAM)
            m_directory.reset(new PrivateWorkingDirectory());
        m_solver = new sMultirobotSolver_SAT();
        m_solver->setup_Solver(*m_compressor, -1);
        m_solver->setup_Search(search);
        sDeadline deadline = options.m_time_limit_given ? sDeadline::after_Seconds(options.m_time_limit) : sDeadline();
        deadline.set_StopFlag(stop);
        m_solver->setup_Deadline(deadline);
    }

    sSATObjective m_objective = sSATObjective::makespan;
    std::string m_encoding;

    std::unique_ptr<sMultirobotSolutionCompressor> m_compressor;
    std::unique_ptr<PrivateWorkingDirectory> m_directory;
    sMultirobotSolver_SAT *m_solver = nullptr; // owned by the caller's pointer
};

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
    double memory_mb = STATE_MEMORY_CAP_MB;
    long pages = sysconf(_SC_PHYS_PAGES), page_size = sysconf(_SC_PAGE_SIZE);
    if (pages > 0 && page_size > 0)
        memory_mb = std::min(memory_mb, double(pages) * double(page_size) / 4.0 / 1048576.0);
    double per_state = STATE_BYTES_FIXED + STATE_BYTES_PER_VERTEX * instance.m_environment.get_VertexCount()
        + STATE_BYTES_PER_ROBOT * instance.m_initial_arrangement.get_RobotCount();
    return sStateLimit(std::max(1.0, memory_mb * 1048576.0 / per_state));
}

} // namespace

int run_Solve(const SolveOptions &options)
{
    if (options.m_solver == "whca" && options.m_window < 1)
        throw ToolError("--window must be 1 or more");
    if (options.m_solver == "whca" && options.m_window_limit < 1)
        throw ToolError("--window-limit must be 1 or more");
    if (options.m_time_limit_given && !(options.m_time_limit > 0))
        throw ToolError("--time-limit must be more than 0 seconds");
    if (options.m_max_states < 0)
        throw ToolError("--max-states must be 0 (no cap) or more");

    check_Output(options.m_output, {options.m_instance});
    ToolInstance tool_instance = read_Instance(options.m_instance);
    const sMultirobotInstance &instance = tool_instance.m_instance;
    check_GoalsReachable(instance);
    if (is_Frozen(instance))
        throw ToolError("no plan: every vertex holds a robot, so no robot can move; nothing written", EXIT_NO_PLAN);

    sSearchSolverOptions solver_options;
    solver_options.m_heuristic = options.m_heuristic;
    solver_options.m_window = options.m_window;
    solver_options.m_window_Limit = options.m_window_limit;
    solver_options.m_limit = options.m_limit;
    solver_options.m_time_Limit = options.m_time_limit_given ? options.m_time_limit : -1.0;
    // id and idastar count the states they visit, not the few they hold: no default cap.
    const bool stores_States = options.m_solver == "astar" || options.m_solver == "lacam";
    solver_options.m_state_Limit = options.m_max_states_given ? sStateLimit(options.m_max_states)
        : stores_States                                       ? default_StateLimit(instance)
                                                              : 0;
    // Created right before solving: the time limit starts here.
    std::string description;
    std::unique_ptr<sMultirobotSolver> solver;
    std::unique_ptr<SatSolver> sat;
    // The first Ctrl-C ends the SAT search with the best plan it has (the other solvers end
    // at once, as before).
    std::unique_ptr<StopRequest> stop;
    if (options.m_solver == "sat")
    {
        stop.reset(new StopRequest());
        sat.reset(new SatSolver(options, stop->flag()));
        solver.reset(sat->m_solver);
        description = "makespan-optimal SAT search, " + sat->m_encoding + " encoding, " + options.m_rule + " rule, "
            + (options.m_sat_backend == "program" ? "solver " + options.m_sat_solver : "cadical in process");
    }
    else
    {
        int created = create_SearchSolver(options.m_solver, solver_options, solver, &description);
        if (created == sSEARCH_SOLVER_NAME_ERROR)
            throw ToolError("--solver: unknown value " + quoted(options.m_solver));
        check_Result(created, "the " + options.m_solver + " solver does not take these options");
    }

    progress("solve: %s, %s", describe_Instance(instance).c_str(), description.c_str());
    Stopwatch clock;
    sMultirobotSolution solution;
    bool solved;
    {
        LibraryOutput library_output;
        solver->setup_Instance(instance);
        solved = solver->solve_Instance(solution);
    }
    double seconds = clock.seconds();
    if (!solved && sat && solver->get_Result() == sCOMPRESSOR_CNF_SIZE_LIMIT)
        throw ToolError("no plan: the next query's formula would exceed --max-cnf-mb "
                            + std::to_string(options.m_max_cnf_mb) + "; nothing written",
                        EXIT_NO_PLAN);
    if (!solved && sat && solver->get_Result() != sSEARCH_NO_PLAN_EXISTS && solver->get_Result() != sSEARCH_TIME_LIMIT
        && solver->get_Result() != sSEARCH_NOT_FOUND)
        throw ToolError("the sat solver failed (library code " + std::to_string(solver->get_Result())
                        + "); nothing written");
    if (!solved)
        throw ToolError(explain_NoPlan(solver->get_Result(), options, solver_options.m_state_Limit)
                            + "; nothing written",
                        EXIT_NO_PLAN);
    solution.remove_EmptySteps();
    if (sat && options.m_rule == "standard")
    {
        sPlanCheck check = check_Plan(instance, solution, sMoveRule::standard);
        if (!check.m_valid)
            throw ToolError("the solver's result is not a plan of the instance: " + check.to_String());
    }
    else
        require_Plan(instance, solution, "the solver's result");
    write_Solution(options.m_output, solution, {options.m_instance});
    progress("solve: plan found in %.3f s, wrote %s", seconds, quoted(options.m_output).c_str());
    if (sat)
    {
        const sMultirobotSolver_SAT &optimal = *sat->m_solver;
        printf("optimal: %s (makespan %d, lower bound %d, upper bound %d)\n",
               optimal.is_OptimalityProved() ? "proved" : "not proved", optimal.get_Makespan(),
               optimal.get_LowerBound(), optimal.get_Makespan());
        if (sat->m_objective == sSATObjective::makespan_soc)
            printf("sum of costs: %s at that makespan\n",
                   optimal.is_SumOfCostsProved() ? "proved optimal" : "not proved optimal");
    }
    summarize_Phases();
    report_Figures("solve", instance, solution, seconds, options.m_json);
    print_Analysis(instance, solution);
    return EXIT_DONE;
}

} // namespace varno_tool
