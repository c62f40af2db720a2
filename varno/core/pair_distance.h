/*
 * Shortest distances of single vertex pairs, for callers that ask one pair per robot (the
 * plan figures' bounds, the analysis' distances) and want neither a row per robot nor a whole
 * search per pair.
 *
 *   sPairDistance(graph, queries)   graph outlives it and does not change; queries is how many
 *                                   pairs the caller means to ask: landmarks pay for their rows
 *                                   only over many (min(8, queries / 4) of them, together within
 *                                   sPAIR_LANDMARK_BYTES; fewer or none where memory refuses)
 *   set_Stop(stop)                  asked between landmark rows and every few thousand
 *                                   vertices of a search; true abandons the search
 *   measure(target, source)         the number of edges on a shortest path, -1 when source
 *                                   cannot be reached, either is not a vertex or the stop came
 *   is_Stopped()                    the last measure was abandoned by the stop
 *   get_LandmarkCount()             landmarks in use (known after the first measure)
 *
 * A* with landmark bounds (Goldberg and Harrelson, "Computing the shortest path: A* search
 * meets graph theory", SODA 2005): breadth-first rows from a few vertices far apart give, by the
 * triangle inequality, |d(l, t) - d(l, v)| <= d(v, t) for every landmark l, a consistent lower
 * bound that steers the search towards its target. With unit edges f grows by 0, 1 or 2 along
 * an edge, so the open list is three buckets of f, each a stack (the deepest entry first).
 */
#ifndef VARNO_CORE_PAIR_DISTANCE_H
#define VARNO_CORE_PAIR_DISTANCE_H

#include "varno/core/graph.h"
#include "varno/core/neighbours.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace sVarno
{

// A 3000 x 3000 open map keeps seven landmarks within it.
const size_t sPAIR_LANDMARK_BYTES = (size_t)256 << 20;

class sPairDistance
{
public:
    explicit sPairDistance(const sUndirectedGraph &graph, int queries = 0);

    void set_Stop(std::function<bool(void)> stop);
    int measure(int target, int source);
    bool is_Stopped(void) const;
    int get_LandmarkCount(void) const;

private:
    void choose_Landmarks(int first);
    int bound(int vertex) const;

    const sUndirectedGraph &m_graph;
    std::function<bool(void)> m_stop;
    bool m_stopped;
    sNeighbourView m_neighbours;
    int m_wanted_Landmarks;
    bool m_landmarks_Chosen;
    int m_landmark_Count;
    // Vertex-major: the distances of one vertex to every landmark lie side by side.
    std::vector<int> m_landmark_Rows;
    const int *m_target_Row;
    std::vector<int> m_depth;
    std::vector<unsigned> m_visit; // the search that last set m_depth of the vertex
    unsigned m_search;
    std::vector<int> m_buckets[3];
};

} // namespace sVarno

#endif
