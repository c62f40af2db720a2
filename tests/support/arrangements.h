/*
 * Seeded random arrangements, for the tests and the benchmarks that draw their instances.
 *
 *   random_Arrangement(N_vertices, N_robots, random)   robots 1 … N_robots on distinct
 *                                                       vertices, uniformly at random
 */
#ifndef TESTS_SUPPORT_ARRANGEMENTS_H
#define TESTS_SUPPORT_ARRANGEMENTS_H

#include "varno/core/arrangement.h"

#include <algorithm>
#include <random>
#include <vector>

namespace sTestSupport
{

inline sVarno::sRobotArrangement random_Arrangement(int N_vertices, int N_robots, std::mt19937 &random)
{
    std::vector<int> vertices(N_vertices);
    for (int v = 0; v < N_vertices; ++v)
        vertices[v] = v;
    std::shuffle(vertices.begin(), vertices.end(), random);
    sVarno::sRobotArrangement arrangement(N_vertices, N_robots);
    for (int r = 1; r <= N_robots; ++r)
        arrangement.place_Robot(r, vertices[r - 1]);
    return arrangement;
}

} // namespace sTestSupport

#endif
