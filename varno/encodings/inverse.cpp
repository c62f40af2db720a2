// The inverse encoding: per vertex and layer the robot on it, per vertex and step its action
// (send to a neighbour, receive from a neighbour, keep). A move is stated from both ends. With
// the advanced generator active the same sequence is the advanced encoding.

#include "varno/core/instance.h"
#include "varno/core/types.h"
#include "varno/encodings/context.h"

namespace sVarno
{

namespace
{

// One neighbour u of a vertex, with the list positions seen from both ends. Both are needed
// because an action value counts positions in the acting vertex's own list: if j lists (4, 7) and
// vertex 7 lists (2, 5, j), the link from j to 7 has order 1 and back order 2.
struct sNeighborLink
{
    int m_vertex;     // the neighbour u
    int m_order;      // k: position of u in the vertex's neighbour list
    int m_back_order; // p: position of the vertex in u's neighbour list
};

// Turns the graph into lookup tables once, in the constructor, so that post_Constraints only reads
// them and posts the same sequence each time it is run. The context's occupancy and action
// families must be set up before an object is built, since the states are made from their
// addresses.
class sInverseConstraints : public sConstraintSequence
{
public:
    sInverseConstraints(const sMultirobotInstance &instance, sMultirobotEncodingContext_CNFsat &encoding_context)
        : m_instance(instance), m_N_Layers(encoding_context.m_N_Layers)
    {
        const sUndirectedGraph &graph = instance.m_environment;
        int N_Vertices = graph.get_VertexCount();

        // The first index is 0 because vertices count from 0; the robot table of the differential
        // encodings starts at 1 instead.
        sBuild_StateTable(encoding_context.m_vertex_Occupancy, 0, N_Vertices, m_N_Layers, m_occupancy);
        m_actions.resize(N_Vertices);
        m_links.resize(N_Vertices);

        for (int vertex_id = 0; vertex_id < N_Vertices; ++vertex_id)
        {
            for (int layer = 0; layer < m_N_Layers; ++layer)
            {
                m_actions[vertex_id].push_back(
                    sSpecifiedStateIdentifier(&encoding_context.m_transition_Actions[vertex_id], sIntegerIndex(layer)));
            }
            const sVertex *vertex = graph.get_Vertex(vertex_id);
            int order = 0;
            for (sVertex::Neighbors_list::const_iterator arc = vertex->m_Neighbors.begin();
                 arc != vertex->m_Neighbors.end(); ++arc, ++order)
            {
                sNeighborLink link;
                link.m_vertex = (*arc)->m_target->m_id;
                link.m_order = order;
                // Relies on the graph being undirected: u must list this vertex among its own
                // neighbours for the position to exist.
                link.m_back_order = graph.get_Vertex(link.m_vertex)->calc_NeighborOrder(vertex_id);
                m_links[vertex_id].push_back(link);
            }
        }
    }

    virtual void post_Constraints(sEncodingPass &pass) const
    {
        int N_Vertices = static_cast<int>(m_occupancy.size());

        for (int vertex_id = 0; vertex_id < N_Vertices; ++vertex_id)
        {
            for (int layer = 0; layer < m_N_Layers; ++layer)
            {
                pass.post_Alignment(m_occupancy[vertex_id][layer]);
            }
        }
        for (int vertex_id = 0; vertex_id < N_Vertices; ++vertex_id)
        {
            // The action at layer t describes the step from t to t + 1, so the last layer has no
            // step to describe: 5 layers give the actions 0 to 3.
            for (int layer = 0; layer < m_N_Layers - 1; ++layer)
            {
                pass.post_Alignment(m_actions[vertex_id][layer]);
            }
        }
        // Each pass ties layer - 1 to layer. For a vertex of degree d the action values are 0 to d
        // - 1 for sending to neighbour k, d to 2d - 1 for receiving from neighbour k, and 2d for
        // keeping.
        for (int layer = 1; layer < m_N_Layers; ++layer)
        {
            for (int j = 0; j < N_Vertices; ++j)
            {
                int degree_j = static_cast<int>(m_links[j].size());
                const sSpecifiedStateIdentifier &action_j = m_actions[j][layer - 1];

                for (std::vector<sNeighborLink>::const_iterator link = m_links[j].begin(); link != m_links[j].end();
                     ++link)
                {
                    int u = link->m_vertex;
                    int degree_u = static_cast<int>(m_links[u].size());
                    const sSpecifiedStateIdentifier &action_u = m_actions[u][layer - 1];

                    // If j sends to u, then u must receive from j, u must be empty before the
                    // step, j must be empty after it, and u must then hold what j held. With
                    // degree_u = 3, order 1 and back order 2, action_j = 1 requires action_u = 3 +
                    // 2 = 5.
                    pass.post_ConditionalEquality(action_j, link->m_order, action_u, degree_u + link->m_back_order,
                                                  m_occupancy[u][layer - 1], 0, m_occupancy[j][layer], 0,
                                                  m_occupancy[u][layer], m_occupancy[j][layer - 1]);
                    // The receiving end only has to force the sender's action. The occupancies
                    // follow from the sending constraint that is posted when the outer loop
                    // reaches u.
                    pass.post_ConditionalEquality(action_j, degree_j + link->m_order, action_u, link->m_back_order);
                }
                // Keeping carries the occupancy over unchanged. An isolated vertex has degree 0,
                // so 0 is its single action value and its occupancy can never change.
                pass.post_ConditionalEquality(action_j, 2 * degree_j, m_occupancy[j][layer], m_occupancy[j][layer - 1]);
            }
        }
        for (int vertex_id = 0; vertex_id < N_Vertices; ++vertex_id)
        {
            pass.post_Equality(m_occupancy[vertex_id][0],
                               m_instance.m_initial_arrangement.get_VertexOccupancy(vertex_id));
        }
        // With a single layer this pins the same states as the loop above, so the formula can be
        // satisfied only if start and goal arrangement agree.
        for (int vertex_id = 0; vertex_id < N_Vertices; ++vertex_id)
        {
            pass.post_Equality(m_occupancy[vertex_id][m_N_Layers - 1],
                               m_instance.m_goal_arrangement.get_VertexOccupancy(vertex_id));
        }
    }

private:
    // Held by reference and read again in post_Constraints, so the instance must outlive this
    // object.
    const sMultirobotInstance &m_instance;
    int m_N_Layers;
    sStateTable m_occupancy;                         // [vertex][layer]
    sStateTable m_actions;                           // [vertex][layer]
    std::vector<std::vector<sNeighborLink>> m_links; // [vertex], in neighbour-list order
};

} // namespace

/*----------------------------------------------------------------------------*/

void sMultirobotInstance::to_Stream_InverseCNFsat(FILE *output, sMultirobotEncodingContext_CNFsat &encoding_context,
                                                  const std::string & /*indent*/, bool names) const
{
    // A null output is accepted as long as the context has a clause sink to take the clauses.
    if ((output == nullptr && encoding_context.m_clause_Sink == nullptr) || !encoding_context.is_Ready())
    {
        return;
    }
    int N_Layers = encoding_context.m_N_Layers;
    int N_Vertices = m_environment.get_VertexCount();
    int N_Robots = m_initial_arrangement.get_RobotCount();
    sVariableStore_CNF *variable_store = &encoding_context.m_variable_Store;

    // One value more than there are robots, because 0 stands for an empty vertex.
    encoding_context.m_vertex_Occupancy = sIndexableStateIdentifier(variable_store, "vertex_occupancy", N_Robots + 1,
                                                                    sIntegerScope(0, N_Vertices - 1),
                                                                    sIntegerScope(0, N_Layers - 1));
    // One action family per vertex, since the number of values depends on the degree: degree 3
    // gives 7 values, 0 to 6. The vertex number in the name keeps the families apart.
    encoding_context.m_transition_Actions.resize(N_Vertices);
    for (int vertex_id = 0; vertex_id < N_Vertices; ++vertex_id)
    {
        int degree = m_environment.get_Vertex(vertex_id)->calc_NeighborCount();
        encoding_context.m_transition_Actions[vertex_id] = sIndexableStateIdentifier(
            variable_store, "transition_action-" + sInt_32_to_String(vertex_id), 2 * degree + 1,
            sIntegerScope(0, N_Layers - 1));
    }
    // Rebuilt rather than added to: resizing the vector moves the families the map pointed at.
    encoding_context.register_InternalIdentifiers();

    // Built only after the families are assigned and registered, because its tables refer to them.
    sInverseConstraints constraints(*this, encoding_context);
    sWrite_CNFsat(output, *this, encoding_context, sCNF_INVERSE_KIND, constraints, names);
}

void sMultirobotInstance::to_Stream_AdvancedCNFsat(FILE *output, sMultirobotEncodingContext_CNFsat &encoding_context,
                                                   const std::string &indent, bool names) const
{
    // Must come before the call below, which writes the formula with whichever generator is
    // active.
    encoding_context.switchTo_AdvancedGeneratingMode();
    to_Stream_InverseCNFsat(output, encoding_context, indent, names);
}

} // namespace sVarno
