/*
 * Searches for a sequence of single-robot moves that leads from the initial arrangement to the
 * goal, guided by an exchangeable heuristic. The heuristic and the deadline must be set before
 * setup_Instance, which passes both the deadline and the instance on to the heuristic.
 * solve_Instance then repeatedly expands the front entry of a queue whose entries refer to states
 * in the open set; expanded states move to the closed set. Each generated state points to a chain
 * of production records, from which collect_Solution rebuilds the moves. is_Bounded can end the
 * search at a state limit or the deadline.
 */
#include "varno/search/astar.h"
#include "varno/core/distances.h"
#include "varno/core/output.h"

#include <algorithm>

namespace sVarno
{

namespace
{

// Entries copied between two readings of the clock: an expansion of many robots on a large
// graph copies its arrangement thousands of times, one of few robots on a small graph only a
// few words.
const size_t CLOCK_WORK = (size_t)1 << 16;

// Marks the absence of a move.
const sMultirobotSolver_Astar::ProductionMove UNDEFINED_PRODUCTION_MODE(nullptr, sMultirobotSolution::Move(0, 0, 0));

} // namespace

/*----------------------------------------------------------------------------*/
// Heuristics

sAstarHeuristic::~sAstarHeuristic() {}

void sAstarHeuristic_Trivial::setup_Instance(const sMultirobotInstance &) {}

// Zero for each pair gives all states the cost 0, so the search runs without guidance.
int sAstarHeuristic_Trivial::calc_Heuristic(int, int) const { return 0; }

int sAstarHeuristic_Trivial::calc_Heuristic(const sRobotArrangement &, const sRobotArrangement &) const { return 0; }

void sAstarHeuristic_Placement::setup_Instance(const sMultirobotInstance &) {}

int sAstarHeuristic_Placement::calc_Heuristic(int vertex_id, int goal_vertex_id) const
{
    return vertex_id != goal_vertex_id ? 1 : 0;
}

// Counts the robots that are off their goals. A move relocates one robot, so at least this many
// moves remain. Robot numbers start at 1.
int sAstarHeuristic_Placement::calc_Heuristic(const sRobotArrangement &arrangement,
                                              const sRobotArrangement &goal_arrangement) const
{
    int misplaced = 0;
    for (int robot_id = 1; robot_id <= arrangement.get_RobotCount(); ++robot_id)
    {
        if (arrangement.get_RobotLocation(robot_id) != goal_arrangement.get_RobotLocation(robot_id))
        {
            ++misplaced;
        }
    }
    return misplaced;
}

void sAstarHeuristic_Distance::setup_Instance(const sMultirobotInstance &instance)
{
    // This heuristic is the all-pairs table; one that would not fit is refused, not attempted.
    double N_Vertices = instance.m_environment.get_VertexCount();
    // The product is formed in double because it can exceed an int: 50000 vertices already give
    // 2.5 billion entries.
    if (N_Vertices * N_Vertices * sizeof(int) > (double)sDISTANCE_DEFAULT_BYTES)
    {
        m_distance_Matrix.clear();
        // solve_Instance checks this result before searching and returns it as its own, so a
        // refused table is never searched with.
        m_Result = sGRAPH_DISTANCE_SIZE_LIMIT;
        return;
    }
    m_Result = sRESULT_SUCCESS;
    // The rows of calc_AllPairsShortestPaths, one at a time: on a large graph they take
    // seconds, and a deadline passed before the last ends the setup.
    const sUndirectedGraph &graph = instance.m_environment;
    m_distance_Matrix.clear();
    m_distance_Matrix.reserve(graph.get_VertexCount());
    for (int vertex = 0; vertex < graph.get_VertexCount(); ++vertex)
    {
        if (m_Deadline.is_Passed())
        {
            // Swapping with an empty vector also releases the reserved outer storage, which
            // clear() would keep, and leaves no partial table behind.
            std::vector<std::vector<int>>().swap(m_distance_Matrix);
            m_Result = sSEARCH_TIME_LIMIT;
            return;
        }
        // The row is created first and filled in place, so a finished row is not copied.
        m_distance_Matrix.emplace_back();
        graph.calc_SingleSourceShortestPaths(vertex, m_distance_Matrix.back());
    }
}

// Gives -1 for a vertex outside the table, which includes every vertex while the table is empty
// after a refused or interrupted setup.
int sAstarHeuristic_Distance::calc_Heuristic(int vertex_id, int goal_vertex_id) const
{
    if (vertex_id < 0 || vertex_id >= (int)m_distance_Matrix.size())
    {
        return -1;
    }
    const std::vector<int> &row = m_distance_Matrix[vertex_id];
    if (goal_vertex_id < 0 || goal_vertex_id >= (int)row.size())
    {
        return -1;
    }
    return row[goal_vertex_id];
}

// Adds up the distances of the robots, each taken alone as if the others were not in its way:
// robots 3 and 4 edges from their goals give 7.
int sAstarHeuristic_Distance::calc_Heuristic(const sRobotArrangement &arrangement,
                                             const sRobotArrangement &goal_arrangement) const
{
    int distance = 0;
    for (int robot_id = 1; robot_id <= arrangement.get_RobotCount(); ++robot_id)
    {
        distance += calc_Heuristic(arrangement.get_RobotLocation(robot_id),
                                   goal_arrangement.get_RobotLocation(robot_id));
    }
    return distance;
}

void sAstarHeuristic_Distance::to_String_matrix(const std::string &indent) const
{
    to_Stream_matrix(sGet_Output(), indent);
}

void sAstarHeuristic_Distance::to_Stream_matrix(FILE *output, const std::string &indent) const
{
    fprintf(output, "%sDistance matrix:\n", indent.c_str());
    fprintf(output, "%s\t", indent.c_str());
    // The column headings follow the length of the first row; an empty table prints its titles
    // without any rows.
    int N_Columns = m_distance_Matrix.empty() ? 0 : (int)m_distance_Matrix[0].size();
    for (int column = 0; column < N_Columns; ++column)
    {
        fprintf(output, "%d\t", column);
    }
    for (int row = 0; row < (int)m_distance_Matrix.size(); ++row)
    {
        fprintf(output, "\n%s%d:\t", indent.c_str(), row);
        for (int distance : m_distance_Matrix[row])
        {
            fprintf(output, "%d\t", distance);
        }
    }
    fprintf(output, "\n");
}

/*----------------------------------------------------------------------------*/
// sMultirobotSolver_Astar records

sMultirobotSolver_Astar::ProductionMove::ProductionMove(ProductionMove *previous, const sMultirobotSolution::Move &move)
    : m_previous(previous), m_move(move)
{
}

sMultirobotSolver_Astar::StateRecord::StateRecord(int cost, ProductionMove *production,
                                                  const sRobotArrangement &arrangement)
    : m_cost(cost), m_production(production), m_arrangement(arrangement)
{
}

// Lets a bare arrangement serve as a lookup key in the state sets. The cost and production set
// here do not matter for that, as the comparisons ignore them.
sMultirobotSolver_Astar::StateRecord::StateRecord(const sRobotArrangement &arrangement)
    : m_cost(0), m_production(nullptr), m_arrangement(arrangement)
{
}

// Cost and production are left out on purpose of identity: two move sequences that end in the same
// arrangement describe the same state.
bool sMultirobotSolver_Astar::StateRecord::operator==(const StateRecord &state_record) const
{
    return m_arrangement == state_record.m_arrangement;
}

// Has to agree with operator== in looking at the arrangement alone, or the same arrangement could
// be stored twice.
bool sMultirobotSolver_Astar::StateRecord::operator<(const StateRecord &state_record) const
{
    return m_arrangement < state_record.m_arrangement;
}

/*----------------------------------------------------------------------------*/
// sMultirobotSolver_Astar

sMultirobotSolver_Astar::sMultirobotSolver_Astar() : m_Heuristic(nullptr), m_work(0), m_bounded(false) {}

// Only the pointer is kept, so the heuristic has to stay alive until the solver has finished with
// it.
void sMultirobotSolver_Astar::setup_Solver(sAstarHeuristic *heuristic) { m_Heuristic = heuristic; }

void sMultirobotSolver_Astar::setup_Instance(const sMultirobotInstance &instance)
{
    sMultirobotSolver::setup_Instance(instance);
    if (m_Heuristic != nullptr)
    {
        // The deadline goes first, since the distance heuristic tests it while building its table.
        m_Heuristic->setup_Deadline(m_Deadline);
        m_Heuristic->setup_Instance(instance);
    }
}

// Copies the whole arrangement and then moves one robot in the copy. The source must stay
// unchanged: during an expansion it belongs to a state in the open set.
void sMultirobotSolver_Astar::conduct_Move(int robot_id, int, int dest_vertex_id,
                                           const sRobotArrangement &from_arrangement, sRobotArrangement &to_arrangement)
{
    to_arrangement = from_arrangement;
    to_arrangement.move_Robot(robot_id, dest_vertex_id);
}

bool sMultirobotSolver_Astar::solve_Instance(sMultirobotSolution &solution)
{
    // Being static, the progress object is shared by all solvers and carries on from one solve to
    // the next.
    static sSearchProgress progress;

    if (m_Heuristic == nullptr)
    {
        return finish_Solve(sSEARCH_OPTION_ERROR);
    }
    // A setup that failed or ran out of time is reported here with the heuristic's own code.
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
    const sRobotArrangement &initial = m_Instance.m_initial_arrangement;
    // Generated arrangements are tested against the goal; the initial one is tested here, so
    // that robots already on their goals (or no robots at all) get the empty plan.
    if (initial.m_robot_Locs == m_Instance.m_goal_arrangement.m_robot_Locs)
    {
        return finish_Solve(sRESULT_SUCCESS);
    }
    m_bounded = false;
    m_work = 0;
    int initial_cost = m_Heuristic->calc_Heuristic(initial, m_Instance.m_goal_arrangement);
    // The queue entry holds an iterator into the open set, so the state and its entry have to be
    // added and removed together.
    States_set::const_iterator initial_state = m_open_States.insert(StateRecord(initial_cost, nullptr, initial)).first;
    m_expansion_Queue.insert(Expansion_queue::value_type(initial_cost, initial_state));

    while (!m_open_States.empty())
    {
        if (progress.count_Call())
        {
            sPrintf("Open/close/exp size (steps): %lu/%lu/%lu (%llu)\n", (unsigned long)m_open_States.size(),
                    (unsigned long)m_closed_States.size(), (unsigned long)m_expansion_Queue.size(),
                    (unsigned long long)progress.search_Step_cnt);
        }
        // Passing the full CLOCK_WORK forces a clock reading at each expansion. is_Bounded has
        // already stored the reason in m_Result, so the loop returns without finish_Solve.
        if (is_Bounded(CLOCK_WORK))
        {
            return false;
        }
        // Keys may drop below the current one (a distance of -1), so the entry taken is kept
        // rather than looked up again after the expansion.
        Expansion_queue::iterator first = m_expansion_Queue.begin();
        if (expand_Arrangement(*first->second, solution))
        {
            return finish_Solve(sRESULT_SUCCESS);
        }
        // expand_Arrangement returns false both for a finished expansion and for one cut short;
        // m_bounded tells them apart.
        if (m_bounded)
        {
            return false;
        }
        // The state goes first because its iterator is read from the queue entry; erasing the
        // entry first would leave nothing valid to read. The closed set already holds its own copy
        // from the expansion.
        m_open_States.erase(first->second);
        m_expansion_Queue.erase(first);
    }
    // The queue ran dry without reaching the goal, so no sequence of these moves leads there.
    return finish_Solve(sSEARCH_NO_PLAN_EXISTS);
}

bool sMultirobotSolver_Astar::expand_Arrangement(const StateRecord &state_record, sMultirobotSolution &solution)
{
    const sRobotArrangement &arrangement = state_record.m_arrangement;
    const sRobotArrangement &goal = m_Instance.m_goal_arrangement;

    for (int robot_id = 1; robot_id <= arrangement.get_RobotCount(); ++robot_id)
    {
        int vertex_id = arrangement.get_RobotLocation(robot_id);
        if (vertex_id < 0 || vertex_id >= (int)m_neighbor_IDs.size())
        {
            continue;
        }
        for (int neighbor_id : m_neighbor_IDs[vertex_id])
        {
            // Occupancy 0 means a free vertex. A robot can only enter a vertex that is empty
            // before the move, so each step moves one robot and swaps cannot occur.
            if (arrangement.get_VertexOccupancy(neighbor_id) != 0)
            {
                continue;
            }
            conduct_Move(robot_id, vertex_id, neighbor_id, arrangement, m_generated_Arrangement);
            sMultirobotSolution::Move move(robot_id, vertex_id, neighbor_id);

            // The goal is recognized when it is generated, before it would enter the open set. Its
            // last move has no production record and is added after the collected path: with three
            // earlier moves at steps 0 to 2, it gets step 3.
            if (m_generated_Arrangement.m_robot_Locs == goal.m_robot_Locs)
            {
                int step = collect_Solution(state_record, solution);
                solution.add_Move(step, move);
                return true;
            }
            // The first record of an arrangement stands; another route to it is dropped without
            // comparing costs.
            if (m_open_States.find(m_generated_Arrangement) != m_open_States.end()
                || m_closed_States.find(m_generated_Arrangement) != m_closed_States.end())
            {
                continue;
            }
            // One expansion may add thousands of states: the bounds are asked before each.
            if (is_Bounded(m_generated_Arrangement.m_robot_Locs.size()
                           + m_generated_Arrangement.m_vertex_Occups.size()))
            {
                return false;
            }
            // States and later productions keep pointers to this element, so the container must
            // not relocate its elements as it grows.
            m_Production_moves.push_back(ProductionMove(state_record.m_production, move));
            int estimate = m_Heuristic != nullptr ? m_Heuristic->calc_Heuristic(m_generated_Arrangement, goal) : 0;
            int cost = state_record.m_cost + estimate;
            States_set::const_iterator state =
                m_open_States.insert(StateRecord(cost, &m_Production_moves.back(), m_generated_Arrangement)).first;
            m_expansion_Queue.insert(Expansion_queue::value_type(cost, state));
        }
    }
    // A copy is stored while the original is still in the open set, so the arrangement is known to
    // one of the sets throughout.
    m_closed_States.insert(state_record);
    return false;
}

// A state limit of 0 means none. The limit is tested on each call, the clock only once enough
// copying has built up; m_bounded then stays true until the next solve resets it.
bool sMultirobotSolver_Astar::is_Bounded(size_t work)
{
    if (m_state_Limit != 0 && m_open_States.size() + m_closed_States.size() >= m_state_Limit)
    {
        m_Result = sSEARCH_STATE_LIMIT;
        m_bounded = true;
    }
    m_work += work;
    // With arrangements of 1010 entries in total, the 65th call brings the work to 65650, past
    // 65536, and reads the clock.
    if (!m_bounded && m_work >= CLOCK_WORK)
    {
        m_work = 0;
        if (m_Deadline.is_Passed())
        {
            m_Result = sSEARCH_TIME_LIMIT;
            m_bounded = true;
        }
    }
    return m_bounded;
}

int sMultirobotSolver_Astar::collect_Solution(const StateRecord &state_record, sMultirobotSolution &solution)
{
    std::vector<const ProductionMove *> path;
    for (const ProductionMove *production = state_record.m_production; production != nullptr;
         production = production->m_previous)
    {
        path.push_back(production);
    }
    // The chain runs from the newest move back to the first, so it is reversed to number the steps
    // from 0.
    std::reverse(path.begin(), path.end());
    for (int step = 0; step < (int)path.size(); ++step)
    {
        solution.add_Move(step, path[step]->m_move);
    }
    // The number of moves is also the next free step, which the caller uses for the final move.
    return (int)path.size();
}

} // namespace sVarno
