/*
 * Breadth-first distances from chosen source vertices, one row per source, filled the first time
 * it is asked for. The graph is undirected, so the row of a goal also holds every vertex's
 * distance to that goal. A row per robot's start or goal is what the solvers, the encodings and
 * the passes need; the all-pairs table (V² entries) is never built here.
 *
 *   sDistances(graph, byte_limit)     rows over graph (which must outlive the service and not
 *                                     change); the rows held together stay within byte_limit
 *   set_Stop(stop)                    asked between rows and every few thousand vertices of a
 *                                     row; true abandons the fill
 *   get_Row(source)                   V entries, -1 = unreachable; null for a source that is not
 *                                     a vertex, a row the limit refuses or a stopped fill
 *                                     (get_Result says which); valid until drop_Row
 *   get_Distance(source, target)      one entry; -1 when unreachable or not to be had
 *   drop_Row(source)                  frees a row the caller is done with
 *   get_Result()                      0, or the last refusal: sGRAPH_DISTANCE_SIZE_LIMIT,
 *                                     sGRAPH_DISTANCE_STOPPED (a bad source is not a refusal)
 *   get_RowCount(), get_Bytes()       rows held and what they take
 *   sFill_DistanceRows(graph, arrangements, table, byte_limit)
 *                                     the all-pairs layout (row v = distances from v) with only
 *                                     the rows of vertices a robot occupies in some arrangement;
 *                                     other rows empty; 0 or the first refusal (the rows filled
 *                                     before it stay)
 */
#ifndef VARNO_CORE_DISTANCES_H
#define VARNO_CORE_DISTANCES_H

#include "varno/core/arrangement.h"
#include "varno/core/graph.h"
#include "varno/core/neighbours.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace sVarno
{

// Enough for a row per robot's goal of ten thousand robots on a 256 x 256 map.
const size_t sDISTANCE_DEFAULT_BYTES = (size_t)4 << 30;

class sDistances
{
public:
    explicit sDistances(const sUndirectedGraph &graph, size_t byte_limit = sDISTANCE_DEFAULT_BYTES);

    void set_Stop(std::function<bool(void)> stop);

    const int *get_Row(int source);
    int get_Distance(int source, int target);
    void drop_Row(int source);

    int get_Result(void) const;
    int get_RowCount(void) const;
    size_t get_Bytes(void) const;

private:
    bool fill_Row(int source, int *row);

    const sUndirectedGraph &m_graph;
    size_t m_byte_Limit;
    std::function<bool(void)> m_stop;
    sNeighbourView m_neighbours;
    std::vector<std::unique_ptr<int[]>> m_rows; // by source; empty until the first fill
    std::vector<int> m_queue;
    int m_row_Count;
    int m_Result;
};

int sFill_DistanceRows(const sUndirectedGraph &graph, const std::vector<sRobotArrangement> &arrangements,
                       std::vector<std::vector<int>> &table, size_t byte_limit = sDISTANCE_DEFAULT_BYTES);

} // namespace sVarno

#endif
