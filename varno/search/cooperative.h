/*
 * Cooperative A* with a reservation table: robots are planned one at a time in space-time,
 * each avoiding the (vertex, time) pairs reserved by those planned before it.
 *
 *   sMultirobotSolver_Cooperative      the records, containers and one robot's search
 *     to_Screen(reservations, indent)  the table, one line per time step
 *   sMultirobotSolver_HCAstar          every robot to its goal, in number order
 *     setup_Solver(heuristic)
 *     setup_Instance(instance)         reserves every start at time 0
 *     solve_Robot(robot, solution)     prints its expansions and its path
 *     solve_Instance(solution)         "Robot %d not solved" and false when one fails
 *   sMultirobotSolver_WHCAstar         every robot for a window, the closest to its goal first;
 *                                      half the window is committed, then the next
 *     setup_Solver(heuristic, window_size, window_limit)
 *     solve_Window(solution) / solve_Robot(robot, solution)
 *     solve_Instance(solution)         in the phase "WHCA*_solving", counting "Search steps"
 *
 * A state (vertex, time) expands to each neighbour, then to a wait; a vertex is entered only
 * when it is reserved neither now nor at the next two times, so plans keep the strict rule
 * (no following, no swaps). An arrived HCA* robot holds its goal from then on; its search
 * stops past the latest reservation plus the vertex count, so it ends on every instance.
 * Refused without searching: no heuristic, unsound arrangements, a WHCA* window below 1 or
 * too large to look ahead. The deadline is asked every few hundred expansions.
 * get_Result(): 0, sSEARCH_NO_PLAN_EXISTS (a goal in another component), sSEARCH_NOT_FOUND
 * (a robot or window without a plan, or the window limit), sSEARCH_TIME_LIMIT,
 * sSEARCH_INSTANCE_ERROR, sSEARCH_OPTION_ERROR.
 */
#ifndef VARNO_SEARCH_COOPERATIVE_H
#define VARNO_SEARCH_COOPERATIVE_H

#include "varno/search/astar.h"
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

class sMultirobotSolver_Cooperative : public sMultirobotSolver
{
public:
    struct ProductionMove
    {
        ProductionMove(ProductionMove *previous, const sMultirobotSolution::Move &move);

        ProductionMove *m_previous;
        sMultirobotSolution::Move m_move; // a wait has equal source and destination
    };

    struct ReservationRecord
    {
        ReservationRecord(int vertex_id, int time);

        // By time, then vertex.
        bool operator==(const ReservationRecord &reservation_record) const;
        bool operator<(const ReservationRecord &reservation_record) const;

        int m_vertex_id;
        int m_time;
    };

    struct StateRecord
    {
        StateRecord(int vertex_id, int time);

        // By time, then vertex; cost and production are not compared.
        bool operator==(const StateRecord &state_record) const;
        bool operator<(const StateRecord &state_record) const;

        int m_vertex_id;
        int m_time;
        int m_cost;
        ProductionMove *m_production;
    };

    typedef std::set<ReservationRecord> Reservations_set;
    typedef std::set<StateRecord> States_set;
    typedef std::multimap<int, States_set::const_iterator> Expansion_queue;
    typedef std::deque<ProductionMove> ProductionMoves_list;

public:
    sMultirobotSolver_Cooperative();

    using sMultirobotSolver::setup_Solver;
    virtual void setup_Instance(const sMultirobotInstance &instance) override;

    virtual void to_Screen(const std::set<ReservationRecord> &reservations, const std::string &indent = "") const;
    virtual void to_Stream(FILE *output, const std::set<ReservationRecord> &reservations,
                           const std::string &indent = "") const;

protected:
    // The space-time search of one robot from start_vertex_id at time 0. A window size of
    // at least 1 plans exactly that many steps (WHCA*, counting "Search steps"); a negative
    // one plans up to the goal (HCA*, printing its expansions and its path).
    bool search_Robot(int robot_id, int start_vertex_id, int window_size, sMultirobotSolution &solution);
    // Writes the path that ends in the state into the solution and reserves it; returns the
    // number of path moves, waits included.
    int collect_Subsolution(const StateRecord &state_record, sMultirobotSolution &solution,
                            std::set<ReservationRecord> &reservations, bool verbose);
    bool is_Reserved(int vertex_id, int time) const;
    // Nobody holds the vertex at this time or later.
    bool is_FreeFrom(int vertex_id, int time) const;
    bool is_Known(int vertex_id, int time) const;
    // Adds the state to the open set and the queue.
    void open_State(int robot_id, const StateRecord &from, int vertex_id, int cost);

public:
    sAstarHeuristic *m_Heuristic;
    Expansion_queue m_expansion_Queue;
    States_set m_open_States;
    States_set m_closed_States;
    Reservations_set m_reservation_Table;
    ProductionMoves_list m_Production_moves;

protected:
    // Per vertex, the time from which an arrived HCA* robot holds it (the largest int: never).
    std::vector<int> m_held_From;
};

/*----------------------------------------------------------------------------*/

class sMultirobotSolver_HCAstar : public sMultirobotSolver_Cooperative
{
public:
    static const ProductionMove UNDEFINED_PRODUCTION_MOVE;

public:
    sMultirobotSolver_HCAstar();

    using sMultirobotSolver_Cooperative::setup_Solver;
    virtual void setup_Instance(const sMultirobotInstance &instance) override;
    virtual bool solve_Instance(sMultirobotSolution &solution) override;
    virtual void setup_Solver(sAstarHeuristic *heuristic);
    virtual bool solve_Robot(int robot_id, sMultirobotSolution &solution);
};

/*----------------------------------------------------------------------------*/

class sMultirobotSolver_WHCAstar : public sMultirobotSolver_Cooperative
{
public:
    static const ProductionMove UNDEFINED_PRODUCTION_MOVE;

public:
    sMultirobotSolver_WHCAstar();

    using sMultirobotSolver_Cooperative::setup_Solver;
    virtual void setup_Instance(const sMultirobotInstance &instance) override;
    virtual bool solve_Instance(sMultirobotSolution &solution) override;
    virtual void setup_Solver(sAstarHeuristic *heuristic, int window_size, int window_limit);
    virtual bool solve_Window(sMultirobotSolution &solution);
    virtual bool solve_Robot(int robot_id, sMultirobotSolution &solution);

public:
    int m_window_Size;
    int m_window_Limit;

private:
    bool plan_Windows(sMultirobotSolution &solution);
};

} // namespace sVarno

#endif
