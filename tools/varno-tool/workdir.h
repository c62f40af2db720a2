/*
 * The private working directory of a compression: the library writes its CNF and answer
 * files under compress/ of the working directory, so the calls run in a fresh directory of
 * their own and the caller's directory gets none of them.
 *
 *   PrivateWorkingDirectory   creates $TMPDIR/varno-tool-XXXXXX/compress and enters it;
 *                             the destructor returns to the caller's directory and removes
 *                             the private one with everything in it, as does a signal
 *   remove_Directory(path)    a directory and all it holds (not following symbolic links)
 */
#ifndef VARNO_TOOL_WORKDIR_H
#define VARNO_TOOL_WORKDIR_H

#include "tools/varno-tool/interrupt.h"

#include <memory>
#include <string>

namespace varno_tool
{

void remove_Directory(const std::string &path);

class PrivateWorkingDirectory
{
public:
    PrivateWorkingDirectory();
    ~PrivateWorkingDirectory();

    PrivateWorkingDirectory(const PrivateWorkingDirectory &) = delete;
    PrivateWorkingDirectory &operator=(const PrivateWorkingDirectory &) = delete;

    const std::string &path(void) const { return m_path; }

private:
    std::string m_path;
    int m_saved;
    std::unique_ptr<CleanupDirectory> m_cleanup;
};

} // namespace varno_tool

#endif
