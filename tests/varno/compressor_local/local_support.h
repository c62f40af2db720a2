/*
 * Support of the local-query tests: the pass tests' scratch directory, grids and random plans,
 * and a problem cut down to one window of a random plan.
 */
#ifndef TESTS_VARNO_COMPRESSOR_LOCAL_LOCAL_SUPPORT_H
#define TESTS_VARNO_COMPRESSOR_LOCAL_LOCAL_SUPPORT_H

#include "../compressor/plan_check.h"
#include "../compressor_passes/pass_support.h"

namespace sLocalTest
{

using namespace sVarno;
using namespace sPassTest;

inline Compressor make_Compressor(const std::string &solver = MINISAT_PATH)
{
    return Compressor(solver, -1, -1, 16, 1, Compressor::ENCODING_HEURISTIC_DIFFERENTIAL);
}

const sSATBackend BACKENDS[] = {sSAT_BACKEND_PROGRAM, sSAT_BACKEND_CADICAL};

inline Compressor make_Compressor(sSATBackend backend)
{
    Compressor compressor = make_Compressor();
    compressor.setup_SATBackend(backend);
    return compressor;
}

// A grid with some cells cut out (their vertices stay, without edges).
inline void build_Holed_Grid(int width, int height, const std::set<int> &holes, sUndirectedGraph &graph)
{
    graph.add_Vertices(width * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            int v = y * width + x;
            if (holes.count(v) != 0)
                continue;
            if (x + 1 < width && holes.count(v + 1) == 0)
                graph.add_Edge(v, v + 1);
            if (y + 1 < height && holes.count(v + width) == 0)
                graph.add_Edge(v, v + width);
        }
}

inline sRobotArrangement arrangement_Of(int N_vertices, const std::vector<int> &locations)
{
    sRobotArrangement arrangement(N_vertices, (int)locations.size());
    for (size_t r = 0; r < locations.size(); ++r)
        arrangement.place_Robot((int)r + 1, locations[r]);
    return arrangement;
}

} // namespace sLocalTest

#endif
