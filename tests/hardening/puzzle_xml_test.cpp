// The XML board loader under inputs that made the parser read beyond its buffer.
#include <tinyxml.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/capture.h"
#include "tests/support/files.h"
#include "tests/support/scratch.h"
#include "tiletor/console/puzzle.h"

namespace
{

// Why the loader parses in the legacy mode: in UTF-8 mode a multi-byte lead byte just before
// the end makes the parser step over the terminating NUL and go on reading what follows it.
// Here what follows is still inside the buffer, the end tag the text lacks: the UTF-8 parse
// finds it there, the legacy parse stops at the NUL and misses it.
TEST(TiletorHardeningXml, Utf8ModeReadsPastTheEndAndLegacyModeDoesNot)
{
    const char buffer[] = "<a>\xf0\0bb</a>";
    TiXmlDocument utf8;
    utf8.Parse(buffer, nullptr, TIXML_ENCODING_UTF8);
    EXPECT_FALSE(utf8.Error());
    ASSERT_NE(utf8.FirstChildElement("a"), nullptr);
    EXPECT_STREQ(utf8.FirstChildElement("a")->GetText(), "\xf0");

    TiXmlDocument legacy;
    legacy.Parse(buffer, nullptr, TIXML_ENCODING_LEGACY);
    EXPECT_TRUE(legacy.Error());
}

class TiletorHardeningXmlFiles : public testing::Test
{
protected:
    TiletorHardeningXmlFiles() : dir("tiletor-hardening"), path(dir.file("board.xml")) {}
    void SetUp() override { ASSERT_TRUE(dir.is_Ready()); }
    void Write(const std::string &content) { ASSERT_TRUE(sTestSupport::write_File(path, content)); }

    sTestSupport::ScratchDirectory dir;
    std::string path;
};

const std::string GOAL_2X2 = "<SBPuzzle Width=\"2\" Height=\"2\">"
                             "<Piece Caption=\"1\"><InitialPos Line=\"0\" Col=\"0\" /></Piece>"
                             "<Piece Caption=\"2\"><InitialPos Line=\"0\" Col=\"1\" /></Piece>"
                             "<Piece Caption=\"3\"><InitialPos Line=\"1\" Col=\"0\" /></Piece>"
                             "</SBPuzzle>\n";

// Files that end in the middle of a multi-byte character, in text, in a name and in an
// attribute value: each is refused or loaded, and the board is left whole or as it was.
TEST_F(TiletorHardeningXmlFiles, TruncatedMultiByteCharacters)
{
    const std::string cases[] = {
        GOAL_2X2 + "\xc5",
        GOAL_2X2 + "<\xf0",
        GOAL_2X2.substr(0, 40) + "\xe2\x82",
        "<?xml version=\"1.0\" ?>\n<SBPuzzle Width=\"2\" Height=\"2\" Ind\xfe\xff\xff\xd3tPush=\"\xf4",
        "<SBPuzzle Width=\"2\"><Piece Caption=\"1\xef\xbb",
    };
    for (const std::string &text : cases)
    {
        SCOPED_TRACE(text);
        Write(text);
        Puzzle puzzle;
        puzzle.SetGoal(3);
        puzzle.MakeMove('U');
        Puzzle before = puzzle;
        sTestSupport::capture_Stdout([&] { puzzle.LoadXml(path); });
        bool unchanged = puzzle.n == before.n && puzzle.tiles == before.tiles && puzzle.zeroPos == before.zeroPos;
        EXPECT_TRUE(unchanged || puzzle.IsValidBoard());
    }
}

// Reading in the legacy mode keeps the files that loaded before: a declared UTF-8 encoding and
// a byte-order mark included.
TEST_F(TiletorHardeningXmlFiles, DeclaredEncodingAndByteOrderMarkStillLoad)
{
    const std::string cases[] = {
        "<?xml version=\"1.0\" ?>\n" + GOAL_2X2,
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n" + GOAL_2X2,
        "\xef\xbb\xbf<?xml version=\"1.0\" ?>\n" + GOAL_2X2,
    };
    for (const std::string &text : cases)
    {
        SCOPED_TRACE(text);
        Write(text);
        Puzzle puzzle;
        bool loaded = false;
        EXPECT_EQ(sTestSupport::capture_Stdout([&] { loaded = puzzle.LoadXml(path); }), "");
        EXPECT_TRUE(loaded);
        Puzzle goal;
        goal.SetGoal(2);
        EXPECT_EQ(puzzle.n, 2u);
        EXPECT_EQ(puzzle.tiles, goal.tiles);
        EXPECT_EQ(puzzle.zeroPos, goal.zeroPos);
    }
}

} // namespace
