/*
 * A depth-first search over configurations whose successors the strict-rule generator
 * (pibt_strict.h) proposes, around robots fixed by constraints added lazily (Okumura, "LaCAM:
 * Search-Based Algorithm for Quick Multi-Agent Pathfinding"): the first descent is a roll-out;
 * where it meets a configuration again, the search goes back there and fixes one robot more
 * (in the configuration's priority order) to each of its next vertices, so that a crowd caught
 * in a cycle of configurations is led out of it.
 *
 *   sStrictConfigSearch
 *     setup_Generator(generator, begin, adjacency, distances, robots)
 *                              the generator, its graph set up, and the same neighbour lists and
 *                              goal distances (kept by pointer)
 *     setup_Limits(bytes, stall)
 *                              the search stops once it holds that many bytes (0: no cap) or
 *                              after stall successors without a new high of robots on their
 *                              goals (0: never)
 *     search(start, stop, random, configs)
 *                              true when it reached the goals (configs the path to them); false
 *                              at a limit or when stop() says so (configs the path to the first
 *                              configuration with the most robots on their goals)
 *     get_NodeCount()          configurations the last search met
 */
#ifndef VARNO_SEARCH_PIBT_STRICT_SEARCH_H
#define VARNO_SEARCH_PIBT_STRICT_SEARCH_H

#include "varno/search/config_store.h"
#include "varno/search/pibt_strict.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace sVarno
{

class sStrictConfigSearch
{
public:
    sStrictConfigSearch();

    void setup_Generator(sStrictPIBT *generator, const std::vector<int> *begin, const std::vector<int> *adjacency,
                         const std::vector<const int *> *distances, int robots);
    void setup_Limits(size_t bytes, uint64_t stall);
    bool search(const std::vector<int> &start, const std::function<bool(void)> &stop, std::mt19937 &random,
                std::vector<std::vector<int>> &configs);
    size_t get_NodeCount(void) const { return m_nodes.size(); }

private:
    struct Constraint
    {
        int m_parent; // index in the same configuration's pool, -1 at the root
        int m_robot;
        int m_vertex;
        int m_depth; // how many robots the chain fixes
    };

    struct Node
    {
        int m_parent;
        size_t m_next_constraint;
        std::vector<Constraint> m_constraints;
    };

    // Stores the configuration with the generator's state after the step to it; its index.
    int add_Node(const std::vector<int> &config, int parent);
    size_t get_Bytes(void) const;
    void trace_Path(int node, std::vector<std::vector<int>> &configs) const;

    sStrictPIBT *m_generator;
    const std::vector<int> *m_begin;
    const std::vector<int> *m_adjacency;
    const std::vector<const int *> *m_distances;
    int m_N_Robots;
    size_t m_byte_cap;
    uint64_t m_stall_cap;

    std::vector<Node> m_nodes;
    // The configurations (constraints accounted there) and, robot by robot beside them, the
    // generator's priorities and pulls after the step to each.
    sConfigStore m_store;
    std::vector<double> m_priorities;
    std::vector<int> m_pulls;
    std::vector<float> m_float_priorities;
};

} // namespace sVarno

#endif
