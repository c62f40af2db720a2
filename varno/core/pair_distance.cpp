#include "varno/core/pair_distance.h"

#include "varno/core/distances.h"
#include "varno/core/types.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <new>
#include <utility>

namespace sVarno
{

namespace
{

const int MOST_LANDMARKS = 8;
// A landmark's row costs a whole search of the graph; a pair search with landmarks a small part
// of one. Below this many pairs a landmark does not pay for itself.
const int QUERIES_PER_LANDMARK = 4;
// Vertices taken from the open list between two stop checks.
const int STOP_INTERVAL = 4096;

} // namespace

sPairDistance::sPairDistance(const sUndirectedGraph &graph, int queries)
    : m_graph(graph), m_stopped(false), m_neighbours(graph),
      m_wanted_Landmarks(std::min(MOST_LANDMARKS, std::max(0, queries) / QUERIES_PER_LANDMARK)),
      m_landmarks_Chosen(false), m_landmark_Count(0), m_target_Row(nullptr), m_depth(graph.get_VertexCount(), 0),
      m_visit(graph.get_VertexCount(), 0), m_search(0)
{
}

void sPairDistance::set_Stop(std::function<bool(void)> stop) { m_stop = std::move(stop); }

bool sPairDistance::is_Stopped(void) const { return m_stopped; }

int sPairDistance::get_LandmarkCount(void) const { return m_landmark_Count; }

void sPairDistance::choose_Landmarks(int first)
{
    m_landmarks_Chosen = true;
    const size_t N_Vertices = m_depth.size();
    const size_t affordable = sPAIR_LANDMARK_BYTES / (sizeof(int) * std::max<size_t>(N_Vertices, 1));
    int count = (int)std::min<size_t>((size_t)m_wanted_Landmarks, affordable);
    if (count < 1)
        return;
    std::vector<int> nearest;
    try
    {
        m_landmark_Rows.assign(N_Vertices * count, -1);
        nearest.assign(N_Vertices, INT_MAX);
    }
    catch (const std::bad_alloc &)
    {
        // Without landmarks every search is a plain breadth-first one: slower, never wrong.
        std::vector<int>().swap(m_landmark_Rows);
        return;
    }
    // Each landmark is the vertex farthest from those chosen so far, so that the bounds of
    // different landmarks point different ways; vertices the first cannot reach are never
    // chosen (their bound from it is none anyway).
    sDistances rows(m_graph, sizeof(int) * N_Vertices);
    if (m_stop)
        rows.set_Stop(m_stop);
    int landmark = first;
    for (int l = 0; l < count; ++l)
    {
        const int *row = rows.get_Row(landmark);
        if (row == nullptr)
        {
            // The rows so far are laid out for all of them: start without any (and after a stop,
            // try again at the next measure).
            count = 0;
            m_landmarks_Chosen = rows.get_Result() != sGRAPH_DISTANCE_STOPPED;
            break;
        }
        int farthest = landmark, farthest_Distance = -1;
        for (size_t v = 0; v < N_Vertices; ++v)
        {
            m_landmark_Rows[v * count + l] = row[v];
            if (row[v] < 0)
                continue;
            nearest[v] = std::min(nearest[v], row[v]);
            if (nearest[v] > farthest_Distance)
            {
                farthest_Distance = nearest[v];
                farthest = (int)v;
            }
        }
        rows.drop_Row(landmark);
        landmark = farthest;
    }
    m_landmark_Count = count;
    if (count == 0)
        std::vector<int>().swap(m_landmark_Rows);
}

int sPairDistance::bound(int vertex) const
{
    const int *row = m_landmark_Rows.data() + (size_t)vertex * m_landmark_Count;
    int best = 0;
    for (int l = 0; l < m_landmark_Count; ++l)
    {
        // A landmark that does not reach both says nothing about the pair.
        if (row[l] < 0 || m_target_Row[l] < 0)
            continue;
        best = std::max(best, std::abs(row[l] - m_target_Row[l]));
    }
    return best;
}

int sPairDistance::measure(int target, int source)
{
    const int N_Vertices = (int)m_depth.size();
    m_stopped = false;
    if (target < 0 || target >= N_Vertices || source < 0 || source >= N_Vertices)
        return -1;
    if (target == source)
        return 0;
    if (!m_landmarks_Chosen)
        choose_Landmarks(target);
    if (m_stop && m_stop())
    {
        m_stopped = true;
        return -1;
    }
    if (++m_search == 0)
    {
        std::fill(m_visit.begin(), m_visit.end(), 0u);
        m_search = 1;
    }
    m_target_Row = m_landmark_Rows.data() + (size_t)target * m_landmark_Count;
    for (std::vector<int> &bucket : m_buckets)
        bucket.clear();

    // The search runs from source to target; an entry whose depth has since been lowered is
    // stale and skipped when it comes up.
    int level = bound(source);
    size_t open = 1;
    m_depth[source] = 0;
    m_visit[source] = m_search;
    m_buckets[level % 3].push_back(source);
    for (int taken = 0; open > 0; ++taken)
    {
        if (m_stop && taken % STOP_INTERVAL == STOP_INTERVAL - 1 && m_stop())
        {
            m_stopped = true;
            return -1;
        }
        std::vector<int> &bucket = m_buckets[level % 3];
        if (bucket.empty())
        {
            ++level;
            continue;
        }
        const int v = bucket.back();
        bucket.pop_back();
        --open;
        const int depth = m_depth[v];
        if (depth + bound(v) != level)
            continue;
        if (v == target)
            return depth;
        for (int u : m_neighbours[v])
        {
            if (m_visit[u] == m_search && m_depth[u] <= depth + 1)
                continue;
            m_visit[u] = m_search;
            m_depth[u] = depth + 1;
            m_buckets[(depth + 1 + bound(u)) % 3].push_back(u);
            ++open;
        }
    }
    return -1;
}

} // namespace sVarno
