#include "varno/search/push_rotate.h"

#include "varno/core/distances.h"
#include "varno/core/neighbours.h"
#include "varno/core/types.h"
#include "varno/search/parallelize.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <unordered_map>

namespace sVarno
{

namespace
{

typedef sMultirobotSolution::Move Move;

// Robots are planned in one graph-wide state; every routine reuses the scratch arrays below
// (stamped, so that starting a search costs nothing), so the cost of a search is the part of
// the graph it visits, not the size of the graph.
class Planner
{
public:
    Planner(const std::vector<std::vector<int>> &neighbors, const sRobotArrangement &initial, const sDeadline &deadline)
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

    bool is_TimedOut(void)
    {
        if (!m_timed_out && m_deadline.is_Passed_Every(m_clock))
        {
            m_timed_out = true;
        }
        return m_timed_out;
    }

    void move(int robot_id, int vertex_id)
    {
        int from = m_pos[robot_id];
        m_moves.push_back(Move(robot_id, from, vertex_id));
        m_occ[from] = 0;
        m_occ[vertex_id] = robot_id;
        m_pos[robot_id] = vertex_id;
    }

    void undo_To(size_t mark)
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

    void block(std::initializer_list<int> vertices)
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

    bool is_Blocked(int vertex_id) const { return m_blocked[vertex_id] == m_block_stamp; }

    // The nearest empty vertex from vertex_id (outside the zone when asked), by a path over
    // vertices that are not blocked (nor finished when asked); m_parent leads back. -1: none.
    int find_Empty(int vertex_id, bool avoid_finished, bool outside_zone)
    {
        ++m_seen_stamp;
        m_queue.clear();
        m_queue.push_back(vertex_id);
        m_seen[vertex_id] = m_seen_stamp;
        for (size_t head = 0; head < m_queue.size(); ++head)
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

    // Frees vertex_id by shifting the robots on a shortest path from it to the nearest empty
    // vertex one step along that path. The path avoids blocked vertices, and finished ones
    // when asked to.
    bool push(int vertex_id, bool avoid_finished)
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

    // Vertices of a shortest path from source to target (target last, source not included)
    // avoiding the vertex avoid (-1: none) and, unless direct, the edge source-target itself;
    // false when there is none, an empty path when source is target.
    bool find_Path(int source, int target, int avoid, std::vector<int> &path, bool direct = true)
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
        for (size_t head = 0; head < m_queue.size() && !found; ++head)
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

    // Leader to vertex_id with the follower one vertex behind it; the robots in the way are
    // pushed aside, never onto the kept vertices.
    bool bring_Pair(int leader, int follower, int vertex_id, int keep_1 = -1, int keep_2 = -1)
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

    // Empties two neighbours of vertex_id other than keep; their numbers in first, second.
    bool clear_Two(int vertex_id, int keep, int &first, int &second)
    {
        const std::vector<int> &around = m_neighbors[vertex_id];
        for (int a : around)
        {
            for (int b : around)
            {
                if (a == keep || b == keep || a == b)
                {
                    continue;
                }
                size_t mark = m_moves.size();
                block({vertex_id, keep});
                if (push(a, false))
                {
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

    // Empties vertex_id, moving robots off it along a shortest path (avoiding the blocked
    // vertices) to the nearest empty vertex outside the zone; each robot on the path walks as
    // far forward as it can, the one nearest the end first.
    bool evacuate(int vertex_id)
    {
        if (m_occ[vertex_id] == 0)
        {
            return true;
        }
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
            for (size_t j = i; robot_id != 0 && j + 1 < path.size() && m_occ[path[j + 1]] == 0; ++j)
            {
                move(robot_id, path[j + 1]);
            }
        }
        return m_occ[vertex_id] == 0;
    }

    // The second way to set up an exchange, for where pushing fills a dead end beside the
    // junction: first empty the junction and two of its neighbours off the pair's way in,
    // then walk the pair in.
    bool prepare_Exchange(int leader, int follower, int junction, int &first, int &second)
    {
        std::vector<int> path;
        if (!find_Path(m_pos[leader], junction, m_pos[follower], path))
        {
            return false;
        }
        int entry = path.empty() ? m_pos[follower] : (path.size() == 1 ? m_pos[leader] : path[path.size() - 2]);
        const std::vector<int> &around = m_neighbors[junction];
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

    // Robots a and b on adjacent vertices exchange places; every other robot ends where it
    // stood. The pair walks to a vertex of degree three or more, two of its neighbours are
    // cleared, the pair exchanges in six moves, and the walk and the clearing are played
    // backwards with the two robots' names exchanged.
    bool swap(int a, int b)
    {
        std::vector<int> junctions;
        ++m_seen_stamp;
        m_queue.clear();
        m_queue.push_back(m_pos[a]);
        m_seen[m_pos[a]] = m_seen_stamp;
        for (size_t head = 0; head < m_queue.size() && junctions.size() < JUNCTION_TRIES; ++head)
        {
            int u = m_queue[head];
            if (m_neighbors[u].size() >= 3)
            {
                junctions.push_back(u);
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
        for (int junction : junctions)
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
                    undo_To(mark);
                    if (!prepare_Exchange(leader, follower, junction, first, second))
                    {
                        undo_To(mark);
                        continue;
                    }
                }
                size_t exchange = m_moves.size();
                int v = junction, u = m_pos[follower];
                move(leader, first);
                move(follower, v);
                move(follower, second);
                move(leader, v);
                move(leader, u);
                move(follower, v);
                for (size_t i = exchange; i-- > mark;)
                {
                    Move back = m_moves[i];
                    int robot_id = back.m_robot_id == a ? b : (back.m_robot_id == b ? a : back.m_robot_id);
                    move(robot_id, back.m_src_vrtx_id);
                }
                return true;
            }
        }
        return false;
    }

    // The robot on from moves to the occupied neighbour to along a cycle through that edge:
    // every robot on the cycle moves one vertex on, which needs one empty vertex on the cycle
    // (made by pushing a robot off it when there is none). Finished robots that the turn
    // moves are no longer finished and go to requeue.
    bool rotate(int from, int to, std::vector<int> &requeue)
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

    // Distances to target over the vertices that are not finished (or over all of them); kept
    // apart from the scratch of the other searches, which run while the robot walks.
    void measure_From(int target, bool through_finished)
    {
        ++m_measure_stamp;
        m_measure_queue.clear();
        m_measure_queue.push_back(target);
        m_measured[target] = m_measure_stamp;
        m_dist[target] = 0;
        for (size_t head = 0; head < m_measure_queue.size(); ++head)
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

    bool is_Measured(int vertex_id) const { return m_measured[vertex_id] == m_measure_stamp; }

    // Walks the robot to its goal; robots disturbed on finished goals are appended to requeue.
    int walk_Robot(int robot_id, int goal, std::vector<int> &requeue)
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

    // Between two walks the robots not yet home step closer to their goals in a parallel step
    // (each into a vertex empty at the step start); finished robots stand on their goals and
    // never move, so the walks that follow see what they would have seen, only with robots
    // nearer home. One step: on the MovingAI runs, 2, 4 and 16 steps gave longer plans (summed
    // over the runs, 3,000 to 8,000 steps more).
    void drift(const std::vector<int> &robots)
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

    static const int DRIFT_STEPS = 1;
    static const size_t JUNCTION_TRIES = 64;
    const std::vector<std::vector<int>> *m_goal_dist = nullptr;
    std::vector<Move> m_step_moves;

    const std::vector<std::vector<int>> &m_neighbors;
    const sDeadline &m_deadline;
    uint64_t m_clock;
    bool m_timed_out;

    std::vector<int> m_pos;
    std::vector<int> m_occ;
    std::vector<char> m_finished;
    std::vector<Move> m_moves;

    std::vector<int> m_seen, m_blocked, m_parent, m_queue, m_zone;
    std::vector<int> m_measured, m_dist, m_measure_queue;
    int m_seen_stamp, m_block_stamp, m_measure_stamp, m_zone_stamp;
};

// Articulation vertices of the graph induced by the vertices with alive set, within the
// given vertex list (iterative depth-first search with low points).
void find_Articulations(const std::vector<std::vector<int>> &neighbors, const std::vector<int> &vertices,
                        const std::vector<char> &alive, std::vector<int> &order, std::vector<int> &low,
                        std::vector<char> &articulation)
{
    for (int v : vertices)
    {
        order[v] = -1;
        articulation[v] = 0;
    }
    int counter = 0;
    std::vector<std::pair<int, size_t>> stack;
    std::vector<int> parent_of;
    for (int root : vertices)
    {
        if (!alive[root] || order[root] >= 0)
        {
            continue;
        }
        int root_children = 0;
        order[root] = low[root] = counter++;
        stack.assign(1, std::make_pair(root, (size_t)0));
        while (!stack.empty())
        {
            int v = stack.back().first;
            size_t &next = stack.back().second;
            if (next < neighbors[v].size())
            {
                int x = neighbors[v][next++];
                if (!alive[x])
                {
                    continue;
                }
                if (order[x] < 0)
                {
                    order[x] = low[x] = counter++;
                    if (v == root)
                    {
                        ++root_children;
                    }
                    stack.push_back(std::make_pair(x, (size_t)0));
                }
                else
                {
                    low[v] = std::min(low[v], order[x]);
                }
            }
            else
            {
                stack.pop_back();
                if (!stack.empty())
                {
                    int parent = stack.back().first;
                    low[parent] = std::min(low[parent], low[v]);
                    if (parent != root && low[v] >= order[parent])
                    {
                        articulation[parent] = 1;
                    }
                }
            }
        }
        if (root_children >= 2)
        {
            articulation[root] = 1;
        }
    }
}

// Vertices at a largest distance from source within the component (breadth-first).
int farthest_From(const std::vector<std::vector<int>> &neighbors, int source, std::vector<int> &dist,
                  const std::vector<int> &vertices)
{
    for (int v : vertices)
    {
        dist[v] = -1;
    }
    std::vector<int> queue(1, source);
    dist[source] = 0;
    int last = source;
    for (size_t head = 0; head < queue.size(); ++head)
    {
        int u = queue[head];
        last = u;
        for (int x : neighbors[u])
        {
            if (dist[x] < 0)
            {
                dist[x] = dist[u] + 1;
                queue.push_back(x);
            }
        }
    }
    return last;
}

// The goal vertices of a component in the order they are filled.
// With random set, the next goal is any goal that cuts nothing (instead of the farthest).
// Goals whose robot already stands on them (settled) go first among those that cut nothing.
// Empty when the deadline passes first (one articulation search per goal is the cost that
// grows fastest with the instance).
std::vector<int> order_Goals(const std::vector<std::vector<int>> &neighbors, const std::vector<int> &vertices,
                             const std::vector<int> &goals, const std::vector<char> &is_goal,
                             const std::vector<char> &settled, std::mt19937 *random, const sDeadline &deadline)
{
    int N_Vertices = (int)neighbors.size();
    std::vector<int> dist(N_Vertices, -1), dist_b(N_Vertices, -1);
    // A central vertex: the middle of a long shortest path, then the nearest vertex that stays
    // empty at the goal, so that the goals are filled from the rim inwards.
    int a = farthest_From(neighbors, vertices[0], dist, vertices);
    int b = farthest_From(neighbors, a, dist, vertices);
    farthest_From(neighbors, b, dist_b, vertices);
    int half = dist[b] / 2;
    int middle = a;
    for (int v : vertices)
    {
        if (dist[v] == half && dist[v] + dist_b[v] == dist[b])
        {
            middle = v;
            break;
        }
    }
    farthest_From(neighbors, middle, dist, vertices);
    int root = -1;
    for (int v : vertices)
    {
        if (!is_goal[v] && (root < 0 || dist[v] < dist[root]))
        {
            root = v;
        }
    }
    farthest_From(neighbors, root, dist, vertices);

    std::vector<char> alive(N_Vertices, 0), articulation(N_Vertices, 0), chosen(N_Vertices, 0);
    std::vector<int> order(N_Vertices, -1), low(N_Vertices, -1);
    for (int v : vertices)
    {
        alive[v] = 1;
    }
    std::vector<int> result;
    std::vector<int> left = goals;
    while (!left.empty())
    {
        if (deadline.is_Passed())
        {
            return std::vector<int>();
        }
        find_Articulations(neighbors, vertices, alive, order, low, articulation);
        int best = -1;
        int candidates = 0;
        for (int g : left)
        {
            if (articulation[g])
            {
                continue;
            }
            ++candidates;
            bool better = best < 0 || settled[g] > settled[best]
                || (settled[g] == settled[best] && dist[g] > dist[best]);
            if (random != nullptr ? (*random)() % candidates == 0 : better)
            {
                best = g;
            }
        }
        if (best < 0)
        {
            for (int g : left)
            {
                if (best < 0 || (random != nullptr ? (*random)() % 2 == 0 : dist[g] > dist[best]))
                {
                    best = g;
                }
            }
        }
        result.push_back(best);
        alive[best] = 0;
        left.erase(std::find(left.begin(), left.end(), best));
    }
    return result;
}

// Fewest moves for the robots of one small component by breadth-first search over their
// arrangements; false when the goal arrangement cannot be reached.
bool search_Exhaustively(const std::vector<std::vector<int>> &neighbors, const std::vector<int> &vertices,
                         const std::vector<int> &robots, const sRobotArrangement &initial,
                         const sRobotArrangement &goal, const sDeadline &deadline, bool &timed_out,
                         std::vector<Move> &moves)
{
    int n = (int)vertices.size();
    int k = (int)robots.size();
    int bits = 1;
    while ((1 << bits) < n)
    {
        ++bits;
    }
    std::unordered_map<int, int> local;
    for (int i = 0; i < n; ++i)
    {
        local[vertices[i]] = i;
    }
    auto encode = [&](const std::vector<int> &state) {
        uint64_t code = 0;
        for (int i = 0; i < k; ++i)
        {
            code = (code << bits) | (uint64_t)state[i];
        }
        return code;
    };
    std::vector<int> start(k), target(k);
    for (int i = 0; i < k; ++i)
    {
        start[i] = local[initial.get_RobotLocation(robots[i])];
        target[i] = local[goal.get_RobotLocation(robots[i])];
    }
    struct Visit
    {
        uint64_t parent;
        int robot, from, to;
    };
    std::unordered_map<uint64_t, Visit> visited;
    std::vector<uint64_t> queue;
    uint64_t start_code = encode(start), target_code = encode(target);
    visited[start_code] = Visit{start_code, -1, -1, -1};
    queue.push_back(start_code);
    std::vector<int> state(k), occupied(n, 0);
    uint64_t clock = 0;
    bool found = start_code == target_code;
    for (size_t head = 0; head < queue.size() && !found; ++head)
    {
        if (deadline.is_Passed_Every(clock))
        {
            timed_out = true;
            return false;
        }
        uint64_t code = queue[head];
        for (int i = k - 1; i >= 0; --i)
        {
            state[i] = (int)(code & ((1ULL << bits) - 1));
            code >>= bits;
        }
        for (int i = 0; i < k; ++i)
        {
            occupied[state[i]] = 1;
        }
        for (int i = 0; i < k && !found; ++i)
        {
            int from = state[i];
            for (int x : neighbors[vertices[from]])
            {
                int to = local[x];
                if (occupied[to])
                {
                    continue;
                }
                state[i] = to;
                uint64_t next = encode(state);
                state[i] = from;
                if (visited.emplace(next, Visit{queue[head], i, from, to}).second)
                {
                    queue.push_back(next);
                    if (next == target_code)
                    {
                        found = true;
                        break;
                    }
                }
            }
        }
        for (int i = 0; i < k; ++i)
        {
            occupied[state[i]] = 0;
        }
    }
    if (!found)
    {
        return false;
    }
    std::vector<Move> path;
    for (uint64_t code = target_code; code != start_code;)
    {
        const Visit &visit = visited[code];
        path.push_back(Move(robots[visit.robot], vertices[visit.from], vertices[visit.to]));
        code = visit.parent;
    }
    moves.insert(moves.end(), path.rbegin(), path.rend());
    return true;
}

// For a component whose vertices all have degree two or less: false when it is a path or a
// cycle and the goal asks for another order (cyclic order on a cycle) of its robots.
bool keeps_Order(const std::vector<std::vector<int>> &neighbors, const std::vector<int> &vertices,
                 const sRobotArrangement &initial, const sRobotArrangement &goal)
{
    int start = vertices[0];
    bool cycle = true;
    for (int v : vertices)
    {
        if (neighbors[v].size() > 2)
        {
            return true;
        }
        if (neighbors[v].size() < 2)
        {
            cycle = false;
            start = v;
        }
    }
    std::vector<int> walk;
    int previous = -1;
    for (int v = start; v >= 0 && walk.size() < vertices.size();)
    {
        walk.push_back(v);
        int next = -1;
        for (int x : neighbors[v])
        {
            if (x != previous)
            {
                next = x;
                break;
            }
        }
        previous = v;
        v = next;
    }
    std::vector<int> first, second;
    for (int v : walk)
    {
        if (initial.get_VertexOccupancy(v) != 0)
        {
            first.push_back(initial.get_VertexOccupancy(v));
        }
        if (goal.get_VertexOccupancy(v) != 0)
        {
            second.push_back(goal.get_VertexOccupancy(v));
        }
    }
    if (!cycle || first.empty())
    {
        return first == second;
    }
    size_t shift = std::find(second.begin(), second.end(), first[0]) - second.begin();
    std::rotate(second.begin(), second.begin() + shift, second.end());
    return first == second;
}

const int ORDER_ATTEMPTS = 16;

// Walks the robots of the queue to their goals in turn; 0 or the reason it stopped.
int plan_Queue(Planner &planner, std::vector<int> &queue, const std::vector<int> &robots, const sRobotArrangement &goal)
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

// For a bipartite component with exactly one empty vertex: each move exchanges the empty
// vertex with a robot (one transposition of the arrangement, the empty vertex counted as a
// token) and takes the empty vertex to the other colour, so the parity of the arrangement's
// permutation must equal the parity of the empty vertex's change of colour. False when it does
// not; true for every other component.
bool keeps_Parity(const std::vector<std::vector<int>> &neighbors, const std::vector<int> &vertices,
                  const sRobotArrangement &initial, const sRobotArrangement &goal)
{
    std::unordered_map<int, int> colour, local;
    int empty_start = -1, empty_goal = -1, empties = 0;
    for (int i = 0; i < (int)vertices.size(); ++i)
    {
        local[vertices[i]] = i;
        if (initial.get_VertexOccupancy(vertices[i]) == 0)
        {
            empty_start = vertices[i];
            ++empties;
        }
        if (goal.get_VertexOccupancy(vertices[i]) == 0)
        {
            empty_goal = vertices[i];
        }
    }
    if (empties != 1)
    {
        return true;
    }
    std::vector<int> queue(1, vertices[0]);
    colour[vertices[0]] = 0;
    for (size_t head = 0; head < queue.size(); ++head)
    {
        int u = queue[head];
        for (int x : neighbors[u])
        {
            auto known = colour.find(x);
            if (known == colour.end())
            {
                colour[x] = 1 - colour[u];
                queue.push_back(x);
            }
            else if (known->second == colour[u])
            {
                return true; // an odd cycle: no parity to keep
            }
        }
    }
    // The token on each vertex at the goal, where the start put it: a permutation of the
    // component's vertices; its parity by counting cycles.
    int n = (int)vertices.size();
    std::vector<int> target(n);
    for (int i = 0; i < n; ++i)
    {
        int robot_id = initial.get_VertexOccupancy(vertices[i]);
        int to = robot_id == 0 ? empty_goal : goal.get_RobotLocation(robot_id);
        target[i] = local[to];
    }
    std::vector<char> seen(n, 0);
    int transpositions = 0;
    for (int i = 0; i < n; ++i)
    {
        int length = 0;
        for (int j = i; !seen[j]; j = target[j])
        {
            seen[j] = 1;
            ++length;
        }
        transpositions += length > 0 ? length - 1 : 0;
    }
    return transpositions % 2 == (colour[empty_start] != colour[empty_goal] ? 1 : 0);
}

double count_Arrangements(int n, int k)
{
    double count = 1;
    for (int i = 0; i < k; ++i)
    {
        count *= (double)(n - i);
    }
    return count;
}

// Small enough for search_Exhaustively: few arrangements, each packed into 64 bits.
bool is_Small(int n, int k, int limit)
{
    int bits = 1;
    while ((1 << bits) < n && bits < 31)
    {
        ++bits;
    }
    return (double)k * bits <= 64.0 && count_Arrangements(n, k) <= (double)limit;
}

} // namespace

/*----------------------------------------------------------------------------*/

sMultirobotSolver_PushRotate::sMultirobotSolver_PushRotate()
    : m_exhaustive_Limit(100000), m_sequential_Moves(0), m_settled_First(false), m_goal_Dist(nullptr)
{
}

void sMultirobotSolver_PushRotate::setup_Solver(int exhaustive_limit) { m_exhaustive_Limit = exhaustive_limit; }

int sMultirobotSolver_PushRotate::get_SequentialMoveCount(void) const { return m_sequential_Moves; }

int sMultirobotSolver_PushRotate::plan_Moves(const sRobotArrangement &start,
                                             std::vector<sMultirobotSolution::Move> &moves)
{
    const sRobotArrangement &initial = start;
    const sRobotArrangement &goal = m_Instance.m_goal_arrangement;
    int N_Vertices = m_Instance.m_environment.get_VertexCount();
    int N_Robots = get_RobotCount();

    std::vector<std::vector<int>> component_vertices(N_Vertices), component_robots(N_Vertices);
    for (int v = 0; v < N_Vertices; ++v)
    {
        component_vertices[m_component_IDs[v]].push_back(v);
    }
    for (int robot_id = 1; robot_id <= N_Robots; ++robot_id)
    {
        component_robots[m_component_IDs[initial.get_RobotLocation(robot_id)]].push_back(robot_id);
    }

    Planner planner(m_simple_Neighbors, initial, m_Deadline);
    planner.m_goal_dist = m_goal_Dist;
    std::vector<char> is_goal(N_Vertices, 0), settled(N_Vertices, 0);
    for (int robot_id = 1; robot_id <= N_Robots; ++robot_id)
    {
        is_goal[goal.get_RobotLocation(robot_id)] = 1;
        if (m_settled_First && initial.get_RobotLocation(robot_id) == goal.get_RobotLocation(robot_id))
        {
            settled[goal.get_RobotLocation(robot_id)] = 1;
        }
    }

    for (int c = 0; c < N_Vertices; ++c)
    {
        if (m_Deadline.is_Passed())
        {
            return sSEARCH_TIME_LIMIT;
        }
        const std::vector<int> &vertices = component_vertices[c];
        const std::vector<int> &robots = component_robots[c];
        bool done = true;
        for (int robot_id : robots)
        {
            done = done && initial.get_RobotLocation(robot_id) == goal.get_RobotLocation(robot_id);
        }
        if (done)
        {
            continue;
        }
        if (vertices.size() == robots.size() || !keeps_Order(m_simple_Neighbors, vertices, initial, goal)
            || !keeps_Parity(m_simple_Neighbors, vertices, initial, goal))
        {
            return sSEARCH_NO_PLAN_EXISTS;
        }
        if (is_Small((int)vertices.size(), (int)robots.size(), m_exhaustive_Limit))
        {
            bool timed_out = false;
            std::vector<Move> moves;
            if (!search_Exhaustively(m_simple_Neighbors, vertices, robots, initial, goal, m_Deadline, timed_out, moves))
            {
                return timed_out ? sSEARCH_TIME_LIMIT : sSEARCH_NO_PLAN_EXISTS;
            }
            for (const Move &move : moves)
            {
                planner.move(move.m_robot_id, move.m_dest_vrtx_id);
            }
            continue;
        }

        std::vector<int> goals;
        for (int robot_id : robots)
        {
            goals.push_back(goal.get_RobotLocation(robot_id));
        }
        // A tree-like part can make one goal order fail where another works: start again from
        // the component's initial arrangement with the goals taken in a shuffled order.
        std::mt19937 random(1);
        size_t mark = planner.m_moves.size();
        int result = sSEARCH_NOT_FOUND;
        for (int attempt = 0; attempt < ORDER_ATTEMPTS && result == sSEARCH_NOT_FOUND; ++attempt)
        {
            planner.undo_To(mark);
            for (int v : vertices)
            {
                planner.m_finished[v] = 0;
            }
            std::vector<int> queue;
            for (int g : order_Goals(m_simple_Neighbors, vertices, goals, is_goal, settled,
                                     attempt == 0 ? nullptr : &random, m_Deadline))
            {
                queue.push_back(goal.get_VertexOccupancy(g));
            }
            if (queue.size() != goals.size())
            {
                return sSEARCH_TIME_LIMIT;
            }
            result = plan_Queue(planner, queue, robots, goal);
        }
        if (result < 0)
        {
            return result;
        }
    }
    for (int robot_id = 1; robot_id <= N_Robots; ++robot_id)
    {
        if (planner.m_pos[robot_id] != goal.get_RobotLocation(robot_id))
        {
            return sSEARCH_NOT_FOUND;
        }
    }
    moves = planner.m_moves;
    return sRESULT_SUCCESS;
}

bool sMultirobotSolver_PushRotate::solve_Instance(sMultirobotSolution &solution)
{
    m_Result = sRESULT_SUCCESS;
    m_sequential_Moves = 0;
    if (!is_InstanceSound())
    {
        return finish_Solve(sSEARCH_INSTANCE_ERROR);
    }
    if (!is_GoalReachable())
    {
        return finish_Solve(sSEARCH_NO_PLAN_EXISTS);
    }
    const sRobotArrangement &initial = m_Instance.m_initial_arrangement;
    sNeighbourView(m_Instance.m_environment).to_Lists(m_simple_Neighbors);
    std::vector<Move> moves;
    int result = plan_Moves(initial, moves);
    if (result < 0)
    {
        return finish_Solve(result);
    }
    sMultirobotSolution best;
    // Every move above goes into an empty neighbour; a refusal here is a fault of the planner.
    if (!pack_Moves(moves, best))
    {
        return finish_Solve(sSEARCH_NOT_FOUND);
    }
    m_sequential_Moves = (int)moves.size();

    // Other plans, of which the shortest is kept: from the start or after a parallel greedy
    // walk (most robots of a sparse instance can walk their shortest paths at once; moves are
    // reversible, so what is solvable stays so), the rest planned with the goals in the order
    // above or the goals already reached first, and with or without the robots drifting home
    // between two walks. None wins everywhere.
    std::vector<std::vector<int>> dist;
    bool measured = measure_Goals(dist);
    for (int walk = 0; walk < 3 && measured; ++walk)
    {
        sMultirobotSolution prefix;
        sRobotArrangement reached = initial;
        if (walk > 0 && !walk_Greedily(dist, walk == 2, prefix, reached))
        {
            continue;
        }
        for (int variant = walk == 0 ? 2 : 0; variant < 4; ++variant)
        {
            std::vector<Move> rest;
            m_settled_First = variant % 2 == 1;
            m_goal_Dist = variant >= 2 ? &dist : nullptr;
            result = plan_Moves(reached, rest);
            m_settled_First = false;
            m_goal_Dist = nullptr;
            if (result != sRESULT_SUCCESS)
            {
                continue;
            }
            // The moves of a parallel step may run one after another in any order; as one
            // sequence, a step of the walk that the rest takes back cancels too.
            std::vector<Move> joined;
            for (const sMultirobotSolution::Step &step : prefix.m_Steps)
            {
                joined.insert(joined.end(), step.m_Moves.begin(), step.m_Moves.end());
            }
            joined.insert(joined.end(), rest.begin(), rest.end());
            sMultirobotSolution combined;
            if (pack_Moves(joined, combined)
                && (combined.get_StepCount() < best.get_StepCount()
                    || (combined.get_StepCount() == best.get_StepCount()
                        && combined.get_MoveCount() < best.get_MoveCount())))
            {
                best = combined;
                m_sequential_Moves = (int)joined.size();
            }
        }
    }
    // A deadline that passes during the other plans costs only the improvement.
    solution = best;
    return finish_Solve(sRESULT_SUCCESS);
}

bool sMultirobotSolver_PushRotate::pack_Moves(std::vector<sMultirobotSolution::Move> &moves,
                                              sMultirobotSolution &packed)
{
    const sUndirectedGraph &graph = m_Instance.m_environment;
    const sRobotArrangement &initial = m_Instance.m_initial_arrangement;
    remove_Returns(moves, graph.get_VertexCount(), get_RobotCount());
    if (parallelize_Moves(graph, initial, moves, packed) < 0)
    {
        return false;
    }
    return true;
}

bool sMultirobotSolver_PushRotate::measure_Goals(std::vector<std::vector<int>> &dist)
{
    const sRobotArrangement &goal = m_Instance.m_goal_arrangement;
    int N_Vertices = m_Instance.m_environment.get_VertexCount();
    int N_Robots = get_RobotCount();
    // One distance table per robot; beyond this size the tables would cost more than they save.
    if (N_Robots == 0 || (double)N_Robots * N_Vertices > 6.0e7)
    {
        return false;
    }
    dist.assign(N_Robots + 1, std::vector<int>());
    sDistances rows(m_Instance.m_environment);
    rows.set_Stop([this]() { return m_Deadline.is_Passed(); });
    for (int robot_id = 1; robot_id <= N_Robots; ++robot_id)
    {
        int g = goal.get_RobotLocation(robot_id);
        const int *row = rows.get_Row(g);
        if (row == nullptr)
        {
            return false;
        }
        // Unreachable stays the largest distance, as the comparisons below expect.
        dist[robot_id].resize(N_Vertices);
        std::replace_copy(row, row + N_Vertices, dist[robot_id].begin(), -1, INT_MAX);
        rows.drop_Row(g);
    }
    return true;
}

bool sMultirobotSolver_PushRotate::walk_Greedily(const std::vector<std::vector<int>> &dist, bool aside,
                                                 sMultirobotSolution &prefix, sRobotArrangement &reached)
{
    const sRobotArrangement &initial = m_Instance.m_initial_arrangement;
    int N_Vertices = m_Instance.m_environment.get_VertexCount();
    int N_Robots = get_RobotCount();
    std::vector<int> pos(N_Robots + 1), occ(N_Vertices, 0), entered(N_Vertices, -1), order(N_Robots);
    for (int robot_id = 1; robot_id <= N_Robots; ++robot_id)
    {
        pos[robot_id] = initial.get_RobotLocation(robot_id);
        occ[pos[robot_id]] = robot_id;
        order[robot_id - 1] = robot_id;
    }
    // A robot steps strictly closer to its goal when it can; one that has waited twice may step
    // aside (on a grid every neighbour is one closer or one farther) to get round a robot in its
    // way. Steps aside may undo progress, so the walk is cut at a step bound and kept only up to its best step (the least
    // total distance left).
    std::vector<int> waited(N_Robots + 1, 0), best_pos = pos;
    long long left = 0;
    int longest = 0;
    for (int robot_id = 1; robot_id <= N_Robots; ++robot_id)
    {
        left += dist[robot_id][pos[robot_id]];
        longest = std::max(longest, dist[robot_id][pos[robot_id]]);
    }
    long long best_left = left;
    int best_step = 0;
    int step_bound = 2 * longest + 32;
    int idle = 0;
    sMultirobotSolution walk;
    for (int step = 0; step < step_bound; ++step)
    {
        if (m_Deadline.is_Passed())
        {
            return false;
        }
        // The farthest robots choose first.
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            int da = dist[a][pos[a]], db = dist[b][pos[b]];
            return da != db ? da > db : a < b;
        });
        std::vector<sMultirobotSolution::Move> step_moves;
        for (int robot_id : order)
        {
            int here = pos[robot_id];
            const std::vector<int> &d = dist[robot_id];
            if (d[here] == 0)
            {
                continue;
            }
            int chosen = -1;
            for (int x : m_simple_Neighbors[here])
            {
                if (d[x] < d[here] && occ[x] == 0 && entered[x] != step)
                {
                    chosen = x;
                    break;
                }
            }
            if (chosen < 0 && aside && waited[robot_id] >= 2)
            {
                const std::vector<int> &around = m_simple_Neighbors[here];
                for (size_t k = 0; k < around.size() && chosen < 0; ++k)
                {
                    int x = around[(k + step + robot_id) % around.size()];
                    if (d[x] <= d[here] + 1 && occ[x] == 0 && entered[x] != step)
                    {
                        chosen = x;
                    }
                }
            }
            if (chosen < 0)
            {
                ++waited[robot_id];
                continue;
            }
            waited[robot_id] = 0;
            entered[chosen] = step;
            step_moves.push_back(sMultirobotSolution::Move(robot_id, here, chosen));
        }
        // Nobody moved: after three such steps every waiting robot has had its sideways chance.
        idle = step_moves.empty() ? idle + 1 : 0;
        if (idle >= 3)
        {
            break;
        }
        for (const sMultirobotSolution::Move &move : step_moves)
        {
            occ[move.m_src_vrtx_id] = 0;
        }
        for (const sMultirobotSolution::Move &move : step_moves)
        {
            occ[move.m_dest_vrtx_id] = move.m_robot_id;
            pos[move.m_robot_id] = move.m_dest_vrtx_id;
            left += dist[move.m_robot_id][move.m_dest_vrtx_id] - dist[move.m_robot_id][move.m_src_vrtx_id];
            walk.add_Move(step, move);
        }
        if (left < best_left)
        {
            best_left = left;
            best_step = step + 1;
            best_pos = pos;
        }
    }
    prefix = walk.extract_Subsolution(0, best_step - 1);
    pos = best_pos;
    reached = sRobotArrangement(N_Vertices, N_Robots);
    for (int robot_id = 1; robot_id <= N_Robots; ++robot_id)
    {
        reached.place_Robot(robot_id, pos[robot_id]);
    }
    return prefix.get_StepCount() > 0;
}

} // namespace sVarno
