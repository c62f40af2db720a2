/*
 * Plans robots one after another over pairs of vertex and time, so that later robots keep clear of
 * what earlier ones have booked. search_Robot is the shared best-first search: it reads the
 * bookings through is_Reserved, and collect_Subsolution turns a found path into moves and new
 * bookings. The HCA* solver searches once per robot up to its goal and then blocks that vertex for
 * good through m_held_From. The WHCA* solver plans a fixed number of steps, commits up to half of
 * them and replans from there. The heuristic has to be given before setup_Instance, which prepares
 * it, and both come before solving.
 */
#include "varno/search/cooperative.h"
#include "varno/core/output.h"

#include "varno/core/statistics.h"
#include "varno/core/types.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace sVarno
{

const sMultirobotSolver_Cooperative::ProductionMove sMultirobotSolver_HCAstar::UNDEFINED_PRODUCTION_MOVE(
    nullptr, sMultirobotSolution::Move(0, 0, 0));
const sMultirobotSolver_Cooperative::ProductionMove sMultirobotSolver_WHCAstar::UNDEFINED_PRODUCTION_MOVE(
    nullptr, sMultirobotSolution::Move(0, 0, 0));

namespace
{

// The search looks two steps beyond the window.
const int MAX_WINDOW_SIZE = INT_MAX - 2;

} // namespace

/*----------------------------------------------------------------------------*/
// Records

sMultirobotSolver_Cooperative::ProductionMove::ProductionMove(ProductionMove *previous,
                                                              const sMultirobotSolution::Move &move)
    : m_previous(previous), m_move(move)
{
}

sMultirobotSolver_Cooperative::ReservationRecord::ReservationRecord(int vertex_id, int time)
    : m_vertex_id(vertex_id), m_time(time)
{
}

bool sMultirobotSolver_Cooperative::ReservationRecord::operator==(const ReservationRecord &reservation_record) const
{
    return m_time == reservation_record.m_time && m_vertex_id == reservation_record.m_vertex_id;
}

bool sMultirobotSolver_Cooperative::ReservationRecord::operator<(const ReservationRecord &reservation_record) const
{
    // Time is compared first because others rely on it: is_FreeFrom jumps to the first booking of
    // a time, search_Robot reads the latest time from the last entry, and to_Stream prints one
    // line per time.
    if (m_time != reservation_record.m_time)
    {
        return m_time < reservation_record.m_time;
    }
    return m_vertex_id < reservation_record.m_vertex_id;
}

// Vertex and time alone identify a state; cost and production are left out of the comparisons, so
// a record built from just these two can be used to look up a stored one.
sMultirobotSolver_Cooperative::StateRecord::StateRecord(int vertex_id, int time)
    : m_vertex_id(vertex_id), m_time(time), m_cost(0), m_production(nullptr)
{
}

bool sMultirobotSolver_Cooperative::StateRecord::operator==(const StateRecord &state_record) const
{
    return m_time == state_record.m_time && m_vertex_id == state_record.m_vertex_id;
}

bool sMultirobotSolver_Cooperative::StateRecord::operator<(const StateRecord &state_record) const
{
    if (m_time != state_record.m_time)
    {
        return m_time < state_record.m_time;
    }
    return m_vertex_id < state_record.m_vertex_id;
}

/*----------------------------------------------------------------------------*/
// sMultirobotSolver_Cooperative

sMultirobotSolver_Cooperative::sMultirobotSolver_Cooperative() : m_Heuristic(nullptr) {}

// The base setup comes first because m_Instance is read below. The heuristic gets the deadline
// before its own setup, since the deadline bounds that setup.
void sMultirobotSolver_Cooperative::setup_Instance(const sMultirobotInstance &instance)
{
    sMultirobotSolver::setup_Instance(instance);
    if (m_Heuristic != nullptr)
    {
        m_Heuristic->setup_Deadline(m_Deadline);
        m_Heuristic->setup_Instance(instance);
    }
    // INT_MAX means that no robot has settled on the vertex; search_Robot replaces it with an
    // arrival time.
    m_held_From.assign(m_Instance.m_environment.get_VertexCount(), INT_MAX);
}

void sMultirobotSolver_Cooperative::to_Screen(const std::set<ReservationRecord> &reservations,
                                              const std::string &indent) const
{
    to_Stream(sGet_Output(), reservations, indent);
}

void sMultirobotSolver_Cooperative::to_Stream(FILE *output, const std::set<ReservationRecord> &reservations,
                                              const std::string &indent) const
{
    fprintf(output, "%sReservation table [", indent.c_str());
    bool first = true;
    int previous_time = 0;
    for (const ReservationRecord &reservation : reservations)
    {
        // A new line starts whenever the time changes; the flag covers the first entry, whose time
        // may equal the initial 0.
        if (first || reservation.m_time != previous_time)
        {
            fprintf(output, "\n%s%s", indent.c_str(), sVARNO_INDENT.c_str());
        }
        fprintf(output, "(%d,%d) ", reservation.m_time, reservation.m_vertex_id);
        first = false;
        previous_time = reservation.m_time;
    }
    fprintf(output, "\n%s]\n", indent.c_str());
}

// A vertex is taken if a robot has settled there by that time or if that exact pair is booked.
// With an arrival at time 5, the vertex is free by the first test at 4 and taken at 5, 6 and
// later.
bool sMultirobotSolver_Cooperative::is_Reserved(int vertex_id, int time) const
{
    if (vertex_id >= 0 && vertex_id < (int)m_held_From.size() && m_held_From[vertex_id] <= time)
    {
        return true;
    }
    return m_reservation_Table.find(ReservationRecord(vertex_id, time)) != m_reservation_Table.end();
}

// Tells whether a robot may stay on the vertex from this time on. A settled robot rules it out
// whatever its arrival time, and so does a single later booking, because the newcomer would still
// be standing there.
bool sMultirobotSolver_Cooperative::is_FreeFrom(int vertex_id, int time) const
{
    if (vertex_id >= 0 && vertex_id < (int)m_held_From.size() && m_held_From[vertex_id] != INT_MAX)
    {
        return false;
    }
    // INT_MIN sorts before any vertex of the same time, so the scan starts with the first booking
    // at this time and runs through the later ones.
    for (Reservations_set::const_iterator reservation =
             m_reservation_Table.lower_bound(ReservationRecord(INT_MIN, time));
         reservation != m_reservation_Table.end(); ++reservation)
    {
        if (reservation->m_vertex_id == vertex_id)
        {
            return false;
        }
    }
    return true;
}

// A pair of vertex and time is opened once per search. A second path to it is dropped even if
// cheaper, so stored costs are never lowered.
bool sMultirobotSolver_Cooperative::is_Known(int vertex_id, int time) const
{
    StateRecord state(vertex_id, time);
    return m_open_States.find(state) != m_open_States.end() || m_closed_States.find(state) != m_closed_States.end();
}

// Adds the state one step later, reached by a move or, when vertex_id is the vertex of from, by a
// wait. The caller must have ruled out known states: a repeated insert would return the existing
// record and queue it twice.
void sMultirobotSolver_Cooperative::open_State(int robot_id, const StateRecord &from, int vertex_id, int cost)
{
    m_Production_moves.push_back(
        ProductionMove(from.m_production, sMultirobotSolution::Move(robot_id, from.m_vertex_id, vertex_id)));
    StateRecord state(vertex_id, from.m_time + 1);
    state.m_cost = cost;
    // The state points into m_Production_moves, so that container must not relocate its elements
    // while a search runs.
    state.m_production = &m_Production_moves.back();
    m_expansion_Queue.insert(Expansion_queue::value_type(cost, m_open_States.insert(state).first));
}

// A negative window_size searches until the robot can settle on its goal; otherwise the search
// ends at the first state taken from the queue whose time reaches window_size. Only success adds
// moves and bookings. On failure false is returned, and the caller looks at m_Result to recognise
// a passed deadline.
bool sMultirobotSolver_Cooperative::search_Robot(int robot_id, int start_vertex_id, int window_size,
                                                 sMultirobotSolution &solution)
{
    m_open_States.clear();
    m_closed_States.clear();
    m_expansion_Queue.clear();
    m_Production_moves.clear();

    int N_Vertices = (int)m_neighbor_IDs.size();
    int goal_vertex_id = m_Instance.m_goal_arrangement.get_RobotLocation(robot_id);
    if (m_Heuristic == nullptr || start_vertex_id < 0 || start_vertex_id >= N_Vertices)
    {
        return false;
    }
    bool windowed = window_size >= 0;
    // HCA*: after the latest reservation the free part of the graph no longer changes, so a
    // robot that can arrive at all arrives within the vertex count of steps after it.
    int horizon = windowed ? window_size
                           : (m_reservation_Table.empty() ? 0 : m_reservation_Table.rbegin()->m_time) + N_Vertices + 1;
    // Counts the start state, then one for each neighbour looked at and one for the wait of each
    // expanded state.
    int64_t search_steps = windowed ? 1 : 0;

    StateRecord start(start_vertex_id, 0);
    start.m_cost = m_Heuristic->calc_Heuristic(start_vertex_id, goal_vertex_id);
    m_expansion_Queue.insert(Expansion_queue::value_type(start.m_cost, m_open_States.insert(start).first));

    bool planned = false;
    while (!m_open_States.empty() && !planned)
    {
        if (check_Deadline())
        {
            break;
        }
        Expansion_queue::iterator first = m_expansion_Queue.begin();
        // This refers to the record inside m_open_States, so the record must stay there until the
        // expansion is over.
        const StateRecord &state = *first->second;
        int vertex_id = state.m_vertex_id;
        int time = state.m_time;

        // Reaching the end of the window is enough, wherever the robot stands; the cost order has
        // already favoured paths that stay near the goal.
        if (windowed && time >= window_size)
        {
            collect_Subsolution(state, solution, m_reservation_Table, false);
            planned = true;
            break;
        }
        if (!windowed)
        {
            sPrintf("Expanding state:%d,%d\n", time, vertex_id);
        }
        for (int neighbor_id : m_neighbor_IDs[vertex_id])
        {
            if (windowed)
            {
                ++search_steps;
            }
            // Arrival is at time + 1, but the vertex must also be free one step before and one
            // step after. This forbids swapping places and stepping into a vertex just as another
            // robot leaves it. A booking at time 3 therefore blocks arrivals at 2, 3 and 4.
            if (is_Reserved(neighbor_id, time) || is_Reserved(neighbor_id, time + 1)
                || is_Reserved(neighbor_id, time + 2) || time + 1 > horizon || is_Known(neighbor_id, time + 1))
            {
                continue;
            }
            // The key sums the estimates along the path: with estimates 3, 2 and 1 it grows 3, 5,
            // 6. Time spent on a vertex with estimate 0 adds nothing.
            int cost = state.m_cost + m_Heuristic->calc_Heuristic(neighbor_id, goal_vertex_id);
            // The goal ends the search only if nobody needs it from the arrival on. Otherwise it
            // is opened below like any other vertex, and the robot may pass through and come back
            // later.
            if (!windowed && neighbor_id == goal_vertex_id && is_FreeFrom(goal_vertex_id, time + 1))
            {
                m_Production_moves.push_back(
                    ProductionMove(state.m_production, sMultirobotSolution::Move(robot_id, vertex_id, neighbor_id)));
                StateRecord arrival(neighbor_id, time + 1);
                arrival.m_production = &m_Production_moves.back();
                int arrival_time = collect_Subsolution(arrival, solution, m_reservation_Table, true);
                // From here on is_Reserved reports the goal as taken at any later time, so robots
                // planned afterwards must go round it.
                m_held_From[goal_vertex_id] = arrival_time;
                planned = true;
                break;
            }
            open_State(robot_id, state, neighbor_id, cost);
        }
        if (planned)
        {
            break;
        }
        if (!is_Reserved(vertex_id, time) && !is_Reserved(vertex_id, time + 1) && !is_Reserved(vertex_id, time + 2)
            && time + 1 <= horizon && !is_Known(vertex_id, time + 1))
        {
            open_State(robot_id, state, vertex_id,
                       state.m_cost + m_Heuristic->calc_Heuristic(vertex_id, goal_vertex_id));
        }
        // The record is copied to the closed set before it is erased from the open one. The queue
        // entry goes last because it holds the iterator needed for that erase.
        m_closed_States.insert(state);
        if (windowed)
        {
            ++search_steps;
        }
        m_open_States.erase(first->second);
        m_expansion_Queue.erase(first);
    }
    if (windowed)
    {
        s_GlobalPhaseStatistics.increment_Counter(&sPhaseStatistics::Phase::m_search_Steps, search_steps);
    }
    return planned;
}

// Walks the productions back to the start and reverses them, so that a position in the path is
// also its time. Moving a to b, waiting, then moving b to c books a at 0, b at 1 and 2, and c at
// 3, adds moves at steps 0 and 2, and returns 3.
int sMultirobotSolver_Cooperative::collect_Subsolution(const StateRecord &state_record, sMultirobotSolution &solution,
                                                       std::set<ReservationRecord> &reservations, bool verbose)
{
    std::vector<const ProductionMove *> path;
    for (const ProductionMove *production = state_record.m_production; production != nullptr;
         production = production->m_previous)
    {
        path.push_back(production);
    }
    std::reverse(path.begin(), path.end());

    for (int step = 0; step < (int)path.size(); ++step)
    {
        const sMultirobotSolution::Move &move = path[step]->m_move;
        bool wait = move.m_src_vrtx_id == move.m_dest_vrtx_id;
        if (wait)
        {
            if (verbose)
            {
                sPrintf("Waiting...\n");
            }
        }
        else
        {
            solution.add_Move(step, move);
        }
        // Waits are booked too, although they add no move; without this another robot could be
        // sent through the waiting one.
        reservations.insert(ReservationRecord(move.m_src_vrtx_id, step));
        if (verbose)
        {
            sPrintf("%d-%d\n", move.m_src_vrtx_id, step);
        }
    }
    int N_Moves = (int)path.size();
    // An empty path has no last move, so the robot's own vertex is booked at time 0.
    int final_vertex_id = path.empty() ? state_record.m_vertex_id : path.back()->m_move.m_dest_vrtx_id;
    reservations.insert(ReservationRecord(final_vertex_id, N_Moves));
    if (verbose)
    {
        sPrintf("%d-%d\n", final_vertex_id, N_Moves);
        sPrintf("Reservation table size:%ld\n", (long)reservations.size());
    }
    return N_Moves;
}

/*----------------------------------------------------------------------------*/
// sMultirobotSolver_HCAstar

sMultirobotSolver_HCAstar::sMultirobotSolver_HCAstar() {}

void sMultirobotSolver_HCAstar::setup_Solver(sAstarHeuristic *heuristic) { m_Heuristic = heuristic; }

// Starting vertices are booked at time 0 before any planning, so robots planned early already see
// where the others begin.
void sMultirobotSolver_HCAstar::setup_Instance(const sMultirobotInstance &instance)
{
    sMultirobotSolver_Cooperative::setup_Instance(instance);
    const sRobotArrangement &initial = m_Instance.m_initial_arrangement;
    for (int robot_id = 1; robot_id <= initial.get_RobotCount(); ++robot_id)
    {
        m_reservation_Table.insert(ReservationRecord(initial.get_RobotLocation(robot_id), 0));
    }
}

bool sMultirobotSolver_HCAstar::solve_Robot(int robot_id, sMultirobotSolution &solution)
{
    // Testing reachability first spares a search that would run through the states up to the
    // horizon and find nothing.
    if (robot_id < 1 || robot_id > get_RobotCount() || !is_GoalReachable(robot_id, m_Instance.m_initial_arrangement))
    {
        return false;
    }
    return search_Robot(robot_id, m_Instance.m_initial_arrangement.get_RobotLocation(robot_id), -1, solution);
}

// Robots are planned once each, in order of number, and earlier plans are not revised. A failure
// with a reachable goal is therefore sSEARCH_NOT_FOUND: it does not prove that no plan exists.
bool sMultirobotSolver_HCAstar::solve_Instance(sMultirobotSolution &solution)
{
    m_Result = sRESULT_SUCCESS;
    if (m_Heuristic == nullptr)
    {
        return finish_Solve(sSEARCH_OPTION_ERROR);
    }
    if (m_Heuristic->get_Result() < 0)
    {
        return finish_Solve(m_Heuristic->get_Result());
    }
    if (!is_InstanceSound())
    {
        return finish_Solve(sSEARCH_INSTANCE_ERROR);
    }
    if (m_setup_Stopped)
    {
        return finish_Solve(sSEARCH_TIME_LIMIT);
    }
    for (int robot_id = 1; robot_id <= get_RobotCount(); ++robot_id)
    {
        if (m_Deadline.is_Passed())
        {
            return finish_Solve(sSEARCH_TIME_LIMIT);
        }
        if (!solve_Robot(robot_id, solution))
        {
            sPrintf("Robot %d not solved\n", robot_id);
            // The result already names the deadline, so it is kept and not replaced by one of the
            // two below.
            if (m_Result == sSEARCH_TIME_LIMIT)
            {
                return false;
            }
            return finish_Solve(is_GoalReachable(robot_id, m_Instance.m_initial_arrangement) ? sSEARCH_NOT_FOUND
                                                                                             : sSEARCH_NO_PLAN_EXISTS);
        }
    }
    return finish_Solve(sRESULT_SUCCESS);
}

/*----------------------------------------------------------------------------*/
// sMultirobotSolver_WHCAstar

sMultirobotSolver_WHCAstar::sMultirobotSolver_WHCAstar() : m_window_Size(0), m_window_Limit(0) {}

void sMultirobotSolver_WHCAstar::setup_Solver(sAstarHeuristic *heuristic, int window_size, int window_limit)
{
    m_Heuristic = heuristic;
    m_window_Size = window_size;
    m_window_Limit = window_limit;
}

void sMultirobotSolver_WHCAstar::setup_Instance(const sMultirobotInstance &instance)
{
    sMultirobotSolver_Cooperative::setup_Instance(instance);
}

// The start is the current arrangement, which plan_Windows moves forward after each window.
bool sMultirobotSolver_WHCAstar::solve_Robot(int robot_id, sMultirobotSolution &solution)
{
    if (robot_id < 1 || robot_id > get_RobotCount() || m_window_Size < 1 || m_window_Size > MAX_WINDOW_SIZE)
    {
        return false;
    }
    return search_Robot(robot_id, m_Instance.m_initial_arrangement.get_RobotLocation(robot_id), m_window_Size,
                        solution);
}

// Plans one window from the current arrangement, with times counted from 0 again, hence the
// cleared table. m_held_From plays no part, since windowed searches do not write it. If a robot
// fails, the moves gathered so far remain in solution, and the caller must discard them.
bool sMultirobotSolver_WHCAstar::solve_Window(sMultirobotSolution &solution)
{
    const sRobotArrangement &current = m_Instance.m_initial_arrangement;
    m_reservation_Table.clear();
    std::vector<std::pair<int, int>> order; // (estimate, robot)
    for (int robot_id = 1; robot_id <= current.get_RobotCount(); ++robot_id)
    {
        int vertex_id = current.get_RobotLocation(robot_id);
        m_reservation_Table.insert(ReservationRecord(vertex_id, 0));
        int estimate = m_Heuristic != nullptr
            ? m_Heuristic->calc_Heuristic(vertex_id, m_Instance.m_goal_arrangement.get_RobotLocation(robot_id))
            : 0;
        order.push_back(std::make_pair(estimate, robot_id));
    }
    // Robots with the smallest estimate choose first, and the stable sort keeps ties in order of
    // number: estimates 4, 1, 4 for robots 1, 2, 3 give the order 2, 1, 3.
    std::stable_sort(order.begin(), order.end(),
                     [](const std::pair<int, int> &a, const std::pair<int, int> &b) { return a.first < b.first; });
    for (const std::pair<int, int> &entry : order)
    {
        if (!solve_Robot(entry.second, solution))
        {
            return false;
        }
    }
    return true;
}

bool sMultirobotSolver_WHCAstar::solve_Instance(sMultirobotSolution &solution)
{
    m_Result = sRESULT_SUCCESS;
    s_GlobalPhaseStatistics.enter_Phase("WHCA*_solving");
    // The planning is a separate method so that its many returns all pass through leave_Phase.
    bool solved = plan_Windows(solution);
    s_GlobalPhaseStatistics.leave_Phase();
    return solved;
}

// Repeats planning and committing until the goal arrangement is reached, a window fails, the
// deadline passes or the window limit is used up. It overwrites the initial arrangement in
// m_Instance, so solving again from the original start needs a new setup_Instance.
bool sMultirobotSolver_WHCAstar::plan_Windows(sMultirobotSolution &solution)
{
    if (m_window_Limit < 1 || m_Heuristic == nullptr || m_window_Size < 1 || m_window_Size > MAX_WINDOW_SIZE)
    {
        return finish_Solve(sSEARCH_OPTION_ERROR);
    }
    if (m_Heuristic->get_Result() < 0)
    {
        return finish_Solve(m_Heuristic->get_Result());
    }
    if (int checked = check_Instance())
    {
        return finish_Solve(checked);
    }
    int committed = 0;
    for (int windows = 0;;)
    {
        // A window may fail sooner than the expansions ask the clock.
        if (m_Deadline.is_Passed())
        {
            return finish_Solve(sSEARCH_TIME_LIMIT);
        }
        sMultirobotSolution window;
        if (!solve_Window(window))
        {
            return m_Result == sSEARCH_TIME_LIMIT ? false : finish_Solve(sSEARCH_NOT_FOUND);
        }
        // Later steps are dropped and planned anew with fresh knowledge of the other robots. A
        // window of 8 commits 4 steps, or 3 if the plan has only 3.
        int commit = std::min(m_window_Size / 2, window.get_StepCount());
        sRobotArrangement reached;
        window.execute_Solution(m_Instance.m_initial_arrangement, reached, commit);
        m_Instance.m_initial_arrangement = reached;
        // With nothing committed, the last step asked for would be -1.
        if (commit > 0)
        {
            // The window counts its steps from 0, so they are shifted by those already committed:
            // after a first commit of 4, its step 0 becomes step 4.
            solution = sMultirobotSolution(solution,
                                           sMultirobotSolution(committed, window.extract_Subsolution(0, commit - 1)));
        }
        committed += commit;

        if (m_Instance.m_initial_arrangement.m_robot_Locs == m_Instance.m_goal_arrangement.m_robot_Locs)
        {
            return finish_Solve(sRESULT_SUCCESS);
        }
        // The goal is compared before the limit is counted, so a plan completed in the last
        // permitted window still succeeds.
        if (++windows >= m_window_Limit)
        {
            return finish_Solve(sSEARCH_NOT_FOUND);
        }
    }
}

} // namespace sVarno
