#include "varno/search/push_rotate_order.h"

#include <algorithm>
#include <cstdint>

namespace sVarno
{

namespace
{

// Articulation vertices of the graph induced by the vertices with alive set, within the
// given vertex list (iterative depth-first search with low points).
bool find_Articulations(const sNeighbourView &neighbors, const std::vector<int> &vertices,
                        const std::vector<char> &alive, std::vector<int> &order, std::vector<int> &low,
                        std::vector<char> &articulation, const sDeadline &deadline, uint64_t &clock)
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
            if (deadline.is_Passed_Every(clock))
            {
                return false;
            }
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
    return true;
}

// Vertices at a largest distance from source within the component (breadth-first); cut short
// when the deadline passes (order_Goals then gives up).
int farthest_From(const sNeighbourView &neighbors, int source, std::vector<int> &dist, const std::vector<int> &vertices,
                  const sDeadline &deadline, uint64_t &clock)
{
    for (int v : vertices)
    {
        dist[v] = -1;
    }
    std::vector<int> queue(1, source);
    dist[source] = 0;
    int last = source;
    for (size_t head = 0; head < queue.size() && !deadline.is_Passed_Every(clock); ++head)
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

} // namespace

// The goal vertices of a component in the order they are filled.
// With random set, the next goal is any goal that cuts nothing (instead of the farthest).
// Goals whose robot already stands on them (settled) go first among those that cut nothing.
// Empty when the deadline passes first (one articulation search per goal is the cost that
// grows fastest with the instance).
std::vector<int> order_Goals(const sNeighbourView &neighbors, const std::vector<int> &vertices,
                             const std::vector<int> &goals, const std::vector<char> &is_goal,
                             const std::vector<char> &settled, std::mt19937 *random, const sDeadline &deadline)
{
    int N_Vertices = (int)neighbors.size();
    uint64_t clock = 0;
    std::vector<int> dist(N_Vertices, -1), dist_b(N_Vertices, -1);
    // A central vertex: the middle of a long shortest path, then the nearest vertex that stays
    // empty at the goal, so that the goals are filled from the rim inwards.
    int a = farthest_From(neighbors, vertices[0], dist, vertices, deadline, clock);
    int b = farthest_From(neighbors, a, dist, vertices, deadline, clock);
    farthest_From(neighbors, b, dist_b, vertices, deadline, clock);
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
    farthest_From(neighbors, middle, dist, vertices, deadline, clock);
    int root = -1;
    for (int v : vertices)
    {
        if (!is_goal[v] && (root < 0 || dist[v] < dist[root]))
        {
            root = v;
        }
    }
    farthest_From(neighbors, root, dist, vertices, deadline, clock);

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
        if (deadline.is_Passed()
            || !find_Articulations(neighbors, vertices, alive, order, low, articulation, deadline, clock))
        {
            return std::vector<int>();
        }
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

} // namespace sVarno
