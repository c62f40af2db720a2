/*
 * Push and rotate: a sequential plan built without search, packed into parallel steps.
 *
 *   sMultirobotSolver_PushRotate
 *     setup_Solver(exhaustive_limit)  components with at most this many arrangements of their
 *                                     robots are searched exhaustively (fewest moves, exact
 *                                     answer); 100000 after construction, 0 = never
 *     setup_Rule(rule)                the rule of the packing into parallel steps (rule.h);
 *                                     strict after construction
 *     setup_Seed(seed)                the shuffled goal orders' generator; 0 after construction
 *     setup_Instance(instance)        keeps a copy
 *     solve_Instance(solution)        true and a plan in parallel steps, or false and the
 *                                     reason in get_Result()
 *     prove_NoPlan()                  only the exact checks (push_rotate_checks.h): 0, or why
 *                                     no plan is possible
 *     get_SequentialMoveCount()       moves of the last plan before packing
 *
 * After de Wilde, ter Mors, Witteveen, "Push and Rotate: a Complete Multi-agent Pathfinding
 * Algorithm", JAIR 2014. Each component on its own: the exact checks (push_rotate_checks.h), then
 * the goals are filled one by one in an order that cuts little (push_rotate_order.h), each robot
 * walking home by push, exchange and rotation (push_rotate_planner.h), and up to 15 shuffled
 * orders when one gets stuck. Several plans are built (from the start or after a parallel greedy
 * walk towards the goals, with or without drift between walks) and the shortest after packing
 * (push_rotate_pack.h) is kept; under a deadline one at the makespan's lower bound ends them. Every move takes one robot into an adjacent empty vertex, so the
 * sequential plan keeps both rules; under the standard rule the packing lets robots follow, so the
 * plans are never longer.
 *
 * get_Result(): 0; sSEARCH_NO_PLAN_EXISTS (proved); sSEARCH_NOT_FOUND (the planner got stuck,
 * never a false "no plan"); sSEARCH_TIME_LIMIT (the deadline, asked inside every pass over the
 * graph, came before the first plan; after it, the deadline only ends the search for a shorter
 * one); sSEARCH_INSTANCE_ERROR. The state cap does not apply.
 */
#ifndef VARNO_SEARCH_PUSH_ROTATE_H
#define VARNO_SEARCH_PUSH_ROTATE_H

#include "varno/core/rule.h"
#include "varno/search/solver.h"

#include <cstdint>
#include <vector>

namespace sVarno
{

class sMultirobotSolver_PushRotate : public sMultirobotSolver
{
public:
    sMultirobotSolver_PushRotate();

    using sMultirobotSolver::setup_Solver;
    virtual void setup_Solver(int exhaustive_limit);
    void setup_Rule(sMoveRule rule);
    void setup_Seed(uint32_t seed);
    virtual bool solve_Instance(sMultirobotSolution &solution) override;

    int prove_NoPlan(void);
    int get_SequentialMoveCount(void) const;

private:
    // The vertices and the robots (by their vertices in start) of every component.
    void list_Components(const sRobotArrangement &start, std::vector<std::vector<int>> &vertices,
                         std::vector<std::vector<int>> &robots) const;
    // The sequential moves from start to the goal arrangement; 0 or the reason there are none.
    int plan_Moves(const sRobotArrangement &start, std::vector<sMultirobotSolution::Move> &moves);
    // Every robot's distances to its goal; false when the tables would be too large (or the
    // deadline passed).
    bool measure_Goals(std::vector<std::vector<int>> &dist);
    // Parallel steps in which each robot moves closer to its goal into a vertex empty at the
    // step start (and, with aside, a robot that waited twice steps aside), until none can;
    // false when nobody moved (or the deadline).
    bool walk_Greedily(const std::vector<std::vector<int>> &dist, bool aside, sMultirobotSolution &prefix,
                       sRobotArrangement &reached);

    int m_exhaustive_Limit;
    sMoveRule m_Rule;
    uint32_t m_Seed;
    int m_sequential_Moves;
    // The neighbour lists without loops and repeated edges.
    sNeighbourView m_simple_Neighbors;
    // plan_Moves fills the goals whose robots stand on them first (after the greedy walk).
    bool m_settled_First;
    // When set, plan_Moves lets the robots drift closer to their goals between two walks.
    const std::vector<std::vector<int>> *m_goal_Dist;
};

} // namespace sVarno

#endif
