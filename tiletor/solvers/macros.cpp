/*
 * Holds the move strings that the solvers play and shortens move sequences. Each string is written
 * once in a constant table, and the named pointers pick entries by position, so a name keeps its
 * string only while the table order is kept. Many macros leave the blank on the same side of the
 * tile, so they can be repeated back to back. Where different strings are joined, a move can meet
 * its opposite, and the optimiser removes such pairs in one pass.
 */
#include "tiletor/solvers/macros.h"

// A move followed by its opposite puts the blank and the tile it slid back where they were, so
// dropping the pair leaves the final board unchanged. Joining "LU" and "DRULD" gives "ULD": D
// cancels U, then R cancels the L beneath it. Longer loops, such as a full turn round a 2x2 block,
// stay in.
std::string OptimizeSolution(const std::string &moves)
{
    // The result works as a stack, so cancellations chain: "RLLR" leaves nothing.
    std::string result;
    result.reserve(moves.size());
    for (char c : moves)
    {
        if (!result.empty())
        {
            char last = result.back();
            if ((c == 'D' && last == 'U') || (c == 'U' && last == 'D') || (c == 'L' && last == 'R')
                || (c == 'R' && last == 'L'))
            {
                result.pop_back();
                continue;
            }
        }
        result.push_back(c);
    }
    return result;
}

// The table is the one definition of every string; the names below point into it.
extern constexpr const char *MACRO_TABLE[MACRO_COUNT] = {
    "ULDRU",          // 1
    "URDLU",          // 2
    "DLLUR",          // 3
    "DLLUR",          // 4
    "ULLDR",          // 5
    "RDLLU",          // 6
    "RULLD",          // 7
    "LDRRU",          // 8
    "LURRD",          // 9
    "DRRUL",          // 10
    "URRDL",          // 11
    "DRULD",          // 12
    "DLURD",          // 13
    "URDLU",          // 14
    "ULDRU",          // 15
    "DRULUR",         // 16
    "LURDRU",         // 17
    "URDRUL",         // 18
    "DLURUL",         // 19
    "ULDLUR",         // 20
    "RULDLU",         // 21
    "LDRDLU",         // 22
    "RDLULD",         // 23
    "DLULDR",         // 24
    "RDLDRU",         // 25
    "LDRURD",         // 26
    "DRURDL",         // 27
    "RDDLU",          // 28
    "DRUUL",          // 29
    "LDRUL",          // 30
    "RUULD",          // 31
    "LUURD",          // 32
    "LURDL",          // 33
    "ULDLURRDLULD",   // 34
    "LULDDRRULLURRD", // 35
    "URD",            // 36
    "RDLLDRURDLLUR",  // 37
    "DLDRRUULDDLUUR", // 38
    "LUR",            // 39
    "LURD",           // 40
    "DLUR",           // 41
    "LDRU",           // 42
    "DRUL",           // 43
    "ULDR",           // 44
    "RULD",           // 45
};

// Indices are one less than the numbers beside the strings: entry 34 is MACRO_TABLE[33]. An entry
// inserted in the middle would shift every name after it to the wrong string.
const char *const RAISE_TILE_BLANK_RIGHT = MACRO_TABLE[0];
const char *const RAISE_TILE_BLANK_LEFT = MACRO_TABLE[1];
// With T at (r, c), the blank walks from (r, c+1) through the row below to (r, c-1), and the last
// R pushes T left. The blank is right of T again, so k repetitions move T k columns.
const char *const SHIFT_LEFT_BLANK_RIGHT = MACRO_TABLE[2];
const char *const SHIFT_LEFT_BELOW_BLANK_RIGHT = MACRO_TABLE[3];
const char *const SHIFT_LEFT_ABOVE_BLANK_RIGHT = MACRO_TABLE[4];
const char *const SHIFT_LEFT_BELOW_BLANK_LEFT = MACRO_TABLE[5];
const char *const SHIFT_LEFT_ABOVE_BLANK_LEFT = MACRO_TABLE[6];
const char *const SHIFT_RIGHT_BELOW_BLANK_RIGHT = MACRO_TABLE[7];
const char *const SHIFT_RIGHT_ABOVE_BLANK_RIGHT = MACRO_TABLE[8];
const char *const SHIFT_RIGHT_BELOW_BLANK_LEFT = MACRO_TABLE[9];
const char *const SHIFT_RIGHT_ABOVE_BLANK_LEFT = MACRO_TABLE[10];
const char *const LOWER_TILE_BLANK_LEFT = MACRO_TABLE[11];
const char *const LOWER_TILE_BLANK_RIGHT = MACRO_TABLE[12];
const char *const RAISE_TILE_BLANK_LEFT_TO = MACRO_TABLE[13];
const char *const RAISE_TILE_BLANK_RIGHT_TO = MACRO_TABLE[14];
const char *const UP_RIGHT_BLANK_ABOVE = MACRO_TABLE[15];
const char *const UP_RIGHT_BLANK_RIGHT = MACRO_TABLE[16];
const char *const UP_RIGHT_BLANK_LEFT = MACRO_TABLE[17];
const char *const UP_LEFT_BLANK_ABOVE = MACRO_TABLE[18];
const char *const UP_LEFT_BLANK_RIGHT = MACRO_TABLE[19];
const char *const UP_LEFT_BLANK_LEFT = MACRO_TABLE[20];
const char *const DOWN_LEFT_BLANK_ABOVE = MACRO_TABLE[21];
const char *const DOWN_LEFT_BLANK_LEFT = MACRO_TABLE[22];
const char *const DOWN_LEFT_BLANK_RIGHT = MACRO_TABLE[23];
const char *const DOWN_RIGHT_BLANK_ABOVE = MACRO_TABLE[24];
const char *const DOWN_RIGHT_BLANK_RIGHT = MACRO_TABLE[25];
const char *const DOWN_RIGHT_BLANK_LEFT = MACRO_TABLE[26];
const char *const LOWER_TILE_BLANK_ABOVE = MACRO_TABLE[27];
const char *const RAISE_TILE_BLANK_ABOVE = MACRO_TABLE[28];
const char *const SHIFT_LEFT_BLANK_ABOVE = MACRO_TABLE[29];
const char *const RAISE_TILE_BLANK_BELOW = MACRO_TABLE[30];
const char *const RAISE_TILE_BLANK_BELOW_LAST_COL = MACRO_TABLE[31];
const char *const SHIFT_LEFT_BLANK_BELOW = MACRO_TABLE[32];
const char *const ROW_END_RAISE = MACRO_TABLE[33];
const char *const ROW_END_SWAP = MACRO_TABLE[34];
// U brings the blank to (0, n-2), R slides tile n-1 out of the corner into that cell, and D lifts
// tile n into the corner.
const char *const ROW_END_DROP = MACRO_TABLE[35];
const char *const COL_END_LOWER = MACRO_TABLE[36];
const char *const COL_END_SWAP = MACRO_TABLE[37];
const char *const COL_END_DROP = MACRO_TABLE[38];
const char *const ROTATE_UP_RIGHT_BLANK_RIGHT = MACRO_TABLE[39];
const char *const ROTATE_UP_LEFT_BLANK_ABOVE = MACRO_TABLE[40];
const char *const ROTATE_DOWN_RIGHT_BLANK_RIGHT = MACRO_TABLE[41];
const char *const ROTATE_UP_RIGHT_BLANK_ABOVE = MACRO_TABLE[42];
const char *const ROTATE_DOWN_LEFT_BLANK_BELOW = MACRO_TABLE[43];
const char *const ROTATE_UP_LEFT_BLANK_LEFT = MACRO_TABLE[44];
