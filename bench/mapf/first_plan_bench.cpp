// The standard rule's configuration search alone (no refiner), with and without guide paths,
// on one MovingAI run: how long the guide takes, and the first plan and the plan at the end.
//
//   varno_first_plan_bench [--dir DIR] [--seconds S] [--seed N] [--generator 0|1|2]
//                          [--crowd C] [--opposite O] [--goal G] [--passes P] MAP,SCEN,AGENTS
//   generator: 0 the swap for the robot ahead with the step aside, 1 also for the robot
//   behind, 2 both (lacam.cpp's three searches); passes 0 = unguided; C, O, G the guide's
//   costs (sGuidePaths::setup_Costs)
//
// Columns: guide_s, detour (the guide's steps over the shortest paths'), passes, first_s, first makespan / soc, makespan / soc after S seconds.

#include "varno/core/distances.h"
#include "varno/core/neighbours.h"
#include "varno/io/movingai.h"
#include "varno/search/guide_paths.h"
#include "varno/search/lacam_star.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using namespace sVarno;

namespace
{

// Per robot the step after which it never moves again, summed.
long long sum_Of_Costs(const std::vector<std::vector<int>> &plan)
{
    long long soc = 0;
    for (size_t r = 0; !plan.empty() && r < plan[0].size(); ++r)
    {
        size_t last = 0;
        for (size_t t = 1; t < plan.size(); ++t)
        {
            if (plan[t][r] != plan[t - 1][r])
            {
                last = t;
            }
        }
        soc += (long long)last;
    }
    return soc;
}

} // namespace

int main(int argc, char **argv)
{
    std::string dir = "/work/shared/movingai", run;
    double seconds = 2.0, crowd = 0.03, opposite = 0.3, goal = 0.5;
    int passes = 2, generator = 0;
    uint32_t seed = 0;
    for (int i = 1; i < argc; ++i)
    {
        std::string arg = argv[i];
        bool more = i + 1 < argc;
        if (arg == "--dir" && more)
            dir = argv[++i];
        else if (arg == "--seconds" && more)
            seconds = std::atof(argv[++i]);
        else if (arg == "--seed" && more)
            seed = (uint32_t)std::strtoul(argv[++i], nullptr, 10);
        else if (arg == "--generator" && more)
            generator = std::atoi(argv[++i]);
        else if (arg == "--crowd" && more)
            crowd = std::atof(argv[++i]);
        else if (arg == "--goal" && more)
            goal = std::atof(argv[++i]);
        else if (arg == "--opposite" && more)
            opposite = std::atof(argv[++i]);
        else if (arg == "--passes" && more)
            passes = std::atoi(argv[++i]);
        else if (run.empty() && arg[0] != '-')
            run = arg;
        else
        {
            std::fprintf(stderr,
                         "usage: %s [--dir DIR] [--seconds S] [--seed N] [--generator 0|1|2] [--crowd C] "
                         "[--opposite O] [--goal G] [--passes P] MAP,SCEN,AGENTS\n",
                         argv[0]);
            return 2;
        }
    }
    std::vector<std::string> parts;
    std::stringstream stream(run);
    for (std::string part; std::getline(stream, part, ',');)
        parts.push_back(part);
    if (parts.size() != 3 || generator < 0 || generator > 2)
    {
        std::fprintf(stderr, "a run is MAP,SCEN,AGENTS and the generator 0, 1 or 2\n");
        return 2;
    }
    sGridInstance imported;
    std::string error;
    int agents = parts[2] == "all" ? -1 : std::atoi(parts[2].c_str());
    if (import_MovingAI(dir + "/" + parts[0] + ".map", dir + "/" + parts[0] + "-" + parts[1] + ".scen", agents, 0,
                        imported, &error)
        < 0)
    {
        std::fprintf(stderr, "import: %s\n", error.c_str());
        return 1;
    }
    const sMultirobotInstance &instance = imported.m_instance;
    const int robots = instance.m_initial_arrangement.get_RobotCount();
    const int vertices = instance.m_environment.get_VertexCount();
    std::vector<int> begin, adjacency, start(robots), goals(robots);
    sBuild_Neighbours(instance.m_environment, begin, adjacency);
    sDistances service(instance.m_environment);
    std::vector<const int *> distances(robots);
    for (int r = 0; r < robots; ++r)
    {
        start[r] = instance.m_initial_arrangement.get_RobotLocation(r + 1);
        goals[r] = instance.m_goal_arrangement.get_RobotLocation(r + 1);
        distances[r] = service.get_Row(goals[r]);
        if (distances[r] == nullptr)
        {
            std::fprintf(stderr, "no distances\n");
            return 1;
        }
    }
    auto started = std::chrono::steady_clock::now();
    sGuidePaths guide;
    guide.setup_Costs(crowd, opposite, goal);
    int guided = passes > 0 ? guide.compute(begin, adjacency, distances, start, goals, passes,
                                            sDeadline::after_Seconds(seconds), (size_t)1 << 30)
                            : 0;
    double guide_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    long long guided_steps = 0, shortest_steps = 0;
    for (int r = 0; r < robots; ++r)
    {
        if (!guide.get_Path(r).empty())
        {
            guided_steps += (long long)guide.get_Path(r).size() - 1;
            shortest_steps += distances[r][start[r]];
        }
    }
    const bool behind[3] = {false, true, true}, aside[3] = {true, false, true};
    sLaCAMStar search;
    search.setup_Graph(&begin, &adjacency, &distances, vertices, robots);
    search.setup_Swap(behind[generator], aside[generator]);
    search.setup_Guide(passes > 0 ? &guide : nullptr);
    std::vector<std::vector<int>> last;
    int found = search.search_Plan(start, goals, seed, sDeadline::after_Seconds(1e-9 + seconds), 0, started, last);
    double first_seconds = search.get_FirstPlanSeconds();
    std::printf(
        "%s guide %d passes %d crowd %.3f opposite %.3f goal %.3f guide_s %.3f detour %.3f | result %d first_s %.3f first mk %d | final mk %d "
        "soc %lld\n",
        run.c_str(), guided, guide.get_PassCount(), crowd, opposite, goal, guide_seconds,
        shortest_steps > 0 ? (double)guided_steps / (double)shortest_steps : 1.0, found, first_seconds,
        search.get_FirstPlanSteps(), found == 0 ? (int)last.size() - 1 : -1, found == 0 ? sum_Of_Costs(last) : -1LL);
    return 0;
}
