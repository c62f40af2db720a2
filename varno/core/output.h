/*
 * The output sink: every progress line, dump and statistics text of the library goes to the
 * stream that sGet_Output() returns, never to standard output directly.
 *
 *   sGet_Output()                 the calling thread's sink; standard output unless changed
 *   sPrintf(format, ...)          printf into that sink
 *   sSet_DefaultOutput(stream)    the sink of every thread that has set none of its own;
 *                                 nullptr restores standard output
 *   sOutputScope                  sets the calling thread's sink for its lifetime, then puts
 *                                 back what was there:
 *     sOutputScope(stream)        a FILE* the caller owns (it must outlive the scope)
 *     sOutputScope(nullptr)       nowhere: every text is dropped
 *     sOutputScope(callback)      each piece of text handed to callback(data, size)
 *
 * Per thread, so that a caller planning on several threads can give each its own log, or
 * silence one, without touching file descriptor 1; the library's own workers take over the sink
 * of the thread that started them. The default is looked up at every call, so a caller that
 * reopens stdout (freopen) is followed.
 */
#ifndef VARNO_CORE_OUTPUT_H
#define VARNO_CORE_OUTPUT_H

#include <cstddef>
#include <cstdio>
#include <functional>

namespace sVarno
{

FILE *sGet_Output(void);
int sPrintf(const char *format, ...) __attribute__((format(printf, 1, 2)));
void sSet_DefaultOutput(FILE *stream);

class sOutputScope
{
public:
    typedef std::function<void(const char *data, size_t size)> Callback;

    explicit sOutputScope(FILE *stream);
    explicit sOutputScope(Callback callback);
    ~sOutputScope();

    sOutputScope(const sOutputScope &) = delete;
    sOutputScope &operator=(const sOutputScope &) = delete;

private:
    FILE *m_previous;
    bool m_previous_Set;
    FILE *m_owned; // the stream made for "nowhere" or a callback, closed at the end
    Callback m_callback;
};

} // namespace sVarno

#endif
