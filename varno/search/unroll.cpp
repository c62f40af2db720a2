#include "varno/search/unroll.h"

#include "varno/core/neighbours.h"
#include "varno/core/types.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <queue>
#include <string>
#include <unordered_map>
#include <utility>

namespace sVarno
{

namespace
{

// Region limits: a place is one byte of the state key.
const int MAX_REGION_VERTICES = 250;
const int MAX_REGION_ROBOTS = 40;
const int FIRST_GAPS = 2;
const int LAST_GAPS = 5;
// Longest path along which robots shift to open a vertex beside a long cycle.
const int ASIDE_PATH_LIMIT = 6;
// Cycles up to this many robots are turned by one region search.
const int WHOLE_CYCLE_ROBOTS = 8;
// States one region search may store; a region that needs more is grown instead.
const size_t STATE_CAP = 60000;
// Vertices the search for gaps around a cycle may visit.
const size_t GAP_SEARCH_LIMIT = 4096;
// Weight of the estimate: the region's moves need not be few, only found fast.
const int ESTIMATE_WEIGHT = 2;

typedef sMultirobotSolution::Move Move;

class Unroller
{
public:
    Unroller(const sUndirectedGraph &graph, const sRobotArrangement &initial)
    {
        sBuild_Neighbours(graph, m_begin, m_adjacency);
        m_N_Vertices = graph.get_VertexCount();
        m_N_Robots = initial.get_RobotCount();
        m_position.assign(m_N_Robots, -1);
        m_occupant.assign(m_N_Vertices, -1);
        m_target.assign(m_N_Robots, -1);
        m_want.assign(m_N_Vertices, -1);
        m_local.assign(m_N_Vertices, -1);
        m_seen.assign(m_N_Vertices, 0);
        m_parent.assign(m_N_Vertices, -1);
        m_stamp = 0;
        for (int r = 0; r < m_N_Robots; ++r)
        {
            int v = initial.get_RobotLocation(r + 1);
            if (v >= 0 && v < m_N_Vertices)
            {
                m_position[r] = v;
                m_occupant[v] = r;
            }
        }
    }

    int run(const sMultirobotSolution &plan, std::vector<Move> &moves, int *bad_step)
    {
        for (int r = 0; r < m_N_Robots; ++r)
        {
            if (m_position[r] < 0)
            {
                return fail(0, bad_step);
            }
        }
        for (size_t s = 0; s < plan.m_Steps.size(); ++s)
        {
            int result = run_Step(plan.m_Steps[s]);
            if (result != sRESULT_SUCCESS)
            {
                if (bad_step != nullptr)
                {
                    *bad_step = (int)s;
                }
                return result;
            }
        }
        moves.swap(m_moves);
        return sRESULT_SUCCESS;
    }

private:
    int fail(int step, int *bad_step) const
    {
        if (bad_step != nullptr)
        {
            *bad_step = step;
        }
        return sSEARCH_FOLLOWING_ERROR;
    }

    bool is_Edge(int u, int v) const
    {
        return std::binary_search(m_adjacency.begin() + m_begin[u], m_adjacency.begin() + m_begin[u + 1], v);
    }

    void move_Robot(int robot, int to)
    {
        int from = m_position[robot];
        m_moves.push_back(Move(robot + 1, from, to));
        m_occupant[from] = -1;
        m_occupant[to] = robot;
        m_position[robot] = to;
    }

    int run_Step(const sMultirobotSolution::Step &step)
    {
        std::vector<int> moving;
        int result = sRESULT_SUCCESS;
        for (const Move &move : step.m_Moves)
        {
            int r = move.m_robot_id - 1;
            int to = move.m_dest_vrtx_id;
            if (r < 0 || r >= m_N_Robots || m_position[r] != move.m_src_vrtx_id || to < 0 || to >= m_N_Vertices
                || m_target[r] >= 0 || m_want[to] >= 0 || !is_Edge(move.m_src_vrtx_id, to))
            {
                result = sSEARCH_FOLLOWING_ERROR;
                break;
            }
            m_target[r] = to;
            m_want[to] = r;
            moving.push_back(r);
        }
        if (result == sRESULT_SUCCESS)
        {
            result = make_Chains(moving);
        }
        for (int r = 0; r < m_N_Robots && result == sRESULT_SUCCESS; ++r)
        {
            if (m_target[r] >= 0 && m_position[r] != m_target[r])
            {
                result = turn_Rotation(r);
            }
        }
        for (int r : moving)
        {
            if (m_target[r] >= 0)
            {
                m_want[m_target[r]] = -1;
                m_target[r] = -1;
            }
        }
        return result;
    }

    // Heads first: a robot goes as soon as its target is empty, which lets the one behind go.
    int make_Chains(const std::vector<int> &moving)
    {
        std::vector<int> ready;
        for (int r : moving)
        {
            if (m_occupant[m_target[r]] < 0)
            {
                ready.push_back(r);
            }
        }
        while (!ready.empty())
        {
            int r = ready.back();
            ready.pop_back();
            int from = m_position[r];
            move_Robot(r, m_target[r]);
            int behind = m_want[from];
            if (behind >= 0 && m_position[behind] != m_target[behind])
            {
                ready.push_back(behind);
            }
        }
        // What is left are cycles, or robots entering a vertex whose robot stays.
        for (int r : moving)
        {
            if (m_position[r] == m_target[r])
            {
                continue;
            }
            int c = r;
            int length = 0;
            do
            {
                int o = m_occupant[m_target[c]];
                if (o < 0 || m_target[o] < 0 || m_position[o] == m_target[o] || ++length > m_N_Robots)
                {
                    return sSEARCH_FOLLOWING_ERROR;
                }
                c = o;
            } while (c != r);
            if (length == 2)
            {
                return sSEARCH_FOLLOWING_ERROR;
            }
        }
        return sRESULT_SUCCESS;
    }

    int turn_Rotation(int robot)
    {
        std::vector<int> cycle;
        std::vector<int> seeds;
        std::vector<std::pair<int, int>> movers;
        for (int c = robot; cycle.empty() || c != robot; c = m_occupant[m_target[c]])
        {
            cycle.push_back(c);
            seeds.push_back(m_position[c]);
            movers.push_back(std::make_pair(c, m_target[c]));
        }
        // Small cycles turn best as a whole; a long one would make the region search far too
        // large, so one robot steps aside, the rest move up as a chain, and the one aside
        // finds its way round to the vertex they left.
        if ((int)cycle.size() <= WHOLE_CYCLE_ROBOTS && solve_Region(seeds, movers))
        {
            return sRESULT_SUCCESS;
        }
        // Every (robot, neighbour off the cycle) with the path from the neighbour to the nearest
        // gap, shortest paths first.
        std::vector<std::pair<std::vector<int>, int>> asides;
        for (int b : cycle)
        {
            int from = m_position[b];
            for (int a = m_begin[from]; a < m_begin[from + 1]; ++a)
            {
                int aside = m_adjacency[a];
                if (!on_Cycle(aside))
                {
                    std::vector<int> path;
                    if (path_To_Gap(aside, path))
                    {
                        asides.push_back(std::make_pair(path, b));
                    }
                }
            }
        }
        std::stable_sort(asides.begin(), asides.end(),
                         [](const std::pair<std::vector<int>, int> &x, const std::pair<std::vector<int>, int> &y) {
                             return x.first.size() < y.first.size();
                         });
        for (const std::pair<std::vector<int>, int> &choice : asides)
        {
            const std::vector<int> &path = choice.first;
            int b = choice.second;
            int from = m_position[b];
            int to = m_target[b];
            size_t mark = m_moves.size();
            // The robots on the way move one vertex on, so that the first vertex is empty;
            // they are put back by the region search below.
            std::vector<std::pair<int, int>> movers(1, std::make_pair(b, to));
            for (size_t j = path.size() - 1; j > 0; --j)
            {
                int o = m_occupant[path[j - 1]];
                movers.push_back(std::make_pair(o, path[j - 1]));
                move_Robot(o, path[j]);
            }
            move_Robot(b, path[0]);
            for (int vacated = from, r = m_want[from]; r != b; r = m_want[vacated])
            {
                vacated = m_position[r];
                move_Robot(r, m_target[r]);
            }
            std::vector<int> around = path;
            around.push_back(from);
            around.push_back(to);
            if (solve_Region(around, movers))
            {
                return sRESULT_SUCCESS;
            }
            undo_To(mark);
        }
        return sSEARCH_ROTATION;
    }

    // The vertex holds a robot of the rotation under way.
    bool on_Cycle(int v) const
    {
        int o = m_occupant[v];
        return o >= 0 && m_target[o] >= 0 && m_position[o] != m_target[o];
    }

    // The shortest path from start (off the cycle) to an empty vertex, not through the cycle;
    // false when there is none within a few steps.
    bool path_To_Gap(int start, std::vector<int> &path)
    {
        ++m_stamp;
        std::vector<int> queue(1, start);
        m_seen[start] = m_stamp;
        int gap = m_occupant[start] < 0 ? start : -1;
        for (size_t head = 0; head < queue.size() && gap < 0 && queue.size() < GAP_SEARCH_LIMIT; ++head)
        {
            int x = queue[head];
            for (int a = m_begin[x]; a < m_begin[x + 1] && gap < 0; ++a)
            {
                int y = m_adjacency[a];
                if (m_seen[y] == m_stamp || on_Cycle(y))
                {
                    continue;
                }
                m_seen[y] = m_stamp;
                m_parent[y] = x;
                queue.push_back(y);
                gap = m_occupant[y] < 0 ? y : -1;
            }
        }
        path.clear();
        for (int v = gap; v >= 0; v = v == start ? -1 : m_parent[v])
        {
            path.push_back(v);
        }
        std::reverse(path.begin(), path.end());
        return gap >= 0 && (int)path.size() <= ASIDE_PATH_LIMIT;
    }

    void undo_To(size_t mark)
    {
        while (m_moves.size() > mark)
        {
            Move move = m_moves.back();
            m_moves.pop_back();
            m_occupant[move.m_dest_vrtx_id] = -1;
            m_occupant[move.m_src_vrtx_id] = move.m_robot_id - 1;
            m_position[move.m_robot_id - 1] = move.m_src_vrtx_id;
        }
    }

    // The movers to their vertices and everyone else in a region around the seeds back where
    // they stand, trying regions of more and more gaps.
    bool solve_Region(const std::vector<int> &seeds, const std::vector<std::pair<int, int>> &movers)
    {
        for (int gaps = FIRST_GAPS; gaps <= LAST_GAPS; ++gaps)
        {
            if (!build_Region(seeds, gaps))
            {
                return false;
            }
            bool solved = search_Region(movers);
            for (int v : m_region)
            {
                m_local[v] = -1;
            }
            if (solved)
            {
                return true;
            }
        }
        return false;
    }

    // The seeds and the paths from them to the nearest empty vertices, `gaps` of them in all
    // (empty seeds count); false when they are not there or do not fit.
    bool build_Region(const std::vector<int> &seeds, int gaps)
    {
        m_region.clear();
        ++m_stamp;
        std::vector<int> queue;
        int found = 0;
        for (int v : seeds)
        {
            if (m_seen[v] != m_stamp)
            {
                add_Region(v);
                m_seen[v] = m_stamp;
                queue.push_back(v);
                found += m_occupant[v] < 0 ? 1 : 0;
            }
        }
        for (size_t head = 0; head < queue.size() && found < gaps && queue.size() < GAP_SEARCH_LIMIT; ++head)
        {
            int x = queue[head];
            for (int a = m_begin[x]; a < m_begin[x + 1] && found < gaps; ++a)
            {
                int y = m_adjacency[a];
                if (m_seen[y] == m_stamp)
                {
                    continue;
                }
                m_seen[y] = m_stamp;
                m_parent[y] = x;
                queue.push_back(y);
                if (m_occupant[y] < 0)
                {
                    ++found;
                    for (int p = y; m_local[p] < 0; p = m_parent[p])
                    {
                        add_Region(p);
                    }
                }
            }
        }
        bool fits = found >= gaps && (int)m_region.size() <= MAX_REGION_VERTICES
            && (int)m_region.size() - found <= MAX_REGION_ROBOTS;
        if (!fits)
        {
            for (int v : m_region)
            {
                m_local[v] = -1;
            }
            m_region.clear();
        }
        return fits;
    }

    void add_Region(int v)
    {
        m_local[v] = (int)m_region.size();
        m_region.push_back(v);
    }

    // Weighted best-first search over the places of the region's robots: the movers to their
    // vertices, everyone else back where they stand.
    bool search_Region(const std::vector<std::pair<int, int>> &movers)
    {
        int n = (int)m_region.size();
        std::vector<std::vector<int>> near(n);
        for (int i = 0; i < n; ++i)
        {
            int v = m_region[i];
            for (int a = m_begin[v]; a < m_begin[v + 1]; ++a)
            {
                if (m_local[m_adjacency[a]] >= 0)
                {
                    near[i].push_back(m_local[m_adjacency[a]]);
                }
            }
        }
        std::vector<int> robots;
        std::vector<int> goal;
        for (const std::pair<int, int> &mover : movers)
        {
            robots.push_back(mover.first);
            goal.push_back(m_local[mover.second]);
        }
        for (int i = 0; i < n; ++i)
        {
            int o = m_occupant[m_region[i]];
            bool moving = false;
            for (const std::pair<int, int> &mover : movers)
            {
                moving = moving || mover.first == o;
            }
            if (o >= 0 && !moving)
            {
                robots.push_back(o);
                goal.push_back(i);
            }
        }
        int m = (int)robots.size();
        // Distances inside the region to every goal place.
        std::vector<std::vector<int>> distance(m, std::vector<int>(n, n + 1));
        for (int k = 0; k < m; ++k)
        {
            std::vector<int> queue(1, goal[k]);
            distance[k][goal[k]] = 0;
            for (size_t head = 0; head < queue.size(); ++head)
            {
                int x = queue[head];
                for (int y : near[x])
                {
                    if (distance[k][y] > n)
                    {
                        distance[k][y] = distance[k][x] + 1;
                        queue.push_back(y);
                    }
                }
            }
        }
        auto estimate = [&](const std::string &key) {
            int h = 0;
            for (int k = 0; k < m; ++k)
            {
                h += distance[k][(unsigned char)key[k]];
            }
            return h;
        };
        std::string start(m, '\0');
        for (int k = 0; k < m; ++k)
        {
            start[k] = (char)m_local[m_position[robots[k]]];
        }
        struct State
        {
            std::string m_key;
            int m_parent;
            int m_g;
        };
        std::vector<State> states;
        std::unordered_map<std::string, int> known;
        typedef std::pair<int, int> Entry; // (priority, state index)
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
        states.push_back(State{start, -1, 0});
        known.emplace(start, 0);
        open.push(Entry(ESTIMATE_WEIGHT * estimate(start), 0));
        int reached = -1;
        std::vector<int> holder(n);
        while (!open.empty() && reached < 0 && states.size() < STATE_CAP)
        {
            int index = open.top().second;
            open.pop();
            const State state = states[index];
            if (estimate(state.m_key) == 0)
            {
                reached = index;
                break;
            }
            std::fill(holder.begin(), holder.end(), -1);
            for (int k = 0; k < m; ++k)
            {
                holder[(unsigned char)state.m_key[k]] = k;
            }
            for (int k = 0; k < m; ++k)
            {
                int at = (unsigned char)state.m_key[k];
                for (int to : near[at])
                {
                    if (holder[to] >= 0)
                    {
                        continue;
                    }
                    std::string key = state.m_key;
                    key[k] = (char)to;
                    if (known.count(key) != 0)
                    {
                        continue;
                    }
                    int child = (int)states.size();
                    int priority = state.m_g + 1 + ESTIMATE_WEIGHT * estimate(key);
                    known.emplace(key, child);
                    states.push_back(State{std::move(key), index, state.m_g + 1});
                    open.push(Entry(priority, child));
                }
            }
        }
        if (reached < 0)
        {
            return false;
        }
        std::vector<int> path;
        for (int s = reached; s >= 0; s = states[s].m_parent)
        {
            path.push_back(s);
        }
        std::reverse(path.begin(), path.end());
        for (size_t i = 1; i < path.size(); ++i)
        {
            const std::string &before = states[path[i - 1]].m_key;
            const std::string &after = states[path[i]].m_key;
            for (int k = 0; k < m; ++k)
            {
                if (before[k] != after[k])
                {
                    move_Robot(robots[k], m_region[(unsigned char)after[k]]);
                }
            }
        }
        return true;
    }

    std::vector<int> m_begin;
    std::vector<int> m_adjacency;
    int m_N_Vertices;
    int m_N_Robots;
    std::vector<int> m_position;
    std::vector<int> m_occupant;
    // This step's target per robot (-1 none) and the robot entering a vertex (-1 none).
    std::vector<int> m_target;
    std::vector<int> m_want;
    // The region around a rotation: its vertices and each vertex's index in it (-1 outside).
    std::vector<int> m_region;
    std::vector<int> m_local;
    std::vector<uint64_t> m_seen;
    std::vector<int> m_parent;
    uint64_t m_stamp;
    std::vector<Move> m_moves;
};

} // namespace

int unroll_Standard(const sUndirectedGraph &graph, const sRobotArrangement &initial, const sMultirobotSolution &plan,
                    std::vector<Move> &moves, int *bad_step)
{
    if (initial.get_VertexCount() != graph.get_VertexCount())
    {
        if (bad_step != nullptr)
        {
            *bad_step = 0;
        }
        return sSEARCH_FOLLOWING_ERROR;
    }
    Unroller unroller(graph, initial);
    return unroller.run(plan, moves, bad_step);
}

} // namespace sVarno
