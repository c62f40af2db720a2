// The improvement pass on crowded maps, its two strategies side by side in one run.
//
//   varno_improve_bench [seconds [threads [movingai_dir [maps [agents]]]]]
//
// For the 32 x 32 MovingAI maps at 100 and 200 agents (the scenario of the map's row in the
// directory's peers.csv, gen-1 where it has none), a plan of LaCAM (strict
// rule, 10 s) and one of push-and-rotate; each is improved for `seconds` (default 60) by the
// window strategy alone and by the late-robot strategy followed by windows (the default).
// Columns: the plan's makespan, the lower bound (longest start-goal distance), the makespan
// after each strategy, SAT calls (windows asked, or late-robot calls plus windows asked) and
// the seconds run; the better peer's makespan (standard rule) from peers.csv and the ratio of
// the default strategy's to it. maps is a comma-separated list (default: the five 32 x 32 maps),
// agents one of counts (default 100,200).
#include "varno/compressor/improve.h"
#include "varno/core/output.h"
#include "varno/core/plan_check.h"
#include "varno/core/plan_figures.h"
#include "varno/io/movingai.h"
#include "varno/search/lacam.h"
#include "varno/search/push_rotate.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace sVarno;

namespace
{

typedef std::chrono::steady_clock Clock;

// The steady clock never steps back, so a change of the system time during a long run cannot
// distort the figure.
double seconds_Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Outcome of one strategy on one plan. m_calls already includes m_late_Calls, so the two must not
// be added together.
struct Run
{
    int m_result = 0;
    int m_makespan = 0;
    long long m_calls = 0;
    long long m_late_Calls = 0;
    double m_seconds = 0;
    bool m_valid = false;
};

// Runs one strategy from the given plan with a compressor of its own, so the two strategies
// compared in a row share no compressor state through this function.
Run improve(const sMultirobotInstance &instance, const sMultirobotSolution &plan, sImproveStrategy strategy,
            int threads, double seconds)
{
    sMultirobotSolutionCompressor compressor("/usr/bin/minisat", -1, -1, 16, 1,
                                             sMultirobotSolutionCompressor::ENCODING_HEURISTIC_DIFFERENTIAL);
    // The constructor is given a program path, but this call selects the in-process CaDiCaL back
    // end for the queries.
    compressor.setup_SATBackend(sSAT_BACKEND_CADICAL);
    compressor.m_local_Settings.m_scope = sMultirobotSolutionCompressor::SCOPE_LOCAL;
    // 50 << 20 is 52428800 bytes; the heading printed by main states the same 50 MB, so change
    // both together.
    compressor.m_local_Settings.m_max_CNF_Bytes = 50LL << 20;
    sImproveSettings settings;
    settings.m_strategy = strategy;
    settings.m_N_Threads = threads;
    sImproveReport report;
    sMultirobotSolution improved;
    Run run;
    Clock::time_point began = Clock::now();
    // The deadline is created in this call, right after the clock was read, so the seconds
    // measured and the seconds allowed start at practically the same moment.
    run.m_result = sImprove_Solution(compressor, instance.m_initial_arrangement, plan, instance.m_environment, settings,
                                     sDeadline::after_Seconds(seconds), improved, &report);
    run.m_seconds = seconds_Since(began);
    run.m_makespan = improved.get_StepCount();
    run.m_late_Calls = report.m_late_SAT_Calls;
    run.m_calls = report.m_windows_Asked + report.m_late_SAT_Calls;
    // The strict-rule check comes after the time was taken and does not count towards it. Its
    // verdict is kept apart from m_result, and run_Text wants both to be good.
    run.m_valid = check_Plan(instance, improved, sMoveRule::strict).m_valid;
    return run;
}

// A makespan that is not positive means no peer figure; main then prints "-" for the ratio.
struct PeerRow
{
    std::string m_scenario;
    int m_makespan = -1;
};

// map,scen,N,lb_makespan,lb_soc,lacam3_makespan,lacam3_soc,lacam3_first_s,lacam2o1_makespan,...
PeerRow find_Peer(const std::string &directory, const std::string &map, int agents)
{
    // These defaults are what the caller gets when the file cannot be opened or no row matches:
    // scenario gen-1 and makespan -1.
    PeerRow found;
    found.m_scenario = map + "-gen-1";
    std::ifstream csv(directory + "/peers.csv");
    for (std::string line; std::getline(csv, line);)
    {
        std::vector<std::string> fields;
        std::stringstream cells(line);
        for (std::string cell; std::getline(cells, cell, ',');)
            fields.push_back(cell);
        // The length test must come first, since fields[8] is read below. Rows of other maps or
        // agent counts are passed over; with several matching rows the last one wins, as the loop
        // does not stop at a match.
        if (fields.size() < 9 || fields[0] != map || atoi(fields[2].c_str()) != agents)
            continue;
        found.m_scenario = fields[1];
        int a = atoi(fields[5].c_str()), b = atoi(fields[8].c_str());
        // With both makespans positive the smaller is the better peer. Otherwise the maximum picks
        // the one that is present: 40 and 0 give 40, while 0 and 0 give 0, which counts as no
        // peer.
        found.m_makespan = a > 0 && b > 0 ? std::min(a, b) : std::max(a, b);
    }
    return found;
}

// Produces three table cells in one string, separated by its own bars, to fit the columns final,
// SAT calls and seconds. Changing the bars here means changing the header in main.
std::string run_Text(const Run &run)
{
    char text[128];
    // The mark is added when the plan fails the strict check or the pass returned a nonzero
    // result, so a bad run still shows its numbers.
    snprintf(text, sizeof(text), "%d | %lld (%lld late) | %.1f%s", run.m_makespan, run.m_calls, run.m_late_Calls,
             run.m_seconds, run.m_valid && run.m_result == 0 ? "" : " INVALID or failed");
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    double seconds = argc > 1 ? atof(argv[1]) : 60.0;
    int threads = argc > 2 ? atoi(argv[2]) : 1;
    std::string directory = argc > 3 ? argv[3] : "/work/shared/movingai";
    std::string map_list = argc > 4 ? argv[4] : "empty-32-32,random-32-32-10,random-32-32-20,room-32-32-4,maze-32-32-2";
    std::vector<int> counts;
    std::stringstream count_list(argc > 5 ? argv[5] : "100,200");
    // Items that are not positive numbers are dropped, so "100,x,200" gives 100 and 200. A list
    // with no usable item leaves the table without rows.
    for (std::string count; std::getline(count_list, count, ',');)
        if (atoi(count.c_str()) > 0)
            counts.push_back(atoi(count.c_str()));
    // Text that is not a number turns into 0 in atof and atoi, so a mistyped time or thread count
    // ends here too.
    if (seconds <= 0 || threads < 1)
    {
        fprintf(stderr, "usage: varno_improve_bench [seconds [threads [movingai_dir [maps [agents]]]]]\n");
        return 1;
    }
    // Must live as long as the runs do: it holds until main returns and keeps the library's texts
    // out of the Markdown table, which is written with printf.
    sOutputScope quiet(nullptr);
    std::vector<std::string> maps;
    std::stringstream list(map_list);
    for (std::string map; std::getline(list, map, ',');)
        if (!map.empty())
            maps.push_back(map);

    printf("## Improvement pass, %.0f s each, %d thread(s), cadical, 50 MB a query\n\n", seconds, threads);
    printf("| map | scen | agents | plan | makespan | LB | windows: final | SAT calls | s | late+windows: final | SAT "
           "calls | s | peer mk | late+windows / peer |\n");
    printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    fflush(stdout);
    for (const std::string &map : maps)
        for (int agents : counts)
        {
            sGridInstance imported;
            std::string error;
            // Looked up before the import because the row decides which scenario file is loaded;
            // the peer's makespan is comparable only on that same scenario.
            PeerRow peer = find_Peer(directory, map, agents);
            if (import_MovingAI(directory + "/" + map + ".map", directory + "/" + peer.m_scenario + ".scen", agents, 0,
                                imported, &error)
                < 0)
            {
                printf("| %s | %d | import failed: %s |\n", map.c_str(), agents, error.c_str());
                continue;
            }
            // A reference into imported, valid until the end of this pass of the loop; the solvers
            // and both improvement runs below work on it.
            const sMultirobotInstance &instance = imported.m_instance;
            // calc_PlanBounds fills both bounds, but the table shows only the makespan one.
            int bound = 0;
            long long soc_bound = 0;
            calc_PlanBounds(instance, bound, soc_bound);
            // Two starting plans for each map and agent count: LaCAM with 10 s, then
            // push-and-rotate with 60 s. A failed solver costs only its own row.
            for (int source = 0; source < 2; ++source)
            {
                sMultirobotSolution plan;
                bool found;
                if (source == 0)
                {
                    sMultirobotSolver_LaCAM solver;
                    solver.setup_Instance(instance);
                    solver.setup_Deadline(sDeadline::after_Seconds(10));
                    found = solver.solve_Instance(plan);
                }
                else
                {
                    sMultirobotSolver_PushRotate solver;
                    solver.setup_Instance(instance);
                    solver.setup_Deadline(sDeadline::after_Seconds(60));
                    found = solver.solve_Instance(plan);
                }
                const char *name = source == 0 ? "lacam" : "push-rotate";
                if (!found)
                {
                    printf("| %s | %d | %s | no plan |\n", map.c_str(), agents, name);
                    continue;
                }
                // Both strategies start from the same unimproved plan and get the full time each,
                // so a row takes about twice `seconds` on top of the solver.
                Run windows = improve(instance, plan, sIMPROVE_WINDOWS, threads, seconds);
                Run late = improve(instance, plan, sIMPROVE_LATE_THEN_WINDOWS, threads, seconds);
                char ratio[32] = "-";
                // The cast avoids integer division: 66 against a peer's 60 prints 1.10. Below 1.00
                // the improved plan is shorter than the peer's.
                if (peer.m_makespan > 0)
                    snprintf(ratio, sizeof(ratio), "%.2f", (double)late.m_makespan / peer.m_makespan);
                // Ten format items fill the fourteen columns, because each run_Text supplies
                // three.
                printf("| %s | %s | %d | %s | %d | %d | %s | %s | %d | %s |\n", map.c_str(), peer.m_scenario.c_str(),
                       agents, name, plan.get_StepCount(), bound, run_Text(windows).c_str(), run_Text(late).c_str(),
                       peer.m_makespan, ratio);
                // Rows take minutes, and output to a file or pipe is buffered; the flush makes
                // each finished row visible at once and keeps it if the run is stopped.
                fflush(stdout);
            }
        }
    return 0;
}
