/*
 * Random grids for tests that compare distances: holes, dead ends and parts cut off.
 */
#ifndef TESTS_SUPPORT_GRIDS_H
#define TESTS_SUPPORT_GRIDS_H

#include "varno/core/graph.h"

#include <random>
#include <vector>

namespace sTestSupport
{

// A row-major width x height grid with about a fifth of its cells blocked (their vertices stay,
// without edges).
inline sVarno::sUndirectedGraph holed_Grid(int width, int height, std::mt19937 &random)
{
    const int n = width * height;
    std::vector<char> open(n);
    for (int v = 0; v < n; ++v)
        open[v] = random() % 5 != 0;
    sVarno::sUndirectedGraph graph;
    graph.add_Vertices(n);
    for (int v = 0; v < n; ++v)
    {
        if (open[v] && v % width + 1 < width && open[v + 1])
            graph.add_Edge(v, v + 1);
        if (open[v] && v + width < n && open[v + width])
            graph.add_Edge(v, v + width);
    }
    return graph;
}

} // namespace sTestSupport

#endif
