/*
 * Anytime configuration search under the standard rule: LaCAM (Okumura, "LaCAM: Search-Based
 * Algorithm for Quick Multi-Agent Pathfinding") refined as LaCAM* ("Improving LaCAM for
 * Scalable Eventually Optimal Multi-Agent Pathfinding"), its steps made by PIBT (pibt.h).
 *
 *   sLaCAMStar
 *     setup_Graph(begin, adjacency, distances, vertices, robots)   as sPIBT's, kept by pointer
 *     setup_Swap(behind, aside)   the generator's (sPIBT::setup_Swap)
 *     setup_Guide(guide)       the generator's (sPIBT::setup_Guide)
 *     setup_Chains(longest)       the generator's (sPIBT::setup_Chains)
 *     setup_GiveUp(deadline)   before the first plan the search also stops there
 *     setup_StopAtBound(on)    end once the best plan's makespan is at its lower bound (off)
 *     search_Plan(start, goals, seed, deadline, state_limit, started, plan)
 *                              0 and plan[t] the configuration at step t (plan[0] = start);
 *                              sSEARCH_NO_PLAN_EXISTS, sSEARCH_TIME_LIMIT or
 *                              sSEARCH_STATE_LIMIT before the first plan
 *     get_FirstPlanSeconds()   seconds from `started` to the first plan of the last search
 *     get_FirstPlanSteps()     the first plan's makespan (-1 none)
 *     get_NodeCount()          configurations stored by the last search
 *     get_Stop()               why the last search ended (sLaCAMStarStop)
 *
 * Depth-first over configurations, each carrying the robots' priorities; a visit takes the
 * configuration's next constraint (lazily built, breadth-first) and lets PIBT complete it. A
 * known configuration is linked and pushed again, and costs through the links are relaxed.
 * After the first plan the search prunes by cost plus lower bound and restarts from the
 * start now and then; it returns the best plan at the deadline, when the stack empties
 * (optimal), at 384 MB or the state cap's byte bound (sSEARCH_STATE_LIMIT before the first
 * plan; lacam.h), or without a deadline after twice the first plan's visits and
 * 1000; with setup_StopAtBound also once the plan's makespan is the longest distance, where
 * the search would only lower the sum (a refiner does that faster). Cost: makespan, then the
 * sum of costs.
 */
#ifndef VARNO_SEARCH_LACAM_STAR_H
#define VARNO_SEARCH_LACAM_STAR_H

#include "varno/search/config_store.h"
#include "varno/search/deadline.h"
#include "varno/search/pibt.h"
#include "varno/search/step_graph.h"

#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

namespace sVarno
{

// Why a search ended.
enum class sLaCAMStarStop
{
    TIME,      // the deadline, or the give-up before the first plan
    EXHAUSTED, // the stack emptied: no plan exists, or the best plan is optimal
    BYTES,     // the byte bound (sSEARCH_STATE_LIMIT before the first plan)
    VISITS,    // no deadline: twice the first plan's visits and 1000 more
    BOUND      // setup_StopAtBound: the best plan's makespan at its lower bound
};

class sLaCAMStar : private sStepGraph
{
public:
    sLaCAMStar();

    void setup_Graph(const std::vector<int> *begin, const std::vector<int> *adjacency,
                     const std::vector<const int *> *distances, int vertices, int robots);
    void setup_Swap(bool behind, bool aside);
    void setup_Guide(const sGuidePaths *guide);
    void setup_Chains(int longest);
    void setup_GiveUp(const sDeadline &give_up);
    void setup_StopAtBound(bool enabled);
    int search_Plan(const std::vector<int> &start, const std::vector<int> &goals, uint32_t seed,
                    const sDeadline &deadline, sStateLimit state_limit, std::chrono::steady_clock::time_point started,
                    std::vector<std::vector<int>> &plan);
    double get_FirstPlanSeconds(void) const;
    int get_FirstPlanSteps(void) const;
    int get_NodeCount(void) const;
    sLaCAMStarStop get_Stop(void) const;

private:
    // Makespan first, then the sum of costs.
    struct Cost
    {
        int64_t m_steps;
        int64_t m_loss;
        bool operator<(const Cost &other) const
        {
            return m_steps != other.m_steps ? m_steps < other.m_steps : m_loss < other.m_loss;
        }
        Cost operator+(const Cost &other) const { return Cost{m_steps + other.m_steps, m_loss + other.m_loss}; }
    };

    // One fixed next vertex: m_parent indexes the same configuration's constraints.
    struct Constraint
    {
        int m_parent;
        int m_robot;
        int m_vertex;
        int m_depth;
    };

    struct Node
    {
        int m_parent;
        Cost m_g;
        Cost m_h;
        size_t m_next_constraint;
        std::vector<Constraint> m_constraints;
        // Configurations reached from this one in a step.
        std::vector<int> m_successors;
    };

    const int *config(int node) const { return m_store.get_Vertices(node); }
    int add_Node(const int *vertices, const float *priorities, int parent, const Cost &g);
    Cost step_Cost(int from, int to) const;
    Cost lower_Bound(const int *vertices) const;
    // Widens the node's constraint tree by one robot below the constraint.
    void expand_Constraint(int node, int constraint);
    // next: the constraint's vertices fixed, the rest -1.
    void fix_Constraint(int node, int constraint);
    // Relaxes the costs of everything reachable through the links from node.
    void relax_From(int node, std::vector<int> &open);
    bool beats_Goal(int node) const;
    // Links node to its successor, the bytes accounted.
    void add_Link(int from, int to);

    const std::vector<int> *m_goals;

    sPIBT m_generator;
    sDeadline m_give_up;
    bool m_stop_at_bound;
    sLaCAMStarStop m_stop;
    std::mt19937 m_random;
    std::vector<Node> m_nodes;
    sConfigStore m_store;
    std::vector<int> m_order;
    std::vector<int> m_next;
    int m_goal;
    double m_first_seconds;
    int m_first_steps;
};

} // namespace sVarno

#endif
