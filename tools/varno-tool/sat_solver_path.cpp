/*
 * Stands between the SAT options of the command line and the library's result codes. One function
 * puts the code of a failed run into a phrase, looking at free disk space where that may be the
 * cause. The other has the library check the three option values, and returns the filled choice or
 * throws a ToolError that names the value at fault.
 */
#include "tools/varno-tool/sat_solver_path.h"

#include "tools/varno-tool/tool_io.h"

#include <sys/statvfs.h>
#include <sys/stat.h>

using namespace sVarno;

namespace varno_tool
{

std::string sat_Failure(int code, const std::string &private_directory)
{
    // The parent is examined, as it still exists if the private directory itself has been removed:
    // "/tmp/run1" gives "/tmp". Without a private directory it is the current one.
    const std::string directory = private_directory.empty() ? "."
                                                            : private_directory.substr(0, private_directory.rfind('/'));
    struct statvfs status;
    // f_bavail counts the blocks open to unprivileged users, so a disk with only root's reserve
    // left is full here. If statvfs fails, the disk is taken as not full.
    bool full = statvfs(directory.c_str(), &status) == 0 && status.f_bavail == 0;
    const std::string where = "the file system of " + quoted(directory);
    switch (code)
    {
    case sCOMPRESSOR_SAT_SOLVER_ERROR:
        return "the SAT solver command could not be started";
    case sCOMPRESSOR_OPEN_ERROR:
        // A full disk also leaves no answer file, so it is ruled out before the solver's command
        // line is questioned.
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
    // Codes without a phrase of their own end here; solve adds the number to its message, so they
    // can still be told apart.
    default:
        return "the compressor failed";
    }
}

// Solve passes "heuristic-differential" here when the user chose "compact", and uses only the back
// end and the solver path of the result.
SatChoice read_SatChoice(const std::string &encoding, const std::string &backend, const std::string &solver)
{
    SatChoice choice;
    switch (sRead_SATChoice(encoding, backend, solver, choice))
    {
    case 0:
        return choice;
    case sCOMPRESSOR_ENCODING_ERROR:
        throw ToolError("--encoding: unknown value " + quoted(encoding) + " (one of " + sEncoding_Names(true) + ")");
    case sCOMPRESSOR_BACKEND_NAME_ERROR:
        throw ToolError("--sat-backend: unknown value " + quoted(backend) + " (one of program, cadical)");
    case sCOMPRESSOR_SOLVER_NOT_FOUND:
        // A slash means the user gave a path, so PATH is not mentioned: "./kissat" is reported as
        // not an executable file, "kissat" as not found on PATH.
        if (solver.find('/') != std::string::npos)
            throw ToolError("SAT solver " + quoted(solver) + " is not an executable file");
        throw ToolError("SAT solver " + quoted(solver) + " not found on PATH");
    default:
        if (solver.empty())
            throw ToolError("--sat-solver: empty path");
        // The resolved path is preferred, since the offending character may be in the directory
        // and not in what was typed: "kissat" may resolve to "/opt/my tools/kissat", where the
        // blank is refused.
        throw ToolError("SAT solver path " + quoted(choice.m_solver_Path.empty() ? solver : choice.m_solver_Path)
                        + " holds a character the shell would interpret; use a path of letters, digits and "
                          "/ . _ + - , = @ % : only");
    }
}

} // namespace varno_tool
