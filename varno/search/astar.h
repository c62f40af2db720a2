/*
 * Heuristics shared by the IDA*, A*, HCA* and WHCA* solvers, and best-first A* over whole
 * arrangements.
 *
 *   sAstarHeuristic                  abstract, set up once per instance
 *     setup_Deadline(deadline)       bounds the next setup_Instance
 *     setup_Instance(instance)       prepares the estimates; get_Result() 0 or why not
 *     calc_Heuristic(vertex, goal)   estimate for one robot
 *     calc_Heuristic(arrangement, goal)  estimate for a whole arrangement
 *   sAstarHeuristic_Trivial          0
 *   sAstarHeuristic_Placement        robots off their goal vertex
 *   sAstarHeuristic_Distance         sum of shortest-path distances from the all-pairs table
 *                                    (-1 for an unreachable or unknown pair, added unchanged);
 *                                    sGRAPH_DISTANCE_SIZE_LIMIT for a table that would not fit,
 *                                    sSEARCH_TIME_LIMIT past the deadline; to_String_matrix
 *
 *   sMultirobotSolver_Astar
 *     setup_Solver(heuristic)        not owned; without one nothing is searched
 *     setup_Instance(instance)       copy, then the heuristic's setup under the deadline
 *     solve_Instance(solution)       one move per step; get_Result() 0, sSEARCH_NO_PLAN_EXISTS,
 *                                    sSEARCH_TIME_LIMIT, sSEARCH_STATE_LIMIT,
 *                                    sSEARCH_INSTANCE_ERROR or sSEARCH_OPTION_ERROR
 *     expand_Arrangement / collect_Solution / conduct_Move
 *
 * A state's key is the sum of the estimates along its path; equal keys go in insertion order,
 * so the trivial heuristic searches breadth-first. Only generated arrangements are tested
 * against the goal (robots already there get the empty plan) and a key is never lowered. The
 * tables stay filled after solving: one solver serves one instance. The deadline is read
 * every expansion and every so much copying within one, and the state cap (open and closed
 * together) is asked before each new state, so neither is overrun by a large expansion.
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
    // Bounds the next setup_Instance: past it the estimates are dropped, sSEARCH_TIME_LIMIT.
    void setup_Deadline(const sDeadline &deadline) { m_Deadline = deadline; }

protected:
    int m_Result = 0;
    sDeadline m_Deadline;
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
    // True, and the result set, once the deadline has passed or the sets hold the state cap;
    // work is the entries copied since the last call (the clock is read every so much work).
    bool is_Bounded(size_t work);

    sRobotArrangement m_generated_Arrangement; // reused by every expansion
    size_t m_work;
    bool m_bounded;
};

} // namespace sVarno

#endif
