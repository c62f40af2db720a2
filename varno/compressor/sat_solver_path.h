/*
 * The SAT solver program and the choices of a SAT-based call (compress, the makespan-optimal
 * solver) as a front end names them.
 *
 *   sResolve_SATSolver    a program name to an absolute path
 *   sSATChoice            encoding, back end and (program back end) solver path
 *   sRead_SATChoice       the three names, checked
 */
#ifndef VARNO_COMPRESSOR_SAT_SOLVER_PATH_H
#define VARNO_COMPRESSOR_SAT_SOLVER_PATH_H

#include "varno/compressor/encoding_table.h"
#include "varno/compressor/sat_backend.h"

#include <string>

namespace sVarno
{

// An executable regular file: a name with a slash is taken relative to the working directory,
// one without is looked up on PATH. 0, sCOMPRESSOR_SOLVER_PATH_ERROR (empty, or a character a
// shell would interpret: sCheck_SATSolverPath; path then holds the offending candidate), or
// sCOMPRESSOR_SOLVER_NOT_FOUND.
int sResolve_SATSolver(const std::string &name, std::string &path);

struct sSATChoice
{
    const sEncodingEntry *m_encoding = nullptr;
    sSATBackend m_backend = sSAT_BACKEND_CADICAL;
    std::string m_solver_Path;
};

// The program is resolved only for the program back end. 0, sCOMPRESSOR_ENCODING_ERROR (no
// compressible encoding of that name), sCOMPRESSOR_BACKEND_NAME_ERROR, or sResolve_SATSolver's.
int sRead_SATChoice(const std::string &encoding, const std::string &backend, const std::string &solver,
                    sSATChoice &choice);

} // namespace sVarno

#endif
