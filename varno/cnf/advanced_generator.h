/*
 * The clause generator of the advanced mode. Every conditional equality it overrides takes one
 * fresh condition variable x (not kept in any family, named "auxiliary" in named mode):
 *
 *   NE(A, a) x 0            x is true when A holds a
 *   -x <consequent> 0 ...   each consequent bit needs only a short clause
 *
 * Overridden, all others as in sStateClauseGenerator:
 *   ConditionalEquality (A, a, B, C), (A, a, B, b), (A, a, B, b, C, D), (A, a, B, b, C, c, D, d, E, F)
 *   LargeConditionalEquality (A, a, V1, V2), (A, a, B, b, C, c, V1, V2)
 *   AllDifferenceConstraint (V)   a permutation of V onto strictly increasing slot values
 */
#ifndef VARNO_CNF_ADVANCED_GENERATOR_H
#define VARNO_CNF_ADVANCED_GENERATOR_H

#include "varno/cnf/clause_generator.h"

namespace sVarno
{

class sAdvancedClauseGenerator : public sStateClauseGenerator
{
public:
    // The name of every condition variable in named mode.
    static const std::string CONDITION_NAME;

public:
    sAdvancedClauseGenerator(sVariableStore_CNF *variable_store = nullptr);
    sAdvancedClauseGenerator(const sAdvancedClauseGenerator &generator) = default;
    sAdvancedClauseGenerator &operator=(const sAdvancedClauseGenerator &generator) = default;

    using sStateClauseGenerator::count_ConditionalEquality;
    using sStateClauseGenerator::generate_ConditionalEquality;

    /* 11, 12: A = a => B = C */
    virtual int count_ConditionalEquality(int &aux_Variable_cnt, const S &A, int a, const S &B, const S &C) const;
    virtual int generate_ConditionalEquality(FILE *output, const S &A, int a, const S &B, const S &C,
                                             bool names = false);
    /* 13, 14: A = a => B = b */
    virtual int count_ConditionalEquality(int &aux_Variable_cnt, const S &A, int a, const S &B, int b) const;
    virtual int generate_ConditionalEquality(FILE *output, const S &A, int a, const S &B, int b, bool names = false);
    /* 19, 20: A = a => B = b, C = D */
    virtual int count_ConditionalEquality(int &aux_Variable_cnt, const S &A, int a, const S &B, int b, const S &C,
                                          const S &D) const;
    virtual int generate_ConditionalEquality(FILE *output, const S &A, int a, const S &B, int b, const S &C, const S &D,
                                             bool names = false);
    /* 23, 24: A = a => B = b, C = c, D = d, E = F */
    virtual int count_ConditionalEquality(int &aux_Variable_cnt, const S &A, int a, const S &B, int b, const S &C,
                                          int c, const S &D, int d, const S &E, const S &F) const;
    virtual int generate_ConditionalEquality(FILE *output, const S &A, int a, const S &B, int b, const S &C, int c,
                                             const S &D, int d, const S &E, const S &F, bool names = false);
    /* 27, 28 */
    virtual int count_AllDifferenceConstraint(int &aux_Variable_cnt, const States &V) const;
    virtual int generate_AllDifferenceConstraint(FILE *output, const States &V, bool names = false);
    /* 31, 32 */
    virtual int count_LargeConditionalEquality(int &aux_Variable_cnt, const S &A, int a, const States &V1,
                                               const States &V2) const;
    virtual int generate_LargeConditionalEquality(FILE *output, const S &A, int a, const States &V1, const States &V2,
                                                  bool names = false);
    /* 33, 34 */
    virtual int count_LargeConditionalEquality(int &aux_Variable_cnt, const S &A, int a, const S &B, int b, const S &C,
                                               int c, const States &V1, const States &V2) const;
    virtual int generate_LargeConditionalEquality(FILE *output, const S &A, int a, const S &B, int b, const S &C, int c,
                                                  const States &V1, const States &V2, bool names = false);
};

} // namespace sVarno

#endif
