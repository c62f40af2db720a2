// Dense instances under the strict rule: LaCAM's plan within a solve budget, then the plan
// refiner within an improve budget, against the better peer's standard-rule makespan; beside
// them, the route through the standard rule (lacam's sLACAM_CONVOYS within the solve budget:
// LaCAM* without rotations, its plan split into strict steps and packed, serialize.h, then
// its refiner share) for comparison (--no-route leaves it out; --route-refine gives its plan the
// improve budget of the refiner too).
//
//   varno_dense_bench [--dir DIR] [--solve S] [--improve S] [--no-route] [--route-refine] [ROW ...]
//   ROW = MAP,SCEN,AGENTS,PEER   (MAP.map and MAP-SCEN.scen in DIR; PEER the better peer
//                                 makespan under the standard rule, 0 unknown)
//       | file:PATH,PEER         an instance file (varno-tool generate / import)
//   no ROW: the rows of the dense table in bench/README.md
//
// Every plan goes through the plan checker under the strict rule; a failing one is reported
// as "bad". Columns: makespan lower bound, the route's makespan (- when LaCAM* found no plan),
// LaCAM after the solve budget, after the refiner,
// the peer and the ratio of the refined makespan to it.

#include "varno/core/distances.h"
#include "varno/core/plan_check.h"
#include "varno/io/instance_file.h"
#include "varno/io/movingai.h"
#include "varno/search/lacam.h"
#include "varno/search/refine.h"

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

struct Row
{
    std::string m_name;
    std::string m_map;
    std::string m_scen;
    int m_agents;
    std::string m_file;
    int m_peer;
};

std::vector<std::string> split(const std::string &text)
{
    std::vector<std::string> cells;
    std::stringstream stream(text);
    std::string cell;
    while (std::getline(stream, cell, ','))
    {
        cells.push_back(cell);
    }
    return cells;
}

bool parse_Row(const std::string &text, Row &row)
{
    std::vector<std::string> cells = split(text);
    if (cells.size() == 2 && cells[0].compare(0, 5, "file:") == 0)
    {
        row = Row{cells[0].substr(5), "", "", 0, cells[0].substr(5), std::atoi(cells[1].c_str())};
        return true;
    }
    if (cells.size() == 4)
    {
        row = Row{cells[0] + " (" + cells[1] + ", " + cells[2] + ")",
                  cells[0],
                  cells[1],
                  std::atoi(cells[2].c_str()),
                  "",
                  std::atoi(cells[3].c_str())};
        return row.m_agents > 0;
    }
    return false;
}

int makespan_Bound(const sMultirobotInstance &instance)
{
    sDistances distances(instance.m_environment);
    int bound = 0;
    for (int r = 1; r <= instance.m_initial_arrangement.get_RobotCount(); ++r)
    {
        const int *row = distances.get_Row(instance.m_goal_arrangement.get_RobotLocation(r));
        if (row != nullptr)
        {
            bound = std::max(bound, row[instance.m_initial_arrangement.get_RobotLocation(r)]);
        }
    }
    return bound;
}

// The makespan as text when the plan keeps the strict rule and ends at the goals.
std::string figure(const sMultirobotInstance &instance, const sMultirobotSolution &plan)
{
    return check_Plan(instance, plan, sMoveRule::strict).m_valid ? std::to_string(plan.get_StepCount()) : "bad";
}

// The refiner's makespan on the plan within the budget ("-" when it fails, "bad" when the
// result breaks the rule).
std::string refined_Figure(const sMultirobotInstance &instance, const sMultirobotSolution &plan, double seconds,
                           sMultirobotSolution &better)
{
    sPlanRefiner refiner;
    refiner.setup_Limits(sDeadline::after_Seconds(seconds), 0, 0, seconds);
    return refiner.refine_Plan(instance, plan, better) == 0 ? figure(instance, better) : "-";
}

// The route's makespan after the solve budget and, with refine_seconds above 0, after the
// refiner too ("solved → refined").
std::string convoy_Route(const sMultirobotInstance &instance, double seconds, double refine_seconds)
{
    sMultirobotSolver_LaCAM convoys;
    convoys.setup_Solver(sLACAM_CONVOYS);
    convoys.setup_Deadline(sDeadline::after_Seconds(seconds));
    convoys.setup_Instance(instance);
    sMultirobotSolution plan, better;
    if (!convoys.solve_Instance(plan))
    {
        return "-";
    }
    std::string text = figure(instance, plan);
    return refine_seconds > 0 ? text + " → " + refined_Figure(instance, plan, refine_seconds, better) : text;
}

void run_Row(const Row &row, const std::string &dir, double solve_seconds, double improve_seconds, bool route_too,
             bool route_refine)
{
    sGridInstance imported;
    std::string error;
    int read = row.m_file.empty()
        ? import_MovingAI(dir + "/" + row.m_map + ".map", dir + "/" + row.m_map + "-" + row.m_scen + ".scen",
                          row.m_agents, 0, imported, &error)
        : read_InstanceFile(row.m_file, imported, &error);
    if (read != 0)
    {
        std::printf("| %s | read failed: %s |\n", row.m_name.c_str(), error.c_str());
        return;
    }
    const sMultirobotInstance &instance = imported.m_instance;
    int bound = makespan_Bound(instance);
    std::string route = route_too ? convoy_Route(instance, solve_seconds, route_refine ? improve_seconds : 0.0)
                                  : "not run";

    sMultirobotSolver_LaCAM lacam;
    lacam.setup_Solver();
    lacam.setup_Deadline(sDeadline::after_Seconds(solve_seconds));
    lacam.setup_Instance(instance);
    sMultirobotSolution plan;
    std::string solved = "-";
    std::string refined = "-";
    std::string ratio = "-";
    if (lacam.solve_Instance(plan))
    {
        solved = figure(instance, plan);
        sMultirobotSolution better;
        refined = refined_Figure(instance, plan, improve_seconds, better);
        if (row.m_peer > 0 && refined != "bad" && refined != "-")
        {
            char text[32];
            std::snprintf(text, sizeof(text), "%.1f", (double)better.get_StepCount() / row.m_peer);
            ratio = text;
        }
    }
    std::printf("| %s | %d | %s | %s | %s | %s | %s |\n", row.m_name.c_str(), bound, route.c_str(), solved.c_str(),
                refined.c_str(), row.m_peer > 0 ? std::to_string(row.m_peer).c_str() : "-", ratio.c_str());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    std::string dir = "/work/shared/movingai";
    double solve_seconds = 10.0;
    double improve_seconds = 60.0;
    bool route_too = true;
    bool route_refine = false;
    std::vector<Row> rows;
    for (int i = 1; i < argc; ++i)
    {
        std::string arg = argv[i];
        Row row;
        if (arg == "--dir" && i + 1 < argc)
        {
            dir = argv[++i];
        }
        else if (arg == "--solve" && i + 1 < argc)
        {
            solve_seconds = std::atof(argv[++i]);
        }
        else if (arg == "--improve" && i + 1 < argc)
        {
            improve_seconds = std::atof(argv[++i]);
        }
        else if (arg == "--no-route")
        {
            route_too = false;
        }
        else if (arg == "--route-refine")
        {
            route_refine = true;
        }
        else if (parse_Row(arg, row))
        {
            rows.push_back(row);
        }
        else
        {
            std::fprintf(
                stderr,
                "usage: %s [--dir DIR] [--solve S] [--improve S] [--no-route] [--route-refine] [MAP,SCEN,AGENTS,PEER | file:PATH,PEER ...]\n",
                argv[0]);
            return 1;
        }
    }
    if (rows.empty())
    {
        const char *defaults[] = {"random-32-32-10,random-1,461,66", "random-32-32-20,gen-1,400,93",
                                  "room-32-32-4,random-1,341,146",   "maze-32-32-2,gen-1,333,322",
                                  "empty-32-32,gen-1,511,60",        "warehouse-10-20-10-2-1,random-1,1000,268",
                                  "den312d,gen-1,1000,432",          "warehouse-10-20-10-2-1,random-1,500,0"};
        for (const char *text : defaults)
        {
            Row row;
            parse_Row(text, row);
            rows.push_back(row);
        }
    }
    std::printf(
        "| instance | LB | convoys (standard, no rotations) | lacam strict, solve | + refine | best peer (standard) | ratio |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    for (const Row &row : rows)
    {
        run_Row(row, dir, solve_seconds, improve_seconds, route_too, route_refine);
    }
    return 0;
}
