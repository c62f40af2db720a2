/*
 * Puts a FILE stream in front of an optional target, so that ordinary stdio output is measured,
 * capped and searched for its DIMACS header on the way. Buffered text reaches write_Cookie in
 * pieces, which checks the limit, scans, forwards and then counts. Call finish before reading the
 * figures, since text still in the buffer is not yet counted.
 */
#include "tools/varno-tool/counting_stream.h"

#include "tools/varno-tool/tool_io.h"

namespace varno_tool
{

CountingStream::CountingStream(FILE *target, long long limit) : m_target(target), m_limit(limit)
{
    cookie_io_functions_t functions = {nullptr, &CountingStream::write_Cookie, nullptr, nullptr};
    m_stream = fopencookie(this, "w", functions);
    if (m_stream == nullptr)
        throw ToolError("cannot set up an output stream: " + errno_Text());
    // Large writes go straight through in big pieces.
    setvbuf(m_stream, nullptr, _IOFBF, 1 << 16);
}

CountingStream::~CountingStream()
{
    // Closing pushes leftover text through write_Cookie, so the target must still be open; it is
    // not closed here.
    if (m_stream != nullptr)
        fclose(m_stream);
}

bool CountingStream::finish(void)
{
    // The flush may itself set either flag, so they are read after it.
    bool flushed = fflush(m_stream) == 0 && ferror(m_stream) == 0;
    return flushed && !m_over_limit && !m_target_failed;
}

ssize_t CountingStream::write_Cookie(void *cookie, const char *data, size_t size)
{
    CountingStream &self = *static_cast<CountingStream *>(cookie);
    if (self.m_over_limit || self.m_target_failed)
        return -1;
    // A piece is refused whole: with limit 100 and 80 bytes passed, 20 more fit but 21 do not.
    if (self.m_limit > 0 && self.m_bytes + (long long)size > self.m_limit)
    {
        self.m_over_limit = true;
        return -1;
    }
    if (self.m_clauses < 0)
        self.scan(data, size);
    if (self.m_target != nullptr && fwrite(data, 1, size, self.m_target) != size)
    {
        self.m_target_failed = true;
        return -1;
    }
    self.m_bytes += (long long)size;
    return ssize_t(size);
}

void CountingStream::scan(const char *data, size_t size)
{
    for (size_t k = 0; k < size && m_clauses < 0; ++k)
    {
        char c = data[k];
        if (m_at_line_start)
        {
            m_in_problem_line = c == 'p';
            m_line.clear();
        }
        m_at_line_start = c == '\n';
        if (!m_in_problem_line)
            continue;
        if (c == '\n' || m_line.size() > 64)
        {
            long long variables, clauses;
            if (sscanf(m_line.c_str(), "p cnf %lld %lld", &variables, &clauses) == 2)
            {
                m_variables = variables;
                m_clauses = clauses;
            }
            m_in_problem_line = false;
            continue;
        }
        // The partial line survives between calls, so "p cnf 1" followed by "2 34" and a newline
        // still gives 12 and 34.
        m_line += c;
    }
}

} // namespace varno_tool
