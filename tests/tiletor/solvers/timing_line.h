// The timing line that ends every solve, with figures that depend on the machine.
#ifndef TESTS_TILETOR_SOLVERS_TIMING_LINE_H
#define TESTS_TILETOR_SOLVERS_TIMING_LINE_H

#include <cctype>
#include <string>

// Reads "<digits>.<digit>" at i and moves i past it.
inline bool ReadTenths(const std::string &text, size_t &i)
{
    size_t start = i;
    while (i < text.size() && isdigit((unsigned char)text[i]))
        ++i;
    if (i == start || i + 1 >= text.size() || text[i] != '.' || !isdigit((unsigned char)text[i + 1]))
        return false;
    i += 2;
    return true;
}

// `text` with every "\nSolved in T seconds ( P of it solving 3x3 puzzle)" turned into "<timing>".
inline std::string WithoutTimes(const std::string &text)
{
    static const std::string head = "\nSolved in ", middle = " seconds ( ", tail = " of it solving 3x3 puzzle)";
    std::string out;
    size_t pos = 0;
    for (;;)
    {
        size_t at = text.find(head, pos);
        if (at == std::string::npos)
            return out + text.substr(pos);
        size_t i = at + head.size();
        bool timing = ReadTenths(text, i) && text.compare(i, middle.size(), middle) == 0
            && ReadTenths(text, i += middle.size()) && text.compare(i, tail.size(), tail) == 0;
        if (timing)
        {
            out += text.substr(pos, at - pos) + "<timing>";
            pos = i + tail.size();
        }
        else
        {
            out += text.substr(pos, at + head.size() - pos);
            pos = at + head.size();
        }
    }
}

#endif
