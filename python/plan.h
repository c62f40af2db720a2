/*
 * The Python Plan: the parallel steps of a plan for one Instance (shared, never copied).
 *
 *   Plan(instance, solution, solver, seconds)   what a solver or the compressor returned
 *   Plan::from_File(instance, path, rule)       a "Fine solution" file; robots and vertices
 *                                               must exist in the instance, legality is what
 *                                               verify() tells
 *   verify() / check()                          the plan checker under the plan's rule: true,
 *                                               or the first fault
 *   get_Rule / set_Rule                         "strict" (made or read so) or "standard"
 *   get_Makespan / get_SumOfCosts / get_Moves   steps; for each agent the step after which it
 *                                               stays, summed; moves
 *   paths()                                     per agent its position at t = 0 … makespan
 *   steps()                                     per step its moves as (agent, from, to)
 *   compress(...)                               the compressor in a private working directory
 *   to_File / to_Visualizer                     the solution file; the t:(x,y),… text of the
 *                                               common MAPF visualiser, written by the
 *                                               library's writer (grids, plans that hold)
 *
 * Positions are (x, y) on grids and vertex numbers otherwise; agent k is robot k + 1.
 */
#ifndef VARNO_PYTHON_PLAN_H
#define VARNO_PYTHON_PLAN_H

#include "varno/io/instance_file.h"

#include "varno/core/rule.h"
#include "varno/core/solution.h"

#include <pybind11/pybind11.h>

#include <memory>
#include <string>
#include <vector>

namespace varno_python
{

class Instance;

// The names of compress()'s method and encoding arguments.
std::vector<std::string> list_CompressMethods(void);
std::vector<std::string> list_CompressEncodings(void);

class Plan
{
public:
    Plan(std::shared_ptr<const sVarno::sGridInstance> instance, const sVarno::sMultirobotSolution &solution,
         const std::string &solver, double seconds);

    static Plan from_File(const Instance &instance, const std::string &path, const std::string &rule);

    bool verify(void) const;
    pybind11::object check(void) const;

    int get_Makespan(void) const { return m_solution.get_StepCount(); }
    // None when some agent cannot reach its goal (a plan read from a file may be for such an
    // instance).
    pybind11::object get_SumOfCosts(void) const;
    int get_Moves(void) const { return m_solution.get_MoveCount(); }
    const std::string &get_Solver(void) const { return m_solver; }
    double get_Seconds(void) const { return m_seconds; }
    // Whether the makespan is proved optimal: None unless the plan came from the sat solver.
    pybind11::object get_Optimal(void) const;
    void set_Optimal(bool proved) { m_optimal = proved ? 1 : 0; }
    std::string get_Rule(void) const { return sVarno::rule_Name(m_rule); }
    void set_Rule(sVarno::sMoveRule rule) { m_rule = rule; }
    Instance get_Instance(void) const;

    pybind11::list paths(void) const;
    pybind11::list steps(void) const;

    Plan compress(const std::string &method, int threads, const pybind11::object &time_limit,
                  const std::string &backend, const std::string &sat_solver, const std::string &encoding,
                  int max_makespan, const pybind11::object &sat_timeout) const;

    void to_File(const std::string &path) const;
    // comp_time: milliseconds the plan took (0: not known).
    void to_Visualizer(const std::string &path, const std::string &map_file, long long comp_time, long long seed) const;
    std::string to_String(void) const;

private:
    // The vertex of every robot (index robot - 1) after each step, starting with t = 0.
    std::vector<std::vector<int>> replay(void) const;

    std::shared_ptr<const sVarno::sGridInstance> m_instance;
    sVarno::sMultirobotSolution m_solution;
    std::string m_solver;
    double m_seconds;
    // -1 unknown, 0 not proved, 1 proved.
    int m_optimal = -1;
    sVarno::sMoveRule m_rule = sVarno::sMoveRule::strict;
};

} // namespace varno_python

#endif
