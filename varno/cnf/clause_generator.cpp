/*
 * Turns statements about states held in bits (equality, implication, difference, case splitting,
 * order) into CNF clauses. Count and generate methods come in pairs: the count adds the helper
 * variables to its first argument and returns the number of lines, and the generate method writes
 * those lines, so a change to one has to be made in the other. Forms that need helper variables
 * take them from the variable store through create_AuxiliaryIdentifier and yield 0 without a
 * store. The families created there are kept by their first variable number, which lets
 * translate_AuxiliaryCNFVariable find the family of a variable later.
 */
#include "varno/cnf/clause_generator.h"

#include <tuple>

#include "varno/cnf/clause_writer.h"
#include "varno/core/statistics.h"
#include "varno/core/types.h"

namespace sVarno
{

// The map's operator[] takes its key by reference, so the constant needs this definition outside
// the class; without it the constructor could fail to link.
const int sStateClauseGenerator::AUXILIARY_SENTINEL;

/*----------------------------------------------------------------------------*/
// Helpers

int sStateClauseGenerator::calc_AlignmentClauses(const S &X)
{
    // Negative state counts have no codes to spare below 0.
    long long first_Unused = get_StateCount(X) > 0 ? get_StateCount(X) : 0;
    // Shifted in 64 bits, so that a 31-bit state doesn't overflow. Five states in three bits leave
    // 8 - 5 = 3 codes to forbid, one clause for each.
    long long codes = 1LL << get_BitCount(X);
    return codes > first_Unused ? (int)(codes - first_Unused) : 0;
}

// The counter is global, shared by all generators. A method that builds its lines by calling other
// generate methods must not report them a second time.
void sStateClauseGenerator::count_Clauses(int clause_count)
{
    s_GlobalPhaseStatistics.increment_Counter(&sPhaseStatistics::Phase::m_produced_CNF_Clauses, clause_count);
}

// The number has to be read before the identifier is built, because building it takes the
// variables. The returned reference points into the map; it survives later insertions, but not the
// replacement of its own entry, so callers turn it into clause bits at once.
const sIndexableIdentifier &sStateClauseGenerator::create_AuxiliaryIdentifier(const std::string &prefix, int size)
{
    // Built in place under the number the family will start at. Numbers only grow, so the hint
    // is right but for a family that shares its first number with an earlier one without
    // variables, which it replaces.
    int first = m_variable_Store != nullptr ? m_variable_Store->get_Last_CNFVariable() : 0;
    std::map<int, sIndexableIdentifier>::iterator next = m_auxiliary_Identifiers.lower_bound(first);
    // emplace_hint leaves an existing entry alone, so the old family must be erased first or the
    // new one would be dropped. The iterator that erase returns is still a correct hint.
    if (next != m_auxiliary_Identifiers.end() && next->first == first)
    {
        next = m_auxiliary_Identifiers.erase(next);
    }
    // The running number keeps names apart when the same prefix is used again, as in repeated
    // calls of one method.
    std::string name = prefix + std::to_string(m_auxiliary_Count++);
    // The piecewise form builds the identifier inside the map node, without a temporary that would
    // have to be copied or moved. Its scope is 0 to size - 1, so member i can stand for bit i.
    return m_auxiliary_Identifiers
        .emplace_hint(next, std::piecewise_construct, std::forward_as_tuple(first),
                      std::forward_as_tuple(m_variable_Store, name, sIntegerScope(0, size - 1)))
        ->second;
}

namespace
{
typedef sSpecifiedStateIdentifier S;

// A = a => X = c under the condition literals NE(A, a): one line per bit of X. A condition
// no code meets needs no line; a consequent no code meets forbids the condition instead.
int count_ConstantConsequent(const S &A, int a, const S &X, int c)
{
    // For a condition that can be met and a three-bit X, a reachable c gives three lines and an
    // unreachable one gives a single line. The order of the two tests matters: an impossible
    // condition needs nothing, whatever c is.
    if (!sStateClauseGenerator::is_Code(A, a))
    {
        return 0;
    }
    return sStateClauseGenerator::is_Code(X, c) ? sStateClauseGenerator::get_BitCount(X) : 1;
}

// The condition's bits A are taken once by the caller and shared by all its consequents.
bool holds_Code(const sClauseBits &A, int a) { return a >= 0 && (long long)a < (1LL << A.m_count); }

// The condition is repeated in each line, so no helper variable is needed. For a two-bit A with a
// = 1 and a two-bit X with c = 2 the lines are: not A0 or A1 or not X0, and not A0 or A1 or X1.
void write_ConstantConsequent(sClauseWriter &writer, const sClauseBits &A, int a, const S &X, int c)
{
    if (!holds_Code(A, a))
    {
        return;
    }
    // With no consequent to add, the line says just that A differs from a.
    if (!sStateClauseGenerator::is_Code(X, c))
    {
        write_NE(writer, A, a);
        writer.end();
        return;
    }
    sClauseBits consequent(X);
    for (int i = 0; i < consequent.m_count; ++i)
    {
        // There is no end() after write_Unit, here or in generate_Equality, although the count
        // expects one line per bit: write_Unit closes the clause itself.
        write_NE(writer, A, a);
        write_Unit(writer, consequent, i, c);
    }
}

// A = a => e[i] for every member of the equality family e.
int count_EqualityTrigger(const S &A, int a, int bits) { return sStateClauseGenerator::is_Code(A, a) ? bits : 0; }

// Only switches the members of e on; what they mean comes from write_EQL, which the callers run on
// the same family. With A = a each e[i] must be true, and so bit i of the two compared states must
// agree.
void write_EqualityTrigger(sClauseWriter &writer, const sClauseBits &A, int a, const sClauseBits &e)
{
    if (!holds_Code(A, a))
    {
        return;
    }
    for (int i = 0; i < e.m_count; ++i)
    {
        write_NE(writer, A, a);
        writer.literal(e, i, true);
        writer.end();
    }
}

// Some bit of A differs from B (a member of n is true), or e[i].
void write_DifferenceTrigger(sClauseWriter &writer, const sClauseBits &n, const sClauseBits &e)
{
    for (int i = 0; i < e.m_count; ++i)
    {
        // The literals of n are repeated in each line. When none of them is true the states of the
        // condition are equal, and e[i] is forced. Two condition bits and three consequent bits
        // give three lines of three literals.
        for (int j = 0; j < n.m_count; ++j)
        {
            writer.literal(n, j, true);
        }
        writer.literal(e, i, true);
        writer.end();
    }
}

// Leaves out by position, not by value: a second copy of V[k] elsewhere in V stays in the result.
std::vector<S> all_Except(const std::vector<S> &V, size_t k)
{
    std::vector<S> others;
    others.reserve(V.size());
    for (size_t j = 0; j < V.size(); ++j)
    {
        if (j != k)
        {
            others.push_back(V[j]);
        }
    }
    return others;
}
}

/*----------------------------------------------------------------------------*/

sStateClauseGenerator::sStateClauseGenerator(sVariableStore_CNF *variable_store)
    : m_variable_Store(variable_store), m_auxiliary_Count(0)
{
    // An empty identifier under the sentinel key. A lookup that lands on it finds no variable
    // store and is answered with an empty result.
    m_auxiliary_Identifiers[AUXILIARY_SENTINEL] = sIndexableIdentifier();
}

// Finds the family with the largest first number not above cnf_variable. With families starting at
// 10 and 14, variable 12 makes upper_bound return the family at 14, and one step back gives the
// one at 10.
sSpecifiedIdentifier sStateClauseGenerator::translate_AuxiliaryCNFVariable(int cnf_variable) const
{
    std::map<int, sIndexableIdentifier>::const_iterator entry = m_auxiliary_Identifiers.upper_bound(cnf_variable);
    // Stepping back from begin() is undefined, so a number below all keys is answered here.
    if (entry == m_auxiliary_Identifiers.begin())
    {
        return sSpecifiedIdentifier();
    }
    --entry;
    // An identifier without a store, such as the sentinel's, has no variables to translate.
    if (entry->second.m_variable_Store == nullptr)
    {
        return sSpecifiedIdentifier();
    }
    return entry->second.translate_CNFVariable(cnf_variable);
}

/*----------------------------------------------------------------------------*/
// Alignment, equality, disequality

int sStateClauseGenerator::count_Alignment(int &, const S &X) const { return calc_AlignmentClauses(X); }

// Forbids the codes from the state count up to the last one the bits can form: with five states in
// three bits, the codes 5, 6 and 7. The bounds repeat those of calc_AlignmentClauses and must
// change with them.
int sStateClauseGenerator::generate_Alignment(FILE *output, const S &X, bool names)
{
    sClauseWriter writer(output, names, m_number_Texts, m_clause_Sink);
    sClauseBits bits(X);
    long long first_Unused = get_StateCount(X) > 0 ? get_StateCount(X) : 0;
    long long codes = 1LL << bits.m_count;
    for (long long v = first_Unused; v < codes; ++v)
    {
        write_NE(writer, bits, (int)v);
        writer.blank();
        writer.end();
    }
    count_Clauses(writer.get_Lines());
    return writer.get_Lines();
}

// The 1 stands for the empty clause that generate_Equality writes when X can't hold c, which makes
// the whole formula unsatisfiable.
int sStateClauseGenerator::count_Equality(int &, const S &X, int c) const
{
    return is_Code(X, c) ? get_BitCount(X) : 1;
}

// Fixes X bit by bit with unit clauses. For a three-bit X and c = 5: X0, not X1, X2.
int sStateClauseGenerator::generate_Equality(FILE *output, const S &X, int c, bool names)
{
    sClauseWriter writer(output, names, m_number_Texts, m_clause_Sink);
    if (is_Code(X, c))
    {
        sClauseBits bits(X);
        for (int i = 0; i < bits.m_count; ++i)
        {
            write_Unit(writer, bits, i, c);
        }
    }
    else
    {
        // No code of X is c: the empty clause.
        writer.end();
    }
    count_Clauses(writer.get_Lines());
    return writer.get_Lines();
}

int sStateClauseGenerator::count_Disequality(int &, const S &X, int c) const { return is_Code(X, c) ? 1 : 0; }

// One clause asks for at least one bit that differs from c. A value no code of X meets differs
// anyway, so nothing is written.
int sStateClauseGenerator::generate_Disequality(FILE *output, const S &X, int c, bool names)
{
    sClauseWriter writer(output, names, m_number_Texts, m_clause_Sink);
    if (is_Code(X, c))
    {
        write_NE(writer, sClauseBits(X), c);
        writer.end();
    }
    count_Clauses(writer.get_Lines());
    return writer.get_Lines();
}

int sStateClauseGenerator::count_Equality(int &, const S &X, const S &) const { return 2 * get_BitCount(X); }

// Without a condition there is nothing to guard, so no helper variable is used and each bit takes
// two lines: not x or y, and x or not y. Y is read at the bit positions of X and needs at least as
// many.
int sStateClauseGenerator::generate_Equality(FILE *output, const S &X, const S &Y, bool names)
{
    sClauseWriter writer(output, names, m_number_Texts, m_clause_Sink);
    sClauseBits x(X), y(Y);
    for (int i = 0; i < x.m_count; ++i)
    {
        writer.literal(x, i, false);
        writer.literal(y, i, true);
        writer.end();
        writer.literal(x, i, true);
        writer.literal(y, i, false);
        writer.end();
    }
    count_Clauses(writer.get_Lines());
    return writer.get_Lines();
}

/*----------------------------------------------------------------------------*/
// Conditional equalities

int sStateClauseGenerator::count_ConditionalEquality(int &aux_Variable_cnt, const S &A, const S &, const S &C,
                                                     const S &) const
{
    if (m_variable_Store == nullptr)
    {
        return 0;
    }
    aux_Variable_cnt += get_BitCount(A) + get_BitCount(C);
    // Four lines per condition bit define n. Per consequent bit there are four lines that define e
    // and one trigger line. Two bits in A and three in C give 8 + 15 = 23 lines and five
    // variables.
    return 4 * get_BitCount(A) + 5 * get_BitCount(C);
}

// States A = B => C = D for two variable sides. Family n marks the bits where A and B differ,
// family e the bits where C and D agree, and the trigger lines connect them: either some n is true
// or the whole of e is.
int sStateClauseGenerator::generate_ConditionalEquality(FILE *output, const S &A, const S &B, const S &C, const S &D,
                                                        bool names)
{
    if (m_variable_Store == nullptr)
    {
        return 0;
    }
    sClauseBits n(create_AuxiliaryIdentifier("neq_aux-", get_BitCount(A)));
    sClauseBits e(create_AuxiliaryIdentifier("eql_aux-", get_BitCount(C)));

    sClauseWriter writer(output, names, m_number_Texts, m_clause_Sink);
    write_DifferenceTrigger(writer, n, e);
    write_NEQ(writer, n, sClauseBits(A), sClauseBits(B));
    write_EQL(writer, e, sClauseBits(C), sClauseBits(D));
    count_Clauses(writer.get_Lines());
    return writer.get_Lines();
}

int sStateClauseGenerator::count_ConditionalEquality(int &aux_Variable_cnt, const S &A, int a, const S &B,
                                                     const S &) const
{
    if (m_variable_Store == nullptr)
    {
        return 0;
    }
    aux_Variable_cnt += get_BitCount(B);
    // For a three-bit B this is 3 + 12 = 15. If A can't hold a, the trigger lines drop out but the
    // 12 defining lines and the three variables remain.
    return count_EqualityTrigger(A, a, get_BitCount(B)) + 4 * get_BitCount(B);
}

// The condition is a constant, so its literals go straight into the trigger lines and no family
// for differing bits is needed.
int sStateClauseGenerator::generate_ConditionalEquality(FILE *output, const S &A, int a, const S &B, const S &C,
                                                        bool names)
{
    if (m_variable_Store == nullptr)
    {
        return 0;
    }
    sClauseBits e(create_AuxiliaryIdentifier("eql_aux-", get_BitCount(B)));

    sClauseBits condition(A);
    sClauseWriter writer(output, names, m_number_Texts, m_clause_Sink);
    write_EqualityTrigger(writer, condition, a, e);
    write_EQL(writer, e, sClauseBits(B), sClauseBits(C));
    count_Clauses(writer.get_Lines());
    return writer.get_Lines();
}

// Needs no helper variables, so unlike its neighbours this form also works without a variable
// store.
int sStateClauseGenerator::count_ConditionalEquality(int &, const S &A, int a, const S &B, int b) const
{
    return count_ConstantConsequent(A, a, B, b);
}

int sStateClauseGenerator::generate_ConditionalEquality(FILE *output, const S &A, int a, const S &B, int b, bool names)
{
    sClauseBits condition(A);
    sClauseWriter writer(output, names, m_number_Texts, m_clause_Sink);
    write_ConstantConsequent(writer, condition, a, B, b);
    count_Clauses(writer.get_Lines());
    return writer.get_Lines();
}

int sStateClauseGenerator::count_ConditionalEquality(int &aux_Variable_cnt, const S &A, const S &, const S &C,
                                                     const S &, const S &E, const S &) const
{
    if (m_variable_Store == nullptr)
    {
        return 0;
    }
    aux_Variable_cnt += get_BitCount(A) + get_BitCount(C) + get_BitCount(E);
    // The condition's family n is shared, so its lines are paid for once. With 2, 3 and 1 bits in
    // A, C and E: 8 + 15 + 5 = 28 lines and six variables.
    return 4 * get_BitCount(A) + 5 * get_BitCount(C) + 5 * get_BitCount(E);
}

int sStateClauseGenerator::generate_ConditionalEquality(FILE *output, const S &A, const S &B, const S &C, const S &D,
                                                        const S &E, const S &F, bool names)
{
    if (m_variable_Store == nullptr)
    {
        return 0;
    }
    sClauseBits n(create_AuxiliaryIdentifier("neq_aux-", get_BitCount(A)));
    sClauseBits e1(create_AuxiliaryIdentifier("eql_1_aux-", get_BitCount(C)));
    sClauseBits e2(create_AuxiliaryIdentifier("eql_2_aux-", get_BitCount(E)));

    sClauseWriter writer(output, names, m_number_Texts, m_clause_Sink);
    // Both trigger calls read the same n, so A = B switches on e1 and e2 together.
    write_DifferenceTrigger(writer, n, e1);
    write_DifferenceTrigger(writer, n, e2);
    write_NEQ(writer, n, sClauseBits(A), sClauseBits(B));
    write_EQL(writer, e1, sClauseBits(C), sClauseBits(D));
    write_EQL(writer, e2, sClauseBits(E), sClauseBits(F));
    count_Clauses(writer.get_Lines());
    return writer.get_Lines();
}

int sStateClauseGenerator::count_ConditionalEquality(int &, const S &A, int a, const S &B, int b, const S &C,
                                                     int c) const
{
    return count_ConstantConsequent(A, a, B, b) + count_ConstantConsequent(A, a, C, c);
}

// Each constant consequent stands on its own. If B can't hold b, the clause against A = a comes
// from that call, and the lines for C follow regardless.
int sStateClauseGenerator::generate_ConditionalEquality(FILE *output, const S &A, int a, const S &B, int b, const S &C,
                                                        int c, bool names)
{
    sClauseBits condition(A);
    sClauseWriter writer(output, names, m_number_Texts, m_clause_Sink);
    write_ConstantConsequent(writer, condition, a, B, b);
    write_ConstantConsequent(writer, condition, a, C, c);
    count_Clauses(writer.get_Lines());
    return writer.get_Lines();
}

int sStateClauseGenerator::count_ConditionalEquality(int &aux_Variable_cnt, const S &A, int a, const S &B, int b,
                                                     const S &C, const S &) const
{
    if (m_variable_Store == nullptr)
    {
        return 0;
    }
    aux_Variable_cnt += get_BitCount(C);
    // The constant part adds lines but no variables. With two bits in B and three in C, and values
    // that can be held: 2 + 3 + 12 = 17 lines.
    return count_ConstantConsequent(A, a, B, b) + count_EqualityTrigger(A, a, get_BitCount(C)) + 4 * get_BitCount(C);
}

// Constant consequents are written straight under the condition, and only the equality of two
// states goes through a helper family. The two longer forms below add further constants in the
// same way.
int sStateClauseGenerator::generate_ConditionalEquality(FILE *output, const S &A, int a, const S &B, int b, const S &C,
                                                        const S &D, bool names)
{
    if (m_variable_Store == nullptr)
    {
        return 0;
    }
    sClauseBits e(create_AuxiliaryIdentifier("eql_2_aux-", get_BitCount(C)));

    sClauseBits condition(A);
    sClauseWriter writer(output, names, m_number_Texts, m_clause_Sink);
    write_ConstantConsequent(writer, condition, a, B, b);
    write_EqualityTrigger(writer, condition, a, e);
    write_EQL(writer, e, sClauseBits(C), sClauseBits(D));
    count_Clauses(writer.get_Lines());
    return writer.get_Lines();
}

int sStateClauseGenerator::count_ConditionalEquality(int &aux_Variable_cnt, const S &A, int a, const S &B, int b,
                                                     const S &C, int c, const S &D, const S &) const
{
    if (m_variable_Store == nullptr)
    {
        return 0;
    }
    aux_Variable_cnt += get_BitCount(D);
    // A further constant of two bits adds two lines, or one if its value can't be held; the helper
    // variables still depend on D alone.
    return count_ConstantConsequent(A, a, B, b) + count_ConstantConsequent(A, a, C, c)
        + count_EqualityTrigger(A, a, get_BitCount(D)) + 4 * get_BitCount(D);
}

int sStateClauseGenerator::generate_ConditionalEquality(FILE *output, const S &A, int a, const S &B, int b, const S &C,
                                                        int c, const S &D, const S &E, bool names)
{
    if (m_variable_Store == nullptr)
    {
        return 0;
    }
    sClauseBits e(create_AuxiliaryIdentifier("eql_3_aux-", get_BitCount(D)));

    sClauseBits condition(A);
    sClauseWriter writer(output, names, m_number_Texts, m_clause_Sink);
    write_ConstantConsequent(writer, condition, a, B, b);
    write_ConstantConsequent(writer, condition, a, C, c);
    write_EqualityTrigger(writer, condition, a, e);
    write_EQL(writer, e, sClauseBits(D), sClauseBits(E));
    count_Clauses(writer.get_Lines());
    return writer.get_Lines();
}

int sStateClauseGenerator::count_ConditionalEquality(int &aux_Variable_cnt, const S &A, int a, const S &B, int b,
                                                     const S &C, int c, const S &D, int d, const S &E, const S &) const
{
    if (m_variable_Store == nullptr)
    {
        return 0;
    }
    aux_Variable_cnt += get_BitCount(E);
    // With two-bit B, C and D, a three-bit E and values that can be held: 2 + 2 + 2 + 3 + 12 = 21
    // lines and three variables.
    return count_ConstantConsequent(A, a, B, b) + count_ConstantConsequent(A, a, C, c)
        + count_ConstantConsequent(A, a, D, d) + count_EqualityTrigger(A, a, get_BitCount(E)) + 4 * get_BitCount(E);
}

int sStateClauseGenerator::generate_ConditionalEquality(FILE *output, const S &A, int a, const S &B, int b, const S &C,
                                                        int c, const S &D, int d, const S &E, const S &F, bool names)
{
    if (m_variable_Store == nullptr)
    {
        return 0;
    }
    sClauseBits e(create_AuxiliaryIdentifier("eql_4_aux-", get_BitCount(E)));

    sClauseBits condition(A);
    sClauseWriter writer(output, names, m_number_Texts, m_clause_Sink);
    write_ConstantConsequent(writer, condition, a, B, b);
    write_ConstantConsequent(writer, condition, a, C, c);
    write_ConstantConsequent(writer, condition, a, D, d);
    write_EqualityTrigger(writer, condition, a, e);
    write_EQL(writer, e, sClauseBits(E), sClauseBits(F));
    count_Clauses(writer.get_Lines());
    return writer.get_Lines();
}

/*----------------------------------------------------------------------------*/
// Difference and all-different (their lines are not counted as produced clauses)

int sStateClauseGenerator::count_DifferenceConstraint(int &aux_Variable_cnt, const S &X, const States &V) const
{
    if (m_variable_Store == nullptr)
    {
        return 0;
    }
    int elements = (int)V.size();
    aux_Variable_cnt += get_BitCount(X) * elements;
    // Per element one line that asks for a difference and two lines per bit. A three-bit X against
    // four elements gives 7 * 4 = 28 lines and 12 variables.
    return (2 * get_BitCount(X) + 1) * elements;
}

// Makes X differ from each element of V by itself. The elements may equal one another, and an
// empty V writes nothing.
int sStateClauseGenerator::generate_DifferenceConstraint(FILE *output, const S &X, const States &V, bool names)
{
    if (m_variable_Store == nullptr)
    {
        return 0;
    }
    sClauseBits x(X);
    int lines = 0;
    for (size_t k = 0; k < V.size(); ++k)
    {
        // One fresh family per element. Sharing d between elements would demand that they differ
        // from X at the same bit.
        sClauseBits d(create_AuxiliaryIdentifier("diff_aux_" + sInt_32_to_String((int)k) + "-", x.m_count));
        sClauseBits v(V[k]);

        sClauseWriter writer(output, names, m_number_Texts, m_clause_Sink);
        // At least one member of d must be true, that is, at least one bit has to differ.
        for (int i = 0; i < d.m_count; ++i)
        {
            writer.literal(d, i, true);
        }
        writer.end();
        // d[i] implies that the bits differ: if both are 1 or both are 0, one of these lines makes
        // d[i] false. The reverse isn't needed, as a differing bit may leave d[i] false as long as
        // another member is true.
        for (int i = 0; i < x.m_count; ++i)
        {
            writer.literal(x, i, false);
            writer.literal(v, i, false);
            writer.literal(d, i, false);
            writer.end();
            writer.literal(x, i, true);
            writer.literal(v, i, true);
            writer.literal(d, i, false);
            writer.end();
        }
        lines += writer.get_Lines();
    }
    return lines;
}

int sStateClauseGenerator::count_AllDifferenceConstraint(int &aux_Variable_cnt, const States &V) const
{
    if (m_variable_Store == nullptr)
    {
        return 0;
    }
    // For an empty V this is -1, but the loop then doesn't run and the result is 0. Each pair is
    // counted from both sides: three two-bit elements give 3 * 5 * 2 = 30 lines and 12 variables.
    int others = (int)V.size() - 1;
    int clauses = 0;
    for (const S &X : V)
    {
        aux_Variable_cnt += get_BitCount(X) * others;
        clauses += (2 * get_BitCount(X) + 1) * others;
    }
    return clauses;
}

// Needs no store test of its own, since generate_DifferenceConstraint returns 0 without one. If V
// holds the same state twice, that state is required to differ from itself and the clauses can't
// be satisfied.
int sStateClauseGenerator::generate_AllDifferenceConstraint(FILE *output, const States &V, bool names)
{
    int lines = 0;
    for (size_t k = 0; k < V.size(); ++k)
    {
        lines += generate_DifferenceConstraint(output, V[k], all_Except(V, k), names);
    }
    return lines;
}

/*----------------------------------------------------------------------------*/
// Case splitting (its lines are not counted as produced clauses)

int sStateClauseGenerator::count_CaseSplitting(int &aux_Variable_cnt, const States &V,
                                               const std::vector<int> &values) const
{
    // There must be a value for each state; values beyond the length of V are ignored.
    if (m_variable_Store == nullptr || V.empty() || values.size() < V.size())
    {
        return 0;
    }
    // The 2 is the line for V[0] plus the closing line that asks for one case; if V[0] can't hold
    // its value, the closing line remains.
    int clauses = is_Code(V[0], values[0]) ? 2 : 1;
    for (size_t k = 1; k < V.size(); ++k)
    {
        clauses += is_Code(V[k], values[k]) ? get_BitCount(V[k]) : 1;
    }
    aux_Variable_cnt += (int)V.size();
    return clauses;
}

// States that V[0] = values[0] implies V[k] = values[k] for at least one k >= 1. Member s[0]
// stands for the way out, V[0] differing from its value, and s[k] for case k. For values 1, 2, 3
// with two bits in V[1] and three in V[2] this takes 2 + 2 + 3 = 7 lines and three variables.
int sStateClauseGenerator::generate_CaseSplitting(FILE *output, const States &V, const std::vector<int> &values,
                                                  bool names)
{
    if (m_variable_Store == nullptr || V.empty() || values.size() < V.size())
    {
        return 0;
    }
    sClauseBits s(create_AuxiliaryIdentifier("split_aux_", (int)V.size()));

    sClauseWriter writer(output, names, m_number_Texts, m_clause_Sink);
    // If V[0] can't hold its value the condition can't arise: s[0] stays free and can satisfy the
    // closing line alone.
    if (is_Code(V[0], values[0]))
    {
        writer.literal(s, 0, false);
        write_NE(writer, sClauseBits(V[0]), values[0]);
        writer.end();
    }
    for (size_t k = 1; k < V.size(); ++k)
    {
        if (!is_Code(V[k], values[k]))
        {
            // This case can never hold.
            writer.literal(s, (int)k, false);
            writer.end();
            continue;
        }
        sClauseBits v(V[k]);
        // Choosing case k fixes V[k] bit by bit. A case that isn't chosen leaves its state free,
        // and more than one may be chosen.
        for (int i = 0; i < v.m_count; ++i)
        {
            writer.literal(s, (int)k, false);
            writer.literal(v, i, calc_Bit(i, values[k]) == 1);
            writer.end();
        }
    }
    // One member has to be true. With a single state in V that is s[0], and the clauses then say
    // that V[0] differs from its value.
    for (int k = 0; k < s.m_count; ++k)
    {
        writer.literal(s, k, true);
    }
    writer.end();
    return writer.get_Lines();
}

/*----------------------------------------------------------------------------*/
// Large conditional equalities: left to the advanced generator

int sStateClauseGenerator::count_LargeConditionalEquality(int &, const S &, int, const States &, const States &) const
{
    return 0;
}

int sStateClauseGenerator::generate_LargeConditionalEquality(FILE *, const S &, int, const States &, const States &,
                                                             bool)
{
    // The 0 means that nothing was written, not that the constraint is met. A caller that needs
    // this form has to use a generator that overrides it.
    return 0;
}

int sStateClauseGenerator::count_LargeConditionalEquality(int &, const S &, int, const S &, int, const S &, int,
                                                          const States &, const States &) const
{
    return 0;
}

int sStateClauseGenerator::generate_LargeConditionalEquality(FILE *, const S &, int, const S &, int, const S &, int,
                                                             const States &, const States &, bool)
{
    return 0;
}

/*----------------------------------------------------------------------------*/
// Lexicographic order (its lines are not counted as produced clauses)

int sStateClauseGenerator::count_LEXLess_Constraint(int &aux_Variable_cnt, const S &A, const S &) const
{
    if (m_variable_Store == nullptr)
    {
        return 0;
    }
    int bits = get_BitCount(A);
    aux_Variable_cnt += bits;
    // Bit i takes two lines for each bit above it and two for itself, which adds up to bits *
    // (bits + 1); the last 1 is the closing clause. Three bits give 12 + 1 = 13.
    return bits * (bits + 1) + 1;
}

// Requires A < B as binary numbers, with the highest index as the most significant bit. For A = 4
// and B = 5 in three bits, bits 2 and 1 agree and bit 0 goes from 0 to 1, so l[0] can be true. B
// is read at the bit positions of A and needs at least as many.
int sStateClauseGenerator::generate_LEXLess_Constraint(FILE *output, const S &A, const S &B, bool names)
{
    if (m_variable_Store == nullptr)
    {
        return 0;
    }
    sClauseBits l(create_AuxiliaryIdentifier("lex_less-", get_BitCount(A)));
    sClauseBits x(A), y(B);

    // l[i]: A and B agree above bit i, and bit i is 0 in A and 1 in B.
    sClauseWriter writer(output, names, m_number_Texts, m_clause_Sink);
    for (int i = l.m_count - 1; i >= 0; --i)
    {
        // The higher bits have to agree, otherwise a more significant bit would decide the order.
        // The top bit has none above it, so this loop is empty for it.
        for (int j = l.m_count - 1; j > i; --j)
        {
            writer.literal(l, i, false);
            writer.literal(x, j, false);
            writer.literal(y, j, true);
            writer.end();
            writer.literal(l, i, false);
            writer.literal(x, j, true);
            writer.literal(y, j, false);
            writer.end();
        }
        // This line and the next one make bit i the deciding one: 0 in A and 1 in B.
        writer.literal(l, i, false);
        writer.literal(x, i, false);
        writer.end();
        writer.literal(l, i, false);
        writer.literal(y, i, true);
        writer.end();
    }
    // Some bit has to decide, which makes the order strict: for equal states no l[i] can be true.
    // With zero bits the clause is empty and can't be satisfied, as no value is below itself.
    for (int i = l.m_count - 1; i >= 0; --i)
    {
        writer.literal(l, i, true);
    }
    writer.end();
    return writer.get_Lines();
}

} // namespace sVarno
