/*
 * Solves a sliding board by finishing its first row and column, cutting them off and repeating
 * until a 3x3 board is left, which a best-first search completes. For a row or column, a first
 * stage places all but the last two tiles and parks one of those, and a second stage brings both
 * home. The stages share the member board and play their moves through DoMoves, which also
 * collects them. The second stage needs the exact positions the first one leaves, and the column
 * must follow the row because its moves treat row 0 as finished.
 */
#include "tiletor/solvers/puzzle_solver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <vector>

#include "tiletor/solvers/macros.h"

// Solve returns these in the same string as a move sequence, so a caller has to tell them apart
// from moves.
const char *const CANT_SOLVE_TEXT = "Can't solve this puzzle...";
const char *const NOT_SOLVED_TEXT = "Error! Puzzle hasn't been solved...";

std::string Repeat(const char *s, int count)
{
    std::string result;
    for (int i = 0; i < count; ++i)
        result += s;
    return result;
}

int PuzzleSolver::CellOf(uint32_t tile) const
{
    const std::vector<uint32_t> &t = board.tiles;
    return int(std::find(t.begin(), t.end(), tile) - t.begin());
}

bool PuzzleSolver::AtGoal(uint32_t tile) const
{
    return tile >= 1 && tile <= board.tiles.size() && board.tiles[tile - 1] == tile;
}

// Off-board coordinates answer false instead of reaching another cell: on a side of 4, (1, -1)
// would otherwise read cell 3.
bool PuzzleSolver::TileAt(int row, int col, uint32_t tile) const
{
    int n = Side();
    if (row < 0 || col < 0 || row >= n || col >= n)
        return false;
    return board.tiles[size_t(row) * n + col] == tile;
}

bool PuzzleSolver::BoardUsable() const
{
    Puzzle copy = board;
    copy.FindZero();
    return copy.IsValidBoard();
}

// The recording takes the moves whatever the outcome, solutionMoves only when ApplySequence
// accepts them. Letters are directions, not cells, so moves made on a trimmed board also hold on
// the full one.
void PuzzleSolver::DoMoves(const std::string &moves)
{
    if (recordingOn)
        recording += moves;
    if (board.ApplySequence(moves))
        solutionMoves += moves;
}

std::string PuzzleSolver::Solve()
{
    if (!board.IsSolvable() || board.n <= 2 || !BoardUsable())
        return CANT_SOLVE_TEXT;
    solutionMoves.clear();
    board.FindZero();
    long start = long(clock());
    while (board.n >= 4)
    {
        uint32_t n = board.n;
        SolveFirstRow();
        // With both tiles home the second stage must be skipped: it would find neither of its
        // starting positions.
        if (!AtGoal(n - 1) || !AtGoal(n))
            SolveFirstRow2();
        SolveFirstCol();
        if (!AtGoal(2 * n + 1) || !AtGoal(n + 1))
            SolveFirstCol2();
        if (!board.TrimBoard())
        {
            Say("Error! Can't trim board\n ");
            board.Print();
            return NOT_SOLVED_TEXT;
        }
    }
    return FinishSolve(start);
}

void PuzzleSolver::Say(const std::string &text) { std::cout << text; }

// Solve3x3 only returns moves, so they are neither played on board nor added to the recording.
// Times are processor time cut to tenths: 1.27 seconds prints as 1.2.
std::string PuzzleSolver::FinishSolve(long start)
{
    long t3 = long(clock());
    solutionMoves += Solve3x3(board);
    long end = long(clock());
    long total = (end - start) * 10 / CLOCKS_PER_SEC;
    long part = (end - t3) * 10 / CLOCKS_PER_SEC;
    printf("\nSolved in %.1f seconds ( %.1f of it solving 3x3 puzzle)", total / 10.0, part / 10.0);
    return solutionMoves;
}

// Ends with the blank at (tr, tc + 1). A blank coming from the left passes through the tile's cell
// and pushes it one column left, hence the reference. Vertical moves come first so that a blank in
// row 0 leaves it before going left past finished tiles.
void PuzzleSolver::BlankRightOfTile(int bc, int br, int tr, int &tc)
{
    int n = Side();
    if (bc == tc)
    {
        if (bc == n - 1)
        {
            DoMoves("L");
            bc -= 1;
        }
        else
        {
            DoMoves("R");
            bc += 1;
        }
    }
    // A blank left of a tile in row 0 goes round through row 1, never through the finished part.
    int detour = (bc < tc - 1 && br != 0 && tr == 0) ? 1 : 0;
    std::string s = Repeat(br <= tr ? "D" : "U", std::abs(br - tr) - detour);
    if (bc < tc)
    {
        // For a blank at (3, 0) and a tile at (0, 3) the moves are UU, RR, UR: the blank reaches
        // (1, 2), then (0, 2), and the last R pushes the tile to (0, 2).
        s += Repeat("R", tc - bc - detour);
        if (detour)
            s += "UR";
        tc -= 1;
    }
    else
    {
        s += Repeat("L", bc - tc - 1);
    }
    DoMoves(s);
}

// Ends with the blank at (tr - 1, tc); coming from below it pushes the tile one row down and
// updates tr. Sideways moves come first so that a blank in column 0 leaves it before going down
// past finished tiles.
void PuzzleSolver::BlankAboveTile(int br, int bc, int &tr, int tc)
{
    if (br == tr)
    {
        // Row 0 is already finished, so from row 1 the blank may only step down.
        if (br == 1)
        {
            DoMoves("D");
            br = 2;
        }
        else
        {
            DoMoves("U");
            br -= 1;
        }
    }
    // A blank below a tile in column 0 goes round through column 1.
    int detour = (br > tr && bc != 0 && tc == 0) ? 1 : 0;
    std::string s = Repeat(bc <= tc ? "R" : "L", std::abs(bc - tc) - detour);
    if (br >= tr)
    {
        s += Repeat("U", br - tr - detour);
        if (detour)
            s += "LU";
        tr += 1;
    }
    else
    {
        s += Repeat("D", tr - br - 1);
    }
    DoMoves(s);
}

void PuzzleSolver::ShiftTileInRow(int targetCol, int tileCol)
{
    if (tileCol >= targetCol)
        DoMoves(Repeat(SHIFT_LEFT_BLANK_RIGHT, tileCol - targetCol));
    else
        DoMoves(Repeat(SHIFT_RIGHT_BELOW_BLANK_RIGHT, targetCol - tileCol));
}

// The run of D pushes the tile up one row, LU puts the blank on its left, and each macro raises it
// one more: from row 3 to 2, then 1. tileRow must be at least 2.
void PuzzleSolver::RaiseTileInLastColumn(int tileRow)
{
    int n = Side();
    if (!BlankAt(1, n - 1))
        return;
    DoMoves(Repeat("D", tileRow - 1) + "LU" + Repeat(RAISE_TILE_BLANK_LEFT, tileRow - 2));
}

void PuzzleSolver::BlankToRowEnd()
{
    int n = Side();
    DoMoves(Repeat("R", n - 1 - BlankCol()) + Repeat("U", BlankRow()));
}

void PuzzleSolver::BlankUpColumnOne(int &br, int &bc)
{
    DoMoves(Repeat("L", bc - 1) + Repeat("U", br - 2));
    br = 2;
    bc = 1;
}

// Places tiles 1 to n-2 from left to right. Unless the row is already complete, tile n-1 is left
// at (1, n-2) or (0, n-1) with the blank at (1, n-1), the two states SolveFirstRow2 accepts.
void PuzzleSolver::SolveFirstRow()
{
    int n = Side();
    int br = BlankRow(), bc = BlankCol();
    for (int c = 1; c <= n - 1; ++c)
    {
        if (AtGoal(c))
        {
            if (c == n - 1 && !TileAt(0, n - 1, n))
            {
                // "LDR" turns tile n-1 into the corner only from (0, n-1); the blank may be
                // anywhere below the finished row when the whole row was in place to begin with.
                if (!BlankAt(0, n - 1))
                    BlankToRowEnd();
                DoMoves("LDR");
            }
            continue;
        }
        int cell = CellOf(c);
        int tr = cell / n, tc = cell % n;
        BlankRightOfTile(bc, br, tr, tc);
        bool fromRight = tc >= c - 1;
        if (c == n - 1 && tr == 0)
        {
            DoMoves("LDR");
            return;
        }
        // A tile left of its column would rise into finished cells, so it climbs only to row 1,
        // slides right there and is raised last. Tile n-1 is parked in row 1.
        int targetRow = (!fromRight || c == n - 1) ? 1 : 0;
        // Diagonal steps cover both distances at once: on a side of 5, tile 1 at (2, 3) goes to
        // (1, 2) and (0, 1), and one shift left brings it home.
        while (tr > targetRow && tc != c - 1)
        {
            if (fromRight)
            {
                DoMoves(UP_LEFT_BLANK_RIGHT);
                tc -= 1;
            }
            else
            {
                DoMoves(UP_RIGHT_BLANK_RIGHT);
                tc += 1;
            }
            tr -= 1;
        }
        std::string s;
        if (tr == targetRow)
        {
            if (tc > c - 1)
            {
                s = Repeat(SHIFT_LEFT_BLANK_RIGHT, tc - (c - 1));
            }
            else
            {
                s = Repeat(SHIFT_RIGHT_BELOW_BLANK_RIGHT, (c - 1) - tc);
                if (c != n - 1 && !fromRight)
                    s += RAISE_TILE_BLANK_RIGHT;
            }
        }
        else
        {
            s = Repeat(RAISE_TILE_BLANK_RIGHT, c == n - 1 ? tr - 1 : tr);
        }
        DoMoves(s);
        br = 0;
        bc = c;
    }
}

void PuzzleSolver::SolveFirstRow2()
{
    int n = Side();
    bool configA = BlankAt(1, n - 1) && TileAt(1, n - 2, n - 1);
    bool configB = TileAt(0, n - 1, n - 1) && BlankAt(1, n - 1);
    if (!configA && !configB)
    {
        Say("\nError in function SolveFirstRow2() (n=" + std::to_string(n) + ") : unexpected board configuration...");
        return;
    }
    if (TileAt(0, n - 1, n))
    {
        DoMoves(ROW_END_RAISE);
        return;
    }
    if (configB && TileAt(0, n - 2, n))
    {
        DoMoves(ROW_END_SWAP);
        return;
    }
    // This puts n-1 into the corner, so both states continue alike. It can also move tile n from
    // (0, n-2) to (1, n-2), so n must be looked up afterwards.
    if (configA)
        DoMoves(ROTATE_UP_RIGHT_BLANK_RIGHT);
    int cell = CellOf(n);
    int tr = cell / n, tc = cell % n;
    if (tc == n - 1)
    {
        RaiseTileInLastColumn(tr);
    }
    else
    {
        BlankRightOfTile(n - 1, 1, tr, tc);
        while (tr > 1 && tc < n - 2)
        {
            DoMoves(UP_RIGHT_BLANK_RIGHT);
            tr -= 1;
            tc += 1;
        }
        if (tc == n - 2)
        {
            DoMoves("L");
            for (int i = 0; i < tr - 1; ++i)
                DoMoves(RAISE_TILE_BLANK_LEFT);
        }
        else
        {
            ShiftTileInRow(n - 2, tc);
            DoMoves("L");
        }
    }
    if (BlankAt(1, n - 2))
        DoMoves(ROW_END_DROP);
    else
        Say("\nError in function SolveFirstRow2() (n=" + std::to_string(n) + ") : can't do final rotation...");
}

// Works from the bottom up, so the cells of column 0 below row g are finished. Unless the column
// is already complete, tile 2n+1 ends at (2, 1) or (1, 0) with the blank at (1, 1) for
// SolveFirstCol2.
void PuzzleSolver::SolveFirstCol()
{
    int n = Side();
    int br = BlankRow(), bc = BlankCol();
    for (int g = n - 1; g >= 2; --g)
    {
        uint32_t t = uint32_t(g) * n + 1;
        if (AtGoal(t))
        {
            if (g == 2 && !TileAt(1, 0, n + 1))
            {
                // From below row 2 the way to (1, 0) runs up column 1: the detour round a tile
                // at (2, 0) would pass through the finished (3, 0).
                if (br > 2)
                    BlankUpColumnOne(br, bc);
                // The blank is in row 1 or 2 here, so parkRow stays 2 and the blank ends at (1,
                // 0). DRU then lifts tile 2n+1 to (1, 0).
                int parkRow = 2;
                BlankAboveTile(br, bc, parkRow, 0);
                DoMoves("DRU");
            }
            continue;
        }
        int cell = CellOf(t);
        int tr = cell / n, tc = cell % n;
        BlankAboveTile(br, bc, tr, tc);
        bool fromAbove = tr <= g;
        if (g == 2 && tc == 0)
        {
            DoMoves("DRU");
            return;
        }
        // A tile below row g cannot climb through the finished part of column 0, so it rises in
        // column 1 and enters from the side.
        int targetCol = (!fromAbove || g == 2) ? 1 : 0;
        while (tr != g && tc > targetCol)
        {
            if (fromAbove)
            {
                DoMoves(DOWN_LEFT_BLANK_ABOVE);
                tr += 1;
            }
            else
            {
                DoMoves(UP_LEFT_BLANK_ABOVE);
                tr -= 1;
            }
            tc -= 1;
        }
        std::string s;
        if (tc == targetCol)
        {
            if (tr < g)
            {
                s = Repeat(LOWER_TILE_BLANK_ABOVE, g - tr);
            }
            else
            {
                s = Repeat(RAISE_TILE_BLANK_ABOVE, tr - g);
                if (g != 2 && !fromAbove)
                    s += SHIFT_LEFT_BLANK_ABOVE;
            }
        }
        else
        {
            s = Repeat(SHIFT_LEFT_BLANK_ABOVE, g == 2 ? tc - 1 : tc);
        }
        DoMoves(s);
        br = g - 1;
        bc = 0;
    }
}

void PuzzleSolver::SolveFirstCol2()
{
    int n = Side();
    uint32_t low = 2 * n + 1, high = n + 1;
    bool configA = BlankAt(1, 1) && TileAt(2, 1, low);
    bool configB = TileAt(1, 0, low) && BlankAt(1, 1);
    if (!configA && !configB)
    {
        Say("\nError in function SolveFirstCol2() (n=" + std::to_string(n) + ") : unexpected board configuration...");
        return;
    }
    if (TileAt(1, 0, high))
    {
        DoMoves(COL_END_LOWER);
        return;
    }
    if (configB && TileAt(2, 0, high))
    {
        DoMoves(COL_END_SWAP);
        return;
    }
    if (configA)
        DoMoves(ROTATE_UP_LEFT_BLANK_ABOVE);
    int cell = CellOf(high);
    int tr = cell / n, tc = cell % n;
    // In row 1 the blank cannot stand above the tile without entering finished row 0, so it works
    // from the tile's right.
    if (tr == 1)
    {
        BlankRightOfTile(1, 1, tr, tc);
        ShiftTileInRow(1, tc);
        DoMoves("DL");
    }
    else
    {
        BlankAboveTile(1, 1, tr, tc);
        while (tr > 2 && tc > 1)
        {
            DoMoves(UP_LEFT_BLANK_ABOVE);
            tr -= 1;
            tc -= 1;
        }
        if (tr == 2)
        {
            // D pushes the tile up into row 1 and leaves the blank below it, so the shifts left
            // never touch row 0.
            DoMoves("D");
            for (int i = 0; i < tc - 1; ++i)
                DoMoves(SHIFT_LEFT_BLANK_BELOW);
        }
        else
        {
            DoMoves("D");
            for (int i = 0; i < tr - 2; ++i)
                DoMoves(RAISE_TILE_BLANK_BELOW);
        }
    }
    if (BlankAt(2, 1))
        DoMoves(COL_END_DROP);
    else
        Say("\nError in function SolveFirstCol2() (n=" + std::to_string(n) + ") : can't do final rotation...");
}

namespace
{

// One node of the 3x3 search. Popped nodes have f <= the optimal length, at most 31 on a 3x3
// board, so no node ever holds more than 32 moves.
struct SearchNode
{
    int32_t cells[9];
    int32_t blank;
    int32_t g;
    int32_t h;
    int32_t length;
    char moves[40];
};

// Tile v belongs at cell v - 1: tile 8 at cell 0 is 2 rows and 1 column away and adds 3. The blank
// is left out because one move shifts one tile by one cell, so the sum never exceeds the moves
// still needed.
int32_t Manhattan3x3(const int32_t *cells)
{
    int32_t h = 0;
    for (int i = 0; i < 9; ++i)
    {
        int32_t v = cells[i];
        if (v == 0)
            continue;
        int goal = v - 1;
        h += std::abs(i / 3 - goal / 3) + std::abs(i % 3 - goal % 3);
    }
    return h;
}

// The top of the heap is the node with the smallest f = g + h.
struct LargerF
{
    bool operator()(const SearchNode &a, const SearchNode &b) const { return a.g + a.h > b.g + b.h; }
};

} // namespace

// Returns a shortest move string and leaves the board unplayed. An empty string means either an
// already solved board or a refused one.
std::string PuzzleSolver::Solve3x3(const Puzzle &board)
{
    // Without a closed set the search ends only on a solvable board.
    Puzzle check = board;
    check.FindZero();
    if (check.n != 3 || !check.IsValidBoard() || !check.IsSolvable())
        return "";

    SearchNode root;
    for (int i = 0; i < 9; ++i)
        root.cells[i] = int32_t(board.tiles[i]);
    root.blank = int32_t(check.zeroPos);
    root.g = 0;
    root.h = Manhattan3x3(root.cells);
    root.length = 0;

    std::vector<SearchNode> heap;
    heap.push_back(root);
    std::push_heap(heap.begin(), heap.end(), LargerF());
    static const char letters[4] = {'U', 'D', 'L', 'R'};
    static const char inverse[4] = {'D', 'U', 'R', 'L'};
    static const int offsets[4] = {-3, 3, -1, 1};
    while (!heap.empty())
    {
        std::pop_heap(heap.begin(), heap.end(), LargerF());
        SearchNode node = heap.back();
        heap.pop_back();
        // The goal is tested when a node is popped, not when it is created, because only then is
        // no shorter solution still waiting in the heap.
        if (node.h == 0)
            return std::string(node.moves, node.length);
        if (node.length >= int32_t(sizeof(node.moves)))
            continue; // unreachable on a solvable board, see SearchNode
        char last = node.length > 0 ? node.moves[node.length - 1] : 0;
        for (int k = 0; k < 4; ++k)
        {
            int b = node.blank;
            // The column tests stop a move from wrapping into the next row: from cell 3, L would
            // otherwise reach cell 2.
            bool legal = (k == 0 && b >= 3) || (k == 1 && b < 6) || (k == 2 && b % 3 != 0) || (k == 3 && b % 3 != 2);
            if (!legal || last == inverse[k])
                continue;
            SearchNode child = node;
            int other = b + offsets[k];
            child.cells[b] = child.cells[other];
            child.cells[other] = 0;
            child.blank = other;
            child.moves[child.length++] = letters[k];
            child.g = node.g + 1;
            child.h = Manhattan3x3(child.cells);
            heap.push_back(child);
            std::push_heap(heap.begin(), heap.end(), LargerF());
        }
    }
    return "";
}
