/*
 * File-system helpers that the compressor's callers share (varno-tool and the Python module).
 *
 *   resolve_SatSolver(name)          absolute path of a SAT solver program: a name is looked up
 *                                    on PATH, a path made absolute; refused unless executable
 *                                    and made only of characters the shell takes literally
 *   make_CompressDirectory(prefix)   a fresh private directory under $TMPDIR (or /tmp) named
 *                                    prefix-XXXXXX, with the compress/ subdirectory the
 *                                    compressor writes its query files into
 *   remove_Directory(path)           the directory and everything in it (symbolic links are
 *                                    removed, never followed)
 *
 * Failures are ToolErrors with a one-line reason.
 */
#ifndef VARNO_TOOL_FILE_SYSTEM_H
#define VARNO_TOOL_FILE_SYSTEM_H

#include <string>

namespace varno_tool
{

std::string resolve_SatSolver(const std::string &name);
std::string make_CompressDirectory(const std::string &prefix);
void remove_Directory(const std::string &path);

} // namespace varno_tool

#endif
