#include "varno/search/config_store.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sVarno
{

namespace
{

uint64_t mix_Bits(uint64_t x)
{
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// A block's size: large enough that blocks are few, small enough that the last one, filled
// only in part, wastes little.
const size_t BLOCK_BYTES = (size_t)1 << 20;

// What the hash table's node of a configuration costs: next link, key and index, rounded up by
// the allocator. Its buckets (one per node at most) are counted as they are.
const size_t HASH_NODE_BYTES = 32;

} // namespace

sConfigStore::sConfigStore() : m_N_Robots(0), m_count(0), m_per_Block(1), m_accounted(0) {}

void sConfigStore::reset(int robots)
{
    m_N_Robots = robots;
    m_count = 0;
    m_accounted = 0;
    m_per_Block = (int)std::max<size_t>(1, BLOCK_BYTES / (sizeof(int) * (size_t)std::max(1, robots)));
    // Released, not kept: a store reset for a smaller search gives the memory back.
    std::vector<std::vector<int>>().swap(m_vertices);
    std::vector<std::vector<float>>().swap(m_priorities);
    std::unordered_multimap<uint64_t, int>().swap(m_known);
    m_keys.resize(robots);
    for (int r = 0; r < robots; ++r)
    {
        m_keys[r] = mix_Bits((uint64_t)r * 0x100000001b3ULL + 7);
    }
}

uint64_t sConfigStore::hash(const int *vertices) const
{
    uint64_t sum = 0;
    for (int r = 0; r < m_N_Robots; ++r)
    {
        sum += mix_Bits(m_keys[r] ^ (uint64_t)vertices[r]);
    }
    return sum;
}

int sConfigStore::add(const int *vertices, const float *priorities)
{
    int index = m_count++;
    if (index % m_per_Block == 0)
    {
        // A block is reserved whole up front; only the part written is ever touched.
        m_vertices.emplace_back();
        m_vertices.back().reserve((size_t)m_per_Block * m_N_Robots + 1);
        m_priorities.emplace_back();
        m_priorities.back().reserve((size_t)m_per_Block * m_N_Robots + 1);
    }
    // The extra entry keeps get_Vertices valid for configurations of no robots.
    std::vector<int> &block = m_vertices.back();
    block.insert(block.end(), vertices, vertices + m_N_Robots);
    std::vector<float> &weights = m_priorities.back();
    weights.insert(weights.end(), priorities, priorities + m_N_Robots);
    if (m_N_Robots == 0)
    {
        block.push_back(-1);
        weights.push_back(0.0f);
    }
    m_known.emplace(hash(vertices), index);
    return index;
}

size_t sConfigStore::get_Bytes(void) const
{
    const size_t config = (size_t)std::max(0, m_N_Robots) * (sizeof(int) + sizeof(float)) + HASH_NODE_BYTES;
    long long bytes = (long long)(config * (size_t)m_count) + (long long)(m_known.bucket_count() * sizeof(void *))
        + m_accounted;
    return bytes > 0 ? (size_t)bytes : 0;
}

size_t sConfigStore::get_ConfigBytes(int robots)
{
    return (size_t)std::max(0, robots) * (sizeof(int) + sizeof(float)) + HASH_NODE_BYTES + sizeof(void *);
}

int sConfigStore::find(const int *vertices) const
{
    auto range = m_known.equal_range(hash(vertices));
    for (auto it = range.first; it != range.second; ++it)
    {
        if (std::memcmp(get_Vertices(it->second), vertices, sizeof(int) * m_N_Robots) == 0)
        {
            return it->second;
        }
    }
    return -1;
}

void sConfigStore::sort_Robots(int index, std::vector<int> &order) const
{
    const float *priorities = get_Priorities(index);
    order.resize(m_N_Robots);
    for (int r = 0; r < m_N_Robots; ++r)
    {
        order[r] = r;
    }
    std::stable_sort(order.begin(), order.end(), [priorities](int a, int b) { return priorities[a] > priorities[b]; });
}

void sConfigStore::next_Priorities(int index, const int *next, const int *goals, float *out) const
{
    const float *old = get_Priorities(index);
    for (int r = 0; r < m_N_Robots; ++r)
    {
        out[r] = next[r] == goals[r] ? old[r] - std::floor(old[r]) : old[r] + 1.0f;
    }
}

} // namespace sVarno
