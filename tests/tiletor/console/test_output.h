// Captures what a piece of tiletor writes to standard output (printf and std::cout alike).
#ifndef TESTS_TILETOR_CONSOLE_TEST_OUTPUT_H
#define TESTS_TILETOR_CONSOLE_TEST_OUTPUT_H

#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <string>

template <typename Action> std::string StdoutOf(Action action)
{
    testing::internal::CaptureStdout();
    action();
    std::cout.flush();
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

#endif
