/*
 * Decides whether one component's robots can reach their goals, with cheap tests before the costly
 * one. check_Component accepts robots already home, rejects by a full component, by order and by
 * parity, and only then enumerates arrangements, if is_Small allows it. A failed test is a proof;
 * passing them all proves nothing, which the searched flag tells the caller. prove_NoPlan hands a
 * whole instance to a solver object instead.
 */
#include "varno/search/push_rotate_checks.h"

#include "varno/core/types.h"
#include "varno/search/push_rotate.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace sVarno
{

namespace
{

typedef sMultirobotSolution::Move Move;

// Fewest moves for the robots of one small component by breadth-first search over their
// arrangements; false when the goal arrangement cannot be reached.
bool search_Exhaustively(const sNeighbourView &neighbors, const std::vector<int> &vertices,
                         const std::vector<int> &robots, const sRobotArrangement &initial,
                         const sRobotArrangement &goal, const sDeadline &deadline, bool &timed_out,
                         std::vector<Move> &moves)
{
    int n = (int)vertices.size();
    int k = (int)robots.size();
    // Smallest width, at least one bit, that holds the indexes 0 to n - 1: n = 5 gives 3.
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
    // Robot 0 ends in the highest bits: with 3 bits, state {2, 4} becomes 2 * 8 + 4 = 20. Codes
    // are unique only while k * bits is at most 64, which is_Small checks beforehand.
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
    // How an arrangement was first reached: the arrangement before it and the one move between
    // them, in local indexes.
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
        // The last robot sits in the lowest bits, so decoding runs backwards: 20 gives 20 & 7 = 4,
        // then 20 >> 3 = 2.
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
                // vertices must be a whole component, since operator[] would give an unlisted
                // neighbour index 0.
                int to = local[x];
                if (occupied[to])
                {
                    continue;
                }
                state[i] = to;
                uint64_t next = encode(state);
                state[i] = from;
                // Decoding used up code, so the parent is read from queue[head]. emplace keeps the
                // first visit, which breadth-first order makes a shortest one.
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
        // state was restored after each trial, so this clears exactly the marks set for this
        // arrangement.
        for (int i = 0; i < k; ++i)
        {
            occupied[state[i]] = 0;
        }
    }
    // The queue ran dry with timed_out unset: every reachable arrangement was seen, so this false
    // is a proof.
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
bool keeps_Order(const sNeighbourView &neighbors, const std::vector<int> &vertices, const sRobotArrangement &initial,
                 const sRobotArrangement &goal)
{
    // On a cycle any vertex will do; a path must be read from an end, so the loop replaces it
    // there.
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
    // The length bound stops the walk from going round a cycle again; on a path, next stays -1 at
    // the far end.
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
    // A path has no freedom of rotation, so the sequences must match as read. The empty test also
    // guards first[0] below.
    if (!cycle || first.empty())
    {
        return first == second;
    }
    // Turns the goal order to begin with the same robot: for first {1, 2, 3}, a goal {2, 3, 1} has
    // shift 2 and becomes equal, while {1, 3, 2} has shift 0 and stays different.
    size_t shift = std::find(second.begin(), second.end(), first[0]) - second.begin();
    std::rotate(second.begin(), second.begin() + shift, second.end());
    return first == second;
}

// For a bipartite component with exactly one empty vertex: each move exchanges the empty
// vertex with a robot (one transposition of the arrangement, the empty vertex counted as a
// token) and takes the empty vertex to the other colour, so the parity of the arrangement's
// permutation must equal the parity of the empty vertex's change of colour. False when it does
// not; true for every other component.
bool keeps_Parity(const sNeighbourView &neighbors, const std::vector<int> &vertices, const sRobotArrangement &initial,
                  const sRobotArrangement &goal)
{
    std::unordered_map<int, int> colour, local;
    int empty_start = -1, empty_goal = -1, empties = 0;
    for (int v : vertices)
    {
        empties += initial.get_VertexOccupancy(v) == 0 ? 1 : 0;
    }
    if (empties != 1)
    {
        return true;
    }
    colour.reserve(vertices.size());
    local.reserve(vertices.size());
    for (int i = 0; i < (int)vertices.size(); ++i)
    {
        local[vertices[i]] = i;
        if (initial.get_VertexOccupancy(vertices[i]) == 0)
        {
            empty_start = vertices[i];
        }
        if (goal.get_VertexOccupancy(vertices[i]) == 0)
        {
            empty_goal = vertices[i];
        }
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
        // A cycle of length L is worth L - 1 transpositions; an index already seen adds nothing.
        transpositions += length > 0 ? length - 1 : 0;
    }
    // On a square, one move swaps the empty vertex with a robot: one transposition, colour
    // changed, 1 == 1. Two robots exchanged with the empty vertex back in place give 1 against 0,
    // so false.
    return transpositions % 2 == (colour[empty_start] != colour[empty_goal] ? 1 : 0);
}

double count_Arrangements(int n, int k)
{
    // n * (n - 1) * ... over k factors, 20 for n = 5 and k = 2; a double, because the product soon
    // outgrows an int.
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
    // The width must match the one in search_Exhaustively, or its codes could lose bits: n = 5 and
    // k = 2 need 2 * 3 = 6.
    return (double)k * bits <= 64.0 && count_Arrangements(n, k) <= (double)limit;
}

} // namespace

int check_Component(const sNeighbourView &neighbors, const std::vector<int> &vertices, const std::vector<int> &robots,
                    const sRobotArrangement &start, const sRobotArrangement &goal, int exhaustive_limit,
                    const sDeadline &deadline, bool &searched, std::vector<Move> &moves)
{
    // Stays true on every return but the last, the time limit included, so the result has to be
    // read with it.
    searched = true;
    bool done = true;
    for (int robot_id : robots)
    {
        done = done && start.get_RobotLocation(robot_id) == goal.get_RobotLocation(robot_id);
    }
    // A component without robots also leaves here, so the tests below have at least one robot to
    // place.
    if (done)
    {
        return sRESULT_SUCCESS;
    }
    // In a full component nobody can move, and some robot is known to be away from its goal. The
    // order test needs no search, so it precedes parity and enumeration.
    if (vertices.size() == robots.size() || !keeps_Order(neighbors, vertices, start, goal)
        || !keeps_Parity(neighbors, vertices, start, goal))
    {
        return sSEARCH_NO_PLAN_EXISTS;
    }
    if (is_Small((int)vertices.size(), (int)robots.size(), exhaustive_limit))
    {
        bool timed_out = false;
        if (!search_Exhaustively(neighbors, vertices, robots, start, goal, deadline, timed_out, moves))
        {
            return timed_out ? sSEARCH_TIME_LIMIT : sSEARCH_NO_PLAN_EXISTS;
        }
        return sRESULT_SUCCESS;
    }
    // Success with searched false means only that nothing was disproved; moves is untouched.
    searched = false;
    return sRESULT_SUCCESS;
}

int prove_NoPlan(const sMultirobotInstance &instance, int exhaustive_limit, const sDeadline &deadline)
{
    sMultirobotSolver_PushRotate solver;
    solver.setup_Solver(exhaustive_limit);
    solver.setup_Deadline(deadline);
    solver.setup_Instance(instance);
    return solver.prove_NoPlan();
}

} // namespace sVarno
