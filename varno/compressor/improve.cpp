#include "varno/compressor/improve.h"
#include "varno/compressor/late_robots.h"
#include "varno/core/output.h"
#include "varno/core/plan_check.h"
#include "varno/core/plan_figures.h"
#include "varno/core/thread_pool.h"
#include "varno/search/parallelize.h"
#include "varno/search/refine.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <new>
#include <vector>

namespace sVarno
{

namespace
{

struct Window
{
    int m_first = 0;
    int m_last = 0;
    // Robot locations at the borders (index 0 unused): a plan of many short windows on a large
    // graph would not afford two whole arrangements per window.
    std::shared_ptr<const std::vector<int>> m_from;
    std::shared_ptr<const std::vector<int>> m_to;
    bool m_asked = false;
    bool m_replaced = false;
    int m_result = 0;
    sMultirobotSolution m_plan;
};

// The windows between consecutive borders and the arrangements at the borders, in one replay.
void cut_Windows(const sRobotArrangement &start_arrangement, const sMultirobotSolution &solution, int length,
                 int offset, std::vector<Window> &windows)
{
    int N_steps = solution.get_StepCount();
    std::vector<int> borders(1, 0);
    for (int border = offset > 0 ? offset : length; border < N_steps; border += length)
        borders.push_back(border);
    borders.push_back(N_steps);

    windows.assign(borders.size() - 1, Window());
    sRobotArrangement arrangement(start_arrangement);
    size_t next = 0;
    for (int step = 0; step <= N_steps; ++step)
    {
        while (next < borders.size() && borders[next] == step)
        {
            std::shared_ptr<const std::vector<int>> locations(new std::vector<int>(arrangement.m_robot_Locs));
            if (next > 0)
                windows[next - 1].m_to = locations;
            if (next + 1 < borders.size())
            {
                windows[next].m_first = step;
                windows[next].m_last = borders[next + 1];
                windows[next].m_from = locations;
            }
            ++next;
        }
        if (step == N_steps)
            break;
        for (const sMultirobotSolution::Move &move : solution.m_Steps[step].m_Moves)
            arrangement.move_Robot(move.m_robot_id, move.m_dest_vrtx_id);
    }
}

sRobotArrangement build_Arrangement(int N_vertices, const std::vector<int> &locations)
{
    sRobotArrangement arrangement(N_vertices, (int)locations.size() - 1);
    for (int robot_id = 1; robot_id < (int)locations.size(); ++robot_id)
        if (locations[robot_id] >= 0)
            arrangement.place_Robot(robot_id, locations[robot_id]);
    return arrangement;
}

// The longest distance a robot has to go: where the full scope's bisection starts.
int calc_LowerBound(const sRobotArrangement &from, const sRobotArrangement &to, const sUndirectedGraph &graph)
{
    int lower_bound = 0;
    for (int robot_id = 1; robot_id <= from.get_RobotCount(); ++robot_id)
    {
        int a = from.get_RobotLocation(robot_id);
        int b = to.get_RobotLocation(robot_id);
        if (a != b && a >= 0 && b >= 0)
            lower_bound = std::max(lower_bound, graph.calc_ShortestPath(a, b));
    }
    return lower_bound;
}

void ask_Window(sMultirobotSolutionCompressor &compressor, const sUndirectedGraph &graph, int thread_id, Window &window)
{
    int length = window.m_last - window.m_first;
    window.m_asked = true;
    sRobotArrangement from = build_Arrangement(graph.get_VertexCount(), *window.m_from);
    sRobotArrangement to = build_Arrangement(graph.get_VertexCount(), *window.m_to);
    int lower = 0;
    if (compressor.m_local_Settings.m_scope == sMultirobotSolutionCompressor::SCOPE_FULL)
        lower = calc_LowerBound(from, to, graph);
    if (lower > length - 1)
        return;
    int makespan = -1;
    sMultirobotSolution plan;
    window.m_result = compressor.compute_WindowSolution(from, to, graph, lower, length - 1, makespan, plan, thread_id);
    if (window.m_result == 0 && makespan >= 0 && makespan < length)
    {
        window.m_replaced = true;
        window.m_plan = plan;
    }
}

// The windows of one round on the workers: each takes the next window not yet taken, until
// none is left or the deadline passes. False when a worker could not be started or failed.
bool ask_Round(const sMultirobotSolutionCompressor &compressor, const sUndirectedGraph &graph,
               const sDeadline &deadline, int N_threads, std::vector<Window> &windows)
{
    std::atomic<size_t> next(0);
    return sRun_Workers(N_threads, [&](int thread_id) {
        sMultirobotSolutionCompressor own(compressor);
        if (deadline.is_Set())
            own.setup_Deadline(deadline);
        for (size_t i = next++; i < windows.size(); i = next++)
        {
            if (deadline.is_Passed())
                break;
            try
            {
                ask_Window(own, graph, N_threads > 1 ? thread_id : -1, windows[i]);
            }
            catch (const std::bad_alloc &)
            {
                windows[i].m_result = sCOMPRESSOR_MEMORY_ERROR;
            }
            if (windows[i].m_result < 0)
                break;
        }
    });
}

// The plan with every replaced window's plan in place of its steps, empty steps dropped.
sMultirobotSolution splice_Round(const sMultirobotSolution &solution, const std::vector<Window> &windows)
{
    sMultirobotSolution spliced;
    int position = 0;
    for (const Window &window : windows)
    {
        if (window.m_replaced)
        {
            for (int i = 0; i < (int)window.m_plan.m_Steps.size(); ++i)
                for (const sMultirobotSolution::Move &move : window.m_plan.m_Steps[i].m_Moves)
                    spliced.add_Move(position + i, move);
            position += (int)window.m_plan.m_Steps.size();
        }
        else
        {
            for (int step = window.m_first; step < window.m_last; ++step)
                for (const sMultirobotSolution::Move &move : solution.m_Steps[step].m_Moves)
                    spliced.add_Move(position + step - window.m_first, move);
            position += window.m_last - window.m_first;
        }
    }
    spliced.remove_EmptySteps();
    return spliced;
}

bool leads_From_To(const sRobotArrangement &start, const sRobotArrangement &final_arrangement,
                   const sMultirobotSolution &solution, const sUndirectedGraph &graph, sMoveRule rule)
{
    return check_Plan(graph, start, &final_arrangement, solution, rule).m_valid;
}

// Every move as early as the movement rule allows: a replaced window leaves robots that finish
// early, and the moves after it may then start sooner than the window borders let them.
void pack_Plan(const sRobotArrangement &start, const sRobotArrangement &final_arrangement,
               const sUndirectedGraph &graph, sMoveRule rule, sMultirobotSolution &best)
{
    sMultirobotSolution packed;
    if (parallelize_Solution(graph, start, best, packed, rule) == 0 && packed.get_StepCount() < best.get_StepCount()
        && leads_From_To(start, final_arrangement, packed, graph, rule))
        best = packed;
}

bool same_Plan(const sMultirobotSolution &a, const sMultirobotSolution &b)
{
    if (a.get_StepCount() != b.get_StepCount() || a.get_MoveCount() != b.get_MoveCount())
        return false;
    for (int step = 0; step < a.get_StepCount(); ++step)
    {
        const sMultirobotSolution::Moves_list &x = a.m_Steps[step].m_Moves, &y = b.m_Steps[step].m_Moves;
        if (x.size() != y.size()
            || !std::equal(x.begin(), x.end(), y.begin(),
                           [](const sMultirobotSolution::Move &m, const sMultirobotSolution::Move &n) {
                               return m.m_robot_id == n.m_robot_id && m.m_src_vrtx_id == n.m_src_vrtx_id
                                   && m.m_dest_vrtx_id == n.m_dest_vrtx_id;
                           }))
            return false;
    }
    return true;
}

} // namespace

int sImprove_Solution(const sMultirobotSolutionCompressor &compressor, const sRobotArrangement &start_arrangement,
                      const sMultirobotSolution &solution, const sUndirectedGraph &environment,
                      const sImproveSettings &settings, const sDeadline &deadline,
                      sMultirobotSolution &improved_solution, sImproveReport *report)
{
    if (settings.m_N_Threads < 1 || settings.m_first_Window < 2 || settings.m_max_Window < settings.m_first_Window
        || (settings.m_strategy != sIMPROVE_WINDOWS && settings.m_strategy != sIMPROVE_LATE_THEN_WINDOWS))
        return sCOMPRESSOR_CONFIGURATION_ERROR;
    // The plan must keep the compressor's rule (under the strict one a plan of the standard
    // rule is refused).
    const sMoveRule rule = compressor.m_local_Settings.m_rule;
    if (!check_Plan(environment, start_arrangement, nullptr, solution, rule).m_valid)
        return sCOMPRESSOR_PLAN_ERROR;

    sRobotArrangement final_arrangement;
    solution.execute_Solution(start_arrangement, final_arrangement);
    sMultirobotSolution best(solution);
    best.remove_EmptySteps();

    sImproveReport own_report;
    sImproveReport &progress = report != nullptr ? *report : own_report;
    progress = sImproveReport();
    progress.m_initial_Makespan = best.get_StepCount();
    if (!deadline.is_Passed())
        pack_Plan(start_arrangement, final_arrangement, environment, rule, best);

    sDeadline::Clock::time_point began = sDeadline::Clock::now();
    int result = 0;
    // The late robots are asked again whenever the windows have shortened the plan since.
    int late_Asked_At = -1;
    auto run_Late = [&]() {
        if (settings.m_strategy != sIMPROVE_LATE_THEN_WINDOWS || result != 0 || deadline.is_Passed()
            || best.get_StepCount() == late_Asked_At)
            return false;
        int before = best.get_StepCount();
        sLateSettings late;
        late.m_N_Threads = settings.m_N_Threads;
        sLateReport late_report;
        result = sShorten_LateRobots(
            compressor, start_arrangement, environment, late, deadline, best, &late_report, [&](int makespan) {
                progress.m_history.push_back(
                    std::make_pair(std::chrono::duration<double>(sDeadline::Clock::now() - began).count(), makespan));
            });
        progress.m_late_Attempts += late_report.m_attempts;
        progress.m_late_SAT_Calls += late_report.m_sat_Calls;
        progress.m_late_Accepted += late_report.m_accepted;
        late_Asked_At = best.get_StepCount();
        return late_Asked_At < before;
    };
    // Plans longer than the late robots' largest window: the late robots of every stretch of
    // that length too, the stretches' borders moving by half a stretch from one call to the next.
    int stretch_Offset = 0;
    auto run_Stretches = [&]() {
        int before = best.get_StepCount();
        if (settings.m_strategy != sIMPROVE_LATE_THEN_WINDOWS || result != 0 || deadline.is_Passed())
            return false;
        sLateSettings late;
        late.m_N_Threads = settings.m_N_Threads;
        sLateReport late_report;
        result = sShorten_LateStretches(compressor, start_arrangement, environment, late, stretch_Offset, deadline,
                                        best, &late_report);
        stretch_Offset = stretch_Offset == 0 ? late.m_max_Window / 2 : 0;
        progress.m_late_Attempts += late_report.m_attempts;
        progress.m_late_SAT_Calls += late_report.m_sat_Calls;
        progress.m_late_Accepted += late_report.m_accepted;
        if (best.get_StepCount() >= before)
            return false;
        pack_Plan(start_arrangement, final_arrangement, environment, rule, best);
        progress.m_history.push_back(std::make_pair(
            std::chrono::duration<double>(sDeadline::Clock::now() - began).count(), best.get_StepCount()));
        return true;
    };
    run_Late();
    run_Stretches();
    // With time left and nothing more found, the plan refiner's space-time A* moves the plan to
    // another of the same makespan or better (fewer moves), which the late robots and windows
    // have not seen; a fixed number of its rounds keeps the outcome the same on every thread count.
    sMultirobotInstance instance(environment, start_arrangement, final_arrangement);
    uint32_t refiner_seed = 0;
    // The tool bounds the pass through the compressor's deadline.
    const sDeadline bounded = deadline.is_Set() ? deadline : compressor.get_Bounds().m_deadline;
    auto run_Refiner = [&]() {
        if (settings.m_strategy != sIMPROVE_LATE_THEN_WINDOWS || result != 0 || bounded.is_Passed())
            return false;
        sPlanRefiner refiner;
        refiner.setup_Limits(bounded, 64, refiner_seed++);
        sMultirobotSolution refined;
        if (refiner.refine_Plan(instance, best, refined, rule) != 0 || same_Plan(refined, best)
            || !leads_From_To(start_arrangement, final_arrangement, refined, environment, rule))
            return false;
        best = refined;
        late_Asked_At = -1;
        return true;
    };
    int length = settings.m_first_Window;
    int border_phase = 0;
    int idle_rounds = 0;
    bool improved_in_cycle = false;
    // No window or late robot gets below the longest distance: the pass ends there.
    int lower_bound = 0;
    long long soc_bound = 0;
    calc_PlanBounds(instance, lower_bound, soc_bound);
    while (result == 0 && !deadline.is_Passed() && best.get_StepCount() >= 1 && best.get_StepCount() > lower_bound)
    {
        int N_steps = best.get_StepCount();
        int effective = std::min(length, N_steps);
        int offset = (border_phase == 1 && effective < N_steps) ? effective / 2 : 0;
        std::vector<Window> windows;
        cut_Windows(start_arrangement, best, effective, offset, windows);
        if (!ask_Round(compressor, environment, deadline, settings.m_N_Threads, windows))
            result = sCOMPRESSOR_PTHREAD_CREATE_ERROR;

        bool replaced = false;
        for (const Window &window : windows)
        {
            progress.m_windows_Asked += window.m_asked ? 1 : 0;
            progress.m_windows_Replaced += window.m_replaced ? 1 : 0;
            replaced = replaced || window.m_replaced;
            if (window.m_result < 0 && result == 0)
                result = window.m_result;
        }
        ++progress.m_rounds;
        progress.m_last_Window = effective;
        if (result < 0)
            break;
        if (replaced)
        {
            sMultirobotSolution spliced = splice_Round(best, windows);
            // Every window keeps its end arrangements, so this holds; checked all the same, as
            // the best plan must stay valid whatever a query returned.
            if (spliced.get_StepCount() < N_steps
                && leads_From_To(start_arrangement, final_arrangement, spliced, environment, rule))
            {
                best = spliced;
                pack_Plan(start_arrangement, final_arrangement, environment, rule, best);
                improved_in_cycle = true;
                idle_rounds = 0;
            }
            else
                replaced = false;
        }
        if (!replaced)
            ++idle_rounds;
        progress.m_history.push_back(std::make_pair(
            std::chrono::duration<double>(sDeadline::Clock::now() - began).count(), best.get_StepCount()));
        border_phase ^= 1;

        // Both border positions tried without gain (one suffices for a window over the whole
        // plan): longer windows, and after the longest, start over unless the cycle found nothing.
        bool whole = effective >= N_steps;
        if (idle_rounds >= 2 || (whole && idle_rounds >= 1))
        {
            idle_rounds = 0;
            border_phase = 0;
            if (whole || length >= settings.m_max_Window)
            {
                bool late_gained = run_Late();
                late_gained = run_Stretches() || late_gained;
                if (!improved_in_cycle && !late_gained && !(bounded.is_Set() && run_Refiner()))
                    break;
                improved_in_cycle = false;
                length = settings.m_first_Window;
            }
            else
                length = std::min(length * 2, settings.m_max_Window);
        }
    }

    progress.m_final_Makespan = best.get_StepCount();
    improved_solution = best;
    return result;
}

} // namespace sVarno
