/*
 * Search solvers over whole arrangements, one robot move per step.
 *
 *   sSearchProgress                  schedule of the periodic progress lines (call 65537, then
 *                                    gaps growing by a factor of 1.8)
 *   sMultirobotSolver                abstract base: setup_Solver(), setup_Instance(instance)
 *                                    keeps a copy, solve_Instance(solution) fills a solution;
 *                                    take_Instance(instance) is setup_Instance on an instance
 *                                    moved in (its graph taken over, not rebuilt)
 *   sLentInstance(owner, solver)     for its lifetime the solver holds owner's graph (taken
 *                                    over, given back at the end) and copies of its arrangements
 *   sArcLists                        every vertex's neighbours in neighbour-list order, flat
 *   sMultirobotSolver_ID             iterative deepening, no heuristic
 *     setup_Solver(depth_limit)      largest limit tried; negative = none; 0 after construction
 *   sMultirobotSolver_IDAstar        iterative deepening on f = depth + heuristic
 *     setup_Solver(threshold_limit, heuristic)
 *   conduct_Move / search_Goal       the in-place move with the goal counter, the recursion
 *
 * Calling order: construct, setup_Solver, setup_Instance, solve_Instance with an empty
 * solution; setup_Instance again before solving another instance. Both searches try robots
 * 1 … R and, for each, the empty neighbours of its vertex in neighbour-list order; every move
 * counts one "Move executions" (undoing a move is a second one).
 *
 * Choices made here:
 *   - solve_Instance returns false without searching when the instance is not sound: both
 *     arrangements must place the same robots 1 … R on distinct vertices of the graph.
 *   - Both searches end on every instance. They return false at once when some robot's goal
 *     lies outside the component of its start vertex. A shortest plan never repeats an
 *     arrangement, so it has fewer moves than there are arrangements of R robots on n
 *     vertices (n!/(n-R)!): ID tries no limit above that count minus one, and IDA* expands
 *     no state at that depth; IDA* also stops when an iteration reports no finite next
 *     threshold. On real instances the count is astronomically large and never binds.
 *   - IDA* without a heuristic (setup_Solver not called): setup_Instance skips the
 *     heuristic and solve_Instance returns false.
 *   - ID also ends when an iteration met its limit nowhere (no robot can move at all): no
 *     plan exists.
 *   - Bounds: both searches ask the deadline every few hundred visited states, and with a
 *     state cap they stop once they have visited that many states in total over all their
 *     iterations (a depth-first search stores only its path, so what a cap bounds is work).
 *   - get_Result(): 0 with a plan; sSEARCH_NO_PLAN_EXISTS for a goal in another component or
 *     an exhausted search; sSEARCH_NOT_FOUND when the configured depth or threshold limit
 *     ended it; sSEARCH_TIME_LIMIT, sSEARCH_STATE_LIMIT; sSEARCH_INSTANCE_ERROR for an unsound
 *     instance; sSEARCH_OPTION_ERROR for IDA* without a heuristic.
 *   - The rebuild of a copied graph is the costliest part of setup_Instance (on a map of
 *     millions of vertices seconds of a short time limit); take_Instance leaves it out and
 *     leaves the caller's instance without its graph (the arrangements are copies).
 *   - setup_Instance that finds the deadline passed once the instance is copied builds neither
 *     the neighbour lists nor the components (on a map of millions of vertices each outlasts
 *     a short limit): the solve then ends with sSEARCH_TIME_LIMIT (check_Instance) or at its
 *     own deadline check, sSEARCH_INSTANCE_ERROR for an unsound instance as ever.
 *   - The destructor is virtual, so that a solver may be deleted through a base pointer.
 */
#ifndef VARNO_SEARCH_SOLVER_H
#define VARNO_SEARCH_SOLVER_H

#include "varno/core/arrangement.h"
#include "varno/core/instance.h"
#include "varno/core/neighbours.h"
#include "varno/core/solution.h"
#include "varno/core/types.h"
#include "varno/search/deadline.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace sVarno
{

class sAstarHeuristic;

/*----------------------------------------------------------------------------*/

// The graph's neighbour lists in their own order (edge insertion), which the depth-first and
// cooperative searches try moves in; two arrays, so that a map of millions of vertices is
// read in one pass and freed at once.
class sArcLists
{
public:
    void build(const sUndirectedGraph &graph);
    void clear(void);
    size_t size(void) const { return m_begin.empty() ? 0 : m_begin.size() - 1; }
    sNeighbourView::Range operator[](int vertex) const
    {
        return sNeighbourView::Range(m_targets.data() + m_begin[vertex], m_targets.data() + m_begin[vertex + 1]);
    }

private:
    std::vector<size_t> m_begin;
    std::vector<int> m_targets;
};

/*----------------------------------------------------------------------------*/

// One set per search routine, held function-static by the routine for the life of the
// process. count_Call is the first thing every call of the routine does.
struct sSearchProgress
{
    sSearchProgress();

    // Counts one call; true when this call prints a progress line.
    bool count_Call(void);

    // Atomic because one set serves every thread that runs the routine (several searches at
    // once in one process); a step counted by two threads at once may be lost, never torn.
    std::atomic<uint64_t> verbose_period;
    std::atomic<uint64_t> Verbose_cnt;
    std::atomic<uint64_t> search_Step_cnt;
};

/*----------------------------------------------------------------------------*/

class sMultirobotSolver
{
public:
    sMultirobotSolver();
    virtual ~sMultirobotSolver();

    virtual void setup_Solver(void);
    virtual void setup_Instance(const sMultirobotInstance &instance);
    virtual bool solve_Instance(sMultirobotSolution &solution) = 0;
    // m_Instance becomes instance (moved in), then the solver prepares as setup_Instance does.
    void take_Instance(sMultirobotInstance &&instance);

    // Bounds of the next solve_Instance calls: a wall-clock deadline (or stop flag) and a cap
    // on the states a search stores. Neither is set after construction.
    void setup_Deadline(const sDeadline &deadline);
    void setup_StateLimit(sStateLimit limit);
    // Why the last solve_Instance ended: 0 with a plan, otherwise one of the sSEARCH_ codes
    // (no plan exists, the deadline, the state cap, an incomplete solver gave up, an unsound
    // instance).
    int get_Result(void) const;
    // The solver deletes the heuristic with itself (for solvers built from a table, whose
    // caller keeps only the solver); solvers otherwise never own their heuristic.
    void own_Heuristic(sAstarHeuristic *heuristic);

protected:
    int get_RobotCount(void) const;
    // Both arrangements place robots 1 … R on distinct vertices of the graph, and the caches
    // below belong to the graph.
    bool is_InstanceSound(void) const;
    // The goal vertex of the robot lies in the component of the vertex it stands on in the
    // given arrangement.
    bool is_GoalReachable(int robot_id, const sRobotArrangement &arrangement) const;
    bool is_GoalReachable(void) const;
    // What the start of a solve finds: 0, sSEARCH_INSTANCE_ERROR, sSEARCH_TIME_LIMIT
    // (setup_Instance found the deadline passed) or sSEARCH_NO_PLAN_EXISTS (a goal in another
    // component).
    int check_Instance(void) const;
    // n!/(n-R)!, saturating at the largest int.
    int calc_ArrangementCount(void) const;
    // Reads the clock every few hundred calls; once the deadline has passed, the result is
    // sSEARCH_TIME_LIMIT and the answer true.
    bool check_Deadline(void);
    // Counts one visited state against the state cap, then asks the deadline; true (and the
    // result set) when either ends the search.
    bool count_Visit(uint64_t &visited_states);
    // Ends a solve: the result becomes code; returns false (no plan) unless code is 0.
    bool finish_Solve(int code);

public:
    sMultirobotInstance m_Instance;

protected:
    // Neighbour numbers of every vertex in neighbour-list order, and a component number per
    // vertex, both taken from the graph by setup_Instance.
    sArcLists m_neighbor_IDs;
    std::vector<int> m_component_IDs;
    // setup_Instance found the deadline passed and built neither of the two above.
    bool m_setup_Stopped;

    sDeadline m_Deadline;
    sStateLimit m_state_Limit;
    int m_Result;
    uint64_t m_deadline_Clock;

private:
    std::unique_ptr<sAstarHeuristic> m_owned_Heuristic;
};

/*----------------------------------------------------------------------------*/

// For a caller that keeps its instance and solves it once: the solver gets the graph without the
// rebuild of a copy, and owner gets it back unchanged (solvers never change their graph; the
// arrangements they may change are their own copies). The solver must outlive this object and
// not be set up again meanwhile.
class sLentInstance
{
public:
    sLentInstance(sMultirobotInstance &owner, sMultirobotSolver &solver);
    ~sLentInstance();

    sLentInstance(const sLentInstance &) = delete;
    sLentInstance &operator=(const sLentInstance &) = delete;

private:
    sMultirobotInstance &m_owner;
    sMultirobotSolver &m_solver;
};

/*----------------------------------------------------------------------------*/

class sMultirobotSolver_ID : public sMultirobotSolver
{
public:
    sMultirobotSolver_ID();

    using sMultirobotSolver::setup_Solver;
    virtual void setup_Instance(const sMultirobotInstance &instance) override;
    virtual bool solve_Instance(sMultirobotSolution &solution) override;
    virtual void setup_Solver(int depth_limit);

    void conduct_Move(int robot_id, int src_vertex_id, int dest_vertex_id);
    bool search_Goal(int depth, int limit, sMultirobotSolution &solution);

public:
    int m_depth_Limit;
    int m_goal_Count;
    sRobotArrangement m_current_Arrangement;

private:
    bool m_cut_Off; // the current iteration met its depth limit somewhere
    bool m_stopped; // the deadline or the state cap ended the search
    uint64_t m_visited_States;
};

/*----------------------------------------------------------------------------*/

class sMultirobotSolver_IDAstar : public sMultirobotSolver
{
public:
    sMultirobotSolver_IDAstar();

    using sMultirobotSolver::setup_Solver;
    virtual void setup_Instance(const sMultirobotInstance &instance) override;
    virtual bool solve_Instance(sMultirobotSolution &solution) override;
    virtual void setup_Solver(int threshold_limit, sAstarHeuristic *heuristic);

    void conduct_Move(int robot_id, int src_vertex_id, int dest_vertex_id);
    bool search_Goal(int depth, int threshold, int &next_threshold, sMultirobotSolution &solution);

public:
    sAstarHeuristic *m_Heuristic;
    int m_threshold_Limit;
    int m_goal_Count;
    sRobotArrangement m_current_Arrangement;

private:
    // No state is expanded at this depth (see the choices above); set by solve_Instance.
    int m_depth_Bound;
    bool m_stopped;
    uint64_t m_visited_States;
};

} // namespace sVarno

#endif
