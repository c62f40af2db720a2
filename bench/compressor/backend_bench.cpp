// The SAT back ends side by side: `optimize_Solution` (one thread) of one WHCA* plan through the
// minisat program, then through CaDiCaL in process (fresh formulas, then one formula per window
// asked under assumptions), on the same plan in one run; wall time, ratio to the program and the
// makespan each reaches. Then whole-instance queries from the lower bound upward until the first
// plan (the proved optimum), fresh and incremental.
//
//   varno_backend_bench [side [robots [cap [sat_timeout [seed [parts]]]]]]
//
// parts: "all" (default), "passes", "passes-hdif" (the passes with the heuristic-differential
// encoding only), "whole", or "profile" (the passes in process with the heuristic-differential
// encoding only, for a profiler). Incremental whole-instance queries ask k and k + 1
// of one formula of k + 2 layers: a formula much above the makespan asked makes the solver's
// work larger, not smaller, when the answers go up.
//
// The plan: WHCA* (window 16) from a random arrangement to another on a side x side grid. Runs in
// a scratch directory of its own (compress/ for the program's files). The passes' own output is
// dropped; the table goes to standard output.
#include "tests/support/arrangements.h"
#include "varno/compressor/compressor.h"
#include "varno/compressor/sat_backend.h"
#include "varno/core/output.h"
#include "varno/core/statistics.h"
#include "varno/search/astar.h"
#include "varno/search/cooperative.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace sVarno;

namespace
{

using sTestSupport::random_Arrangement;

typedef sMultirobotSolutionCompressor Compressor;

bool build_Plan(const sUndirectedGraph &grid, int N_robots, unsigned seed, sRobotArrangement &start,
                sRobotArrangement &goal, sMultirobotSolution &plan)
{
    std::mt19937 random(seed);
    for (int attempt = 0; attempt < 50; ++attempt)
    {
        start = random_Arrangement(grid.get_VertexCount(), N_robots, random);
        goal = random_Arrangement(grid.get_VertexCount(), N_robots, random);
        sMultirobotInstance instance(grid, start, goal);
        sAstarHeuristic_Distance heuristic;
        sMultirobotSolver_WHCAstar solver;
        solver.setup_Solver(&heuristic, 16, 256);
        solver.setup_Instance(instance);
        plan = sMultirobotSolution();
        if (!solver.solve_Instance(plan))
            continue;
        sRobotArrangement reached;
        plan.execute_Solution(start, reached);
        if (reached.m_robot_Locs == goal.m_robot_Locs)
        {
            plan.remove_EmptySteps();
            return true;
        }
    }
    return false;
}

struct Setup
{
    const char *name;
    sSATBackend backend;
    bool incremental;
};

} // namespace

int main(int argc, char **argv)
{
    int side = argc > 1 ? atoi(argv[1]) : 16;
    int N_robots = argc > 2 ? atoi(argv[2]) : 20;
    int cap = argc > 3 ? atoi(argv[3]) : 4;
    int sat_timeout = argc > 4 ? atoi(argv[4]) : 10;
    unsigned seed = argc > 5 ? (unsigned)atoi(argv[5]) : 1;
    std::string parts = argc > 6 ? argv[6] : "all";
    bool passes = parts != "whole";
    bool whole = parts == "all" || parts == "whole";
    bool profile = parts == "profile";
    bool only_hdif = parts == "passes-hdif" || profile;

    char scratch[] = "/tmp/varno-backend-bench-XXXXXX";
    if (mkdtemp(scratch) == nullptr || chdir(scratch) != 0 || mkdir("compress", 0755) != 0)
    {
        printf("cannot set up a scratch directory\n");
        return 1;
    }
    sUndirectedGraph grid;
    grid.add_Vertices(side * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            if (x + 1 < side)
                grid.add_Edge(y * side + x, y * side + x + 1);
            if (y + 1 < side)
                grid.add_Edge(y * side + x, (y + 1) * side + x);
        }

    sRobotArrangement start, goal;
    sMultirobotSolution plan;
    bool built;
    {
        sOutputScope quiet(nullptr);
        built = build_Plan(grid, N_robots, seed, start, goal, plan);
    }
    if (!built)
    {
        printf("WHCA* found no plan\n");
        return 1;
    }
    printf("%dx%d grid, %d robots, seed %u: WHCA* plan of %d steps, %d moves; cap %d, %d s CPU per call\n", side, side,
           N_robots, seed, plan.get_StepCount(), plan.get_MoveCount(), cap, sat_timeout);
    printf("\n| encoding | back end | time | ratio to program | makespan |\n|---|---|---|---|---|\n");

    const Setup setups[] = {
        {"minisat program", sSAT_BACKEND_PROGRAM, false},
        {"cadical in process, fresh", sSAT_BACKEND_CADICAL, false},
        {"cadical in process, incremental", sSAT_BACKEND_CADICAL, true},
    };
    for (Compressor::Encoding encoding : {Compressor::ENCODING_INVERSE, Compressor::ENCODING_HEURISTIC_DIFFERENTIAL})
    {
        if (!passes)
            break;
        double program_seconds = 0.0;
        for (const Setup &setup : setups)
        {
            if ((profile && setup.backend == sSAT_BACKEND_PROGRAM)
                || (only_hdif && encoding == Compressor::ENCODING_INVERSE))
                continue;
            Compressor compressor("/usr/bin/minisat", sat_timeout, 3600, cap, 1, encoding);
            compressor.setup_SATBackend(setup.backend);
            compressor.setup_Incremental(setup.incremental);
            sMultirobotSolution optimized;
            double begin = sGet_WC_Seconds();
            int result;
            {
                sOutputScope quiet(nullptr);
                result = compressor.optimize_Solution(start, plan, grid, optimized);
            }
            double seconds = sGet_WC_Seconds() - begin;
            if (result < 0)
            {
                printf("| %d | %s | failed: %d | | |\n", (int)encoding, setup.name, result);
                continue;
            }
            bool valid = Compressor::verify_Unfolding(start, optimized, grid);
            if (setup.backend == sSAT_BACKEND_PROGRAM)
                program_seconds = seconds;
            char ratio[32] = "";
            if (program_seconds > 0.0 && setup.backend != sSAT_BACKEND_PROGRAM)
                snprintf(ratio, sizeof ratio, "%.2fx", program_seconds / seconds);
            printf("| %d | %s | %.2f s | %s | %d -> %d%s |\n", (int)encoding, setup.name, seconds, ratio,
                   plan.get_StepCount(), optimized.get_StepCount(), valid ? "" : " (INVALID)");
            fflush(stdout);
        }
    }

    // The whole instance, from the lower bound (the longest shortest distance) up to the first
    // plan, with the heuristic-differential encoding.
    Compressor::Distances_vector distances;
    grid.calc_AllPairsShortestPaths(distances);
    int lower = Compressor::calc_MakespanLowerBound(start, goal, distances);
    sMultirobotInstance instance(grid, start, goal);
    if (whole)
        printf(
            "\nwhole instance from the lower bound %d:\n\n| back end | time | makespan | queries |\n|---|---|---|---|\n",
            lower);
    for (const Setup &setup : setups)
    {
        if (!whole)
            break;
        sSATQueryConfig config;
        config.m_backend = setup.backend;
        config.m_solver_Path = "/usr/bin/minisat";
        config.m_sat_Timeout = sat_timeout * 10;
        config.m_deadline = sDeadline::after_Seconds(300);
        sMakespanQuery query(instance, Compressor::ENCODING_HEURISTIC_DIFFERENTIAL, config);
        double begin = sGet_WC_Seconds();
        int found = -1, queries = 0, upper = lower + 1;
        const char *why = "";
        for (int k = lower; k <= plan.get_StepCount(); ++k)
        {
            if (k > upper)
                upper = k + 1;
            Compressor::Answer answer;
            sMultirobotSolution solution;
            ++queries;
            int result = setup.incremental ? query.ask_Incremental(k, upper, answer, solution)
                                           : query.ask_Makespan(k, answer, solution);
            if (result < 0 || answer == Compressor::ANSWER_INDET || answer == Compressor::ANSWER_OTHER)
            {
                why = result < 0 ? " (error)" : " (gave up)";
                break;
            }
            if (answer == Compressor::ANSWER_SAT)
            {
                found = k;
                break;
            }
        }
        printf("| %s | %.2f s | %d%s | %d |\n", setup.name, sGet_WC_Seconds() - begin, found, why, queries);
        fflush(stdout);
    }
    if (rmdir("compress") != 0 || chdir("/") != 0 || rmdir(scratch) != 0)
        printf("could not remove %s: files left in compress/\n", scratch);
    return 0;
}
