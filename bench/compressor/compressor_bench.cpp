// Optimisation of a long cooperative-search plan, single-threaded against the worker-thread
// loop with 2, 4 and 8 threads: wall-clock time, speed-up and the makespan each reaches.
//
//   varno_compressor_bench [max_makespan [encoding [sat_timeout [total_timeout [seed]]]]]
//
// A total_timeout of 0 stops every optimisation after its first pass that helps.
//
// The plan: 30 robots on a 16 x 16 grid, WHCA* from a random start through random goals, one
// leg after another, until it has at least 150 steps. Runs in a scratch directory of its own
// (with compress/ for the solver files), with /usr/bin/minisat. The passes' own output is
// discarded; the figures go to standard output at the end of each run.
#include "varno/compressor/compressor.h"
#include "varno/core/statistics.h"
#include "varno/search/astar.h"
#include "varno/search/cooperative.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace sVarno;

namespace
{

const int GRID_SIDE = 16;
const int N_ROBOTS = 30;
const int MIN_STEPS = 150;

sRobotArrangement random_Arrangement(std::mt19937 &random)
{
    std::vector<int> vertices(GRID_SIDE * GRID_SIDE);
    for (int v = 0; v < (int)vertices.size(); ++v)
        vertices[v] = v;
    std::shuffle(vertices.begin(), vertices.end(), random);
    sRobotArrangement arrangement((int)vertices.size(), N_ROBOTS);
    for (int r = 1; r <= N_ROBOTS; ++r)
        arrangement.place_Robot(r, vertices[r - 1]);
    return arrangement;
}

// Legs of WHCA* through random goals; a leg the solver cannot finish is drawn again.
bool build_Plan(const sUndirectedGraph &grid, unsigned seed, sRobotArrangement &start, sMultirobotSolution &plan)
{
    std::mt19937 random(seed);
    start = random_Arrangement(random);
    sRobotArrangement current = start;
    for (int attempt = 0; attempt < 200 && plan.get_StepCount() < MIN_STEPS; ++attempt)
    {
        sRobotArrangement goal = random_Arrangement(random);
        sMultirobotInstance instance(grid, current, goal);
        sAstarHeuristic_Distance heuristic;
        sMultirobotSolver_WHCAstar solver;
        solver.setup_Solver(&heuristic, 16, 256);
        solver.setup_Instance(instance);
        sMultirobotSolution leg;
        if (!solver.solve_Instance(leg))
            continue;
        sRobotArrangement reached;
        leg.execute_Solution(current, reached);
        if (!(reached.m_robot_Locs == goal.m_robot_Locs))
            continue;
        leg.remove_EmptySteps();
        plan = sMultirobotSolution(plan, sMultirobotSolution(plan.get_StepCount(), leg));
        current = reached;
    }
    return plan.get_StepCount() >= MIN_STEPS;
}

int silence_Stdout(void)
{
    fflush(stdout);
    int saved = dup(1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
    return saved;
}

void restore_Stdout(int saved)
{
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
}

} // namespace

int main(int argc, char **argv)
{
    int max_makespan = argc > 1 ? atoi(argv[1]) : 8;
    int encoding = argc > 2 ? atoi(argv[2]) : (int)sMultirobotSolutionCompressor::ENCODING_INVERSE;
    // Near the cap some queries are hard; a CPU limit per query turns them into INDET.
    int sat_timeout = argc > 3 ? atoi(argv[3]) : 2;
    int total_timeout = argc > 4 ? atoi(argv[4]) : 3600;
    unsigned seed = argc > 5 ? (unsigned)atoi(argv[5]) : 1;

    char scratch[] = "/tmp/varno-compressor-bench-XXXXXX";
    if (mkdtemp(scratch) == nullptr || chdir(scratch) != 0 || mkdir("compress", 0755) != 0)
    {
        printf("cannot set up a scratch directory\n");
        return 1;
    }

    sUndirectedGraph grid;
    grid.add_Vertices(GRID_SIDE * GRID_SIDE);
    for (int y = 0; y < GRID_SIDE; ++y)
        for (int x = 0; x < GRID_SIDE; ++x)
        {
            if (x + 1 < GRID_SIDE)
                grid.add_Edge(y * GRID_SIDE + x, y * GRID_SIDE + x + 1);
            if (y + 1 < GRID_SIDE)
                grid.add_Edge(y * GRID_SIDE + x, (y + 1) * GRID_SIDE + x);
        }

    sRobotArrangement start;
    sMultirobotSolution plan;
    int saved = silence_Stdout();
    bool built = build_Plan(grid, seed, start, plan);
    restore_Stdout(saved);
    if (!built)
    {
        printf("WHCA* found no plan of %d steps\n", MIN_STEPS);
        return 1;
    }
    printf(
        "plan: %d steps, %d moves; max_makespan %d, encoding %d, sat_timeout %d s, total_timeout %d s, %ld cores online\n",
        plan.get_StepCount(), plan.get_MoveCount(), max_makespan, encoding, sat_timeout, total_timeout,
        sysconf(_SC_NPROCESSORS_ONLN));

    double single_seconds = 0.0;
    for (int threads : {1, 2, 4, 8})
    {
        sMultirobotSolutionCompressor compressor("/usr/bin/minisat", sat_timeout, total_timeout, max_makespan, threads,
                                                 (sMultirobotSolutionCompressor::Encoding)encoding);
        sMultirobotSolution optimized;
        saved = silence_Stdout();
        double begin = sGet_WC_Seconds();
        int result = threads == 1 ? compressor.optimize_Solution(start, plan, grid, optimized)
                                  : compressor.optimize_Solution_mt(start, plan, grid, optimized);
        double seconds = sGet_WC_Seconds() - begin;
        restore_Stdout(saved);
        if (result < 0)
        {
            printf("%s with %d threads failed: %d\n", threads == 1 ? "optimize_Solution" : "optimize_Solution_mt",
                   threads, result);
            return 1;
        }
        bool valid = sMultirobotSolutionCompressor::verify_Unfolding(start, optimized, grid);
        if (threads == 1)
        {
            single_seconds = seconds;
            printf("optimize_Solution        : %8.2f s, makespan %d -> %d%s\n", seconds, plan.get_StepCount(),
                   optimized.get_StepCount(), valid ? "" : " (INVALID)");
        }
        else
        {
            double speedup = single_seconds / seconds;
            printf("optimize_Solution_mt (%d): %8.2f s, speed-up %.2f (%.2f per thread), makespan %d -> %d%s\n",
                   threads, seconds, speedup, speedup / threads, plan.get_StepCount(), optimized.get_StepCount(),
                   valid ? "" : " (INVALID)");
        }
        fflush(stdout);
    }
    // The passes leave nothing in compress/, so both directories come off empty.
    if (rmdir("compress") != 0 || chdir("/") != 0 || rmdir(scratch) != 0)
        printf("could not remove %s: files left in compress/\n", scratch);
    return 0;
}
