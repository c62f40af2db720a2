// The puzzle encoding: exactly one piece moves per step. Besides the occupancy of every vertex
// at every layer there is one action variable per step naming the edge and direction of the
// move, or that nothing moves. Always written with the advanced generator, the only one that
// writes the large conditional equality.

#include "varno/core/instance.h"
#include "varno/core/types.h"
#include "varno/encodings/context.h"

namespace sVarno
{

namespace
{

// One possible move out of a vertex j along one of its edges. Each edge gives two of these, one
// stored at either endpoint, with different action values.
struct sPuzzleMove
{
    int m_target; // f: the vertex the robot of j moves to
    int m_action; // the action value of that move
};

// Posts the rules of the puzzle from tables that the constructor fills. Because a single action
// variable covers the whole graph, each of its values has to fix the occupancy of every vertex
// after the step, not just of the two ends of an edge.
class sPuzzleConstraints : public sConstraintSequence
{
public:
    sPuzzleConstraints(const sMultirobotInstance &instance, sMultirobotEncodingContext_CNFsat &encoding_context)
        : m_instance(instance), m_N_Layers(encoding_context.m_N_Layers),
          m_N_Edges(instance.m_environment.get_EdgeCount())
    {
        const sUndirectedGraph &graph = instance.m_environment;
        int N_Vertices = graph.get_VertexCount();

        sBuild_StateTable(encoding_context.m_vertex_Occupancy, 0, N_Vertices, m_N_Layers, m_occupancy);
        for (int layer = 0; layer < m_N_Layers; ++layer)
        {
            // Indexed by layer alone: one action is shared by all vertices, unlike the inverse
            // encoding with its action per vertex.
            m_actions.push_back(sSpecifiedStateIdentifier(&encoding_context.m_transition_Action, sIntegerIndex(layer)));
        }
        // The occupancy table turned round, so that a whole layer can be handed to one constraint.
        m_layers.resize(m_N_Layers);
        for (int layer = 0; layer < m_N_Layers; ++layer)
        {
            for (int vertex_id = 0; vertex_id < N_Vertices; ++vertex_id)
            {
                m_layers[layer].push_back(m_occupancy[vertex_id][layer]);
            }
        }
        m_moves.resize(N_Vertices);
        for (int vertex_id = 0; vertex_id < N_Vertices; ++vertex_id)
        {
            const sVertex *vertex = graph.get_Vertex(vertex_id);
            for (sVertex::Neighbors_list::const_iterator arc = vertex->m_Neighbors.begin();
                 arc != vertex->m_Neighbors.end(); ++arc)
            {
                // The direction is found by comparing addresses, so the arcs in the neighbour
                // lists must be the ones stored inside the edge, not copies. With 5 edges, edge 3
                // has value 3 in one direction and 5 + 3 = 8 in the other. The values stay
                // distinct, and below the 10 used for no move, as long as edge ids run from 0 to
                // 4.
                const sEdge *edge = (*arc)->m_edge;
                sPuzzleMove move;
                move.m_target = (*arc)->m_target->m_id;
                // The arc from the second endpoint to the first is the move of value e.
                move.m_action = (*arc == &edge->m_arc_vu) ? edge->m_id : m_N_Edges + edge->m_id;
                m_moves[vertex_id].push_back(move);
            }
        }
    }

    virtual void post_Constraints(sEncodingPass &pass) const
    {
        int N_Vertices = static_cast<int>(m_occupancy.size());

        for (int layer = 0; layer < m_N_Layers; ++layer)
        {
            for (int vertex_id = 0; vertex_id < N_Vertices; ++vertex_id)
            {
                pass.post_Alignment(m_occupancy[vertex_id][layer]);
            }
            pass.post_Alignment(m_actions[layer]);
        }
        // A single layer has no step, so only the alignments and the two fixed arrangements are
        // posted.
        if (m_N_Layers > 1 && N_Vertices > 0)
        {
            std::vector<sSpecifiedStateIdentifier> after;
            std::vector<sSpecifiedStateIdentifier> before;

            // The action at layer - 1 decides how layer follows from layer - 1.
            for (int layer = 1; layer < m_N_Layers; ++layer)
            {
                for (int j = 0; j < N_Vertices; ++j)
                {
                    for (std::vector<sPuzzleMove>::const_iterator move = m_moves[j].begin(); move != m_moves[j].end();
                         ++move)
                    {
                        int f = move->m_target;
                        // Entries of the two lists are paired by position. The first pair says
                        // that f holds after the step what j held before it; assign also drops the
                        // entries of the previous move.
                        after.assign(1, m_occupancy[f][layer]);
                        before.assign(1, m_occupancy[j][layer - 1]);
                        for (int k = 0; k < N_Vertices; ++k)
                        {
                            // The other vertices must keep their occupancy. f and j are left out
                            // because the first pair and the two zero tests below cover them. With
                            // 4 vertices, j = 1 and f = 2, after lists the vertices 2, 0, 3 and
                            // before lists 1, 0, 3.
                            if (k != f && k != j)
                            {
                                after.push_back(m_occupancy[k][layer]);
                                before.push_back(m_occupancy[k][layer - 1]);
                            }
                        }
                        // Under this action value j is empty after the step, f is empty before it,
                        // and the paired entries are equal. Together these determine the whole
                        // next layer from the previous one.
                        pass.post_LargeConditionalEquality(m_actions[layer - 1], move->m_action, m_occupancy[j][layer],
                                                           0, m_occupancy[f][layer - 1], 0, after, before);
                    }
                    // Independent of j, and written once for every j.
                    pass.post_LargeConditionalEquality(m_actions[layer - 1], 2 * m_N_Edges, m_layers[layer],
                                                       m_layers[layer - 1]);
                }
            }
        }
        // Fixes the first layer to the start arrangement, empty vertices included, so no robot can
        // appear on a vertex that was free.
        for (int vertex_id = 0; vertex_id < N_Vertices; ++vertex_id)
        {
            pass.post_Equality(m_occupancy[vertex_id][0],
                               m_instance.m_initial_arrangement.get_VertexOccupancy(vertex_id));
        }
        // The last layer is fixed in the same way. Since the no-move action is open at every step,
        // a plan shorter than the number of layers can be filled up with idle steps.
        for (int vertex_id = 0; vertex_id < N_Vertices; ++vertex_id)
        {
            pass.post_Equality(m_occupancy[vertex_id][m_N_Layers - 1],
                               m_instance.m_goal_arrangement.get_VertexOccupancy(vertex_id));
        }
    }

private:
    // A reference, not a copy: the arrangements are read from it while constraints are posted.
    const sMultirobotInstance &m_instance;
    int m_N_Layers;
    int m_N_Edges;
    sStateTable m_occupancy;                          // [vertex][layer]
    std::vector<sSpecifiedStateIdentifier> m_actions; // [layer]
    sStateTable m_layers;                             // [layer][vertex]
    // Holds 2 * m_N_Edges moves in total, so each step gets that many move constraints.
    std::vector<std::vector<sPuzzleMove>> m_moves;    // [vertex], in neighbour-list order
};

} // namespace

/*----------------------------------------------------------------------------*/

void sMultirobotInstance::to_Stream_PuzzleCNFsat(FILE *output, sMultirobotEncodingContext_CNFsat &encoding_context,
                                                 const std::string & /*indent*/, bool names) const
{
    // Done before the test below, so the context is left in advanced mode even when nothing is
    // written.
    encoding_context.switchTo_AdvancedGeneratingMode();

    if ((output == nullptr && encoding_context.m_clause_Sink == nullptr) || !encoding_context.is_Ready())
    {
        return;
    }
    int N_Layers = encoding_context.m_N_Layers;
    int N_Vertices = m_environment.get_VertexCount();
    int N_Robots = m_initial_arrangement.get_RobotCount();
    int N_Edges = m_environment.get_EdgeCount();
    sVariableStore_CNF *variable_store = &encoding_context.m_variable_Store;

    // Takes the same place in the context as the occupancy of the inverse encoding, so writing one
    // replaces the family set up by the other.
    encoding_context.m_vertex_Occupancy = sIndexableStateIdentifier(variable_store, "vertex_occupancy", N_Robots + 1,
                                                                    sIntegerScope(0, N_Vertices - 1),
                                                                    sIntegerScope(0, N_Layers - 1));
    // Two directions per edge plus the value for no move: 5 edges give 11 values, 0 to 10.
    encoding_context.m_transition_Action = sIndexableStateIdentifier(variable_store, "transition_action",
                                                                     2 * N_Edges + 1, sIntegerScope(0, N_Layers - 1));
    // Has to follow both assignments above, so that the registered identifiers are those of the
    // new families.
    encoding_context.register_InternalIdentifiers();

    sPuzzleConstraints constraints(*this, encoding_context);
    sWrite_CNFsat(output, *this, encoding_context, sCNF_INVERSE_KIND, constraints, names);
}

} // namespace sVarno
