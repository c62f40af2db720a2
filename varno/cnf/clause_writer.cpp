/*
 * Turns clauses over bit-encoded variables into text and sends it to a file through one buffer. A
 * sClauseBits gives a state variable, an auxiliary family or a single named variable the same
 * shape, a first number and a bit count, so the clause helpers at the end treat them alike. Those
 * helpers hand literals to a sClauseWriter and close clauses with end(). Text collects in the
 * writer's buffer and reaches the file when the buffer fills, on flush() or on destruction.
 */
#include "varno/cnf/clause_writer.h"

#include <climits>
#include <cstring>

#include "varno/cnf/clause_generator.h"

namespace sVarno
{

/*----------------------------------------------------------------------------*/
// sClauseBits

sClauseBits::sClauseBits(const sSpecifiedStateIdentifier &X)
    : m_first(X.calc_CNF(0)), m_count(sStateClauseGenerator::get_BitCount(X)), m_state(&X), m_family(nullptr),
      m_word(nullptr)
{
}

// Keeps the address of family, not a copy, so family must outlive this object; calc_Name reads it
// later.
sClauseBits::sClauseBits(const sIndexableIdentifier &family)
    : m_first(family.m_first_CNFVariable), m_count(family.m_CNF_Count), m_state(nullptr), m_family(&family),
      m_word(nullptr)
{
}

sClauseBits::sClauseBits(int cnf_variable, const std::string &word)
    : m_first(cnf_variable), m_count(1), m_state(nullptr), m_family(nullptr), m_word(&word)
{
}

// Each constructor sets exactly one of the three pointers, so the last return can dereference
// m_word without a test.
std::string sClauseBits::calc_Name(int i) const
{
    if (m_state != nullptr)
    {
        return m_state->calc_String(i);
    }
    if (m_family != nullptr)
    {
        return m_family->calc_String(sIntegerIndex(i));
    }
    // A single word stands for one variable, so i plays no part.
    return *m_word;
}

/*----------------------------------------------------------------------------*/
// sNumberTexts

namespace
{
// "00" to "99", two characters each.
const char DIGIT_PAIRS[201] = "00010203040506070809"
                              "10111213141516171819"
                              "20212223242526272829"
                              "30313233343536373839"
                              "40414243444546474849"
                              "50515253545556575859"
                              "60616263646566676869"
                              "70717273747576777879"
                              "80818283848586878889"
                              "90919293949596979899";
}

sNumberTexts::sNumberTexts()
{
    // No variable number is negative enough to be taken for an empty entry.
    for (Text &text : m_texts)
    {
        text.m_number = LLONG_MIN;
    }
}

void sNumberTexts::format(Text &text, long long number)
{
    // Backwards from the blank, two digits at a time. A number is the sum of two ints, so its
    // sign, digits and blank fit the text.
    char digits[2 * sizeof text.m_text] = {};
    // Digits grow down from the middle; the zeroed upper half is there for the fixed-size copy at
    // the end.
    char *end = digits + sizeof text.m_text;
    char *start = end;
    *--start = ' ';
    // Negating after the cast to unsigned stays defined even for the lowest long long.
    unsigned long long value = number < 0 ? 0 - (unsigned long long)number : (unsigned long long)number;
    // For -1234 the loop writes "34" and leaves 12, the branch below adds "12", then the sign goes
    // in front: "-1234 " with length 6. Zero skips the loop and still gets its one digit.
    while (value >= 100)
    {
        unsigned pair = (unsigned)(value % 100) * 2;
        value /= 100;
        start -= 2;
        start[0] = DIGIT_PAIRS[pair];
        start[1] = DIGIT_PAIRS[pair + 1];
    }
    if (value >= 10)
    {
        start -= 2;
        start[0] = DIGIT_PAIRS[value * 2];
        start[1] = DIGIT_PAIRS[value * 2 + 1];
    }
    else
    {
        *--start = (char)('0' + value);
    }
    if (number < 0)
    {
        *--start = '-';
    }
    text.m_number = number;
    text.m_length = end - start;
    // Copies the full array size whatever the length; start is never past the middle, so the read
    // stays inside digits.
    memcpy(text.m_text, start, sizeof text.m_text);
}

/*----------------------------------------------------------------------------*/
// sClauseWriter

sClauseWriter::sClauseWriter(FILE *output, bool names)
    : m_own_Numbers(new sNumberTexts), m_numbers(m_own_Numbers.get()), m_sink(nullptr), m_output(output),
      m_names(names), m_lines(0), m_length(0)
{
}

// Borrows numbers, which must outlive the writer.
sClauseWriter::sClauseWriter(FILE *output, bool names, sNumberTexts &numbers)
    : m_numbers(&numbers), m_sink(nullptr), m_output(output), m_names(names), m_lines(0), m_length(0)
{
}

sClauseWriter::sClauseWriter(FILE *output, bool names, sNumberTexts &numbers, sClauseSink *sink)
    : m_numbers(&numbers), m_sink(sink), m_output(output), m_names(names), m_lines(0), m_length(0)
{
}

// Writes out what is still buffered, so output must still be open when the writer is destroyed.
sClauseWriter::~sClauseWriter() { flush(); }

void sClauseWriter::flush(void)
{
    if (m_length > 0)
    {
        fwrite(m_buffer, 1, m_length, m_output);
        m_length = 0;
    }
}

void sClauseWriter::append(const char *text, size_t length)
{
    if (m_length + length > BUFFER_SIZE)
    {
        // Buffered text goes out first, so an oversized text written directly below keeps its
        // place in the order.
        flush();
        if (length > BUFFER_SIZE)
        {
            fwrite(text, 1, length, m_output);
            return;
        }
    }
    memcpy(m_buffer + m_length, text, length);
    m_length += length;
}

void sClauseWriter::write_Name(const sClauseBits &bits, int i, bool positive)
{
    if (!positive)
    {
        append("-", 1);
    }
    std::string name = bits.calc_Name(i);
    append(name.data(), name.size());
    append(" ", 1);
}

/*----------------------------------------------------------------------------*/
// Shared literal groups

void write_NE(sClauseWriter &writer, const sClauseBits &X, int c)
{
    // Adds literals without ending the clause, so callers can append a consequent. The group is
    // false only when X holds c: for c = 5 on three bits it is -x0 x1 -x2. Bits of c above m_count
    // are ignored, so c = 8 would act like 0; check that c is a code first.
    for (int i = 0; i < X.m_count; ++i)
    {
        writer.literal(X, i, sStateClauseGenerator::calc_Bit(i, c) != 1);
    }
}

// A one-literal clause that fixes bit i of X to bit i of c; writing it for every i forces X = c.
void write_Unit(sClauseWriter &writer, const sClauseBits &X, int i, int c)
{
    writer.literal(X, i, sStateClauseGenerator::calc_Bit(i, c) == 1);
    writer.end();
}

void write_EQL(sClauseWriter &writer, const sClauseBits &e, const sClauseBits &X, const sClauseBits &Y)
{
    // Four clauses per bit make e[i] true exactly when X[i] and Y[i] agree. The first two force
    // e[i] when both bits are 0 or both are 1, the last two forbid it when they differ. Y and e
    // need at least as many bits as X.
    for (int i = 0; i < X.m_count; ++i)
    {
        writer.literal(X, i, true);
        writer.literal(Y, i, true);
        writer.literal(e, i, true);
        writer.end();
        writer.literal(X, i, false);
        writer.literal(Y, i, false);
        writer.literal(e, i, true);
        writer.end();
        writer.literal(X, i, false);
        writer.literal(Y, i, true);
        writer.literal(e, i, false);
        writer.end();
        writer.literal(X, i, true);
        writer.literal(Y, i, false);
        writer.literal(e, i, false);
        writer.end();
    }
}

void write_NEQ(sClauseWriter &writer, const sClauseBits &n, const sClauseBits &X, const sClauseBits &Y)
{
    // The mirror image of write_EQL: n[i] is true exactly when the bits differ. With X = 5 and Y =
    // 6 on three bits, n[0] and n[1] are true and n[2] is false.
    for (int i = 0; i < X.m_count; ++i)
    {
        writer.literal(X, i, true);
        writer.literal(Y, i, true);
        writer.literal(n, i, false);
        writer.end();
        writer.literal(X, i, false);
        writer.literal(Y, i, false);
        writer.literal(n, i, false);
        writer.end();
        writer.literal(X, i, false);
        writer.literal(Y, i, true);
        writer.literal(n, i, true);
        writer.end();
        writer.literal(X, i, true);
        writer.literal(Y, i, false);
        writer.literal(n, i, true);
        writer.end();
    }
}

} // namespace sVarno
