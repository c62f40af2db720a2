/*
 * Local queries: a window of a plan asks only about the robots that move in it, over the
 * vertices they can stand on in a plan of the window's makespan: those whose distance from the
 * robot's start plus distance to its goal is within the makespan. Every other robot stands still
 * on its vertex for the whole window, so it is an obstacle, and the vertex is left out of the
 * graph. No plan of the makespan leaves these regions, so nothing is lost by the cut.
 *
 *   sLocalQuery                      one sub-instance: its own graph (the reachable vertices,
 *                                    renumbered), its robots 1 … r, and the maps back to the
 *                                    vertices and robots of the whole instance
 *   sBuild_LocalQueries(graph, start, goal, makespan, free_idle, queries)
 *                                    one query per group of robots whose reachable regions
 *                                    meet; groups never share a vertex, so their plans run side
 *                                    by side without meeting. With free_idle, a robot that
 *                                    stands still on a vertex in some moving robot's region
 *                                    joins that robot's query (goal = where it stands) instead
 *                                    of blocking it, with the region it can leave and return to
 *                                    within the makespan (robots left fixed still block it).
 *   sMap_LocalSolution(query, local, shift, solution)
 *                                    the local plan's moves in the whole instance's numbers,
 *                                    step i landing in step shift + i of solution
 *   sCompute_LocalSolution(compressor, start, goal, graph, min, max, makespan, solution, thread)
 *                                    the compressor's optimal search on each query; makespan is
 *                                    the largest of the queries' makespans, -1 when one of them
 *                                    has no plan within max (solution then stays as it was).
 *                                    Queries whose formula the compressor's size guard refuses
 *                                    count as having no plan.
 *
 * A robot moves in the window when its start and goal differ. One that leaves and comes back is
 * treated as standing still: a plan that keeps it there is still a plan of the window, so the
 * local answer is always sound, only sometimes not as short as a full query's.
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

void sBuild_LocalQueries(const sUndirectedGraph &graph, const sRobotArrangement &start_arrangement,
                         const sRobotArrangement &goal_arrangement, int makespan, bool free_idle,
                         sLocalQueries_vector &queries);

void sMap_LocalSolution(const sLocalQuery &query, const sMultirobotSolution &local_solution, int shift,
                        sMultirobotSolution &solution);

int sCompute_LocalSolution(sMultirobotSolutionCompressor &compressor, const sRobotArrangement &start_arrangement,
                           const sRobotArrangement &goal_arrangement, const sUndirectedGraph &environment,
                           int min_makespan, int max_makespan, int &makespan, sMultirobotSolution &computed_solution,
                           int thread_id = -1);

} // namespace sVarno

#endif
