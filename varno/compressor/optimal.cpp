#include "varno/compressor/optimal.h"

#include "varno/compressor/compact.h"
#include "varno/compressor/layered.h"
#include "varno/compressor/sat_backend.h"
#include "varno/core/pair_distance.h"
#include "varno/core/plan_check.h"
#include "varno/search/lacam.h"
#include "varno/search/push_rotate.h"

#include <algorithm>
#include <climits>
#include <new>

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
    m_kept_Solver.reset();
    m_kept_Encoding.reset();
    m_kept_Makespan = -1;
    m_layers.reset();
    m_layers_Solver.reset();
    m_layers_Cap = -1;
    return result == 0;
}

bool sMultirobotSolver_SAT::solve_Instance(sMultirobotSolution &solution)
{
    m_makespan = -1;
    m_proved = false;
    m_lower_Bound = 0;
    m_upper_Bound = -1;
    m_soc_Proved = false;
    m_sat_Calls = 0;
    if (!is_InstanceSound())
        return finish(sSEARCH_INSTANCE_ERROR);
    if (!is_GoalReachable())
        return finish(sSEARCH_NO_PLAN_EXISTS);
    if (m_search.m_rule == sMoveRule::standard && !m_search.m_compact)
        return finish(sCOMPRESSOR_RULE_ERROR);

    const sUndirectedGraph &graph = m_Instance.m_environment;
    const sRobotArrangement &start = m_Instance.m_initial_arrangement;
    const sRobotArrangement &goal = m_Instance.m_goal_arrangement;
    // On a large map the bound alone took minutes of whole searches: it is held to the deadline
    // and the stop flag too, within each robot's search.
    sPairDistance distances(graph, get_RobotCount());
    distances.set_Stop([this]() { return m_Deadline.is_Passed(); });
    for (int robot_id = 1; robot_id <= get_RobotCount(); ++robot_id)
    {
        int distance = distances.measure(goal.get_RobotLocation(robot_id), start.get_RobotLocation(robot_id));
        if (distances.is_Stopped() || m_Deadline.is_Passed())
            return finish(sSEARCH_TIME_LIMIT);
        m_lower_Bound = std::max(m_lower_Bound, distance);
    }

    // Everyone at the goal already: the empty plan, optimal without asking.
    if (m_lower_Bound == 0 && start == goal)
    {
        m_makespan = 0;
        m_upper_Bound = 0;
        m_proved = true;
        m_soc_Proved = true;
        return finish(0);
    }
    if (m_Deadline.is_Set())
        m_compressor.setup_Deadline(m_Deadline);
    return m_search.m_bounds_First ? solve_BoundsFirst(solution) : solve_Described(solution);
}

bool sMultirobotSolver_SAT::solve_Described(sMultirobotSolution &solution)
{
    const sUndirectedGraph &graph = m_Instance.m_environment;
    const sRobotArrangement &start = m_Instance.m_initial_arrangement;
    const sRobotArrangement &goal = m_Instance.m_goal_arrangement;
    // With a lookahead, one formula answers a run of makespans under assumptions where the back
    // end keeps it, its size doubling the distance from the lower bound each time the search
    // passes it. Without one (the default), every makespan gets a fresh formula of its own
    // size: asked upward, the larger formula under assumptions measured slower (bench/local).
    sMultirobotSolutionCompressor::FormulaQuery query(m_compressor, m_Instance, -1);
    int upper = m_lower_Bound + m_lookahead;
    bool all_refuted = true;
    for (int makespan = m_lower_Bound; m_max_Makespan < 0 || makespan <= m_max_Makespan; ++makespan)
    {
        if (makespan > INT_MAX / 2)
            break;
        if (m_Deadline.is_Passed())
            return finish(sSEARCH_TIME_LIMIT);
        sMultirobotSolutionCompressor::Answer answer;
        sMultirobotSolution found;
        int result;
        if (m_search.m_compact)
            result = ask(makespan, answer, found);
        else
        {
            if (!m_compressor.is_QueryWithinLimit(m_Instance, makespan + 1))
                return finish(sCOMPRESSOR_CNF_SIZE_LIMIT);
            if (makespan > upper)
                upper = m_lookahead > 0 ? makespan + 2 * (makespan - m_lower_Bound) + m_lookahead : makespan;
            if (m_max_Makespan >= 0)
                upper = std::min(upper, m_max_Makespan);
            result = m_compressor.query_Makespan(query, upper, start, goal, graph, makespan, answer, found);
        }
        if (result < 0)
            return finish(result);
        if (answer == sMultirobotSolutionCompressor::ANSWER_SAT)
        {
            m_makespan = makespan;
            m_upper_Bound = makespan;
            m_proved = all_refuted;
            if (m_proved && m_search.m_objective == sSATObjective::makespan_soc && m_search.m_compact)
                lower_SumOfCosts(makespan, found);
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

int sMultirobotSolver_SAT::find_UpperBound(sMultirobotSolution &plan)
{
    int result = sSEARCH_NOT_FOUND;
    // The searches below keep the strict rule, so their "no plan" holds for the standard rule
    // only where no cycle could turn robots: on a forest a chain of followers is a sequence of
    // strict moves, head first.
    const sUndirectedGraph &graph = m_Instance.m_environment;
    std::vector<char> root(m_component_IDs.size() + 1, 0);
    int components = 0;
    for (int id : m_component_IDs)
        if (id >= 0 && size_t(id) < root.size() && !root[id])
        {
            root[id] = 1;
            ++components;
        }
    const bool exact = m_search.m_rule == sMoveRule::strict
        || graph.get_EdgeCount() + components <= graph.get_VertexCount();
    // Push and rotate first: it decides "no plan" exactly and quickly.
    {
        sMultirobotSolver_PushRotate push_rotate;
        push_rotate.setup_Deadline(m_Deadline);
        sMultirobotSolution found;
        bool solved;
        {
            sLentInstance lent(m_Instance, push_rotate);
            solved = push_rotate.solve_Instance(found);
        }
        if (solved)
        {
            found.remove_EmptySteps();
            plan = found;
            result = 0;
        }
        else if (push_rotate.get_Result() == sSEARCH_NO_PLAN_EXISTS && exact)
            return sSEARCH_NO_PLAN_EXISTS;
    }
    if (result == 0 && plan.get_StepCount() <= m_lower_Bound)
        return 0;
    if (!m_Deadline.is_Passed())
    {
        sMultirobotSolver_LaCAM lacam;
        lacam.setup_Deadline(m_Deadline);
        // An upper bound is worth little memory: about 256 MB of configurations.
        lacam.setup_StateLimit(sStateLimit(std::max(1024, (256 << 20) / (16 * get_RobotCount() + 64))));
        sMultirobotSolution found;
        bool solved;
        {
            sLentInstance lent(m_Instance, lacam);
            solved = lacam.solve_Instance(found);
        }
        if (solved)
        {
            found.remove_EmptySteps();
            if (result != 0 || found.get_StepCount() < plan.get_StepCount())
                plan = found;
            result = 0;
        }
        else if (lacam.get_Result() == sSEARCH_NO_PLAN_EXISTS && exact)
            return sSEARCH_NO_PLAN_EXISTS;
    }
    // Both keep the strict rule, which every plan of the standard rule keeps as well.
    if (result == 0 && !check_Plan(m_Instance, plan, sMoveRule::strict).m_valid)
        result = sSEARCH_NOT_FOUND;
    return result;
}

bool sMultirobotSolver_SAT::solve_BoundsFirst(sMultirobotSolution &solution)
{
    sMultirobotSolution best;
    int bound = find_UpperBound(best);
    if (bound == sSEARCH_NO_PLAN_EXISTS)
        return finish(sSEARCH_NO_PLAN_EXISTS);
    // A plan above the makespan cap is no answer the caller asked for.
    bool known = bound == 0 && (m_max_Makespan < 0 || best.get_StepCount() <= m_max_Makespan);
    if (known)
        m_upper_Bound = best.get_StepCount();

    int top = known ? m_upper_Bound - 1 : INT_MAX / 2;
    if (m_max_Makespan >= 0)
        top = std::min(top, m_max_Makespan);
    bool all_refuted = true;
    for (int makespan = m_lower_Bound; makespan <= top; ++makespan)
    {
        sMultirobotSolutionCompressor::Answer answer = sMultirobotSolutionCompressor::ANSWER_INDET;
        sMultirobotSolution found;
        int result = m_Deadline.is_Passed() ? sSEARCH_TIME_LIMIT : 0;
        if (result == 0)
        {
            if (m_search.m_compact)
                result = ask(makespan, answer, found);
            else if (!m_compressor.is_QueryWithinLimit(m_Instance, makespan + 1))
                result = sCOMPRESSOR_CNF_SIZE_LIMIT;
            else
                result = m_compressor.query_Makespan(m_Instance.m_initial_arrangement, m_Instance.m_goal_arrangement,
                                                     m_Instance.m_environment, makespan, answer, found);
        }
        if (result == 0 && answer == sMultirobotSolutionCompressor::ANSWER_SAT)
        {
            m_makespan = makespan;
            m_upper_Bound = makespan;
            m_proved = all_refuted;
            best = found;
            known = true;
            break;
        }
        if (result == 0 && answer == sMultirobotSolutionCompressor::ANSWER_UNSAT && all_refuted)
        {
            m_lower_Bound = makespan + 1;
            continue;
        }
        // Undecided, out of time or out of room: the plan in hand is the answer, not proved.
        if (result == 0 && !m_Deadline.is_Passed())
        {
            all_refuted = false;
            continue;
        }
        // A solver that cannot be run or answers in a form it was not asked for is a fault to
        // report, not an undecided query.
        if (result < 0 && result != sCOMPRESSOR_CNF_SIZE_LIMIT && result != sCOMPRESSOR_MEMORY_ERROR
            && result != sSEARCH_TIME_LIMIT)
            return finish(result);
        if (!known)
            return finish(result != 0 ? result : sSEARCH_TIME_LIMIT);
        m_makespan = m_upper_Bound;
        solution = sMultirobotSolution(solution, best);
        return finish(0);
    }
    if (!known)
        return finish(sSEARCH_NOT_FOUND);
    if (m_makespan < 0)
    {
        // Every makespan below the known plan's was refuted.
        m_makespan = m_upper_Bound;
        m_proved = all_refuted;
        if (m_proved)
            m_lower_Bound = m_makespan;
    }
    if (m_proved && m_search.m_objective == sSATObjective::makespan_soc && m_search.m_compact)
        lower_SumOfCosts(m_makespan, best);
    solution = sMultirobotSolution(solution, best);
    return finish(0);
}

int sMultirobotSolver_SAT::ask(int makespan, sMultirobotSolutionCompressor::Answer &answer, sMultirobotSolution &plan)
{
    // Out of memory in the solver or the formula: the query is unanswered, the plan in hand
    // stays.
    try
    {
        return ask_Compact(makespan, answer, plan);
    }
    catch (const std::bad_alloc &)
    {
        m_kept_Solver.reset();
        m_kept_Encoding.reset();
        m_kept_Makespan = -1;
        m_layers.reset();
        m_layers_Solver.reset();
        answer = sMultirobotSolutionCompressor::ANSWER_INDET;
        return sCOMPRESSOR_MEMORY_ERROR;
    }
}

int sMultirobotSolver_SAT::lower_SumOfCosts(int makespan, sMultirobotSolution &plan)
{
    try
    {
        return lower_Compact(makespan, plan);
    }
    catch (const std::bad_alloc &)
    {
        m_kept_Solver.reset();
        m_kept_Encoding.reset();
        m_kept_Makespan = -1;
        return sCOMPRESSOR_MEMORY_ERROR;
    }
}

int sMultirobotSolver_SAT::ask_Compact(int makespan, sMultirobotSolutionCompressor::Answer &answer,
                                       sMultirobotSolution &plan)
{
    answer = sMultirobotSolutionCompressor::ANSWER_INDET;
    m_kept_Solver.reset();
    m_kept_Encoding.reset();
    m_kept_Makespan = -1;
    if (m_search.m_layered)
        return ask_Layered(makespan, answer, plan);
    std::shared_ptr<sInProcessSolver> solver(new sInProcessSolver());
    std::shared_ptr<sCompactEncoding> encoding(new sCompactEncoding(m_Instance, makespan, m_search.m_rule));
    int result = encoding->build(*solver, m_Deadline, m_search.m_max_CNF_Bytes);
    if (result != 0)
        return result;
    ++m_sat_Calls;
    sSATBounds bounds = m_compressor.get_Bounds();
    bounds.m_deadline = m_Deadline;
    answer = solver->solve(std::vector<int>(), bounds);
    sCount_SATCall(answer);
    if (answer != sMultirobotSolutionCompressor::ANSWER_SAT)
    {
        if (m_Deadline.is_Passed())
        {
            m_spent_Solver = solver;
            m_spent_Encoding = encoding;
        }
        return 0;
    }
    std::vector<int> model;
    solver->get_Model(model);
    result = encoding->decode(model, plan);
    if (result != 0)
    {
        answer = sMultirobotSolutionCompressor::ANSWER_OTHER;
        return result;
    }
    m_kept_Solver = solver;
    m_kept_Encoding = encoding;
    m_kept_Makespan = makespan;
    return 0;
}

int sMultirobotSolver_SAT::ask_Layered(int makespan, sMultirobotSolutionCompressor::Answer &answer,
                                       sMultirobotSolution &plan)
{
    // One formula up to the largest makespan the search may ask; a larger one starts anew.
    int cap = m_upper_Bound > makespan ? m_upper_Bound - 1 : makespan + std::max(8, makespan / 4);
    if (m_max_Makespan >= 0)
        cap = std::max(makespan, std::min(cap, m_max_Makespan));
    if (m_layers == nullptr || makespan > m_layers_Cap)
    {
        m_layers_Solver.reset(new sInProcessSolver());
        m_layers.reset(new sLayeredEncoding(m_Instance, m_search.m_rule, cap));
        m_layers_Cap = cap;
    }
    int result = m_layers->extend(*m_layers_Solver, makespan, m_Deadline, m_search.m_max_CNF_Bytes);
    if (result != 0)
    {
        m_layers.reset();
        m_layers_Solver.reset();
        return result;
    }
    std::vector<int> assumptions;
    m_layers->goal_Assumptions(makespan, assumptions);
    ++m_sat_Calls;
    sSATBounds bounds = m_compressor.get_Bounds();
    bounds.m_deadline = m_Deadline;
    answer = m_layers_Solver->solve(assumptions, bounds);
    sCount_SATCall(answer);
    if (answer != sMultirobotSolutionCompressor::ANSWER_SAT)
        return 0;
    std::vector<int> model;
    m_layers_Solver->get_Model(model);
    result = m_layers->decode(model, makespan, plan);
    if (result != 0)
        answer = sMultirobotSolutionCompressor::ANSWER_OTHER;
    // The sum-of-costs stage builds the fresh formula of the makespan found.
    return result;
}

int sMultirobotSolver_SAT::lower_Compact(int makespan, sMultirobotSolution &plan)
{
    if (m_kept_Makespan != makespan)
    {
        // The makespan came from a plan without a SAT call: its formula is built now.
        m_kept_Solver.reset(new sInProcessSolver());
        m_kept_Encoding.reset(new sCompactEncoding(m_Instance, makespan, m_search.m_rule));
        int result = m_kept_Encoding->build(*m_kept_Solver, m_Deadline, m_search.m_max_CNF_Bytes);
        if (result != 0)
            return result;
        m_kept_Makespan = makespan;
    }
    sCompactEncoding &encoding = *m_kept_Encoding;
    int extra = encoding.get_ExtraCost(plan);
    if (extra == 0)
    {
        m_soc_Proved = true;
        return 0;
    }
    // The counter grows with the bound asked (its clauses with the square of its width).
    int width = std::min(extra - 1, 15);
    int result = encoding.build_CostCounter(*m_kept_Solver, width);
    if (result != 0)
        return result;
    sSATBounds bounds = m_compressor.get_Bounds();
    bounds.m_deadline = m_Deadline;
    // Upward from no extra moves: the refutations below the optimum are cheap and the first
    // satisfiable bound is the optimum (downward from the plan in hand measured three to four
    // times slower; bench/README.md).
    int refuted = 0;
    while (refuted < extra && !m_Deadline.is_Passed())
    {
        if (refuted > width)
        {
            width = std::min(extra - 1, 2 * width + 1);
            result = encoding.build_CostCounter(*m_kept_Solver, width);
            if (result != 0)
                return result;
        }
        std::vector<int> assumptions;
        int assumption = encoding.cost_Assumption(refuted);
        if (assumption != 0)
            assumptions.push_back(assumption);
        ++m_sat_Calls;
        sMultirobotSolutionCompressor::Answer answer = m_kept_Solver->solve(assumptions, bounds);
        sCount_SATCall(answer);
        if (answer == sMultirobotSolutionCompressor::ANSWER_UNSAT)
        {
            ++refuted;
            continue;
        }
        if (answer != sMultirobotSolutionCompressor::ANSWER_SAT)
            return 0;
        std::vector<int> model;
        m_kept_Solver->get_Model(model);
        sMultirobotSolution cheaper;
        if (encoding.decode(model, cheaper) != 0)
            return 0;
        int cost = encoding.get_ExtraCost(cheaper);
        if (cost >= extra)
            return 0;
        plan = cheaper;
        extra = cost;
    }
    if (refuted >= extra)
        m_soc_Proved = true;
    return 0;
}

} // namespace sVarno
