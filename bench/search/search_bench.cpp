// Speed of the search solvers: A* under the distance heuristic (expanded states per second)
// and WHCA* on a 32 x 32 grid with 10 % obstacles and 50 robots (time to a full solution).
#include "varno/search/astar.h"
#include "varno/search/cooperative.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <deque>
#include <random>
#include <set>
#include <vector>

using namespace sVarno;

namespace
{

// Grid of width x height cells, row-major; a blocked cell keeps its vertex but no edges.
sUndirectedGraph make_Grid(int width, int height, const std::vector<bool> &blocked)
{
    sUndirectedGraph graph;
    graph.add_Vertices(width * height);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            int v = y * width + x;
            if (blocked[v])
            {
                continue;
            }
            if (x + 1 < width && !blocked[v + 1])
            {
                graph.add_Edge(v, v + 1);
            }
            if (y + 1 < height && !blocked[v + width])
            {
                graph.add_Edge(v, v + width);
            }
        }
    }
    return graph;
}

// The vertices of the largest component.
std::vector<int> largest_Component(const sUndirectedGraph &graph)
{
    int n = graph.get_VertexCount();
    std::vector<int> label(n, -1);
    std::vector<int> best;
    for (int root = 0; root < n; ++root)
    {
        if (label[root] >= 0)
        {
            continue;
        }
        std::vector<int> component = {root};
        label[root] = root;
        for (size_t i = 0; i < component.size(); ++i)
        {
            for (const sArc *arc : graph.get_Vertex(component[i])->m_Neighbors)
            {
                int u = arc->m_target->m_id;
                if (label[u] < 0)
                {
                    label[u] = root;
                    component.push_back(u);
                }
            }
        }
        if (component.size() > best.size())
        {
            best = component;
        }
    }
    return best;
}

sMultirobotInstance grid_Instance(int width, int height, double obstacles, int robots, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<bool> blocked(width * height, false);
    std::vector<int> cells(width * height);
    for (int v = 0; v < width * height; ++v)
    {
        cells[v] = v;
    }
    std::shuffle(cells.begin(), cells.end(), random);
    for (int i = 0; i < (int)(obstacles * width * height); ++i)
    {
        blocked[cells[i]] = true;
    }
    sUndirectedGraph graph = make_Grid(width, height, blocked);
    std::vector<int> free = largest_Component(graph);
    sRobotArrangement initial(width * height, robots), goal(width * height, robots);
    std::shuffle(free.begin(), free.end(), random);
    for (int r = 1; r <= robots; ++r)
    {
        initial.place_Robot(r, free[r - 1]);
    }
    std::shuffle(free.begin(), free.end(), random);
    for (int r = 1; r <= robots; ++r)
    {
        goal.place_Robot(r, free[r - 1]);
    }
    return sMultirobotInstance(graph, initial, goal);
}

void BM_AstarDistance(benchmark::State &state)
{
    sMultirobotInstance instance = grid_Instance((int)state.range(0), (int)state.range(0), 0.0, (int)state.range(1),
                                                 11);
    int64_t expansions = 0;
    int moves = 0;
    for (auto _ : state)
    {
        sAstarHeuristic_Distance distance;
        sMultirobotSolver_Astar astar;
        astar.setup_Solver(&distance);
        astar.setup_Instance(instance);
        sMultirobotSolution solution;
        if (!astar.solve_Instance(solution))
        {
            state.SkipWithError("no solution");
            break;
        }
        // Every expanded state but the one whose successor was the goal is closed.
        expansions += (int64_t)astar.m_closed_States.size() + 1;
        moves = solution.get_MoveCount();
    }
    state.SetItemsProcessed(expansions);
    state.counters["expansions_per_solve"] = benchmark::Counter((double)expansions / state.iterations());
    state.counters["moves"] = moves;
}
// Arguments: grid side, robots.
BENCHMARK(BM_AstarDistance)->Args({4, 4})->Args({5, 3})->Args({6, 4})->Unit(benchmark::kMillisecond);

void BM_WHCAstarGrid32(benchmark::State &state)
{
    sMultirobotInstance instance = grid_Instance(32, 32, 0.10, 50, (unsigned)state.range(1));
    int window = (int)state.range(0);
    int steps = 0, moves = 0;
    for (auto _ : state)
    {
        sAstarHeuristic_Distance distance;
        sMultirobotSolver_WHCAstar whca;
        whca.setup_Solver(&distance, window, 1000);
        whca.setup_Instance(instance);
        sMultirobotSolution solution;
        if (!whca.solve_Instance(solution))
        {
            state.SkipWithError("no full solution within 1000 windows");
            break;
        }
        steps = solution.get_StepCount();
        moves = solution.get_MoveCount();
    }
    state.counters["makespan"] = steps;
    state.counters["moves"] = moves;
}
// Arguments: window size, instance seed. Not every seed is solvable this way: a robot that
// cannot leave its vertex at the first step of a window (no robot waits at time 0) fails the
// whole search; seeds 1, 3 and 6 are solved with windows of 16 and 32.
BENCHMARK(BM_WHCAstarGrid32)->Args({16, 1})->Args({16, 3})->Args({16, 6})->Args({32, 1})->Unit(benchmark::kMillisecond);

} // namespace
