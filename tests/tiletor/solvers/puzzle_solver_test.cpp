#include <gtest/gtest.h>

#include <unordered_map>

#include "tests/tiletor/solvers/solver_boards.h"
#include "tests/tiletor/solvers/solver_runs.h"
#include "tests/tiletor/solvers/timing_line.h"
#include "tiletor/solvers/puzzle_solver.h"

TEST(PuzzleSolver, RefusesBoardsItCannotSolve)
{
    Puzzle empty;
    Puzzle one, two;
    one.SetGoal(1);
    two.SetGoal(2);
    Puzzle twoMoved = two;
    twoMoved.ApplySequence("UL");
    Puzzle swapped3 = BoardOf(3, {2, 1, 3, 4, 5, 6, 7, 8, 0});
    Puzzle swapped4 = BoardOf(4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 14, 0});
    for (const Puzzle *p : {&empty, &one, &two, &twoMoved, &swapped3, &swapped4})
    {
        SolveRun run = RowColumnSolve::Run(*p);
        EXPECT_EQ(run.result, "Can't solve this puzzle...") << "n = " << p->n;
        EXPECT_EQ(run.output, "") << "n = " << p->n;
    }
}

TEST(PuzzleSolver, GoalBoardGivesEmptySolutionAndTimingLine)
{
    for (uint32_t n : {3u, 4u, 5u, 6u, 9u, 30u})
    {
        Puzzle goal;
        goal.SetGoal(n);
        SolveRun run = RowColumnSolve::Run(goal);
        EXPECT_EQ(run.result, "") << n;
        EXPECT_EQ(WithoutTimes(run.output), "<timing>") << n;
    }
}

TEST(PuzzleSolver, FinishedRowWithTheBlankAwayFromItsEnd)
{
    // Tiles 1..3 in place, tile 4 elsewhere, the blank at (1, 3) rather than (0, 3): the blank is
    // taken to (0, 3) before "LDR", which then leaves tile 3 in the corner above the blank.
    Puzzle start = BoardOf(4, {1, 2, 3, 15, 5, 11, 14, 0, 4, 10, 8, 9, 6, 12, 13, 7});
    PuzzleSolver solver;
    solver.board = start;
    std::string output = sTestSupport::capture_Stdout([&] { solver.SolveFirstRow(); });
    EXPECT_EQ(output, "");
    EXPECT_EQ(solver.solutionMoves, "ULDR");
    EXPECT_EQ(solver.board.tiles[3], 3u);
    EXPECT_EQ(solver.board.zeroPos, 7u);
    ExpectSolvedQuietly<RowColumnSolve>(start, "the 4x4 board with its first row in place");
}

TEST(PuzzleSolver, FinishedColumnWithTheBlankBelowIt)
{
    // Column 0 holds 9 and 13 in place, tile 5 is elsewhere and the blank is in the last row: it
    // comes up column 1, not round through the finished (3, 0).
    Puzzle start = BoardOf(4, {1, 2, 3, 4, 6, 7, 5, 8, 9, 10, 11, 12, 13, 14, 15, 0});
    PuzzleSolver solver;
    solver.board = start;
    std::string output = sTestSupport::capture_Stdout([&] { solver.SolveFirstCol(); });
    EXPECT_EQ(output, "");
    EXPECT_EQ(solver.solutionMoves,
              "LLUUL"
              "DRU");
    EXPECT_EQ(solver.board.tiles[4], 9u); // parked at (1, 0) ...
    EXPECT_EQ(solver.board.zeroPos, 5u);  // ... with the blank right of it
    EXPECT_EQ(solver.board.tiles[12], 13u);
    ExpectSolvedQuietly<RowColumnSolve>(start, "the 4x4 board with its first column in place");
}

TEST(PuzzleSolver, EachStepFinishesItsPart)
{
    // On the first level: the row steps finish row 0, the column steps finish column 0 without
    // moving row 0, and the recorded moves replay from the start to the board reached.
    std::vector<Puzzle> boards;
    for (uint32_t n = 4; n <= 12; ++n)
    {
        boards.push_back(RandomBoard(n, 7 * n));
        boards.push_back(ScrambledGoal(n, 3 * int(n), 11 * n));
    }
    for (const Puzzle &start : boards)
    {
        uint32_t n = start.n;
        PuzzleSolver solver;
        solver.board = start;
        std::string output = sTestSupport::capture_Stdout([&] {
            solver.SolveFirstRow();
            if (solver.board.tiles[n - 2] != n - 1 || solver.board.tiles[n - 1] != n)
                solver.SolveFirstRow2();
        });
        EXPECT_EQ(output, "");
        for (uint32_t c = 0; c < n; ++c)
            ASSERT_EQ(solver.board.tiles[c], c + 1) << "row, side " << n;
        output = sTestSupport::capture_Stdout([&] {
            solver.SolveFirstCol();
            if (solver.board.tiles[2 * n] != 2 * n + 1 || solver.board.tiles[n] != n + 1)
                solver.SolveFirstCol2();
        });
        EXPECT_EQ(output, "");
        EXPECT_TRUE(solver.board.FirstRowAndColumnDone()) << "side " << n;
        Puzzle replay = start;
        ASSERT_TRUE(replay.ApplySequence(solver.solutionMoves));
        EXPECT_EQ(replay.tiles, solver.board.tiles);
    }
}

TEST(PuzzleSolver, BlankBesideTile)
{
    // 5x5 board; the blank starts at (blankRow, blankCol), the tile at (tileRow, tileCol).
    const struct
    {
        bool right; // BlankRightOfTile, else BlankAboveTile
        int blankRow, blankCol, tileRow, tileCol;
        const char *moves;
        int newRow, newCol; // the tile afterwards
    } cases[] = {
        {true, 3, 0, 3, 2, "RR", 3, 1},     // pushed one left from behind
        {true, 4, 4, 1, 2, "UUUL", 1, 2},   // round and in from the right
        {true, 2, 0, 0, 3, "URRUR", 0, 2},  // row 1 under the finished part, then up
        {true, 3, 2, 1, 2, "RUU", 1, 2},    // same column: one step aside first
        {true, 0, 4, 2, 4, "LDDR", 2, 3},   // same column, the last one
        {false, 3, 0, 1, 2, "RRUU", 2, 2},  // pushed one down from below
        {false, 1, 3, 3, 3, "D", 3, 3},     // from above
        {false, 4, 3, 2, 0, "LLULU", 3, 0}, // column 1 beside the finished part, then left
        {false, 1, 0, 1, 3, "DRRRU", 2, 3}, // same row 1: down first, never into row 0
    };
    for (const auto &c : cases)
    {
        Puzzle p;
        p.SetGoal(5);
        std::swap(p.tiles[24], p.tiles[c.blankRow * 5 + c.blankCol]);
        p.FindZero();
        uint32_t tile = p.tiles[c.tileRow * 5 + c.tileCol];
        PuzzleSolver solver;
        solver.board = p;
        int row = c.tileRow, col = c.tileCol;
        if (c.right)
            solver.BlankRightOfTile(c.blankCol, c.blankRow, row, col);
        else
            solver.BlankAboveTile(c.blankRow, c.blankCol, row, col);
        EXPECT_EQ(solver.solutionMoves, c.moves) << c.moves;
        EXPECT_EQ(row, c.newRow) << c.moves;
        EXPECT_EQ(col, c.newCol) << c.moves;
        EXPECT_EQ(solver.board.tiles[row * 5 + col], tile) << c.moves;
        EXPECT_EQ(solver.board.zeroPos, uint32_t(c.right ? row * 5 + col + 1 : (row - 1) * 5 + col)) << c.moves;
    }
}

TEST(PuzzleSolver, ShiftAndRaiseStrings)
{
    PuzzleSolver solver;
    solver.board = BoardOf(5,
                           {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 0});
    Puzzle p = solver.board;
    solver.board.ApplySequence("UUULLL"); // blank at (1, 1), right of tile 6
    solver.ShiftTileInRow(3, 0);
    EXPECT_EQ(solver.solutionMoves, "LDRRULDRRULDRRU");
    EXPECT_EQ(solver.board.tiles[8], 6u);
    solver.solutionMoves.clear();
    solver.ShiftTileInRow(1, 3);
    EXPECT_EQ(solver.solutionMoves, "DLLURDLLUR");
    EXPECT_EQ(solver.board.tiles[6], 6u);

    // Tile 25-1 = 24 stands ... use a board with the blank at (1, 4) and tile 5 at (4, 4).
    solver.solutionMoves.clear();
    solver.board = BoardOf(5,
                           {1, 2, 3, 4, 20, 6, 7, 8, 9, 0, 11, 12, 13, 14, 10, 16, 17, 18, 19, 15, 21, 22, 23, 24, 5});
    solver.RaiseTileInLastColumn(4);
    EXPECT_EQ(solver.solutionMoves,
              "DDDLU"
              "URDLU"
              "URDLU");
    EXPECT_EQ(solver.board.tiles[9], 5u); // tile 5 at (1, 4) ...
    EXPECT_EQ(solver.board.zeroPos, 8u);  // ... the blank left of it
    solver.solutionMoves.clear();
    solver.RaiseTileInLastColumn(4); // the blank is not at (1, 4): nothing happens
    EXPECT_EQ(solver.solutionMoves, "");
    (void)p;
}

TEST(PuzzleSolver, DoMovesRecordsOnlyLegalStrings)
{
    PuzzleSolver solver;
    solver.board.SetGoal(3);
    solver.recordingOn = true;
    solver.DoMoves("UL");
    std::string output = sTestSupport::capture_Stdout([&] { solver.DoMoves("UU"); });
    EXPECT_EQ(output, "\nWarning: can't use this move - U (ApplySequence(UU))");
    EXPECT_EQ(solver.solutionMoves, "UL"); // the string with the illegal letter is left out ...
    EXPECT_EQ(solver.recording, "ULUU");   // ... but recorded
    EXPECT_EQ(solver.board.zeroPos, 1u);   // and its legal letter applied
}

TEST(PuzzleSolver, EndStepsReportAnUnexpectedBoard)
{
    Puzzle goal;
    goal.SetGoal(4);
    PuzzleSolver solver;
    solver.board = goal;
    EXPECT_EQ(sTestSupport::capture_Stdout([&] { solver.SolveFirstRow2(); }),
              "\nError in function SolveFirstRow2() (n=4) : unexpected board configuration...");
    EXPECT_EQ(sTestSupport::capture_Stdout([&] { solver.SolveFirstCol2(); }),
              "\nError in function SolveFirstCol2() (n=4) : unexpected board configuration...");
    EXPECT_EQ(solver.board.tiles, goal.tiles);
    EXPECT_EQ(solver.solutionMoves, "");
}

namespace
{

uint64_t Key(const std::vector<uint32_t> &cells)
{
    uint64_t key = 0;
    for (uint32_t v : cells)
        key = key * 16 + v;
    return key;
}

} // namespace

TEST(Solve3x3, ShortestOverSampledBoards)
{
    // Breadth-first search from the goal over every solvable 3x3 board gives each its distance.
    Puzzle goal;
    goal.SetGoal(3);
    std::unordered_map<uint64_t, int> distance;
    std::vector<Puzzle> order{goal};
    distance[Key(goal.tiles)] = 0;
    for (size_t i = 0; i < order.size(); ++i)
    {
        for (char letter : std::string("UDLR"))
        {
            Puzzle next = order[i];
            if (!next.MakeMove(letter))
                continue;
            if (distance.emplace(Key(next.tiles), distance[Key(order[i].tiles)] + 1).second)
                order.push_back(next);
        }
    }
    ASSERT_EQ(order.size(), 181440u);
    int deepest = distance[Key(order.back().tiles)];
    EXPECT_EQ(deepest, 31);
    // Every 1500th board, and every board of the deepest layer.
    for (size_t i = 0; i < order.size(); ++i)
    {
        int d = distance[Key(order[i].tiles)];
        if (i % 1500 != 0 && d != deepest)
            continue;
        std::string moves = PuzzleSolver::Solve3x3(order[i]);
        EXPECT_EQ(int(moves.size()), d) << "board " << i;
        EXPECT_TRUE(Solves(order[i], moves)) << "board " << i;
    }
}

TEST(Solve3x3, AnswersNothingForBoardsItCannotSearch)
{
    EXPECT_EQ(PuzzleSolver::Solve3x3(BoardOf(3, {2, 1, 3, 4, 5, 6, 7, 8, 0})), "");
    Puzzle four;
    four.SetGoal(4);
    EXPECT_EQ(PuzzleSolver::Solve3x3(four), "");
    EXPECT_EQ(PuzzleSolver::Solve3x3(Puzzle()), "");
}
