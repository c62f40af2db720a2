#include "varno/search/refine.h"

#include "varno/core/neighbours.h"
#include "varno/core/plan_check.h"
#include "varno/core/types.h"
#include "varno/search/parallelize.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace sVarno
{

namespace
{

// Above this many (vertex, step) cells (14 bytes each) the tables cost more than the plan is
// worth: the plans that long were hopelessly far from their bounds and no round helped them.
const size_t MAX_CELLS = (size_t)16 << 20;
// A single replanning that visits this many states gives up: a failing search otherwise
// walks the whole space-time cone below the makespan.
const size_t MAX_VISITED = (size_t)1 << 18;
// In the table of arcs' far ends: no arc back (never, the graph being undirected).
const int NO_ARC = -1;
// In the table of where the robot on a vertex came from: nobody entered it in that step.
const uint8_t NOT_ARRIVED = 255;
const int DEFAULT_ROUNDS = 200;
// Shorter plans come at a fairly even pace while a plan is loose; once as many rounds have
// passed without one as it took to reach the last, more time buys little. Small crowds are
// covered by a few neighbourhoods, so the least patience grows with the robots.
const int MIN_STALL_ROUNDS = 50;
// Counting shorter plans alone, the makespan's rounds need more patience than one a robot: a
// crowded room stopped at 159 where four a robot reached 151.
const int STALL_ROUNDS_PER_ROBOT = 4;
// The sum's rounds gain in small steps long after the makespan's stopped; they end once this
// many of them (or as many as it took to their last gain) bring nothing.
const int MIN_STALL_SOC_ROUNDS = 2000;
// In the makespan's rounds larger neighbourhoods did worse on the crowded 32 x 32 maps: the
// robots planned last in a round fail more often and the round is lost. Small ones around a
// latest robot are cheap, so many more of them fit in the time.
const int MAX_NEIGHBOURHOOD = 4;
// Under the strict rule the sum's rounds take half as many robots (2 to 16): on the crowded
// strict plans few rounds gain, and smaller ones fit many more into the time and gain more often.
const int STRICT_SMALLEST_NEIGHBOURHOOD = 2;
// Under a bound of time, the share of it after which the makespan's rounds give way to the
// sum's even while they still gain: on the densest rows they gained until the end, and the sum
// never had its turn.
const double MAKESPAN_SHARE = 0.2;
// After that first phase (or its stall), the makespan's rounds keep this share of the robots
// replanned while the plan is above its bound: plans the sum's rounds have loosened let the
// latest robots through where the first phase had stopped.
const double MAKESPAN_INTERLEAVE = 0.15;
// Under a bound of time and at the makespan's bound, the sum's rounds go on while each second
// gains at least this share of the sum: later gains trickle in while a caller with a generous
// limit waits for all of it, and the crowded 32 x 32 rows still gain several times as much a
// second at the end of their share.
const double FADED_SHARE = 0.0025;
const double FADED_SECONDS = 1.0;
// Rounds between packings of the plan in hand (when a round gained since the last).
const int REPACK_ROUNDS = 64;
// What a replanning of the chosen robots returns when one of them found no path.
const long long FAILED = std::numeric_limits<long long>::min();

// Per robot the step after which it never moves again, summed.
long long cost_Of_Plan(const sMultirobotSolution &plan)
{
    std::vector<int> finish;
    for (int step = 0; step < plan.get_StepCount(); ++step)
    {
        for (const sMultirobotSolution::Move &move : plan.m_Steps[step].m_Moves)
        {
            if ((int)finish.size() <= move.m_robot_id)
            {
                finish.resize(move.m_robot_id + 1, 0);
            }
            finish[move.m_robot_id] = step + 1;
        }
    }
    long long cost = 0;
    for (int f : finish)
    {
        cost += f;
    }
    return cost;
}

} // namespace

sPlanRefiner::sPlanRefiner()
    : m_seconds(0.0), m_iterations(0), m_seed(0), m_rounds(0), m_accepted(0), m_stop(sRefineStop::NOT_RUN),
      m_N_Robots(0), m_N_Vertices(0), m_horizon(0), m_rule(sMoveRule::strict), m_makespan(0), m_cost(0)
{
}

void sPlanRefiner::setup_Limits(const sDeadline &deadline, int iterations, uint32_t seed, double seconds)
{
    m_deadline = deadline;
    m_seconds = seconds > 0.0 ? seconds : 0.0;
    m_iterations = std::max(0, iterations);
    m_seed = seed;
}

bool sPlanRefiner::load_Plan(const sMultirobotInstance &instance, const sMultirobotSolution &plan)
{
    const sUndirectedGraph &graph = instance.m_environment;
    m_N_Vertices = graph.get_VertexCount();
    m_N_Robots = instance.m_initial_arrangement.get_RobotCount();
    sBuild_Neighbours(graph, m_adjacency_begin, m_adjacency);
    for (int v = 0; v < m_N_Vertices; ++v)
    {
        if (m_adjacency_begin[v + 1] - m_adjacency_begin[v] > std::numeric_limits<int16_t>::max())
        {
            return false;
        }
    }
    m_reverse.assign(m_adjacency.size(), NO_ARC);
    for (int u = 0; u < m_N_Vertices; ++u)
    {
        for (int i = m_adjacency_begin[u]; i < m_adjacency_begin[u + 1]; ++i)
        {
            int w = m_adjacency[i];
            for (int j = m_adjacency_begin[w]; j < m_adjacency_begin[w + 1]; ++j)
            {
                if (m_adjacency[j] == u)
                {
                    m_reverse[i] = j - m_adjacency_begin[w];
                }
            }
        }
    }
    m_goals.resize(m_N_Robots);
    for (int r = 0; r < m_N_Robots; ++r)
    {
        m_goals[r] = instance.m_goal_arrangement.get_RobotLocation(r + 1);
    }
    m_horizon = plan.get_StepCount();
    const size_t width = (size_t)m_horizon + 1;
    if (width * (size_t)m_N_Vertices > MAX_CELLS || width * (size_t)m_N_Robots > MAX_CELLS)
    {
        return false;
    }
    m_paths.assign(width * m_N_Robots, -1);
    for (int r = 0; r < m_N_Robots; ++r)
    {
        m_paths[r * width] = instance.m_initial_arrangement.get_RobotLocation(r + 1);
    }
    for (int t = 0; t < m_horizon; ++t)
    {
        for (int r = 0; r < m_N_Robots; ++r)
        {
            m_paths[r * width + t + 1] = m_paths[r * width + t];
        }
        for (const sMultirobotSolution::Move &move : plan.m_Steps[t].m_Moves)
        {
            m_paths[(move.m_robot_id - 1) * width + t + 1] = move.m_dest_vrtx_id;
        }
    }
    m_who.assign(width * m_N_Vertices, 0);
    m_arrived.clear();
    if (m_rule == sMoveRule::standard)
    {
        for (int v = 0; v < m_N_Vertices; ++v)
        {
            if (m_adjacency_begin[v + 1] - m_adjacency_begin[v] >= NOT_ARRIVED)
            {
                return false;
            }
        }
        m_arrived.assign(width * m_N_Vertices, NOT_ARRIVED);
    }
    m_busy.assign(width * m_N_Vertices, 0);
    m_version.assign(m_N_Vertices, 0);
    for (int r = 0; r < m_N_Robots; ++r)
    {
        place_Path(r, 1);
    }
    sOccupancy occupancy;
    occupancy.m_N_Vertices = m_N_Vertices;
    occupancy.m_horizon = m_horizon;
    occupancy.m_rule = m_rule;
    occupancy.m_adjacency_begin = m_adjacency_begin.data();
    occupancy.m_adjacency = m_adjacency.data();
    occupancy.m_reverse = m_reverse.data();
    occupancy.m_who = m_who.data();
    occupancy.m_busy = m_busy.data();
    occupancy.m_arrived = m_arrived.empty() ? nullptr : m_arrived.data();
    occupancy.m_version = m_version.data();
    m_search.setup_Tables(occupancy);
    m_search.set_Cap(MAX_VISITED);
    m_search.set_Stop([this]() { return is_Out_Of_Time(); });
    return true;
}

bool sPlanRefiner::compute_Distances(const sUndirectedGraph &graph)
{
    m_goal_Distances.reset(new sDistances(graph));
    m_goal_Distances->set_Stop([this]() { return m_deadline.is_Passed(); });
    m_distances.assign(m_N_Robots, nullptr);
    for (int r = 0; r < m_N_Robots; ++r)
    {
        m_distances[r] = m_goal_Distances->get_Row(m_goals[r]);
        if (m_distances[r] == nullptr)
        {
            return false;
        }
    }
    return true;
}

int sPlanRefiner::finish_Of(int robot) const
{
    const int *path = &m_paths[(size_t)robot * (m_horizon + 1)];
    for (int t = m_horizon; t > 0; --t)
    {
        if (path[t] != path[t - 1])
        {
            return t;
        }
    }
    return 0;
}

void sPlanRefiner::place_Path(int robot, int sign)
{
    const int *path = &m_paths[(size_t)robot * (m_horizon + 1)];
    for (int t = 0; t <= m_horizon; ++t)
    {
        int &who = m_who[(size_t)t * m_N_Vertices + path[t]];
        if (sign > 0)
        {
            who = robot + 1;
        }
        else if (who == robot + 1)
        {
            who = 0;
        }
        m_busy[(size_t)path[t] * (m_horizon + 1) + t] = who != 0;
        ++m_version[path[t]];
    }
    if (m_arrived.empty())
    {
        return;
    }
    for (int t = 1; t <= m_horizon; ++t)
    {
        if (path[t] == path[t - 1])
        {
            continue;
        }
        uint8_t &arrived = m_arrived[(size_t)t * m_N_Vertices + path[t]];
        arrived = NOT_ARRIVED;
        for (int i = m_adjacency_begin[path[t]]; sign > 0 && i < m_adjacency_begin[path[t] + 1]; ++i)
        {
            if (m_adjacency[i] == path[t - 1])
            {
                arrived = (uint8_t)(i - m_adjacency_begin[path[t]]);
            }
        }
    }
}

bool sPlanRefiner::plan_Robot(int robot, int limit)
{
    int *path = &m_paths[(size_t)robot * (m_horizon + 1)];
    return m_search.find_Path(path[0], m_goals[robot], m_distances[robot], limit, path);
}

void sPlanRefiner::choose_Neighbourhood(std::vector<int> &chosen)
{
    std::vector<int> latest;
    for (int r = 0; r < m_N_Robots; ++r)
    {
        if (m_finish[r] == m_makespan)
        {
            latest.push_back(r);
        }
    }
    const int first = latest[m_random() % latest.size()];
    const int size = 1 + (int)(m_random() % MAX_NEIGHBOURHOOD);
    const sPlanTables tables{m_N_Robots, m_horizon, m_paths.data(), m_who.data(), m_distances.data(), m_finish.data()};
    m_neighbourhoods.choose_Around(tables, m_random, first, size, chosen);
}

void sPlanRefiner::build_Plan(sMultirobotSolution &plan) const
{
    for (int r = 0; r < m_N_Robots; ++r)
    {
        const int *path = &m_paths[(size_t)r * (m_horizon + 1)];
        for (int t = 0; t < m_horizon; ++t)
        {
            if (path[t] != path[t + 1])
            {
                plan.add_Move(t, sMultirobotSolution::Move(r + 1, path[t], path[t + 1]));
            }
        }
    }
}

void sPlanRefiner::score_Plan(void)
{
    m_makespan = 0;
    m_cost = 0;
    m_finish.resize(m_N_Robots);
    for (int r = 0; r < m_N_Robots; ++r)
    {
        m_finish[r] = finish_Of(r);
        m_makespan = std::max(m_makespan, m_finish[r]);
        m_cost += m_finish[r];
    }
}

void sPlanRefiner::take_Out(const std::vector<int> &chosen)
{
    const size_t width = (size_t)m_horizon + 1;
    m_saved.resize(chosen.size() * width);
    for (size_t i = 0; i < chosen.size(); ++i)
    {
        std::copy_n(&m_paths[chosen[i] * width], width, &m_saved[i * width]);
        place_Path(chosen[i], -1);
    }
}

void sPlanRefiner::put_Back(const std::vector<int> &chosen, size_t done)
{
    const size_t width = (size_t)m_horizon + 1;
    for (size_t i = 0; i < done; ++i)
    {
        place_Path(chosen[i], -1);
    }
    for (size_t i = 0; i < chosen.size(); ++i)
    {
        std::copy_n(&m_saved[i * width], width, &m_paths[chosen[i] * width]);
        place_Path(chosen[i], 1);
    }
}

long long sPlanRefiner::replan_Chosen(bool within_sum)
{
    const size_t width = (size_t)m_horizon + 1;
    long long before = 0, lower = 0;
    for (int r : m_chosen)
    {
        before += m_finish[r];
        lower += m_distances[r][m_paths[r * width]];
    }
    take_Out(m_chosen);
    long long spent = 0;
    for (size_t done = 0; done < m_chosen.size(); ++done)
    {
        const int r = m_chosen[done];
        lower -= m_distances[r][m_paths[r * width]];
        const long long room = within_sum ? before - spent - lower : m_makespan;
        if (!plan_Robot(r, (int)std::min<long long>(m_makespan, room)))
        {
            put_Back(m_chosen, done);
            return FAILED;
        }
        place_Path(r, 1);
        spent += finish_Of(r);
    }
    for (int r : m_chosen)
    {
        m_finish[r] = finish_Of(r);
    }
    m_cost -= before - spent;
    m_makespan = *std::max_element(m_finish.begin(), m_finish.end());
    return before - spent;
}

bool sPlanRefiner::run_Makespan_Round(void)
{
    choose_Neighbourhood(m_chosen);
    // The first robot is one of the latest; the rest go in random order behind it.
    std::shuffle(m_chosen.begin() + 1, m_chosen.end(), m_random);
    // Unless it holds every latest robot the round cannot shorten the plan, only its sum.
    int latest = 0;
    for (int r = 0; r < m_N_Robots; ++r)
    {
        latest += m_finish[r] == m_makespan;
    }
    for (int r : m_chosen)
    {
        latest -= m_finish[r] == m_makespan;
    }
    const int old_makespan = m_makespan;
    const long long gain = replan_Chosen(latest > 0);
    if (gain == FAILED)
    {
        return false;
    }
    if (m_makespan < old_makespan || gain >= 0)
    {
        return m_makespan < old_makespan || gain > 0;
    }
    for (int r : m_chosen)
    {
        m_cost -= m_finish[r];
    }
    put_Back(m_chosen, m_chosen.size());
    for (int r : m_chosen)
    {
        m_finish[r] = finish_Of(r);
        m_cost += m_finish[r];
    }
    m_makespan = old_makespan;
    return false;
}

bool sPlanRefiner::run_Cost_Round(void)
{
    const sPlanTables tables{m_N_Robots, m_horizon, m_paths.data(), m_who.data(), m_distances.data(), m_finish.data()};
    m_neighbourhoods.choose_Neighbourhood(tables, m_random, m_chosen);
    std::shuffle(m_chosen.begin(), m_chosen.end(), m_random);
    const long long gain = replan_Chosen(true);
    m_neighbourhoods.report_Gain(std::max(0LL, gain));
    return gain > 0;
}

int sPlanRefiner::refine_Plan(const sMultirobotInstance &instance, const sMultirobotSolution &plan,
                              sMultirobotSolution &refined, sMoveRule rule)
{
    m_rounds = m_accepted = 0;
    m_stop = sRefineStop::NOT_RUN;
    m_rule = rule;
    const sUndirectedGraph &graph = instance.m_environment;
    const sRobotArrangement &initial = instance.m_initial_arrangement;
    const sRobotArrangement &goals = instance.m_goal_arrangement;
    const int R = initial.get_RobotCount();
    if (goals.get_RobotCount() != R || initial.get_VertexCount() != graph.get_VertexCount()
        || goals.get_VertexCount() != graph.get_VertexCount())
    {
        return sSEARCH_INSTANCE_ERROR;
    }
    for (int r = 1; r <= R; ++r)
    {
        int g = goals.get_RobotLocation(r);
        if (g < 0 || g >= graph.get_VertexCount() || goals.get_VertexOccupancy(g) != r)
        {
            return sSEARCH_INSTANCE_ERROR;
        }
    }
    // Past the deadline the packing only checks the plan and hands it back at its own steps: a
    // plan of millions of moves costs seconds to pack.
    sMultirobotSolution packed;
    if (parallelize_Solution(graph, initial, plan, packed, rule, m_deadline) != sRESULT_SUCCESS
        || !check_Plan(instance, packed, rule).m_valid)
    {
        return sSEARCH_PLAN_ERROR;
    }
    if (R == 0 || !load_Plan(instance, packed) || !compute_Distances(graph))
    {
        refined = std::move(packed);
        return sRESULT_SUCCESS;
    }
    m_random.seed(m_seed);
    m_budget = m_seconds > 0.0 ? sDeadline::after_Seconds(m_seconds) : sDeadline();
    const int rounds = (m_iterations == 0 && !m_deadline.is_Set() && m_seconds == 0.0) ? DEFAULT_ROUNDS : m_iterations;
    int makespan_bound = 0;
    long long cost_bound = 0;
    for (int r = 0; r < m_N_Robots; ++r)
    {
        int d = m_distances[r][m_paths[(size_t)r * (m_horizon + 1)]];
        makespan_bound = std::max(makespan_bound, d);
        cost_bound += d;
    }
    score_Plan();
    m_neighbourhoods.setup_Graph(&m_adjacency_begin, &m_adjacency, m_N_Vertices);
    m_neighbourhoods.setup_Robots(
        m_N_Robots, m_rule == sMoveRule::strict ? STRICT_SMALLEST_NEIGHBOURHOOD : sNeighbourhoods::DEFAULT_SMALLEST);
    // The makespan's rounds first, until they stall or their share of the time is over; then
    // the sum's, with makespan rounds among them for their share of the robots replanned (and
    // alone once the sum's stall). Each kind counts its own rounds and gains.
    int makespan_rounds = 0, makespan_gain = 0, cost_rounds = 0, cost_gain = 0;
    size_t late_makespan = 0, late_all = 0; // robots replanned after the first phase
    double budget = m_seconds > 0.0 ? m_seconds : 0.0;
    if (m_deadline.is_Set())
    {
        budget = budget > 0.0 ? std::min(budget, m_deadline.remaining_Seconds()) : m_deadline.remaining_Seconds();
    }
    const sDeadline makespan_time = budget > 0.0 ? sDeadline::after_Seconds(budget * MAKESPAN_SHARE) : sDeadline();
    int last_gain = 0, last_pack = 0;
    // At the makespan's bound: the sum when the current second began, and its end.
    long long faded_cost = -1;
    sDeadline faded_check;
    m_stop = sRefineStop::ROUNDS;
    while ((rounds == 0 || m_rounds < rounds) && !is_Out_Of_Time())
    {
        if (budget > 0.0 && m_makespan <= makespan_bound)
        {
            if (faded_cost < 0 || faded_check.is_Passed())
            {
                if (faded_cost >= 0 && (double)(faded_cost - m_cost) < FADED_SHARE * (double)m_cost)
                {
                    m_stop = sRefineStop::FADED;
                    break;
                }
                faded_cost = m_cost;
                faded_check = sDeadline::after_Seconds(FADED_SECONDS);
            }
        }
        const bool for_makespan = m_makespan > makespan_bound
            && makespan_rounds - makespan_gain
                < std::max(std::max(MIN_STALL_ROUNDS, STALL_ROUNDS_PER_ROBOT * m_N_Robots), makespan_gain);
        const bool for_cost = m_cost > cost_bound
            && cost_rounds - cost_gain < std::max(MIN_STALL_SOC_ROUNDS, cost_gain);
        if (!for_makespan && !for_cost)
        {
            m_stop = m_makespan <= makespan_bound && m_cost <= cost_bound ? sRefineStop::BOUNDS : sRefineStop::STALLED;
            break;
        }
        const bool first_phase = for_makespan && (!for_cost || !makespan_time.is_Passed()) && late_all == 0;
        const bool makespan_turn = first_phase || !for_cost
            || (m_makespan > makespan_bound && late_makespan < MAKESPAN_INTERLEAVE * late_all);
        if (last_gain > last_pack && m_rounds - last_pack >= REPACK_ROUNDS)
        {
            // Paths replanned one by one leave moves that could run earlier; packed, the plan
            // gets shorter and so does the limit every later path must keep to.
            last_pack = m_rounds;
            sMultirobotSolution moves, repacked;
            build_Plan(moves);
            if (parallelize_Solution(graph, initial, moves, repacked, rule) != sRESULT_SUCCESS)
            {
                m_stop = sRefineStop::FAILED;
                break;
            }
            if (repacked.get_StepCount() < m_makespan || cost_Of_Plan(repacked) < m_cost)
            {
                if (!load_Plan(instance, repacked))
                {
                    m_stop = sRefineStop::FAILED;
                    break;
                }
                score_Plan();
            }
        }
        ++m_rounds;
        bool gained;
        if (makespan_turn)
        {
            ++makespan_rounds;
            const int old_makespan = m_makespan;
            gained = run_Makespan_Round();
            late_makespan += first_phase ? 0 : m_chosen.size();
            late_all += first_phase ? 0 : m_chosen.size();
            // Only a shorter plan counts: the sum has rounds of its own.
            makespan_gain = m_makespan < old_makespan ? makespan_rounds : makespan_gain;
        }
        else
        {
            ++cost_rounds;
            gained = run_Cost_Round();
            late_all += m_chosen.size();
            cost_gain = gained ? cost_rounds : cost_gain;
        }
        if (gained)
        {
            ++m_accepted;
            last_gain = m_rounds;
        }
    }
    if (m_stop == sRefineStop::ROUNDS && is_Out_Of_Time())
    {
        m_stop = sRefineStop::TIME;
    }

    sMultirobotSolution moves, result;
    build_Plan(moves);
    // The one plan checker decides; a plan it refuses (a fault here) is never handed out.
    if (parallelize_Solution(graph, initial, moves, result, rule) != sRESULT_SUCCESS
        || !check_Plan(instance, result, rule).m_valid || result.get_StepCount() > packed.get_StepCount()
        || (result.get_StepCount() == packed.get_StepCount() && cost_Of_Plan(result) > cost_Of_Plan(packed)))
    {
        refined = std::move(packed);
        return sRESULT_SUCCESS;
    }
    refined = std::move(result);
    return sRESULT_SUCCESS;
}

} // namespace sVarno
