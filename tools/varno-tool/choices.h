/*
 * The values an option of varno-tool accepts: each name paired with what it selects, so that
 * no code depends on the order in which --help lists them.
 *
 *   Choice<T>                     one accepted name and the value it stands for
 *   choose(table, name, option)   the value of a name; a ToolError listing the names otherwise
 *   names_Of(table)               the names in table order, for --help and the option checks
 */
#ifndef VARNO_TOOL_CHOICES_H
#define VARNO_TOOL_CHOICES_H

#include "tools/varno-tool/tool_io.h"

#include <string>
#include <vector>

namespace varno_tool
{

template <typename T> struct Choice
{
    const char *m_name;
    T m_value;
};

template <typename T, size_t N>
T choose(const Choice<T> (&table)[N], const std::string &name, const std::string &option)
{
    std::string known;
    for (const Choice<T> &choice : table)
    {
        if (name == choice.m_name)
            return choice.m_value;
        known += std::string(known.empty() ? "" : ", ") + choice.m_name;
    }
    throw ToolError(option + ": unknown value '" + name + "' (one of " + known + ")");
}

template <typename T, size_t N> std::vector<std::string> names_Of(const Choice<T> (&table)[N])
{
    std::vector<std::string> names;
    for (const Choice<T> &choice : table)
        names.push_back(choice.m_name);
    return names;
}

} // namespace varno_tool

#endif
