#include "tools/varno-tool/sat_solver_path.h"

#include "tools/varno-tool/tool_io.h"

#include "varno/compressor/sat_backend.h"

#include <cstdlib>
#include <sys/statvfs.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace sVarno;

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

std::string sat_Failure(int code, const std::string &private_directory)
{
    const std::string directory = private_directory.empty() ? "."
                                                            : private_directory.substr(0, private_directory.rfind('/'));
    struct statvfs status;
    bool full = statvfs(directory.c_str(), &status) == 0 && status.f_bavail == 0;
    const std::string where = "the file system of " + quoted(directory);
    switch (code)
    {
    case sCOMPRESSOR_SAT_SOLVER_ERROR:
        return "the SAT solver command could not be started";
    case sCOMPRESSOR_OPEN_ERROR:
        if (full)
            return where + " is full";
        return "the SAT solver wrote no answer file (does it accept \"solver [-cpu-lim=S] input.cnf answer.txt\"?)";
    case sCOMPRESSOR_PTHREAD_ATTR_ERROR:
    case sCOMPRESSOR_PTHREAD_CREATE_ERROR:
    case sCOMPRESSOR_PTHREAD_JOIN_ERROR:
        return "a worker thread could not be run";
    case sCOMPRESSOR_UNLINK_ERROR:
        return "a temporary file could not be removed";
    case sCOMPRESSOR_CNF_WRITE_ERROR:
        // The partial file is gone by now, so the space it took is free again: say what is likely.
        return "a CNF query file could not be written completely: " + where + " is full (or failing)";
    case sCOMPRESSOR_SOLVER_PATH_ERROR:
        return "the SAT solver path holds a character the shell would interpret";
    case sCOMPRESSOR_BACKEND_ERROR:
        return "the in-process SAT solver could not be set up";
    case sCOMPRESSOR_MEMORY_ERROR:
        return "out of memory during the pass (a smaller --max-makespan or fewer --threads needs less); nothing "
               "written";
    case sCOMPRESSOR_ANSWER_ERROR:
        return "the SAT solver's answer could not be read (a program named cadical or kissat prints its model; "
               "any other name must write \"SAT\", \"UNSAT\" or \"INDET\" and the model to the answer file)";
    case sCOMPRESSOR_WORKDIR_ERROR:
        return "the private working directory could not be made";
    case sCOMPRESSOR_CHILD_ERROR:
        return "no process could be started for the SAT solver";
    case sINSTANCE_CNF_OPEN_ERROR:
        if (full)
            return where + " is full";
        return "a CNF file could not be written";
    default:
        return "the compressor failed";
    }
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
