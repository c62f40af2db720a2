/*
 * The flat neighbour view the solvers walk: per vertex its neighbours in ascending order, with
 * loops and repeated edges dropped (neither adds a move a robot can make, but both would count
 * towards a vertex's degree and offer a robot its own vertex).
 *
 *   sBuild_Neighbours(graph, begin, targets)   fills the arrays: v's neighbours are
 *                                              targets[begin[v]] … targets[begin[v + 1] - 1]
 *   sNeighbourView(graph)                      the same arrays, owned
 *     size()                                   the vertex count
 *     operator[](v)                            v's neighbours as a range (begin, end, size, [])
 *     to_Lists(lists)                          one vector per vertex, for code written on those
 *
 * ID, A* and the cooperative solvers iterate the graph's own neighbour lists (edge-insertion
 * order); this view is for the rest.
 */
#ifndef VARNO_CORE_NEIGHBOURS_H
#define VARNO_CORE_NEIGHBOURS_H

#include "varno/core/graph.h"

#include <cstddef>
#include <vector>

namespace sVarno
{

void sBuild_Neighbours(const sUndirectedGraph &graph, std::vector<int> &begin, std::vector<int> &targets);

class sNeighbourView
{
public:
    class Range
    {
    public:
        Range(const int *first, const int *last) : m_first(first), m_last(last) {}
        const int *begin(void) const { return m_first; }
        const int *end(void) const { return m_last; }
        size_t size(void) const { return (size_t)(m_last - m_first); }
        bool empty(void) const { return m_first == m_last; }
        int operator[](size_t i) const { return m_first[i]; }

    private:
        const int *m_first;
        const int *m_last;
    };

public:
    sNeighbourView();
    explicit sNeighbourView(const sUndirectedGraph &graph);

    size_t size(void) const { return m_begin.empty() ? 0 : m_begin.size() - 1; }
    Range operator[](int vertex) const
    {
        return Range(m_targets.data() + m_begin[vertex], m_targets.data() + m_begin[vertex + 1]);
    }
    void to_Lists(std::vector<std::vector<int>> &lists) const;

private:
    std::vector<int> m_begin;
    std::vector<int> m_targets;
};

} // namespace sVarno

#endif
