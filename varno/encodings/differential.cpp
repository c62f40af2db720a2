// The differential encodings: per robot and layer the vertex it stands on. Consecutive layers are
// tied by case splits (stay or move to a neighbour) and by difference constraints (never enter a
// vertex another robot held a layer before). The heuristic variant replaces the case split of a
// vertex the robot cannot reach in time, or from which it cannot reach its goal in time, by one
// exclusion clause. With the advanced generator active they are the bijection encodings.

#include <algorithm>

#include "varno/core/distances.h"
#include "varno/core/instance.h"
#include "varno/core/types.h"
#include "varno/encodings/context.h"

namespace sVarno
{

namespace
{

class sDifferentialConstraints : public sConstraintSequence
{
public:
    sDifferentialConstraints(const sMultirobotInstance &instance, sMultirobotEncodingContext_CNFsat &encoding_context,
                             bool heuristic)
        : m_instance(instance), m_N_Layers(encoding_context.m_N_Layers), m_heuristic(heuristic),
          m_distances(instance.m_environment)
    {
        const sUndirectedGraph &graph = instance.m_environment;
        int N_Vertices = graph.get_VertexCount();
        int N_Robots = instance.m_initial_arrangement.get_RobotCount();

        sBuild_StateTable(encoding_context.m_robot_Location, 1, N_Robots, m_N_Layers, m_location);

        m_layers.resize(m_N_Layers);
        for (int layer = 0; layer < m_N_Layers; ++layer)
        {
            for (int robot = 0; robot < N_Robots; ++robot)
            {
                m_layers[layer].push_back(m_location[robot][layer]);
            }
        }
        m_neighbors.resize(N_Vertices);
        m_split_Values.resize(N_Vertices);
        m_max_Degree = 0;
        for (int vertex_id = 0; vertex_id < N_Vertices; ++vertex_id)
        {
            const sVertex *vertex = graph.get_Vertex(vertex_id);
            for (sVertex::Neighbors_list::const_iterator arc = vertex->m_Neighbors.begin();
                 arc != vertex->m_Neighbors.end(); ++arc)
            {
                m_neighbors[vertex_id].push_back((*arc)->m_target->m_id);
            }
            m_split_Values[vertex_id].assign(2, vertex_id);
            m_split_Values[vertex_id].insert(m_split_Values[vertex_id].end(), m_neighbors[vertex_id].begin(),
                                             m_neighbors[vertex_id].end());
            m_max_Degree = std::max(m_max_Degree, static_cast<int>(m_neighbors[vertex_id].size()));
        }
        if (m_heuristic)
        {
            // Rows only for the robots' starts and goals. A robot without a vertex (or with one
            // outside the graph), or whose row the service refuses, is never pruned.
            m_never.assign(N_Vertices, -1);
            m_init_Distances.resize(N_Robots);
            m_goal_Distances.resize(N_Robots);
            for (int robot = 0; robot < N_Robots; ++robot)
            {
                const int *init_row = m_distances.get_Row(instance.m_initial_arrangement.get_RobotLocation(robot + 1));
                const int *goal_row = m_distances.get_Row(instance.m_goal_arrangement.get_RobotLocation(robot + 1));
                m_init_Distances[robot] = init_row != nullptr ? init_row : m_never.data();
                m_goal_Distances[robot] = goal_row != nullptr ? goal_row : m_never.data();
            }
        }
    }

    virtual void post_Constraints(sEncodingPass &pass) const
    {
        int N_Robots = static_cast<int>(m_location.size());
        int N_Vertices = static_cast<int>(m_neighbors.size());

        for (int robot = 0; robot < N_Robots; ++robot)
        {
            for (int layer = 0; layer < m_N_Layers; ++layer)
            {
                pass.post_Alignment(m_location[robot][layer]);
            }
        }
        for (int layer = 0; layer < m_N_Layers; ++layer)
        {
            pass.post_AllDifferenceConstraint(m_layers[layer]);
        }

        std::vector<sSpecifiedStateIdentifier> others;
        // The case-split operands of (robot, layer) depend on the vertex only through its
        // degree: loc(r, t - 1), then loc(r, t) degree + 1 times. One vector per degree.
        std::vector<std::vector<sSpecifiedStateIdentifier>> splits(m_max_Degree + 1);

        for (int layer = 1; layer < m_N_Layers; ++layer)
        {
            for (int robot = 0; robot < N_Robots; ++robot)
            {
                others.clear();
                for (int other = 0; other < N_Robots; ++other)
                {
                    if (other != robot)
                    {
                        others.push_back(m_location[other][layer - 1]);
                    }
                }
                pass.post_DifferenceConstraint(m_location[robot][layer], others);

                for (size_t degree = 0; degree < splits.size(); ++degree)
                {
                    splits[degree].clear();
                }
                for (int vertex_id = 0; vertex_id < N_Vertices; ++vertex_id)
                {
                    if (m_heuristic && is_Excluded(robot, layer - 1, vertex_id))
                    {
                        pass.post_Disequality(m_location[robot][layer - 1], vertex_id);
                        continue;
                    }
                    std::vector<sSpecifiedStateIdentifier> &split = splits[m_neighbors[vertex_id].size()];
                    if (split.empty())
                    {
                        split.assign(m_neighbors[vertex_id].size() + 2, m_location[robot][layer]);
                        split[0] = m_location[robot][layer - 1];
                    }
                    pass.post_CaseSplitting(split, m_split_Values[vertex_id]);
                }
            }
        }
        for (int robot = 0; robot < N_Robots; ++robot)
        {
            pass.post_Equality(m_location[robot][0], m_instance.m_initial_arrangement.get_RobotLocation(robot + 1));
        }
        for (int robot = 0; robot < N_Robots; ++robot)
        {
            pass.post_Equality(m_location[robot][m_N_Layers - 1],
                               m_instance.m_goal_arrangement.get_RobotLocation(robot + 1));
        }
    }

private:
    // Robot (0-based) cannot stand on the vertex at the layer: too far from its start, or too far
    // from its goal for the layers left (the bound is one layer generous). Unreachable pairs (-1)
    // never exclude.
    bool is_Excluded(int robot, int layer, int vertex_id) const
    {
        return m_init_Distances[robot][vertex_id] > layer || m_goal_Distances[robot][vertex_id] > m_N_Layers - layer;
    }

private:
    const sMultirobotInstance &m_instance;
    int m_N_Layers;
    bool m_heuristic;
    sStateTable m_location;                       // [robot - 1][layer]
    sStateTable m_layers;                         // [layer][robot - 1]
    std::vector<std::vector<int>> m_neighbors;    // [vertex], in neighbour-list order
    std::vector<std::vector<int>> m_split_Values; // [vertex]: v, v, then its neighbours
    int m_max_Degree;
    sDistances m_distances;
    std::vector<int> m_never;                  // -1 everywhere
    std::vector<const int *> m_init_Distances; // [robot - 1][vertex]
    std::vector<const int *> m_goal_Distances; // [robot - 1][vertex]
};

void sWrite_DifferentialCNFsat(FILE *output, const sMultirobotInstance &instance,
                               sMultirobotEncodingContext_CNFsat &encoding_context, bool heuristic, bool names)
{
    if ((output == nullptr && encoding_context.m_clause_Sink == nullptr) || !encoding_context.is_Ready())
    {
        return;
    }
    int N_Layers = encoding_context.m_N_Layers;
    int N_Vertices = instance.m_environment.get_VertexCount();
    int N_Robots = instance.m_initial_arrangement.get_RobotCount();

    encoding_context.m_robot_Location = sIndexableStateIdentifier(&encoding_context.m_variable_Store, "robot_location",
                                                                  N_Vertices, sIntegerScope(1, N_Robots),
                                                                  sIntegerScope(0, N_Layers - 1));
    encoding_context.register_InternalIdentifiers();

    sDifferentialConstraints constraints(instance, encoding_context, heuristic);
    sWrite_CNFsat(output, instance, encoding_context, sCNF_DIFFERENTIAL_KIND, constraints, names);
}

} // namespace

/*----------------------------------------------------------------------------*/

void sMultirobotInstance::to_Stream_DifferentialCNFsat(FILE *output,
                                                       sMultirobotEncodingContext_CNFsat &encoding_context,
                                                       const std::string & /*indent*/, bool names) const
{
    sWrite_DifferentialCNFsat(output, *this, encoding_context, false, names);
}

void sMultirobotInstance::to_Stream_HeuristicDifferentialCNFsat(FILE *output,
                                                                sMultirobotEncodingContext_CNFsat &encoding_context,
                                                                const std::string & /*indent*/, bool names) const
{
    sWrite_DifferentialCNFsat(output, *this, encoding_context, true, names);
}

void sMultirobotInstance::to_Stream_BijectionCNFsat(FILE *output, sMultirobotEncodingContext_CNFsat &encoding_context,
                                                    const std::string &indent, bool names) const
{
    encoding_context.switchTo_AdvancedGeneratingMode();
    to_Stream_DifferentialCNFsat(output, encoding_context, indent, names);
}

void sMultirobotInstance::to_Stream_HeuristicBijectionCNFsat(FILE *output,
                                                             sMultirobotEncodingContext_CNFsat &encoding_context,
                                                             const std::string &indent, bool names) const
{
    encoding_context.switchTo_AdvancedGeneratingMode();
    to_Stream_HeuristicDifferentialCNFsat(output, encoding_context, indent, names);
}

} // namespace sVarno
