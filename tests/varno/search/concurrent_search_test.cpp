// Searches on several threads at once, as a server or the Python module runs them: each gives
// the plan it gives alone. Run under ThreadSanitizer in CI, where a shared counter or table
// that the threads write without care is reported.
#include "varno/search/registry.h"

#include "search_fixture.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

using namespace sVarno;
using namespace search_test;

namespace
{

struct Outcome
{
    bool m_solved = false;
    std::vector<std::vector<int>> m_moves;
};

Outcome solve_With(const std::string &name, const sMultirobotInstance &instance)
{
    sSearchSolverOptions options;
    options.m_time_Limit = 20.0;
    std::unique_ptr<sMultirobotSolver> solver;
    Outcome outcome;
    if (create_SearchSolver(name, options, solver) < 0)
    {
        return outcome;
    }
    solver->setup_Instance(instance);
    sMultirobotSolution solution;
    outcome.m_solved = solver->solve_Instance(solution);
    outcome.m_moves = moves_Of(solution);
    return outcome;
}

} // namespace

TEST(ConcurrentSearch, EverySolverOnFourThreadsGivesThePlansOfOne)
{
    std::mt19937 random(23);
    std::vector<sMultirobotInstance> instances;
    for (int k = 0; k < 4; ++k)
    {
        instances.push_back(random_Instance(make_Grid(3, 3), 2 + k % 2, random));
    }
    for (const std::string &name : list_SearchSolvers())
    {
        SCOPED_TRACE(name);
        std::vector<Outcome> alone;
        for (const sMultirobotInstance &instance : instances)
        {
            alone.push_back(solve_With(name, instance));
        }
        std::vector<Outcome> together(instances.size());
        std::vector<std::thread> threads;
        for (size_t k = 0; k < instances.size(); ++k)
        {
            threads.emplace_back([&, k]() { together[k] = solve_With(name, instances[k]); });
        }
        for (std::thread &thread : threads)
        {
            thread.join();
        }
        for (size_t k = 0; k < instances.size(); ++k)
        {
            EXPECT_EQ(together[k].m_solved, alone[k].m_solved) << "instance " << k;
            EXPECT_EQ(together[k].m_moves, alone[k].m_moves) << "instance " << k;
        }
    }
}
