/*
 * Turns a call's text arguments into a checked SAT choice, then sets up a workplace according to
 * the back end chosen. Bad arguments surface as Python exceptions, while a failed directory is
 * only recorded as text.
 */
#include "python/sat_setup.h"

#include "varno/compressor/sat_solver_path.h"

#include <pybind11/pybind11.h>

#include <cerrno>
#include <cstring>

namespace py = pybind11;
using namespace sVarno;

namespace varno_python
{

SatChoice read_SatChoice(const std::string &backend, const std::string &sat_solver, const std::string &encoding,
                         const std::string &function)
{
    sSATChoice checked;
    // The library takes the encoding first, unlike this function; all three are strings, so a
    // swapped order would still compile.
    int result = sRead_SATChoice(encoding, backend, sat_solver, checked);
    SatChoice choice;
    choice.m_encoding = checked.m_encoding;
    choice.m_backend = checked.m_backend;
    choice.m_solver_path = checked.m_solver_Path;
    switch (result)
    {
    case 0:
        return choice;
    case sCOMPRESSOR_ENCODING_ERROR:
        throw py::value_error(function + ": unknown encoding '" + encoding + "' (one of " + sEncoding_Names(true)
                              + ")");
    case sCOMPRESSOR_BACKEND_NAME_ERROR:
        throw py::value_error(function + ": unknown backend '" + backend + "' (one of cadical, program)");
    case sCOMPRESSOR_SOLVER_NOT_FOUND:
        // A slash marks a path: "./minisat" is reported as not executable, "minisat" as missing
        // from PATH.
        throw py::value_error(
            function + ": SAT solver '" + sat_solver + "' "
            + (sat_solver.find('/') != std::string::npos ? "is not an executable file" : "not found on PATH"));
    default:
        throw py::value_error(function + ": SAT solver path '" + sat_solver
                              + "' is empty or holds a character the shell would interpret");
    }
}

SatWorkplace::SatWorkplace(const SatChoice &choice)
{
    // Nothing is thrown on failure, so callers must test error() before using path().
    if (choice.m_backend == sSAT_BACKEND_PROGRAM && m_directory.create("varno-python") < 0)
        m_error = std::string("cannot create a working directory: ") + strerror(errno);
}

} // namespace varno_python
