/*
 * Flattens the graph's neighbour lists into one array of targets plus an array of offsets, built
 * in a single pass over the vertices. The view class owns both arrays and can expand them again
 * into separate lists.
 */
#include "varno/core/neighbours.h"

#include <algorithm>

namespace sVarno
{

void sBuild_Neighbours(const sUndirectedGraph &graph, std::vector<int> &begin, std::vector<int> &targets)
{
    const int N_Vertices = graph.get_VertexCount();
    begin.assign(1, 0);
    begin.reserve((size_t)N_Vertices + 1);
    targets.clear();
    targets.reserve((size_t)graph.get_EdgeCount() * 2);
    for (int v = 0; v < N_Vertices; ++v)
    {
        const size_t first = targets.size();
        for (const sArc *arc : graph.get_Vertex(v)->m_Neighbors)
        {
            if (arc->m_target->m_id != v)
            {
                targets.push_back(arc->m_target->m_id);
            }
        }
        // Sorting must come first, since unique drops only equal entries that lie side by side.
        std::sort(targets.begin() + first, targets.end());
        targets.erase(std::unique(targets.begin() + first, targets.end()), targets.end());
        // With edges 0-1 twice, 1-1 and 1-2, begin ends as 0, 1, 3, 4.
        begin.push_back((int)targets.size());
    }
    targets.shrink_to_fit();
}

sNeighbourView::sNeighbourView() {}

sNeighbourView::sNeighbourView(const sUndirectedGraph &graph) { sBuild_Neighbours(graph, m_begin, m_targets); }

void sNeighbourView::to_Lists(std::vector<std::vector<int>> &lists) const
{
    lists.assign(size(), std::vector<int>());
    for (size_t v = 0; v < size(); ++v)
    {
        Range around = (*this)[(int)v];
        lists[v].assign(around.begin(), around.end());
    }
}

} // namespace sVarno
