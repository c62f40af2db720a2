#include "tools/varno-tool/sat_solver_path.h"

#include "tools/varno-tool/tool_io.h"

#include "varno/compressor/sat_backend.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace varno_tool
{

namespace
{

bool is_Executable(const std::string &path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(path.c_str(), X_OK) == 0;
}

} // namespace

// The library hands the path to the shell as the first word of the solver command, so only
// characters the shell takes literally may pass; the path is also made absolute, because the
// library runs in another working directory.
std::string resolve_SatSolver(const std::string &name)
{
    if (name.empty())
        throw ToolError("--sat-solver: empty path");
    std::string path;
    if (name.find('/') != std::string::npos)
    {
        path = absolute_Path(name.compare(0, 2, "./") == 0 ? name.substr(2) : name);
        if (!is_Executable(path))
            throw ToolError("SAT solver " + quoted(name) + " is not an executable file");
    }
    else
    {
        const char *search = getenv("PATH");
        std::string directories = search ? search : "/usr/bin:/bin";
        std::string::size_type start = 0;
        while (path.empty())
        {
            std::string::size_type end = directories.find(':', start);
            std::string directory = directories.substr(start,
                                                       end == std::string::npos ? std::string::npos : end - start);
            if (!directory.empty() && directory[0] == '/' && is_Executable(directory + "/" + name))
                path = directory + "/" + name;
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        if (path.empty())
            throw ToolError("SAT solver " + quoted(name) + " not found on PATH");
    }
    if (sVarno::sCheck_SATSolverPath(path) != 0)
        throw ToolError("SAT solver path " + quoted(path)
                        + " holds a character the shell would interpret; use a path of letters, digits and "
                          "/ . _ + - , = @ % : only");
    return path;
}

SatChoice read_SatChoice(const std::string &encoding, const std::string &backend, const std::string &solver)
{
    SatChoice choice;
    choice.m_encoding = sVarno::sFind_Encoding(encoding);
    if (choice.m_encoding == nullptr || !choice.m_encoding->is_Compressible())
        throw ToolError("--encoding: unknown value " + quoted(encoding) + " (one of " + sVarno::sEncoding_Names(true)
                        + ")");
    if (!sVarno::sFind_SATBackend(backend, choice.m_backend))
        throw ToolError("--sat-backend: unknown value " + quoted(backend) + " (one of program, cadical)");
    choice.m_solver_path = choice.m_backend == sVarno::sSAT_BACKEND_PROGRAM ? resolve_SatSolver(solver) : solver;
    return choice;
}

} // namespace varno_tool
