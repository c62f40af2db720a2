#include "varno/io/solution_file.h"

#include "varno/core/types.h"
#include "varno/io/file_text.h"
#include "varno/io/output_file.h"

namespace sVarno
{

int read_SolutionFile(const std::string &path, sMultirobotSolution &result, std::string *error)
{
    std::string text;
    int code = read_WholeFile(path, "solution", text, error);
    if (code < 0)
        return code;
    const std::string file = "solution file " + quote_Path(path);
    const std::vector<std::string> lines = split_Lines(text);
    size_t section = lines.size();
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
    if (length_digits.empty() || length_digits.size() > 9
        || length_digits.find_first_not_of("0123456789") != std::string::npos)
        return io_Fail(error, sIO_FORMAT_ERROR,
                       file + " has no \"Length:N\" line (N the number of moves) after \"Fine solution\"");
    const long length = std::stol(length_digits);
    long move_lines = 0;
    for (size_t i = section + 2; i < lines.size(); ++i)
        if (!trim_Right(lines[i]).empty())
            ++move_lines;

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
    return file.commit(error);
}

} // namespace sVarno
