#include "varno/search/parallelize.h"

#include "varno/core/plan_check.h"
#include "varno/core/types.h"

#include <algorithm>
#include <cstdint>

namespace sVarno
{

namespace
{

typedef sMultirobotSolution::Move Move;

// Where each move of a checked plan goes, as early as its robot and the vertices it uses let
// it. The moves are taken in the order of the input; only the current input step's moves are
// reordered, under the standard rule, so that a move entering a vertex comes after the move
// leaving it.
class Scheduler
{
public:
    Scheduler(int N_Vertices, int N_Robots, sMoveRule rule)
        : m_rule(rule), m_robot_moved(N_Robots + 1, -1), m_vertex_left(N_Vertices, -1), m_left_towards(N_Vertices, -1),
          m_leaving_mark(N_Vertices, 0), m_leaving(N_Vertices, 0), m_mark(0)
    {
    }

    void place_Step(const std::vector<Move> &moves, size_t begin, size_t end, std::vector<int> &placed)
    {
        if (m_rule == sMoveRule::strict)
        {
            for (size_t i = begin; i < end; ++i)
                place(moves[i],
                      std::max(m_robot_moved[moves[i].m_robot_id], m_vertex_left[moves[i].m_dest_vrtx_id]) + 1,
                      placed[i]);
            return;
        }
        ++m_mark;
        for (size_t i = begin; i < end; ++i)
        {
            m_leaving_mark[moves[i].m_src_vrtx_id] = m_mark;
            m_leaving[moves[i].m_src_vrtx_id] = i;
        }
        m_done.assign(end - begin, 0);
        for (size_t first = begin; first < end; ++first)
            place_Chain(moves, begin, first, placed);
    }

private:
    // The move that leaves the vertex the move enters, in the same input step; end when none.
    size_t leaver_Of(const Move &move, size_t end) const
    {
        const int v = move.m_dest_vrtx_id;
        return m_leaving_mark[v] == m_mark ? m_leaving[v] : end;
    }

    // Follows the moves that must go first (each leaves the vertex the one before enters) to
    // the head of the chain, or round a rotation, then places them head first.
    void place_Chain(const std::vector<Move> &moves, size_t begin, size_t first, std::vector<int> &placed)
    {
        const size_t end = moves.size();
        m_chain.clear();
        size_t i = first;
        // 2: on the chain being followed; 1: placed.
        while (i != end && m_done[i - begin] == 0)
        {
            m_done[i - begin] = 2;
            m_chain.push_back(i);
            i = leaver_Of(moves[i], end);
        }
        size_t count = m_chain.size();
        if (i != end && m_done[i - begin] == 2)
        {
            // A rotation: its moves all go into one step, the first their robots are free for.
            size_t start = std::find(m_chain.begin(), m_chain.end(), i) - m_chain.begin();
            int at = 0;
            for (size_t k = start; k < count; ++k)
                at = std::max(at, m_robot_moved[moves[m_chain[k]].m_robot_id] + 1);
            for (size_t k = start; k < count; ++k)
                place(moves[m_chain[k]], at, placed[m_chain[k]]);
            count = start;
        }
        for (size_t k = count; k-- > 0;)
        {
            const Move &move = moves[m_chain[k]];
            const int v = move.m_dest_vrtx_id;
            // Following the robot that left v is fine; taking its place while it comes the
            // other way is a swap.
            const int after_leave = m_vertex_left[v] + (m_left_towards[v] == move.m_src_vrtx_id ? 1 : 0);
            place(move, std::max(m_robot_moved[move.m_robot_id] + 1, after_leave), placed[m_chain[k]]);
        }
        for (size_t k : m_chain)
            m_done[k - begin] = 1;
    }

    void place(const Move &move, int at, int &placed)
    {
        placed = at;
        m_robot_moved[move.m_robot_id] = at;
        m_vertex_left[move.m_src_vrtx_id] = at;
        m_left_towards[move.m_src_vrtx_id] = move.m_dest_vrtx_id;
    }

    sMoveRule m_rule;
    // The step each robot last moved in, the step each vertex was last left in and where to.
    std::vector<int> m_robot_moved, m_vertex_left, m_left_towards;
    // Per vertex, the move of the current input step that leaves it (valid under the mark).
    std::vector<size_t> m_leaving_mark, m_leaving;
    size_t m_mark;
    std::vector<char> m_done;
    std::vector<size_t> m_chain;
};

// The moves grouped by the step they were given in (step_begin[i] … step_begin[i+1] - 1):
// checks the rule step by step, then places every move as early as it may go.
int schedule_Moves(const sUndirectedGraph &graph, const sRobotArrangement &initial, const std::vector<Move> &moves,
                   const std::vector<size_t> &step_begin, sMoveRule rule, const sDeadline &deadline,
                   sMultirobotSolution &parallel)
{
    const int N_Vertices = graph.get_VertexCount();
    const int N_Robots = initial.get_RobotCount();
    if (initial.get_VertexCount() != N_Vertices || N_Robots < 0)
    {
        return sSEARCH_PLAN_ERROR;
    }
    for (int robot_id = 1; robot_id <= N_Robots; ++robot_id)
    {
        if (initial.get_RobotLocation(robot_id) < 0)
        {
            return sSEARCH_PLAN_ERROR;
        }
    }
    sPlanReplay replay(graph, initial, rule);
    if (!replay.is_Ready())
    {
        return sSEARCH_PLAN_ERROR;
    }
    Scheduler scheduler(N_Vertices, N_Robots, rule);
    std::vector<int> placed(moves.size());
    // Past the deadline the moves are still checked, so that what is handed back is known
    // valid, but no longer placed: the input steps stand.
    bool stopped = deadline.is_Passed();
    uint64_t clock = 0;
    for (size_t step = 0; step + 1 < step_begin.size(); ++step)
    {
        const size_t begin = step_begin[step], end = step_begin[step + 1];
        if (!replay.run_Step(moves.data() + begin, end - begin))
        {
            return sSEARCH_PLAN_ERROR;
        }
        stopped = stopped || deadline.is_Passed_Every(clock);
        if (!stopped)
        {
            scheduler.place_Step(moves, begin, end, placed);
        }
    }
    if (stopped)
    {
        for (size_t step = 0; step + 1 < step_begin.size(); ++step)
        {
            std::fill(placed.begin() + step_begin[step], placed.begin() + step_begin[step + 1], (int)step);
        }
    }

    // Built in place and handed over without a copy: a plan of millions of moves is a list
    // node each.
    int steps = 0;
    for (int at : placed)
    {
        steps = std::max(steps, at + 1);
    }
    sMultirobotSolution result;
    result.m_Steps.reserve(steps);
    for (int t = 0; t < steps; ++t)
    {
        result.m_Steps.emplace_back(t);
    }
    for (size_t i = 0; i < moves.size(); ++i)
    {
        result.m_Steps[placed[i]].m_Moves.push_back(moves[i]);
    }
    parallel.m_Steps.swap(result.m_Steps);
    parallel.m_Moves_cnt = (int)moves.size();
    return sRESULT_SUCCESS;
}

} // namespace

int parallelize_Moves(const sUndirectedGraph &graph, const sRobotArrangement &initial,
                      const std::vector<sMultirobotSolution::Move> &moves, sMultirobotSolution &parallel,
                      sMoveRule rule, const sDeadline &deadline)
{
    std::vector<size_t> step_begin(moves.size() + 1);
    for (size_t i = 0; i <= moves.size(); ++i)
    {
        step_begin[i] = i;
    }
    return schedule_Moves(graph, initial, moves, step_begin, rule, deadline, parallel);
}

int parallelize_Solution(const sUndirectedGraph &graph, const sRobotArrangement &initial,
                         const sMultirobotSolution &plan, sMultirobotSolution &parallel, sMoveRule rule,
                         const sDeadline &deadline)
{
    std::vector<Move> moves;
    std::vector<size_t> step_begin(1, 0);
    for (const sMultirobotSolution::Step &step : plan.m_Steps)
    {
        moves.insert(moves.end(), step.m_Moves.begin(), step.m_Moves.end());
        step_begin.push_back(moves.size());
    }
    return schedule_Moves(graph, initial, moves, step_begin, rule, deadline, parallel);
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

bool drop_Returns(const sUndirectedGraph &graph, const sRobotArrangement &initial, const sMultirobotSolution &plan,
                  sMultirobotSolution &shorter, sMoveRule rule, const sDeadline &deadline)
{
    if (deadline.is_Passed())
        return false;
    // One at a time in step order the moves of a strict plan stay legal; under the standard
    // rule packing puts each step's leaders first, and a step that turns robots round a cycle
    // cannot go one at a time, so such a plan is left as it is.
    sMultirobotSolution ordered;
    if (parallelize_Solution(graph, initial, plan, ordered, rule, deadline) != sRESULT_SUCCESS || deadline.is_Passed())
        return false;
    std::vector<sMultirobotSolution::Move> moves;
    for (const sMultirobotSolution::Step &step : ordered.m_Steps)
        moves.insert(moves.end(), step.m_Moves.begin(), step.m_Moves.end());
    const size_t before = moves.size();
    remove_Returns(moves, graph.get_VertexCount(), initial.get_RobotCount());
    sMultirobotSolution packed;
    if (moves.size() == before || parallelize_Moves(graph, initial, moves, packed, rule, deadline) != sRESULT_SUCCESS
        || deadline.is_Passed() || packed.get_StepCount() > plan.get_StepCount())
        return false;
    shorter.m_Steps.swap(packed.m_Steps);
    shorter.m_Moves_cnt = packed.m_Moves_cnt;
    return true;
}

} // namespace sVarno
