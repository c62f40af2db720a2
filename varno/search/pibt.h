/*
 * One step for every robot at once under the standard rule: priority inheritance with
 * backtracking (Okumura et al., "Priority Inheritance with Backtracking for Iterative
 * Multi-agent Path Finding") with the swap of LaCAM* (Okumura, "Improving LaCAM for Scalable
 * Eventually Optimal Multi-Agent Pathfinding").
 *
 *   sPIBT
 *     setup_Graph(begin, adjacency, distances, vertices, robots)
 *                   neighbours of v at adjacency[begin[v]] … [begin[v+1]-1], robot r's goal
 *                   distances at distances[r]; kept by pointer
 *     setup_Swap(behind, aside)
 *                   swap also for a neighbour that would push the robot on (on); pushed
 *                   robots step aside (on)
 *     setup_Guide(guide)
 *                   a robot on its guide path takes the path's next vertex first where it
 *                   can (null: none); kept by pointer
 *     setup_Chains(longest)
 *                   above 0: no moves close a cycle and no chain of robots following one
 *                   another holds more than longest, so that a step splits into at most
 *                   that many strict ones (serialize.h); 0 (the default): no bound, rotations
 *                   allowed
 *     generate(current, order, next, random)
 *                   next: a fixed vertex or -1 per robot; fills in the rest in order
 *                   (highest priority first); false when the fixed vertices clash
 *
 * A robot takes the free candidate closest to its goal (ties: empty now, then at random); the
 * robot standing there inherits its priority and moves first, and where it cannot, the next
 * candidate is tried. A pushed robot with the step aside prefers vertices no closer to the
 * pusher's goal. Swap: where pushing the robot ahead on along a corridor only ends at a blind
 * end or at the pusher's goal with the other still to come back, and a branch lies behind,
 * the pusher steps back and the other follows until they can pass.
 */
#ifndef VARNO_SEARCH_PIBT_H
#define VARNO_SEARCH_PIBT_H

#include "varno/search/guide_paths.h"
#include "varno/search/step_graph.h"

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace sVarno
{

class sPIBT : private sStepGraph
{
public:
    sPIBT();

    void setup_Graph(const std::vector<int> *begin, const std::vector<int> *adjacency,
                     const std::vector<const int *> *distances, int vertices, int robots);
    void setup_Swap(bool behind, bool aside);
    void setup_Guide(const sGuidePaths *guide);
    void setup_Chains(int longest);
    bool generate(const int *current, const int *order, std::vector<int> &next, std::mt19937 &random);

private:
    // The robot to the best candidate that works out; false (and it stays) when none does.
    // pusher: the robot that needs its vertex (-1 none).
    bool push_Robot(int robot, int pusher);
    // The robot whose way the swap would clear (-1 none).
    int swap_Partner(int robot, int best) const;
    // Pushing the puller on (pusher behind it) leads into a blind end it must come back from.
    bool swap_Required(int pusher, int puller, int pusher_at, int puller_at) const;
    // Behind the pusher, away from the puller, a branch where the two can pass.
    bool swap_Possible(int pusher_at, int puller_at) const;
    // The ways on from `at` other than back to `from`; one of them in exit.
    int exits_Past(int from, int at, int &exit) const;
    void assign_Next(int robot, int vertex);
    // Under a bound of chains: the robot may enter the vertex (no cycle, the chain through
    // it within the bound); and whether every chain of the finished step keeps it.
    bool keeps_Chain(int robot, int vertex) const;
    bool keeps_Chains(void);

    bool m_swap_behind;
    bool m_aside;
    const sGuidePaths *m_guide;
    int m_longest_chain;
    // keeps_Chains' lengths per robot and its walk.
    std::vector<int> m_chain;
    std::vector<int> m_walk;

    const int *m_current;
    std::vector<int> *m_next;
    std::mt19937 *m_random;
    // The robot on a vertex now and next (-1 none); cleared after every step through the
    // vertices set.
    std::vector<int> m_occupied_now;
    std::vector<int> m_occupied_next;
    std::vector<int> m_touched;
    // Candidates of the robots on the recursion, on one stack so that it allocates nothing.
    std::vector<std::pair<uint64_t, int>> m_candidates;
};

} // namespace sVarno

#endif
