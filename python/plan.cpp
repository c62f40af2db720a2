/*
 * Keeps a plan for one instance and gives Python its checks, figures, positions, compression and
 * file output. The instance data is shared by pointer; the const methods leave the plan as it is,
 * and compress() returns a new one. A plan read from a file is only tested for robots and vertices
 * that exist, so compress() and to_Visualizer() check its legality themselves before using it. The
 * library numbers robots from 1 and Python numbers agents from 0; replay() and steps() make the
 * shift.
 */
#include "python/plan.h"

#include "python/background_call.h"
#include "python/instance.h"
#include "python/sat_setup.h"

#include "varno/compressor/compress_pass.h"
#include "varno/compressor/compressor.h"
#include "varno/compressor/encoding_table.h"
#include "varno/core/plan_check.h"
#include "varno/core/plan_figures.h"
#include "varno/core/statistics.h"
#include "varno/core/types.h"
#include "varno/io/output_file.h"
#include "varno/io/plan_formats.h"
#include "varno/io/solution_file.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace py = pybind11;
using namespace sVarno;

namespace varno_python
{

namespace
{

std::vector<std::string> method_Names(void) { return sChoice_Names(sCOMPRESS_METHODS); }

// method stays unset until sFind_Choice() reports success, so it must not be read on the failing
// path, which leaves with a ValueError listing the accepted names.
sCompressMethod find_Method(const std::string &name)
{
    sCompressMethod method;
    if (!sFind_Choice(sCOMPRESS_METHODS, name, method))
        throw py::value_error("compress(): unknown method '" + name + "' (one of " + sChoice_List(sCOMPRESS_METHODS)
                              + ")");
    return method;
}

// Whole seconds for the compressor, rounded up so that a short limit is not 0.
int whole_Seconds(double seconds) { return seconds >= double(INT_MAX) ? INT_MAX : int(std::ceil(seconds)); }

} // namespace

std::vector<std::string> list_CompressMethods(void) { return method_Names(); }

std::vector<std::string> list_CompressEncodings(void)
{
    std::vector<std::string> names;
    for (const sEncodingEntry &entry : sEncoding_Table())
        if (entry.is_Compressible())
            names.push_back(entry.m_name);
    return names;
}

// The movement rule is not a parameter, so from_File() and compress() call set_Rule() afterwards;
// verify() and check() judge the plan by that rule.
Plan::Plan(std::shared_ptr<const sGridInstance> instance, const sMultirobotSolution &solution,
           const std::string &solver, double seconds)
    : m_instance(std::move(instance)), m_solution(solution), m_solver(solver), m_seconds(seconds)
{
}

// The rule is parsed before the file is touched. require_Readable() comes before the reader, so
// that a negative result of the reader can be reported as a format error.
Plan Plan::from_File(const Instance &instance, const std::string &path, const std::string &rule)
{
    sMoveRule read_rule;
    if (!parse_MoveRule(rule, read_rule))
        throw py::value_error("from_file(): rule must be 'strict' or 'standard', not '" + rule + "'");
    require_Readable(path);
    sMultirobotSolution solution;
    std::string error;
    if (read_SolutionFile(path, solution, &error) < 0)
        raise_Error(g_format_error, error);
    // Every later replay indexes by robot and vertex, so those must exist; whether the moves
    // are legal is for verify().
    const sMultirobotInstance &model = instance.data()->m_instance;
    const int robots = model.m_initial_arrangement.get_RobotCount();
    const int vertices = model.m_environment.get_VertexCount();
    // With 3 robots and 10 vertices, robots 1 to 3 and vertices 0 to 9 pass. Robot 0 would become
    // index -1 in replay(), and vertex 10 lies outside the graph.
    for (const sMultirobotSolution::Step &step : solution.m_Steps)
        for (const sMultirobotSolution::Move &move : step.m_Moves)
            if (move.m_robot_id < 1 || move.m_robot_id > robots || move.m_src_vrtx_id < 0
                || move.m_src_vrtx_id >= vertices || move.m_dest_vrtx_id < 0 || move.m_dest_vrtx_id >= vertices)
                raise_Error(g_format_error,
                            "solution file '" + path + "', step " + std::to_string(step.m_time) + ": robot "
                                + std::to_string(move.m_robot_id) + " from " + std::to_string(move.m_src_vrtx_id)
                                + " to " + std::to_string(move.m_dest_vrtx_id) + " is not of this instance");
    Plan plan(instance.data(), solution, "file", 0.0);
    plan.set_Rule(read_rule);
    return plan;
}

bool Plan::verify(void) const { return check_Plan(m_instance->m_instance, m_solution, m_rule).m_valid; }

py::object Plan::check(void) const
{
    sPlanCheck check = check_Plan(m_instance->m_instance, m_solution, m_rule);
    if (check.m_valid)
        return py::none();
    return py::str(check.to_String());
}

py::object Plan::get_Optimal(void) const
{
    // m_optimal has three states: below 0 nothing is known and Python gets None, 1 gives True, and
    // another value gives False.
    if (m_optimal < 0)
        return py::none();
    return py::bool_(m_optimal == 1);
}

// Each call makes a new Instance around the same shared data, so an identity test with "is"
// against the instance the plan was solved from gives False in Python.
Instance Plan::get_Instance(void) const { return Instance(m_instance); }

// Applies the moves without judging them and returns one row of vertices per time. Starts 4 and 7
// and a single step that moves robot 1 to vertex 5 give the rows (4, 7) and (5, 7).
std::vector<std::vector<int>> Plan::replay(void) const
{
    const sRobotArrangement &start = m_instance->m_instance.m_initial_arrangement;
    std::vector<int> at(start.get_RobotCount());
    for (int robot = 1; robot <= start.get_RobotCount(); ++robot)
        at[robot - 1] = start.get_RobotLocation(robot);
    // The start row goes in first, so even a plan without steps has one row, which paths() relies
    // on when it reads positions[0].
    std::vector<std::vector<int>> positions(1, at);
    for (const sMultirobotSolution::Step &step : m_solution.m_Steps)
    {
        for (const sMultirobotSolution::Move &move : step.m_Moves)
            at[move.m_robot_id - 1] = move.m_dest_vrtx_id;
        positions.push_back(at);
    }
    return positions;
}

py::object Plan::get_SumOfCosts(void) const
{
    sPlanFigures figures;
    if (calc_PlanFigures(m_instance->m_instance, m_solution, figures) < 0)
        return py::none();
    return py::int_(figures.m_soc);
}

// Turns replay()'s rows per time into one list per robot, with robot 1 at index 0. A robot that
// waits has its position repeated, so the lists are equally long.
py::list Plan::paths(void) const
{
    Instance instance(m_instance);
    std::vector<std::vector<int>> positions = replay();
    py::list result;
    for (size_t robot = 0; robot < positions[0].size(); ++robot)
    {
        py::list path;
        for (const std::vector<int> &at : positions)
            path.append(instance.cell_Of(at[robot]));
        result.append(path);
    }
    return result;
}

// Reads the recorded moves without replaying them. A step without moves gives an empty list, so
// index i of the result remains step i of the plan.
py::list Plan::steps(void) const
{
    Instance instance(m_instance);
    py::list result;
    for (const sMultirobotSolution::Step &step : m_solution.m_Steps)
    {
        py::list moves;
        for (const sMultirobotSolution::Move &move : step.m_Moves)
            moves.append(py::make_tuple(move.m_robot_id - 1, instance.cell_Of(move.m_src_vrtx_id),
                                        instance.cell_Of(move.m_dest_vrtx_id)));
        result.append(moves);
    }
    return result;
}

// Arguments are read and refused first, while Python objects and exceptions may be used. The pass
// then runs inside run_Released() and leaves its outcome in local variables, which are checked and
// raised afterwards.
Plan Plan::compress(const std::string &method, int threads, const py::object &time_limit, const std::string &backend,
                    const std::string &sat_solver, const std::string &encoding, int max_makespan,
                    const py::object &sat_timeout) const
{
    const sCompressMethod method_value = find_Method(method);
    const SatChoice choice = read_SatChoice(backend, sat_solver, encoding, "compress()");
    if (m_rule == sMoveRule::standard && choice.m_backend != sSAT_BACKEND_CADICAL)
        throw py::value_error("compress(): a plan of the standard rule is compressed by every method through the "
                              "compact encoding in process: backend \"cadical\", no sat_solver");
    if (threads < 1)
        throw py::value_error("compress(): threads must be 1 or more");
    if (max_makespan < 1)
        throw py::value_error("compress(): max_makespan must be 1 or more");
    const double total = read_TimeLimit(time_limit, "compress()");
    const double per_call = read_TimeLimit(sat_timeout, "compress(): sat_timeout");
    // -1 stands for no limit on one call. Other values are rounded up and kept at 1 or more: 0 and
    // 0.2 both give 1, and 2.5 gives 3.
    const int call_seconds = per_call >= 0.0 ? std::max(1, whole_Seconds(per_call)) : -1;
    const int total_seconds = total >= 0.0 ? whole_Seconds(total) : INT_MAX;

    sPlanCheck input_check = check_Plan(m_instance->m_instance, m_solution, m_rule);
    if (!input_check.m_valid)
        throw py::value_error("compress(): the plan does not hold: " + input_check.to_String());

    // Works on a copy, since this plan must not change. Empty steps are dropped before the later
    // comparison: a plan of 10 steps, 2 of them empty, competes as one of 8.
    sMultirobotSolution input = m_solution;
    input.remove_EmptySteps();
    sMultirobotSolution result;
    int code = 0;
    double seconds = 0.0;
    // Filled in by the released code and raised after it, because raising a Python error needs the
    // GIL.
    std::string directory_error;
    std::shared_ptr<const sGridInstance> data = m_instance;
    const sMoveRule rule = m_rule;
    run_Released([&](const std::atomic<bool> &stop) {
        double start = sGet_WC_Seconds();
        sMultirobotSolutionCompressor compressor(choice.m_solver_path, call_seconds, total_seconds, max_makespan,
                                                 threads, choice.m_encoding->get_Encoding());
        compressor.setup_SATBackend(choice.m_backend);
        compressor.m_local_Settings.m_rule = rule;
        // A deadline is set up even without a time limit, because it also carries the stop flag
        // through which the pass can be ended early.
        sDeadline deadline = total >= 0.0 ? sDeadline::after_Seconds(total) : sDeadline();
        deadline.set_StopFlag(&stop);
        compressor.setup_Deadline(deadline);
        const bool threaded = threads > 1 && method_value != sCompressMethod::COMPRESS;
        // Has to outlive the pass, since the compressor is given its path as working directory; it
        // is destroyed when this lambda returns.
        SatWorkplace workplace(choice);
        if (!workplace.error().empty())
        {
            directory_error = workplace.error();
            return;
        }
        compressor.setup_WorkDirectory(workplace.path());
        code = sRun_CompressPass(compressor, method_value, threaded, data->m_instance, input, result);
        if (code < 0)
            // A failed pass may leave its phases entered.
            s_GlobalPhaseStatistics.enter_Root();
        // A pass stopped by its deadline may fail on its way out (a query cut off mid-way);
        // the input is still a valid plan, the best one known when the time ran out.
        if (code < 0 && deadline.is_Passed())
        {
            // Only a failure after the deadline is forgiven; an earlier one keeps its negative
            // code and is raised as varno.Error below.
            code = 0;
            result = input;
        }
        seconds = sGet_WC_Seconds() - start;
    });
    if (!directory_error.empty())
        raise_Error(PyExc_OSError, "compress(): " + directory_error);
    if (code < 0)
        raise_Error(g_varno_error, "compress(): the compressor failed: " + describe_Code(code));
    sPlanCheck check = check_Plan(data->m_instance, result, m_rule);
    if (!check.m_valid
        || (m_rule == sMoveRule::strict
            && !sMultirobotSolutionCompressor::verify_Unfolding(data->m_instance.m_initial_arrangement, result,
                                                                data->m_instance.m_environment)))
        raise_Error(g_varno_error, "compress(): the compressed plan does not hold: " + check.to_String());
    // The passes never add steps but may add moves: a result that is not shorter (makespan,
    // then moves) gives way to the input, so a compression never makes a plan worse.
    bool shorter = result.get_StepCount() != input.get_StepCount() ? result.get_StepCount() < input.get_StepCount()
                                                                   : result.get_MoveCount() < input.get_MoveCount();
    // A result of 9 steps beats an input of 10 whatever the moves; at 10 steps each, 40 moves lose
    // to 38 and the input is kept. In both cases the solver name grows, from lacam to
    // lacam+shorten, and the time is added.
    Plan compressed(data, shorter ? result : input, m_solver + "+" + method, m_seconds + seconds);
    compressed.set_Rule(m_rule);
    return compressed;
}

// The plan is written without a legality check, and the rule is not passed to the writer, so
// loading a standard plan again takes rule="standard" in from_file().
void Plan::to_File(const std::string &path) const
{
    require_PathText(path);
    std::string error;
    if (write_SolutionFile(path, m_solution, std::vector<std::string>(), &error) < 0)
        raise_Error(PyExc_OSError, error);
}

// Arguments and plan are tested before the file is opened, so a call refused by these tests writes
// nothing.
void Plan::to_Visualizer(const std::string &path, const std::string &map_file, long long comp_time,
                         long long seed) const
{
    if (!m_instance->m_grid.is_Grid())
        throw py::value_error("to_visualizer: the format holds grid cells, and this instance is not a grid");
    // The header has one key=value entry per line, and a line break in the name would split its
    // entry.
    if (map_file.find_first_of("\r\n") != std::string::npos)
        throw py::value_error("to_visualizer: map_file must be one line");
    require_PathText(path);
    if (comp_time < 0)
        throw py::value_error("to_visualizer: comp_time is milliseconds, not below 0");
    sPlanFigures figures;
    if (calc_PlanFigures(m_instance->m_instance, m_solution, figures) < 0)
        throw py::value_error("to_visualizer: some agent cannot reach its goal, so the plan has no figures");
    sPlanCheck check = check_Plan(m_instance->m_instance, m_solution, m_rule);
    if (!check.m_valid)
        throw py::value_error("to_visualizer: the plan does not hold: " + check.to_String());
    sVisualizerHeader header;
    header.m_rule = m_rule;
    header.m_map_file = map_file;
    header.m_solver = m_solver;
    header.m_comp_time_ms = comp_time;
    header.m_seed = seed;
    std::string error;
    sOutputFile file;
    int code = file.open(path, std::vector<std::string>(), &error);
    if (code >= 0)
        code = write_VisualizerPlan(file.stream(), *m_instance, m_solution, header, &error);
    // These three codes become OSError; another negative code is reported as ValueError.
    if (code == sIO_WRITE_ERROR || code == sIO_OPEN_ERROR || code == sIO_ARGUMENT_ERROR)
        raise_Error(PyExc_OSError, error);
    if (code < 0)
        throw py::value_error("to_visualizer: " + error);
    // Comes last, after the writer has succeeded; the exceptions above leave without committing.
    if (file.commit(&error) < 0)
        raise_Error(PyExc_OSError, error);
}

std::string Plan::to_String(void) const
{
    return "<varno.Plan: " + std::to_string(get_Makespan()) + " steps, " + std::to_string(get_Moves()) + " moves, "
        + std::to_string(m_instance->m_instance.m_initial_arrangement.get_RobotCount()) + " agents, solver " + m_solver
        + ">";
}

} // namespace varno_python
