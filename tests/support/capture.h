/*
 * What a piece of code writes, as one string.
 *
 *   capture_Stream(writer)   writer(FILE *) prints into memory; returns everything it printed
 *   capture_Stdout(action)   action() runs with standard output (printf and std::cout alike)
 *                            redirected; returns everything it printed there
 */
#ifndef TESTS_SUPPORT_CAPTURE_H
#define TESTS_SUPPORT_CAPTURE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace sTestSupport
{

template <typename Writer>
std::string capture_Stream(Writer writer)
{
    char *buffer = nullptr;
    size_t size = 0;
    FILE *stream = open_memstream(&buffer, &size);
    if (stream == nullptr)
    {
        ADD_FAILURE() << "open_memstream failed";
        return std::string();
    }
    writer(stream);
    fclose(stream);
    std::string text(buffer, size);
    free(buffer);
    return text;
}

// Both buffers are flushed on either side: text left from before must not be counted, and text
// the action left buffered must not escape the capture.
template <typename Action>
std::string capture_Stdout(Action action)
{
    std::cout.flush();
    fflush(stdout);
    testing::internal::CaptureStdout();
    action();
    std::cout.flush();
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

} // namespace sTestSupport

#endif
