#include "varno/compressor/optimal.h"

#include <algorithm>
#include <cmath>
#include <climits>

namespace sVarno
{

int sMultirobotSolutionCompressor::ask_Makespan(const sRobotArrangement &start_arrangement,
                                                const sRobotArrangement &final_arrangement,
                                                const sUndirectedGraph &environment,
                                                int makespan,
                                                Answer &answer,
                                                sMultirobotSolution &computed_solution,
                                                int thread_id)
{
    answer = ANSWER_INDET;
    if (makespan < 0 || makespan > INT_MAX - 2)
        return 0;
    sMultirobotInstance instance(environment, start_arrangement, final_arrangement);
    int N_layers = makespan + 1;
    sMultirobotEncodingContext_CNFsat encoding_context(N_layers);
    int result = run_SATQuery(instance, N_layers, thread_id, encoding_context, answer);
    if (result < 0)
        return result;
    if (answer != ANSWER_SAT)
    {
        discard_Output(N_layers, thread_id);
        return 0;
    }
    int found = makespan;
    result = decode_Checked(start_arrangement, final_arrangement, environment, found, encoding_context,
                            computed_solution, thread_id);
    if (result < 0)
        return result;
    if (found < 0)
        answer = ANSWER_OTHER;
    return 0;
}

/*----------------------------------------------------------------------------*/

sMultirobotSolver_SAT::sMultirobotSolver_SAT()
    : m_compressor("minisat", -1, -1, 1, 1, sMultirobotSolutionCompressor::ENCODING_HEURISTIC_DIFFERENTIAL),
      m_max_Makespan(-1),
      m_makespan(-1),
      m_proved(false),
      m_lower_Bound(0)
{
}

void sMultirobotSolver_SAT::setup_Solver(const sMultirobotSolutionCompressor &compressor, int max_makespan)
{
    m_compressor = compressor;
    m_max_Makespan = max_makespan;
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
        m_lower_Bound = std::max(m_lower_Bound,
                                 graph.calc_ShortestPath(start.get_RobotLocation(robot_id), goal.get_RobotLocation(robot_id)));
    }

    // Everyone at the goal already: the empty plan, optimal without asking.
    if (m_lower_Bound == 0 && start == goal)
    {
        m_makespan = 0;
        m_proved = true;
        return finish(0);
    }

    int configured_timeout = m_compressor.m_sat_Timeout;
    bool all_refuted = true;
    for (int makespan = m_lower_Bound; m_max_Makespan < 0 || makespan <= m_max_Makespan; ++makespan)
    {
        if (makespan > INT_MAX - 2)
            break;
        if (m_Deadline.is_Passed())
            return finish(sSEARCH_TIME_LIMIT);
        if (!m_compressor.is_QueryWithinLimit(m_Instance, makespan + 1))
            return finish(sCOMPRESSOR_CNF_SIZE_LIMIT);
        if (m_Deadline.is_Set())
        {
            int left = (int)std::min(std::ceil(m_Deadline.remaining_Seconds()), 1.0e6);
            left = std::max(left, 1);
            m_compressor.m_sat_Timeout = configured_timeout < 0 ? left : std::min(configured_timeout, left);
        }
        sMultirobotSolutionCompressor::Answer answer;
        sMultirobotSolution found;
        int result = m_compressor.ask_Makespan(start, goal, graph, makespan, answer, found);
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
