/*
 * Pins down how families of named variables, indexed by integer scopes, are mapped to CNF variable
 * numbers and back. A store hands out consecutive blocks of numbers; a family takes one block when
 * it is constructed and computes number, name and reverse translation from the offsets of its
 * indices. State families add one more, innermost index for the bits of a binary-coded state. Most
 * tests build their own store, so numbering starts again at 1, but the count of produced variables
 * is global and is compared only as a difference. Within a test the order of construction matters,
 * since each family starts where the previous one ended.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "cnf_check.h"
#include "varno/cnf/identifiers.h"
#include "varno/core/statistics.h"

using namespace sVarno;

namespace
{

// The counter lives in the global statistics and keeps growing across tests, so callers take a
// reading first and check the increase, not the absolute value.
int64_t produced_Variables() { return s_GlobalPhaseStatistics.get_CurrentPhase()->m_produced_CNF_Variables; }

// The cast is unchecked: the index must really be an sIntegerIndex, which holds here because the
// tests build families from integer scopes only.
int value_Of(const sIndex *index) { return static_cast<const sIntegerIndex *>(index)->get_Value(); }

// Returns the values in scope order, outermost first, so the result can be compared directly with
// an expected tuple.
std::vector<int> values_Of(const sSpecifiedIdentifier &identifier)
{
    std::vector<int> values;
    for (const sIndex *index : identifier.m_scope_Indices)
    {
        values.push_back(value_Of(index));
    }
    return values;
}

/*----------------------------------------------------------------------------*/

TEST(IntegerIndex, StepsComparesAndPrints)
{
    sIntegerIndex i(3), j(5);
    i.increment();
    i.increment(3);
    i.decrement(2);
    i.decrement();
    // 3 + 1 + 3 - 2 - 1 = 4, which leaves i just below j = 5 for the comparisons that follow.
    EXPECT_EQ(4, i.get_Value());
    EXPECT_TRUE(i < j && i <= j && i != j && !(i == j));
    EXPECT_TRUE(j > i && j >= i && !(i > j) && !(i >= j));
    EXPECT_TRUE(i >= i && i <= i);
    EXPECT_EQ(-1, i - j);
    EXPECT_EQ(1, j - i);

    // The clone is a heap object that the caller has to delete, hence the unique_ptr.
    std::unique_ptr<sIndex> copy(j.clone());
    EXPECT_TRUE(*copy == j);

    // Names carry the value as an unsigned 32-bit number.
    EXPECT_EQ("17", sIntegerIndex(17).to_String());
    EXPECT_EQ("4294967295", sIntegerIndex(-1).to_String());
    // Unlike to_String(), the stream output keeps the sign.
    EXPECT_EQ("Integer index (value = -2)\n",
              cnf_check::capture_Stream([](FILE *f) { sIntegerIndex(-2).to_Stream(f); }));
}

TEST(IntegerScope, SizeAndIteration)
{
    EXPECT_EQ(1, sIntegerScope().get_Size());
    EXPECT_EQ(5, sIntegerScope(-2, 2).get_Size());
    EXPECT_EQ(0, sIntegerScope(3, 2).get_Size());
    // The size is last - first + 1 without clamping, here 1 - 5 + 1 = -3. Code that multiplies
    // sizes must therefore check each one for being positive.
    EXPECT_EQ(-3, sIntegerScope(5, 1).get_Size());

    sIntegerScope scope(-2, 2);
    std::vector<int> values;
    // The end iterator stands one past the last value, so 2 is still visited.
    for (sIndex_iterator i = scope.get_Begin(); i != scope.get_End(); ++i)
    {
        values.push_back(static_cast<const sIntegerIndex &>(*i).get_Value());
    }
    EXPECT_EQ((std::vector<int>{-2, -1, 0, 1, 2}), values);
    // The offset is the distance from the first value of the scope: 1 - (-2) = 3.
    EXPECT_EQ(3, scope.calc_Offset(sIntegerIndex(1)));

    sIndex_iterator a = scope.get_Begin();
    sIndex_iterator b = a;
    // Starting from -2, b goes to 1, 0, -1 and back to 0, while a stays at -2. This shows that a
    // copied iterator moves independently of its source.
    b += 3;
    b -= 1;
    --b;
    ++b;
    EXPECT_TRUE(a != b);
    a = b;
    // Self-assignment must leave the iterator usable; the value 0 is read through it below.
    a = a;
    EXPECT_TRUE(a == b);
    EXPECT_EQ(0, static_cast<const sIntegerIndex &>(*a).get_Value());
}

/*----------------------------------------------------------------------------*/

TEST(VariableStore, HandsOutConsecutiveNumbers)
{
    sVariableStore_CNF store;
    // Despite its name, the getter yields the next free number: a fresh store answers 1, and after
    // four allocations 5, with 1 to 4 taken.
    EXPECT_EQ(1, store.get_Last_CNFVariable());
    int64_t before = produced_Variables();
    store.alloc_CNFVariables(4);
    EXPECT_EQ(5, store.get_Last_CNFVariable());
    EXPECT_EQ(before + 4, produced_Variables());

    // The store never shrinks and never passes the largest int.
    store.alloc_CNFVariables(-3);
    EXPECT_EQ(5, store.get_Last_CNFVariable());
    // 5 + INT_MAX does not fit an int, so the whole request is dropped: neither the position nor
    // the statistics move.
    store.alloc_CNFVariables(INT_MAX);
    EXPECT_EQ(5, store.get_Last_CNFVariable());
    EXPECT_EQ(before + 4, produced_Variables());

    // A copied store carries on from the same position.
    sVariableStore_CNF copy = store;
    EXPECT_EQ(5, copy.get_Last_CNFVariable());
}

TEST(IndexableIdentifier, FamiliesTakeConsecutiveBlocks)
{
    sVariableStore_CNF store;
    int64_t before = produced_Variables();
    sIndexableIdentifier single(&store, "single");
    EXPECT_EQ(1, single.m_first_CNFVariable);
    EXPECT_EQ(1, single.m_CNF_Count);
    EXPECT_EQ(1, single.calc_CNF());
    EXPECT_EQ("single", single.calc_String());

    // Four values take numbers 2 to 5, right behind the single variable 1, and leave 6 as the next
    // free number. Together the two families account for the increase of 5.
    sIndexableIdentifier next(&store, "next", sIntegerScope(0, 3));
    EXPECT_EQ(2, next.m_first_CNFVariable);
    EXPECT_EQ(6, store.get_Last_CNFVariable());
    EXPECT_EQ(before + 5, produced_Variables());

    // Copies name the same numbers and allocate nothing.
    sIndexableIdentifier copy = next;
    sIndexableIdentifier assigned;
    assigned = next;
    EXPECT_EQ(6, store.get_Last_CNFVariable());
    EXPECT_EQ(next.calc_CNF(sIntegerIndex(2)), copy.calc_CNF(sIntegerIndex(2)));
    EXPECT_EQ(next.calc_CNF(sIntegerIndex(3)), assigned.calc_CNF(sIntegerIndex(3)));
    EXPECT_EQ(1u, assigned.m_index_Scopes.size());

    sIndexableIdentifier placeholder;
    EXPECT_EQ(nullptr, placeholder.m_variable_Store);
    EXPECT_EQ(0, placeholder.m_first_CNFVariable);
    EXPECT_EQ(0, placeholder.m_CNF_Count);
    // With a count of 0 the block is empty, so even the number 0, equal to the first variable,
    // belongs to no identifier.
    EXPECT_TRUE(placeholder.translate_CNFVariable(0).is_Null());
}

TEST(IndexableIdentifier, TwoScopesNumberNameAndTranslate)
{
    sVariableStore_CNF store;
    store.alloc_CNFVariables(9);
    sIndexableIdentifier family(&store, "N", sIntegerScope(0, 4), sIntegerScope(0, 2));
    ASSERT_EQ(10, family.m_first_CNFVariable);
    EXPECT_EQ(15, family.m_CNF_Count);

    // The second scope has 3 values, so the number is 10 + 2 * 3 + 1 = 17.
    EXPECT_EQ(17, family.calc_CNF(sIntegerIndex(2), sIntegerIndex(1)));
    EXPECT_EQ("N_2^1", family.calc_String(sIntegerIndex(2), sIntegerIndex(1)));

    sSpecifiedIdentifier back = family.translate_CNFVariable(17);
    EXPECT_EQ(&family, back.m_indexable_Identifier);
    EXPECT_EQ((std::vector<int>{2, 1}), values_Of(back));
    EXPECT_EQ(17, back.calc_CNF());
    EXPECT_EQ("N_2^1", back.calc_String());

    // The block covers 10 to 24, so 9 and 25 are its nearest outside neighbours and 24 is its last
    // member.
    EXPECT_TRUE(family.translate_CNFVariable(9).is_Null());
    EXPECT_TRUE(family.translate_CNFVariable(25).is_Null());
    EXPECT_FALSE(family.translate_CNFVariable(24).is_Null());
}

// Scope shapes, as (first, last) pairs, for the round trip below.
const std::vector<std::vector<std::pair<int, int>>> SCOPE_SHAPES = {
    {},
    {{0, 6}},
    {{3, 5}, {-2, 1}},
    {{0, 1}, {1, 3}, {-1, 0}},
    {{0, 2}, {0, 1}, {5, 6}, {0, 2}},
    {{1, 2}, {0, 1}, {0, 0}, {0, 2}, {7, 8}},
};

// Checks the numbering against an independently counted tuple for zero to five scopes, including
// negative, non-zero and single-value ranges.
TEST(IndexableIdentifier, EveryNumberTranslatesBackToItsIndices)
{
    for (const auto &shape : SCOPE_SHAPES)
    {
        // The shapes all differ in their number of scopes, so the size alone tells which one
        // failed.
        SCOPED_TRACE(shape.size());
        sVariableStore_CNF store;
        store.alloc_CNFVariables(6);
        std::vector<sIntegerScope> scopes;
        for (const auto &range : shape)
        {
            scopes.push_back(sIntegerScope(range.first, range.second));
        }
        // Pointers are collected only after the scopes vector is complete, because a push_back
        // that reallocates would leave earlier pointers dangling.
        std::vector<const sIndexScope *> pointers;
        for (const sIntegerScope &scope : scopes)
        {
            pointers.push_back(&scope);
        }
        sIndexableIdentifier family(&store, "F", pointers);
        // Starting at 1 gives the shape without scopes exactly one variable.
        int expected_Count = 1;
        for (const sIntegerScope &scope : scopes)
        {
            expected_Count *= scope.get_Size();
        }
        ASSERT_EQ(expected_Count, family.m_CNF_Count);
        // Six numbers were taken beforehand, so the family starts at 7 and the next free number is
        // 7 plus its size.
        ASSERT_EQ(7 + expected_Count, store.get_Last_CNFVariable());

        int expected_Number = family.m_first_CNFVariable;
        // Row-major over the scopes: counting up the tuples in order counts up the numbers.
        std::vector<int> tuple;
        for (const sIntegerScope &scope : scopes)
        {
            tuple.push_back(scope.m_first);
        }
        for (int n = 0; n < expected_Count; ++n, ++expected_Number)
        {
            sSpecifiedIdentifier back = family.translate_CNFVariable(expected_Number);
            ASSERT_EQ(&family, back.m_indexable_Identifier);
            ASSERT_EQ(tuple, values_Of(back));
            ASSERT_EQ(expected_Number, back.calc_CNF());
            ASSERT_EQ(expected_Number, family.calc_CNF(back.m_scope_Indices));
            ASSERT_EQ(family.calc_String(back.m_scope_Indices).substr(0, 1), "F");

            // Advances the tuple like an odometer, last position fastest. With scopes 3..5 and
            // -2..1, (3, 1) overflows in the last place, resets it to -2 and carries to (4, -2).
            // For the empty shape k starts at -1 and the loop is skipped.
            for (int k = (int)tuple.size() - 1; k >= 0; --k)
            {
                if (++tuple[k] <= scopes[k].m_last)
                {
                    break;
                }
                tuple[k] = scopes[k].m_first;
            }
        }
        EXPECT_TRUE(family.translate_CNFVariable(family.m_first_CNFVariable - 1).is_Null());
        EXPECT_TRUE(family.translate_CNFVariable(family.m_first_CNFVariable + expected_Count).is_Null());
    }
}

TEST(IndexableIdentifier, NamesByArity)
{
    sVariableStore_CNF store;
    sIntegerIndex i(1), j(2), k(3), l(4);
    // The family has no scopes, yet it builds names for one to four indices: the separators depend
    // on the number of indices passed, not on the declared scopes.
    sIndexableIdentifier family(&store, "vertex_occupancy");
    EXPECT_EQ("vertex_occupancy", family.calc_String());
    EXPECT_EQ("vertex_occupancy_3", family.calc_String(k));
    EXPECT_EQ("vertex_occupancy_1^2", family.calc_String(i, j));
    EXPECT_EQ("vertex_occupancy_1^2/3", family.calc_String(i, j, k));
    EXPECT_EQ("vertex_occupancy.1.2.3.4", family.calc_String(std::vector<const sIndex *>{&i, &j, &k, &l}));

    sIntegerScope s2(0, 1), s3(0, 2), s4(0, 3), s5(0, 4);
    sIndexableIdentifier four(&store, "Q", std::vector<const sIndexScope *>{&s2, &s3, &s4, &s5});
    sSpecifiedIdentifier specified(&four, std::vector<const sIndex *>{&i, &j, &k, &l});
    EXPECT_EQ("Q.1.2.3.4", specified.calc_String());
    // Sizes are 2, 3, 4 and 5; the offset is built from the outside in: 1, then 5, 23 and 119.
    // That is the last of the 120 variables, and the size of the first scope is never a factor.
    EXPECT_EQ(four.m_first_CNFVariable + ((1 * 3 + 2) * 4 + 3) * 5 + 4, specified.calc_CNF());
}

TEST(IndexableIdentifier, BadScopesAllocateNothing)
{
    sVariableStore_CNF store;
    int64_t before = produced_Variables();
    // Two reversed scopes would multiply to a positive size and overlap later families.
    sIndexableIdentifier reversed(&store, "R", sIntegerScope(5, 3), sIntegerScope(4, 2));
    EXPECT_EQ(0, reversed.m_CNF_Count);
    sIndexableIdentifier empty(&store, "E", sIntegerScope(0, -1));
    EXPECT_EQ(0, empty.m_CNF_Count);
    // 100000 * 100000 is 10^10, beyond the range of int, so the family gets no variables instead
    // of an overflowed count.
    sIndexableIdentifier huge(&store, "H", sIntegerScope(0, 99999), sIntegerScope(0, 99999));
    EXPECT_EQ(0, huge.m_CNF_Count);
    EXPECT_EQ(1, store.get_Last_CNFVariable());
    EXPECT_EQ(before, produced_Variables());
    EXPECT_TRUE(reversed.translate_CNFVariable(1).is_Null());

    // Too few or too many indices do not read past the scopes.
    sIndexableIdentifier two(&store, "T", sIntegerScope(0, 2), sIntegerScope(0, 2));
    // A missing index counts as offset 0, giving 2 * 3 + 0 = 6. In the next check the surplus
    // third index is ignored, giving 2 * 3 + 1 = 7.
    EXPECT_EQ(two.m_first_CNFVariable + 6, two.calc_CNF(sIntegerIndex(2)));
    EXPECT_EQ(two.m_first_CNFVariable + 7, two.calc_CNF(sIntegerIndex(2), sIntegerIndex(1), sIntegerIndex(1)));
}

/*----------------------------------------------------------------------------*/

TEST(StateIdentifier, Log2AndExp2)
{
    // The logarithm is rounded up to the number of bits needed to tell that many states apart: 4
    // states need 2 bits, 5 already need 3. Zero and negative input yield 0.
    const int cases[][2] = {{-4, 0}, {0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {8, 3}, {9, 4}, {1025, 11}};
    for (const auto &c : cases)
    {
        EXPECT_EQ(c[1], sIndexableStateIdentifier::calc_Log2(c[0])) << c[0];
    }
    // The answer is 31 although 2^31 itself is no longer an int, so the computation must not
    // overflow on the way.
    EXPECT_EQ(31, sIndexableStateIdentifier::calc_Log2(INT_MAX));
    EXPECT_EQ(1, sIndexableStateIdentifier::calc_Exp2(0));
    // Negative exponents are treated like 0.
    EXPECT_EQ(1, sIndexableStateIdentifier::calc_Exp2(-3));
    EXPECT_EQ(8, sIndexableStateIdentifier::calc_Exp2(3));
    // 2^30 is the largest power of two that an int can hold.
    EXPECT_EQ(1 << 30, sIndexableStateIdentifier::calc_Exp2(30));
}

TEST(StateIdentifier, BitsAreConsecutiveAndLast)
{
    sVariableStore_CNF store;
    int64_t before = produced_Variables();
    // Five states need 3 bits, so 4 * 2 * 3 = 24 variables are taken, numbers 1 to 24.
    sIndexableStateIdentifier occupancy(&store, "occ", 5, sIntegerScope(0, 3), sIntegerScope(0, 1));
    EXPECT_EQ(3, occupancy.m_bit_Count);
    EXPECT_EQ(24, occupancy.m_bit_Identifier.m_CNF_Count);
    EXPECT_EQ(25, store.get_Last_CNFVariable());
    EXPECT_EQ(before + 24, produced_Variables());

    int expected = 1;
    for (int v = 0; v < 4; ++v)
    {
        for (int t = 0; t < 2; ++t)
        {
            for (int b = 0; b < 3; ++b, ++expected)
            {
                sSpecifiedStateIdentifier X(&occupancy, sIntegerIndex(v), sIntegerIndex(t));
                // The number is 1 + (v * 2 + t) * 3 + b; for v = 2, t = 1, b = 0 that is 16. The
                // bits of one state variable are thus neighbours.
                ASSERT_EQ(expected, X.calc_CNF(b));
                ASSERT_EQ("occ_" + std::to_string(v) + "^" + std::to_string(t) + "/" + std::to_string(b),
                          X.calc_String(b));
                sSpecifiedIdentifier back = occupancy.translate_CNFVariable(expected);
                // Translation answers in terms of the inner bit family, with the bit as an
                // ordinary last index, not in terms of the state family.
                ASSERT_EQ(&occupancy.m_bit_Identifier, back.m_indexable_Identifier);
                ASSERT_EQ((std::vector<int>{v, t, b}), values_Of(back));
            }
        }
    }
    EXPECT_TRUE(occupancy.translate_CNFVariable(25).is_Null());
    EXPECT_TRUE(occupancy.translate_CNFVariable(0).is_Null());
}

// Four states need 2 bits, so each family has one more scope of size 2 than declared. The bit also
// counts as an index in names, which is why three indices already give the dotted form.
TEST(StateIdentifier, NamesAndNumbersForEveryArity)
{
    sVariableStore_CNF store;
    sIntegerIndex i(1), j(0), k(1), l(0);
    sIndexableStateIdentifier zero(&store, "Z", 4);
    sIndexableStateIdentifier one(&store, "O", 4, sIntegerScope(0, 1));
    sIndexableStateIdentifier two(&store, "T", 4, sIntegerScope(0, 1), sIntegerScope(0, 1));
    sIndexableStateIdentifier three(&store, "H", 4, sIntegerScope(0, 1), sIntegerScope(0, 1), sIntegerScope(0, 1));
    sIntegerScope s(0, 1);
    // The same scope object may be listed several times; each entry counts as a separate
    // dimension.
    sIndexableStateIdentifier four(&store, "F", 4, std::vector<const sIndexScope *>{&s, &s, &s, &s});

    struct Case
    {
        sSpecifiedStateIdentifier X;
        std::string name;
        int number;
    };
    // All rows ask for bit 1. For three indices 1, 0, 1 the offset is ((1 * 2 + 0) * 2 + 1) * 2 +
    // 1 = 11; a further index 0 makes it 10 * 2 + 1 = 21.
    const Case cases[] = {
        {sSpecifiedStateIdentifier(&zero), "Z_1", zero.m_bit_Identifier.m_first_CNFVariable + 1},
        {sSpecifiedStateIdentifier(&one, i), "O_1^1", one.m_bit_Identifier.m_first_CNFVariable + 3},
        {sSpecifiedStateIdentifier(&two, i, j), "T_1^0/1", two.m_bit_Identifier.m_first_CNFVariable + 5},
        {sSpecifiedStateIdentifier(&three, i, j, k), "H.1.0.1.1", three.m_bit_Identifier.m_first_CNFVariable + 11},
        {sSpecifiedStateIdentifier(&four, std::vector<const sIndex *>{&i, &j, &k, &l}), "F.1.0.1.0.1",
         four.m_bit_Identifier.m_first_CNFVariable + 21},
    };
    for (const Case &c : cases)
    {
        EXPECT_EQ(c.name, c.X.calc_String(1));
        EXPECT_EQ(c.number, c.X.calc_CNF(1)) << c.name;
        // Copies clone their indices and answer the same.
        sSpecifiedStateIdentifier copy = c.X;
        sSpecifiedStateIdentifier assigned;
        assigned = copy;
        EXPECT_EQ(c.number, assigned.calc_CNF(1));
        for (size_t n = 0; n < assigned.m_scope_Indices.size(); ++n)
        {
            // Compares the pointers, not the values: an assigned identifier must hold index
            // objects of its own.
            EXPECT_NE(c.X.m_scope_Indices[n], assigned.m_scope_Indices[n]);
        }
    }
    EXPECT_EQ("H.1.0.1.1", three.calc_String(i, j, k, 1));
    EXPECT_EQ(three.m_bit_Identifier.m_first_CNFVariable + 11, three.calc_CNF(i, j, k, 1));
    // The vector form uses dots even for a single index, whereas the specified identifier above
    // names the same bit O_1^1.
    EXPECT_EQ("O.1.1", one.calc_String(std::vector<const sIndex *>{&i}, 1));
}

// One state needs no bits, so the family is valid but empty: it records the store position 3 as
// its first number and takes nothing. A later family may start at that same number.
TEST(StateIdentifier, OneStateHasNoVariables)
{
    sVariableStore_CNF store;
    store.alloc_CNFVariables(2);
    int64_t before = produced_Variables();
    sIndexableStateIdentifier single(&store, "S", 1, sIntegerScope(0, 9));
    sIndexableStateIdentifier none(&store, "N", 0);
    EXPECT_EQ(0, single.m_bit_Count);
    EXPECT_EQ(0, single.m_bit_Identifier.m_CNF_Count);
    EXPECT_EQ(3, single.m_bit_Identifier.m_first_CNFVariable);
    EXPECT_EQ(3, store.get_Last_CNFVariable());
    EXPECT_EQ(before, produced_Variables());
    EXPECT_TRUE(single.translate_CNFVariable(3).is_Null());
    // The vector form over a bit scope of size 0 must not divide by it.
    sIntegerIndex v(4);
    // The offset is 4 * 0 + 0, so the result is just the first number, although no variable
    // belongs to it.
    EXPECT_EQ(3 + 0, single.calc_CNF(std::vector<const sIndex *>{&v}, 0));

    sIndexableStateIdentifier copy = single;
    EXPECT_EQ(1, copy.m_state_Count);
    sIndexableStateIdentifier placeholder;
    EXPECT_EQ(0, placeholder.m_state_Count);
    EXPECT_EQ(0, placeholder.m_bit_Count);
}

// Default-constructed identifiers have no family to ask, so they answer with number 0 and an empty
// name. Since stores start at 1, 0 cannot be mistaken for an allocated variable.
TEST(SpecifiedIdentifier, NullFamilyIsEmpty)
{
    sSpecifiedIdentifier empty;
    EXPECT_TRUE(empty.is_Null());
    EXPECT_EQ(0, empty.calc_CNF());
    EXPECT_EQ("", empty.calc_String());
    sSpecifiedStateIdentifier no_State;
    EXPECT_EQ(0, no_State.calc_CNF(0));
    EXPECT_EQ("", no_State.calc_String(0));
}

/*----------------------------------------------------------------------------*/
// Screen output

TEST(IndexableIdentifier, ScreenOutputByArity)
{
    // All families below share this store, so the printed numbers run on from 1 to 20; inserting
    // or reordering a family changes every expectation after it.
    sVariableStore_CNF store;
    sIndexableIdentifier zero(&store, "z");
    // The prefix passed to to_Stream() is put in front of every line, including the closing
    // bracket.
    EXPECT_EQ("  Indexable identifier (type = 0-ary) [\n"
              "      z->1\n"
              "  ]\n",
              cnf_check::capture_Stream([&](FILE *f) { zero.to_Stream(f, "  "); }));

    sIndexableIdentifier one(&store, "u", sIntegerScope(0, 2));
    // Each entry is followed by a tab, even the last in a row, so the expected text has a tab
    // before the line break.
    EXPECT_EQ("Indexable identifier (type = unary) [\n"
              "    u_0 -> 2\tu_1 -> 3\tu_2 -> 4\t\n"
              "]\n",
              cnf_check::capture_Stream([&](FILE *f) { one.to_Stream(f); }));

    sIndexableIdentifier two(&store, "b", sIntegerScope(0, 1), sIntegerScope(3, 4));
    EXPECT_EQ("Indexable identifier (type = binary) [\n"
              "    b_0^3 -> 5\tb_0^4 -> 6\t\n"
              "    b_1^3 -> 7\tb_1^4 -> 8\t\n"
              "]\n",
              cnf_check::capture_Stream([&](FILE *f) { two.to_Stream(f); }));

    sIndexableIdentifier three(&store, "t", sIntegerScope(0, 1), sIntegerScope(0, 1), sIntegerScope(0, 1));
    // A row runs over the last index. When the middle index wraps as well, a blank line separates
    // the blocks, but none follows the final block.
    EXPECT_EQ("Indexable identifier (type = ternary) [\n"
              "    t_0^0/0 -> 9\tt_0^0/1 -> 10\t\n"
              "    t_0^1/0 -> 11\tt_0^1/1 -> 12\t\n"
              "\n"
              "    t_1^0/0 -> 13\tt_1^0/1 -> 14\t\n"
              "    t_1^1/0 -> 15\tt_1^1/1 -> 16\t\n"
              "]\n",
              cnf_check::capture_Stream([&](FILE *f) { three.to_Stream(f); }));

    sIntegerScope s(0, 1);
    sIntegerScope single(0, 0);
    sIndexableIdentifier four(&store, "q", std::vector<const sIndexScope *>{&s, &single, &single, &s});
    // Each further index that wraps adds a blank line. The two middle scopes have one value each
    // and wrap together with the last index, hence two blank lines between the rows.
    EXPECT_EQ("Indexable identifier (type = 4-ary) [\n"
              "    q.0.0.0.0 -> 17\tq.0.0.0.1 -> 18\t\n"
              "\n"
              "\n"
              "    q.1.0.0.0 -> 19\tq.1.0.0.1 -> 20\t\n"
              "]\n",
              cnf_check::capture_Stream([&](FILE *f) { four.to_Stream(f); }));
}

TEST(StateIdentifier, ScreenOutputWrapsTheBitFamily)
{
    sVariableStore_CNF store;
    // Three states need 2 bits. Without scopes of its own, the state family holds a unary bit
    // family, which is printed four spaces deeper inside the outer brackets.
    sIndexableStateIdentifier state(&store, "s", 3);
    EXPECT_EQ("Indexable identifier (|States| = 3, log_2|States| = 2) [\n"
              "    Indexable identifier (type = unary) [\n"
              "        s_0 -> 1\ts_1 -> 2\t\n"
              "    ]\n"
              "]\n",
              cnf_check::capture_Stream([&](FILE *f) { state.to_Stream(f); }));
}

} // namespace
