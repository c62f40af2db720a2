/*
 * Checks the number and bool conversions to and from text, their printing to standard output, and
 * the wall and CPU clocks. The conversions are driven by tables that concentrate on type limits,
 * odd spellings and narrowing, while the clocks are checked by order and by loose bounds, as exact
 * readings cannot be known.
 */
#include "varno/core/types.h"
#include "tests/support/capture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <climits>
#include <functional>
#include <string>

using namespace sVarno;

TEST(Types, IndentIsFourBlanks) { EXPECT_EQ(sVARNO_INDENT, "    "); }

TEST(Conversions, ToString)
{
    struct Case
    {
        std::string actual;
        std::string expected;
    };
    // The 8-bit functions must print numbers and not characters: the byte 0xFF read as signed is
    // -1. The other rows are mostly the limits of each width, where a conversion through too
    // narrow or wrongly signed a type would show.
    const Case cases[] = {
        {sInt_8_to_String((char)0xFF), "-1"},
        {sInt_8_to_String((char)-128), "-128"},
        {sInt_8_to_String(127), "127"},
        {sUInt_8_to_String(255), "255"},
        {sUInt_8_to_String(0), "0"},
        {sInt_16_to_String(-32768), "-32768"},
        {sUInt_16_to_String(65535), "65535"},
        {sInt_32_to_String(INT_MIN), "-2147483648"},
        {sInt_32_to_String(42), "42"},
        {sUInt_32_to_String(4294967295u), "4294967295"},
        {sInt_64_to_String(LLONG_MIN), "-9223372036854775808"},
        {sInt_64_to_String(LLONG_MAX), "9223372036854775807"},
        {sUInt_64_to_String(ULLONG_MAX), "18446744073709551615"},
        {sBool_to_String(true), "True"},
        {sBool_to_String(false), "False"},
    };
    for (const Case &c : cases)
    {
        EXPECT_EQ(c.actual, c.expected);
    }
}

// Parsing as the C library does: leading blanks, optional sign, stop at the first non-digit,
// no digits give 0, then narrowing to the member's type.
TEST(Conversions, FromStringFollowsTheCLibrary)
{
    struct Case
    {
        const char *text;
        long long int_32;
        unsigned long long uint_32;
        long long int_8;
        unsigned long long uint_8;
        long long int_16;
        unsigned long long uint_16;
    };
    // Narrowing keeps the low bits: 300 = 256 + 44 gives 44 in 8 bits, 65537 = 65536 + 1 gives 1
    // in 8 and 16 bits, and 4294967297 gives 1 even in 32. Parsing is decimal, so 0x1F stops at
    // the x and gives 0, and a sign separated from its digits, as in "- 5", gives 0 too.
    const Case cases[] = {
        {"  42abc", 42, 42, 42, 42, 42, 42},
        {"abc", 0, 0, 0, 0, 0, 0},
        {"", 0, 0, 0, 0, 0, 0},
        {"-1", -1, 4294967295u, -1, 255, -1, 65535},
        {"+17", 17, 17, 17, 17, 17, 17},
        {"\t\n 7 8", 7, 7, 7, 7, 7, 7},
        {"- 5", 0, 0, 0, 0, 0, 0},
        {"300", 300, 300, 44, 44, 300, 300},
        {"65537", 65537, 65537, 1, 1, 1, 1},
        {"0x1F", 0, 0, 0, 0, 0, 0},
        {"4294967297", 1, 1, 1, 1, 1, 1},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(sInt_32_from_String(c.text), (int)c.int_32);
        EXPECT_EQ(sUInt_32_from_String(c.text), (unsigned int)c.uint_32);
        EXPECT_EQ(sInt_8_from_String(c.text), (char)c.int_8);
        EXPECT_EQ(sUInt_8_from_String(c.text), (unsigned char)c.uint_8);
        EXPECT_EQ(sInt_16_from_String(c.text), (short)c.int_16);
        EXPECT_EQ(sUInt_16_from_String(c.text), (unsigned short)c.uint_16);
    }
    EXPECT_EQ(sInt_64_from_String(" -9223372036854775808x"), LLONG_MIN);
    EXPECT_EQ(sInt_64_from_String("99999999999999999999"), LLONG_MAX); // saturates like strtoll
    EXPECT_EQ(sUInt_64_from_String("-1"), ULLONG_MAX);
    EXPECT_EQ(sUInt_64_from_String("18446744073709551615"), (unsigned long long)LLONG_MAX);
}

TEST(Conversions, BoolFromString)
{
    struct Case
    {
        const char *text;
        bool expected;
    };
    // Only the three spellings True, true and TRUE count as true. Blanks are not trimmed, and all
    // other text, 1 and yes included, gives false instead of an error.
    const Case cases[] = {
        {"True", true},   {"true", true},   {"TRUE", true},   {"tRUE", false}, {"TrUe", false},
        {"False", false}, {"false", false}, {"FALSE", false}, {"", false},     {" True", false},
        {"True ", false}, {"1", false},     {"yes", false},
    };
    for (const Case &c : cases)
    {
        EXPECT_EQ(sBool_from_String(c.text), c.expected) << '"' << c.text << '"';
    }
}

TEST(Conversions, ToScreenPrintsWithoutNewline)
{
    sTestSupport::StdoutCapture capture;
    sInt_8_to_Screen((char)0xFF);
    sUInt_8_to_Screen(255);
    sInt_16_to_Screen(-2);
    sUInt_16_to_Screen(3);
    sInt_32_to_Screen(-4);
    sUInt_32_to_Screen(5);
    sInt_64_to_Screen(-6);
    sUInt_64_to_Screen(7);
    sBool_to_Screen(true);
    sBool_to_Screen(false);
    // The pieces run together without separators: -1, 255, -2, 3, -4, 5, -6, 7, True, False.
    EXPECT_EQ(capture.text(), "-1255-23-45-67TrueFalse");
}

// The wall clock is the monotonic one: it agrees with the standard library's steady clock and
// measures a sleep as long as it lasted.
TEST(Clocks, ReadTheSystemClocks)
{
    // The steady clock must be read first, since the check below expects the later wall reading to
    // be no smaller.
    double steady = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    double wall = sGet_WC_Seconds();
    EXPECT_GE(wall, steady);
    EXPECT_LT(wall, steady + 5.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    double slept = sGet_WC_Seconds() - wall;
    EXPECT_GE(slept, 0.019);
    EXPECT_LT(slept, 5.0);

    double cpu_before = sGet_CPU_Seconds();
    // volatile keeps the compiler from removing the loop, which is there to use up CPU time.
    volatile double sink = 0.0;
    for (int i = 0; i < 2000000; ++i)
    {
        sink = sink + i * 0.5;
    }
    double cpu_after = sGet_CPU_Seconds();
    EXPECT_GE(cpu_before, 0.0);
    // Equality is allowed because a coarse CPU clock may not advance during the loop.
    EXPECT_GE(cpu_after, cpu_before);
    EXPECT_GE(sGet_WC_Seconds(), wall);
}
