// A file system that fills up: a 1 MB tmpfs mounted on a scratch directory for the life of the
// object, so that a test can watch a write run out of space. Mounting needs root; without it
// is_Mounted() is false and the test skips.
#ifndef TESTS_SUPPORT_SMALL_FILESYSTEM_H
#define TESTS_SUPPORT_SMALL_FILESYSTEM_H

#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

class SmallFileSystem
{
public:
    explicit SmallFileSystem(const std::string &size = "1m")
    {
        char pattern[] = "/tmp/small-fs-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            return;
        m_path = pattern;
        m_mounted = mount("tmpfs", m_path.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
    }

    ~SmallFileSystem()
    {
        if (m_mounted)
            umount2(m_path.c_str(), MNT_DETACH);
        if (!m_path.empty())
            rmdir(m_path.c_str());
    }

    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    bool is_Mounted(void) const { return m_mounted; }
    const std::string &path(void) const { return m_path; }

private:
    std::string m_path;
    bool m_mounted = false;
};

#endif
