#include <gtest/gtest.h>

#include <memory>

#include "tests/tiletor/solvers/solver_boards.h"
#include "tests/tiletor/solvers/solver_runs.h"
#include "tests/tiletor/solvers/timing_line.h"
#include "tiletor/solvers/snake_solver.h"

TEST(SnakeSolver, RefusesBoardsItCannotSolve)
{
    Puzzle empty, one, two, tooBig;
    one.SetGoal(1);
    two.SetGoal(2);
    tooBig.SetGoal(101);
    Puzzle swapped = BoardOf(4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 14, 0});
    for (const Puzzle *p : {&empty, &one, &two, &tooBig, &swapped})
    {
        SolveRun run = SnakeSolve::Run(*p);
        EXPECT_EQ(run.result, "Can't solve this puzzle...") << "n = " << p->n;
        EXPECT_EQ(run.output, "") << "n = " << p->n;
    }
}

TEST(SnakeSolver, GoalBoardReportsEveryReduction)
{
    const struct
    {
        uint32_t n;
        const char *output;
    } cases[] = {{3, "\n<timing>"}, {4, "\n3 ... <timing>"}, {6, "\n5 ... 4 ... 3 ... <timing>"}};
    for (const auto &c : cases)
    {
        Puzzle goal;
        goal.SetGoal(c.n);
        SolveRun run = SnakeSolve::Run(goal);
        EXPECT_EQ(run.result, "") << c.n;
        EXPECT_EQ(WithoutTimes(run.output), c.output) << c.n;
    }
}

TEST(SnakeSolver, EachStepFinishesItsPart)
{
    // The column step never leaves the finished row displaced, and the recorded moves replay
    // from the start to the board reached, trials taken back included.
    std::vector<Puzzle> boards;
    for (uint32_t n = 4; n <= 14; ++n)
    {
        boards.push_back(RandomBoard(n, 13 * n));
        boards.push_back(ScrambledGoal(n, 4 * int(n), 17 * n));
    }
    for (const Puzzle &start : boards)
    {
        uint32_t n = start.n;
        std::unique_ptr<SnakeSolver> solver = SnakeSolverFor(start);
        std::string output = sTestSupport::capture_Stdout([&] {
            solver->SnakeSolveFirstRow();
            solver->SolveFirstRow2();
        });
        EXPECT_EQ(output, "");
        for (uint32_t c = 0; c < n; ++c)
            ASSERT_EQ(solver->board.tiles[c], c + 1) << "row, side " << n;
        output = sTestSupport::capture_Stdout([&] {
            solver->SnakeSolveFirstCol();
            if (solver->board.tiles[2 * n] != 2 * n + 1 || solver->board.tiles[n] != n + 1)
                solver->SolveFirstCol2();
        });
        EXPECT_EQ(output, "");
        EXPECT_TRUE(solver->board.FirstRowAndColumnDone()) << "side " << n;
        Puzzle replay = start;
        ASSERT_TRUE(replay.ApplySequence(solver->solutionMoves));
        EXPECT_EQ(replay.tiles, solver->board.tiles);
    }
}

TEST(SnakeSolver, PairWalkSucceedsOnlyWithBothTilesHome)
{
    // Tiles 1 and 2 of even boards, either as head: a true answer means both stand on their goal
    // cells; a false one is allowed (the trial is then taken back).
    int succeeded = 0, tried = 0;
    for (uint32_t n = 4; n <= 12; n += 2)
    {
        for (uint32_t seed = 1; seed <= 12; ++seed)
        {
            for (bool tileOneFirst : {true, false})
            {
                Puzzle start = seed % 2 ? RandomBoard(n, seed * n) : ScrambledGoal(n, 20, seed * n);
                if (start.tiles[0] == 1 && start.tiles[1] == 2)
                    continue;
                std::unique_ptr<SnakeSolver> solver = SnakeSolverFor(start);
                solver->currentTile = 1;
                int a = int(start.FindTile(tileOneFirst ? 1 : 2));
                int b = int(start.FindTile(tileOneFirst ? 2 : 1));
                bool done = false;
                sTestSupport::capture_Stdout([&] { done = solver->MoveSnakePair(a / n, a % n, b / n, b % n); });
                ++tried;
                if (done)
                {
                    ++succeeded;
                    EXPECT_EQ(solver->board.tiles[0], 1u) << n << "/" << seed;
                    EXPECT_EQ(solver->board.tiles[1], 2u) << n << "/" << seed;
                }
            }
        }
    }
    EXPECT_GT(succeeded, tried / 4); // the walk is not simply refused
}

TEST(SnakeSolver, RejectedTrialLeavesBoardAndSolutionAsBefore)
{
    for (uint32_t seed = 1; seed <= 6; ++seed)
    {
        Puzzle start = RandomBoard(8, seed);
        std::unique_ptr<SnakeSolver> solver = SnakeSolverFor(start);
        solver->currentTile = 1;
        solver->solutionMoves = "LURD"; // moves made before the trial
        Puzzle before = solver->board;
        int a = int(start.FindTile(1)), b = int(start.FindTile(2));
        bool kept = true;
        sTestSupport::capture_Stdout([&] { kept = solver->SnakeTrial(a, b, 0); }); // no walk beats a cost of 0
        EXPECT_FALSE(kept);
        EXPECT_EQ(solver->board.tiles, before.tiles);
        EXPECT_EQ(solver->board.zeroPos, before.zeroPos);
        EXPECT_EQ(solver->solutionMoves, "LURD");
        EXPECT_FALSE(solver->recordingOn);
        EXPECT_EQ(solver->blankPos, before.zeroPos);
    }
}

TEST(SnakeSolver, DirectionTo)
{
    const struct
    {
        int target, n, from;
        const char *letter;
    } cases[] = {
        {8, 5, 7, "R"}, {6, 5, 7, "L"},  {12, 5, 7, "D"}, {2, 5, 7, "U"}, {5, 5, 4, "X"},
        {4, 5, 5, "X"}, // the next index across a row end is no neighbour
        {9, 5, 8, "R"}, {10, 5, 9, "X"}, {9, 5, 10, "X"}, {9, 5, 7, "X"}, {7, 5, 7, "X"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SnakeSolver::DirectionTo(c.target, c.n, c.from), c.letter) << c.target << " from " << c.from;
}

TEST(SnakeSolver, MeetingCellFacesTheOtherTile)
{
    Puzzle p;
    p.SetGoal(6);
    std::unique_ptr<SnakeSolver> solver = SnakeSolverFor(p);
    const int b = 3 * 6 + 3; // (3, 3)
    const struct
    {
        int rowA, colA, expected;
    } cases[] = {
        {0, 3, b - 6}, {1, 2, b - 6}, // above
        {3, 0, b - 1}, {2, 1, b - 1}, // left
        {5, 3, b + 6}, {5, 4, b + 6}, // below
        {3, 5, b + 1}, {2, 5, b + 1}, // right
        {4, 4, b + 1},                // lower-right diagonal: right
        {4, 2, b - 1},                // lower-left diagonal: left
        {2, 4, b + 1},                // upper-right diagonal: right
    };
    for (const auto &c : cases)
        EXPECT_EQ(solver->MeetingCell(c.rowA * 6 + c.colA, b), c.expected) << c.rowA << "," << c.colA;
}

TEST(SnakeSolver, FindMovesToGoesRoundBlockedCells)
{
    Puzzle goal;
    goal.SetGoal(4);
    std::unique_ptr<SnakeSolver> solver = SnakeSolverFor(goal);
    for (int c = 1; c <= 3; ++c)
        solver->grid[2][c] = -1;
    EXPECT_EQ(solver->FindMovesTo(3), "LLLUUURRR");
    EXPECT_EQ(solver->FindMovesTo(15), ""); // already there
    solver->grid[2][0] = -1;                // row 2 closed
    std::string moves = "?";
    EXPECT_EQ(sTestSupport::capture_Stdout([&] { moves = solver->FindMovesTo(3); }),
              "Error in FindMovesTo - failed to reach final destination!");
    EXPECT_EQ(moves, "");
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(solver->grid[r][c], r == 2 ? -1 : -2) << r << "," << c;
    EXPECT_EQ(solver->grid[0][4], -1);
    EXPECT_EQ(solver->grid[99][99], -1);
    EXPECT_EQ(solver->board.tiles, goal.tiles); // it only answers moves
}

TEST(SnakeSolver, MoveBlankTo)
{
    Puzzle goal;
    goal.SetGoal(4);
    std::unique_ptr<SnakeSolver> solver = SnakeSolverFor(goal);
    solver->MoveBlankTo(1, 0);
    EXPECT_EQ(solver->solutionMoves, "UULLL");
    EXPECT_EQ(solver->blankPos, 4u);
    EXPECT_EQ(solver->board.zeroPos, 4u);
}

TEST(SnakeSolver, InitSnakeAndMoveAlongSnake)
{
    // Tiles 7 then 6 in row 1, the blank right of 7: "LL" turns the pair round, 6 at the head.
    std::unique_ptr<SnakeSolver> solver = SnakeSolverFor(
        BoardOf(4, {1, 2, 3, 4, 5, 6, 7, 0, 9, 10, 11, 8, 13, 14, 15, 12}));
    ASSERT_TRUE(solver->InitSnake(7, 6));
    EXPECT_EQ(solver->solutionMoves, "LL");
    EXPECT_EQ(solver->snake, (std::vector<int>{6, 7}));
    EXPECT_EQ(solver->board.tiles[6], 6u);
    solver->MoveAlongSnake(); // the blank, left of the head, pulls the snake one cell left
    EXPECT_EQ(solver->solutionMoves, "LLRR");
    EXPECT_EQ(solver->snake, (std::vector<int>{5, 6}));
    EXPECT_EQ(solver->board.tiles[5], 6u);
    EXPECT_EQ(solver->board.tiles[6], 7u);
    EXPECT_EQ(solver->grid[1][1], -1);
    EXPECT_EQ(solver->grid[1][2], -1);
    EXPECT_EQ(solver->grid[1][3], -2);
    EXPECT_EQ(solver->blankPos, 7u);

    // A pair in its own order is taken as it stands.
    ASSERT_TRUE(solver->InitSnake(6, 7));
    EXPECT_EQ(solver->snake, (std::vector<int>{5, 6}));
    EXPECT_EQ(solver->solutionMoves, "LLRR");

    // Snake cells the blank does not touch: each step is given up with a message.
    solver->snake = {0, 15};
    EXPECT_EQ(sTestSupport::capture_Stdout([&] { solver->MoveAlongSnake(); }),
              "\nError in function MoveAlongSnake - can't determine next step. P1=7 P2=0"
              "\nError in function MoveAlongSnake - can't determine next step. P1=7 P2=15");
    EXPECT_EQ(solver->solutionMoves, "LLRR");
}

TEST(SnakeSolver, InitSnakeRefusesPairsItCannotJoin)
{
    // Blank at (1, 0) left of tile 6; tile 5 far away; tile 3 above 6.
    Puzzle board = BoardOf(4, {1, 3, 2, 4, 0, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 5});
    std::unique_ptr<SnakeSolver> solver = SnakeSolverFor(board);
    bool joined = true;
    EXPECT_EQ(sTestSupport::capture_Stdout([&] { joined = solver->InitSnake(6, 5); }),
              "\n\nError in function InitSnake: unexpected tile2 position.");
    EXPECT_FALSE(joined);
    EXPECT_EQ(sTestSupport::capture_Stdout([&] { joined = solver->InitSnake(7, 10); }),
              "\n\nError in function InitSnake: unexpected zero position.");
    EXPECT_FALSE(joined);
    EXPECT_EQ(solver->board.tiles, board.tiles);
    ASSERT_TRUE(solver->InitSnake(6, 3)); // the blank steps up beside tile 3, the new head
    EXPECT_EQ(solver->solutionMoves, "U");
    EXPECT_EQ(solver->snake, (std::vector<int>{1, 5}));
}

TEST(SnakeSolver, Estimates)
{
    Puzzle p;
    p.SetGoal(6);
    std::unique_ptr<SnakeSolver> solver = SnakeSolverFor(p);
    auto cell = [](int r, int c) { return r * 6 + c; };
    // goal, tile, side, flags, blank
    EXPECT_EQ(solver->EstimateSingle(0, cell(2, 3), 'R', SnakeSolver::Line::ROW, cell(5, 5)), 21);
    EXPECT_EQ(solver->EstimateSingle(0, cell(2, 3), 'R', SnakeSolver::Line::ROW, cell(2, 0)), 15); // pushes
    EXPECT_EQ(solver->EstimateSingle(0, 0, 'R', SnakeSolver::Line::ROW, cell(1, 3)), 3);           // at its goal
    EXPECT_EQ(solver->EstimateSingle(cell(0, 4), cell(1, 2), 'R', SnakeSolver::Line::ROW, cell(5, 5)), 21);
    EXPECT_EQ(solver->EstimateSingle(cell(4, 0), cell(2, 3), 'U', SnakeSolver::Line::COLUMN, cell(5, 5)), 21);
    EXPECT_EQ(solver->EstimateSnake(cell(2, 3), cell(4, 1), SnakeSolver::SnakeHead::MOVED_TILE, cell(5, 5), cell(0, 2)),
              46);
    EXPECT_EQ(solver->EstimateSnake(cell(2, 3), cell(4, 1), SnakeSolver::SnakeHead::MET_TILE, cell(5, 5), cell(0, 2)),
              49);
    solver->board = Puzzle();
    EXPECT_EQ(solver->EstimateSingle(0, 0, 'R', SnakeSolver::Line::ROW, 0), -1);
    EXPECT_EQ(solver->EstimateSnake(0, 1, SnakeSolver::SnakeHead::MOVED_TILE, 2, 0), -1);
}

TEST(SnakeSolver, ResetGridFreesExactlyTheBoard)
{
    Puzzle p;
    p.SetGoal(5);
    std::unique_ptr<SnakeSolver> solver = SnakeSolverFor(p);
    solver->grid[2][2] = 7;
    solver->ResetGrid();
    EXPECT_EQ(solver->grid[2][2], -2);
    EXPECT_EQ(solver->grid[4][4], -2);
    EXPECT_EQ(solver->grid[4][5], -1);
    EXPECT_EQ(solver->grid[5][0], -1);
    EXPECT_EQ(solver->grid[99][99], -1);
}

TEST(SnakeSolver, ColumnEndWithTileAlreadyParkedAndTheBlankBelowIt)
{
    // Tile 11 in its corner (1, 0), tile 6 already on (2, 1), the blank under it in column 1:
    // the way up to (1, 1) runs through tile 6, so the blank steps aside first.
    std::unique_ptr<SnakeSolver> solver = SnakeSolverFor(
        BoardOf(5, {1, 2, 3, 4, 5, 11, 8, 9, 10, 15, 7, 6, 13, 14, 20, 16, 0, 12, 19, 24, 21, 17, 18, 22, 23}));
    EXPECT_EQ(sTestSupport::capture_Stdout([&] { solver->SolveFirstCol2(); }), "");
    EXPECT_EQ(solver->solutionMoves, "RUULDLUR");
    EXPECT_TRUE(solver->board.FirstRowAndColumnDone());
}

// Both path builders for every cell of the blank and every snake (head and a neighbouring second
// cell) on boards of side 4 to 8, at every pair a solve asks for: the walk is refused, or it
// steps from the blank's cell from neighbour to neighbour on the board and ends on the pair's far
// goal cell, then its near one (the far one may be where the blank stands). An empty walk means
// the head's first step finishes the pair.
TEST(SnakeSolver, PathBuildersWalkToThePairsCells)
{
    int walks = 0, refused = 0;
    for (int n = 4; n <= 8; ++n)
    {
        Puzzle goal;
        goal.SetGoal(uint32_t(n));
        std::unique_ptr<SnakeSolver> solver = SnakeSolverFor(goal);
        auto adjacent = [n](int a, int b) { return std::abs(a / n - b / n) + std::abs(a % n - b % n) == 1; };
        struct Pair
        {
            bool row;
            uint32_t tile;
            int far, near;
        };
        std::vector<Pair> pairs;
        for (int c = 1; c <= n - 2; ++c)
            pairs.push_back({true, uint32_t(c), c, c - 1});
        for (int r = 3; r <= n - 1; ++r)
            pairs.push_back({false, uint32_t(r * n + 1), (r - 1) * n, r * n});
        for (const Pair &pair : pairs)
            for (int blank = 0; blank < n * n; ++blank)
                for (int head = 0; head < n * n; ++head)
                    for (int second = 0; second < n * n; ++second)
                    {
                        if (head == blank || second == blank || !adjacent(head, second))
                            continue;
                        Puzzle board = goal;
                        std::swap(board.tiles[blank], board.tiles[n * n - 1]);
                        board.FindZero();
                        solver->board = board;
                        solver->solutionMoves.clear();
                        solver->currentTile = pair.tile;
                        solver->snake = {head, second};
                        if (pair.row)
                            solver->BuildRowPath();
                        else
                            solver->BuildColPath();
                        if (solver->PathFailed())
                        {
                            ++refused;
                            continue;
                        }
                        ++walks;
                        const std::vector<int> &path = solver->path;
                        std::string where = (pair.row ? "row" : "column") + std::string(" pair, n = ")
                            + std::to_string(n) + ", tile " + std::to_string(pair.tile) + ", blank "
                            + std::to_string(blank) + ", head " + std::to_string(head) + ", second "
                            + std::to_string(second);
                        if (path.empty())
                        {
                            EXPECT_TRUE(blank == pair.near && head == pair.far) << where;
                            continue;
                        }
                        int from = int(solver->board.zeroPos), last = from;
                        for (int cell : path)
                        {
                            ASSERT_TRUE(cell >= 0 && cell < n * n && adjacent(from, cell)) << where;
                            last = from;
                            from = cell;
                        }
                        EXPECT_EQ(last, pair.far) << where;
                        EXPECT_EQ(path.back(), pair.near) << where;
                    }
    }
    EXPECT_GT(walks, 0);
    EXPECT_GT(refused, 0);
}
