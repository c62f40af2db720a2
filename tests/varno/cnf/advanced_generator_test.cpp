/*
 * Exact clause lines and allocation of the advanced clause generator.
 */
#include <gtest/gtest.h>

#include <memory>

#include "cnf_check.h"
#include "generator_lines.h"
#include "varno/cnf/advanced_generator.h"
#include "varno/core/statistics.h"

using namespace sVarno;

namespace
{

// Pins, line for line, what sAdvancedClauseGenerator writes, how many variables it takes from the
// store and which of its clauses reach the statistics. The fixture tests place operands at chosen
// numbers, so a literal in an expected string can be read back as an operand bit, and run() checks
// the returned line count against the one given. Calls within one test share a growing store, so
// the expected auxiliary numbers depend on the order of the calls.
typedef sSpecifiedStateIdentifier S;
typedef std::vector<S> States;

// Reads a counter of the current global phase, which other tests may move too, so a test compares
// it with a value taken just before its call.
int64_t produced_Clauses() { return s_GlobalPhaseStatistics.get_CurrentPhase()->m_produced_CNF_Clauses; }

typedef cnf_check::GeneratorLines<sAdvancedClauseGenerator> AdvancedGeneratorLines;

TEST_F(AdvancedGeneratorLines, ConditionVariableStandsForTheCondition)
{
    S A = place("a", 4, 3);
    S B = place("b", 2, 7);
    // Moves the next free number to 20, so the first condition variable is easy to tell from the
    // operand bits.
    m_store.alloc_CNFVariables(20 - m_store.get_Last_CNFVariable());

    int64_t clauses = produced_Clauses();
    // A = 2 means bit 0 clear and bit 1 set on variables 3 and 4, so the first clause forces 20
    // when the condition holds; the second makes 20 imply b = 1 on variable 7.
    EXPECT_EQ("3 -4 20 0\n-20 7 0\n",
              run([&](FILE *f) { return m_generator.generate_ConditionalEquality(f, A, 2, B, 1); }, 2));
    EXPECT_EQ(21, m_store.get_Last_CNFVariable());
    EXPECT_EQ(clauses + 2, produced_Clauses());
    // The condition variable belongs to no family.
    EXPECT_TRUE(m_generator.translate_AuxiliaryCNFVariable(20).is_Null());
    EXPECT_EQ(0, m_generator.m_auxiliary_Count);

    EXPECT_EQ("a_0 -a_1 auxiliary 0\n-auxiliary b_0 0\n",
              run([&](FILE *f) { return m_generator.generate_ConditionalEquality(f, A, 2, B, 1, true); }, 2));
    // Named mode takes a variable as well, here 21, although the printed name carries no number.
    EXPECT_EQ(22, m_store.get_Last_CNFVariable());
}

TEST_F(AdvancedGeneratorLines, ConsequentShapes)
{
    // a is bit 1, b bits 2 and 3, c bit 4 and d bit 5. Each call below takes one condition
    // variable, from 6 up to 10.
    S A = place("a", 2, 1);
    S B = place("b", 4, 2);
    S C = place("c", 2, 4);
    S D = place("d", 2, 5);
    // x = 6
    EXPECT_EQ("-1 6 0\n-6 -2 0\n-6 3 0\n-6 -4 5 0\n-6 4 -5 0\n",
              run([&](FILE *f) { return m_generator.generate_ConditionalEquality(f, A, 1, B, 2, C, D); }, 5));
    // x = 7
    EXPECT_EQ("1 7 0\n-7 -4 5 0\n-7 4 -5 0\n",
              run([&](FILE *f) { return m_generator.generate_ConditionalEquality(f, A, 0, C, D); }, 3));
    // x = 8: B = 1, C = 0, D = 1, then C = D
    EXPECT_EQ(
        "-1 8 0\n-8 2 0\n-8 -3 0\n-8 -4 0\n-8 5 0\n-8 -4 5 0\n-8 4 -5 0\n",
        run([&](FILE *f) { return m_generator.generate_ConditionalEquality(f, A, 1, B, 1, C, 0, D, 1, C, D); }, 7));
    // A consequent no code meets forbids the condition; a condition no code meets is not written.
    EXPECT_EQ("-1 9 0\n-9 0\n",
              run([&](FILE *f) { return m_generator.generate_ConditionalEquality(f, A, 1, B, 4); }, 2));
    // A has one bit, so 2 is no code of it and no clause forces variable 10. Setting 10 to false
    // meets both remaining clauses, which leaves B free.
    EXPECT_EQ("-10 2 0\n-10 3 0\n",
              run([&](FILE *f) { return m_generator.generate_ConditionalEquality(f, A, 2, B, 3); }, 2));
    EXPECT_EQ(11, m_store.get_Last_CNFVariable());
}

TEST_F(AdvancedGeneratorLines, LargeConditionalEqualities)
{
    S A = place("a", 2, 1);
    S B = place("b", 2, 2);
    S C = place("c", 2, 3);
    S P = place("p", 2, 4);
    S Q = place("q", 2, 5);
    S R = place("r", 2, 6);
    States V1 = {P, Q};
    // One element longer than V1; the surplus A must add no clause.
    States V2 = {Q, R, A};
    int aux = 0;
    // One condition clause and two clauses for each one-bit pair give 1 + 2 * 2 = 5; the constants
    // of B and C add one clause each, which gives 7.
    EXPECT_EQ(5, m_generator.count_LargeConditionalEquality(aux, A, 1, V1, V2));
    EXPECT_EQ(7, m_generator.count_LargeConditionalEquality(aux, A, 1, B, 0, C, 1, V1, V2));
    // The counts add to aux instead of setting it: one condition variable per call, two after
    // both.
    EXPECT_EQ(2, aux);
    // x = 7
    EXPECT_EQ("-1 7 0\n-7 -4 5 0\n-7 4 -5 0\n-7 -5 6 0\n-7 5 -6 0\n",
              run([&](FILE *f) { return m_generator.generate_LargeConditionalEquality(f, A, 1, V1, V2); }, 5));
    // x = 8
    EXPECT_EQ(
        "-1 8 0\n-8 -2 0\n-8 3 0\n-8 -4 5 0\n-8 4 -5 0\n-8 -5 6 0\n-8 5 -6 0\n",
        run([&](FILE *f) { return m_generator.generate_LargeConditionalEquality(f, A, 1, B, 0, C, 1, V1, V2); }, 7));
    // Only the pairs both vectors hold are equated.
    EXPECT_EQ("-1 9 0\n-9 -4 5 0\n-9 4 -5 0\n",
              run([&](FILE *f) { return m_generator.generate_LargeConditionalEquality(f, A, 1, V1, States{Q}); }, 3));
}

TEST_F(AdvancedGeneratorLines, AllDifferenceOfTwoThreeStateElements)
{
    S X = place("x", 3, 1);
    S Y = place("y", 3, 3);
    States V = {X, Y};
    int aux = 0;
    EXPECT_EQ(41, m_generator.count_AllDifferenceConstraint(aux, V));
    // The 18 are the 8 family bits 5 to 12, 8 condition variables and 2 order variables for one
    // comparison of two-bit slots.
    EXPECT_EQ(18, aux);

    int before = m_store.get_Last_CNFVariable();
    int64_t clauses = produced_Clauses();
    std::string text = run([&](FILE *f) { return m_generator.generate_AllDifferenceConstraint(f, V); }, 41);
    EXPECT_EQ(before + 18, m_store.get_Last_CNFVariable());
    // Three permutation families and one order family.
    EXPECT_EQ(4, m_generator.m_auxiliary_Count);
    // Only the order clauses (one lexicographic constraint of 7 lines) are not counted.
    EXPECT_EQ(clauses + 41 - 7, produced_Clauses());

    // P (bits 5, 6), Q (7, 8), O (9 .. 12); no alignment for the two-state P and Q.
    std::vector<std::string> lines = cnf_check::split_Lines(text);
    // Has to be the fatal form, since the indexing below would leave the vector if lines were
    // missing.
    ASSERT_EQ(41u, lines.size());
    EXPECT_EQ("-9 -10  0", lines[0]);
    EXPECT_EQ("-11 -12  0", lines[1]);
    // P[0] = 0 => Q[0] = 0, X = O[0], with the first condition variable 13.
    EXPECT_EQ("5 13 0", lines[2]);
    EXPECT_EQ("-13 -7 0", lines[3]);
    EXPECT_EQ("-13 -1 9 0", lines[4]);
    // The order family of the slots is kept for translation, the permutation is not.
    EXPECT_EQ("lex_less-3",
              m_generator.translate_AuxiliaryCNFVariable(m_store.get_Last_CNFVariable() - 1)
                  .m_indexable_Identifier->m_base_Name);
    EXPECT_TRUE(m_generator.translate_AuxiliaryCNFVariable(5).is_Null());
}

TEST_F(AdvancedGeneratorLines, AllDifferenceOfOneAndOfNoElement)
{
    S X = place("x", 3, 1);
    int aux = 0;
    // One alignment clause for the three-state slot, five clauses for the first condition with X =
    // O[0] and one clause for the second condition make 7.
    EXPECT_EQ(7, m_generator.count_AllDifferenceConstraint(aux, States{X}));
    EXPECT_EQ(4, aux);
    // O = bits 3, 4; condition variables 5 and 6.
    EXPECT_EQ("-3 -4  0\n"
              "5 0\n-5 -1 3 0\n-5 1 -3 0\n-5 -2 4 0\n-5 2 -4 0\n"
              "6 0\n",
              run([&](FILE *f) { return m_generator.generate_AllDifferenceConstraint(f, States{X}); }, 7));
    EXPECT_EQ(7, m_store.get_Last_CNFVariable());
    // A single slot has nothing to be ordered against, so no order family stays behind for
    // translation.
    EXPECT_EQ(1u, m_generator.m_auxiliary_Identifiers.size());

    aux = 0;
    EXPECT_EQ(0, m_generator.count_AllDifferenceConstraint(aux, States()));
    EXPECT_EQ(0, aux);
    EXPECT_EQ("", run([&](FILE *f) { return m_generator.generate_AllDifferenceConstraint(f, States()); }, 0));
    EXPECT_EQ(7, m_store.get_Last_CNFVariable());
}

TEST_F(AdvancedGeneratorLines, AllDifferenceInNamedModeNumbersOnlyTheAlignment)
{
    S X = place("x", 3, 1);
    std::string text = run([&](FILE *f) { return m_generator.generate_AllDifferenceConstraint(f, States{X}, true); },
                           7);
    // The alignment line keeps its numbers while the lines after it use names, so this text mixes
    // both forms.
    EXPECT_EQ("-3 -4  0\n"
              "auxiliary 0\n-auxiliary -x_0 ordered-2_0^0 0\n-auxiliary x_0 -ordered-2_0^0 0\n"
              "-auxiliary -x_1 ordered-2_0^1 0\n-auxiliary x_1 -ordered-2_0^1 0\n"
              "auxiliary 0\n",
              text);
}

TEST(AdvancedClauseGenerator, InheritsTheOtherShapes)
{
    sVariableStore_CNF store;
    sIndexableStateIdentifier family(&store, "x", 4, sIntegerScope(0, 1));
    // B serves as both consequents below, with the conflicting constants 1 and 2. That does no
    // harm, because the test compares text and solves nothing.
    S A(&family, sIntegerIndex(0)), B(&family, sIntegerIndex(1));
    sAdvancedClauseGenerator advanced(&store);
    sStateClauseGenerator &generator = advanced;
    // A = a => B = b, C = c has no override: the standard shape without a condition variable.
    EXPECT_EQ("-1 2 3 0\n-1 2 -4 0\n-1 2 -3 0\n-1 2 4 0\n",
              cnf_check::capture_Stream([&](FILE *f) { generator.generate_ConditionalEquality(f, A, 1, B, 1, B, 2); }));
    // A and B fill bits 1 to 4, so a next free number of 5 shows that nothing was allocated.
    EXPECT_EQ(5, store.get_Last_CNFVariable());

    // Without a store there is nowhere to take a condition variable from, so the shape is skipped
    // as a whole: nothing counted, nothing written, aux unchanged.
    sAdvancedClauseGenerator without_Store;
    int aux = 0;
    EXPECT_EQ(0, without_Store.count_ConditionalEquality(aux, A, 1, B, 1));
    EXPECT_EQ(0, cnf_check::capture_Stream([&](FILE *f) {
                     EXPECT_EQ(0, without_Store.generate_ConditionalEquality(f, A, 1, B, 1));
                 }).size());
    EXPECT_EQ(0, aux);
}

} // namespace
