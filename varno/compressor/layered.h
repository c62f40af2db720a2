/*
 * The compact encoding grown by layers: one formula answers every makespan up to a cap, each
 * asked under the assumption "every robot on its goal at layer T", and a larger makespan adds
 * layers to the same solver instead of a fresh formula.
 *
 *   sLayeredEncoding(instance, rule, cap)
 *     extend(sink, makespan, deadline, max_bytes)   the layers up to makespan into the sink
 *                                       (makespan <= cap); 0, sSEARCH_TIME_LIMIT,
 *                                       sCOMPRESSOR_CNF_SIZE_LIMIT (bytes as in compact.h),
 *                                       sCOMPRESSOR_CONFIGURATION_ERROR (beyond the cap)
 *     goal_Assumptions(makespan, literals)          the literals to assume (makespan built)
 *     decode(model, makespan, plan)     a walk back from every goal through true variables,
 *                                       checked under the rule: 0 or sCOMPRESSOR_PLAN_ERROR
 *   sLayeredSearch(instance, rule, low, high, bounds, layered, makespan, plan, calls)
 *                                     makespans low .. high upward, one layered solver or a
 *                                     fresh compact formula each; the first satisfiable one
 *
 * A robot's variables at t are the vertices within t of its start and within cap - t of its
 * goal (the fresh formula of makespan T cuts at T - t, so it is smaller). Besides the compact
 * encoding's clauses (a robot at v at t is at v or a neighbour at t + 1; at most one robot a
 * vertex and layer; the rule's clauses), a robot at v at t + 1 was at v or a neighbour at t,
 * so a walk back from the assumed goal reaches the start through true variables.
 */
#ifndef VARNO_COMPRESSOR_LAYERED_H
#define VARNO_COMPRESSOR_LAYERED_H

#include "varno/cnf/clause_writer.h"
#include "varno/compressor/compact.h"
#include "varno/compressor/compressor_setup.h"
#include "varno/core/instance.h"
#include "varno/core/rule.h"
#include "varno/core/solution.h"
#include "varno/search/deadline.h"

#include <climits>
#include <vector>

namespace sVarno
{

class sLayeredEncoding
{
public:
    sLayeredEncoding(const sMultirobotInstance &instance, sMoveRule rule, int cap);

    int extend(sClauseSink &sink, int makespan, const sDeadline &deadline, long long max_bytes = 0);
    void goal_Assumptions(int makespan, std::vector<int> &literals) const;
    int decode(const std::vector<int> &model, int makespan, sMultirobotSolution &plan) const;
    int get_Variables(void) const { return m_out.m_variables; }
    long long get_Clauses(void) const { return m_out.m_clauses; }

private:
    int variable(int robot, int t, int vertex) const
    {
        return t < 0 || t >= (int)m_layers.size() ? 0 : m_layers[t][size_t(robot) * m_N_Vertices + vertex];
    }
    void add_Layer(void);

    const sMultirobotInstance &m_instance;
    sMoveRule m_rule;
    int m_cap;
    int m_N_Robots;
    int m_N_Vertices;
    std::vector<std::vector<int>> m_neighbours;
    std::vector<std::vector<int>> m_from_Start, m_to_Goal;
    std::vector<int> m_goal;
    // m_layers[t][robot * V + vertex]: the variable, 0 where the robot cannot be.
    std::vector<std::vector<int>> m_layers;
    std::vector<int> m_occupancy; // of the last layer
    bool m_ready = false;
    sCompactClauses m_out;
};

// makespan -1 when none in low .. high was satisfiable or answered; calls counts the solver
// calls. 0 or a negative code of the formula's build other than its limits.
int sLayeredSearch(const sMultirobotInstance &instance, sMoveRule rule, int low, int high, const sSATBounds &bounds,
                   bool layered, int &makespan, sMultirobotSolution &plan, int &calls);

} // namespace sVarno

#endif
