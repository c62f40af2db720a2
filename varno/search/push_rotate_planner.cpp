#include "varno/search/push_rotate_planner.h"

#include "varno/core/types.h"

#include <algorithm>

namespace sVarno
{

typedef sPushRotatePlanner::Move Move;

sPushRotatePlanner::sPushRotatePlanner(const sNeighbourView &neighbors, const sRobotArrangement &initial,
                                       const sDeadline &deadline)
    : m_neighbors(neighbors), m_deadline(deadline), m_clock(0), m_timed_out(false)
{
    int N_Vertices = (int)neighbors.size();
    int N_Robots = initial.get_RobotCount();
    m_pos.assign(N_Robots + 1, -1);
    m_occ.assign(N_Vertices, 0);
    for (int robot_id = 1; robot_id <= N_Robots; ++robot_id)
    {
        m_pos[robot_id] = initial.get_RobotLocation(robot_id);
        m_occ[m_pos[robot_id]] = robot_id;
    }
    m_finished.assign(N_Vertices, 0);
    m_seen.assign(N_Vertices, 0);
    m_blocked.assign(N_Vertices, 0);
    m_parent.assign(N_Vertices, -1);
    m_dist.assign(N_Vertices, -1);
    m_measured.assign(N_Vertices, 0);
    m_zone.assign(N_Vertices, 0);
    m_zone_stamp = 0;
    m_measure_stamp = 0;
    m_seen_stamp = 0;
    m_block_stamp = 0;
}

void sPushRotatePlanner::move(int robot_id, int vertex_id)
{
    int from = m_pos[robot_id];
    m_moves.push_back(Move(robot_id, from, vertex_id));
    m_occ[from] = 0;
    m_occ[vertex_id] = robot_id;
    m_pos[robot_id] = vertex_id;
}

void sPushRotatePlanner::undo_To(size_t mark)
{
    while (m_moves.size() > mark)
    {
        Move last = m_moves.back();
        m_moves.pop_back();
        m_occ[last.m_dest_vrtx_id] = 0;
        m_occ[last.m_src_vrtx_id] = last.m_robot_id;
        m_pos[last.m_robot_id] = last.m_src_vrtx_id;
    }
}

void sPushRotatePlanner::block(std::initializer_list<int> vertices)
{
    ++m_block_stamp;
    for (int vertex_id : vertices)
    {
        if (vertex_id >= 0)
        {
            m_blocked[vertex_id] = m_block_stamp;
        }
    }
}

int sPushRotatePlanner::find_Empty(int vertex_id, bool avoid_finished, bool outside_zone)
{
    ++m_seen_stamp;
    m_queue.clear();
    m_queue.push_back(vertex_id);
    m_seen[vertex_id] = m_seen_stamp;
    for (size_t head = 0; head < m_queue.size() && !is_TimedOut(); ++head)
    {
        int u = m_queue[head];
        for (int x : m_neighbors[u])
        {
            if (m_seen[x] == m_seen_stamp || is_Blocked(x) || (avoid_finished && m_finished[x]))
            {
                continue;
            }
            m_seen[x] = m_seen_stamp;
            m_parent[x] = u;
            if (m_occ[x] == 0 && (!outside_zone || m_zone[x] != m_zone_stamp))
            {
                return x;
            }
            m_queue.push_back(x);
        }
    }
    return -1;
}

bool sPushRotatePlanner::push(int vertex_id, bool avoid_finished)
{
    if (m_occ[vertex_id] == 0)
    {
        return true;
    }
    int empty = find_Empty(vertex_id, avoid_finished, false);
    if (empty < 0)
    {
        return false;
    }
    // Every vertex between is occupied (the empty one is the nearest), so each robot on the
    // path moves once, the one next to the empty vertex first.
    for (int x = empty; x != vertex_id;)
    {
        int u = m_parent[x];
        move(m_occ[u], x);
        x = u;
    }
    return true;
}

bool sPushRotatePlanner::find_Path(int source, int target, int avoid, std::vector<int> &path, bool direct)
{
    path.clear();
    if (source == target)
    {
        return true;
    }
    ++m_seen_stamp;
    m_queue.clear();
    m_queue.push_back(source);
    m_seen[source] = m_seen_stamp;
    bool found = false;
    for (size_t head = 0; head < m_queue.size() && !found && !is_TimedOut(); ++head)
    {
        int u = m_queue[head];
        for (int x : m_neighbors[u])
        {
            if (m_seen[x] == m_seen_stamp || x == avoid || (!direct && u == source && x == target))
            {
                continue;
            }
            m_seen[x] = m_seen_stamp;
            m_parent[x] = u;
            if (x == target)
            {
                found = true;
                break;
            }
            m_queue.push_back(x);
        }
    }
    if (!found)
    {
        return false;
    }
    for (int x = target; x != source; x = m_parent[x])
    {
        path.push_back(x);
    }
    std::reverse(path.begin(), path.end());
    return true;
}

// The cycle is the edge and a shortest way back; turning it needs one empty vertex on it, made
// by pushing an unfinished robot off the cycle when there is none.
bool sPushRotatePlanner::rotate(int from, int to, std::vector<int> &requeue)
{
    // The cycle: from, to, then a shortest way back that avoids the edge itself.
    std::vector<int> path;
    if (!find_Path(to, from, -1, path, false))
    {
        return false;
    }
    // cycle[i] moves to cycle[i + 1].
    std::vector<int> cycle = {from, to};
    cycle.insert(cycle.end(), path.begin(), path.end() - 1);
    size_t length = cycle.size();
    int empty = -1;
    for (size_t i = 0; i < length && empty < 0; ++i)
    {
        if (m_occ[cycle[i]] == 0)
        {
            empty = (int)i;
        }
    }
    size_t mark = m_moves.size();
    for (size_t i = 0; i < length && empty < 0; ++i)
    {
        if (i == 0 || m_finished[cycle[i]])
        {
            continue;
        }
        ++m_block_stamp;
        for (int x : cycle)
        {
            if (x != cycle[i])
            {
                m_blocked[x] = m_block_stamp;
            }
        }
        if (push(cycle[i], true))
        {
            empty = (int)i;
        }
    }
    if (empty < 0)
    {
        undo_To(mark);
        return false;
    }
    for (int x : cycle)
    {
        if (m_finished[x] && m_occ[x] != 0)
        {
            m_finished[x] = 0;
            requeue.push_back(m_occ[x]);
        }
    }
    for (size_t step = 1; step < length; ++step)
    {
        size_t i = (empty + length - step) % length;
        int robot_id = m_occ[cycle[i]];
        if (robot_id != 0)
        {
            move(robot_id, cycle[(i + 1) % length]);
        }
    }
    return true;
}

// Kept apart from the scratch of the other searches, which run while the robot walks.
void sPushRotatePlanner::measure_From(int target, bool through_finished)
{
    ++m_measure_stamp;
    m_measure_queue.clear();
    m_measure_queue.push_back(target);
    m_measured[target] = m_measure_stamp;
    m_dist[target] = 0;
    for (size_t head = 0; head < m_measure_queue.size() && !is_TimedOut(); ++head)
    {
        int u = m_measure_queue[head];
        for (int x : m_neighbors[u])
        {
            if (m_measured[x] == m_measure_stamp || (!through_finished && m_finished[x]))
            {
                continue;
            }
            m_measured[x] = m_measure_stamp;
            m_dist[x] = m_dist[u] + 1;
            m_measure_queue.push_back(x);
        }
    }
}

// Along the distances over unfinished vertices when the robot can reach its goal that way, else
// through finished ones (which an exchange then restores).
int sPushRotatePlanner::walk_Robot(int robot_id, int goal, std::vector<int> &requeue)
{
    bool through_finished = false;
    measure_From(goal, false);
    if (!is_Measured(m_pos[robot_id]))
    {
        through_finished = true;
        measure_From(goal, true);
    }
    while (m_pos[robot_id] != goal)
    {
        if (is_TimedOut())
        {
            return sSEARCH_TIME_LIMIT;
        }
        int current = m_pos[robot_id];
        int next = -1;
        for (int x : m_neighbors[current])
        {
            if (is_Measured(x) && m_dist[x] == m_dist[current] - 1)
            {
                if (next < 0 || (m_occ[next] != 0 && m_occ[x] == 0))
                {
                    next = x;
                }
            }
        }
        if (next < 0)
        {
            return sSEARCH_NOT_FOUND;
        }
        if (m_occ[next] == 0)
        {
            move(robot_id, next);
            continue;
        }
        int other = m_occ[next];
        if (!m_finished[next])
        {
            block({current});
            if (push(next, true))
            {
                move(robot_id, next);
                continue;
            }
        }
        if (!swap(robot_id, other))
        {
            if (m_timed_out || !rotate(current, next, requeue))
            {
                return m_timed_out ? sSEARCH_TIME_LIMIT : sSEARCH_NOT_FOUND;
            }
            // The turn may have unfinished robots, which opens ways the distances missed.
            through_finished = false;
            measure_From(goal, false);
            if (!is_Measured(m_pos[robot_id]))
            {
                through_finished = true;
                measure_From(goal, true);
            }
            continue;
        }
        if (m_finished[next])
        {
            m_finished[next] = 0;
            requeue.push_back(other);
        }
        if (through_finished)
        {
            // The exchange moved nobody else, but the distances stay valid only while the
            // finished set does; measure again.
            measure_From(goal, true);
        }
    }
    return sRESULT_SUCCESS;
}

// Finished robots stand on their goals and never move, so the walks that follow see what they
// would have seen, only with robots nearer home (bench/README.md: why one step).
void sPushRotatePlanner::drift(const std::vector<int> &robots)
{
    for (int step = 0; step < DRIFT_STEPS; ++step)
    {
        ++m_seen_stamp;
        m_step_moves.clear();
        for (int robot_id : robots)
        {
            const std::vector<int> &d = (*m_goal_dist)[robot_id];
            int here = m_pos[robot_id];
            if (d[here] == 0)
            {
                continue;
            }
            for (int x : m_neighbors[here])
            {
                if (d[x] < d[here] && m_occ[x] == 0 && m_seen[x] != m_seen_stamp)
                {
                    m_seen[x] = m_seen_stamp;
                    m_step_moves.push_back(Move(robot_id, here, x));
                    break;
                }
            }
        }
        if (m_step_moves.empty())
        {
            return;
        }
        for (const Move &step_move : m_step_moves)
        {
            move(step_move.m_robot_id, step_move.m_dest_vrtx_id);
        }
    }
}

// Walks the robots of the queue to their goals in turn; 0 or the reason it stopped.
int plan_Queue(sPushRotatePlanner &planner, std::vector<int> &queue, const std::vector<int> &robots,
               const sRobotArrangement &goal)
{
    // Robots knocked off a finished goal are planned again; the bound keeps a shape on which
    // that repeats from looping.
    size_t budget = 4 * queue.size() + 16;
    for (size_t i = 0; i < queue.size(); ++i)
    {
        if (i >= budget)
        {
            return sSEARCH_NOT_FOUND;
        }
        if (planner.m_deadline.is_Passed())
        {
            return sSEARCH_TIME_LIMIT;
        }
        int robot_id = queue[i];
        int target = goal.get_RobotLocation(robot_id);
        int result = planner.walk_Robot(robot_id, target, queue);
        if (result < 0)
        {
            return result;
        }
        planner.m_finished[target] = 1;
        if (planner.m_goal_dist != nullptr)
        {
            planner.drift(robots);
        }
    }
    return sRESULT_SUCCESS;
}

} // namespace sVarno
