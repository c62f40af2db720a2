#include "varno/search/push_rotate_pack.h"

#include "varno/search/parallelize.h"

#include <algorithm>

namespace sVarno
{

bool pack_Moves(const sUndirectedGraph &graph, const sRobotArrangement &initial, int N_Robots,
                std::vector<sMultirobotSolution::Move> &moves, sMoveRule rule, sMultirobotSolution &packed)
{
    remove_Returns(moves, graph.get_VertexCount(), N_Robots);
    if (rule == sMoveRule::standard)
    {
        return pack_Following(graph, initial, N_Robots, moves, packed);
    }
    return parallelize_Moves(graph, initial, moves, packed) >= 0;
}

bool pack_Following(const sUndirectedGraph &graph, const sRobotArrangement &initial, int N_Robots,
                    const std::vector<sMultirobotSolution::Move> &moves, sMultirobotSolution &packed)
{
    int N_Vertices = graph.get_VertexCount();
    if (initial.get_RobotCount() != N_Robots || initial.get_VertexCount() != N_Vertices)
    {
        return false;
    }
    std::vector<int> robot_at(N_Robots + 1, -1), occupant(N_Vertices, 0);
    for (int robot_id = 1; robot_id <= N_Robots; ++robot_id)
    {
        robot_at[robot_id] = initial.get_RobotLocation(robot_id);
        if (robot_at[robot_id] < 0 || robot_at[robot_id] >= N_Vertices)
        {
            return false;
        }
        occupant[robot_at[robot_id]] = robot_id;
    }
    // The step of each robot's last move, and of the last departure from each vertex with where
    // that robot went.
    std::vector<int> robot_step(N_Robots + 1, -1), left_step(N_Vertices, -1), left_to(N_Vertices, -1);
    sMultirobotSolution result;
    for (const sMultirobotSolution::Move &move : moves)
    {
        int robot_id = move.m_robot_id, from = move.m_src_vrtx_id, to = move.m_dest_vrtx_id;
        if (robot_id < 1 || robot_id > N_Robots || to < 0 || to >= N_Vertices || robot_at[robot_id] != from
            || occupant[to] != 0 || !graph.is_Adjacent(from, to))
        {
            return false;
        }
        int step = robot_step[robot_id] + 1;
        if (left_step[to] >= 0)
        {
            step = std::max(step, left_to[to] == from ? left_step[to] + 1 : left_step[to]);
        }
        robot_step[robot_id] = step;
        left_step[from] = step;
        left_to[from] = to;
        occupant[from] = 0;
        occupant[to] = robot_id;
        robot_at[robot_id] = to;
        result.add_Move(step, move);
    }
    packed = result;
    return true;
}

} // namespace sVarno
