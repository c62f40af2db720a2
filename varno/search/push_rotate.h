/*
 * A complete sequential solver of the push-and-swap family: one robot at a time walks to its
 * goal, pushing the robots in its way aside, and exchanges places with a robot it cannot push
 * aside at a vertex of degree three or more; the plan is then packed into parallel steps.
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
 * What is decided exactly, before any planning (get_Result() = sSEARCH_NO_PLAN_EXISTS):
 *   - a robot whose goal lies in another component;
 *   - a component without an empty vertex whose goal arrangement differs from the initial one;
 *   - a component that is a path, where the robots keep their order, or a cycle, where they
 *     keep their cyclic order, and the goal asks for another;
 *   - any small component (the exhaustive limit above), by search over its arrangements.
 * On a larger component the walk-push-exchange plan is complete when the component holds two
 * or more empty vertices and every robot can reach a vertex of degree three with two of its
 * neighbours cleared (all biconnected graphs other than cycles, grids and rooms); where it
 * gets stuck on another shape (a crowded tree, a single empty vertex), the result is
 * sSEARCH_NOT_FOUND, not a proof.
 *
 * Goal order: the goals are filled one by one in an order in which each filled goal, as far as
 * possible, does not cut the still unfilled part of its component (a non-articulation vertex
 * of what is left, the farthest from a central empty-at-goal vertex first), so a robot that
 * reaches its goal never walls others off. Finished robots are never pushed; an exchange may
 * disturb them but undoes every move of its own except the exchange itself.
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
    int m_exhaustive_Limit;
    int m_sequential_Moves;
};

} // namespace sVarno

#endif
