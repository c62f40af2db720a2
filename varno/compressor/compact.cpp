/*
 * Turns a multi-robot instance and a makespan into clauses in which a variable stands for one
 * robot at one vertex at one time, and exists only where the robot can still get there from its
 * start and on to its goal. The build step computes the distance tables and neighbour rows, then
 * streams clauses into a sink while counting them; decoding, the optional cost counter and the
 * cost assumptions all rest on those tables, so it must run first. The same build feeds a solver,
 * a pure count or a DIMACS file. The first non-zero result is kept and stops the work.
 */
#include "varno/compressor/compact.h"

#include "varno/core/graph.h"
#include "varno/core/plan_check.h"
#include "varno/core/types.h"
#include "varno/encodings/context.h"

#include <algorithm>
#include <climits>
#include <deque>

namespace sVarno
{

namespace
{

// How many clauses pass between two looks at the clock.
const long long CLOCK_PERIOD = 1 << 14;
// Beyond this many variables the numbers would leave what a solver and an int take.
const long long MAX_VARIABLES = INT_MAX / 2;

// Counts the characters of the literal as printed, minus sign included: -120 starts at 2 for the
// sign and one digit, then 120 and 12 add one each, giving 4.
int decimal_Length(int literal)
{
    int length = literal < 0 ? 2 : 1;
    // Widening before the negation keeps the smallest int from overflowing.
    unsigned value = literal < 0 ? unsigned(-(long long)literal) : unsigned(literal);
    while (value >= 10)
    {
        value /= 10;
        ++length;
    }
    return length;
}

} // namespace

// Breadth-first search with every arc costing one step. INT_MAX marks a vertex that is not
// reached, and a start outside the graph leaves every entry at INT_MAX, so callers must test for
// it before doing arithmetic.
void sCompact_Distances(const sUndirectedGraph &graph, int vertex, std::vector<int> &distances)
{
    int N_Vertices = graph.get_VertexCount();
    distances.assign(N_Vertices, INT_MAX);
    if (vertex < 0 || vertex >= N_Vertices)
        return;
    std::deque<int> queue;
    distances[vertex] = 0;
    queue.push_back(vertex);
    while (!queue.empty())
    {
        int u = queue.front();
        queue.pop_front();
        for (const sArc *arc : graph.get_Vertex(u)->m_Neighbors)
        {
            int v = arc->m_target->m_id;
            if (distances[v] == INT_MAX)
            {
                distances[v] = distances[u] + 1;
                queue.push_back(v);
            }
        }
    }
}

// Stores the question only. The tables stay empty until build(), and an empty m_base is how
// decode() and build_CostCounter() notice that it has not run.
sCompactEncoding::sCompactEncoding(const sMultirobotInstance &instance, int makespan, sMoveRule rule)
    : m_instance(instance), m_makespan(makespan), m_rule(rule),
      m_N_Robots(instance.m_initial_arrangement.get_RobotCount()),
      m_N_Vertices(instance.m_environment.get_VertexCount())
{
}

// The sink is kept by address, so it must outlive every clause sent to it. A max_bytes of 0 means
// no byte limit.
void sCompactClauses::start(sClauseSink &sink, const sDeadline &deadline, long long max_bytes)
{
    m_sink = &sink;
    m_deadline = deadline;
    m_max_Bytes = max_bytes;
}

// Sends one clause and its closing 0, then tests the limits, so the clause that crosses a limit
// has already reached the sink. Once m_result is set, later calls send nothing and return false.
// The byte count follows the DIMACS text: the clause 12 -7 adds 3 + 3 for the literals with their
// blanks and 2 for the end, 8 in all.
bool sCompactClauses::clause(const int *first, const int *last)
{
    if (m_result != 0)
        return false;
    for (const int *literal = first; literal != last; ++literal)
    {
        m_sink->add_Literal(*literal);
        m_bytes += decimal_Length(*literal) + 1;
    }
    m_sink->add_Literal(0);
    m_bytes += 2;
    ++m_clauses;
    if (m_max_Bytes > 0 && m_bytes > m_max_Bytes)
        m_result = sCOMPRESSOR_CNF_SIZE_LIMIT;
    else if (m_variables > MAX_VARIABLES)
        m_result = sCOMPRESSOR_CNF_SIZE_LIMIT;
    else if ((m_clauses % CLOCK_PERIOD) == 0 && m_deadline.is_Passed())
        m_result = sSEARCH_TIME_LIMIT;
    return m_result == 0;
}

// Sequential counter: each register is forced true once a literal so far is true, and a further
// true literal then conflicts. For literals 4, 5, 6 with new variables 10 and 11, the first round
// ties 4 and 5 to 10 and excludes the pair, the second does the same with 10 and 6, and 11 is
// returned. No literals return 0, and a single one is returned itself. A register is never forced
// false.
int sCompactClauses::at_Most_One(const std::vector<int> &literals)
{
    int last = 0;
    for (int x : literals)
    {
        if (last == 0)
        {
            last = x;
            continue;
        }
        int reg = new_Variable();
        clause({-x, reg});
        clause({-last, reg});
        clause({-last, -x});
        last = reg;
    }
    return last;
}

// Numbers the position variables, then writes the clauses step by step. Returns 0, or the code of
// the limit or configuration error that ended it, in which case the sink may hold only part of the
// formula.
int sCompactEncoding::build(sClauseSink &sink, const sDeadline &deadline, long long max_bytes)
{
    m_out = sCompactClauses();
    m_out.start(sink, deadline, max_bytes);
    m_cost_Out.clear();
    if (m_makespan < 0)
        return sCOMPRESSOR_CONFIGURATION_ERROR;
    // The per-robot tables alone: three ints per robot and vertex.
    long long cells = (long long)m_N_Robots * m_N_Vertices;
    if (max_bytes > 0 && cells * 3 * (long long)sizeof(int) > max_bytes)
        return sCOMPRESSOR_CNF_SIZE_LIMIT;
    if (cells > MAX_VARIABLES)
        return sCOMPRESSOR_CNF_SIZE_LIMIT;

    const sUndirectedGraph &graph = m_instance.m_environment;
    m_neighbours.assign(m_N_Vertices, std::vector<int>());
    for (int u = 0; u < m_N_Vertices; ++u)
    {
        // Each row is sorted and free of loops and duplicates: reverse_Arc searches it by
        // bisection, and a parallel arc would otherwise get a position and a variable of its own.
        std::vector<int> &row = m_neighbours[u];
        for (const sArc *arc : graph.get_Vertex(u)->m_Neighbors)
            if (arc->m_target->m_id != u)
                row.push_back(arc->m_target->m_id);
        std::sort(row.begin(), row.end());
        row.erase(std::unique(row.begin(), row.end()), row.end());
    }

    m_start.assign(m_N_Robots, 0);
    m_goal.assign(m_N_Robots, 0);
    m_distance.assign(m_N_Robots, INT_MAX);
    m_base.assign(cells, 0);
    m_earliest.assign(cells, 0);
    m_to_Goal.assign(cells, 0);
    std::vector<int> from_Start, to_Goal;
    long long next = 1;
    for (int r = 0; r < m_N_Robots; ++r)
    {
        // The two searches per robot run before any clause is counted, so the clock needs a look
        // of its own here.
        if (deadline.is_Passed())
            return sSEARCH_TIME_LIMIT;
        m_start[r] = m_instance.m_initial_arrangement.get_RobotLocation(r + 1);
        m_goal[r] = m_instance.m_goal_arrangement.get_RobotLocation(r + 1);
        sCompact_Distances(graph, m_start[r], from_Start);
        sCompact_Distances(graph, m_goal[r], to_Goal);
        // Stays INT_MAX when the goal is out of range or cannot be reached, which later keeps the
        // robot out of all cost sums.
        if (m_goal[r] >= 0 && m_goal[r] < m_N_Vertices)
            m_distance[r] = from_Start[m_goal[r]];
        for (int v = 0; v < m_N_Vertices; ++v)
        {
            // The bound is written as a subtraction because the sum of two distances could
            // overflow. Cells skipped here keep base 0, which no real variable has since numbering
            // starts at 1.
            if (from_Start[v] == INT_MAX || to_Goal[v] == INT_MAX || from_Start[v] > m_makespan - to_Goal[v])
                continue;
            size_t cell = size_t(r) * m_N_Vertices + v;
            m_base[cell] = int(next);
            m_earliest[cell] = from_Start[v];
            m_to_Goal[cell] = to_Goal[v];
            // One number for each time at which the robot can usefully be at v. With makespan 5, 2
            // steps from the start and 1 to the goal, those are times 2, 3 and 4, so 5 - 1 - 2 + 1
            // = 3 numbers.
            next += m_makespan - to_Goal[v] - from_Start[v] + 1;
            if (next > MAX_VARIABLES)
                return sCOMPRESSOR_CNF_SIZE_LIMIT;
        }
    }
    // Registers and arc variables are numbered on from here, above all position variables.
    m_out.m_variables = int(next - 1);

    for (int r = 0; r < m_N_Robots; ++r)
    {
        int start = variable(r, 0, m_start[r]);
        if (start == 0)
        {
            // No walk of makespan steps reaches the goal: the formula is the empty clause.
            int lone = new_Variable();
            clause({lone});
            clause({-lone});
            return m_out.m_result;
        }
        // Only the start needs a unit clause. At the last step the goal is the only vertex with a
        // variable for this robot, so the movement clauses lead there by themselves.
        clause({start});
    }

    std::vector<int> occupancy(m_N_Vertices, 0), previous(m_N_Vertices, 0);
    std::vector<int> literals;
    // Standard rule: per arc (by its position in the neighbour rows) whether some robot may
    // cross it in this step, and its variable.
    std::vector<int> arc_First(m_N_Vertices + 1, 0);
    for (int u = 0; u < m_N_Vertices; ++u)
        arc_First[u + 1] = arc_First[u] + int(m_neighbours[u].size());
    std::vector<char> crossable;
    std::vector<int> arc_Variable;
    if (m_rule == sMoveRule::standard)
    {
        crossable.assign(arc_First[m_N_Vertices], 0);
        arc_Variable.assign(arc_First[m_N_Vertices], 0);
    }
    // Position of the arc v to u, given u and the place k of v in its row. It relies on u standing
    // in the row of v, as it does in an undirected graph.
    auto reverse_Arc = [&](int u, int k) {
        int v = m_neighbours[u][k];
        const std::vector<int> &row = m_neighbours[v];
        return arc_First[v] + int(std::lower_bound(row.begin(), row.end(), u) - row.begin());
    };

    for (int t = 0; t <= m_makespan && m_out.m_result == 0; ++t)
    {
        // At most one robot per vertex; the counter's last register is the occupancy.
        for (int v = 0; v < m_N_Vertices && m_out.m_result == 0; ++v)
        {
            literals.clear();
            for (int r = 0; r < m_N_Robots; ++r)
                if (variable(r, t, v) != 0)
                    literals.push_back(variable(r, t, v));
            occupancy[v] = m_out.at_Most_One(literals);
        }

        if (t > 0)
        {
            for (int r = 0; r < m_N_Robots && m_out.m_result == 0; ++r)
            {
                for (int v = 0; v < m_N_Vertices; ++v)
                {
                    int x = variable(r, t, v);
                    int before = variable(r, t - 1, v);
                    // A robot at v at t - 1 is at v or a neighbour at t.
                    if (before != 0)
                    {
                        // Successors without a variable are left out, as the goal would be out of
                        // reach from them; this is what forces a robot to move on when time is
                        // short. No clause limits a robot to one vertex at a time: extra true
                        // variables do no harm because decode() follows a single walk.
                        literals.assign(1, -before);
                        if (x != 0)
                            literals.push_back(x);
                        for (int u : m_neighbours[v])
                        {
                            int y = variable(r, t, u);
                            if (y != 0)
                                literals.push_back(y);
                        }
                        if (!clause(literals))
                            break;
                    }
                    if (x != 0 && m_rule == sMoveRule::strict)
                    {
                        // It enters v only when v was empty at t - 1.
                        int held = previous[v];
                        // When held is this robot's own literal, no other robot could have been at
                        // v, so nothing needs forbidding. Otherwise held may be true because of
                        // this robot itself, hence the exception for before in the clause when
                        // that variable exists.
                        if (held != 0 && held != before)
                        {
                            if (before != 0)
                                clause({-x, before, -held});
                            else
                                clause({-x, -held});
                        }
                    }
                }
            }
            if (m_rule == sMoveRule::standard)
            {
                // Which arcs some robot may cross in this step, then one variable per arc whose
                // reverse may be crossed too: a robot crossing sets it, and an arc and its
                // reverse are never both set.
                std::fill(crossable.begin(), crossable.end(), 0);
                std::fill(arc_Variable.begin(), arc_Variable.end(), 0);
                for (int r = 0; r < m_N_Robots; ++r)
                    for (int u = 0; u < m_N_Vertices; ++u)
                        if (variable(r, t - 1, u) != 0)
                            for (size_t k = 0; k < m_neighbours[u].size(); ++k)
                                if (variable(r, t, m_neighbours[u][k]) != 0)
                                    crossable[arc_First[u] + k] = 1;
                for (int u = 0; u < m_N_Vertices; ++u)
                    for (size_t k = 0; k < m_neighbours[u].size(); ++k)
                    {
                        int arc = arc_First[u] + int(k);
                        // An arc whose reverse cannot be crossed in this step can take no part in
                        // a swap, so it gets no variable and no clauses.
                        if (crossable[arc] && crossable[reverse_Arc(u, int(k))])
                            arc_Variable[arc] = new_Variable();
                    }
                for (int r = 0; r < m_N_Robots && m_out.m_result == 0; ++r)
                    for (int u = 0; u < m_N_Vertices; ++u)
                    {
                        int from = variable(r, t - 1, u);
                        if (from == 0)
                            continue;
                        for (size_t k = 0; k < m_neighbours[u].size(); ++k)
                        {
                            int arc = arc_Variable[arc_First[u] + k];
                            int to = variable(r, t, m_neighbours[u][k]);
                            if (arc != 0 && to != 0)
                                clause({-from, -to, arc});
                        }
                    }
                for (int u = 0; u < m_N_Vertices && m_out.m_result == 0; ++u)
                    for (size_t k = 0; k < m_neighbours[u].size(); ++k)
                    {
                        int v = m_neighbours[u][k];
                        int arc = arc_Variable[arc_First[u] + k];
                        // The test u < v writes each pair once. The reverse has a variable
                        // whenever this arc has one, since both were given under the same
                        // condition.
                        if (u < v && arc != 0)
                            clause({-arc, -arc_Variable[reverse_Arc(u, int(k))]});
                    }
            }
        }
        // The next step reads this step's occupancy as previous; the swapped-in old values are all
        // overwritten before they are read.
        previous.swap(occupancy);
    }
    return m_out.m_result;
}

// The model holds variable n at index n - 1, positive when true. Number 0, meaning no such
// variable, and numbers past the end of the model count as false.
bool sCompactEncoding::is_True(const std::vector<int> &model, int variable) const
{
    return variable > 0 && size_t(variable) <= model.size() && model[variable - 1] > 0;
}

// Follows one walk per robot from its start through the true variables, then has the whole plan
// checked under the same rule. The caller's plan is changed only on success.
int sCompactEncoding::decode(const std::vector<int> &model, sMultirobotSolution &plan) const
{
    if (m_base.empty() && m_N_Robots > 0)
        return sCOMPRESSOR_PLAN_ERROR;
    sMultirobotSolution decoded;
    for (int r = 0; r < m_N_Robots; ++r)
    {
        int at = m_start[r];
        if (!is_True(model, variable(r, 0, at)))
            return sCOMPRESSOR_PLAN_ERROR;
        for (int t = 1; t <= m_makespan; ++t)
        {
            int next = -1;
            // Staying is tried first, so where the model marks several vertices for a robot no
            // needless move is taken.
            if (is_True(model, variable(r, t, at)))
                next = at;
            else
                for (int u : m_neighbours[at])
                    if (is_True(model, variable(r, t, u)))
                    {
                        next = u;
                        break;
                    }
            if (next < 0)
                return sCOMPRESSOR_PLAN_ERROR;
            // Moves are filed under the step they begin in, counted from 0, while robots are
            // numbered from 1.
            if (next != at)
                decoded.add_Move(t - 1, sMultirobotSolution::Move(r + 1, at, next));
            at = next;
        }
    }
    if (!check_Plan(m_instance, decoded, m_rule).m_valid)
        return sCOMPRESSOR_PLAN_ERROR;
    plan = decoded;
    return 0;
}

// Adds clauses that count the extra cost up to limit + 1, to be sent after those of build(). A
// later call with another limit reuses the penalty chains and builds only a new totalizer.
int sCompactEncoding::build_CostCounter(sClauseSink &sink, int limit)
{
    if (m_base.empty() || limit < 0)
        return sCOMPRESSOR_CONFIGURATION_ERROR;
    m_out.set_Sink(sink);
    m_out.m_result = 0;
    if (!m_penalties_Built)
    {
        // Penalty literals: robot r is still away from its goal at t (or will be later), for t
        // from its distance on; before that it cannot be home, which every plan pays alike.
        // Each robot's chain is its extra cost in unary: the k-th is "at least k".
        m_penalties_Built = true;
        for (int r = 0; r < m_N_Robots && m_out.m_result == 0; ++r)
        {
            std::vector<int> chain;
            for (int t = m_distance[r]; t < m_makespan && m_out.m_result == 0; ++t)
            {
                int p = new_Variable();
                for (int v = 0; v < m_N_Vertices; ++v)
                {
                    int x = variable(r, t, v);
                    if (x != 0 && v != m_goal[r])
                        clause({-x, p});
                }
                // Being away at a later time forces all earlier penalties, so waiting at the goal
                // and leaving it again is paid for. With distance 3 and a last arrival at step 5,
                // the robot is away at 4, so the penalties for 3 and 4 are true and the extra cost
                // is 2.
                if (!chain.empty())
                    clause({-p, chain.back()});
                chain.push_back(p);
            }
            if (!chain.empty())
                m_chains.push_back(chain);
        }
    }
    // A totalizer over the robots' chains, every count capped at limit + 1: a node's k-th
    // output is "at least k" of its leaves (forced upward from its two inputs, and each output
    // implies the one below). A wider one replaces a narrower; the old outputs then only define
    // themselves.
    int width = limit + 1;
    std::vector<std::vector<int>> level;
    for (const std::vector<int> &chain : m_chains)
        level.push_back(std::vector<int>(chain.begin(), chain.begin() + std::min<size_t>(chain.size(), width)));
    while (level.size() > 1 && m_out.m_result == 0)
    {
        std::vector<std::vector<int>> merged;
        for (size_t k = 0; k + 1 < level.size() && m_out.m_result == 0; k += 2)
        {
            const std::vector<int> &a = level[k], &b = level[k + 1];
            int n = int(std::min(a.size() + b.size(), size_t(width)));
            std::vector<int> out(n);
            for (int c = 0; c < n; ++c)
            {
                out[c] = new_Variable();
                if (c > 0)
                    clause({-out[c], out[c - 1]});
            }
            // Having i of a and j of b forces output i + j; the index is one lower as lists start
            // at 0. Pairs above n can be skipped because the inputs are ordered: with 3 and 3 true
            // and n = 4, the pair 3 and 1 already sets the top output.
            for (int i = 0; i <= int(a.size()) && i <= n; ++i)
                for (int j = 0; j <= int(b.size()) && i + j <= n; ++j)
                {
                    if (i + j == 0)
                        continue;
                    if (i == 0)
                        clause({-b[j - 1], out[j - 1]});
                    else if (j == 0)
                        clause({-a[i - 1], out[i - 1]});
                    else
                        clause({-a[i - 1], -b[j - 1], out[i + j - 1]});
                }
            merged.push_back(out);
        }
        // With an odd number of nodes the last one moves up unmerged.
        if (level.size() % 2 == 1)
            merged.push_back(level.back());
        level.swap(merged);
    }
    m_cost_Out = level.empty() ? std::vector<int>() : level.front();
    return m_out.m_result;
}

// Gives the literal that, when assumed, holds the extra cost to at most k: entry k means at least
// k + 1, so it is negated. The result is 0 when the counter has no such entry, either because the
// chains cannot reach that count or because it was built for a smaller limit.
int sCompactEncoding::cost_Assumption(int k) const
{
    if (k < 0 || k >= int(m_cost_Out.size()))
        return 0;
    return m_cost_Out[k] == 0 ? 0 : -m_cost_Out[k];
}

// Measures a plan as the counter does: the step of each robot's last move less its shortest
// distance, summed. It needs the distances from build() and takes for granted that the last move
// ends at the goal.
int sCompactEncoding::get_ExtraCost(const sMultirobotSolution &plan) const
{
    std::vector<int> at(m_N_Robots), arrival(m_N_Robots, 0);
    for (int r = 0; r < m_N_Robots; ++r)
        at[r] = m_instance.m_initial_arrangement.get_RobotLocation(r + 1);
    int step = 0;
    for (const sMultirobotSolution::Step &moves : plan.m_Steps)
    {
        ++step;
        for (const sMultirobotSolution::Move &move : moves.m_Moves)
            if (move.m_robot_id >= 1 && move.m_robot_id <= m_N_Robots)
            {
                at[move.m_robot_id - 1] = move.m_dest_vrtx_id;
                arrival[move.m_robot_id - 1] = step;
            }
    }
    int extra = 0;
    for (int r = 0; r < m_N_Robots; ++r)
        if (m_distance[r] != INT_MAX)
            extra += std::max(0, arrival[r] - m_distance[r]);
    return extra;
}

/*----------------------------------------------------------------------------*/

namespace
{

// The clause, variable and byte counts are kept by the encoding itself, so a counting pass can
// drop every literal.
class CountingSink : public sClauseSink
{
public:
    void add_Literal(int) override {}
};

// Buffered DIMACS lines; the first write error is kept.
class DimacsSink : public sClauseSink
{
public:
    explicit DimacsSink(FILE *output) : m_output(output) {}
    ~DimacsSink() override { flush(); }

    void add_Literal(int literal) override
    {
        char text[16];
        int length = snprintf(text, sizeof text, literal == 0 ? "0\n" : "%d ", literal);
        m_buffer.append(text, size_t(length));
        if (m_buffer.size() >= (1u << 16))
            flush();
    }
    // Returns false from the first short write on. The destructor also flushes but cannot report,
    // so a writer that needs the outcome must call this itself. The buffer is emptied even on
    // failure, which keeps it from growing.
    bool flush(void)
    {
        if (!m_buffer.empty() && fwrite(m_buffer.data(), 1, m_buffer.size(), m_output) != m_buffer.size())
            m_failed = true;
        m_buffer.clear();
        return !m_failed;
    }

    FILE *m_output;
    std::string m_buffer;
    bool m_failed = false;
};

} // namespace

// The header needs the totals before the first clause, so the formula is built twice, first only
// to count. Both passes must number and emit alike, or the header would not match. If the counting
// pass fails, nothing is written.
int sWrite_CompactCNF(FILE *output, const sMultirobotInstance &instance, int makespan, sMoveRule rule)
{
    sCompactEncoding counted(instance, makespan, rule);
    CountingSink counter;
    int result = counted.build(counter, sDeadline());
    if (result != 0)
        return result;
    if (fprintf(output, "p cnf %d %lld\n", counted.get_Variables(), counted.get_Clauses()) < 0)
        return sCOMPRESSOR_CNF_WRITE_ERROR;
    sCompactEncoding written(instance, makespan, rule);
    DimacsSink sink(output);
    result = written.build(sink, sDeadline());
    if (result != 0)
        return result;
    return sink.flush() ? 0 : sCOMPRESSOR_CNF_WRITE_ERROR;
}

/*----------------------------------------------------------------------------*/
// The encoding table's writers (strict rule, makespan = layers - 1).

void sMultirobotInstance::to_Stream_CompactCNFsat(FILE *output, sMultirobotEncodingContext_CNFsat &encoding_context,
                                                  const std::string & /*indent*/, bool /*names*/) const
{
    if (!encoding_context.is_Ready())
        return;
    int makespan = encoding_context.m_N_Layers - 1;
    // A stream takes precedence over the context's clause sink; with neither, nothing is built.
    if (output != nullptr)
    {
        sWrite_CompactCNF(output, *this, makespan, sMoveRule::strict);
        return;
    }
    if (encoding_context.m_clause_Sink != nullptr)
    {
        sCompactEncoding encoding(*this, makespan, sMoveRule::strict);
        encoding.build(*encoding_context.m_clause_Sink, sDeadline());
    }
}

int sMultirobotInstance::to_File_CompactCNFsat(const std::string &filename,
                                               sMultirobotEncodingContext_CNFsat &encoding_context,
                                               const std::string & /*indent*/, bool /*names*/) const
{
    if (!encoding_context.is_Ready())
        return sINSTANCE_CNF_LAYER_ERROR;
    FILE *output = fopen(filename.c_str(), "w");
    if (output == nullptr)
        return sINSTANCE_CNF_OPEN_ERROR;
    int result = sWrite_CompactCNF(output, *this, encoding_context.m_N_Layers - 1, sMoveRule::strict);
    // The file is closed whatever the result, and a failing close counts as a write error because
    // buffered data may only reach the disk then. An incomplete file is removed, so a file left
    // behind is a complete one.
    if (fclose(output) != 0 && result == 0)
        result = sCOMPRESSOR_CNF_WRITE_ERROR;
    if (result != 0)
        remove(filename.c_str());
    return result;
}

} // namespace sVarno
