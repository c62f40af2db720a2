// Collects what a writer prints into a stream, so tests can compare exact texts.
#ifndef TESTS_VARNO_CORE_ANALYSIS_CAPTURE_H
#define TESTS_VARNO_CORE_ANALYSIS_CAPTURE_H

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

template <typename Writer>
std::string capture_Stream(Writer writer)
{
    char *buffer = nullptr;
    size_t size = 0;
    FILE *stream = open_memstream(&buffer, &size);
    writer(stream);
    fclose(stream);
    std::string text(buffer, size);
    free(buffer);
    return text;
}

inline std::string read_File(const std::string &filename)
{
    std::ifstream input(filename, std::ios::binary);
    std::ostringstream text;
    text << input.rdbuf();
    return text.str();
}

// Every line of text with prefix put in front of it.
inline std::string prefix_Lines(const std::string &text, const std::string &prefix)
{
    std::string result;
    bool line_start = true;
    for (char c : text)
    {
        if (line_start)
        {
            result += prefix;
        }
        result += c;
        line_start = (c == '\n');
    }
    return result;
}

#endif
