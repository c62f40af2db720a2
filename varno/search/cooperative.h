/*
 * Cooperative A* with a reservation table: robots are planned one at a time in space-time,
 * each avoiding the (vertex, time) pairs reserved by the robots planned before it, so many
 * robots move in the same step.
 *
 *   sMultirobotSolver_Cooperative        what both solvers share: the records, the
 *                                        containers, the space-time search of one robot,
 *                                        collecting a path into the solution and the table
 *     to_Screen(reservations, indent)    prints the table, one line per time step
 *   sMultirobotSolver_HCAstar            every robot all the way to its goal, in number order
 *     setup_Solver(heuristic)
 *     setup_Instance(instance)           reserves every robot's start at time 0
 *     solve_Robot(robot, solution)       prints its expansions and its path
 *     solve_Instance(solution)           "Robot %d not solved" and false when one fails
 *   sMultirobotSolver_WHCAstar           every robot for a window of time steps, the closest
 *                                        to its goal first; half the window is committed
 *     setup_Solver(heuristic, window_size, window_limit)
 *     solve_Window(solution) / solve_Robot(robot, solution)
 *     solve_Instance(solution)           in the phase "WHCA*_solving", counting "Search steps"
 *
 * A state (vertex, time) with key k expands to each neighbour u, and then to a wait in
 * place, with key k + heuristic(u, goal); a vertex is entered only when it is reserved
 * neither at the current time nor at the next two, so the robot planned later never enters
 * a vertex that is not empty at the start of the step, never follows into a vertex being
 * vacated and never swaps places. No wait is generated on a reserved vertex, so no robot
 * waits at time 0. Equal keys are expanded in insertion order.
 *
 * Choices made here (the plans of both solvers keep the parallel rule: in one step every
 * moving robot enters an adjacent vertex that is empty at the start of the step and that no
 * other robot enters):
 *   - HCA* looks two steps ahead as WHCA* does: without it a robot planned later could stand
 *     on a vertex at the time an earlier robot enters it.
 *   - An HCA* robot that has arrived stays on its goal, so its goal vertex is held for every
 *     later time (outside the printed table), and a robot arrives only on a goal vertex that
 *     nobody has reserved from the arrival time on; otherwise the state is kept and the robot
 *     may come back later.
 *   - An HCA* robot search generates no state later than the latest reserved time plus the
 *     vertex count plus one (afterwards the free part of the graph no longer changes), and a
 *     robot whose goal lies outside the component of its start fails at once, so the search
 *     ends on every instance.
 *   - WHCA* returns false without planning for a window size below 1 (or above the largest
 *     int minus 2, where the look-ahead would overflow), and for a robot whose goal lies
 *     outside the component of its start.
 *   - Both return false without searching when there is no heuristic, or when the
 *     arrangements do not place the same robots on distinct vertices of the graph.
 *   - The two solvers share one base, sMultirobotSolver_Cooperative, which derives from
 *     sMultirobotSolver; its records and containers are the ones both solvers describe.
 *   - Bounds: the space-time search asks the deadline every few hundred expansions; once it
 *     has passed, the robot counts as not planned and the solve ends. get_Result(): 0,
 *     sSEARCH_NO_PLAN_EXISTS (a goal in another component), sSEARCH_NOT_FOUND (a robot or a
 *     window without a plan, or the window limit), sSEARCH_TIME_LIMIT,
 *     sSEARCH_INSTANCE_ERROR, sSEARCH_OPTION_ERROR (no heuristic, a window size or window
 *     limit out of range).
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
