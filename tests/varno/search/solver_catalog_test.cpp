/*
 * Checks the table that turns a solver name and a set of options into a solver object. The tests
 * list the names, build a solver for each name and heuristic, and run it on a small instance. They
 * also compare the description handed back with the expected wording, and check the error codes
 * for bad input together with what happens to the output arguments.
 */
#include "varno/search/solver_catalog.h"

#include "search_fixture.h"

#include "varno/core/output.h"
#include "varno/core/types.h"

#include <gtest/gtest.h>

namespace
{

using namespace search_test;

TEST(SolverCatalog, ListsTheCommandLineNames)
{
    std::vector<std::string> names = list_SearchSolvers();
    std::vector<std::string> expected = {"whca", "hca", "astar", "idastar", "id", "push-rotate"};
    // The size check has to stop the test on failure, because the next line forms names.begin() +
    // 6. Only the first six names and their order are fixed, so a solver appended to the table
    // does not break this test.
    ASSERT_GE(names.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + expected.size()), expected);
    EXPECT_EQ(list_SearchHeuristics(), (std::vector<std::string>{"trivial", "placement", "distance"}));
    EXPECT_TRUE(is_SearchSolverHeuristic("whca"));
    EXPECT_FALSE(is_SearchSolverHeuristic("id"));
    EXPECT_FALSE(is_SearchSolverHeuristic("nonsense"));
}

// Every solver of the table, with every heuristic it reads, plans a small instance legally.
TEST(SolverCatalog, EveryNameBuildsAWorkingSolver)
{
    sMultirobotInstance instance = make_Instance(make_Grid(3, 3), {0, 1, 2}, {2, 0, 5});
    for (const std::string &name : list_SearchSolvers())
    {
        // A solver that reads no heuristic runs once, with a name that is still valid: the refusal
        // test below shows that "id" with an unknown heuristic is an error.
        std::vector<std::string> heuristics = {"distance"};
        if (is_SearchSolverHeuristic(name))
        {
            heuristics = list_SearchHeuristics();
        }
        for (const std::string &heuristic : heuristics)
        {
            SCOPED_TRACE(name + " / " + heuristic);
            sSearchSolverOptions options;
            options.m_heuristic = heuristic;
            std::unique_ptr<sMultirobotSolver> solver;
            ASSERT_EQ(create_SearchSolver(name, options, solver), 0);
            ASSERT_TRUE(solver);
            sMultirobotSolution solution;
            bool solved;
            {
                sOutputScope quiet(nullptr);
                solver->setup_Instance(instance);
                solved = solver->solve_Instance(solution);
            }
            // WHCA* may give up (it is incomplete); every other solver here is complete.
            if (name != "whca")
            {
                ASSERT_TRUE(solved);
            }
            // A WHCA* run that gives up is accepted, but a plan it does return is held to the same
            // checks as the others.
            if (solved)
            {
                EXPECT_EQ(solver->get_Result(), 0);
                EXPECT_EQ(check_Parallel(instance, solution), "");
            }
        }
    }
}

TEST(SolverCatalog, DescriptionsNameTheConfiguration)
{
    struct Case
    {
        const char *name;
        const char *text;
    } cases[] = {
        {"whca", "WHCA* (window 16, at most 1000 windows) with the distance heuristic"},
        {"hca", "HCA* with the distance heuristic"},
        {"astar", "A* with the distance heuristic"},
        {"idastar", "IDA* (threshold limit -1) with the distance heuristic"},
        {"id", "ID (depth limit -1)"},
        {"push-rotate", "push and rotate"},
    };
    for (const Case &c : cases)
    {
        std::unique_ptr<sMultirobotSolver> solver;
        std::string description;
        // Default options are passed, so the expected texts also pin the defaults: window 16, 1000
        // windows and limits of -1.
        ASSERT_EQ(create_SearchSolver(c.name, sSearchSolverOptions(), solver, &description), 0);
        EXPECT_EQ(description, c.text);
    }
}

TEST(SolverCatalog, BadNamesAndOptionsAreRefused)
{
    // The "WHCA" row shows that names are case-sensitive, and the "id" row that the heuristic name
    // is checked even for a solver that does not read it.
    struct Case
    {
        const char *name;
        const char *heuristic;
        int window;
        int window_limit;
        double time_limit;
        int expected;
    } cases[] = {
        {"nonsense", "distance", 16, 1000, -1, sSEARCH_SOLVER_NAME_ERROR},
        {"", "distance", 16, 1000, -1, sSEARCH_SOLVER_NAME_ERROR},
        {"WHCA", "distance", 16, 1000, -1, sSEARCH_SOLVER_NAME_ERROR},
        {"whca", "manhattan", 16, 1000, -1, sSEARCH_OPTION_ERROR},
        {"id", "manhattan", 16, 1000, -1, sSEARCH_OPTION_ERROR},
        {"whca", "distance", 0, 1000, -1, sSEARCH_OPTION_ERROR},
        {"whca", "distance", 16, 0, -1, sSEARCH_OPTION_ERROR},
        {"astar", "distance", 16, 1000, std::nan(""), sSEARCH_OPTION_ERROR},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " / " + c.heuristic);
        sSearchSolverOptions options;
        options.m_heuristic = c.heuristic;
        options.m_window = c.window;
        options.m_window_Limit = c.window_limit;
        options.m_time_Limit = c.time_limit;
        // The pointer starts out holding a solver, so finding it empty afterwards proves that a
        // refusal clears it. The description is treated the other way and must keep its old text.
        std::unique_ptr<sMultirobotSolver> solver(new sMultirobotSolver_ID());
        std::string description = "untouched";
        EXPECT_EQ(create_SearchSolver(c.name, options, solver, &description), c.expected);
        EXPECT_FALSE(solver);
        EXPECT_EQ(description, "untouched");
    }
}

} // namespace
