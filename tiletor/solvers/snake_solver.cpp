/*
 * Solves an n by n sliding puzzle by walking tiles to their goals in pairs, as a two-tile snake
 * led by the blank, wherever that beats placing them one at a time. Each level fills row 0 up to
 * its last two cells and column 0 up to its last two rows, closes both lines with fixed end
 * sequences and trims the board, until the 3x3 search takes over. A pair is first ranked by
 * estimates, then played on the real board as a trial and taken back if it fails or costs too
 * much. The grid shared by these steps holds -2 for a free cell, -1 for a blocked one and, during
 * a search, the cell it was reached from. Placement code reads blankPos, so it has to match
 * board.zeroPos before each tile.
 */
#include "tiletor/solvers/snake_solver.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>

#include "tiletor/solvers/macros.h"

namespace
{

// What the estimates count, in moves of the blank. They only rank the two methods: a snake
// trial measures its real cost before it is kept.
const int SHIFT_MOVES = 5;    // one tile one cell straight on (the shift and raise macros)
const int DIAGONAL_MOVES = 6; // one tile one cell diagonally (the up/down-left/right macros)
// A tile that reaches its goal from the finished side of the line has the blank come round it.
const int GO_ROUND_MOVES = 4;
// The snake (two tiles, the blank circling its head) per cell of the longer leg of its way to
// the goal, and what each cell of the shorter leg adds to that.
const int SNAKE_STEP_MOVES = 7;
const int SNAKE_TURN_MOVES = 3;
// A fixed allowance for joining the two tiles into the snake, whatever the distances.
const int SNAKE_JOIN_MOVES = 3;
// A snake is tried only when its estimate is below this share of the one-by-one estimate.
const double SNAKE_TRY_LIMIT = 1.2;

} // namespace

SnakeSolver::SnakeSolver()
{
    // A search queues a cell at most once, so this capacity covers the largest board the grid can
    // hold.
    queue.reserve(size_t(GRID_SIZE) * GRID_SIZE);
    ResetGrid();
}

// Cells beyond the current n x n corner are blocked like finished ones. It has to run again after
// each trim, because the remaining cells get new coordinates and the old marks would block the
// wrong ones.
void SnakeSolver::ResetGrid()
{
    int n = Side();
    for (int r = 0; r < GRID_SIZE; ++r)
        for (int c = 0; c < GRID_SIZE; ++c)
            grid[r][c] = (r < n && c < n) ? -2 : -1;
}

// Gives the letter that takes the blank from one cell to a neighbouring one, or "X" when the two
// are not neighbours. With n = 4, going from 3 to 4 yields "X", since 4 starts the next row.
std::string SnakeSolver::DirectionTo(int target, int n, int from)
{
    // A cell one index further on is the right neighbour only in the same row; across a row end
    // the letter would be an illegal move.
    if (n <= 0)
        return "X";
    if (target == from + 1 && target % n != 0)
        return "R";
    if (from == target + 1 && from % n != 0)
        return "L";
    if (from == target - n)
        return "D";
    if (target + n == from)
        return "U";
    return "X";
}

// Row 0 must be complete before the column is started, because the column's trials check the whole
// row. With n = 5 the row pass places tiles 1 to 3 and leaves 4 and 5 to SolveFirstRow2; the
// column pass places 21 and 16 and leaves 11 and 6 to SolveFirstCol2. A board of side 3 skips the
// loop and goes straight to the final search.
std::string SnakeSolver::SolveSnakes()
{
    // The grid has a fixed size, so a wider board has to be turned away here, before ResetGrid and
    // the marks index it.
    if (!board.IsSolvable() || board.n <= 2 || board.n > uint32_t(GRID_SIZE) || !BoardUsable())
        return CANT_SOLVE_TEXT;
    Say("\n");
    solutionMoves.clear();
    board.FindZero();
    ResetGrid();
    long start = long(clock());
    while (board.n >= 4)
    {
        uint32_t n = board.n;
        SnakeSolveFirstRow();
        if (!AtGoal(n - 1) || !AtGoal(n))
            SolveFirstRow2();
        // The last two cells of row 0 stay free in the grid: a column walk that moves them is
        // taken back (PairFinished checks the whole row).
        SnakeSolveFirstCol();
        if (!AtGoal(2 * n + 1) || !AtGoal(n + 1))
            SolveFirstCol2();
        // Going on with an untrimmed board would repeat the same level for ever, so a refused trim
        // ends the solve.
        if (!board.TrimBoard())
        {
            Say("Error! Can't trim board\n ");
            board.Print();
            return NOT_SOLVED_TEXT;
        }
        ResetGrid();
        Say(std::to_string(board.n) + " ... ");
    }
    return FinishSolve(start);
}

// Runs vertically first, then horizontally, straight through whatever tiles lie on the way,
// without looking at the grid. The order matters in the row pass: a blank in row 0 drops out of it
// before it moves sideways, so finished tiles there stay put. From (0,0) to (1,3) it plays "DRRR".
void SnakeSolver::MoveBlankTo(int row, int col)
{
    int n = Side();
    int zr = BlankRow(), zc = BlankCol();
    DoMoves(Repeat(row < zr ? "U" : "D", std::abs(zr - row)) + Repeat(col < zc ? "L" : "R", std::abs(zc - col)));
    blankPos = uint32_t(row * n + col);
}

// Breadth-first search from the blank over free cells, returning a shortest route without playing
// it. The result is empty when the blank is already on the target, and also when the target is off
// the board or walled in, which only the console message tells apart.
std::string SnakeSolver::FindMovesTo(int target)
{
    int n = Side();
    int start = int(board.zeroPos);
    blankPos = board.zeroPos;
    queue.clear();
    if (target < 0 || target >= n * n)
    {
        Say("Error in FindMovesTo - failed to reach final destination!");
        return "";
    }
    // The queue doubles as the list of visited cells.
    Grid(start) = -1;
    queue.push_back(start);
    bool reached = false;
    for (size_t front = 0; front < queue.size(); ++front)
    {
        int d = queue[front];
        if (d == target)
        {
            reached = true;
            break;
        }
        int r = d / n, c = d % n;
        // Up, right, left, down: the order decides which of equally short ways is taken.
        const int next[4][2] = {{r - 1, c}, {r, c + 1}, {r, c - 1}, {r + 1, c}};
        for (const auto &cell : next)
        {
            int nr = cell[0], nc = cell[1];
            if (nr < 0 || nc < 0 || nr >= n || nc >= n || grid[nr][nc] != -2)
                continue;
            // The stored index is zero or more, so it both records the way back and stops the cell
            // from being queued again.
            grid[nr][nc] = d;
            queue.push_back(nr * n + nc);
        }
    }
    std::string moves;
    if (reached)
    {
        std::vector<int> chain;
        // The links lead from the target back to the start, so the cells are gathered in reverse
        // and then read from the end.
        for (int cell = target; cell != start; cell = Grid(cell))
            chain.push_back(cell);
        int from = start;
        for (size_t i = chain.size(); i-- > 0;)
        {
            moves += DirectionTo(chain[i], n, from);
            from = chain[i];
        }
    }
    else
    {
        Say("Error in FindMovesTo - failed to reach final destination!");
    }
    // Only queued cells were overwritten, so this puts the grid back for the next search while
    // blocked cells keep their -1.
    for (int cell : queue)
        Grid(cell) = -2;
    return moves;
}

// Pulls the snake one cell forward: the head enters the blank, each following tile enters the cell
// just vacated, and the blank ends up behind the tail. With n = 4, blank 1 and snake {2, 3}, it
// plays "RR" and leaves snake {1, 2} and blank 3. The head must be next to the blank on entry.
void SnakeSolver::MoveAlongSnake()
{
    int n = Side();
    int blank = int(board.zeroPos);
    std::string letters;
    for (size_t i = 0; i < snake.size(); ++i)
    {
        bool onBoard = snake[i] >= 0 && snake[i] < n * n;
        std::string step = onBoard ? DirectionTo(snake[i], n, blank) : "X";
        if (step == "X")
        {
            Say("\nError in function MoveAlongSnake - can't determine next step. P1=" + std::to_string(blank)
                + " P2=" + std::to_string(snake[i]));
            continue;
        }
        // The letters are collected and played together after the loop, so the local blank has to
        // follow them; board.zeroPos still holds the old cell until then.
        letters += step;
        int vacated = snake[i];
        snake[i] = blank;
        Grid(blank) = -1;
        blank = vacated;
    }
    DoMoves(letters);
    blankPos = uint32_t(blank);
    // Each cell vacated earlier was taken by the next tile and marked blocked, so only the last
    // one becomes free. The two cells under a finished snake therefore stay blocked without a
    // separate Mark.
    Grid(blank) = -2;
}

// Turns two adjacent tiles and a blank beside A into a snake whose head borders the blank. The
// head has to be the tile whose goal lies at the far end of the route: the lower number in the
// row, the tile n higher in the column. If A is that tile nothing moves; otherwise the blank is
// brought round to B, which then leads.
bool SnakeSolver::InitSnake(uint32_t tileA, uint32_t tileB)
{
    int n = Side();
    blankPos = board.zeroPos;
    snake.clear();
    int cellA = CellOf(tileA), cellB = CellOf(tileB);
    if (tileB == tileA + 1 || tileA == tileB + uint32_t(n))
    {
        snake = {cellA, cellB};
        return true;
    }
    std::string blankSide = DirectionTo(cellA, n, int(blankPos));
    std::string sideOfB = DirectionTo(cellB, n, cellA);
    if (blankSide == "R")
    { // blank left of A
        if (sideOfB == "U" || sideOfB == "D")
        {
            // The blank runs parallel to the pair, from beside A to beside B, so neither tile
            // moves and B becomes the head.
            DoMoves(sideOfB);
            snake = {cellB, cellA};
        }
        else if (sideOfB == "R")
        {
            // Blank, A and B stand in one line, so the blank passes through both. Each tile shifts
            // one cell left, putting B on A's old cell with the blank on its right.
            DoMoves("RR");
            snake = {cellA, cellA - 1};
        }
        else
        {
            Say("\n\nError in function InitSnake: unexpected tile2 position.");
            return false;
        }
    }
    else if (blankSide == "L")
    { // blank right of A
        if (sideOfB == "U" || sideOfB == "D")
        {
            DoMoves(sideOfB);
            snake = {cellB, cellA};
        }
        else if (sideOfB == "L")
        {
            DoMoves("LL");
            snake = {cellA, cellA + 1};
        }
        else
        {
            Say("\n\nError in function InitSnake: unexpected tile2 position.");
            return false;
        }
    }
    else
    {
        Say("\n\nError in function InitSnake: unexpected zero position.");
        return false;
    }
    return true;
}

// Brings the blank to the cell left of the tile. Coming from the right it runs through the tile's
// own cell, which pushes the tile one column right, and the caller sees that through tc.
void SnakeSolver::BlankLeftOfTile(int bc, int br, int tr, int &tc)
{
    int n = Side();
    // Going straight along the shared column would run through the tile and move it vertically, so
    // the blank first steps aside, to the left only when there is no column on the right.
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
    // For a tile in row 0 the blank travels sideways in row 1 and rises only at the end, so it
    // does not drag tiles along row 0. From (2,0) to a tile at (0,3) it plays "U", "RR", "U" and
    // stops at (0,2).
    int detour = (bc < tc - 1 && br != 0 && tr == 0) ? 1 : 0;
    std::string s = Repeat(br <= tr ? "D" : "U", std::abs(br - tr) - detour);
    if (bc < tc)
    {
        s += Repeat("R", tc - bc - 1);
        if (detour)
            s += "U";
    }
    else
    {
        s += Repeat("L", bc - tc);
        tc += 1;
    }
    DoMoves(s);
}

// Carries a tile to its target with the blank kept on one side of it, diagonally until a row or
// column matches and then straight, so at most one of the four straight loops runs. From (3,3) to
// (1,0) that is two diagonal steps to (1,1) and one shift left. The blank must already stand
// directly beside the tile on the given side.
void SnakeSolver::MoveTileToCoords(int tileRow, int tileCol, int targetRow, int targetCol, char side)
{
    int n = Side();
    // Nothing can stand left of column 0, so the blank changes sides before the journey. Passing
    // through the tile moves it one column left, which tileCol has to follow.
    if (targetCol == 0 && side == 'L')
    {
        DoMoves("R");
        tileCol -= 1;
        side = 'R';
    }
    // In the last column there is no room on the right, so the blank goes over to the left and
    // pushes the tile one column right.
    if (targetCol == n - 1 || side != 'R')
    {
        if (side == 'R')
        {
            DoMoves("L");
            tileCol += 1;
            side = 'L';
        }
        else if (side != 'L')
        {
            Say(std::string("\n\nError int function MoveTileToCoords: unexpected value of 'poziceMezery' : ") + side);
            return;
        }
    }
    bool right = side == 'R';
    while (tileRow != targetRow && tileCol != targetCol)
    {
        if (tileRow < targetRow && tileCol < targetCol)
        {
            DoMoves(right ? DOWN_RIGHT_BLANK_RIGHT : DOWN_RIGHT_BLANK_LEFT);
            tileRow += 1;
            tileCol += 1;
        }
        else if (tileRow < targetRow)
        {
            DoMoves(right ? DOWN_LEFT_BLANK_RIGHT : DOWN_LEFT_BLANK_LEFT);
            tileRow += 1;
            tileCol -= 1;
        }
        else if (tileCol > targetCol)
        {
            DoMoves(right ? UP_LEFT_BLANK_RIGHT : UP_LEFT_BLANK_LEFT);
            tileRow -= 1;
            tileCol -= 1;
        }
        else
        {
            DoMoves(right ? UP_RIGHT_BLANK_RIGHT : UP_RIGHT_BLANK_LEFT);
            tileRow -= 1;
            tileCol += 1;
        }
    }
    while (tileCol < targetCol)
    {
        // In the bottom row there is no row beneath for the blank to circle through, so it goes
        // round above the tile.
        bool lastRow = tileRow == n - 1;
        if (right)
            DoMoves(lastRow ? SHIFT_RIGHT_ABOVE_BLANK_RIGHT : SHIFT_RIGHT_BELOW_BLANK_RIGHT);
        else
            DoMoves(lastRow ? SHIFT_RIGHT_ABOVE_BLANK_LEFT : SHIFT_RIGHT_BELOW_BLANK_LEFT);
        tileCol += 1;
    }
    while (tileCol > targetCol)
    {
        bool lastRow = tileRow == n - 1;
        if (right)
            DoMoves(lastRow ? SHIFT_LEFT_ABOVE_BLANK_RIGHT : SHIFT_LEFT_BELOW_BLANK_RIGHT);
        else
            DoMoves(lastRow ? SHIFT_LEFT_ABOVE_BLANK_LEFT : SHIFT_LEFT_BELOW_BLANK_LEFT);
        tileCol -= 1;
    }
    while (tileRow < targetRow)
    {
        DoMoves(right ? LOWER_TILE_BLANK_RIGHT : LOWER_TILE_BLANK_LEFT);
        tileRow += 1;
    }
    while (tileRow > targetRow)
    {
        DoMoves(right ? RAISE_TILE_BLANK_RIGHT_TO : RAISE_TILE_BLANK_LEFT_TO);
        tileRow -= 1;
    }
}

// Picks the neighbour of B that faces A, by comparing both diagonals through the cells; exact
// diagonals resolve to the left or right neighbour. With A at (0,3) and B at (2,2), dA = -3 < 0
// and sA = 3 < 4, so the answer is (1,2), above B. The cell is on the board because A itself lies
// on that side.
int SnakeSolver::MeetingCell(int cellA, int cellB) const
{
    int n = Side();
    int rA = cellA / n, cA = cellA % n, rB = cellB / n, cB = cellB % n;
    int dA = rA - cA, dB = rB - cB, sA = rA + cA, sB = rB + cB;
    if (dA < dB && sA < sB)
        return cellB - n;
    if (dA >= dB && sA < sB)
        return cellB - 1;
    if (dA > dB && sA > sB)
        return cellB + n;
    if (dA > dB && sA == sB)
        return cellB - 1;
    return cellB + 1;
}

// Checks the new pair together with everything finished before it, since a walk may have displaced
// earlier tiles. In the column that means all of row 0 and column 0 from the upper tile of the
// pair down: with n = 6 and tile 25 it checks 1 to 6, then 19, 25 and 31.
bool SnakeSolver::PairFinished() const
{
    int n = Side();
    uint32_t t = currentTile;
    if (t < uint32_t(n))
    {
        for (uint32_t k = 1; k <= t + 1; ++k)
            if (!AtGoal(k))
                return false;
        return true;
    }
    for (uint32_t k = 1; k <= uint32_t(n); ++k)
        if (!AtGoal(k))
            return false;
    for (uint32_t k = t - n; k < uint32_t(n * n); k += n)
        if (!AtGoal(k))
            return false;
    return true;
}

// Brings A next to B, joins them, lays the route and walks it. It may return false with the board
// half changed, so it relies on the caller to have a snapshot.
bool SnakeSolver::MoveSnakePair(int rowA, int colA, int rowB, int colB)
{
    int n = Side();
    auto onBoard = [n](int row, int col) { return row >= 0 && col >= 0 && row < n && col < n; };
    if (!onBoard(rowA, colA) || !onBoard(rowB, colB) || board.tiles.size() != size_t(n) * n)
        return false;
    // The tiles are remembered by number because the blank's travels below can shift them off the
    // cells passed in.
    uint32_t tileA = board.tiles[rowA * n + colA];
    uint32_t tileB = board.tiles[rowB * n + colB];
    char side;
    if (colA < colB)
    {
        BlankLeftOfTile(BlankCol(), BlankRow(), rowA, colA);
        side = 'L';
    }
    else
    {
        BlankRightOfTile(BlankCol(), BlankRow(), rowA, colA);
        // A shared B's column and was pushed one to the left. Moving the blank back through it
        // returns A to its column, now with the blank on its left.
        if (colA < colB)
        {
            DoMoves("L");
            colA += 1;
            side = 'L';
        }
        else
        {
            side = 'R';
        }
    }
    if (board.tiles[rowB * n + colB] != tileB)
    {
        int cell = CellOf(tileB);
        rowB = cell / n;
        colB = cell % n;
    }
    int meet = MeetingCell(rowA * n + colA, rowB * n + colB);
    MoveTileToCoords(rowA, colA, meet / n, meet % n, side);
    if (!InitSnake(tileA, tileB))
    {
        Say("\n\nError - cant init snake from tiles " + std::to_string(tileA) + " and " + std::to_string(tileB) + "\n");
        return false;
    }
    uint32_t bottom = uint32_t(n * (n - 1) + 1);
    bool inRow = currentTile < uint32_t(n);
    // Getting the tiles together may have disturbed the line already finished, so the one or two
    // tiles next to the pair are checked before a walk is spent on it. Tile 1 and the bottom
    // corner have no such neighbour, and the next tile in each line has only one.
    if (currentTile != 1 && currentTile != bottom)
    {
        if (!AtGoal(inRow ? currentTile - 1 : currentTile + n))
            return false;
        if (currentTile >= 3 && currentTile != uint32_t(n * (n - 2) + 1)
            && !AtGoal(inRow ? currentTile - 2 : currentTile + 2 * n))
            return false;
    }
    if (tileA < uint32_t(n))
        BuildRowPath();
    else
        BuildColPath();
    if (pathFailed)
        return false;
    // After the first pull the second tile occupies the head's old cell, so a route starting there
    // could not be followed.
    if (!path.empty() && !snake.empty() && path[0] == snake[0])
        return false;
    // A walk that went astray leaves the pair short of its cells; such a trial must not stand
    // on its length alone.
    return ExecuteSnake() && PairFinished();
}

// BuildRowPath and BuildColPath are one walk in two frames: "along" the line being solved (the
// column for the row, the row for the column) and "across" it, the finished tiles towards lower
// columns in the row and higher rows in the column. Both take diagonal steps until one coordinate
// meets the target, then go straight on. Both refuse a blank across-wise beyond the target (pr <
// tr in the row, pc < tc in the column), from where the staircase would walk away for ever; only
// direct calls give such a board, a solve never does (the blank would stand among finished
// tiles). The row's staircase runs on the across coordinate, so its check stands at the top; the
// column's runs on the along one, checks inside, and leaves pc >= tc, so nothing follows it.
// They stay apart because the first diagonal step is chosen in board terms: horizontal first when
// the head is right behind the cursor horizontally, which is along for the row and across for
// the column; one routine over transposed coordinates would start some walks the other way.
void SnakeSolver::BuildRowPath()
{
    int n = Side();
    int c = int(currentTile);
    blankPos = board.zeroPos;
    path.clear();
    pathFailed = false;
    if (snake.empty())
        return;
    int head = snake[0];
    int second = snake.size() > 1 ? snake[1] : -1;
    int pr = BlankRow(), pc = BlankCol();
    int tr = 0, tc = c;
    // A blank at or right of column c climbs that column into row 0. One further left heads for
    // row 1 first and rises at column c, which keeps the route off the finished tiles. With n = 6,
    // c = 1, the blank at (3,3) and the head below it, the route is 15, 14, 13, 7, 1, 0.
    bool toRight = pc >= c;
    if (!toRight)
        tr = 1;
    if (pr == 0 && pc == c - 1)
    {
        if (head == c)
            return; // the first snake step finishes the pair
        // The head is directly below the blank, so "RD" takes the blank round to the head's right,
        // and the route becomes just (0, c) and (0, c-1). If the second tile stood there, those
        // moves would shift it.
        if (head == n + c - 1 && second != head + 1)
        {
            DoMoves("RD");
            pr = 1;
            pc = c;
        }
        else
        {
            // The head cannot come round to (0, c-1) behind the blank: no walk.
            pathFailed = true;
            return;
        }
    }
    bool straight = false;
    bool first = true, horizontalFirst = false;
    while (pr != tr)
    {
        if (pr < tr)
        {
            pathFailed = true;
            return;
        }
        if (pc == tc)
        {
            while (pr > tr)
                path.push_back(--pr * n + pc);
            straight = true;
            break;
        }
        int dir = tc > pc ? 1 : -1;
        if (first)
        {
            horizontalFirst = head == pr * n + pc - dir;
            first = false;
        }
        else
        {
            // Swapping the order at each diagonal pairs up equal steps, as in up, left, left, up.
            horizontalFirst = !horizontalFirst;
        }
        if (horizontalFirst)
        {
            pc += dir;
            path.push_back(pr * n + pc);
            pr -= 1;
            path.push_back(pr * n + pc);
        }
        else
        {
            pr -= 1;
            path.push_back(pr * n + pc);
            pc += dir;
            path.push_back(pr * n + pc);
        }
    }
    if (!straight)
    {
        while (pc != tc)
        {
            pc += tc > pc ? 1 : -1;
            path.push_back(pr * n + pc);
        }
    }
    if (!toRight)
        path.push_back(--pr * n + pc);
    // The route ends on the goal of currentTile: the head enters it from the right and the second
    // tile follows onto (0, c), its own goal.
    path.push_back(pr * n + --pc);
}

void SnakeSolver::BuildColPath()
{
    int n = Side();
    int r = int((currentTile - 1) / uint32_t(n));
    blankPos = board.zeroPos;
    path.clear();
    pathFailed = false;
    if (snake.empty())
        return;
    int head = snake[0];
    int second = snake.size() > 1 ? snake[1] : -1;
    int pr = BlankRow(), pc = BlankCol();
    int tr = r - 1, tc = 0;
    // A blank above row r can come down column 0 directly. From row r or lower it goes by way of
    // column 1 to row r-1, because column 0 below the pair is finished. Both ways end with the
    // step down from (r-1, 0) to (r, 0).
    bool fromAbove = pr <= r - 1;
    if (!fromAbove)
        tc = 1;
    if (pr == r && pc == 0)
    {
        if (head == (r - 1) * n)
            return; // the first snake step finishes the pair
        // The head is right of the blank, so "UR" brings the blank above it, provided the second
        // tile is not standing there.
        if (head == r * n + 1 && second != head - n)
        {
            DoMoves("UR");
            pr = r - 1;
            pc = 1;
        }
        else
        {
            pathFailed = true;
            return;
        }
    }
    bool straight = false;
    bool first = true, horizontalFirst = false;
    while (pr != tr)
    {
        if (pc == tc)
        {
            while (pr != tr)
            {
                pr += pr > tr ? -1 : 1;
                path.push_back(pr * n + pc);
            }
            straight = true;
            break;
        }
        if (pc < tc)
        {
            pathFailed = true;
            return;
        }
        int vertical = pr > tr ? -1 : 1;
        if (first)
        {
            // In the last column the next index belongs to the following row, so it must not be
            // taken for a right neighbour.
            horizontalFirst = pc < n - 1 && head == pr * n + pc + 1;
            first = false;
        }
        else
        {
            horizontalFirst = !horizontalFirst;
        }
        if (horizontalFirst)
        {
            pc -= 1;
            path.push_back(pr * n + pc);
            pr += vertical;
            path.push_back(pr * n + pc);
        }
        else
        {
            pr += vertical;
            path.push_back(pr * n + pc);
            pc -= 1;
            path.push_back(pr * n + pc);
        }
    }
    if (!straight)
    {
        // The staircase never leaves the cursor left of tc (see above BuildRowPath).
        while (pc > tc)
            path.push_back(pr * n + --pc);
    }
    if (!fromAbove)
        path.push_back(pr * n + --pc);
    path.push_back(++pr * n + pc);
}

// Walks the snake along the route: the blank circles to the next route cell, then the snake is
// pulled after it. True means only that the walk was played; whether the pair arrived is for
// PairFinished to decide.
bool SnakeSolver::ExecuteSnake()
{
    if (snake.empty())
        return false;
    int n = Side();
    auto adjacent = [n](int a, int b) { return std::abs(a / n - b / n) + std::abs(a % n - b % n) == 1; };
    // If the second route cell already touches the head, the blank can go there by itself and the
    // snake is spared two pulls. The cell must not hold the second tile, which the blank would
    // otherwise shift.
    if (path.size() >= 3 && adjacent(path[1], snake[0]) && (snake.size() < 2 || path[1] != snake[1]))
    {
        DoMoves(DirectionTo(path[0], n, int(board.zeroPos)) + DirectionTo(path[1], n, path[0]));
        path.erase(path.begin(), path.begin() + 2);
    }
    MoveAlongSnake();
    for (int cell : path)
    {
        // The snake's own cells are blocked in the grid, so the search leads the blank round it
        // and not through it.
        DoMoves(FindMovesTo(cell));
        MoveAlongSnake();
    }
    return true;
}

// Estimates placing one tile: the blank's way to the given side, then the tile's diagonal and
// straight steps. With n = 6, goal 0, the tile at (2,3) and the blank at (2,5) on side 'R', that
// is 1 + 5 + 12 = 18. From (0,0) the blank pushes the tile to (2,2), giving 5 + 12 = 17.
int SnakeSolver::EstimateSingle(int goal, int tilePos, char side, Line line, int blank) const
{
    int n = Side();
    if (board.tiles.empty() || n < 2)
        return -1;
    int tr = tilePos / n, tc = tilePos % n;
    int br = blank / n, bc = blank % n;
    // Where the blank is to stand; coming from the far side it pushes the tile one cell instead.
    int vr = tr, vc = tc;
    switch (side)
    {
    case 'R':
        if (bc < tc)
            tc -= 1;
        else
            vc = tc + 1;
        break;
    case 'L':
        if (bc > tc)
            tc += 1;
        else
            vc = tc - 1;
        break;
    case 'U':
        if (br > tr)
            tr += 1;
        else
            vr = tr - 1;
        break;
    case 'D':
        if (br < tr)
            tr -= 1;
        else
            vr = tr + 1;
        break;
    default:
        break;
    }
    int e = std::abs(br - vr) + std::abs(bc - vc);
    int gr = goal / n, gc = goal % n;
    if (tr == gr && tc == gc)
        return e;
    int dr = std::abs(tr - gr), dc = std::abs(tc - gc);
    e += SHIFT_MOVES * std::abs(dr - dc) + DIAGONAL_MOVES * std::min(dr, dc);
    // A row tile up-left of its goal's anti-diagonal, or a column tile down-left of its goal's
    // diagonal, comes from the side of the finished tiles.
    bool finishedSide = line == Line::ROW ? gr + gc >= tr + tc : tr - tc >= gr - gc;
    if (finishedSide)
        e += GO_ROUND_MOVES;
    return e;
}

// Adds up the blank's way to A, bringing A beside B, joining, and the head's way to the cell next
// to its final goal. With n = 6, A at (2,3), B at (3,3), the blank at (2,4), goal cell 1 and A as
// head, it gives 0 + 0 + 3 + 7*2 + 3*2 = 23.
int SnakeSolver::EstimateSnake(int posA, int posB, SnakeHead head, int blank, int goal) const
{
    int n = Side();
    if (board.tiles.empty() || n < 2)
        return -1;
    int rA = posA / n, cA = posA % n, rB = posB / n, cB = posB % n;
    int a = std::abs(blank / n - rA) + std::abs(blank % n - cA) - 1;
    int u = std::abs(rA - rB), v = std::abs(cA - cB);
    int m, w;
    // A stops next to B and not on it, so one straight step is saved. On an exact diagonal the
    // last diagonal step becomes a straight one: offsets 2 and 2 give one of each.
    if (u == v)
    {
        m = u - 1;
        w = 1;
    }
    else
    {
        m = std::min(u, v);
        w = std::max(u, v) - m - 1;
    }
    int b = SHIFT_MOVES * w + DIAGONAL_MOVES * m;
    if (head == SnakeHead::MOVED_TILE)
    {
        // The head stands on the cell beside B where A was brought.
        int dA = rA - cA, dB = rB - cB, sA = rA + cA, sB = rB + cB;
        if (dA > dB && sA < sB)
            cB -= 1;
        else if (dA <= dB && sA < sB)
            rB -= 1;
        else if (dA < dB)
            cB += 1;
        else if (sA == sB)
            cB -= 1;
        else
            rB += 1;
    }
    int R = std::abs(rB - goal / n), C = std::abs(cB - goal % n);
    return SNAKE_STEP_MOVES * std::max(R, C) + SNAKE_TURN_MOVES * std::min(R, C) + b + a + SNAKE_JOIN_MOVES;
}

// Places one tile with the blank kept on its right. It reads blankPos for the blank's cell and
// currentTile for the special cases, so callers must set both beforehand.
void SnakeSolver::PlaceTileInRow(int tileRow, int tileCol, int targetRow, int targetCol)
{
    int n = Side();
    if (tileRow == targetRow && tileCol == targetCol)
    {
        MoveBlankTo(1, targetCol + 1);
        return;
    }
    BlankRightOfTile(int(blankPos) % n, int(blankPos) / n, tileRow, tileCol);
    bool fromRight = tileCol >= targetCol;
    bool raised = false;
    // A tile coming from the left would have to pass through finished tiles in row 0, so it aims
    // at the cell beneath its goal and is raised last.
    if ((tileCol < targetCol || uint32_t(n) == currentTile + 1) && targetRow == 0)
    {
        raised = true;
        targetRow = 1;
    }
    while (tileRow > targetRow && tileCol != targetCol)
    {
        if (fromRight)
        {
            DoMoves(UP_LEFT_BLANK_RIGHT);
            tileCol -= 1;
        }
        else
        {
            DoMoves(UP_RIGHT_BLANK_RIGHT);
            tileCol += 1;
        }
        tileRow -= 1;
    }
    std::string s;
    if (tileRow != targetRow)
    {
        // From (5,0) to (0,2) the diagonals end at (3,2), and 3 - 1 + 1 = 3 raises follow, the
        // extra one for the row held back above.
        s = Repeat(RAISE_TILE_BLANK_RIGHT, tileRow - targetRow + (raised ? 1 : 0));
    }
    else if (tileCol > targetCol)
    {
        s = Repeat(SHIFT_LEFT_BLANK_RIGHT, tileCol - targetCol);
    }
    else
    {
        s = Repeat(SHIFT_RIGHT_BELOW_BLANK_RIGHT, targetCol - tileCol);
        // Tiles n-1 and n are sent to (1, n-2) itself by SolveFirstRow2, so they must not be
        // raised past it.
        if (uint32_t(n) != currentTile && uint32_t(n) != currentTile + 1 && !fromRight)
            s += RAISE_TILE_BLANK_RIGHT;
    }
    DoMoves(s);
}

// The counterpart for column 0, with the blank kept above the tile. SolveFirstCol2 also uses it to
// park a tile on (2,1).
void SnakeSolver::PlaceTileInCol(int tileRow, int tileCol, int targetRow, int targetCol)
{
    int n = Side();
    if (tileRow == targetRow && tileCol == targetCol && tileRow > 1)
    {
        MoveBlankTo(tileRow - 1, 1);
        return;
    }
    BlankAboveTile(int(blankPos) / n, int(blankPos) % n, tileRow, tileCol);
    bool fromAbove = targetRow >= tileRow;
    bool raised = false;
    // Column 0 below the goal is already finished, so a tile from below travels by way of column 1
    // and enters from the right at the end. From (4,4) to (3,0) that is one diagonal to (3,3),
    // then 3 - 1 + 1 = 3 shifts left.
    if (tileRow > targetRow && targetCol == 0)
    {
        raised = true;
        targetCol = 1;
    }
    while (tileRow != targetRow && tileCol > targetCol)
    {
        if (fromAbove)
        {
            DoMoves(DOWN_LEFT_BLANK_ABOVE);
            tileRow += 1;
        }
        else
        {
            DoMoves(UP_LEFT_BLANK_ABOVE);
            tileRow -= 1;
        }
        tileCol -= 1;
    }
    std::string s;
    if (tileCol != targetCol)
    {
        s = Repeat(SHIFT_LEFT_BLANK_ABOVE, tileCol - targetCol + (raised ? 1 : 0));
    }
    else if (tileRow < targetRow)
    {
        s = Repeat(LOWER_TILE_BLANK_ABOVE, targetRow - tileRow);
    }
    else
    {
        s = Repeat(RAISE_TILE_BLANK_ABOVE, tileRow - targetRow);
        if (raised)
            s += SHIFT_LEFT_BLANK_ABOVE;
    }
    DoMoves(s);
}

// Plays a pair on the real board and keeps it only if it succeeded and its measured length is at
// least two below the one-by-one estimate: against 40, a snake of 38 stays and one of 39 goes. On
// refusal board, solutionMoves and blankPos return to their state before the trial.
bool SnakeSolver::SnakeTrial(int cellA, int cellB, int singleCost)
{
    int n = Side();
    snapshotBoard = board;
    snapshotSolution = solutionMoves.size();
    recording.clear();
    recordingOn = true;
    bool done = MoveSnakePair(cellA / n, cellA % n, cellB / n, cellB % n);
    recordingOn = false;
    // The length that counts is that of the string OptimizeSolution returns, not of the raw
    // recording.
    long cost = long(OptimizeSolution(recording).size());
    if (done && cost <= singleCost - 2)
        return true;
    board = snapshotBoard;
    solutionMoves.resize(snapshotSolution);
    blankPos = board.zeroPos;
    return false;
}

// Places tiles 1 to n-2 in row 0, in pairs where possible. The last two cells need a different
// method, since a tile cannot enter the corner with the blank on its right.
void SnakeSolver::SnakeSolveFirstRow()
{
    int n = Side();
    currentTile = 1;
    firstPos = secondPos = goalCell = 0;
    blankPos = 0;
    while (currentTile < uint32_t(n - 1))
    {
        int c = int(currentTile);
        blankPos = board.zeroPos;
        goalCell = c - 1;
        firstPos = CellOf(c);
        // With odd n the count n-2 is odd too, so tile 1 goes alone and the rest divide into
        // pairs.
        if (n % 2 == 1 && c == 1)
        {
            if (!AtGoal(1))
                PlaceTileInRow(firstPos / n, firstPos % n, 0, 0);
            Mark(0, 0, -1);
            currentTile += 1;
            continue;
        }
        if (AtGoal(c) && AtGoal(c + 1))
        {
            Mark(0, c - 1, -1);
            Mark(0, c, -1);
            currentTile += 2;
            continue;
        }
        secondPos = CellOf(c + 1);
        int e1 = EstimateSingle(c - 1, firstPos, 'R', Line::ROW, int(blankPos));
        // The second tile is costed as if the blank stood at (0, c), right of the first tile's
        // goal, since it cannot be known yet where the first placement leaves it.
        int e2 = EstimateSingle(c, secondPos, 'R', Line::ROW, c);
        int single = e1 + e2;
        int s1 = EstimateSnake(firstPos, secondPos, SnakeHead::MOVED_TILE, int(blankPos), c);
        int s2 = EstimateSnake(secondPos, firstPos, SnakeHead::MET_TILE, int(blankPos), c);
        double limit = SNAKE_TRY_LIMIT * single;
        bool placed = false;
        // Leading tile c to c+1 is preferred unless the other way is estimated more than two moves
        // cheaper. With a limit of 48, estimates 45 and 44 try the first way, 47 and 44 the
        // second.
        if (s1 < limit && s1 <= s2 + 2)
            placed = SnakeTrial(firstPos, secondPos, single);
        else if (s2 < limit && s2 < s1 - 2)
            placed = SnakeTrial(secondPos, firstPos, single);
        if (placed)
        {
            currentTile += 2;
            continue;
        }
        int cell = CellOf(c);
        PlaceTileInRow(cell / n, cell % n, 0, c - 1);
        Mark(0, c - 1, -1);
        blankPos = board.zeroPos;
        // PlaceTileInRow reads currentTile, so it has to advance before the second tile is placed.
        currentTile += 1;
        goalCell += 1;
        cell = CellOf(c + 1);
        PlaceTileInRow(cell / n, cell % n, 0, c);
        Mark(0, c, -1);
        currentTile += 1;
    }
}

// Fills column 0 from the bottom up to row 3, leaving rows 1 and 2 to SolveFirstCol2. Working
// upwards keeps the finished tiles below the pair, which is what the route and placement code
// expect.
void SnakeSolver::SnakeSolveFirstCol()
{
    int n = Side();
    firstPos = secondPos = goalCell = 0;
    blankPos = 0;
    int i = 1;
    while (i <= n - 3)
    {
        int r = n - i;
        uint32_t t = uint32_t(r * n + 1);
        currentTile = t;
        blankPos = board.zeroPos;
        goalCell = r * n;
        firstPos = CellOf(t);
        // Rows 3 to n-1 are n-3 in number, which is odd for even n, so the corner tile goes alone.
        if (n % 2 == 0 && i == 1)
        {
            if (!AtGoal(t))
                PlaceTileInCol(firstPos / n, firstPos % n, r, 0);
            Mark(r, 0, -1);
            i += 1;
            continue;
        }
        uint32_t above = t - n;
        if (AtGoal(t) && AtGoal(above))
        {
            Mark(r, 0, -1);
            Mark(r - 1, 0, -1);
            i += 2;
            continue;
        }
        secondPos = CellOf(above);
        int beside = r * n + 1;
        int e1 = EstimateSingle(goalCell, firstPos, 'U', Line::COLUMN, int(blankPos));
        int e2 = EstimateSingle(goalCell - n, secondPos, 'U', Line::COLUMN, beside);
        int single = e1 + e2;
        int s1 = EstimateSnake(firstPos, secondPos, SnakeHead::MOVED_TILE, int(blankPos), beside);
        int s2 = EstimateSnake(secondPos, firstPos, SnakeHead::MET_TILE, int(blankPos), beside);
        double limit = SNAKE_TRY_LIMIT * single;
        bool placed = false;
        // Unlike in the row, a first estimate equal to the second or up to two above it tries no
        // snake at all; 41 against 40 goes straight to single placement.
        if (s1 < limit && s1 < s2)
            placed = SnakeTrial(firstPos, secondPos, single);
        else if (s2 < limit && s2 < s1 - 2)
            placed = SnakeTrial(secondPos, firstPos, single);
        if (placed)
        {
            i += 2;
            continue;
        }
        int cell = CellOf(t);
        PlaceTileInCol(cell / n, cell % n, r, 0);
        Mark(r, 0, -1);
        blankPos = board.zeroPos;
        currentTile = above;
        goalCell -= n;
        cell = CellOf(above);
        PlaceTileInCol(cell / n, cell % n, r - 1, 0);
        Mark(r - 1, 0, -1);
        i += 2;
    }
}

// Parks tile n-1 in the corner (0, n-1) and tile n beneath it, with the blank at (1, n-2); the
// closing sequence then turns both into place together. Tile n-1 is therefore moved out of its own
// goal if it is already there, because tile n could not get past it.
void SnakeSolver::SolveFirstRow2()
{
    int n = Side();
    currentTile = uint32_t(n - 1);
    blankPos = board.zeroPos;
    int br = BlankRow(), bc = BlankCol();
    int cell = CellOf(n - 1);
    int tr = cell / n, tc = cell % n;
    if (tr == 0 && tc == n - 1)
    {
        if (br == 0)
            DoMoves("D");
    }
    else if (tr == 0 && tc == n - 2)
    {
        MoveBlankTo(1, n - 1);
        DoMoves(ROTATE_DOWN_LEFT_BLANK_BELOW);
    }
    else if (tr == 1 && tc == n - 2)
    {
        if (br == 0 && bc == n - 2)
        {
            DoMoves(ROTATE_UP_RIGHT_BLANK_ABOVE);
            DoMoves("D");
        }
        else
        {
            // The blank enters row 1 from below in the last column. Coming along row 1 from the
            // left it would push the tile out of (1, n-2).
            MoveBlankTo(2, n - 1);
            DoMoves("U");
            DoMoves(ROTATE_UP_RIGHT_BLANK_RIGHT);
        }
    }
    else if (tc == n - 1)
    {
        BlankAboveTile(br, bc, tr, tc);
        // The "D" lifts the tile one row and leaves the blank below it. From row 3 it goes to row
        // 2, and two raises bring it to row 0.
        DoMoves("D" + Repeat(RAISE_TILE_BLANK_BELOW_LAST_COL, tr - 1));
    }
    else
    {
        PlaceTileInRow(tr, tc, 1, n - 2);
        DoMoves(ROTATE_UP_RIGHT_BLANK_RIGHT);
    }
    // Tile n has ended up on the goal of n-1 with n-1 in the corner, so the usual parking is
    // impossible; a separate sequence, started with the blank at (1, n-1), settles both.
    if (TileAt(0, n - 2, n))
    {
        MoveBlankTo(1, n - 1);
        DoMoves(ROW_END_SWAP);
        return;
    }
    currentTile = uint32_t(n);
    cell = CellOf(n);
    tr = cell / n;
    tc = cell % n;
    if (tc == n - 1)
    {
        BlankAboveTile(BlankRow(), BlankCol(), tr, tc);
        // Tile n stops at row 1, one lower than tile n-1 did, and "LU" takes the blank round to
        // (1, n-2). From row 4 that is one row by "D" and two by raises.
        DoMoves("D" + Repeat(RAISE_TILE_BLANK_BELOW_LAST_COL, tr - 2) + "LU");
    }
    else if (tr == 1 && tc == n - 2)
    {
        if (br == 1)
            DoMoves("D");
        MoveBlankTo(2, n - 1);
        // The blank comes up beside the tile and pushes it right, to (1, n-1) beneath tile n-1.
        DoMoves("UL");
    }
    else
    {
        // The moves above left the blank elsewhere than where this step found it.
        blankPos = board.zeroPos;
        PlaceTileInRow(tr, tc, 1, n - 2);
        DoMoves("L");
    }
    if (BlankAt(1, n - 2))
        DoMoves(ROW_END_DROP);
    else
        Say("\nError in function SolveFirstRow2() (n=" + std::to_string(n) + ") : can't do final rotation...");
}

// The column's version of the same idea: tile 2n+1 is parked on (1,0), tile n+1 to its right on
// (1,1) and the blank on (2,1), from where the closing sequence turns both down and left into
// place.
void SnakeSolver::SolveFirstCol2()
{
    int n = Side();
    uint32_t low = uint32_t(2 * n + 1), high = uint32_t(n + 1);
    currentTile = low;
    blankPos = board.zeroPos;
    int br = BlankRow(), bc = BlankCol();
    int cell = CellOf(low);
    int tr = cell / n, tc = cell % n;
    if (tr == 1 && tc == 0)
    {
        if (br == 2 && bc == 0)
            DoMoves("R");
    }
    else if (tr == 2 && tc == 0)
    {
        MoveBlankTo(1, 1);
        DoMoves(ROTATE_DOWN_RIGHT_BLANK_RIGHT);
    }
    else if (tr == 2 && tc == 1)
    {
        if (br == 2 && bc == 0)
        {
            DoMoves(ROTATE_UP_LEFT_BLANK_LEFT);
            DoMoves("R");
        }
        else
        {
            // A blank in the tile's own column steps right first, since its vertical run to row 1
            // could otherwise pass through the tile. It then reaches (1,1), above the tile, from
            // the right.
            if (bc == 1)
                DoMoves("R");
            MoveBlankTo(1, 2);
            DoMoves("L");
            DoMoves(ROTATE_UP_LEFT_BLANK_ABOVE);
        }
    }
    else if (tr == 1)
    {
        BlankRightOfTile(bc, br, tr, tc);
        ShiftTileInRow(0, tc);
    }
    else
    {
        PlaceTileInCol(tr, tc, 2, 1);
        DoMoves(ROTATE_UP_LEFT_BLANK_ABOVE);
    }
    // Tile n+1 sits on the goal of 2n+1 with 2n+1 above it, which needs its own sequence, started
    // with the blank at (1,1).
    if (TileAt(2, 0, high))
    {
        MoveBlankTo(1, 1);
        DoMoves(COL_END_SWAP);
        return;
    }
    currentTile = high;
    cell = CellOf(high);
    tr = cell / n;
    tc = cell % n;
    // The moves above left the blank elsewhere than where this step found it.
    blankPos = board.zeroPos;
    if (tr == 1)
    {
        BlankRightOfTile(BlankCol(), BlankRow(), tr, tc);
        // After tc - 1 shifts the tile is on (1,1) with the blank on its right, and "DL" brings
        // the blank beneath it.
        DoMoves(Repeat(SHIFT_LEFT_BLANK_RIGHT, tc - 1) + "DL");
    }
    else
    {
        // With tile n+1 already on (2, 1) the blank goes straight up its column to (1, 1); from
        // below it in column 1 that way runs through the tile, so it steps aside first.
        if (tr == 2 && tc == 1 && BlankCol() == 1 && BlankRow() > 2)
            DoMoves("R");
        PlaceTileInCol(tr, tc, 2, 1);
        // The blank stands above the tile at (2,1), so this one move lifts the tile to (1,1) and
        // leaves the blank where the closing sequence needs it.
        DoMoves("D");
    }
    if (BlankAt(2, 1))
        DoMoves(COL_END_DROP);
    else
        Say("\nError in function SolveFirstCol2() (n=" + std::to_string(n) + ") : can't do final rotation...");
}
