/*
 * The compressor's passes and encodings by the names the front ends offer, and one call that
 * runs a pass by its index.
 *
 *   METHOD_NAMES                 shorten, prime-shorten, optimize, prime-optimize, compress,
 *                                deflate
 *   COMPRESS_ENCODING_NAMES      the six encodings in the compressor's Encoding order
 *   is_CompressThreaded(m, t)    whether the pass runs on worker threads (compress has no
 *                                threaded form)
 *   run_CompressMethod(...)      the pass on the instance's start, the input plan and the graph;
 *                                the library's code, result filled on success. The caller
 *                                provides the working directory with compress/.
 *   compress_Error(code)         a readable reason for a failure code of a pass
 */
#ifndef VARNO_TOOL_COMPRESS_METHODS_H
#define VARNO_TOOL_COMPRESS_METHODS_H

#include "varno/compressor/compressor.h"
#include "varno/core/instance.h"
#include "varno/core/solution.h"

#include <string>

namespace varno_tool
{

extern const char *const METHOD_NAMES[6];
extern const char *const COMPRESS_ENCODING_NAMES[6];

bool is_CompressThreaded(int method, int threads);

int run_CompressMethod(sVarno::sMultirobotSolutionCompressor &compressor, int method, int threads,
                       const sVarno::sMultirobotInstance &instance, const sVarno::sMultirobotSolution &input,
                       sVarno::sMultirobotSolution &result);

std::string compress_Error(int code);

} // namespace varno_tool

#endif
