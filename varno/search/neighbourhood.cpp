/*
 * Picks which robots to replan next and learns from the gains which way of picking pays. A choice
 * draws a pair of kind and size by weight, gathers robots along random walks or outwards from an
 * intersection, and falls back to random draws when that yields fewer than two. The gain reported
 * afterwards adjusts the weight of the pair drawn last, so a report belongs directly after its
 * choice. Membership is tracked by a stamp that changes with every choice, which spares clearing
 * the per-robot and per-vertex marks. Both setups must come before the first choice.
 */
#include "varno/search/neighbourhood.h"

#include <algorithm>

namespace sVarno
{

namespace
{

// How fast a weight follows the gains: a pair that stops gaining fades within some tens of
// its own rounds, yet keeps a floor so it is tried again once the plan has changed.
const double REACTION = 0.1;
// Applied when drawing, not when storing: a weight may sink below this, but its share of the draw
// does not.
const double WEIGHT_FLOOR = 1e-3;
// Walks per delayed choice: the first from the delayed robot, the rest from robots met.
const int WALKS = 10;
// Intersections the search around the first may take robots from.
const int MAX_INTERSECTIONS = 64;

} // namespace

// Keeps the pointers, so both arrays must outlive the choices; adjacency_begin needs vertices + 1
// entries.
void sNeighbourhoods::setup_Graph(const std::vector<int> *adjacency_begin, const std::vector<int> *adjacency,
                                  int vertices)
{
    m_adjacency_begin = adjacency_begin;
    m_adjacency = adjacency;
    m_N_Vertices = vertices;
    m_intersections.clear();
    for (int v = 0; v < vertices; ++v)
    {
        if ((*adjacency_begin)[v + 1] - (*adjacency_begin)[v] >= 3)
        {
            m_intersections.push_back(v);
        }
    }
    // A map such as a plain ring has no vertex of degree three; listing every vertex keeps the
    // draw in choose_Intersection from taking a remainder by zero.
    if (m_intersections.empty())
    {
        for (int v = 0; v < vertices; ++v)
        {
            m_intersections.push_back(v);
        }
    }
    m_reached.assign(vertices, 0);
}

void sNeighbourhoods::setup_Robots(int count, int smallest)
{
    m_N_Robots = count;
    m_smallest = std::max(1, smallest);
    m_weights.assign(KINDS * SIZES, 1.0);
    m_last = -1;
    m_taken.assign(count, 0);
    m_tabu.assign(count, 0);
    // The stamp restarts at 0, so old marks must go as well, or a later choice could mistake them
    // for its own.
    std::fill(m_reached.begin(), m_reached.end(), 0);
    m_stamp = 0;
}

bool sNeighbourhoods::take(int robot)
{
    if ((int)m_chosen->size() >= m_size || m_taken[robot] == m_stamp)
    {
        return false;
    }
    m_taken[robot] = m_stamp;
    m_chosen->push_back(robot);
    return true;
}

// Needs time below the robot's finish, and a finish within the horizon, so that the reads of m_who
// at t + 1 stay inside the table.
void sNeighbourhoods::walk_From(const sPlanTables &tables, std::mt19937 &random, int robot, int time)
{
    const int *distance = tables.m_distances[robot];
    const int bound = tables.m_finish[robot];
    const std::vector<int> &begin = *m_adjacency_begin;
    int u = tables.m_paths[(size_t)robot * (tables.m_horizon + 1) + time];
    for (int t = time; t < bound && (int)m_chosen->size() < m_size; ++t)
    {
        // A step that still leaves an arrival before the robot's own, drawn at random among
        // waiting and the neighbours.
        const int options = begin[u + 1] - begin[u] + 1;
        int next = -1;
        // Starts at a random option and goes round through the others, so the walk ends only when
        // no option passes; the last index stands for waiting.
        for (int tries = 0, first = (int)(random() % (uint32_t)options); tries < options; ++tries)
        {
            int k = (first + tries) % options;
            int w = k == options - 1 ? u : (*m_adjacency)[begin[u] + k];
            // With bound 10 and t = 4, w may be at most 4 from the goal: 4 + 1 + 4 = 9 is still
            // earlier.
            if (t + 1 + distance[w] < bound)
            {
                next = w;
                break;
            }
        }
        if (next < 0)
        {
            return;
        }
        // Whoever stands there at the step start or after it keeps the robot off.
        for (int s = t; s <= t + 1; ++s)
        {
            int there = tables.m_who[(size_t)s * m_N_Vertices + next];
            if (there > 0 && there - 1 != robot)
            {
                take(there - 1);
            }
        }
        u = next;
    }
}

bool sNeighbourhoods::choose_Delayed(const sPlanTables &tables, std::mt19937 &random)
{
    int delayed = -1;
    // The second pass runs only if the first found delayed robots but all of them tabu; the list
    // is then cleared and the worst one taken.
    for (int pass = 0; pass < 2 && delayed < 0; ++pass)
    {
        int worst = 0;
        bool skipped = false;
        for (int r = 0; r < m_N_Robots; ++r)
        {
            // Delay is the finish step minus the shortest distance from the start vertex; a robot
            // with none is never picked, as worst starts at 0.
            int delay = tables.m_finish[r] - tables.m_distances[r][tables.m_paths[(size_t)r * (tables.m_horizon + 1)]];
            if (delay > worst && m_tabu[r])
            {
                skipped = true;
            }
            else if (delay > worst)
            {
                worst = delay;
                delayed = r;
            }
        }
        if (delayed < 0 && skipped)
        {
            std::fill(m_tabu.begin(), m_tabu.end(), 0);
        }
        else
        {
            break;
        }
    }
    if (delayed < 0)
    {
        return false;
    }
    m_tabu[delayed] = 1;
    take(delayed);
    walk_Around(tables, random, delayed);
    return m_chosen->size() > 1;
}

void sNeighbourhoods::walk_Around(const sPlanTables &tables, std::mt19937 &random, int robot)
{
    int walker = robot;
    for (int walk = 0; walk < WALKS && (int)m_chosen->size() < m_size; ++walk)
    {
        // A robot that never moves has finish 0: there is no step to start from, and the remainder
        // would divide by zero.
        if (tables.m_finish[walker] > 0)
        {
            walk_From(tables, random, walker, (int)(random() % (uint32_t)tables.m_finish[walker]));
        }
        walker = (*m_chosen)[random() % m_chosen->size()];
    }
}

bool sNeighbourhoods::choose_Intersection(const sPlanTables &tables, std::mt19937 &random)
{
    const std::vector<int> &begin = *m_adjacency_begin;
    const int first = m_intersections[random() % m_intersections.size()];
    m_queue.clear();
    m_queue.push_back(first);
    m_reached[first] = m_stamp;
    std::vector<int> passing;
    int intersections = 0;
    for (size_t head = 0; head < m_queue.size() && intersections < MAX_INTERSECTIONS; ++head)
    {
        const int u = m_queue[head];
        // The drawn vertex counts whatever its degree, which matters when the list fell back to
        // every vertex.
        if (begin[u + 1] - begin[u] >= 3 || u == first)
        {
            ++intersections;
            passing.clear();
            for (int t = 0; t <= tables.m_horizon; ++t)
            {
                int there = tables.m_who[(size_t)t * m_N_Vertices + u];
                // Drops only repeats in a row, as from a robot waiting here; one that comes back
                // later is listed again and take refuses it.
                if (there > 0 && m_taken[there - 1] != m_stamp && (passing.empty() || passing.back() != there - 1))
                {
                    passing.push_back(there - 1);
                }
            }
            // Without the shuffle, the size limit would favour the robots that pass earliest.
            std::shuffle(passing.begin(), passing.end(), random);
            for (int r : passing)
            {
                take(r);
            }
            if ((int)m_chosen->size() >= m_size)
            {
                break;
            }
        }
        for (int i = begin[u]; i < begin[u + 1]; ++i)
        {
            int w = (*m_adjacency)[i];
            if (m_reached[w] != m_stamp)
            {
                m_reached[w] = m_stamp;
                m_queue.push_back(w);
            }
        }
    }
    return m_chosen->size() > 1;
}

void sNeighbourhoods::choose_At_Random(const sPlanTables &tables, std::mt19937 &random)
{
    (void)tables;
    // Repeated robots use up attempts, so the loop ends even when few are left to find, possibly
    // short of m_size.
    for (int attempt = 0; attempt < 4 * m_size && (int)m_chosen->size() < m_size; ++attempt)
    {
        take((int)(random() % (uint32_t)m_N_Robots));
    }
}

void sNeighbourhoods::begin_Choice(std::vector<int> &chosen)
{
    chosen.clear();
    m_chosen = &chosen;
    // When the 32-bit stamp wraps to 0, marks from long ago could match again, so they are cleared
    // and 0 stays the value for unmarked.
    if (++m_stamp == 0)
    {
        std::fill(m_taken.begin(), m_taken.end(), 0);
        std::fill(m_reached.begin(), m_reached.end(), 0);
        m_stamp = 1;
    }
}

// Leaves m_last alone, as no weighted pair is drawn here; a robot out of range gives an empty
// choice.
void sNeighbourhoods::choose_Around(const sPlanTables &tables, std::mt19937 &random, int robot, int size,
                                    std::vector<int> &chosen)
{
    begin_Choice(chosen);
    if (robot < 0 || robot >= m_N_Robots)
    {
        return;
    }
    m_size = std::max(1, std::min(size, m_N_Robots));
    take(robot);
    walk_Around(tables, random, robot);
    choose_At_Random(tables, random);
}

void sNeighbourhoods::choose_Neighbourhood(const sPlanTables &tables, std::mt19937 &random, std::vector<int> &chosen)
{
    begin_Choice(chosen);
    if (m_N_Robots == 0)
    {
        return;
    }
    double total = 0.0;
    for (double w : m_weights)
    {
        total += std::max(w, WEIGHT_FLOOR);
    }
    double pick = std::uniform_real_distribution<double>(0.0, total)(random);
    // Stands if rounding leaves pick at or above zero after the last subtraction.
    m_last = (int)m_weights.size() - 1;
    for (size_t i = 0; i < m_weights.size(); ++i)
    {
        pick -= std::max(m_weights[i], WEIGHT_FLOOR);
        if (pick < 0.0)
        {
            m_last = (int)i;
            break;
        }
    }
    // Undoes the index kind * SIZES + size: with the default smallest of 4, pair 6 is kind 1
    // (INTERSECTION) and size index 2, so 16 robots, capped at the robot count.
    m_size = std::min(m_N_Robots, size_Of(m_last % SIZES));
    const int kind = m_last / SIZES;
    bool found = kind == DELAYED ? choose_Delayed(tables, random)
        : kind == INTERSECTION   ? choose_Intersection(tables, random)
                                 : false;
    if (!found)
    {
        // A walk that met nobody, or a quiet corner: the rest at random, so the round is not lost.
        choose_At_Random(tables, random);
    }
}

void sNeighbourhoods::report_Gain(long long gain)
{
    if (m_last < 0)
    {
        return;
    }
    double &weight = m_weights[m_last];
    // A moving average of gain per robot: weight 1.0, size 8 and gain 40 give 0.1 * 5 + 0.9 * 1.0
    // = 1.4; a gain of zero or less gives 0.9.
    weight = REACTION * (double)std::max(0LL, gain) / size_Of(m_last % SIZES) + (1.0 - REACTION) * weight;
}

} // namespace sVarno
