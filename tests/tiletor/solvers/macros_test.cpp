/*
 * Checks the solvers' move strings, in which each letter moves the blank one cell: first the
 * function that shortens such strings, then the table of ready-made macros. Shortening is tested
 * on fixed strings and on random walks replayed from the same start. The macro tests first tie the
 * names to the table's order, since the next test picks macros by number, then replay each macro
 * on a prepared board and compare where the tiles and the blank end up. Each case builds its own
 * board, so no test depends on another.
 */
#include <gtest/gtest.h>

#include "tests/tiletor/solvers/solver_boards.h"
#include "tiletor/solvers/macros.h"

// Only opposite letters that stand side by side cancel, but a removed pair can bring the next one
// together: in "LLRRUUDDL" the inner LR goes, then the outer L and R meet and go, UUDD vanishes
// likewise, and the last L remains. "URDDLU" brings the blank back to its cell, yet has no
// opposite neighbours and so stays whole.
TEST(OptimizeSolution, CancelsMovesUndoneAtOnce)
{
    const struct
    {
        const char *moves;
        const char *expected;
    } cases[] = {
        {"", ""},
        {"UD", ""},
        {"UUDD", ""},
        {"RLLR", ""}, // the first L cancels the R, the last R the second L
        {"LURD", "LURD"},
        {"URDDLU", "URDDLU"},
        {"UxD", "UxD"}, // other characters stay and stop cancelling across them
        {"ULDRRDLU", "ULDRRDLU"},
        {"LLRRUUDDL", "L"},
        {"Can't solve this puzzle...", "Can't solve this puzzle..."},
        {"Error! Puzzle hasn't been solved...", "Error! Puzzle hasn't been solved..."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OptimizeSolution(c.moves), c.expected) << c.moves;
}

TEST(OptimizeSolution, ReachesTheSameBoard)
{
    // Random legal walks, full of moves that undo each other: the shortened walk is legal and
    // ends on the same board, and nothing in it cancels any more.
    for (uint32_t seed = 1; seed <= 30; ++seed)
    {
        // Sides run from 3 (seed 5) to 7 (seed 4).
        Puzzle start = RandomBoard(3 + seed % 5, seed);
        Puzzle walked = start;
        std::string moves;
        SeedRandom(seed);
        for (int i = 0; i < 400; ++i)
        {
            char letter = "UDLR"[NextRandom() % 4];
            // Letters that would leave the board are not appended, so the string holds just the
            // steps that led from start to walked.
            if (walked.MakeMove(letter))
                moves += letter;
        }
        std::string shorter = OptimizeSolution(moves);
        Puzzle replayed = start;
        // An illegal letter would leave the replay partway, and the board comparison below would
        // mean nothing.
        ASSERT_TRUE(replayed.ApplySequence(shorter));
        EXPECT_EQ(replayed.tiles, walked.tiles);
        EXPECT_EQ(OptimizeSolution(shorter), shorter);
        // Strictly shorter, because a walk this long practically always steps straight back
        // somewhere.
        EXPECT_LT(shorter.size(), moves.size());
    }
}

TEST(Macros, NamesAndTableAgree)
{
    // The order must be that of the table. A name too few leaves a null pointer at the end, which
    // fails the comparison; one too many does not compile.
    const char *const named[MACRO_COUNT] = {
        RAISE_TILE_BLANK_RIGHT,
        RAISE_TILE_BLANK_LEFT,
        SHIFT_LEFT_BLANK_RIGHT,
        SHIFT_LEFT_BELOW_BLANK_RIGHT,
        SHIFT_LEFT_ABOVE_BLANK_RIGHT,
        SHIFT_LEFT_BELOW_BLANK_LEFT,
        SHIFT_LEFT_ABOVE_BLANK_LEFT,
        SHIFT_RIGHT_BELOW_BLANK_RIGHT,
        SHIFT_RIGHT_ABOVE_BLANK_RIGHT,
        SHIFT_RIGHT_BELOW_BLANK_LEFT,
        SHIFT_RIGHT_ABOVE_BLANK_LEFT,
        LOWER_TILE_BLANK_LEFT,
        LOWER_TILE_BLANK_RIGHT,
        RAISE_TILE_BLANK_LEFT_TO,
        RAISE_TILE_BLANK_RIGHT_TO,
        UP_RIGHT_BLANK_ABOVE,
        UP_RIGHT_BLANK_RIGHT,
        UP_RIGHT_BLANK_LEFT,
        UP_LEFT_BLANK_ABOVE,
        UP_LEFT_BLANK_RIGHT,
        UP_LEFT_BLANK_LEFT,
        DOWN_LEFT_BLANK_ABOVE,
        DOWN_LEFT_BLANK_LEFT,
        DOWN_LEFT_BLANK_RIGHT,
        DOWN_RIGHT_BLANK_ABOVE,
        DOWN_RIGHT_BLANK_RIGHT,
        DOWN_RIGHT_BLANK_LEFT,
        LOWER_TILE_BLANK_ABOVE,
        RAISE_TILE_BLANK_ABOVE,
        SHIFT_LEFT_BLANK_ABOVE,
        RAISE_TILE_BLANK_BELOW,
        RAISE_TILE_BLANK_BELOW_LAST_COL,
        SHIFT_LEFT_BLANK_BELOW,
        ROW_END_RAISE,
        ROW_END_SWAP,
        ROW_END_DROP,
        COL_END_LOWER,
        COL_END_SWAP,
        COL_END_DROP,
        ROTATE_UP_RIGHT_BLANK_RIGHT,
        ROTATE_UP_LEFT_BLANK_ABOVE,
        ROTATE_DOWN_RIGHT_BLANK_RIGHT,
        ROTATE_UP_RIGHT_BLANK_ABOVE,
        ROTATE_DOWN_LEFT_BLANK_BELOW,
        ROTATE_UP_LEFT_BLANK_LEFT,
    };
    // Macro numbers count from 1 and indexes from 0, so macro 4 is MACRO_TABLE[3].
    for (int i = 0; i < MACRO_COUNT; ++i)
        EXPECT_STREQ(named[i], MACRO_TABLE[i]) << "macro " << i + 1;
    // Entries 4, 14 and 15 repeat 3, 2 and 1.
    EXPECT_STREQ(MACRO_TABLE[3], MACRO_TABLE[2]);
    EXPECT_STREQ(MACRO_TABLE[13], MACRO_TABLE[1]);
    EXPECT_STREQ(MACRO_TABLE[14], MACRO_TABLE[0]);
}

namespace
{

// A step in rows and columns, with rows growing downwards. It serves both as a displacement and as
// the blank's place relative to a tile.
struct Offset
{
    int row, col;
};
const Offset ABOVE{-1, 0}, BELOW{1, 0}, LEFT{0, -1}, RIGHT{0, 1};

} // namespace

// Macros 34 to 39 are absent here because they place two tiles at once; the next test covers them.
TEST(Macros, EachMovesItsTileAsStated)
{
    // Macro number, blank beside T before, T's displacement, blank beside T after.
    const struct
    {
        int number;
        Offset blankBefore, tileMove, blankAfter;
    } cases[] = {
        {1, RIGHT, {-1, 0}, RIGHT},   {2, LEFT, {-1, 0}, LEFT},     {3, RIGHT, {0, -1}, RIGHT},
        {4, RIGHT, {0, -1}, RIGHT},   {5, RIGHT, {0, -1}, RIGHT},   {6, LEFT, {0, -1}, LEFT},
        {7, LEFT, {0, -1}, LEFT},     {8, RIGHT, {0, 1}, RIGHT},    {9, RIGHT, {0, 1}, RIGHT},
        {10, LEFT, {0, 1}, LEFT},     {11, LEFT, {0, 1}, LEFT},     {12, LEFT, {1, 0}, LEFT},
        {13, RIGHT, {1, 0}, RIGHT},   {14, LEFT, {-1, 0}, LEFT},    {15, RIGHT, {-1, 0}, RIGHT},
        {16, ABOVE, {-1, 1}, ABOVE},  {17, RIGHT, {-1, 1}, RIGHT},  {18, LEFT, {-1, 1}, LEFT},
        {19, ABOVE, {-1, -1}, ABOVE}, {20, RIGHT, {-1, -1}, RIGHT}, {21, LEFT, {-1, -1}, LEFT},
        {22, ABOVE, {1, -1}, ABOVE},  {23, LEFT, {1, -1}, LEFT},    {24, RIGHT, {1, -1}, RIGHT},
        {25, ABOVE, {1, 1}, ABOVE},   {26, RIGHT, {1, 1}, RIGHT},   {27, LEFT, {1, 1}, LEFT},
        {28, ABOVE, {1, 0}, ABOVE},   {29, ABOVE, {-1, 0}, ABOVE},  {30, ABOVE, {0, -1}, ABOVE},
        {31, BELOW, {-1, 0}, BELOW},  {32, BELOW, {-1, 0}, BELOW},  {33, BELOW, {0, -1}, BELOW},
        {40, RIGHT, {-1, 1}, BELOW},  {41, ABOVE, {-1, -1}, RIGHT}, {42, RIGHT, {1, 1}, ABOVE},
        {43, ABOVE, {-1, 1}, LEFT},   {44, BELOW, {1, -1}, RIGHT},  {45, LEFT, {-1, -1}, BELOW},
    };
    // An odd side gives a true middle, with three cells free on every side for the macro to work
    // in.
    const uint32_t n = 7, tile = 25; // tile 25 stands in the middle cell (3, 3)
    for (const auto &c : cases)
    {
        Puzzle p;
        p.SetGoal(n);
        // Put the blank beside T by exchanging it with the tile there.
        uint32_t blank = (3 + c.blankBefore.row) * n + 3 + c.blankBefore.col;
        // The goal board has its blank in the last cell, 48. For RIGHT the blank goes to index 3 *
        // 7 + 4 = 25 and tile 26 moves to the corner.
        std::swap(p.tiles[blank], p.tiles[n * n - 1]);
        // The swap bypassed the move functions, so the stored blank position has to be found again
        // before any move.
        p.FindZero();
        ASSERT_TRUE(p.ApplySequence(MACRO_TABLE[c.number - 1])) << "macro " << c.number;
        uint32_t at = p.FindTile(tile);
        int row = int(at / n), col = int(at % n);
        EXPECT_EQ(row, 3 + c.tileMove.row) << "macro " << c.number;
        EXPECT_EQ(col, 3 + c.tileMove.col) << "macro " << c.number;
        // The blank is measured from the tile's new cell. Macro 40 takes T to (2, 4) and leaves
        // the blank below it, at (3, 4), which is index 25.
        EXPECT_EQ(p.zeroPos, uint32_t((row + c.blankAfter.row) * int(n) + col + c.blankAfter.col))
            << "macro " << c.number;
    }
}

TEST(Macros, RowAndColumnEndsFinishTheirTiles)
{
    // n = 4: the row ends with tiles 3 and 4, the column with tiles 9 and 5. Each board is the
    // position the macro is used in; afterwards the two tiles stand on their goal cells and the
    // blank where the table says.
    const struct
    {
        const char *name;
        const char *macro;
        // Row by row, with 0 for the blank. In "row drop", tile 3 waits in the corner (0, 3) with
        // 4 under it and the blank at (1, 2).
        std::vector<uint32_t> cells;
        uint32_t blankAfter;
    } cases[] = {
        {"row raise", ROW_END_RAISE, {1, 2, 6, 4, 5, 7, 3, 0, 9, 10, 11, 8, 13, 14, 15, 12}, 5},
        {"row swap", ROW_END_SWAP, {1, 2, 4, 3, 5, 6, 7, 0, 9, 10, 11, 8, 13, 14, 15, 12}, 7},
        {"row drop", ROW_END_DROP, {1, 2, 6, 3, 5, 7, 0, 4, 9, 10, 11, 8, 13, 14, 15, 12}, 7},
        {"column lower", COL_END_LOWER, {1, 2, 3, 4, 5, 0, 7, 8, 6, 9, 11, 12, 13, 14, 15, 10}, 9},
        {"column swap", COL_END_SWAP, {1, 2, 3, 4, 9, 0, 7, 8, 5, 6, 11, 12, 13, 14, 15, 10}, 5},
        {"column drop", COL_END_DROP, {1, 2, 3, 4, 9, 5, 7, 8, 6, 0, 11, 12, 13, 14, 15, 10}, 5},
    };
    for (const auto &c : cases)
    {
        Puzzle p = BoardOf(4, c.cells);
        ASSERT_TRUE(p.ApplySequence(c.macro)) << c.name;
        // Checked for the column macros too, which must leave the finished top row intact.
        for (uint32_t t : {1u, 2u, 3u, 4u})
            EXPECT_EQ(p.tiles[t - 1], t) << c.name << ": tile " << t;
        // The case's name selects this check, so a column case must keep "column" in it. Row cases
        // are exempt, as they promise nothing about column 0.
        if (std::string(c.name).find("column") != std::string::npos)
        {
            EXPECT_EQ(p.tiles[4], 5u) << c.name;
            EXPECT_EQ(p.tiles[8], 9u) << c.name;
        }
        // The blank ends outside the finished cells: 5 is (1, 1), 7 is (1, 3) and 9 is (2, 1).
        EXPECT_EQ(p.zeroPos, c.blankAfter) << c.name;
    }
}
