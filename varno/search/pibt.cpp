#include "varno/search/pibt.h"

#include <algorithm>

namespace sVarno
{

sPIBT::sPIBT()
    : m_swap_behind(true), m_aside(true), m_guide(nullptr), m_longest_chain(0), m_current(nullptr), m_next(nullptr),
      m_random(nullptr)
{
}

void sPIBT::setup_Graph(const std::vector<int> *begin, const std::vector<int> *adjacency,
                        const std::vector<const int *> *distances, int vertices, int robots)
{
    set_Graph(begin, adjacency, distances, vertices, robots);
    m_occupied_now.assign(vertices, -1);
    m_occupied_next.assign(vertices, -1);
    m_touched.clear();
    m_candidates.clear();
}

void sPIBT::setup_Swap(bool behind, bool aside)
{
    m_swap_behind = behind;
    m_aside = aside;
}

void sPIBT::setup_Guide(const sGuidePaths *guide) { m_guide = guide; }
void sPIBT::setup_Chains(int longest) { m_longest_chain = std::max(0, longest); }

bool sPIBT::keeps_Chain(int robot, int vertex) const
{
    const std::vector<int> &next = *m_next;
    // No chain without a cycle holds more robots than there are.
    const int bound = std::min(m_longest_chain, m_N_Robots);
    // The robots following this one (reservations on their vertices), then the ones it
    // follows (their next vertex chosen) up to an empty vertex or an undecided robot, which
    // checks again when pushed. Walks longer than the bound end early.
    int length = 1;
    for (int x = robot; length <= bound;)
    {
        int follower = m_occupied_next[m_current[x]];
        // A reservation left by a robot that then went elsewhere does not count.
        if (follower < 0 || follower == x || (*m_next)[follower] != m_current[x])
        {
            break;
        }
        ++length;
        x = follower;
    }
    for (int u = vertex; length <= bound;)
    {
        if (u == m_current[robot])
        {
            return false;
        }
        int occupant = m_occupied_now[u];
        if (occupant < 0 || next[occupant] < 0)
        {
            break;
        }
        if (next[occupant] == u)
        {
            return false;
        }
        ++length;
        u = next[occupant];
    }
    return length <= bound;
}

bool sPIBT::keeps_Chains(void)
{
    // Each moving robot's chain: itself and the ones it follows, every robot walked once
    // (-1 not yet, -2 on the walk); a walk that meets itself is a cycle.
    const std::vector<int> &next = *m_next;
    const int bound = std::min(m_longest_chain, m_N_Robots);
    m_chain.assign(m_N_Robots, -1);
    for (int r = 0; r < m_N_Robots; ++r)
    {
        m_walk.clear();
        int length = 0;
        for (int x = r; x >= 0; x = m_occupied_now[next[x]])
        {
            if (m_chain[x] >= 0 || next[x] == m_current[x])
            {
                length = std::max(0, m_chain[x]);
                break;
            }
            if (m_chain[x] == -2)
            {
                return false;
            }
            m_chain[x] = -2;
            m_walk.push_back(x);
        }
        for (size_t k = m_walk.size(); k-- > 0;)
        {
            m_chain[m_walk[k]] = ++length;
            if (length > bound)
            {
                return false;
            }
        }
    }
    return true;
}

void sPIBT::assign_Next(int robot, int vertex)
{
    (*m_next)[robot] = vertex;
    m_occupied_next[vertex] = robot;
    m_touched.push_back(vertex);
}

int sPIBT::exits_Past(int from, int at, int &exit) const
{
    const std::vector<int> &begin = *m_begin;
    const std::vector<int> &adjacency = *m_adjacency;
    int count = 0;
    exit = -1;
    for (int a = begin[at]; a < begin[at + 1]; ++a)
    {
        int u = adjacency[a];
        int occupant = m_occupied_now[u];
        // A leaf held by a robot resting at its goal is as good as a wall.
        bool resting = begin[u + 1] - begin[u] == 1 && occupant >= 0 && distance(occupant, u) == 0;
        if (u != from && !resting)
        {
            exit = u;
            ++count;
        }
    }
    return count;
}

bool sPIBT::swap_Required(int pusher, int puller, int pusher_at, int puller_at) const
{
    int p = pusher_at, q = puller_at;
    // Push the puller on for as long as that brings the pusher closer to its goal: where it
    // finds a branch to step aside into, the two pass without a swap.
    for (int hops = 0; hops < m_N_Vertices && distance(pusher, q) < distance(pusher, p); ++hops)
    {
        int exit;
        int count = exits_Past(p, q, exit);
        if (count >= 2)
        {
            return false;
        }
        if (count == 0)
        {
            break;
        }
        p = q;
        q = exit;
    }
    // At a blind end, or with the pusher arrived, the puller would still have to come back
    // past the pusher: pushing on only goes round in circles.
    return distance(puller, p) < distance(puller, q)
        && (distance(pusher, p) == 0 || distance(pusher, q) < distance(pusher, p));
}

bool sPIBT::swap_Possible(int pusher_at, int puller_at) const
{
    // Backwards from the puller through the pusher's vertex, to a branch where the two pass.
    int p = puller_at, q = pusher_at;
    for (int hops = 0; hops < m_N_Vertices; ++hops)
    {
        int exit;
        int count = exits_Past(p, q, exit);
        if (count >= 2)
        {
            return true;
        }
        if (count == 0)
        {
            return false;
        }
        p = q;
        q = exit;
    }
    return false;
}

int sPIBT::swap_Partner(int robot, int best) const
{
    const std::vector<int> &begin = *m_begin;
    const std::vector<int> &adjacency = *m_adjacency;
    const std::vector<int> &next = *m_next;
    int here = m_current[robot];
    // The robot would push the one on its best vertex into a blind end...
    int other = m_occupied_now[best];
    if (other >= 0 && other != robot && next[other] < 0 && swap_Required(robot, other, here, best)
        && swap_Possible(here, best))
    {
        return other;
    }
    // ... or a neighbour needs the robot's vertex and would push it into one: either way
    // the robot steps back and the other follows.
    for (int a = begin[here]; m_swap_behind && a < begin[here + 1]; ++a)
    {
        int u = adjacency[a];
        int neighbour = m_occupied_now[u];
        if (neighbour >= 0 && next[neighbour] < 0 && distance(neighbour, here) < distance(neighbour, u)
            && swap_Required(neighbour, robot, u, here) && swap_Possible(u, here))
        {
            return neighbour;
        }
    }
    return -1;
}

bool sPIBT::push_Robot(int robot, int pusher)
{
    const std::vector<int> &begin = *m_begin;
    const std::vector<int> &adjacency = *m_adjacency;
    std::vector<int> &next = *m_next;
    int here = m_current[robot];
    // With the step aside, off the pusher's way first (see the header); then closer to the goal; among equals,
    // vertices empty now first (no robot to move on), then at random so that robots do not
    // walk in lockstep.
    // The guide's vertex comes before the closer ones: the detour it takes is what keeps the
    // robot out of the others' way.
    size_t base = m_candidates.size();
    const int guided = m_guide != nullptr ? m_guide->get_Next(robot, here) : -1;
    for (int a = begin[here]; a <= begin[here + 1]; ++a)
    {
        int v = a < begin[here + 1] ? adjacency[a] : here;
        uint64_t occupied = (m_occupied_now[v] >= 0 && v != here) ? 1 : 0;
        uint64_t in_way = (m_aside && pusher >= 0 && distance(pusher, v) < distance(pusher, here)) ? 1 : 0;
        uint64_t off_guide = (guided >= 0 && v != guided) ? 1 : 0;
        uint64_t key = (in_way << 62) | (off_guide << 61) | ((uint64_t)(uint32_t)distance(robot, v) << 32)
            | (occupied << 31) | ((*m_random)() & 0x7fffffffU);
        m_candidates.push_back(std::make_pair(key, v));
    }
    std::sort(m_candidates.begin() + base, m_candidates.end());
    size_t end = m_candidates.size();
    int partner = swap_Partner(robot, m_candidates[base].second);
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
        if (m_longest_chain > 0 && v != here && !keeps_Chain(robot, v))
        {
            continue;
        }
        assign_Next(robot, v);
        if (occupant >= 0 && occupant != robot && next[occupant] < 0 && !push_Robot(occupant, robot))
        {
            continue;
        }
        if (partner >= 0 && c == base && next[partner] < 0 && m_occupied_next[here] < 0 && v != m_current[partner]
            && (m_longest_chain == 0 || keeps_Chain(partner, here)))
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
            push_Robot(order[k], -1);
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
    return m_longest_chain == 0 || keeps_Chains();
}

} // namespace sVarno
