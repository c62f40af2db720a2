/*
 * What a piece of code writes, as one string.
 *
 *   capture_Stream(writer)   writer(FILE *) prints into memory; returns everything it printed
 *   capture_Stdout(action)   action() runs with standard output (printf and std::cout alike)
 *                            redirected; returns everything it printed there
 *   StdoutCapture capture;   the same from here on; capture.text() ends it and returns the text.
 *                            A test that leaves early (a failed ASSERT) ends it on the way out,
 *                            so standard output comes back and the failure report is seen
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

template <typename Writer> std::string capture_Stream(Writer writer)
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
// the code left buffered must not escape the capture.
class StdoutCapture
{
public:
    StdoutCapture()
    {
        flush_Both();
        testing::internal::CaptureStdout();
    }
    ~StdoutCapture() { text(); }
    StdoutCapture(const StdoutCapture &) = delete;
    StdoutCapture &operator=(const StdoutCapture &) = delete;

    // Everything printed since the capture began; "" once it has ended.
    std::string text()
    {
        if (!m_open)
        {
            return std::string();
        }
        m_open = false;
        flush_Both();
        return testing::internal::GetCapturedStdout();
    }

private:
    static void flush_Both()
    {
        std::cout.flush();
        fflush(stdout);
    }

    bool m_open = true;
};

template <typename Action> std::string capture_Stdout(Action action)
{
    StdoutCapture capture;
    action();
    return capture.text();
}

} // namespace sTestSupport

#endif
