// One whole solve by either solver: what it answers, what it writes, and what it writes when all
// goes well. The typed tests run both solvers through the same two calls.
#ifndef TESTS_TILETOR_SOLVERS_SOLVER_RUNS_H
#define TESTS_TILETOR_SOLVERS_SOLVER_RUNS_H

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/capture.h"
#include "tests/tiletor/solvers/solver_boards.h"
#include "tests/tiletor/solvers/timing_line.h"
#include "tiletor/solvers/puzzle_solver.h"
#include "tiletor/solvers/snake_solver.h"

// Solves a copy of a board; the result and everything written on the way.
struct SolveRun
{
    std::string result;
    std::string output;
};

// The row-and-column solver.
struct RowColumnSolve
{
    static SolveRun Run(const Puzzle &start)
    {
        PuzzleSolver solver;
        solver.board = start;
        SolveRun run;
        run.output = sTestSupport::capture_Stdout([&] { run.result = solver.Solve(); });
        return run;
    }
    // Nothing but the timing line.
    static std::string QuietOutput(uint32_t) { return "<timing>"; }
};

// The snake solver holds a 100x100 grid: one per run, on the heap.
inline std::unique_ptr<SnakeSolver> SnakeSolverFor(const Puzzle &board)
{
    std::unique_ptr<SnakeSolver> solver(new SnakeSolver);
    solver->board = board;
    solver->ResetGrid();
    return solver;
}

struct SnakeSolve
{
    static SolveRun Run(const Puzzle &start)
    {
        std::unique_ptr<SnakeSolver> solver = SnakeSolverFor(start);
        SolveRun run;
        run.output = sTestSupport::capture_Stdout([&] { run.result = solver->SolveSnakes(); });
        return run;
    }
    // "\n", the side of every reduced board, then the timing line.
    static std::string QuietOutput(uint32_t n)
    {
        std::string text = "\n";
        for (uint32_t side = n - 1; side >= 3; --side)
            text += std::to_string(side) + " ... ";
        return text + "<timing>";
    }
};

// Solved, and nothing written but what a run that goes well writes.
template <typename Solve> void ExpectSolvedQuietly(const Puzzle &start, const std::string &what)
{
    SolveRun run = Solve::Run(start);
    EXPECT_TRUE(Solves(start, run.result)) << what;
    EXPECT_EQ(WithoutTimes(run.output), Solve::QuietOutput(start.n)) << what;
}

#endif
