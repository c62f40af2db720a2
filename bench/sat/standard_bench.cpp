// Two measurements of the compact encoding, each side by side in one run.
//
//   varno_standard_bench layers [seconds [movingai_dir [dense]]]
//       makespan-optimal search upward from the lower bound (longest distance) up to one below
//       a LaCAM plan's makespan: a fresh compact formula per makespan against one formula grown
//       by layers under goal assumptions (layered.h), both rules, on 8 x 8 and 16 x 16 grids
//       and the 32 x 32 maps at 20 and 50 agents (dense: crowded 5 x 5 to 8 x 8 grids instead);
//       seconds bounds each search (default 60).
//   varno_standard_bench compress [seconds [threads [movingai_dir [agents]]]]
//       compress --method improve --rule standard (sRun_CompressPass, CaDiCaL in process, local
//       scope, 64 MB a query, 2 s a call) on LaCAM standard plans: the 32 x 32 maps at 50, 100
//       and 200 agents (agents: a comma-separated list) and the 8 x 8 / 16 x 16 sets; seconds a
//       run (default 30). Columns: makespan before and after, lower bound, SAT calls, seconds,
//       and whether the result checks under the standard rule and is no longer than its input.
#include "varno/compressor/compress_pass.h"
#include "varno/compressor/layered.h"
#include "varno/core/output.h"
#include "varno/core/plan_check.h"
#include "varno/core/plan_figures.h"
#include "varno/core/statistics.h"
#include "varno/io/grid_generator.h"
#include "varno/io/movingai.h"
#include "varno/search/lacam.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using namespace sVarno;

namespace
{

typedef std::chrono::steady_clock Clock;

double seconds_Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct Named
{
    std::string m_name;
    sGridInstance m_grid;
};

// The layers section's grids (dense: crowded enough that the standard optimum passes the
// bound), or the compress section's 8 x 8 / 16 x 16 sets.
std::vector<Named> grid_Set(bool layers, bool dense = false)
{
    struct GridShape
    {
        int side;
        double obstacles;
        int robots;
    };
    std::vector<GridShape> shapes = dense
        ? std::vector<GridShape>{{5, 0, 18}, {5, 0, 20}, {6, 0, 14}, {6, 0, 16}, {6, 0, 28}, {7, 0, 22}, {7, 10, 20}}
        : layers ? std::vector<GridShape>{{6, 0, 18},   {8, 0, 32},    {8, 10, 30}, {8, 20, 24},
                                          {16, 10, 30}, {16, 10, 100}, {16, 20, 80}}
                 : std::vector<GridShape>{{8, 0, 16},   {8, 10, 20},  {8, 20, 24}, {16, 10, 30},
                                          {16, 10, 60}, {16, 20, 40}, {16, 20, 80}};
    std::vector<Named> set;
    for (const GridShape &shape : shapes)
        for (uint32_t seed = 1; seed <= 3; ++seed)
        {
            Named named;
            std::string error;
            if (generate_Grid(shape.side, shape.side, shape.obstacles, shape.robots, seed, named.m_grid, &error) < 0)
                continue;
            char name[96];
            snprintf(name, sizeof(name), "%dx%d, %g %%, %d robots, seed %u", shape.side, shape.side, shape.obstacles,
                     shape.robots, seed);
            named.m_name = name;
            set.push_back(named);
        }
    return set;
}

void add_Maps(const std::string &directory, const std::vector<int> &counts, std::vector<Named> &set)
{
    const char *maps[] = {"empty-32-32", "random-32-32-10", "random-32-32-20", "room-32-32-4", "maze-32-32-2"};
    for (const char *map : maps)
        for (int agents : counts)
        {
            Named named;
            std::string error;
            std::string base = directory + "/" + map;
            if (import_MovingAI(base + ".map", base + "-gen-1.scen", agents, 0, named.m_grid, &error) < 0)
                continue;
            named.m_name = std::string(map) + ", " + std::to_string(agents) + " agents";
            set.push_back(named);
        }
}

long long count_Calls(const sPhaseStatistics::Phase &phase)
{
    long long calls = phase.m_total_SAT_Calls;
    for (const auto &child : phase.m_sub_Phases)
        calls += count_Calls(*child.second);
    return calls;
}

bool lacam_Plan(const sMultirobotInstance &instance, sMoveRule rule, double seconds, sMultirobotSolution &plan)
{
    sMultirobotSolver_LaCAM lacam;
    lacam.setup_Rule(rule);
    lacam.setup_Instance(instance);
    lacam.setup_Deadline(sDeadline::after_Seconds(seconds));
    if (!lacam.solve_Instance(plan))
        return false;
    plan.remove_EmptySteps();
    return check_Plan(instance, plan, rule).m_valid;
}

int run_Layers(double seconds, const std::string &directory, bool dense)
{
    std::vector<Named> set = grid_Set(true, dense);
    if (!dense)
        add_Maps(directory, {20, 50}, set);
    printf("## Fresh formula per makespan against one grown by layers, %.0f s a search\n\n", seconds);
    printf(
        "| instance | rule | LB | LaCAM | optimum (fresh / layered) | calls | fresh s | layered s | layered / fresh |\n");
    printf("|---|---|---|---|---|---|---|---|---|\n");
    fflush(stdout);
    for (const Named &named : set)
        for (sMoveRule rule : {sMoveRule::strict, sMoveRule::standard})
        {
            const sMultirobotInstance &instance = named.m_grid.m_instance;
            int bound = 0;
            long long soc_bound = 0;
            calc_PlanBounds(instance, bound, soc_bound);
            sMultirobotSolution plan;
            if (!lacam_Plan(instance, rule, 5.0, plan))
            {
                printf("| %s | %s | %d | no plan |\n", named.m_name.c_str(), rule_Name(rule), bound);
                continue;
            }
            // As solve --solver sat asks: from the bound up to one below the plan in hand (at most
            // 12 above the bound).
            int upper = std::min(plan.get_StepCount(), bound + 13);
            if (upper <= bound)
            {
                printf("| %s | %s | %d | %d | at the bound, no call |\n", named.m_name.c_str(), rule_Name(rule), bound,
                       upper);
                fflush(stdout);
                continue;
            }
            int makespans[2] = {-1, -1}, calls[2] = {0, 0};
            double times[2] = {0, 0};
            int results[2] = {0, 0};
            for (int layered = 0; layered < 2; ++layered)
            {
                sSATBounds bounds;
                bounds.m_deadline = sDeadline::after_Seconds(seconds);
                sMultirobotSolution found;
                Clock::time_point began = Clock::now();
                results[layered] = sLayeredSearch(instance, rule, bound, upper - 1, bounds, layered == 1,
                                                  makespans[layered], found, calls[layered]);
                times[layered] = seconds_Since(began);
                // Every makespan below the plan's refuted: the plan's is the optimum (-3: the
                // cap came first).
                if (makespans[layered] < 0 && !bounds.is_Passed() && results[layered] == 0)
                    makespans[layered] = upper == plan.get_StepCount() ? upper : -3;
                else if (makespans[layered] < 0)
                    makespans[layered] = -2; // not decided in time (-2)
            }
            printf("| %s | %s | %d | %d | %d / %d%s | %d / %d | %.2f | %.2f | %.2f |\n", named.m_name.c_str(),
                   rule_Name(rule), bound, upper, makespans[0], makespans[1],
                   makespans[0] == makespans[1] ? "" : " DIFFER", calls[0], calls[1], times[0], times[1],
                   times[0] > 0 ? times[1] / times[0] : 0.0);
            fflush(stdout);
        }
    return 0;
}

int run_Compress(double seconds, int threads, const std::string &directory, const std::vector<int> &counts)
{
    std::vector<Named> set;
    add_Maps(directory, counts, set);
    std::vector<Named> grids = grid_Set(false);
    set.insert(set.end(), grids.begin(), grids.end());
    printf("## compress --method improve --rule standard, %.0f s a run, %d thread(s)\n\n", seconds, threads);
    printf("| instance | LB | makespan before | after | SAT calls | s | checked, no longer |\n");
    printf("|---|---|---|---|---|---|---|\n");
    fflush(stdout);
    for (const Named &named : set)
    {
        const sMultirobotInstance &instance = named.m_grid.m_instance;
        int bound = 0;
        long long soc_bound = 0;
        calc_PlanBounds(instance, bound, soc_bound);
        sMultirobotSolution plan;
        if (!lacam_Plan(instance, sMoveRule::standard, 10.0, plan))
        {
            printf("| %s | %d | no plan |\n", named.m_name.c_str(), bound);
            continue;
        }
        sMultirobotSolutionCompressor compressor("minisat", 2, -1, 4, threads,
                                                 sMultirobotSolutionCompressor::ENCODING_HEURISTIC_DIFFERENTIAL);
        compressor.setup_SATBackend(sSAT_BACKEND_CADICAL);
        compressor.m_local_Settings.m_scope = sMultirobotSolutionCompressor::SCOPE_LOCAL;
        compressor.m_local_Settings.m_max_CNF_Bytes = 64LL << 20;
        compressor.m_local_Settings.m_rule = sMoveRule::standard;
        compressor.setup_Deadline(sDeadline::after_Seconds(seconds));
        long long calls_before = count_Calls(*s_GlobalPhaseStatistics.m_root_Phase);
        sMultirobotSolution result;
        Clock::time_point began = Clock::now();
        int code = sRun_CompressPass(compressor, sCompressMethod::IMPROVE, threads > 1, instance, plan, result);
        double took = seconds_Since(began);
        s_GlobalPhaseStatistics.enter_Root();
        long long calls = count_Calls(*s_GlobalPhaseStatistics.m_root_Phase) - calls_before;
        bool fine = code == 0 && check_Plan(instance, result, sMoveRule::standard).m_valid
            && result.get_StepCount() <= plan.get_StepCount();
        printf("| %s | %d | %d | %d | %lld | %.1f | %s |\n", named.m_name.c_str(), bound, plan.get_StepCount(),
               code == 0 ? result.get_StepCount() : -1, calls, took, fine ? "yes" : "NO");
        fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    std::string section = argc > 1 ? argv[1] : "";
    sOutputScope quiet(nullptr);
    if (section == "layers")
        return run_Layers(argc > 2 ? atof(argv[2]) : 60.0, argc > 3 ? argv[3] : "/work/shared/movingai",
                          argc > 4 && std::string(argv[4]) == "dense");
    if (section == "compress")
    {
        std::vector<int> counts;
        std::stringstream list(argc > 5 ? argv[5] : "50,100,200");
        for (std::string count; std::getline(list, count, ',');)
            if (atoi(count.c_str()) > 0)
                counts.push_back(atoi(count.c_str()));
        return run_Compress(argc > 2 ? atof(argv[2]) : 30.0, argc > 3 ? std::max(1, atoi(argv[3])) : 1,
                            argc > 4 ? argv[4] : "/work/shared/movingai", counts);
    }
    fprintf(stderr,
            "usage: varno_standard_bench layers [seconds [movingai_dir]]\n"
            "       varno_standard_bench compress [seconds [threads [movingai_dir [agents]]]]\n");
    return 1;
}
