// Push and rotate on MovingAI maps: per (map, scenario, agents) one line with the result, the
// time, makespan against its lower bound (the largest start-goal distance), and moves against
// theirs (the sum of the distances). Every plan is checked step by step.
//
//   varno_push_rotate_bench DIR [seconds [agent counts...]]
//   (default: every scenario DIR/MAP-*.scen of every DIR/MAP.map, 50 100 200 and the full count
//   (-1), 60 s; a count above the scenario's agents is skipped)
#include "tools/varno-tool/movingai.h"
#include "varno/core/output.h"
#include "varno/core/plan_check.h"
#include "varno/search/push_rotate.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <vector>

using namespace sVarno;

namespace
{

// The largest and the sum of the robots' start-goal distances: lower bounds of the makespan
// and of the moves.
int lower_Bound(const sMultirobotInstance &instance, long long &moves_bound)
{
    int bound = 0;
    // The sum is reset here, so the caller's old value does not matter. Distances of 4, 9 and 2
    // return 9 and leave 15 in moves_bound.
    moves_bound = 0;
    std::vector<int> dist;
    for (int r = 1; r <= instance.m_initial_arrangement.get_RobotCount(); ++r)
    {
        // One search from the robot's start fills dist for the whole graph, and only the entry of
        // its goal is read. The vector is reused from robot to robot.
        instance.m_environment.calc_SingleSourceShortestPaths(instance.m_initial_arrangement.get_RobotLocation(r),
                                                              dist);
        bound = std::max(bound, dist[instance.m_goal_arrangement.get_RobotLocation(r)]);
        moves_bound += dist[instance.m_goal_arrangement.get_RobotLocation(r)];
    }
    return bound;
}

} // namespace

// The exit status is 1 only when the directory argument is missing. Failed imports, unsolved runs
// and invalid plans show in the printed lines alone, and the program still returns 0.
int main(int argc, char **argv)
{
    if (argc < 2)
    {
        fprintf(stderr, "usage: %s DIR [seconds [agent counts...]]\n", argv[0]);
        return 1;
    }
    std::string dir = argv[1];
    double seconds = argc > 2 ? atof(argv[2]) : 60.0;
    std::vector<int> counts;
    for (int i = 3; i < argc; ++i)
    {
        counts.push_back(atoi(argv[i]));
    }
    if (counts.empty())
    {
        counts = {50, 100, 200, -1};
    }
    std::vector<std::string> maps, scenarios;
    // A directory that cannot be opened leaves both lists empty, so only the header and a summary
    // of 0 runs are printed.
    if (DIR *listing = opendir(dir.c_str()))
    {
        while (dirent *entry = readdir(listing))
        {
            std::string name = entry->d_name;
            // The length test comes first because size() - 4 is unsigned and would wrap on a
            // shorter name. It also passes over a file called just ".map", which would give an
            // empty map name.
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".map") == 0)
            {
                maps.push_back(name.substr(0, name.size() - 4));
            }
            if (name.size() > 5 && name.compare(name.size() - 5, 5, ".scen") == 0)
            {
                scenarios.push_back(name.substr(0, name.size() - 5));
            }
        }
        closedir(listing);
    }
    // readdir promises no order; sorting keeps the rows in the same order from run to run.
    std::sort(maps.begin(), maps.end());
    std::sort(scenarios.begin(), scenarios.end());
    printf("%-36s %6s %-10s %8s %8s %6s %7s %9s %9s\n", "scenario", "agents", "result", "seconds", "makespan", "bound",
           "ratio", "moves", "bound");
    int runs = 0, solved_runs = 0;
    double worst = 0;
    for (const std::string &map : maps)
    {
        for (const std::string &scenario : scenarios)
        {
            // The hyphen belongs to the match: without it, map room-3 would also take the
            // scenarios of room-32.
            if (scenario.compare(0, map.size() + 1, map + "-") != 0)
            {
                continue;
            }
            int full = -1;
            for (int count : counts)
            {
                varno_tool::ToolInstance tool;
                try
                {
                    tool = varno_tool::import_MovingAI(dir + "/" + map + ".map", dir + "/" + scenario + ".scen", count,
                                                       0);
                }
                catch (const std::exception &error)
                {
                    if (count >= 0 && full >= 0 && count > full)
                    {
                        continue;
                    }
                    printf("%-36s %6d import failed: %s\n", scenario.c_str(), count, error.what());
                    continue;
                }
                // This refers into tool, which therefore has to live until the row is printed.
                const sMultirobotInstance &instance = tool.m_instance;
                // The number of agents is read from the instance, since count may be -1 for the
                // full scenario.
                int agents = instance.m_initial_arrangement.get_RobotCount();
                if (count < 0)
                {
                    full = agents;
                }
                sMultirobotSolver_PushRotate solver;
                solver.setup_Deadline(sDeadline::after_Seconds(seconds));
                sMultirobotSolution plan;
                auto start = std::chrono::steady_clock::now();
                bool solved;
                {
                    // The block ends the quiet scope before anything is printed; solved is
                    // declared outside it because the result is needed afterwards.
                    sOutputScope quiet(nullptr);
                    solver.setup_Instance(instance);
                    solved = solver.solve_Instance(plan);
                }
                // The time covers setup_Instance as well as the search, but not the check of the
                // plan below.
                double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                std::string result = solved ? "solved" : "code " + std::to_string(solver.get_Result());
                if (solved)
                {
                    sPlanCheck check = check_Plan(instance, plan);
                    if (!check.m_valid)
                    {
                        result = "INVALID: " + check.to_String();
                        // A plan that fails the check counts as unsolved from here on: its
                        // makespan and moves print as -1, its ratio as 0, and it is left out of
                        // the solved total.
                        solved = false;
                    }
                }
                long long moves_bound = 0;
                int bound = lower_Bound(instance, moves_bound);
                // A makespan of 90 over a bound of 60 gives 1.50. The bound is 0 when every robot
                // already stands on its goal; the test avoids dividing by it, and 0.00 then means
                // no ratio.
                double ratio = solved && bound > 0 ? (double)plan.get_StepCount() / bound : 0.0;
                // Failed imports have left the loop body before this point, so the total counts
                // solver runs only. The slowest time includes unsolved ones.
                ++runs;
                solved_runs += solved ? 1 : 0;
                worst = std::max(worst, elapsed);
                printf("%-36s %6d %-10s %8.3f %8d %6d %7.2f %9d %9lld\n", scenario.c_str(), agents, result.c_str(),
                       elapsed, solved ? plan.get_StepCount() : -1, bound, ratio, solved ? plan.get_MoveCount() : -1,
                       moves_bound);
                // Flushing after each row shows progress during long runs even when the output
                // goes to a file or a pipe.
                fflush(stdout);
            }
        }
    }
    printf("%d of %d runs solved and verified; slowest %.3f s\n", solved_runs, runs, worst);
    return 0;
}
