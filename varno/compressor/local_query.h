/*
 * Local queries: a window of a plan asks only about the robots that move in it (start and goal
 * differ), over the vertices they can stand on in a plan of the window's makespan, those whose
 * distance from the robot's start plus distance to its goal is within it. Every other robot
 * stands still as an obstacle and its vertex leaves the graph; no plan of the makespan leaves
 * these regions, and a robot that leaves and comes back may as well stand, so the local answer
 * is always sound, only sometimes not as short as a full query's.
 *
 *   sLocalQuery              one sub-instance with the maps back to the whole instance
 *   sBuild_LocalQueries      one query per group of robots whose regions meet
 *   sMap_LocalSolution       a local plan's moves in the whole instance's numbers
 *   sCompute_LocalSolution   the compressor's optimal search on each query
 */
#ifndef VARNO_COMPRESSOR_LOCAL_QUERY_H
#define VARNO_COMPRESSOR_LOCAL_QUERY_H

#include "varno/compressor/compressor.h"
#include "varno/core/arrangement.h"
#include "varno/core/graph.h"
#include "varno/core/solution.h"

#include <vector>

namespace sVarno
{

// Its own graph (the reachable vertices, renumbered) and robots 1 … r.
struct sLocalQuery
{
    // m_vertices[local vertex] = vertex of the whole graph, ascending.
    std::vector<int> m_vertices;
    // m_robots[local robot - 1] = robot of the whole instance.
    std::vector<int> m_robots;
    sUndirectedGraph m_graph;
    sRobotArrangement m_start;
    sRobotArrangement m_goal;
    // The longest distance a robot of the query has to go inside its graph.
    int m_lower_Bound = 0;
};

typedef std::vector<sLocalQuery> sLocalQueries_vector;

// Groups never share a vertex, so their plans run side by side. With free_idle a robot standing
// on a vertex of a moving robot's region joins that query (goal: where it stands) instead of
// blocking it, with the region it can leave and return to within the makespan.
void sBuild_LocalQueries(const sUndirectedGraph &graph, const sRobotArrangement &start_arrangement,
                         const sRobotArrangement &goal_arrangement, int makespan, bool free_idle,
                         sLocalQueries_vector &queries);

// Step i of the local plan lands in step shift + i of solution.
void sMap_LocalSolution(const sLocalQuery &query, const sMultirobotSolution &local_solution, int shift,
                        sMultirobotSolution &solution);

// makespan is the largest of the queries' makespans, -1 when one has no plan within max
// (solution then stays as it was); a query the size guard refuses has none.
int sCompute_LocalSolution(sMultirobotSolutionCompressor &compressor, const sRobotArrangement &start_arrangement,
                           const sRobotArrangement &goal_arrangement, const sUndirectedGraph &environment,
                           int min_makespan, int max_makespan, int &makespan, sMultirobotSolution &computed_solution,
                           int thread_id = -1);

} // namespace sVarno

#endif
