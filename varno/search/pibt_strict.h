/*
 * One step for every robot at once under the strict rule (a robot enters only a vertex empty
 * when the step starts), and whole plans rolled out of such steps.
 *
 *   sStrictPIBT
 *     setup_Graph(begin, adjacency, distances, vertices, robots)
 *                              neighbour lists (v's at adjacency[begin[v]] … [begin[v+1]-1]),
 *                              goal distances (robot r's row at distances[r]); kept by pointer
 *     setup_Stall(steps)       a roll-out also ends after that many steps without a new high
 *                              of robots on their goals (0, the default: never)
 *     reset(start)             a new roll-out from start: priorities by distance to goal
 *     step(current, next, random)
 *                              next filled for every robot, keeping the strict rule
 *     roll_Out(start, step_cap, stop, random, configs)
 *                              true when every robot reached its goal; false at a cap or when
 *                              stop() says so (configs hold the steps made either way)
 *
 * Priority inheritance (Okumura et al., "Priority Inheritance with Backtracking for Iterative
 * Multi-agent Path Finding"), adapted: a robot asked to make room moves first, and the asker,
 * whose vertex frees only next step, waits and enters then; a robot that found no way plans
 * again, as asked, when one behind it asks for its vertex, so that jams open from behind too.
 * Facing robots where the one ahead cannot give way exchange priorities; priorities grow by
 * one a step away from the goal and drop back on arrival, so nobody waits for ever. Robots
 * meeting in a blind corridor swap after Okumura, "Engineering LaCAM*": the one nearer the
 * mouth backs off and pulls the other out after it (a step behind) until they pass at the
 * junction.
 */
#ifndef VARNO_SEARCH_PIBT_STRICT_H
#define VARNO_SEARCH_PIBT_STRICT_H

#include "varno/search/step_graph.h"

#include <cstdint>
#include <functional>
#include <random>
#include <utility>
#include <vector>

namespace sVarno
{

class sStrictPIBT : private sStepGraph
{
public:
    sStrictPIBT();

    void setup_Graph(const std::vector<int> *begin, const std::vector<int> *adjacency,
                     const std::vector<const int *> *distances, int vertices, int robots);
    void setup_Stall(int steps);
    void reset(const std::vector<int> &start);
    void step(const std::vector<int> &current, std::vector<int> &next, std::mt19937 &random);
    bool roll_Out(const std::vector<int> &start, int step_cap, const std::function<bool(void)> &stop,
                  std::mt19937 &random, std::vector<std::vector<int>> &configs);

private:
    enum Outcome
    {
        MOVED,   // the robot leaves its vertex in this step
        WAITING, // it stays, but a robot ahead of it leaves: its way opens next step
        STUCK    // it stays and nothing ahead moves
    };

    // The robot's move in this step; asker is the robot that wants its vertex (-1 none).
    Outcome plan_Robot(int robot, int asker);
    // The blocker, which stays on the robot's best vertex and wants the robot's, goes first
    // from the next step on.
    void exchange_Priority(int robot, int blocker);
    // The two exchange priorities, first then ranking before second.
    void put_First(int first, int second);
    // The blocker, in a blind corridor the robot wants to enter, must pass it or be passed.
    bool needs_Swap(int robot, int blocker) const;
    // The robot backs off to an empty neighbour and pulls the blocker after it; false when no
    // neighbour is free.
    bool retreat_Robot(int robot, int blocker);
    // The robot, which stays since it found no way, plans again as asked by asker; false when
    // it still stays (or was asked again already in this step).
    bool reopen_Robot(int robot, int asker);
    void assign_Next(int robot, int vertex);
    bool ranks_Before(int a, int b) const
    {
        return m_priority[a] > m_priority[b] || (m_priority[a] == m_priority[b] && a < b);
    }

    // Steps a roll-out may go without a new high of robots on their goals (0: no limit).
    int m_stall_cap;

    const std::vector<int> *m_current;
    std::vector<int> *m_next;
    std::mt19937 *m_random;
    // Grows while away from the goal; fraction a fixed tie-breaker.
    std::vector<double> m_priority;
    std::vector<char> m_on_stack;
    // In this step: stays for want of a way; planned again on request.
    std::vector<char> m_stuck;
    std::vector<char> m_reopened;
    // The vertex a robot pulled out of a corridor enters in this step and in the next (-1 none).
    std::vector<int> m_pull_now;
    std::vector<int> m_pull_next;
    std::vector<int> m_order;
    // The robot on a vertex now and next (-1 none).
    std::vector<int> m_occupied_now;
    std::vector<int> m_occupied_next;
    std::vector<std::pair<uint64_t, int>> m_candidates;
};

} // namespace sVarno

#endif
