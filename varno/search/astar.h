/*
 * Heuristics shared by the IDA*, A*, HCA* and WHCA* solvers, and the best-first A* solver
 * over whole arrangements.
 *
 *   sAstarHeuristic                      abstract, set up once per instance
 *     setup_Instance(instance)
 *     calc_Heuristic(vertex, goal_vertex)        estimate for one robot
 *     calc_Heuristic(arrangement, goal)          estimate for a whole arrangement (robots of
 *                                                the arrangement)
 *   sAstarHeuristic_Trivial              0
 *   sAstarHeuristic_Placement            number of robots off their goal vertex
 *   sAstarHeuristic_Distance             sum of shortest-path distances (-1 = unreachable,
 *                                        added unchanged); to_String_matrix prints the rows
 *
 *   sMultirobotSolver_Astar
 *     setup_Solver(heuristic)            not owned
 *     setup_Instance(instance)           copy, then the heuristic's setup
 *     solve_Instance(solution)           one move per step; false when the open set runs empty
 *     expand_Arrangement / collect_Solution / conduct_Move
 *
 * The key of a state is the sum of the heuristic estimates of every arrangement on its
 * path; equal keys are expanded in insertion order, so the trivial heuristic searches
 * breadth-first and returns a plan with the fewest moves. The initial arrangement is tested
 * against the goal before the search (robots already on their goals get the empty plan),
 * then only generated arrangements, and a key is never lowered once a state is known. The
 * production moves, the queue and both sets stay filled after solving: one solver object
 * serves one instance.
 *
 * Choices made here:
 *   - The distance heuristic answers -1, as for an unreachable vertex, for a vertex or goal
 *     vertex that has no row or column (never set up, or another graph); with no rows the
 *     matrix prints its header line, the column line without numbers and the final newline.
 *   - The A* solver without a heuristic, or with an instance whose arrangements do not place
 *     the same robots on distinct vertices of the graph, returns false without searching.
 *   - Production moves are kept in a deque: appending never moves the records that states
 *     point at, and there is no node allocation per move.
 *   - Bounds: the deadline is asked every few hundred expansions; with a state cap the
 *     search stops once the open and closed sets together hold that many arrangements.
 *     get_Result(): 0, sSEARCH_NO_PLAN_EXISTS (the open set ran empty: the search still
 *     walks every reachable arrangement when a goal lies in another component), sSEARCH_TIME_LIMIT, sSEARCH_STATE_LIMIT, sSEARCH_INSTANCE_ERROR,
 *     sSEARCH_OPTION_ERROR (no heuristic).
 */
#ifndef VARNO_SEARCH_ASTAR_H
#define VARNO_SEARCH_ASTAR_H

#include "varno/search/solver.h"

#include <cstdio>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace sVarno
{

/*----------------------------------------------------------------------------*/

class sAstarHeuristic
{
public:
    virtual ~sAstarHeuristic();

    virtual void setup_Instance(const sMultirobotInstance &instance) = 0;
    virtual int calc_Heuristic(int vertex_id, int goal_vertex_id) const = 0;
    virtual int calc_Heuristic(const sRobotArrangement &arrangement,
                               const sRobotArrangement &goal_arrangement) const = 0;

    // 0, or why setup_Instance could not prepare the estimates (the solvers then refuse to run).
    int get_Result(void) const { return m_Result; }

protected:
    int m_Result = 0;
};

class sAstarHeuristic_Trivial : public sAstarHeuristic
{
public:
    virtual void setup_Instance(const sMultirobotInstance &instance) override;
    virtual int calc_Heuristic(int vertex_id, int goal_vertex_id) const override;
    virtual int calc_Heuristic(const sRobotArrangement &arrangement,
                               const sRobotArrangement &goal_arrangement) const override;
};

class sAstarHeuristic_Placement : public sAstarHeuristic
{
public:
    virtual void setup_Instance(const sMultirobotInstance &instance) override;
    virtual int calc_Heuristic(int vertex_id, int goal_vertex_id) const override;
    virtual int calc_Heuristic(const sRobotArrangement &arrangement,
                               const sRobotArrangement &goal_arrangement) const override;
};

class sAstarHeuristic_Distance : public sAstarHeuristic
{
public:
    virtual void setup_Instance(const sMultirobotInstance &instance) override;
    virtual int calc_Heuristic(int vertex_id, int goal_vertex_id) const override;
    virtual int calc_Heuristic(const sRobotArrangement &arrangement,
                               const sRobotArrangement &goal_arrangement) const override;

    // Prints on standard output.
    void to_String_matrix(const std::string &indent = "") const;
    void to_Stream_matrix(FILE *output, const std::string &indent = "") const;

public:
    std::vector<std::vector<int>> m_distance_Matrix;
};

/*----------------------------------------------------------------------------*/

class sMultirobotSolver_Astar : public sMultirobotSolver
{
public:
    struct ProductionMove
    {
        ProductionMove(ProductionMove *previous, const sMultirobotSolution::Move &move);

        ProductionMove *m_previous;
        sMultirobotSolution::Move m_move;
    };

    struct StateRecord
    {
        StateRecord(int cost, ProductionMove *production, const sRobotArrangement &arrangement);
        explicit StateRecord(const sRobotArrangement &arrangement);

        // By the arrangement only: a set holds one record per arrangement.
        bool operator==(const StateRecord &state_record) const;
        bool operator<(const StateRecord &state_record) const;

        int m_cost;
        ProductionMove *m_production;
        sRobotArrangement m_arrangement;
    };

    // Orders records by their arrangements and lets a set be searched with an arrangement,
    // so that a generated arrangement is copied into a record only when it is new.
    struct StateRecord_less
    {
        typedef void is_transparent;
        bool operator()(const StateRecord &a, const StateRecord &b) const { return a.m_arrangement < b.m_arrangement; }
        bool operator()(const StateRecord &a, const sRobotArrangement &b) const { return a.m_arrangement < b; }
        bool operator()(const sRobotArrangement &a, const StateRecord &b) const { return a < b.m_arrangement; }
    };

    typedef std::deque<ProductionMove> ProductionMoves_list;
    typedef std::set<StateRecord, StateRecord_less> States_set;
    typedef std::multimap<int, States_set::const_iterator> Expansion_queue;

public:
    sMultirobotSolver_Astar();

    using sMultirobotSolver::setup_Solver;
    virtual void setup_Instance(const sMultirobotInstance &instance) override;
    virtual bool solve_Instance(sMultirobotSolution &solution) override;
    virtual void setup_Solver(sAstarHeuristic *heuristic);

    void conduct_Move(int robot_id, int src_vertex_id, int dest_vertex_id, const sRobotArrangement &from_arrangement,
                      sRobotArrangement &to_arrangement);
    bool expand_Arrangement(const StateRecord &state_record, sMultirobotSolution &solution);
    int collect_Solution(const StateRecord &state_record, sMultirobotSolution &solution);

public:
    sAstarHeuristic *m_Heuristic;
    ProductionMoves_list m_Production_moves;
    Expansion_queue m_expansion_Queue;
    States_set m_open_States;
    States_set m_closed_States;

private:
    sRobotArrangement m_generated_Arrangement; // reused by every expansion
};

} // namespace sVarno

#endif
