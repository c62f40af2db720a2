/*
 * Searches makespans upward with a SAT solver until one yields a plan, either growing one formula
 * or building a fresh one for each makespan. In the growing mode, extend writes the missing layers
 * into the solver, goal_Assumptions names the literals that pin the robots to their goals for this
 * one call, and decode turns the model into a checked plan. All three read the variable table
 * m_layers, so a makespan has to be extended before it is assumed or decoded. Robots count from 0
 * here and from 1 in arrangements and moves.
 */
#include "varno/compressor/layered.h"

#include "varno/compressor/compact.h"
#include "varno/compressor/sat_backend.h"
#include "varno/core/neighbours.h"
#include "varno/core/plan_check.h"
#include "varno/core/types.h"

#include <algorithm>
#include <memory>

namespace sVarno
{

// The instance is held by reference and must outlive the encoding. Distances and neighbour lists
// wait for the first extend.
sLayeredEncoding::sLayeredEncoding(const sMultirobotInstance &instance, sMoveRule rule, int cap)
    : m_instance(instance), m_rule(rule), m_cap(cap), m_N_Robots(instance.m_initial_arrangement.get_RobotCount()),
      m_N_Vertices(instance.m_environment.get_VertexCount())
{
}

// Layers built by earlier calls are not written again, so every call must be given the same sink.
// Asking for a makespan already built adds nothing.
int sLayeredEncoding::extend(sClauseSink &sink, int makespan, const sDeadline &deadline, long long max_bytes)
{
    m_out.start(sink, deadline, max_bytes);
    if (m_out.m_result != 0)
        return m_out.m_result;
    if (makespan < 0 || makespan > m_cap)
        return sCOMPRESSOR_CONFIGURATION_ERROR;
    if (!m_ready)
    {
        const sUndirectedGraph &graph = m_instance.m_environment;
        sNeighbourView view(graph);
        m_neighbours.assign(m_N_Vertices, std::vector<int>());
        for (int v = 0; v < m_N_Vertices; ++v)
            m_neighbours[v].assign(view[v].begin(), view[v].end());
        m_from_Start.resize(m_N_Robots);
        m_to_Goal.resize(m_N_Robots);
        m_goal.assign(m_N_Robots, -1);
        for (int r = 0; r < m_N_Robots; ++r)
        {
            sCompact_Distances(graph, m_instance.m_initial_arrangement.get_RobotLocation(r + 1), m_from_Start[r]);
            m_goal[r] = m_instance.m_goal_arrangement.get_RobotLocation(r + 1);
            sCompact_Distances(graph, m_goal[r], m_to_Goal[r]);
        }
        m_occupancy.assign(m_N_Vertices, 0);
        m_ready = true;
    }
    while ((int)m_layers.size() <= makespan && m_out.m_result == 0)
        add_Layer();
    return m_out.m_result;
}

// Appends layer t with its variables, then the clauses tying it to layer t - 1. The order inside
// matters: m_occupancy still describes layer t - 1 until the last loop replaces it.
void sLayeredEncoding::add_Layer(void)
{
    const int t = (int)m_layers.size();
    std::vector<int> layer(size_t(m_N_Robots) * m_N_Vertices, 0);
    // The cut uses the cap, not the makespan being asked, so that later layers can still build on
    // this one. With cap 10 and t = 3, a vertex 3 from the start and 7 from the goal gets a
    // variable; one 4 from the start or 8 from the goal keeps 0.
    for (int r = 0; r < m_N_Robots; ++r)
        for (int v = 0; v < m_N_Vertices; ++v)
            if (m_from_Start[r][v] <= t && m_to_Goal[r][v] != INT_MAX && m_to_Goal[r][v] <= m_cap - t)
                layer[size_t(r) * m_N_Vertices + v] = m_out.new_Variable();
    m_layers.push_back(layer);
    if (t == 0)
        for (int r = 0; r < m_N_Robots && m_out.m_result == 0; ++r)
        {
            int start = variable(r, 0, m_instance.m_initial_arrangement.get_RobotLocation(r + 1));
            if (start == 0)
            {
                // No walk within the cap reaches the goal.
                int lone = m_out.new_Variable();
                // Two opposite unit clauses make the formula unsatisfiable whatever is assumed, so
                // each later makespan is answered the same way.
                m_out.clause({lone});
                m_out.clause({-lone});
                return;
            }
            m_out.clause({start});
        }

    std::vector<int> literals;
    if (t > 0)
        for (int r = 0; r < m_N_Robots && m_out.m_result == 0; ++r)
            for (int v = 0; v < m_N_Vertices; ++v)
            {
                int x = variable(r, t, v), before = variable(r, t - 1, v);
                // Forward: at v at t - 1, at v or a neighbour at t; backward: the reverse.
                for (int direction = 0; direction < 2; ++direction)
                {
                    int here = direction == 0 ? before : x, there = direction == 0 ? x : before;
                    int other_t = direction == 0 ? t : t - 1;
                    if (here == 0)
                        continue;
                    literals.assign(1, -here);
                    if (there != 0)
                        literals.push_back(there);
                    for (int u : m_neighbours[v])
                        if (variable(r, other_t, u) != 0)
                            literals.push_back(variable(r, other_t, u));
                    m_out.clause(literals);
                }
                // Under the strict rule a robot may enter v only if nobody stood there at t - 1.
                // When the occupancy literal is the robot's own earlier variable, no other robot
                // could have been there and the clause would be trivially true.
                if (x != 0 && m_rule == sMoveRule::strict && m_occupancy[v] != 0 && m_occupancy[v] != before)
                {
                    if (before != 0)
                        m_out.clause({-x, before, -m_occupancy[v]});
                    else
                        m_out.clause({-x, -m_occupancy[v]});
                }
            }
    if (t > 0 && m_rule == sMoveRule::standard)
    {
        // One variable per arc crossed this step whose reverse is crossed too; never both.
        for (int u = 0; u < m_N_Vertices && m_out.m_result == 0; ++u)
            for (int v : m_neighbours[u])
            {
                // Each edge is seen from both ends; handling it only from the smaller one avoids
                // duplicate clauses.
                if (v < u)
                    continue;
                int forward = 0, backward = 0;
                for (int r = 0; r < m_N_Robots && m_out.m_result == 0; ++r)
                {
                    int a = variable(r, t - 1, u), b = variable(r, t, v);
                    int c = variable(r, t - 1, v), d = variable(r, t, u);
                    if (a != 0 && b != 0)
                    {
                        if (forward == 0)
                            forward = m_out.new_Variable();
                        // Implied in this direction only: the solver may leave forward false when
                        // nobody crosses. Sharing one variable per direction keeps the count
                        // linear: 100 robots need at most 201 clauses an edge, not one for each of
                        // 9900 ordered pairs.
                        m_out.clause({-a, -b, forward});
                    }
                    if (c != 0 && d != 0)
                    {
                        if (backward == 0)
                            backward = m_out.new_Variable();
                        m_out.clause({-c, -d, backward});
                    }
                }
                if (forward != 0 && backward != 0)
                    m_out.clause({-forward, -backward});
            }
    }
    // At most one robot per vertex; the counter's last register is the occupancy.
    for (int v = 0; v < m_N_Vertices && m_out.m_result == 0; ++v)
    {
        literals.clear();
        for (int r = 0; r < m_N_Robots; ++r)
            if (variable(r, t, v) != 0)
                literals.push_back(variable(r, t, v));
        m_occupancy[v] = m_out.at_Most_One(literals);
    }
}

void sLayeredEncoding::goal_Assumptions(int makespan, std::vector<int> &literals) const
{
    literals.clear();
    for (int r = 0; r < m_N_Robots; ++r)
    {
        // For a goal 5 steps away and makespan 3, x is 0 and the assumed -start contradicts the
        // unit clause of layer 0. That call fails at once, while the formula stays usable for
        // makespan 5.
        int x = m_goal[r] >= 0 ? variable(r, makespan, m_goal[r]) : 0;
        // A goal out of reach at this makespan: the start's unit clause assumed false.
        int start = variable(r, 0, m_instance.m_initial_arrangement.get_RobotLocation(r + 1));
        if (x != 0 || start != 0)
            literals.push_back(x != 0 ? x : -start);
    }
}

// A model may set several vertices true for one robot in a layer, so the walk picks one per step.
// Layer 0 has a variable only at the robot's start, which is where the walk must end. plan is
// written only after the check passes.
int sLayeredEncoding::decode(const std::vector<int> &model, int makespan, sMultirobotSolution &plan) const
{
    auto is_True = [&model](int variable) {
        return variable > 0 && size_t(variable) <= model.size() && model[variable - 1] > 0;
    };
    if (makespan < 0 || makespan >= (int)m_layers.size())
        return sCOMPRESSOR_PLAN_ERROR;
    sMultirobotSolution decoded;
    for (int r = 0; r < m_N_Robots; ++r)
    {
        int at = m_goal[r];
        if (at < 0 || !is_True(variable(r, makespan, at)))
            return sCOMPRESSOR_PLAN_ERROR;
        for (int t = makespan; t > 0; --t)
        {
            // Waiting is tried before the neighbours, so no move is added where the robot could
            // have stayed.
            int previous = is_True(variable(r, t - 1, at)) ? at : -1;
            for (size_t k = 0; previous < 0 && k < m_neighbours[at].size(); ++k)
                if (is_True(variable(r, t - 1, m_neighbours[at][k])))
                    previous = m_neighbours[at][k];
            if (previous < 0)
                return sCOMPRESSOR_PLAN_ERROR;
            if (previous != at)
                decoded.add_Move(t - 1, sMultirobotSolution::Move(r + 1, previous, at));
            at = previous;
        }
    }
    if (!check_Plan(m_instance, decoded, m_rule).m_valid)
        return sCOMPRESSOR_PLAN_ERROR;
    plan = decoded;
    return 0;
}

// Returns 0 with makespan -1 both when every makespan was refuted and when a limit cut the search
// short; the caller cannot tell these apart from the result.
int sLayeredSearch(const sMultirobotInstance &instance, sMoveRule rule, int low, int high, const sSATBounds &bounds,
                   bool layered, int &makespan, sMultirobotSolution &plan, int &calls)
{
    makespan = -1;
    calls = 0;
    sInProcessSolver kept;
    sLayeredEncoding layers(instance, rule, high);
    for (int k = std::max(low, 0); k <= high && !bounds.is_Passed(); ++k)
    {
        std::unique_ptr<sInProcessSolver> fresh;
        std::unique_ptr<sCompactEncoding> encoding;
        std::vector<int> assumptions;
        int result;
        if (layered)
        {
            result = layers.extend(kept, k, bounds.m_deadline);
            layers.goal_Assumptions(k, assumptions);
        }
        else
        {
            fresh.reset(new sInProcessSolver());
            encoding.reset(new sCompactEncoding(instance, k, rule));
            result = encoding->build(*fresh, bounds.m_deadline);
        }
        // Any nonzero build result ends the search, so a half-written layer is never extended or
        // solved.
        if (result == sSEARCH_TIME_LIMIT || result == sCOMPRESSOR_CNF_SIZE_LIMIT)
            return 0;
        if (result != 0)
            return result;
        sInProcessSolver &solver = layered ? kept : *fresh;
        ++calls;
        sMultirobotSolutionCompressor::Answer answer = solver.solve(assumptions, bounds);
        if (answer == sMultirobotSolutionCompressor::ANSWER_UNSAT)
            continue;
        // Without an answer for k the search stops, since a plan found at k + 1 could no longer be
        // called the shortest in the range.
        if (answer != sMultirobotSolutionCompressor::ANSWER_SAT)
            return 0;
        std::vector<int> model;
        solver.get_Model(model);
        result = layered ? layers.decode(model, k, plan) : encoding->decode(model, plan);
        if (result != 0)
            return result;
        makespan = k;
        return 0;
    }
    return 0;
}

} // namespace sVarno
