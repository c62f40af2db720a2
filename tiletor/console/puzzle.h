// The (n^2-1)-puzzle board that every part of tiletor works on.
//
//   Puzzle p;                         empty console state (n = 0)
//   p.SetGoal(n) / p.Randomize(n)     goal board / random board (true when solvable)
//   p.MakeMove('U') / p.ApplySequence("UL")   blank moves; false on an illegal letter
//   p.RandomMove()                    one random legal move
//   p.PositionToCoord(i, row, col)    cell index -> (row, col)
//   p.GetGoalPosition(tile)           goal cell index of a tile (tile - 1)
//   p.FindZero() / p.FindTile(v)      locate the blank (and store it) / a value
//   p.ManhattanDistance(), p.IsSolvable(), p.FirstRowAndColumnDone()
//   p.TrimBoard()                     cut off a finished first row and column
//   p.Print()                         console dump
//   p.LoadXml(f) / p.SaveXml(f)       XML board file          (puzzle_files.cpp)
//   p.ReadPuzzleXml(doc)              board from a parsed XML document
//   p.LoadText(f)                     plain-text board file   (puzzle_files.cpp)
//
// Cells are row-major: cell (row, col) is tiles[row * n + col]; 0 is the blank. Tile t belongs at
// cell t - 1 and the blank at the last cell. A move letter names the direction the BLANK moves.
// Problems are written to standard output and answered by false / 0.
//
// The operations rely on tiles holding n * n cells, each of 0 .. n*n-1 once, with the blank at
// zeroPos. The file readers only ever hand over such boards; on anything else the operations stay
// inside tiles but their answers mean nothing.
#ifndef TILETOR_CONSOLE_PUZZLE_H
#define TILETOR_CONSOLE_PUZZLE_H

#include <cstdint>
#include <string>
#include <vector>

class TiXmlDocument;

// Largest side the console and the file readers accept.
const uint32_t MAX_PUZZLE_SIZE = 100;

class Puzzle
{
public:
    std::vector<uint32_t> tiles; // the cells, row-major
    uint32_t n = 0;              // side; 0 = no puzzle
    uint32_t zeroPos = 0;        // cell index of the blank

    // Geometry. PositionToCoord leaves row/col untouched (and says so) when n is 0.
    void PositionToCoord(uint32_t index, uint32_t &row, uint32_t &col) const;
    uint32_t GetGoalPosition(int32_t tile) const;
    uint32_t FindZero();
    uint32_t FindTile(uint32_t value) const;

    // Moves: 'U', 'D', 'L', 'R' move the blank; anything else is illegal.
    bool MakeMove(char move);
    bool ApplySequence(const std::string &moves);
    bool RandomMove();

    // Measures.
    uint32_t ManhattanDistance() const;
    bool IsSolvable() const;
    bool FirstRowAndColumnDone() const;

    // Whole-board changes.
    void SetGoal(uint32_t size);
    bool Randomize(uint32_t size);
    bool TrimBoard();

    void Print() const;

    // Files. A failed read leaves the board exactly as it was.
    bool LoadXml(const std::string &fileName);
    bool ReadPuzzleXml(const TiXmlDocument &document);
    // Replaces the file only when all of it was written; false otherwise (the old file stays).
    bool SaveXml(const std::string &fileName) const;
    bool LoadText(const std::string &fileName);

    // True when tiles holds n * n cells (n >= 1), each of 0 .. n*n-1 exactly once, and the blank
    // is at zeroPos: the boards the file readers accept.
    bool IsValidBoard() const;

private:
    bool HasCells() const { return n > 0 && tiles.size() == size_t(n) * n; }
};

#endif
