#include "varno/search/pibt.h"

#include <algorithm>

namespace sVarno
{

sPIBT::sPIBT()
    : m_begin(nullptr), m_adjacency(nullptr), m_distances(nullptr), m_N_Vertices(0), m_N_Robots(0), m_swap(true),
      m_current(nullptr), m_next(nullptr), m_random(nullptr)
{
}

void sPIBT::setup_Graph(const std::vector<int> *begin, const std::vector<int> *adjacency,
                        const std::vector<int> *distances, int vertices, int robots)
{
    m_begin = begin;
    m_adjacency = adjacency;
    m_distances = distances;
    m_N_Vertices = vertices;
    m_N_Robots = robots;
    m_occupied_now.assign(vertices, -1);
    m_occupied_next.assign(vertices, -1);
    m_touched.clear();
    m_candidates.clear();
}

void sPIBT::setup_Swap(bool enabled) { m_swap = enabled; }

void sPIBT::assign_Next(int robot, int vertex)
{
    (*m_next)[robot] = vertex;
    m_occupied_next[vertex] = robot;
    m_touched.push_back(vertex);
}

bool sPIBT::ends_Blind(int from, int into) const
{
    const std::vector<int> &begin = *m_begin;
    const std::vector<int> &adjacency = *m_adjacency;
    int p = from, q = into;
    // A ring of vertices of degree two has no end: the cap stops the walk around it.
    for (int hops = 0; hops < m_N_Vertices; ++hops)
    {
        int ahead = -1, count = 0;
        for (int a = begin[q]; a < begin[q + 1]; ++a)
        {
            if (adjacency[a] != p)
            {
                ahead = adjacency[a];
                ++count;
            }
        }
        if (count == 0)
        {
            return true;
        }
        if (count >= 2)
        {
            return false;
        }
        p = q;
        q = ahead;
    }
    return false;
}

int sPIBT::swap_Partner(int robot, int best) const
{
    int other = m_occupied_now[best];
    int here = m_current[robot];
    if (other < 0 || other == robot || (*m_next)[other] >= 0)
    {
        return -1;
    }
    // Each needs the other's vertex, pushing the other on leads into a blind end, and
    // stepping back leads somewhere the two can pass.
    if (distance(other, here) >= distance(other, best) || distance(robot, best) >= distance(robot, here))
    {
        return -1;
    }
    return ends_Blind(here, best) && !ends_Blind(best, here) ? other : -1;
}

bool sPIBT::push_Robot(int robot)
{
    const std::vector<int> &begin = *m_begin;
    const std::vector<int> &adjacency = *m_adjacency;
    std::vector<int> &next = *m_next;
    int here = m_current[robot];
    // Closer to the goal first; among equals, vertices empty now first (no robot to move
    // on), then at random so that robots do not walk in lockstep.
    size_t base = m_candidates.size();
    for (int a = begin[here]; a <= begin[here + 1]; ++a)
    {
        int v = a < begin[here + 1] ? adjacency[a] : here;
        uint64_t occupied = (m_occupied_now[v] >= 0 && v != here) ? 1 : 0;
        uint64_t key = ((uint64_t)(uint32_t)distance(robot, v) << 32) | (occupied << 31) | ((*m_random)() & 0x7fffffffU);
        m_candidates.push_back(std::make_pair(key, v));
    }
    std::sort(m_candidates.begin() + base, m_candidates.end());
    size_t end = m_candidates.size();
    int partner = m_swap ? swap_Partner(robot, m_candidates[base].second) : -1;
    if (partner >= 0)
    {
        std::reverse(m_candidates.begin() + base, m_candidates.end());
    }
    for (size_t c = base; c < end; ++c)
    {
        int v = m_candidates[c].second;
        if (m_occupied_next[v] >= 0)
        {
            continue;
        }
        int occupant = m_occupied_now[v];
        if (occupant >= 0 && occupant != robot && next[occupant] == here)
        {
            continue;
        }
        assign_Next(robot, v);
        if (occupant >= 0 && occupant != robot && next[occupant] < 0 && !push_Robot(occupant))
        {
            continue;
        }
        if (partner >= 0 && c == base && next[partner] < 0 && m_occupied_next[here] < 0 && v != m_current[partner])
        {
            assign_Next(partner, here);
        }
        m_candidates.resize(base);
        return true;
    }
    m_candidates.resize(base);
    assign_Next(robot, here);
    return false;
}

bool sPIBT::generate(const int *current, const int *order, std::vector<int> &next, std::mt19937 &random)
{
    for (int v : m_touched)
    {
        m_occupied_now[v] = -1;
        m_occupied_next[v] = -1;
    }
    m_touched.clear();
    m_current = current;
    m_next = &next;
    m_random = &random;
    for (int r = 0; r < m_N_Robots; ++r)
    {
        m_occupied_now[current[r]] = r;
        m_touched.push_back(current[r]);
    }
    for (int r = 0; r < m_N_Robots; ++r)
    {
        if (next[r] < 0)
        {
            continue;
        }
        if (m_occupied_next[next[r]] >= 0)
        {
            return false;
        }
        assign_Next(r, next[r]);
    }
    for (int r = 0; r < m_N_Robots; ++r)
    {
        int occupant = next[r] >= 0 ? m_occupied_now[next[r]] : -1;
        if (occupant >= 0 && occupant != r && next[occupant] == current[r])
        {
            return false;
        }
    }
    for (int k = 0; k < m_N_Robots; ++k)
    {
        if (next[order[k]] < 0)
        {
            push_Robot(order[k]);
        }
    }
    // A robot that found no way on stays, even where a fixed robot was to enter: the step
    // is then no step.
    for (int r = 0; r < m_N_Robots; ++r)
    {
        if (m_occupied_next[next[r]] != r)
        {
            return false;
        }
    }
    return true;
}

} // namespace sVarno
