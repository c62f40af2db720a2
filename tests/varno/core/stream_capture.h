/*
 * Helpers for the core tests: feed a reader a text. Capturing what a writer prints, files and
 * the scratch directory come from tests/support/.
 */
#ifndef TESTS_VARNO_CORE_STREAM_CAPTURE_H
#define TESTS_VARNO_CORE_STREAM_CAPTURE_H

#include "tests/support/capture.h"
#include "tests/support/files.h"
#include "tests/support/scratch.h"

#include <cstdio>
#include <string>

namespace varno_test
{

using sTestSupport::capture_Stream;
using sTestSupport::file_Exists;
using sTestSupport::read_File;
using sTestSupport::ScratchDirectory;

// A seekable stream positioned at the start of text; the caller closes it.
inline FILE *input_from(const std::string &text)
{
    FILE *stream = tmpfile();
    fwrite(text.data(), 1, text.size(), stream);
    rewind(stream);
    return stream;
}

// Runs read(stream) on a seekable stream holding text and returns its result.
template <typename Reader> int read_from(const std::string &text, Reader read)
{
    FILE *stream = input_from(text);
    int result = read(stream);
    fclose(stream);
    return result;
}

} // namespace varno_test

#endif
