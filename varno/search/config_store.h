/*
 * The configurations a configuration search has met: where every robot stands and its
 * priorities, stored in blocks of about a megabyte (memory grows by a block, never by a
 * copy of everything) and found again through a hash of the vertices.
 *
 *   sConfigStore
 *     reset(robots)                      empty, for configurations of that many robots
 *     add(vertices, priorities)          stores one; its index (0, 1, ...)
 *     find(vertices)                     the index of an equal one, -1 none
 *     get_Vertices(i), get_Priorities(i) what add stored
 *     sort_Robots(i, order)              robots 0 … R-1, highest priority first (ties by number)
 *     next_Priorities(i, next, goals, out)  after a step to next: a robot at its goal drops back
 *                                        to its starting fraction, any other gains one
 *     get_Count(), get_EntryCount()      configurations; robot entries over all of them
 *     account(bytes)                     adds (or, negative, releases) bytes held elsewhere for
 *                                        the stored configurations, such as their constraints
 *     get_Bytes()                        the configurations, their hash entries and the bytes
 *                                        accounted
 *     get_ConfigBytes(robots)            what one stored configuration of that many robots costs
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
    const int *get_Vertices(int index) const { return &m_vertices[index / m_per_Block][slot(index)]; }
    const float *get_Priorities(int index) const { return &m_priorities[index / m_per_Block][slot(index)]; }
    void sort_Robots(int index, std::vector<int> &order) const;
    void next_Priorities(int index, const int *next, const int *goals, float *out) const;
    int get_Count(void) const { return m_count; }
    size_t get_EntryCount(void) const { return (size_t)m_count * m_N_Robots; }
    void account(long long bytes) { m_accounted += bytes; }
    size_t get_Bytes(void) const;
    static size_t get_ConfigBytes(int robots);

private:
    uint64_t hash(const int *vertices) const;
    size_t slot(int index) const { return (size_t)(index % m_per_Block) * m_N_Robots; }

    int m_N_Robots;
    int m_count;
    // Configurations per block.
    int m_per_Block;
    long long m_accounted;
    std::vector<std::vector<int>> m_vertices;
    std::vector<std::vector<float>> m_priorities;
    std::unordered_multimap<uint64_t, int> m_known;
    // One random key per robot, mixed with its vertex.
    std::vector<uint64_t> m_keys;
};

} // namespace sVarno

#endif
