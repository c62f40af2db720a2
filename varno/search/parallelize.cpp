#include "varno/search/parallelize.h"

#include "varno/core/types.h"

#include <algorithm>

namespace sVarno
{

namespace
{

typedef sMultirobotSolution::Move Move;

bool is_Edge(const sUndirectedGraph &graph, int u, int v)
{
    const sVertex *vertex = graph.get_Vertex(u);
    if (vertex == nullptr || graph.get_Vertex(v) == nullptr)
    {
        return false;
    }
    for (const sArc *arc : vertex->m_Neighbors)
    {
        if (arc->m_target->m_id == v)
        {
            return true;
        }
    }
    return false;
}

// The moves grouped by the step they were given in (step_begin[i] … step_begin[i+1] - 1):
// checks the rule step by step, then places every move as early as it may go.
int schedule_Moves(const sUndirectedGraph &graph, const sRobotArrangement &initial, const std::vector<Move> &moves,
                   const std::vector<size_t> &step_begin, sMultirobotSolution &parallel)
{
    const int N_Vertices = graph.get_VertexCount();
    const int N_Robots = initial.get_RobotCount();
    if (initial.get_VertexCount() != N_Vertices || N_Robots < 0)
    {
        return sSEARCH_PLAN_ERROR;
    }
    std::vector<int> location(N_Robots + 1, -1);
    std::vector<int> occupant(N_Vertices, 0);
    for (int robot_id = 1; robot_id <= N_Robots; ++robot_id)
    {
        int vertex_id = initial.get_RobotLocation(robot_id);
        if (vertex_id < 0 || vertex_id >= N_Vertices || occupant[vertex_id] != 0)
        {
            return sSEARCH_PLAN_ERROR;
        }
        location[robot_id] = vertex_id;
        occupant[vertex_id] = robot_id;
    }

    // The step each robot last moved in and the step each vertex was last left in.
    std::vector<int> robot_moved(N_Robots + 1, -1);
    std::vector<int> vertex_left(N_Vertices, -1);
    // Marks of the current input step: the robots that moved and the vertices entered in it.
    std::vector<size_t> robot_mark(N_Robots + 1, 0), entered_mark(N_Vertices, 0);
    std::vector<int> placed(moves.size());

    for (size_t step = 0; step + 1 < step_begin.size(); ++step)
    {
        const size_t mark = step + 1;
        for (size_t i = step_begin[step]; i < step_begin[step + 1]; ++i)
        {
            const Move &move = moves[i];
            int robot_id = move.m_robot_id, u = move.m_src_vrtx_id, v = move.m_dest_vrtx_id;
            if (robot_id < 1 || robot_id > N_Robots || location[robot_id] != u || robot_mark[robot_id] == mark)
            {
                return sSEARCH_PLAN_ERROR;
            }
            // An occupant of v at the start of the step, or a second robot entering it.
            if (v < 0 || v >= N_Vertices || occupant[v] != 0 || entered_mark[v] == mark || !is_Edge(graph, u, v))
            {
                return sSEARCH_PLAN_ERROR;
            }
            robot_mark[robot_id] = mark;
            entered_mark[v] = mark;
        }
        for (size_t i = step_begin[step]; i < step_begin[step + 1]; ++i)
        {
            const Move &move = moves[i];
            occupant[move.m_src_vrtx_id] = 0;
        }
        for (size_t i = step_begin[step]; i < step_begin[step + 1]; ++i)
        {
            const Move &move = moves[i];
            int robot_id = move.m_robot_id, u = move.m_src_vrtx_id, v = move.m_dest_vrtx_id;
            occupant[v] = robot_id;
            location[robot_id] = v;
            int at = std::max(robot_moved[robot_id], vertex_left[v]) + 1;
            placed[i] = at;
            robot_moved[robot_id] = at;
            vertex_left[u] = at;
        }
    }

    sMultirobotSolution result;
    for (size_t i = 0; i < moves.size(); ++i)
    {
        result.add_Move(placed[i], moves[i]);
    }
    parallel = result;
    return sRESULT_SUCCESS;
}

} // namespace

int parallelize_Moves(const sUndirectedGraph &graph, const sRobotArrangement &initial,
                      const std::vector<sMultirobotSolution::Move> &moves, sMultirobotSolution &parallel)
{
    std::vector<size_t> step_begin(moves.size() + 1);
    for (size_t i = 0; i <= moves.size(); ++i)
    {
        step_begin[i] = i;
    }
    return schedule_Moves(graph, initial, moves, step_begin, parallel);
}

int parallelize_Solution(const sUndirectedGraph &graph, const sRobotArrangement &initial,
                         const sMultirobotSolution &plan, sMultirobotSolution &parallel)
{
    std::vector<Move> moves;
    std::vector<size_t> step_begin(1, 0);
    for (const sMultirobotSolution::Step &step : plan.m_Steps)
    {
        moves.insert(moves.end(), step.m_Moves.begin(), step.m_Moves.end());
        step_begin.push_back(moves.size());
    }
    return schedule_Moves(graph, initial, moves, step_begin, parallel);
}

void remove_Returns(std::vector<sMultirobotSolution::Move> &moves, int N_Vertices, int N_Robots)
{
    // The latest kept move of each robot and the latest kept move touching each vertex, with
    // what they were before each move, so that a cancelled pair can be taken back exactly and
    // the move before it may cancel in turn.
    std::vector<int> robot_last(N_Robots + 1, -1), vertex_last(N_Vertices, -1);
    struct Before
    {
        int robot, source, destination;
    };
    std::vector<Before> before(moves.size());
    std::vector<char> kept(moves.size(), 1);
    for (size_t j = 0; j < moves.size(); ++j)
    {
        const Move &move = moves[j];
        int robot_id = move.m_robot_id, a = move.m_src_vrtx_id, b = move.m_dest_vrtx_id;
        if (robot_id < 1 || robot_id > N_Robots || a < 0 || a >= N_Vertices || b < 0 || b >= N_Vertices)
        {
            return;
        }
        int i = robot_last[robot_id];
        if (i >= 0 && moves[i].m_src_vrtx_id == b && moves[i].m_dest_vrtx_id == a && vertex_last[b] == i
            && vertex_last[a] == i)
        {
            kept[i] = kept[j] = 0;
            robot_last[robot_id] = before[i].robot;
            vertex_last[b] = before[i].source;
            vertex_last[a] = before[i].destination;
            continue;
        }
        before[j] = Before{robot_last[robot_id], vertex_last[a], vertex_last[b]};
        robot_last[robot_id] = (int)j;
        vertex_last[a] = vertex_last[b] = (int)j;
    }
    size_t count = 0;
    for (size_t j = 0; j < moves.size(); ++j)
    {
        if (kept[j])
        {
            moves[count++] = moves[j];
        }
    }
    moves.resize(count);
}

} // namespace sVarno
