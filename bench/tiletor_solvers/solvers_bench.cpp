// "solve" and "solve2" on random boards: wall time per solve, the move count, the shortened
// move count, and moves per n^3 (the reduction makes O(n^3) moves).
//
//   tiletor_solvers_bench [side [boards]]     defaults: 100 and 5
//
// What the solvers write themselves goes to /dev/null; the figures go to standard output.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "tiletor/console/puzzle.h"
#include "tiletor/console/random.h"
#include "tiletor/solvers/macros.h"
#include "tiletor/solvers/puzzle_solver.h"
#include "tiletor/solvers/snake_solver.h"

namespace
{

struct Figures
{
    double seconds = 0;
    size_t moves = 0;
    size_t shortened = 0;
    bool solved = false;
};

// Runs solve, which takes no arguments and returns its moves as a string, with descriptor 1
// pointed at /dev/null. Whatever the callable does to prepare its solver counts in the time.
template <typename Solve> Figures Measure(const Puzzle &start, Solve solve)
{
    // Report lines still buffered must go out before the redirect, or they would end up in
    // /dev/null.
    fflush(stdout);
    int saved = dup(1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    auto begin = std::chrono::steady_clock::now();
    std::string moves = solve();
    auto end = std::chrono::steady_clock::now();
    // Both buffers are emptied while descriptor 1 is still /dev/null; otherwise solver text would
    // surface once it is restored.
    std::cout.flush();
    fflush(stdout);
    Puzzle check = start;
    Figures f;
    f.solved = check.ApplySequence(moves);
    fflush(stdout);
    dup2(saved, 1);
    close(null);
    close(saved);
    // A sequence that applies without failure is not enough: the replayed copy must also end with
    // exactly the goal's tiles.
    Puzzle goal;
    goal.SetGoal(start.n);
    f.solved = f.solved && check.tiles == goal.tiles;
    f.seconds = std::chrono::duration<double>(end - begin).count();
    f.moves = moves.size();
    f.shortened = OptimizeSolution(moves).size();
    return f;
}

void Report(const char *name, uint32_t seed, uint32_t n, const Figures &f)
{
    // For side 100 the cube is 1,000,000, so 5,000,000 moves print as 5.000.
    double cube = double(n) * n * n;
    printf("%-7s seed %-3u %8.3f s %9zu moves %9zu shortened %6.3f moves/n^3 %s\n", name, seed, f.seconds, f.moves,
           f.shortened, f.moves / cube, f.solved ? "solved" : "NOT SOLVED");
}

} // namespace

int main(int argc, char **argv)
{
    // Text that is not a number gives 0 from atoi, which the range check below rejects.
    uint32_t n = argc > 1 ? uint32_t(atoi(argv[1])) : 100;
    uint32_t boards = argc > 2 ? uint32_t(atoi(argv[2])) : 5;
    if (n < 3 || n > MAX_PUZZLE_SIZE || boards < 1)
    {
        fprintf(stderr, "usage: tiletor_solvers_bench [side 3..100 [boards]]\n");
        return 2;
    }
    std::unique_ptr<SnakeSolver> snake(new SnakeSolver);
    PuzzleSolver rowColumn;
    double worst[2] = {0, 0}, total[2] = {0, 0};
    for (uint32_t seed = 1; seed <= boards; ++seed)
    {
        Puzzle start;
        SeedRandom(seed);
        // A retry carries on from the current generator state, so the seed still determines the
        // board both solvers get.
        while (!start.Randomize(n))
        {
        }
        Figures a = Measure(start, [&] {
            rowColumn.board = start;
            return rowColumn.Solve();
        });
        Figures b = Measure(start, [&] {
            // The board is assigned first, then the grid reset, then the solve; the one solver
            // object serves all seeds.
            snake->board = start;
            snake->ResetGrid();
            return snake->SolveSnakes();
        });
        Report("solve", seed, n, a);
        Report("solve2", seed, n, b);
        worst[0] = std::max(worst[0], a.seconds);
        worst[1] = std::max(worst[1], b.seconds);
        total[0] += a.seconds;
        total[1] += b.seconds;
    }
    printf("solve:  mean %.3f s, worst %.3f s\nsolve2: mean %.3f s, worst %.3f s\n", total[0] / boards, worst[0],
           total[1] / boards, worst[1]);
    return 0;
}
