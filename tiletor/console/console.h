// The tiletor command loop: reads one word at a time and runs the command of that name on the
// current board.
//
//   Console console(std::cin);
//   console.Run();        help text, then prompt / read / dispatch until "exit" or end of input
//
// Output goes to standard output (the board writes part of it with printf; both share stdout's
// buffer). The end of the input ends the run like "exit". A word that is not a number, where a
// number is asked for, gets "Bad number" and the prompt again; a file name is the rest of its line.
//
// A command is one row of Console::commands (word and member function); a new command is a new
// row, its member function, and whatever state it keeps for the run as members beside `puzzle`.
#ifndef TILETOR_CONSOLE_CONSOLE_H
#define TILETOR_CONSOLE_CONSOLE_H

#include <cstdint>
#include <istream>
#include <string>

#include "tiletor/console/puzzle.h"
#include "tiletor/solvers/puzzle_solver.h"
#include "tiletor/solvers/snake_solver.h"

class Console
{
public:
    explicit Console(std::istream &input) : in(input) {}

    // Returns the program's exit status, 0.
    int Run();

    Puzzle puzzle; // the current board; starts empty

    // The last "solve"/"solve2" result ("apply" uses it) and its shortened form ("solution").
    std::string solution;
    std::string optimizedSolution;

private:
    // A command answers false when the input ended while it was reading its arguments.
    typedef bool (Console::*Command)();
    struct CommandRow
    {
        const char *word;
        Command run;
    };
    static const CommandRow commands[];

    // Runs the row of `word`, or reports a bad command. False when the input ended.
    bool Dispatch(const std::string &word);

    // Argument readers: write the prompt, read; false when the input ended. An empty file name
    // is said and left empty: the command then does nothing.
    bool ReadFileName(std::string &name);
    template <typename Number> bool ReadNumber(const char *prompt, Number &value, bool negativeAllowed = true);
    // "new" and "rand" once the size is allowed.
    void NewBoard(uint32_t size, bool random);
    // True for a board side the console accepts; otherwise says so.
    static bool SizeAllowed(uint32_t size);

    bool Help();
    bool Load();
    bool Save();
    bool New();
    bool Rand();
    bool Print();
    bool RandomMoves();
    bool Solve();
    bool Solve2();
    bool Apply();
    bool ShowSolution();
    // What "solve" and "solve2" write after the solver's own lines.
    void ReportSolution();
    bool LoadText();
    bool ClearScreen();
    bool Test();

    std::istream &in;
    std::string command = "help";
    // Built once for the run; each solve copies the current board into one of them.
    PuzzleSolver rowColumnSolver;
    SnakeSolver snakeSolver;
};

#endif
