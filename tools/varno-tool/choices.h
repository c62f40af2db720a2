/*
 * The values an option of varno-tool accepts (the library's sChoice tables, core/choices.h),
 * with the tool's refusal.
 *
 *   Choice<T>                     one accepted name and the value it stands for
 *   choose(table, name, option)   the value of a name; a ToolError listing the names otherwise
 *   names_Of(table)               the names in table order, for --help and the option checks
 */
#ifndef VARNO_TOOL_CHOICES_H
#define VARNO_TOOL_CHOICES_H

#include "tools/varno-tool/tool_io.h"

#include "varno/core/choices.h"

#include <string>
#include <vector>

namespace varno_tool
{

template <typename T> using Choice = sVarno::sChoice<T>;

template <typename T, size_t N>
T choose(const Choice<T> (&table)[N], const std::string &name, const std::string &option)
{
    T value;
    if (!sVarno::sFind_Choice(table, name, value))
        throw ToolError(option + ": unknown value '" + name + "' (one of " + sVarno::sChoice_List(table) + ")");
    return value;
}

template <typename T, size_t N> std::vector<std::string> names_Of(const Choice<T> (&table)[N])
{
    return sVarno::sChoice_Names(table);
}

} // namespace varno_tool

#endif
