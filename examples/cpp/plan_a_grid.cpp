// The library from C++: a small warehouse grid drawn as text, eight robots with crossing
// goals, planned by LaCAM from the solver catalog, checked move by move and measured
// against the lower bounds a benchmark table reports.
//
//   plan_a_grid [SOLVER]     SOLVER: any name of list_SearchSolvers() (default lacam)
//
// Exit status 0 when a valid plan was found, 1 otherwise.
#include <varno/varno.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace sVarno;

namespace
{

// '.' free, '@' blocked; robots at digits 1-8, their goals at the letters a-h.
const char *const GRID[] = {
    "1.........a", "2.@@.@@.@.b", "3.........c", "4.@@.@@.@.d",
    "e.........5", "f.@@.@@.@.6", "g.........7", "h.@@.@@.@.8",
};

} // namespace

int main(int argc, char **argv)
{
    const std::string solver_name = argc > 1 ? argv[1] : "lacam";
    const int height = int(sizeof(GRID) / sizeof(GRID[0]));
    const int width = int(std::string(GRID[0]).size());

    // One vertex per free cell in row-major order, joined to its right and lower neighbours.
    std::vector<int> vertex(size_t(width * height), -1);
    int vertices = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (GRID[y][x] != '@')
                vertex[size_t(y * width + x)] = vertices++;
    sUndirectedGraph graph;
    graph.add_Vertices(vertices);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            int v = vertex[size_t(y * width + x)];
            if (v < 0)
                continue;
            if (x + 1 < width && vertex[size_t(y * width + x + 1)] >= 0)
                graph.add_Edge(v, vertex[size_t(y * width + x + 1)]);
            if (y + 1 < height && vertex[size_t((y + 1) * width + x)] >= 0)
                graph.add_Edge(v, vertex[size_t((y + 1) * width + x)]);
        }

    const int robots = 8;
    sRobotArrangement start(vertices, robots), goal(vertices, robots);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            char c = GRID[y][x];
            if (c >= '1' && c <= '8')
                start.place_Robot(c - '0', vertex[size_t(y * width + x)]);
            else if (c >= 'a' && c <= 'h')
                goal.place_Robot(c - 'a' + 1, vertex[size_t(y * width + x)]);
        }
    sMultirobotInstance instance(graph, start, goal);

    sSearchSolverOptions options;
    options.m_time_Limit = 10.0;
    std::unique_ptr<sMultirobotSolver> solver;
    std::string description;
    if (create_SearchSolver(solver_name, options, solver, &description) < 0)
    {
        fprintf(stderr, "plan_a_grid: no solver named '%s'\n", solver_name.c_str());
        return 1;
    }
    sMultirobotSolution solution;
    bool solved;
    {
        // The solvers report progress through the library's output sink; keep it quiet.
        sOutputScope quiet(nullptr);
        solver->setup_Instance(instance);
        solved = solver->solve_Instance(solution);
    }
    if (!solved)
    {
        fprintf(stderr, "plan_a_grid: %s found no plan (result %d)\n", description.c_str(), solver->get_Result());
        return 1;
    }
    sRobotArrangement end;
    solution.execute_Solution(start, end);
    if (!sMultirobotSolutionCompressor::verify_Unfolding(start, solution, graph) || !(end == goal))
    {
        fprintf(stderr, "plan_a_grid: the plan breaks the movement rule or misses a goal\n");
        return 1;
    }
    sPlanFigures figures;
    if (calc_PlanFigures(instance, solution, figures) < 0)
        return 1;
    printf("solver: %s\nmakespan: %d (lower bound %d)\nsum of costs: %lld (lower bound %lld)\nmoves: %d\n",
           description.c_str(), figures.m_makespan, figures.m_makespan_lb, figures.m_soc, figures.m_soc_lb,
           figures.m_moves);
    return 0;
}
