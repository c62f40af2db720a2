// What a command spends on a plan after the solver returned it: the figures (bounds, sum of
// costs), the analysis that solve and compress print, and, beside them, the plan check and
// one whole shortest-path search per robot (calc_ShortestPath of the graph). Each row is the
// best of a few runs, measured side by side in one process.
//
//   varno_figures_bench INSTANCE PLAN [runs]   (a varno-tool instance file and solution file)
#include "varno/core/analyzer.h"
#include "varno/core/output.h"
#include "varno/core/plan_check.h"
#include "varno/core/plan_figures.h"
#include "varno/io/instance_file.h"
#include "varno/io/solution_file.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

using namespace sVarno;

namespace
{

// Keeps the minimum, since other load on the machine can only add time to a run. The work is
// called once per run and must therefore give the same result when repeated; runs must be at least
// 1, or the 1e300 start value comes back.
double best_Seconds(int runs, const std::function<void(void)> &work)
{
    double best = 1e300;
    for (int run = 0; run < runs; ++run)
    {
        auto started = std::chrono::steady_clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
    {
        fprintf(stderr, "usage: %s INSTANCE PLAN [runs]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 3 ? std::max(1, atoi(argv[3])) : 3;
    sGridInstance grid;
    sMultirobotSolution plan;
    std::string error;
    // The second file is read only if the first succeeded, so error describes the first failure.
    // Unreadable input exits with 1, wrong usage with 2.
    if (read_InstanceFile(argv[1], grid, &error) < 0 || read_SolutionFile(argv[2], plan, &error) < 0)
    {
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    sOutputScope quiet(nullptr);
    const sMultirobotInstance &instance = grid.m_instance;
    const int robots = instance.m_initial_arrangement.get_RobotCount();
    printf("%d vertices, %d robots, %d steps, %d moves; best of %d runs\n\n", instance.m_environment.get_VertexCount(),
           robots, plan.get_StepCount(), plan.get_MoveCount(), runs);

    // Declared outside the timed lambdas, which capture them by reference, because the closing
    // summary and the exit status read them after the timing.
    sPlanFigures figures;
    sMultirobotSolutionAnalyzer analyzer;
    long long reference_sum = 0;
    // The bounds are computed for their time alone; the values are dropped with each run.
    const double bounds = best_Seconds(runs, [&]() {
        int makespan_lb;
        long long soc_lb;
        calc_PlanBounds(instance, makespan_lb, soc_lb);
    });
    // This time is the divisor of the table's last column, so its own row is fixed at 1.00.
    const double all = best_Seconds(runs, [&]() { calc_PlanFigures(instance, plan, figures); });
    const double analysis = best_Seconds(
        runs, [&]() { analyzer.analyze_Solution(plan, instance.m_initial_arrangement, instance.m_environment); });
    // The distance object is built inside the timed work, so its cost counts in every run, and is
    // then used by both calls. The result compares with the "figures + analysis" row, which is a
    // sum of two separate bests. It also refills figures and analyzer, and those values are the
    // ones printed at the end.
    const double shared = best_Seconds(runs, [&]() {
        sPairDistance distances(instance.m_environment, 2 * robots);
        calc_PlanFigures(instance, plan, figures, distances);
        analyzer.analyze_Solution(plan, instance.m_initial_arrangement, instance.m_environment, distances);
    });
    const double check = best_Seconds(runs, [&]() { check_Plan(instance, plan, sMoveRule::strict); });
    // Measured once, not `runs` times, unlike the other rows.
    const double reference = best_Seconds(1, [&]() {
        // Resetting inside the work keeps the sum right if this is ever run more than once. Robots
        // count from 1, so the loop includes the last number.
        reference_sum = 0;
        for (int robot = 1; robot <= robots; ++robot)
            reference_sum += instance.m_environment.calc_ShortestPath(
                instance.m_initial_arrangement.get_RobotLocation(robot),
                instance.m_goal_arrangement.get_RobotLocation(robot));
    });
    printf("| piece | seconds | / figures |\n|---|---|---|\n");
    printf("| calc_PlanBounds | %.3f | %.2f |\n", bounds, bounds / all);
    printf("| calc_PlanFigures | %.3f | 1.00 |\n", all);
    printf("| the analysis (analyze_Solution) | %.3f | %.2f |\n", analysis, analysis / all);
    printf("| figures + analysis | %.3f | %.2f |\n", all + analysis, (all + analysis) / all);
    printf("| both, one sPairDistance (what the tool does) | %.3f | %.2f |\n", shared, shared / all);
    printf("| check_Plan (strict) | %.3f | %.2f |\n", check, check / all);
    printf("| a shortest-path search per robot | %.3f | %.2f |\n", reference, reference / all);
    printf("\nsoc_lb %lld (per-robot searches: %lld), makespan_lb %d, soc %lld, total distance %d\n", figures.m_soc_lb,
           reference_sum, figures.m_makespan_lb, figures.m_soc, analyzer.m_total_distance);
    // The exit status doubles as a cross-check: the sum-of-costs bound must equal the sum of the
    // separate shortest paths, otherwise the program returns 1.
    return figures.m_soc_lb == reference_sum ? 0 : 1;
}
