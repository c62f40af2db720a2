/*
 * The graph and goal distances that a one-step generator reads (pibt.h, pibt_strict.h), kept
 * by pointer: the caller's arrays must outlive the generator.
 */
#ifndef VARNO_SEARCH_STEP_GRAPH_H
#define VARNO_SEARCH_STEP_GRAPH_H

#include <vector>

namespace sVarno
{

struct sStepGraph
{
    // Vertex v's neighbours are adjacency[begin[v]] … adjacency[begin[v + 1] - 1].
    const std::vector<int> *m_begin = nullptr;
    const std::vector<int> *m_adjacency = nullptr;
    // Robot r's distances to its goal: distances[r][v].
    const std::vector<const int *> *m_distances = nullptr;
    int m_N_Vertices = 0;
    int m_N_Robots = 0;

    void set_Graph(const std::vector<int> *begin, const std::vector<int> *adjacency,
                   const std::vector<const int *> *distances, int vertices, int robots)
    {
        m_begin = begin;
        m_adjacency = adjacency;
        m_distances = distances;
        m_N_Vertices = vertices;
        m_N_Robots = robots;
    }
    int distance(int robot, int vertex) const { return (*m_distances)[robot][vertex]; }
};

} // namespace sVarno

#endif
