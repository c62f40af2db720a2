/*
 * tiletor's XML board loader ("load") fed arbitrary bytes as the file.
 *
 * Promises checked: the board is either left exactly as it was or becomes a whole board (n*n
 * cells, each of 0 … n*n-1 once, the blank where zeroPos says); a board that was taken over is
 * saved and loaded again unchanged; the board operations then stay inside it.
 */
#include "fuzz/fuzz_support.h"
#include "tiletor/console/puzzle.h"
#include "tiletor/console/random.h"

namespace
{

bool same_Board(const Puzzle &a, const Puzzle &b)
{
    return a.n == b.n && a.tiles == b.tiles && a.zeroPos == b.zeroPos;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The loaders report on standard output; the fuzzer's own reports go to standard error.
    if (freopen("/dev/null", "w", stdout) == nullptr)
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static fuzz::MemoryFile file("puzzle.xml");
    static fuzz::MemoryFile saved("saved.xml");
    file.write(data, size);

    SeedRandom(size);
    Puzzle before;
    before.Randomize(3);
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

    puzzle.ManhattanDistance();
    puzzle.IsSolvable();
    for (int i = 0; i < 8; ++i)
        puzzle.RandomMove();
    puzzle.ApplySequence("UDLRRLDU");
    FUZZ_CHECK(puzzle.IsValidBoard());
    return 0;
}
