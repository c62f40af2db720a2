/*
 * Clauses over base-2 encoded state variables.
 *
 * Every constraint comes as a pair of virtual members:
 *   count_<Kind>(aux, operands...)            clauses the generate twin will write; adds the
 *                                             auxiliary variables it will allocate to aux
 *   generate_<Kind>(out, operands..., names)  writes the clause lines to out, returns their
 *                                             number; names = false writes DIMACS numbers,
 *                                             names = true the variables' names
 *
 *   Alignment (X)                           X holds one of its states
 *   Equality (X, c), Disequality (X, c)     X = c, X != c
 *   Equality (X, Y)                         X = Y
 *   ConditionalEquality (eight forms)       A = a (or A = B) implies one to four consequents
 *   DifferenceConstraint (X, V)             X differs from every element of V
 *   AllDifferenceConstraint (V)             the elements of V are pairwise different
 *   CaseSplitting (V, values)               V[0] = values[0] implies V[k] = values[k], some k >= 1
 *   LargeConditionalEquality (two forms)    nothing here; the advanced generator writes them
 *   LEXLess_Constraint (A, B)               A < B as unsigned binary numbers
 *
 *   translate_AuxiliaryCNFVariable(v)       the auxiliary family member numbered v, or empty
 *   calc_Bit(bit, value)                    bit of an integer
 *
 * Auxiliary families ("eql_aux-7", ...) are allocated from the store while generating and kept
 * for translation, keyed by their first number. A constant that is no code of its state
 * variable (negative, or not below 2^bits) is never held: X = c is then false and X != c true,
 * and the clauses say exactly that.
 */
#ifndef VARNO_CNF_CLAUSE_GENERATOR_H
#define VARNO_CNF_CLAUSE_GENERATOR_H

#include <climits>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "varno/cnf/clause_writer.h"
#include "varno/cnf/identifiers.h"

namespace sVarno
{

class sStateClauseGenerator
{
public:
    typedef sSpecifiedStateIdentifier S;
    typedef std::vector<sSpecifiedStateIdentifier> States;

    static const int AUXILIARY_SENTINEL = INT_MAX;

public:
    sStateClauseGenerator(sVariableStore_CNF *variable_store = nullptr);
    sStateClauseGenerator(const sStateClauseGenerator &generator) = default;
    sStateClauseGenerator &operator=(const sStateClauseGenerator &generator) = default;

    /* 1, 2 */
    virtual int count_Alignment(int &aux_Variable_cnt, const S &X) const;
    virtual int generate_Alignment(FILE *output, const S &X, bool names = false);
    /* 3, 4 */
    virtual int count_Equality(int &aux_Variable_cnt, const S &X, int c) const;
    virtual int generate_Equality(FILE *output, const S &X, int c, bool names = false);
    /* 5, 6 */
    virtual int count_Disequality(int &aux_Variable_cnt, const S &X, int c) const;
    virtual int generate_Disequality(FILE *output, const S &X, int c, bool names = false);
    /* 7, 8 */
    virtual int count_Equality(int &aux_Variable_cnt, const S &X, const S &Y) const;
    virtual int generate_Equality(FILE *output, const S &X, const S &Y, bool names = false);

    /* 9, 10: A = B => C = D */
    virtual int count_ConditionalEquality(int &aux_Variable_cnt, const S &A, const S &B, const S &C, const S &D) const;
    virtual int generate_ConditionalEquality(FILE *output, const S &A, const S &B, const S &C, const S &D,
                                             bool names = false);
    /* 11, 12: A = a => B = C */
    virtual int count_ConditionalEquality(int &aux_Variable_cnt, const S &A, int a, const S &B, const S &C) const;
    virtual int generate_ConditionalEquality(FILE *output, const S &A, int a, const S &B, const S &C,
                                             bool names = false);
    /* 13, 14: A = a => B = b */
    virtual int count_ConditionalEquality(int &aux_Variable_cnt, const S &A, int a, const S &B, int b) const;
    virtual int generate_ConditionalEquality(FILE *output, const S &A, int a, const S &B, int b, bool names = false);
    /* 15, 16: A = B => C = D, E = F */
    virtual int count_ConditionalEquality(int &aux_Variable_cnt, const S &A, const S &B, const S &C, const S &D,
                                          const S &E, const S &F) const;
    virtual int generate_ConditionalEquality(FILE *output, const S &A, const S &B, const S &C, const S &D, const S &E,
                                             const S &F, bool names = false);
    /* 17, 18: A = a => B = b, C = c */
    virtual int count_ConditionalEquality(int &aux_Variable_cnt, const S &A, int a, const S &B, int b, const S &C,
                                          int c) const;
    virtual int generate_ConditionalEquality(FILE *output, const S &A, int a, const S &B, int b, const S &C, int c,
                                             bool names = false);
    /* 19, 20: A = a => B = b, C = D */
    virtual int count_ConditionalEquality(int &aux_Variable_cnt, const S &A, int a, const S &B, int b, const S &C,
                                          const S &D) const;
    virtual int generate_ConditionalEquality(FILE *output, const S &A, int a, const S &B, int b, const S &C, const S &D,
                                             bool names = false);
    /* 21, 22: A = a => B = b, C = c, D = E */
    virtual int count_ConditionalEquality(int &aux_Variable_cnt, const S &A, int a, const S &B, int b, const S &C,
                                          int c, const S &D, const S &E) const;
    virtual int generate_ConditionalEquality(FILE *output, const S &A, int a, const S &B, int b, const S &C, int c,
                                             const S &D, const S &E, bool names = false);
    /* 23, 24: A = a => B = b, C = c, D = d, E = F */
    virtual int count_ConditionalEquality(int &aux_Variable_cnt, const S &A, int a, const S &B, int b, const S &C,
                                          int c, const S &D, int d, const S &E, const S &F) const;
    virtual int generate_ConditionalEquality(FILE *output, const S &A, int a, const S &B, int b, const S &C, int c,
                                             const S &D, int d, const S &E, const S &F, bool names = false);

    /* 25, 26 */
    virtual int count_DifferenceConstraint(int &aux_Variable_cnt, const S &X, const States &V) const;
    virtual int generate_DifferenceConstraint(FILE *output, const S &X, const States &V, bool names = false);
    /* 27, 28 */
    virtual int count_AllDifferenceConstraint(int &aux_Variable_cnt, const States &V) const;
    virtual int generate_AllDifferenceConstraint(FILE *output, const States &V, bool names = false);
    /* 29, 30: V empty, or fewer values than elements, writes nothing */
    virtual int count_CaseSplitting(int &aux_Variable_cnt, const States &V, const std::vector<int> &values) const;
    virtual int generate_CaseSplitting(FILE *output, const States &V, const std::vector<int> &values,
                                       bool names = false);
    /* 31, 32: A = a => V1[k] = V2[k] for every k */
    virtual int count_LargeConditionalEquality(int &aux_Variable_cnt, const S &A, int a, const States &V1,
                                               const States &V2) const;
    virtual int generate_LargeConditionalEquality(FILE *output, const S &A, int a, const States &V1, const States &V2,
                                                  bool names = false);
    /* 33, 34: A = a => B = b, C = c, V1[k] = V2[k] for every k */
    virtual int count_LargeConditionalEquality(int &aux_Variable_cnt, const S &A, int a, const S &B, int b, const S &C,
                                               int c, const States &V1, const States &V2) const;
    virtual int generate_LargeConditionalEquality(FILE *output, const S &A, int a, const S &B, int b, const S &C, int c,
                                                  const States &V1, const States &V2, bool names = false);
    /* 35, 36 */
    virtual int count_LEXLess_Constraint(int &aux_Variable_cnt, const S &A, const S &B) const;
    virtual int generate_LEXLess_Constraint(FILE *output, const S &A, const S &B, bool names = false);

    virtual ~sStateClauseGenerator() {}

    sSpecifiedIdentifier translate_AuxiliaryCNFVariable(int cnf_variable) const;
    // Bit of value after halving it bit times toward zero, modulo 2 (so -1 for odd negatives).
    static int calc_Bit(int bit, int value);

    // Helpers shared with the advanced generator.
    static int get_BitCount(const S &X);
    static int get_StateCount(const S &X);
    // Whether c is one of the 2^bits codes of X.
    static bool is_Code(const S &X, int c);
    // Lines of the alignment of X.
    static int calc_AlignmentClauses(const S &X);

    // Clauses go to sink (nullptr: to the file again) until the next call.
    void set_ClauseSink(sClauseSink *sink) { m_clause_Sink = sink; }

protected:
    // A fresh auxiliary family prefix + running number over 0 .. size - 1, kept for translation.
    const sIndexableIdentifier &create_AuxiliaryIdentifier(const std::string &prefix, int size);
    static void count_Clauses(int clause_count);

    // The writers of every call format variable numbers through it.
    sNumberTexts m_number_Texts;
    // Where the writers put clauses instead of their file while a pass feeds a solver.
    sClauseSink *m_clause_Sink = nullptr;

public:
    sVariableStore_CNF *m_variable_Store;
    int m_auxiliary_Count;
    std::map<int, sIndexableIdentifier> m_auxiliary_Identifiers;
};

// Inline: the generators ask these once per operand or per literal.
inline int sStateClauseGenerator::get_BitCount(const S &X)
{
    return X.m_indexable_Identifier != nullptr ? X.m_indexable_Identifier->m_bit_Count : 0;
}

inline int sStateClauseGenerator::get_StateCount(const S &X)
{
    return X.m_indexable_Identifier != nullptr ? X.m_indexable_Identifier->m_state_Count : 0;
}

inline bool sStateClauseGenerator::is_Code(const S &X, int c)
{
    return c >= 0 && (long long)c < (1LL << get_BitCount(X));
}

inline int sStateClauseGenerator::calc_Bit(int bit, int value)
{
    if (value >= 0 && bit >= 0)
    {
        return bit < 31 ? (value >> bit) & 1 : 0;
    }
    for (int i = 0; i < bit && value != 0; ++i)
    {
        value /= 2;
    }
    return value % 2;
}

} // namespace sVarno

#endif
