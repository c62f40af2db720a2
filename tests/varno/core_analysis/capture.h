// Exact texts of the analysis tests: what a writer prints (from tests/support/), a file, and
// lines under a prefix.
#ifndef TESTS_VARNO_CORE_ANALYSIS_CAPTURE_H
#define TESTS_VARNO_CORE_ANALYSIS_CAPTURE_H

#include "tests/support/capture.h"
#include "tests/support/files.h"

#include <string>

using sTestSupport::capture_Stream;
using sTestSupport::read_File;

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
