#include "tiletor/console/console.h"

#include "tiletor/solvers/macros.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <type_traits>
#include <iostream>

// Tested in this order, by exact comparison.
const Console::CommandRow Console::commands[] = {
    {"help", &Console::Help},
    {"load", &Console::Load},
    {"save", &Console::Save},
    {"new", &Console::New},
    {"rand", &Console::Rand},
    {"print", &Console::Print},
    {"rmove", &Console::RandomMoves},
    {"solve", &Console::Solve},
    {"solve2", &Console::Solve2},
    {"apply", &Console::Apply},
    {"solution", &Console::ShowSolution},
    {"dl", &Console::LoadText},
    {"cls", &Console::ClearScreen},
    {"test", &Console::Test},
};

int Console::Run()
{
    while (command != "exit")
    {
        if (!Dispatch(command))
            break;
        std::cout << "\n: ";
        if (!(in >> command))
            break;
    }
    std::cout.flush();
    return 0;
}

bool Console::Dispatch(const std::string &word)
{
    for (const CommandRow &row : commands)
        if (word == row.word)
            return (this->*row.run)();
    std::cout << "\nBad command";
    return true;
}

bool Console::ReadFileName(std::string &name)
{
    // The rest of the command's line, blanks and all, or else the next line: a name is not cut at
    // its first blank, and no part of it is left over to be run as a command. An empty answer
    // names no file; the word after it is a command again, never a file name.
    std::cout << "\nInsert file name : ";
    while (in && (in.peek() == ' ' || in.peek() == '\t'))
        in.get();
    if (in.peek() == '\r')
        in.get();
    if (in.peek() == '\n')
        in.get();
    if (!std::getline(in, name))
        return false;
    while (!name.empty() && (name.back() == '\r' || name.back() == ' ' || name.back() == '\t'))
        name.pop_back();
    name.erase(0, std::min(name.size(), name.find_first_not_of(" \t")));
    if (name.empty())
        std::cout << "No file name given";
    return true;
}

namespace
{

template <typename Number> bool IsNegative(Number value)
{
    if constexpr (std::is_signed<Number>::value)
        return value < 0;
    else
        return false;
}

} // namespace

template <typename Number> bool Console::ReadNumber(const char *prompt, Number &value, bool negativeAllowed)
{
    // A word that is not wholly a number (letters, "3.5"), or a negative count where none is
    // meant, is refused with the rest of its line and asked for again; only the end of the input
    // ends the run.
    while (true)
    {
        std::cout << prompt;
        bool read = bool(in >> value);
        if (read && (in.eof() || std::isspace(in.peek())) && (negativeAllowed || !IsNegative(value)))
            return true;
        if (!read && in.eof())
            return false;
        in.clear();
        std::string rest;
        std::getline(in, rest);
        std::cout << "Bad number";
    }
}

bool Console::SizeAllowed(uint32_t size)
{
    if (size <= MAX_PUZZLE_SIZE)
        return true;
    std::cout << "Error - n must be <= " << MAX_PUZZLE_SIZE << std::endl;
    return false;
}

bool Console::Help()
{
    std::cout << "\n ***(n^2-1) Puzzles***\n\n"
              << "List of commands:"
              << "\n\thelp\t...\tprint this help"
              << "\n\tcls\t...\tclear screen"
              << "\n\tload\t...\tload puzzle from file"
              << "\n\tsave\t...\tsave puzzle"
              << "\n\tnew\t...\tnew puzzle n x n (tiles in their goal positions)"
              << "\n\trand\t...\tnew puzzle n x n (random tiles positions)"
              << "\n\tprint\t...\tprint current puzzle"
              << "\n\trmove\t...\tdo n random moves"
              << "\n\tsolve\t...\tsolve current puzzle (Parberry)"
              << "\n\tsolve2\t...\tsolve current puzzle ('Snakes')"
              << "\n\tapply\t...\tapply solution to current puzzle"
              << "\n\tsolution\t...\tprint solution"
              << "\n\texit\t...\texit the program";
    return true;
}

bool Console::Load()
{
    std::string name;
    if (!ReadFileName(name))
        return false;
    if (!name.empty())
        puzzle.LoadXml(name);
    return true;
}

bool Console::Save()
{
    std::string name;
    if (!ReadFileName(name))
        return false;
    // A board the user believes saved must not be lost without a word.
    if (!name.empty() && !puzzle.SaveXml(name))
        printf("Failed to save file: %s\n", name.c_str());
    return true;
}

bool Console::New()
{
    uint32_t size; // unsigned: a typed negative number wraps and is refused
    if (!ReadNumber("\nInsert n : ", size))
        return false;
    if (SizeAllowed(size))
        NewBoard(size, false);
    return true;
}

bool Console::Rand()
{
    uint32_t size; // unsigned: a typed negative number wraps and is refused
    if (!ReadNumber("\nInsert n : ", size))
        return false;
    if (SizeAllowed(size))
        NewBoard(size, true);
    return true;
}

void Console::NewBoard(uint32_t size, bool random)
{
    if (random)
        puzzle.Randomize(size);
    else
        puzzle.SetGoal(size);
    // Nothing else would tell that the board is gone.
    if (size == 0)
        std::cout << "Empty board (n = 0)";
}

bool Console::Print()
{
    puzzle.Print();
    return true;
}

bool Console::RandomMoves()
{
    int32_t count;
    if (!ReadNumber("\nInsert number of moves: ", count, false))
        return false;
    // A board without a legal move (empty or 1x1) stops the run at once, and the count then
    // says how many moves were really made.
    int32_t done = 0;
    while (done < count && puzzle.RandomMove())
        ++done;
    std::cout << done << " random moves done";
    return true;
}

bool Console::Solve()
{
    rowColumnSolver.board = puzzle;
    solution.clear();
    solution = rowColumnSolver.Solve();
    ReportSolution();
    return true;
}

bool Console::Solve2()
{
    snakeSolver.board = puzzle;
    snakeSolver.ResetGrid();
    solution.clear();
    solution = snakeSolver.SolveSnakes();
    ReportSolution();
    return true;
}

void Console::ReportSolution()
{
    // A refusal comes back as a message text in place of moves: it is reported as such and not
    // kept, so that "apply" has nothing to replay. An empty solution (a goal board) leaves the
    // last shortened solution as it was.
    if (solution == CANT_SOLVE_TEXT || solution == NOT_SOLVED_TEXT)
    {
        std::cout << "\nNo solution found: " << solution << std::endl;
        solution.clear();
        optimizedSolution.clear();
        return;
    }
    if (solution.empty())
        return;
    std::cout << "\nSolution found! " << std::endl << "\tlength:\t" << solution.size() << std::endl;
    optimizedSolution = OptimizeSolution(solution);
    std::cout << "\nOptimized solution length:\t" << optimizedSolution.size() << std::endl;
}

bool Console::Apply()
{
    Puzzle copy;
    copy.tiles = puzzle.tiles;
    copy.n = puzzle.n;
    copy.FindZero();
    std::cout << "\n...applying solution: " << std::endl << "Solution: " << solution << std::endl << "Result: ";
    copy.ApplySequence(solution);
    copy.Print();
    return true;
}

bool Console::ShowSolution()
{
    std::cout << "\nOptimized solution: " << optimizedSolution << std::endl
              << "\tlength:\t" << optimizedSolution.size() << std::endl;
    return true;
}

bool Console::LoadText()
{
    std::string name;
    if (!ReadFileName(name))
        return false;
    if (!name.empty())
        puzzle.LoadText(name);
    return true;
}

bool Console::ClearScreen()
{
    // ANSI erase-display and cursor-home: clears the terminal without starting a shell.
    std::cout << "\033[2J\033[H";
    return true;
}

bool Console::Test()
{
    std::string word;
    if (!(in >> word))
        return false;
    std::cout << word;
    return true;
}
