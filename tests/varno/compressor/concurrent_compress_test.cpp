// Compressions with the in-process SAT back end on several threads at once, each with its own
// compressor, as the Python module runs them: each gives the plan it gives alone. Run under
// ThreadSanitizer in CI.
#include "varno/compressor/compressor.h"
#include "varno/search/registry.h"

#include "tests/varno/search/search_fixture.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

using namespace sVarno;
using namespace search_test;

namespace
{

// Solves four random grid instances, shortens each plan once alone and once on its own thread, and
// requires both results to match. Each optimize_Plan call builds its own compressor, so the
// threads share only the inputs, which they read. A negative return from the compressor becomes
// the marker {{-1}}, which the test rejects separately.
std::vector<std::vector<int>> optimize_Plan(const sMultirobotInstance &instance, const sMultirobotSolution &plan)
{
    sMultirobotSolutionCompressor compressor("minisat", -1, 20, 4, 1,
                                             sMultirobotSolutionCompressor::ENCODING_HEURISTIC_DIFFERENTIAL);
    compressor.setup_SATBackend(sSAT_BACKEND_CADICAL);
    sMultirobotSolution result;
    if (compressor.optimize_Solution(instance.m_initial_arrangement, plan, instance.m_environment, result) < 0)
    {
        return {{-1}};
    }
    return moves_Of(result);
}

} // namespace

TEST(ConcurrentCompress, InProcessCompressionsOnFourThreadsGiveThePlansOfOne)
{
    std::mt19937 random(31);
    std::vector<sMultirobotInstance> instances;
    std::vector<sMultirobotSolution> plans;
    // An instance the search solver fails on is dropped and another is drawn, so the loop ends
    // with four solved pairs; the fixed seed makes the draws repeatable.
    while (instances.size() < 4)
    {
        sMultirobotInstance instance = random_Instance(make_Grid(4, 4), 4, random);
        std::unique_ptr<sMultirobotSolver> solver;
        ASSERT_EQ(create_SearchSolver("whca", sSearchSolverOptions(), solver), 0);
        solver->setup_Instance(instance);
        sMultirobotSolution plan;
        if (solver->solve_Instance(plan))
        {
            instances.push_back(instance);
            plans.push_back(plan);
        }
    }
    std::vector<std::vector<std::vector<int>>> alone, together(instances.size());
    for (size_t k = 0; k < instances.size(); ++k)
    {
        alone.push_back(optimize_Plan(instances[k], plans[k]));
    }
    std::vector<std::thread> threads;
    for (size_t k = 0; k < instances.size(); ++k)
    {
        // The index k is captured by value because the loop changes it; together already has its
        // full size, so each thread writes its own element and nothing is reallocated.
        threads.emplace_back([&, k]() { together[k] = optimize_Plan(instances[k], plans[k]); });
    }
    for (std::thread &thread : threads)
    {
        thread.join();
    }
    for (size_t k = 0; k < instances.size(); ++k)
    {
        // Without this check, two failed runs would both give {{-1}} and compare as equal.
        EXPECT_NE(alone[k], (std::vector<std::vector<int>>{{-1}})) << "instance " << k;
        EXPECT_EQ(together[k], alone[k]) << "instance " << k;
    }
}
