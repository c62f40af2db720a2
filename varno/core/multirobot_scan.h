/*
 * Line scanning shared by the readers of the multirobot text format (graph, arrangement and
 * solution sections). Every function stops at the end of the input.
 *
 *   sScan_SectionStart(input, marker)   skip lines until one starts with marker (consumed)
 *   sScan_SkipLine(input)               skip the rest of the line, newline included
 *   sScan_RestOfLine(input, line)       the rest of the line without its newline (consumed)
 *   sScan_FitsInt(value)                whether a scanned value is representable as int
 */
#ifndef VARNO_CORE_MULTIROBOT_SCAN_H
#define VARNO_CORE_MULTIROBOT_SCAN_H

#include <climits>
#include <cstdio>
#include <string>

namespace sVarno
{

// Empty lines are skipped; any other line that does not start with marker is skipped whole.
// False when the input ends first.
bool sScan_SectionStart(FILE *input, int marker);
void sScan_SkipLine(FILE *input);
void sScan_RestOfLine(FILE *input, std::string &line);

inline bool sScan_FitsInt(long long value) { return value >= INT_MIN && value <= INT_MAX; }

} // namespace sVarno

#endif
