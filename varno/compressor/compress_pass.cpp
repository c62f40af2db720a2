#include "varno/compressor/compress_pass.h"

#include "varno/compressor/improve.h"
#include "varno/core/plan_check.h"

#include <algorithm>

namespace sVarno
{

const sChoice<sCompressMethod> sCOMPRESS_METHODS[7] = {
    {"shorten", sCompressMethod::SHORTEN},   {"prime-shorten", sCompressMethod::PRIME_SHORTEN},
    {"optimize", sCompressMethod::OPTIMIZE}, {"prime-optimize", sCompressMethod::PRIME_OPTIMIZE},
    {"compress", sCompressMethod::COMPRESS}, {"deflate", sCompressMethod::DEFLATE},
    {"improve", sCompressMethod::IMPROVE}};

namespace
{

int run_Pass(sMultirobotSolutionCompressor &compressor, sCompressMethod method, bool threaded,
             const sMultirobotInstance &instance, const sMultirobotSolution &input, sMultirobotSolution &result)
{
    const sRobotArrangement &start = instance.m_initial_arrangement;
    const sUndirectedGraph &graph = instance.m_environment;
    // More threads must not mean a longer plan: the workers' walks join into the one-thread walk.
    compressor.setup_ThreadSplit(sMultirobotSolutionCompressor::THREAD_SPLIT_JOINED);
    // The formula limit bounds the memory of one query; threads ask at once, so they share it
    // rather than multiply it.
    long long &formula_limit = compressor.m_local_Settings.m_max_CNF_Bytes;
    if (threaded && compressor.m_N_Threads > 1 && formula_limit > 0)
        formula_limit = std::max(1LL, formula_limit / compressor.m_N_Threads);
    switch (method)
    {
    case sCompressMethod::SHORTEN:
        return threaded ? compressor.shorten_Solution_mt(start, input, graph, result)
                        : compressor.shorten_Solution(start, input, graph, result, -1);
    case sCompressMethod::PRIME_SHORTEN:
        return threaded ? compressor.primeShorten_Solution_mt(start, input, graph, result)
                        : compressor.primeShorten_Solution(start, input, graph, result, -1);
    case sCompressMethod::OPTIMIZE:
        return threaded ? compressor.optimize_Solution_mt(start, input, graph, result)
                        : compressor.optimize_Solution(start, input, graph, result);
    case sCompressMethod::PRIME_OPTIMIZE:
        return threaded ? compressor.primeOptimize_Solution_mt(start, input, graph, result)
                        : compressor.primeOptimize_Solution(start, input, graph, result);
    case sCompressMethod::COMPRESS:
        return compressor.compress_Solution(start, input, graph, result);
    case sCompressMethod::DEFLATE:
        break;
    case sCompressMethod::IMPROVE:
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

} // namespace

int sRun_CompressPass(sMultirobotSolutionCompressor &compressor, sCompressMethod method, bool threaded,
                      const sMultirobotInstance &instance, const sMultirobotSolution &input,
                      sMultirobotSolution &result)
{
    const sMoveRule rule = compressor.m_local_Settings.m_rule;
    if (rule == sMoveRule::strict)
        return run_Pass(compressor, method, threaded, instance, input, result);
    // The standard rule's passes are newer than the strict ones: their result is checked
    // here, and a plan that is no shorter gives way to the input.
    if (compressor.m_sat_Backend != sSAT_BACKEND_CADICAL)
        return sCOMPRESSOR_RULE_ERROR;
    if (!check_Plan(instance, input, rule).m_valid)
        return sCOMPRESSOR_PLAN_ERROR;
    sMultirobotSolution passed;
    int code = run_Pass(compressor, method, threaded, instance, input, passed);
    if (code < 0)
        return code;
    if (!check_Plan(instance, passed, rule).m_valid)
        return sCOMPRESSOR_PLAN_ERROR;
    result = passed.get_StepCount() <= input.get_StepCount() ? passed : input;
    return 0;
}

} // namespace sVarno
