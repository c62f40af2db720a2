/*
 * Exchanges two adjacent robots while putting everybody else back. swap relies on exchange_Near,
 * which brings the pair to a junction, frees two side vertices with clear_Two or prepare_Exchange,
 * exchanges there and replays the approach in reverse. Each step goes through move, so m_moves is
 * both plan and undo log: helpers may fail halfway, and the caller that took the mark rolls back
 * with undo_To.
 */
#include "varno/search/push_rotate_planner.h"

#include <algorithm>

namespace sVarno
{

typedef sPushRotatePlanner::Move Move;

// The leader follows a path that avoids the follower, and the follower steps into each vertex just
// left, so a pair that starts adjacent stays adjacent. On failure the moves made so far remain for
// the caller to undo.
bool sPushRotatePlanner::bring_Pair(int leader, int follower, int vertex_id, int keep_1, int keep_2)
{
    std::vector<int> path;
    if (!find_Path(m_pos[leader], vertex_id, m_pos[follower], path) && m_pos[leader] != vertex_id)
    {
        return false;
    }
    for (int x : path)
    {
        if (is_TimedOut())
        {
            return false;
        }
        // Renewed at every step because the pair has moved; a push must not route robots through
        // the pair or the kept vertices.
        block({m_pos[leader], m_pos[follower], keep_1, keep_2});
        if (!push(x, false))
        {
            return false;
        }
        int previous = m_pos[leader];
        move(leader, x);
        move(follower, previous);
    }
    return true;
}

bool sPushRotatePlanner::clear_Two(int vertex_id, int keep, int &first, int &second)
{
    const sNeighbourView::Range around = m_neighbors[vertex_id];
    for (int a : around)
    {
        for (int b : around)
        {
            // Both orders of a pair are tried, since clearing one neighbour first may succeed
            // where the other order fails.
            if (a == keep || b == keep || a == b)
            {
                continue;
            }
            size_t mark = m_moves.size();
            block({vertex_id, keep});
            if (push(a, false))
            {
                // a joins the blocked vertices, or the second push could fill it again.
                block({vertex_id, keep, a});
                if (push(b, false))
                {
                    first = a;
                    second = b;
                    return true;
                }
            }
            undo_To(mark);
        }
    }
    return false;
}

// Along a shortest path to the hole, each robot walks as far forward as it can, the one nearest
// the hole first.
bool sPushRotatePlanner::evacuate(int vertex_id)
{
    if (m_occ[vertex_id] == 0)
    {
        return true;
    }
    // Holes inside the zone do not count as targets, so the path may cross empty vertices, unlike
    // the path in push.
    int target = find_Empty(vertex_id, false, true);
    if (target < 0)
    {
        return false;
    }
    std::vector<int> path;
    for (int x = target; x != vertex_id; x = m_parent[x])
    {
        path.push_back(x);
    }
    path.push_back(vertex_id);
    std::reverse(path.begin(), path.end());
    for (size_t i = path.size() - 1; i-- > 0;)
    {
        int robot_id = m_occ[path[i]];
        // With path v, p, hole and p empty, the robot on v walks two steps; with p occupied, that
        // robot takes the hole first and v's moves to p.
        for (size_t j = i; robot_id != 0 && j + 1 < path.size() && m_occ[path[j + 1]] == 0; ++j)
        {
            move(robot_id, path[j + 1]);
        }
    }
    return m_occ[vertex_id] == 0;
}

// Clears the junction and two neighbours before the pair walks, where clear_Two does it after the
// pair has arrived.
bool sPushRotatePlanner::prepare_Exchange(int leader, int follower, int junction, int &first, int &second)
{
    std::vector<int> path;
    if (!find_Path(m_pos[leader], junction, m_pos[follower], path))
    {
        return false;
    }
    // The vertex the follower will stand on once the leader is at the junction, so it cannot serve
    // as a side vertex: for path 6, 9 it is 6.
    int entry = path.empty() ? m_pos[follower] : (path.size() == 1 ? m_pos[leader] : path[path.size() - 2]);
    const sNeighbourView::Range around = m_neighbors[junction];
    for (int a : around)
    {
        for (int b : around)
        {
            if (a == entry || b == entry || a >= b)
            {
                continue;
            }
            size_t mark = m_moves.size();
            ++m_zone_stamp;
            m_zone[a] = m_zone[b] = m_zone_stamp;
            if (m_pos[leader] != junction)
            {
                m_zone[junction] = m_zone_stamp;
            }
            block({m_pos[leader], m_pos[follower]});
            bool clear = false;
            // Emptying one vertex can shift a robot into another of the zone, so all are checked
            // again after each round.
            for (int round = 0; round < 3 && !clear; ++round)
            {
                clear = true;
                for (int z : {junction, a, b})
                {
                    if (m_zone[z] == m_zone_stamp && m_occ[z] != 0)
                    {
                        clear = evacuate(z) && clear;
                    }
                }
                for (int z : {junction, a, b})
                {
                    clear = clear && (m_zone[z] != m_zone_stamp || m_occ[z] == 0);
                }
            }
            if (clear && bring_Pair(leader, follower, junction, a, b) && m_occ[a] == 0 && m_occ[b] == 0)
            {
                first = a;
                second = b;
                return true;
            }
            undo_To(mark);
        }
    }
    return false;
}

// Breadth-first from source, passing through occupied vertices; returns up to count matches,
// nearest first, source included. The result is a separate vector, so callers can run searches
// that reuse m_queue.
std::vector<int> sPushRotatePlanner::find_Nearest(int source, size_t count, bool junctions)
{
    std::vector<int> found;
    ++m_seen_stamp;
    m_queue.clear();
    m_queue.push_back(source);
    m_seen[source] = m_seen_stamp;
    for (size_t head = 0; head < m_queue.size() && found.size() < count; ++head)
    {
        int u = m_queue[head];
        if (junctions ? m_neighbors[u].size() >= 3 : m_occ[u] == 0)
        {
            found.push_back(u);
        }
        for (int x : m_neighbors[u])
        {
            if (m_seen[x] != m_seen_stamp)
            {
                m_seen[x] = m_seen_stamp;
                m_queue.push_back(x);
            }
        }
    }
    return found;
}

// The pair walks to a vertex of degree three or more, two of its neighbours are cleared, the
// pair exchanges in six moves, and the walk and the clearing are played backwards with the two
// robots' names exchanged, so that every other robot ends where it stood.
bool sPushRotatePlanner::exchange_Near(int a, int b, size_t origin)
{
    for (int junction : find_Nearest(m_pos[a], JUNCTION_TRIES, true))
    {
        for (int turn = 0; turn < 2; ++turn)
        {
            if (is_TimedOut())
            {
                return false;
            }
            int leader = turn == 0 ? a : b, follower = turn == 0 ? b : a;
            size_t mark = m_moves.size();
            int first, second;
            if (!bring_Pair(leader, follower, junction) || !clear_Two(junction, m_pos[follower], first, second))
            {
                // The second method starts from where the pair stood, not from a half-finished
                // approach.
                undo_To(mark);
                if (!prepare_Exchange(leader, follower, junction, first, second))
                {
                    undo_To(mark);
                    continue;
                }
            }
            size_t exchange = m_moves.size();
            int v = junction, u = m_pos[follower];
            // From leader on v and follower on u: the leader waits on first, the follower passes
            // through v to second, the leader goes through v to u, and the follower returns to v.
            // first and second end empty again.
            move(leader, first);
            move(follower, v);
            move(follower, second);
            move(leader, v);
            move(leader, u);
            move(follower, v);
            // Undoing is itself part of the plan: an approach of 5 moves gives 5 + 6 + 5 = 16 in
            // all.
            for (size_t i = exchange; i-- > origin;)
            {
                // A copy, because move appends to m_moves and may reallocate it.
                Move back = m_moves[i];
                int robot_id = back.m_robot_id == a ? b : (back.m_robot_id == b ? a : back.m_robot_id);
                move(robot_id, back.m_src_vrtx_id);
            }
            return true;
        }
    }
    return false;
}

// The pair may itself stand in the only ways between the empty vertices and every junction (a
// long cycle hung on two adjacent vertices, the pair on both): then nothing can be pushed, and
// the pair first walks into one of the empty vertices, letting the other out.
bool sPushRotatePlanner::swap(int a, int b)
{
    if (exchange_Near(a, b, m_moves.size()))
    {
        return true;
    }
    for (int hole : find_Nearest(m_pos[a], HOLE_TRIES, false))
    {
        for (int turn = 0; turn < 2 && !is_TimedOut(); ++turn)
        {
            int leader = turn == 0 ? a : b, follower = turn == 0 ? b : a;
            size_t mark = m_moves.size();
            // Passing mark as origin makes the replay cover the walk to the hole as well.
            if (bring_Pair(leader, follower, hole) && exchange_Near(a, b, mark))
            {
                return true;
            }
            undo_To(mark);
        }
    }
    return false;
}

} // namespace sVarno
