// The shared test support itself: a fault here would hide faults everywhere else.
#include "tests/support/capture.h"
#include "tests/support/files.h"
#include "tests/support/optimum.h"
#include "tests/support/scratch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

using namespace sVarno;
using namespace sTestSupport;

namespace
{

// Checks the shared test helpers against results small enough to work out by hand. The optimum
// tests build a graph and two arrangements from plain vertex numbers, then run the search under
// both step rules. The capture tests write known text and compare what comes back. The scratch and
// file tests work inside a real temporary directory, whose object must go out of scope before its
// cleanup can be checked.
sUndirectedGraph make_Graph(int N_vertices, const std::vector<std::pair<int, int>> &edges)
{
    sUndirectedGraph graph;
    graph.add_Vertices(N_vertices);
    for (const std::pair<int, int> &edge : edges)
    {
        graph.add_Edge(edge.first, edge.second);
    }
    return graph;
}

// Entry r of the list places robot r + 1, because robots are numbered from 1: {0, 3} puts robot 1
// on vertex 0 and robot 2 on vertex 3. The search relies on this numbering when it skips entry 0
// of the locations.
sRobotArrangement make_Arrangement(int N_vertices, const std::vector<int> &locations)
{
    sRobotArrangement arrangement(N_vertices, (int)locations.size());
    for (size_t r = 0; r < locations.size(); ++r)
    {
        arrangement.place_Robot((int)r + 1, locations[r]);
    }
    return arrangement;
}

} // namespace

// Hand-counted optima: where the two rules part (independent robots; a robot may not follow
// another into the vertex it leaves), and where no plan exists.
TEST(SupportOptimum, HandCountedInstances)
{
    const std::vector<std::pair<int, int>> path4 = {{0, 1}, {1, 2}, {2, 3}};
    const std::vector<std::pair<int, int>> two_Edges = {{0, 1}, {2, 3}};
    const std::vector<std::pair<int, int>> triangle_Tail = {{0, 1}, {1, 2}, {2, 0}, {2, 3}};
    struct Case
    {
        const char *name;
        int N_vertices;
        std::vector<std::pair<int, int>> edges;
        std::vector<int> start, goal;
        // Expected step counts under PARALLEL_STEPS and SINGLE_MOVES; -1 means that the goal
        // cannot be reached. In the triangle swap robot 1 goes 0 to 2, robot 2 goes 1 to 0, and
        // robot 1 goes 2 to 1. Parallel steps save nothing there, since each move needs the vertex
        // emptied by the one before: 3 under both rules.
        int parallel, single;
    } cases[] = {
        {"already there", 4, path4, {0, 3}, {0, 3}, 0, 0},
        {"two independent moves", 4, two_Edges, {0, 2}, {1, 3}, 1, 2},
        {"a train may not follow", 4, path4, {0, 1}, {1, 2}, 2, 2},
        {"one robot walks", 4, path4, {0}, {3}, 3, 3},
        {"swap on a path", 4, path4, {0, 1}, {1, 0}, -1, -1},
        {"disconnected goal", 4, two_Edges, {0}, {3}, -1, -1},
        {"swap through a triangle", 4, triangle_Tail, {0, 1}, {1, 0}, 3, 3},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        sUndirectedGraph graph = make_Graph(c.N_vertices, c.edges);
        sRobotArrangement start = make_Arrangement(c.N_vertices, c.start),
                          goal = make_Arrangement(c.N_vertices, c.goal);
        EXPECT_EQ(calc_OptimalMakespan(start, goal, graph, PARALLEL_STEPS), c.parallel);
        EXPECT_EQ(calc_OptimalMakespan(start, goal, graph, SINGLE_MOVES), c.single);
        // The overload for a whole instance is called without a rule, so this also pins its
        // default to PARALLEL_STEPS.
        EXPECT_EQ(calc_OptimalMakespan(sMultirobotInstance(graph, start, goal)), c.parallel);
    }
}

TEST(SupportCapture, StreamAndStandardOutput)
{
    // The explicit length 4 keeps the zero byte and what follows it; built from the literal alone,
    // the expected string would end after "a".
    EXPECT_EQ(capture_Stream([](FILE *stream) { fprintf(stream, "a%cb\n", '\0'); }), std::string("a\0b\n", 4));
    EXPECT_EQ(capture_Stream([](FILE *) {}), "");
    // Both buffers, in the order written.
    EXPECT_EQ(capture_Stdout([] {
                  printf("one ");
                  fflush(stdout);
                  std::cout << "two";
              }),
              "one two");
    // A capture left without text() (as a failed ASSERT leaves it) ends on the way out: the
    // next one can begin and sees only its own text.
    {
        // The inner block matters: it destroys this capture before the next one begins.
        StdoutCapture abandoned;
        printf("lost");
    }
    StdoutCapture capture;
    printf("kept");
    EXPECT_EQ(capture.text(), "kept");
    // Reading ends the capture's text: a second call returns nothing rather than "kept" again.
    EXPECT_EQ(capture.text(), "");
}

TEST(SupportScratch, EnteredAndRemovedWithEverythingBelow)
{
    std::string before = std::filesystem::current_path().string();
    std::string made;
    {
        ScratchDirectory scratch("varno-support-test");
        ASSERT_TRUE(scratch.is_Ready());
        made = scratch.path();
        ASSERT_TRUE(scratch.make_Directory("inner"));
        // mkdir refuses a name that is already taken, so the second call reports false.
        EXPECT_FALSE(scratch.make_Directory("inner"));
        ASSERT_TRUE(scratch.enter());
        // A second enter() is refused because it would overwrite the remembered directory and lose
        // the way back.
        EXPECT_FALSE(scratch.enter());
        EXPECT_EQ(std::filesystem::current_path().string(), made);
        // Written by a relative name and read back by the full one, which shows that the working
        // directory really changed.
        ASSERT_TRUE(write_File("inner/text", "x\ny"));
        EXPECT_EQ(read_File(scratch.file("inner/text")), "x\ny");
        // The link points at the directory the test started in, so a removal that followed links
        // would delete that directory's contents.
        std::filesystem::create_symlink(before, scratch.file("link"));
        EXPECT_EQ(list_Directory(made), (std::vector<std::string>{"inner", "link"}));
    }
    // Back where it started; the link was removed, not followed.
    EXPECT_EQ(std::filesystem::current_path().string(), before);
    EXPECT_FALSE(file_Exists(made));
    EXPECT_TRUE(file_Exists(before));
}

TEST(SupportFiles, MissingThingsAreEmptyOrRefused)
{
    ScratchDirectory scratch("varno-support-test");
    ASSERT_TRUE(scratch.is_Ready());
    EXPECT_EQ(read_File(scratch.file("none")), "");
    // Parent directories are not created on the way: a path through a missing one fails.
    EXPECT_FALSE(write_File(scratch.file("no/such/file"), "x"));
    EXPECT_FALSE(file_Exists(scratch.file("none")));
    EXPECT_TRUE(list_Directory(scratch.file("none")).empty());
    // A link whose target is missing still counts as existing, so the check must look at the link
    // itself and not at what it points to.
    std::filesystem::create_symlink(scratch.file("none"), scratch.file("dangling"));
    EXPECT_TRUE(file_Exists(scratch.file("dangling")));
}
