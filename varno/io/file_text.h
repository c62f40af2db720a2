/*
 * What every reader and writer of varno/io shares: a failure with its message, a path
 * quoted for that message, and a file read whole.
 *
 *   io_Fail(error, code, message)   code, after message went to *error (error may be null)
 *   quote_Path(path)                'path' with control characters written as escapes
 *   errno_Text()                    the text of errno
 *   check_PathText(path, error)     sIO_ARGUMENT_ERROR for a path holding a NUL byte: the
 *                                   system would read it cut at the NUL, another file
 *   read_WholeFile(path, kind, text, error)
 *                                   the file in one read, so that a pipe or FIFO works and a
 *                                   check sees the very text that is parsed; kind names the
 *                                   file in messages ("cannot open instance file 'x': …")
 *   split_Lines(text)               the lines without their '\n' (a last line without one kept)
 *   trim_Right(text)                text without trailing blanks, tabs and carriage returns
 *   sMemoryStream(text)             a read-only FILE over text held in memory, for the
 *                                   library's stream readers; get() rewinds it (null when it
 *                                   could not be made)
 */
#ifndef VARNO_IO_FILE_TEXT_H
#define VARNO_IO_FILE_TEXT_H

#include <cstdio>
#include <string>
#include <vector>

namespace sVarno
{

int io_Fail(std::string *error, int code, const std::string &message);
std::string quote_Path(const std::string &path);
std::string errno_Text(void);
int check_PathText(const std::string &path, std::string *error);
int read_WholeFile(const std::string &path, const std::string &kind, std::string &text, std::string *error);
std::vector<std::string> split_Lines(const std::string &text);
std::string trim_Right(const std::string &text);

class sMemoryStream
{
public:
    explicit sMemoryStream(const std::string &text);
    ~sMemoryStream();

    sMemoryStream(const sMemoryStream &) = delete;
    sMemoryStream &operator=(const sMemoryStream &) = delete;

    FILE *get(void);

private:
    std::string m_text;
    FILE *m_stream;
};

} // namespace sVarno

#endif
