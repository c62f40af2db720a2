// Fixed move strings of the two solvers and the move-string optimiser.
//
//   OptimizeSolution(moves)   moves with every move that is undone at once cancelled
//   MACRO_...                 the macros; MACRO_TABLE lists all MACRO_COUNT of them in one order
//
// Every letter names the direction in which the BLANK moves. T is the tile next to the blank
// before a macro; a name reads <what happens to T>_BLANK_<where the blank stands beside T, before
// and after>. A macro also moves the other tiles of the 2x2, 2x3 or 3x2 block that the blank
// walks, so callers use it only where those tiles are not finished ones. The ROW_END_ and
// COL_END_ macros finish the last two tiles of the first row or column and hold only in the
// positions the solvers use them in.
#ifndef TILETOR_SOLVERS_MACROS_H
#define TILETOR_SOLVERS_MACROS_H

#include <string>

std::string OptimizeSolution(const std::string &moves);

// T one row up or down.
extern const char *const RAISE_TILE_BLANK_RIGHT;          // ULDRU (raising into row 0)
extern const char *const RAISE_TILE_BLANK_LEFT;           // URDLU (last column)
extern const char *const RAISE_TILE_BLANK_RIGHT_TO;       // ULDRU (moving a tile to a cell)
extern const char *const RAISE_TILE_BLANK_LEFT_TO;        // URDLU (moving a tile to a cell)
extern const char *const LOWER_TILE_BLANK_LEFT;           // DRULD
extern const char *const LOWER_TILE_BLANK_RIGHT;          // DLURD
extern const char *const LOWER_TILE_BLANK_ABOVE;          // RDDLU
extern const char *const RAISE_TILE_BLANK_ABOVE;          // DRUUL
extern const char *const RAISE_TILE_BLANK_BELOW;          // RUULD (first column)
extern const char *const RAISE_TILE_BLANK_BELOW_LAST_COL; // LUURD

// T one column left or right, the blank walking below or above it.
extern const char *const SHIFT_LEFT_BLANK_RIGHT;        // DLLUR (along a row)
extern const char *const SHIFT_LEFT_BELOW_BLANK_RIGHT;  // DLLUR (moving a tile to a cell)
extern const char *const SHIFT_LEFT_ABOVE_BLANK_RIGHT;  // ULLDR
extern const char *const SHIFT_LEFT_BELOW_BLANK_LEFT;   // RDLLU
extern const char *const SHIFT_LEFT_ABOVE_BLANK_LEFT;   // RULLD
extern const char *const SHIFT_RIGHT_BELOW_BLANK_RIGHT; // LDRRU
extern const char *const SHIFT_RIGHT_ABOVE_BLANK_RIGHT; // LURRD
extern const char *const SHIFT_RIGHT_BELOW_BLANK_LEFT;  // DRRUL
extern const char *const SHIFT_RIGHT_ABOVE_BLANK_LEFT;  // URRDL
extern const char *const SHIFT_LEFT_BLANK_ABOVE;        // LDRUL
extern const char *const SHIFT_LEFT_BLANK_BELOW;        // LURDL

// T one cell diagonally.
extern const char *const UP_RIGHT_BLANK_ABOVE;   // DRULUR
extern const char *const UP_RIGHT_BLANK_RIGHT;   // LURDRU
extern const char *const UP_RIGHT_BLANK_LEFT;    // URDRUL
extern const char *const UP_LEFT_BLANK_ABOVE;    // DLURUL
extern const char *const UP_LEFT_BLANK_RIGHT;    // ULDLUR
extern const char *const UP_LEFT_BLANK_LEFT;     // RULDLU
extern const char *const DOWN_LEFT_BLANK_ABOVE;  // LDRDLU
extern const char *const DOWN_LEFT_BLANK_LEFT;   // RDLULD
extern const char *const DOWN_LEFT_BLANK_RIGHT;  // DLULDR
extern const char *const DOWN_RIGHT_BLANK_ABOVE; // RDLDRU
extern const char *const DOWN_RIGHT_BLANK_RIGHT; // LDRURD
extern const char *const DOWN_RIGHT_BLANK_LEFT;  // DRURDL

// T one cell diagonally by turning a 2x2 block; the blank ends on another side of T.
extern const char *const ROTATE_UP_RIGHT_BLANK_RIGHT;   // LURD, blank ends below T
extern const char *const ROTATE_UP_LEFT_BLANK_ABOVE;    // DLUR, blank ends right of T
extern const char *const ROTATE_DOWN_RIGHT_BLANK_RIGHT; // LDRU, blank ends above T
extern const char *const ROTATE_UP_RIGHT_BLANK_ABOVE;   // DRUL, blank ends left of T
extern const char *const ROTATE_DOWN_LEFT_BLANK_BELOW;  // ULDR, blank ends right of T
extern const char *const ROTATE_UP_LEFT_BLANK_LEFT;     // RULD, blank ends below T

// Last two tiles of the first row (tiles n-1 and n) and of the first column (2n+1 and n+1).
extern const char *const ROW_END_RAISE; // blank (1,n-1) under n, n-1 at (1,n-2): n-1 to (0,n-2)
extern const char *const ROW_END_SWAP;  // blank (1,n-1): exchanges (0,n-2) and (0,n-1)
extern const char *const ROW_END_DROP;  // blank (1,n-2), n-1 at (0,n-1), n at (1,n-1)
extern const char *const COL_END_LOWER; // blank (1,1), n+1 at (1,0), 2n+1 at (2,1): 2n+1 to (2,0)
extern const char *const COL_END_SWAP;  // blank (1,1): exchanges (1,0) and (2,0)
extern const char *const COL_END_DROP;  // blank (2,1), 2n+1 at (1,0), n+1 at (1,1)

const int MACRO_COUNT = 45;
// The 45 macros in their fixed order (a name may share its string with another entry).
extern const char *const MACRO_TABLE[MACRO_COUNT];

#endif
