#include "varno/core/output.h"

#include <atomic>
#include <cstdarg>

namespace sVarno
{

namespace
{

std::atomic<FILE *> s_default_Output{nullptr};

// Per thread: whether the thread chose a sink, and which.
thread_local bool t_output_Set = false;
thread_local FILE *t_Output = nullptr;

ssize_t write_Nowhere(void *, const char *, size_t size) { return static_cast<ssize_t>(size); }

ssize_t write_Callback(void *cookie, const char *data, size_t size)
{
    (*static_cast<sOutputScope::Callback *>(cookie))(data, size);
    return static_cast<ssize_t>(size);
}

} // namespace

FILE *sGet_Output(void)
{
    if (t_output_Set)
        return t_Output;
    FILE *stream = s_default_Output.load(std::memory_order_relaxed);
    return stream != nullptr ? stream : stdout;
}

int sPrintf(const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    int written = vfprintf(sGet_Output(), format, arguments);
    va_end(arguments);
    return written;
}

void sSet_DefaultOutput(FILE *stream) { s_default_Output.store(stream, std::memory_order_relaxed); }

sOutputScope::sOutputScope(FILE *stream) : m_previous(t_Output), m_previous_Set(t_output_Set), m_owned(nullptr)
{
    if (stream == nullptr)
    {
        cookie_io_functions_t functions = {nullptr, write_Nowhere, nullptr, nullptr};
        m_owned = fopencookie(nullptr, "w", functions);
        stream = m_owned;
    }
    // fopencookie fails only without memory; a thread left on its old sink is the safe fallback.
    if (stream != nullptr)
    {
        t_Output = stream;
        t_output_Set = true;
    }
}

sOutputScope::sOutputScope(Callback callback)
    : m_previous(t_Output), m_previous_Set(t_output_Set), m_owned(nullptr), m_callback(std::move(callback))
{
    cookie_io_functions_t functions = {nullptr, write_Callback, nullptr, nullptr};
    m_owned = fopencookie(&m_callback, "w", functions);
    if (m_owned != nullptr)
    {
        // Line buffered, so that a callback sees each line when it is complete.
        setvbuf(m_owned, nullptr, _IOLBF, BUFSIZ);
        t_Output = m_owned;
        t_output_Set = true;
    }
}

sOutputScope::~sOutputScope()
{
    t_Output = m_previous;
    t_output_Set = m_previous_Set;
    if (m_owned != nullptr)
        fclose(m_owned);
}

} // namespace sVarno
