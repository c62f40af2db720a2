#include "varno/search/lacam.h"

#include "varno/core/memory_budget.h"
#include "varno/core/neighbours.h"
#include "varno/core/types.h"
#include "varno/search/guide_paths.h"
#include "varno/search/lacam_star.h"
#include "varno/search/parallelize.h"
#include "varno/search/pibt_strict.h"
#include "varno/search/push_rotate.h"
#include "varno/search/refine.h"
#include "varno/search/serialize.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <utility>

namespace sVarno
{

namespace
{

// Vertices a request for room may look through before it gives up: gaps farther away do not
// reach the robot soon enough to matter for this step's choice.
const size_t ROOM_SEARCH_LIMIT = 512;

// The refiner's budget: a share of the time left under a deadline, a number of rounds
// without one.
const double REFINE_SHARE = 0.5;
const int REFINE_ROUNDS = 200;
const int REFINE_ROUNDS_LIMITED = 2000;

// The share of the searches' time after which the first search gives up without a plan.
const double STANDARD_GIVE_UP_SHARE = 0.2;
// Under the standard rule and a deadline, the refiner's share of the time: the searches end
// before it, since the anytime search would otherwise use all of it.
const double STANDARD_REFINE_SHARE = 0.5;
// Under the standard rule, the guide paths' passes, their bytes and their share of the
// searches' time at most (guide_paths.h); only with at least so many vertices a robot.
const int STANDARD_GUIDE_PASSES = 2;
const int STANDARD_GUIDE_VERTICES = 4;
const size_t STANDARD_GUIDE_BYTES = (size_t)64 << 20;
const double STANDARD_GUIDE_SHARE = 0.2;

// Where both capped searches failed and push and rotate planned, the share of the time left
// for a following search without a cap of visits: it gets through many crowds the capped one
// gives up in (random-32-32-20 at 400 agents in about a second), at a fraction of the
// sequential plan's makespan.
const double FOLLOWING_SHARE = 0.4;

// In the first attempt, the share of the time left for roll-outs of the strict generator
// (pibt_strict.h), and how many at most without a deadline.
const double ROLLOUT_SHARE = 0.3;
// Once a roll-out has arrived, the later ones (each shorter than the best) may go on up to this
// share: an arrival needs push and rotate only for its short hand-overs.
const double ROLLOUT_ARRIVED_SHARE = 0.5;
const int ROLLOUT_COUNT = 8;
// sLACAM_CONVOYS: no bound on chains below the robot count that matters (only no rotations).
const int CONVOY_LONGEST_CHAIN = INT_MAX;
// A roll-out ends after twice the longest start-goal distance (plus this) without a new high of
// robots on their goals: it has ended in a livelock; and the roll-outs end after this many in
// a row that bring neither an arrival nor more robots on their goals.
const int ROLLOUT_STALL_EXTRA = 100;
const int ROLLOUT_FRUITLESS = 30;
// How many of the roll-outs that arrive nowhere are handed over.
const size_t ROLLOUT_KEPT = 4;
// Hand-over points tried in this order (a deadline may stop them), as the percentage of robots
// fewer on their goals than at the best step of the roll-out: the earliest step with that many.
const int HANDOVER_SHORT_SHARES[] = {3, 1, 6, 0};

// A roll-out's configurations, the robots on their goals at each, and their most.
struct RollOut
{
    std::vector<std::vector<int>> m_configs;
    std::vector<int> m_at_goal;
    int m_most = 0;
};

// The robots on their goals at every step of the roll-out's configurations, and their most.
void count_AtGoal(const std::vector<const int *> &distances, RollOut &rolled)
{
    rolled.m_at_goal.assign(rolled.m_configs.size(), 0);
    rolled.m_most = 0;
    for (size_t t = 0; t < rolled.m_configs.size(); ++t)
    {
        for (size_t r = 0; r < distances.size(); ++r)
        {
            rolled.m_at_goal[t] += distances[r][rolled.m_configs[t][r]] == 0 ? 1 : 0;
        }
        rolled.m_most = std::max(rolled.m_most, rolled.m_at_goal[t]);
    }
}

// A state of the state cap in bytes: a configuration, its node and its first constraints (a
// visit fixes one robot to each of its next vertices).
const size_t STATE_CONSTRAINTS = 8;

// Makespan, then per robot the step after which it never moves again, summed.
std::pair<int, long long> plan_Cost(const std::vector<std::vector<int>> &configs)
{
    long long soc = 0;
    size_t robots = configs.empty() ? 0 : configs[0].size();
    for (size_t r = 0; r < robots; ++r)
    {
        size_t last = configs.size() - 1;
        while (last > 0 && configs[last - 1][r] == configs[last][r])
        {
            --last;
        }
        soc += (long long)last;
    }
    return std::make_pair((int)configs.size() - 1, soc);
}

// The makespan's lower bound: the longest distance from a robot's start to its goal.
int makespan_Bound(const std::vector<const int *> &distances, const sRobotArrangement &start)
{
    int bound = 0;
    for (size_t r = 0; r < distances.size(); ++r)
    {
        bound = std::max(bound, distances[r][start.get_RobotLocation((int)r + 1)]);
    }
    return bound;
}

} // namespace

sMultirobotSolver_LaCAM::sMultirobotSolver_LaCAM()
    : m_mode(sLACAM_BOTH), m_refine(true), m_rule(sMoveRule::strict), m_first_seconds(-1.0), m_standard_nodes(-1),
      m_stage(sLACAM_FOLLOWING), m_restarts(32), m_seed(0), m_random(0), m_N_Robots(0), m_N_Vertices(0),
      m_generation(0), m_room_stamp(0)
{
}

void sMultirobotSolver_LaCAM::setup_Solver(void) { setup_Solver(sLACAM_BOTH, 0, 32); }

void sMultirobotSolver_LaCAM::setup_Solver(sLaCAMMode mode, uint32_t seed, int restarts)
{
    m_mode = mode;
    m_seed = seed;
    m_restarts = restarts < 0 ? 0 : restarts;
}

void sMultirobotSolver_LaCAM::setup_Refinement(bool enabled) { m_refine = enabled; }

void sMultirobotSolver_LaCAM::setup_Rule(sMoveRule rule) { m_rule = rule; }

double sMultirobotSolver_LaCAM::get_FirstPlanSeconds(void) const { return m_first_seconds; }

double sMultirobotSolver_LaCAM::seconds_Since_Start(void) const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_started).count();
}

void sMultirobotSolver_LaCAM::setup_Instance(const sMultirobotInstance &instance)
{
    sMultirobotSolver::setup_Instance(instance);
}

int sMultirobotSolver_LaCAM::get_NodeCount(void) const
{
    return m_standard_nodes >= 0 ? m_standard_nodes : (int)m_nodes.size();
}

void sMultirobotSolver_LaCAM::prepare_Graph(void)
{
    m_N_Vertices = m_Instance.m_environment.get_VertexCount();
    m_N_Robots = get_RobotCount();
    sBuild_Neighbours(m_Instance.m_environment, m_adjacency_begin, m_adjacency);
    m_goals.resize(m_N_Robots);
    for (int r = 0; r < m_N_Robots; ++r)
    {
        m_goals[r] = m_Instance.m_goal_arrangement.get_RobotLocation(r + 1);
    }
}

int sMultirobotSolver_LaCAM::compute_Distances(void)
{
    m_goal_Distances.reset(new sDistances(m_Instance.m_environment));
    m_goal_Distances->set_Stop([this]() { return m_Deadline.is_Passed(); });
    m_distances.assign(m_N_Robots, nullptr);
    for (int r = 0; r < m_N_Robots; ++r)
    {
        m_distances[r] = m_goal_Distances->get_Row(m_goals[r]);
        if (m_distances[r] == nullptr)
        {
            int result = m_goal_Distances->get_Result();
            return result == sGRAPH_DISTANCE_STOPPED ? sSEARCH_TIME_LIMIT : result;
        }
    }
    return sRESULT_SUCCESS;
}

int sMultirobotSolver_LaCAM::add_Node(const int *config, const float *priorities, int parent)
{
    int index = (int)m_nodes.size();
    Node node;
    node.m_parent = parent;
    node.m_depth = parent < 0 ? 0 : m_nodes[parent].m_depth + 1;
    node.m_next_constraint = 0;
    node.m_constraints.push_back(Constraint{-1, -1, -1, 0});
    m_store.account((long long)(node.m_constraints.capacity() * sizeof(Constraint)));
    m_nodes.push_back(std::move(node));
    m_store.add(config, priorities);
    return index;
}

// Following mode: entering vertex (robot stands elsewhere) closes a cycle of following moves
// when the chain of robots leaving the vertices ahead leads back to the robot itself.
bool sMultirobotSolver_LaCAM::closes_Cycle(int robot, int vertex) const
{
    int v = vertex;
    for (int hops = 0; hops <= m_N_Robots; ++hops)
    {
        int occupant = m_occupied_now[v];
        if (occupant < 0)
        {
            return false;
        }
        if (occupant == robot)
        {
            return true;
        }
        int ahead = m_next[occupant];
        if (ahead < 0 || ahead == v)
        {
            return false;
        }
        v = ahead;
    }
    return true;
}

size_t sMultirobotSolver_LaCAM::push_Candidates(int robot)
{
    int here = m_current[robot];
    const int *distance = m_distances[robot];
    // Candidates live on a shared stack so that the recursion allocates nothing. Closer to
    // the goal first; among equals, vertices empty now first (no chain to wait for), then at
    // random so that robots do not walk in lockstep.
    size_t base = m_candidates.size();
    for (int a = m_adjacency_begin[here]; a <= m_adjacency_begin[here + 1]; ++a)
    {
        int v = a < m_adjacency_begin[here + 1] ? m_adjacency[a] : here;
        uint64_t occupied = (m_occupied_now[v] >= 0 && v != here) ? 1 : 0;
        uint64_t key = ((uint64_t)(uint32_t)distance[v] << 32) | (occupied << 31) | (m_random() & 0x7fffffffU);
        m_candidates.push_back(std::make_pair(key, v));
    }
    std::sort(m_candidates.begin() + base, m_candidates.end());
    return base;
}

void sMultirobotSolver_LaCAM::assign_Next(int robot, int vertex)
{
    m_next[robot] = vertex;
    m_occupied_next[vertex] = robot;
}

bool sMultirobotSolver_LaCAM::push_Robot(int robot, int pusher)
{
    int here = m_current[robot];
    size_t base = push_Candidates(robot);
    size_t end = m_candidates.size();
    bool moved = false;
    for (size_t c = base; c < end && !moved; ++c)
    {
        int v = m_candidates[c].second;
        if (m_occupied_next[v] >= 0 || (pusher >= 0 && v == m_current[pusher]))
        {
            continue;
        }
        int occupant = m_occupied_now[v];
        if (occupant >= 0 && occupant != robot && m_next[occupant] >= 0 && closes_Cycle(robot, v))
        {
            continue;
        }
        assign_Next(robot, v);
        if (occupant >= 0 && occupant != robot && m_next[occupant] < 0 && !push_Robot(occupant, robot))
        {
            continue;
        }
        moved = true;
    }
    m_candidates.resize(base);
    if (!moved)
    {
        assign_Next(robot, here);
    }
    return moved;
}

void sMultirobotSolver_LaCAM::plan_Robot(int robot)
{
    int here = m_current[robot];
    const int *distance = m_distances[robot];
    size_t base = push_Candidates(robot);
    size_t end = m_candidates.size();
    bool done = false;
    for (size_t c = base; c < end && !done; ++c)
    {
        int v = m_candidates[c].second;
        if (m_occupied_next[v] >= 0)
        {
            continue;
        }
        int occupant = m_occupied_now[v];
        if (v == here || occupant < 0)
        {
            assign_Next(robot, v);
            done = true;
        }
        else if (distance[v] < distance[here] && m_occupied_next[here] < 0)
        {
            // A better vertex held by another robot: wait while it moves off, or while the
            // room it needs opens up further ahead.
            if (m_next[occupant] >= 0 ? m_next[occupant] != v : make_Room(occupant, robot))
            {
                assign_Next(robot, here);
                done = true;
            }
        }
    }
    m_candidates.resize(base);
    if (!done && m_occupied_next[here] < 0)
    {
        assign_Next(robot, here);
    }
}

bool sMultirobotSolver_LaCAM::make_Room(int robot, int requester)
{
    // A robot that could not make room once cannot later in the same generation: asking
    // again would only repeat the search, exponentially often in a crowd.
    if (m_room_failed[robot] == m_generation)
    {
        return false;
    }
    int here = m_current[robot];
    size_t base = push_Candidates(robot);
    size_t end = m_candidates.size();
    bool done = false;
    // Off to an empty neighbour if there is one...
    for (size_t c = base; c < end && !done; ++c)
    {
        int v = m_candidates[c].second;
        if (v != here && m_occupied_next[v] < 0 && m_occupied_now[v] < 0)
        {
            assign_Next(robot, v);
            done = true;
        }
    }
    // ... else the nearest vertex that is empty and free next, reached through robots still
    // undecided: the robot beside it steps in and everyone between waits, so the gap comes
    // one vertex closer each step. The search goes in the graph's neighbour order, without
    // chance, so that the next step finds the same gap again and the requests of successive
    // steps agree.
    if (!done && m_occupied_next[here] < 0)
    {
        ++m_room_stamp;
        size_t head = 0;
        m_room_queue.clear();
        m_room_queue.push_back(here);
        m_room_seen[here] = m_room_stamp;
        int gap = -1;
        int requester_at = m_current[requester];
        while (head < m_room_queue.size() && gap < 0 && m_room_queue.size() < ROOM_SEARCH_LIMIT)
        {
            int x = m_room_queue[head++];
            for (int a = m_adjacency_begin[x]; a < m_adjacency_begin[x + 1]; ++a)
            {
                int y = m_adjacency[a];
                if (m_room_seen[y] == m_room_stamp || y == requester_at || m_occupied_next[y] >= 0)
                {
                    continue;
                }
                int occupant = m_occupied_now[y];
                if (occupant >= 0 && m_next[occupant] >= 0)
                {
                    continue;
                }
                m_room_seen[y] = m_room_stamp;
                m_room_parent[y] = x;
                if (occupant < 0)
                {
                    gap = y;
                    break;
                }
                m_room_queue.push_back(y);
            }
        }
        if (gap >= 0)
        {
            int x = m_room_parent[gap];
            assign_Next(m_occupied_now[x], gap);
            while (x != here)
            {
                x = m_room_parent[x];
                assign_Next(m_occupied_now[x], x);
            }
            done = true;
        }
        else
        {
            m_room_failed[robot] = m_generation;
        }
    }
    m_candidates.resize(base);
    return done;
}

bool sMultirobotSolver_LaCAM::check_Successor(void) const
{
    // Every robot has a next vertex and no two share one (a stale reservation or a
    // constraint that the generator overrode shows here).
    for (int r = 0; r < m_N_Robots; ++r)
    {
        int v = m_next[r];
        if (v < 0 || m_occupied_next[v] != r)
        {
            return false;
        }
    }
    for (int r = 0; r < m_N_Robots; ++r)
    {
        int v = m_next[r];
        if (v == m_current[r])
        {
            continue;
        }
        int occupant = m_occupied_now[v];
        if (occupant < 0)
        {
            continue;
        }
        if (m_stage == sLACAM_EMPTY_ONLY || m_next[occupant] == v)
        {
            return false;
        }
        if (closes_Cycle(occupant, m_next[occupant]))
        {
            return false;
        }
    }
    return true;
}

bool sMultirobotSolver_LaCAM::generate_Successor(int node, int constraint)
{
    const int *config = m_store.get_Vertices(node);
    ++m_generation;
    // Every reservation the last generation made lies on a vertex of its configuration or on
    // a neighbour of one, so clearing those leaves both maps empty without a full sweep.
    for (int r = 0; r < m_N_Robots; ++r)
    {
        int here = m_current[r];
        if (here < 0)
        {
            continue;
        }
        m_occupied_now[here] = -1;
        m_occupied_next[here] = -1;
        for (int a = m_adjacency_begin[here]; a < m_adjacency_begin[here + 1]; ++a)
        {
            m_occupied_next[m_adjacency[a]] = -1;
        }
    }
    for (int r = 0; r < m_N_Robots; ++r)
    {
        m_current[r] = config[r];
        m_next[r] = -1;
        m_occupied_now[config[r]] = r;
    }

    const std::vector<Constraint> &constraints = m_nodes[node].m_constraints;
    for (int c = constraint; constraints[c].m_depth > 0; c = constraints[c].m_parent)
    {
        const Constraint &fixed = constraints[c];
        if (m_occupied_next[fixed.m_vertex] >= 0)
        {
            return false;
        }
        if (m_stage == sLACAM_EMPTY_ONLY && fixed.m_vertex != m_current[fixed.m_robot]
            && m_occupied_now[fixed.m_vertex] >= 0)
        {
            return false;
        }
        m_next[fixed.m_robot] = fixed.m_vertex;
        m_occupied_next[fixed.m_vertex] = fixed.m_robot;
    }
    for (int k = 0; k < m_N_Robots; ++k)
    {
        int r = m_order[k];
        if (m_next[r] >= 0)
        {
            continue;
        }
        if (m_stage == sLACAM_FOLLOWING)
        {
            push_Robot(r, -1);
        }
        else
        {
            plan_Robot(r);
        }
    }
    return check_Successor();
}

int sMultirobotSolver_LaCAM::search_Plan(std::vector<int> &path, uint64_t iteration_cap, uint32_t seed)
{
    m_nodes.clear();
    m_store.reset(m_N_Robots);
    m_candidates.clear();
    m_current.assign(m_N_Robots, -1);
    m_next.assign(m_N_Robots, -1);
    m_room_failed.assign(m_N_Robots, 0);
    m_room_seen.assign(m_N_Vertices, 0);
    m_room_parent.assign(m_N_Vertices, -1);
    m_room_stamp = 0;
    m_generation = 0;
    m_occupied_now.assign(m_N_Vertices, -1);
    m_occupied_next.assign(m_N_Vertices, -1);
    m_random.seed(seed);

    std::vector<int> start(m_N_Robots);
    std::vector<float> priorities(m_N_Robots);
    for (int r = 0; r < m_N_Robots; ++r)
    {
        start[r] = m_Instance.m_initial_arrangement.get_RobotLocation(r + 1);
        // Below one, so the first step's order is by distance and waiting soon outweighs it.
        priorities[r] = (float)m_distances[r][start[r]] / (float)(m_N_Vertices + 1);
    }
    // The cap bounds what the search holds, not only the configurations: revisits append
    // constraints and push known configurations again.
    const size_t byte_limit = sSearch_ByteLimit(m_state_Limit,
                                                sConfigStore::get_ConfigBytes(m_N_Robots) + sizeof(Node)
                                                    + STATE_CONSTRAINTS * sizeof(Constraint));
    int found = -1;
    add_Node(start.data(), priorities.data(), -1);
    if (start == m_goals)
    {
        found = 0;
    }

    std::vector<int> open;
    open.push_back(0);
    uint64_t iterations = 0;
    while (found < 0)
    {
        if (open.empty())
        {
            return sSEARCH_NO_PLAN_EXISTS;
        }
        if (m_Deadline.is_Passed())
        {
            return sSEARCH_TIME_LIMIT;
        }
        if (iteration_cap != 0 && ++iterations > iteration_cap)
        {
            return sSEARCH_NOT_FOUND;
        }
        if (byte_limit != 0
            && m_store.get_Bytes() + m_nodes.capacity() * sizeof(Node) + open.capacity() * sizeof(int) >= byte_limit)
        {
            return sSEARCH_STATE_LIMIT;
        }
        int node = open.back();
        Node &top = m_nodes[node];
        if (top.m_next_constraint >= top.m_constraints.size())
        {
            open.pop_back();
            m_store.account(-(long long)(top.m_constraints.capacity() * sizeof(Constraint)));
            std::vector<Constraint>().swap(top.m_constraints);
            continue;
        }
        int constraint = (int)top.m_next_constraint++;
        m_store.sort_Robots(node, m_order);

        // Widen the constraint tree lazily: one more robot fixed, to each of its choices.
        Constraint parent = top.m_constraints[constraint];
        if (parent.m_depth < m_N_Robots)
        {
            int robot = m_order[parent.m_depth];
            int here = m_store.get_Vertices(node)[robot];
            size_t first = top.m_constraints.size();
            const size_t capacity = top.m_constraints.capacity();
            top.m_constraints.push_back(Constraint{constraint, robot, here, parent.m_depth + 1});
            for (int a = m_adjacency_begin[here]; a < m_adjacency_begin[here + 1]; ++a)
            {
                top.m_constraints.push_back(Constraint{constraint, robot, m_adjacency[a], parent.m_depth + 1});
            }
            std::shuffle(top.m_constraints.begin() + first, top.m_constraints.end(), m_random);
            m_store.account((long long)((top.m_constraints.capacity() - capacity) * sizeof(Constraint)));
        }

        if (!generate_Successor(node, constraint))
        {
            continue;
        }
        int known = m_store.find(m_next.data());
        if (known >= 0)
        {
            open.push_back(known);
            continue;
        }
        m_store.next_Priorities(node, m_next.data(), m_goals.data(), priorities.data());
        bool at_goal = m_next == m_goals;
        int child = add_Node(m_next.data(), priorities.data(), node);
        open.push_back(child);
        if (at_goal)
        {
            found = child;
        }
    }

    path.clear();
    for (int node = found; node >= 0; node = m_nodes[node].m_parent)
    {
        path.push_back(node);
    }
    std::reverse(path.begin(), path.end());
    return sRESULT_SUCCESS;
}

void sMultirobotSolver_LaCAM::build_Plan(const std::vector<int> &path, sMultirobotSolution &plan) const
{
    for (size_t i = 1; i < path.size(); ++i)
    {
        const int *from = m_store.get_Vertices(path[i - 1]);
        const int *to = m_store.get_Vertices(path[i]);
        plan.m_Steps.push_back(sMultirobotSolution::Step((int)i - 1));
        for (int r = 0; r < m_N_Robots; ++r)
        {
            if (from[r] != to[r])
            {
                plan.m_Steps.back().m_Moves.push_back(sMultirobotSolution::Move(r + 1, from[r], to[r]));
                ++plan.m_Moves_cnt;
            }
        }
    }
}

int sMultirobotSolver_LaCAM::run_Stage(sLaCAMMode stage, uint64_t iteration_cap, uint32_t seed,
                                       sMultirobotSolution &plan)
{
    m_stage = stage;
    std::vector<int> path;
    int result = search_Plan(path, iteration_cap, seed);
    if (result != sRESULT_SUCCESS)
    {
        return result;
    }
    sMultirobotSolution raw;
    build_Plan(path, raw);
    // Steps without following come through the split unchanged. The generators only make
    // steps that split and keep the rule; failing here is a fault of the solver, not of the
    // instance.
    return pack_Following(m_Instance.m_environment, m_Instance.m_initial_arrangement, raw, plan) == sRESULT_SUCCESS
        ? sRESULT_SUCCESS
        : sSEARCH_NOT_FOUND;
}

int sMultirobotSolver_LaCAM::solve_Convoys(sMultirobotSolution &plan)
{
    // Any strict plan is a standard one whose chains hold one robot each, so the bounded
    // search stays complete under the strict rule: its exhausted space proves there is no plan.
    std::vector<int> start(m_N_Robots);
    for (int r = 0; r < m_N_Robots; ++r)
    {
        start[r] = m_Instance.m_initial_arrangement.get_RobotLocation(r + 1);
    }
    const double remaining = m_Deadline.is_Set() ? m_Deadline.remaining_Seconds() : 1.0e18;
    sDeadline searches = m_Deadline;
    if (remaining < 1.0e17 && m_refine)
    {
        searches = sDeadline::after_Seconds(remaining * (1.0 - REFINE_SHARE));
    }
    sLaCAMStar search;
    search.setup_Graph(&m_adjacency_begin, &m_adjacency, &m_distances, m_N_Vertices, m_N_Robots);
    search.setup_Swap(false, true);
    search.setup_Chains(CONVOY_LONGEST_CHAIN);
    // The deadline only as the give-up: past its first plan the search stops after twice its
    // visits, since a plan of fewer standard steps seldom packs into fewer strict ones. No stop
    // at the bound: a plan at it may still pack into more strict steps than one of a lower sum.
    search.setup_GiveUp(searches);
    std::vector<std::vector<int>> configs;
    int result = search.search_Plan(start, m_goals, m_seed, sDeadline(), m_state_Limit, m_started, configs);
    if (result != sRESULT_SUCCESS)
    {
        return result;
    }
    m_first_seconds = search.get_FirstPlanSeconds();
    sMultirobotSolution raw;
    for (size_t t = 1; t < configs.size(); ++t)
    {
        for (int r = 0; r < m_N_Robots; ++r)
        {
            if (configs[t - 1][r] != configs[t][r])
            {
                raw.add_Move((int)t - 1, sMultirobotSolution::Move(r + 1, configs[t - 1][r], configs[t][r]));
            }
        }
    }
    return pack_Following(m_Instance.m_environment, m_Instance.m_initial_arrangement, raw, plan, m_Deadline)
            == sRESULT_SUCCESS
        ? sRESULT_SUCCESS
        : sSEARCH_NOT_FOUND;
}

void sMultirobotSolver_LaCAM::refine_Found(sMultirobotSolution &plan) const
{
    // A stop flag alone makes the deadline look set with no end: the rounds bound that case, as
    // they bound a run without a limit. With a limit the rounds are capped as well, so that a
    // seeded run repeats wherever the rounds end before the time does.
    sPlanRefiner refiner;
    const double remaining = m_Deadline.is_Set() ? m_Deadline.remaining_Seconds() : 1.0e18;
    if (remaining < 1.0e17)
    {
        refiner.setup_Limits(m_Deadline, REFINE_ROUNDS_LIMITED, m_seed, std::max(1e-3, remaining * REFINE_SHARE));
    }
    else
    {
        refiner.setup_Limits(m_Deadline, REFINE_ROUNDS, m_seed);
    }
    sMultirobotSolution refined;
    if (refiner.refine_Plan(m_Instance, plan, refined) == sRESULT_SUCCESS)
    {
        plan = std::move(refined);
    }
}

int sMultirobotSolver_LaCAM::take_Sequential(sMultirobotSolution &plan)
{
    sMultirobotSolver_PushRotate sequential;
    sequential.setup_Deadline(m_Deadline);
    sequential.setup_Instance(m_Instance);
    sMultirobotSolution found;
    if (!sequential.solve_Instance(found))
    {
        return sequential.get_Result() < 0 ? sequential.get_Result() : sSEARCH_NOT_FOUND;
    }
    plan = std::move(found);
    return sRESULT_SUCCESS;
}

int sMultirobotSolver_LaCAM::hand_Over(const std::vector<std::vector<int>> &configs, size_t step,
                                       sMultirobotSolution &plan)
{
    sMultirobotSolution rest;
    if (configs[step] != m_goals)
    {
        sRobotArrangement reached(m_N_Vertices, m_N_Robots);
        for (int r = 0; r < m_N_Robots; ++r)
        {
            reached.place_Robot(r + 1, configs[step][r]);
        }
        sMultirobotInstance remainder(m_Instance.m_environment, reached, m_Instance.m_goal_arrangement);
        sMultirobotSolver_PushRotate sequential;
        sequential.setup_Deadline(m_Deadline);
        sequential.setup_Instance(remainder);
        if (!sequential.solve_Instance(rest))
        {
            return sSEARCH_NOT_FOUND;
        }
    }
    sMultirobotSolution raw;
    for (size_t t = 1; t <= step; ++t)
    {
        for (int r = 0; r < m_N_Robots; ++r)
        {
            if (configs[t - 1][r] != configs[t][r])
            {
                raw.add_Move((int)t - 1, sMultirobotSolution::Move(r + 1, configs[t - 1][r], configs[t][r]));
            }
        }
    }
    for (int t = 0; t < (int)rest.m_Steps.size(); ++t)
    {
        for (const sMultirobotSolution::Move &move : rest.m_Steps[t].m_Moves)
        {
            raw.add_Move((int)step + t, move);
        }
    }
    // The steps keep the strict rule as they are; compacting only moves them earlier (and
    // packs the sequential solver's single moves).
    // Past the deadline both hand the plan back as it is: a long hand-over costs seconds to pack.
    if (parallelize_Solution(m_Instance.m_environment, m_Instance.m_initial_arrangement, raw, plan, sMoveRule::strict,
                             m_Deadline)
        != sRESULT_SUCCESS)
    {
        return sSEARCH_NOT_FOUND;
    }
    // Robots the crowd pushed off their goals and back leave detours that packing alone keeps.
    sMultirobotSolution shorter;
    if (drop_Returns(m_Instance.m_environment, m_Instance.m_initial_arrangement, plan, shorter, sMoveRule::strict,
                     m_Deadline))
    {
        plan = std::move(shorter);
    }
    return sRESULT_SUCCESS;
}

int sMultirobotSolver_LaCAM::take_RollOut(uint32_t seed, int step_cap, sMultirobotSolution &plan)
{
    sStrictPIBT generator;
    generator.setup_Graph(&m_adjacency_begin, &m_adjacency, &m_distances, m_N_Vertices, m_N_Robots);
    std::vector<int> start(m_N_Robots);
    int longest = 0;
    for (int r = 0; r < m_N_Robots; ++r)
    {
        start[r] = m_Instance.m_initial_arrangement.get_RobotLocation(r + 1);
        longest = std::max(longest, m_distances[r][start[r]]);
    }
    generator.setup_Stall(2 * longest + ROLLOUT_STALL_EXTRA);
    const double remaining = m_Deadline.is_Set() ? m_Deadline.remaining_Seconds() : 1.0e18;
    const bool timed = remaining < 1.0e17;
    sDeadline share = timed ? sDeadline::after_Seconds(remaining * ROLLOUT_SHARE) : m_Deadline;
    sDeadline arrived_share = timed ? sDeadline::after_Seconds(remaining * ROLLOUT_ARRIVED_SHARE) : m_Deadline;
    const sDeadline whole = m_Deadline;
    std::vector<std::vector<int>> best, configs;
    std::function<bool(void)> stop = [&share, &arrived_share, &whole, &best]() {
        return (best.empty() ? share : arrived_share).is_Passed() || whole.is_Passed();
    };
    // Where no roll-out arrives, the few that brought the most robots to their goals, most
    // first (with the robots on their goals at each step): the sequential solver finishes from
    // one of their steps (the runners-up's hand-over is sometimes the shorter).
    std::vector<RollOut> kept;
    // Roll-outs differ only in their tie-breaking; each later one must beat the best so far,
    // which also bounds its length.
    int fruitless = 0;
    for (int k = 0; (timed ? !stop() : k < ROLLOUT_COUNT) && fruitless < ROLLOUT_FRUITLESS; ++k)
    {
        ++fruitless;
        std::mt19937 random(seed + (uint32_t)k);
        int cap = best.empty() ? step_cap : (int)best.size() - 2;
        // Fewer steps than the longest distance bring nobody's roll-out home.
        if (cap <= 0 || cap < longest)
        {
            break;
        }
        if (generator.roll_Out(start, cap, stop, random, configs))
        {
            best.swap(configs);
            fruitless = 0;
            continue;
        }
        if (!best.empty())
        {
            continue;
        }
        RollOut rolled;
        rolled.m_configs.swap(configs);
        count_AtGoal(m_distances, rolled);
        if (kept.empty() || rolled.m_most > kept.front().m_most)
        {
            fruitless = 0;
        }
        size_t place = 0;
        while (place < kept.size() && kept[place].m_most >= rolled.m_most)
        {
            ++place;
        }
        if (place < ROLLOUT_KEPT)
        {
            kept.insert(kept.begin() + (long)place, std::move(rolled));
            if (kept.size() > ROLLOUT_KEPT)
            {
                kept.pop_back();
            }
        }
    }
    const bool arrived = !best.empty();
    if (arrived)
    {
        kept.assign(1, RollOut());
        kept[0].m_configs.swap(best);
        count_AtGoal(m_distances, kept[0]);
    }
    if (kept.empty())
    {
        return sSEARCH_NOT_FOUND;
    }
    // The step with the most robots on their goals (even the arrival) often comes long after
    // the crowd has settled; a few earlier steps with slightly fewer are handed over too, and
    // the shortest plan is kept. An arrival at the makespan's bound is taken as it is: no
    // hand-over can be shorter; once one plan is at the bound the rest are not tried.
    const bool arrived_at_bound = arrived && (int)kept[0].m_configs.size() - 1 <= longest;
    bool found = false;
    for (const RollOut &rolled : kept)
    {
        size_t tried = rolled.m_configs.size();
        for (int share_short : HANDOVER_SHORT_SHARES)
        {
            if ((arrived_at_bound && share_short != 0) || (found && plan.get_StepCount() <= longest))
            {
                continue;
            }
            int wanted = rolled.m_most - (m_N_Robots * share_short + 99) / 100;
            size_t t = 0;
            while (t < rolled.m_configs.size() && rolled.m_at_goal[t] < wanted)
            {
                ++t;
            }
            if (t == tried || t == rolled.m_configs.size() || m_Deadline.is_Passed())
            {
                continue;
            }
            tried = t;
            sMultirobotSolution candidate;
            if (hand_Over(rolled.m_configs, t, candidate) == sRESULT_SUCCESS
                && (!found || candidate.get_StepCount() < plan.get_StepCount()))
            {
                plan = std::move(candidate);
                found = true;
            }
        }
    }
    if (!found)
    {
        return sSEARCH_NOT_FOUND;
    }
    // A hand-over is not always shorter than the sequential plan from the start (the
    // warehouse at 500 agents): the shorter of the two is kept.
    sMultirobotSolution whole_sequential;
    if (!arrived && plan.get_StepCount() > longest && !m_Deadline.is_Passed()
        && take_Sequential(whole_sequential) == sRESULT_SUCCESS
        && whole_sequential.get_StepCount() < plan.get_StepCount())
    {
        plan = std::move(whole_sequential);
    }
    return sRESULT_SUCCESS;
}

void sMultirobotSolver_LaCAM::take_Following(uint32_t seed, sMultirobotSolution &plan)
{
    // Only under a clock: the search has no budget of visits, so the share of the time left
    // is what bounds it (a stop flag alone would leave it unbounded).
    const double remaining = m_Deadline.is_Set() ? m_Deadline.remaining_Seconds() : 1.0e18;
    if (remaining > 1.0e17 || plan.get_StepCount() <= makespan_Bound(m_distances, m_Instance.m_initial_arrangement))
    {
        return;
    }
    sDeadline whole = m_Deadline;
    m_Deadline = sDeadline::after_Seconds(remaining * FOLLOWING_SHARE);
    sMultirobotSolution following;
    int result = run_Stage(sLACAM_FOLLOWING, 0, seed, following);
    m_Deadline = whole;
    if (result == sRESULT_SUCCESS && following.get_StepCount() < plan.get_StepCount())
    {
        plan = std::move(following);
    }
}

int sMultirobotSolver_LaCAM::solve_Standard(sMultirobotSolution &solution)
{
    std::vector<int> start(m_N_Robots);
    for (int r = 0; r < m_N_Robots; ++r)
    {
        start[r] = m_Instance.m_initial_arrangement.get_RobotLocation(r + 1);
    }
    // Three searches, their generators differing: the swap for the robot ahead and pushed
    // robots stepping aside (through aisles with goals in them); the swap also for the robot
    // behind, without and with the step aside (shorter plans in open crowds). Under a
    // deadline they share the searches' time equally. A search that finds no plan within a
    // fifth of it (a fifth of its share for the later two, a plan in hand) hands the rest to
    // the first generator with the next seed; with no plan at all the first runs again with
    // all that is left.
    struct Generator
    {
        bool m_behind;
        bool m_aside;
    };
    const Generator generators[3] = {{false, true}, {true, false}, {true, true}};
    const int searches_Count = 3;
    std::vector<std::vector<int>> best;
    std::pair<int, long long> best_cost(INT_MAX, LLONG_MAX);
    int result = sSEARCH_NOT_FOUND;
    m_standard_nodes = 0;
    // A stop flag alone makes the deadline look set with no end; only a clock leaves the
    // refiner a share.
    const double remaining = m_Deadline.is_Set() ? m_Deadline.remaining_Seconds() : 1.0e18;
    const bool timed = remaining < 1.0e17;
    int makespan_bound = 0;
    for (int r = 0; r < m_N_Robots; ++r)
    {
        makespan_bound = std::max(makespan_bound, m_distances[r][start[r]]);
    }
    sDeadline searches = m_Deadline;
    if (timed && m_refine)
    {
        searches = sDeadline::after_Seconds(remaining * (1.0 - STANDARD_REFINE_SHARE));
    }
    // Paths that keep the robots out of each other's way (guide_paths.h) guide the first
    // generator's searches where the robots have room to take them; in denser crowds the
    // detours cost more than they save. Robots the guide's time or bytes leave without a
    // path go by distance.
    sGuidePaths guide;
    const bool guided = (long long)m_N_Robots * STANDARD_GUIDE_VERTICES <= (long long)m_N_Vertices;
    if (guided)
    {
        guide.compute(m_adjacency_begin, m_adjacency, m_distances, start, m_goals, STANDARD_GUIDE_PASSES,
                      timed ? searches.within_Seconds(searches.remaining_Seconds() * STANDARD_GUIDE_SHARE) : searches,
                      STANDARD_GUIDE_BYTES);
    }
    // One search; the plan kept where it is the best so far.
    auto run_Search = [&](const Generator &generator, uint32_t seed, const sDeadline &deadline,
                          const sDeadline &give_up) {
        sLaCAMStar search;
        search.setup_Graph(&m_adjacency_begin, &m_adjacency, &m_distances, m_N_Vertices, m_N_Robots);
        search.setup_Swap(generator.m_behind, generator.m_aside);
        if (guided && &generator == &generators[0])
        {
            search.setup_Guide(&guide);
        }
        search.setup_GiveUp(give_up);
        // At the bound the search would only lower the sum, which the refiner does faster.
        search.setup_StopAtBound(timed && m_refine);
        std::vector<std::vector<int>> configs;
        int found = search.search_Plan(start, m_goals, seed, deadline, m_state_Limit, m_started, configs);
        m_standard_nodes = std::max(m_standard_nodes, search.get_NodeCount());
        if (found == sRESULT_SUCCESS)
        {
            if (m_first_seconds < 0)
            {
                m_first_seconds = search.get_FirstPlanSeconds();
            }
            std::pair<int, long long> cost = plan_Cost(configs);
            if (cost < best_cost)
            {
                best_cost = cost;
                best.swap(configs);
            }
            result = sRESULT_SUCCESS;
        }
        return found;
    };
    for (int attempt = 0; attempt <= searches_Count; ++attempt)
    {
        if (attempt == searches_Count && (!best.empty() || !timed))
        {
            break;
        }
        const Generator &generator = generators[attempt % searches_Count];
        sDeadline deadline = searches;
        sDeadline give_up;
        if (timed)
        {
            // The run of the first again is one more share while no plan is in hand.
            int left = std::max(1, searches_Count - attempt + (best.empty() ? 1 : 0));
            double share = searches.remaining_Seconds() / left;
            // With no plan at the last run, the refiner's share is of no use.
            deadline = attempt == searches_Count ? m_Deadline : sDeadline::after_Seconds(share);
            if (attempt == 0)
            {
                give_up = sDeadline::after_Seconds(searches.remaining_Seconds() * STANDARD_GIVE_UP_SHARE);
            }
            else if (attempt < searches_Count && !best.empty())
            {
                give_up = sDeadline::after_Seconds(share * STANDARD_GIVE_UP_SHARE);
            }
        }
        else if (attempt > 0 && !m_Deadline.is_Set() && !best.empty())
        {
            // Without a deadline the later searches only try to shorten the plan in hand, so
            // each gets no more than the time spent so far.
            deadline = sDeadline::after_Seconds(std::max(0.5, seconds_Since_Start()));
        }
        int found = run_Search(generator, m_seed, deadline, give_up);
        if (found == sSEARCH_TIME_LIMIT && attempt > 0 && attempt < searches_Count && !best.empty()
            && !deadline.is_Passed())
        {
            // Gave up: this generator goes in circles here, the first does not.
            found = run_Search(generators[0], m_seed + (uint32_t)attempt, deadline, sDeadline());
        }
        if (found != sRESULT_SUCCESS && result != sRESULT_SUCCESS && (found != sSEARCH_TIME_LIMIT || attempt > 0))
        {
            // No plan exists (the first search is complete), the state cap, or the deadline.
            result = found;
            if (found != sSEARCH_TIME_LIMIT)
            {
                break;
            }
        }
        if (searches.is_Passed() || m_Deadline.is_Passed())
        {
            break;
        }
        if (timed && m_refine && best_cost.first <= makespan_bound)
        {
            // At the makespan's bound the later searches would only lower the sum, which the
            // refiner does faster and stops doing once it stops gaining.
            break;
        }
    }
    if (result != sRESULT_SUCCESS)
    {
        return result == sSEARCH_NOT_FOUND ? sSEARCH_TIME_LIMIT : result;
    }
    sMultirobotSolution plan;
    for (size_t t = 1; t < best.size(); ++t)
    {
        for (int r = 0; r < m_N_Robots; ++r)
        {
            if (best[t - 1][r] != best[t][r])
            {
                plan.add_Move((int)t - 1, sMultirobotSolution::Move(r + 1, best[t - 1][r], best[t][r]));
            }
        }
    }
    if (m_refine)
    {
        // The searches prune by makespan first and improve the sum of costs slowly; replanning
        // the robots that finish last, one at a time against the others, takes most of it.
        sPlanRefiner refiner;
        if (timed)
        {
            refiner.setup_Limits(m_Deadline, 0, m_seed, std::max(1e-3, m_Deadline.remaining_Seconds()));
        }
        else
        {
            refiner.setup_Limits(m_Deadline, REFINE_ROUNDS, m_seed);
        }
        sMultirobotSolution refined;
        if (refiner.refine_Plan(m_Instance, plan, refined, sMoveRule::standard) == sRESULT_SUCCESS)
        {
            plan = std::move(refined);
        }
    }
    for (int step = 0; step < (int)plan.m_Steps.size(); ++step)
    {
        for (const sMultirobotSolution::Move &move : plan.m_Steps[step].m_Moves)
        {
            solution.add_Move(step, move);
        }
    }
    return sRESULT_SUCCESS;
}

bool sMultirobotSolver_LaCAM::solve_Instance(sMultirobotSolution &solution)
{
    m_Result = sRESULT_SUCCESS;
    m_started = std::chrono::steady_clock::now();
    m_first_seconds = -1.0;
    m_standard_nodes = -1;
    if (!is_InstanceSound())
    {
        m_Result = sSEARCH_INSTANCE_ERROR;
        return false;
    }
    if (!is_GoalReachable())
    {
        m_Result = sSEARCH_NO_PLAN_EXISTS;
        return false;
    }
    prepare_Graph();
    m_Result = compute_Distances();
    if (m_Result < 0)
    {
        return false;
    }
    if (m_rule == sMoveRule::standard)
    {
        m_Result = solve_Standard(solution);
        return m_Result == sRESULT_SUCCESS;
    }

    if (m_mode == sLACAM_CONVOYS)
    {
        sMultirobotSolution plan;
        m_Result = solve_Convoys(plan);
        if (m_Result != sRESULT_SUCCESS)
        {
            return false;
        }
        if (m_refine)
        {
            refine_Found(plan);
        }
        for (int step = 0; step < (int)plan.m_Steps.size(); ++step)
        {
            for (const sMultirobotSolution::Move &move : plan.m_Steps[step].m_Moves)
            {
                solution.add_Move(step, move);
            }
        }
        return true;
    }

    // Where a search gets through it does so in about as many configurations as the plan
    // has steps; a budget a few times the longest distance stops one that wanders.
    int longest = 0;
    for (int r = 0; r < m_N_Robots; ++r)
    {
        int start = m_Instance.m_initial_arrangement.get_RobotLocation(r + 1);
        longest = std::max(longest, m_distances[r][start]);
    }
    uint64_t budget = 20 * (uint64_t)longest + 1000;
    // The first searches, which decide whether the fallback is needed, may take up to five
    // times as long where a visit is cheap (a visit costs about one unit per robot).
    uint64_t first_budget = budget * (uint64_t)std::max(1, std::min(5, 1000 / std::max(1, m_N_Robots)));

    // Attempt k runs with seed + k; every search but a last resort is capped by the budget.
    // Where both modes fail the first time, the crowd is one in which the generator goes in
    // circles (robots that cannot pass in a corridor): a plan of the complete sequential
    // solver is taken there, and only if that solver cannot tell either does the complete
    // search run without a cap. The later attempts only shorten the plan in hand, until two
    // in a row bring nothing; a deadline during one keeps that plan.
    sMultirobotSolution plan;
    bool have_plan = false;
    int result = sSEARCH_NOT_FOUND;
    int fruitless = 0;
    // A restart costs about one unit per robot and visit, so crowds of few robots get more
    // chances to improve (measured: eight fruitless attempts in a row before giving up take
    // maze-32-32-2 at 200 agents from 8.3 to 4.0 times the bound in 1.4 s).
    int fruitless_limit = std::max(2, std::min(8, 2000 / std::max(1, m_N_Robots)));
    // Under a deadline the searches end at a quarter of the time while there is no plan, so
    // that the fallbacks below still get theirs: push and rotate alone plans crowds (the
    // warehouse map at 1000 agents) within a second in which a search finds nothing.
    const sDeadline whole = m_Deadline;
    const sDeadline first_share = whole.within_Seconds(whole.remaining_Seconds() * 0.25);
    for (int attempt = 0; attempt <= m_restarts && fruitless < fruitless_limit; ++attempt)
    {
        uint32_t seed = m_seed + (uint32_t)attempt;
        sLaCAMMode stages[2] = {sLACAM_EMPTY_ONLY, sLACAM_FOLLOWING};
        int first_stage = m_mode == sLACAM_FOLLOWING ? 1 : 0;
        int last_stage = m_mode == sLACAM_EMPTY_ONLY ? 0 : 1;
        bool improved = false;
        // A plan at the makespan's bound ends the searches: none of the later ones can be
        // shorter, and the refiner lowers its sum.
        for (int s = first_stage; s <= last_stage && !(have_plan && plan.get_StepCount() <= longest); ++s)
        {
            bool unlimited = !have_plan && s == last_stage && m_mode != sLACAM_BOTH;
            sMultirobotSolution candidate;
            uint64_t cap = (attempt == 0 && !have_plan) ? first_budget : budget;
            if (!have_plan && m_mode == sLACAM_BOTH)
            {
                m_Deadline = first_share;
            }
            int stage_result = run_Stage(stages[s], unlimited ? 0 : cap, seed, candidate);
            m_Deadline = whole;
            if (stage_result == sSEARCH_TIME_LIMIT && !whole.is_Passed())
            {
                stage_result = sSEARCH_NOT_FOUND;
            }
            if (stage_result == sRESULT_SUCCESS)
            {
                if (!have_plan || candidate.get_StepCount() < plan.get_StepCount())
                {
                    plan = std::move(candidate);
                    improved = true;
                }
                have_plan = true;
            }
            else if (stage_result != sSEARCH_NOT_FOUND)
            {
                // Exhausted (no plan exists) or the deadline: final. The state cap ends only the
                // configuration searches; push and rotate, which stores no states, still runs.
                if (!have_plan && !(stage_result == sSEARCH_STATE_LIMIT && m_mode == sLACAM_BOTH))
                {
                    m_Result = stage_result;
                    return false;
                }
                break;
            }
        }
        // The roll-outs run even where a capped search got through: in crowds that it gets
        // through only by going in circles, a roll-out handed over near its end is often far
        // shorter.
        sMultirobotSolution rolled;
        if (attempt == 0 && m_mode == sLACAM_BOTH && !(have_plan && plan.get_StepCount() <= longest)
            && take_RollOut(seed, (int)budget, rolled) == sRESULT_SUCCESS
            && (!have_plan || rolled.get_StepCount() < plan.get_StepCount()))
        {
            plan = std::move(rolled);
            improved = true;
            if (!have_plan)
            {
                have_plan = true;
                take_Following(seed, plan);
            }
        }
        if (!have_plan && m_mode == sLACAM_BOTH)
        {
            result = take_Sequential(plan);
            if (result == sRESULT_SUCCESS)
            {
                have_plan = true;
                improved = true;
                take_Following(seed, plan);
            }
            else if (result == sSEARCH_NO_PLAN_EXISTS || result == sSEARCH_TIME_LIMIT)
            {
                m_Result = result;
                return false;
            }
            else
            {
                result = run_Stage(sLACAM_FOLLOWING, 0, seed, plan);
                if (result != sRESULT_SUCCESS)
                {
                    m_Result = result;
                    return false;
                }
                have_plan = true;
                improved = true;
            }
        }
        if (have_plan && m_first_seconds < 0)
        {
            m_first_seconds = seconds_Since_Start();
        }
        if (!have_plan || m_Deadline.is_Passed() || plan.get_StepCount() <= longest)
        {
            break;
        }
        fruitless = improved ? 0 : fruitless + 1;
    }
    result = have_plan ? sRESULT_SUCCESS : sSEARCH_NOT_FOUND;
    if (result != sRESULT_SUCCESS)
    {
        m_Result = result;
        return false;
    }
    if (m_refine && m_mode == sLACAM_BOTH)
    {
        refine_Found(plan);
    }
    for (int step = 0; step < (int)plan.m_Steps.size(); ++step)
    {
        for (const sMultirobotSolution::Move &move : plan.m_Steps[step].m_Moves)
        {
            solution.add_Move(step, move);
        }
    }
    return true;
}

} // namespace sVarno
