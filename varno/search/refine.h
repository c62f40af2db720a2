/*
 * Shortens a valid plan by replanning, again and again, the robots that finish last (with a
 * few of the robots in their way and a few at random) against everyone else's fixed paths.
 *
 *   sPlanRefiner
 *     setup_Limits(deadline, iterations, seed, seconds)
 *                                    stop at the deadline, after that many rounds, or that
 *                                    many seconds after refine_Plan starts (0 rounds or
 *                                    seconds: no such bound; with no bound at all, 200
 *                                    rounds); seed of the choice of robots and of their
 *                                    replanning order. Refining also stops once the plan
 *                                    meets both lower bounds (longest and summed distances),
 *                                    and once the rounds since the last gain outnumber the
 *                                    rounds before it (and 50, and the robot count).
 *     refine_Plan(instance, plan, refined, rule)
 *                                    0 and refined, whose makespan and then sum of costs are
 *                                    never worse than plan's (plan itself when nothing helps);
 *                                    sSEARCH_PLAN_ERROR (refined untouched) when plan breaks
 *                                    the movement rule (core/rule.h, strict by default) or
 *                                    does not end at the goals;
 *                                    sSEARCH_INSTANCE_ERROR for an unsound instance
 *     get_RoundCount / get_AcceptedCount   rounds run and rounds kept by the last call
 *
 * A round takes a neighbourhood out of the plan and replans its robots one at a time, each by
 * a space-time A* (time is the cost; the heuristic is the true distance to the goal, one
 * breadth-first search per goal) that respects every path already fixed under the movement
 * rule: a robot enters a vertex only when nobody stands on it at the step start and nobody
 * else enters it, and nobody may enter the vertex it leaves in the same step. In occupancy
 * terms a move u -> v in step t needs v free at t and t + 1 and u free at t + 1; a wait needs
 * u free at t + 1. Under the standard rule a move u -> v needs only v free at t + 1 and the
 * robot on v at t (if any) not on u at t + 1 (a swap); vertices of 255 or more neighbours
 * are not replanned under it. Paths end no later than the plan's makespan, and a robot's goal must stay
 * free from its arrival on. The round is kept when the makespan and then the sum of costs
 * are not worse; otherwise the old paths go back. Every 64 rounds, if one gained since, the
 * plan in hand is packed (parallelize.h): paths replanned one by one leave moves that could run
 * earlier, and the shorter plan tightens the limit of every later round.
 *
 * The result is packed (parallelize.h, never lengthening it) and goes through the plan
 * checker (core/plan_check.h) under the rule; should that ever fail, the input plan is
 * returned, so a caller always gets a valid plan out of a valid one.
 *
 * Memory: seven bytes per (vertex, time step) of the plan (occupancy and the A*'s reused
 * tables; one more under the standard rule, where its robot came from), the robots' paths (one int per robot and step), one distance table per robot.
 * Plans of more than 16 M cells are returned unchanged (packed).
 */
#ifndef VARNO_SEARCH_REFINE_H
#define VARNO_SEARCH_REFINE_H

#include "varno/core/distances.h"
#include "varno/core/instance.h"
#include "varno/core/rule.h"
#include "varno/core/solution.h"
#include "varno/search/deadline.h"

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace sVarno
{

class sPlanRefiner
{
public:
    sPlanRefiner();

    void setup_Limits(const sDeadline &deadline, int iterations, uint32_t seed = 0, double seconds = 0.0);
    int refine_Plan(const sMultirobotInstance &instance, const sMultirobotSolution &plan, sMultirobotSolution &refined,
                    sMoveRule rule = sMoveRule::strict);

    int get_RoundCount(void) const { return m_rounds; }
    int get_AcceptedCount(void) const { return m_accepted; }

private:
    bool load_Plan(const sMultirobotInstance &instance, const sMultirobotSolution &plan);
    // The robots' goal rows; false when the service refused one or the deadline stopped it.
    bool compute_Distances(const sUndirectedGraph &graph);
    int finish_Of(int robot) const;
    void place_Path(int robot, int sign);
    void choose_Neighbourhood(std::vector<int> &chosen);
    // A path for the robot within the horizon, or false (the deadline, or none exists).
    bool plan_Robot(int robot);
    bool is_Out_Of_Time(void) const { return m_deadline.is_Passed() || m_budget.is_Passed(); }
    bool is_Free(int vertex, int time) const { return m_occupied[(size_t)time * m_N_Vertices + vertex] == 0; }
    // Under the standard rule: the robot on u at time + 1 came from the far end of the arc
    // (an index into m_adjacency), against the move along it.
    bool is_Swap(int u, int arc, int time) const;
    void build_Plan(sMultirobotSolution &plan) const;

    sDeadline m_deadline;
    double m_seconds;
    sDeadline m_budget; // m_seconds from the start of refine_Plan
    int m_iterations;
    uint32_t m_seed;
    std::mt19937 m_random;
    int m_rounds;
    int m_accepted;

    int m_N_Robots;
    int m_N_Vertices;
    int m_horizon; // the makespan the paths must keep to
    int m_limit;   // no path may arrive later than this (the makespan in hand)
    sMoveRule m_rule;
    std::vector<int> m_adjacency_begin;
    std::vector<int> m_adjacency;
    std::vector<int> m_goals;
    std::unique_ptr<sDistances> m_goal_Distances;
    std::vector<const int *> m_distances; // [r][v], rows of m_goal_Distances
    // m_paths[r * (horizon + 1) + t]: robot r's vertex at time t.
    std::vector<int> m_paths;
    std::vector<uint8_t> m_occupied; // [t * N_Vertices + v]
    // The same cells under the standard rule: the index, in v's neighbour list, of the vertex
    // its robot came from at t - 1 (255: nobody entered v then).
    std::vector<uint8_t> m_arrived;

    // A* state, reused: open heap and where each visited (time, vertex) came from.
    struct Entry
    {
        int m_f;
        int m_time;
        int m_vertex;
    };
    std::vector<Entry> m_open;
    // Per (time, vertex): the search that reached it last and from which neighbour (its index
    // in the vertex's list; -1 waited there).
    std::vector<uint32_t> m_seen;
    std::vector<int16_t> m_from;
    uint32_t m_stamp;
    // m_reverse[i]: for the arc i from u to w, u's index in w's neighbour list.
    std::vector<int> m_reverse;
    uint64_t m_clock;
};

} // namespace sVarno

#endif
