/*
 * tiletor's command loop fed arbitrary words.
 *
 * Promises checked: the loop ends (at "exit" or at the end of the input, never repeating a
 * command without end), answers 0, and leaves the current board either empty (n = 0) or whole
 * (n*n cells, each of 0 … n*n-1 once, the blank where zeroPos says).
 *
 * The words are the fuzzer's, with two changes that keep the run inside its sandbox and its
 * time: a "/" becomes "_", so that "save" and "load" only reach files in the scratch directory
 * the target works in (whatever is written there is removed after every input), and numbers
 * are scaled down so that no command is asked for a long run the user wanted (a hang would be
 * something else): a number from 101 to 2^31-1 becomes 1000, still refused as a board size, and
 * one from 17 to 100 becomes 16, still accepted, so that "solve" and "solve2" on a 100x100
 * board (seconds under the sanitizers) and "rmove" with billions of moves stay out. Larger
 * numbers are kept: they overflow the readers.
 */
#include "fuzz/fuzz_support.h"
#include "tiletor/console/console.h"
#include "tiletor/console/random.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace
{

// Files the commands can load; rewritten before every input, since "save" may overwrite them.
const char *const SEED_NAMES[] = {"board.xml", "board.txt", "bad.xml"};
const char *const SEED_TEXTS[] = {
    "<?xml version=\"1.0\" ?>\n<SBPuzzle Width=\"2\" Height=\"2\">\n"
    "<Piece Caption=\"1\"><InitialPos Line=\"0\" Col=\"1\" /></Piece>\n"
    "<Piece Caption=\"2\"><InitialPos Line=\"1\" Col=\"1\" /></Piece>\n"
    "<Piece Caption=\"3\"><InitialPos Line=\"1\" Col=\"0\" /></Piece>\n"
    "</SBPuzzle>\n",
    "1 2 3\n4 5 6\n7 0 8\n",
    "<SBPuzzle Width=\"3\"><Piece Caption=\"9\"><InitialPos Line=\"0\" Col=\"0\"/></Piece></SBPuzzle>",
};

std::string g_Scratch;
int g_Home = -1; // the directory the fuzzer was started in, where it keeps its corpus

void write_Seeds()
{
    for (size_t i = 0; i < sizeof SEED_NAMES / sizeof SEED_NAMES[0]; ++i)
        std::ofstream(SEED_NAMES[i]) << SEED_TEXTS[i];
}

// Everything the commands wrote that is not a seed.
void remove_Written()
{
    std::set<std::string> seeds(std::begin(SEED_NAMES), std::end(SEED_NAMES));
    DIR *dir = opendir(".");
    if (dir == nullptr)
        abort();
    while (struct dirent *entry = readdir(dir))
    {
        std::string name = entry->d_name;
        if (name != "." && name != ".." && seeds.count(name) == 0)
            unlink(name.c_str());
    }
    closedir(dir);
}

std::string sandboxed(const uint8_t *data, size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size);
    std::string result;
    for (size_t i = 0; i < text.size();)
    {
        if (isdigit((unsigned char)text[i]))
        {
            size_t end = i;
            while (end < text.size() && isdigit((unsigned char)text[end]))
                ++end;
            std::string digits = text.substr(i, end - i);
            size_t first = digits.find_first_not_of('0');
            std::string significant = first == std::string::npos ? "0" : digits.substr(first);
            bool overflows = significant.size() > 10 || (significant.size() == 10 && significant > "2147483647");
            bool refused = significant.size() > 3 || (significant.size() == 3 && significant > "100");
            bool slow = significant.size() > 2 || (significant.size() == 2 && significant > "16");
            if (overflows)
                result += digits;
            else if (refused)
                result += "1000";
            else if (slow)
                result += "16";
            else
                result += digits;
            i = end;
            continue;
        }
        result.push_back(text[i] == '/' ? '_' : text[i]);
        ++i;
    }
    return result;
}

void remove_Scratch()
{
    if (chdir(g_Scratch.c_str()) != 0)
        return;
    for (const char *name : SEED_NAMES)
        unlink(name);
    remove_Written();
    if (fchdir(g_Home) == 0)
        rmdir(g_Scratch.c_str());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The console talks on standard output; the fuzzer's own reports go to standard error.
    fuzz::silence_Stdout();
    // Every input rewrites the seed files: in memory that costs next to nothing.
    std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/tiletor-console-fuzz-XXXXXX";
    g_Home = open(".", O_RDONLY | O_DIRECTORY);
    if (g_Home < 0 || mkdtemp(&pattern[0]) == nullptr)
        abort();
    g_Scratch = pattern;
    atexit(remove_Scratch);
    return 0;
}

// The commands run in the scratch directory; the fuzzer gets its own directory back before it
// writes anything (a crash inside a command leaves its artefact in the scratch directory unless
// -artifact_prefix names an absolute path, as scripts/ci-fuzz.sh does).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (chdir(g_Scratch.c_str()) != 0)
        abort();
    write_Seeds();
    SeedRandom(uint32_t(size));
    std::istringstream input(sandboxed(data, size));
    Console console(input);
    FUZZ_CHECK(console.Run() == 0);
    const Puzzle &puzzle = console.puzzle;
    FUZZ_CHECK(puzzle.n == 0 || puzzle.IsValidBoard());
    FUZZ_CHECK(puzzle.n <= MAX_PUZZLE_SIZE);
    remove_Written();
    if (fchdir(g_Home) != 0)
        abort();
    return 0;
}
