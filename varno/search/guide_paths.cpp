/*
 * Gives each robot a path to its goal that bends away from the paths of the others. compute()
 * checks its input, builds the per-arc and per-vertex tables, then repeatedly takes a robot's old
 * path out of the use counts, searches again under the costs those counts give, and puts the new
 * path in. The counts must match the stored paths at every step, since the next robot's arc costs
 * are read from them. Lookups afterwards use only the stored paths and their sorted index, not the
 * caller's graph.
 */
#include "varno/search/guide_paths.h"

#include "varno/core/types.h"

#include <algorithm>
#include <functional>
#include <queue>

namespace sVarno
{

namespace
{

// Expansions between two looks at the clock.
const int CLOCK_EVERY = 256;
// The default costs (setup_Costs): opposite traffic weighs ten times the crowd; a robot
// resting at its goal is pushed off it by whoever passes.
const double DEFAULT_CROWD = 0.03;
const double DEFAULT_OPPOSITE = 0.3;
const double DEFAULT_GOAL = 0.5;

} // namespace

sGuidePaths::sGuidePaths()
    : m_crowd(DEFAULT_CROWD), m_opposite(DEFAULT_OPPOSITE), m_goal(DEFAULT_GOAL), m_begin(nullptr),
      m_adjacency(nullptr), m_stamp(0), m_passes(0)
{
}

// Clamping at zero keeps every arc cost at 1 or more, so the goal distance never overestimates
// what is left and plan_Robot need not reopen a closed vertex.
void sGuidePaths::setup_Costs(double crowd, double opposite, double goal)
{
    m_crowd = std::max(0.0, crowd);
    m_opposite = std::max(0.0, opposite);
    m_goal = std::max(0.0, goal);
}

int sGuidePaths::get_PassCount(void) const { return m_passes; }

const std::vector<int> &sGuidePaths::get_Path(int robot) const
{
    // An empty path that outlives the call, so that a reference can be returned for an unknown
    // robot too.
    static const std::vector<int> none;
    return robot >= 0 && robot < (int)m_paths.size() ? m_paths[robot] : none;
}

int sGuidePaths::find_Index(int robot, int vertex) const
{
    if (robot < 0 || robot >= (int)m_index.size())
    {
        return -1;
    }
    const std::vector<std::pair<int, int>> &index = m_index[robot];
    // Places start at 0, so (vertex, -1) sorts just before the vertex's entry. The path 4, 7, 2 is
    // indexed as (2,2), (4,0), (7,1); looking up 4 lands on (4,0) and gives place 0.
    auto found = std::lower_bound(index.begin(), index.end(), std::make_pair(vertex, -1));
    return found != index.end() && found->first == vertex ? found->second : -1;
}

// Before the first compute the index is empty, so the lookup answers -1 without touching m_paths.
int sGuidePaths::get_Next(int robot, int vertex) const
{
    int k = find_Index(robot, vertex);
    return k >= 0 && k + 1 < (int)m_paths[robot].size() ? m_paths[robot][k + 1] : -1;
}

// A linear scan of u's arcs. Of parallel arcs the first is returned each time, so adding and
// removing a path change the same counter.
int sGuidePaths::arc_Of(int u, int v) const
{
    for (int a = (*m_begin)[u]; a < (*m_begin)[u + 1]; ++a)
    {
        if ((*m_adjacency)[a] == v)
        {
            return a;
        }
    }
    return -1;
}

double sGuidePaths::arc_Cost(int arc) const
{
    // A graph given one way only has no opposite traffic to count.
    const int reverse = m_reverse[arc];
    // With the default costs, a head on two other paths, one of them running against this arc,
    // costs 1 + 2 * 0.03 + 0.3 = 1.36.
    return 1.0 + m_crowd * m_vertex_use[(*m_adjacency)[arc]] + (reverse >= 0 ? m_opposite * m_arc_use[reverse] : 0.0);
}

// A sign of +1 adds the path and -1 takes it out again; an empty path changes nothing. Both calls
// must see the same path, or the counts drift.
void sGuidePaths::count_Path(const std::vector<int> &path, int sign)
{
    for (size_t k = 0; k < path.size(); ++k)
    {
        m_vertex_use[path[k]] += sign;
        if (k > 0)
        {
            m_arc_use[arc_Of(path[k - 1], path[k])] += sign;
        }
    }
}

void sGuidePaths::index_Path(int robot)
{
    const std::vector<int> &path = m_paths[robot];
    std::vector<std::pair<int, int>> &index = m_index[robot];
    index.clear();
    for (size_t k = 0; k < path.size(); ++k)
    {
        index.push_back(std::make_pair(path[k], (int)k));
    }
    std::sort(index.begin(), index.end());
}

// Also false when the goal cannot be reached; path is written only on success.
bool sGuidePaths::plan_Robot(int start, int goal, const int *distance, const sDeadline &deadline,
                             std::vector<int> &path)
{
    const std::vector<int> &begin = *m_begin;
    const std::vector<int> &adjacency = *m_adjacency;
    if (distance[start] < 0)
    {
        return false;
    }
    // The first search after compute has stamp 1 and so marks 2 and 3, which a cleared entry of 0
    // never equals. Starting over before the doubled stamp overflows needs the marks cleared, or
    // old ones would look current.
    if (++m_stamp >= 0x7fffffffU)
    {
        std::fill(m_closed.begin(), m_closed.end(), 0);
        m_stamp = 1;
    }
    // Open in this search: twice the stamp; closed: one more. One array serves both marks
    // and is never cleared between searches.
    const uint32_t open_mark = m_stamp << 1, closed_mark = (m_stamp << 1) | 1;
    // Ordered by estimated total cost, then by vertex number, so ties resolve the same way on each
    // run.
    typedef std::pair<double, int> Entry;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
    m_g[start] = 0.0;
    m_parent[start] = -1;
    m_closed[start] = open_mark;
    queue.push(Entry(distance[start], start));
    int expansions = 0;
    while (!queue.empty())
    {
        int v = queue.top().second;
        queue.pop();
        // A vertex is pushed again whenever its cost falls; the dearer copies left in the queue
        // are dropped here.
        if (m_closed[v] == closed_mark)
        {
            continue;
        }
        m_closed[v] = closed_mark;
        if (v == goal)
        {
            path.clear();
            for (int u = goal; u >= 0; u = m_parent[u])
            {
                path.push_back(u);
            }
            std::reverse(path.begin(), path.end());
            return true;
        }
        if (++expansions % CLOCK_EVERY == 0 && deadline.is_Passed())
        {
            return false;
        }
        for (int a = begin[v]; a < begin[v + 1]; ++a)
        {
            int u = adjacency[a];
            if (m_closed[u] == closed_mark || distance[u] < 0)
            {
                continue;
            }
            // The surcharge is charged once however many robots share that goal, and never for
            // entering the robot's own.
            double g = m_g[v] + arc_Cost(a) + (u != goal && m_goal_count[u] > 0 ? m_goal : 0.0);
            // Without the open mark m_g[u] is left over from an earlier search, so it must not be
            // compared.
            if (m_closed[u] != open_mark || g < m_g[u])
            {
                m_g[u] = g;
                m_parent[u] = v;
                m_closed[u] = open_mark;
                queue.push(Entry(g + distance[u], u));
            }
        }
    }
    return false;
}

int sGuidePaths::compute(const std::vector<int> &begin, const std::vector<int> &adjacency,
                         const std::vector<const int *> &distances, const std::vector<int> &start,
                         const std::vector<int> &goals, int passes, const sDeadline &deadline, size_t byte_limit)
{
    m_begin = &begin;
    m_adjacency = &adjacency;
    const int vertices = begin.empty() || begin.back() != (int)adjacency.size() ? -1 : (int)begin.size() - 1;
    const int robots = (int)goals.size();
    // Earlier results go before the checks, so a refused call leaves every robot unguided.
    m_passes = 0;
    m_paths.clear();
    m_index.clear();
    if (vertices < 0 || start.size() != goals.size() || distances.size() < goals.size())
    {
        return sSEARCH_INSTANCE_ERROR;
    }
    for (int r = 0; r < robots; ++r)
    {
        if (start[r] < 0 || start[r] >= vertices || goals[r] < 0 || goals[r] >= vertices || distances[r] == nullptr)
        {
            return sSEARCH_INSTANCE_ERROR;
        }
    }
    for (int target : adjacency)
    {
        if (target < 0 || target >= vertices)
        {
            return sSEARCH_INSTANCE_ERROR;
        }
    }
    m_paths.assign(robots, std::vector<int>());
    m_index.assign(robots, std::vector<std::pair<int, int>>());
    // Per vertex its use, goals, cost, parent and mark; per arc its use and reverse, and an
    // entry of the search's queue at most; per robot a path and its index.
    const size_t fixed_bytes = (size_t)vertices * (4 * sizeof(int) + sizeof(double))
        + adjacency.size() * (2 * sizeof(int) + sizeof(std::pair<double, int>))
        + (size_t)robots * 2 * sizeof(std::vector<int>);
    // Checked before the tables below are allocated.
    if (fixed_bytes > byte_limit)
    {
        return sSEARCH_GUIDE_SIZE_LIMIT;
    }
    m_vertex_use.assign(vertices, 0);
    m_goal_count.assign(vertices, 0);
    for (int goal : goals)
    {
        ++m_goal_count[goal];
    }
    m_arc_use.assign(adjacency.size(), 0);
    m_reverse.assign(adjacency.size(), -1);
    for (int v = 0; v < vertices; ++v)
    {
        for (int a = begin[v]; a < begin[v + 1]; ++a)
        {
            // Stays -1 where the graph has no arc back, which arc_Cost takes as no opposite
            // traffic.
            m_reverse[a] = arc_Of(adjacency[a], v);
        }
    }
    m_g.assign(vertices, 0.0);
    m_parent.assign(vertices, -1);
    m_closed.assign(vertices, 0);
    m_stamp = 0;
    // A path entry is held three times: the path, and its vertex and place in the index.
    const size_t entry_bytes = sizeof(int) + sizeof(std::pair<int, int>);
    size_t path_bytes = 0;
    std::vector<int> path;
    for (int pass = 0; pass < passes; ++pass)
    {
        for (int r = 0; r < robots; ++r)
        {
            if (deadline.is_Passed())
            {
                return sSEARCH_GUIDE_STOPPED;
            }
            // The robot must not pay for its own old path. Each way out below that keeps the old
            // path counts it in again.
            count_Path(m_paths[r], -1);
            if (!plan_Robot(start[r], goals[r], distances[r], deadline, path))
            {
                count_Path(m_paths[r], +1);
                // Unreachable goals are the caller's to refuse; here the robot goes unguided.
                if (deadline.is_Passed())
                {
                    return sSEARCH_GUIDE_STOPPED;
                }
                continue;
            }
            // path_bytes already includes the old path, so the subtraction cannot go below zero.
            // With 4-byte ints an entry takes 12 bytes: replacing 10 vertices by 14 adds 48.
            size_t grown = path_bytes - m_paths[r].size() * entry_bytes + path.size() * entry_bytes;
            if (fixed_bytes + grown > byte_limit)
            {
                count_Path(m_paths[r], +1);
                return sSEARCH_GUIDE_SIZE_LIMIT;
            }
            path_bytes = grown;
            // After the swap path holds the old vertices, merely as a buffer that the next search
            // overwrites.
            m_paths[r].swap(path);
            count_Path(m_paths[r], +1);
            index_Path(r);
        }
        // Reached only when the pass went through all robots; an early return leaves the count at
        // the passes before.
        ++m_passes;
    }
    return sRESULT_SUCCESS;
}

} // namespace sVarno
