// Boards for the solver tests and the check that a move string solves one.
#ifndef TESTS_TILETOR_SOLVERS_SOLVER_BOARDS_H
#define TESTS_TILETOR_SOLVERS_SOLVER_BOARDS_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/capture.h"
#include "tiletor/console/puzzle.h"
#include "tiletor/console/random.h"

// A solvable random board of side n, the same for the same seed.
inline Puzzle RandomBoard(uint32_t n, uint32_t seed)
{
    Puzzle p;
    SeedRandom(seed);
    while (!p.Randomize(n))
    {
    }
    return p;
}

// The goal board after `moves` random moves.
inline Puzzle ScrambledGoal(uint32_t n, int moves, uint32_t seed)
{
    Puzzle p;
    p.SetGoal(n);
    SeedRandom(seed);
    for (int i = 0; i < moves; ++i)
        p.RandomMove();
    return p;
}

inline Puzzle BoardOf(uint32_t n, const std::vector<uint32_t> &cells)
{
    Puzzle p;
    p.n = n;
    p.tiles = cells;
    p.FindZero();
    return p;
}

inline bool IsGoal(const Puzzle &p)
{
    Puzzle goal;
    goal.SetGoal(p.n);
    return p.tiles == goal.tiles;
}

// Applies `moves` to a copy of `start`: every letter legal and the goal reached.
inline testing::AssertionResult Solves(const Puzzle &start, const std::string &moves)
{
    Puzzle p = start;
    p.FindZero();
    bool legal = false;
    std::string warnings = sTestSupport::capture_Stdout([&] { legal = p.ApplySequence(moves); });
    if (!legal)
        return testing::AssertionFailure() << "illegal letters: " << warnings.substr(0, 200);
    if (!IsGoal(p))
        return testing::AssertionFailure()
            << "the moves do not reach the goal (" << moves.size() << " moves: " << moves.substr(0, 80) << ")";
    return testing::AssertionSuccess();
}

#endif
