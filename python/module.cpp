// The extension module varno: instances, solvers, plans and the compressor from Python.
// The module text below is what help(varno) shows first; keep it in step with the README's
// Python section.

#include "python/background_call.h"
#include "python/instance.h"
#include "python/plan.h"

#include "varno/io/output_file.h"

#include "varno/compressor/compress_pass.h"
#include "varno/compressor/sat_backend.h"
#include "varno/search/registry.h"

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

namespace py = pybind11;
using namespace varno_python;

namespace
{

// A raw string: line breaks, indentation and double quotes reach Python as typed, and the text
// ends at the first closing parenthesis directly followed by a double quote, so an example must
// not contain that pair. Defaults such as cadical, minisat and heuristic-differential are spelled
// out by hand, while define_Plan takes them from the library; a change there has to be repeated in
// this text.
const char *const MODULE_DOC = R"(Plans for many robots (agents) moving on a graph or a grid, from Python.

    import varno
    inst = varno.Instance.from_movingai("maze.map", "maze.scen", agents=20)
    plan = inst.solve("lacam", time_limit=10)         # a Plan, or None
    if plan is not None and plan.verify():
        print(plan.makespan, plan.soc, plan.moves)
        shorter = plan.compress(method="optimize", threads=2, time_limit=30)

Instances
    Instance.from_movingai(map_path, scen_path, agents, first=0)
    Instance.from_file(path) / instance.to_file(path)      the varno-tool instance file
    Instance.from_grid(rows, starts, goals)                rows of MovingAI characters
        ('.', 'G', 'S' free; '@', 'O', 'T', 'W' blocked), cells as (x, y), x the column,
        y the row, (0, 0) the top left; the grid is 4-connected
    Instance.from_graph(vertex_count, edges, starts, goals) any graph, vertex numbers
    properties: agents, vertex_count, vertices, edges, is_grid, width, height, cells,
    starts, goals, makespan_lb, soc_lb; cell_of(vertex), vertex_of(position)

Solving
    instance.solve(solver="lacam", time_limit=None, **options) -> Plan | None
        solver: one of varno.solvers(). The search solvers take heuristic
        (varno.heuristics()), window, window_limit, limit and state_limit; "sat" asks a SAT
        solver for the smallest makespan from the lower bound upward and takes backend,
        sat_solver, encoding and max_makespan. rule="standard" plans under the MAPF
        benchmarks' rule (following and rotations; no shared vertex, no swap) where the
        solver has it (lacam); "strict", the default, is this library's own. None means no
        plan was found: none exists, the time limit passed or the solver gave up.

Plans
    plan.verify() -> bool, plan.check() -> None or the first fault, under plan.rule
    plan.makespan, plan.soc (for each agent the step after which it stays, summed),
    plan.moves, plan.solver, plan.runtime (seconds), plan.optimal (sat only), plan.instance
    plan.paths()  per agent its position at t = 0 ... makespan ((x, y) on grids)
    plan.steps()  per step its moves as (agent, from, to)
    plan.compress(method="shorten", threads=1, time_limit=60, backend="cadical",
                  sat_solver="minisat", encoding="heuristic-differential",
                  max_makespan=4, sat_timeout=None) -> a new, checked Plan
    plan.to_file(path), Plan.from_file(instance, path, rule="strict")
    plan.to_visualizer(path, map_file="", comp_time=0, seed=0)
                                        t:(x,y),... lines of the common MAPF visualiser

Behaviour
    Long calls (solve, compress, loading) release the GIL, so threads solve at once;
    time_limit bounds them and Ctrl-C stops them (KeyboardInterrupt). The library prints
    nothing unless set_output(target) is given a callable or an object with write()
    (sys.stdout, say). The SAT back end "cadical" runs in the process and writes no file;
    "program" runs sat_solver on files in a private temporary directory of the call that is
    removed afterwards; the process's working directory is never changed. Files are written
    whole or not at all.

Errors
    ValueError bad arguments; TypeError unknown options or wrong types; OSError files that
    cannot be opened or written; varno.FormatError (a ValueError) files that do not read;
    varno.Error failures of the library.
)";

// varno.Error for failures of the library, varno.FormatError (also a ValueError) for files.
void define_Errors(py::module_ &m)
{
    // Makes the class and adds it to the module. The template argument only names a C++ type: this
    // constructor registers no translator, so a thrown std::exception does not become varno.Error
    // by itself and has to be raised through g_varno_error. The object is static because that bare
    // pointer adds no reference of its own.
    static py::exception<std::exception> error(m, "Error", PyExc_RuntimeError);
    g_varno_error = error.ptr();
    // The C function returns a new reference, which reinterpret_steal takes over without counting
    // it again. The two bases let Python code catch the class as varno.Error or as ValueError, so
    // Error has to exist first. The temporary tuple of bases lives to the end of the full
    // expression, long enough for the call. The name needs its module prefix, from which the C API
    // sets __module__.
    py::object format_error = py::reinterpret_steal<py::object>(PyErr_NewExceptionWithDoc(
        "varno.FormatError", "A file whose content does not read as the format it should have.",
        py::make_tuple(error, py::handle(PyExc_ValueError)).ptr(), nullptr));
    // Null means that Python has already set an error; error_already_set picks it up and carries
    // it out of the initialisation, so the import fails instead of going on without the class.
    if (!format_error)
        throw py::error_already_set();
    // Unlike the py::exception constructor, the C function does not add the class to the module.
    m.attr("FormatError") = format_error;
    // release() gives up the reference without dropping it, so the global pointer owns one and
    // stays usable even if Python code deletes varno.FormatError. It leaves format_error empty,
    // which is why the attribute is set before this line.
    g_format_error = format_error.release().ptr();
    // The py::exception constructor has no parameter for a doc string, so it is set afterwards;
    // FormatError got its own at creation.
    error.attr("__doc__") = "A failure of the library (a solver or the compressor).";
}

// The lists of names and the output target.
void define_Functions(py::module_ &m)
{
    m.def("solvers", &list_Solvers, "The names solve() accepts: the search solvers, then 'sat'.");
    m.def("heuristics", &sVarno::list_SearchHeuristics, "The names of the heuristic option of solve().");
    // pybind11/stl.h turns the vector of strings into a new Python list; without that header the
    // binding would compile but the call would raise TypeError. Changing the list does not change
    // what compress() accepts, since find_Method looks in the library's own table.
    m.def("compress_methods", &list_CompressMethods, "The names of the method argument of Plan.compress().");
    // Entries that the library's encoding table does not mark as compressible are left out of this
    // list.
    m.def("encodings", &list_CompressEncodings, "The names of the encoding argument of Plan.compress().");
    // target has no default value, so going back to silence takes an explicit set_output(None); a
    // call without an argument raises TypeError.
    m.def("set_output", &set_OutputTarget, py::arg("target"),
          "Where the library's progress and statistics text goes: None (the default) drops it;\n"
          "a callable receives each piece as a str; an object with write() (sys.stdout, a file,\n"
          "io.StringIO) is written to. The text arrives on the thread that made the call.");
    m.def("get_output", &get_OutputTarget, "The target set by set_output (None by default).");
}

// No py::init is bound, so varno.Instance() raises TypeError in Python and objects come from the
// static factories or from plan.instance. The properties have getters but no setters, so an
// assignment such as inst.agents = 3 raises AttributeError.
void define_Instance(py::module_ &m)
{
    // Member functions are bound directly where their signature already suits Python; lambdas fix
    // an argument or turn a result into a Python object. get_Positions(false) gives the starts and
    // get_Positions(true) the goals. get_Bound(false) gives the makespan bound and get_Bound(true)
    // the sum: agents with shortest distances 3, 5 and 4 have the bounds 5 and 12.
    py::class_<Instance>(m, "Instance",
                         "A graph with one start and one goal vertex per agent; immutable.\n\n"
                         "Build one with from_movingai, from_file, from_grid or from_graph.")
        .def_static("from_movingai", &Instance::from_MovingAI, py::arg("map_path"), py::arg("scen_path"),
                    py::arg("agents"), py::arg("first") = 0,
                    "The MovingAI map and scenario files: agents entries of the scenario from entry\n"
                    "first on. Raises OSError when a file cannot be opened, FormatError when it does\n"
                    "not read or an agent stands on a blocked cell, a taken cell, or cannot reach\n"
                    "its goal.")
        .def_static("from_file", &Instance::from_File, py::arg("path"),
                    "An instance file as varno-tool and to_file write it (grid geometry kept).")
        .def_static("from_grid", &Instance::from_Grid, py::arg("rows"), py::arg("starts"), py::arg("goals"),
                    "A 4-connected grid from rows of equal length in MovingAI characters ('.', 'G',\n"
                    "'S' free; '@', 'O', 'T', 'W' blocked) and one (x, y) start and goal per agent,\n"
                    "x the column and y the row. Raises ValueError for a cell that is blocked,\n"
                    "outside the grid or taken twice.")
        .def_static("from_graph", &Instance::from_Graph, py::arg("vertex_count"), py::arg("edges"), py::arg("starts"),
                    py::arg("goals"),
                    "Any undirected graph on vertices 0 ... vertex_count - 1, edges as (u, v) pairs\n"
                    "(no loops, no repeats), one start and goal vertex per agent.")
        .def("to_file", &Instance::to_File, py::arg("path"),
             "Writes the instance file (a temporary file renamed over path when complete).")
        .def("solve", &Instance::solve, py::arg("solver") = "lacam", py::arg("time_limit") = py::none(),
             "solve(solver='lacam', time_limit=None, **options) -> Plan | None\n\n"
             "Runs a solver (varno.solvers() lists them) and returns its plan, checked against\n"
             "the movement rule, or None when no plan was found (none exists, the time limit in\n"
             "seconds passed, or an incomplete solver gave up). Options of the search solvers:\n"
             "heuristic (varno.heuristics(), default 'distance'), window and window_limit\n"
             "(WHCA*, 16 and 1000), limit (ID / IDA*, -1 for none), state_limit (0 for none).\n"
             "Options of 'sat' (makespan-optimal; plan.optimal tells whether it is proved):\n"
             "backend ('cadical', the default here: in process, no files; or 'program', the\n"
             "library's own default), sat_solver (the program, default 'minisat'),\n"
             "encoding (varno.encodings()), max_makespan (-1 for none).\n"
             "rule: 'strict' (the default: an agent enters only a vertex empty when the step\n"
             "starts) or 'standard' (the MAPF benchmarks' rule: no shared vertex, no swap along\n"
             "an edge; following and rotations allowed), for the solvers that have it (lacam).\n"
             "Releases the GIL; Ctrl-C stops the search and raises KeyboardInterrupt.")
        .def_property_readonly("agents", &Instance::get_AgentCount, "The number of agents.")
        .def_property_readonly("vertex_count", &Instance::get_VertexCount, "The number of vertices.")
        .def_property_readonly(
            "vertices",
            [](const Instance &instance) {
                // Python's own range is fetched from builtins and called, so no list of numbers is
                // built, however large the graph, while len(), indexing and membership tests still
                // work. A count of 5 gives the numbers 0 to 4.
                return py::module_::import("builtins").attr("range")(instance.get_VertexCount());
            },
            "range(vertex_count): the vertex numbers.")
        .def_property_readonly("edges", &Instance::get_Edges,
                               "The edges as (u, v) vertex pairs with u < v, in graph order.")
        .def_property_readonly("is_grid", &Instance::is_Grid, "Whether the vertices are cells of a grid.")
        .def_property_readonly(
            "width",
            [](const Instance &instance) -> py::object {
                // The conditional operator needs one common type for py::int_ and py::none, hence
                // the py::object around each. The width is read only when is_Grid() holds, since
                // it has no meaning for other graphs.
                return instance.is_Grid() ? py::object(py::int_(instance.data()->m_grid.m_width))
                                          : py::object(py::none());
            },
            "The grid's width in cells, None for other graphs.")
        .def_property_readonly(
            "height",
            [](const Instance &instance) -> py::object {
                // Depends on the same test as width, so the two are None together. With width 5
                // and height 3, x runs from 0 to 4 and y from 0 to 2.
                return instance.is_Grid() ? py::object(py::int_(instance.data()->m_grid.m_height))
                                          : py::object(py::none());
            },
            "The grid's height in cells, None for other graphs.")
        .def_property_readonly(
            "cells",
            [](const Instance &instance) -> py::object {
                // None rather than an empty list, so that a graph without geometry cannot be taken
                // for a grid without vertices.
                if (!instance.is_Grid())
                    return py::none();
                // A new list is built at each access, one conversion per vertex, so a Python loop
                // that needs many cells should read the property once and keep the result.
                py::list cells;
                // Counting up from 0 makes the list index the vertex number: inst.cells[v] equals
                // inst.cell_of(v), so the numbers in edges can be looked up here.
                for (int vertex = 0; vertex < instance.get_VertexCount(); ++vertex)
                    cells.append(instance.cell_Of(vertex));
                // The local is a py::list but the return type is py::object; the explicit move
                // passes the list's reference on, where a copy would add one and then drop it.
                return std::move(cells);
            },
            "The (x, y) cell of every vertex on grids (row by row), None for other graphs.")
        .def_property_readonly(
            "starts", [](const Instance &instance) { return instance.get_Positions(false); },
            "The start of every agent: (x, y) on grids, vertex numbers otherwise.")
        .def_property_readonly(
            "goals", [](const Instance &instance) { return instance.get_Positions(true); },
            "The goal of every agent: (x, y) on grids, vertex numbers otherwise.")
        .def_property_readonly(
            "makespan_lb", [](const Instance &instance) { return instance.get_Bound(false); },
            "The largest shortest start-to-goal distance of an agent: no plan has fewer steps.\n"
            "None when some goal cannot be reached.")
        .def_property_readonly(
            "soc_lb", [](const Instance &instance) { return instance.get_Bound(true); },
            "The sum of the agents' shortest start-to-goal distances: no plan costs less.\n"
            "None when some goal cannot be reached.")
        .def("cell_of", &Instance::cell_Of, py::arg("vertex"),
             "The position of a vertex: (x, y) on grids, the number itself otherwise.")
        .def("vertex_of", &Instance::vertex_Of, py::arg("position"),
             "The vertex of a free (x, y) cell (of a vertex number on other graphs); ValueError otherwise.")
        .def("__repr__", &Instance::to_String);
}

// pybind11 matches py::arg entries to the C++ parameters by position, so their order here must
// follow the declarations. Swapping two strings of compress(), say backend and sat_solver, would
// still compile and hand each value to the wrong parameter.
void define_Plan(py::module_ &m)
{
    // Default values become Python objects once, while this chain runs at import. Those for
    // backend, sat_solver and encoding are taken from the library, so the binding follows a change
    // there. time_limit and sat_timeout arrive in C++ as plain py::object, which lets None as well
    // as a number through to read_TimeLimit.
    py::class_<Plan>(m, "Plan",
                     "A plan of an instance: parallel steps in which each agent moves at most once, along\n"
                     "an edge, into a vertex that is empty when the step starts and that no other agent\n"
                     "enters in the same step.")
        .def_static("from_file", &Plan::from_File, py::arg("instance"), py::arg("path"), py::arg("rule") = "strict",
                    "A solution file as varno-tool and to_file write it. Its robots and vertices must be\n"
                    "the instance's (FormatError otherwise); whether it is legal under rule ('strict' or\n"
                    "'standard'), verify() tells.")
        .def("verify", &Plan::verify,
             "True when the plan follows its movement rule and ends with every agent on its goal.")
        .def_property_readonly("rule", &Plan::get_Rule,
                               "The movement rule the plan keeps: 'strict' (an agent enters only a vertex empty\n"
                               "when the step starts) or 'standard' (no shared vertex, no swap along an edge;\n"
                               "agents may follow and rotate: the MAPF benchmarks' rule).")
        .def("check", &Plan::check, "None for a valid plan, otherwise the first fault as text (step, move, reason).")
        .def_property_readonly("makespan", &Plan::get_Makespan, "The number of steps.")
        .def_property_readonly("soc", &Plan::get_SumOfCosts,
                               "Sum of costs: for each agent the step after which it never moves again, summed\n"
                               "(None when some agent of the instance cannot reach its goal).")
        .def_property_readonly("moves", &Plan::get_Moves, "The number of moves.")
        .def_property_readonly(
            "solver", &Plan::get_Solver,
            "Where the plan came from: the solver's name, '+method' for each compression, or 'file'.")
        .def_property_readonly("optimal", &Plan::get_Optimal,
                               "Whether the makespan is proved optimal (sat solver), None for other solvers.")
        .def_property_readonly("runtime", &Plan::get_Seconds, "Seconds spent computing it (compressions added).")
        .def_property_readonly("instance", &Plan::get_Instance, "The instance the plan is for.")
        .def("paths", &Plan::paths,
             "Per agent its position at t = 0 ... makespan: (x, y) on grids, vertex numbers otherwise.")
        .def("steps", &Plan::steps, "Per step its moves as (agent, from, to) with positions as in paths().")
        .def("compress", &Plan::compress, py::arg("method") = "shorten", py::arg("threads") = 1,
             py::arg("time_limit") = 60, py::arg("backend") = sVarno::sSATBackend_Name(sVarno::sFRONT_END_SAT_BACKEND),
             py::arg("sat_solver") = sVarno::sSearchSolverOptions().m_sat_Solver,
             py::arg("encoding") = sVarno::sCOMPRESS_ENCODING, py::arg("max_makespan") = 4,
             py::arg("sat_timeout") = py::none(),
             "Shortens the plan through a SAT solver and returns the new, checked plan: the\n"
             "result, or the input (its empty steps dropped) when the result is not shorter in\n"
             "makespan, then moves; a time limit that cuts the pass short also gives the best\n"
             "plan known. method: one of varno.compress_methods(); threads: worker threads of the\n"
             "threaded passes; time_limit: seconds for the whole call, handed to the SAT queries and\n"
             "passes, which stop at it (None: no limit); backend 'cadical' (the default here; the\n"
             "library's own is 'program') solves in the process,\n"
             "'program' runs sat_solver (a name on PATH or a path) on files in a private temporary\n"
             "directory of the call, removed afterwards (the working directory is never changed);\n"
             "encoding: one of varno.encodings();\n"
             "max_makespan: the largest makespan of one query; sat_timeout: CPU seconds of one\n"
             "call. A plan of the standard rule is compressed under that rule through the compact\n"
             "encoding (backend 'cadical' only) and keeps it. Releases the GIL; Ctrl-C stops it and\n"
             "raises KeyboardInterrupt.")
        .def("to_file", &Plan::to_File, py::arg("path"), "Writes the solution file (complete or not at all).")
        .def("to_visualizer", &Plan::to_Visualizer, py::arg("path"), py::arg("map_file") = "", py::arg("comp_time") = 0,
             py::arg("seed") = 0,
             "Writes the result file of the common MAPF visualiser: key=value lines (agents,\n"
             "map_file when given, solver, solved, soc, soc_lb, makespan, makespan_lb,\n"
             "sum_of_loss, sum_of_loss_lb, comp_time (milliseconds, 0: not known), seed, starts,\n"
             "goals), then solution= and one t:(x,y),... line per time from t = 0. Grid instances\n"
             "and plans that hold only (ValueError otherwise).")
        .def("__repr__", &Plan::to_String);
}

} // namespace

// The macro builds the exported function PyInit_varno from this name, and Python looks that
// function up by the extension's file name, so the two have to agree. An exception that leaves the
// body makes the import fail.
PYBIND11_MODULE(varno, m)
{
    m.doc() = MODULE_DOC;
    // Called during import, before a function is bound, so it has run by the time Python code can
    // ask for a file to be written.
    sVarno::init_NewFileMode();

    // Comes first because bound functions raise through g_varno_error and g_format_error; both
    // pointers have to be set before Python can call one of them.
    define_Errors(m);
    define_Functions(m);
    // Instance is registered before Plan because pybind11 writes a method's signature text while
    // binding it; with Instance still unknown, the help of Plan.from_file would show a C++ type
    // name.
    define_Instance(m);
    define_Plan(m);
}
