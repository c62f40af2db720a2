/*
 * The SAT solver that compress and solve --solver sat hand to the library.
 *
 *   resolve_SatSolver(name)   an absolute path of an executable regular file: a name with a
 *                             slash is taken relative to the working directory, one without
 *                             is looked up on PATH; a ToolError otherwise, and for a path
 *                             with a character the shell would interpret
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

#include "varno/compressor/encoding_table.h"
#include "varno/compressor/sat_backend.h"

#include <string>

namespace varno_tool
{

std::string resolve_SatSolver(const std::string &name);

struct SatChoice
{
    const sVarno::sEncodingEntry *m_encoding = nullptr;
    sVarno::sSATBackend m_backend = sVarno::sSAT_BACKEND_CADICAL;
    std::string m_solver_path;
};

SatChoice read_SatChoice(const std::string &encoding, const std::string &backend, const std::string &solver);

std::string sat_Failure(int code, const std::string &directory);

} // namespace varno_tool

#endif
