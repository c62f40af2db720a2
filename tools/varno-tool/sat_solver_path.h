/*
 * The SAT choices of compress and solve --solver sat in the tool's words (the checks are the
 * library's, varno/compressor/sat_solver_path.h).
 *
 *   read_SatChoice(encoding, backend, solver)
 *                             the checked --encoding, --sat-backend and --sat-solver; the
 *                             program is resolved only for the program back end; a ToolError
 *                             naming the option otherwise
 *   sat_Failure(code, directory) a library code of a SAT run in the user's words; directory:
 *                             the private working directory ("" for none), whose file system a
 *                             full disk is looked for on
 */
#ifndef VARNO_TOOL_SAT_SOLVER_PATH_H
#define VARNO_TOOL_SAT_SOLVER_PATH_H

#include "varno/compressor/sat_solver_path.h"

#include <string>

namespace varno_tool
{

typedef sVarno::sSATChoice SatChoice;

SatChoice read_SatChoice(const std::string &encoding, const std::string &backend, const std::string &solver);

std::string sat_Failure(int code, const std::string &directory);

} // namespace varno_tool

#endif
