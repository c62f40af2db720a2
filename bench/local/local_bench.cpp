// Local compression and makespan-optimal solving, side by side in one run.
//
//   varno_local_bench [section [seconds [threads [movingai_dir [query_MB]]]]]
//
//   optimal    whole instances from the lower bound up (8 x 8 grids with 4 to 16 robots,
//              16 x 16 with 20): in-process CaDiCaL against the minisat program, seconds,
//              makespan, whether the optimum is proved
//   big        100 x 100 grid, 10 % obstacles, 1000 robots, a push-and-rotate plan: the anytime
//              pass with local queries on `threads` workers for `seconds` (default 600), and
//              the full form for a tenth of that; makespan, rounds, peak memory
//   big-sequential   the same with the plan's moves made one a step
//   movingai   the 32 x 32 maps at 100 and 200 agents (scenario gen-1), push-and-rotate plans:
//              the full form for `seconds` (default 120), then the local form until it reaches
//              the full form's makespan or the same time; the ratio of the times
//   small      10 agents of the random-1 scenarios of room-32-32-4 and random-32-32-10, WHCA*
//              plans: local and full forms on 1 and 4 threads for `seconds` (default 60)
//   all        the four in turn (the default)
//
// Every query is held under query_MB (default 50) MB of CNF by the size guard. Runs in a scratch directory of its
// own (compress/ for the program back end); the library's texts are dropped.
#include "tests/support/arrangements.h"
#include "varno/compressor/cnf_size.h"
#include "varno/compressor/improve.h"
#include "varno/compressor/optimal.h"
#include "varno/core/output.h"
#include "varno/io/grid_generator.h"
#include "varno/io/movingai.h"
#include "varno/search/astar.h"
#include "varno/search/cooperative.h"
#include "varno/search/push_rotate.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace sVarno;

namespace
{

using sTestSupport::random_Arrangement;

typedef std::chrono::steady_clock Clock;
// Not const because main may replace it from the query_MB argument. 50 << 20 is 52428800 bytes.
long long MAX_QUERY_BYTES = 50LL << 20;
// The larger cap applies only to the full form in run_MovingAI; the text printed there repeats the
// 128.
const long long FULL_QUERY_BYTES = 128LL << 20;

double seconds_Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// On Linux ru_maxrss is in KiB, so the division gives MiB. It is the high-water mark of the whole
// process and never falls: a later run reports at least the peak of the earlier ones.
long peak_RSS_MB(void)
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Common starting point of the sections: same encoding and size cap, with only back end and scope
// varying. Callers that need another cap overwrite m_max_CNF_Bytes afterwards, as run_Optimal and
// run_Improve do.
sMultirobotSolutionCompressor make_Compressor(sSATBackend backend, sMultirobotSolutionCompressor::Scope scope)
{
    sMultirobotSolutionCompressor compressor("/usr/bin/minisat", -1, -1, 16, 1,
                                             sMultirobotSolutionCompressor::ENCODING_HEURISTIC_DIFFERENTIAL);
    compressor.setup_SATBackend(backend);
    compressor.m_local_Settings.m_scope = scope;
    compressor.m_local_Settings.m_max_CNF_Bytes = MAX_QUERY_BYTES;
    return compressor;
}

// Cell (x, y) is vertex y * side + x, so on side 8 the cell (3, 2) is 19. The edges are written
// with numbers from 0, so the graph must come in empty. Right and lower neighbours alone give each
// edge once, 112 on side 8.
void build_Grid(int side, sUndirectedGraph &graph)
{
    graph.add_Vertices(side * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            if (x + 1 < side)
                graph.add_Edge(y * side + x, y * side + x + 1);
            if (y + 1 < side)
                graph.add_Edge(y * side + x, (y + 1) * side + x);
        }
}

/*----------------------------------------------------------------------------*/

void run_Optimal(void)
{
    // Each instance is solved three times, by CaDiCaL with lookahead, CaDiCaL without it and the
    // minisat program, and the three results share one table row.
    printf("\n## Makespan-optimal solving (heuristic-differential, deadline 60 s a solve)\n\n");
    printf(
        "| grid | robots | seed | lower bound | makespan | proved | cadical lookahead 7 s | cadical s | minisat program s | program / cadical lookahead, / cadical |\n");
    printf("|---|---|---|---|---|---|---|---|---|---|\n");
    struct Case
    {
        int side, robots;
    } cases[] = {{8, 4}, {8, 8}, {8, 12}, {8, 16}, {16, 20}};
    for (const Case &c : cases)
    {
        for (unsigned seed = 1; seed <= 3; ++seed)
        {
            // Seeds differ for each pair of seed and robot count: seed 1 with 4 robots gives 7923,
            // with 8 robots 7927. Start and goal are drawn from the same generator one after the
            // other, so swapping the two calls would change the instances.
            std::mt19937 random(seed * 7919 + c.robots);
            sUndirectedGraph graph;
            build_Grid(c.side, graph);
            sRobotArrangement start = random_Arrangement(c.side * c.side, c.robots, random);
            sRobotArrangement goal = random_Arrangement(c.side * c.side, c.robots, random);
            // The index is the solver variant b: 0 is CaDiCaL with lookahead, 1 CaDiCaL without, 2
            // the external program. The header, the ratios and the "result" suffix rely on this
            // order.
            double times[3] = {0, 0, 0};
            int makespans[3] = {-1, -1, -1};
            bool proved[3] = {false, false, false};
            int results[3] = {0, 0, 0};
            int lower = 0;
            for (int b = 0; b < 3; ++b)
            {
                sMultirobotSolver_SAT solver;
                sMultirobotSolutionCompressor compressor = make_Compressor(
                    b < 2 ? sSAT_BACKEND_CADICAL : sSAT_BACKEND_PROGRAM, sMultirobotSolutionCompressor::SCOPE_FULL);
                // A whole instance is not a compression query: no size cap.
                compressor.m_local_Settings.m_max_CNF_Bytes = 0;
                // The last argument is the only difference between variants 0 and 1: a lookahead
                // of 7 against 0.
                solver.setup_Solver(compressor, -1, b == 0 ? 7 : 0);
                solver.setup_Deadline(sDeadline::after_Seconds(60));
                solver.setup_Instance(sMultirobotInstance(graph, start, goal));
                sMultirobotSolution plan;
                Clock::time_point began = Clock::now();
                // The return value is not needed, as the outcome is read from the solver's getters
                // below. The 60 s deadline was created a little earlier, so setup_Instance counts
                // against it but not in the measured time.
                solver.solve_Instance(plan);
                times[b] = seconds_Since(began);
                makespans[b] = solver.get_Makespan();
                proved[b] = solver.is_OptimalityProved();
                results[b] = solver.get_Result();
                // Overwritten by each variant, so the row shows the bound reported by the last
                // one, the minisat program.
                lower = solver.get_LowerBound();
            }
            // "yes" needs a proof from all three variants. The ratios divide the program's time by
            // each CaDiCaL time: 0.5, 1 and 6 s print 12.0x / 6.0x. A zero divisor prints 0.0x.
            printf("| %dx%d | %d | %u | %d | %d / %d / %d | %s | %.3f | %.3f | %.3f | %.1fx / %.1fx |", c.side, c.side,
                   c.robots, seed, lower, makespans[0], makespans[1], makespans[2],
                   proved[0] && proved[1] && proved[2] ? "yes" : "no", times[0], times[1], times[2],
                   times[0] > 0 ? times[2] / times[0] : 0.0, times[1] > 0 ? times[2] / times[1] : 0.0);
            // Nonzero results follow the closed row as plain text, numbered by variant, so a row
            // without such text means that all three returned 0.
            for (int b = 0; b < 3; ++b)
                if (results[b] != 0)
                    printf(" result %d: %d", b, results[b]);
            printf("\n");
            fflush(stdout);
        }
    }
}

/*----------------------------------------------------------------------------*/

bool initial_Plan(const sMultirobotInstance &instance, sMultirobotSolution &plan, double &seconds)
{
    // Makes the common starting plan for the big and MovingAI sections. The time is stored whether
    // or not a plan was found, because run_Big prints it in its failure message too.
    sMultirobotSolver_PushRotate solver;
    solver.setup_Instance(instance);
    solver.setup_Deadline(sDeadline::after_Seconds(300));
    Clock::time_point began = Clock::now();
    bool found = solver.solve_Instance(plan);
    seconds = seconds_Since(began);
    return found;
}

// One improvement run: m_result is 0 for success and becomes -1 when the plan fails verification;
// m_report holds the history that reached_At and trajectory_Text read.
struct ImproveRun
{
    int m_result = 0;
    double m_seconds = 0;
    sImproveReport m_report;
    long m_peak_MB = 0;
};

// The default for max_bytes is evaluated at each call, not at program start, so calls that leave
// it out get the cap main took from the command line.
ImproveRun run_Improve(const sMultirobotInstance &instance, const sMultirobotSolution &plan,
                       sMultirobotSolutionCompressor::Scope scope, int threads, double seconds,
                       long long max_bytes = MAX_QUERY_BYTES)
{
    sMultirobotSolutionCompressor compressor = make_Compressor(sSAT_BACKEND_CADICAL, scope);
    // Replaces the cap set by make_Compressor; 0 switches the size guard off.
    compressor.m_local_Settings.m_max_CNF_Bytes = max_bytes;
    sImproveSettings settings;
    settings.m_N_Threads = threads;
    ImproveRun run;
    sMultirobotSolution improved;
    Clock::time_point began = Clock::now();
    run.m_result = sImprove_Solution(compressor, instance.m_initial_arrangement, plan, instance.m_environment, settings,
                                     sDeadline::after_Seconds(seconds), improved, &run.m_report);
    run.m_seconds = seconds_Since(began);
    // Time and memory are taken before the plan is verified, so the check affects neither figure.
    run.m_peak_MB = peak_RSS_MB();
    // An independent replay from the initial arrangement: a plan that does not verify turns the
    // result into -1, even if the pass itself reported success.
    if (!sMultirobotSolutionCompressor::verify_Unfolding(instance.m_initial_arrangement, improved,
                                                         instance.m_environment))
        run.m_result = -1;
    return run;
}

// When a run's best plan first had at most the given makespan (its start: 0; never: -1).
double reached_At(const ImproveRun &run, int makespan)
{
    // The starting plan is tested first, then the history in its stored order, and the first entry
    // that is good enough gives the time. With a start of 90 and entries (2.0, 80) and (5.5, 70),
    // target 90 gives 0, target 75 gives 5.5 and target 60 gives -1.
    if (run.m_report.m_initial_Makespan <= makespan)
        return 0.0;
    for (const std::pair<double, int> &point : run.m_report.m_history)
        if (point.second <= makespan)
            return point.first;
    return -1.0;
}

// Thins a long history with a fixed stride to keep the line short. 100 entries give stride 8 and
// 13 points; up to 23 entries give stride 1 and are all printed. The last entry appears only if
// the stride lands on it, so take the final makespan from the table.
std::string trajectory_Text(const std::string &name, const ImproveRun &run)
{
    std::string text = name + " (s: makespan):";
    size_t step = std::max<size_t>(1, run.m_report.m_history.size() / 12);
    char point[64];
    for (size_t i = 0; i < run.m_report.m_history.size(); i += step)
    {
        snprintf(point, sizeof(point), " %.1f: %d", run.m_report.m_history[i].first, run.m_report.m_history[i].second);
        text += point;
    }
    return text + "\n";
}

// One move a step, in the packed plan's order: a long sequential plan of the same moves (the
// moves of a packed step all enter vertices empty at its start, so any order of them is legal).
sMultirobotSolution unpack_Plan(const sMultirobotSolution &plan)
{
    // The step counter rises with each move, not with each packed step: packed steps of 4, 0 and 2
    // moves become 6 steps. An empty step adds nothing, so the new length equals the number of
    // moves.
    sMultirobotSolution sequential;
    int step = 0;
    for (const sMultirobotSolution::Step &packed : plan.m_Steps)
        for (const sMultirobotSolution::Move &move : packed.m_Moves)
            sequential.add_Move(step++, move);
    return sequential;
}

// Generates one fixed instance, plans it once and improves that same plan in both forms. Failure
// to generate or plan prints a line and returns, so the sections after it still run.
void run_Big(double seconds, int threads, bool sequential)
{
    printf("\n## 100x100 grid, 10%% obstacles, 1000 robots (%s plan, cadical, %d threads)\n\n",
           sequential ? "push-and-rotate moves one a step" : "push-and-rotate", threads);
    sGridInstance generated;
    std::string error;
    if (generate_Grid(100, 100, 10, 1000, 1, generated, &error) < 0)
    {
        printf("generate failed: %s\n", error.c_str());
        return;
    }
    const sMultirobotInstance &instance = generated.m_instance;
    sMultirobotSolution plan;
    double plan_seconds = 0;
    if (!initial_Plan(instance, plan, plan_seconds))
    {
        printf("push-and-rotate found no plan in %.1f s\n", plan_seconds);
        return;
    }
    // Done after planning, so the plan time printed below covers push-and-rotate alone, while the
    // makespan printed is that of the stretched plan.
    if (sequential)
        plan = unpack_Plan(plan);
    printf("initial plan: makespan %d, %d moves, %.1f s\n\n", plan.get_StepCount(), plan.get_MoveCount(), plan_seconds);
    printf(
        "| scope | seconds | rounds | windows asked | replaced | last window | makespan | shorter by | peak RSS MB | result |\n");
    printf("|---|---|---|---|---|---|---|---|---|---|\n");
    // The full form gets a tenth of the time, so with the default 600 s it runs for 60 s. Compare
    // the two rows with their seconds in view.
    struct Form
    {
        const char *name;
        sMultirobotSolutionCompressor::Scope scope;
        double seconds;
    } forms[] = {{"local", sMultirobotSolutionCompressor::SCOPE_LOCAL, seconds},
                 {"full", sMultirobotSolutionCompressor::SCOPE_FULL, seconds / 10}};
    for (const Form &form : forms)
    {
        // Both forms start from the unimproved plan; nothing carries over from the local run
        // except the process's memory peak, which the full row therefore includes.
        ImproveRun run = run_Improve(instance, plan, form.scope, threads, form.seconds);
        // The percentage is relative to the starting makespan: 200 -> 150 prints 25.0%. The max
        // with 1 avoids dividing by zero for an empty plan.
        printf("| %s | %.1f | %d | %lld | %lld | %d | %d -> %d | %.1f%% | %ld | %d |\n", form.name, run.m_seconds,
               run.m_report.m_rounds, run.m_report.m_windows_Asked, run.m_report.m_windows_Replaced,
               run.m_report.m_last_Window, run.m_report.m_initial_Makespan, run.m_report.m_final_Makespan,
               100.0 * (run.m_report.m_initial_Makespan - run.m_report.m_final_Makespan)
                   / std::max(1, run.m_report.m_initial_Makespan),
               run.m_peak_MB, run.m_result);
        fflush(stdout);
        // Only the local form's history is printed. The full form comes last in the array, so the
        // text does not split the table.
        if (form.scope == sMultirobotSolutionCompressor::SCOPE_LOCAL)
        {
            printf("\n%s\n", trajectory_Text("local", run).c_str());
        }
    }
}

// For each map and agent count, runs the full form and then the local form on one shared plan, and
// derives from their histories how much sooner the local form got to the full form's final
// makespan.
void run_MovingAI(double seconds, int threads, const std::string &directory)
{
    printf("\n## 32x32 MovingAI maps (scenario gen-1, push-and-rotate plans, cadical, %d threads)\n\n", threads);
    printf("Full form capped at 128 MB a query (at 50 MB every full query of 4 steps is refused; without\n"
           "a cap 200 agents ran out of memory); local form capped at %lld MB a query.\n\n",
           MAX_QUERY_BYTES >> 20);
    printf(
        "| map | agents | initial | full 4-step query MB | full: final, reached at s, ran s | local: final, ran s | local reached full's final at s | speed-up |\n");
    printf("|---|---|---|---|---|---|---|---|\n");
    // Collected here and printed after the loops, because text between the rows would break the
    // Markdown table.
    std::vector<std::string> trajectories;
    const char *maps[] = {"empty-32-32", "random-32-32-10", "room-32-32-4", "maze-32-32-2"};
    for (const char *map : maps)
    {
        for (int agents : {100, 200})
        {
            sGridInstance imported;
            std::string error;
            // A negative return means the import failed; the row then carries the error and the
            // next agent count is tried.
            if (import_MovingAI(directory + "/" + map + ".map", directory + "/" + map + "-gen-1.scen", agents, 0,
                                imported, &error)
                < 0)
            {
                printf("| %s | %d | import failed: %s |\n", map, agents, error.c_str());
                continue;
            }
            const sMultirobotInstance &instance = imported.m_instance;
            sMultirobotSolution plan;
            double plan_seconds = 0;
            if (!initial_Plan(instance, plan, plan_seconds))
            {
                printf("| %s | %d | no initial plan |\n", map, agents);
                continue;
            }
            sCNFSize full_size;
            // Computes a size estimate for the table only; no query is solved here, and the
            // improvement runs below do not use the value.
            sEstimate_CNFSize(instance, sMultirobotSolutionCompressor::ENCODING_HEURISTIC_DIFFERENTIAL, 5, full_size);
            // Passes its own cap, so query_MB does not affect the full form; the local run below
            // leaves the argument out and does follow it.
            ImproveRun full = run_Improve(instance, plan, sMultirobotSolutionCompressor::SCOPE_FULL, threads, seconds,
                                          FULL_QUERY_BYTES);
            ImproveRun local = run_Improve(instance, plan, sMultirobotSolutionCompressor::SCOPE_LOCAL, threads,
                                           seconds);
            // The full form's final makespan is the target for both. The local run is not stopped
            // on reaching it but uses its whole time; the moment is looked up in its history
            // afterwards.
            int target = full.m_report.m_final_Makespan;
            double full_at = reached_At(full, target);
            double local_at = reached_At(local, target);
            char speed_up[32] = "-";
            // A speed-up makes sense only if the full form improved the plan at all and the local
            // form got there after its start. Testing local_at > 0 excludes both -1 (never
            // reached) and 0 (no divisor). Reaching the target at 60 s and 7.5 s prints 8.0x.
            if (target < plan.get_StepCount() && local_at > 0)
                snprintf(speed_up, sizeof(speed_up), "%.1fx", full_at / local_at);
            // Dividing by 1048576 turns bytes into the same MB as the caps. A local_at of -1.0 in
            // the row means that the local form never reached the target.
            printf("| %s | %d | %d | %.0f | %d, %.1f, %.1f | %d, %.1f | %.1f | %s |%s%s\n", map, agents,
                   plan.get_StepCount(), full_size.m_bytes / 1048576.0, target, full_at, full.m_seconds,
                   local.m_report.m_final_Makespan, local.m_seconds, local_at, speed_up,
                   full.m_result != 0 ? " full failed" : "", local.m_result != 0 ? " local failed" : "");
            fflush(stdout);
            std::string name = std::string(map) + "/" + std::to_string(agents);
            trajectories.push_back(trajectory_Text(name + " full", full));
            trajectories.push_back(trajectory_Text(name + " local", local));
            fflush(stdout);
        }
    }
    printf("\n");
    for (const std::string &text : trajectories)
        printf("%s", text.c_str());
}

// Takes no thread count from the command line: each form runs with 1 and with 4 threads, four runs
// per map from the same WHCA* plan.
void run_Small(double seconds, const std::string &directory)
{
    printf("\n## WHCA* plans of 10 agents (random-1 scenarios), local and full forms, cadical\n\n");
    printf("| map | WHCA* | form | threads | final | reached at s | ran s |\n");
    printf("|---|---|---|---|---|---|---|\n");
    const char *maps[] = {"room-32-32-4", "random-32-32-10"};
    for (const char *map : maps)
    {
        sGridInstance imported;
        std::string error;
        if (import_MovingAI(directory + "/" + map + ".map", directory + "/" + map + "-random-1.scen", 10, 0, imported,
                            &error)
            < 0)
        {
            printf("| %s | import failed: %s |\n", map, error.c_str());
            continue;
        }
        const sMultirobotInstance &instance = imported.m_instance;
        // The solver receives this object by address, so it is declared first and stays alive
        // until the solver is done.
        sAstarHeuristic_Distance heuristic;
        sMultirobotSolver_WHCAstar whca;
        whca.setup_Solver(&heuristic, 16, 1000);
        whca.setup_Instance(instance);
        whca.setup_Deadline(sDeadline::after_Seconds(120));
        sMultirobotSolution plan;
        if (!whca.solve_Instance(plan))
        {
            printf("| %s | no WHCA* plan |\n", map);
            continue;
        }
        for (sMultirobotSolutionCompressor::Scope scope :
             {sMultirobotSolutionCompressor::SCOPE_LOCAL, sMultirobotSolutionCompressor::SCOPE_FULL})
        {
            for (int threads : {1, 4})
            {
                // The explicit 0 lifts the size cap for both forms, so query_MB has no effect in
                // this section.
                ImproveRun run = run_Improve(instance, plan, scope, threads, seconds, 0);
                // The run's own final makespan is the target here, so "reached at" tells when the
                // last improvement came: 0.0 if the plan was never shortened, and otherwise well
                // below "ran s" if the pass stalled early.
                printf("| %s | %d | %s | %d | %d | %.1f | %.1f |%s\n", map, plan.get_StepCount(),
                       scope == sMultirobotSolutionCompressor::SCOPE_LOCAL ? "local" : "full", threads,
                       run.m_report.m_final_Makespan, reached_At(run, run.m_report.m_final_Makespan), run.m_seconds,
                       run.m_result != 0 ? " failed" : "");
                fflush(stdout);
            }
        }
    }
}

} // namespace

// Reads the arguments, moves into a scratch directory, runs the chosen sections in a fixed order
// and cleans up.
int main(int argc, char **argv)
{
    std::string section = argc > 1 ? argv[1] : "all";
    // -1 stands for "not given". The sections test for a value above 0, so 0 or text that is not a
    // number also selects each section's own default time.
    double seconds = argc > 2 ? atof(argv[2]) : -1;
    int threads = argc > 3 ? atoi(argv[3]) : 4;
    std::string movingai = argc > 4 ? argv[4] : "/work/shared/movingai";
    // Has to happen before any section runs, since make_Compressor and the default argument of
    // run_Improve read the variable at call time. An argument of 128 becomes 134217728 bytes.
    if (argc > 5)
        MAX_QUERY_BYTES = atoll(argv[5]) << 20;
    // A relative map directory is made absolute while the caller's working directory is still
    // current; after the chdir below it would point into the scratch directory.
    if (movingai[0] != '/')
    {
        char cwd[4096];
        if (getcwd(cwd, sizeof(cwd)) != nullptr)
            movingai = std::string(cwd) + "/" + movingai;
    }

    // A writable array, not a pointer to a literal, because mkdtemp replaces the X's in place with
    // the name it created.
    char pattern[] = "/tmp/varno-local-bench-XXXXXX";
    // The order matters: the directory must exist before chdir, and "compress" is a relative path
    // that must land inside it. The first failure skips the remaining calls.
    if (mkdtemp(pattern) == nullptr || chdir(pattern) != 0 || mkdir("compress", 0755) != 0)
    {
        fprintf(stderr, "cannot set up a scratch directory\n");
        return 1;
    }
    // Stays in force until main returns, so it covers every section; the tables themselves go
    // through printf.
    sOutputScope quiet(nullptr);

    // Each test stands alone, so "all" runs every section, big-sequential included. An unknown
    // section name matches none of them and the program ends with 0.
    if (section == "optimal" || section == "all")
        run_Optimal();
    if (section == "big" || section == "all")
        run_Big(seconds > 0 ? seconds : 600, threads, false);
    if (section == "big-sequential" || section == "all")
        run_Big(seconds > 0 ? seconds : 600, threads, true);
    if (section == "movingai" || section == "all")
        run_MovingAI(seconds > 0 ? seconds : 120, threads, movingai);
    if (section == "small" || section == "all")
        run_Small(seconds > 0 ? seconds : 60, movingai);

    // rmdir removes only empty directories, so if a section left files behind, the scratch
    // directory stays. The subdirectory has to go first.
    rmdir("compress");
    // Steps out of the scratch directory before removing it; pattern is an absolute path, so it
    // still names the right place from "/".
    if (chdir("/") == 0)
        rmdir(pattern);
    return 0;
}
