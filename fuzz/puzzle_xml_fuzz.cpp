/*
 * tiletor's XML board loader ("load") fed arbitrary bytes as the file.
 *
 * Promises checked: the board is either left exactly as it was or becomes a whole board (n*n
 * cells, each of 0 … n*n-1 once, the blank where zeroPos says); a board that was taken over is
 * saved and loaded again unchanged; the board operations then stay inside it.
 */
#include "fuzz/board_checks.h"

using fuzz::same_Board;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The loaders report on standard output; the fuzzer's own reports go to standard error.
    fuzz::silence_Stdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static fuzz::MemoryFile file("puzzle.xml");
    static fuzz::MemoryFile saved("saved.xml");
    file.write(data, size);

    Puzzle before = fuzz::start_Board(size);
    Puzzle puzzle = before;
    puzzle.LoadXml(file.path());
    if (same_Board(puzzle, before))
        return 0;
    FUZZ_CHECK(puzzle.IsValidBoard());
    FUZZ_CHECK(puzzle.n >= 1 && puzzle.n <= MAX_PUZZLE_SIZE);

    FUZZ_CHECK(puzzle.SaveXml(saved.path()));
    Puzzle reloaded;
    FUZZ_CHECK(reloaded.LoadXml(saved.path()));
    FUZZ_CHECK(same_Board(reloaded, puzzle));

    fuzz::exercise_Board(puzzle);
    return 0;
}
