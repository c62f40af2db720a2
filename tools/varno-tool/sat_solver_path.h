/*
 * The SAT solver program that compress hands to the library.
 *
 *   resolve_SatSolver(name)   an absolute path of an executable regular file: a name with a
 *                             slash is taken relative to the working directory, one without
 *                             is looked up on PATH; a ToolError otherwise, and for a path
 *                             with a character the shell would interpret
 */
#ifndef VARNO_TOOL_SAT_SOLVER_PATH_H
#define VARNO_TOOL_SAT_SOLVER_PATH_H

#include <string>

namespace varno_tool
{

std::string resolve_SatSolver(const std::string &name);

} // namespace varno_tool

#endif
