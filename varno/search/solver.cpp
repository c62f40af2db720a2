/*
 * Provides the common base of the solvers and two depth-first searches that move one robot per
 * step to an empty neighbour vertex. The base keeps the instance, derives neighbour lists and
 * connected components, and supplies the checks, limits and result code. One search deepens its
 * limit by one each round, the other raises a threshold to the smallest estimate it cut off. Both
 * work on one shared arrangement, take moves back on failure and add the plan's moves while the
 * recursion unwinds. Deadline and options come first, then the instance, then the solve; a solved
 * arrangement stays at the goal until the instance is set again.
 */
#include "varno/search/solver.h"
#include "varno/core/output.h"

#include "varno/search/astar.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <utility>

namespace sVarno
{

/*----------------------------------------------------------------------------*/
// sSearchProgress

sSearchProgress::sSearchProgress() : verbose_period(65536), Verbose_cnt(0), search_Step_cnt(0) {}

// True when a progress line is due. With the starting period of 65536, that many calls return
// false and the next one true; the period then becomes 117965, so lines grow rarer as a search
// runs on. Load and store are separate relaxed operations: calls from several threads may lose
// counts, which here only shifts the progress output.
bool sSearchProgress::count_Call(void)
{
    const std::memory_order order = std::memory_order_relaxed;
    search_Step_cnt.store(search_Step_cnt.load(order) + 1, order);
    uint64_t count = Verbose_cnt.load(order);
    uint64_t period = verbose_period.load(order);
    if (count >= period)
    {
        Verbose_cnt.store(0, order);
        verbose_period.store((uint64_t)(period * 1.8) + 1, order);
        return true;
    }
    Verbose_cnt.store(count + 1, order);
    return false;
}

namespace
{

void print_DepthProgress(int depth, int limit, uint64_t steps)
{
    sPrintf("Current depth/limit (steps): ");
    for (int i = 0; i < limit; ++i)
    {
        fputc('.', sGet_Output());
    }
    sPrintf(" %d/%d (%llu)\n", depth, limit, (unsigned long long)steps);
}

// The move both depth-first searches make in place: the goal counter follows the robot.
void conduct_InPlaceMove(sRobotArrangement &arrangement, const sRobotArrangement &goal, int &goal_count, int robot_id,
                         int src_vertex_id, int dest_vertex_id)
{
    int goal_vertex_id = goal.get_RobotLocation(robot_id);
    // Only entering or leaving the robot's goal changes the counter, so the same call with source
    // and destination exchanged takes a move back exactly.
    if (src_vertex_id == goal_vertex_id && dest_vertex_id != goal_vertex_id)
    {
        --goal_count;
    }
    else if (src_vertex_id != goal_vertex_id && dest_vertex_id == goal_vertex_id)
    {
        ++goal_count;
    }
    arrangement.move_Robot(robot_id, dest_vertex_id);
}

int count_GoalRobots(const sRobotArrangement &arrangement, const sRobotArrangement &goal)
{
    int count = 0;
    for (int robot_id = 1; robot_id <= arrangement.get_RobotCount(); ++robot_id)
    {
        if (arrangement.get_RobotLocation(robot_id) == goal.get_RobotLocation(robot_id))
        {
            ++count;
        }
    }
    return count;
}

// Checks that the two tables are inverse to each other. The first loop proves that the robots
// stand on N_Robots different vertices; the count of occupied vertices then rules out an entry
// that belongs to no robot, which the first loop cannot see.
bool is_ArrangementSound(const sRobotArrangement &arrangement, int N_Vertices, int N_Robots)
{
    if (arrangement.get_VertexCount() != N_Vertices || arrangement.get_RobotCount() != N_Robots)
    {
        return false;
    }
    for (int robot_id = 1; robot_id <= N_Robots; ++robot_id)
    {
        int vertex_id = arrangement.m_robot_Locs[robot_id];
        if (vertex_id < 0 || vertex_id >= N_Vertices || arrangement.m_vertex_Occups[vertex_id] != robot_id)
        {
            return false;
        }
    }
    int occupied = 0;
    for (int vertex_id = 0; vertex_id < N_Vertices; ++vertex_id)
    {
        if (arrangement.m_vertex_Occups[vertex_id] != 0)
        {
            ++occupied;
        }
    }
    return occupied == N_Robots;
}

} // namespace

/*----------------------------------------------------------------------------*/
// sMultirobotSolver

void sArcLists::build(const sUndirectedGraph &graph)
{
    // Packs all lists into one array: the neighbours of v are m_targets from m_begin[v] up to, not
    // including, m_begin[v + 1]. Degrees 2, 0 and 3 give m_begin 0, 2, 2, 5, so an isolated vertex
    // has an empty range. Twice the edge count is reserved because an edge is listed from both
    // ends.
    const int N_Vertices = graph.get_VertexCount();
    m_begin.assign(1, 0);
    m_begin.reserve((size_t)N_Vertices + 1);
    m_targets.clear();
    m_targets.reserve((size_t)graph.get_EdgeCount() * 2);
    for (int vertex_id = 0; vertex_id < N_Vertices; ++vertex_id)
    {
        for (const sArc *arc : graph.get_Vertex(vertex_id)->m_Neighbors)
        {
            m_targets.push_back(arc->m_target->m_id);
        }
        m_begin.push_back(m_targets.size());
    }
}

void sArcLists::clear(void)
{
    std::vector<size_t>().swap(m_begin);
    std::vector<int>().swap(m_targets);
}

/*----------------------------------------------------------------------------*/
// sMultirobotSolver

sMultirobotSolver::sMultirobotSolver()
    : m_setup_Stopped(false), m_state_Limit(0), m_Result(sRESULT_SUCCESS), m_deadline_Clock(0)
{
}

// Has to precede setup_Instance, which already polls the deadline and, in the IDA* solver, passes
// it on to the heuristic.
void sMultirobotSolver::setup_Deadline(const sDeadline &deadline) { m_Deadline = deadline; }

void sMultirobotSolver::setup_StateLimit(sStateLimit limit) { m_state_Limit = limit; }

int sMultirobotSolver::get_Result(void) const { return m_Result; }

// Settles ownership only: the IDA* search uses the pointer given to its setup_Solver, so the
// heuristic must be passed there too.
void sMultirobotSolver::own_Heuristic(sAstarHeuristic *heuristic) { m_owned_Heuristic.reset(heuristic); }

sMultirobotSolver::~sMultirobotSolver() {}

void sMultirobotSolver::setup_Solver(void) {}

void sMultirobotSolver::take_Instance(sMultirobotInstance &&instance)
{
    m_Instance = std::move(instance);
    setup_Instance(m_Instance);
}

void sMultirobotSolver::setup_Instance(const sMultirobotInstance &instance)
{
    // take_Instance hands in m_Instance itself.
    if (&instance != &m_Instance)
    {
        m_Instance = instance;
    }
    // The copy of a map of millions of vertices may outlast a short limit; the lists below
    // would take as long again, so a solve that could not start in time skips them.
    m_setup_Stopped = m_Deadline.is_Passed();
    // From here on m_setup_Stopped tells the other methods that both tables are empty:
    // is_InstanceSound skips them, is_GoalReachable(void) does not look anything up, and
    // check_Instance ends the solve with the time limit.
    if (m_setup_Stopped)
    {
        m_neighbor_IDs.clear();
        std::vector<int>().swap(m_component_IDs);
        return;
    }

    const sUndirectedGraph &graph = m_Instance.m_environment;
    int N_Vertices = graph.get_VertexCount();
    m_neighbor_IDs.build(graph);

    // Labels each vertex with the smallest vertex number of its component, since roots are tried
    // in ascending order; -1 means not reached yet. With edges 0-2 and 1-3 the labels are 0, 1, 0,
    // 1.
    m_component_IDs.assign(N_Vertices, -1);
    std::vector<int> queue;
    queue.reserve(N_Vertices);
    for (int root = 0; root < N_Vertices; ++root)
    {
        if (m_component_IDs[root] >= 0)
        {
            continue;
        }
        m_component_IDs[root] = root;
        queue.assign(1, root);
        for (size_t head = 0; head < queue.size(); ++head)
        {
            for (int neighbor_id : m_neighbor_IDs[queue[head]])
            {
                if (m_component_IDs[neighbor_id] < 0)
                {
                    m_component_IDs[neighbor_id] = root;
                    queue.push_back(neighbor_id);
                }
            }
        }
    }
}

// Lends the graph to the solver without copying it: the environment is moved, while the
// arrangements are copied and stay usable in the owner. Until this object is destroyed the owner's
// graph is in a moved-from state and must not be read. Owner and solver are held by reference, so
// both must outlive this object.
sLentInstance::sLentInstance(sMultirobotInstance &owner, sMultirobotSolver &solver) : m_owner(owner), m_solver(solver)
{
    sMultirobotInstance lent;
    lent.m_environment = std::move(owner.m_environment);
    lent.m_initial_arrangement = owner.m_initial_arrangement;
    lent.m_goal_arrangement = owner.m_goal_arrangement;
    solver.take_Instance(std::move(lent));
}

// Hands back whatever graph the solver holds at this moment, so the solver must not be given
// another instance in the meantime, and cannot be used for solving afterwards.
sLentInstance::~sLentInstance() { m_owner.m_environment = std::move(m_solver.m_Instance.m_environment); }

int sMultirobotSolver::get_RobotCount(void) const { return m_Instance.m_initial_arrangement.get_RobotCount(); }

bool sMultirobotSolver::is_InstanceSound(void) const
{
    int N_Vertices = m_Instance.m_environment.get_VertexCount();
    int N_Robots = get_RobotCount();
    if (N_Robots < 0)
    {
        return false;
    }
    if (m_setup_Stopped)
    {
        return is_ArrangementSound(m_Instance.m_initial_arrangement, N_Vertices, N_Robots)
            && is_ArrangementSound(m_Instance.m_goal_arrangement, N_Vertices, N_Robots);
    }
    if ((int)m_neighbor_IDs.size() != N_Vertices || (int)m_component_IDs.size() != N_Vertices)
    {
        return false;
    }
    for (int vertex_id = 0; vertex_id < N_Vertices; ++vertex_id)
    {
        if ((int)m_neighbor_IDs[vertex_id].size()
            != m_Instance.m_environment.get_Vertex(vertex_id)->calc_NeighborCount())
        {
            return false;
        }
    }
    return is_ArrangementSound(m_Instance.m_initial_arrangement, N_Vertices, N_Robots)
        && is_ArrangementSound(m_Instance.m_goal_arrangement, N_Vertices, N_Robots);
}

bool sMultirobotSolver::is_GoalReachable(int robot_id, const sRobotArrangement &arrangement) const
{
    int vertex_id = arrangement.get_RobotLocation(robot_id);
    int goal_vertex_id = m_Instance.m_goal_arrangement.get_RobotLocation(robot_id);
    int N_Vertices = (int)m_component_IDs.size();
    if (vertex_id < 0 || vertex_id >= N_Vertices || goal_vertex_id < 0 || goal_vertex_id >= N_Vertices)
    {
        return false;
    }
    // A necessary condition only: a path in the graph exists, but the other robots may still make
    // the goal unreachable. That is left to the search to find out.
    return m_component_IDs[vertex_id] == m_component_IDs[goal_vertex_id];
}

bool sMultirobotSolver::is_GoalReachable(void) const
{
    // Not known without the components; the solve ends at its deadline check anyway.
    if (m_setup_Stopped)
    {
        return true;
    }
    for (int robot_id = 1; robot_id <= get_RobotCount(); ++robot_id)
    {
        if (!is_GoalReachable(robot_id, m_Instance.m_initial_arrangement))
        {
            return false;
        }
    }
    return true;
}

// Soundness comes first, so a malformed instance is reported as such even when time has run out.
// The stop is tested before reachability because the components do not exist then. Success is 0,
// which the solvers use to treat any other value as the code to end with.
int sMultirobotSolver::check_Instance(void) const
{
    if (!is_InstanceSound())
    {
        return sSEARCH_INSTANCE_ERROR;
    }
    if (m_setup_Stopped)
    {
        return sSEARCH_TIME_LIMIT;
    }
    return is_GoalReachable() ? sRESULT_SUCCESS : sSEARCH_NO_PLAN_EXISTS;
}

bool sMultirobotSolver::check_Deadline(void)
{
    if (m_Deadline.is_Passed_Every(m_deadline_Clock))
    {
        m_Result = sSEARCH_TIME_LIMIT;
        return true;
    }
    return false;
}

// True means stop, with the reason already in m_Result, so callers only have to unwind. A limit of
// 3 lets three visits pass and stops the fourth; a limit of 0 means no limit, and the visits are
// then not counted.
bool sMultirobotSolver::count_Visit(uint64_t &visited_states)
{
    if (m_state_Limit != 0 && ++visited_states > m_state_Limit)
    {
        m_Result = sSEARCH_STATE_LIMIT;
        return true;
    }
    return check_Deadline();
}

bool sMultirobotSolver::finish_Solve(int code)
{
    m_Result = code;
    return code == sRESULT_SUCCESS;
}

// Number of ways to place the robots on distinct vertices, capped at INT_MAX: 5 vertices and 2
// robots give 5 * 4 = 20. The cap is tested after each factor, so count is below INT_MAX before
// every multiplication and the product fits in a long long. More robots than vertices bring in a
// factor 0 and the result is 0.
int sMultirobotSolver::calc_ArrangementCount(void) const
{
    long long count = 1;
    int N_Vertices = m_Instance.m_environment.get_VertexCount();
    for (int i = 0; i < get_RobotCount(); ++i)
    {
        count *= std::max(N_Vertices - i, 0);
        if (count >= INT_MAX)
        {
            return INT_MAX;
        }
    }
    return (int)count;
}

/*----------------------------------------------------------------------------*/
// sMultirobotSolver_ID

sMultirobotSolver_ID::sMultirobotSolver_ID()
    : m_depth_Limit(0), m_goal_Count(0), m_cut_Off(false), m_stopped(false), m_visited_States(0)
{
}

// A negative limit means none; with 0 the solve returns sSEARCH_NOT_FOUND before its first round.
void sMultirobotSolver_ID::setup_Solver(int depth_limit) { m_depth_Limit = depth_limit; }

void sMultirobotSolver_ID::setup_Instance(const sMultirobotInstance &instance)
{
    sMultirobotSolver::setup_Instance(instance);
    m_current_Arrangement = m_Instance.m_initial_arrangement;
    m_goal_Count = count_GoalRobots(m_current_Arrangement, m_Instance.m_goal_arrangement);
}

void sMultirobotSolver_ID::conduct_Move(int robot_id, int src_vertex_id, int dest_vertex_id)
{
    conduct_InPlaceMove(m_current_Arrangement, m_Instance.m_goal_arrangement, m_goal_Count, robot_id, src_vertex_id,
                        dest_vertex_id);
}

bool sMultirobotSolver_ID::solve_Instance(sMultirobotSolution &solution)
{
    m_stopped = false;
    m_visited_States = 0;
    if (int checked = check_Instance())
    {
        return finish_Solve(checked);
    }
    // A shortest plan visits each arrangement at most once.
    int longest_limit = std::max(1, calc_ArrangementCount() - 1);
    // With 20 arrangements a shortest plan has at most 19 moves, so failing at limit 19 proves
    // that there is no plan. Since calc_ArrangementCount is capped, longest_limit is at most
    // INT_MAX - 1 and the counter passes it without overflowing.
    for (int limit = 1;; ++limit)
    {
        if (m_depth_Limit >= 0 && m_depth_Limit < limit)
        {
            return finish_Solve(sSEARCH_NOT_FOUND);
        }
        if (limit > longest_limit)
        {
            return finish_Solve(sSEARCH_NO_PLAN_EXISTS);
        }
        m_cut_Off = false;
        if (search_Goal(0, limit, solution))
        {
            return finish_Solve(sRESULT_SUCCESS);
        }
        // count_Visit has already stored the reason in m_Result; finish_Solve would overwrite it.
        if (m_stopped)
        {
            return false;
        }
        // The whole tree lay above the limit (no robot could move at all): a deeper limit
        // sees nothing new.
        if (!m_cut_Off)
        {
            return finish_Solve(sSEARCH_NO_PLAN_EXISTS);
        }
    }
}

// Tries every single move from the current arrangement, at most limit moves deep. On true,
// solution holds the moves from depth on and the arrangement stands at the goal; on false, the
// arrangement is as it was on entry. Repeated arrangements are not recognized, so they are
// searched and counted again.
bool sMultirobotSolver_ID::search_Goal(int depth, int limit, sMultirobotSolution &solution)
{
    static sSearchProgress progress;
    if (progress.count_Call())
    {
        print_DepthProgress(depth, limit, progress.search_Step_cnt);
    }
    if (count_Visit(m_visited_States))
    {
        m_stopped = true;
        return false;
    }

    int N_Robots = get_RobotCount();
    // Tested before the depth, so a plan of exactly limit moves is still found.
    if (m_goal_Count == N_Robots)
    {
        return true;
    }
    if (N_Robots <= 0)
    {
        return false;
    }
    if (depth >= limit)
    {
        m_cut_Off = true;
        return false;
    }
    for (int robot_id = 1; robot_id <= N_Robots; ++robot_id)
    {
        int vertex_id = m_current_Arrangement.get_RobotLocation(robot_id);
        if (vertex_id < 0 || vertex_id >= (int)m_neighbor_IDs.size())
        {
            continue;
        }
        for (int neighbor_id : m_neighbor_IDs[vertex_id])
        {
            if (m_current_Arrangement.get_VertexOccupancy(neighbor_id) != 0)
            {
                continue;
            }
            conduct_Move(robot_id, vertex_id, neighbor_id);
            if (search_Goal(depth + 1, limit, solution))
            {
                solution.add_Move(depth, sMultirobotSolution::Move(robot_id, vertex_id, neighbor_id));
                return true;
            }
            // Taken back before m_stopped is looked at, so that a stopped search also unwinds to
            // the initial arrangement.
            conduct_Move(robot_id, neighbor_id, vertex_id);
            if (m_stopped)
            {
                return false;
            }
        }
    }
    return false;
}

/*----------------------------------------------------------------------------*/
// sMultirobotSolver_IDAstar

sMultirobotSolver_IDAstar::sMultirobotSolver_IDAstar()
    : m_Heuristic(nullptr), m_threshold_Limit(0), m_goal_Count(0), m_depth_Bound(INT_MAX), m_stopped(false),
      m_visited_States(0)
{
}

// Must be called before setup_Instance, which prepares the heuristic for the instance. The pointer
// is only stored here and has to stay valid through the solve. A negative threshold limit means
// none.
void sMultirobotSolver_IDAstar::setup_Solver(int threshold_limit, sAstarHeuristic *heuristic)
{
    m_threshold_Limit = threshold_limit;
    m_Heuristic = heuristic;
}

void sMultirobotSolver_IDAstar::setup_Instance(const sMultirobotInstance &instance)
{
    sMultirobotSolver::setup_Instance(instance);
    if (m_Heuristic != nullptr)
    {
        m_Heuristic->setup_Deadline(m_Deadline);
        m_Heuristic->setup_Instance(instance);
    }
    m_current_Arrangement = m_Instance.m_initial_arrangement;
    m_goal_Count = count_GoalRobots(m_current_Arrangement, m_Instance.m_goal_arrangement);
    // No shortest plan is longer than this, so cutting there loses nothing. It also makes an
    // unsolvable instance end: a branch cut by depth reports no next threshold, so in the end
    // nothing is left to raise it to.
    m_depth_Bound = std::max(1, calc_ArrangementCount() - 1);
}

void sMultirobotSolver_IDAstar::conduct_Move(int robot_id, int src_vertex_id, int dest_vertex_id)
{
    conduct_InPlaceMove(m_current_Arrangement, m_Instance.m_goal_arrangement, m_goal_Count, robot_id, src_vertex_id,
                        dest_vertex_id);
}

bool sMultirobotSolver_IDAstar::solve_Instance(sMultirobotSolution &solution)
{
    m_stopped = false;
    m_visited_States = 0;
    if (m_Heuristic == nullptr)
    {
        return finish_Solve(sSEARCH_OPTION_ERROR);
    }
    if (int checked = check_Instance())
    {
        return finish_Solve(checked);
    }
    // The start itself is never estimated: the first round cuts off successors with an estimate
    // above 0 and thereby yields the first useful threshold.
    int threshold = 0;
    while (true)
    {
        if (m_threshold_Limit >= 0 && threshold > m_threshold_Limit)
        {
            return finish_Solve(sSEARCH_NOT_FOUND);
        }
        int next_threshold = INT_MAX;
        if (search_Goal(0, threshold, next_threshold, solution))
        {
            return finish_Solve(sRESULT_SUCCESS);
        }
        if (m_stopped)
        {
            return false;
        }
        // Nothing was cut off by the threshold: no deeper iteration can see more.
        if (next_threshold == INT_MAX)
        {
            return finish_Solve(sSEARCH_NO_PLAN_EXISTS);
        }
        threshold = next_threshold;
    }
}

// On false without a stop, next_threshold is the smallest estimate above threshold met in this
// subtree, or INT_MAX if the threshold cut off nothing. Each value is greater than threshold, so
// the rounds in solve_Instance strictly advance. As in the other search, false leaves the
// arrangement as it was on entry.
bool sMultirobotSolver_IDAstar::search_Goal(int depth, int threshold, int &next_threshold,
                                            sMultirobotSolution &solution)
{
    static sSearchProgress progress;
    if (progress.count_Call())
    {
        print_DepthProgress(depth, threshold, progress.search_Step_cnt);
    }
    if (count_Visit(m_visited_States))
    {
        m_stopped = true;
        return false;
    }

    int N_Robots = get_RobotCount();
    if (m_goal_Count == N_Robots)
    {
        return true;
    }
    next_threshold = INT_MAX;
    if (N_Robots <= 0 || m_Heuristic == nullptr || depth >= m_depth_Bound)
    {
        return false;
    }
    for (int robot_id = 1; robot_id <= N_Robots; ++robot_id)
    {
        // Every successor's estimate adds over all robots: with thousands of robots one call
        // weighs millions of additions, too many to ask the clock only between calls.
        if (check_Deadline())
        {
            // A plain false would look like an exhausted branch and let the callers search on; the
            // flag makes every level above return. No move of this call is pending here, so
            // nothing has to be taken back.
            m_stopped = true;
            return false;
        }
        int vertex_id = m_current_Arrangement.get_RobotLocation(robot_id);
        if (vertex_id < 0 || vertex_id >= (int)m_neighbor_IDs.size())
        {
            continue;
        }
        for (int neighbor_id : m_neighbor_IDs[vertex_id])
        {
            if (m_current_Arrangement.get_VertexOccupancy(neighbor_id) != 0)
            {
                continue;
            }
            conduct_Move(robot_id, vertex_id, neighbor_id);
            // The move must already be made, as the heuristic reads the arrangement. depth counts
            // the moves before this one, so the sum is one less than moves made plus estimate. The
            // offset is the same for all successors and does not change their order: if the
            // heuristic gives 0 at the goal, the last move of a 5-move plan is rated 4.
            int estimate = m_Heuristic->calc_Heuristic(m_current_Arrangement, m_Instance.m_goal_arrangement) + depth;
            if (estimate > threshold)
            {
                next_threshold = std::min(next_threshold, estimate);
            }
            else
            {
                // Needs its own variable because the callee resets its parameter to INT_MAX. If an
                // earlier neighbour was cut off at 7 and this child reports 9, the minimum below
                // keeps 7; passing next_threshold itself would lose it.
                int child_next_threshold = INT_MAX;
                if (search_Goal(depth + 1, threshold, child_next_threshold, solution))
                {
                    solution.add_Move(depth, sMultirobotSolution::Move(robot_id, vertex_id, neighbor_id));
                    return true;
                }
                next_threshold = std::min(next_threshold, child_next_threshold);
            }
            conduct_Move(robot_id, neighbor_id, vertex_id);
            if (m_stopped)
            {
                return false;
            }
        }
    }
    return false;
}

} // namespace sVarno
