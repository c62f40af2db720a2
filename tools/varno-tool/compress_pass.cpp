#include "tools/varno-tool/compress_pass.h"

#include "varno/compressor/improve.h"

#include <algorithm>

using namespace sVarno;

namespace varno_tool
{

int run_CompressPass(sMultirobotSolutionCompressor &compressor, CompressMethod method, bool threaded,
                     const sMultirobotInstance &instance, const sMultirobotSolution &input, sMultirobotSolution &result)
{
    const sRobotArrangement &start = instance.m_initial_arrangement;
    const sUndirectedGraph &graph = instance.m_environment;
    // The formula limit bounds the memory of one query; threads ask at once, so they share it
    // rather than multiply it.
    long long &formula_limit = compressor.m_local_Settings.m_max_CNF_Bytes;
    if (threaded && compressor.m_N_Threads > 1 && formula_limit > 0)
        formula_limit = std::max(1LL, formula_limit / compressor.m_N_Threads);
    switch (method)
    {
    case CompressMethod::SHORTEN:
        return threaded ? compressor.shorten_Solution_mt(start, input, graph, result)
                        : compressor.shorten_Solution(start, input, graph, result, -1);
    case CompressMethod::PRIME_SHORTEN:
        return threaded ? compressor.primeShorten_Solution_mt(start, input, graph, result)
                        : compressor.primeShorten_Solution(start, input, graph, result, -1);
    case CompressMethod::OPTIMIZE:
        return threaded ? compressor.optimize_Solution_mt(start, input, graph, result)
                        : compressor.optimize_Solution(start, input, graph, result);
    case CompressMethod::PRIME_OPTIMIZE:
        return threaded ? compressor.primeOptimize_Solution_mt(start, input, graph, result)
                        : compressor.primeOptimize_Solution(start, input, graph, result);
    case CompressMethod::COMPRESS:
        return compressor.compress_Solution(start, input, graph, result);
    case CompressMethod::DEFLATE:
        break;
    case CompressMethod::IMPROVE:
    {
        // Windows grow from 4 steps up to the makespan cap's reach; the compressor's deadline
        // (the front end's time limit) ends the pass with the best plan so far.
        sImproveSettings settings;
        settings.m_N_Threads = threaded ? compressor.m_N_Threads : 1;
        return sImprove_Solution(compressor, start, input, graph, settings, sDeadline(), result);
    }
    }
    return threaded ? compressor.deflate_Solution_mt(start, input, graph, result)
                    : compressor.deflate_Solution(start, input, graph, result);
}

} // namespace varno_tool
