/*
 * Holds an n x n sliding-tile board as a row-major list in which 0 is the blank, and builds,
 * moves, checks, shrinks and prints it. The cached zeroPos is what moves start from: MakeMove
 * keeps it current, and the methods here that rebuild the tiles end by calling FindZero. Random
 * boards and the printed verdict both rely on IsSolvable, which counts inversions on a copy, so
 * the board itself stays as it is.
 */
#include "tiletor/console/puzzle.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "tiletor/console/random.h"

namespace
{

// Number of pairs l < k with v[k] < v[l], by merge sort; v is sorted on return.
uint64_t CountInversions(std::vector<uint32_t> &v)
{
    uint64_t count = 0;
    std::vector<uint32_t> buffer(v.size());
    // Runs of length width are already sorted; each pass merges neighbouring pairs into buffer.
    // For 3 1 2, width 1 gives 1 3 2 with one inversion, and width 2 gives 1 2 3 with one more, so
    // 2 in all.
    for (size_t width = 1; width < v.size(); width *= 2)
    {
        for (size_t lo = 0; lo < v.size(); lo += 2 * width)
        {
            // Clamping leaves a last run without a partner empty on the right, so it is merely
            // copied.
            size_t mid = std::min(lo + width, v.size());
            size_t hi = std::min(lo + 2 * width, v.size());
            size_t i = lo, j = mid, out = lo;
            while (i < mid && j < hi)
            {
                if (v[j] < v[i])
                {
                    count += mid - i; // v[j] is smaller than every element left in the left run
                    buffer[out++] = v[j++];
                }
                else
                {
                    buffer[out++] = v[i++];
                }
            }
            while (i < mid)
                buffer[out++] = v[i++];
            while (j < hi)
                buffer[out++] = v[j++];
        }
        v.swap(buffer);
    }
    return count;
}

} // namespace

// With n at 0 both outputs stay unwritten, so callers must initialise them.
void Puzzle::PositionToCoord(uint32_t index, uint32_t &row, uint32_t &col) const
{
    if (n == 0)
    {
        printf("Error in function PositionToCoord( %d ) : n is set to 0", int(index));
        return;
    }
    row = index / n;
    col = index % n;
}

// The blank has no goal here: 0 and negative tiles print a message and give 0. Otherwise the
// result is tile - 1, so tile 6 belongs at index 5.
uint32_t Puzzle::GetGoalPosition(int32_t tile) const
{
    if (n == 0 || tile <= 0)
    {
        printf("Error in function GetGoalPosition( %d ) : n=%d", int(tile), int(n));
        return 0;
    }
    uint32_t t = uint32_t(tile) - 1;
    return t % n + n * (t / n);
}

uint32_t Puzzle::FindZero()
{
    zeroPos = FindTile(0);
    return zeroPos;
}

// A missing value also gives 0, the same answer as a find in the first cell.
uint32_t Puzzle::FindTile(uint32_t value) const
{
    for (size_t i = 0; i < tiles.size(); ++i)
        if (tiles[i] == value)
            return uint32_t(i);
    return 0;
}

// The letter names the way the blank travels; the tile there slides back into its place. A refused
// move changes nothing.
bool Puzzle::MakeMove(char move)
{
    if (!HasCells() || zeroPos >= tiles.size())
        return false;
    uint32_t other;
    switch (move)
    {
    case 'U':
        if (zeroPos < n)
            return false;
        other = zeroPos - n;
        break;
    case 'D':
        // The last row starts at n * (n - 1), index 12 when n is 4.
        if (zeroPos >= n * (n - 1))
            return false;
        other = zeroPos + n;
        break;
    case 'L':
        if (zeroPos % n == 0)
            return false;
        other = zeroPos - 1;
        break;
    case 'R':
        if (zeroPos % n == n - 1)
            return false;
        other = zeroPos + 1;
        break;
    default:
        return false;
    }
    tiles[zeroPos] = tiles[other];
    tiles[other] = 0;
    zeroPos = other;
    return true;
}

// An illegal move is reported and skipped, and the moves after it still run.
bool Puzzle::ApplySequence(const std::string &moves)
{
    bool allLegal = true;
    for (char move : moves)
    {
        if (!MakeMove(move))
        {
            std::cout << "\nWarning: can't use this move - " << move << " (ApplySequence(" << moves << "))";
            allLegal = false;
        }
    }
    return allLegal;
}

bool Puzzle::RandomMove()
{
    // A board without cells, or the 1x1 board, has no legal move: answer at once instead of
    // drawing for ever.
    if (!HasCells() || n < 2 || zeroPos >= tiles.size())
        return false;
    static const char letters[4] = {'U', 'D', 'L', 'R'};
    char move = 0;
    for (;;)
    {
        // A draw of 32767 scales to 4, one past the last letter.
        int k = int(NextRandom() / 32767.0 * 4.0);
        if (k < 4)
            move = letters[k];
        // k == 4 repeats the previous draw of this call; with none yet, draw again
        if (move != 0 && MakeMove(move))
            return true;
    }
}

// The blank is left out, so the sum never exceeds the number of moves needed: each move shifts one
// tile by one cell.
uint32_t Puzzle::ManhattanDistance() const
{
    if (n == 0)
        return 0;
    uint32_t sum = 0;
    for (size_t i = 0; i < tiles.size(); ++i)
    {
        if (tiles[i] == 0)
            continue;
        uint32_t row = 0, col = 0, goalRow = 0, goalCol = 0;
        PositionToCoord(uint32_t(i), row, col);
        PositionToCoord(GetGoalPosition(int32_t(tiles[i])), goalRow, goalCol);
        sum += (col > goalCol ? col - goalCol : goalCol - col) + (row > goalRow ? row - goalRow : goalRow - row);
    }
    return sum;
}

// Solvable means an even inversion count once the blank is in the last cell. On 2x2, 1 2 0 3
// becomes 1 2 3 0, with no inversions.
bool Puzzle::IsSolvable() const
{
    if (!HasCells())
        return false;
    uint32_t blank = zeroPos;
    if (zeroPos >= tiles.size() || tiles[zeroPos] != 0)
    {
        std::cout << "Warning - in function IsSolvable: invalid zero position";
        blank = FindTile(0);
    }
    // Bring the blank to the last cell along its row and then its column; these moves keep the
    // parity, after which the blank no longer counts.
    std::vector<uint32_t> copy(tiles);
    uint32_t row = blank / n, col = blank % n;
    for (; col + 1 < n; ++col)
    {
        copy[row * n + col] = copy[row * n + col + 1];
        copy[row * n + col + 1] = 0;
    }
    // A vertical move carries a tile past n - 1 others, which can change the count's parity when n
    // is even, so these moves must really be made.
    for (; row + 1 < n; ++row)
    {
        copy[row * n + col] = copy[(row + 1) * n + col];
        copy[(row + 1) * n + col] = 0;
    }
    // Left in, the blank would count as an inversion with every tile before it.
    copy.pop_back();
    return CountInversions(copy) % 2 == 0;
}

// For n = 4 this wants 1 2 3 4 across the top and 1 5 9 13 down the side.
bool Puzzle::FirstRowAndColumnDone() const
{
    if (!HasCells())
        return false;
    for (uint32_t i = 0; i < n; ++i)
        if (tiles[i] != i + 1 || tiles[i * n] != i * n + 1)
            return false;
    return true;
}

void Puzzle::SetGoal(uint32_t size)
{
    size_t cells = size_t(size) * size;
    tiles.clear();
    for (size_t v = 1; v < cells; ++v)
        tiles.push_back(uint32_t(v));
    tiles.push_back(0);
    FindZero();
    n = size;
}

// Draws up to eleven boards and stops at the first solvable one. If none is, the last stays in
// place and the result is false.
bool Puzzle::Randomize(uint32_t size)
{
    size_t cells = size_t(size) * size;
    tiles.assign(cells, 0);
    n = size;
    bool solvable = false;
    std::vector<uint32_t> pool;
    for (int attempt = 0; attempt < 11 && !solvable; ++attempt)
    {
        pool.resize(cells);
        for (size_t v = 0; v < cells; ++v)
            pool[v] = uint32_t(v);
        for (size_t j = 0; j < cells; ++j)
        {
            // Scaling by (length - 1) draws the last element only on RANDOM_MAX; boards made from
            // a seed depend on exactly this draw.
            size_t k = size_t(NextRandom() / 32767.0 * double(pool.size() - 1));
            tiles[j] = pool[k];
            pool.erase(pool.begin() + k);
        }
        // IsSolvable starts from zeroPos, which is stale after the refill.
        FindZero();
        solvable = IsSolvable();
    }
    return solvable;
}

bool Puzzle::TrimBoard()
{
    if (!FirstRowAndColumnDone())
        return false;
    if (n > 1)
    {
        std::vector<uint32_t> smaller;
        smaller.reserve(size_t(n - 1) * (n - 1));
        // Starts past the top row and the first cell of the second; later first-column cells are
        // skipped in the loop.
        for (size_t i = n + 1; i < tiles.size(); ++i)
        {
            if (i % n == 0)
                continue;
            uint32_t e = tiles[i];
            // Renumbers for the smaller goal by taking off the top row's n tiles and one
            // first-column tile for each further row down to this tile's goal row. With n = 4,
            // tile 6 becomes 1 and 15 becomes 8.
            smaller.push_back(e == 0 ? 0 : e - n - (e - 1) / n);
        }
        tiles.swap(smaller);
        --n;
    }
    FindZero();
    return true;
}

void Puzzle::Print() const
{
    if (n == 0)
    {
        printf("No puzzle to be print!");
        return;
    }
    std::cout << "\n\nSize: " << n << "x" << n << std::endl;
    std::cout << "Manhattan distance: " << ManhattanDistance() << std::endl;
    std::cout << "Solvable: ";
    bool solvable = IsSolvable();
    std::cout << (solvable ? "Yes" : "NO!") << std::endl;
    if (n > 20)
    {
        std::cout << "Can only print boards with size <=20";
        return;
    }
    std::cout << "\nTiles: " << std::endl;
    for (size_t i = 0; i < tiles.size(); ++i)
    {
        if (i % n == 0)
            std::cout << "\n";
        printf("%4d", int(tiles[i]));
    }
}

// As many distinct values as cells, each below the cell count, means every value from 0 up occurs
// exactly once. The range test must come first, since seen is indexed by the value.
bool Puzzle::IsValidBoard() const
{
    if (!HasCells() || zeroPos >= tiles.size() || tiles[zeroPos] != 0)
        return false;
    std::vector<bool> seen(tiles.size(), false);
    for (uint32_t v : tiles)
    {
        if (v >= tiles.size() || seen[v])
            return false;
        seen[v] = true;
    }
    return true;
}
