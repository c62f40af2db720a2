/*
 * Checks the in-memory behaviour of Puzzle: goal boards, coordinates, moves, solvability,
 * distances, shuffling, trimming and printing, and at the end the random generator behind the
 * shuffles. Small helpers build boards directly, and a deliberately simple parity test serves as
 * an independent answer for IsSolvable and Randomize. Since tiles and zeroPos are public and
 * stored separately, code that edits the tiles here must refresh the blank with FindZero unless
 * the blank stayed put. Tests that use the shared generator seed it first, so their results can be
 * repeated.
 */
#include "tiletor/console/puzzle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "tests/support/capture.h"
#include "tiletor/console/random.h"

namespace
{

// Sets the fields without any check, so invalid boards can be built too; tiles should hold n * n
// values. FindZero is needed because zeroPos does not follow from assigning tiles.
Puzzle Board(uint32_t n, std::vector<uint32_t> tiles)
{
    Puzzle p;
    p.n = n;
    p.tiles = std::move(tiles);
    p.FindZero();
    return p;
}

Puzzle Goal(uint32_t n)
{
    Puzzle p;
    p.SetGoal(n);
    return p;
}

// Straightforward parity test: slide the blank to the last cell, count all inverted pairs.
bool ReferenceSolvable(std::vector<uint32_t> t, uint32_t n)
{
    // Needs a 0 in t. For {3, 1, 0, 2} with n = 2 the blank slides right, giving {3, 1, 2, 0}; the
    // pairs 3,1 and 3,2 are inverted, so the count is 2 and the board is solvable.
    size_t blank = std::find(t.begin(), t.end(), 0u) - t.begin();
    size_t row = blank / n, col = blank % n;
    // Only legal slides are used, right and then down, so the board keeps its solvability while
    // the blank reaches the corner it has in the goal.
    for (; col + 1 < n; ++col)
        std::swap(t[row * n + col], t[row * n + col + 1]);
    for (; row + 1 < n; ++row)
        std::swap(t[row * n + col], t[(row + 1) * n + col]);
    uint64_t inversions = 0;
    // Both loops stop before the last cell, which now holds the blank; counting it would add an
    // inversion for every tile. A 1x1 board has no pairs and counts as solvable.
    for (size_t l = 0; l + 1 < t.size(); ++l)
        for (size_t k = l + 1; k + 1 < t.size(); ++k)
            inversions += t[k] < t[l];
    return inversions % 2 == 0;
}

// The shuffle can give boards of either parity, so both answers of IsSolvable get exercised.
std::vector<uint32_t> ShuffledCells(uint32_t n, std::mt19937 &rng)
{
    std::vector<uint32_t> t(size_t(n) * n);
    std::iota(t.begin(), t.end(), 0u);
    std::shuffle(t.begin(), t.end(), rng);
    return t;
}

} // namespace

TEST(TiletorPuzzleSetGoal, BuildsGoalBoards)
{
    Puzzle p = Goal(3);
    EXPECT_EQ(p.tiles, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 0}));
    EXPECT_EQ(p.n, 3u);
    EXPECT_EQ(p.zeroPos, 8u);
    EXPECT_TRUE(p.IsValidBoard());

    // Side 0 still gets one cell holding 0, so tiles.size() is not n * n here. Randomize(0)
    // differs: it leaves tiles empty.
    Puzzle empty = Goal(0);
    EXPECT_EQ(empty.tiles, std::vector<uint32_t>{0});
    EXPECT_EQ(empty.n, 0u);

    Puzzle single = Goal(1);
    EXPECT_EQ(single.tiles, std::vector<uint32_t>{0});
    EXPECT_EQ(single.n, 1u);
    EXPECT_TRUE(single.IsSolvable());
}

TEST(TiletorPuzzleGeometry, CoordinatesAndGoalCells)
{
    Puzzle p = Goal(4);
    // 9 is no valid coordinate on this board, so an output that was not written would show. Cell 6
    // is 1 * 4 + 2.
    uint32_t row = 9, col = 9;
    p.PositionToCoord(6, row, col);
    EXPECT_EQ(row, 1u);
    EXPECT_EQ(col, 2u);
    for (int32_t t = 1; t < 16; ++t)
        EXPECT_EQ(p.GetGoalPosition(t), uint32_t(t - 1));
}

// With n = 0 there is no row length to divide by, so both functions print an error.
// PositionToCoord then leaves its outputs alone, and GetGoalPosition returns 0.
TEST(TiletorPuzzleGeometry, ReportsMissingSideAndBadTile)
{
    Puzzle empty;
    uint32_t row = 7, col = 8;
    EXPECT_EQ(sTestSupport::capture_Stdout([&] { empty.PositionToCoord(5, row, col); }),
              "Error in function PositionToCoord( 5 ) : n is set to 0");
    EXPECT_EQ(row, 7u);
    EXPECT_EQ(col, 8u);
    // Starts at 1 so that the returned 0 is visible as a change.
    uint32_t goal = 1;
    EXPECT_EQ(sTestSupport::capture_Stdout([&] { goal = empty.GetGoalPosition(3); }),
              "Error in function GetGoalPosition( 3 ) : n=0");
    EXPECT_EQ(goal, 0u);
    Puzzle p = Goal(3);
    EXPECT_EQ(sTestSupport::capture_Stdout([&] { goal = p.GetGoalPosition(0); }),
              "Error in function GetGoalPosition( 0 ) : n=3");
    EXPECT_EQ(sTestSupport::capture_Stdout([&] { goal = p.GetGoalPosition(-4); }),
              "Error in function GetGoalPosition( -4 ) : n=3");
    EXPECT_EQ(goal, 0u);
}

// A result of 0 is ambiguous: it means either cell 0 or not found. Callers that need to know must
// check tiles[0] themselves.
TEST(TiletorPuzzleFind, FirstMatchOrZero)
{
    Puzzle p = Board(2, {3, 1, 0, 2});
    EXPECT_EQ(p.zeroPos, 2u);
    EXPECT_EQ(p.FindTile(2), 3u);
    EXPECT_EQ(p.FindTile(7), 0u);
    Puzzle noBlank = Board(2, {3, 1, 4, 2});
    EXPECT_EQ(noBlank.zeroPos, 0u);
    Puzzle nothing;
    EXPECT_EQ(nothing.FindZero(), 0u);
    EXPECT_EQ(nothing.FindTile(0), 0u);
}

TEST(TiletorPuzzleMoves, EachLetterFromEachCellOfA3x3Board)
{
    // From every blank cell, every letter: legal exactly when the neighbour exists, and the
    // neighbour's tile then sits in the blank's old cell.
    struct Letter
    {
        char c;
        int dr, dc;
    };
    // Each letter names the way the blank moves; the neighbouring tile goes the opposite way.
    const Letter letters[] = {{'U', -1, 0}, {'D', 1, 0}, {'L', 0, -1}, {'R', 0, 1}};
    for (uint32_t blank = 0; blank < 9; ++blank)
    {
        for (const Letter &l : letters)
        {
            std::vector<uint32_t> t{1, 2, 3, 4, 5, 6, 7, 8, 0};
            // Puts the blank at the wanted cell and its tile in the corner. For blank 4 the board
            // is 1 2 3 4 0 6 7 8 5; for blank 8 nothing changes.
            std::swap(t[blank], t[8]);
            Puzzle p = Board(3, t);
            // Signed arithmetic, so a step off the top or left edge gives -1 instead of wrapping.
            // Row and column are tested apart: from cell 2, 'R' leads to column 3 and is illegal
            // although cell 3 exists.
            int r = int(blank / 3) + l.dr, c = int(blank % 3) + l.dc;
            bool legal = r >= 0 && r < 3 && c >= 0 && c < 3;
            EXPECT_EQ(p.MakeMove(l.c), legal) << "blank " << blank << " move " << l.c;
            if (legal)
            {
                uint32_t other = uint32_t(r * 3 + c);
                EXPECT_EQ(p.zeroPos, other);
                // t is still the board before the move, since Board received a copy.
                EXPECT_EQ(p.tiles[blank], t[other]);
                EXPECT_EQ(p.tiles[other], 0u);
                EXPECT_TRUE(p.IsValidBoard());
            }
            else
            {
                EXPECT_EQ(p.tiles, t);
                EXPECT_EQ(p.zeroPos, blank);
            }
        }
    }
}

// Letters are case-sensitive. A 1x1 board has no neighbour in any direction, and an empty one must
// not be indexed at all.
TEST(TiletorPuzzleMoves, OtherCharactersAndEmptyBoardsAreIllegal)
{
    Puzzle p = Goal(3);
    for (char c : {'u', 'd', 'l', 'r', 'X', ' ', '\0'})
        EXPECT_FALSE(p.MakeMove(c));
    EXPECT_EQ(p.tiles, Goal(3).tiles);
    Puzzle single = Goal(1);
    for (char c : {'U', 'D', 'L', 'R'})
        EXPECT_FALSE(single.MakeMove(c));
    Puzzle empty;
    EXPECT_FALSE(empty.MakeMove('U'));
}

TEST(TiletorPuzzleMoves, UpThenDownRestoresGoal)
{
    Puzzle p = Goal(4);
    ASSERT_TRUE(p.MakeMove('U'));
    // The blank goes from 15 to 11, one row of four up, and tile 12 drops into the corner.
    EXPECT_EQ(p.zeroPos, 11u);
    EXPECT_EQ(p.tiles[15], 12u);
    ASSERT_TRUE(p.MakeMove('D'));
    EXPECT_EQ(p.tiles, Goal(4).tiles);
}

// An illegal letter does not stop the sequence: it prints a warning quoting the whole sequence,
// the remaining letters are still played, and the result is false at the end.
TEST(TiletorPuzzleApplySequence, WarnsForEachIllegalLetterAndGoesOn)
{
    Puzzle p = Goal(3);
    bool ok = true;
    EXPECT_EQ(sTestSupport::capture_Stdout([&] { ok = p.ApplySequence("RRU"); }),
              "\nWarning: can't use this move - R (ApplySequence(RRU))"
              "\nWarning: can't use this move - R (ApplySequence(RRU))");
    EXPECT_FALSE(ok);
    // Both R steps fail in the corner and change nothing; U then takes the blank from 8 to 5.
    EXPECT_EQ(p.zeroPos, 5u);

    Puzzle q = Goal(3);
    EXPECT_EQ(sTestSupport::capture_Stdout([&] { ok = q.ApplySequence("ULxD"); }),
              "\nWarning: can't use this move - x (ApplySequence(ULxD))");
    EXPECT_FALSE(ok);
    // U and L lead from 8 over 5 to 4, x is skipped, and D leads to 7.
    EXPECT_EQ(q.zeroPos, 7u);

    Puzzle r = Goal(3);
    EXPECT_EQ(sTestSupport::capture_Stdout([&] { ok = r.ApplySequence("ULDR"); }), "");
    EXPECT_TRUE(ok);
    EXPECT_TRUE(r.ApplySequence(""));
}

TEST(TiletorPuzzleSolvable, ParityCases)
{
    struct Case
    {
        const char *name;
        uint32_t n;
        std::vector<uint32_t> tiles;
        bool solvable;
    };
    // One exchange of two tiles flips solvability and a second restores it. For the board with the
    // blank top left, sliding the blank to the corner gives 2 1 5 3 4 8 6 7 0 with five
    // inversions, so the reference answers false.
    const Case cases[] = {
        {"goal", 3, {1, 2, 3, 4, 5, 6, 7, 8, 0}, true},
        {"one swap", 3, {2, 1, 3, 4, 5, 6, 7, 8, 0}, false},
        {"two swaps", 3, {2, 1, 4, 3, 5, 6, 7, 8, 0}, true},
        {"blank in the middle", 3, {1, 2, 3, 4, 0, 5, 7, 8, 6}, true},
        {"blank top left, one swap", 3, {0, 2, 1, 3, 4, 5, 6, 7, 8}, ReferenceSolvable({0, 2, 1, 3, 4, 5, 6, 7, 8}, 3)},
        {"4x4 one swap", 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 14, 0}, false},
        {"4x4 blank up one", 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 13, 14, 15, 12}, true},
        {"2x2 rotated", 2, {3, 1, 0, 2}, true},
        {"2x2 swap", 2, {2, 1, 3, 0}, false},
        {"1x1", 1, {0}, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Board(c.n, c.tiles).IsSolvable(), c.solvable) << c.name;
    // Neither board has a side, and both count as unsolvable, although Goal(0) holds the same
    // single cell as the solvable 1x1 board.
    EXPECT_FALSE(Puzzle().IsSolvable());
    EXPECT_FALSE(Goal(0).IsSolvable());
}

TEST(TiletorPuzzleSolvable, MatchesReferenceOnShuffledBoards)
{
    std::mt19937 rng(7);
    // Covers odd and even sides, because a parity rule that uses the blank's row treats the two
    // differently. It uses its own engine and leaves the shared generator alone.
    for (uint32_t n = 1; n <= 12; ++n)
    {
        for (int round = 0; round < 40; ++round)
        {
            std::vector<uint32_t> t = ShuffledCells(n, rng);
            EXPECT_EQ(Board(n, t).IsSolvable(), ReferenceSolvable(t, n)) << "n=" << n;
        }
    }
}

TEST(TiletorPuzzleSolvable, WalksFromGoalAreSolvableAndOneSwapIsNot)
{
    SeedRandom(11);
    for (uint32_t n = 2; n <= 9; ++n)
    {
        for (int round = 0; round < 10; ++round)
        {
            Puzzle p = Goal(n);
            // Walks grow from 0 to 450 steps with the round, so round 0 tests the goal itself.
            for (int k = 0; k < 50 * round; ++k)
                ASSERT_TRUE(p.RandomMove());
            ASSERT_TRUE(p.IsValidBoard());
            EXPECT_TRUE(p.IsSolvable());
            // exchanging two tiles (not the blank) flips the parity
            uint32_t a = p.FindTile(1), b = p.FindTile(2);
            // Neither cell holds the blank, so zeroPos stays right without a call to FindZero.
            std::swap(p.tiles[a], p.tiles[b]);
            EXPECT_FALSE(p.IsSolvable());
        }
    }
}

TEST(TiletorPuzzleSolvable, LargestBoard)
{
    Puzzle p = Goal(100);
    EXPECT_TRUE(p.IsSolvable());
    // Index 9998 holds tile 9999, the last before the blank. Exchanging it with tile 1 creates 2 *
    // 9997 + 1 = 19995 inversions, an odd number.
    std::swap(p.tiles[0], p.tiles[9998]);
    EXPECT_FALSE(p.IsSolvable());
}

TEST(TiletorPuzzleSolvable, WarnsAboutAStaleBlankIndex)
{
    Puzzle p = Board(3, {1, 2, 3, 4, 0, 5, 7, 8, 6});
    // The blank is really at index 4. The answer must still follow from the tiles, with the wrong
    // index only causing a warning.
    p.zeroPos = 8;
    bool solvable = false;
    EXPECT_EQ(sTestSupport::capture_Stdout([&] { solvable = p.IsSolvable(); }),
              "Warning - in function IsSolvable: invalid zero position");
    EXPECT_TRUE(solvable);
    p.zeroPos = 1000; // outside the board: still no read outside tiles
    EXPECT_EQ(sTestSupport::capture_Stdout([&] { solvable = p.IsSolvable(); }),
              "Warning - in function IsSolvable: invalid zero position");
    EXPECT_TRUE(solvable);
}

// The sum covers tiles only, not the blank: after one step from the goal the blank is displaced
// too, yet the distance is 1.
TEST(TiletorPuzzleManhattan, Distances)
{
    EXPECT_EQ(Goal(5).ManhattanDistance(), 0u);
    Puzzle p = Goal(5);
    p.MakeMove('U');
    EXPECT_EQ(p.ManhattanDistance(), 1u);
    p.MakeMove('L');
    EXPECT_EQ(p.ManhattanDistance(), 2u);
    // 8 at (0,0) belongs at (2,1): 3; 1 at (2,1) belongs at (0,0): 3
    EXPECT_EQ(Board(3, {8, 2, 3, 4, 5, 6, 7, 1, 0}).ManhattanDistance(), 6u);
    EXPECT_EQ(Puzzle().ManhattanDistance(), 0u);
    EXPECT_EQ(Goal(0).ManhattanDistance(), 0u);
}

TEST(TiletorPuzzleRandomMove, OneLegalStepOrFalseWithoutMoves)
{
    SeedRandom(3);
    Puzzle p = Goal(4);
    for (int k = 0; k < 500; ++k)
    {
        uint32_t before = p.zeroPos;
        ASSERT_TRUE(p.RandomMove());
        uint32_t after = p.zeroPos;
        uint32_t d = before > after ? before - after : after - before;
        // A vertical step changes the index by 4. A difference of 1 counts only within one row,
        // otherwise a jump from cell 3 to cell 4 would pass as a neighbour.
        EXPECT_TRUE(d == 4 || (d == 1 && before / 4 == after / 4));
        ASSERT_TRUE(p.IsValidBoard());
    }
    Puzzle single = Goal(1);
    EXPECT_FALSE(single.RandomMove());
    Puzzle empty;
    EXPECT_FALSE(empty.RandomMove());
    Puzzle zero = Goal(0);
    EXPECT_FALSE(zero.RandomMove());
}

// Rebuilds the shuffle step by step and expects Randomize to match it exactly. Changing the number
// or order of draws therefore alters the board for a given seed and fails here.
TEST(TiletorPuzzleRandomize, FollowsThePoolDrawAndReportsTheBoardItLeaves)
{
    // The draw: k = trunc(r / 32767 * (pool length - 1)), the pool keeping its order; up to 11
    // attempts until a solvable board.
    for (uint32_t seed = 1; seed <= 20; ++seed)
    {
        for (uint32_t size : {2u, 3u, 4u, 7u})
        {
            // Seeded again before Randomize below, so both shuffles consume the same numbers.
            SeedRandom(seed);
            std::vector<uint32_t> expected;
            bool expectedSolvable = false;
            // If all 11 attempts give unsolvable boards, the last one stays and Randomize returns
            // false; its result tells solvability, not whether a board was made.
            for (int attempt = 0; attempt < 11 && !expectedSolvable; ++attempt)
            {
                std::vector<uint32_t> pool(size * size);
                std::iota(pool.begin(), pool.end(), 0u);
                expected.clear();
                while (!pool.empty())
                {
                    // Truncated, so the last element is picked only at 32767. With nine left,
                    // 16383 gives 3.9998 and index 3, while 16384 gives index 4. A number is drawn
                    // even when one element remains, so an attempt uses size * size draws.
                    size_t k = size_t(NextRandom() / 32767.0 * double(pool.size() - 1));
                    expected.push_back(pool[k]);
                    pool.erase(pool.begin() + k);
                }
                expectedSolvable = ReferenceSolvable(expected, size);
            }
            SeedRandom(seed);
            Puzzle p;
            bool solvable = p.Randomize(size);
            EXPECT_EQ(p.tiles, expected) << "seed " << seed << " size " << size;
            EXPECT_EQ(solvable, expectedSolvable);
            EXPECT_EQ(solvable, p.IsSolvable());
            EXPECT_EQ(p.n, size);
            EXPECT_TRUE(p.IsValidBoard());
        }
    }
}

TEST(TiletorPuzzleRandomize, SameSeedSameBoardAndSmallSizes)
{
    Puzzle a, b;
    SeedRandom(99);
    a.Randomize(10);
    SeedRandom(99);
    b.Randomize(10);
    EXPECT_EQ(a.tiles, b.tiles);

    Puzzle one;
    EXPECT_TRUE(one.Randomize(1));
    EXPECT_EQ(one.tiles, std::vector<uint32_t>{0});
    // Starts from a filled board, so Randomize(0) has to clear the old tiles as well as the side.
    Puzzle zero = Goal(3);
    EXPECT_FALSE(zero.Randomize(0));
    EXPECT_EQ(zero.n, 0u);
    EXPECT_TRUE(zero.tiles.empty());

    Puzzle big;
    SeedRandom(5);
    bool solvable = big.Randomize(100);
    EXPECT_EQ(solvable, big.IsSolvable());
    EXPECT_TRUE(big.IsValidBoard());
}

// Trimming drops the finished first row and column and renumbers the rest. Tile 6 at row 1, column
// 1 of the 4x4 board becomes tile 1 of the 3x3 board.
TEST(TiletorPuzzleTrim, GoalShrinksToGoal)
{
    Puzzle p = Goal(4);
    EXPECT_TRUE(p.FirstRowAndColumnDone());
    ASSERT_TRUE(p.TrimBoard());
    EXPECT_EQ(p.n, 3u);
    EXPECT_EQ(p.tiles, Goal(3).tiles);
    EXPECT_EQ(p.zeroPos, 8u);
}

TEST(TiletorPuzzleTrim, RenumbersTheRemainingTiles)
{
    // 5x5 board with row 0 and column 0 done, the rest shuffled: tile (r, c) becomes
    // (r-1)*4 + c on the 4x4 board.
    std::mt19937 rng(5);
    for (int round = 0; round < 20; ++round)
    {
        Puzzle p = Goal(5);
        // The 16 cells outside row 0 and column 0, blank included, in row order. TrimBoard must
        // keep this order, so inner[i] ends up in cell i.
        std::vector<uint32_t> inner;
        for (uint32_t r = 1; r < 5; ++r)
            for (uint32_t c = 1; c < 5; ++c)
                inner.push_back(p.tiles[r * 5 + c]);
        std::shuffle(inner.begin(), inner.end(), rng);
        size_t k = 0;
        for (uint32_t r = 1; r < 5; ++r)
            for (uint32_t c = 1; c < 5; ++c)
                p.tiles[r * 5 + c] = inner[k++];
        // The shuffle may have moved the blank, so zeroPos has to be found again before trimming.
        p.FindZero();
        ASSERT_TRUE(p.TrimBoard());
        ASSERT_EQ(p.n, 4u);
        ASSERT_TRUE(p.IsValidBoard());
        for (size_t i = 0; i < inner.size(); ++i)
        {
            uint32_t e = inner[i];
            // Tile 13 belongs at row 2, column 2, so it becomes (2 - 1) * 4 + 2 - 0 on zero-based
            // cells shifted by the dropped column: (12 / 5 - 1) * 4 + 12 % 5 = 6. The blank is
            // handled first because e - 1 would wrap around for 0.
            uint32_t expected = e == 0 ? 0 : ((e - 1) / 5 - 1) * 4 + (e - 1) % 5;
            EXPECT_EQ(p.tiles[i], expected);
        }
    }
}

TEST(TiletorPuzzleTrim, RefusesUnfinishedBoards)
{
    Puzzle p = Goal(4);
    std::swap(p.tiles[4], p.tiles[5]); // first column not in place
    Puzzle before = p;
    EXPECT_FALSE(p.FirstRowAndColumnDone());
    EXPECT_FALSE(p.TrimBoard());
    // A refused trim must leave tiles and side as they were, so a caller can go on with the same
    // board.
    EXPECT_EQ(p.tiles, before.tiles);
    EXPECT_EQ(p.n, 4u);
    Puzzle q = Goal(4);
    std::swap(q.tiles[2], q.tiles[3]); // first row not in place
    EXPECT_FALSE(q.TrimBoard());
    Puzzle empty;
    EXPECT_FALSE(empty.FirstRowAndColumnDone());
    EXPECT_FALSE(empty.TrimBoard());
}

// Tiles 1, 2 and 3 all lie in the first row or column, so only the blank remains.
TEST(TiletorPuzzleTrim, TwoByTwoDownToOne)
{
    Puzzle p = Goal(2);
    ASSERT_TRUE(p.TrimBoard());
    EXPECT_EQ(p.n, 1u);
    EXPECT_EQ(p.tiles, std::vector<uint32_t>{0});
}

TEST(TiletorPuzzlePrint, Layouts)
{
    EXPECT_EQ(sTestSupport::capture_Stdout([] { Goal(3).Print(); }),
              "\n\nSize: 3x3\nManhattan distance: 0\nSolvable: Yes\n\nTiles: \n"
              "\n   1   2   3\n   4   5   6\n   7   8   0");
    EXPECT_EQ(sTestSupport::capture_Stdout([] {
                  Board(2, {2, 1, 3, 0}).Print();
              }),
              "\n\nSize: 2x2\nManhattan distance: 2\nSolvable: NO!\n\nTiles: \n"
              "\n   2   1\n   3   0");
    EXPECT_EQ(sTestSupport::capture_Stdout([] { Goal(0).Print(); }), "No puzzle to be print!");
    EXPECT_EQ(sTestSupport::capture_Stdout([] { Puzzle().Print(); }), "No puzzle to be print!");
    // Above side 20 the tiles are left out, but size, distance and solvability are still printed.
    EXPECT_EQ(sTestSupport::capture_Stdout([] { Goal(21).Print(); }),
              "\n\nSize: 21x21\nManhattan distance: 0\nSolvable: Yes\n"
              "Can only print boards with size <=20");
    std::string twenty = sTestSupport::capture_Stdout([] { Goal(20).Print(); });
    EXPECT_NE(twenty.find(" 399   0"), std::string::npos);
    Puzzle stale = Goal(3);
    stale.MakeMove('U');
    // The blank really moved to 5. Print writes "Solvable: " before it asks IsSolvable, so the
    // warning lands in the middle of that line. Only the head of the output is compared.
    stale.zeroPos = 8;
    const std::string head = "\n\nSize: 3x3\nManhattan distance: 1\nSolvable: "
                             "Warning - in function IsSolvable: invalid zero positionYes\n";
    EXPECT_EQ(sTestSupport::capture_Stdout([&] { stale.Print(); }).substr(0, head.size()), head);
}

TEST(TiletorRandom, SeededSequencesAndRange)
{
    SeedRandom(42);
    std::vector<int> first;
    for (int i = 0; i < 100; ++i)
        first.push_back(NextRandom());
    SeedRandom(42);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(NextRandom(), first[i]);
    SeedRandom(43);
    int same = 0;
    for (int i = 0; i < 100; ++i)
        same += NextRandom() == first[i];
    // Two seeds may agree at a few places by chance, so a handful of matches is allowed.
    EXPECT_LT(same, 5);

    // Every value in range, and both ends reached: the board's scaling draws the last pool
    // element only on 32767.
    SeedRandom(1);
    bool sawMin = false, sawMax = false;
    // Two million draws over 32768 values average about 61 per value, so a generator that spreads
    // evenly will almost surely reach both ends, and the fixed seed repeats the outcome.
    for (int i = 0; i < 2000000; ++i)
    {
        int r = NextRandom();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, RANDOM_MAX);
        sawMin |= r == 0;
        sawMax |= r == RANDOM_MAX;
    }
    EXPECT_TRUE(sawMin);
    EXPECT_TRUE(sawMax);
}
