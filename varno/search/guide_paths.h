/*
 * Guide paths that spread the robots over the map: space-utilisation optimisation (Han and Yu,
 * "Optimizing Space Utilization for More Effective Multi-Robot Path Planning", ICRA 2022) as
 * guidance for PIBT (Okumura, "Engineering LaCAM*", AAMAS 2024).
 *
 *   sGuidePaths
 *     setup_Costs(crowd, opposite, goal)
 *                                    an arc's cost: 1 + crowd per other path through its head
 *                                    + opposite per other path along it the other way + goal
 *                                    where its head is another robot's goal (0.03, 0.3, 0.5
 *                                    unless set)
 *     compute(begin, adjacency, distances, start, goals, passes, deadline, byte_limit)
 *                                    graph and goal distances as sPIBT's; 0, or
 *                                    sSEARCH_INSTANCE_ERROR (a vertex out of range, sizes
 *                                    that differ; nothing guided), sSEARCH_GUIDE_STOPPED
 *                                    (the deadline) or
 *                                    sSEARCH_GUIDE_SIZE_LIMIT (byte_limit) with the robots
 *                                    done so far guided and the others not
 *     get_Next(robot, vertex)        the vertex after vertex on the robot's path; -1 off it,
 *                                    at its goal or unguided
 *     get_Path(robot)                start … goal; empty when unguided or not a robot
 *     get_PassCount()                passes completed by the last compute
 *
 * A pass plans each robot in turn by A* (the goal distance as the heuristic) under the arc
 * costs of everyone else's current path, then replaces its own; the first pass sees only the
 * robots before it. Opposite traffic is what jams a corridor one robot wide, and a robot
 * passing another's goal pushes it off there; crowding spreads the rest.
 */
#ifndef VARNO_SEARCH_GUIDE_PATHS_H
#define VARNO_SEARCH_GUIDE_PATHS_H

#include "varno/search/deadline.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace sVarno
{

class sGuidePaths
{
public:
    sGuidePaths();

    void setup_Costs(double crowd, double opposite, double goal);
    int compute(const std::vector<int> &begin, const std::vector<int> &adjacency,
                const std::vector<const int *> &distances, const std::vector<int> &start, const std::vector<int> &goals,
                int passes, const sDeadline &deadline, size_t byte_limit);
    int get_Next(int robot, int vertex) const;
    const std::vector<int> &get_Path(int robot) const;
    int get_PassCount(void) const;

private:
    // Robot's path under the others' use; false at the deadline.
    bool plan_Robot(int start, int goal, const int *distance, const sDeadline &deadline, std::vector<int> &path);
    void count_Path(const std::vector<int> &path, int sign);
    double arc_Cost(int arc) const;
    // The arc from u to v, found among u's neighbours.
    int arc_Of(int u, int v) const;
    void index_Path(int robot);
    // The vertex's place on the robot's path; -1 off it.
    int find_Index(int robot, int vertex) const;

    double m_crowd;
    double m_opposite;
    double m_goal;
    const std::vector<int> *m_begin;
    const std::vector<int> *m_adjacency;
    // Per vertex the paths through it; per arc (index into adjacency) the paths along it.
    std::vector<int> m_vertex_use;
    std::vector<int> m_arc_use;
    // Per vertex the robots whose goal it is.
    std::vector<int> m_goal_count;
    // The arc from adjacency[a]'s head back to its tail.
    std::vector<int> m_reverse;
    std::vector<std::vector<int>> m_paths;
    // Per robot (vertex, its place on the path), sorted by vertex.
    std::vector<std::vector<std::pair<int, int>>> m_index;
    // The search's tables, reset through the touched vertices.
    std::vector<double> m_g;
    std::vector<int> m_parent;
    std::vector<uint32_t> m_closed;
    uint32_t m_stamp;
    int m_passes;
};

} // namespace sVarno

#endif
