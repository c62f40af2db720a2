// The encoding table: the names varno-tool spells, lookups both ways, the file prefixes made of
// the tags, and the decoder family of each row.
#include "varno/compressor/encoding_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace sVarno;

namespace
{

// Checks the rows one by one against a list written out by hand, then gives both lookups keys that
// must miss, pins the joined name lists, and last tests the keys for repeats. Rows with a
// compressor encoding and rows without one take different paths: the first kind can be found by
// value and has file prefixes, the second has neither. The tests share no state and can run in any
// order.
typedef sMultirobotSolutionCompressor Compressor;

TEST(EncodingTable, RowsAsTheToolSpellsThem)
{
    const struct
    {
        const char *name;
        int encoding;
        const char *tag;
        sDecoderFamily decoder;
    } expected[] = {
        {"inverse", Compressor::ENCODING_INVERSE, "inv", sDECODER_TRANSITION_ACTION},
        {"advanced", Compressor::ENCODING_ADVANCED, "adv", sDECODER_TRANSITION_ACTION},
        {"differential", Compressor::ENCODING_DIFFERENTIAL, "dif", sDECODER_ROBOT_LOCATION},
        {"bijection", Compressor::ENCODING_BIJECTION, "bij", sDECODER_ROBOT_LOCATION},
        {"heuristic-differential", Compressor::ENCODING_HEURISTIC_DIFFERENTIAL, "hdif", sDECODER_ROBOT_LOCATION},
        {"heuristic-bijection", Compressor::ENCODING_HEURISTIC_BIJECTION, "hbij", sDECODER_ROBOT_LOCATION},
        {"puzzle", sEncodingEntry::NO_COMPRESSOR_ENCODING, "puz", sDECODER_NONE},
        {"compact", sEncodingEntry::NO_COMPRESSOR_ENCODING, "cmp", sDECODER_NONE},
    };
    // The loop looks up only the names listed here, so without the count a ninth row in the table
    // would go unnoticed.
    ASSERT_EQ(sEncoding_Table().m_count, sizeof expected / sizeof expected[0]);
    for (const auto &row : expected)
    {
        SCOPED_TRACE(row.name);
        const sEncodingEntry *entry = sFind_Encoding(row.name);
        // ASSERT rather than EXPECT, because the lines below dereference the entry.
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->m_encoding, row.encoding);
        EXPECT_STREQ(entry->m_tag, row.tag);
        EXPECT_EQ(entry->m_decoder, row.decoder);
        EXPECT_NE(entry->m_file_Writer, nullptr);
        EXPECT_NE(entry->m_stream_Writer, nullptr);
        if (entry->is_Compressible())
        {
            // Pointers are compared, so the lookup by value must give this very row and not an
            // equal copy.
            EXPECT_EQ(sFind_Encoding(entry->get_Encoding()), entry);
            EXPECT_EQ(*entry->m_cnf_Prefix, std::string("compress/makespan_compression_input.") + row.tag);
            EXPECT_EQ(*entry->m_output_Prefix, std::string("compress/makespan_compression_output.") + row.tag);
            // Comparing addresses shows that the compressor hands out the table's own string,
            // which leaves no second copy to keep in step.
            EXPECT_EQ(&Compressor::get_CNF_Prefix(entry->get_Encoding()), entry->m_cnf_Prefix);
        }
        else
        {
            EXPECT_EQ(entry->m_cnf_Prefix, nullptr);
            EXPECT_EQ(entry->m_output_Prefix, nullptr);
        }
    }
}

TEST(EncodingTable, UnknownNamesAndValuesFindNothing)
{
    // Near misses: wrong case, underscore for hyphen, trailing space, one letter too many. The
    // lookup must match the whole name exactly.
    for (const char *name : {"", "Inverse", "heuristic_differential", "inverse ", "puzzles"})
    {
        EXPECT_EQ(sFind_Encoding(std::string(name)), nullptr) << name;
    }
    // 6 and 7 are also the positions of puzzle and compact in the list above; a lookup that used
    // the value as a row index would wrongly find them.
    for (int value : {-1, 6, 7, 1000})
    {
        EXPECT_EQ(sFind_Encoding(Compressor::Encoding(value)), nullptr) << value;
    }
}

TEST(EncodingTable, NamesListedForMessages)
{
    EXPECT_EQ(sEncoding_Names(true),
              "inverse, advanced, differential, bijection, heuristic-differential, heuristic-bijection");
    EXPECT_EQ(sEncoding_Names(false),
              "inverse, advanced, differential, bijection, heuristic-differential, heuristic-bijection, puzzle, compact");
}

// No two rows share a name, a value or a tag: a lookup is never ambiguous.
TEST(EncodingTable, KeysAreUnique)
{
    std::set<std::string> names, tags;
    std::set<int> values;
    for (const sEncodingEntry &entry : sEncoding_Table())
    {
        EXPECT_TRUE(names.insert(entry.m_name).second) << entry.m_name;
        EXPECT_TRUE(tags.insert(entry.m_tag).second) << entry.m_tag;
        // Puzzle and compact share NO_COMPRESSOR_ENCODING, so putting their values in the set
        // would report a false duplicate.
        if (entry.is_Compressible())
        {
            EXPECT_TRUE(values.insert(entry.m_encoding).second) << entry.m_name;
        }
    }
}

} // namespace
