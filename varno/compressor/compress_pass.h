/*
 * One pass of the compressor by the method a front end names (varno-tool compress, the Python
 * module's Plan.compress).
 *
 *   sCompressMethod          shorten, prime-shorten, optimize, prime-optimize, compress,
 *                            deflate, improve
 *   sCOMPRESS_METHODS        the names with their methods, in the order front ends list them
 *   sCOMPRESS_ENCODING       the encoding front ends compress with unless told otherwise
 *   sRun_CompressPass        the pass
 */
#ifndef VARNO_COMPRESSOR_COMPRESS_PASS_H
#define VARNO_COMPRESSOR_COMPRESS_PASS_H

#include "varno/compressor/compressor.h"
#include "varno/core/choices.h"

namespace sVarno
{

enum class sCompressMethod
{
    SHORTEN,
    PRIME_SHORTEN,
    OPTIMIZE,
    PRIME_OPTIMIZE,
    COMPRESS,
    DEFLATE,
    IMPROVE
};

extern const sChoice<sCompressMethod> sCOMPRESS_METHODS[7];
const char *const sCOMPRESS_ENCODING = "heuristic-differential";

// From the instance's initial arrangement over its graph: the threaded form when threaded
// (compress has none and runs alone), whose threads share the formula limit
// (m_local_Settings.m_max_CNF_Bytes, divided among them). The library's code; result filled on
// success. The program back end needs its work directory (setup_WorkDirectory, workdir.h).
// Under the standard rule (m_local_Settings.m_rule) every method asks the compact encoding in
// process (sCOMPRESSOR_RULE_ERROR on the program back end); input and result are checked under
// the rule (sCOMPRESSOR_PLAN_ERROR), and the result is never longer than the input.
int sRun_CompressPass(sMultirobotSolutionCompressor &compressor, sCompressMethod method, bool threaded,
                      const sMultirobotInstance &instance, const sMultirobotSolution &input,
                      sMultirobotSolution &result);

} // namespace sVarno

#endif
