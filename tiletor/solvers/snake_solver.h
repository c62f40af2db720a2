// The snake solver: the reduction of PuzzleSolver, but the tiles of the first row and column are
// placed two at a time where that is expected to be cheaper. The pair is joined into a "snake"
// (two tiles the blank pulls along, head first) that walks to its two goal cells; the walk is
// tried on the board and taken back unless it beats placing the two tiles one by one.
//
//   SnakeSolver s;  s.board = puzzle;  s.ResetGrid();
//   s.SolveSnakes()                    the move string (or a message text), like Solve
//   s.MoveBlankTo(row, col)            straight there, rows first, avoiding nothing
//   s.FindMovesTo(cell)                breadth-first blank moves round the blocked grid cells
//   s.MoveAlongSnake()                 the snake one cell forward into the blank
//   s.InitSnake(a, b)                  join two adjacent tiles into the snake
//   s.BlankLeftOfTile(bc, br, tr, tc)  mirror of BlankRightOfTile
//   s.MoveTileToCoords(tr, tc, r, c, side)   one tile to a cell, blank on `side` ('L'/'R')
//   s.MeetingCell(cellA, cellB)        the neighbour of cellB that faces cellA
//   s.BuildRowPath(), BuildColPath(), PathFailed()   the cells the head walks to the pair's goal
//   s.ExecuteSnake(), MoveSnakePair(rA, cA, rB, cB)
//   s.EstimateSingle(...), EstimateSnake(...)   move-count estimates of the two methods
//   s.PlaceTileInRow(...), PlaceTileInCol(...)  one tile at a time
//   s.SnakeTrial(cellA, cellB, singleCost)      a snake walk kept only when it pays
//   s.SnakeSolveFirstRow(), SolveFirstRow2(), SnakeSolveFirstCol(), SolveFirstCol2()
//   SnakeSolver::DirectionTo(target, n, from)   "U"/"D"/"L"/"R" for a neighbour, else "X"
//
// grid[row][col] is -2 for a free cell, -1 for a blocked one (outside the board, finished, part
// of the snake) and, during FindMovesTo, the parent cell of a visited one.
#ifndef TILETOR_SOLVERS_SNAKE_SOLVER_H
#define TILETOR_SOLVERS_SNAKE_SOLVER_H

#include <cstdint>
#include <string>
#include <vector>

#include "tiletor/solvers/puzzle_solver.h"

class SnakeSolver : public PuzzleSolver
{
public:
    static const int GRID_SIZE = 100; // the largest board the solver takes

    // The line a single tile goes to: it decides from which side its goal cell is reached.
    enum class Line
    {
        ROW,
        COLUMN
    };
    // Which tile of a pair leads the snake: A, the one brought beside B (the head then starts
    // on the cell beside B), or B itself.
    enum class SnakeHead
    {
        MOVED_TILE,
        MET_TILE
    };

    int32_t firstPos = 0;
    int32_t secondPos = 0;
    int32_t goalCell = 0;
    uint32_t blankPos = 0;
    std::vector<int> path;  // cells the snake head enters after its first step
    std::vector<int> snake; // the snake's cells, head first
    int32_t grid[GRID_SIZE][GRID_SIZE];

    SnakeSolver();
    // Every cell of the board free, everything beyond it blocked.
    void ResetGrid();

    std::string SolveSnakes();

    void MoveBlankTo(int row, int col);
    std::string FindMovesTo(int target);
    void MoveAlongSnake();
    bool InitSnake(uint32_t tileA, uint32_t tileB);
    void BlankLeftOfTile(int blankCol, int blankRow, int tileRow, int &tileCol);
    void MoveTileToCoords(int tileRow, int tileCol, int targetRow, int targetCol, char side);
    int MeetingCell(int cellA, int cellB) const;
    void BuildRowPath();
    void BuildColPath();
    // The last BuildRowPath or BuildColPath found no walk for the snake.
    bool PathFailed() const { return pathFailed; }
    bool ExecuteSnake();
    bool MoveSnakePair(int rowA, int colA, int rowB, int colB);
    int EstimateSingle(int goal, int tilePos, char side, Line line, int blank) const;
    int EstimateSnake(int posA, int posB, SnakeHead head, int blank, int goal) const;
    void PlaceTileInRow(int tileRow, int tileCol, int targetRow, int targetCol);
    void PlaceTileInCol(int tileRow, int tileCol, int targetRow, int targetCol);
    // Saves board and solution, runs MoveSnakePair on the two cells and keeps the result only
    // when it succeeded and costs at most singleCost - 2 moves; otherwise restores both.
    bool SnakeTrial(int cellA, int cellB, int singleCost);

    void SnakeSolveFirstRow();
    void SolveFirstRow2();
    void SnakeSolveFirstCol();
    void SolveFirstCol2();

    static std::string DirectionTo(int target, int n, int from);

private:
    int32_t &Grid(int cell) { return grid[cell / board.n][cell % board.n]; }
    void Mark(int row, int col, int32_t value) { grid[row][col] = value; }
    // The pair of the current step stands on its goal cells and no finished tile was moved.
    bool PairFinished() const;
    bool pathFailed = false; // the path builders found no walk for this snake
    std::vector<int> queue;  // FindMovesTo's queue, kept to spare an allocation per search
};

#endif
