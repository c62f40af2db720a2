/*
 * The private working directory of a compression (sPrivateWorkDirectory, the library's) tied
 * to the tool's interrupt cleanup, so that a signal that ends the run removes it before the
 * process is gone. The process's working directory is never changed: the compressor is given
 * the directory's path.
 *
 *   PrivateWorkingDirectory   creates $TMPDIR/varno-tool-XXXXXX/compress; a ToolError when it
 *                             cannot; removed with everything in it by the destructor, a
 *                             signal, or (after a kill -9) the library's watcher
 *   remove_Directory(path)    a directory and all it holds (not following symbolic links)
 */
#ifndef VARNO_TOOL_WORKDIR_H
#define VARNO_TOOL_WORKDIR_H

#include "tools/varno-tool/interrupt.h"

#include "varno/compressor/workdir.h"

#include <memory>
#include <string>

namespace varno_tool
{

inline void remove_Directory(const std::string &path) { sVarno::sRemove_Directory(path); }

class PrivateWorkingDirectory
{
public:
    PrivateWorkingDirectory();

    PrivateWorkingDirectory(const PrivateWorkingDirectory &) = delete;
    PrivateWorkingDirectory &operator=(const PrivateWorkingDirectory &) = delete;

    const std::string &path(void) const { return m_directory.path(); }

private:
    // Declared first: the registration ends before the directory goes.
    sVarno::sPrivateWorkDirectory m_directory;
    std::unique_ptr<CleanupDirectory> m_cleanup;
};

} // namespace varno_tool

#endif
