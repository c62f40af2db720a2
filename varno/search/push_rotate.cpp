#include "varno/search/push_rotate.h"

#include "varno/core/distances.h"
#include "varno/core/neighbours.h"
#include "varno/core/types.h"
#include "varno/search/push_rotate_checks.h"
#include "varno/search/push_rotate_order.h"
#include "varno/search/push_rotate_pack.h"
#include "varno/search/push_rotate_planner.h"

#include <algorithm>
#include <climits>
#include <random>

namespace sVarno
{

namespace
{

typedef sMultirobotSolution::Move Move;

const int ORDER_ATTEMPTS = 16;

} // namespace

sMultirobotSolver_PushRotate::sMultirobotSolver_PushRotate()
    : m_exhaustive_Limit(100000), m_Rule(sMoveRule::strict), m_Seed(0), m_sequential_Moves(0), m_settled_First(false),
      m_goal_Dist(nullptr)
{
}

void sMultirobotSolver_PushRotate::setup_Solver(int exhaustive_limit) { m_exhaustive_Limit = exhaustive_limit; }

void sMultirobotSolver_PushRotate::setup_Rule(sMoveRule rule) { m_Rule = rule; }

void sMultirobotSolver_PushRotate::setup_Seed(uint32_t seed) { m_Seed = seed; }

int sMultirobotSolver_PushRotate::get_SequentialMoveCount(void) const { return m_sequential_Moves; }

int sMultirobotSolver_PushRotate::plan_Moves(const sRobotArrangement &start,
                                             std::vector<sMultirobotSolution::Move> &moves)
{
    const sRobotArrangement &initial = start;
    const sRobotArrangement &goal = m_Instance.m_goal_arrangement;
    int N_Vertices = m_Instance.m_environment.get_VertexCount();
    int N_Robots = get_RobotCount();

    std::vector<std::vector<int>> component_vertices, component_robots;
    list_Components(initial, component_vertices, component_robots);

    sPushRotatePlanner planner(m_simple_Neighbors, initial, m_Deadline);
    planner.m_goal_dist = m_goal_Dist;
    std::vector<char> is_goal(N_Vertices, 0), settled(N_Vertices, 0);
    for (int robot_id = 1; robot_id <= N_Robots; ++robot_id)
    {
        is_goal[goal.get_RobotLocation(robot_id)] = 1;
        if (m_settled_First && initial.get_RobotLocation(robot_id) == goal.get_RobotLocation(robot_id))
        {
            settled[goal.get_RobotLocation(robot_id)] = 1;
        }
    }

    for (size_t c = 0; c < component_vertices.size(); ++c)
    {
        if (m_Deadline.is_Passed())
        {
            return sSEARCH_TIME_LIMIT;
        }
        const std::vector<int> &vertices = component_vertices[c];
        const std::vector<int> &robots = component_robots[c];
        bool searched = false;
        std::vector<Move> searched_moves;
        int checked = check_Component(m_simple_Neighbors, vertices, robots, initial, goal, m_exhaustive_Limit,
                                      m_Deadline, searched, searched_moves);
        if (checked < 0)
        {
            return checked;
        }
        if (searched)
        {
            for (const Move &move : searched_moves)
            {
                planner.move(move.m_robot_id, move.m_dest_vrtx_id);
            }
            continue;
        }

        std::vector<int> goals;
        for (int robot_id : robots)
        {
            goals.push_back(goal.get_RobotLocation(robot_id));
        }
        // A tree-like part can make one goal order fail where another works: start again from
        // the component's initial arrangement with the goals taken in a shuffled order.
        // Seed 0 keeps the generator's first state of before seeds could be chosen.
        std::mt19937 random(m_Seed + 1);
        size_t mark = planner.m_moves.size();
        int result = sSEARCH_NOT_FOUND;
        for (int attempt = 0; attempt < ORDER_ATTEMPTS && result == sSEARCH_NOT_FOUND; ++attempt)
        {
            planner.undo_To(mark);
            for (int v : vertices)
            {
                planner.m_finished[v] = 0;
            }
            std::vector<int> queue;
            for (int g : order_Goals(m_simple_Neighbors, vertices, goals, is_goal, settled,
                                     attempt == 0 ? nullptr : &random, m_Deadline))
            {
                queue.push_back(goal.get_VertexOccupancy(g));
            }
            if (queue.size() != goals.size())
            {
                return sSEARCH_TIME_LIMIT;
            }
            result = plan_Queue(planner, queue, robots, goal);
        }
        if (result < 0)
        {
            return result;
        }
    }
    for (int robot_id = 1; robot_id <= N_Robots; ++robot_id)
    {
        if (planner.m_pos[robot_id] != goal.get_RobotLocation(robot_id))
        {
            return sSEARCH_NOT_FOUND;
        }
    }
    moves = planner.m_moves;
    return sRESULT_SUCCESS;
}

void sMultirobotSolver_PushRotate::list_Components(const sRobotArrangement &start,
                                                   std::vector<std::vector<int>> &vertices,
                                                   std::vector<std::vector<int>> &robots) const
{
    // Numbered densely in the order of their first vertices, so a huge graph costs no list per
    // vertex.
    int N_Vertices = (int)m_component_IDs.size();
    std::vector<int> index(N_Vertices, -1);
    vertices.clear();
    for (int v = 0; v < N_Vertices; ++v)
    {
        int &c = index[m_component_IDs[v]];
        if (c < 0)
        {
            c = (int)vertices.size();
            vertices.push_back(std::vector<int>());
        }
        vertices[c].push_back(v);
    }
    robots.assign(vertices.size(), std::vector<int>());
    for (int robot_id = 1; robot_id <= get_RobotCount(); ++robot_id)
    {
        robots[index[m_component_IDs[start.get_RobotLocation(robot_id)]]].push_back(robot_id);
    }
}

int sMultirobotSolver_PushRotate::prove_NoPlan(void)
{
    if (int checked = check_Instance())
    {
        return checked;
    }
    m_simple_Neighbors = sNeighbourView(m_Instance.m_environment);
    const sRobotArrangement &initial = m_Instance.m_initial_arrangement;
    const sRobotArrangement &goal = m_Instance.m_goal_arrangement;
    std::vector<std::vector<int>> component_vertices, component_robots;
    list_Components(initial, component_vertices, component_robots);
    for (size_t c = 0; c < component_vertices.size(); ++c)
    {
        bool searched = false;
        std::vector<Move> moves;
        int checked = check_Component(m_simple_Neighbors, component_vertices[c], component_robots[c], initial, goal,
                                      m_exhaustive_Limit, m_Deadline, searched, moves);
        if (checked < 0)
        {
            return checked;
        }
    }
    return sRESULT_SUCCESS;
}

bool sMultirobotSolver_PushRotate::solve_Instance(sMultirobotSolution &solution)
{
    m_Result = sRESULT_SUCCESS;
    m_sequential_Moves = 0;
    if (int checked = check_Instance())
    {
        return finish_Solve(checked);
    }
    const sRobotArrangement &initial = m_Instance.m_initial_arrangement;
    // On a huge graph the deadline may pass while the instance is copied in; every later pass is
    // linear in the graph, so none starts after it.
    if (m_Deadline.is_Passed())
    {
        return finish_Solve(sSEARCH_TIME_LIMIT);
    }
    m_simple_Neighbors = sNeighbourView(m_Instance.m_environment);
    std::vector<Move> moves;
    int result = plan_Moves(initial, moves);
    if (result < 0)
    {
        return finish_Solve(result);
    }
    sMultirobotSolution best;
    // Every move above goes into an empty neighbour; a refusal here is a fault of the planner.
    if (!pack_Moves(m_Instance.m_environment, initial, get_RobotCount(), moves, m_Rule, best, m_Deadline))
    {
        return finish_Solve(sSEARCH_NOT_FOUND);
    }
    m_sequential_Moves = (int)moves.size();

    // Other plans, of which the shortest is kept: from the start or after a parallel greedy
    // walk (most robots of a sparse instance can walk their shortest paths at once; moves are
    // reversible, so what is solvable stays so), the rest planned with the goals in the order
    // above or the goals already reached first, and with or without the robots drifting home
    // between two walks. None wins everywhere.
    std::vector<std::vector<int>> dist;
    bool measured = measure_Goals(dist);
    // Under a deadline a plan at the makespan's bound (the longest distance) ends the others:
    // they could only save moves.
    int bound = -1;
    if (measured && m_Deadline.is_Set())
    {
        bound = 0;
        for (int robot_id = 1; robot_id <= get_RobotCount(); ++robot_id)
        {
            bound = std::max(bound, dist[robot_id][initial.get_RobotLocation(robot_id)]);
        }
    }
    for (int walk = 0; walk < 3 && measured && best.get_StepCount() > bound; ++walk)
    {
        sMultirobotSolution prefix;
        sRobotArrangement reached = initial;
        if (walk > 0 && !walk_Greedily(dist, walk == 2, prefix, reached))
        {
            continue;
        }
        for (int variant = walk == 0 ? 2 : 0; variant < 4 && !m_Deadline.is_Passed() && best.get_StepCount() > bound;
             ++variant)
        {
            std::vector<Move> rest;
            m_settled_First = variant % 2 == 1;
            m_goal_Dist = variant >= 2 ? &dist : nullptr;
            result = plan_Moves(reached, rest);
            m_settled_First = false;
            m_goal_Dist = nullptr;
            if (result != sRESULT_SUCCESS)
            {
                continue;
            }
            // The moves of a parallel step may run one after another in any order; as one
            // sequence, a step of the walk that the rest takes back cancels too.
            std::vector<Move> joined;
            for (const sMultirobotSolution::Step &step : prefix.m_Steps)
            {
                joined.insert(joined.end(), step.m_Moves.begin(), step.m_Moves.end());
            }
            joined.insert(joined.end(), rest.begin(), rest.end());
            sMultirobotSolution combined;
            if (pack_Moves(m_Instance.m_environment, initial, get_RobotCount(), joined, m_Rule, combined, m_Deadline)
                && (combined.get_StepCount() < best.get_StepCount()
                    || (combined.get_StepCount() == best.get_StepCount()
                        && combined.get_MoveCount() < best.get_MoveCount())))
            {
                best.m_Steps.swap(combined.m_Steps);
                best.m_Moves_cnt = combined.m_Moves_cnt;
                m_sequential_Moves = (int)joined.size();
            }
        }
    }
    // A deadline that passes during the other plans costs only the improvement.
    solution.m_Steps.swap(best.m_Steps);
    solution.m_Moves_cnt = best.m_Moves_cnt;
    return finish_Solve(sRESULT_SUCCESS);
}

bool sMultirobotSolver_PushRotate::measure_Goals(std::vector<std::vector<int>> &dist)
{
    const sRobotArrangement &goal = m_Instance.m_goal_arrangement;
    int N_Vertices = m_Instance.m_environment.get_VertexCount();
    int N_Robots = get_RobotCount();
    // One distance table per robot; beyond this size the tables would cost more than they save.
    if (N_Robots == 0 || (double)N_Robots * N_Vertices > 6.0e7)
    {
        return false;
    }
    dist.assign(N_Robots + 1, std::vector<int>());
    sDistances rows(m_Instance.m_environment);
    rows.set_Stop([this]() { return m_Deadline.is_Passed(); });
    for (int robot_id = 1; robot_id <= N_Robots; ++robot_id)
    {
        int g = goal.get_RobotLocation(robot_id);
        const int *row = rows.get_Row(g);
        if (row == nullptr)
        {
            return false;
        }
        // Unreachable stays the largest distance, as the comparisons below expect.
        dist[robot_id].resize(N_Vertices);
        std::replace_copy(row, row + N_Vertices, dist[robot_id].begin(), -1, INT_MAX);
        rows.drop_Row(g);
    }
    return true;
}

bool sMultirobotSolver_PushRotate::walk_Greedily(const std::vector<std::vector<int>> &dist, bool aside,
                                                 sMultirobotSolution &prefix, sRobotArrangement &reached)
{
    const sRobotArrangement &initial = m_Instance.m_initial_arrangement;
    int N_Vertices = m_Instance.m_environment.get_VertexCount();
    int N_Robots = get_RobotCount();
    std::vector<int> pos(N_Robots + 1), occ(N_Vertices, 0), entered(N_Vertices, -1), order(N_Robots);
    for (int robot_id = 1; robot_id <= N_Robots; ++robot_id)
    {
        pos[robot_id] = initial.get_RobotLocation(robot_id);
        occ[pos[robot_id]] = robot_id;
        order[robot_id - 1] = robot_id;
    }
    // A robot steps strictly closer to its goal when it can; one that has waited twice may step
    // aside (on a grid every neighbour is one closer or one farther) to get round a robot in its
    // way. Steps aside may undo progress, so the walk is cut at a step bound and kept only up to its best step (the least
    // total distance left).
    std::vector<int> waited(N_Robots + 1, 0), best_pos = pos;
    long long left = 0;
    int longest = 0;
    for (int robot_id = 1; robot_id <= N_Robots; ++robot_id)
    {
        left += dist[robot_id][pos[robot_id]];
        longest = std::max(longest, dist[robot_id][pos[robot_id]]);
    }
    long long best_left = left;
    int best_step = 0;
    int step_bound = 2 * longest + 32;
    int idle = 0;
    sMultirobotSolution walk;
    for (int step = 0; step < step_bound; ++step)
    {
        if (m_Deadline.is_Passed())
        {
            return false;
        }
        // The farthest robots choose first.
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            int da = dist[a][pos[a]], db = dist[b][pos[b]];
            return da != db ? da > db : a < b;
        });
        std::vector<sMultirobotSolution::Move> step_moves;
        for (int robot_id : order)
        {
            int here = pos[robot_id];
            const std::vector<int> &d = dist[robot_id];
            if (d[here] == 0)
            {
                continue;
            }
            int chosen = -1;
            for (int x : m_simple_Neighbors[here])
            {
                if (d[x] < d[here] && occ[x] == 0 && entered[x] != step)
                {
                    chosen = x;
                    break;
                }
            }
            if (chosen < 0 && aside && waited[robot_id] >= 2)
            {
                const sNeighbourView::Range around = m_simple_Neighbors[here];
                for (size_t k = 0; k < around.size() && chosen < 0; ++k)
                {
                    int x = around[(k + step + robot_id) % around.size()];
                    if (d[x] <= d[here] + 1 && occ[x] == 0 && entered[x] != step)
                    {
                        chosen = x;
                    }
                }
            }
            if (chosen < 0)
            {
                ++waited[robot_id];
                continue;
            }
            waited[robot_id] = 0;
            entered[chosen] = step;
            step_moves.push_back(sMultirobotSolution::Move(robot_id, here, chosen));
        }
        // Nobody moved: after three such steps every waiting robot has had its sideways chance.
        idle = step_moves.empty() ? idle + 1 : 0;
        if (idle >= 3)
        {
            break;
        }
        for (const sMultirobotSolution::Move &move : step_moves)
        {
            occ[move.m_src_vrtx_id] = 0;
        }
        for (const sMultirobotSolution::Move &move : step_moves)
        {
            occ[move.m_dest_vrtx_id] = move.m_robot_id;
            pos[move.m_robot_id] = move.m_dest_vrtx_id;
            left += dist[move.m_robot_id][move.m_dest_vrtx_id] - dist[move.m_robot_id][move.m_src_vrtx_id];
            walk.add_Move(step, move);
        }
        if (left < best_left)
        {
            best_left = left;
            best_step = step + 1;
            best_pos = pos;
        }
    }
    prefix = walk.extract_Subsolution(0, best_step - 1);
    pos = best_pos;
    reached = sRobotArrangement(N_Vertices, N_Robots);
    for (int robot_id = 1; robot_id <= N_Robots; ++robot_id)
    {
        reached.place_Robot(robot_id, pos[robot_id]);
    }
    return prefix.get_StepCount() > 0;
}

} // namespace sVarno
