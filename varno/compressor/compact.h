/*
 * The compact whole-instance encoding: is there a plan of at most T steps?
 *
 *   sCompactEncoding     one formula: build, decode, and the sum-of-costs counter on top
 *   sWrite_CompactCNF    the formula as DIMACS text
 *   sCompact_Distances   breadth-first distances from a vertex
 *
 * One variable per robot, vertex and time, only where the robot can be then: at distance at
 * most t from its start and at most T - t from its goal, the multi-valued decision diagram of
 * Surynek, Felner, Stern and Boyarski, "Efficient SAT approach to multi-agent path finding under
 * the sum of costs objective" (ECAI 2016). A robot at v at t is at v or a neighbour at t + 1;
 * per vertex and time a sequential counter (Sinz, CP 2005) keeps at most one robot, its last
 * register the vertex's occupancy. Strict rule: a robot entering v at t + 1 finds v unoccupied
 * at t. Standard rule: a robot crossing u -> v sets the arc's variable, and an arc and its
 * reverse are never both set. Extra true variables only forbid more, so a forward walk through
 * true variables is a plan.
 */
#ifndef VARNO_COMPRESSOR_COMPACT_H
#define VARNO_COMPRESSOR_COMPACT_H

#include "varno/cnf/clause_writer.h"
#include "varno/core/instance.h"
#include "varno/core/rule.h"
#include "varno/core/solution.h"
#include "varno/search/deadline.h"

#include <cstdio>
#include <vector>

namespace sVarno
{

// Breadth-first distances from vertex over the graph (INT_MAX where it does not reach).
void sCompact_Distances(const sUndirectedGraph &graph, int vertex, std::vector<int> &distances);

// The clause stream of the compact formulas: literals into a sink, counted, held to the byte
// size of their DIMACS text and to a deadline; once a bound stops it, it adds nothing more.
class sCompactClauses
{
public:
    // Where the next clauses go and their bounds; the counts carry on.
    void start(sClauseSink &sink, const sDeadline &deadline, long long max_bytes);
    // The same bounds, another sink.
    void set_Sink(sClauseSink &sink) { m_sink = &sink; }
    // Adds the literals and the closing 0; false when a bound stops the stream.
    bool clause(const int *first, const int *last);
    bool clause(std::initializer_list<int> literals) { return clause(literals.begin(), literals.end()); }
    bool clause(const std::vector<int> &literals) { return clause(literals.data(), literals.data() + literals.size()); }
    int new_Variable(void) { return ++m_variables; }
    // At most one of literals true (a sequential counter); its last register, true when one is
    // (the literal itself for one, 0 for none).
    int at_Most_One(const std::vector<int> &literals);

    // 0, sSEARCH_TIME_LIMIT or sCOMPRESSOR_CNF_SIZE_LIMIT.
    int m_result = 0;
    int m_variables = 0;
    long long m_clauses = 0;
    long long m_bytes = 0;

private:
    sClauseSink *m_sink = nullptr;
    sDeadline m_deadline;
    long long m_max_Bytes = 0;
};

class sCompactEncoding
{
public:
    sCompactEncoding(const sMultirobotInstance &instance, int makespan, sMoveRule rule);

    // Every clause into the sink: 0, sSEARCH_TIME_LIMIT when the deadline passed, or
    // sCOMPRESSOR_CNF_SIZE_LIMIT when the DIMACS text would pass max_bytes (0: no limit).
    int build(sClauseSink &sink, const sDeadline &deadline, long long max_bytes = 0);
    // What build wrote (bytes: the DIMACS text without its header).
    int get_Variables(void) const { return m_out.m_variables; }
    long long get_Clauses(void) const { return m_out.m_clauses; }
    long long get_Bytes(void) const { return m_out.m_bytes; }

    // A model (+v / -v for v = 1 ..) back into a plan of makespan steps, checked under the
    // rule: 0 or sCOMPRESSOR_PLAN_ERROR.
    int decode(const std::vector<int> &model, sMultirobotSolution &plan) const;

    // After build: the moves after each robot's shortest arrival counted in unary up to
    // limit + 1, a totalizer (Bailleux and Boufkhad, CP 2003) over each robot's chain of
    // penalties; called again with a larger limit, a wider counter.
    int build_CostCounter(sClauseSink &sink, int limit);
    // The literal that, assumed, allows at most k such moves (k <= limit; 0: none needed).
    int cost_Assumption(int k) const;
    // That count for a plan of this instance.
    int get_ExtraCost(const sMultirobotSolution &plan) const;

private:
    // The variable of robot (0-based) at vertex at time t, 0 where the robot cannot be.
    int variable(int robot, int t, int vertex) const
    {
        size_t cell = size_t(robot) * m_N_Vertices + vertex;
        int first = m_earliest[cell];
        if (m_base[cell] == 0 || t < first || t > m_makespan - m_to_Goal[cell])
            return 0;
        return m_base[cell] + t - first;
    }
    bool is_True(const std::vector<int> &model, int variable) const;
    int new_Variable(void) { return m_out.new_Variable(); }
    bool clause(std::initializer_list<int> literals) { return m_out.clause(literals); }
    bool clause(const std::vector<int> &literals) { return m_out.clause(literals); }

    const sMultirobotInstance &m_instance;
    int m_makespan;
    sMoveRule m_rule;
    int m_N_Robots;
    int m_N_Vertices;
    std::vector<std::vector<int>> m_neighbours;
    std::vector<int> m_start, m_goal, m_distance;
    // Per robot and vertex: first variable, earliest time, distance to the goal.
    std::vector<int> m_base, m_earliest, m_to_Goal;

    sCompactClauses m_out;
    // The sum-of-costs counter's outputs: m_cost_Out[c] = "more than c".
    std::vector<int> m_cost_Out;
    // Per robot with a penalty its chain of them, one per time from its distance on.
    std::vector<std::vector<int>> m_chains;
    bool m_penalties_Built = false;
};

// 0 or sCOMPRESSOR_CNF_WRITE_ERROR.
int sWrite_CompactCNF(FILE *output, const sMultirobotInstance &instance, int makespan, sMoveRule rule);

} // namespace sVarno

#endif
