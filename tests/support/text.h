/*
 * Texts the tests compare with.
 *
 *   prefix_Lines(text, prefix)   every line of text with prefix in front of it: the form a
 *                                writer gives under an indentation, from its unindented text
 */
#ifndef TESTS_SUPPORT_TEXT_H
#define TESTS_SUPPORT_TEXT_H

#include <string>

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

} // namespace sTestSupport

#endif
