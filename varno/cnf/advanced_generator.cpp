/*
 * Writes implications of the form "A = a => consequents" as CNF clauses through one fresh
 * condition variable x, so that the consequent lines carry one short literal instead of the whole
 * condition. The helpers come in pairs, one that counts lines and one that writes them, and the
 * count and generate methods combine the same pairs, so a count predicts the lines and variables
 * of the matching generate call. Without a variable store both sides do nothing and return 0. The
 * all-different constraint is built on these implications together with the alignment and
 * lexicographic clauses inherited from the base class.
 */
#include "varno/cnf/advanced_generator.h"

#include <algorithm>

#include "varno/cnf/clause_writer.h"
#include "varno/core/types.h"

namespace sVarno
{

const std::string sAdvancedClauseGenerator::CONDITION_NAME = "auxiliary";

namespace
{
typedef sSpecifiedStateIdentifier S;
typedef std::vector<sSpecifiedStateIdentifier> States;

// The condition clause NE(A, a) x; a condition no code meets needs none, x stays free.
int count_Condition(const S &A, int a) { return sStateClauseGenerator::is_Code(A, a) ? 1 : 0; }

// One direction is enough: A = a forces x to be true, while x may be false when A holds another
// code, which satisfies the consequent lines. For a two-bit A and a = 2 the clause reads: A0 or
// not A1 or x.
void write_Condition(sClauseWriter &writer, const sClauseBits &x, const S &A, int a)
{
    // Must stay the same test as in count_Condition. When no line is written, x can simply be
    // false, yet the callers still write the consequents and still spend the variable.
    if (sStateClauseGenerator::is_Code(A, a))
    {
        write_NE(writer, sClauseBits(A), a);
        writer.literal(x, 0, true);
        writer.end();
    }
}

// x => X = c; a constant no code of X meets forbids x.
int count_Constant(const S &X, int c)
{
    return sStateClauseGenerator::is_Code(X, c) ? sStateClauseGenerator::get_BitCount(X) : 1;
}

void write_Constant(sClauseWriter &writer, const sClauseBits &x, const S &X, int c)
{
    // X can't hold c, so x itself must be false. Together with the condition clause this rules out
    // A = a. The single line is the 1 that count_Constant returns.
    if (!sStateClauseGenerator::is_Code(X, c))
    {
        writer.literal(x, 0, false);
        writer.end();
        return;
    }
    sClauseBits bits(X);
    // One line per bit of X. For a two-bit X and c = 1 these are: not x or X0, then not x or not
    // X1.
    for (int i = 0; i < bits.m_count; ++i)
    {
        writer.literal(x, 0, false);
        writer.literal(bits, i, sStateClauseGenerator::calc_Bit(i, c) == 1);
        writer.end();
    }
}

// x => X = Y, over the bits of X.
int count_Equal(const S &X) { return 2 * sStateClauseGenerator::get_BitCount(X); }

// Two lines per bit: under x, a set bit in X needs a set bit in Y and the reverse. The loop runs
// over the bits of X and reads Y at the same positions, so Y needs at least as many bits; further
// bits of Y would stay unconstrained.
void write_Equal(sClauseWriter &writer, const sClauseBits &x, const S &X, const S &Y)
{
    sClauseBits bits_X(X), bits_Y(Y);
    for (int i = 0; i < bits_X.m_count; ++i)
    {
        writer.literal(x, 0, false);
        writer.literal(bits_X, i, false);
        writer.literal(bits_Y, i, true);
        writer.end();
        writer.literal(x, 0, false);
        writer.literal(bits_X, i, true);
        writer.literal(bits_Y, i, false);
        writer.end();
    }
}

// V1[k] = V2[k] for the pairs both vectors hold.
size_t count_Pairs(const States &V1, const States &V2) { return std::min(V1.size(), V2.size()); }

// The states of V1 may differ in width, so their lines are summed one by one. Three pairs of
// two-bit states give 3 * 4 = 12. States beyond the shorter vector add nothing, and
// write_EqualPairs stops at the same place.
int count_EqualPairs(const States &V1, const States &V2)
{
    int clauses = 0;
    for (size_t k = 0; k < count_Pairs(V1, V2); ++k)
    {
        clauses += count_Equal(V1[k]);
    }
    return clauses;
}

// The same x guards the lines of all pairs, so a longer vector costs more clauses but no further
// variable.
void write_EqualPairs(sClauseWriter &writer, const sClauseBits &x, const States &V1, const States &V2)
{
    for (size_t k = 0; k < count_Pairs(V1, V2); ++k)
    {
        write_Equal(writer, x, V1[k], V2[k]);
    }
}
}

sAdvancedClauseGenerator::sAdvancedClauseGenerator(sVariableStore_CNF *variable_store)
    : sStateClauseGenerator(variable_store)
{
}

/*----------------------------------------------------------------------------*/
// The condition variable is allocated first, before any line is written; it belongs to no
// family, so it is neither kept for translation nor numbered by m_auxiliary_Count.

namespace
{
// Hands out one new variable. On false, cnf_variable is left unset, so the caller must return
// before using it.
bool take_Condition(sVariableStore_CNF *variable_store, int &cnf_variable)
{
    if (variable_store == nullptr)
    {
        return false;
    }
    // The number has to be read before the allocation, because it is the one the next allocated
    // variable gets; afterwards it would point past x.
    cnf_variable = variable_store->get_Last_CNFVariable();
    variable_store->alloc_CNFVariables(1);
    return true;
}
}

// The second state of the equality isn't needed for the size, as write_Equal goes by the bits of
// B. For a three-bit B and a code a that A can hold this gives 1 + 6 = 7 lines and one variable,
// where the base class needs 3 + 12 = 15 lines and three variables.
int sAdvancedClauseGenerator::count_ConditionalEquality(int &aux_Variable_cnt, const S &A, int a, const S &B,
                                                        const S &) const
{
    if (m_variable_Store == nullptr)
    {
        return 0;
    }
    // Added even when A can't hold a, since the generate method takes its variable before it looks
    // at the codes.
    aux_Variable_cnt += 1;
    return count_Condition(A, a) + count_Equal(B);
}

// Allocates x, writes the condition clause and then the consequents, and adds the lines to the
// produced-clause statistics before returning them. The later generate methods repeat these steps
// and differ in the consequents alone.
int sAdvancedClauseGenerator::generate_ConditionalEquality(FILE *output, const S &A, int a, const S &B, const S &C,
                                                           bool names)
{
    int condition;
    if (!take_Condition(m_variable_Store, condition))
    {
        return 0;
    }
    sClauseBits x(condition, CONDITION_NAME);
    sClauseWriter writer(output, names, m_number_Texts, m_clause_Sink);
    write_Condition(writer, x, A, a);
    write_Equal(writer, x, B, C);
    count_Clauses(writer.get_Lines());
    return writer.get_Lines();
}

// With a three-bit B and codes that can be held this is 1 + 3 = 4 lines. The base class writes
// three lines and no variable, but repeats the literals of A in each of them.
int sAdvancedClauseGenerator::count_ConditionalEquality(int &aux_Variable_cnt, const S &A, int a, const S &B,
                                                        int b) const
{
    if (m_variable_Store == nullptr)
    {
        return 0;
    }
    aux_Variable_cnt += 1;
    return count_Condition(A, a) + count_Constant(B, b);
}

// If neither a nor b can be held, the output is the lone clause that makes x false, which
// restricts nothing else.
int sAdvancedClauseGenerator::generate_ConditionalEquality(FILE *output, const S &A, int a, const S &B, int b,
                                                           bool names)
{
    int condition;
    if (!take_Condition(m_variable_Store, condition))
    {
        return 0;
    }
    sClauseBits x(condition, CONDITION_NAME);
    sClauseWriter writer(output, names, m_number_Texts, m_clause_Sink);
    write_Condition(writer, x, A, a);
    write_Constant(writer, x, B, b);
    count_Clauses(writer.get_Lines());
    return writer.get_Lines();
}

// One x serves both consequents, so the variable count grows by one however many equalities hang
// on the condition.
int sAdvancedClauseGenerator::count_ConditionalEquality(int &aux_Variable_cnt, const S &A, int a, const S &B, int b,
                                                        const S &C, const S &) const
{
    if (m_variable_Store == nullptr)
    {
        return 0;
    }
    aux_Variable_cnt += 1;
    return count_Condition(A, a) + count_Constant(B, b) + count_Equal(C);
}

// If B can't hold b, x is forced false and A = a is excluded; the lines for C = D are still
// written, so the total agrees with the count.
int sAdvancedClauseGenerator::generate_ConditionalEquality(FILE *output, const S &A, int a, const S &B, int b,
                                                           const S &C, const S &D, bool names)
{
    int condition;
    if (!take_Condition(m_variable_Store, condition))
    {
        return 0;
    }
    sClauseBits x(condition, CONDITION_NAME);
    sClauseWriter writer(output, names, m_number_Texts, m_clause_Sink);
    write_Condition(writer, x, A, a);
    write_Constant(writer, x, B, b);
    write_Equal(writer, x, C, D);
    count_Clauses(writer.get_Lines());
    return writer.get_Lines();
}

// For two-bit B and C, a three-bit D and a four-bit E, with constants that can be held, the sum is
// 1 + 2 + 2 + 3 + 8 = 16 lines.
int sAdvancedClauseGenerator::count_ConditionalEquality(int &aux_Variable_cnt, const S &A, int a, const S &B, int b,
                                                        const S &C, int c, const S &D, int d, const S &E,
                                                        const S &) const
{
    if (m_variable_Store == nullptr)
    {
        return 0;
    }
    aux_Variable_cnt += 1;
    return count_Condition(A, a) + count_Constant(B, b) + count_Constant(C, c) + count_Constant(D, d) + count_Equal(E);
}

// The order of the write calls fixes the order of lines in the output; the total doesn't depend on
// it.
int sAdvancedClauseGenerator::generate_ConditionalEquality(FILE *output, const S &A, int a, const S &B, int b,
                                                           const S &C, int c, const S &D, int d, const S &E, const S &F,
                                                           bool names)
{
    int condition;
    if (!take_Condition(m_variable_Store, condition))
    {
        return 0;
    }
    sClauseBits x(condition, CONDITION_NAME);
    sClauseWriter writer(output, names, m_number_Texts, m_clause_Sink);
    write_Condition(writer, x, A, a);
    write_Constant(writer, x, B, b);
    write_Constant(writer, x, C, c);
    write_Constant(writer, x, D, d);
    write_Equal(writer, x, E, F);
    count_Clauses(writer.get_Lines());
    return writer.get_Lines();
}

// The base class returns 0 for this form, so the constraint takes effect through this override.
// Empty vectors leave just the condition clause, which x can satisfy.
int sAdvancedClauseGenerator::count_LargeConditionalEquality(int &aux_Variable_cnt, const S &A, int a, const States &V1,
                                                             const States &V2) const
{
    if (m_variable_Store == nullptr)
    {
        return 0;
    }
    aux_Variable_cnt += 1;
    return count_Condition(A, a) + count_EqualPairs(V1, V2);
}

int sAdvancedClauseGenerator::generate_LargeConditionalEquality(FILE *output, const S &A, int a, const States &V1,
                                                                const States &V2, bool names)
{
    int condition;
    if (!take_Condition(m_variable_Store, condition))
    {
        return 0;
    }
    sClauseBits x(condition, CONDITION_NAME);
    sClauseWriter writer(output, names, m_number_Texts, m_clause_Sink);
    write_Condition(writer, x, A, a);
    write_EqualPairs(writer, x, V1, V2);
    count_Clauses(writer.get_Lines());
    return writer.get_Lines();
}

// Adds two constant consequents to the simpler form. With two-bit B and C and three pairs of
// two-bit states: 1 + 2 + 2 + 12 = 17 lines.
int sAdvancedClauseGenerator::count_LargeConditionalEquality(int &aux_Variable_cnt, const S &A, int a, const S &B,
                                                             int b, const S &C, int c, const States &V1,
                                                             const States &V2) const
{
    if (m_variable_Store == nullptr)
    {
        return 0;
    }
    aux_Variable_cnt += 1;
    return count_Condition(A, a) + count_Constant(B, b) + count_Constant(C, c) + count_EqualPairs(V1, V2);
}

int sAdvancedClauseGenerator::generate_LargeConditionalEquality(FILE *output, const S &A, int a, const S &B, int b,
                                                                const S &C, int c, const States &V1, const States &V2,
                                                                bool names)
{
    int condition;
    if (!take_Condition(m_variable_Store, condition))
    {
        return 0;
    }
    sClauseBits x(condition, CONDITION_NAME);
    sClauseWriter writer(output, names, m_number_Texts, m_clause_Sink);
    write_Condition(writer, x, A, a);
    write_Constant(writer, x, B, b);
    write_Constant(writer, x, C, c);
    write_EqualPairs(writer, x, V1, V2);
    count_Clauses(writer.get_Lines());
    return writer.get_Lines();
}

/*----------------------------------------------------------------------------*/
// All-different through a permutation: element i goes to slot P[i], slot j takes element Q[j]
// and holds the value O[j]; strictly increasing slot values make the elements distinct.

int sAdvancedClauseGenerator::count_AllDifferenceConstraint(int &aux_Variable_cnt, const States &V) const
{
    // The emptiness test guards V[0] below and must match the one in
    // generate_AllDifferenceConstraint.
    if (m_variable_Store == nullptr || V.empty())
    {
        return 0;
    }
    int n = (int)V.size();
    int g = sIndexableStateIdentifier::calc_Log2(n);
    // The first element fixes the value range of the slots, so the other elements are expected to
    // have the same bit width as V[0].
    int states = get_StateCount(V[0]);
    int b = sIndexableStateIdentifier::calc_Log2(states);

    // Codes of a slot number or a slot value that stand for nothing; each costs one alignment line
    // per state that could hold it.
    long long permutation_Alignment = (1LL << g) - n;
    long long slot_Alignment = (1LL << b) - (states > 0 ? states : 0);
    if (slot_Alignment < 0)
    {
        slot_Alignment = 0;
    }
    long long element_Bits = 0;
    for (const S &X : V)
    {
        element_Bits += get_BitCount(X);
    }
    // In order: alignment of P and Q, alignment of O, a condition clause plus g index bits for
    // both implications of each pair (i, j), the equalities V[i] = O[j], and the n - 1 order
    // constraints. For n = 4 elements with 8 states, g = 2 and b = 3, so the sum is 0 + 0 + 96 +
    // 96 + 39 = 231.
    long long clauses = 2LL * n * permutation_Alignment + n * slot_Alignment + 2LL * n * n * (g + 1)
        + 2LL * n * element_Bits + (long long)(n - 1) * (b * (b + 1) + 1);

    // The bits of P and Q, the bits of O, two condition variables per pair (i, j), and b helper
    // variables per order constraint. For n = 4 and b = 3: 16 + 12 + 32 + 9 = 69.
    aux_Variable_cnt += 2 * n * g + n * b + 2 * n * n + (n - 1) * b;
    return (int)clauses;
}

// For values 5, 1, 3 the slots hold O = 1, 3, 5 with P = 2, 0, 1 and Q = 1, 2, 0. Had two elements
// the same value, two slots would have to hold it, which the strict order forbids.
int sAdvancedClauseGenerator::generate_AllDifferenceConstraint(FILE *output, const States &V, bool names)
{
    if (m_variable_Store == nullptr || V.empty())
    {
        return 0;
    }
    int n = (int)V.size();
    int states = get_StateCount(V[0]);
    sIntegerScope slots(0, n - 1);

    // Local to this call: not kept for translation.
    sIndexableStateIdentifier P(m_variable_Store, "bijection_A-" + sInt_32_to_String(m_auxiliary_Count++), n, slots);
    sIndexableStateIdentifier Q(m_variable_Store, "bijection_B-" + sInt_32_to_String(m_auxiliary_Count++), n, slots);
    sIndexableStateIdentifier O(m_variable_Store, "ordered-" + sInt_32_to_String(m_auxiliary_Count++), states, slots);

    // These entries point at the local P, Q and O, so they must not outlive this call.
    std::vector<S> p, q, o;
    for (int i = 0; i < n; ++i)
    {
        p.push_back(S(&P, sIntegerIndex(i)));
        q.push_back(S(&Q, sIntegerIndex(i)));
        o.push_back(S(&O, sIntegerIndex(i)));
    }

    int lines = 0;
    // Keeps P and Q to real indices 0 to n - 1 and O to real states. Without this a spare code of
    // P[i] would match no j below, and element i would escape its slot.
    for (int i = 0; i < n; ++i)
    {
        lines += generate_Alignment(output, p[i], false);
        lines += generate_Alignment(output, q[i], false);
        lines += generate_Alignment(output, o[i], false);
    }
    for (int i = 0; i < n; ++i)
    {
        for (int j = 0; j < n; ++j)
        {
            // Two elements can't share slot j, since Q[j] would have to equal both indices. So the
            // n elements fill the n slots, and each slot holds its element's value.
            lines += generate_ConditionalEquality(output, p[i], j, q[j], i, V[i], o[j], names);
            // The reverse implication, so that fixing either P[i] or Q[j] settles the other.
            lines += generate_ConditionalEquality(output, q[j], i, p[i], j, names);
        }
    }
    // Neighbours are enough, because strict order is transitive. A single element needs no such
    // constraint and the loop doesn't run.
    for (int k = 0; k + 1 < n; ++k)
    {
        lines += generate_LEXLess_Constraint(output, o[k], o[k + 1], names);
    }
    // The alignment and implication lines are already in the statistics through the methods called
    // above, so they must not be added again here.
    return lines;
}

} // namespace sVarno
