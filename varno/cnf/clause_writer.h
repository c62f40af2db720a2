/*
 * Writing clause lines for the clause generators.
 *
 *   sClauseBits     a run of consecutive variables: the bits of a state variable, the members
 *                   of an auxiliary family, or one lone variable with a fixed name
 *   sNumberTexts    the decimal text of recently written variable numbers
 *   sClauseSink     where clauses go instead of a file: add_Literal(l) per literal, 0 ends one
 *   sClauseWriter   literal(bits, i, positive) writes "[-]v " (or the name), end() closes the
 *                   line with "0\n" and counts it; lines are buffered and written in blocks.
 *                   With a sink, the same literals and closing 0 go to the sink instead (names
 *                   and blanks are a file's matter and are left out)
 *   write_NE, write_Unit, write_EQL, write_NEQ
 *                   the literal groups both generators share
 *
 * Numbers are formatted by hand, once while they stay in the table; no string is built per
 * literal unless names are asked for. A writer must not be alive while another one writes to
 * the same stream.
 */
#ifndef VARNO_CNF_CLAUSE_WRITER_H
#define VARNO_CNF_CLAUSE_WRITER_H

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "varno/cnf/identifiers.h"

namespace sVarno
{

// A consumer of clauses in the writers' order, literal by literal: a SAT solver in this process.
class sClauseSink
{
public:
    virtual ~sClauseSink() {}
    // A signed variable number, or 0 to close the clause.
    virtual void add_Literal(int literal) = 0;
};

struct sClauseBits
{
    // The bits of X: X.calc_CNF(0) + i, as the bit scope is the last, least significant one.
    explicit sClauseBits(const sSpecifiedStateIdentifier &X);
    // The members of an auxiliary family over one scope from 0.
    explicit sClauseBits(const sIndexableIdentifier &family);
    // One variable that is always named by word.
    sClauseBits(int cnf_variable, const std::string &word);

    std::string calc_Name(int i) const;

    int m_first;
    int m_count;
    const sSpecifiedStateIdentifier *m_state;
    const sIndexableIdentifier *m_family;
    const std::string *m_word;
};

// The text of a recently written number and its blank, found by the number modulo the table
// size: generators name the same few variables line after line and call after call, so they
// keep one table for all their writers.
class sNumberTexts
{
public:
    struct Text
    {
        long long m_number;
        size_t m_length;
        // Copied whole, room included, which is cheaper than copying its exact length.
        char m_text[16];
    };

    sNumberTexts();

    const Text &find(long long number);

private:
    static void format(Text &text, long long number);

    static const int SIZE = 64;
    Text m_texts[SIZE];
};

inline const sNumberTexts::Text &sNumberTexts::find(long long number)
{
    Text &text = m_texts[number & (SIZE - 1)];
    if (text.m_number != number)
    {
        format(text, number);
    }
    return text;
}

class sClauseWriter
{
public:
    sClauseWriter(FILE *output, bool names);
    // Numbers through a table that outlives the writer.
    sClauseWriter(FILE *output, bool names, sNumberTexts &numbers);
    // Into sink when it is not nullptr, else into output.
    sClauseWriter(FILE *output, bool names, sNumberTexts &numbers, sClauseSink *sink);
    ~sClauseWriter();

    sClauseWriter(const sClauseWriter &) = delete;
    sClauseWriter &operator=(const sClauseWriter &) = delete;

    void literal(const sClauseBits &bits, int i, bool positive);
    // One more blank before the closing 0.
    void blank(void);
    void end(void);

    int get_Lines(void) const { return m_lines; }

private:
    void write_Name(const sClauseBits &bits, int i, bool positive);
    void append(const char *text, size_t length);
    void flush(void);

    static const size_t BUFFER_SIZE = 8192;
    // Room for the longest literal number, its signs and the closing "0\n".
    static const size_t NUMBER_ROOM = 32;
    std::unique_ptr<sNumberTexts> m_own_Numbers;
    sNumberTexts *m_numbers;
    sClauseSink *m_sink;
    FILE *m_output;
    bool m_names;
    int m_lines;
    size_t m_length;
    char m_buffer[BUFFER_SIZE];
};

// Literals are the inner loop of every generator, so they are written inline.
inline void sClauseWriter::literal(const sClauseBits &bits, int i, bool positive)
{
    if (m_sink != nullptr)
    {
        m_sink->add_Literal(positive ? bits.m_first + i : -(bits.m_first + i));
        return;
    }
    if (m_names)
    {
        write_Name(bits, i, positive);
        return;
    }
    if (m_length + NUMBER_ROOM > BUFFER_SIZE)
    {
        flush();
    }
    char *out = m_buffer + m_length;
    if (!positive)
    {
        *out++ = '-';
    }
    const sNumberTexts::Text &number = m_numbers->find((long long)bits.m_first + i);
    memcpy(out, number.m_text, sizeof number.m_text);
    m_length = out + number.m_length - m_buffer;
}

inline void sClauseWriter::blank(void)
{
    if (m_sink != nullptr)
    {
        return;
    }
    if (m_length + 1 > BUFFER_SIZE)
    {
        flush();
    }
    m_buffer[m_length++] = ' ';
}

inline void sClauseWriter::end(void)
{
    if (m_sink != nullptr)
    {
        m_sink->add_Literal(0);
        ++m_lines;
        return;
    }
    if (m_length + 2 > BUFFER_SIZE)
    {
        flush();
    }
    m_buffer[m_length++] = '0';
    m_buffer[m_length++] = '\n';
    ++m_lines;
}

// The literals that are all false exactly when X holds the code c.
void write_NE(sClauseWriter &writer, const sClauseBits &X, int c);
// The literal saying bit i of X equals bit i of c, closing the clause.
void write_Unit(sClauseWriter &writer, const sClauseBits &X, int i, int c);
// e[i] is true exactly when X[i] and Y[i] are equal / differ, over the bits of X.
void write_EQL(sClauseWriter &writer, const sClauseBits &e, const sClauseBits &X, const sClauseBits &Y);
void write_NEQ(sClauseWriter &writer, const sClauseBits &n, const sClauseBits &X, const sClauseBits &Y);

} // namespace sVarno

#endif
