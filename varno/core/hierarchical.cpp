/*
 * Tracks where objects and agents stand on the vertices of a graph, and writes the task of getting
 * from an initial to a goal placement as PDDL text. Each of the two layers keeps a pair of
 * mirrored tables, entity to vertex and vertex to entity, which a move updates together. A
 * combined move finds the partner through the vertex both stand on and then moves the two layers
 * alike. The instance joins a graph with two such placements; its screen and file writers choose a
 * stream and leave the text to the to_Stream methods.
 */
#include "varno/core/hierarchical.h"
#include "varno/core/output.h"

#include "varno/core/types.h"

#include <algorithm>

namespace sVarno
{

/*----------------------------------------------------------------------------*/
// sEntityArrangement

sEntityArrangement::sEntityArrangement() {}

// Entity numbers start at 1, so the location table has one slot more than there are entities and
// slot 0 stays at -1. Location -1 means not placed, occupancy 0 means free. For 3 vertices and 2
// entities the tables start as {-1, -1, -1} and {0, 0, 0}; negative counts give empty tables.
sEntityArrangement::sEntityArrangement(int N_Vertices, int N_Entities)
    : m_entity_Locs(N_Entities + 1 > 0 ? N_Entities + 1 : 0, -1), m_vertex_Occups(N_Vertices > 0 ? N_Vertices : 0, 0)
{
}

sEntityArrangement::sEntityArrangement(const sEntityArrangement &arrangement)
    : m_entity_Locs(arrangement.m_entity_Locs), m_vertex_Occups(arrangement.m_vertex_Occups)
{
}

sEntityArrangement &sEntityArrangement::operator=(const sEntityArrangement &arrangement)
{
    m_entity_Locs = arrangement.m_entity_Locs;
    m_vertex_Occups = arrangement.m_vertex_Occups;
    return *this;
}

// A right-hand side shorter than this one has no entry to compare with: it is unequal.
bool sEntityArrangement::operator==(const sEntityArrangement &arrangement) const
{
    if (m_entity_Locs.size() > arrangement.m_entity_Locs.size())
    {
        return false;
    }
    // Locations alone decide; the occupancy table is the same information seen from the vertices
    // and is not compared.
    return std::equal(m_entity_Locs.begin(), m_entity_Locs.end(), arrangement.m_entity_Locs.begin());
}

// Lexicographic: for operands of one entity count the entry-by-entry comparison, and still a
// strict order for operands of different lengths.
bool sEntityArrangement::operator<(const sEntityArrangement &arrangement) const
{
    // Slot 0 is -1 on both sides, so the lowest-numbered entity whose location differs decides:
    // {-1, 2, 5} comes before {-1, 3, 0}.
    return std::lexicographical_compare(m_entity_Locs.begin(), m_entity_Locs.end(), arrangement.m_entity_Locs.begin(),
                                        arrangement.m_entity_Locs.end());
}

// Takes off the unused slot 0. A default-constructed arrangement has no slots at all and answers
// -1, which makes loops from 1 up to the count run zero times.
int sEntityArrangement::get_EntityCount(void) const { return (int)m_entity_Locs.size() - 1; }

int sEntityArrangement::get_VertexCount(void) const { return (int)m_vertex_Occups.size(); }

bool sEntityArrangement::is_Entity(int entity_id) const
{
    // Number 0 is refused, which lets 0 stand for "no entity" in the occupancy table without ever
    // being taken for a location index.
    return entity_id >= 1 && entity_id < (int)m_entity_Locs.size();
}

bool sEntityArrangement::is_Vertex(int vertex_id) const
{
    return vertex_id >= 0 && vertex_id < (int)m_vertex_Occups.size();
}

int sEntityArrangement::get_EntityLocation(int entity_id) const
{
    // An unknown entity gets the same answer as one that is not placed.
    return is_Entity(entity_id) ? m_entity_Locs[entity_id] : -1;
}

int sEntityArrangement::get_VertexOccupancy(int vertex_id) const
{
    // An unknown vertex gets the same answer as a free one, so callers that must tell them apart
    // have to check the number themselves.
    return is_Vertex(vertex_id) ? m_vertex_Occups[vertex_id] : 0;
}

// Writes both tables but clears no earlier entry, so it suits an entity not yet placed and a free
// vertex; move_Entity also frees the vertex left behind. Invalid numbers leave both tables
// untouched.
void sEntityArrangement::place_Entity(int entity_id, int vertex_id)
{
    if (is_Entity(entity_id) && is_Vertex(vertex_id))
    {
        m_entity_Locs[entity_id] = vertex_id;
        m_vertex_Occups[vertex_id] = entity_id;
    }
}

void sEntityArrangement::remove_Entity(int entity_id)
{
    if (is_Entity(entity_id))
    {
        int vertex_id = m_entity_Locs[entity_id];
        // The location is -1 for an entity that is not placed; then there is no occupancy to
        // reset.
        if (is_Vertex(vertex_id))
        {
            m_vertex_Occups[vertex_id] = 0;
        }
        m_entity_Locs[entity_id] = -1;
    }
}

// The counterpart of remove_Entity, starting from the vertex: the occupant must be read before its
// entry is zeroed, or its location could no longer be found.
void sEntityArrangement::clean_Vertex(int vertex_id)
{
    if (is_Vertex(vertex_id))
    {
        int entity_id = m_vertex_Occups[vertex_id];
        if (is_Entity(entity_id))
        {
            m_entity_Locs[entity_id] = -1;
        }
        m_vertex_Occups[vertex_id] = 0;
    }
}

// Moving entity 2 from vertex 4 to 7 sets occupancy 4 to 0, location 2 to 7 and occupancy 7 to 2.
// An entity without a location is simply placed. Whether the destination is free or adjacent is
// not tested here; callers have to see to that.
void sEntityArrangement::move_Entity(int entity_id, int dest_vertex_id)
{
    if (is_Entity(entity_id) && is_Vertex(dest_vertex_id))
    {
        int vertex_id = m_entity_Locs[entity_id];
        if (is_Vertex(vertex_id))
        {
            // Freed before the destination is written: when both are the same vertex, the later
            // write restores the occupant, while the opposite order would leave the vertex marked
            // free.
            m_vertex_Occups[vertex_id] = 0;
        }
        m_entity_Locs[entity_id] = dest_vertex_id;
        m_vertex_Occups[dest_vertex_id] = entity_id;
    }
}

void sEntityArrangement::to_Screen(const std::string &indent) const { to_Stream(sGet_Output(), indent); }

void sEntityArrangement::to_Stream(FILE *output, const std::string &indent) const
{
    fprintf(output, "%sEntity arrangement: (|R| = %ld, |V| = %ld) [\n", indent.c_str(), (long)get_EntityCount(),
            (long)get_VertexCount());

    fprintf(output, "%s%s entity locations: {", indent.c_str(), sVARNO_INDENT.c_str());
    for (int entity_id = 1; entity_id < (int)m_entity_Locs.size(); ++entity_id)
    {
        fprintf(output, "%d#%d ", entity_id, m_entity_Locs[entity_id]);
    }
    fprintf(output, "}\n");

    fprintf(output, "%s%s vertex occupancy: {", indent.c_str(), sVARNO_INDENT.c_str());
    for (int vertex_id = 0; vertex_id < (int)m_vertex_Occups.size(); ++vertex_id)
    {
        // The entity comes first here as well, so both lists read entity#vertex: 2#7 is entity 2
        // on vertex 7, and 0#3 is a free vertex 3.
        fprintf(output, "%d#%d ", m_vertex_Occups[vertex_id], vertex_id);
    }
    fprintf(output, "}\n");

    fprintf(output, "%s]\n", indent.c_str());
}

/*----------------------------------------------------------------------------*/
// sHierarchicalArrangement

sHierarchicalArrangement::sHierarchicalArrangement() {}

// Both layers get the same number of vertices, so a vertex number valid in one is valid in the
// other.
sHierarchicalArrangement::sHierarchicalArrangement(int N_Vertices, int N_Objects, int N_Agents)
    : m_object_Arrangement(N_Vertices, N_Objects), m_agent_Arrangement(N_Vertices, N_Agents)
{
}

// Nothing here makes the two layers agree on their vertex count; the combined moves check the
// destination against both for this reason.
sHierarchicalArrangement::sHierarchicalArrangement(const sEntityArrangement &object_arrangement,
                                                   const sEntityArrangement &agent_arrangement)
    : m_object_Arrangement(object_arrangement), m_agent_Arrangement(agent_arrangement)
{
}

sHierarchicalArrangement::sHierarchicalArrangement(const sHierarchicalArrangement &arrangement)
    : m_object_Arrangement(arrangement.m_object_Arrangement), m_agent_Arrangement(arrangement.m_agent_Arrangement)
{
}

sHierarchicalArrangement &sHierarchicalArrangement::operator=(const sHierarchicalArrangement &arrangement)
{
    m_object_Arrangement = arrangement.m_object_Arrangement;
    m_agent_Arrangement = arrangement.m_agent_Arrangement;
    return *this;
}

// Answers for the object layer; the agent layer has the same count when both were sized together.
int sHierarchicalArrangement::get_VertexCount(void) const { return m_object_Arrangement.get_VertexCount(); }

int sHierarchicalArrangement::get_ObjectCount(void) const { return m_object_Arrangement.get_EntityCount(); }

int sHierarchicalArrangement::get_AgentCount(void) const { return m_agent_Arrangement.get_EntityCount(); }

int sHierarchicalArrangement::get_ObjectLocation(int object_id) const
{
    return m_object_Arrangement.get_EntityLocation(object_id);
}

int sHierarchicalArrangement::get_AgentLocation(int agent_id) const
{
    return m_agent_Arrangement.get_EntityLocation(agent_id);
}

// Both outputs are always written, with 0 for a layer in which the vertex is free or does not
// exist.
void sHierarchicalArrangement::get_VertexOccupancy(int vertex_id, int &object_id, int &agent_id) const
{
    object_id = m_object_Arrangement.get_VertexOccupancy(vertex_id);
    agent_id = m_agent_Arrangement.get_VertexOccupancy(vertex_id);
}

// Touches the object layer alone: an agent on the same vertex is neither needed nor affected.
void sHierarchicalArrangement::place_Object(int object_id, int vertex_id)
{
    m_object_Arrangement.place_Entity(object_id, vertex_id);
}

void sHierarchicalArrangement::remove_Object(int object_id) { m_object_Arrangement.remove_Entity(object_id); }

void sHierarchicalArrangement::place_Agent(int agent_id, int vertex_id)
{
    m_agent_Arrangement.place_Entity(agent_id, vertex_id);
}

void sHierarchicalArrangement::remove_Agent(int agent_id) { m_agent_Arrangement.remove_Entity(agent_id); }

void sHierarchicalArrangement::clean_Vertex(int vertex_id)
{
    m_object_Arrangement.clean_Vertex(vertex_id);
    m_agent_Arrangement.clean_Vertex(vertex_id);
}

// An object on the vertex the agent leaves stays behind; move_AgentCombined is the call that takes
// it along.
void sHierarchicalArrangement::move_Agent(int agent_id, int dest_vertex_id)
{
    m_agent_Arrangement.move_Entity(agent_id, dest_vertex_id);
}

// Moving only one of the pair would leave the object and its carrier on different vertices,
// so the target must be a vertex of both arrangements before anything moves.
bool sHierarchicalArrangement::is_CommonVertex(int vertex_id) const
{
    return vertex_id >= 0 && vertex_id < m_object_Arrangement.get_VertexCount()
        && vertex_id < m_agent_Arrangement.get_VertexCount();
}

// Callers check both numbers and the destination beforehand. Each layer skips invalid arguments on
// its own, so an unchecked call could move one of the two and not the other.
void sHierarchicalArrangement::move_Pair(int object_id, int agent_id, int dest_vertex_id)
{
    m_object_Arrangement.move_Entity(object_id, dest_vertex_id);
    m_agent_Arrangement.move_Entity(agent_id, dest_vertex_id);
}

// With agent 3 and object 2 both on vertex 5, a move to 6 puts both on 6 and returns true. False
// means that nothing changed: the agent is not placed, the destination is not a vertex of both
// layers, or there is no object to carry.
bool sHierarchicalArrangement::move_AgentCombined(int agent_id, int dest_vertex_id)
{
    int vertex_id = m_agent_Arrangement.get_EntityLocation(agent_id);
    if (vertex_id < 0 || !is_CommonVertex(dest_vertex_id))
    {
        return false;
    }
    // Looks for the load in the object layer at the agent's vertex. A vertex unknown to that layer
    // answers 0 and is treated like one without an object.
    int object_id = m_object_Arrangement.get_VertexOccupancy(vertex_id);
    if (object_id <= 0)
    {
        return false;
    }
    move_Pair(object_id, agent_id, dest_vertex_id);
    return true;
}

// The same move seen from the object: the agent found on its vertex becomes the carrier, and
// without one the object does not move.
bool sHierarchicalArrangement::move_ObjectCombined(int object_id, int dest_vertex_id)
{
    int vertex_id = m_object_Arrangement.get_EntityLocation(object_id);
    if (vertex_id < 0 || !is_CommonVertex(dest_vertex_id))
    {
        return false;
    }
    int agent_id = m_agent_Arrangement.get_VertexOccupancy(vertex_id);
    if (agent_id <= 0)
    {
        return false;
    }
    move_Pair(object_id, agent_id, dest_vertex_id);
    return true;
}

void sHierarchicalArrangement::to_Screen(const std::string &indent) const { to_Stream(sGet_Output(), indent); }

void sHierarchicalArrangement::to_Stream(FILE *output, const std::string &indent) const
{
    // Two levels deeper, because the headings printed here already use one level.
    const std::string nested = indent + sVARNO_INDENT + sVARNO_INDENT;

    fprintf(output, "%sHierarchical arrangement: [\n", indent.c_str());
    fprintf(output, "%s%sObjects:\n", indent.c_str(), sVARNO_INDENT.c_str());
    m_object_Arrangement.to_Stream(output, nested);
    fprintf(output, "%s%sAgents:\n", indent.c_str(), sVARNO_INDENT.c_str());
    m_agent_Arrangement.to_Stream(output, nested);
    fprintf(output, "%s]\n", indent.c_str());
}

/*----------------------------------------------------------------------------*/
// sHierarchicalRelocationInstance

sHierarchicalRelocationInstance::sHierarchicalRelocationInstance() {}

sHierarchicalRelocationInstance::sHierarchicalRelocationInstance(const sUndirectedGraph &environment,
                                                                 const sHierarchicalArrangement &initial_arrangement,
                                                                 const sHierarchicalArrangement &goal_arrangement)
    : m_environment(environment), m_initial_arrangement(initial_arrangement), m_goal_arrangement(goal_arrangement)
{
}

sHierarchicalRelocationInstance::sHierarchicalRelocationInstance(const sHierarchicalRelocationInstance &instance)
    : m_environment(instance.m_environment), m_initial_arrangement(instance.m_initial_arrangement),
      m_goal_arrangement(instance.m_goal_arrangement)
{
}

sHierarchicalRelocationInstance &sHierarchicalRelocationInstance::operator=(
    const sHierarchicalRelocationInstance &instance)
{
    m_environment = instance.m_environment;
    m_initial_arrangement = instance.m_initial_arrangement;
    m_goal_arrangement = instance.m_goal_arrangement;
    return *this;
}

void sHierarchicalRelocationInstance::to_Screen(const std::string &indent) const { to_Stream(sGet_Output(), indent); }

void sHierarchicalRelocationInstance::to_Stream(FILE *output, const std::string &indent) const
{
    const std::string nested = indent + sVARNO_INDENT + sVARNO_INDENT;

    fprintf(output, "%sHierarchical relocation instance: [\n", indent.c_str());
    fprintf(output, "%s%sEnvironment:\n", indent.c_str(), sVARNO_INDENT.c_str());
    // The variant without the edge list: the edges still show up as the neighbour numbers of each
    // vertex.
    m_environment.to_Stream_vertices(output, nested);
    fprintf(output, "%s%sInitial arrangement:\n", indent.c_str(), sVARNO_INDENT.c_str());
    m_initial_arrangement.to_Stream(output, nested);
    fprintf(output, "%s%sGoal arrangement:\n", indent.c_str(), sVARNO_INDENT.c_str());
    m_goal_arrangement.to_Stream(output, nested);
    fprintf(output, "%s]\n", indent.c_str());
}

void sHierarchicalRelocationInstance::to_Screen_domainPDDL(const std::string &indent) const
{
    to_Stream_domainPDDL(sGet_Output(), indent);
}

void sHierarchicalRelocationInstance::to_Screen_problemPDDL(const std::string &indent) const
{
    to_Stream_problemPDDL(sGet_Output(), indent);
}

void sHierarchicalRelocationInstance::to_Screen_CNFsat(int layer_count, const std::string &indent) const
{
    to_Stream_CNFsat(sGet_Output(), layer_count, indent);
}

int sHierarchicalRelocationInstance::to_File_domainPDDL(const std::string &filename, const std::string &indent) const
{
    FILE *output = fopen(filename.c_str(), "w");
    if (output == nullptr)
    {
        return sHIERARCHICAL_PDDL_OPEN_ERROR;
    }
    to_Stream_domainPDDL(output, indent);
    // Closing is part of writing: a false answer here becomes sHIERARCHICAL_WRITE_ERROR even
    // though the file was opened.
    if (!sClose_Written(output))
    {
        return sHIERARCHICAL_WRITE_ERROR;
    }
    return sRESULT_SUCCESS;
}

int sHierarchicalRelocationInstance::to_File_problemPDDL(const std::string &filename, const std::string &indent) const
{
    FILE *output = fopen(filename.c_str(), "w");
    if (output == nullptr)
    {
        return sHIERARCHICAL_PDDL_OPEN_ERROR;
    }
    to_Stream_problemPDDL(output, indent);
    if (!sClose_Written(output))
    {
        return sHIERARCHICAL_WRITE_ERROR;
    }
    return sRESULT_SUCCESS;
}

int sHierarchicalRelocationInstance::to_File_CNFsat(const std::string &filename, int layer_count,
                                                    const std::string &indent) const
{
    FILE *output = fopen(filename.c_str(), "w");
    if (output == nullptr)
    {
        // The CNF writer has an open error of its own, distinct from the one both PDDL writers
        // share.
        return sHIERARCHICAL_CNF_OPEN_ERROR;
    }
    to_Stream_CNFsat(output, layer_count, indent);
    if (!sClose_Written(output))
    {
        return sHIERARCHICAL_WRITE_ERROR;
    }
    return sRESULT_SUCCESS;
}

// Both actions delete the facts of the vertex the entities leave: otherwise a plan may place
// one agent or object on two vertices at once.
void sHierarchicalRelocationInstance::to_Stream_domainPDDL(FILE *output, const std::string &indent) const
{
    const char *s = indent.c_str();
    const char *I = sVARNO_INDENT.c_str();

    // The problem text names this domain in its :domain line; the two spellings have to change
    // together.
    fprintf(output, "%s(define (domain hierarchical_relocation)\n", s);
    fprintf(output, "%s%s(:predicates\n", s, I);
    // Predicates and parameters carry no types. What keeps ?a, ?o, ?u and ?v to their roles is
    // that the preconditions ask for location and adjacency facts, which the problem text states
    // with matching arguments.
    fprintf(output, "%s%s%s(adjacent ?u ?v)\n", s, I, I);
    fprintf(output, "%s%s%s(object_location ?o ?v)\n", s, I, I);
    fprintf(output, "%s%s%s(agent_location ?a ?v)\n", s, I, I);
    // Emptiness is a fact of its own, so the preconditions can ask for a free vertex without
    // negation. The price is that each effect must keep these facts in step with the location
    // facts.
    fprintf(output, "%s%s%s(no_object ?v)\n", s, I, I);
    fprintf(output, "%s%s%s(no_agent ?v)\n", s, I, I);
    fprintf(output, "%s%s)\n", s, I);
    fprintf(output, "%s%s(:action move_agent\n", s, I);
    fprintf(output, "%s%s%s:parameters (?a ?u ?v)\n", s, I, I);
    fprintf(output, "%s%s%s:precondition (and\n", s, I, I);
    // Objects are not mentioned, so an agent may step onto a vertex that holds an object, or leave
    // one behind.
    fprintf(output, "%s%s%s%s(agent_location ?a ?u) (no_agent ?v) (adjacent ?u ?v)\n", s, I, I, I);
    fprintf(output, "%s%s%s)\n", s, I, I);
    fprintf(output, "%s%s%s:effect (and\n", s, I, I);
    // For a1 going from v0 to v1: a1 is at v1 and no longer at v0, v0 gains no_agent and v1 loses
    // it.
    fprintf(output, "%s%s%s%s(agent_location ?a ?v) (not (agent_location ?a ?u)) (no_agent ?u) (not (no_agent ?v))\n",
            s, I, I, I);
    fprintf(output, "%s%s%s)\n", s, I, I);
    fprintf(output, "%s%s)\n", s, I);
    fprintf(output, "%s%s(:action move_combined\n", s, I);
    fprintf(output, "%s%s%s:parameters (?a ?o ?u ?v)\n", s, I, I);
    fprintf(output, "%s%s%s:precondition (and\n", s, I, I);
    // Agent and object must share ?u, and ?v must be free of both kinds. No action moves an object
    // by itself, so objects travel only with an agent.
    fprintf(output,
            "%s%s%s%s(agent_location ?a ?u) (object_location ?o ?u) (no_agent ?v) (no_object ?v) (adjacent ?u ?v)\n", s,
            I, I, I);
    fprintf(output, "%s%s%s)\n", s, I, I);
    fprintf(output, "%s%s%s:effect (and\n", s, I, I);
    fprintf(
        output,
        "%s%s%s%s(agent_location ?a ?v) (object_location ?o ?v) (not (agent_location ?a ?u)) (not (object_location ?o ?u)) (no_agent ?u) (no_object ?u) (not (no_agent ?v)) (not (no_object ?v))\n",
        s, I, I, I);
    fprintf(output, "%s%s%s)\n", s, I, I);
    fprintf(output, "%s%s)\n", s, I);
    fprintf(output, "%s)\n", s);
}

namespace
{

// The location facts of one hierarchical arrangement, then the free-vertex facts, one vertex
// at a time (objects before agents); shared by the init and the goal sections.
void write_ArrangementFacts(FILE *output, const char *s, const char *I, const sHierarchicalArrangement &arrangement,
                            int N_Vertices, int N_Objects, int N_Agents)
{
    // Starts at 1 like the numbering of the entities. Object 1 on vertex 4 gives (object_location
    // o1 v4).
    for (int object_id = 1; object_id <= N_Objects; ++object_id)
    {
        fprintf(output, "%s%s%s(object_location o%d v%d)\n", s, I, I, object_id,
                arrangement.get_ObjectLocation(object_id));
    }
    for (int agent_id = 1; agent_id <= N_Agents; ++agent_id)
    {
        fprintf(output, "%s%s%s(agent_location a%d v%d)\n", s, I, I, agent_id, arrangement.get_AgentLocation(agent_id));
    }
    for (int vertex_id = 0; vertex_id < N_Vertices; ++vertex_id)
    {
        int object_id, agent_id;
        arrangement.get_VertexOccupancy(vertex_id, object_id, agent_id);
        // Occupancy 0 marks a free vertex. In the init section these facts are indispensable: PDDL
        // takes an unstated fact as false, so no action would find a free target without them.
        if (object_id == 0)
        {
            fprintf(output, "%s%s%s(no_object v%d)\n", s, I, I, vertex_id);
        }
        if (agent_id == 0)
        {
            fprintf(output, "%s%s%s(no_agent v%d)\n", s, I, I, vertex_id);
        }
    }
}

} // namespace

void sHierarchicalRelocationInstance::to_Stream_problemPDDL(FILE *output, const std::string &indent) const
{
    const char *s = indent.c_str();
    const char *I = sVARNO_INDENT.c_str();
    const int N_Vertices = m_environment.get_VertexCount();
    // The counts come from the initial arrangement and serve both sections, so the goal
    // arrangement has to number the same objects and agents.
    const int N_Objects = m_initial_arrangement.get_ObjectCount();
    const int N_Agents = m_initial_arrangement.get_AgentCount();

    fprintf(output, "%s(define (problem hierarchical_relocation_instance)\n", s);
    fprintf(output, "%s%s(:domain hierarchical_relocation)\n", s, I);
    fprintf(output, "%s%s(:objects\n", s, I);
    // The letters keep the three number ranges apart: vertex 1, object 1 and agent 1 become v1, o1
    // and a1. The facts further down build their names in the same way.
    for (int vertex_id = 0; vertex_id < N_Vertices; ++vertex_id)
    {
        fprintf(output, "%s%s%sv%d\n", s, I, I, vertex_id);
    }
    for (int object_id = 1; object_id <= N_Objects; ++object_id)
    {
        fprintf(output, "%s%s%so%d\n", s, I, I, object_id);
    }
    for (int agent_id = 1; agent_id <= N_Agents; ++agent_id)
    {
        fprintf(output, "%s%s%sa%d\n", s, I, I, agent_id);
    }
    fprintf(output, "%s%s)\n", s, I);

    fprintf(output, "%s%s(:init\n", s, I);
    for (const sEdge &edge : m_environment.m_Edges)
    {
        int u = edge.m_arc_vu.m_target->m_id;
        int v = edge.m_arc_uv.m_target->m_id;
        // The adjacent predicate is directed while the graph is not, so an edge gives two facts;
        // with one of them missing, nothing could move along that edge in the opposite direction.
        fprintf(output, "%s%s%s(adjacent v%d v%d)\n", s, I, I, u, v);
        fprintf(output, "%s%s%s(adjacent v%d v%d)\n", s, I, I, v, u);
    }
    write_ArrangementFacts(output, s, I, m_initial_arrangement, N_Vertices, N_Objects, N_Agents);
    fprintf(output, "%s%s)\n", s, I);

    fprintf(output, "%s%s(:goal (and \n", s, I);
    // The free-vertex facts become goal conditions too, next to the locations, all inside the
    // single conjunction opened above.
    write_ArrangementFacts(output, s, I, m_goal_arrangement, N_Vertices, N_Objects, N_Agents);
    // Closes the conjunction and the goal section; the parenthesis after it closes the whole
    // definition.
    fprintf(output, "%s%s))\n", s, I);
    fprintf(output, "%s)\n", s);
}

// No encoding of the hierarchical variant exists yet; the slot keeps the writer family
// complete, so the file variant only creates (or empties) its file.
void sHierarchicalRelocationInstance::to_Stream_CNFsat(FILE *, int, const std::string &) const {}

} // namespace sVarno
