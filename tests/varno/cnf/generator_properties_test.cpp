/*
 * Properties of every count/generate pair of both clause generators, over many random operand
 * sets: the lines written equal the count, the variables allocated equal what the count added,
 * every literal names an operand bit or a fresh auxiliary variable, the statistics move as
 * they should, named mode writes the same clauses by name, and, by brute force over every
 * assignment of the operands' bits, the clauses are satisfiable exactly where the
 * constraint's meaning holds.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>

#include "cnf_check.h"
#include "varno/cnf/advanced_generator.h"
#include "varno/core/statistics.h"

using namespace sVarno;
using cnf_check::Clause;

namespace
{

// Checks the count, generate and meaning of each constraint shape against one another on random
// operands, for the standard and the advanced generator. all_Members lists the shapes as Member
// records; for each, make draws a Config, and check_Member builds a Universe from it and runs
// count, then generate by number, then generate by name on a copy. The numbered clauses are parsed
// and handed to a solver, which must agree with meaning for every assignment of the operand bits.
// The order matters: the count comes first to show that it changes nothing, and the copy is made
// before the real generate call moves the store.
typedef sSpecifiedStateIdentifier S;
typedef std::vector<S> States;

// The operands of one check, each its own state variable (member 1 of a family over 0 .. 1),
// after three spare variables that warm-up calls use to create auxiliary families first.
class Universe
{
public:
    // The spare variables come first and have three states, so they fill two bits each and the
    // operands start behind them. Each operand is member 1 of its family, so its bits lie behind
    // those of member 0 and a wrong member offset shows up as a wrong literal.
    Universe(const std::vector<int> &state_counts) : m_states(state_counts)
    {
        for (int w = 0; w < 3; ++w)
        {
            m_families.emplace_back(new sIndexableStateIdentifier(&m_store, "w" + std::to_string(w), 3));
            m_warm.push_back(S(m_families.back().get()));
        }
        for (size_t i = 0; i < state_counts.size(); ++i)
        {
            m_families.emplace_back(
                new sIndexableStateIdentifier(&m_store, "x" + std::to_string(i), state_counts[i], sIntegerScope(0, 1)));
            m_ops.push_back(S(m_families.back().get(), sIntegerIndex(1)));
        }
    }

    // The families hold the address of m_store, so a copied Universe would have families that
    // point into the old one.
    Universe(const Universe &) = delete;

    // Declared before the families, so it is destroyed after them.
    sVariableStore_CNF m_store;
    // Held through pointers because the operands keep raw addresses of the families, which must
    // not move when the vector grows.
    std::vector<std::unique_ptr<sIndexableStateIdentifier>> m_families;
    std::vector<S> m_warm;
    std::vector<S> m_ops;
    std::vector<int> m_states;
};

// Refers to vectors owned elsewhere, so it must not outlive the Universe and the Config it was
// made from.
struct Args
{
    const std::vector<S> &ops;
    const std::vector<int> &k;
    const std::vector<int> &sizes;

    // The caller keeps from + count within ops; nothing is checked here. A count of 0 gives an
    // empty vector.
    States slice(size_t from, size_t count) const { return States(ops.begin() + from, ops.begin() + from + count); }
};

// What one random draw fixes before any variable exists. The operands themselves are created
// later, from states alone.
struct Config
{
    std::vector<int> states; // per operand
    std::vector<int> k;      // constants
    std::vector<int> sizes;  // vector lengths, member specific
};

// The int reference is the running total of auxiliary variables, to which a count adds its own;
// the result is the number of lines.
typedef std::function<int(sStateClauseGenerator &, int &, const Args &)> CountFn;
// The final flag selects named mode; the result is the number of lines the call says it wrote.
typedef std::function<int(sStateClauseGenerator &, FILE *, const Args &, bool)> GenerateFn;
// Says whether the operand codes satisfy the constraint. It is written without the generator, so
// that it can serve as an independent reference. Codes beyond the state count are passed in as
// well.
typedef std::function<bool(const std::vector<int> &, const std::vector<int> &, const Args &, bool)> MeaningFn;
typedef std::function<Config(std::mt19937 &)> MakeFn;

struct Member
{
    // Also used as a key: check_Member compares it with AllDifferenceConstraint to apply that
    // shape's special rules, so changing the text there needs the same change here.
    std::string name;
    bool counts_Clauses; // its lines go to "Produced CNF clauses"
    MakeFn make;
    CountFn count;
    GenerateFn generate;
    // codes of the operands, their state counts, the arguments, advanced generator or not
    MeaningFn meaning;
};

// Has 1, which needs no bits, powers of two, which leave no unused code, and counts in between,
// which do leave some.
const int STATE_CHOICES[] = {1, 2, 3, 4, 5, 6, 8, 9, 12, 16};
// Bounds the brute force: ten operand bits mean at most 1024 solver calls for one configuration.
const int MAX_VISIBLE_BITS = 10;

int pick_States(std::mt19937 &rng) { return STATE_CHOICES[rng() % (sizeof(STATE_CHOICES) / sizeof(STATE_CHOICES[0]))]; }

// Mostly a state of the variable, sometimes an unused code or no code at all.
int pick_Constant(std::mt19937 &rng, int states)
{
    // The number of codes the bits can hold. With 5 states it is 8, so the cases below give -1, 8,
    // 11 and 7, and the default one of 0 to 4. 11 is 1011 in binary with low bits 3, so a constant
    // cut to three bits would pass for a state. With a power of two, codes - 1 is itself a state.
    int codes = 1 << sIndexableStateIdentifier::calc_Log2(states);
    switch (rng() % 10)
    {
    case 0:
        return -1;
    case 1:
        return codes;
    case 2:
        return codes + 3;
    case 3:
        return codes - 1;
    default:
        return (int)(rng() % states);
    }
}

// groups[i] names the state-count group of operand i; operands of one group share it.
Config make_Config(std::mt19937 &rng, const std::vector<int> &groups, const std::vector<int> &constant_Of)
{
    // Draws a whole configuration again whenever it is too wide, so no operand is cut down
    // afterwards.
    for (;;)
    {
        std::map<int, int> group_States;
        Config config;
        int bits = 0;
        for (int g : groups)
        {
            // The first operand of a group picks the state count and the later ones reuse it,
            // which gives compared variables the same number of bits.
            if (group_States.count(g) == 0)
            {
                group_States[g] = pick_States(rng);
            }
            config.states.push_back(group_States[g]);
            // Added per operand and not per group, since each operand has its own bits: two
            // operands with 9 states cost 4 + 4 = 8.
            bits += sIndexableStateIdentifier::calc_Log2(group_States[g]);
        }
        if (bits > MAX_VISIBLE_BITS)
        {
            continue;
        }
        // constant_Of holds operand positions, so k[i] is drawn to fit operand constant_Of[i]. The
        // entries of k follow that list and not the operand order.
        for (int op : constant_Of)
        {
            config.k.push_back(pick_Constant(rng, config.states[op]));
        }
        return config;
    }
}

// Builds the table of shapes. In each entry the count and the generate call must pass the same
// operands in the same order, and meaning must read x by those positions, because x[i] is the code
// of ops[i].
std::vector<Member> all_Members()
{
    std::vector<Member> members;

    // Satisfied exactly by codes below the state count: with 5 states, codes 5, 6 and 7 must be
    // refused.
    members.push_back(
        {"Alignment", true, [](std::mt19937 &rng) { return make_Config(rng, {0}, {}); },
         [](sStateClauseGenerator &g, int &aux, const Args &a) { return g.count_Alignment(aux, a.ops[0]); },
         [](sStateClauseGenerator &g, FILE *f, const Args &a, bool n) { return g.generate_Alignment(f, a.ops[0], n); },
         [](const std::vector<int> &x, const std::vector<int> &s, const Args &, bool) { return x[0] < s[0]; }});

    // A constant the bits cannot hold equals no code, so the clauses must then be unsatisfiable
    // for every assignment.
    members.push_back(
        {"Equality(X,c)", true, [](std::mt19937 &rng) { return make_Config(rng, {0}, {0}); },
         [](sStateClauseGenerator &g, int &aux, const Args &a) { return g.count_Equality(aux, a.ops[0], a.k[0]); },
         [](sStateClauseGenerator &g, FILE *f, const Args &a, bool n) {
             return g.generate_Equality(f, a.ops[0], a.k[0], n);
         },
         [](const std::vector<int> &x, const std::vector<int> &, const Args &a, bool) { return x[0] == a.k[0]; }});

    // With a constant outside the codes the meaning is true everywhere, which matches a generator
    // that writes no line.
    members.push_back(
        {"Disequality", true, [](std::mt19937 &rng) { return make_Config(rng, {0}, {0}); },
         [](sStateClauseGenerator &g, int &aux, const Args &a) { return g.count_Disequality(aux, a.ops[0], a.k[0]); },
         [](sStateClauseGenerator &g, FILE *f, const Args &a, bool n) {
             return g.generate_Disequality(f, a.ops[0], a.k[0], n);
         },
         [](const std::vector<int> &x, const std::vector<int> &, const Args &a, bool) { return x[0] != a.k[0]; }});

    // Both operands belong to group 0 and so have equal bit counts. No alignment is part of this
    // shape, so equal unused codes count as equal too.
    members.push_back(
        {"Equality(X,Y)", true,
         [](std::mt19937 &rng) {
             return make_Config(rng, {0, 0}, {});
         },
         [](sStateClauseGenerator &g, int &aux, const Args &a) { return g.count_Equality(aux, a.ops[0], a.ops[1]); },
         [](sStateClauseGenerator &g, FILE *f, const Args &a, bool n) {
             return g.generate_Equality(f, a.ops[0], a.ops[1], n);
         },
         [](const std::vector<int> &x, const std::vector<int> &, const Args &, bool) { return x[0] == x[1]; }});

    // An implication, so any assignment with A and B different must stay satisfiable whatever C
    // and D are. Each compared pair has its own group, so the two widths can differ.
    members.push_back({"ConditionalEquality(A,B,C,D)", true,
                       [](std::mt19937 &rng) {
                           return make_Config(rng, {0, 0, 1, 1}, {});
                       },
                       [](sStateClauseGenerator &g, int &aux, const Args &a) {
                           return g.count_ConditionalEquality(aux, a.ops[0], a.ops[1], a.ops[2], a.ops[3]);
                       },
                       [](sStateClauseGenerator &g, FILE *f, const Args &a, bool n) {
                           return g.generate_ConditionalEquality(f, a.ops[0], a.ops[1], a.ops[2], a.ops[3], n);
                       },
                       [](const std::vector<int> &x, const std::vector<int> &, const Args &, bool) {
                           return x[0] != x[1] || x[2] == x[3];
                       }});

    // The constant belongs to A alone, while B and C share a group because they are compared with
    // each other.
    members.push_back({"ConditionalEquality(A,a,B,C)", true,
                       [](std::mt19937 &rng) {
                           return make_Config(rng, {0, 1, 1}, {0});
                       },
                       [](sStateClauseGenerator &g, int &aux, const Args &a) {
                           return g.count_ConditionalEquality(aux, a.ops[0], a.k[0], a.ops[1], a.ops[2]);
                       },
                       [](sStateClauseGenerator &g, FILE *f, const Args &a, bool n) {
                           return g.generate_ConditionalEquality(f, a.ops[0], a.k[0], a.ops[1], a.ops[2], n);
                       },
                       [](const std::vector<int> &x, const std::vector<int> &, const Args &a, bool) {
                           return x[0] != a.k[0] || x[1] == x[2];
                       }});

    // Both constants may lie outside the codes. An impossible a makes the implication true
    // everywhere; an impossible b forbids A = a.
    members.push_back({"ConditionalEquality(A,a,B,b)", true,
                       [](std::mt19937 &rng) {
                           return make_Config(rng, {0, 1}, {0, 1});
                       },
                       [](sStateClauseGenerator &g, int &aux, const Args &a) {
                           return g.count_ConditionalEquality(aux, a.ops[0], a.k[0], a.ops[1], a.k[1]);
                       },
                       [](sStateClauseGenerator &g, FILE *f, const Args &a, bool n) {
                           return g.generate_ConditionalEquality(f, a.ops[0], a.k[0], a.ops[1], a.k[1], n);
                       },
                       [](const std::vector<int> &x, const std::vector<int> &, const Args &a, bool) {
                           return x[0] != a.k[0] || x[1] == a.k[1];
                       }});

    // Both equalities hang on the one condition, so a single unequal pair is enough to break the
    // constraint when A equals B.
    members.push_back(
        {"ConditionalEquality(A,B,C,D,E,F)", true,
         [](std::mt19937 &rng) {
             return make_Config(rng, {0, 0, 1, 1, 2, 2}, {});
         },
         [](sStateClauseGenerator &g, int &aux, const Args &a) {
             return g.count_ConditionalEquality(aux, a.ops[0], a.ops[1], a.ops[2], a.ops[3], a.ops[4], a.ops[5]);
         },
         [](sStateClauseGenerator &g, FILE *f, const Args &a, bool n) {
             return g.generate_ConditionalEquality(f, a.ops[0], a.ops[1], a.ops[2], a.ops[3], a.ops[4], a.ops[5], n);
         },
         [](const std::vector<int> &x, const std::vector<int> &, const Args &, bool) {
             return x[0] != x[1] || (x[2] == x[3] && x[4] == x[5]);
         }});

    // Three independent groups, each with a constant of its own, so mixed cases such as a possible
    // condition with one impossible consequent can be drawn.
    members.push_back(
        {"ConditionalEquality(A,a,B,b,C,c)", true,
         [](std::mt19937 &rng) {
             return make_Config(rng, {0, 1, 2}, {0, 1, 2});
         },
         [](sStateClauseGenerator &g, int &aux, const Args &a) {
             return g.count_ConditionalEquality(aux, a.ops[0], a.k[0], a.ops[1], a.k[1], a.ops[2], a.k[2]);
         },
         [](sStateClauseGenerator &g, FILE *f, const Args &a, bool n) {
             return g.generate_ConditionalEquality(f, a.ops[0], a.k[0], a.ops[1], a.k[1], a.ops[2], a.k[2], n);
         },
         [](const std::vector<int> &x, const std::vector<int> &, const Args &a, bool) {
             return x[0] != a.k[0] || (x[1] == a.k[1] && x[2] == a.k[2]);
         }});

    // Mixes a consequent with a constant and one between two variables; the constants go to
    // operands 0 and 1, the shared group to 2 and 3.
    members.push_back(
        {"ConditionalEquality(A,a,B,b,C,D)", true,
         [](std::mt19937 &rng) {
             return make_Config(rng, {0, 1, 2, 2}, {0, 1});
         },
         [](sStateClauseGenerator &g, int &aux, const Args &a) {
             return g.count_ConditionalEquality(aux, a.ops[0], a.k[0], a.ops[1], a.k[1], a.ops[2], a.ops[3]);
         },
         [](sStateClauseGenerator &g, FILE *f, const Args &a, bool n) {
             return g.generate_ConditionalEquality(f, a.ops[0], a.k[0], a.ops[1], a.k[1], a.ops[2], a.ops[3], n);
         },
         [](const std::vector<int> &x, const std::vector<int> &, const Args &a, bool) {
             return x[0] != a.k[0] || (x[1] == a.k[1] && x[2] == x[3]);
         }});

    // Constants belong to the first three operands; operands 3 and 4 form the compared pair.
    members.push_back({"ConditionalEquality(A,a,B,b,C,c,D,E)", true,
                       [](std::mt19937 &rng) {
                           return make_Config(rng, {0, 1, 2, 3, 3}, {0, 1, 2});
                       },
                       [](sStateClauseGenerator &g, int &aux, const Args &a) {
                           return g.count_ConditionalEquality(aux, a.ops[0], a.k[0], a.ops[1], a.k[1], a.ops[2], a.k[2],
                                                              a.ops[3], a.ops[4]);
                       },
                       [](sStateClauseGenerator &g, FILE *f, const Args &a, bool n) {
                           return g.generate_ConditionalEquality(f, a.ops[0], a.k[0], a.ops[1], a.k[1], a.ops[2],
                                                                 a.k[2], a.ops[3], a.ops[4], n);
                       },
                       [](const std::vector<int> &x, const std::vector<int> &, const Args &a, bool) {
                           return x[0] != a.k[0] || (x[1] == a.k[1] && x[2] == a.k[2] && x[3] == x[4]);
                       }});

    // Six operands share the ten-bit limit, so the wide state counts are often rejected here and
    // drawn again.
    members.push_back({"ConditionalEquality(A,a,B,b,C,c,D,d,E,F)", true,
                       [](std::mt19937 &rng) {
                           return make_Config(rng, {0, 1, 2, 3, 4, 4}, {0, 1, 2, 3});
                       },
                       [](sStateClauseGenerator &g, int &aux, const Args &a) {
                           return g.count_ConditionalEquality(aux, a.ops[0], a.k[0], a.ops[1], a.k[1], a.ops[2], a.k[2],
                                                              a.ops[3], a.k[3], a.ops[4], a.ops[5]);
                       },
                       [](sStateClauseGenerator &g, FILE *f, const Args &a, bool n) {
                           return g.generate_ConditionalEquality(f, a.ops[0], a.k[0], a.ops[1], a.k[1], a.ops[2],
                                                                 a.k[2], a.ops[3], a.k[3], a.ops[4], a.ops[5], n);
                       },
                       [](const std::vector<int> &x, const std::vector<int> &, const Args &a, bool) {
                           return x[0] != a.k[0]
                               || (x[1] == a.k[1] && x[2] == a.k[2] && x[3] == a.k[3] && x[4] == x[5]);
                       }});

    // Operand 0 is the variable compared and the rest form the vector. Its lines do not reach the
    // clause counter, hence false.
    members.push_back({"DifferenceConstraint", false,
                       [](std::mt19937 &rng) {
                           int elements = rng() % 5;
                           // All operands share one group. With no elements just X is left, and
                           // the constraint must then hold for every code.
                           Config config = make_Config(rng, std::vector<int>(elements + 1, 0), {});
                           config.sizes = {elements};
                           return config;
                       },
                       [](sStateClauseGenerator &g, int &aux, const Args &a) {
                           return g.count_DifferenceConstraint(aux, a.ops[0], a.slice(1, a.sizes[0]));
                       },
                       [](sStateClauseGenerator &g, FILE *f, const Args &a, bool n) {
                           return g.generate_DifferenceConstraint(f, a.ops[0], a.slice(1, a.sizes[0]), n);
                       },
                       [](const std::vector<int> &x, const std::vector<int> &, const Args &, bool) {
                           for (size_t k = 1; k < x.size(); ++k)
                           {
                               if (x[k] == x[0])
                               {
                                   return false;
                               }
                           }
                           return true;
                       }});

    // Zero and one element are drawn as well. For them the standard form has nothing to compare,
    // while the advanced form still limits a single element to its states.
    members.push_back({"AllDifferenceConstraint", false,
                       [](std::mt19937 &rng) {
                           int elements = rng() % 5;
                           Config config = make_Config(rng, std::vector<int>(elements, 0), {});
                           config.sizes = {elements};
                           return config;
                       },
                       [](sStateClauseGenerator &g, int &aux, const Args &a) {
                           return g.count_AllDifferenceConstraint(aux, a.slice(0, a.sizes[0]));
                       },
                       [](sStateClauseGenerator &g, FILE *f, const Args &a, bool n) {
                           return g.generate_AllDifferenceConstraint(f, a.slice(0, a.sizes[0]), n);
                       },
                       [](const std::vector<int> &x, const std::vector<int> &s, const Args &, bool advanced) {
                           // Duplicates collapse in a set, so a smaller size means that two
                           // elements share a code.
                           std::set<int> distinct(x.begin(), x.end());
                           if (distinct.size() != x.size())
                           {
                               return false;
                           }
                           // The permutation sends every element to a slot of V[0]'s states, so
                           // the advanced form also keeps the elements inside them.
                           for (int code : x)
                           {
                               // With 3 states in two bits, code 3 is refused by the advanced form
                               // and accepted by the standard one. Reading s[0] is valid because
                               // the loop body runs only when there is an element.
                               if (advanced && code >= s[0])
                               {
                                   return false;
                               }
                           }
                           return true;
                       }});

    // Each element has its own group and its own constant, so k is as long as the vector and the
    // refusal of short value lists is not drawn here.
    members.push_back({"CaseSplitting", false,
                       [](std::mt19937 &rng) {
                           int elements = rng() % 5;
                           std::vector<int> groups, constant_Of;
                           for (int k = 0; k < elements; ++k)
                           {
                               groups.push_back(k);
                               constant_Of.push_back(k);
                           }
                           Config config = make_Config(rng, groups, constant_Of);
                           config.sizes = {elements};
                           return config;
                       },
                       [](sStateClauseGenerator &g, int &aux, const Args &a) {
                           return g.count_CaseSplitting(aux, a.slice(0, a.sizes[0]), a.k);
                       },
                       [](sStateClauseGenerator &g, FILE *f, const Args &a, bool n) {
                           return g.generate_CaseSplitting(f, a.slice(0, a.sizes[0]), a.k, n);
                       },
                       [](const std::vector<int> &x, const std::vector<int> &, const Args &a, bool) {
                           // The first element is the trigger: unless it equals its constant,
                           // nothing is required. If it does, some later element must equal its
                           // own constant.
                           if (x.empty() || x[0] != a.k[0])
                           {
                               return true;
                           }
                           for (size_t k = 1; k < x.size(); ++k)
                           {
                               if (x[k] == a.k[k])
                               {
                                   return true;
                               }
                           }
                           // Also reached with one element that equals its constant, since no
                           // later element is there to help.
                           return false;
                       }});

    // Operands: A, then the pairs V1[k], V2[k] interleaved, then the surplus V2 element.
    auto large_Make = [](int prefix, std::mt19937 &rng) {
        // Up to three pairs and at most one surplus element. No pairs is a useful case: the
        // condition then has only its constant consequents, or none.
        int pairs = rng() % 4;
        int surplus = rng() % 2;
        std::vector<int> groups, constant_Of;
        for (int p = 0; p < prefix; ++p)
        {
            // Prefix groups start at 100 and the surplus element has group 50, away from the pair
            // groups 0 to 2, so none of them is tied to the width of a pair.
            groups.push_back(100 + p);
            constant_Of.push_back(p);
        }
        for (int k = 0; k < pairs; ++k)
        {
            groups.push_back(k);
            groups.push_back(k);
        }
        if (surplus)
        {
            groups.push_back(50);
        }
        Config config = make_Config(rng, groups, constant_Of);
        // large_Vectors and large_Meaning read these two numbers to find the operands again, so
        // their order is fixed.
        config.sizes = {pairs, surplus};
        return config;
    };
    // Undoes the interleaving: with prefix 1 and two pairs, V1 takes operands 1 and 3, V2 takes 2
    // and 4, and a surplus element would be operand 5.
    auto large_Vectors = [](const Args &a, int prefix, States &V1, States &V2) {
        for (int k = 0; k < a.sizes[0]; ++k)
        {
            V1.push_back(a.ops[prefix + 2 * k]);
            V2.push_back(a.ops[prefix + 2 * k + 1]);
        }
        if (a.sizes[1])
        {
            V2.push_back(a.ops[prefix + 2 * a.sizes[0]]);
        }
    };
    auto large_Meaning = [](const std::vector<int> &x, const Args &a, int prefix, bool advanced) {
        // The standard generator writes nothing for this shape, so every assignment must be
        // satisfiable.
        if (!advanced)
        {
            return true;
        }
        for (int p = 0; p < prefix; ++p)
        {
            if (x[p] != a.k[p])
            {
                // Position 0 is the condition, and failing it makes the implication true. A
                // mismatch at a later position is a broken consequent, and the loop gets there
                // only after the condition has held.
                return p != 0 ? false : true;
            }
        }
        // Compares pairs alone; the surplus element of V2 must have no influence on the result.
        for (int k = 0; k < a.sizes[0]; ++k)
        {
            if (x[prefix + 2 * k] != x[prefix + 2 * k + 1])
            {
                return false;
            }
        }
        return true;
    };

    // Captures by value because the record outlives this function, and references to the local
    // helper lambdas would dangle.
    members.push_back({"LargeConditionalEquality(A,a,V1,V2)", true,
                       [=](std::mt19937 &rng) { return large_Make(1, rng); },
                       [=](sStateClauseGenerator &g, int &aux, const Args &a) {
                           States V1, V2;
                           large_Vectors(a, 1, V1, V2);
                           return g.count_LargeConditionalEquality(aux, a.ops[0], a.k[0], V1, V2);
                       },
                       [=](sStateClauseGenerator &g, FILE *f, const Args &a, bool n) {
                           States V1, V2;
                           large_Vectors(a, 1, V1, V2);
                           return g.generate_LargeConditionalEquality(f, a.ops[0], a.k[0], V1, V2, n);
                       },
                       [=](const std::vector<int> &x, const std::vector<int> &, const Args &a, bool advanced) {
                           return large_Meaning(x, a, 1, advanced);
                       }});

    // The prefix of 3 covers A, B and C, so the pairs start at operand 3. The same number must be
    // given to all four helper calls.
    members.push_back(
        {"LargeConditionalEquality(A,a,B,b,C,c,V1,V2)", true, [=](std::mt19937 &rng) { return large_Make(3, rng); },
         [=](sStateClauseGenerator &g, int &aux, const Args &a) {
             States V1, V2;
             large_Vectors(a, 3, V1, V2);
             return g.count_LargeConditionalEquality(aux, a.ops[0], a.k[0], a.ops[1], a.k[1], a.ops[2], a.k[2], V1, V2);
         },
         [=](sStateClauseGenerator &g, FILE *f, const Args &a, bool n) {
             States V1, V2;
             large_Vectors(a, 3, V1, V2);
             return g.generate_LargeConditionalEquality(f, a.ops[0], a.k[0], a.ops[1], a.k[1], a.ops[2], a.k[2], V1, V2,
                                                        n);
         },
         [=](const std::vector<int> &x, const std::vector<int> &, const Args &a, bool advanced) {
             return large_Meaning(x, a, 3, advanced);
         }});

    // Compares the codes as plain numbers, the highest bit deciding first. Two one-state operands
    // both have code 0, so the result must be unsatisfiable.
    members.push_back(
        {"LEXLess_Constraint", false,
         [](std::mt19937 &rng) {
             return make_Config(rng, {0, 0}, {});
         },
         [](sStateClauseGenerator &g, int &aux, const Args &a) {
             return g.count_LEXLess_Constraint(aux, a.ops[0], a.ops[1]);
         },
         [](sStateClauseGenerator &g, FILE *f, const Args &a, bool n) {
             return g.generate_LEXLess_Constraint(f, a.ops[0], a.ops[1], n);
         },
         [](const std::vector<int> &x, const std::vector<int> &, const Args &, bool) { return x[0] < x[1]; }});

    return members;
}

// Both counters belong to the current global phase and keep growing across checks, so check_Member
// works with differences.
int64_t produced_Clauses() { return s_GlobalPhaseStatistics.get_CurrentPhase()->m_produced_CNF_Clauses; }
int64_t produced_Variables() { return s_GlobalPhaseStatistics.get_CurrentPhase()->m_produced_CNF_Variables; }

// Returns the base type, so the calls in the table reach the advanced versions through virtual
// dispatch.
std::unique_ptr<sStateClauseGenerator> make_Generator(bool advanced, sVariableStore_CNF *store)
{
    if (advanced)
    {
        return std::unique_ptr<sStateClauseGenerator>(new sAdvancedClauseGenerator(store));
    }
    return std::unique_ptr<sStateClauseGenerator>(new sStateClauseGenerator(store));
}

// The caller's flag must match the generator's real type, because the downcast below is not
// checked at run time.
std::unique_ptr<sStateClauseGenerator> copy_Generator(bool advanced, const sStateClauseGenerator &generator,
                                                      sVariableStore_CNF *store)
{
    std::unique_ptr<sStateClauseGenerator> copy;
    if (advanced)
    {
        // Has to copy through the derived type; copying as a base object would yield a standard
        // generator.
        copy.reset(new sAdvancedClauseGenerator(static_cast<const sAdvancedClauseGenerator &>(generator)));
    }
    else
    {
        copy.reset(new sStateClauseGenerator(generator));
    }
    // Gives the copy its own store. Left on the old one, the named run would advance the store
    // under test.
    copy->m_variable_Store = store;
    return copy;
}

// Runs one shape on one configuration. The fatal assertions return from this function alone, so
// the caller has to ask whether one has failed.
void check_Member(const Member &member, bool advanced, const Config &config, std::mt19937 &rng)
{
    Universe universe(config.states);
    const std::vector<S> &ops = universe.m_ops;
    Args args{ops, config.k, config.sizes};
    std::unique_ptr<sStateClauseGenerator> generator = make_Generator(advanced, &universe.m_store);

    // Auxiliary families created before shift every number the call allocates.
    int warm_Ups = rng() % 3;
    // Zero to two calls, the first through a conditional equality and the second through an order
    // constraint. They change the family counter and the next free number, so names and numbers
    // that assume a new generator are caught.
    for (int w = 0; w < warm_Ups; ++w)
    {
        cnf_check::capture_Stream([&](FILE *f) {
            if (w % 2 == 0)
            {
                generator->generate_ConditionalEquality(f, universe.m_warm[0], 1, universe.m_warm[1],
                                                        universe.m_warm[2]);
            }
            else
            {
                generator->generate_LEXLess_Constraint(f, universe.m_warm[1], universe.m_warm[2]);
            }
        });
    }

    std::string context = member.name + (advanced ? " (advanced)" : " (standard)") + " states";
    for (int s : config.states)
    {
        context += " " + std::to_string(s);
    }
    context += " constants";
    for (int k : config.k)
    {
        context += " " + std::to_string(k);
    }
    // Adds shape, state counts and constants to each failure message in this scope, which is
    // enough to rebuild a random case by hand.
    SCOPED_TRACE(context);

    // The count touches nothing.
    int before = universe.m_store.get_Last_CNFVariable();
    // Taken after the warm-up calls, so what those produced is not charged to the shape under
    // test.
    int64_t clauses_Before = produced_Clauses();
    int64_t variables_Before = produced_Variables();
    int auxiliary_Count = generator->m_auxiliary_Count;
    size_t families = generator->m_auxiliary_Identifiers.size();
    // Starts at 11 and not at 0, so a count that assigns the total instead of adding to it is
    // noticed.
    int aux = 11;
    int counted = member.count(*generator, aux, args);
    int counted_Aux = aux - 11;
    ASSERT_EQ(before, universe.m_store.get_Last_CNFVariable());
    ASSERT_EQ(clauses_Before, produced_Clauses());
    ASSERT_EQ(variables_Before, produced_Variables());
    ASSERT_EQ(auxiliary_Count, generator->m_auxiliary_Count);
    ASSERT_EQ(families, generator->m_auxiliary_Identifiers.size());

    // Named mode runs on a copy over a copy of the store, so it allocates the same numbers.
    sVariableStore_CNF named_Store = universe.m_store;
    // The copy keeps the family counter and the families made by the warm-up calls, which the
    // auxiliary names depend on.
    std::unique_ptr<sStateClauseGenerator> named_Generator = copy_Generator(advanced, *generator, &named_Store);

    int written = 0;
    std::string text = cnf_check::capture_Stream(
        [&](FILE *f) { written = member.generate(*generator, f, args, false); });
    int after = universe.m_store.get_Last_CNFVariable();

    bool ok = false;
    std::vector<Clause> clauses = cnf_check::parse_Clauses(text, ok);
    // Stops here on a malformed line, since everything after it relies on the parsed clauses.
    ASSERT_TRUE(ok) << text;
    ASSERT_EQ((int)clauses.size(), written) << text;
    // Three numbers have to agree: the lines found in the text, the lines the call reports and the
    // lines counted in advance.
    ASSERT_EQ(counted, written) << text;
    // Numbers are given out in sequence, so the movement of the store is the number of variables
    // taken.
    ASSERT_EQ(counted_Aux, after - before);
    ASSERT_EQ(variables_Before + counted_Aux, produced_Variables());
    int produced = member.counts_Clauses ? written : 0;
    // The test for operands matters, since states[0] is read below and an empty vector has none.
    if (advanced && member.name == "AllDifferenceConstraint" && !ops.empty())
    {
        // Its alignments and conditional equalities count their lines, its order clauses do not.
        int b = sIndexableStateIdentifier::calc_Log2(config.states[0]);
        // There is one order constraint between neighbouring slots, so one fewer than elements.
        // For b bits it takes b * (b + 1) + 1 lines: each bit gives a case with two clauses plus
        // two for every higher bit, and one last clause picks a case. With b = 2 that is 7, so two
        // three-state elements count 41 - 7 = 34.
        produced = written - ((int)ops.size() - 1) * (b * (b + 1) + 1);
    }
    ASSERT_EQ(clauses_Before + produced, produced_Clauses());

    // Operand bits are visible; every other literal is a variable this call allocated.
    std::map<int, std::pair<int, int>> visible; // number -> (operand, bit)
    for (size_t i = 0; i < ops.size(); ++i)
    {
        // An operand with one state has no bits and adds no entry.
        for (int b = 0; b < ops[i].m_indexable_Identifier->m_bit_Count; ++b)
        {
            visible[ops[i].calc_CNF(b)] = std::make_pair((int)i, b);
        }
    }
    for (const Clause &clause : clauses)
    {
        for (int literal : clause)
        {
            int v = std::abs(literal);
            // after is one past the last number taken, hence the half-open range. A literal below
            // before that is no operand bit would belong to a spare variable, an earlier family or
            // an operand family's unused member 0.
            ASSERT_TRUE(visible.count(v) > 0 || (v >= before && v < after)) << "literal " << literal << "\n" << text;
        }
    }

    // Named mode: the same clauses, literal by literal, by name.
    int named_Written = 0;
    std::string named = cnf_check::capture_Stream(
        [&](FILE *f) { named_Written = member.generate(*named_Generator, f, args, true); });
    ASSERT_EQ(written, named_Written);
    // Both runs must end at the same number; otherwise the names compared below could belong to
    // different variables.
    ASSERT_EQ(after, named_Store.get_Last_CNFVariable());
    std::vector<std::string> number_Lines = cnf_check::split_Lines(text);
    std::vector<std::string> name_Lines = cnf_check::split_Lines(named);
    ASSERT_EQ(number_Lines.size(), name_Lines.size()) << named;
    for (size_t l = 0; l < number_Lines.size(); ++l)
    {
        std::vector<std::string> numbers = cnf_check::split_Tokens(number_Lines[l]);
        std::vector<std::string> names = cnf_check::split_Tokens(name_Lines[l]);
        ASSERT_EQ(numbers.size(), names.size()) << number_Lines[l] << " / " << name_Lines[l];
        // Leaves out the closing 0, which is the same in both modes.
        for (size_t t = 0; t + 1 < numbers.size(); ++t)
        {
            bool negative = numbers[t][0] == '-';
            // Signs are compared on their own first, so that the name can then be matched without
            // its minus.
            ASSERT_EQ(negative, names[t][0] == '-') << number_Lines[l] << " / " << name_Lines[l];
            int v = std::abs(std::stoi(numbers[t]));
            std::string name = names[t].substr(negative ? 1 : 0);
            std::string expected;
            // Operand bits are looked up first, then the auxiliary families the generator still
            // knows. What is left has no family to ask and is handled case by case.
            if (visible.count(v) > 0)
            {
                expected = ops[visible[v].first].calc_String(visible[v].second);
            }
            else if (!generator->translate_AuxiliaryCNFVariable(v).is_Null())
            {
                expected = generator->translate_AuxiliaryCNFVariable(v).calc_String();
            }
            else if (advanced && member.name == "AllDifferenceConstraint")
            {
                // The permutation families are local to the call; their alignment is numbered.
                bool local = name.compare(0, 12, "bijection_A-") == 0 || name.compare(0, 12, "bijection_B-") == 0
                    || name.compare(0, 8, "ordered-") == 0 || name == "auxiliary" || name == std::to_string(v);
                // Here the exact name cannot be derived from the number, so a matching prefix is
                // accepted. Order variables do not get here, because their family stays in the
                // generator and is translated above.
                ASSERT_TRUE(local) << name;
                continue;
            }
            else
            {
                // In the standard generator every auxiliary variable has a family, so an unknown
                // number is an error there. In the advanced one it is a condition variable, and
                // all of those print the same name.
                ASSERT_TRUE(advanced);
                expected = "auxiliary";
            }
            ASSERT_EQ(expected, name) << number_Lines[l] << " / " << name_Lines[l];
        }
    }

    // Meaning, by brute force over the operands' codes.
    cnf_check::Solver solver(clauses);
    std::vector<int> bits;
    int total_Bits = 0;
    for (const S &op : ops)
    {
        bits.push_back(op.m_indexable_Identifier->m_bit_Count);
        total_Bits += bits.back();
    }
    // Counts through all codes of all operands packed into one number. Without operand bits there
    // is still one round, which checks constraints that hold or fail by themselves.
    for (int assignment = 0; assignment < (1 << total_Bits); ++assignment)
    {
        std::vector<int> codes;
        std::map<int, bool> fixed;
        int shift = 0;
        for (size_t i = 0; i < ops.size(); ++i)
        {
            // Cuts the bits of operand i out of the packed number. With widths 2 and 3, assignment
            // 22 is 10110 in binary: the low two bits give code 2 and the next three give code 5.
            int code = (assignment >> shift) & ((1 << bits[i]) - 1);
            codes.push_back(code);
            for (int b = 0; b < bits[i]; ++b)
            {
                fixed[ops[i].calc_CNF(b)] = ((code >> b) & 1) != 0;
            }
            shift += bits[i];
        }
        bool expected = member.meaning(codes, config.states, args, advanced);
        // Tested in both directions: a wrong clause that forbids too much fails where true is
        // expected, and a missing one fails where false is expected.
        ASSERT_EQ(expected, solver.is_Satisfiable(fixed)) << "codes " << ::testing::PrintToString(codes) << "\n"
                                                          << text;
    }
}

// The parameter selects the generator: true for the advanced one.
class GeneratorProperties : public ::testing::TestWithParam<bool>
{
};

TEST_P(GeneratorProperties, CountsMatchOutputAndClausesMeanTheConstraint)
{
    bool advanced = GetParam();
    // Fixed seeds make each run repeat the same cases. The draws take the engine's output
    // directly, without the library's distributions, whose results may differ between
    // implementations. All shapes share one engine, so adding or moving a shape changes the cases
    // drawn for those after it.
    std::mt19937 rng(advanced ? 4711 : 1234);
    for (const Member &member : all_Members())
    {
        for (int round = 0; round < 30; ++round)
        {
            Config config = member.make(rng);
            check_Member(member, advanced, config, rng);
            // A fatal failure ends check_Member but not this loop, so without the test every later
            // case would still run and hide the first message in the output.
            if (::testing::Test::HasFatalFailure())
            {
                return;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothGenerators, GeneratorProperties, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             // Gives the two instances readable names in the test list in place of
                             // an index.
                             return info.param ? "Advanced" : "Standard";
                         });

} // namespace
