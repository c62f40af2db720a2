/*
 * Converts scalars to and from decimal text, reads two clocks and closes written files. The
 * to_Screen functions print through sPrintf, the to_String functions for numbers go through
 * format_Value, and the from_String functions for numbers share two C library parsers and then
 * narrow with a cast. No call depends on an earlier one, and the only object at namespace scope is
 * a constant.
 */
#include "varno/core/types.h"
#include "varno/core/output.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/times.h>
#include <unistd.h>

namespace sVarno
{

const std::string sVARNO_INDENT = "    ";

namespace
{
// Holds the longest 64-bit decimal text with its sign and terminator.
const int CONVERSION_BUFFER_SIZE = 32;

// The format has to fit T exactly, since snprintf cannot check it; callers therefore widen 8-bit
// and 16-bit values to int or unsigned int first.
template <typename T> std::string format_Value(const char *format, T value)
{
    char buffer[CONVERSION_BUFFER_SIZE];
    snprintf(buffer, sizeof(buffer), format, value);
    return buffer;
}

// Base 10 is fixed, so "010" gives 10 and "0x1F" stops at the x and gives 0.
long parse_Long(const std::string &text) { return strtol(text.c_str(), nullptr, 10); }
long long parse_LongLong(const std::string &text) { return strtoll(text.c_str(), nullptr, 10); }
}

// Whether plain char is signed depends on the platform; the step through signed char makes the
// byte 0xFF print as -1 everywhere.
void sInt_8_to_Screen(char value) { sPrintf("%d", (int)(signed char)value); }
std::string sInt_8_to_String(char value) { return format_Value("%d", (int)(signed char)value); }
char sInt_8_from_String(const std::string &text) { return (char)parse_Long(text); }

void sUInt_8_to_Screen(unsigned char value) { sPrintf("%u", (unsigned int)value); }
std::string sUInt_8_to_String(unsigned char value) { return format_Value("%u", (unsigned int)value); }
unsigned char sUInt_8_from_String(const std::string &text) { return (unsigned char)parse_Long(text); }

void sInt_16_to_Screen(short value) { sPrintf("%d", (int)value); }
std::string sInt_16_to_String(short value) { return format_Value("%d", (int)value); }
short sInt_16_from_String(const std::string &text) { return (short)parse_Long(text); }

void sUInt_16_to_Screen(unsigned short value) { sPrintf("%u", (unsigned int)value); }
std::string sUInt_16_to_String(unsigned short value) { return format_Value("%u", (unsigned int)value); }
unsigned short sUInt_16_from_String(const std::string &text) { return (unsigned short)parse_Long(text); }

void sInt_32_to_Screen(int value) { sPrintf("%d", value); }
std::string sInt_32_to_String(int value) { return format_Value("%d", value); }
int sInt_32_from_String(const std::string &text) { return (int)parse_Long(text); }

void sUInt_32_to_Screen(unsigned int value) { sPrintf("%u", value); }
std::string sUInt_32_to_String(unsigned int value) { return format_Value("%u", value); }
// A negative text wraps on narrowing: "-1" gives 4294967295.
unsigned int sUInt_32_from_String(const std::string &text) { return (unsigned int)parse_Long(text); }

void sInt_64_to_Screen(long long value) { sPrintf("%lld", value); }
std::string sInt_64_to_String(long long value) { return format_Value("%lld", value); }
long long sInt_64_from_String(const std::string &text) { return parse_LongLong(text); }

void sUInt_64_to_Screen(unsigned long long value) { sPrintf("%llu", value); }
std::string sUInt_64_to_String(unsigned long long value) { return format_Value("%llu", value); }
// The signed parser on purpose: a leading minus wraps on narrowing.
unsigned long long sUInt_64_from_String(const std::string &text) { return (unsigned long long)parse_LongLong(text); }

void sBool_to_Screen(bool value) { sPrintf("%s", value ? "True" : "False"); }
std::string sBool_to_String(bool value) { return value ? "True" : "False"; }
// The whole text must match: unlike the number parsers this skips no leading blanks, and "1" gives
// false.
bool sBool_from_String(const std::string &text) { return text == "True" || text == "true" || text == "TRUE"; }

// Every caller takes differences of two readings (a phase's time, a loop's budget), so the
// clock is the monotonic one: setting the system's time of day cannot make a phase take a
// negative or an hour-long time, or end a budget early.
double sGet_WC_Seconds(void)
{
    struct timespec now;
    if (clock_gettime(CLOCK_MONOTONIC, &now) == -1)
    {
        return 1.0;
    }
    // The floating divisor keeps the fraction: 3 s and 250000000 ns give 3.25.
    return now.tv_sec + now.tv_nsec / 1000000000.0;
}

double sGet_CPU_Seconds(void)
{
    struct tms t;
    if (times(&t) == (clock_t)-1)
    {
        return 1.0;
    }
    // The two child fields cover only children that have ended and been waited for, so a running
    // child adds nothing yet. The cast comes before the division to keep fractions: 250 ticks at
    // 100 per second give 2.5.
    return (double)(t.tms_utime + t.tms_stime + t.tms_cutime + t.tms_cstime) / sysconf(_SC_CLK_TCK);
}

bool sClose_Written(FILE *output)
{
    // The flush pushes out buffered bytes so that their failure shows here; ferror still remembers
    // a write that failed earlier.
    bool written = fflush(output) == 0 && ferror(output) == 0;
    // fclose stands on the left of && so that it runs even when written is false; swapped, a
    // failed write would leave the file open.
    return fclose(output) == 0 && written;
}

} // namespace sVarno
