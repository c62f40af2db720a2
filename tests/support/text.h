/*
 * Texts the tests compare with.
 *
 *   prefix_Lines(text, prefix)   every line of text with prefix in front of it: the form a
 *                                writer gives under an indentation, from its unindented text
 *   solution_Text(moves)         a solution file of moves {robot, source, destination, step}
 */
#ifndef TESTS_SUPPORT_TEXT_H
#define TESTS_SUPPORT_TEXT_H

#include <string>
#include <vector>

namespace sTestSupport
{

inline std::string prefix_Lines(const std::string &text, const std::string &prefix)
{
    std::string result;
    bool line_start = true;
    for (char c : text)
    {
        if (line_start)
        {
            result += prefix;
        }
        result += c;
        line_start = (c == '\n');
    }
    return result;
}

inline std::string solution_Text(const std::vector<std::vector<int>> &moves)
{
    std::string text = "Fine solution\nLength:" + std::to_string(moves.size()) + "\n";
    for (const std::vector<int> &m : moves)
        text += std::to_string(m[0]) + " # " + std::to_string(m[1]) + " ---> " + std::to_string(m[2]) + " ("
            + std::to_string(m[3]) + ")\n";
    return text;
}

} // namespace sTestSupport

#endif
