/*
 * The configurations a configuration search has met, stored flat: for each, where every
 * robot stands and its priorities, found again through a hash of the vertices.
 *
 *   sConfigStore
 *     reset(robots)                    empty, for configurations of that many robots
 *     add(vertices, priorities)        stores a configuration; its index (0, 1, ...)
 *     find(vertices)                   the index of an equal one, -1 none
 *     get_Vertices(i), get_Priorities(i)   what add stored
 *     sort_Robots(i, order)            robots 0 … R-1, highest priority first (ties by number)
 *     next_Priorities(i, next, goals, out)
 *                                      the priorities after a step to next: a robot at its
 *                                      goal drops back to the fraction it started with, any
 *                                      other gains one (so those waiting long go first)
 *     get_Count(), get_EntryCount()    configurations, and robot entries over all of them
 */
#ifndef VARNO_SEARCH_CONFIG_STORE_H
#define VARNO_SEARCH_CONFIG_STORE_H

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace sVarno
{

class sConfigStore
{
public:
    sConfigStore();

    void reset(int robots);
    int add(const int *vertices, const float *priorities);
    int find(const int *vertices) const;
    const int *get_Vertices(int index) const { return &m_vertices[(size_t)index * m_N_Robots]; }
    const float *get_Priorities(int index) const { return &m_priorities[(size_t)index * m_N_Robots]; }
    void sort_Robots(int index, std::vector<int> &order) const;
    void next_Priorities(int index, const int *next, const int *goals, float *out) const;
    int get_Count(void) const { return m_N_Robots == 0 ? 0 : (int)(m_priorities.size() / m_N_Robots); }
    size_t get_EntryCount(void) const { return m_vertices.size(); }

private:
    uint64_t hash(const int *vertices) const;

    int m_N_Robots;
    std::vector<int> m_vertices;
    std::vector<float> m_priorities;
    std::unordered_multimap<uint64_t, int> m_known;
    // One random key per robot, mixed with its vertex.
    std::vector<uint64_t> m_keys;
};

} // namespace sVarno

#endif
