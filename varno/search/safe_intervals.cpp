/*
 * Plans one robot's path through a table of the (vertex, step) cells that other robots occupy,
 * arriving by a limit and resting on the goal up to the horizon. find_Path searches over runs, the
 * unbroken stretches of free steps at a vertex, while find_Path_By_Steps answers the same question
 * one cell at a time. setup_Tables must come before either. Both searches share the marks in
 * m_seen, which a new stamp invalidates at the start of each search. The runs are cached per
 * vertex and found again when the caller's version of that vertex changes or, without versions, in
 * every search.
 */
#include "varno/search/safe_intervals.h"

#include <algorithm>

namespace sVarno
{

namespace
{

// Neighbour indices start at 0, so -1 cannot be mistaken for a move.
const int16_t WAITED = -1;
// With versions the runs stay from search to search; past this many entries (stale ones
// included) they are all found again.
const size_t MAX_KEPT_RUNS = (size_t)1 << 22;

// Smallest f first; among equals the later arrival, which is closer to the goal.
bool is_Later(int f_a, int g_a, int f_b, int g_b) { return f_a > f_b || (f_a == f_b && g_a < g_b); }

} // namespace

// The busy table is kept as a pointer, not copied, so it must outlive the searches. Call this
// again when the tables move or change size.
void sSafeIntervalSearch::setup_Tables(const sOccupancy &occupancy)
{
    m_table = occupancy;
    m_busy = occupancy.m_busy;
    // Steps 0 to the horizon both count: a horizon of 10 gives 11 cells per vertex.
    m_width = (size_t)occupancy.m_horizon + 1;
    const size_t cells = m_width * (size_t)occupancy.m_N_Vertices;
    // Fresh marks never equal the stamp, which only grows (or wraps and clears them all).
    if (m_seen.size() != cells)
    {
        m_seen.assign(cells, 0);
        m_state.assign(cells, 0);
        m_from.clear();
    }
    // Checked apart from the cell count, which can stay equal while the vertices change: 10
    // vertices by 6 steps and 6 by 10 are both 60 cells.
    if (m_run_stamp.size() != (size_t)occupancy.m_N_Vertices)
    {
        m_run_stamp.assign(occupancy.m_N_Vertices, 0);
        m_run_kept.assign(occupancy.m_N_Vertices, 0);
        m_run_version.assign(occupancy.m_N_Vertices, 0);
        m_run_first.assign(occupancy.m_N_Vertices, 0);
        m_run_count.assign(occupancy.m_N_Vertices, 0);
    }
    // New tables: no run kept from the old ones is valid.
    forget_Runs();
}

// Moving to a new generation invalidates every vertex's kept runs without touching them. It has to
// go with the clear, since m_run_first holds offsets into m_runs. Generation 0 is skipped because
// it is the value of a fresh entry.
void sSafeIntervalSearch::forget_Runs(void)
{
    m_runs.clear();
    if (++m_run_generation == 0)
    {
        std::fill(m_run_kept.begin(), m_run_kept.end(), 0);
        m_run_generation = 1;
    }
}

// Saves clearing all cells before each search: a mark counts only if it equals the current stamp.
// On wrapping to 0, the value of unused marks, everything is cleared once.
void sSafeIntervalSearch::next_Stamp(void)
{
    if (++m_stamp == 0)
    {
        std::fill(m_seen.begin(), m_seen.end(), 0);
        std::fill(m_run_stamp.begin(), m_run_stamp.end(), 0);
        m_stamp = 1;
    }
}

// Asks the callback on every 256th call only. The searches do not reset the count, so many short
// ones still reach the check.
bool sSafeIntervalSearch::is_Stopped(void) { return (++m_clock & 255) == 0 && m_stop && m_stop(); }

// The robot can settle on the goal only after this step: with the goal taken at steps 3 and 7 the
// result is 7, and the earliest lasting arrival is 8. Returns -1 for a goal that is never taken.
int sSafeIntervalSearch::last_Taken(int goal) const
{
    for (int t = m_table.m_horizon; t >= 0; --t)
    {
        if (!is_Free(goal, t))
        {
            return t;
        }
    }
    return -1;
}

// Appends the vertex's runs to m_runs as (first, last) pairs: a column 1,0,0,1,0 gives (1,2) and
// (4,4), a count of 2. Replaced runs stay behind as dead entries until forget_Runs. The append may
// move the vector, so take pointers into it only after this call.
void sSafeIntervalSearch::load_Runs(int vertex)
{
    if (m_table.m_version == nullptr)
    {
        if (m_run_stamp[vertex] == m_stamp)
        {
            return;
        }
        m_run_stamp[vertex] = m_stamp;
    }
    else
    {
        if (m_run_kept[vertex] == m_run_generation && m_run_version[vertex] == m_table.m_version[vertex])
        {
            return;
        }
        m_run_kept[vertex] = m_run_generation;
        m_run_version[vertex] = m_table.m_version[vertex];
    }
    m_run_first[vertex] = (int)m_runs.size();
    const uint8_t *column = m_busy + (size_t)vertex * m_width;
    const int last = m_table.m_horizon;
    int t = 0;
    while (t <= last)
    {
        while (t <= last && column[t] != 0)
        {
            ++t;
        }
        if (t > last)
        {
            break;
        }
        const int first = t;
        while (t <= last && column[t] == 0)
        {
            ++t;
        }
        m_runs.push_back(first);
        m_runs.push_back(t - 1);
    }
    m_run_count[vertex] = ((int)m_runs.size() - m_run_first[vertex]) / 2;
}

// Runs of one vertex never overlap, so vertex and end identify a run, and each run has one node
// with its earliest arrival; a later arrival adds nothing, as the robot could have waited there.
// An improved node is pushed again, and its old heap entry is recognised by its outdated arrival.
void sSafeIntervalSearch::reach(int vertex, int arrival, int end, int parent, const int *distance)
{
    const size_t key = (size_t)end * m_table.m_N_Vertices + vertex;
    int node;
    if (m_seen[key] == m_stamp)
    {
        node = m_state[key];
        if (m_nodes[node].m_arrival <= arrival)
        {
            return;
        }
        m_nodes[node].m_arrival = arrival;
        m_nodes[node].m_parent = parent;
    }
    else
    {
        m_seen[key] = m_stamp;
        node = (int)m_nodes.size();
        m_state[key] = node;
        m_nodes.push_back(Node{vertex, arrival, end, parent});
    }
    ++m_visited;
    m_open.push_back(Entry{arrival + distance[vertex], arrival, node});
    std::push_heap(m_open.begin(), m_open.end(),
                   [](const Entry &a, const Entry &b) { return is_Later(a.m_f, a.m_g, b.m_f, b.m_g); });
}

// Clips the limit to the horizon, for the caller too, and rejects hopeless cases before any
// search: a start too far away or taken at step 0, or a goal still taken at the limit or later.
bool sSafeIntervalSearch::begin_Search(int start, int goal, const int *distance, int &limit, int &last_taken)
{
    m_visited = 0;
    limit = std::min(limit, m_table.m_horizon);
    last_taken = last_Taken(goal);
    return distance[start] <= limit && last_taken < limit && is_Free(start, 0);
}

bool sSafeIntervalSearch::find_Path(int start, int goal, const int *distance, int limit, int *path)
{
    const int H = m_table.m_horizon;
    int last_taken;
    if (!begin_Search(start, goal, distance, limit, last_taken))
    {
        return false;
    }
    next_Stamp();
    m_nodes.clear();
    m_open.clear();
    // Must precede the first load_Runs. The size is tested only between searches, since dropping
    // runs halfway would break the offsets in use.
    if (m_table.m_version == nullptr || m_runs.size() > MAX_KEPT_RUNS)
    {
        forget_Runs();
    }
    load_Runs(start);
    // begin_Search found the start free at step 0, so its first run begins there and the value
    // read is that run's end.
    reach(start, 0, m_runs[m_run_first[start] + 1], -1, distance);
    const bool strict = m_table.m_rule == sMoveRule::strict;
    const int V = m_table.m_N_Vertices;
    auto later = [](const Entry &a, const Entry &b) { return is_Later(a.m_f, a.m_g, b.m_f, b.m_g); };
    while (!m_open.empty())
    {
        // The cap counts entries pushed, not popped. A false from here means the search gave up,
        // not that no path exists.
        if (is_Stopped() || m_visited > m_cap)
        {
            return false;
        }
        std::pop_heap(m_open.begin(), m_open.end(), later);
        const Entry entry = m_open.back();
        m_open.pop_back();
        // A copy, because reach() may grow m_nodes and move its elements.
        const Node node = m_nodes[entry.m_node];
        if (node.m_arrival != entry.m_g)
        {
            continue;
        }
        const int u = node.m_vertex, a = node.m_arrival;
        // Only the goal's run that lasts to the horizon will do; in an earlier one the robot would
        // have to leave again. The path is then filled backwards, each vertex held until the step
        // before the next arrival: a parent reached at 2 with a child reached at 5 fills steps 2,
        // 3 and 4.
        if (u == goal && node.m_end == H)
        {
            for (int s = H; s >= a; --s)
            {
                path[s] = goal;
            }
            int child = entry.m_node;
            for (int parent = node.m_parent; parent >= 0; parent = m_nodes[parent].m_parent)
            {
                for (int s = m_nodes[child].m_arrival - 1; s >= m_nodes[parent].m_arrival; --s)
                {
                    path[s] = m_nodes[parent].m_vertex;
                }
                child = parent;
            }
            return true;
        }
        // Arrivals at a neighbour: one step after a departure from this run. Under the strict
        // rule u must still be free at the arrival; under the standard rule someone may follow
        // in, so the last departure is at the run's end.
        const int latest = std::min(strict ? node.m_end : node.m_end + 1, limit);
        for (int i = m_table.m_adjacency_begin[u]; i < m_table.m_adjacency_begin[u + 1]; ++i)
        {
            const int w = m_table.m_adjacency[i];
            // Leaves enough steps for the rest of the way: with limit 20 and distance 6, w must be
            // reached by step 14.
            const int hi = std::min(latest, limit - distance[w]);
            if (hi <= a)
            {
                continue;
            }
            load_Runs(w);
            // Taken after load_Runs, and valid throughout the loop because reach() does not touch
            // m_runs.
            const int *run = &m_runs[m_run_first[w]];
            const int arc = i - m_table.m_adjacency_begin[u];
            // The first run that ends after a: a crowded vertex has hundreds before it.
            int k = 0;
            // Halves the range on the runs' ends, which ascend. For ends 3, 8, 12 and a = 8, the
            // probe at 8 moves k to 2, the probe at 12 empties the range, and k = 2 is the run to
            // start from.
            for (int count = m_run_count[w]; count > 0;)
            {
                const int half = count / 2;
                if (run[2 * (k + half) + 1] <= a)
                {
                    k += half + 1;
                    count -= half + 1;
                }
                else
                {
                    count = half;
                }
            }
            for (run += 2 * k; k < m_run_count[w]; ++k, run += 2)
            {
                // The strict rule wants w free when the step starts too.
                int tau = std::max(a + 1, strict ? run[0] + 1 : run[0]);
                // With a = 3 and a run of steps 5 to 9, tau is 6 under the strict rule and 5 under
                // the standard one.
                const int top = std::min(hi, run[1]);
                if (run[0] > hi)
                {
                    break;
                }
                // u is free throughout the node's own run, so such a swap can occur only at the
                // step right after it.
                if (!strict)
                {
                    // Not against a robot that comes from w onto u in the same step.
                    while (tau <= top && m_table.m_arrived[(size_t)tau * V + u] == arc)
                    {
                        ++tau;
                    }
                }
                if (tau <= top)
                {
                    reach(w, tau, run[1], entry.m_node, distance);
                }
            }
        }
    }
    return false;
}

// Here a state is a single cell, whose step is its arrival, so the first visit is final and cells
// are marked when pushed. Occupancy is read from m_who, not from m_busy.
bool sSafeIntervalSearch::find_Path_By_Steps(int start, int goal, const int *distance, int limit, int *path)
{
    const int H = m_table.m_horizon;
    int last_taken;
    if (!begin_Search(start, goal, distance, limit, last_taken))
    {
        return false;
    }
    const size_t V = (size_t)m_table.m_N_Vertices;
    // Allocated at the first use after a resize, as find_Path does without it.
    if (m_from.size() != m_seen.size())
    {
        m_from.assign(m_seen.size(), WAITED);
    }
    next_Stamp();
    struct Step
    {
        int m_f, m_time, m_vertex;
    };
    std::vector<Step> open;
    auto later = [](const Step &a, const Step &b) { return is_Later(a.m_f, a.m_time, b.m_f, b.m_time); };
    open.push_back(Step{distance[start], 0, start});
    m_seen[start] = m_stamp;
    m_from[start] = WAITED;
    m_visited = 1;
    const int *who = m_table.m_who;
    auto free_At = [&](int v, int t) { return who[(size_t)t * V + v] == 0; };
    while (!open.empty())
    {
        if (is_Stopped() || m_visited > m_cap)
        {
            return false;
        }
        std::pop_heap(open.begin(), open.end(), later);
        const Step step = open.back();
        open.pop_back();
        const int t = step.m_time, u = step.m_vertex;
        if (u == goal && t > last_taken)
        {
            for (int s = H; s > t; --s)
            {
                path[s] = goal;
            }
            int v = u;
            // Walks back one step at a time: m_from gives the index, in v's own neighbour list, of
            // the vertex the robot came from, or WAITED when it stood still.
            for (int s = t; s >= 0; --s)
            {
                path[s] = v;
                const int from = m_from[(size_t)s * V + v];
                if (from != WAITED)
                {
                    v = m_table.m_adjacency[m_table.m_adjacency_begin[v] + from];
                }
            }
            return true;
        }
        // The limit is at most the horizon, so this also keeps the reads of row t + 1 inside the
        // table.
        if (t >= limit)
        {
            continue;
        }
        // Waiting needs u free at t + 1; so does leaving it under the strict rule, while the
        // standard rule lets another robot follow in.
        const bool stays_free = free_At(u, t + 1);
        if (!stays_free && m_table.m_rule == sMoveRule::strict)
        {
            continue;
        }
        const size_t row = (size_t)(t + 1) * V;
        auto visit = [&](int w, int from) {
            if (t + 1 + distance[w] > limit || m_seen[row + w] == m_stamp)
            {
                return;
            }
            m_seen[row + w] = m_stamp;
            m_from[row + w] = (int16_t)from;
            ++m_visited;
            open.push_back(Step{t + 1 + distance[w], t + 1, w});
            std::push_heap(open.begin(), open.end(), later);
        };
        if (stays_free)
        {
            visit(u, WAITED);
        }
        for (int i = m_table.m_adjacency_begin[u]; i < m_table.m_adjacency_begin[u + 1]; ++i)
        {
            const int w = m_table.m_adjacency[i];
            // The strict rule wants w empty already at t; the standard one forbids only trading
            // places with a robot that comes from w onto u.
            const bool allowed = m_table.m_rule == sMoveRule::strict
                ? free_At(w, t)
                : m_table.m_arrived[row + u] != i - m_table.m_adjacency_begin[u];
            if (free_At(w, t + 1) && allowed)
            {
                // Stores u's index in w's list, not w's in u's, because the walk back starts from
                // w.
                visit(w, m_table.m_reverse[i]);
            }
        }
    }
    // Every cell that could still meet the limit has been tried.
    return false;
}

} // namespace sVarno
