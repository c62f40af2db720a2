#include "tools/varno-tool/workdir.h"

#include "tools/varno-tool/tool_io.h"

#include <cstdlib>

namespace varno_tool
{

PrivateWorkingDirectory::PrivateWorkingDirectory()
{
    // A signal between the directory's creation and its registration would leave it.
    SignalsHeld held;
    if (m_directory.create("varno-tool") < 0)
    {
        const char *tmp = getenv("TMPDIR");
        throw ToolError("cannot create a working directory under "
                        + quoted(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + ": " + errno_Text());
    }
    m_cleanup.reset(new CleanupDirectory(m_directory.path()));
}

} // namespace varno_tool
