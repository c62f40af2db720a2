/*
 * Exact clause lines of the state clause generator: they pin the order and the format of each
 * shape (the properties test shows that the shapes mean what they should).
 */
#include <gtest/gtest.h>

#include <memory>

#include "cnf_check.h"
#include "generator_lines.h"
#include "varno/cnf/clause_generator.h"

using namespace sVarno;

namespace
{

// Fixes the exact text of each shape of sStateClauseGenerator, in numbers and, for many shapes, in
// names, together with the auxiliary families it leaves behind. Operands sit at chosen numbers, so
// each expected literal can be traced to a bit of a constant or to an auxiliary variable. Calls in
// one test share the store and the family counter, so inserting a call shifts the numbers and
// names expected after it. The last two tests leave the fixture: one runs a generator without a
// store, the other checks the bit helper alone.
typedef sSpecifiedStateIdentifier S;
typedef std::vector<S> States;

typedef cnf_check::GeneratorLines<sStateClauseGenerator> StateGeneratorLines;

TEST_F(StateGeneratorLines, AlignmentForbidsTheUnusedCodes)
{
    // Five states need three bits, so codes 5, 6 and 7 are unused and each gets one clause. Code 5
    // is 101 in binary, and -10 11 -12 is false for exactly that code.
    S X = place("x", 5, 10);
    S four = place("f", 4, 20);
    // Alignment lines have two spaces before the closing 0, unlike the other shapes. The
    // comparison is exact, so this spacing is part of what is pinned.
    EXPECT_EQ("-10 11 -12  0\n"
              "10 -11 -12  0\n"
              "-10 -11 -12  0\n",
              run([&](FILE *f) { return m_generator.generate_Alignment(f, X); }, 3));
    // Four states use up all codes of two bits, so there is nothing to forbid.
    EXPECT_EQ("", run([&](FILE *f) { return m_generator.generate_Alignment(f, four); }, 0));
    EXPECT_EQ("-x_0 x_1 -x_2  0\n"
              "x_0 -x_1 -x_2  0\n"
              "-x_0 -x_1 -x_2  0\n",
              run([&](FILE *f) { return m_generator.generate_Alignment(f, X, true); }, 3));
}

TEST_F(StateGeneratorLines, EqualityAndDisequalityWithAConstant)
{
    S X = place("x", 5, 10);
    // 5 is not a state of the five-state X, yet three bits can hold it, so it is written like any
    // other constant. Only values the bits cannot hold are treated apart.
    EXPECT_EQ("10 0\n-11 0\n12 0\n", run([&](FILE *f) { return m_generator.generate_Equality(f, X, 5); }, 3));
    EXPECT_EQ("-10 11 -12 0\n", run([&](FILE *f) { return m_generator.generate_Disequality(f, X, 5); }, 1));
    EXPECT_EQ("x_0 0\n-x_1 0\nx_2 0\n", run([&](FILE *f) { return m_generator.generate_Equality(f, X, 5, true); }, 3));
    EXPECT_EQ("-x_0 x_1 -x_2 0\n", run([&](FILE *f) { return m_generator.generate_Disequality(f, X, 5, true); }, 1));

    // A constant that is no code of X: equality is the empty clause, disequality nothing.
    const int outside[] = {-1, 8, 13};
    // 8 is the first value past three bits. 13 is 1101 in binary and its low three bits are 5, so
    // a generator that dropped the high bit would print the clauses of 5.
    for (int c : outside)
    {
        EXPECT_EQ("0\n", run([&](FILE *f) { return m_generator.generate_Equality(f, X, c); }, 1));
        EXPECT_EQ("", run([&](FILE *f) { return m_generator.generate_Disequality(f, X, c); }, 0));
    }
}

TEST_F(StateGeneratorLines, EqualityOfTwoVariables)
{
    S X = place("x", 4, 1);
    S Y = place("y", 4, 3);
    // Each bit needs one clause per direction of the equivalence, so two bits make four lines.
    EXPECT_EQ("-1 3 0\n1 -3 0\n-2 4 0\n2 -4 0\n",
              run([&](FILE *f) { return m_generator.generate_Equality(f, X, Y); }, 4));
}

TEST_F(StateGeneratorLines, ConditionalEqualityWithConstants)
{
    S A = place("a", 4, 1);
    S B = place("b", 2, 3);
    S C = place("c", 3, 4);
    // A = 1 is variable 1 set and 2 clear, so every clause starts with the negated condition -1 2
    // and adds one literal of a consequent: 3 for B = 1, then -4 and 5 for C = 2.
    EXPECT_EQ("-1 2 3 0\n", run([&](FILE *f) { return m_generator.generate_ConditionalEquality(f, A, 1, B, 1); }, 1));
    EXPECT_EQ("-1 2 3 0\n-1 2 -4 0\n-1 2 5 0\n",
              run([&](FILE *f) { return m_generator.generate_ConditionalEquality(f, A, 1, B, 1, C, 2); }, 3));

    // A one-state condition has no literals: only the consequent's unit clauses remain.
    S single = place("s", 1, 9);
    EXPECT_EQ("4 0\n-5 0\n",
              run([&](FILE *f) { return m_generator.generate_ConditionalEquality(f, single, 0, C, 1); }, 2));
    // A condition no code meets needs nothing; a consequent no code meets forbids the condition.
    EXPECT_EQ("", run([&](FILE *f) { return m_generator.generate_ConditionalEquality(f, A, 4, C, 1); }, 0));
    EXPECT_EQ("-1 2 0\n", run([&](FILE *f) { return m_generator.generate_ConditionalEquality(f, A, 1, C, -2); }, 1));
}

TEST_F(StateGeneratorLines, ConditionalEqualityThroughEqualityBits)
{
    S A = place("a", 2, 1);
    S B = place("b", 2, 2);
    S C = place("c", 2, 3);
    // Variable 4 is true exactly when B and C agree: two clauses force it on equal bits and two
    // clear it on different bits. The condition then needs one clause per equality bit.
    EXPECT_EQ("-1 4 0\n"
              "2 3 4 0\n-2 -3 4 0\n-2 3 -4 0\n2 -3 -4 0\n",
              run([&](FILE *f) { return m_generator.generate_ConditionalEquality(f, A, 1, B, C); }, 5));
    // The family number is 1 because the call above has already used 0.
    EXPECT_EQ("-a_0 eql_aux-1_0 0\n"
              "b_0 c_0 eql_aux-1_0 0\n-b_0 -c_0 eql_aux-1_0 0\n-b_0 c_0 -eql_aux-1_0 0\nb_0 -c_0 -eql_aux-1_0 0\n",
              run([&](FILE *f) { return m_generator.generate_ConditionalEquality(f, A, 1, B, C, true); }, 5));
}

TEST_F(StateGeneratorLines, ConditionalEqualityOfTwoVariables)
{
    S A = place("a", 2, 1);
    S B = place("b", 2, 2);
    S C = place("c", 2, 3);
    S D = place("d", 2, 4);
    // Variable 5 says that A and B differ, 6 that C and D agree, and 5 6 0 is the implication
    // itself. Each definition takes four clauses at one bit, so 1 + 4 + 4 = 9.
    EXPECT_EQ("5 6 0\n"
              "1 2 -5 0\n-1 -2 -5 0\n-1 2 5 0\n1 -2 5 0\n"
              "3 4 6 0\n-3 -4 6 0\n-3 4 -6 0\n3 -4 -6 0\n",
              run([&](FILE *f) { return m_generator.generate_ConditionalEquality(f, A, B, C, D); }, 9));
    EXPECT_EQ(2, m_generator.m_auxiliary_Count);
    EXPECT_EQ("neq_aux-0_0", m_generator.translate_AuxiliaryCNFVariable(5).calc_String());
    EXPECT_EQ("eql_aux-1_0", m_generator.translate_AuxiliaryCNFVariable(6).calc_String());
}

TEST_F(StateGeneratorLines, AuxiliaryFamiliesAreNumberedInCreationOrder)
{
    S A = place("a", 4, 1);
    S B = place("b", 8, 3);
    S C = place("c", 8, 6);
    // The operands fill bits 1 to 8, so this is 9, the number at which the first auxiliary family
    // will start.
    int first = m_store.get_Last_CNFVariable();
    // B and C have three bits: three clauses from the condition and four for each equality bit, 3
    // + 12 = 15.
    run([&](FILE *f) { return m_generator.generate_ConditionalEquality(f, A, 2, B, C); }, 15);
    run([&](FILE *f) { return m_generator.generate_ConditionalEquality(f, A, 3, B, C); }, 15);
    States pair = {B, C};
    // A has two bits, and each element costs one clause that demands a difference plus two per
    // bit: 2 * (1 + 2 * 2) = 10.
    run([&](FILE *f) { return m_generator.generate_DifferenceConstraint(f, A, pair); }, 10);

    const char *names[] = {"eql_aux-0", "eql_aux-1", "diff_aux_0-2", "diff_aux_1-3"};
    const int sizes[] = {3, 3, 2, 2};
    int number = first;
    // The families start at 9, 12, 15 and 17. Each is asked for its second member, so a lookup
    // that matched nothing but first numbers would fail.
    for (int k = 0; k < 4; ++k)
    {
        sSpecifiedIdentifier member = m_generator.translate_AuxiliaryCNFVariable(number + 1);
        ASSERT_FALSE(member.is_Null()) << names[k];
        EXPECT_EQ(names[k], member.m_indexable_Identifier->m_base_Name);
        EXPECT_EQ(number, member.m_indexable_Identifier->m_first_CNFVariable);
        ASSERT_EQ(1u, member.m_scope_Indices.size());
        EXPECT_EQ(1, static_cast<const sIntegerIndex *>(member.m_scope_Indices[0])->get_Value());
        number += sizes[k];
    }
    EXPECT_EQ(number, m_store.get_Last_CNFVariable());
    EXPECT_EQ(4, m_generator.m_auxiliary_Count);

    // Below every auxiliary family, and above them all, nothing answers.
    EXPECT_TRUE(m_generator.translate_AuxiliaryCNFVariable(first - 1).is_Null());
    EXPECT_TRUE(m_generator.translate_AuxiliaryCNFVariable(number).is_Null());
    EXPECT_TRUE(m_generator.translate_AuxiliaryCNFVariable(INT_MAX).is_Null());

    // Copies keep the counter and the families.
    sStateClauseGenerator copy = m_generator;
    EXPECT_EQ(4, copy.m_auxiliary_Count);
    // first + 5 is 14, two past the start of family 1 at 12, hence index 2.
    EXPECT_EQ("eql_aux-1_2", copy.translate_AuxiliaryCNFVariable(first + 5).calc_String());
}

TEST_F(StateGeneratorLines, DifferenceAndAllDifference)
{
    S X = place("x", 2, 1);
    S Y = place("y", 2, 2);
    States V = {Y};
    // Variable 3 can be true only if the bits differ, and the unit clause demands that it is. The
    // reverse direction is not written, since nothing needs 3 to follow from a difference.
    EXPECT_EQ("3 0\n-1 -2 -3 0\n1 2 -3 0\n",
              run([&](FILE *f) { return m_generator.generate_DifferenceConstraint(f, X, V); }, 3));
    EXPECT_EQ("", run([&](FILE *f) { return m_generator.generate_DifferenceConstraint(f, X, States()); }, 0));

    States both = {X, Y};
    // Each element is compared with the other one in its own turn, so the same pair appears twice,
    // through variable 4 and again through 5.
    EXPECT_EQ("4 0\n-1 -2 -4 0\n1 2 -4 0\n"
              "5 0\n-2 -1 -5 0\n2 1 -5 0\n",
              run([&](FILE *f) { return m_generator.generate_AllDifferenceConstraint(f, both); }, 6));
    EXPECT_EQ("", run([&](FILE *f) { return m_generator.generate_AllDifferenceConstraint(f, States()); }, 0));
}

TEST_F(StateGeneratorLines, CaseSplitting)
{
    S V0 = place("v", 4, 1);
    S V1 = place("w", 4, 3);
    States V = {V0, V1};
    std::vector<int> values = {1, 2};
    // 5 stands for v differing from 1 and 6 for w = 2; the last clause asks for one of them.
    // Together they say that v = 1 requires w = 2.
    EXPECT_EQ("-5 -1 2 0\n-6 -3 0\n-6 4 0\n5 6 0\n",
              run([&](FILE *f) { return m_generator.generate_CaseSplitting(f, V, values); }, 4));
    EXPECT_EQ("-split_aux_1_0 -v_0 v_1 0\n-split_aux_1_1 -w_0 0\n-split_aux_1_1 w_1 0\nsplit_aux_1_0 split_aux_1_1 0\n",
              run([&](FILE *f) { return m_generator.generate_CaseSplitting(f, V, values, true); }, 4));

    // A case no code meets can never hold.
    std::vector<int> impossible = {1, 7};
    // The named call took 7 and 8, so this one starts at 9. Since 10 is forced false, v differing
    // from 1 is the one way left.
    EXPECT_EQ("-9 -1 2 0\n-10 0\n9 10 0\n",
              run([&](FILE *f) { return m_generator.generate_CaseSplitting(f, V, impossible); }, 3));

    // Without elements, or with fewer values than elements, there is nothing to split.
    int before = m_store.get_Last_CNFVariable();
    int aux = 0;
    std::vector<int> short_Values = {1};
    // One value for two elements: the shape is refused before a variable is taken or a line is
    // written.
    EXPECT_EQ(0, m_generator.count_CaseSplitting(aux, V, short_Values));
    EXPECT_EQ(0, m_generator.count_CaseSplitting(aux, States(), values));
    EXPECT_EQ(0, aux);
    EXPECT_EQ("", run([&](FILE *f) { return m_generator.generate_CaseSplitting(f, V, short_Values); }, 0));
    EXPECT_EQ("", run([&](FILE *f) { return m_generator.generate_CaseSplitting(f, States(), values); }, 0));
    EXPECT_EQ(before, m_store.get_Last_CNFVariable());
}

TEST_F(StateGeneratorLines, LexicographicOrder)
{
    S A = place("a", 4, 1);
    S B = place("b", 4, 3);
    // 6 is the case where bit 1 decides, clear in A and set in B; 5 is the case where bit 1 agrees
    // and bit 0 decides. For A = 1 and B = 2, binary 01 and 10, the case of 6 holds.
    EXPECT_EQ("-6 -2 0\n-6 4 0\n"
              "-5 -2 4 0\n-5 2 -4 0\n-5 -1 0\n-5 3 0\n"
              "6 5 0\n",
              run([&](FILE *f) { return m_generator.generate_LEXLess_Constraint(f, A, B); }, 7));

    // Two variables without bits are equal, never less: the empty clause.
    S one = place("o", 1, 7);
    S other = place("p", 1, 7);
    EXPECT_EQ("0\n", run([&](FILE *f) { return m_generator.generate_LEXLess_Constraint(f, one, other); }, 1));
}

TEST_F(StateGeneratorLines, LargeConditionalEqualityIsLeftToTheAdvancedGenerator)
{
    S A = place("a", 4, 1);
    States V = {A};
    int aux = 0;
    int before = m_store.get_Last_CNFVariable();
    // A zero here means that no constraint is produced at all, not that the constraint holds by
    // itself.
    EXPECT_EQ(0, m_generator.count_LargeConditionalEquality(aux, A, 1, V, V));
    EXPECT_EQ(0, m_generator.count_LargeConditionalEquality(aux, A, 1, A, 1, A, 1, V, V));
    EXPECT_EQ("", run([&](FILE *f) { return m_generator.generate_LargeConditionalEquality(f, A, 1, V, V); }, 0));
    EXPECT_EQ(
        "", run([&](FILE *f) { return m_generator.generate_LargeConditionalEquality(f, A, 1, A, 1, A, 1, V, V); }, 0));
    EXPECT_EQ(0, aux);
    EXPECT_EQ(before, m_store.get_Last_CNFVariable());
}

TEST(StateClauseGenerator, WithoutAStoreNothingIsAllocated)
{
    sVariableStore_CNF store;
    sIndexableStateIdentifier family(&store, "x", 4, sIntegerScope(0, 3));
    S A(&family, sIntegerIndex(0)), B(&family, sIntegerIndex(1));
    States V = {A, B};
    sStateClauseGenerator generator;
    // The family map of a new generator already has one entry, tied to no store, so a size of 1
    // stands for no families.
    ASSERT_EQ(1u, generator.m_auxiliary_Identifiers.size());
    EXPECT_EQ(nullptr, generator.m_auxiliary_Identifiers.begin()->second.m_variable_Store);

    int aux = 0;
    EXPECT_EQ(0, generator.count_ConditionalEquality(aux, A, 1, B, A));
    EXPECT_EQ(0, generator.count_AllDifferenceConstraint(aux, V));
    EXPECT_EQ(0, generator.count_LEXLess_Constraint(aux, A, B));
    EXPECT_EQ(0, aux);
    // The checks sit inside the callback because each call has its own return value, while text
    // collects the output of all of them.
    std::string text = cnf_check::capture_Stream([&](FILE *f) {
        EXPECT_EQ(0, generator.generate_ConditionalEquality(f, A, 1, B, A));
        EXPECT_EQ(0, generator.generate_ConditionalEquality(f, A, B, A, B));
        EXPECT_EQ(0, generator.generate_AllDifferenceConstraint(f, V));
        EXPECT_EQ(0, generator.generate_LEXLess_Constraint(f, A, B));
        // Shapes without auxiliary variables still work.
        EXPECT_EQ(2, generator.generate_Equality(f, A, 2));
    });
    EXPECT_EQ("-1 0\n2 0\n", text);
    EXPECT_EQ(0, generator.m_auxiliary_Count);
}

TEST(StateClauseGenerator, CalcBit)
{
    // Each row is a bit position, a value and the expected result. Position 40 lies beyond an int
    // and gives 0. Negative values follow truncating division: -3 / 2 is -1 with remainder -1 by
    // 2, and -3 / 4 is 0.
    const int cases[][3] = {{0, 5, 1},  {1, 5, 0},   {2, 5, 1},   {3, 5, 0},
                            {40, 7, 0}, {0, -3, -1}, {1, -3, -1}, {2, -3, 0}};
    for (const auto &c : cases)
    {
        EXPECT_EQ(c[2], sStateClauseGenerator::calc_Bit(c[0], c[1])) << c[0] << " " << c[1];
    }
}

} // namespace
