/*
 * Turns files and in-memory text into strings and lines, and failures into a code with a readable
 * message. A read passes through check_PathText, then fopen, then a loop that gathers the content.
 * Failures leave through io_Fail, which hands the code back so that a caller can return it at
 * once.
 */
#include "varno/io/file_text.h"

#include "varno/core/types.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace sVarno
{

int io_Fail(std::string *error, int code, const std::string &message)
{
    if (error != nullptr)
        *error = message;
    return code;
}

std::string quote_Path(const std::string &path)
{
    std::string text = "'";
    // Bytes are taken unsigned, since with a signed char those from 0x80 up, as in UTF-8 names,
    // would count as below 0x20 and be escaped.
    for (unsigned char c : path)
    {
        if (c == '\\')
            text += "\\\\";
        else if (c == '\n')
            text += "\\n";
        else if (c == '\t')
            text += "\\t";
        else if (c == '\r')
            text += "\\r";
        else if (c < 0x20 || c == 0x7f)
        {
            char escape[8];
            snprintf(escape, sizeof(escape), "\\x%02x", c);
            text += escape;
        }
        else
            text += char(c);
    }
    return text + "'";
}

std::string errno_Text(void) { return strerror(errno); }

int check_PathText(const std::string &path, std::string *error)
{
    if (path.find('\0') != std::string::npos)
        return io_Fail(error, sIO_ARGUMENT_ERROR, "the path " + quote_Path(path) + " holds a NUL byte");
    return sRESULT_SUCCESS;
}

int read_WholeFile(const std::string &path, const std::string &kind, std::string &text, std::string *error)
{
    int code = check_PathText(path, error);
    if (code < 0)
        return code;
    FILE *input = fopen(path.c_str(), "r");
    if (input == nullptr)
        return io_Fail(error, sIO_OPEN_ERROR,
                       "cannot open " + kind + " file " + quote_Path(path) + ": " + errno_Text());
    text.clear();
    char buffer[65536];
    size_t count;
    // fread returns 0 at the end of the file and on an error alike, so ferror decides afterwards
    // which it was.
    while ((count = fread(buffer, 1, sizeof(buffer), input)) > 0)
        text.append(buffer, count);
    bool failed = ferror(input) != 0;
    fclose(input);
    if (failed)
        return io_Fail(error, sIO_OPEN_ERROR,
                       "cannot read " + kind + " file " + quote_Path(path) + ": " + errno_Text());
    return sRESULT_SUCCESS;
}

std::vector<std::string> split_Lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    // Text ending in '\n' adds no empty last line: "a\n\nb\n" gives "a", "" and "b", and empty
    // text gives no lines.
    while (start < text.size())
    {
        std::string::size_type end = text.find('\n', start);
        if (end == std::string::npos)
        {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string trim_Right(const std::string &text)
{
    std::string::size_type end = text.find_last_not_of(" \t\r");
    return end == std::string::npos ? std::string("") : text.substr(0, end + 1);
}

// m_text is declared before m_stream, so the copy exists when fmemopen takes its address. Empty
// text becomes a newline because fmemopen may refuse a length of 0.
sMemoryStream::sMemoryStream(const std::string &text)
    : m_text(text.empty() ? std::string("\n") : text), m_stream(fmemopen(&m_text[0], m_text.size(), "r"))
{
}

sMemoryStream::~sMemoryStream()
{
    if (m_stream != nullptr)
        fclose(m_stream);
}

FILE *sMemoryStream::get(void)
{
    if (m_stream != nullptr)
        rewind(m_stream);
    return m_stream;
}

} // namespace sVarno
