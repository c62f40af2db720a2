/*
 * Checks the texts a multirobot instance writes, character by character: a readable dump, a PDDL
 * domain and a PDDL problem. An instance joins a graph with an initial and a goal arrangement of
 * robots, and most tests use one small path instance. The stream writers are compared with literal
 * texts, and the file writers are then compared with the stream writers. One test also changes
 * copies of an instance to see that the original keeps its graph and arrangements.
 */
#include "varno/core/instance.h"
#include "varno/core/types.h"

#include "tests/support/text.h"
#include "tests/varno/core/stream_capture.h"

#include <gtest/gtest.h>

using namespace sVarno;
using varno_test::capture_Stream;

namespace
{

// Path 0-1-2, robot 1 from vertex 0 to vertex 2.
sMultirobotInstance make_PathInstance(void)
{
    sUndirectedGraph graph;
    graph.add_Vertices(3);
    graph.add_Edge(0, 1);
    graph.add_Edge(1, 2);
    // An arrangement is sized by vertices, then robots, to match the graph. Robots are numbered
    // from 1, as 0 stands for an empty vertex in the dump.
    sRobotArrangement initial(3, 1);
    initial.place_Robot(1, 0);
    sRobotArrangement goal(3, 1);
    goal.place_Robot(1, 2);
    return sMultirobotInstance(graph, initial, goal);
}

// Nothing in this text depends on the instance, so one constant serves for comparison. The move
// action needs a free target and then flips both facts: ?u becomes free and ?v stops being free.
// That keeps no_robot in step with robot_location, without which a later move could enter an
// occupied vertex.
const char DOMAIN_PDDL[] =
    "(define (domain multirobot)\n"
    "    (:predicates\n"
    "        (adjacent ?u ?v)\n"
    "        (robot_location ?r ?v)\n"
    "        (no_robot ?v)\n"
    "    )\n"
    "    (:action move\n"
    "        :parameters (?r ?u ?v)\n"
    "        :precondition (and\n"
    "            (robot_location ?r ?u) (no_robot ?v) (adjacent ?u ?v)\n"
    "        )\n"
    "        :effect (and\n"
    "            (robot_location ?r ?v) (not (robot_location ?r ?u)) (no_robot ?u) (not (no_robot ?v))\n"
    "        )\n"
    "    )\n"
    ")\n";

// The domain under an indentation.
std::string expected_Domain(const std::string &indent) { return sTestSupport::prefix_Lines(DOMAIN_PDDL, indent); }

} // namespace

TEST(InstanceWriters, Dump)
{
    sMultirobotInstance instance = make_PathInstance();
    // The indent goes in front of each line, nested parts included. Both lists print robot#vertex:
    // the locations have an entry per robot, the occupancy an entry per vertex. Robot 1 at vertex
    // 0 gives {1#0 } and {1#0 0#1 0#2 }. The environment uses the vertex form of the graph dump,
    // which has no addresses and so can be compared literally.
    EXPECT_EQ(capture_Stream([&](FILE *out) { instance.to_Stream(out, "c "); }),
              "c Multirobot instance: [\n"
              "c     Environment:\n"
              "c         Undirected graph: (|V|=3, |E|=2) [\n"
              "c             Vertex: (id = 0) {1 }\n"
              "c             Vertex: (id = 1) {0 2 }\n"
              "c             Vertex: (id = 2) {1 }\n"
              "c         ]\n"
              "c     Initial arrangement:\n"
              "c         Robot arrangement: (|R| = 1, |V| = 3) [\n"
              "c              robot locations: {1#0 }\n"
              "c              vertex occupancy: {1#0 0#1 0#2 }\n"
              "c         ]\n"
              "c     Goal arrangement:\n"
              "c         Robot arrangement: (|R| = 1, |V| = 3) [\n"
              "c              robot locations: {1#2 }\n"
              "c              vertex occupancy: {0#0 0#1 1#2 }\n"
              "c         ]\n"
              "c ]\n");
}

TEST(InstanceWriters, DomainPDDL)
{
    sMultirobotInstance instance = make_PathInstance();
    for (const std::string indent : {"", "  ", "\t"})
    {
        EXPECT_EQ(capture_Stream([&](FILE *out) { instance.to_Stream_domainPDDL(out, indent); }),
                  expected_Domain(indent));
    }
    std::string domain = capture_Stream([&](FILE *out) { instance.to_Stream_domainPDDL(out, ""); });
    EXPECT_NE(domain.find("\n        (adjacent ?u ?v)\n"), std::string::npos);
}

TEST(InstanceWriters, ProblemPDDL)
{
    sMultirobotInstance instance = make_PathInstance();
    // Each undirected edge gives two adjacent facts, because the move action asks for (adjacent ?u
    // ?v) in the direction of travel. Vertices without a robot are listed as well, in the goal as
    // in the initial state: three vertices and one robot make two no_robot facts in each. The
    // space after "(and" belongs to the text.
    EXPECT_EQ(capture_Stream([&](FILE *out) { instance.to_Stream_problemPDDL(out, ""); }),
              "(define (problem multirobot_instance)\n"
              "    (:domain multirobot)\n"
              "    (:objects\n"
              "        v0\n"
              "        v1\n"
              "        v2\n"
              "        r1\n"
              "    )\n"
              "    (:init\n"
              "        (adjacent v0 v1)\n"
              "        (adjacent v1 v0)\n"
              "        (adjacent v1 v2)\n"
              "        (adjacent v2 v1)\n"
              "        (robot_location r1 v0)\n"
              "        (no_robot v1)\n"
              "        (no_robot v2)\n"
              "    )\n"
              "    (:goal (and \n"
              "        (robot_location r1 v2)\n"
              "        (no_robot v0)\n"
              "        (no_robot v1)\n"
              "    ))\n"
              ")\n");
}

TEST(InstanceWriters, ProblemPDDLWithoutRobotsAndWithIndent)
{
    sUndirectedGraph graph;
    graph.add_Vertices(2);
    // Added from 1 to 0, so the fact for v1 v0 comes before its reverse: the facts follow the
    // edge's own endpoint order.
    graph.add_Edge(1, 0);
    // Both arrangements are temporaries that end with this statement, while the instance is
    // written afterwards, so it has to hold its own copies. With no robots there are no r objects,
    // and both vertices are free in the initial state and the goal.
    sMultirobotInstance instance(graph, sRobotArrangement(2, 0), sRobotArrangement(2, 0));
    EXPECT_EQ(capture_Stream([&](FILE *out) { instance.to_Stream_problemPDDL(out, "; "); }),
              "; (define (problem multirobot_instance)\n"
              ";     (:domain multirobot)\n"
              ";     (:objects\n"
              ";         v0\n"
              ";         v1\n"
              ";     )\n"
              ";     (:init\n"
              ";         (adjacent v1 v0)\n"
              ";         (adjacent v0 v1)\n"
              ";         (no_robot v0)\n"
              ";         (no_robot v1)\n"
              ";     )\n"
              ";     (:goal (and \n"
              ";         (no_robot v0)\n"
              ";         (no_robot v1)\n"
              ";     ))\n"
              "; )\n");
}

TEST(InstanceWriters, UnplacedRobotIsWrittenAtVertexMinusOne)
{
    sUndirectedGraph graph;
    graph.add_Vertices(1);
    sRobotArrangement initial(1, 1);
    initial.place_Robot(1, 0);
    // The goal has a robot that was never placed. Its location is -1, which the writer prints as
    // it stands, giving v-1, and vertex 0 still counts as free.
    sMultirobotInstance instance(graph, initial, sRobotArrangement(1, 1));
    std::string problem = capture_Stream([&](FILE *out) { instance.to_Stream_problemPDDL(out, ""); });
    EXPECT_NE(problem.find("    (:goal (and \n        (robot_location r1 v-1)\n        (no_robot v0)\n"),
              std::string::npos);
}

TEST(InstanceBasics, CopiesAreIndependent)
{
    sMultirobotInstance original = make_PathInstance();
    sMultirobotInstance copy(original);
    sMultirobotInstance assigned;
    assigned = original;
    // The three changes touch a different member each: the initial arrangement, the goal
    // arrangement and the graph. The checks on the original then cover all three.
    copy.m_initial_arrangement.move_Robot(1, 1);
    assigned.m_goal_arrangement.remove_Robot(1);
    copy.m_environment = sUndirectedGraph();
    EXPECT_EQ(original.m_initial_arrangement.get_RobotLocation(1), 0);
    EXPECT_EQ(original.m_goal_arrangement.get_RobotLocation(1), 2);
    EXPECT_EQ(original.m_environment.get_EdgeCount(), 2);
    EXPECT_EQ(assigned.m_environment.get_EdgeCount(), 2);
    // Adjacency is asked for after the copy's graph was replaced, so this fails if the assigned
    // instance had arcs in common with it.
    EXPECT_TRUE(assigned.m_environment.is_Adjacent(2, 1));
    EXPECT_EQ(capture_Stream([&](FILE *out) { assigned.to_Stream_domainPDDL(out, ""); }), expected_Domain(""));
}

TEST(InstanceFiles, FilesHoldTheStreamTextsAndOpenFailuresCreateNothing)
{
    varno_test::ScratchDirectory scratch("varno-core-test");
    ASSERT_TRUE(scratch.is_Ready());
    sMultirobotInstance instance = make_PathInstance();
    // Pairs a file writer with the stream writer whose output it must reproduce. Member pointers
    // let the loop run both on the same instance.
    struct Case
    {
        const char *name;
        int (sMultirobotInstance::*to_File)(const std::string &, const std::string &) const;
        void (sMultirobotInstance::*to_Stream)(FILE *, const std::string &) const;
        int open_error;
    };
    const Case cases[] = {
        {"dump", &sMultirobotInstance::to_File, &sMultirobotInstance::to_Stream, sINSTANCE_OPEN_ERROR},
        {"domain", &sMultirobotInstance::to_File_domainPDDL, &sMultirobotInstance::to_Stream_domainPDDL,
         sINSTANCE_PDDL_OPEN_ERROR},
        {"problem", &sMultirobotInstance::to_File_problemPDDL, &sMultirobotInstance::to_Stream_problemPDDL,
         sINSTANCE_PDDL_OPEN_ERROR},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = scratch.file(c.name);
        // The parentheses are needed because a call binds tighter than .*, and the indent is
        // passed explicitly because default arguments do not carry over to a member pointer.
        EXPECT_EQ((instance.*c.to_File)(path, "  "), 0);
        EXPECT_EQ(varno_test::read_File(path), capture_Stream([&](FILE *out) { (instance.*c.to_Stream)(out, "  "); }));
        // The directory "missing" does not exist, so the open fails; the check below makes sure no
        // file appeared.
        EXPECT_EQ((instance.*c.to_File)(scratch.file(std::string("missing/") + c.name), ""), c.open_error);
        EXPECT_FALSE(varno_test::file_Exists(scratch.file(std::string("missing/") + c.name)));
    }
}
