/*
 * Reads the stream one character at a time with fgetc, so it is left directly behind the last
 * character consumed and a caller can continue reading there.
 */
#include "varno/core/multirobot_scan.h"

namespace sVarno
{

bool sScan_SectionStart(FILE *input, int marker)
{
    while (true)
    {
        int c = fgetc(input);
        if (c == EOF)
        {
            return false;
        }
        if (c == marker)
        {
            return true;
        }
        // A newline read here was a whole empty line; skipping after it would swallow the next
        // one.
        if (c != '\n')
        {
            sScan_SkipLine(input);
        }
    }
}

void sScan_SkipLine(FILE *input)
{
    int c;
    do
    {
        c = fgetc(input);
    } while (c != '\n' && c != EOF);
}

void sScan_RestOfLine(FILE *input, std::string &line)
{
    line.clear();
    int c;
    while ((c = fgetc(input)) != '\n' && c != EOF)
    {
        line.push_back((char)c);
    }
}

} // namespace sVarno
