// What both solvers promise alike: every solvable board of every side is solved, and a run
// that goes well writes only its usual lines.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "tests/tiletor/solvers/solver_boards.h"
#include "tests/tiletor/solvers/solver_runs.h"

namespace
{

template <typename Solve> class TiletorSolvers : public testing::Test
{
};

struct SolverNames
{
    template <typename Solve> static std::string GetName(int)
    {
        return std::is_same<Solve, RowColumnSolve>::value ? "RowColumn" : "Snake";
    }
};

typedef testing::Types<RowColumnSolve, SnakeSolve> BothSolvers;
TYPED_TEST_SUITE(TiletorSolvers, BothSolvers, SolverNames);

} // namespace

TYPED_TEST(TiletorSolvers, SolvesRandomBoardsOfEverySide)
{
    for (uint32_t n = 3; n <= 20; ++n)
        for (uint32_t seed = 1; seed <= 3; ++seed)
            ExpectSolvedQuietly<TypeParam>(RandomBoard(n, 100 * n + seed), "side " + std::to_string(n));
    for (uint32_t n : {30u, 30u, 50u, 50u, 100u})
        ExpectSolvedQuietly<TypeParam>(RandomBoard(n, n + 7), "side " + std::to_string(n));
}

TYPED_TEST(TiletorSolvers, SolvesBoardsNearTheGoal)
{
    // A few random moves leave whole rows and columns in place, with the blank anywhere.
    for (uint32_t n = 3; n <= 10; ++n)
        for (int moves = 1; moves <= 40; ++moves)
            ExpectSolvedQuietly<TypeParam>(ScrambledGoal(n, moves, 1000 * n + moves),
                                           std::to_string(n) + "x" + std::to_string(n) + " after "
                                               + std::to_string(moves) + " moves");
}
