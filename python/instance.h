/*
 * The Python Instance: a graph (often a 4-connected grid), one start and one goal vertex per
 * agent. Immutable once built, so plans share it and threads may solve it at once.
 *
 *   Instance::from_MovingAI(map, scenario, agents, first)   the benchmark files
 *   Instance::from_File(path) / to_File(path)                the instance file of varno-tool
 *   Instance::from_Grid(rows, starts, goals)                 rows of map characters, (x, y) cells
 *   Instance::from_Graph(vertex_count, edges, starts, goals) any graph, vertex numbers
 *   solve(solver, time_limit, options)                       a checked Plan, or None: the
 *                                                            catalog's search solvers, and
 *                                                            "sat" (makespan-optimal through
 *                                                            the compressor's SAT queries)
 *   makespan_lb / soc_lb (get_Bound)                         what every plan must reach
 *   cell_Of(vertex) / vertex_Of(position)                    (x, y) on grids, the vertex number
 *                                                            otherwise; ValueError when outside
 *
 * Agent k of Python is robot k + 1 of the library. Bad arguments raise ValueError (TypeError
 * for an option of the wrong type or name), files that cannot be opened raise OSError, files
 * whose content does not read raise varno.FormatError.
 */
#ifndef VARNO_PYTHON_INSTANCE_H
#define VARNO_PYTHON_INSTANCE_H

#include "varno/io/instance_file.h"

#include <pybind11/pybind11.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace varno_python
{

class Plan;

class Instance
{
public:
    explicit Instance(std::shared_ptr<const sVarno::sGridInstance> data) : m_data(std::move(data)) {}

    static Instance from_MovingAI(const std::string &map_path, const std::string &scenario_path, int agents, int first);
    static Instance from_File(const std::string &path);
    static Instance from_Grid(const std::vector<std::string> &rows, const pybind11::object &starts,
                              const pybind11::object &goals);
    static Instance from_Graph(int vertex_count, const std::vector<std::pair<int, int>> &edges,
                               const std::vector<int> &starts, const std::vector<int> &goals);

    void to_File(const std::string &path) const;

    pybind11::object solve(const std::string &solver, const pybind11::object &time_limit,
                           const pybind11::kwargs &options) const;

    bool is_Grid(void) const { return m_data->m_grid.is_Grid(); }
    int get_AgentCount(void) const { return m_data->m_instance.m_initial_arrangement.get_RobotCount(); }
    int get_VertexCount(void) const { return m_data->m_instance.m_environment.get_VertexCount(); }
    std::vector<std::pair<int, int>> get_Edges(void) const;
    // One position per agent, start or goal.
    pybind11::list get_Positions(bool goals) const;
    pybind11::object cell_Of(int vertex) const;
    int vertex_Of(const pybind11::object &position) const;
    std::string to_String(void) const;
    // The largest and the sum of the agents' shortest start-to-goal distances; None when some
    // goal cannot be reached.
    pybind11::object get_Bound(bool sum) const;

    const std::shared_ptr<const sVarno::sGridInstance> &data(void) const { return m_data; }

private:
    std::shared_ptr<const sVarno::sGridInstance> m_data;
};

// The solvers of the catalog, then "sat": makespan-optimal through SAT queries.
const char *const SAT_SOLVER = "sat";
std::vector<std::string> list_Solvers(void);

// The readable text of a library code, for messages.
std::string describe_Code(int code);

// Raised for library failures; FormatError (also a ValueError) for file contents.
extern PyObject *g_varno_error;
extern PyObject *g_format_error;
[[noreturn]] void raise_Error(PyObject *type, const std::string &message);

// The time limit argument: None or a finite number of seconds, at least 0; -1 for None.
double read_TimeLimit(const pybind11::object &time_limit, const char *function);
// Raises ValueError for a path holding a NUL byte (the file opened would be another).
void require_PathText(const std::string &path);
// That, then FileNotFoundError or the like when path cannot be opened for reading.
void require_Readable(const std::string &path);

} // namespace varno_python

#endif
