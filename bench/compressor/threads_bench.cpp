// The threaded shortening passes against one thread: for every thread count, the makespan the
// pieces-alone split reaches and the one the joined walks reach, with both times against the
// one-thread pass's (ratios: the machine is shared).
//
//   varno_threads_bench [max_threads [methods]]      methods: comma-separated from
//                                                    shorten, prime, optimize, deflate (all)
//
// Instances: varno-tool's generator, 8x8 grids with 16 robots and 16x16 grids with 20, seeds
// 1-3, no obstacles; plans by push-and-rotate, empty steps removed. The compressor as
// varno-tool compress has it: makespan cap 4, heuristic-differential, CaDiCaL in process, 60 s
// for an optimisation. Runs in a scratch directory of its own.
#include "varno/compressor/compressor.h"
#include "varno/core/output.h"
#include "varno/io/grid_generator.h"
#include "varno/search/push_rotate.h"

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace sVarno;

namespace
{

// Compares the threaded variants of four plan-shortening passes with their one-thread forms, in
// both time and resulting makespan. For each generated grid instance a push-and-rotate plan is
// made once, and every selected method starts from that same plan: first one baseline run, then
// two runs per thread count, one for each way of splitting the work. Results are collected as text
// across the thread counts and printed as one table row per method. Two counters gather the runs
// that ended longer than their baseline, and the one for the joined split decides the exit status.
typedef sMultirobotSolutionCompressor Compressor;
typedef std::function<int(Compressor &, const sRobotArrangement &, const sMultirobotSolution &,
                          const sUndirectedGraph &, sMultirobotSolution &)>
    Pass;

// Pairs the two forms of one pass under the name used both for selection on the command line and
// in the table.
struct Method
{
    const char *m_name;
    Pass m_one;
    Pass m_threaded;
};

// The lambdas bring the passes to one signature: the one-thread forms of shorten and prime take an
// extra argument, given as -1, which their threaded forms do not. Rows are printed in this order,
// whatever order the command line names the methods in.
const Method METHODS[] = {
    {"shorten",
     [](Compressor &c, const sRobotArrangement &s, const sMultirobotSolution &p, const sUndirectedGraph &g,
        sMultirobotSolution &r) { return c.shorten_Solution(s, p, g, r, -1); },
     [](Compressor &c, const sRobotArrangement &s, const sMultirobotSolution &p, const sUndirectedGraph &g,
        sMultirobotSolution &r) { return c.shorten_Solution_mt(s, p, g, r); }},
    {"prime",
     [](Compressor &c, const sRobotArrangement &s, const sMultirobotSolution &p, const sUndirectedGraph &g,
        sMultirobotSolution &r) { return c.primeShorten_Solution(s, p, g, r, -1); },
     [](Compressor &c, const sRobotArrangement &s, const sMultirobotSolution &p, const sUndirectedGraph &g,
        sMultirobotSolution &r) { return c.primeShorten_Solution_mt(s, p, g, r); }},
    {"optimize",
     [](Compressor &c, const sRobotArrangement &s, const sMultirobotSolution &p, const sUndirectedGraph &g,
        sMultirobotSolution &r) { return c.optimize_Solution(s, p, g, r); },
     [](Compressor &c, const sRobotArrangement &s, const sMultirobotSolution &p, const sUndirectedGraph &g,
        sMultirobotSolution &r) { return c.optimize_Solution_mt(s, p, g, r); }},
    {"deflate",
     [](Compressor &c, const sRobotArrangement &s, const sMultirobotSolution &p, const sUndirectedGraph &g,
        sMultirobotSolution &r) { return c.deflate_Solution(s, p, g, r); },
     [](Compressor &c, const sRobotArrangement &s, const sMultirobotSolution &p, const sUndirectedGraph &g,
        sMultirobotSolution &r) { return c.deflate_Solution_mt(s, p, g, r); }},
};

struct Run
{
    // Stays at -1, and is printed so, when the pass returns anything but 0.
    int m_makespan = -1;
    double m_seconds = 0;
};

// Builds a new compressor for each run, so no compressor object is reused between thread counts or
// splits. The clock starts after that setup and covers the pass alone, and the seconds are filled
// in even if the pass fails.
Run run(const Pass &pass, int threads, Compressor::ThreadSplit split, const sMultirobotInstance &instance,
        const sMultirobotSolution &plan)
{
    Compressor compressor("minisat", -1, 60, 4, threads, Compressor::ENCODING_HEURISTIC_DIFFERENTIAL);
    compressor.setup_SATBackend(sSAT_BACKEND_CADICAL);
    compressor.setup_ThreadSplit(split);
    sMultirobotSolution result;
    auto began = std::chrono::steady_clock::now();
    Run figures;
    if (pass(compressor, instance.m_initial_arrangement, plan, instance.m_environment, result) == 0)
        figures.m_makespan = result.get_StepCount();
    figures.m_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    int max_threads = argc > 1 ? atoi(argv[1]) : 8;
    std::string methods = argc > 2 ? argv[2] : "shorten,prime,optimize,deflate";
    // Has to be a writable array, because mkdtemp replaces the X characters in place; the
    // resulting absolute path is needed again for the removal at the end.
    char pattern[] = "/tmp/varno-threads-bench-XXXXXX";
    // The order of the tests matters: a bad thread count is refused before any directory exists,
    // and compress is a relative path, so it must be created after the chdir.
    if (max_threads < 2 || mkdtemp(pattern) == nullptr || chdir(pattern) != 0 || mkdir("compress", 0755) != 0)
    {
        fprintf(stderr, "usage: varno_threads_bench [max_threads >= 2 [methods]]; or no scratch directory\n");
        return 1;
    }
    printf("| instance | plan | method | one thread (s) | pieces alone, 2..%d threads | joined, 2..%d threads | "
           "time / one thread, pieces alone | joined |\n|---|---|---|---|---|---|---|---|\n",
           max_threads, max_threads);
    struct Set
    {
        int side, robots;
    } sets[] = {{8, 16}, {16, 20}};
    int worse_pieces = 0, worse_joined = 0;
    for (const Set &set : sets)
        for (uint32_t seed = 1; seed <= 3; ++seed)
        {
            sGridInstance generated;
            if (generate_Grid(set.side, set.side, 0, set.robots, seed, generated, nullptr) < 0)
                continue;
            const sMultirobotInstance &instance = generated.m_instance;
            sMultirobotSolution plan;
            {
                // The scope ends with this block, so the solver is muted but the table is not. The
                // continue below also leaves the block and so lifts the muting.
                sOutputScope quiet(nullptr);
                sMultirobotSolver_PushRotate solver;
                solver.setup_Instance(instance);
                if (!solver.solve_Instance(plan))
                    continue;
            }
            // Done before any pass runs, so the plan column and every method work from the step
            // count without empty steps.
            plan.remove_EmptySteps();
            for (const Method &method : METHODS)
            {
                // Wrapping both sides in commas makes only whole names match: ",shorten,prime,"
                // contains ",prime,", while a partial name such as "short" selects nothing. A
                // space after a comma also prevents a match, and unknown names are ignored
                // silently.
                if (("," + methods + ",").find(std::string(",") + method.m_name + ",") == std::string::npos)
                    continue;
                Run one, pieces, joined;
                std::ostringstream pieces_text, joined_text, pieces_ratio, joined_ratio;
                {
                    sOutputScope quiet(nullptr);
                    one = run(method.m_one, 1, Compressor::THREAD_SPLIT_PIECES, instance, plan);
                }
                for (int threads = 2; threads <= max_threads; ++threads)
                {
                    sOutputScope quiet(nullptr);
                    pieces = run(method.m_threaded, threads, Compressor::THREAD_SPLIT_PIECES, instance, plan);
                    joined = run(method.m_threaded, threads, Compressor::THREAD_SPLIT_JOINED, instance, plan);
                    // Separates the entries within a cell, so with max_threads 4 each cell holds
                    // three values, for 2, 3 and 4 threads in that order.
                    const char *gap = threads == 2 ? "" : " ";
                    pieces_text << gap << pieces.m_makespan;
                    joined_text << gap << joined.m_makespan;
                    char ratio[32];
                    // Below 1 means faster than the baseline: 1.5 s against 3.0 s gives 0.50.
                    snprintf(ratio, sizeof(ratio), "%.2f", pieces.m_seconds / one.m_seconds);
                    pieces_ratio << gap << ratio;
                    snprintf(ratio, sizeof(ratio), "%.2f", joined.m_seconds / one.m_seconds);
                    joined_ratio << gap << ratio;
                    // Only a strictly longer plan counts. With a baseline of 20 steps, pieces at
                    // 22 and joined at 20, worse_pieces rises by one and worse_joined stays.
                    worse_pieces += pieces.m_makespan > one.m_makespan ? 1 : 0;
                    worse_joined += joined.m_makespan > one.m_makespan ? 1 : 0;
                }
                printf("| %dx%d, %d robots, seed %u | %d | %s | %d (%.2f) | %s | %s | %s | %s |\n", set.side, set.side,
                       set.robots, seed, plan.get_StepCount(), method.m_name, one.m_makespan, one.m_seconds,
                       pieces_text.str().c_str(), joined_text.str().c_str(), pieces_ratio.str().c_str(),
                       joined_ratio.str().c_str());
                fflush(stdout);
            }
        }
    printf("\nlonger than one thread: pieces alone %d runs, joined %d runs\n", worse_pieces, worse_joined);
    // rmdir removes only empty directories, so compress has to go before its parent, and the
    // process steps out of the scratch directory before removing it.
    rmdir("compress");
    if (chdir("/") == 0)
        rmdir(pattern);
    // Longer plans from the pieces-alone split are reported but do not affect the status; a single
    // longer joined run makes it 1.
    return worse_joined == 0 ? 0 : 1;
}
