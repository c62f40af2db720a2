/*
 * Reads a multirobot plan from a file and writes one back. Reading loads the whole text, locates
 * the section and its length, and scans the move lines for their number and highest step; only
 * then does the solution's own parser get the same text through a memory stream. The line count is
 * compared with the length after parsing, so a malformed move line is reported as such and not as
 * a wrong count. Writing opens an sOutputFile, streams the solution into it and commits.
 */
#include "varno/io/solution_file.h"

#include "varno/core/types.h"
#include "varno/io/file_text.h"
#include "varno/io/output_file.h"

#include <algorithm>
#include <cstdlib>

namespace sVarno
{

namespace
{

// The "(step)" of a move line, or -1 when it has none in range (the line reader judges it).
long step_Of(const std::string &line)
{
    // Takes the last parenthesis of the line. In "1 # 4 ---> 7 (3)" the digits start at "3)",
    // which is two characters long, and strtol stops at the closing parenthesis and gives 3. Text
    // without digits gives 0, which cannot push the highest step over the limit.
    const std::string::size_type open = line.rfind('(');
    if (open == std::string::npos)
        return -1;
    const std::string::size_type digits = line.find_first_not_of(' ', open + 1);
    if (digits == std::string::npos || line.size() - digits > 12)
        return -1;
    char *end = nullptr;
    const long step = std::strtol(line.c_str() + digits, &end, 10);
    return step >= 0 && step <= sSOLUTION_MAX_STEP ? step : -1;
}

} // namespace

int read_SolutionFile(const std::string &path, sMultirobotSolution &result, std::string *error)
{
    std::string text;
    int code = read_WholeFile(path, "solution", text, error);
    if (code < 0)
        return code;
    const std::string file = "solution file " + quote_Path(path);
    const std::vector<std::string> lines = split_Lines(text);
    // The line count stands for "not found", since no valid index can equal it.
    size_t section = lines.size();
    // Only the first line that starts with F is considered: if it is anything but the section
    // title, the file is refused even when the title follows later.
    for (size_t i = 0; i < lines.size(); ++i)
        if (!lines[i].empty() && lines[i][0] == 'F')
        {
            if (trim_Right(lines[i]) == "Fine solution")
                section = i;
            break;
        }
    if (section == lines.size())
        return io_Fail(error, sIO_FORMAT_ERROR, file + " has no \"Fine solution\" section");
    const std::string length_line = section + 1 < lines.size() ? trim_Right(lines[section + 1]) : "";
    const std::string length_digits = length_line.compare(0, 7, "Length:") == 0 ? length_line.substr(7) : "";
    // Nine digits at most keep the value within a 32-bit long, so std::stol cannot throw.
    // "Length:12" passes; "Length: 12" does not, because the space is no digit.
    if (length_digits.empty() || length_digits.size() > 9
        || length_digits.find_first_not_of("0123456789") != std::string::npos)
        return io_Fail(error, sIO_FORMAT_ERROR,
                       file + " has no \"Length:N\" line (N the number of moves) after \"Fine solution\"");
    const long length = std::stol(length_digits);
    // The highest step starts at -1, so a plan without moves passes the step check.
    long move_lines = 0, highest_step = -1;
    for (size_t i = section + 2; i < lines.size(); ++i)
        if (!trim_Right(lines[i]).empty())
        {
            ++move_lines;
            highest_step = std::max(highest_step, step_Of(lines[i]));
        }
    // With Length:2 the highest step accepted is 2 + 1048576 = 1048578.
    if (highest_step > length + sSOLUTION_MAX_EMPTY_STEPS)
        return io_Fail(error, sIO_SIZE_ERROR,
                       file + " numbers a step " + std::to_string(highest_step) + " for " + std::to_string(length)
                           + " moves: more than " + std::to_string(sSOLUTION_MAX_EMPTY_STEPS)
                           + " empty steps would be made");

    // Parsed into a local object, so the caller's solution changes only when every check has
    // passed.
    sMultirobotSolution solution;
    sMemoryStream stream(text);
    if (stream.get() == nullptr)
        return io_Fail(error, sIO_OPEN_ERROR, "cannot read a file from memory: " + errno_Text());
    code = solution.from_Stream_multirobot(stream.get());
    if (code == sSOLUTION_MOVE_ERROR)
        return io_Fail(error, code,
                       file
                           + " holds a move line that does not read as "
                             "\"robot # source ---> destination (step)\" (whole numbers from 0, a step at most "
                           + std::to_string(sSOLUTION_MAX_STEP) + "), or fewer moves than its Length");
    if (code < 0)
        return io_Fail(error, code,
                       "cannot read solution file " + quote_Path(path) + " (library code " + std::to_string(code)
                           + ")");
    // Catches surplus lines: the parser stops after Length moves and reports success without
    // seeing them.
    if (move_lines != length)
        return io_Fail(error, sIO_FORMAT_ERROR,
                       file + " gives Length:" + std::to_string(length) + " but holds " + std::to_string(move_lines)
                           + " lines after it");
    result = solution;
    return sRESULT_SUCCESS;
}

int write_SolutionFile(const std::string &path, const sMultirobotSolution &solution,
                       const std::vector<std::string> &inputs, std::string *error)
{
    sOutputFile file;
    int code = file.open(path, inputs, error);
    if (code < 0)
        return code;
    solution.to_Stream_multirobot(file.stream(), "");
    // The commit comes after the last write, and its code is the one the caller gets.
    return file.commit(error);
}

} // namespace sVarno
