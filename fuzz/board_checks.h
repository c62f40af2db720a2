/*
 * Checks shared by the fuzz targets of tiletor's two board loaders.
 *
 *   same_Board(a, b)        side, cells and blank position equal
 *   start_Board(seed)       the board a load starts from: 3x3, shuffled from the seed
 *   exercise_Board(p)       the board operations on a loaded board, which must stay whole
 */
#ifndef VARNO_FUZZ_BOARD_CHECKS_H
#define VARNO_FUZZ_BOARD_CHECKS_H

#include "fuzz/fuzz_support.h"
#include "tiletor/console/puzzle.h"
#include "tiletor/console/random.h"

namespace fuzz
{

inline bool same_Board(const Puzzle &a, const Puzzle &b)
{
    return a.n == b.n && a.tiles == b.tiles && a.zeroPos == b.zeroPos;
}

inline Puzzle start_Board(size_t seed)
{
    SeedRandom((uint32_t)seed);
    Puzzle board;
    board.Randomize(3);
    return board;
}

inline void exercise_Board(Puzzle &puzzle)
{
    puzzle.ManhattanDistance();
    puzzle.IsSolvable();
    for (int i = 0; i < 8; ++i)
        puzzle.RandomMove();
    puzzle.ApplySequence("UDLRRLDU");
    FUZZ_CHECK(puzzle.IsValidBoard());
}

} // namespace fuzz

#endif
