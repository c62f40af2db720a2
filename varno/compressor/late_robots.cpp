#include "varno/compressor/late_robots.h"
#include "varno/compressor/sat_backend.h"
#include "varno/core/neighbours.h"
#include "varno/core/plan_check.h"
#include "varno/core/plan_figures.h"
#include "varno/core/statistics.h"
#include "varno/core/thread_pool.h"
#include "varno/search/parallelize.h"
#include "varno/search/refine.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <initializer_list>
#include <new>
#include <vector>

namespace sVarno
{

namespace
{

// Beyond this many (vertex, time) cells the plan is not unfolded (int occupancy and paths).
const long long MAX_PLAN_CELLS = 64LL << 20;
// Literals of one formula at most, whatever the byte limit: the clause buffer is held whole.
const long long MAX_LITERALS = 64LL << 20;
// Bytes of CNF text a literal stands for, to hold a formula to the compressor's byte limit.
const long long BYTES_PER_LITERAL = 7;

// The plan unfolded: every robot's vertex at every time, and who stands where.
struct Unfolded
{
    int m_N_Robots = 0;
    int m_N_Vertices = 0;
    int m_makespan = 0;
    std::vector<int> m_paths;    // [(r - 1) * (makespan + 1) + t]
    std::vector<int> m_occupant; // [t * N_vertices + v]: robot, or 0
    std::vector<int> m_finish;   // [r - 1]: the time from which the robot stands still

    int at(int robot, int time) const { return m_paths[(size_t)(robot - 1) * (m_makespan + 1) + time]; }
    int occupant(int time, int vertex) const
    {
        time = std::min(std::max(time, 0), m_makespan);
        return m_occupant[(size_t)time * m_N_Vertices + vertex];
    }
};

bool unfold_Plan(const sRobotArrangement &start, const sMultirobotSolution &plan, int N_vertices, Unfolded &unfolded)
{
    unfolded.m_N_Robots = start.get_RobotCount();
    unfolded.m_N_Vertices = N_vertices;
    unfolded.m_makespan = plan.get_StepCount();
    int T = unfolded.m_makespan;
    if ((long long)(T + 1) * std::max(N_vertices, unfolded.m_N_Robots) > MAX_PLAN_CELLS)
        return false;
    unfolded.m_paths.assign((size_t)unfolded.m_N_Robots * (T + 1), -1);
    unfolded.m_occupant.assign((size_t)(T + 1) * N_vertices, 0);
    unfolded.m_finish.assign(unfolded.m_N_Robots, 0);
    std::vector<int> location(unfolded.m_N_Robots + 1, -1);
    for (int r = 1; r <= unfolded.m_N_Robots; ++r)
        location[r] = start.get_RobotLocation(r);
    for (int t = 0; t <= T; ++t)
    {
        if (t > 0)
            for (const sMultirobotSolution::Move &move : plan.m_Steps[t - 1].m_Moves)
                if (move.m_robot_id >= 1 && move.m_robot_id <= unfolded.m_N_Robots)
                {
                    location[move.m_robot_id] = move.m_dest_vrtx_id;
                    unfolded.m_finish[move.m_robot_id - 1] = t;
                }
        for (int r = 1; r <= unfolded.m_N_Robots; ++r)
        {
            unfolded.m_paths[(size_t)(r - 1) * (T + 1) + t] = location[r];
            if (location[r] >= 0 && location[r] < N_vertices)
                unfolded.m_occupant[(size_t)t * N_vertices + location[r]] = r;
        }
    }
    return true;
}

struct Attempt
{
    int m_window = 0;   // steps from t0 to the new end
    int m_blockers = 0; // blockers joined at most
    int m_below = 0;    // the cap of the attempt before at this window (0: none)
    int m_detour = -1;  // >= 0: a region attempt, robots on the late ones' corridors of this detour
    int m_radius = 0;   // region attempts: how far a chosen robot not late may stray from its path
    int m_depth = 1;    // region attempts: rounds of robots in the way of those chosen
};

// One attempt's outcome: the new paths of the chosen robots from t0 to the end.
struct Outcome
{
    bool m_asked = false;
    bool m_refused = false;
    bool m_found = false;
    int m_result = 0;
    int m_first = 0;
    std::vector<int> m_robots;
    std::vector<std::vector<int>> m_paths; // [chosen][t - first]
};

class LateQuery
{
public:
    LateQuery(const Unfolded &plan, const sUndirectedGraph &graph, const sNeighbourView &neighbours, int end, int first,
              sMoveRule rule)
        : m_plan(plan), m_graph(graph), m_neighbours(neighbours), m_end(end), m_first(first), m_rule(rule)
    {
    }

    // Late robots plus up to N_blockers of those standing in their way: the fixed robots that
    // each chosen robot's path of fewest blocked cells meets, then theirs, in turn.
    bool choose_Robots(int N_blockers, int max_late)
    {
        std::vector<char> chosen(m_plan.m_N_Robots + 1, 0);
        m_robots.clear();
        for (int r = 1; r <= m_plan.m_N_Robots; ++r)
            if (m_plan.m_finish[r - 1] > m_end)
            {
                m_robots.push_back(r);
                chosen[r] = 1;
            }
        m_N_Late = (int)m_robots.size();
        if (m_robots.empty() || m_N_Late > max_late)
            return false;
        int added = 0;
        std::vector<int> in_way;
        for (size_t q = 0; q < m_robots.size() && added < N_blockers; ++q)
        {
            if (!find_InWay(m_robots[q], chosen, in_way))
                return false;
            for (int other : in_way)
                if (!chosen[other] && added < N_blockers)
                {
                    chosen[other] = 1;
                    m_robots.push_back(other);
                    ++added;
                }
        }
        return true;
    }

    // The fixed robots on the robot's way from its vertex at the window's start to its goal at
    // the end, along a path that enters as few blocked cells as possible (time-layered, within
    // the distances from start and to goal); false when the goal is out of reach.
    bool find_InWay(int robot, const std::vector<char> &chosen, std::vector<int> &in_way)
    {
        in_way.clear();
        int s = m_plan.at(robot, m_first), g = m_plan.at(robot, m_plan.m_makespan);
        int L = m_end - m_first, V = m_plan.m_N_Vertices;
        std::vector<int> from, to;
        m_graph.calc_SingleSourceShortestPaths(s, from);
        m_graph.calc_SingleSourceShortestPaths(g, to);
        if (from[g] < 0 || from[g] > L)
            return false;
        if ((long long)(L + 1) * V > MAX_PLAN_CELLS / 4)
            return true;
        auto blocked_By = [&](int t, int v, std::vector<int> *who) {
            bool blocked = false;
            // Under the standard rule only the cell itself: a robot may follow a fixed one.
            const int reach = m_rule == sMoveRule::strict ? 1 : 0;
            for (int d = -reach; d <= reach; ++d)
            {
                if (d < 0 && t == m_first)
                    continue;
                int other = m_plan.occupant(t + d, v);
                if (other != 0 && !chosen[other])
                {
                    blocked = true;
                    if (who != nullptr && std::find(who->begin(), who->end(), other) == who->end())
                        who->push_back(other);
                }
            }
            return blocked;
        };
        const int UNSEEN = 1 << 30;
        std::vector<int> cost((size_t)(L + 1) * V, UNSEEN), parent((size_t)(L + 1) * V, -1);
        cost[s] = 0;
        for (int l = 1; l <= L; ++l)
            for (int v = 0; v < V; ++v)
            {
                if (from[v] < 0 || from[v] > l || to[v] < 0 || to[v] > L - l)
                    continue;
                int best = cost[(size_t)(l - 1) * V + v], via = v;
                for (int u : m_neighbours[v])
                    if (cost[(size_t)(l - 1) * V + u] < best)
                    {
                        best = cost[(size_t)(l - 1) * V + u];
                        via = u;
                    }
                if (best == UNSEEN)
                    continue;
                cost[(size_t)l * V + v] = best + (blocked_By(m_first + l, v, nullptr) ? 1 : 0);
                parent[(size_t)l * V + v] = via;
            }
        for (int l = L, v = g; l >= 1 && v >= 0; v = parent[(size_t)l * V + v], --l)
            blocked_By(m_first + l, v, &in_way);
        std::reverse(in_way.begin(), in_way.end());
        return true;
    }

    int count_Blockers(void) const { return (int)m_robots.size() - m_N_Late; }

    // Late robots plus, up to N_blockers, every fixed robot standing next to (in time) a cell of
    // their corridors of at most detour extra steps, then, depth - 1 rounds more, every fixed
    // robot next to a cell within radius of a chosen one's path; the robots not late may leave
    // their paths by radius at most.
    bool choose_Region(int detour, int radius, int depth, int N_blockers, int max_late)
    {
        if (!choose_Robots(0, max_late))
            return false;
        std::vector<char> chosen(m_plan.m_N_Robots + 1, 0);
        for (int r : m_robots)
            chosen[r] = 1;
        int L = m_end - m_first, V = m_plan.m_N_Vertices;
        auto take = [&](int t, int v) {
            for (int d = -1; d <= 1 && count_Blockers() < N_blockers; ++d)
            {
                int other = d < 0 && t == m_first ? 0 : m_plan.occupant(t + d, v);
                if (other != 0 && !chosen[other])
                {
                    chosen[other] = 1;
                    m_robots.push_back(other);
                }
            }
        };
        std::vector<int> from, to;
        for (int q = 0; q < m_N_Late; ++q)
        {
            int s = m_plan.at(m_robots[q], m_first), g = m_plan.at(m_robots[q], m_plan.m_makespan);
            m_graph.calc_SingleSourceShortestPaths(s, from);
            m_graph.calc_SingleSourceShortestPaths(g, to);
            if (from[g] < 0 || from[g] > L)
                return false;
            // The corridor's vertices once, then layer by layer those reachable in time.
            std::vector<int> corridor;
            for (int v = 0; v < V; ++v)
                if (from[v] >= 0 && to[v] >= 0 && from[v] + to[v] <= from[g] + detour)
                    corridor.push_back(v);
            for (int l = 0; l <= L; ++l)
                for (int v : corridor)
                    if (from[v] <= l && to[v] <= L - l)
                        take(m_first + l, v);
        }
        std::vector<int> ball;
        for (size_t q = m_N_Late, round_end = m_robots.size(); depth > 1 && q < round_end; ++q)
        {
            for (int l = 0; l <= L; ++l)
            {
                collect_Ball(m_plan.at(m_robots[q], m_first + l), radius, ball);
                for (int v : ball)
                    take(m_first + l, v);
            }
            if (q + 1 == round_end)
            {
                --depth;
                round_end = m_robots.size();
            }
        }
        m_radius = radius;
        m_detour = detour;
        return true;
    }

    // The open cells of each chosen robot, reachable from its start and leading to its goal;
    // false when some robot has no way.
    bool build_Cells(void)
    {
        std::vector<char> chosen(m_plan.m_N_Robots + 1, 0);
        for (int r : m_robots)
            chosen[r] = 1;
        auto fixed_At = [&](int t, int v) {
            int other = m_plan.occupant(t, v);
            return other != 0 && !chosen[other];
        };
        auto open = [&](int t, int v) {
            if (m_rule == sMoveRule::standard)
                return !fixed_At(t, v);
            return !fixed_At(t, v) && !(t > m_first && fixed_At(t - 1, v)) && !fixed_At(t + 1, v);
        };
        int N_layers = m_end - m_first + 1;
        int V = m_plan.m_N_Vertices;
        m_cells.assign(m_robots.size(), std::vector<std::vector<int>>(N_layers));
        std::vector<int> mark(V, -1);
        std::vector<std::vector<int>> forward(N_layers);
        // Region attempts: a vertex is inside the robot's limits when it carries the current fence.
        std::vector<int> ball, inside(V, 0);
        int fence = 0;
        for (size_t i = 0; i < m_robots.size(); ++i)
        {
            int r = m_robots[i];
            int s = m_plan.at(r, m_first), g = m_plan.at(r, m_plan.m_makespan);
            bool tube = m_radius > 0 && (int)i >= m_N_Late;
            bool corridor = m_detour >= 0 && (int)i < m_N_Late;
            if (corridor)
            {
                collect_Corridor(s, g, m_detour, ball);
                raise_Fence(ball, ++fence, inside);
            }
            auto allowed = [&](int v) { return !(tube || corridor) || inside[v] == fence; };
            forward[0].assign(1, s);
            for (int l = 1; l < N_layers; ++l)
            {
                forward[l].clear();
                if (tube)
                {
                    collect_Ball(m_plan.at(r, m_first + l), m_radius, ball);
                    raise_Fence(ball, ++fence, inside);
                }
                for (int u : forward[l - 1])
                {
                    if (mark[u] != l && allowed(u) && open(m_first + l, u))
                    {
                        mark[u] = l;
                        forward[l].push_back(u);
                    }
                    for (int w : m_neighbours[u])
                        if (mark[w] != l && allowed(w) && open(m_first + l, w))
                        {
                            mark[w] = l;
                            forward[l].push_back(w);
                        }
                }
                if (forward[l].empty())
                    return false;
            }
            std::fill(mark.begin(), mark.end(), -1);
            // Backwards from the goal through the forward cells.
            std::vector<std::vector<int>> &cells = m_cells[i];
            for (int v : forward[N_layers - 1])
                if (v == g)
                    cells[N_layers - 1].assign(1, g);
            if (cells[N_layers - 1].empty())
                return false;
            std::vector<char> in_next(V, 0);
            for (int l = N_layers - 2; l >= 0; --l)
            {
                for (int v : cells[l + 1])
                    in_next[v] = 1;
                for (int u : forward[l])
                {
                    bool leads = in_next[u] != 0;
                    for (const int *w = m_neighbours[u].begin(); !leads && w != m_neighbours[u].end(); ++w)
                        leads = in_next[*w] != 0;
                    if (leads)
                        cells[l].push_back(u);
                }
                for (int v : cells[l + 1])
                    in_next[v] = 0;
                std::sort(cells[l].begin(), cells[l].end());
            }
            if (cells[0].empty())
                return false;
        }
        return true;
    }

    long long count_Cells(void) const
    {
        long long count = 0;
        for (const std::vector<std::vector<int>> &robot : m_cells)
            for (const std::vector<int> &layer : robot)
                count += (long long)layer.size();
        return count;
    }

    // The formula into m_clauses (0-terminated); false when it outgrows the bound.
    bool encode(long long max_literals)
    {
        int N_layers = m_end - m_first + 1;
        size_t N = m_robots.size();
        m_base.assign(N, std::vector<int>(N_layers, 0));
        int next = 1;
        for (size_t i = 0; i < N; ++i)
            for (int l = 0; l < N_layers; ++l)
            {
                m_base[i][l] = next;
                next += (int)m_cells[i][l].size();
            }
        m_N_Cell_Variables = next - 1;
        m_clauses.clear();
        auto add = [&](std::initializer_list<int> literals) {
            m_clauses.insert(m_clauses.end(), literals);
            m_clauses.push_back(0);
        };
        for (size_t i = 0; i < N; ++i)
        {
            add({m_base[i][0]});
            add({m_base[i][N_layers - 1]});
            for (int l = 0; l + 1 < N_layers; ++l)
            {
                const std::vector<int> &layer = m_cells[i][l];
                for (size_t j = 0; j < layer.size(); ++j)
                {
                    int u = layer[j];
                    m_clauses.push_back(-(m_base[i][l] + (int)j));
                    int own = variable(i, l + 1, u);
                    if (own != 0)
                        m_clauses.push_back(own);
                    for (int w : m_neighbours[u])
                    {
                        int x = variable(i, l + 1, w);
                        if (x != 0)
                            m_clauses.push_back(x);
                    }
                    m_clauses.push_back(0);
                }
                if ((long long)m_clauses.size() > max_literals)
                    return false;
            }
            // At most one cell a layer: a sequential counter, aux s_j = "one of the first j + 1".
            for (int l = 1; l + 1 < N_layers; ++l)
            {
                int n = (int)m_cells[i][l].size();
                int b = m_base[i][l];
                if (n <= 4)
                {
                    for (int a = 0; a < n; ++a)
                        for (int c = a + 1; c < n; ++c)
                            add({-(b + a), -(b + c)});
                    continue;
                }
                int s = next;
                next += n - 1;
                add({-b, s});
                for (int j = 1; j < n - 1; ++j)
                {
                    add({-(b + j), s + j});
                    add({-(s + j - 1), s + j});
                    add({-(b + j), -(s + j - 1)});
                }
                add({-(b + n - 1), -(s + n - 2)});
            }
            if ((long long)m_clauses.size() > max_literals)
                return false;
        }
        if (m_rule == sMoveRule::standard && !add_StandardClauses(max_literals))
            return false;
        // Between chosen robots: one robot a cell, and (strict rule) entering only a vertex empty
        // at the step start.
        std::vector<std::vector<std::pair<int, int>>> holders(m_plan.m_N_Vertices);
        std::vector<int> touched;
        for (int l = 0; l < N_layers; ++l)
        {
            for (size_t i = 0; i < N; ++i)
                for (size_t j = 0; j < m_cells[i][l].size(); ++j)
                {
                    int v = m_cells[i][l][j];
                    if (holders[v].empty())
                        touched.push_back(v);
                    holders[v].push_back(std::make_pair((int)i, m_base[i][l] + (int)j));
                }
            for (int v : touched)
            {
                const std::vector<std::pair<int, int>> &here = holders[v];
                for (size_t a = 0; a < here.size(); ++a)
                    for (size_t c = a + 1; c < here.size(); ++c)
                        add({-here[a].second, -here[c].second});
                if (l + 1 < N_layers && m_rule == sMoveRule::strict)
                    for (size_t i = 0; i < N; ++i)
                    {
                        int enter = variable(i, l + 1, v);
                        if (enter == 0)
                            continue;
                        int stay = variable(i, l, v);
                        for (const std::pair<int, int> &other : here)
                        {
                            if (other.first == (int)i)
                                continue;
                            m_clauses.push_back(-enter);
                            m_clauses.push_back(-other.second);
                            if (stay != 0)
                                m_clauses.push_back(stay);
                            m_clauses.push_back(0);
                        }
                    }
            }
            for (int v : touched)
                holders[v].clear();
            touched.clear();
            if ((long long)m_clauses.size() > max_literals)
                return false;
        }
        m_N_Variables = next - 1;
        return true;
    }

    // Unit propagation over the formula: false when it fails at the root. Corridors without
    // slack are chains of implications, and such a formula is refused before the solver sees it.
    bool propagates(void) const
    {
        std::vector<size_t> starts;
        std::vector<int> open; // literals not yet false, per clause
        for (size_t i = 0; i < m_clauses.size(); ++i)
            if (i == 0 || m_clauses[i - 1] == 0)
                starts.push_back(i);
        // occurrences[2 * v + (literal < 0)]: the clauses holding the literal.
        std::vector<std::vector<int>> occurrences(2 * ((size_t)m_N_Variables + 1));
        std::vector<int> queue;
        std::vector<signed char> value((size_t)m_N_Variables + 1, 0);
        auto slot = [](int literal) { return 2 * (size_t)std::abs(literal) + (literal < 0 ? 1 : 0); };
        auto assign = [&](int literal) {
            int v = std::abs(literal);
            signed char wanted = literal > 0 ? 1 : -1;
            if (value[v] != 0)
                return value[v] == wanted;
            value[v] = wanted;
            queue.push_back(literal);
            return true;
        };
        open.resize(starts.size());
        for (size_t c = 0; c < starts.size(); ++c)
        {
            int count = 0;
            for (size_t i = starts[c]; m_clauses[i] != 0; ++i, ++count)
                occurrences[slot(m_clauses[i])].push_back((int)c);
            open[c] = count;
            if (count == 1 && !assign(m_clauses[starts[c]]))
                return false;
        }
        for (size_t head = 0; head < queue.size(); ++head)
        {
            // The clauses of the literal made false.
            for (int c : occurrences[slot(-queue[head])])
            {
                if (--open[c] > 1)
                    continue;
                int unassigned = 0;
                bool satisfied = false;
                for (size_t i = starts[c]; m_clauses[i] != 0 && !satisfied; ++i)
                {
                    int literal = m_clauses[i];
                    signed char current = value[std::abs(literal)];
                    satisfied = current == (literal > 0 ? 1 : -1);
                    if (current == 0)
                        unassigned = literal;
                }
                if (satisfied)
                    continue;
                if (unassigned == 0 || !assign(unassigned))
                    return false;
            }
        }
        return true;
    }

    // Asks the formula; on SAT fills outcome's paths.
    void solve(const sSATBounds &bounds, Outcome &outcome)
    {
        sInProcessSolver solver;
        for (int literal : m_clauses)
            solver.add_Literal(literal);
        std::vector<int>().swap(m_clauses);
        outcome.m_asked = true;
        const sMultirobotSolutionCompressor::Answer answer = solver.solve(std::vector<int>(), bounds);
        // Counted where every query of the compressor is, so that the figures' sat_calls hold it.
        s_GlobalPhaseStatistics.increment_Counter(&sPhaseStatistics::Phase::m_total_SAT_Calls);
        if (answer != sMultirobotSolutionCompressor::ANSWER_SAT)
            return;
        std::vector<int> model;
        solver.get_Model(model);
        if ((int)model.size() < m_N_Cell_Variables)
            return;
        int N_layers = m_end - m_first + 1;
        outcome.m_robots = m_robots;
        outcome.m_first = m_first;
        outcome.m_paths.assign(m_robots.size(), std::vector<int>(N_layers, -1));
        for (size_t i = 0; i < m_robots.size(); ++i)
            for (int l = 0; l < N_layers; ++l)
                for (size_t j = 0; j < m_cells[i][l].size(); ++j)
                    if (model[m_base[i][l] + j - 1] > 0)
                    {
                        outcome.m_paths[i][l] = m_cells[i][l][j];
                        break;
                    }
        outcome.m_found = true;
    }

private:
    // The standard rule's swaps: a chosen robot never crosses an edge against a fixed robot or
    // another chosen one in the same step. False when the formula outgrows the bound.
    bool add_StandardClauses(long long max_literals)
    {
        std::vector<char> chosen(m_plan.m_N_Robots + 1, 0);
        for (int r : m_robots)
            chosen[r] = 1;
        int N_layers = m_end - m_first + 1;
        // holders[v]: the chosen robots that may stand on v in the layer, with their variables.
        std::vector<std::vector<std::pair<int, int>>> holders(m_plan.m_N_Vertices);
        for (int l = 0; l + 1 < N_layers; ++l)
        {
            for (size_t i = 0; i < m_robots.size(); ++i)
                for (size_t j = 0; j < m_cells[i][l].size(); ++j)
                    holders[m_cells[i][l][j]].push_back(std::make_pair((int)i, m_base[i][l] + (int)j));
            int t = m_first + l;
            for (size_t i = 0; i < m_robots.size(); ++i)
                for (size_t j = 0; j < m_cells[i][l].size(); ++j)
                {
                    int u = m_cells[i][l][j], from = m_base[i][l] + (int)j;
                    for (int w : m_neighbours[u])
                    {
                        int to = variable(i, l + 1, w);
                        if (to == 0)
                            continue;
                        int other = m_plan.occupant(t, w);
                        if (other != 0 && !chosen[other] && m_plan.occupant(t + 1, u) == other)
                        {
                            m_clauses.insert(m_clauses.end(), {-from, -to, 0});
                            continue;
                        }
                        for (const std::pair<int, int> &back : holders[w])
                        {
                            int back_to = back.first > (int)i ? variable(back.first, l + 1, u) : 0;
                            if (back_to != 0)
                                m_clauses.insert(m_clauses.end(), {-from, -to, -back.second, -back_to, 0});
                        }
                    }
                }
            for (size_t i = 0; i < m_robots.size(); ++i)
                for (int v : m_cells[i][l])
                    holders[v].clear();
            if ((long long)m_clauses.size() > max_literals)
                return false;
        }
        return true;
    }

    // The vertices within radius of center (radius 0: the center alone), breadth first.
    void collect_Ball(int center, int radius, std::vector<int> &ball)
    {
        if (m_seen.size() != (size_t)m_plan.m_N_Vertices)
            m_seen.assign(m_plan.m_N_Vertices, 0);
        ++m_stamp;
        ball.assign(1, center);
        m_seen[center] = m_stamp;
        for (size_t begin = 0, end = 1; radius > 0 && begin < end; --radius, begin = end, end = ball.size())
            for (size_t i = begin; i < end; ++i)
                for (int w : m_neighbours[ball[i]])
                    if (m_seen[w] != m_stamp)
                    {
                        m_seen[w] = m_stamp;
                        ball.push_back(w);
                    }
    }

    static void raise_Fence(const std::vector<int> &vertices, int fence, std::vector<int> &inside)
    {
        for (int v : vertices)
            inside[v] = fence;
    }

    // The vertices on a way from s to g of at most detour steps more than the shortest.
    void collect_Corridor(int s, int g, int detour, std::vector<int> &corridor) const
    {
        std::vector<int> from, to;
        m_graph.calc_SingleSourceShortestPaths(s, from);
        m_graph.calc_SingleSourceShortestPaths(g, to);
        corridor.clear();
        for (int v = 0; v < m_plan.m_N_Vertices; ++v)
            if (from[v] >= 0 && to[v] >= 0 && from[g] >= 0 && from[v] + to[v] <= from[g] + detour)
                corridor.push_back(v);
    }

    int variable(size_t i, int l, int v) const
    {
        const std::vector<int> &layer = m_cells[i][l];
        std::vector<int>::const_iterator it = std::lower_bound(layer.begin(), layer.end(), v);
        return it != layer.end() && *it == v ? m_base[i][l] + (int)(it - layer.begin()) : 0;
    }

    const Unfolded &m_plan;
    const sUndirectedGraph &m_graph;
    const sNeighbourView &m_neighbours;
    int m_end;
    int m_first;
    sMoveRule m_rule;
    std::vector<int> m_robots; // the late ones first
    int m_N_Late = 0;
    int m_radius = 0;        // > 0: the robots not late stay this near their paths
    int m_detour = -1;       // >= 0: the late robots keep to their corridors of this detour
    std::vector<int> m_seen; // collect_Ball's marks
    int m_stamp = 0;
    std::vector<std::vector<std::vector<int>>> m_cells; // [chosen][layer]: vertices, ascending
    std::vector<std::vector<int>> m_base;               // [chosen][layer]: first variable
    int m_N_Cell_Variables = 0;
    int m_N_Variables = 0;
    std::vector<int> m_clauses;
};

void run_Attempt(const Unfolded &plan, const sUndirectedGraph &graph, const sNeighbourView &neighbours,
                 const sLateSettings &settings, const Attempt &attempt, long long max_literals,
                 const sSATBounds &bounds, sMoveRule rule, Outcome &outcome)
{
    int end = plan.m_makespan - 1;
    int first = std::max(0, end - attempt.m_window);
    LateQuery query(plan, graph, neighbours, end, first, rule);
    bool chosen = attempt.m_detour >= 0 ? query.choose_Region(attempt.m_detour, attempt.m_radius, attempt.m_depth,
                                                              attempt.m_blockers, settings.m_max_Late)
                                        : query.choose_Robots(attempt.m_blockers, settings.m_max_Late);
    // No more blockers in the way than the smaller cap found: the same query was asked already.
    if (!chosen || (attempt.m_below > 0 && query.count_Blockers() <= attempt.m_below) || !query.build_Cells())
        return;
    if (!query.encode(max_literals))
    {
        outcome.m_refused = true;
        return;
    }
    if (!query.propagates())
        return;
    query.solve(bounds, outcome);
}

// A model may walk a robot off its goal and back: each robot stays on its goal from the first
// visit after which nobody else stands there. Only cells are freed, so the plan stays valid, and
// the robots late in the next attempt are the ones that have to be.
void settle_Early(int N_robots, int N_vertices, int T, std::vector<int> &paths)
{
    std::vector<int> occupant((size_t)(T + 1) * N_vertices, 0);
    for (int r = 1; r <= N_robots; ++r)
        for (int t = 0; t <= T; ++t)
        {
            int v = paths[(size_t)(r - 1) * (T + 1) + t];
            if (v >= 0 && v < N_vertices)
                occupant[(size_t)t * N_vertices + v] = r;
        }
    for (int r = 1; r <= N_robots; ++r)
    {
        int *path = &paths[(size_t)(r - 1) * (T + 1)];
        int g = path[T];
        if (g < 0 || g >= N_vertices)
            continue;
        int settled = T;
        for (int t = T; t >= 0; --t)
        {
            int other = occupant[(size_t)t * N_vertices + g];
            if (other != 0 && other != r)
                break;
            if (path[t] == g)
                settled = t;
        }
        for (int t = settled + 1; t < T; ++t)
            if (path[t] != g)
            {
                if (path[t] >= 0 && path[t] < N_vertices)
                    occupant[(size_t)t * N_vertices + path[t]] = 0;
                occupant[(size_t)t * N_vertices + g] = r;
                path[t] = g;
            }
    }
}

// The plan with the outcome's paths in place of the chosen robots' from its first step on,
// standing on their goals after the new end; moves of a step in robot order.
sMultirobotSolution rebuild_Plan(const Unfolded &plan, const Outcome &outcome)
{
    int T = plan.m_makespan;
    std::vector<int> paths(plan.m_paths);
    for (size_t i = 0; i < outcome.m_robots.size(); ++i)
    {
        int r = outcome.m_robots[i];
        const std::vector<int> &path = outcome.m_paths[i];
        for (int t = outcome.m_first; t <= T; ++t)
        {
            int l = std::min(t - outcome.m_first, (int)path.size() - 1);
            paths[(size_t)(r - 1) * (T + 1) + t] = path[l];
        }
    }
    settle_Early(plan.m_N_Robots, plan.m_N_Vertices, T, paths);
    sMultirobotSolution rebuilt;
    for (int t = 0; t < T; ++t)
        for (int r = 1; r <= plan.m_N_Robots; ++r)
        {
            int u = paths[(size_t)(r - 1) * (T + 1) + t], v = paths[(size_t)(r - 1) * (T + 1) + t + 1];
            if (u != v)
                rebuilt.add_Move(t, sMultirobotSolution::Move(r, u, v));
        }
    rebuilt.remove_EmptySteps();
    return rebuilt;
}

void build_Schedule(const sLateSettings &settings, int makespan, std::vector<Attempt> &schedule)
{
    schedule.clear();
    int few = std::min(8, settings.m_max_Blockers), more = std::min(32, settings.m_max_Blockers);
    int longest = std::min(makespan - 1, std::max(settings.m_first_Window, settings.m_max_Window));
    for (int window = settings.m_first_Window;; window *= 2)
    {
        int length = std::min(window, longest);
        schedule.push_back(Attempt{length, few, 0});
        if (more > few)
            schedule.push_back(Attempt{length, more, few});
        if (length >= longest)
        {
            // The pass has nothing else to do: ever more robots out of the way, until the
            // size guard refuses the formula.
            for (int blockers = 2 * more; blockers < 2 * settings.m_max_Blockers && more < settings.m_max_Blockers;
                 blockers *= 2)
                schedule.push_back(Attempt{length, std::min(blockers, settings.m_max_Blockers), blockers / 2});
            break;
        }
    }
}

// When the robots in the way of the late ones cannot be moved from their paths, everyone near
// the late robots' corridors over the longest window may step aside a little, then further.
void add_RegionAttempts(const sLateSettings &settings, int makespan, std::vector<Attempt> &schedule)
{
    int longest = std::min(makespan - 1, std::max(settings.m_first_Window, settings.m_max_Window));
    const struct
    {
        int detour, radius, depth;
    } REGIONS[] = {{0, 1, 1}, {2, 1, 1}, {2, 2, 1}, {2, 1, 2}, {4, 2, 2}};
    for (const auto &region : REGIONS)
    {
        Attempt attempt{longest, settings.m_max_Blockers, 0};
        attempt.m_detour = region.detour;
        attempt.m_radius = region.radius;
        attempt.m_depth = region.depth;
        schedule.push_back(attempt);
    }
}

// The model's robots wander wherever they may; refiner rounds give the plan its shortest paths
// back (never longer, fewer moves), so that the next attempt's late robots and their corridors
// are the ones the plan needs. A round costs in proportion to the plan's length: long plans
// get fewer of them between attempts.
void settle_Plan(const sMultirobotInstance &instance, const sDeadline &deadline, uint32_t seed, sMoveRule rule,
                 sMultirobotSolution &plan)
{
    sPlanRefiner refiner;
    refiner.setup_Limits(deadline, std::max(16, std::min(64, 32768 / std::max(1, plan.get_StepCount()))), seed);
    sMultirobotSolution refined;
    if (refiner.refine_Plan(instance, plan, refined, rule) == 0 && refined.get_StepCount() <= plan.get_StepCount()
        && check_Plan(instance, refined, rule).m_valid)
        plan = refined;
}

bool sound_Settings(const sLateSettings &settings)
{
    return settings.m_N_Threads >= 1 && settings.m_first_Window >= 1 && settings.m_max_Window >= settings.m_first_Window
        && settings.m_max_Blockers >= 0 && settings.m_max_Late >= 1;
}

} // namespace

int sShorten_LateRobots(const sMultirobotSolutionCompressor &compressor, const sRobotArrangement &start_arrangement,
                        const sUndirectedGraph &environment, const sLateSettings &settings, const sDeadline &deadline,
                        sMultirobotSolution &plan, sLateReport *report, const std::function<void(int)> &on_gain)
{
    if (!sound_Settings(settings))
        return sCOMPRESSOR_CONFIGURATION_ERROR;
    sLateReport own_report;
    sLateReport &progress = report != nullptr ? *report : own_report;
    sSATBounds bounds = compressor.get_Bounds();
    if (deadline.is_Set())
        bounds.m_deadline = deadline;
    long long max_literals = MAX_LITERALS;
    if (compressor.m_local_Settings.m_max_CNF_Bytes > 0)
        max_literals = std::min(max_literals, compressor.m_local_Settings.m_max_CNF_Bytes / BYTES_PER_LITERAL);
    const sMoveRule rule = compressor.m_local_Settings.m_rule;

    try
    {
        sRobotArrangement final_arrangement;
        plan.execute_Solution(start_arrangement, final_arrangement);
        sNeighbourView neighbours(environment);
        sMultirobotInstance instance(environment, start_arrangement, final_arrangement);
        std::vector<Attempt> schedule;
        // Nobody arrives before its distance: at the longest one the pass is done.
        int lower_bound = 0;
        long long soc_bound = 0;
        calc_PlanBounds(instance, lower_bound, soc_bound);
        while (!bounds.is_Passed() && plan.get_StepCount() >= 2 && plan.get_StepCount() > lower_bound)
        {
            Unfolded unfolded;
            if (!unfold_Plan(start_arrangement, plan, environment.get_VertexCount(), unfolded))
                return 0;
            build_Schedule(settings, unfolded.m_makespan, schedule);
            if (settings.m_regions)
                add_RegionAttempts(settings, unfolded.m_makespan, schedule);
            bool gained = false;
            for (size_t batch = 0; batch < schedule.size() && !gained && !bounds.is_Passed();
                 batch += settings.m_N_Threads)
            {
                size_t count = std::min(schedule.size() - batch, (size_t)settings.m_N_Threads);
                std::vector<Outcome> outcomes(count);
                std::atomic<size_t> next(0);
                bool started = sRun_Workers((int)count, [&](int) {
                    for (size_t i = next++; i < count; i = next++)
                    {
                        try
                        {
                            run_Attempt(unfolded, environment, neighbours, settings, schedule[batch + i], max_literals,
                                        bounds, rule, outcomes[i]);
                        }
                        catch (const std::bad_alloc &)
                        {
                            outcomes[i].m_result = sCOMPRESSOR_MEMORY_ERROR;
                        }
                    }
                });
                if (!started)
                    return sCOMPRESSOR_PTHREAD_CREATE_ERROR;
                for (const Outcome &outcome : outcomes)
                {
                    ++progress.m_attempts;
                    progress.m_sat_Calls += outcome.m_asked ? 1 : 0;
                    progress.m_refused += outcome.m_refused ? 1 : 0;
                }
                for (const Outcome &outcome : outcomes)
                {
                    if (outcome.m_result < 0)
                        return outcome.m_result;
                    if (!outcome.m_found)
                        continue;
                    sMultirobotSolution candidate = rebuild_Plan(unfolded, outcome);
                    if (candidate.get_StepCount() >= plan.get_StepCount()
                        || !check_Plan(environment, start_arrangement, &final_arrangement, candidate, rule).m_valid)
                        continue;
                    sMultirobotSolution packed;
                    if (parallelize_Solution(environment, start_arrangement, candidate, packed, rule) == 0
                        && packed.get_StepCount() < candidate.get_StepCount()
                        && check_Plan(environment, start_arrangement, &final_arrangement, packed, rule).m_valid)
                        candidate = packed;
                    settle_Plan(instance, bounds.m_deadline, (uint32_t)progress.m_accepted, rule, candidate);
                    plan = candidate;
                    ++progress.m_accepted;
                    gained = true;
                    if (on_gain)
                        on_gain(plan.get_StepCount());
                    break;
                }
            }
            if (!gained)
                break;
        }
    }
    catch (const std::bad_alloc &)
    {
        return sCOMPRESSOR_MEMORY_ERROR;
    }
    return 0;
}

int sShorten_LateStretches(const sMultirobotSolutionCompressor &compressor, const sRobotArrangement &start_arrangement,
                           const sUndirectedGraph &environment, const sLateSettings &settings, int offset,
                           const sDeadline &deadline, sMultirobotSolution &plan, sLateReport *report)
{
    int length = settings.m_max_Window, N_steps = plan.get_StepCount();
    if (!sound_Settings(settings) || offset < 0)
        return sCOMPRESSOR_CONFIGURATION_ERROR;
    if (N_steps <= length || deadline.is_Passed())
        return 0;
    try
    {
        std::vector<int> borders(1, 0);
        for (int border = offset > 0 && offset < length ? offset : length; border < N_steps; border += length)
            borders.push_back(border);
        borders.push_back(N_steps);
        size_t N_stretches = borders.size() - 1;
        std::vector<sRobotArrangement> from(N_stretches, start_arrangement);
        std::vector<sMultirobotSolution> stretches(N_stretches);
        sRobotArrangement arrangement(start_arrangement);
        for (size_t i = 0; i < N_stretches; ++i)
        {
            from[i] = arrangement;
            // All of a step's robots leave before any arrives: under the standard rule a robot
            // may enter the vertex another leaves in the same step.
            for (int step = borders[i]; step < borders[i + 1]; ++step)
            {
                for (const sMultirobotSolution::Move &move : plan.m_Steps[step].m_Moves)
                {
                    stretches[i].add_Move(step - borders[i], move);
                    arrangement.remove_Robot(move.m_robot_id);
                }
                for (const sMultirobotSolution::Move &move : plan.m_Steps[step].m_Moves)
                    arrangement.place_Robot(move.m_robot_id, move.m_dest_vrtx_id);
            }
        }
        const sRobotArrangement &final_arrangement = arrangement;
        std::vector<sLateReport> reports(N_stretches);
        std::vector<int> results(N_stretches, 0);
        sLateSettings one(settings);
        one.m_N_Threads = 1;
        std::atomic<size_t> next(0);
        bool started = sRun_Workers(std::min(settings.m_N_Threads, (int)N_stretches), [&](int) {
            for (size_t i = next++; i < N_stretches && !deadline.is_Passed(); i = next++)
                results[i] = sShorten_LateRobots(compressor, from[i], environment, one, deadline, stretches[i],
                                                 &reports[i]);
        });
        sLateReport own_report;
        sLateReport &progress = report != nullptr ? *report : own_report;
        for (const sLateReport &stretch : reports)
        {
            progress.m_attempts += stretch.m_attempts;
            progress.m_sat_Calls += stretch.m_sat_Calls;
            progress.m_refused += stretch.m_refused;
            progress.m_accepted += stretch.m_accepted;
        }
        if (!started)
            return sCOMPRESSOR_PTHREAD_CREATE_ERROR;
        for (int result : results)
            if (result < 0)
                return result;
        // Each stretch keeps its border arrangements, so the stretches join into one plan.
        sMultirobotSolution joined;
        int position = 0;
        for (const sMultirobotSolution &stretch : stretches)
        {
            for (int step = 0; step < stretch.get_StepCount(); ++step)
                for (const sMultirobotSolution::Move &move : stretch.m_Steps[step].m_Moves)
                    joined.add_Move(position + step, move);
            position += stretch.get_StepCount();
        }
        joined.remove_EmptySteps();
        if (joined.get_StepCount() < N_steps
            && check_Plan(environment, start_arrangement, &final_arrangement, joined,
                          compressor.m_local_Settings.m_rule)
                   .m_valid)
            plan = joined;
    }
    catch (const std::bad_alloc &)
    {
        return sCOMPRESSOR_MEMORY_ERROR;
    }
    return 0;
}

} // namespace sVarno
