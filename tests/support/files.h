/*
 * Files and directories as the tests look at them.
 *
 *   read_File(path)            the whole file, byte for byte ("" when it cannot be read)
 *   write_File(path, text)     replaces the file with text; false when it cannot be written
 *   file_Exists(path)          anything by that name, a dangling link included
 *   list_Directory(path)       the names in a directory, sorted, without "." and ".."
 *   remove_Tree(path)          a file or a directory with everything below it; links are
 *                              removed, never followed
 */
#ifndef TESTS_SUPPORT_FILES_H
#define TESTS_SUPPORT_FILES_H

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace sTestSupport
{

inline std::string read_File(const std::string &path)
{
    std::ifstream input(path, std::ios::binary);
    std::ostringstream text;
    text << input.rdbuf();
    return text.str();
}

inline bool write_File(const std::string &path, const std::string &text)
{
    std::ofstream output(path, std::ios::binary | std::ios::trunc);
    output << text;
    output.close();
    return !output.fail();
}

inline bool file_Exists(const std::string &path)
{
    std::error_code ignored;
    return std::filesystem::symlink_status(path, ignored).type() != std::filesystem::file_type::not_found && !ignored;
}

inline std::vector<std::string> list_Directory(const std::string &path)
{
    std::vector<std::string> names;
    std::error_code failure;
    for (std::filesystem::directory_iterator entry(path, failure), end; !failure && entry != end;
         entry.increment(failure))
    {
        names.push_back(entry->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

inline void remove_Tree(const std::string &path)
{
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

} // namespace sTestSupport

#endif
