/*
 * The hierarchical variant of relocation: agents move by themselves, objects move only when
 * an agent carries them. At most one agent and at most one object stand on a vertex.
 *
 *   sEntityArrangement(N_Vertices, N_Entities)    two-way map entity 1 … N <-> vertex
 *     get_EntityCount / get_VertexCount
 *     get_EntityLocation (-1 = unplaced) / get_VertexOccupancy (0 = none)
 *     place_Entity / remove_Entity / clean_Vertex / move_Entity (counts nothing)
 *     operator== / operator<                      by the location vectors (lexicographic)
 *   sHierarchicalArrangement(N_Vertices, N_Objects, N_Agents)
 *     get_ObjectLocation / get_AgentLocation / get_VertexOccupancy(vertex, object, agent)
 *     place_/remove_Object, place_/remove_Agent, clean_Vertex (both kinds)
 *     move_Agent                                  the agent alone
 *     move_AgentCombined / move_ObjectCombined    agent and object together; false, and
 *                                                 nothing changed, without a partner
 *   sHierarchicalRelocationInstance(graph, initial, goal)
 *     to_Screen / to_Stream                       readable dump
 *     to_{Screen,Stream,File}_domainPDDL / _problemPDDL
 *     to_{Screen,Stream,File}_CNFsat              no encoding yet: writes nothing
 *
 * The change operations trust the caller about legality (adjacency, free targets), but a
 * number outside the vectors, or an unplaced entity's -1 location, never indexes them: such
 * a call does nothing and the queries answer -1 / 0.
 */
#ifndef VARNO_CORE_HIERARCHICAL_H
#define VARNO_CORE_HIERARCHICAL_H

#include "varno/core/graph.h"

#include <cstdio>
#include <string>
#include <vector>

namespace sVarno
{

class sEntityArrangement
{
public:
    typedef std::vector<int> Entities_vector;
    typedef std::vector<int> Vertices_vector;

public:
    sEntityArrangement();
    // Vertex count first, entity count second; an entity count of -1 leaves no location entries.
    sEntityArrangement(int N_Vertices, int N_Entities);
    sEntityArrangement(const sEntityArrangement &arrangement);
    sEntityArrangement &operator=(const sEntityArrangement &arrangement);

    // Compare the entity locations over this object's length (an empty arrangement equals
    // anything); the occupancy follows from them and is not compared.
    bool operator==(const sEntityArrangement &arrangement) const;
    bool operator<(const sEntityArrangement &arrangement) const;

    int get_EntityCount(void) const;
    int get_VertexCount(void) const;
    int get_EntityLocation(int entity_id) const;
    int get_VertexOccupancy(int vertex_id) const;

    void place_Entity(int entity_id, int vertex_id);
    void remove_Entity(int entity_id);
    void clean_Vertex(int vertex_id);
    void move_Entity(int entity_id, int dest_vertex_id);

    virtual void to_Screen(const std::string &indent = "") const;
    virtual void to_Stream(FILE *output, const std::string &indent = "") const;

private:
    bool is_Entity(int entity_id) const;
    bool is_Vertex(int vertex_id) const;

public:
    Entities_vector m_entity_Locs;
    Vertices_vector m_vertex_Occups;
};

/*----------------------------------------------------------------------------*/

class sHierarchicalArrangement
{
public:
    sHierarchicalArrangement();
    sHierarchicalArrangement(int N_Vertices, int N_Objects, int N_Agents);
    sHierarchicalArrangement(const sEntityArrangement &object_arrangement, const sEntityArrangement &agent_arrangement);
    sHierarchicalArrangement(const sHierarchicalArrangement &arrangement);
    sHierarchicalArrangement &operator=(const sHierarchicalArrangement &arrangement);

    // The vertex count is that of the object arrangement.
    int get_VertexCount(void) const;
    int get_ObjectCount(void) const;
    int get_AgentCount(void) const;
    int get_ObjectLocation(int object_id) const;
    int get_AgentLocation(int agent_id) const;
    // Both out-parameters get 0 for none.
    void get_VertexOccupancy(int vertex_id, int &object_id, int &agent_id) const;

    void place_Object(int object_id, int vertex_id);
    void remove_Object(int object_id);
    void place_Agent(int agent_id, int vertex_id);
    void remove_Agent(int agent_id);
    // Unplaces the object and the agent standing on the vertex.
    void clean_Vertex(int vertex_id);

    void move_Agent(int agent_id, int dest_vertex_id);
    // The agent and the object on the agent's vertex move to dest_vertex_id, object first.
    // False, changing nothing, when the agent is unplaced, no object stands with it, or the
    // target is not a vertex of both arrangements.
    bool move_AgentCombined(int agent_id, int dest_vertex_id);
    // The object and the agent on the object's vertex move to dest_vertex_id, object first.
    // False, changing nothing, when the object is unplaced, no agent stands with it, or the
    // target is not a vertex of both arrangements.
    bool move_ObjectCombined(int object_id, int dest_vertex_id);

    virtual void to_Screen(const std::string &indent = "") const;
    virtual void to_Stream(FILE *output, const std::string &indent = "") const;

private:
    bool is_CommonVertex(int vertex_id) const;
    void move_Pair(int object_id, int agent_id, int dest_vertex_id);

public:
    sEntityArrangement m_object_Arrangement;
    sEntityArrangement m_agent_Arrangement;
};

/*----------------------------------------------------------------------------*/

class sHierarchicalRelocationInstance
{
public:
    sHierarchicalRelocationInstance();
    sHierarchicalRelocationInstance(const sUndirectedGraph &environment,
                                    const sHierarchicalArrangement &initial_arrangement,
                                    const sHierarchicalArrangement &goal_arrangement);
    sHierarchicalRelocationInstance(const sHierarchicalRelocationInstance &instance);
    sHierarchicalRelocationInstance &operator=(const sHierarchicalRelocationInstance &instance);

    virtual void to_Screen(const std::string &indent = "") const;
    virtual void to_Screen_domainPDDL(const std::string &indent = "") const;
    virtual void to_Screen_problemPDDL(const std::string &indent = "") const;
    virtual void to_Screen_CNFsat(int layer_count, const std::string &indent = "") const;

    // sHIERARCHICAL_PDDL_OPEN_ERROR when the file cannot be opened.
    virtual int to_File_domainPDDL(const std::string &filename, const std::string &indent = "") const;
    virtual int to_File_problemPDDL(const std::string &filename, const std::string &indent = "") const;
    // Creates or empties the file; sHIERARCHICAL_CNF_OPEN_ERROR when it cannot be opened.
    virtual int to_File_CNFsat(const std::string &filename, int layer_count, const std::string &indent = "") const;

    virtual void to_Stream_domainPDDL(FILE *output, const std::string &indent = "") const;
    virtual void to_Stream_problemPDDL(FILE *output, const std::string &indent = "") const;
    virtual void to_Stream_CNFsat(FILE *output, int layer_count, const std::string &indent = "") const;

    virtual void to_Stream(FILE *output, const std::string &indent = "") const;

public:
    sUndirectedGraph m_environment;
    sHierarchicalArrangement m_initial_arrangement;
    sHierarchicalArrangement m_goal_arrangement;
};

} // namespace sVarno

#endif
