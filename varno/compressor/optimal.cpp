#include "varno/compressor/optimal.h"

#include <algorithm>
#include <climits>

namespace sVarno
{

sMultirobotSolver_SAT::sMultirobotSolver_SAT()
    : m_compressor("minisat", -1, -1, 1, 1, sMultirobotSolutionCompressor::ENCODING_HEURISTIC_DIFFERENTIAL),
      m_max_Makespan(-1), m_lookahead(0), m_makespan(-1), m_proved(false), m_lower_Bound(0)
{
}

void sMultirobotSolver_SAT::setup_Solver(const sMultirobotSolutionCompressor &compressor, int max_makespan,
                                         int lookahead)
{
    m_compressor = compressor;
    m_max_Makespan = max_makespan;
    m_lookahead = lookahead > 0 ? lookahead : 0;
}

bool sMultirobotSolver_SAT::finish(int result)
{
    m_Result = result;
    return result == 0;
}

bool sMultirobotSolver_SAT::solve_Instance(sMultirobotSolution &solution)
{
    m_makespan = -1;
    m_proved = false;
    m_lower_Bound = 0;
    if (!is_InstanceSound())
        return finish(sSEARCH_INSTANCE_ERROR);
    if (!is_GoalReachable())
        return finish(sSEARCH_NO_PLAN_EXISTS);

    const sUndirectedGraph &graph = m_Instance.m_environment;
    const sRobotArrangement &start = m_Instance.m_initial_arrangement;
    const sRobotArrangement &goal = m_Instance.m_goal_arrangement;
    for (int robot_id = 1; robot_id <= get_RobotCount(); ++robot_id)
    {
        m_lower_Bound = std::max(
            m_lower_Bound,
            graph.calc_ShortestPath(start.get_RobotLocation(robot_id), goal.get_RobotLocation(robot_id)));
    }

    // Everyone at the goal already: the empty plan, optimal without asking.
    if (m_lower_Bound == 0 && start == goal)
    {
        m_makespan = 0;
        m_proved = true;
        return finish(0);
    }

    // With a lookahead, one formula answers a run of makespans under assumptions where the back
    // end keeps it, its size doubling the distance from the lower bound each time the search
    // passes it. Without one (the default), every makespan gets a fresh formula of its own
    // size: asked upward, the larger formula under assumptions measured slower (bench/local).
    if (m_Deadline.is_Set())
        m_compressor.setup_Deadline(m_Deadline);
    sMultirobotSolutionCompressor::FormulaQuery query(m_compressor, m_Instance, -1);
    int upper = m_lower_Bound + m_lookahead;
    bool all_refuted = true;
    for (int makespan = m_lower_Bound; m_max_Makespan < 0 || makespan <= m_max_Makespan; ++makespan)
    {
        if (makespan > INT_MAX / 2)
            break;
        if (m_Deadline.is_Passed())
            return finish(sSEARCH_TIME_LIMIT);
        if (!m_compressor.is_QueryWithinLimit(m_Instance, makespan + 1))
            return finish(sCOMPRESSOR_CNF_SIZE_LIMIT);
        if (makespan > upper)
            upper = m_lookahead > 0 ? makespan + 2 * (makespan - m_lower_Bound) + m_lookahead : makespan;
        if (m_max_Makespan >= 0)
            upper = std::min(upper, m_max_Makespan);
        sMultirobotSolutionCompressor::Answer answer;
        sMultirobotSolution found;
        int result = m_compressor.query_Makespan(query, upper, start, goal, graph, makespan, answer, found);
        if (result < 0)
            return finish(result);
        if (answer == sMultirobotSolutionCompressor::ANSWER_SAT)
        {
            m_makespan = makespan;
            m_proved = all_refuted;
            solution = sMultirobotSolution(solution, found);
            return finish(0);
        }
        if (answer != sMultirobotSolutionCompressor::ANSWER_UNSAT)
        {
            all_refuted = false;
            // A limit that stopped the solver was the deadline's, not a verdict.
            if (m_Deadline.is_Passed())
                return finish(sSEARCH_TIME_LIMIT);
        }
    }
    return finish(sSEARCH_NOT_FOUND);
}

} // namespace sVarno
