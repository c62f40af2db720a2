/*
 * One pass of the compressor by the method a front end names (varno-tool compress, the Python
 * module's Plan.compress).
 *
 *   run_CompressPass(compressor, method, threaded, instance, input, result)
 *       the pass from the instance's initial arrangement over its graph: the threaded form
 *       when threaded (compress has none and runs alone); the library's code, result filled
 *       on success. The caller provides the working directory the back end needs.
 */
#ifndef VARNO_TOOL_COMPRESS_PASS_H
#define VARNO_TOOL_COMPRESS_PASS_H

#include "tools/varno-tool/commands.h"

#include "varno/compressor/compressor.h"

namespace varno_tool
{

int run_CompressPass(sVarno::sMultirobotSolutionCompressor &compressor, CompressMethod method, bool threaded,
                     const sVarno::sMultirobotInstance &instance, const sVarno::sMultirobotSolution &input,
                     sVarno::sMultirobotSolution &result);

} // namespace varno_tool

#endif
