/*
 * The configuration search under the standard rule, anytime: LaCAM (Okumura, "LaCAM:
 * Search-Based Algorithm for Quick Multi-Agent Pathfinding") with the refinement of LaCAM*
 * ("Improving LaCAM for Scalable Eventually Optimal Multi-Agent Pathfinding"), its steps
 * made by PIBT (pibt.h).
 *
 *   sLaCAMStar
 *     setup_Graph(begin, adjacency, distances, vertices, robots)   as sPIBT's, kept by pointer
 *     setup_Swap(behind, facing, aside)   the generator's swap and step aside (sPIBT::setup_Swap)
 *     setup_GiveUp(deadline)   before the first plan the search also stops there (none set:
 *                          only the deadline of search_Plan)
 *     search_Plan(start, goals, seed, deadline, state_limit, started, plan)
 *                          0 and plan[t] the configuration at step t (plan[0] = start);
 *                          sSEARCH_NO_PLAN_EXISTS, sSEARCH_TIME_LIMIT or sSEARCH_STATE_LIMIT
 *                          before the first plan
 *     get_FirstPlanSeconds()   seconds from `started` to the first plan of the last search
 *     get_NodeCount()          configurations stored by the last search
 *
 * Depth-first over configurations; each visit of the top one takes its next constraint (the
 * next vertices of its first k robots by priority, built breadth-first when asked for) and
 * lets PIBT complete it. A configuration reached again is linked to the one it was reached
 * from and the costs through it are relaxed (Dijkstra over the links), so plans found
 * through it get shorter. After the first plan the search goes on, dropping configurations
 * whose cost and lower bound cannot beat the plan, and now and then starts again from the
 * start; the best plan is returned at the deadline, when nothing is left (it is then
 * optimal for the cost), when what it holds (configurations, constraints, links, the stack)
 * reaches 384 MB or the byte bound of the state cap (sSEARCH_STATE_LIMIT before the first
 * plan; see lacam.h), or, without a
 * deadline, after as many more visits as the first plan took and 1000. Cost of a plan: its
 * makespan, then the sum over steps of the robots not resting at their goals (the sum of
 * costs); the lower bound is the largest and the sum of the goal distances.
 */
#ifndef VARNO_SEARCH_LACAM_STAR_H
#define VARNO_SEARCH_LACAM_STAR_H

#include "varno/search/config_store.h"
#include "varno/search/deadline.h"
#include "varno/search/pibt.h"

#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

namespace sVarno
{

class sLaCAMStar
{
public:
    sLaCAMStar();

    void setup_Graph(const std::vector<int> *begin, const std::vector<int> *adjacency,
                     const std::vector<const int *> *distances, int vertices, int robots);
    void setup_Swap(bool behind, bool facing, bool aside);
    void setup_GiveUp(const sDeadline &give_up);
    int search_Plan(const std::vector<int> &start, const std::vector<int> &goals, uint32_t seed,
                    const sDeadline &deadline, sStateLimit state_limit, std::chrono::steady_clock::time_point started,
                    std::vector<std::vector<int>> &plan);
    double get_FirstPlanSeconds(void) const;
    int get_NodeCount(void) const;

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

    const std::vector<int> *m_begin;
    const std::vector<int> *m_adjacency;
    const std::vector<const int *> *m_distances;
    int m_N_Vertices;
    int m_N_Robots;
    const std::vector<int> *m_goals;

    sPIBT m_generator;
    sDeadline m_give_up;
    std::mt19937 m_random;
    std::vector<Node> m_nodes;
    sConfigStore m_store;
    std::vector<int> m_order;
    std::vector<int> m_next;
    int m_goal;
    double m_first_seconds;
};

} // namespace sVarno

#endif
