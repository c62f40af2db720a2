/*
 * Turns the names given for encoding, back end and solver into a checked choice. sRead_SATChoice
 * stops at the first name that fails, and hands the solver name on to sResolve_SATSolver when a
 * program is to run. That function settles on one absolute path to an executable, which must then
 * still pass sCheck_SATSolverPath.
 */
#include "varno/compressor/sat_solver_path.h"

#include "varno/core/types.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace sVarno
{

namespace
{

bool is_Executable(const std::string &path)
{
    // The regular-file test matters because X_OK also succeeds on a directory that may be
    // searched.
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The program runs from the caller's working directory as it is now, whatever happens later.
bool make_Absolute(const std::string &name, std::string &path)
{
    // Needs a non-empty name, which sResolve_SATSolver has ensured.
    if (name[0] == '/')
    {
        path = name;
        return true;
    }
    char *cwd = getcwd(nullptr, 0);
    if (cwd == nullptr)
    {
        return false;
    }
    // One leading "./" is dropped: from /work, "./bin/sat" gives /work/bin/sat, while "../sat"
    // gives /work/../sat.
    path = std::string(cwd) + "/" + (name.compare(0, 2, "./") == 0 ? name.substr(2) : name);
    free(cwd);
    return true;
}

} // namespace

int sResolve_SATSolver(const std::string &name, std::string &path)
{
    path.clear();
    if (name.empty())
    {
        return sCOMPRESSOR_SOLVER_PATH_ERROR;
    }
    std::string found;
    if (name.find('/') != std::string::npos)
    {
        if (!make_Absolute(name, found) || !is_Executable(found))
        {
            return sCOMPRESSOR_SOLVER_NOT_FOUND;
        }
    }
    else
    {
        const char *search = getenv("PATH");
        std::string directories = search != nullptr ? search : "/usr/bin:/bin";
        std::string::size_type start = 0;
        // The first match wins. With "/a::/b" the entries are "/a", an empty one that is skipped,
        // and "/b".
        while (found.empty())
        {
            std::string::size_type end = directories.find(':', start);
            std::string directory = directories.substr(start,
                                                       end == std::string::npos ? std::string::npos : end - start);
            // Only absolute entries: a relative one would name a program of wherever the caller is.
            if (!directory.empty() && directory[0] == '/' && is_Executable(directory + "/" + name))
            {
                found = directory + "/" + name;
            }
            if (end == std::string::npos)
            {
                break;
            }
            start = end + 1;
        }
        if (found.empty())
        {
            return sCOMPRESSOR_SOLVER_NOT_FOUND;
        }
    }
    // Set before the check, so a rejected candidate is still there for the caller to report.
    path = found;
    return sCheck_SATSolverPath(found);
}

int sRead_SATChoice(const std::string &encoding, const std::string &backend, const std::string &solver,
                    sSATChoice &choice)
{
    choice = sSATChoice();
    choice.m_encoding = sFind_Encoding(encoding);
    if (choice.m_encoding == nullptr || !choice.m_encoding->is_Compressible())
    {
        return sCOMPRESSOR_ENCODING_ERROR;
    }
    if (!sFind_SATBackend(backend, choice.m_backend))
    {
        return sCOMPRESSOR_BACKEND_NAME_ERROR;
    }
    if (choice.m_backend != sSAT_BACKEND_PROGRAM)
    {
        // Kept as given, neither looked up nor checked.
        choice.m_solver_Path = solver;
        return 0;
    }
    return sResolve_SATSolver(solver, choice.m_solver_Path);
}

} // namespace sVarno
