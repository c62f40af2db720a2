/*
 * A stream that counts what passes through it, stops passing it on above a byte limit, and
 * picks the "p cnf V C" line out of a DIMACS text on the way.
 *
 *   CountingStream(target, limit)   target may be null (count only); limit 0 = none
 *   stream()                        the FILE* to write to (closed by the destructor)
 *   finish()                        flushes; false when the limit was passed or target failed
 *   bytes() / is_OverLimit()        what was written, and whether the limit stopped it
 *   variables() / clauses()         from the "p cnf" line, -1 until one has passed
 */
#ifndef VARNO_TOOL_COUNTING_STREAM_H
#define VARNO_TOOL_COUNTING_STREAM_H

#include <cstdio>
#include <string>

namespace varno_tool
{

class CountingStream
{
public:
    CountingStream(FILE *target, long long limit);
    ~CountingStream();

    CountingStream(const CountingStream &) = delete;
    CountingStream &operator=(const CountingStream &) = delete;

    FILE *stream(void) const { return m_stream; }
    bool finish(void);

    long long bytes(void) const { return m_bytes; }
    bool is_OverLimit(void) const { return m_over_limit; }
    long long variables(void) const { return m_variables; }
    long long clauses(void) const { return m_clauses; }

private:
    static ssize_t write_Cookie(void *cookie, const char *data, size_t size);
    void scan(const char *data, size_t size);

    FILE *m_target;
    long long m_limit;
    long long m_bytes = 0;
    bool m_over_limit = false;
    bool m_target_failed = false;
    FILE *m_stream;

    // The line being read while it may still be the "p cnf" line.
    bool m_at_line_start = true;
    bool m_in_problem_line = false;
    std::string m_line;
    long long m_variables = -1;
    long long m_clauses = -1;
};

} // namespace varno_tool

#endif
