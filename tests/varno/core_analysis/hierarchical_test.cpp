/*
 * Pins down how objects and agents are mapped onto the vertices of one graph, and how an instance
 * made of a graph, a start and a goal is printed. A single entity mapping is tested first, because
 * the hierarchical arrangement holds two of them, one for objects and one for agents, and passes
 * its calls on to both. Each mapping is stored twice, by entity and by vertex, so a change has to
 * update both vectors; a shared helper checks this after sequences of edits and after random
 * moves. The instance tests compare complete texts, first through captured streams and then
 * through files in a scratch directory.
 */
#include "varno/core/hierarchical.h"

#include "varno/core/statistics.h"
#include "varno/core/types.h"
#include "tests/support/scratch.h"
#include "tests/varno/core_analysis/capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <unistd.h>

using namespace sVarno;

namespace
{

// Vertices count from 0 and each is joined to its successor: 3 vertices give the edges 0-1 and
// 1-2, a single vertex gives none. The order of the edges matters, since the expected texts list
// them as they were added.
sUndirectedGraph make_Path(int N_Vertices)
{
    sUndirectedGraph graph;
    graph.add_Vertices(N_Vertices);
    for (int v = 0; v + 1 < N_Vertices; ++v)
    {
        graph.add_Edge(v, v + 1);
    }
    return graph;
}

// Both directions of the mapping agree, and no entity stands on two vertices.
void expect_Consistent(const sEntityArrangement &arrangement)
{
    // A fatal check in a helper returns from the helper only, so the calling test goes on. It has
    // to come first because the next line reads entry 0.
    ASSERT_FALSE(arrangement.m_entity_Locs.empty());
    // Entities are numbered from 1, and 0 in the occupancy means an empty vertex. Entry 0
    // therefore belongs to no entity and has to stay at -1, whatever is placed or cleaned.
    EXPECT_EQ(-1, arrangement.m_entity_Locs[0]);
    for (int e = 1; e <= arrangement.get_EntityCount(); ++e)
    {
        int v = arrangement.get_EntityLocation(e);
        // An unplaced entity has the location -1 and no vertex to check against.
        if (v >= 0)
        {
            EXPECT_EQ(e, arrangement.get_VertexOccupancy(v)) << "entity " << e;
        }
    }
    // The reverse pass finds leftovers the first one misses. If entity 1 moved from vertex 0 to
    // vertex 1 but vertex 0 still named it, the first loop would pass, while here vertex 0 would
    // expect location 0 and get 1.
    for (int v = 0; v < arrangement.get_VertexCount(); ++v)
    {
        int e = arrangement.get_VertexOccupancy(v);
        if (e > 0)
        {
            EXPECT_EQ(v, arrangement.get_EntityLocation(e)) << "vertex " << v;
        }
    }
}

// Gives each file test a scratch directory of its own. The constructor cannot use fatal
// assertions, so the directory is checked in SetUp, and a failure there keeps the test body from
// running.
class HierarchicalInstanceFiles : public ::testing::Test
{
protected:
    HierarchicalInstanceFiles() : m_directory("varno-hierarchical") {}
    void SetUp() override { ASSERT_TRUE(m_directory.is_Ready()); }
    std::string path(const std::string &name) const { return m_directory.file(name); }

    sTestSupport::ScratchDirectory m_directory;
};

} // namespace

/*----------------------------------------------------------------------------*/
// sEntityArrangement

TEST(EntityArrangement, SizedConstructionLeavesEverythingUnplaced)
{
    // The vertex count comes first, the entity count second. Swapping them compiles without
    // complaint, as both are plain integers.
    sEntityArrangement arrangement(4, 2);
    EXPECT_EQ(2, arrangement.get_EntityCount());
    EXPECT_EQ(4, arrangement.get_VertexCount());
    // Starts at 0 on purpose: two entities need three location entries, the first being the unused
    // one.
    for (int e = 0; e <= 2; ++e)
    {
        EXPECT_EQ(-1, arrangement.m_entity_Locs[e]);
    }
    for (int v = 0; v < 4; ++v)
    {
        EXPECT_EQ(0, arrangement.get_VertexOccupancy(v));
    }

    // A count of -1 leaves out even entry 0. The reported entity count is then -1, which tells
    // this state apart from an arrangement with zero entities, where entry 0 exists.
    sEntityArrangement none(3, -1);
    EXPECT_TRUE(none.m_entity_Locs.empty());
    EXPECT_EQ(-1, none.get_EntityCount());
    EXPECT_EQ(3, none.get_VertexCount());
}

TEST(EntityArrangement, DumpIsExact)
{
    // Both lists print entity#vertex pairs and differ in their order: locations run by entity,
    // occupancy by vertex. Entity 2 on vertex 0 is thus 2#0 in both, while the empty vertex 1
    // shows up only in the occupancy, as 0#1. Entry 0 of the locations is not printed.
    sEntityArrangement arrangement(3, 2);
    arrangement.place_Entity(1, 2);
    arrangement.place_Entity(2, 0);
    EXPECT_EQ("  Entity arrangement: (|R| = 2, |V| = 3) [\n"
              "       entity locations: {1#2 2#0 }\n"
              "       vertex occupancy: {2#0 0#1 1#2 }\n"
              "  ]\n",
              capture_Stream([&](FILE *f) { arrangement.to_Stream(f, "  "); }));

    // A default arrangement has no entries in either vector, so it reports -1 entities and still
    // prints both lists, empty.
    sEntityArrangement empty;
    EXPECT_EQ("Entity arrangement: (|R| = -1, |V| = 0) [\n"
              "     entity locations: {}\n"
              "     vertex occupancy: {}\n"
              "]\n",
              capture_Stream([&](FILE *f) { empty.to_Stream(f, ""); }));
}

TEST(EntityArrangement, ChangesKeepTheMappingAndCountNoMoves)
{
    // The statistics object is global and other tests may have counted moves already, so the test
    // compares with the value found here instead of with zero.
    const int64_t moves_before = s_GlobalPhaseStatistics.get_CurrentPhase()->m_move_Executions;

    sEntityArrangement arrangement(4, 3);
    arrangement.place_Entity(1, 0);
    arrangement.place_Entity(2, 3);
    // Moving has to empty the old vertex as well as fill the new one, which is why vertex 0 is
    // checked afterwards along with the location.
    arrangement.move_Entity(1, 1);
    EXPECT_EQ(1, arrangement.get_EntityLocation(1));
    EXPECT_EQ(0, arrangement.get_VertexOccupancy(0));
    EXPECT_EQ(1, arrangement.get_VertexOccupancy(1));

    // Moving an unplaced entity places it without touching any other vertex.
    arrangement.move_Entity(3, 2);
    EXPECT_EQ(2, arrangement.get_EntityLocation(3));
    expect_Consistent(arrangement);

    arrangement.remove_Entity(2);
    EXPECT_EQ(-1, arrangement.get_EntityLocation(2));
    EXPECT_EQ(0, arrangement.get_VertexOccupancy(3));
    arrangement.remove_Entity(2); // already unplaced: nothing to empty
    // Cleaning starts from the vertex: the entity found there, here entity 1, has to lose its
    // location too, or the two vectors would disagree.
    arrangement.clean_Vertex(1);
    EXPECT_EQ(-1, arrangement.get_EntityLocation(1));
    arrangement.clean_Vertex(1); // empty vertex: entry 0 stays -1
    EXPECT_EQ(-1, arrangement.m_entity_Locs[0]);
    expect_Consistent(arrangement);

    // Two calls to move_Entity were made above, one of them for a placed entity, and neither may
    // show up in the phase counter. Editing an arrangement is not counted as executing a move.
    EXPECT_EQ(moves_before, s_GlobalPhaseStatistics.get_CurrentPhase()->m_move_Executions);
}

TEST(EntityArrangement, NumbersOutsideTheVectorsChangeNothing)
{
    // Valid numbers here are vertices 0 to 2 and entities 1 to 2; one entity is placed so that a
    // wrongly accepted call has something to damage.
    sEntityArrangement arrangement(3, 2);
    arrangement.place_Entity(1, 1);
    const sEntityArrangement before(arrangement);

    // Entity 0 is the mark for an empty vertex, so placing it must be refused although the vector
    // has an entry with that index. The next three calls use an entity past the last one, a vertex
    // past the last one and a negative vertex.
    arrangement.place_Entity(0, 0);
    arrangement.place_Entity(3, 0);
    arrangement.place_Entity(2, 3);
    arrangement.place_Entity(2, -1);
    // The target has to be checked before the old vertex is emptied. Otherwise a refused move
    // would still take entity 1 off vertex 1.
    arrangement.move_Entity(1, 3);
    arrangement.move_Entity(1, -1);
    arrangement.move_Entity(-1, 0);
    arrangement.remove_Entity(7);
    arrangement.clean_Vertex(-1);
    arrangement.clean_Vertex(3);
    // The vectors are compared directly because the equality operator of the arrangement looks at
    // locations only and would miss a damaged occupancy.
    EXPECT_EQ(before.m_entity_Locs, arrangement.m_entity_Locs);
    EXPECT_EQ(before.m_vertex_Occups, arrangement.m_vertex_Occups);
    // Queries outside the ranges answer as for something unplaced or empty: -1 for an entity, 0
    // for a vertex.
    EXPECT_EQ(-1, arrangement.get_EntityLocation(3));
    EXPECT_EQ(0, arrangement.get_VertexOccupancy(-1));

    // Without location entries at all, cleaning a vertex must not touch entry 0.
    sEntityArrangement none(2, -1);
    none.clean_Vertex(0);
    none.remove_Entity(0);
    EXPECT_TRUE(none.m_entity_Locs.empty());
}

TEST(EntityArrangement, ComparesByLocationsOnly)
{
    // The locations become -1, 0, 5 in a and -1, 1, 2 in b. The first differing entry decides, 0
    // against 1, so a is smaller although its second entity stands on the higher vertex.
    sEntityArrangement a(6, 2), b(6, 2);
    a.place_Entity(1, 0);
    a.place_Entity(2, 5);
    b.place_Entity(1, 1);
    b.place_Entity(2, 2);
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_FALSE(a == b);

    sEntityArrangement c(a);
    c.m_vertex_Occups[3] = 2; // occupancy is not compared
    EXPECT_TRUE(a == c);
    EXPECT_FALSE(a < c);

    // Equality is decided by the entries of the left operand, and an empty one has none that could
    // differ.
    sEntityArrangement empty;
    EXPECT_TRUE(empty == a);

    // Operands of different lengths are compared in bounds, and the order stays strict.
    sEntityArrangement longer(6, 3), shorter(6, 2);
    // The vectors hold four and three entries, each of them -1. Equality is not symmetric here:
    // the longer operand on the left has an entry without a counterpart, while the shorter one
    // finds a match for each of its own. The order does tell them apart, with the shorter one
    // first.
    EXPECT_FALSE(longer == shorter);
    EXPECT_TRUE(shorter == longer);
    EXPECT_FALSE(longer < shorter);
    EXPECT_TRUE(shorter < longer);
}

/*----------------------------------------------------------------------------*/
// sHierarchicalArrangement

TEST(HierarchicalArrangement, DumpIsExact)
{
    // The arguments are the numbers of vertices, objects and agents, in this order. Object and
    // agent both carry the number 1 but stand on different vertices, so exchanging the two blocks
    // in the output would show.
    sHierarchicalArrangement arrangement(2, 1, 1);
    arrangement.place_Object(1, 1);
    arrangement.place_Agent(1, 0);
    EXPECT_EQ("Hierarchical arrangement: [\n"
              "    Objects:\n"
              "        Entity arrangement: (|R| = 1, |V| = 2) [\n"
              "             entity locations: {1#1 }\n"
              "             vertex occupancy: {0#0 1#1 }\n"
              "        ]\n"
              "    Agents:\n"
              "        Entity arrangement: (|R| = 1, |V| = 2) [\n"
              "             entity locations: {1#0 }\n"
              "             vertex occupancy: {1#0 0#1 }\n"
              "        ]\n"
              "]\n",
              capture_Stream([&](FILE *f) { arrangement.to_Stream(f, ""); }));
}

TEST(HierarchicalArrangement, QueriesAndCleaning)
{
    sHierarchicalArrangement arrangement(3, 2, 2);
    EXPECT_EQ(3, arrangement.get_VertexCount());
    EXPECT_EQ(2, arrangement.get_ObjectCount());
    EXPECT_EQ(2, arrangement.get_AgentCount());

    arrangement.place_Object(1, 1);
    arrangement.place_Agent(2, 1);
    arrangement.place_Agent(1, 2);
    // Starts from a value that is neither an entity number nor 0, so the checks fail if the query
    // leaves one of its two outputs unwritten.
    int object = -7, agent = -7;
    arrangement.get_VertexOccupancy(1, object, agent);
    EXPECT_EQ(1, object);
    EXPECT_EQ(2, agent);
    arrangement.get_VertexOccupancy(0, object, agent);
    EXPECT_EQ(0, object);
    EXPECT_EQ(0, agent);

    // Cleaning a vertex acts on both levels, so object 1 and agent 2 are unplaced together, while
    // agent 1 on vertex 2 keeps its place.
    arrangement.clean_Vertex(1);
    EXPECT_EQ(-1, arrangement.get_ObjectLocation(1));
    EXPECT_EQ(-1, arrangement.get_AgentLocation(2));
    EXPECT_EQ(2, arrangement.get_AgentLocation(1));
    arrangement.get_VertexOccupancy(1, object, agent);
    EXPECT_EQ(0, object);
    EXPECT_EQ(0, agent);

    arrangement.remove_Agent(1);
    arrangement.place_Object(2, 0);
    arrangement.remove_Object(2);
    EXPECT_EQ(-1, arrangement.get_AgentLocation(1));
    EXPECT_EQ(-1, arrangement.get_ObjectLocation(2));
    expect_Consistent(arrangement.m_object_Arrangement);
    expect_Consistent(arrangement.m_agent_Arrangement);
}

TEST(HierarchicalArrangement, CombinedMovesTakeThePartnerAlong)
{
    // Agent 1 stands with object 2 on vertex 0.
    sHierarchicalArrangement by_agent(3, 2, 1);
    // The agent and its object have different numbers on purpose. Code that took the agent's
    // number for the object's would move object 1, which is unplaced, and fail the checks below.
    by_agent.place_Agent(1, 0);
    by_agent.place_Object(2, 0);
    EXPECT_TRUE(by_agent.move_AgentCombined(1, 1));
    EXPECT_EQ(1, by_agent.get_AgentLocation(1));
    EXPECT_EQ(1, by_agent.get_ObjectLocation(2));
    int object, agent;
    by_agent.get_VertexOccupancy(0, object, agent);
    EXPECT_EQ(0, object);
    EXPECT_EQ(0, agent);

    // Repeats the same start but names the object as the one to move. Both ways must lead to the
    // same arrangement, so the results are compared with each other.
    sHierarchicalArrangement by_object(3, 2, 1);
    by_object.place_Agent(1, 0);
    by_object.place_Object(2, 0);
    EXPECT_TRUE(by_object.move_ObjectCombined(2, 1));
    // Occupancy needs its own comparison, since the equality checks below cover the locations
    // only.
    EXPECT_EQ(by_agent.m_object_Arrangement.m_vertex_Occups, by_object.m_object_Arrangement.m_vertex_Occups);
    EXPECT_EQ(by_agent.m_agent_Arrangement.m_vertex_Occups, by_object.m_agent_Arrangement.m_vertex_Occups);
    EXPECT_TRUE(by_agent.m_object_Arrangement == by_object.m_object_Arrangement);
    EXPECT_TRUE(by_agent.m_agent_Arrangement == by_object.m_agent_Arrangement);

    // The plain move shifts the agent alone: it goes on to vertex 2 and the object it was carrying
    // stays on vertex 1.
    by_agent.move_Agent(1, 2);
    EXPECT_EQ(2, by_agent.get_AgentLocation(1));
    EXPECT_EQ(1, by_agent.get_ObjectLocation(2));
}

TEST(HierarchicalArrangement, CombinedMovesWithoutAPartnerChangeNothing)
{
    sHierarchicalArrangement arrangement(3, 2, 2);
    arrangement.place_Agent(1, 0);  // alone
    arrangement.place_Object(1, 1); // alone
    arrangement.place_Agent(2, 2);  // with object 2
    arrangement.place_Object(2, 2);
    // Taken after the last placement; each case below is compared with this one copy, so a change
    // made by an earlier case would also show in the later ones.
    const sHierarchicalArrangement before(arrangement);

    // In the first two rows the entity stands alone. Agent 3 lies past the last agent, so its
    // location reads -1, and agent 0 is the mark for no agent. The last two rows use entities that
    // do have a partner on vertex 2, so only the target can be the reason for refusal.
    struct Case
    {
        const char *what;
        bool by_agent;
        int entity;
        int target;
    } cases[] = {
        {"agent without an object", true, 1, 1},
        {"object without an agent", false, 1, 0},
        {"unplaced agent", true, 3, 1},
        {"agent 0", true, 0, 1},
        {"target above the vertices", true, 2, 3},
        {"negative target", false, 2, -1},
    };
    for (const Case &c : cases)
    {
        bool moved = c.by_agent ? arrangement.move_AgentCombined(c.entity, c.target)
                                : arrangement.move_ObjectCombined(c.entity, c.target);
        EXPECT_FALSE(moved) << c.what;
        // A false result is not enough: a move that shifted one level before noticing the problem
        // would also return false. All four vectors are therefore compared.
        EXPECT_EQ(before.m_object_Arrangement.m_entity_Locs, arrangement.m_object_Arrangement.m_entity_Locs) << c.what;
        EXPECT_EQ(before.m_object_Arrangement.m_vertex_Occups, arrangement.m_object_Arrangement.m_vertex_Occups)
            << c.what;
        EXPECT_EQ(before.m_agent_Arrangement.m_entity_Locs, arrangement.m_agent_Arrangement.m_entity_Locs) << c.what;
        EXPECT_EQ(before.m_agent_Arrangement.m_vertex_Occups, arrangement.m_agent_Arrangement.m_vertex_Occups)
            << c.what;
    }

    // An unplaced object has the location -1, which must not be read as a vertex.
    arrangement.remove_Object(1);
    EXPECT_FALSE(arrangement.move_ObjectCombined(1, 0));

    // The object arrangement is shorter than the agent one: its missing vertex is no target.
    sHierarchicalArrangement uneven(sEntityArrangement(2, 1), sEntityArrangement(3, 1));
    uneven.place_Agent(1, 0);
    uneven.place_Object(1, 0);
    // Vertex 2 exists for the agents, which have three vertices, but not for the objects, which
    // have two. The target must fit both levels before either is changed, or the agent would
    // arrive without its object.
    EXPECT_FALSE(uneven.move_AgentCombined(1, 2));
    EXPECT_EQ(0, uneven.get_AgentLocation(1));
    EXPECT_EQ(0, uneven.get_ObjectLocation(1));
}

// Random legal moves on random arrangements: whatever the mix of lone and combined moves,
// both mappings stay consistent, carried objects end on their carrier's vertex, and nothing
// else moves.
TEST(HierarchicalArrangement, RandomLegalMovesKeepBothArrangementsConsistent)
{
    // A fixed seed makes a failing round repeatable. The engine yields the same numbers
    // everywhere, but std::shuffle may use them differently in another standard library, so the
    // rounds can differ between platforms.
    std::mt19937 random(20261222);
    for (int round = 0; round < 200; ++round)
    {
        // Gives 2 to 10 vertices, 0 to all of them occupied by objects, and 1 to all of them by
        // agents. At least one agent is needed for the choice in each step, and more entities than
        // vertices would read past the shuffled list.
        const int N_Vertices = 2 + random() % 9;
        const int N_Objects = random() % (N_Vertices + 1);
        const int N_Agents = 1 + random() % N_Vertices;
        sUndirectedGraph graph;
        graph.add_Vertices(N_Vertices);
        for (int u = 0; u < N_Vertices; ++u)
        {
            for (int v = u + 1; v < N_Vertices; ++v)
            {
                // Consecutive vertices are always joined, so the graph is connected and each
                // vertex has a neighbor; the remainder by the neighbor count below relies on that.
                // Other pairs get an edge with a chance of one in four.
                if (v == u + 1 || random() % 4 == 0)
                {
                    graph.add_Edge(u, v);
                }
            }
        }

        sHierarchicalArrangement arrangement(N_Vertices, N_Objects, N_Agents);
        // A shuffled list of the vertices hands out distinct places: entity number k takes element
        // k - 1, so no two entities of a kind share a vertex.
        std::vector<int> vertices(N_Vertices);
        for (int v = 0; v < N_Vertices; ++v)
        {
            vertices[v] = v;
        }
        std::shuffle(vertices.begin(), vertices.end(), random);
        for (int o = 1; o <= N_Objects; ++o)
        {
            arrangement.place_Object(o, vertices[o - 1]);
        }
        // Shuffling again makes the agents' places independent of the objects', so some agents
        // start on an object and others alone.
        std::shuffle(vertices.begin(), vertices.end(), random);
        for (int a = 1; a <= N_Agents; ++a)
        {
            arrangement.place_Agent(a, vertices[a - 1]);
        }

        for (int step = 0; step < 50; ++step)
        {
            const sHierarchicalArrangement before(arrangement);
            const int agent = 1 + random() % N_Agents;
            // Always a real vertex: each agent was placed above and no step removes one.
            const int u = arrangement.get_AgentLocation(agent);
            const sVertex *vertex = graph.get_Vertex(u);
            const int v = vertex->calc_NeighborID(random() % vertex->calc_NeighborCount());
            int object_on_u, agent_on_u, object_on_v, agent_on_v;
            // Both vertices are read before the move, because the choice of the move and the later
            // checks refer to what stood there beforehand.
            arrangement.get_VertexOccupancy(u, object_on_u, agent_on_u);
            arrangement.get_VertexOccupancy(v, object_on_v, agent_on_v);
            // Two agents cannot share a vertex, so such a step is skipped but still counts as one
            // of the 50. With as many agents as vertices, a round consists of skipped steps only.
            if (agent_on_v != 0)
            {
                continue;
            }
            // Carrying needs an object to take and a target free of objects. The coin toss sends
            // some of these steps to the plain move, so leaving an object behind is tested as
            // well.
            if (object_on_u != 0 && object_on_v == 0 && random() % 2 == 0)
            {
                if (random() % 2 == 0)
                {
                    ASSERT_TRUE(arrangement.move_AgentCombined(agent, v));
                }
                else
                {
                    // Moving by the object has to find the agent on the same vertex, so it stands
                    // for the same step as the call above and shares the checks that follow.
                    ASSERT_TRUE(arrangement.move_ObjectCombined(object_on_u, v));
                }
                EXPECT_EQ(v, arrangement.get_ObjectLocation(object_on_u));
            }
            else
            {
                // Legal also when the target holds an object: the agent then joins it there and
                // may carry it off in a later step.
                arrangement.move_Agent(agent, v);
                if (object_on_u != 0)
                {
                    EXPECT_EQ(u, arrangement.get_ObjectLocation(object_on_u));
                }
            }
            EXPECT_EQ(v, arrangement.get_AgentLocation(agent));
            expect_Consistent(arrangement.m_object_Arrangement);
            expect_Consistent(arrangement.m_agent_Arrangement);
            for (int a = 1; a <= N_Agents; ++a)
            {
                if (a != agent)
                {
                    EXPECT_EQ(before.get_AgentLocation(a), arrangement.get_AgentLocation(a));
                }
            }
            for (int o = 1; o <= N_Objects; ++o)
            {
                // The object on the old vertex was checked in the branches above. If there was
                // none, object_on_u is 0, which equals no object number, and every object is
                // compared.
                if (o != object_on_u)
                {
                    EXPECT_EQ(before.get_ObjectLocation(o), arrangement.get_ObjectLocation(o));
                }
            }
            // Failed expectations do not stop a test, and a fatal one in the helper ends only the
            // helper. Returning here keeps one broken step from being reported again in the rest
            // of up to 10000 steps.
            if (HasFailure())
            {
                return;
            }
        }
    }
}

/*----------------------------------------------------------------------------*/
// sHierarchicalRelocationInstance

namespace
{

// Path 0-1-2; object 1 and agent 1 start on vertex 0, agent 2 on vertex 2; the goal has
// object 1 and agent 1 on vertex 2 and agent 2 on vertex 1.
sHierarchicalRelocationInstance make_Instance(void)
{
    // Used for its text, not to be solved. Agents cannot pass each other on a path, so agent 1
    // never gets beyond agent 2 as the goal demands; the differing places simply make start and
    // goal easy to tell apart in the output.
    sHierarchicalArrangement initial(3, 1, 2);
    initial.place_Object(1, 0);
    initial.place_Agent(1, 0);
    initial.place_Agent(2, 2);
    sHierarchicalArrangement goal(3, 1, 2);
    goal.place_Object(1, 2);
    goal.place_Agent(1, 2);
    goal.place_Agent(2, 1);
    return sHierarchicalRelocationInstance(make_Path(3), initial, goal);
}

// Written without indentation of its own; tests add a prefix to each line. It has to be kept in
// step with make_Instance, as do the lines of the problem text below.
const char *const INSTANCE_DUMP = "Hierarchical relocation instance: [\n"
                                  "    Environment:\n"
                                  "        Undirected graph: (|V|=3, |E|=2) [\n"
                                  "            Vertex: (id = 0) {1 }\n"
                                  "            Vertex: (id = 1) {0 2 }\n"
                                  "            Vertex: (id = 2) {1 }\n"
                                  "        ]\n"
                                  "    Initial arrangement:\n"
                                  "        Hierarchical arrangement: [\n"
                                  "            Objects:\n"
                                  "                Entity arrangement: (|R| = 1, |V| = 3) [\n"
                                  "                     entity locations: {1#0 }\n"
                                  "                     vertex occupancy: {1#0 0#1 0#2 }\n"
                                  "                ]\n"
                                  "            Agents:\n"
                                  "                Entity arrangement: (|R| = 2, |V| = 3) [\n"
                                  "                     entity locations: {1#0 2#2 }\n"
                                  "                     vertex occupancy: {1#0 0#1 2#2 }\n"
                                  "                ]\n"
                                  "        ]\n"
                                  "    Goal arrangement:\n"
                                  "        Hierarchical arrangement: [\n"
                                  "            Objects:\n"
                                  "                Entity arrangement: (|R| = 1, |V| = 3) [\n"
                                  "                     entity locations: {1#2 }\n"
                                  "                     vertex occupancy: {0#0 0#1 1#2 }\n"
                                  "                ]\n"
                                  "            Agents:\n"
                                  "                Entity arrangement: (|R| = 2, |V| = 3) [\n"
                                  "                     entity locations: {1#2 2#1 }\n"
                                  "                     vertex occupancy: {0#0 2#1 1#2 }\n"
                                  "                ]\n"
                                  "        ]\n"
                                  "]\n";

// Holds nothing taken from a particular instance. Free vertices are stated by facts of their own,
// no_object and no_agent, so the preconditions need no negation, but each action must update these
// facts together with the locations. Moving an agent alone asks nothing about objects, whereas the
// combined move needs a target free of both.
const char *const DOMAIN_PDDL =
    "(define (domain hierarchical_relocation)\n"
    "    (:predicates\n"
    "        (adjacent ?u ?v)\n"
    "        (object_location ?o ?v)\n"
    "        (agent_location ?a ?v)\n"
    "        (no_object ?v)\n"
    "        (no_agent ?v)\n"
    "    )\n"
    "    (:action move_agent\n"
    "        :parameters (?a ?u ?v)\n"
    "        :precondition (and\n"
    "            (agent_location ?a ?u) (no_agent ?v) (adjacent ?u ?v)\n"
    "        )\n"
    "        :effect (and\n"
    "            (agent_location ?a ?v) (not (agent_location ?a ?u)) (no_agent ?u) (not (no_agent ?v))\n"
    "        )\n"
    "    )\n"
    "    (:action move_combined\n"
    "        :parameters (?a ?o ?u ?v)\n"
    "        :precondition (and\n"
    "            (agent_location ?a ?u) (object_location ?o ?u) (no_agent ?v) (no_object ?v) (adjacent ?u ?v)\n"
    "        )\n"
    "        :effect (and\n"
    "            (agent_location ?a ?v) (object_location ?o ?v) (not (agent_location ?a ?u)) (not (object_location ?o ?u)) (no_agent ?u) (no_object ?u) (not (no_agent ?v)) (not (no_object ?v))\n"
    "        )\n"
    "    )\n"
    ")\n";

// Vertices are numbered from 0, objects and agents from 1. Each edge becomes two adjacent facts,
// as the predicate has a direction. Free facts follow by vertex, objects before agents: vertex 0
// holds both kinds at the start and gets none, vertex 1 gets two, and vertex 2, with agent 2 on
// it, gets only no_object. The space after "(and" belongs to the expected text.
const char *const PROBLEM_PDDL = "(define (problem hierarchical_relocation_instance)\n"
                                 "    (:domain hierarchical_relocation)\n"
                                 "    (:objects\n"
                                 "        v0\n"
                                 "        v1\n"
                                 "        v2\n"
                                 "        o1\n"
                                 "        a1\n"
                                 "        a2\n"
                                 "    )\n"
                                 "    (:init\n"
                                 "        (adjacent v0 v1)\n"
                                 "        (adjacent v1 v0)\n"
                                 "        (adjacent v1 v2)\n"
                                 "        (adjacent v2 v1)\n"
                                 "        (object_location o1 v0)\n"
                                 "        (agent_location a1 v0)\n"
                                 "        (agent_location a2 v2)\n"
                                 "        (no_object v1)\n"
                                 "        (no_agent v1)\n"
                                 "        (no_object v2)\n"
                                 "    )\n"
                                 "    (:goal (and \n"
                                 "        (object_location o1 v2)\n"
                                 "        (agent_location a1 v2)\n"
                                 "        (agent_location a2 v1)\n"
                                 "        (no_object v0)\n"
                                 "        (no_agent v0)\n"
                                 "        (no_object v1)\n"
                                 "    ))\n"
                                 ")\n";

} // namespace

TEST(HierarchicalInstance, WritersAreExactAtEveryIndentation)
{
    const sHierarchicalRelocationInstance instance = make_Instance();
    // The tab shows that the indentation is copied as given and not turned into a number of
    // spaces.
    for (const std::string indent : {"", "  ", "\t"})
    {
        EXPECT_EQ(prefix_Lines(INSTANCE_DUMP, indent), capture_Stream([&](FILE *f) { instance.to_Stream(f, indent); }));
        EXPECT_EQ(prefix_Lines(DOMAIN_PDDL, indent),
                  capture_Stream([&](FILE *f) { instance.to_Stream_domainPDDL(f, indent); }));
        EXPECT_EQ(prefix_Lines(PROBLEM_PDDL, indent),
                  capture_Stream([&](FILE *f) { instance.to_Stream_problemPDDL(f, indent); }));
    }
}

TEST(HierarchicalInstance, ProblemEdgesFollowTheEdgeOrderAndEndpointRoles)
{
    sUndirectedGraph graph;
    graph.add_Vertices(3);
    // The first edge is entered from the higher vertex to the lower one. The writer must keep both
    // the order of insertion and the roles of the endpoints, so v2 v0 comes before v0 v2; sorting
    // by vertex would put them the other way round.
    graph.add_Edge(2, 0);
    graph.add_Edge(1, 2);
    // Without entities the free facts follow the edges directly, so the expected excerpt also
    // fixes where the list of edges ends.
    sHierarchicalArrangement arrangement(3, 0, 0);
    const sHierarchicalRelocationInstance instance(graph, arrangement, arrangement);
    const std::string text = capture_Stream([&](FILE *f) { instance.to_Stream_problemPDDL(f, ""); });
    EXPECT_NE(std::string::npos,
              text.find("    (:init\n"
                        "        (adjacent v2 v0)\n"
                        "        (adjacent v0 v2)\n"
                        "        (adjacent v1 v2)\n"
                        "        (adjacent v2 v1)\n"
                        "        (no_object v0)\n"))
        << text;
}

TEST(HierarchicalInstance, AgentsWithoutObjectsLeaveEveryVertexFreeOfObjects)
{
    // With no objects, the object list and the location facts have no line for them, yet each
    // vertex still gets its no_object fact in both start and goal. The no_agent fact goes to the
    // vertex the agent is not on: v1 at the start, v0 in the goal.
    sHierarchicalArrangement initial(2, 0, 1);
    initial.place_Agent(1, 0);
    sHierarchicalArrangement goal(2, 0, 1);
    goal.place_Agent(1, 1);
    const sHierarchicalRelocationInstance instance(make_Path(2), initial, goal);
    EXPECT_EQ("(define (problem hierarchical_relocation_instance)\n"
              "    (:domain hierarchical_relocation)\n"
              "    (:objects\n"
              "        v0\n"
              "        v1\n"
              "        a1\n"
              "    )\n"
              "    (:init\n"
              "        (adjacent v0 v1)\n"
              "        (adjacent v1 v0)\n"
              "        (agent_location a1 v0)\n"
              "        (no_object v0)\n"
              "        (no_object v1)\n"
              "        (no_agent v1)\n"
              "    )\n"
              "    (:goal (and \n"
              "        (agent_location a1 v1)\n"
              "        (no_object v0)\n"
              "        (no_agent v0)\n"
              "        (no_object v1)\n"
              "    ))\n"
              ")\n",
              capture_Stream([&](FILE *f) { instance.to_Stream_problemPDDL(f, ""); }));
}

TEST(HierarchicalInstance, UnplacedEntitiesAreWrittenAtVertexMinusOne)
{
    // Object 1 is left unplaced and keeps the location -1. The writer does not skip it but puts
    // the number behind the v like any other, which gives v-1.
    sHierarchicalArrangement initial(2, 1, 1);
    initial.place_Agent(1, 1);
    const sHierarchicalRelocationInstance instance(make_Path(2), initial, initial);
    const std::string text = capture_Stream([&](FILE *f) { instance.to_Stream_problemPDDL(f, ""); });
    EXPECT_NE(std::string::npos, text.find("        (object_location o1 v-1)\n"));
    EXPECT_NE(std::string::npos, text.find("        (agent_location a1 v1)\n"));
}

TEST(HierarchicalInstance, CopiesAreIndependent)
{
    sHierarchicalRelocationInstance original = make_Instance();
    sHierarchicalRelocationInstance copy(original);
    sHierarchicalRelocationInstance assigned;
    assigned = original;
    // One change goes to the start of the copy and one to the goal of the assigned instance, so
    // sharing either arrangement with the original would alter the original's dump.
    copy.m_initial_arrangement.move_Agent(2, 1);
    assigned.m_goal_arrangement.clean_Vertex(2);
    EXPECT_EQ(INSTANCE_DUMP, capture_Stream([&](FILE *f) { original.to_Stream(f, ""); }));
    // The graph has to come along in both ways of copying. Adjacency is asked from 2 to 1, against
    // the direction in which the edge was added.
    EXPECT_EQ(2, copy.m_environment.get_EdgeCount());
    EXPECT_TRUE(assigned.m_environment.is_Adjacent(2, 1));
}

TEST_F(HierarchicalInstanceFiles, FileWritersWriteTheStreamTexts)
{
    const sHierarchicalRelocationInstance instance = make_Instance();
    // The first call passes an indentation and the second relies on the default, which must match
    // the text without a prefix.
    EXPECT_EQ(0, instance.to_File_domainPDDL(path("domain.pddl"), "  "));
    EXPECT_EQ(prefix_Lines(DOMAIN_PDDL, "  "), read_File(path("domain.pddl")));
    EXPECT_EQ(0, instance.to_File_problemPDDL(path("problem.pddl")));
    EXPECT_EQ(PROBLEM_PDDL, read_File(path("problem.pddl")));

    // The CNF slot has no encoding behind it: it empties the file it is given.
    EXPECT_EQ(0, instance.to_File_domainPDDL(path("instance.cnf")));
    EXPECT_EQ(0, instance.to_File_CNFsat(path("instance.cnf"), 4));
    EXPECT_EQ("", read_File(path("instance.cnf")));
    EXPECT_EQ("", capture_Stream([&](FILE *f) { instance.to_Stream_CNFsat(f, 4, "  "); }));
}

TEST_F(HierarchicalInstanceFiles, FileWritersReportFilesThatCannotBeOpened)
{
    const sHierarchicalRelocationInstance instance = make_Instance();
    // The parent directory does not exist, so opening for writing fails whatever rights the user
    // running the tests has.
    const std::string missing = path("no_such_directory/file");
    EXPECT_EQ(sHIERARCHICAL_PDDL_OPEN_ERROR, instance.to_File_domainPDDL(missing));
    EXPECT_EQ(sHIERARCHICAL_PDDL_OPEN_ERROR, instance.to_File_problemPDDL(missing));
    EXPECT_EQ(sHIERARCHICAL_CNF_OPEN_ERROR, instance.to_File_CNFsat(missing, 1));
    // Fixes the numbers themselves. The checks above use the names and would still pass if the
    // codes were renumbered.
    EXPECT_EQ(-5002, sHIERARCHICAL_PDDL_OPEN_ERROR);
    EXPECT_EQ(-5003, sHIERARCHICAL_CNF_OPEN_ERROR);
}
