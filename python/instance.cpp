/*
 * Builds graph instances from files, grid rows or edge lists, and runs the library's solvers on
 * them. Each builder checks its Python arguments first and ends in an Instance around shared
 * constant data; the grid and graph builders meet in make_Instance, which places the agents. solve
 * turns keyword options into solver settings while it holds the GIL, runs the search through
 * run_Released, then trims and checks the plan before it becomes a Plan. Helpers that raise Python
 * errors need the GIL, so code that runs without it leaves error texts and codes in local
 * variables, and these are raised afterwards.
 */
#include "python/instance.h"

#include "python/background_call.h"
#include "python/plan.h"
#include "python/sat_setup.h"

#include "varno/compressor/compress_pass.h"
#include "varno/compressor/optimal.h"
#include "varno/core/plan_check.h"
#include "varno/core/plan_figures.h"
#include "varno/core/types.h"
#include "varno/compressor/sat_backend.h"
#include "varno/io/file_text.h"
#include "varno/io/movingai.h"
#include "varno/io/output_file.h"
#include "varno/search/parallelize.h"
#include "varno/search/registry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>

namespace py = pybind11;
using namespace sVarno;

namespace varno_python
{

// Null until assigned from elsewhere; both must point to exception classes before a raise_Error
// that uses them.
PyObject *g_varno_error = nullptr;
PyObject *g_format_error = nullptr;

// Sets Python's error indicator, which the constructor of error_already_set then takes over, so
// the two steps belong together and need the GIL. The message is passed as a C string and ends at
// its first NUL byte.
void raise_Error(PyObject *type, const std::string &message)
{
    PyErr_SetString(type, message.c_str());
    throw py::error_already_set();
}

namespace
{

// Several codes share one text where the caller could do nothing different about them;
// describe_Code adds the number, so they can still be told apart. A code without a case leaves the
// switch and gets the general text at the end.
std::string describe_Reason(int code)
{
    switch (code)
    {
    case sSEARCH_NO_PLAN_EXISTS:
        return "no plan exists";
    case sSEARCH_TIME_LIMIT:
        return "the time limit passed";
    case sSEARCH_STATE_LIMIT:
        return "the state limit was reached";
    case sSEARCH_NOT_FOUND:
        return "the solver gave up";
    case sSEARCH_INSTANCE_ERROR:
        return "the solver refused the instance";
    case sSEARCH_SOLVER_NAME_ERROR:
        return "no solver of that name";
    case sSEARCH_OPTION_ERROR:
        return "a solver option is out of range";
    case sCOMPRESSOR_SAT_SOLVER_ERROR:
        return "the SAT solver command could not be started";
    case sCOMPRESSOR_OPEN_ERROR:
        return "the SAT solver wrote no answer file (does it take \"solver [-cpu-lim=S] input.cnf answer.txt\"?)";
    case sCOMPRESSOR_PTHREAD_ATTR_ERROR:
    case sCOMPRESSOR_PTHREAD_CREATE_ERROR:
    case sCOMPRESSOR_PTHREAD_JOIN_ERROR:
        return "a worker thread could not be run";
    case sCOMPRESSOR_UNLINK_ERROR:
        return "a temporary file could not be removed";
    case sCOMPRESSOR_CNF_SIZE_LIMIT:
        return "the next formula would exceed the compressor's size limit";
    case sCOMPRESSOR_CNF_WRITE_ERROR:
    case sINSTANCE_CNF_OPEN_ERROR:
        return "a CNF file could not be written";
    default:
        break;
    }
    return "the library failed";
}

} // namespace

std::string describe_Code(int code) { return describe_Reason(code) + " (library code " + std::to_string(code) + ")"; }

// The function name goes in front of the error texts. The -1 for None works because real limits
// are 0 or more: solve tests for m_time_Limit >= 0 to see whether there is a limit.
double read_TimeLimit(const py::object &time_limit, const char *function)
{
    if (time_limit.is_none())
        return -1.0;
    if (!py::isinstance<py::int_>(time_limit) && !py::isinstance<py::float_>(time_limit))
        throw py::type_error(std::string(function) + ": time_limit must be None or a number of seconds");
    double seconds = time_limit.cast<double>();
    // Written as a negated comparison so that NaN is refused too: NaN >= 0.0 is false, while a
    // plain seconds < 0.0 would let it through.
    if (!(seconds >= 0.0) || std::isinf(seconds))
        throw py::value_error(std::string(function) + ": time_limit must be a finite number of seconds, 0 or more");
    return seconds;
}

void require_PathText(const std::string &path)
{
    std::string error;
    if (check_PathText(path, &error) < 0)
        throw py::value_error(error);
}

// The readers' own failures become FormatError in from_MovingAI and from_File. Opening the file
// here first gives a missing or forbidden file its OSError instead; the handle is closed again and
// the reader gets the path.
void require_Readable(const std::string &path)
{
    require_PathText(path);
    FILE *file = fopen(path.c_str(), "r");
    if (file == nullptr)
    {
        // Reads errno to choose the OSError subclass, so no other call may come between the failed
        // fopen and this line.
        PyErr_SetFromErrnoWithFilename(PyExc_OSError, path.c_str());
        throw py::error_already_set();
    }
    fclose(file);
}

namespace
{

// Characters of MovingAI maps: '.', 'G' and 'S' are free, '@', 'O', 'T' and 'W' blocked.
// Anything else is refused: in a hand-written grid it is a typing mistake.
int read_MapCharacter(char c)
{
    if (c == '.' || c == 'G' || c == 'S')
        return 1;
    if (c == '@' || c == 'O' || c == 'T' || c == 'W')
        return 0;
    return -1;
}

// The text in what starts the error message, so callers pass the call and argument name, as in
// "solve(): window".
int read_Int(const py::handle &value, const std::string &what)
{
    // Anything that is an integer by __index__ (numpy's integers too), but no bool and no float.
    if (!PyIndex_Check(value.ptr()) || py::isinstance<py::bool_>(value))
        throw py::type_error(what + " must be an int");
    // PyNumber_Index returns a new reference, which the steal takes over without another count, or
    // null with the Python error already set.
    py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
    if (!index)
        throw py::error_already_set();
    // A number beyond long long comes back as -1 with overflow set and no exception. 2**70 would
    // pass the range test as -1, so overflow has to be tested as well.
    int overflow = 0;
    long long number = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
    if (overflow != 0 || number < INT_MIN || number > INT_MAX)
        throw py::value_error(what + " is out of range");
    return int(number);
}

// Positions given as (x, y) pairs, one per agent; errors name the call and the argument.
std::vector<std::pair<int, int>> read_Cells(const py::object &cells, const char *call, const char *what)
{
    // A str is a sequence to Python too, so it is refused by name, here and for each item;
    // otherwise "12" would count as a pair of length 2.
    if (py::isinstance<py::str>(cells) || !py::isinstance<py::sequence>(cells))
        throw py::type_error(std::string(call) + ": " + what + " must be a sequence of (x, y) pairs");
    std::vector<std::pair<int, int>> result;
    py::sequence sequence = py::reinterpret_borrow<py::sequence>(cells);
    for (size_t k = 0; k < sequence.size(); ++k)
    {
        py::object item = sequence[k];
        // Built before the item is checked so that an error can point at it: the third start of a
        // grid gives "from_grid: starts[2]", and its coordinates add " x" or " y".
        std::string name = std::string(call) + ": " + what + "[" + std::to_string(k) + "]";
        if (py::isinstance<py::str>(item) || !py::isinstance<py::sequence>(item) || py::len(item) != 2)
            throw py::type_error(name + " must be an (x, y) pair");
        py::sequence pair = py::reinterpret_borrow<py::sequence>(item);
        result.emplace_back(read_Int(pair[0], name + " x"), read_Int(pair[1], name + " y"));
    }
    return result;
}

// Places every agent; ValueError naming the first agent that cannot stand where asked.
void place_Agents(const std::vector<int> &vertices, const char *what, int vertex_count, sRobotArrangement &arrangement,
                  const std::function<std::string(int)> &where)
{
    for (size_t k = 0; k < vertices.size(); ++k)
    {
        int vertex = vertices[k];
        std::string name = std::string(what) + "[" + std::to_string(k) + "] " + where(int(k));
        // from_Grid passes -1 for a cell outside the grid, and it is refused here together with
        // numbers outside the graph. The where callback supplies the position as the caller wrote
        // it, since a vertex number would mean little for a grid.
        if (vertex < 0 || vertex >= vertex_count)
            throw py::value_error(name + " is not a free cell or vertex of the graph");
        // Occupancy is 0 for an empty vertex and otherwise the robot number, which is the list
        // index plus 1. With vertices 5, 7, 5 the item at index 2 finds robot 1 on vertex 5, and
        // the message names index 0.
        int other = arrangement.get_VertexOccupancy(vertex);
        if (other != 0)
            throw py::value_error(name + " is also " + what + "[" + std::to_string(other - 1) + "]");
        arrangement.place_Robot(int(k) + 1, vertex);
    }
}

// Common end of from_Grid and from_Graph: copies the graph and builds both arrangements. The grid
// geometry is not set here, so from_Grid has to add it to the result.
sGridInstance make_Instance(const sUndirectedGraph &graph, const std::vector<int> &starts,
                            const std::vector<int> &goals, const std::function<std::string(int)> &start_text,
                            const std::function<std::string(int)> &goal_text, const char *function)
{
    if (starts.size() != goals.size())
        throw py::value_error(std::string(function) + ": " + std::to_string(starts.size()) + " starts but "
                              + std::to_string(goals.size()) + " goals");
    sGridInstance result;
    result.m_instance.m_environment = graph;
    const int vertices = graph.get_VertexCount();
    // Agents need distinct vertices, so this many cannot fit. Testing it here gives one plain
    // message instead of a complaint about some doubled position.
    if (int(starts.size()) > vertices)
        throw py::value_error(std::string(function) + ": more agents than vertices");
    sRobotArrangement initial(vertices, int(starts.size())), goal(vertices, int(goals.size()));
    // The temporary string behind c_str() lives until the end of the full statement, so the
    // pointer stays valid throughout the call.
    place_Agents(starts, (std::string(function) + ": starts").c_str(), vertices, initial, start_text);
    place_Agents(goals, (std::string(function) + ": goals").c_str(), vertices, goal, goal_text);
    result.m_instance.m_initial_arrangement = initial;
    result.m_instance.m_goal_arrangement = goal;
    return result;
}

std::string cell_Text(const std::pair<int, int> &cell)
{
    return "(" + std::to_string(cell.first) + ", " + std::to_string(cell.second) + ")";
}

std::string read_Str(const py::handle &value, const std::string &key)
{
    if (!py::isinstance<py::str>(value))
        throw py::type_error("solve(): " + key + " must be a str");
    return value.cast<std::string>();
}

// The target is written after both checks, so a refused value leaves the setting as it was.
void set_OptionInt(const py::handle &value, const std::string &key, int minimum, int &target)
{
    int number = read_Int(value, "solve(): " + key);
    if (number < minimum)
        throw py::value_error("solve(): " + key + " must be " + std::to_string(minimum) + " or more");
    target = number;
}

std::string join_Names(const std::vector<std::string> &names)
{
    std::string text;
    for (const std::string &name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

} // namespace

Instance Instance::from_MovingAI(const std::string &map_path, const std::string &scenario_path, int agents, int first)
{
    if (agents < 0)
        throw py::value_error("from_movingai: agents must be 0 or more");
    if (first < 0)
        throw py::value_error("from_movingai: first must be 0 or more");
    require_Readable(map_path);
    require_Readable(scenario_path);
    std::shared_ptr<sGridInstance> data = std::make_shared<sGridInstance>();
    std::string error;
    int code;
    {
        // The reader works on C++ objects alone, so other Python threads may run. The block ends
        // before raise_Error, which needs the GIL back.
        py::gil_scoped_release release;
        code = import_MovingAI(map_path, scenario_path, agents, first, *data, &error);
    }
    if (code < 0)
        raise_Error(g_format_error, error);
    return Instance(data);
}

Instance Instance::from_File(const std::string &path)
{
    require_Readable(path);
    std::shared_ptr<sGridInstance> data = std::make_shared<sGridInstance>();
    std::string error;
    int code;
    {
        py::gil_scoped_release release;
        code = read_InstanceFile(path, *data, &error);
    }
    if (code < 0)
        raise_Error(g_format_error, error);
    return Instance(data);
}

// The grid is checked completely before the agents' cells are read, so a faulty grid is reported
// first. Rows must all be as wide as row 0.
Instance Instance::from_Grid(const std::vector<std::string> &rows, const py::object &starts, const py::object &goals)
{
    if (rows.empty() || rows[0].empty())
        throw py::value_error("from_grid: the grid has no cells");
    const int width = int(rows[0].size());
    // Multiplied as long long so that the product cannot overflow an int, and tested before
    // anything of that size is allocated. The width is at least 1 here, so the limit also bounds
    // the number of rows.
    if ((long long)width * (long long)rows.size() > MAX_GRID_CELLS)
        throw py::value_error("from_grid: the grid has more than " + std::to_string(MAX_GRID_CELLS) + " cells");
    const int height = int(rows.size());
    std::vector<bool> passable(size_t(width) * size_t(height), false);
    for (int y = 0; y < height; ++y)
    {
        if (int(rows[y].size()) != width)
            throw py::value_error("from_grid: row " + std::to_string(y) + " has " + std::to_string(rows[y].size())
                                  + " cells, row 0 has " + std::to_string(width));
        for (int x = 0; x < width; ++x)
        {
            int kind = read_MapCharacter(rows[y][x]);
            if (kind < 0)
                throw py::value_error("from_grid: row " + std::to_string(y) + " holds '" + std::string(1, rows[y][x])
                                      + "' at x " + std::to_string(x) + " (free: . G S, blocked: @ O T W)");
            // Cells are numbered row by row: with width 4, x 1 and y 2 give cell 2 * 4 + 1 = 9.
            // cell_Of and vertex_Of rely on the same numbering.
            passable[size_t(y) * width + x] = kind == 1;
        }
    }
    std::vector<std::pair<int, int>> start_cells = read_Cells(starts, "from_grid", "starts");
    std::vector<std::pair<int, int>> goal_cells = read_Cells(goals, "from_grid", "goals");

    sGridInstance grid_instance;
    std::vector<int> vertex_of_cell;
    build_GridGraph(width, height, passable, grid_instance.m_instance.m_environment, grid_instance.m_grid,
                    vertex_of_cell);
    if (grid_instance.m_instance.m_environment.get_VertexCount() == 0)
        throw py::value_error("from_grid: the grid has no free cell");
    // Turns (x, y) cells into vertex numbers. The range test must come before the lookup: with
    // width 4, the cell (5, 0) would otherwise read entry 5, which belongs to (1, 1). Bad cells
    // become -1 instead of raising here, because place_Agents can name the agent.
    auto to_Vertices = [&](const std::vector<std::pair<int, int>> &cells) {
        std::vector<int> vertices;
        for (const std::pair<int, int> &cell : cells)
        {
            bool inside = cell.first >= 0 && cell.first < width && cell.second >= 0 && cell.second < height;
            vertices.push_back(inside ? vertex_of_cell[size_t(cell.second) * width + cell.first] : -1);
        }
        return vertices;
    };
    sGridInstance result = make_Instance(
        grid_instance.m_instance.m_environment, to_Vertices(start_cells), to_Vertices(goal_cells),
        [&](int k) { return cell_Text(start_cells[k]); }, [&](int k) { return cell_Text(goal_cells[k]); }, "from_grid");
    // make_Instance was given just the graph, so the geometry is added here; without it positions
    // could not be turned into (x, y) and back.
    result.m_grid = grid_instance.m_grid;
    return Instance(std::make_shared<sGridInstance>(std::move(result)));
}

Instance Instance::from_Graph(int vertex_count, const std::vector<std::pair<int, int>> &edges,
                              const std::vector<int> &starts, const std::vector<int> &goals)
{
    if (vertex_count < 1 || vertex_count > MAX_GRID_CELLS)
        throw py::value_error("from_graph: vertex_count must be between 1 and " + std::to_string(MAX_GRID_CELLS));
    sUndirectedGraph graph;
    // All vertices exist before the first edge is added, since edges name them by number.
    graph.add_Vertices(vertex_count);
    std::set<std::pair<int, int>> seen;
    for (size_t k = 0; k < edges.size(); ++k)
    {
        int u = edges[k].first, v = edges[k].second;
        std::string name = "from_graph: edges[" + std::to_string(k) + "] (" + std::to_string(u) + ", "
            + std::to_string(v) + ")";
        if (u < 0 || u >= vertex_count || v < 0 || v >= vertex_count)
            throw py::value_error(name + " names a vertex outside 0 … " + std::to_string(vertex_count - 1));
        if (u == v)
            throw py::value_error(name + " is a loop");
        // Edges have no direction, so the pair is stored with the smaller number first: (5, 2)
        // after (2, 5) gives the same entry and is refused as a repeat.
        if (!seen.insert(std::make_pair(std::min(u, v), std::max(u, v))).second)
            throw py::value_error(name + " repeats an edge");
        graph.add_Edge(u, v);
    }
    sGridInstance result = make_Instance(
        graph, starts, goals, [&](int k) { return "(vertex " + std::to_string(starts[k]) + ")"; },
        [&](int k) { return "(vertex " + std::to_string(goals[k]) + ")"; }, "from_graph");
    return Instance(std::make_shared<sGridInstance>(std::move(result)));
}

// Every failure of the writer is raised as OSError with the writer's text, unlike from_File, where
// a failed read is a FormatError.
void Instance::to_File(const std::string &path) const
{
    require_PathText(path);
    std::string error;
    int code;
    {
        py::gil_scoped_release release;
        code = write_InstanceFile(path, *m_data, std::vector<std::string>(), std::vector<std::string>(), &error);
    }
    if (code < 0)
        raise_Error(PyExc_OSError, error);
}

std::vector<std::string> list_Solvers(void) { return list_SolverNames(); }

// Bad options raise before any thread starts. A search that ends without a plan for an ordinary
// reason gives None, while a failure inside the solver raises g_varno_error.
py::object Instance::solve(const std::string &solver, const py::object &time_limit, const py::kwargs &options) const
{
    std::vector<std::string> names = list_Solvers();
    if (std::find(names.begin(), names.end(), solver) == names.end())
        throw py::value_error("solve(): unknown solver '" + solver + "' (one of " + join_Names(names) + ")");
    // Decided by whether the solver takes a SAT backend, not by its name. The cast to
    // sMultirobotSolver_SAT further down depends on this, so a solver of another class must not be
    // given that option.
    const bool sat = is_SolverOption(solver, sSOLVER_SAT_BACKEND);
    sSearchSolverOptions settings;
    settings.m_time_Limit = read_TimeLimit(time_limit, "solve()");
    // Starts from the settings' default, so read_SatChoice gets a name whether or not the caller
    // passed backend.
    std::string backend = sSATBackend_Name(settings.m_sat_Backend);
    bool encoding_given = false;
    for (const std::pair<py::handle, py::handle> item : options)
    {
        std::string key = py::str(item.first);
        // Most branches below ask this before they compare the key. An option that belongs to
        // another solver therefore falls through to the last branch and is refused like a misspelt
        // one.
        auto takes = [&](sSolverOption option) { return is_SolverOption(solver, option); };
        if (key == "rule")
        {
            const std::string rule = read_Str(item.second, key);
            if (!parse_MoveRule(rule, settings.m_rule))
                throw py::value_error("solve(): rule must be 'strict' or 'standard', not '" + rule + "'");
            // Asking for the strict rule is accepted for every solver; any other rule needs a
            // solver that takes the option.
            if (settings.m_rule != sMoveRule::strict && !takes(sSOLVER_RULE))
                throw py::value_error("solve(): the " + solver + " solver plans under the strict rule only");
        }
        else if (key == "seed")
        {
            // Every solver takes it, as varno-tool's solve does: a loop over solvers passes one
            // seed to all, and those without a generator ignore it.
            int seed = 0;
            set_OptionInt(item.second, key, 0, seed);
            // The value lies between 0 and INT_MAX here, so the conversion keeps it unchanged.
            settings.m_seed = uint32_t(seed);
        }
        else if (takes(sSOLVER_HEURISTIC) && key == "heuristic")
        {
            settings.m_heuristic = read_Str(item.second, key);
            std::vector<std::string> heuristics = list_SearchHeuristics();
            if (std::find(heuristics.begin(), heuristics.end(), settings.m_heuristic) == heuristics.end())
                throw py::value_error("solve(): unknown heuristic '" + settings.m_heuristic + "' (one of "
                                      + join_Names(heuristics) + ")");
        }
        else if (takes(sSOLVER_WINDOW) && key == "window")
            set_OptionInt(item.second, key, 1, settings.m_window);
        else if (takes(sSOLVER_WINDOW_LIMIT) && key == "window_limit")
            set_OptionInt(item.second, key, 1, settings.m_window_Limit);
        else if (takes(sSOLVER_LIMIT) && key == "limit")
            set_OptionInt(item.second, key, -1, settings.m_limit);
        else if (takes(sSOLVER_STATE_LIMIT) && key == "state_limit")
        {
            // Read through a plain int because set_OptionInt writes to one, while the setting has
            // a type of its own.
            int limit = 0;
            set_OptionInt(item.second, key, 0, limit);
            settings.m_state_Limit = sStateLimit(limit);
        }
        else if (takes(sSOLVER_SAT_BACKEND) && key == "backend")
            backend = read_Str(item.second, key);
        else if (takes(sSOLVER_SAT_SOLVER) && key == "sat_solver")
            settings.m_sat_Solver = read_Str(item.second, key);
        else if (takes(sSOLVER_ENCODING) && key == "encoding")
        {
            settings.m_encoding = read_Str(item.second, key);
            // The setting has a default, so its value alone cannot show whether the caller chose
            // it. The program backend replaces the encoding below just when the caller did not.
            encoding_given = true;
        }
        else if (takes(sSOLVER_MAX_MAKESPAN) && key == "max_makespan")
            set_OptionInt(item.second, key, -1, settings.m_max_Makespan);
        else
            throw py::type_error("solve() got an unexpected keyword argument '" + key + "' for the " + solver
                                 + " solver");
    }
    SatChoice choice;
    if (sat)
    {
        // The compact formula is built in process; a program takes one of the compressor's.
        if (!encoding_given && backend == sSATBackend_Name(sSAT_BACKEND_PROGRAM))
            settings.m_encoding = sCOMPRESS_ENCODING;
        const bool compact = settings.m_encoding == "compact";
        // For the compact encoding sCOMPRESS_ENCODING is passed instead; settings.m_encoding still
        // says "compact", and the two checks after this call deal with what that encoding needs.
        choice = read_SatChoice(backend, settings.m_sat_Solver, compact ? sCOMPRESS_ENCODING : settings.m_encoding,
                                "solve()");
        if (compact && choice.m_backend != sSAT_BACKEND_CADICAL)
            throw py::value_error("solve(): the compact encoding is built in process: it needs backend='cadical'");
        if (!compact && settings.m_rule != sMoveRule::strict)
            throw py::value_error("solve(): the standard rule needs the compact encoding");
        settings.m_sat_Backend = choice.m_backend;
        settings.m_sat_Solver = choice.m_solver_path;
    }

    // The worker thread fills these through references. They are read after run_Released returns,
    // which happens once the thread has been joined, so they need no lock.
    sMultirobotSolution solution;
    int created = 0, result = 0;
    bool solved = false, proved = false, stopped = false;
    double seconds = 0.0;
    std::string directory_error;
    std::shared_ptr<const sGridInstance> data = m_data;
    // Runs on another thread without the GIL, so nothing in here may touch or raise Python
    // objects. Failures are stored in directory_error, created or result, and the lambda returns
    // early.
    run_Released([&](const std::atomic<bool> &stop) {
        // Taken before the workplace and the solver are made, so the reported seconds include
        // their setup.
        double start = sGet_WC_Seconds();
        std::unique_ptr<sMultirobotSolver> search;
        std::unique_ptr<SatWorkplace> workplace;
        if (sat)
        {
            // Owned by the lambda, so the workplace lasts for the whole search and is destroyed on
            // every way out, exceptions included.
            workplace.reset(new SatWorkplace(choice));
            if (!workplace->error().empty())
            {
                directory_error = workplace->error();
                return;
            }
        }
        // A copy, because the stop flag belongs to this run: settings is still read after the call
        // and should not hold a pointer to a flag that is gone.
        sSearchSolverOptions run_settings = settings;
        run_settings.m_stop_Flag = &stop;
        if (workplace)
            run_settings.m_work_Directory = workplace->path();
        created = create_SearchSolver(solver, run_settings, search);
        if (created < 0)
            return;
        search->setup_Instance(data->m_instance);
        solved = search->solve_Instance(solution);
        result = search->get_Result();
        if (sat)
        {
            proved = solved && static_cast<sMultirobotSolver_SAT *>(search.get())->is_OptimalityProved();
            // Compares the whole run with the limit: 2.1 seconds against a limit of 2 gives true.
            // Without a limit the setting is -1 and this stays false.
            stopped = settings.m_time_Limit >= 0.0 && sGet_WC_Seconds() - start >= settings.m_time_Limit;
        }
        seconds = sGet_WC_Seconds() - start;
    });
    // Must come before the test of solved: when the workplace fails, created and result are still
    // 0 and solved is false, so the code below would report a meaningless code 0. The test of
    // created comes early for the same reason.
    if (!directory_error.empty())
        raise_Error(PyExc_OSError, "solve(): " + directory_error);
    if (created < 0)
        throw py::value_error("solve(): " + describe_Code(created));
    if (!solved)
    {
        // These outcomes are answers and not failures. The caller gets the same None for each, so
        // a passed limit cannot be told from a proof that no plan exists.
        if (result == sSEARCH_NO_PLAN_EXISTS || result == sSEARCH_TIME_LIMIT || result == sSEARCH_STATE_LIMIT
            || result == sSEARCH_NOT_FOUND)
            return py::none();
        // A query cut off by the time limit may fail on its way out: no plan in time all the same.
        if (stopped)
            return py::none();
        raise_Error(g_varno_error, "solve(): " + describe_Code(result));
    }
    // As varno-tool's solve: no robot steps off its goal and straight back for nothing.
    sMultirobotSolution without_returns;
    // The shortened plan goes into a second object and replaces the solution when drop_Returns
    // reports a nonzero result. The rule is passed along because it decides which moves are
    // allowed.
    if (drop_Returns(data->m_instance.m_environment, data->m_instance.m_initial_arrangement, solution, without_returns,
                     settings.m_rule))
        solution = without_returns;
    // Checked after the shortening, so the plan that passes is exactly the one handed out; a check
    // before it would miss a mistake made there.
    sPlanCheck check = check_Plan(data->m_instance, solution, settings.m_rule);
    if (!check.m_valid)
        raise_Error(g_varno_error,
                    "solve(): the " + solver + " solver returned a plan that does not hold: " + check.to_String());
    // The plan shares the instance data instead of copying it. The seconds come from the worker
    // and leave out the shortening and the check.
    Plan plan(data, solution, solver, seconds);
    plan.set_Rule(settings.m_rule);
    if (sat)
        plan.set_Optimal(proved);
    return py::cast(std::move(plan));
}

std::vector<std::pair<int, int>> Instance::get_Edges(void) const
{
    std::vector<std::pair<int, int>> edges;
    // Smaller number first: the instance file may store either orientation.
    for (const sEdge &edge : m_data->m_instance.m_environment.m_Edges)
    {
        int u = edge.m_arc_vu.m_target->m_id, v = edge.m_arc_uv.m_target->m_id;
        edges.emplace_back(std::min(u, v), std::max(u, v));
    }
    return edges;
}

// Also serves as the range check for vertex_Of and turns robot locations into positions for
// get_Positions.
py::object Instance::cell_Of(int vertex) const
{
    if (vertex < 0 || vertex >= get_VertexCount())
        throw py::value_error("vertex " + std::to_string(vertex) + " is not a vertex of the graph");
    if (!is_Grid())
        return py::int_(vertex);
    // Blocked cells have no vertex, so vertex and cell numbers differ and the table translates.
    // With width 4, cell 9 gives x = 9 % 4 = 1 and y = 9 / 4 = 2.
    int cell = m_data->m_grid.m_cells[vertex];
    return py::make_tuple(cell % m_data->m_grid.m_width, cell / m_data->m_grid.m_width);
}

int Instance::vertex_Of(const py::object &position) const
{
    if (!is_Grid())
    {
        int vertex = read_Int(position, "vertex_of: the position");
        // Called for its ValueError when the number is outside the graph; the returned position is
        // not needed.
        cell_Of(vertex);
        return vertex;
    }
    if (py::isinstance<py::str>(position) || !py::isinstance<py::sequence>(position) || py::len(position) != 2)
        throw py::type_error("vertex_of: the position must be an (x, y) pair");
    // Wrapped in a tuple of one so that read_Cells can apply its integer checks to a single pair.
    std::vector<std::pair<int, int>> cells = read_Cells(py::make_tuple(position), "vertex_of", "the position");
    const sGridGeometry &grid = m_data->m_grid;
    int x = cells[0].first, y = cells[0].second;
    // Both coordinates need their own test: with width 4, (4, 0) would give cell 4, which is
    // really (0, 1).
    if (x >= 0 && x < grid.m_width && y >= 0 && y < grid.m_height)
    {
        // The cells of the vertices ascend, so a binary search finds the vertex of a cell.
        int cell = y * grid.m_width + x;
        std::vector<int>::const_iterator at = std::lower_bound(grid.m_cells.begin(), grid.m_cells.end(), cell);
        // The search stops at the first cell that is not smaller, which for a blocked cell is a
        // later one. With cells 0, 2, 3, looking for 2 gives vertex 1, but looking for 1 also
        // stops at 2, and the comparison rejects it.
        if (at != grid.m_cells.end() && *at == cell)
            return int(at - grid.m_cells.begin());
    }
    throw py::value_error("vertex_of: " + cell_Text(cells[0]) + " is not a free cell of the grid");
}

py::list Instance::get_Positions(bool goals) const
{
    const sRobotArrangement &arrangement = goals ? m_data->m_instance.m_goal_arrangement
                                                 : m_data->m_instance.m_initial_arrangement;
    py::list positions;
    // Robots count from 1, so the list's index k holds robot k + 1, matching the agent numbers in
    // Python.
    for (int robot = 1; robot <= arrangement.get_RobotCount(); ++robot)
        positions.append(cell_Of(arrangement.get_RobotLocation(robot)));
    return positions;
}

// Both bounds come from one calculation, which is repeated on each call; nothing is stored in the
// instance. A negative result means there is no bound to give.
py::object Instance::get_Bound(bool sum) const
{
    int makespan_lb = 0;
    long long soc_lb = 0;
    if (calc_PlanBounds(m_data->m_instance, makespan_lb, soc_lb) < 0)
        return py::none();
    return sum ? py::int_(soc_lb) : py::int_(makespan_lb);
}

// Gives, for example, "<varno.Instance: 4x3 grid, 10 vertices, 13 edges, 2 agents>"; the size is
// left out when the instance is no grid.
std::string Instance::to_String(void) const
{
    std::string text = "<varno.Instance: ";
    if (is_Grid())
        text += std::to_string(m_data->m_grid.m_width) + "x" + std::to_string(m_data->m_grid.m_height) + " grid, ";
    return text + std::to_string(get_VertexCount()) + " vertices, "
        + std::to_string(m_data->m_instance.m_environment.get_EdgeCount()) + " edges, "
        + std::to_string(get_AgentCount()) + " agents>";
}

} // namespace varno_python
