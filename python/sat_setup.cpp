#include "python/sat_setup.h"

#include "tools/varno-tool/sat_solver_path.h"
#include "tools/varno-tool/tool_io.h"

#include "varno/compressor/sat_backend.h"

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
    SatChoice choice;
    choice.m_encoding = sFind_Encoding(encoding);
    if (choice.m_encoding == nullptr || !choice.m_encoding->is_Compressible())
        throw py::value_error(function + ": unknown encoding '" + encoding + "' (one of " + sEncoding_Names(true)
                              + ")");
    if (!sFind_SATBackend(backend, choice.m_backend))
        throw py::value_error(function + ": unknown backend '" + backend + "' (one of cadical, program)");
    if (choice.m_backend == sSAT_BACKEND_PROGRAM)
    {
        try
        {
            choice.m_solver_path = varno_tool::resolve_SatSolver(sat_solver);
        }
        catch (const varno_tool::ToolError &error)
        {
            throw py::value_error(function + ": " + error.what());
        }
    }
    return choice;
}

SatWorkplace::SatWorkplace(const SatChoice &choice)
{
    if (choice.m_backend == sSAT_BACKEND_PROGRAM && m_directory.create("varno-python") < 0)
        m_error = std::string("cannot create a working directory: ") + strerror(errno);
}

} // namespace varno_python
