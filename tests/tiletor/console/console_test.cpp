// Transcripts of the real program: a command script on standard input, standard output compared
// byte for byte.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <sstream>

#include "tests/support/files.h"
#include "tests/support/scratch.h"
#include "tests/tiletor/solvers/timing_line.h"

namespace
{

// Runs the real program in a child process and compares what it prints with transcripts put
// together from shared fragments. A test places its board files in the fixture's scratch
// directory, then hands a script to Run, which returns the output and leaves the exit status in a
// member that the next run overwrites. Fixed boards are compared in full. Random boards first pass
// through a reduction that hides their numbers, and solver output through one that replaces the
// timing line with a marker.
const std::string HELP = "\n ***(n^2-1) Puzzles***\n\n"
                         "List of commands:"
                         "\n\thelp\t...\tprint this help"
                         "\n\tcls\t...\tclear screen"
                         "\n\tload\t...\tload puzzle from file"
                         "\n\tsave\t...\tsave puzzle"
                         "\n\tnew\t...\tnew puzzle n x n (tiles in their goal positions)"
                         "\n\trand\t...\tnew puzzle n x n (random tiles positions)"
                         "\n\tprint\t...\tprint current puzzle"
                         "\n\trmove\t...\tdo n random moves"
                         "\n\tsolve\t...\tsolve current puzzle (Parberry)"
                         "\n\tsolve2\t...\tsolve current puzzle ('Snakes')"
                         "\n\tapply\t...\tapply solution to current puzzle"
                         "\n\tsolution\t...\tprint solution"
                         "\n\texit\t...\texit the program";
// Input comes from a file and is not echoed, so a transcript holds only what the program writes.
// "new 3" therefore appears as INSERT_N directly followed by the next PROMPT.
const std::string PROMPT = "\n: ";
const std::string INSERT_N = "\nInsert n : ";
const std::string INSERT_FILE = "\nInsert file name : ";
// What "print" shows for a solved 3x3 board, with 0 for the blank and four columns to a tile. It
// has no newline at the end, because PROMPT brings its own.
const std::string GOAL3 = "\n\nSize: 3x3\nManhattan distance: 0\nSolvable: Yes\n\nTiles: \n"
                          "\n   1   2   3\n   4   5   6\n   7   8   0";

// The output with every number turned into "#", runs of spaces into one, and "NO!" into "Yes"
// (a random board is unsolvable only after eleven unsolvable draws, yet may be).
std::string Shape(const std::string &text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        char c = text[i];
        // The cast is needed because isdigit is undefined for negative values, which a plain char
        // may hold.
        if (isdigit((unsigned char)c))
        {
            // Only the first digit of a run adds a "#", so "   1  12" becomes " # #" and "100x100"
            // becomes "#x#". Tiles of one and two digits then look alike.
            if (out.empty() || out.back() != '#')
                out += '#';
        }
        else if (c == ' ' && !out.empty() && out.back() == ' ')
        {
            continue;
        }
        else
        {
            out += c;
        }
    }
    // Searching from the start each time still ends, since each replacement removes one "NO!" and
    // "Yes" cannot form another.
    for (size_t at; (at = out.find("NO!")) != std::string::npos;)
        out.replace(at, 3, "Yes");
    return out;
}

class TiletorConsoleTranscript : public testing::Test
{
protected:
    TiletorConsoleTranscript() : scratch("tiletor-console"), dir(scratch.path()) {}
    // The check stands here because ASSERT macros cannot be used in a constructor. When it fails
    // the test body does not run; with an empty dir its files would otherwise be named directly
    // under the root.
    void SetUp() override { ASSERT_TRUE(scratch.is_Ready()); }

    void WriteFile(const std::string &name, const std::string &content)
    {
        // A failed ASSERT returns from this helper only: the test is marked as failed, but its
        // body goes on.
        ASSERT_TRUE(sTestSupport::write_File(dir + "/" + name, content));
    }

    // Runs the program in the scratch directory with `input` on standard input; returns its
    // standard output and stores the exit status.
    std::string Run(const std::string &input)
    {
        // The script and the output share the directory with the test's board files, so "input"
        // and "output" are names that a test cannot use for its own files.
        WriteFile("input", input);
        std::string inPath = dir + "/input", outPath = dir + "/output";
        pid_t pid = fork();
        if (pid == 0)
        {
            int in = open(inPath.c_str(), O_RDONLY);
            // O_TRUNC clears the output of the run before, so several runs in one test do not add
            // up.
            int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // The change of directory makes relative names in a script, such as "b.xml", land in
            // the scratch directory. Status 126 marks a failed preparation and 127 a program that
            // could not be started. _exit leaves without flushing the stdio buffers copied from
            // the test process, which could otherwise print their text twice.
            if (in < 0 || out < 0 || chdir(dir.c_str()) != 0)
                _exit(126);
            dup2(in, 0);
            dup2(out, 1);
            execl(TILETOR_PROGRAM, TILETOR_PROGRAM, (char *)nullptr);
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // A program ended by a signal gives -1, which no normal exit can produce. The wait comes
        // before the output is read, so the text is complete by then.
        exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return sTestSupport::read_File(outPath);
    }

    // Must stay declared before dir: members are initialized in order of declaration, and dir is
    // copied from this object's path.
    sTestSupport::ScratchDirectory scratch;
    std::string dir;
    int exitStatus = -1;
};

} // namespace

TEST_F(TiletorConsoleTranscript, ExitAtOnceAndEndOfInput)
{
    // "exit", no input at all, and input ending without "exit" all end the same way, status 0
    for (const char *input : {"exit\n", "", "   \n\n", "exit print\n"})
    {
        // Words after "exit" are not run: "exit print" adds nothing to the transcript.
        EXPECT_EQ(Run(input), HELP + PROMPT) << "input: " << input;
        EXPECT_EQ(exitStatus, 0);
    }
    // The last word needs no newline after it: the size is still read, and the input then ends at
    // a new prompt.
    EXPECT_EQ(Run("new 3"), HELP + PROMPT + INSERT_N + PROMPT);
    EXPECT_EQ(exitStatus, 0);
}

TEST_F(TiletorConsoleTranscript, BoardCommands)
{
    struct Case
    {
        const char *name;
        std::string input;
        std::string output; // after the help text and first prompt
    };
    const std::string tooBig = "Error - n must be <= 100\n";
    // Commands and numbers are words separated by blanks, so one line can hold several commands.
    // Two kinds of refusal differ. A word that cannot be read as a number drops the rest of its
    // line and asks again, while a readable size above 100 goes back to the command prompt and
    // leaves the board as it was. "new 99999999999", then "101" shows both: "Bad number" and a
    // second question, then the size error.
    const Case cases[] = {
        {"new 3 print", "new 3 print exit", INSERT_N + PROMPT + GOAL3 + PROMPT},
        {"new 0 print", "new 0 print exit",
         INSERT_N + "Empty board (n = 0)" + PROMPT + "No puzzle to be print!" + PROMPT},
        {"print at start", "print exit", "No puzzle to be print!" + PROMPT},
        {"new 101", "new 3 new 101 print exit", INSERT_N + PROMPT + INSERT_N + tooBig + PROMPT + GOAL3 + PROMPT},
        {"negative size wraps and is refused", "new -1 rand -5 exit",
         INSERT_N + tooBig + PROMPT + INSERT_N + tooBig + PROMPT},
        {"new 100 print", "new 100 print exit",
         INSERT_N + PROMPT
             + "\n\nSize: 100x100\nManhattan distance: 0\nSolvable: Yes\nCan only print boards with size <=20"
             + PROMPT},
        {"new 1 print", "new 1 print exit",
         INSERT_N + PROMPT + "\n\nSize: 1x1\nManhattan distance: 0\nSolvable: Yes\n\nTiles: \n\n   0" + PROMPT},
        {"rmove 0", "new 3 rmove 0 print exit",
         INSERT_N + PROMPT + "\nInsert number of moves: 0 random moves done" + PROMPT + GOAL3 + PROMPT},
        // A negative count is no count of moves: asked for again, as a word that is not a number.
        {"rmove negative", "new 3 rmove -4\n2\nexit",
         INSERT_N + PROMPT + "\nInsert number of moves: Bad number\nInsert number of moves: 2 random moves done"
             + PROMPT},
        {"rmove without moves", "new 1 rmove 5 rmove 2147483647 new 0 rmove 3 exit",
         INSERT_N + PROMPT + "\nInsert number of moves: 0 random moves done" + PROMPT
             + "\nInsert number of moves: 0 random moves done" + PROMPT + INSERT_N + "Empty board (n = 0)" + PROMPT
             + "\nInsert number of moves: 0 random moves done" + PROMPT},
        {"test echoes", "test hello test 42 exit", "hello" + PROMPT + "42" + PROMPT},
        {"bad command", "Help EXIT Solve print. exit",
         "\nBad command" + PROMPT + "\nBad command" + PROMPT + "\nBad command" + PROMPT + "\nBad command" + PROMPT},
        {"help again", "help exit", HELP + PROMPT},
        {"cls", "cls exit", "\033[2J\033[H" + PROMPT},
        // A word that is not a number is refused with the rest of its line, and asked for again.
        {"letters for a size", "new abc print\n3\nprint exit",
         INSERT_N + "Bad number" + INSERT_N + PROMPT + GOAL3 + PROMPT},
        {"letters for a count", "new 3 rmove many\n0\nexit",
         INSERT_N + PROMPT + "\nInsert number of moves: Bad number\nInsert number of moves: 0 random moves done"
             + PROMPT},
        // A number must be the whole word: "3.5" is not 3 followed by a command ".5".
        {"a fraction for a size", "new 3.5 print\n2\nexit", INSERT_N + "Bad number" + INSERT_N + PROMPT},
        {"size too large to read", "new 99999999999\n101\nexit", INSERT_N + "Bad number" + INSERT_N + tooBig + PROMPT},
        {"end of input after a bad number", "new abc", INSERT_N + "Bad number" + INSERT_N},
        {"end of input at a file name", "load", INSERT_FILE},
        // An empty answer to the file prompt names no file; the next word is a command again.
        {"no file name", "new 1 save\n\nprint exit",
         INSERT_N + PROMPT + INSERT_FILE + "No file name given" + PROMPT
             + "\n\nSize: 1x1\nManhattan distance: 0\nSolvable: Yes\n\nTiles: \n\n   0" + PROMPT},
        {"end of input at test", "test", ""},
    };
    // Each case starts the program anew, so no board or solution carries over from the case
    // before.
    for (const Case &c : cases)
    {
        EXPECT_EQ(Run(c.input), HELP + PROMPT + c.output) << c.name;
        EXPECT_EQ(exitStatus, 0) << c.name;
    }
}

TEST_F(TiletorConsoleTranscript, RandomMovesAndRandomBoards)
{
    std::string out = Run("new 4 rmove 30 print rand 3 print rand 100 print exit");
    EXPECT_EQ(exitStatus, 0);
    // This must hold before the cut below, since substr throws when its start lies beyond the end
    // of the text.
    ASSERT_EQ(out.substr(0, HELP.size() + PROMPT.size()), HELP + PROMPT);
    out = out.substr(HELP.size() + PROMPT.size());
    // Rows as they look after Shape: one "#" per tile and one space before it, whatever the tile's
    // width.
    std::string rows4 = "\n # # # #\n # # # #\n # # # #\n # # # #";
    std::string rows3 = "\n # # #\n # # #\n # # #";
    EXPECT_EQ(Shape(out),
              "\nInsert n : \n: \nInsert number of moves: # random moves done\n: \n\nSize: #x#\n"
              "Manhattan distance: #\nSolvable: Yes\n\nTiles: \n"
                  + rows4
                  + "\n: "
                    "\nInsert n : \n: \n\nSize: #x#\nManhattan distance: #\nSolvable: Yes\n\nTiles: \n"
                  + rows3
                  + "\n: \nInsert n : \n: \n\nSize: #x#\nManhattan distance: #\nSolvable: Yes\n"
                    "Can only print boards with size <=#\n: ")
        << out;
    // random moves keep the board solvable
    size_t moved = out.find("30 random moves done\n: \n\nSize: 4x4\nManhattan distance: ");
    // Searched in the raw output, because Shape has hidden the count 30 and the size 4x4.
    ASSERT_NE(moved, std::string::npos);
    // Shape also turns "NO!" into "Yes", so solvability has to be read from the raw text. Starting
    // at moved picks the line of the 4x4 board rather than that of a random board; 13 is the
    // length of "Solvable: Yes".
    EXPECT_EQ(out.substr(out.find("Solvable: ", moved), 13), "Solvable: Yes");
    EXPECT_NE(out.find("Size: 3x3"), std::string::npos);
    EXPECT_NE(out.find("Size: 100x100"), std::string::npos);
}

TEST_F(TiletorConsoleTranscript, SaveThenLoad)
{
    // save a\nscrambled board, change the board, load it\nback: the same dump
    std::string out = Run("new 4 rmove 60 print save b.xml\nnew 2 load b.xml\nprint exit");
    EXPECT_EQ(exitStatus, 0);
    // The board is random, so the expected dump is cut from the program's own first print: from
    // its size line up to the next prompt.
    size_t first = out.find("\n\nSize: 4x4");
    ASSERT_NE(first, std::string::npos);
    size_t firstEnd = out.find(PROMPT, first);
    std::string dump = out.substr(first, firstEnd - first);
    // The "new 2" in between replaces the board, so the second dump can match only if the load
    // brought the saved one back.
    EXPECT_EQ(out.substr(firstEnd),
              PROMPT + INSERT_FILE + PROMPT + INSERT_N + PROMPT + INSERT_FILE + PROMPT + dump + PROMPT);
    EXPECT_NE(sTestSupport::read_File(dir + "/b.xml").find("<SBPuzzle Width=\"4\" Height=\"4\""), std::string::npos);

    // the saved file loads in a later run too
    EXPECT_EQ(Run("load b.xml\nprint exit"), HELP + PROMPT + INSERT_FILE + PROMPT + dump + PROMPT);
}

TEST_F(TiletorConsoleTranscript, BadFilesLeaveTheBoard)
{
    // Tile 1 is placed twice, on two different cells.
    WriteFile("dup.xml",
              "<?xml version=\"1.0\" ?><SBPuzzle Width=\"2\">"
              "<Piece Caption=\"1\"><InitialPos Line=\"0\" Col=\"0\" /></Piece>"
              "<Piece Caption=\"1\"><InitialPos Line=\"0\" Col=\"1\" /></Piece>"
              "</SBPuzzle>");
    WriteFile("far.xml",
              "<?xml version=\"1.0\" ?><SBPuzzle Width=\"4\">"
              "<Piece Caption=\"7\"><InitialPos Line=\"9\" Col=\"0\" /></Piece>"
              "</SBPuzzle>");
    // Without a width the load prints no message, yet the board must stay as it was.
    WriteFile("nowidth.xml", "<?xml version=\"1.0\" ?><SBPuzzle Height=\"4\" />");
    // The element is never closed, so this is reported as a file that failed to load and not as a
    // wrong board.
    WriteFile("broken.xml", "<SBPuzzle Width=\"3\">");
    // Ten numbers cannot fill a square board.
    WriteFile("ten.txt", "1 2 3 4 5 6 7 8 0 9\n");
    // Nine numbers do fill a 3x3 board, but 8 appears twice and 0 is absent.
    WriteFile("dup.txt", "1 2 3 4 5 6 7 8 8\n");
    // Each file name ends with a newline because the file prompt takes the rest of the line;
    // without it the following "print" would become part of the name. The print after each refused
    // load must show the untouched 3x3 board.
    std::string out = Run("new 3 load dup.xml\nprint load far.xml\nprint load nowidth.xml\nprint "
                          "load broken.xml\nprint load missing.xml\nprint dl ten.txt\nprint "
                          "dl dup.txt\nprint dl missing.txt\nprint save no/such/dir.xml\nexit");
    EXPECT_EQ(exitStatus, 0);
    EXPECT_EQ(out,
              HELP + PROMPT + INSERT_N + PROMPT + INSERT_FILE + "Failed to load from xml: tile 1 appears twice" + PROMPT
                  + GOAL3 + PROMPT + INSERT_FILE + "Failed to load from xml: tile 7 has wrong initial position" + PROMPT
                  + GOAL3 + PROMPT + INSERT_FILE + PROMPT + GOAL3 + PROMPT + INSERT_FILE
                  + "Failed to load file: broken.xml\n" + PROMPT + GOAL3 + PROMPT + INSERT_FILE
                  + "Failed to load file: missing.xml\n" + PROMPT + GOAL3 + PROMPT + INSERT_FILE
                  + "Error - board isn't n x n!" + PROMPT + GOAL3 + PROMPT + INSERT_FILE
                  + "Error - board must hold each of 0 ... n*n-1 once!" + PROMPT + GOAL3 + PROMPT + INSERT_FILE
                  + "Failed to load file: missing.txt\n" + PROMPT + GOAL3 + PROMPT + INSERT_FILE
                  + "Failed to save file: no/such/dir.xml\n" + PROMPT);
}

TEST_F(TiletorConsoleTranscript, TextBoardLoads)
{
    WriteFile("goal.txt", "1 2 3\n4 5 6\n7 8 0\n");
    // Line breaks do not matter in a text board: nine numbers on one line also make a 3x3 board.
    // Tiles 5 and 6 are each one cell from home and the blank is not counted, hence the distance
    // 2.
    WriteFile("moved.txt", "1 2 3 4 0 5 7 8 6");
    EXPECT_EQ(Run("dl goal.txt\nprint dl moved.txt\nprint exit"),
              HELP + PROMPT + INSERT_FILE + PROMPT + GOAL3 + PROMPT + INSERT_FILE + PROMPT
                  + "\n\nSize: 3x3\nManhattan distance: 2\nSolvable: Yes\n\nTiles: \n"
                    "\n   1   2   3\n   4   0   5\n   7   8   6"
                  + PROMPT);
}

namespace
{

// The report of a successful solve: the number of moves the solver found, then the number left
// after shortening.
std::string Found(size_t length, size_t shortened)
{
    return "\nSolution found! \n\tlength:\t" + std::to_string(length) + "\n\nOptimized solution length:\t"
        + std::to_string(shortened) + "\n";
}

// Moves are written one letter each, so the length of the string is also the printed count; an
// empty solution shows length 0.
std::string Shown(const std::string &moves)
{
    return "\nOptimized solution: " + moves + "\n\tlength:\t" + std::to_string(moves.size()) + "\n";
}

// Ends right before the board, which follows without a prompt in between.
std::string Applying(const std::string &moves) { return "\n...applying solution: \nSolution: " + moves + "\nResult: "; }

const std::string CANT = "Can't solve this puzzle...";

} // namespace

TEST_F(TiletorConsoleTranscript, SolveCommandsBeforeAnySolve)
{
    // "apply" applies the empty solution to a copy of the (empty) board; "solution" shows the
    // empty shortened one.
    EXPECT_EQ(Run("apply solution new 3 apply exit"),
              HELP + PROMPT + Applying("") + "No puzzle to be print!" + PROMPT + Shown("") + PROMPT + INSERT_N + PROMPT
                  + Applying("") + GOAL3 + PROMPT);
}

TEST_F(TiletorConsoleTranscript, SolveAndSolve2OfASmallBoard)
{
    // The blank in the middle of a 3x3 board: both solvers answer the shortest "RD".
    WriteFile("moved.txt", "1 2 3 4 0 5 7 8 6");
    // The letters follow the blank: R swaps it with 5 and D with 6, which completes the board.
    // "apply" works on a copy, so "solve2" starts from the same unsolved board and the last print
    // still shows distance 2.
    EXPECT_EQ(WithoutTimes(Run("dl moved.txt\nsolve solution apply solve2 solution print exit")),
              HELP + PROMPT + INSERT_FILE + PROMPT + "<timing>" + Found(2, 2) + PROMPT + Shown("RD") + PROMPT
                  + Applying("RD") + GOAL3 + PROMPT + "\n<timing>" + Found(2, 2) + PROMPT + Shown("RD") + PROMPT
                  + "\n\nSize: 3x3\nManhattan distance: 2\nSolvable: Yes\n\nTiles: \n"
                    "\n   1   2   3\n   4   0   5\n   7   8   6"
                  + PROMPT);
}

TEST_F(TiletorConsoleTranscript, SolveOfAGoalBoardKeepsTheLastSolution)
{
    // Only the timing line (and for "solve2" the reduced sides); the shortened solution of the
    // board before stays.
    WriteFile("moved.txt", "1 2 3 4 0 5 7 8 6");
    // "solution" is asked after each solve of the 5x5 goal board, to show that neither solver
    // replaces the "RD" of the 3x3 board.
    EXPECT_EQ(WithoutTimes(Run("dl moved.txt\nsolve new 5 solve solution solve2 solution exit")),
              HELP + PROMPT + INSERT_FILE + PROMPT + "<timing>" + Found(2, 2) + PROMPT + INSERT_N + PROMPT + "<timing>"
                  + PROMPT + Shown("RD") + PROMPT + "\n4 ... 3 ... <timing>" + PROMPT + Shown("RD") + PROMPT);
}

TEST_F(TiletorConsoleTranscript, SolveRefusalIsReportedAndNotStored)
{
    // A 2x2 board is refused: no solution is reported, none is kept, so "apply" replays nothing
    // (the solution of the board before is dropped too).
    WriteFile("moved.txt", "1 2 3 4 0 5 7 8 6");
    const std::string none = "\nNo solution found: " + CANT + "\n";
    // A refusal prints no timing line, and it comes even though the new 2x2 board is already in
    // its goal position. "solution" then shows an empty string instead of the earlier "RD".
    EXPECT_EQ(WithoutTimes(Run("dl moved.txt\nsolve new 2 solve solution solve2 apply exit")),
              HELP + PROMPT + INSERT_FILE + PROMPT + "<timing>" + Found(2, 2) + PROMPT + INSERT_N + PROMPT + none
                  + PROMPT + Shown("") + PROMPT + none + PROMPT + Applying("")
                  + "\n\nSize: 2x2\nManhattan distance: 0\nSolvable: Yes\n\nTiles: \n"
                    "\n   1   2\n   3   0"
                  + PROMPT);
}

TEST_F(TiletorConsoleTranscript, FileNamesTakeTheWholeLine)
{
    // A blank inside a name is part of it; nothing after it runs as a command.
    std::string out = Run("new 3 save my board.xml\nnew 2 load  my board.xml \nprint exit");
    // The load has extra blanks before and after the name; they are dropped, while the one inside
    // is kept. The 3x3 board after "new 2" proves that the file was found.
    EXPECT_EQ(out,
              HELP + PROMPT + INSERT_N + PROMPT + INSERT_FILE + PROMPT + INSERT_N + PROMPT + INSERT_FILE + PROMPT
                  + GOAL3 + PROMPT);
    // Reading the file by its full name shows that the save did not stop at the first word.
    EXPECT_NE(sTestSupport::read_File(dir + "/my board.xml").find("<SBPuzzle Width=\"3\""), std::string::npos);
}

TEST_F(TiletorConsoleTranscript, SolveThenApplyReachesTheGoal)
{
    WriteFile("five.txt", "10 12 16 8 19 11 13 1 21 3 18 9 20 5 4 17 7 15 14 2 23 22 6 0 24");
    const std::string goal5 = "\n\nSize: 5x5\nManhattan distance: 0\nSolvable: Yes\n\nTiles: \n"
                              "\n   1   2   3   4   5\n   6   7   8   9  10"
                              "\n  11  12  13  14  15\n  16  17  18  19  20\n  21  22  23  24   0";
    std::string out = WithoutTimes(Run("dl five.txt\nsolve apply solve2 apply exit"));
    std::string afterLoad = HELP + PROMPT + INSERT_FILE + PROMPT;
    ASSERT_EQ(out.compare(0, afterLoad.size(), afterLoad), 0);
    // The solver finds 253 moves and shortening leaves 245. The transcript is checked in pieces,
    // so the long move strings that "apply" prints need not be written out here.
    std::string solve = "<timing>" + Found(253, 245) + PROMPT;
    EXPECT_EQ(out.compare(afterLoad.size(), solve.size(), solve), 0) << out;
    // One search covers the end of the first "apply" and the whole report of "solve2", so the
    // solved board must be followed directly by that report. The second solver again starts from
    // the original board, because "apply" changed only a copy.
    size_t applied = out.find("\nResult: " + goal5 + PROMPT + "\n4 ... 3 ... <timing>" + Found(243, 235) + PROMPT);
    EXPECT_NE(applied, std::string::npos) << out;
    // The marker "\nResult: " is 9 characters long, so the right side is where the board of the
    // last "apply" begins. What remains from there must be exactly as long as goal5 and one
    // prompt.
    EXPECT_EQ(out.size() - goal5.size() - PROMPT.size(), out.rfind("\nResult: ") + 9) << out;
}
