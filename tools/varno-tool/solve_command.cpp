#include "tools/varno-tool/commands.h"

#include "tools/varno-tool/instance_file.h"
#include "tools/varno-tool/plan_check.h"
#include "tools/varno-tool/report.h"
#include "tools/varno-tool/tool_io.h"

#include "varno/search/astar.h"
#include "varno/search/cooperative.h"
#include "varno/search/deadline.h"
#include "varno/search/solver.h"

#include <memory>

using namespace sVarno;

namespace varno_tool
{

namespace
{

std::unique_ptr<sAstarHeuristic> make_Heuristic(HeuristicKind kind)
{
    switch (kind)
    {
    case HeuristicKind::TRIVIAL:
        return std::unique_ptr<sAstarHeuristic>(new sAstarHeuristic_Trivial());
    case HeuristicKind::PLACEMENT:
        return std::unique_ptr<sAstarHeuristic>(new sAstarHeuristic_Placement());
    case HeuristicKind::DISTANCE:
        break;
    }
    return std::unique_ptr<sAstarHeuristic>(new sAstarHeuristic_Distance());
}

// The configured solver and a description for the progress line.
std::unique_ptr<sMultirobotSolver> make_Solver(SolverKind kind, const SolveOptions &options, sAstarHeuristic *heuristic,
                                               std::string &description)
{
    const std::string with = " with the " + options.m_heuristic + " heuristic";
    switch (kind)
    {
    case SolverKind::WHCA:
    {
        std::unique_ptr<sMultirobotSolver_WHCAstar> whca(new sMultirobotSolver_WHCAstar());
        whca->setup_Solver(heuristic, options.m_window, options.m_window_limit);
        description = "WHCA* (window " + std::to_string(options.m_window) + ", at most " +
                      std::to_string(options.m_window_limit) + " windows)" + with;
        return whca;
    }
    case SolverKind::HCA:
    {
        std::unique_ptr<sMultirobotSolver_HCAstar> hca(new sMultirobotSolver_HCAstar());
        hca->setup_Solver(heuristic);
        description = "HCA*" + with;
        return hca;
    }
    case SolverKind::ASTAR:
    {
        std::unique_ptr<sMultirobotSolver_Astar> astar(new sMultirobotSolver_Astar());
        astar->setup_Solver(heuristic);
        description = "A*" + with;
        return astar;
    }
    case SolverKind::IDASTAR:
    {
        std::unique_ptr<sMultirobotSolver_IDAstar> idastar(new sMultirobotSolver_IDAstar());
        idastar->setup_Solver(options.m_limit, heuristic);
        description = "IDA* (threshold limit " + std::to_string(options.m_limit) + ")" + with;
        return idastar;
    }
    case SolverKind::ID:
        break;
    }
    std::unique_ptr<sMultirobotSolver_ID> id(new sMultirobotSolver_ID());
    id->setup_Solver(options.m_limit);
    description = "ID (depth limit " + std::to_string(options.m_limit) + ")";
    return id;
}

// Why no plan came back, in the user's words.
std::string explain_NoPlan(int result, SolverKind kind, const SolveOptions &options)
{
    switch (result)
    {
    case sSEARCH_NO_PLAN_EXISTS:
        return "no plan exists";
    case sSEARCH_TIME_LIMIT:
        return "no plan within the time limit of " + std::to_string(options.m_time_limit) + " s";
    case sSEARCH_STATE_LIMIT:
        return "no plan within the cap on stored search states";
    case sSEARCH_INSTANCE_ERROR:
        return "the instance is not sound";
    default:
        break;
    }
    std::string why = "the " + options.m_solver + " solver found no plan";
    if (kind == SolverKind::WHCA)
        why += " (a robot had no plan within a window, or " + std::to_string(options.m_window_limit) +
               " windows did not reach the goal)";
    else if ((kind == SolverKind::ID || kind == SolverKind::IDASTAR) && options.m_limit >= 0)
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

} // namespace

int run_Solve(const SolveOptions &options)
{
    const SolverKind kind = choose(SOLVERS, options.m_solver, "--solver");
    const HeuristicKind heuristic_kind = choose(HEURISTICS, options.m_heuristic, "--heuristic");
    if (kind == SolverKind::WHCA && options.m_window < 1)
        throw ToolError("--window must be 1 or more");
    if (kind == SolverKind::WHCA && options.m_window_limit < 1)
        throw ToolError("--window-limit must be 1 or more");
    if (options.m_time_limit_given && !(options.m_time_limit > 0))
        throw ToolError("--time-limit must be more than 0 seconds");

    ToolInstance tool_instance = read_Instance(options.m_instance);
    const sMultirobotInstance &instance = tool_instance.m_instance;
    check_GoalsReachable(instance);
    if (is_Frozen(instance))
        throw ToolError("no plan: every vertex holds a robot, so no robot can move; nothing written", EXIT_NO_PLAN);

    std::unique_ptr<sAstarHeuristic> heuristic = make_Heuristic(heuristic_kind);
    std::string description;
    std::unique_ptr<sMultirobotSolver> solver = make_Solver(kind, options, heuristic.get(), description);
    if (options.m_time_limit_given)
        solver->setup_Deadline(sDeadline::after_Seconds(options.m_time_limit));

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
    if (!solved)
        throw ToolError(explain_NoPlan(solver->get_Result(), kind, options) + "; nothing written", EXIT_NO_PLAN);
    solution.remove_EmptySteps();
    require_Plan(instance, solution, "the solver's result");
    write_Solution(options.m_output, solution, {options.m_instance});
    progress("solve: plan found in %.3f s, wrote %s", seconds, quoted(options.m_output).c_str());
    summarize_Phases();
    print_Figures(solution, seconds);
    print_Analysis(instance, solution);
    return EXIT_DONE;
}

} // namespace varno_tool
