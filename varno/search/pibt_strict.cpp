#include "varno/search/pibt_strict.h"

#include <algorithm>

namespace sVarno
{

sStrictPIBT::sStrictPIBT() : m_stall_cap(0), m_current(nullptr), m_next(nullptr), m_random(nullptr) {}

void sStrictPIBT::setup_Graph(const std::vector<int> *begin, const std::vector<int> *adjacency,
                              const std::vector<const int *> *distances, int vertices, int robots)
{
    set_Graph(begin, adjacency, distances, vertices, robots);
    m_occupied_now.assign(vertices, -1);
    m_occupied_next.assign(vertices, -1);
    m_on_stack.assign(robots, 0);
    m_stuck.assign(robots, 0);
    m_reopened.assign(robots, 0);
    m_pull_now.assign(robots, -1);
    m_pull_next.assign(robots, -1);
    m_priority.assign(robots, 0.0);
    m_order.resize(robots);
    m_candidates.clear();
}

void sStrictPIBT::setup_Stall(int steps) { m_stall_cap = steps < 0 ? 0 : steps; }

void sStrictPIBT::reset(const std::vector<int> &start)
{
    // Farther from the goal first to begin with; the fraction stays below one so that time
    // away from the goal soon outweighs it.
    for (int r = 0; r < m_N_Robots; ++r)
    {
        m_priority[r] = (double)distance(r, start[r]) / (double)(m_N_Vertices + 1);
        m_pull_now[r] = -1;
        m_pull_next[r] = -1;
    }
}

void sStrictPIBT::exchange_Priority(int robot, int blocker)
{
    // Two robots that face each other, the one ahead unable to give way: the one behind goes
    // on asking in vain, so from the next step on the one ahead asks it to give way instead.
    const int here = (*m_current)[robot];
    const int there = (*m_current)[blocker];
    if (distance(blocker, here) < distance(blocker, there) && ranks_Before(robot, blocker))
    {
        put_First(blocker, robot);
    }
}

void sStrictPIBT::put_First(int first, int second)
{
    std::swap(m_priority[first], m_priority[second]);
    if (m_priority[first] == m_priority[second])
    {
        // Equal priorities rank by number; a nudge puts the first first all the same.
        m_priority[first] += 1.0 / (double)(4 * (m_N_Vertices + 1));
    }
}

bool sStrictPIBT::needs_Swap(int robot, int blocker) const
{
    // The blocker stands in a blind corridor (only vertices of degree two, then a dead end)
    // that the robot wants to enter, and one of them must pass the other: the blocker wants
    // out, or the robot's goal lies deeper than the blocker's. Pushed in, the blocker ends
    // between the robot and its goal, or deeper than its own, for ever.
    const int here = (*m_current)[robot];
    const int there = (*m_current)[blocker];
    if (distance(robot, there) >= distance(robot, here))
    {
        return false;
    }
    if (distance(blocker, here) >= distance(blocker, there) && distance(blocker, here) >= distance(robot, here))
    {
        return false;
    }
    const std::vector<int> &begin = *m_begin;
    const std::vector<int> &adjacency = *m_adjacency;
    int previous = here;
    int vertex = there;
    for (int walked = 0; walked < m_N_Vertices; ++walked)
    {
        int degree = begin[vertex + 1] - begin[vertex];
        if (degree <= 1)
        {
            return true;
        }
        if (degree > 2)
        {
            return false;
        }
        int onward = adjacency[begin[vertex]] == previous ? adjacency[begin[vertex] + 1] : adjacency[begin[vertex]];
        previous = vertex;
        vertex = onward;
        if (vertex == here)
        {
            return false;
        }
    }
    return false;
}

bool sStrictPIBT::retreat_Robot(int robot, int blocker)
{
    // The robot backs off to an empty vertex and the blocker follows into the robot's vertex
    // next step (it may not enter it in this one: it is held at the step's start); step by
    // step the pair leaves the corridor, and at the junction the robot steps aside and asks
    // the blocker off its way (after the swap of Okumura, "Engineering LaCAM*", under the
    // strict rule). The robot keeps going first so that the blocker does not slip back in.
    const std::vector<int> &begin = *m_begin;
    const std::vector<int> &adjacency = *m_adjacency;
    const int here = (*m_current)[robot];
    const int there = (*m_current)[blocker];
    int offset = (int)((*m_random)() % (uint32_t)(begin[here + 1] - begin[here]));
    int degree = begin[here + 1] - begin[here];
    for (int k = 0; k < degree; ++k)
    {
        int w = adjacency[begin[here] + (k + offset) % degree];
        if (w == there || m_occupied_now[w] >= 0 || m_occupied_next[w] >= 0)
        {
            continue;
        }
        assign_Next(robot, w);
        if ((*m_next)[blocker] < 0)
        {
            assign_Next(blocker, there);
        }
        m_pull_next[blocker] = here;
        if (!ranks_Before(robot, blocker))
        {
            put_First(robot, blocker);
        }
        return true;
    }
    return false;
}

bool sStrictPIBT::reopen_Robot(int robot, int asker)
{
    // A robot that found no way on its own may still make room off its way when the one
    // behind it asks: else the whole queue behind it waits with it. Once a step, so that
    // the askers of a jam do not repeat the same search.
    if (!m_stuck[robot] || m_reopened[robot] || m_on_stack[robot])
    {
        return false;
    }
    m_reopened[robot] = 1;
    int here = (*m_current)[robot];
    m_occupied_next[here] = -1;
    (*m_next)[robot] = -1;
    return plan_Robot(robot, asker) != STUCK;
}

void sStrictPIBT::assign_Next(int robot, int vertex)
{
    (*m_next)[robot] = vertex;
    m_occupied_next[vertex] = robot;
}

sStrictPIBT::Outcome sStrictPIBT::plan_Robot(int robot, int asker)
{
    const std::vector<int> &begin = *m_begin;
    const std::vector<int> &adjacency = *m_adjacency;
    const std::vector<int> &current = *m_current;
    std::vector<int> &next = *m_next;
    int here = current[robot];
    m_on_stack[robot] = 1;
    // A robot on its own goes closest to its goal (empty vertices first among equals); one
    // asked to make room leaves for any empty neighbour before it asks on, since only a
    // vertex vacated now opens the asker's way in the next step, and off the asker's way
    // before along it, so that the asker does not have to push it again.
    const int *asker_distance = asker >= 0 ? (*m_distances)[asker] : nullptr;
    size_t base = m_candidates.size();
    for (int a = begin[here]; a <= begin[here + 1]; ++a)
    {
        int v = a < begin[here + 1] ? adjacency[a] : here;
        if (v == here && asker >= 0)
        {
            continue;
        }
        uint64_t occupied = (m_occupied_now[v] >= 0 && v != here) ? 1 : 0;
        uint64_t dist = (uint64_t)(uint32_t)distance(robot, v);
        uint64_t key = (dist << 32) | (occupied << 31);
        if (asker >= 0)
        {
            uint64_t along = asker_distance[v] < asker_distance[here] ? 1 : 0;
            key = (occupied << 62) | (along << 61) | (dist << 31);
        }
        key |= (*m_random)() & 0x7fffffffU;
        m_candidates.push_back(std::make_pair(key, v));
    }
    std::sort(m_candidates.begin() + base, m_candidates.end());
    size_t end = m_candidates.size();
    Outcome outcome = STUCK;
    bool decided = false;
    if (asker < 0 && base < end)
    {
        int best = m_candidates[base].second;
        int blocker = m_occupied_now[best];
        if (best != here && blocker >= 0 && !m_on_stack[blocker]
            && ((*m_next)[blocker] < 0 || (*m_next)[blocker] == best) && needs_Swap(robot, blocker)
            && retreat_Robot(robot, blocker))
        {
            outcome = MOVED;
            decided = true;
        }
    }
    for (size_t c = base; c < end && !decided; ++c)
    {
        int v = m_candidates[c].second;
        if (v == here)
        {
            break;
        }
        int occupant = m_occupied_now[v];
        if (m_occupied_next[v] >= 0)
        {
            if (occupant >= 0 && m_occupied_next[v] == occupant)
            {
                if (reopen_Robot(occupant, robot))
                {
                    outcome = WAITING;
                    decided = true;
                    continue;
                }
                exchange_Priority(robot, occupant);
            }
            continue;
        }
        if (occupant < 0)
        {
            assign_Next(robot, v);
            outcome = MOVED;
            decided = true;
        }
        else if (next[occupant] >= 0)
        {
            // The robot there leaves (one that stays has taken its vertex already): the
            // vertex is empty in the next step.
            outcome = WAITING;
            decided = true;
        }
        else if (!m_on_stack[occupant])
        {
            Outcome ahead = plan_Robot(occupant, robot);
            if (ahead != STUCK)
            {
                outcome = WAITING;
                decided = true;
            }
            else
            {
                exchange_Priority(robot, occupant);
            }
        }
    }
    m_candidates.resize(base);
    if (outcome != MOVED)
    {
        // Nobody enters a vertex held at the start of the step, so the robot's own is free.
        assign_Next(robot, here);
    }
    m_stuck[robot] = outcome == STUCK ? 1 : 0;
    m_on_stack[robot] = 0;
    return outcome;
}

void sStrictPIBT::step(const std::vector<int> &current, std::vector<int> &next, std::mt19937 &random)
{
    m_current = &current;
    m_next = &next;
    m_random = &random;
    next.assign(m_N_Robots, -1);
    for (int r = 0; r < m_N_Robots; ++r)
    {
        m_occupied_now[current[r]] = r;
        m_order[r] = r;
    }
    // By priority alone: letting the robots that wait for a vacated vertex go first (or
    // boosting them) undoes the order that keeps robots from starving, and crowds then churn
    // without arriving.
    std::sort(m_order.begin(), m_order.end(), [this](int a, int b) { return ranks_Before(a, b); });
    // A robot pulled out of a corridor enters the vertex its partner left before anyone else
    // can take it.
    for (int k = 0; k < m_N_Robots; ++k)
    {
        int r = m_order[k];
        int target = m_pull_now[r];
        m_pull_now[r] = -1;
        if (target >= 0 && next[r] < 0 && m_occupied_now[target] < 0 && m_occupied_next[target] < 0)
        {
            assign_Next(r, target);
        }
    }
    for (int k = 0; k < m_N_Robots; ++k)
    {
        if (next[m_order[k]] < 0)
        {
            plan_Robot(m_order[k], -1);
        }
    }
    for (int r = 0; r < m_N_Robots; ++r)
    {
        m_occupied_now[current[r]] = -1;
        m_occupied_next[next[r]] = -1;
        m_pull_now[r] = m_pull_next[r];
        m_pull_next[r] = -1;
        m_stuck[r] = 0;
        m_reopened[r] = 0;
        if (distance(r, next[r]) == 0)
        {
            m_priority[r] -= (double)(int64_t)m_priority[r];
        }
        else
        {
            m_priority[r] += 1.0;
        }
    }
}

bool sStrictPIBT::roll_Out(const std::vector<int> &start, int step_cap, const std::function<bool(void)> &stop,
                           std::mt19937 &random, std::vector<std::vector<int>> &configs)
{
    reset(start);
    configs.assign(1, start);
    std::vector<int> next;
    int most_at_goal = -1;
    int most_at = 0;
    for (int t = 0; t <= step_cap; ++t)
    {
        const std::vector<int> &current = configs.back();
        int at_goal = 0;
        for (int r = 0; r < m_N_Robots; ++r)
        {
            at_goal += distance(r, current[r]) == 0 ? 1 : 0;
        }
        if (at_goal == m_N_Robots)
        {
            return true;
        }
        if (at_goal > most_at_goal)
        {
            most_at_goal = at_goal;
            most_at = t;
        }
        if (t == step_cap || (stop && stop()) || (m_stall_cap > 0 && t - most_at >= m_stall_cap))
        {
            break;
        }
        step(current, next, random);
        configs.push_back(next);
    }
    return false;
}

} // namespace sVarno
