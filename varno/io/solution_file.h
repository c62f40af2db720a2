/*
 * The solution file: the "Fine solution" section of the multirobot format, "Length:N" and N
 * move lines. The multirobot reader takes an absent length for an empty plan and stops after
 * Length moves; this reader refuses a file whose Length line is missing or disagrees with the
 * move lines it holds, since its plan would not be what it shows. A plan is held as one step
 * per step number, so a short file whose step numbers run far past its moves would take
 * hundreds of megabytes: a file whose highest step exceeds Length + sSOLUTION_MAX_EMPTY_STEPS
 * is refused (sIO_SIZE_ERROR) before any step is made.
 *
 *   read_SolutionFile(path, solution, error)
 *   write_SolutionFile(path, solution, inputs, error)   through an sOutputFile
 */
#ifndef VARNO_IO_SOLUTION_FILE_H
#define VARNO_IO_SOLUTION_FILE_H

#include "varno/core/solution.h"

#include <string>
#include <vector>

namespace sVarno
{

// The empty steps a solution file may ask for beyond one step per move (32 MB of steps).
const long sSOLUTION_MAX_EMPTY_STEPS = 1L << 20;

int read_SolutionFile(const std::string &path, sMultirobotSolution &solution, std::string *error);
int write_SolutionFile(const std::string &path, const sMultirobotSolution &solution,
                       const std::vector<std::string> &inputs, std::string *error);

} // namespace sVarno

#endif
