/*
 * Helpers for the core tests: capture what a writer prints, feed a reader a text, and a
 * scratch directory that is removed afterwards.
 */
#ifndef TESTS_VARNO_CORE_STREAM_CAPTURE_H
#define TESTS_VARNO_CORE_STREAM_CAPTURE_H

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace varno_test
{

// Everything write(stream) prints, as one string.
template <typename Writer>
std::string capture(Writer write)
{
    char *buffer = nullptr;
    size_t length = 0;
    FILE *stream = open_memstream(&buffer, &length);
    write(stream);
    fclose(stream);
    std::string text(buffer, length);
    free(buffer);
    return text;
}

// A seekable stream positioned at the start of text; the caller closes it.
inline FILE *input_from(const std::string &text)
{
    FILE *stream = tmpfile();
    fwrite(text.data(), 1, text.size(), stream);
    rewind(stream);
    return stream;
}

// Runs read(stream) on a seekable stream holding text and returns its result.
template <typename Reader>
int read_from(const std::string &text, Reader read)
{
    FILE *stream = input_from(text);
    int result = read(stream);
    fclose(stream);
    return result;
}

inline std::string file_contents(const std::string &path)
{
    std::ifstream file(path);
    std::stringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

inline bool file_exists(const std::string &path)
{
    return access(path.c_str(), F_OK) == 0;
}

// A fresh directory under the system's temporary directory, removed with its files.
class ScratchDirectory
{
public:
    ScratchDirectory()
    {
        char pattern[] = "/tmp/varno_core_test_XXXXXX";
        char *made = mkdtemp(pattern);
        m_path = made != nullptr ? made : "/tmp";
    }
    ~ScratchDirectory()
    {
        std::error_code ignored;
        if (m_path != "/tmp")
        {
            std::filesystem::remove_all(m_path, ignored);
        }
    }
    std::string file(const std::string &name) const { return m_path + "/" + name; }
    // A path whose directory does not exist: opening it fails.
    std::string unopenable(const std::string &name) const { return m_path + "/missing/" + name; }

private:
    std::string m_path;
};

} // namespace varno_test

#endif
