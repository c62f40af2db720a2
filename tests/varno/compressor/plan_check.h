/*
 * Test support: the parallel rule of a plan and the optimal makespan by breadth-first search.
 *
 *   obeys_ParallelRule(start, solution, graph)   every step moves each robot at most once,
 *                                                from where it stands, along an edge, into a
 *                                                vertex empty when the step starts, and no
 *                                                two robots into the same vertex
 *   calc_OptimalMakespan(start, goal, graph)     fewest such steps, -1 if unreachable (from
 *                                                tests/support/optimum.h)
 */
#ifndef TESTS_VARNO_COMPRESSOR_PLAN_CHECK_H
#define TESTS_VARNO_COMPRESSOR_PLAN_CHECK_H

#include "tests/support/optimum.h"
#include "varno/core/arrangement.h"
#include "varno/core/graph.h"
#include "varno/core/solution.h"

#include <set>
#include <vector>

namespace sVarnoTest
{

inline bool obeys_ParallelRule(const sVarno::sRobotArrangement &start, const sVarno::sMultirobotSolution &solution,
                               const sVarno::sUndirectedGraph &graph)
{
    std::vector<int> locations = start.m_robot_Locs;
    for (const sVarno::sMultirobotSolution::Step &step : solution.m_Steps)
    {
        std::set<int> occupied(locations.begin() + 1, locations.end());
        std::set<int> moved, targets;
        for (const sVarno::sMultirobotSolution::Move &move : step.m_Moves)
        {
            int robot = move.m_robot_id;
            if (robot < 1 || robot >= (int)locations.size())
                return false;
            if (!moved.insert(robot).second || !targets.insert(move.m_dest_vrtx_id).second)
                return false;
            if (locations[robot] != move.m_src_vrtx_id || occupied.count(move.m_dest_vrtx_id) != 0)
                return false;
            if (!graph.is_Adjacent(move.m_src_vrtx_id, move.m_dest_vrtx_id))
                return false;
        }
        for (const sVarno::sMultirobotSolution::Move &move : step.m_Moves)
            locations[move.m_robot_id] = move.m_dest_vrtx_id;
    }
    return true;
}

using sTestSupport::calc_OptimalMakespan;

} // namespace sVarnoTest

#endif
