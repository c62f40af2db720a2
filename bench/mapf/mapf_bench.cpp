// Solvers on MovingAI maps and scenarios: per run whether a verified plan came back, the
// time, the makespan and the sum of costs against their lower bounds.
//
//   varno_mapf_bench [--dir DIR] [--time-limit S] [--seed N] [--peers] [RUN ...]
//   RUN = MAP,SCEN,AGENTS,SOLVER   e.g. random-32-32-10,random-1,100,lacam
//         (MAP.map and MAP-SCEN.scen in DIR; AGENTS "all" = every agent of the file)
//   --peers: every row of DIR/peers.csv with "lacam-standard"
//   no RUN: the default list below
//
// Solvers: every name of the solver catalog, and LaCAM in one generator mode alone:
// "lacam-empty" (steps only enter vertices empty at the step start) and "lacam-following"
// (following allowed, split into sub-steps afterwards); "lacam-standard" plans under the
// standard rule (following and rotations in one step) and is checked under it. Each run happens in a child process, bounded
// by the time limit plus a grace period, so one that crashes or runs away is reported and
// does not take the table down; the peak memory column is that child's resident peak.
//
// Columns: solved (yes / no / error), result (the solver's code or what went wrong), time_s,
// makespan / makespan_lb (largest shortest distance of a robot), soc (per robot the step after
// which it never moves again, summed) / soc_lb (sum of shortest distances), moves, peak_mb;
// first_s, LaCAM's time to its first plan; where peers.csv has the run's map, scenario and
// count: the better peer makespan and ours against it, LaCAM3's sum of costs and ours against
// it (a dash where that peer found no plan).

#include "varno/core/output.h"
#include "varno/core/plan_check.h"
#include "varno/core/types.h"
#include "varno/io/movingai.h"
#include "varno/search/lacam.h"
#include "varno/search/registry.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace sVarno;

namespace
{

// Seed of the solvers' tie-breaking where they take one (--seed).
uint32_t g_seed = 0;

struct Run
{
    std::string m_map;
    std::string m_scen;
    int m_agents; // -1: all
    std::string m_solver;
};

struct Figures
{
    std::string m_solved = "error";
    std::string m_result;
    double m_seconds = 0.0;
    int m_makespan = -1;
    int m_makespan_lb = -1;
    long long m_soc = -1;
    long long m_soc_lb = -1;
    int m_moves = -1;
    double m_peak_mb = 0.0;
    int m_agents = 0;
    double m_first_seconds = -1.0;
};

// One row of peers.csv: 0 where the planner found no plan.
struct Peer
{
    int m_lacam3_makespan = 0;
    long long m_lacam3_soc = 0;
    int m_lacam2_makespan = 0;
};

typedef std::map<std::string, Peer> PeerTable;

std::string peer_Key(const std::string &map, const std::string &scen, int agents)
{
    return map + "," + scen + "," + std::to_string(agents);
}

// Rows keyed by map, scenario without the map's prefix, count; none when the file is absent.
PeerTable read_Peers(const std::string &dir, std::vector<Run> *runs)
{
    PeerTable peers;
    std::ifstream in(dir + "/peers.csv");
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line))
    {
        std::vector<std::string> cells;
        std::stringstream stream(line);
        std::string cell;
        while (std::getline(stream, cell, ','))
        {
            cells.push_back(cell);
        }
        cells.resize(10);
        const std::string &map = cells[0];
        if (cells[1].compare(0, map.size() + 1, map + "-") != 0)
        {
            continue;
        }
        std::string scen = cells[1].substr(map.size() + 1);
        int agents = std::atoi(cells[2].c_str());
        if (agents <= 0)
        {
            continue;
        }
        Peer peer;
        peer.m_lacam3_makespan = std::atoi(cells[5].c_str());
        peer.m_lacam3_soc = std::atoll(cells[6].c_str());
        peer.m_lacam2_makespan = std::atoi(cells[8].c_str());
        peers[peer_Key(map, scen, agents)] = peer;
        if (runs != nullptr)
        {
            runs->push_back(Run{map, scen, agents, "lacam-standard"});
        }
    }
    return peers;
}

// Every map at 50, 100, 200 agents and the full count with lacam and push-rotate; the 32 x 32
// maps also with each LaCAM generator mode alone, and with whca and hca at 50 and 100 agents
// (they fail from there on, each run costing the whole time limit).
std::vector<Run> default_Runs(void)
{
    struct MapScen
    {
        const char *map;
        const char *scen;
        bool small;
    } maps[] = {
        {"random-32-32-10", "random-1", true}, {"room-32-32-4", "random-1", true},
        {"random-32-32-20", "gen-1", true},    {"maze-32-32-2", "gen-1", true},
        {"empty-32-32", "gen-1", true},        {"warehouse-10-20-10-2-1", "random-1", false},
        {"den312d", "gen-1", false},
    };
    std::vector<Run> runs;
    for (const MapScen &m : maps)
    {
        for (int agents : {50, 100, 200, -1})
        {
            std::vector<const char *> solvers = {"lacam", "push-rotate"};
            if (m.small)
            {
                solvers.push_back("lacam-empty");
                solvers.push_back("lacam-following");
                if (agents == 50 || agents == 100)
                {
                    solvers.push_back("whca");
                    solvers.push_back("hca");
                }
            }
            for (const char *solver : solvers)
            {
                runs.push_back(Run{m.map, m.scen, agents, solver});
            }
        }
    }
    return runs;
}

bool parse_Run(const std::string &text, Run &run)
{
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, ','))
    {
        parts.push_back(part);
    }
    if (parts.size() != 4)
    {
        return false;
    }
    run.m_map = parts[0];
    run.m_scen = parts[1];
    run.m_solver = parts[3];
    if (parts[2] == "all")
    {
        run.m_agents = -1;
        return true;
    }
    char *end = nullptr;
    long agents = std::strtol(parts[2].c_str(), &end, 10);
    if (end == parts[2].c_str() || *end != '\0' || agents < 1 || agents > 1000000)
    {
        return false;
    }
    run.m_agents = (int)agents;
    return true;
}

std::vector<int> distances_From(const sUndirectedGraph &graph, int source)
{
    std::vector<int> distance(graph.get_VertexCount(), -1);
    std::deque<int> queue;
    distance[source] = 0;
    queue.push_back(source);
    while (!queue.empty())
    {
        int v = queue.front();
        queue.pop_front();
        for (const sArc *arc : graph.get_Vertex(v)->m_Neighbors)
        {
            int u = arc->m_target->m_id;
            if (distance[u] < 0)
            {
                distance[u] = distance[v] + 1;
                queue.push_back(u);
            }
        }
    }
    return distance;
}

std::string result_Name(int code)
{
    switch (code)
    {
    case 0:
        return "ok";
    case sSEARCH_NO_PLAN_EXISTS:
        return "no-plan-exists";
    case sSEARCH_TIME_LIMIT:
        return "time-limit";
    case sSEARCH_STATE_LIMIT:
        return "state-limit";
    case sSEARCH_NOT_FOUND:
        return "gave-up";
    case sSEARCH_INSTANCE_ERROR:
        return "instance-error";
    default:
        return "code" + std::to_string(code);
    }
}

// Runs in the child: imports, solves, verifies and measures.
Figures measure_Run(const std::string &dir, const Run &run, double time_limit)
{
    Figures figures;
    sGridInstance imported;
    std::string error;
    if (import_MovingAI(dir + "/" + run.m_map + ".map", dir + "/" + run.m_map + "-" + run.m_scen + ".scen",
                        run.m_agents, 0, imported, &error)
        < 0)
    {
        figures.m_result = "import: " + error;
        return figures;
    }
    const sMultirobotInstance &instance = imported.m_instance;
    int robots = instance.m_initial_arrangement.get_RobotCount();
    figures.m_agents = robots;
    figures.m_makespan_lb = 0;
    figures.m_soc_lb = 0;
    for (int r = 1; r <= robots; ++r)
    {
        std::vector<int> distance = distances_From(instance.m_environment,
                                                   instance.m_goal_arrangement.get_RobotLocation(r));
        int d = distance[instance.m_initial_arrangement.get_RobotLocation(r)];
        figures.m_makespan_lb = std::max(figures.m_makespan_lb, d);
        figures.m_soc_lb += d;
    }

    std::unique_ptr<sMultirobotSolver> solver;
    bool standard = run.m_solver == "lacam-standard";
    if (standard)
    {
        sMultirobotSolver_LaCAM *lacam = new sMultirobotSolver_LaCAM();
        lacam->setup_Solver(sLACAM_BOTH, g_seed, 32);
        lacam->setup_Rule(sMoveRule::standard);
        lacam->setup_Deadline(sDeadline::after_Seconds(time_limit));
        solver.reset(lacam);
    }
    else if (run.m_solver == "lacam-raw")
    {
        sMultirobotSolver_LaCAM *lacam = new sMultirobotSolver_LaCAM();
        lacam->setup_Solver(sLACAM_BOTH, g_seed, 32);
        lacam->setup_Refinement(false);
        lacam->setup_Deadline(sDeadline::after_Seconds(time_limit));
        solver.reset(lacam);
    }
    else if (run.m_solver == "lacam-empty" || run.m_solver == "lacam-following")
    {
        sMultirobotSolver_LaCAM *lacam = new sMultirobotSolver_LaCAM();
        lacam->setup_Solver(run.m_solver == "lacam-empty" ? sLACAM_EMPTY_ONLY : sLACAM_FOLLOWING, g_seed);
        lacam->setup_Deadline(sDeadline::after_Seconds(time_limit));
        solver.reset(lacam);
    }
    else
    {
        sSearchSolverOptions options;
        options.m_time_Limit = time_limit;
        int code = create_SearchSolver(run.m_solver, options, solver);
        if (code < 0)
        {
            figures.m_result = "unknown solver";
            return figures;
        }
    }
    auto started = std::chrono::steady_clock::now();
    solver->setup_Instance(instance);
    sMultirobotSolution plan;
    bool solved;
    {
        // Solvers that print their progress would flood the table.
        sOutputScope quiet((FILE *)nullptr);
        solved = solver->solve_Instance(plan);
    }
    figures.m_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    figures.m_result = result_Name(solver->get_Result());
    if (const sMultirobotSolver_LaCAM *lacam = dynamic_cast<const sMultirobotSolver_LaCAM *>(solver.get()))
    {
        figures.m_first_seconds = lacam->get_FirstPlanSeconds();
    }
    if (!solved)
    {
        figures.m_solved = "no";
        if (figures.m_result == "ok")
        {
            figures.m_result = "false-without-code";
        }
        return figures;
    }
    sPlanCheck check = check_Plan(instance, plan, standard ? sMoveRule::standard : sMoveRule::strict);
    if (!check.m_valid)
    {
        figures.m_result = "invalid plan: " + check.to_String();
        return figures;
    }
    figures.m_solved = "yes";
    figures.m_makespan = plan.get_StepCount();
    figures.m_moves = plan.get_MoveCount();
    std::vector<int> last_move(robots + 1, 0);
    for (int step = 0; step < plan.get_StepCount(); ++step)
    {
        for (const sMultirobotSolution::Move &move : plan.m_Steps[step].m_Moves)
        {
            last_move[move.m_robot_id] = step + 1;
        }
    }
    figures.m_soc = 0;
    for (int r = 1; r <= robots; ++r)
    {
        figures.m_soc += last_move[r];
    }
    return figures;
}

std::string encode(const Figures &f)
{
    std::ostringstream out;
    out << f.m_solved << '\t' << f.m_seconds << '\t' << f.m_makespan << '\t' << f.m_makespan_lb << '\t' << f.m_soc
        << '\t' << f.m_soc_lb << '\t' << f.m_moves << '\t' << f.m_agents << '\t' << f.m_first_seconds << '\t'
        << f.m_result;
    return out.str();
}

bool decode(const std::string &text, Figures &f)
{
    std::istringstream in(text);
    if (!(in >> f.m_solved >> f.m_seconds >> f.m_makespan >> f.m_makespan_lb >> f.m_soc >> f.m_soc_lb >> f.m_moves
          >> f.m_agents >> f.m_first_seconds))
    {
        return false;
    }
    in.get();
    std::getline(in, f.m_result);
    return true;
}

// Forks a child for the run; kills it when it outlives the limit by the grace period.
Figures fork_Run(const std::string &dir, const Run &run, double time_limit)
{
    Figures figures;
    int channel[2];
    if (pipe(channel) != 0)
    {
        figures.m_result = "pipe failed";
        return figures;
    }
    fflush(stdout);
    pid_t child = fork();
    if (child < 0)
    {
        close(channel[0]);
        close(channel[1]);
        figures.m_result = "fork failed";
        return figures;
    }
    if (child == 0)
    {
        close(channel[0]);
        std::string text = encode(measure_Run(dir, run, time_limit)) + "\n";
        ssize_t written = write(channel[1], text.data(), text.size());
        _exit(written == (ssize_t)text.size() ? 0 : 1);
    }
    close(channel[1]);
    double grace = time_limit + 30.0;
    auto started = std::chrono::steady_clock::now();
    std::string text;
    char buffer[4096];
    int status = 0;
    bool killed = false;
    struct rusage usage;
    std::memset(&usage, 0, sizeof(usage));
    while (true)
    {
        pid_t done = wait4(child, &status, WNOHANG, &usage);
        if (done == child)
        {
            break;
        }
        if (!killed && std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() > grace)
        {
            kill(child, SIGKILL);
            killed = true;
        }
        usleep(20000);
    }
    ssize_t got;
    while ((got = read(channel[0], buffer, sizeof(buffer))) > 0)
    {
        text.append(buffer, (size_t)got);
    }
    close(channel[0]);
    double peak = usage.ru_maxrss / 1024.0;
    if (killed)
    {
        figures.m_result = "killed after " + std::to_string((int)grace) + " s";
    }
    else if (!decode(text, figures))
    {
        figures.m_result = WIFSIGNALED(status) ? "crashed (signal " + std::to_string(WTERMSIG(status)) + ")"
                                               : "no report";
    }
    figures.m_peak_mb = peak;
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    std::string dir = "/work/shared/movingai";
    double time_limit = 10.0;
    std::vector<Run> runs;
    bool peer_runs = false;
    for (int i = 1; i < argc; ++i)
    {
        std::string arg = argv[i];
        if (arg == "--peers")
        {
            peer_runs = true;
        }
        else if (arg == "--dir" && i + 1 < argc)
        {
            dir = argv[++i];
        }
        else if (arg == "--seed" && i + 1 < argc)
        {
            g_seed = (uint32_t)std::strtoul(argv[++i], nullptr, 10);
        }
        else if (arg == "--time-limit" && i + 1 < argc)
        {
            time_limit = std::atof(argv[++i]);
        }
        else
        {
            Run run;
            if (!parse_Run(arg, run))
            {
                std::fprintf(stderr, "usage: %s [--dir DIR] [--time-limit S] [--seed N] [--peers] [MAP,SCEN,AGENTS,SOLVER ...]\n",
                             argv[0]);
                return 1;
            }
            runs.push_back(run);
        }
    }
    PeerTable peers = read_Peers(dir, peer_runs ? &runs : nullptr);
    if (runs.empty())
    {
        runs = default_Runs();
    }

    std::printf("%-24s %-9s %6s %-14s %-6s %8s %7s %6s %6s %6s %8s %8s %7s %7s %6s %8s %8s %8s  %s\n", "map", "scen",
                "agents", "solver", "solved", "time_s", "first_s", "mksp", "mk_lb", "mk/lb", "soc", "soc_lb", "soc/lb",
                "peak_mb", "peer_mk", "mk/peer", "l3_soc", "soc/l3", "result");
    int solved = 0;
    for (const Run &run : runs)
    {
        Figures f = fork_Run(dir, run, time_limit);
        solved += f.m_solved == "yes";
        double mk_ratio = f.m_makespan > 0 && f.m_makespan_lb > 0 ? (double)f.m_makespan / f.m_makespan_lb : 0.0;
        double soc_ratio = f.m_soc > 0 && f.m_soc_lb > 0 ? (double)f.m_soc / f.m_soc_lb : 0.0;
        // The better peer makespan, and LaCAM3's sum of costs, where the peers found plans.
        std::string peer_mk = "-", mk_peer = "-", l3_soc = "-", soc_l3 = "-";
        auto peer = peers.find(peer_Key(run.m_map, run.m_scen, f.m_agents));
        if (peer != peers.end())
        {
            int best = 0;
            for (int mk : {peer->second.m_lacam3_makespan, peer->second.m_lacam2_makespan})
            {
                best = mk > 0 && (best == 0 || mk < best) ? mk : best;
            }
            char text[32];
            if (best > 0)
            {
                peer_mk = std::to_string(best);
                std::snprintf(text, sizeof(text), "%.3f", f.m_makespan > 0 ? (double)f.m_makespan / best : 0.0);
                mk_peer = text;
            }
            if (peer->second.m_lacam3_soc > 0)
            {
                l3_soc = std::to_string(peer->second.m_lacam3_soc);
                std::snprintf(text, sizeof(text), "%.3f",
                              f.m_soc > 0 ? (double)f.m_soc / peer->second.m_lacam3_soc : 0.0);
                soc_l3 = text;
            }
        }
        std::printf("%-24s %-9s %6d %-14s %-6s %8.3f %7.3f %6d %6d %6.2f %8lld %8lld %7.2f %7.1f %6s %8s %8s %8s  %s\n",
                    run.m_map.c_str(), run.m_scen.c_str(), f.m_agents, run.m_solver.c_str(), f.m_solved.c_str(),
                    f.m_seconds, f.m_first_seconds, f.m_makespan, f.m_makespan_lb, mk_ratio, f.m_soc, f.m_soc_lb,
                    soc_ratio, f.m_peak_mb, peer_mk.c_str(), mk_peer.c_str(), l3_soc.c_str(), soc_l3.c_str(),
                    f.m_result.c_str());
        std::fflush(stdout);
    }
    std::printf("solved %d of %zu runs (time limit %.1f s)\n", solved, runs.size(), time_limit);
    return 0;
}
