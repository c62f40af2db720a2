// The meaning of the seven encodings, checked with the real solver: the formula for L layers
// is satisfiable exactly when L - 1 reaches the optimal makespan found by breadth-first search,
// and the plan read from a model through the context is a valid plan.

#include <gtest/gtest.h>

#include "tests/varno/encodings/encoding_fixture.h"

using namespace sVarno;
using namespace encoding_test;

namespace
{

struct SolverCase
{
    const char *name;
    // The graph, the start vertices and the goal vertices, where entry i of both lists belongs to
    // the same robot: {1, 2} and {2, 1} on the star make two robots trade places.
    sMultirobotInstance instance;
};

std::vector<SolverCase> solver_Cases()
{
    return {
        {"one step along an edge", make_Instance(make_Path(2), {0}, {1})},
        {"path, robots in a row", make_Instance(make_Path(4), {0, 1}, {2, 3})},
        {"cycle, rotation", make_Instance(make_Cycle(5), {0, 1, 2}, {1, 2, 3})},
        {"star, two robots swap leaves", make_Instance(make_Star(3), {1, 2}, {2, 1})},
        {"grid with a hole", make_Instance(make_Grid(3, 3, {4}), {0, 2, 8}, {2, 8, 6})},
        {"2x2 grid, three robots", make_Instance(make_Grid(2, 2), {0, 1, 3}, {1, 3, 0})},
        {"already at the goal", make_Instance(make_Cycle(3), {0, 1}, {0, 1})},
        {"no robots", make_Instance(make_Path(2), {}, {})},
        {"two components", make_Instance(make_Graph(5, {{0, 1}, {1, 2}, {3, 4}}), {0, 3}, {2, 4})},
    };
}

} // namespace

TEST(EncodingMeaning, SatisfiableExactlyFromTheOptimalMakespanAndPlansAreValid)
{
    ScratchDirectory scratch("varno-encodings-test");
    ASSERT_TRUE(scratch.is_Ready());
    for (const SolverCase &solver_case : solver_Cases())
    {
        for (const EncodingKind &kind : all_Encodings())
        {
            SCOPED_TRACE(std::string(solver_case.name) + ", " + kind.name);
            // The optimum belongs to a pair of instance and encoding, because the single_moves
            // flag selects which kind of step the search counts.
            int optimum = calc_OptimalMakespan(solver_case.instance, kind.single_moves ? SINGLE_MOVES : PARALLEL_STEPS);
            // The search reports an unsolvable instance as -1. The loop below would then run from
            // 1 to 0, that is not at all, and the case would pass unchecked.
            ASSERT_GE(optimum, 0);
            // L layers leave room for L - 1 steps. With an optimum of 1, L = 1 must be UNSAT and L
            // = 2 SAT. With an optimum of 0 only L = 1 runs, since a formula needs at least one
            // layer.
            for (int L = (optimum > 0 ? optimum : 1); L <= optimum + 1; ++L)
            {
                sMultirobotEncodingContext_CNFsat context(L);
                std::string text = write_Encoding(solver_case.instance, kind, context);
                SolverAnswer answer = run_Solver(scratch, text);
                bool expected = L - 1 >= optimum;
                // A wrong verdict ends the test here, so a model is decoded only after the solver
                // answered SAT.
                ASSERT_EQ(expected ? "SAT" : "UNSAT", answer.verdict) << "L = " << L;
                if (expected)
                {
                    Formula formula = parse_Formula(text);
                    // The context must be the one write_Encoding was given for this text, as it
                    // ties the variable numbers to the states.
                    StateValues values = decode_States(context, formula.declared_variables, answer.true_variables);
                    EXPECT_EQ("", check_Plan(solver_case.instance, kind, L, values)) << "L = " << L;
                }
            }
        }
    }
}

// Two robots that must pass each other on a path never can.
TEST(EncodingMeaning, UnsolvableInstanceIsUnsatisfiable)
{
    ScratchDirectory scratch("varno-encodings-test");
    ASSERT_TRUE(scratch.is_Ready());
    // The robots stand at the two ends of 0 - 1 - 2 and trade ends, with only vertex 1 between
    // them.
    sMultirobotInstance instance = make_Instance(make_Path(3), {0, 2}, {2, 0});
    ASSERT_EQ(-1, calc_OptimalMakespan(instance, PARALLEL_STEPS));
    for (const EncodingKind &kind : all_Encodings())
    {
        SCOPED_TRACE(kind.name);
        // Five layers are an arbitrary choice: with no plan of any length, every layer count must
        // give UNSAT.
        sMultirobotEncodingContext_CNFsat context(5);
        EXPECT_EQ("UNSAT", run_Solver(scratch, write_Encoding(instance, kind, context)).verdict);
    }
}
