#include "varno/compressor/standard_query.h"

#include "varno/compressor/compact.h"
#include "varno/compressor/sat_backend.h"
#include "varno/core/plan_check.h"

#include <algorithm>
#include <climits>

namespace sVarno
{

namespace
{

// The longest distance a robot has to go; INT_MAX when some robot cannot reach its goal.
int longest_Distance(const sRobotArrangement &start, const sRobotArrangement &goal, const sUndirectedGraph &graph)
{
    int longest = 0;
    std::vector<int> distances;
    for (int robot = 1; robot <= start.get_RobotCount(); ++robot)
    {
        int from = start.get_RobotLocation(robot), to = goal.get_RobotLocation(robot);
        if (from == to)
            continue;
        if (from < 0 || to < 0)
            return INT_MAX;
        sCompact_Distances(graph, from, distances);
        if (to >= (int)distances.size() || distances[to] == INT_MAX)
            return INT_MAX;
        longest = std::max(longest, distances[to]);
    }
    return longest;
}

// One fresh compact formula of makespan steps; ANSWER_SAT with plan decoded and checked.
sCompressorRecords::Answer ask_Standard(const sMultirobotInstance &instance, int makespan, const sSATBounds &bounds,
                                        long long max_bytes, sMultirobotSolution &plan)
{
    sInProcessSolver solver;
    sCompactEncoding encoding(instance, makespan, sMoveRule::standard);
    // A formula over the limit, or cut off by the deadline, gives no verdict.
    if (encoding.build(solver, bounds.m_deadline, max_bytes) != 0)
        return sCompressorRecords::ANSWER_INDET;
    sCompressorRecords::Answer answer = solver.solve(std::vector<int>(), bounds);
    sCount_SATCall(answer);
    if (answer != sCompressorRecords::ANSWER_SAT)
        return answer;
    std::vector<int> model;
    solver.get_Model(model);
    // decode checks the plan under the standard rule from start to goal.
    if (encoding.decode(model, plan) != 0)
        return sCompressorRecords::ANSWER_OTHER;
    return answer;
}

} // namespace

int sCompute_StandardSolution(const sCompressorSetup &compressor, const sRobotArrangement &start_arrangement,
                              const sRobotArrangement &goal_arrangement, const sUndirectedGraph &environment,
                              int min_makespan, int max_makespan, int &makespan, sMultirobotSolution &computed_solution,
                              bool first_success)
{
    makespan = -1;
    if (compressor.m_sat_Backend != sSAT_BACKEND_CADICAL)
        return sCOMPRESSOR_RULE_ERROR;
    if (start_arrangement.get_RobotCount() != goal_arrangement.get_RobotCount())
        return 0;
    int lower = longest_Distance(start_arrangement, goal_arrangement, environment);
    if (lower == INT_MAX)
        return 0;
    lower = std::max(lower, std::max(min_makespan, 0));
    if (lower > max_makespan)
        return 0;
    const sMultirobotInstance instance(environment, start_arrangement, goal_arrangement);
    const sSATBounds bounds = compressor.get_Bounds();
    const long long max_bytes = compressor.m_local_Settings.m_max_CNF_Bytes;
    // The largest makespan first: a window that cannot shrink is mostly refuted there, or
    // found at once, and refutations below the optimum are the expensive calls.
    sMultirobotSolution best;
    if (ask_Standard(instance, max_makespan, bounds, max_bytes, best) != sCompressorRecords::ANSWER_SAT)
        return 0;
    int high = best.get_StepCount();
    int low = lower - 1;
    while (!first_success && high - low > 1 && !bounds.is_Passed())
    {
        int middle = low + (high - low) / 2;
        sMultirobotSolution plan;
        // An undecided call counts as a refutation: the plan in hand is still a plan.
        if (ask_Standard(instance, middle, bounds, max_bytes, plan) == sCompressorRecords::ANSWER_SAT)
        {
            best = plan;
            high = best.get_StepCount();
        }
        else
            low = middle;
    }
    makespan = high;
    computed_solution = sMultirobotSolution(computed_solution, best);
    return 0;
}

} // namespace sVarno
