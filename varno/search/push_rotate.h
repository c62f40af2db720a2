/*
 * A complete sequential solver of the push-and-rotate family: one robot at a time walks to its
 * goal, pushing the robots in its way aside; a robot it cannot push aside it exchanges places
 * with at a vertex of degree three or more, and where no exchange can be set up it turns the
 * robots of a cycle through the blocked edge one vertex on. The plan is then packed into
 * parallel steps.
 *
 *   sMultirobotSolver_PushRotate
 *     setup_Solver(exhaustive_limit)  components with at most this many arrangements of their
 *                                     robots are searched exhaustively (fewest moves, exact
 *                                     answer); 100000 after construction, 0 = never
 *     setup_Instance(instance)        copy and the graph's neighbour lists
 *     solve_Instance(solution)        true and a plan in parallel steps, or false and the
 *                                     reason in get_Result()
 *     get_SequentialMoveCount()       moves of the last plan before packing
 *
 * Every move takes one robot into an adjacent empty vertex, so the packed plan keeps the
 * movement rule (see parallelize.h). Each connected component is planned on its own.
 *
 * What is decided exactly (get_Result() = sSEARCH_NO_PLAN_EXISTS):
 *   - a robot whose goal lies in another component;
 *   - a component without an empty vertex whose goal arrangement differs from the initial one;
 *   - a component that is a path, where the robots keep their order, or a cycle, where they
 *     keep their cyclic order, and the goal asks for another;
 *   - any small component (the exhaustive limit above), by search over its arrangements.
 * On a larger component the plan is built without search. With two or more empty vertices it
 * is complete on every component that is biconnected and not a cycle (grids, rooms, most
 * maps), and in the trials on trees and cycles with tails it solved all but a few crowded
 * arrangements; where it gets stuck (such a crowded tree-like part, a single empty vertex)
 * the result is sSEARCH_NOT_FOUND, never a false "no plan".
 *
 * An exchange walks the pair to the junction and clears two of its neighbours, or, where
 * pushing would fill a dead end beside the junction, clears the junction area first and walks
 * the pair in; then six moves exchange the pair and the set-up is played backwards with the
 * two robots' names exchanged, so that every other robot ends where it stood.
 *
 * Goal order: the goals are filled one by one in an order in which each filled goal, as far as
 * possible, does not cut the still unfilled part of its component (a non-articulation vertex
 * of what is left, the farthest from a central empty-at-goal vertex first), so a robot that
 * reaches its goal rarely walls others off. Finished robots are never pushed; an exchange
 * restores them; a turn of a cycle or an exchange on a goal unfinishes the robots it moves,
 * which are planned again (a bounded number of times). When an order fails, up to 15 shuffled
 * orders are tried from the component's initial arrangement.
 *
 * Plan length: the plan above is compared with a second one that first lets every robot walk
 * its shortest path in parallel steps, moving only strictly closer to its goal into vertices
 * empty at the step start until nobody can, and then plans the rest from there (twice: goals in
 * the order above, and the goals the walk filled first); the shortest (then fewest moves) is
 * returned. Moves are reversible, so the walk changes nothing about what is solvable.
 *
 * The deadline is checked during planning (sSEARCH_TIME_LIMIT); the state cap does not apply
 * (the plan is built without a search, and an exhaustive search is bounded by its limit).
 */
#ifndef VARNO_SEARCH_PUSH_ROTATE_H
#define VARNO_SEARCH_PUSH_ROTATE_H

#include "varno/search/solver.h"

#include <vector>

namespace sVarno
{

class sMultirobotSolver_PushRotate : public sMultirobotSolver
{
public:
    sMultirobotSolver_PushRotate();

    using sMultirobotSolver::setup_Solver;
    virtual void setup_Solver(int exhaustive_limit);
    virtual bool solve_Instance(sMultirobotSolution &solution) override;

    int get_SequentialMoveCount(void) const;

private:
    // The sequential moves from start to the goal arrangement; 0 or the reason there are none.
    int plan_Moves(const sRobotArrangement &start, std::vector<sMultirobotSolution::Move> &moves);
    // Parallel steps in which each robot moves only strictly closer to its goal into a vertex
    // empty at the step start, until none can; false when nobody moved (or the deadline).
    bool walk_Greedily(sMultirobotSolution &prefix, sRobotArrangement &reached);

    int m_exhaustive_Limit;
    int m_sequential_Moves;
    // plan_Moves fills the goals whose robots stand on them first (after the greedy walk).
    bool m_settled_First;
};

} // namespace sVarno

#endif
