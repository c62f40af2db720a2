// One pass by name: every method name selects its method, and the threads of a threaded pass
// share the formula limit instead of each holding a formula of the whole limit at once.

#include "varno/compressor/compress_pass.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace sVarno;

namespace
{

TEST(CompressPass, EveryNameSelectsItsOwnMethod)
{
    std::set<std::string> names;
    std::set<int> methods;
    for (const sChoice<sCompressMethod> &choice : sCOMPRESS_METHODS)
    {
        sCompressMethod found = sCompressMethod::SHORTEN;
        EXPECT_TRUE(sFind_Choice(sCOMPRESS_METHODS, choice.m_name, found));
        EXPECT_EQ(int(choice.m_value), int(found));
        names.insert(choice.m_name);
        methods.insert(int(choice.m_value));
    }
    EXPECT_EQ(7u, names.size());
    EXPECT_EQ(7u, methods.size());
    sCompressMethod untouched = sCompressMethod::IMPROVE;
    EXPECT_FALSE(sFind_Choice(sCOMPRESS_METHODS, "Shorten", untouched));
    EXPECT_EQ(int(sCompressMethod::IMPROVE), int(untouched));
    EXPECT_EQ("shorten, prime-shorten, optimize, prime-optimize, compress, deflate, improve",
              sChoice_List(sCOMPRESS_METHODS));
}

// The size guards: the limit a pass's queries are held to, by threads and limit.
TEST(CompressPass, ThreadsShareTheFormulaLimit)
{
    sUndirectedGraph graph;
    graph.add_Vertices(2);
    graph.add_Edge(0, 1);
    sRobotArrangement start(2, 1);
    start.place_Robot(1, 0);
    sMultirobotInstance instance(graph, start, start);
    const struct
    {
        bool threaded;
        int threads;
        long long limit, seen;
    } cases[] = {
        {false, 1, 1000, 1000}, {false, 4, 1000, 1000}, {true, 1, 1000, 1000}, {true, 4, 1000, 250},
        {true, 3, 1000, 333},   {true, 4, 0, 0},        {true, 4, 2, 1},
    };
    for (const auto &c : cases)
    {
        sMultirobotSolutionCompressor compressor("minisat", -1, 10, 4, c.threads,
                                                 sMultirobotSolutionCompressor::ENCODING_DIFFERENTIAL);
        compressor.setup_SATBackend(sSAT_BACKEND_CADICAL);
        compressor.m_local_Settings.m_max_CNF_Bytes = c.limit;
        sMultirobotSolution result;
        EXPECT_EQ(0,
                  sRun_CompressPass(compressor, sCompressMethod::SHORTEN, c.threaded, instance, sMultirobotSolution(),
                                    result));
        EXPECT_EQ(c.seen, compressor.m_local_Settings.m_max_CNF_Bytes)
            << c.threaded << " " << c.threads << " " << c.limit;
    }
}

} // namespace
