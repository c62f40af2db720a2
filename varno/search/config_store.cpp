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

} // namespace

sConfigStore::sConfigStore() : m_N_Robots(0) {}

void sConfigStore::reset(int robots)
{
    m_N_Robots = robots;
    m_vertices.clear();
    m_priorities.clear();
    m_known.clear();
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
    int index = get_Count();
    m_vertices.insert(m_vertices.end(), vertices, vertices + m_N_Robots);
    m_priorities.insert(m_priorities.end(), priorities, priorities + m_N_Robots);
    m_known.emplace(hash(vertices), index);
    return index;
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
