/*
 * Checks how a Puzzle is written to and read from XML and plain-text files, and what each failure
 * prints and leaves behind. Tests build boards with SetGoal or a seeded shuffle, put files in a
 * scratch directory owned by the fixture, and compare side, tiles and blank position after the
 * call. Saved XML is parsed again with TinyXML, so its layout is checked apart from Puzzle's own
 * reader. Loaders report problems on stdout, which is why many calls run inside a capture. Later
 * tests turn to special targets: a full file system, device nodes, symbolic links, directories and
 * FIFOs.
 */
#include <tinyxml.h>

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/small_filesystem.h"
#include "tests/support/capture.h"
#include "tests/support/files.h"
#include "tests/support/scratch.h"
#include "tiletor/console/puzzle.h"
#include "tiletor/console/random.h"

namespace
{

// Gives each test its own scratch directory. GoogleTest builds a new fixture object per test, so
// fixed names such as "bad.xml" cannot clash between tests.
class TiletorPuzzleFiles : public testing::Test
{
protected:
    TiletorPuzzleFiles() : scratch("tiletor-files"), dir(scratch.path()) {}
    // A fatal assertion in SetUp keeps the test body from running, so no test works with paths in
    // a directory that was not created.
    void SetUp() override { ASSERT_TRUE(scratch.is_Ready()); }
    // Returns the path even when writing fails. The failure is recorded by EXPECT, and the test
    // then goes on to its own checks.
    std::string Write(const std::string &name, const std::string &content)
    {
        std::string path = Path(name);
        EXPECT_TRUE(sTestSupport::write_File(path, content));
        return path;
    }
    std::string Path(const std::string &name) const { return scratch.file(name); }

    // Must stay declared before dir: members are initialised in declaration order, and dir is
    // filled from scratch.path().
    sTestSupport::ScratchDirectory scratch;
    std::string dir;
};

// A board file with the given width and pieces (caption, line, col), in the layout "save" writes.
std::string XmlBoard(const std::string &rootAttributes, const std::string &pieces)
{
    // The attributes are pasted in as given, so a caller can leave out Width or Height or pass a
    // malformed value. Each piece has to bring its own line end.
    return "<?xml version=\"1.0\" ?>\n<SBPuzzle " + rootAttributes + ">\n" + pieces + "</SBPuzzle>\n";
}

// Both arguments are whole attribute lists, not bare values, so a test can drop Caption, Line or
// Col altogether. GoalPos is fixed at 0,0 even for tiles that belong elsewhere; boards built this
// way are still expected to load, so the reader must not reject a piece for its goal cell.
std::string XmlPiece(const std::string &caption, const std::string &initial)
{
    return "<Piece Width=\"1\" Height=\"1\" Color=\"-16777201\" VSliding=\"True\" HSliding=\"True\" " + caption
        + "><InitialPos " + initial + " /><GoalPos Line=\"0\" Col=\"0\" /></Piece>\n";
}

// Pieces of the 2x2 goal board, tiles 1 .. 3.
std::string GoalPieces2x2()
{
    return XmlPiece("Caption=\"1\"", "Line=\"0\" Col=\"0\"") + XmlPiece("Caption=\"2\"", "Line=\"0\" Col=\"1\"")
        + XmlPiece("Caption=\"3\"", "Line=\"1\" Col=\"0\"");
}

// Reseeds the shared generator first, so the board depends on n and seed alone and not on the
// tests that ran before. The result of Randomize is dropped: the board may be unsolvable, which
// does not matter for storing it.
Puzzle Scrambled(uint32_t n, uint32_t seed)
{
    SeedRandom(seed);
    Puzzle p;
    p.Randomize(n);
    return p;
}

// Compares zeroPos as well as the tiles, because it is stored separately and could go stale while
// the tiles are right.
void ExpectSameBoard(const Puzzle &a, const Puzzle &b)
{
    EXPECT_EQ(a.n, b.n);
    EXPECT_EQ(a.tiles, b.tiles);
    EXPECT_EQ(a.zeroPos, b.zeroPos);
}

} // namespace

TEST_F(TiletorPuzzleFiles, SavedGoalBoardHasEveryField)
{
    Puzzle p;
    p.SetGoal(3);
    std::string path = Path("goal.xml");
    ASSERT_TRUE(p.SaveXml(path));

    TiXmlDocument doc;
    ASSERT_TRUE(doc.LoadFile(path.c_str()));
    const TiXmlDeclaration *decl = doc.FirstChild()->ToDeclaration();
    ASSERT_NE(decl, nullptr);
    EXPECT_STREQ(decl->Version(), "1.0");
    EXPECT_STREQ(decl->Encoding(), "");
    EXPECT_STREQ(decl->Standalone(), "");

    const TiXmlElement *root = doc.FirstChildElement("SBPuzzle");
    ASSERT_NE(root, nullptr);
    std::vector<std::pair<std::string, std::string>> attributes;
    // Collected as an ordered list, so the comparison fixes the order of the root attributes as
    // well as their names and values.
    for (const TiXmlAttribute *a = root->FirstAttribute(); a; a = a->Next())
        attributes.emplace_back(a->Name(), a->Value());
    EXPECT_EQ(attributes,
              (std::vector<std::pair<std::string, std::string>>{{"Width", "3"},
                                                                {"Height", "3"},
                                                                {"IndirectPushAllowed", "False"},
                                                                {"MultiDirectionalMoves", "False"},
                                                                {"CompactLines", "False"}}));

    int count = 0;
    // Walks every child element rather than asking for "Piece", so an unexpected element fails the
    // name check below instead of being skipped.
    for (const TiXmlElement *piece = root->FirstChildElement(); piece; piece = piece->NextSiblingElement())
    {
        ++count;
        EXPECT_STREQ(piece->Value(), "Piece");
        std::string names;
        for (const TiXmlAttribute *a = piece->FirstAttribute(); a; a = a->Next())
            names += std::string(a->Name()) + "=" + a->Value() + " ";
        // count was already raised for this piece, so it equals the expected caption: on the goal
        // board, pieces come out in the order 1 to 8.
        EXPECT_EQ(names,
                  "Width=1 Height=1 Color=-16777201 VSliding=True HSliding=True Caption=" + std::to_string(count)
                      + " ");
        const TiXmlElement *initial = piece->FirstChildElement();
        ASSERT_NE(initial, nullptr);
        EXPECT_STREQ(initial->Value(), "InitialPos");
        const TiXmlElement *goal = initial->NextSiblingElement();
        ASSERT_NE(goal, nullptr);
        EXPECT_STREQ(goal->Value(), "GoalPos");
        EXPECT_EQ(goal->NextSiblingElement(), nullptr);
        EXPECT_EQ(initial->FirstChild(), nullptr);
        std::string expectedLine = std::to_string((count - 1) / 3);
        std::string expectedCol = std::to_string((count - 1) % 3);
        // On a solved board the start cell and the goal cell are the same, so one expected pair
        // serves both elements.
        for (const TiXmlElement *pos : {initial, goal})
        {
            EXPECT_STREQ(pos->Attribute("Line"), expectedLine.c_str());
            EXPECT_STREQ(pos->Attribute("Col"), expectedCol.c_str());
            EXPECT_EQ(pos->FirstAttribute()->Name(), std::string("Line"));
        }
    }
    // Nine cells hold eight tiles; the blank gets no piece and is known only as the cell left
    // over.
    EXPECT_EQ(count, 8);
}

// On a shuffled board the two positions differ, which shows up a writer that mixes up InitialPos
// and GoalPos. The goal board cannot reveal that.
TEST_F(TiletorPuzzleFiles, SavedScrambledBoardNamesStartAndGoalCells)
{
    Puzzle p = Scrambled(4, 8);
    std::string path = Path("s.xml");
    ASSERT_TRUE(p.SaveXml(path));
    TiXmlDocument doc;
    ASSERT_TRUE(doc.LoadFile(path.c_str()));
    int count = 0;
    for (const TiXmlElement *piece = doc.FirstChildElement("SBPuzzle")->FirstChildElement("Piece"); piece;
         piece = piece->NextSiblingElement("Piece"), ++count)
    {
        int caption = atoi(piece->Attribute("Caption"));
        const TiXmlElement *initial = piece->FirstChildElement("InitialPos");
        const TiXmlElement *goal = piece->FirstChildElement("GoalPos");
        int cell = atoi(initial->Attribute("Line")) * 4 + atoi(initial->Attribute("Col"));
        EXPECT_EQ(p.tiles[cell], uint32_t(caption));
        EXPECT_EQ(atoi(goal->Attribute("Line")) * 4 + atoi(goal->Attribute("Col")), caption - 1);
    }
    EXPECT_EQ(count, 15);
}

TEST_F(TiletorPuzzleFiles, SaveThenLoadRestoresTheBoard)
{
    // Runs from the single cell, which has no pieces at all, to 100, the largest side the reader
    // takes; a width of 101 is refused in BadXmlContentLeavesTheBoard.
    for (uint32_t n : {1u, 2u, 3u, 4u, 5u, 8u, 13u, 100u})
    {
        for (uint32_t seed = 1; seed <= 3; ++seed)
        {
            Puzzle original = Scrambled(n, seed * 17 + n);
            std::string path = Path("round" + std::to_string(n) + "_" + std::to_string(seed) + ".xml");
            ASSERT_TRUE(original.SaveXml(path));
            Puzzle loaded;
            // Starts from a board of another size for most rounds, so loading has to replace side,
            // tiles and blank position and not merely fill an empty object.
            loaded.SetGoal(3);
            // A successful load must be silent; any stray output fails the comparison.
            EXPECT_EQ(sTestSupport::capture_Stdout([&] { EXPECT_TRUE(loaded.LoadXml(path)); }), "");
            ExpectSameBoard(loaded, original);
        }
    }
}

TEST_F(TiletorPuzzleFiles, HeightIsNotRead)
{
    Puzzle p;
    p.SetGoal(4);
    std::string path = Path("h.xml");
    ASSERT_TRUE(p.SaveXml(path));
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = text.find("Height=\"4\"");
    // Has to be fatal, because replace throws when it is given npos as the position.
    ASSERT_NE(at, std::string::npos);
    // The 10 is the length of Height="4", quotes included. The file then claims 4 x 5 cells, yet
    // the board loads with side 4 from Width alone.
    text.replace(at, 10, "Height=\"5\"");
    Write("h.xml", text);
    Puzzle loaded;
    EXPECT_TRUE(loaded.LoadXml(path));
    ExpectSameBoard(loaded, p);
}

// A board of side 1 needs 1 * 1 - 1 = 0 tiles, so an empty piece list is complete here, while the
// same list with Width 2 is refused because tile 1 is missing.
TEST_F(TiletorPuzzleFiles, WidthOneWithoutPiecesIsTheSingleCellBoard)
{
    std::string path = Write("one.xml", XmlBoard("Width=\"1\"", ""));
    Puzzle p;
    p.SetGoal(3);
    EXPECT_TRUE(p.LoadXml(path));
    EXPECT_EQ(p.n, 1u);
    EXPECT_EQ(p.tiles, std::vector<uint32_t>{0});
}

// Separates two kinds of failure. LoadXml returns true once the file parses as XML, even if its
// content is no valid board; only the message and the unchanged board tell a caller so.
// ReadPuzzleXml returns false for the same content.
TEST_F(TiletorPuzzleFiles, BadXmlContentLeavesTheBoard)
{
    struct Case
    {
        const char *name;
        std::string xml;
        // Exact stdout text, without a line end. It is empty for the first two cases: a document
        // without the root element or without Width is rejected silently.
        const char *message;
    };
    // Together p1, p2 and p3 form a valid 2x2 board. The cases with Width 2 drop or alter pieces
    // of this set, so the message can be traced to that one change.
    const std::string p1 = XmlPiece("Caption=\"1\"", "Line=\"0\" Col=\"0\"");
    const std::string p2 = XmlPiece("Caption=\"2\"", "Line=\"0\" Col=\"1\"");
    const std::string p3 = XmlPiece("Caption=\"3\"", "Line=\"1\" Col=\"0\"");
    const std::string w2 = "Width=\"2\" Height=\"2\"";
    // On a 2x2 board captions run from 1 to 3 and lines and columns from 0 to 1, hence 4 and
    // column 2 are the first values outside. With several tiles missing, the lowest is named: "no
    // pieces" reports tile 1.
    const Case cases[] = {
        {"no root", "<?xml version=\"1.0\" ?>\n<Other Width=\"2\" />\n", ""},
        {"no width", XmlBoard("Height=\"2\"", GoalPieces2x2()), ""},
        {"width zero", XmlBoard("Width=\"0\"", ""),
         "Failed to load from xml: Element 'SBPuzzle' has wrong attribute 'Width'"},
        {"width not a number", XmlBoard("Width=\"four\"", ""),
         "Failed to load from xml: Element 'SBPuzzle' has wrong attribute 'Width'"},
        {"width negative", XmlBoard("Width=\"-3\"", ""),
         "Failed to load from xml: Element 'SBPuzzle' has wrong attribute 'Width'"},
        {"width 101", XmlBoard("Width=\"101\"", ""),
         "Failed to load from xml: Element 'SBPuzzle' has wrong attribute 'Width'"},
        {"width too large for int", XmlBoard("Width=\"99999999999999\"", ""),
         "Failed to load from xml: Element 'SBPuzzle' has wrong attribute 'Width'"},
        {"no caption", XmlBoard(w2, p1 + XmlPiece("", "Line=\"0\" Col=\"1\"") + p3),
         "Failed to load from xml: Element 'Piece' has no attribute 'Caption'"},
        {"caption zero", XmlBoard(w2, p1 + p2 + XmlPiece("Caption=\"0\"", "Line=\"1\" Col=\"0\"")),
         "Failed to load from xml: Element 'Piece' has wrong attribute 'Caption'"},
        {"caption beyond board", XmlBoard(w2, p1 + p2 + XmlPiece("Caption=\"4\"", "Line=\"1\" Col=\"0\"")),
         "Failed to load from xml: Element 'Piece' has wrong attribute 'Caption'"},
        {"caption not a number", XmlBoard(w2, p1 + XmlPiece("Caption=\"x\"", "Line=\"0\" Col=\"1\"") + p3),
         "Failed to load from xml: Element 'Piece' has wrong attribute 'Caption'"},
        {"caption twice", XmlBoard(w2, p1 + p2 + XmlPiece("Caption=\"2\"", "Line=\"1\" Col=\"0\"")),
         "Failed to load from xml: tile 2 appears twice"},
        {"no initial position",
         XmlBoard(w2, p1 + "<Piece Caption=\"2\"><GoalPos Line=\"0\" Col=\"1\" /></Piece>\n" + p3),
         "Failed to load from xml: Element 'Piece' 2 has no element 'InitialPos'"},
        {"no line", XmlBoard(w2, p1 + p2 + XmlPiece("Caption=\"3\"", "Col=\"0\"")),
         "Failed to load from xml: Element 'InitialPos' of tile 3 has no attribute 'Line'"},
        {"no col", XmlBoard(w2, p1 + p2 + XmlPiece("Caption=\"3\"", "Line=\"1\"")),
         "Failed to load from xml: Element 'InitialPos' of tile 3 has no attribute 'Col'"},
        {"line outside", XmlBoard(w2, p1 + p2 + XmlPiece("Caption=\"3\"", "Line=\"9\" Col=\"0\"")),
         "Failed to load from xml: tile 3 has wrong initial position"},
        {"col outside", XmlBoard(w2, p1 + p2 + XmlPiece("Caption=\"3\"", "Line=\"0\" Col=\"2\"")),
         "Failed to load from xml: tile 3 has wrong initial position"},
        {"negative col", XmlBoard(w2, p1 + p2 + XmlPiece("Caption=\"3\"", "Line=\"1\" Col=\"-1\"")),
         "Failed to load from xml: tile 3 has wrong initial position"},
        {"line not a number", XmlBoard(w2, p1 + p2 + XmlPiece("Caption=\"3\"", "Line=\"a\" Col=\"0\"")),
         "Failed to load from xml: tile 3 has wrong initial position"},
        {"one cell twice", XmlBoard(w2, p1 + p2 + XmlPiece("Caption=\"3\"", "Line=\"0\" Col=\"1\"")),
         "Failed to load from xml: tiles 2 and 3 stand on one cell"},
        {"missing tile", XmlBoard(w2, p1 + p3), "Failed to load from xml: tile 2 is missing"},
        {"no pieces", XmlBoard(w2, ""), "Failed to load from xml: tile 1 is missing"},
    };
    for (const Case &c : cases)
    {
        std::string path = Write("bad.xml", c.xml);
        Puzzle p = Scrambled(3, 4);
        // Makes exactly one step on a 3x3 board: if the blank is in the top row 'U' fails and 'D'
        // is tried, otherwise the short circuit stops after 'U'.
        p.MakeMove('U') || p.MakeMove('D');
        Puzzle before = p;
        // Starts as the opposite of the expected result, so the check can pass only if LoadXml
        // assigned it.
        bool parsed = false;
        EXPECT_EQ(sTestSupport::capture_Stdout([&] { parsed = p.LoadXml(path); }), c.message) << c.name;
        EXPECT_TRUE(parsed) << c.name;
        ExpectSameBoard(p, before);

        // Feeds the same content to ReadPuzzleXml through a document parsed here. This also proves
        // that the file is well-formed, so the refusal comes from the content.
        TiXmlDocument doc;
        ASSERT_TRUE(doc.LoadFile(path.c_str())) << c.name;
        bool read = true;
        sTestSupport::capture_Stdout([&] { read = p.ReadPuzzleXml(doc); });
        EXPECT_FALSE(read) << c.name;
        ExpectSameBoard(p, before);
    }
}

TEST_F(TiletorPuzzleFiles, LenientNumbersAndOtherElementsStillLoad)
{
    // Numbers are read like "%d": leading spaces and trailing text are fine; other elements
    // between the pieces are skipped.
    std::string xml = XmlBoard("Width=\" 2px\"",
                               XmlPiece("Caption=\"1\"", "Line=\"0\" Col=\"0\"") + "<Note />\n"
                                   + XmlPiece("Caption=\"3 \"", "Line=\"0\" Col=\"1\"")
                                   + XmlPiece("Caption=\"2\"", "Line=\"1\" Col=\"1x\""));
    std::string path = Write("lenient.xml", xml);
    Puzzle p;
    EXPECT_EQ(sTestSupport::capture_Stdout([&] { EXPECT_TRUE(p.LoadXml(path)); }), "");
    EXPECT_EQ(p.n, 2u);
    // Tile 1 goes to cell 0, tile 3 to 0 * 2 + 1 = 1 and tile 2 to 1 * 2 + 1 = 3. Cell 2 is named
    // by no piece and becomes the blank.
    EXPECT_EQ(p.tiles, (std::vector<uint32_t>{1, 3, 0, 2}));
    EXPECT_EQ(p.zeroPos, 2u);
}

TEST_F(TiletorPuzzleFiles, UnreadableXmlFiles)
{
    Puzzle p;
    p.SetGoal(3);
    Puzzle before = p;
    // Four ways to fail before any board content is looked at: mismatched tags, an empty file, a
    // path that does not exist, and a directory.
    const std::string paths[] = {Write("broken.xml", "<SBPuzzle Width=\"3\"><Piece></SBPuzzle>"),
                                 Write("empty.xml", ""), dir + "/missing.xml", dir};
    for (const std::string &path : paths)
    {
        bool parsed = true;
        // Here LoadXml returns false, and its message names the path and ends with a newline,
        // unlike the messages about content.
        EXPECT_EQ(sTestSupport::capture_Stdout([&] { parsed = p.LoadXml(path); }),
                  "Failed to load file: " + path + "\n");
        EXPECT_FALSE(parsed);
        ExpectSameBoard(p, before);
    }
}

TEST_F(TiletorPuzzleFiles, DeeplyNestedFilesAreRefusedNotCrashed)
{
    // Wraps inner in depth levels of <x>. The root element adds one level more, so nested(998,
    // ...) is 999 levels deep.
    auto nested = [](int depth, const std::string &inner) {
        std::string open, close;
        for (int d = 0; d < depth; ++d)
        {
            open += "<x>";
            close += "</x>";
        }
        return "<?xml version=\"1.0\" ?>\n<SBPuzzle Width=\"1\">" + open + inner + close + "</SBPuzzle>\n";
    };
    // comments, CDATA, quoted '>' and empty elements do not count as levels
    const std::string noise = "<!-- <x><x><x> --><![CDATA[<x><x>]]><y a=\"/>\" b='>'/><z/>";
    Puzzle p;
    p.SetGoal(3);
    EXPECT_EQ(sTestSupport::capture_Stdout([&] { EXPECT_TRUE(p.LoadXml(Write("deep_ok.xml", nested(998, noise)))); }),
              "");
    // The width of 1 in the file replaced the side of 3 set before, so the deep file was really
    // loaded and not just tolerated.
    EXPECT_EQ(p.n, 1u);

    p.SetGoal(3);
    Puzzle before = p;
    // With the root these are 1001 and 300001 levels. TinyXML handles nested elements recursively,
    // so its stack use grows with depth; the larger file has to be turned away before the parser
    // descends that far. A total of exactly 1000 levels is not covered here.
    for (int depth : {1000, 300000})
    {
        std::string path = Write("deep.xml", nested(depth, ""));
        EXPECT_EQ(sTestSupport::capture_Stdout([&] { EXPECT_FALSE(p.LoadXml(path)); }),
                  "Failed to load file: " + path + "\n");
        ExpectSameBoard(p, before);
    }
}

// Saving does not create missing parent directories; it reports the failure through its return
// value.
TEST_F(TiletorPuzzleFiles, SaveToAnUnwritablePathFails)
{
    Puzzle p;
    p.SetGoal(3);
    EXPECT_FALSE(p.SaveXml(dir + "/no/such/dir/x.xml"));
}

// A failed save must leave the previous file byte for byte as it was. Writing straight over it
// would fail this, since the old content would be cut off before the lack of space shows.
TEST_F(TiletorPuzzleFiles, SaveOnAFullDiskKeepsTheOldFile)
{
    SmallFileSystem disk;
    // Without the mount there is no disk that can be filled safely, so the test is skipped rather
    // than failed.
    if (!disk.is_Mounted())
        GTEST_SKIP() << "mounting a small file system needs root";
    const std::string board = disk.path() + "/board.xml";
    Puzzle small;
    small.SetGoal(3);
    ASSERT_TRUE(small.SaveXml(board));
    std::string before = sTestSupport::read_File(board);
    // Fill what is left, then ask for a board far larger than the space.
    {
        // Writes at most 64 * 65536 bytes, 4 MiB, and stops early once the stream fails. The
        // enclosing block matters: it closes the stream, and so flushes it, before the save is
        // tried.
        std::ofstream filler(disk.path() + "/filler", std::ios::binary);
        std::string block(65536, 'x');
        for (int k = 0; k < 64 && filler; ++k)
            filler << block;
    }
    Puzzle large;
    // A side of 60 means 3599 pieces against 8 in the stored board, so it cannot fit in space the
    // small one took.
    large.SetGoal(60);
    EXPECT_FALSE(large.SaveXml(board));
    EXPECT_EQ(sTestSupport::read_File(board), before);
    // Only the board and the filler: no temporary file is left behind.
    int entries = 0;
    if (DIR *directory = opendir(disk.path().c_str()))
    {
        // Names beginning with a dot, "." and ".." among them, add 0 to the count.
        while (struct dirent *entry = readdir(directory))
            entries += entry->d_name[0] != '.';
        closedir(directory);
    }
    EXPECT_EQ(entries, 2);
    unlink((disk.path() + "/filler").c_str());
    unlink(board.c_str());
}

// Covers targets that must be kept as they are and written into. A save that always put a new file
// in place by renaming would replace the device node or the link itself.
TEST_F(TiletorPuzzleFiles, SaveWritesThroughDevicesAndFollowsLinks)
{
    Puzzle puzzle;
    puzzle.SetGoal(3);
    EXPECT_TRUE(puzzle.SaveXml("/dev/null"));
    struct stat status;
    ASSERT_EQ(stat("/dev/null", &status), 0);
    // Still a character device, so the save did not swap the node for a regular file. The same
    // check follows the failed save to /dev/full.
    EXPECT_TRUE(S_ISCHR(status.st_mode));
    // ENOSPC on every write, as a full disk gives.
    EXPECT_FALSE(puzzle.SaveXml("/dev/full"));
    ASSERT_EQ(stat("/dev/full", &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));

    std::string target = Write("target.xml", "old");
    std::string link = Path("link.xml");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    EXPECT_TRUE(puzzle.SaveXml(link));
    struct stat link_status;
    // lstat describes the link itself; stat would follow it and could not tell whether the link
    // had been replaced by a file.
    ASSERT_EQ(lstat(link.c_str(), &link_status), 0);
    EXPECT_TRUE(S_ISLNK(link_status.st_mode));
    EXPECT_NE(sTestSupport::read_File(target).find("<SBPuzzle Width=\"3\""), std::string::npos);

    // A link to a file without a path of its own (/proc/self/fd/N of an unlinked file) is
    // written through: nothing can be put beside its target.
    FILE *unlinked = tmpfile();
    ASSERT_NE(unlinked, nullptr);
    // Opening this path gives a fresh file position, so LoadXml below reads from the start. The
    // path is valid only while the descriptor is open, so fclose has to come last.
    std::string fd_link = "/proc/self/fd/" + std::to_string(fileno(unlinked));
    EXPECT_TRUE(puzzle.SaveXml(fd_link));
    Puzzle reloaded;
    EXPECT_TRUE(reloaded.LoadXml(fd_link));
    EXPECT_EQ(reloaded.tiles, puzzle.tiles);
    fclose(unlinked);
}

// One Puzzle is loaded several times with different sizes, so each load also has to replace the
// board left by the one before.
TEST_F(TiletorPuzzleFiles, TextBoards)
{
    Puzzle p;
    std::string path = Write("goal.txt", "1 2 3\n4 5 6\n7 8 0\n");
    EXPECT_EQ(sTestSupport::capture_Stdout([&] { EXPECT_TRUE(p.LoadText(path)); }), "");
    EXPECT_EQ(p.n, 3u);
    EXPECT_EQ(p.tiles, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 0}));
    EXPECT_EQ(p.zeroPos, 8u);

    // reading stops at the first thing that is not a number
    path = Write("tail.txt", "  3 1\t\t0\n\n 2 end 7 7 7");
    // Four numbers come before "end", giving side 2. Were the three sevens read as well, seven
    // values would not form a square and the load would fail.
    EXPECT_TRUE(p.LoadText(path));
    EXPECT_EQ(p.n, 2u);
    EXPECT_EQ(p.tiles, (std::vector<uint32_t>{3, 1, 0, 2}));
    EXPECT_EQ(p.zeroPos, 2u);

    path = Write("one.txt", "0");
    EXPECT_TRUE(p.LoadText(path));
    EXPECT_EQ(p.n, 1u);

    Puzzle big;
    // 100 * 100 = 10000 values is the largest board accepted. They are written on one line: the
    // side comes from the number of values, not from line breaks.
    big.SetGoal(100);
    std::ostringstream text;
    for (uint32_t v : big.tiles)
        text << v << ' ';
    path = Write("big.txt", text.str());
    Puzzle loaded;
    EXPECT_TRUE(loaded.LoadText(path));
    ExpectSameBoard(loaded, big);
}

// Unlike LoadXml, LoadText returns false for bad content too. Its checks fall into three groups:
// the size limit, a square number of values, and each value from 0 to n*n-1 present once.
TEST_F(TiletorPuzzleFiles, BadTextBoardsLeaveTheBoard)
{
    // One value more than 100 * 100, and not a square number. The expected message is still the
    // size limit, so that check has to come before the square test.
    std::ostringstream tooMany;
    for (uint32_t v = 0; v < 10001; ++v)
        tooMany << v << '\n';
    std::ostringstream sideAbove100; // 101 * 101 values: a square, but too big
    for (uint32_t v = 0; v < 101 * 101; ++v)
        sideAbove100 << v << ' ';
    struct Case
    {
        const char *name;
        std::string text;
        const char *message;
    };
    // The side follows from the count: "1 2 4 0" has four values, so n is 2 and 4 lies outside 0
    // to 3. "1" gives n = 1, where only 0 is allowed. Empty text and text without numbers both
    // count as zero values, which is not accepted as a square.
    const Case cases[] = {
        {"ten values", "1 2 3 4 5 6 7 8 0 9", "Error - board isn't n x n!"},
        {"empty", "", "Error - board isn't n x n!"},
        {"no numbers", "<SBPuzzle Width=\"3\" />", "Error - board isn't n x n!"},
        {"duplicate", "1 1 3 0", "Error - board must hold each of 0 ... n*n-1 once!"},
        {"value too large", "1 2 4 0", "Error - board must hold each of 0 ... n*n-1 once!"},
        {"no blank", "1 2 3 4", "Error - board must hold each of 0 ... n*n-1 once!"},
        {"negative", "1 2 -1 0", "Error - board must hold each of 0 ... n*n-1 once!"},
        {"single tile", "1", "Error - board must hold each of 0 ... n*n-1 once!"},
        {"10001 values", tooMany.str(), "Error - n must be <= 100"},
        {"side 101", sideAbove100.str(), "Error - n must be <= 100"},
    };
    for (const Case &c : cases)
    {
        std::string path = Write("bad.txt", c.text);
        Puzzle p = Scrambled(4, 2);
        Puzzle before = p;
        bool ok = true;
        EXPECT_EQ(sTestSupport::capture_Stdout([&] { ok = p.LoadText(path); }), c.message) << c.name;
        EXPECT_FALSE(ok) << c.name;
        ExpectSameBoard(p, before);
    }
    // What is not a regular file is not read: a directory reads as no numbers, and opening a
    // FIFO without a writer would wait for good.
    std::string fifo = Path("board.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Both loaders must reject these paths with the same message. For the FIFO the file type has
    // to be found out without a blocking open, or the test would hang here.
    for (const std::string &path : {dir + "/missing.txt", dir, fifo})
    {
        Puzzle p = Scrambled(4, 2);
        Puzzle before = p;
        EXPECT_EQ(sTestSupport::capture_Stdout([&] { EXPECT_FALSE(p.LoadText(path)); }),
                  "Failed to load file: " + path + "\n");
        EXPECT_EQ(sTestSupport::capture_Stdout([&] { EXPECT_FALSE(p.LoadXml(path)); }),
                  "Failed to load file: " + path + "\n");
        ExpectSameBoard(p, before);
    }
}

// A blocking open of a FIFO for writing waits until a reader appears, so a plain open would hang
// this test instead of returning false.
TEST_F(TiletorPuzzleFiles, SaveOntoAFifoWithoutAReaderFailsAtOnce)
{
    Puzzle puzzle;
    puzzle.SetGoal(3);
    std::string fifo = Path("save.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(puzzle.SaveXml(fifo));
    struct stat status;
    ASSERT_EQ(stat(fifo.c_str(), &status), 0);
    // The refused save must also leave the FIFO in place rather than put a regular file under its
    // name.
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}
