// Time of one makespan search with decoding through the real solver, per encoding and search
// form, on a 4x4 grid with four robots that swap corners. Runs in a scratch directory of its own.
#include "varno/compressor/compressor.h"
#include "varno/core/statistics.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace sVarno;

namespace
{

typedef sMultirobotSolutionCompressor Compressor;

struct Grid
{
    Grid() : start(16, 4), goal(16, 4)
    {
        graph.add_Vertices(16);
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
            {
                int v = 4 * row + column;
                if (column < 3)
                    graph.add_Edge(v, v + 1);
                if (row < 3)
                    graph.add_Edge(v, v + 4);
            }
        const int corners[] = {0, 3, 15, 12};
        for (int r = 1; r <= 4; ++r)
        {
            start.place_Robot(r, corners[r - 1]);
            goal.place_Robot(r, corners[(r + 1) % 4]);
        }
    }
    sUndirectedGraph graph;
    sRobotArrangement start;
    sRobotArrangement goal;
};

// 0 linear descent from 8, 1 optimal bisection 1..8, 2 first-success bisection 1..8.
void BM_Search(benchmark::State &state)
{
    Grid grid;
    Compressor compressor("/usr/bin/minisat", 60, 0, 8, 1, (Compressor::Encoding)state.range(0));
    int form = (int)state.range(1);
    int makespan = -1;
    int64_t calls_before = s_GlobalPhaseStatistics.get_CurrentPhase()->m_total_SAT_Calls;
    for (auto _ : state)
    {
        sMultirobotSolution solution;
        int result = form == 0 ? compressor.compute_OptimalSolution(grid.start, grid.goal, grid.graph, 8, makespan, solution)
                   : form == 1 ? compressor.compute_OptimalSolution(grid.start, grid.goal, grid.graph, 1, 8, makespan, solution)
                               : compressor.compute_SuboptimalSolution(grid.start, grid.goal, grid.graph, 1, 8, makespan, solution);
        if (result < 0)
        {
            state.SkipWithError("search failed");
            break;
        }
    }
    state.counters["makespan"] = makespan;
    state.counters["SAT_calls_per_search"] =
        (double)(s_GlobalPhaseStatistics.get_CurrentPhase()->m_total_SAT_Calls - calls_before) / state.iterations();
}

const char *ENCODING_NAMES[] = {"inverse", "advanced", "differential", "bijection", "heuristic_differential",
                                "heuristic_bijection"};

} // namespace

int main(int argc, char **argv)
{
    char pattern[] = "/tmp/varno-compressor-bench-XXXXXX";
    if (mkdtemp(pattern) == NULL || chdir(pattern) != 0 || mkdir("compress", 0755) != 0)
        return 1;
    for (int encoding = 0; encoding <= 5; ++encoding)
        for (int form = 0; form <= 2; ++form)
        {
            const char *forms[] = {"descent", "optimal_bisection", "first_success"};
            benchmark::RegisterBenchmark((std::string("Search/") + ENCODING_NAMES[encoding] + "/" + forms[form]).c_str(), BM_Search)
                ->Args({encoding, form})
                ->Unit(benchmark::kMillisecond);
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    rmdir("compress");
    if (chdir("/") == 0)
        rmdir(pattern);
    return 0;
}
