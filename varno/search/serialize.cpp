/*
 * Rewrites a plan whose robots may enter a vertex vacated in the same step, so that each move
 * enters a vertex empty when its step starts. serialize_Following replays the plan on its own
 * position tables: it checks a step's moves, links each to the move that vacates its destination,
 * turns the place in that chain into a sub-step, and only then advances the tables. pack_Following
 * hands the result to the parallelizer, tries again without detours and keeps the shorter plan.
 * Both assign their output plan last, so a failing call leaves it untouched.
 */
#include "varno/search/serialize.h"

#include "varno/core/types.h"
#include "varno/search/parallelize.h"

#include <vector>

namespace sVarno
{

namespace
{

// Where a step's move stands in its chain; filled by a walk towards the head.
enum ChainMark
{
    CHAIN_UNKNOWN = 0,
    // Meeting this mark again means the walk has closed a cycle: a finished walk turns all its
    // marks to CHAIN_DONE before the next one starts.
    CHAIN_ON_WALK = 1,
    CHAIN_DONE = 2
};

} // namespace

int serialize_Following(const sUndirectedGraph &graph, const sRobotArrangement &initial,
                        const sMultirobotSolution &plan, sMultirobotSolution &serialized, int *bad_step)
{
    typedef sMultirobotSolution::Move Move;

    int N_Vertices = graph.get_VertexCount();
    int N_Robots = initial.get_RobotCount();
    std::vector<int> robot_locs(N_Robots + 1, -1);
    std::vector<int> vertex_occups(N_Vertices, 0);
    for (int robot_id = 1; robot_id <= N_Robots; ++robot_id)
    {
        int vertex_id = initial.get_RobotLocation(robot_id);
        if (vertex_id >= 0 && vertex_id < N_Vertices)
        {
            robot_locs[robot_id] = vertex_id;
            vertex_occups[vertex_id] = robot_id;
        }
    }

    // Stamps instead of clearing per step: entry == step + 1 means "set in this step".
    std::vector<int> robot_moved(N_Robots + 1, 0);
    std::vector<int> vertex_entered(N_Vertices, 0);
    std::vector<int> vertex_left(N_Vertices, 0);
    // Not stamped itself: an entry counts only where vertex_left carries the current stamp,
    // otherwise it is left over from an earlier step.
    std::vector<int> leaving_move(N_Vertices, -1);

    std::vector<Move> moves;
    std::vector<int> ahead;
    std::vector<int> level;
    std::vector<int> mark;
    std::vector<int> walk;

    sMultirobotSolution result;
    for (int step = 0; step < (int)plan.m_Steps.size(); ++step)
    {
        int stamp = step + 1;
        auto fail = [&](int code) {
            if (bad_step != nullptr)
            {
                *bad_step = step;
            }
            return code;
        };

        moves.assign(plan.m_Steps[step].m_Moves.begin(), plan.m_Steps[step].m_Moves.end());
        int N_Moves = (int)moves.size();
        for (int m = 0; m < N_Moves; ++m)
        {
            const Move &move = moves[m];
            int robot_id = move.m_robot_id;
            // The order of the tests matters: the robot number is checked before it indexes
            // robot_locs, the destination before it indexes vertex_entered. Positions are still
            // those at the start of the step, so 3 to 4 and then 4 to 5 by one robot fails on its
            // location, while 3 to 4 and then 3 to 5 fails on robot_moved.
            if (robot_id < 1 || robot_id > N_Robots || robot_locs[robot_id] != move.m_src_vrtx_id
                || move.m_dest_vrtx_id < 0 || move.m_dest_vrtx_id >= N_Vertices
                || !graph.is_Adjacent(move.m_src_vrtx_id, move.m_dest_vrtx_id) || robot_moved[robot_id] == stamp
                || vertex_entered[move.m_dest_vrtx_id] == stamp)
            {
                return fail(sSEARCH_FOLLOWING_ERROR);
            }
            robot_moved[robot_id] = stamp;
            vertex_entered[move.m_dest_vrtx_id] = stamp;
            vertex_left[move.m_src_vrtx_id] = stamp;
            leaving_move[move.m_src_vrtx_id] = m;
        }

        // ahead[m]: the move that vacates m's destination, -1 for a head.
        ahead.assign(N_Moves, -1);
        bool following = false;
        // Needs a second pass, since the move that vacates a destination may stand later in the
        // list than the move that enters it.
        for (int m = 0; m < N_Moves; ++m)
        {
            int dest = moves[m].m_dest_vrtx_id;
            if (vertex_occups[dest] != 0)
            {
                if (vertex_left[dest] != stamp)
                {
                    return fail(sSEARCH_FOLLOWING_ERROR);
                }
                ahead[m] = leaving_move[dest];
                following = true;
            }
        }

        if (!following)
        {
            // Numbered by its place in the result, because steps split earlier shift the later
            // ones.
            result.m_Steps.push_back(sMultirobotSolution::Step((int)result.m_Steps.size()));
            result.m_Steps.back().m_Moves = plan.m_Steps[step].m_Moves;
            result.m_Moves_cnt += N_Moves;
        }
        else
        {
            // Every vertex is entered at most once, so each move has at most one follower:
            // the moves form disjoint paths and cycles, and a walk towards the head either
            // reaches a move of known level or comes back onto itself.
            level.assign(N_Moves, 0);
            mark.assign(N_Moves, CHAIN_UNKNOWN);
            int max_level = 0;
            for (int m = 0; m < N_Moves; ++m)
            {
                walk.clear();
                int current = m;
                while (current >= 0 && mark[current] == CHAIN_UNKNOWN)
                {
                    mark[current] = CHAIN_ON_WALK;
                    walk.push_back(current);
                    current = ahead[current];
                }
                if (current >= 0 && mark[current] == CHAIN_ON_WALK)
                {
                    return fail(sSEARCH_ROTATION);
                }
                // The walk ended behind a head (-1) or at a move of known level. Moves 1 to 2, 2
                // to 3 and 3 to 4, with 4 empty, get levels 2, 1 and 0, hence three sub-steps. For
                // a move already done the walk is empty and next_level - 1 is its own level.
                int next_level = current >= 0 ? level[current] + 1 : 0;
                for (int i = (int)walk.size() - 1; i >= 0; --i)
                {
                    level[walk[i]] = next_level++;
                    mark[walk[i]] = CHAIN_DONE;
                }
                if (next_level - 1 > max_level)
                {
                    max_level = next_level - 1;
                }
            }
            int first = (int)result.m_Steps.size();
            for (int l = 0; l <= max_level; ++l)
            {
                result.m_Steps.push_back(sMultirobotSolution::Step(first + l));
            }
            for (int m = 0; m < N_Moves; ++m)
            {
                result.m_Steps[first + level[m]].m_Moves.push_back(moves[m]);
            }
            result.m_Moves_cnt += N_Moves;
        }

        // All sources are cleared before any destination is filled. In one pass, robot 1 going 5
        // to 6 would write 6 and robot 2 going 6 to 7 would then wipe it.
        for (const Move &move : moves)
        {
            vertex_occups[move.m_src_vrtx_id] = 0;
        }
        for (const Move &move : moves)
        {
            vertex_occups[move.m_dest_vrtx_id] = move.m_robot_id;
            robot_locs[move.m_robot_id] = move.m_dest_vrtx_id;
        }
    }

    serialized = result;
    return sRESULT_SUCCESS;
}

int pack_Following(const sUndirectedGraph &graph, const sRobotArrangement &initial, const sMultirobotSolution &plan,
                   sMultirobotSolution &packed, const sDeadline &deadline)
{
    sMultirobotSolution serialized, parallel;
    int result = serialize_Following(graph, initial, plan, serialized);
    if (result == sRESULT_SUCCESS)
    {
        result = parallelize_Solution(graph, initial, serialized, parallel, sMoveRule::strict, deadline);
    }
    if (result != sRESULT_SUCCESS)
    {
        return result;
    }
    // A search that went in circles leaves robots stepping out and straight back; taken one at
    // a time in step order the moves stay legal, and without those detours the packed plan is
    // often shorter (never kept when it is not).
    std::vector<sMultirobotSolution::Move> moves;
    for (const sMultirobotSolution::Step &step : serialized.m_Steps)
    {
        moves.insert(moves.end(), step.m_Moves.begin(), step.m_Moves.end());
    }
    size_t before = moves.size();
    remove_Returns(moves, graph.get_VertexCount(), initial.get_RobotCount());
    sMultirobotSolution shorter;
    // Packing again can only help if moves were removed. A failure here, a passed deadline
    // included, is no error: parallel already holds a complete plan and stays the answer.
    if (moves.size() < before && !deadline.is_Passed()
        && parallelize_Moves(graph, initial, moves, shorter, sMoveRule::strict, deadline) == sRESULT_SUCCESS
        && shorter.get_StepCount() < parallel.get_StepCount())
    {
        parallel = shorter;
    }
    packed = parallel;
    return sRESULT_SUCCESS;
}

} // namespace sVarno
