// The library from C++ on benchmark files: a MovingAI map and scenario read into a grid
// instance, planned by LaCAM, the plan checked under the strict movement rule, and written as
// a file of the common MAPF visualiser.
//
//   movingai_plan MAP SCENARIO AGENTS OUTPUT
//
// Exit status 0 when a valid plan was written, 1 otherwise.
#include <varno/varno.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

using namespace sVarno;

namespace
{

int fail(const std::string &message)
{
    fprintf(stderr, "movingai_plan: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5)
        return fail("usage: movingai_plan MAP SCENARIO AGENTS OUTPUT");
    const std::string map = argv[1], scenario = argv[2], output = argv[4];
    std::string error;
    sGridInstance grid;
    if (import_MovingAI(map, scenario, atoi(argv[3]), 0, grid, &error) < 0)
        return fail(error);

    sSearchSolverOptions options;
    options.m_time_Limit = 30.0;
    std::unique_ptr<sMultirobotSolver> solver;
    if (create_SearchSolver("lacam", options, solver) < 0)
        return fail("no lacam solver");
    sMultirobotSolution solution;
    bool solved;
    {
        // The solvers report progress through the library's output sink; keep it quiet.
        sOutputScope quiet(nullptr);
        solver->setup_Instance(grid.m_instance);
        solved = solver->solve_Instance(solution);
    }
    if (!solved)
        return fail("lacam found no plan (result " + std::to_string(solver->get_Result()) + ")");
    sPlanCheck check = check_Plan(grid.m_instance, solution, sMoveRule::strict);
    if (!check.m_valid)
        return fail("the plan does not hold: " + check.to_String());

    // The visualiser file replaces OUTPUT only once it is completely written.
    sOutputFile file;
    if (file.open(output, {map, scenario}, &error) < 0
        || write_VisualizerPlan(file.stream(), grid, solution, map, "varno-lacam", &error) < 0
        || file.commit(&error) < 0)
        return fail(error);
    sPlanFigures figures;
    if (calc_PlanFigures(grid.m_instance, solution, figures) < 0)
        return fail("no lower bounds");
    printf("agents: %d\nmakespan: %d (lower bound %d)\nsum of costs: %lld (lower bound %lld)\nwrote %s\n",
           grid.m_instance.m_initial_arrangement.get_RobotCount(), figures.m_makespan, figures.m_makespan_lb,
           figures.m_soc, figures.m_soc_lb, quote_Path(output).c_str());
    return 0;
}
