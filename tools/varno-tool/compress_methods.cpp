/*
 * Runs a compressor pass picked by its index and turns a pass's failure code into text. A front
 * end's method name gives the index through METHOD_NAMES; run_CompressMethod asks
 * is_CompressThreaded which form to call, then returns the library's code untouched, which
 * compress_Error can put into words.
 */
#include "tools/varno-tool/compress_methods.h"

using namespace sVarno;

namespace varno_tool
{

// The position is the method number that the switch in run_CompressMethod and the 4 in
// is_CompressThreaded rely on, so reordering the names would run a different pass than the one
// named.
const char *const METHOD_NAMES[6] = {"shorten", "prime-shorten", "optimize", "prime-optimize", "compress", "deflate"};
const char *const COMPRESS_ENCODING_NAMES[6] = {"inverse", "advanced", "differential", "bijection",
                                                "heuristic-differential", "heuristic-bijection"};

bool is_CompressThreaded(int method, int threads)
{
    // Index 4 is "compress", so 8 threads give true for method 0 and false for method 4.
    return threads > 1 && method != 4;
}

int run_CompressMethod(sMultirobotSolutionCompressor &compressor, int method, int threads,
                       const sMultirobotInstance &instance, const sMultirobotSolution &input,
                       sMultirobotSolution &result)
{
    // The count just picks the form; it is not handed to the compressor here.
    const bool threaded = is_CompressThreaded(method, threads);
    const sRobotArrangement &start = instance.m_initial_arrangement;
    const sUndirectedGraph &graph = instance.m_environment;
    switch (method)
    {
    case 0:
        return threaded ? compressor.shorten_Solution_mt(start, input, graph, result)
                        : compressor.shorten_Solution(start, input, graph, result, -1);
    case 1:
        return threaded ? compressor.primeShorten_Solution_mt(start, input, graph, result)
                        : compressor.primeShorten_Solution(start, input, graph, result, -1);
    case 2:
        return threaded ? compressor.optimize_Solution_mt(start, input, graph, result)
                        : compressor.optimize_Solution(start, input, graph, result);
    case 3:
        return threaded ? compressor.primeOptimize_Solution_mt(start, input, graph, result)
                        : compressor.primeOptimize_Solution(start, input, graph, result);
    case 4:
        return compressor.compress_Solution(start, input, graph, result);
    // Takes 5, "deflate", and also any index outside the table, so a bad index is not reported.
    default:
        return threaded ? compressor.deflate_Solution_mt(start, input, graph, result)
                        : compressor.deflate_Solution(start, input, graph, result);
    }
}

std::string compress_Error(int code)
{
    switch (code)
    {
    case sCOMPRESSOR_SAT_SOLVER_ERROR:
        return "the SAT solver command could not be started";
    case sCOMPRESSOR_OPEN_ERROR:
        return "the SAT solver wrote no answer file (does it accept \"solver [-cpu-lim=S] input.cnf answer.txt\"?)";
    case sCOMPRESSOR_PTHREAD_ATTR_ERROR:
    case sCOMPRESSOR_PTHREAD_CREATE_ERROR:
    case sCOMPRESSOR_PTHREAD_JOIN_ERROR:
        return "a worker thread could not be run";
    case sCOMPRESSOR_UNLINK_ERROR:
        return "a temporary file could not be removed";
    case sINSTANCE_CNF_OPEN_ERROR:
        return "a CNF file could not be written";
    default:
        return "the compressor failed";
    }
}

} // namespace varno_tool
