/*
 * Checks how a robot arrangement keeps two vectors in step: one gives the vertex of each robot,
 * with -1 for unplaced, and the other gives the robot on each vertex, with 0 for empty. Robots are
 * numbered from 1, so entry 0 of the location vector is a filler that stays -1. The tests start
 * with edits in memory and move checks, go on to the text writers, and then feed text through the
 * reader, often text the writers have just produced. The executed-move counter is global state
 * shared by the whole process, so it is compared only with a value read earlier in the same test.
 */
#include "varno/core/arrangement.h"
#include "varno/core/graph.h"
#include "varno/core/statistics.h"
#include "varno/core/types.h"

#include "tests/varno/core/stream_capture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

using namespace sVarno;
using varno_test::capture_Stream;
using varno_test::read_from;

namespace
{

// Robots given as (robot, vertex) pairs.
sRobotArrangement make_Arrangement(int vertices, int robots, const std::vector<std::pair<int, int>> &placed)
{
    // Robots left out of the list stay unplaced at -1, and a pair outside the sizes is dropped
    // silently by place_Robot, so a typing slip in a test shows up only in its later expectations.
    sRobotArrangement arrangement(vertices, robots);
    for (const auto &p : placed)
    {
        arrangement.place_Robot(p.first, p.second);
    }
    return arrangement;
}

// The value keeps growing as other tests move robots, so callers take a reading first and expect
// differences such as before + 1, not absolute numbers.
int64_t move_Executions(void) { return s_GlobalPhaseStatistics.get_CurrentPhase()->m_move_Executions; }

} // namespace

TEST(ArrangementBasics, SizedConstruction)
{
    // The location vector has one entry more than there are robots: 2 robots give 3 entries, all
    // -1.
    sRobotArrangement arrangement(4, 2);
    EXPECT_EQ(arrangement.get_RobotCount(), 2);
    EXPECT_EQ(arrangement.get_VertexCount(), 4);
    EXPECT_EQ(arrangement.m_robot_Locs, (std::vector<int>{-1, -1, -1}));
    EXPECT_EQ(arrangement.m_vertex_Occups, (std::vector<int>{0, 0, 0, 0}));

    // A robot count of -1 is the size with no location vector at all, not even entry 0, which
    // differs from 0 robots, where entry 0 exists.
    sRobotArrangement no_locations(3, -1);
    EXPECT_TRUE(no_locations.m_robot_Locs.empty());
    EXPECT_EQ(no_locations.get_RobotCount(), -1);
    EXPECT_EQ(sRobotArrangement().get_VertexCount(), 0);
}

TEST(ArrangementBasics, ChangeOperations)
{
    sRobotArrangement arrangement(4, 2);
    arrangement.place_Robot(1, 2);
    arrangement.place_Robot(2, 0);
    EXPECT_EQ(arrangement.get_RobotLocation(1), 2);
    EXPECT_EQ(arrangement.get_VertexOccupancy(0), 2);

    // Removing a robot has to clear both sides, its location and the vertex it stood on; otherwise
    // the vectors would disagree and verify_Move would refuse later moves.
    arrangement.remove_Robot(2);
    EXPECT_EQ(arrangement.get_RobotLocation(2), -1);
    EXPECT_EQ(arrangement.get_VertexOccupancy(0), 0);

    // This is the same removal started from the vertex: the occupant, robot 1, is looked up
    // through the occupancy vector and loses its location too.
    arrangement.clean_Vertex(2);
    EXPECT_EQ(arrangement.get_RobotLocation(1), -1);
    EXPECT_EQ(arrangement.get_VertexOccupancy(2), 0);
    arrangement.clean_Vertex(3); // empty vertex: only entry 0 is touched, and it stays -1
    EXPECT_EQ(arrangement.m_robot_Locs, (std::vector<int>{-1, -1, -1}));

    // Numbers outside the vectors change nothing and read as unplaced / empty.
    sRobotArrangement before = arrangement;
    // With 2 robots and 4 vertices the last valid numbers are 2 and 3, so robot 3 and vertex 4
    // test the first value past each end.
    arrangement.place_Robot(3, 0);
    arrangement.place_Robot(1, 4);
    arrangement.remove_Robot(-1);
    arrangement.clean_Vertex(9);
    arrangement.move_Robot(1, -2);
    EXPECT_EQ(arrangement.m_robot_Locs, before.m_robot_Locs);
    EXPECT_EQ(arrangement.m_vertex_Occups, before.m_vertex_Occups);
    EXPECT_EQ(arrangement.get_RobotLocation(7), -1);
    EXPECT_EQ(arrangement.get_VertexOccupancy(-1), 0);
}

TEST(ArrangementBasics, MoveRobotCountsOneExecutionPerCall)
{
    // Robot 1 goes 0 to 1 to 2, and the final occupancy {0, 0, 1} shows that each vertex it left
    // was emptied. The counter rises by one for each call, including the call that moves a robot
    // with no starting vertex.
    sRobotArrangement arrangement = make_Arrangement(3, 1, {{1, 0}});
    int64_t before = move_Executions();
    arrangement.move_Robot(1, 1);
    EXPECT_EQ(move_Executions(), before + 1);
    arrangement.move_Robot(1, 2);
    EXPECT_EQ(move_Executions(), before + 2);
    EXPECT_EQ(arrangement.m_robot_Locs, (std::vector<int>{-1, 2}));
    EXPECT_EQ(arrangement.m_vertex_Occups, (std::vector<int>{0, 0, 1}));
    // An unplaced robot is simply put on the target.
    sRobotArrangement unplaced(2, 1);
    unplaced.move_Robot(1, 1);
    EXPECT_EQ(unplaced.m_vertex_Occups, (std::vector<int>{0, 1}));
    EXPECT_EQ(move_Executions(), before + 3);
}

TEST(ArrangementBasics, VerifyMove)
{
    sUndirectedGraph graph; // path 0-1-2, vertex 3 isolated
    graph.add_Vertices(4);
    graph.add_Edge(0, 1);
    graph.add_Edge(1, 2);
    sRobotArrangement arrangement = make_Arrangement(4, 2, {{1, 0}, {2, 2}});
    // Each copy differs from the valid arrangement in one respect, so a refusal in its row can be
    // put down to that difference alone.
    sRobotArrangement inconsistent = arrangement;
    inconsistent.m_vertex_Occups[0] = 0; // robot 1 thinks it is on 0, vertex 0 disagrees
    sRobotArrangement unplaced = arrangement;
    unplaced.remove_Robot(1);

    // The rows hold pointers, so the three arrangements above must outlive the table. Since the
    // pointers are to const, verify_Move can only answer and cannot carry out the move it is asked
    // about.
    struct Case
    {
        const char *name;
        const sRobotArrangement *arrangement;
        int robot;
        int vertex;
        bool expected;
    };
    // Both accepted rows aim at vertex 1, the only empty vertex next to a robot. The occupied
    // target is robot 1's own vertex 0, so staying in place does not count as a valid move.
    const Case cases[] = {
        {"move to an empty neighbour", &arrangement, 1, 1, true},
        {"the other robot too", &arrangement, 2, 1, true},
        {"robot 0", &arrangement, 0, 1, false},
        {"robot above the count", &arrangement, 3, 1, false},
        {"negative target", &arrangement, 1, -1, false},
        {"target out of range", &arrangement, 1, 4, false},
        {"occupied target", &arrangement, 1, 0, false},
        {"non-adjacent target", &arrangement, 1, 3, false},
        {"vectors disagree", &inconsistent, 1, 1, false},
        {"robot not placed", &unplaced, 1, 1, false},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.arrangement->verify_Move(c.robot, c.vertex, graph), c.expected);
    }
}

TEST(ArrangementBasics, EqualityAndOrder)
{
    // Comparison looks at robot locations in robot order, so the first differing robot decides:
    // robot 1 is on 0 in one arrangement and on 1 in the other, and robot 2's 5 against 2 no
    // longer matters.
    sRobotArrangement a = make_Arrangement(6, 2, {{1, 0}, {2, 5}});
    sRobotArrangement b = a;
    b.m_vertex_Occups[3] = 7; // occupancy is not compared
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);

    sRobotArrangement c = make_Arrangement(6, 2, {{1, 1}, {2, 2}});
    EXPECT_TRUE(a < c); // [-1, 0, 5] < [-1, 1, 2]
    EXPECT_FALSE(c < a);
    EXPECT_FALSE(a == c);
    EXPECT_TRUE(sRobotArrangement() == a);

    // Neither a nor b is less than the other, so the set treats them as duplicates and keeps a,
    // which was inserted first. Code that stores arrangements in ordered containers relies on
    // this.
    std::set<sRobotArrangement> states = {c, a, b};
    EXPECT_EQ(states.size(), 2u);
    EXPECT_TRUE(*states.begin() == a);
}

TEST(ArrangementWriters, DumpText)
{
    // The pairs read robot#vertex in the first list and vertex#robot in the second, so robot 1 on
    // vertex 2 appears as 1#2 in both, while robot 2 on vertex 0 appears as 2#0 in both. Entry 0
    // of the locations is not printed.
    sRobotArrangement arrangement = make_Arrangement(3, 2, {{1, 2}, {2, 0}});
    EXPECT_EQ(capture_Stream([&](FILE *out) { arrangement.to_Stream(out, "  "); }),
              "  Robot arrangement: (|R| = 2, |V| = 3) [\n"
              "       robot locations: {1#2 2#0 }\n"
              "       vertex occupancy: {2#0 0#1 1#2 }\n"
              "  ]\n");
    EXPECT_EQ(capture_Stream([&](FILE *out) { sRobotArrangement(0, 0).to_Stream(out, ""); }),
              "Robot arrangement: (|R| = 0, |V| = 0) [\n"
              "     robot locations: {}\n"
              "     vertex occupancy: {}\n"
              "]\n");
}

TEST(ArrangementWriters, MultirobotSection)
{
    // Each vertex line carries three robot columns. This arrangement fills the first, with 0 for
    // an empty vertex, and the other two are always -1.
    sRobotArrangement arrangement = make_Arrangement(3, 1, {{1, 2}});
    EXPECT_EQ(capture_Stream([&](FILE *out) { arrangement.to_Stream_multirobot(out, ""); }),
              "V =\n(0:-1)[0:-1:-1]\n(1:-1)[0:-1:-1]\n(2:-1)[1:-1:-1]\n");
    // Only the header line carries the indentation.
    EXPECT_EQ(capture_Stream([&](FILE *out) { arrangement.to_Stream_multirobot(out, "  "); }),
              "  V =\n(0:-1)[0:-1:-1]\n(1:-1)[0:-1:-1]\n(2:-1)[1:-1:-1]\n");
}

TEST(ArrangementReader, RoundTripAndColumns)
{
    sRobotArrangement source = make_Arrangement(3, 1, {{1, 2}});
    std::string text = capture_Stream([&](FILE *out) { source.to_Stream_multirobot(out, ""); });

    sRobotArrangement read;
    ASSERT_EQ(read_from(text, [&](FILE *in) { return read.from_Stream_multirobot(in, 0); }), 0);
    EXPECT_EQ(read.m_robot_Locs, source.m_robot_Locs);
    EXPECT_EQ(read.m_vertex_Occups, source.m_vertex_Occups);

    // Reading into the same object replaces its contents. Column 1 holds only -1, so no robot is
    // found, yet the three vertices still count.
    ASSERT_EQ(read_from(text, [&](FILE *in) { return read.from_Stream_multirobot(in, 1); }), 0);
    EXPECT_EQ(read.get_RobotCount(), 0);
    EXPECT_EQ(read.m_vertex_Occups, (std::vector<int>{0, 0, 0}));
}

TEST(ArrangementReader, Cases)
{
    // Three arrangements in one file; the robot goes where the line's own number says.
    const std::string three_columns = "header\n\n"
                                      "V =\n"
                                      "(0:7)[1:0:1]\n"
                                      "(2:7)[0:2:0]\n"
                                      "(1:7)[2:1:-1]\n"
                                      "E =\n{0,1} (-1)\n";
    struct Case
    {
        const char *name;
        std::string text;
        int column;
        int result;
        std::vector<int> locations;
        std::vector<int> occupancy;
    };
    // The robot count is the number of positive entries in the chosen column, and the robots must
    // then be numbered 1 up to that count without repeats. Column 0 of the sample has 1 on vertex
    // 0 and 2 on vertex 1, giving locations {-1, 0, 1}; entries 3 and 1 make two robots, so 3 is
    // too high. Vertex numbers must likewise lie below the number of vertex lines, even on a line
    // with no robot.
    const Case cases[] = {
        {"column 0", three_columns, 0, 0, {-1, 0, 1}, {1, 2, 0}},
        {"column 1", three_columns, 1, 0, {-1, 1, 2}, {0, 1, 2}},
        {"column 2", three_columns, 2, 0, {-1, 0}, {1, 0, 0}},
        {"missing columns hold no robot", "V =\n(0:-1)[1]\n(1:-1)[0:1]\n", 1, 0, {-1, 1}, {0, 1}},
        {"no vertex section", "E =\n{0,1}\n", 0, 0, {}, {}},
        {"section ends with the input", "V =\n(0:-1)[0]\n(1:-1)[1]", 0, 0, {-1, 1}, {0, 1}},
        {"column 3", three_columns, 3, sARRANGEMENT_COLUMN_ERROR, {}, {}},
        {"column -1", three_columns, -1, sARRANGEMENT_COLUMN_ERROR, {}, {}},
        {"robot above the count", "V =\n(0:-1)[3]\n(1:-1)[1]\n", 0, sARRANGEMENT_ROBOT_ERROR, {}, {}},
        {"huge robot number", "V =\n(0:-1)[99999999999999999999]\n", 0, sARRANGEMENT_ROBOT_ERROR, {}, {}},
        {"robot listed twice", "V =\n(0:-1)[1]\n(1:-1)[1]\n", 0, sARRANGEMENT_ROBOT_ERROR, {}, {}},
        {"vertex number equal to the line count", "V =\n(0:-1)[0]\n(2:-1)[1]\n", 0, sARRANGEMENT_VERTEX_ERROR, {}, {}},
        {"negative vertex number", "V =\n(-1:-1)[1]\n(1:-1)[0]\n", 0, sARRANGEMENT_VERTEX_ERROR, {}, {}},
        {"vertex out of range without a robot", "V =\n(5:-1)[0]\n", 0, sARRANGEMENT_VERTEX_ERROR, {}, {}},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starting with a placed robot shows that a failed read empties the arrangement instead of
        // leaving old or half-read data behind.
        sRobotArrangement arrangement = make_Arrangement(2, 1, {{1, 1}});
        int result = read_from(c.text, [&](FILE *in) { return arrangement.from_Stream_multirobot(in, c.column); });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(arrangement.m_robot_Locs, c.locations);
        EXPECT_EQ(arrangement.m_vertex_Occups, c.occupancy);
    }
}

// The reader has to reposition its stream, which a pipe cannot do, so even well-formed text ends
// in an error with both vectors emptied.
TEST(ArrangementReader, UnseekableStreamIsASeekError)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const char text[] = "V =\n(0:-1)[1]\n(1:-1)[0]\n";
    ASSERT_EQ(write(fds[1], text, sizeof(text) - 1), (ssize_t)(sizeof(text) - 1));
    // Closing the write end lets a reader reach end of input instead of waiting for more data. The
    // fclose below also closes the read end, because fdopen handed that descriptor to the stream.
    close(fds[1]);
    FILE *input = fdopen(fds[0], "r");
    sRobotArrangement arrangement(3, 1);
    EXPECT_EQ(arrangement.from_Stream_multirobot(input, 0), sARRANGEMENT_SEEK_ERROR);
    EXPECT_TRUE(arrangement.m_robot_Locs.empty());
    EXPECT_TRUE(arrangement.m_vertex_Occups.empty());
    fclose(input);
}

TEST(ArrangementFiles, WriteReadAndOpenFailures)
{
    varno_test::ScratchDirectory scratch("varno-core-test");
    ASSERT_TRUE(scratch.is_Ready());
    sRobotArrangement source = make_Arrangement(4, 2, {{1, 3}, {2, 0}});
    const std::string path = scratch.file("arrangement.txt");
    ASSERT_EQ(source.to_File_multirobot(path, ""), 0);
    EXPECT_EQ(varno_test::read_File(path), "V =\n(0:-1)[2:-1:-1]\n(1:-1)[0:-1:-1]\n(2:-1)[0:-1:-1]\n(3:-1)[1:-1:-1]\n");
    sRobotArrangement read;
    EXPECT_EQ(read.from_File_multirobot(path, 0), 0);
    EXPECT_TRUE(read == source);
    EXPECT_EQ(read.m_vertex_Occups, source.m_vertex_Occups);
    EXPECT_EQ(read.from_File_multirobot(path, 4), sARRANGEMENT_COLUMN_ERROR);

    EXPECT_EQ(source.to_File_multirobot(scratch.file("missing/a.txt"), ""), sARRANGEMENT_OPEN_ERROR);
    EXPECT_FALSE(varno_test::file_Exists(scratch.file("missing/a.txt")));
    // A file that cannot be opened leaves the arrangement as it was, unlike a parse or column
    // error, which clears it.
    sRobotArrangement untouched = source;
    EXPECT_EQ(untouched.from_File_multirobot(scratch.file("missing/a.txt"), 0), sARRANGEMENT_OPEN_ERROR);
    EXPECT_EQ(untouched.m_robot_Locs, source.m_robot_Locs);
}

// Random arrangements written and read back through column 0 are reproduced exactly; the
// other two columns of a written file hold no robots.
TEST(ArrangementReader, GeneratedRoundTrips)
{
    std::mt19937 generator(11);
    for (int round = 0; round < 200; ++round)
    {
        int vertices = generator() % 10;
        // There are never more robots than vertices, so the first entries of the shuffled vertex
        // list give each robot a vertex of its own.
        int robots = vertices == 0 ? 0 : generator() % (vertices + 1);
        std::vector<int> free_vertices(vertices);
        for (int v = 0; v < vertices; ++v)
        {
            free_vertices[v] = v;
        }
        std::shuffle(free_vertices.begin(), free_vertices.end(), generator);
        sRobotArrangement source(vertices, robots);
        for (int r = 1; r <= robots; ++r)
        {
            source.place_Robot(r, free_vertices[r - 1]);
        }
        std::string text = capture_Stream([&](FILE *out) { source.to_Stream_multirobot(out, ""); });
        sRobotArrangement read;
        // When a round draws no vertices, the text is just the section header, and reading it must
        // still give the single filler entry -1, whereas text without that header gives an empty
        // location vector.
        ASSERT_EQ(read_from(text, [&](FILE *in) { return read.from_Stream_multirobot(in, 0); }), 0);
        EXPECT_EQ(read.m_robot_Locs, source.m_robot_Locs);
        EXPECT_EQ(read.m_vertex_Occups, source.m_vertex_Occups);
        for (int column : {1, 2})
        {
            ASSERT_EQ(read_from(text, [&](FILE *in) { return read.from_Stream_multirobot(in, column); }), 0);
            EXPECT_EQ(read.get_RobotCount(), 0);
            EXPECT_EQ(read.get_VertexCount(), vertices);
        }
    }
}
