/*
 * A directory of a test's own under the system's temporary directory, removed with all it
 * holds when the object goes.
 *
 *   ScratchDirectory dir("tag")   makes <tmp>/tag-XXXXXX; is_Ready() says whether that worked
 *     path()                      the directory
 *     file(name)                  path() + "/" + name (nothing is made)
 *     make_Directory(name)        a subdirectory; false when it cannot be made
 *     enter()                     makes it the working directory; the one before comes back
 *                                 when the object goes (or at leave())
 *
 * Tests that run a compressor enter it, since the compressor works in compress/ of the
 * working directory; everything else only names files in it.
 */
#ifndef TESTS_SUPPORT_SCRATCH_H
#define TESTS_SUPPORT_SCRATCH_H

#include "tests/support/files.h"

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace sTestSupport
{

class ScratchDirectory
{
public:
    explicit ScratchDirectory(const std::string &tag)
    {
        std::error_code failure;
        std::string base = std::filesystem::temp_directory_path(failure).string();
        if (failure || base.empty())
        {
            base = "/tmp";
        }
        std::string pattern = base + "/" + tag + "-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (mkdtemp(name.data()) != nullptr)
        {
            m_path = name.data();
        }
    }
    ~ScratchDirectory()
    {
        leave();
        if (!m_path.empty())
        {
            remove_Tree(m_path);
        }
    }
    ScratchDirectory(const ScratchDirectory &) = delete;
    ScratchDirectory &operator=(const ScratchDirectory &) = delete;

    bool is_Ready() const { return !m_path.empty(); }
    const std::string &path() const { return m_path; }
    std::string file(const std::string &name) const { return m_path + "/" + name; }

    bool make_Directory(const std::string &name) const { return is_Ready() && mkdir(file(name).c_str(), 0755) == 0; }

    bool enter()
    {
        if (!is_Ready() || !m_previous.empty())
        {
            return false;
        }
        std::error_code failure;
        std::string previous = std::filesystem::current_path(failure).string();
        if (failure || chdir(m_path.c_str()) != 0)
        {
            return false;
        }
        m_previous = previous;
        return true;
    }

    // False when the directory before could not be made current again.
    bool leave()
    {
        if (m_previous.empty())
        {
            return true;
        }
        bool back = chdir(m_previous.c_str()) == 0;
        m_previous.clear();
        return back;
    }

private:
    std::string m_path;
    std::string m_previous;
};

} // namespace sTestSupport

#endif
