#include "tools/varno-tool/workdir.h"

#include "tools/varno-tool/tool_io.h"

#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace varno_tool
{

void remove_Directory(const std::string &path)
{
    DIR *directory = opendir(path.c_str());
    if (directory != nullptr)
    {
        while (struct dirent *entry = readdir(directory))
        {
            std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            std::string child = path + "/" + name;
            struct stat status;
            if (lstat(child.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
                remove_Directory(child);
            else
                unlink(child.c_str());
        }
        closedir(directory);
    }
    rmdir(path.c_str());
}

PrivateWorkingDirectory::PrivateWorkingDirectory() : m_saved(-1)
{
    {
        // A signal between the directory's creation and its registration would leave it.
        SignalsHeld held;
        m_path = make_PrivateDirectory("varno-tool");
        m_cleanup.reset(new CleanupDirectory(m_path));
    }
    if (mkdir((m_path + "/compress").c_str(), 0700) != 0)
    {
        std::string reason = errno_Text();
        remove_Directory(m_path);
        throw ToolError("cannot create " + quoted(m_path + "/compress") + ": " + reason);
    }
    m_saved = open(".", O_RDONLY | O_DIRECTORY);
    if (m_saved < 0 || chdir(m_path.c_str()) != 0)
    {
        std::string reason = errno_Text();
        if (m_saved >= 0)
            close(m_saved);
        remove_Directory(m_path);
        throw ToolError("cannot enter the working directory " + quoted(m_path) + ": " + reason);
    }
}

PrivateWorkingDirectory::~PrivateWorkingDirectory()
{
    if (fchdir(m_saved) != 0)
    {
        // Nothing better to do: the output path would now resolve elsewhere.
    }
    close(m_saved);
    remove_Directory(m_path);
}

} // namespace varno_tool
