// The row-and-column solver: put the first row in place, then the first column, cut both off and
// repeat on the smaller board until a 3x3 board is left, which a best-first search finishes.
//
//   PuzzleSolver s;  s.board = puzzle;
//   s.Solve()                  the move string (or CANT_SOLVE_TEXT / NOT_SOLVED_TEXT); writes the
//                              timing line
//   s.DoMoves(moves)           apply moves to board and record them (recording, solutionMoves)
//   s.SolveFirstRow(), SolveFirstRow2(), SolveFirstCol(), SolveFirstCol2()
//                              the four steps of one reduction level
//   s.BlankRightOfTile(bc, br, tr, tc)   blank right of the tile, tc updated when it is pushed
//   s.BlankAboveTile(br, bc, tr, tc)     blank above the tile, tr updated when it is pushed
//   s.ShiftTileInRow(targetCol, tileCol) tile (blank on its right) along its row
//   s.RaiseTileInLastColumn(tileRow)     tile n up the last column under a finished row
//   PuzzleSolver::Solve3x3(board)        a shortest move string for a 3x3 board
//
// Cells are (row, column) on the board as it is at the current reduction level, row 0 at the top.
// Every move is applied through DoMoves, so solutionMoves always holds exactly the legal strings
// that were applied to board.
#ifndef TILETOR_SOLVERS_PUZZLE_SOLVER_H
#define TILETOR_SOLVERS_PUZZLE_SOLVER_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "tiletor/console/puzzle.h"

// What a solver answers in place of moves.
extern const char *const CANT_SOLVE_TEXT; // "Can't solve this puzzle..."
extern const char *const NOT_SOLVED_TEXT; // "Error! Puzzle hasn't been solved..."

class PuzzleSolver
{
public:
    std::string recording; // every string given to DoMoves while recordingOn
    bool recordingOn = false;
    Puzzle snapshotBoard; // board saved before a trial that may be taken back
    // Length of solutionMoves when the snapshot was taken: moves are only ever appended, so
    // cutting the string back to it restores it without copying a long solution per trial.
    size_t snapshotSolution = 0;
    Puzzle board;              // the working board
    std::string solutionMoves; // the moves applied so far
    uint32_t currentTile = 1;  // tile being placed

    std::string Solve();
    void DoMoves(const std::string &moves);

    void SolveFirstRow();
    void SolveFirstRow2();
    void SolveFirstCol();
    void SolveFirstCol2();

    void BlankRightOfTile(int blankCol, int blankRow, int tileRow, int &tileCol);
    void BlankAboveTile(int blankRow, int blankCol, int &tileRow, int tileCol);
    void ShiftTileInRow(int targetCol, int tileCol);
    void RaiseTileInLastColumn(int tileRow);

    static std::string Solve3x3(const Puzzle &board);

protected:
    int Side() const { return int(board.n); }
    int BlankRow() const { return int(board.zeroPos / board.n); }
    int BlankCol() const { return int(board.zeroPos % board.n); }
    // Cell index of a tile (a scan: the board is all the state there is).
    int CellOf(uint32_t tile) const;
    bool AtGoal(uint32_t tile) const;
    // False for a cell outside the board.
    bool TileAt(int row, int col, uint32_t tile) const;
    bool BlankAt(int row, int col) const { return TileAt(row, col, 0); }
    // Brings the blank from anywhere below row 0 to (0, n-1) through the last column.
    void BlankToRowEnd();
    // Brings the blank from below row 2 to (2, 1) through column 1 (column 0 is finished there).
    void BlankUpColumnOne(int &blankRow, int &blankCol);
    // The timing line and the 3x3 search that end both solvers.
    std::string FinishSolve(long startClock);
    // True when the board can be handed to a solver at all.
    bool BoardUsable() const;
    // Progress and diagnostics on the console: every text a solver writes goes through here.
    static void Say(const std::string &text);
};

// count copies of s.
std::string Repeat(const char *s, int count);

#endif
