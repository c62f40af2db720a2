/*
 * Pins down the solver registry: the names it lists, the option flags in its rows, the defaults of
 * sSearchSolverOptions, and what create_SearchSolver returns, describes and builds for good and
 * bad input. The tests share one contract: a result of 0 comes with a solver, and an error code
 * leaves the pointer empty. Where a solver is run, setup_Instance comes before solve_Instance and
 * the plan is replayed by check_Parallel from the fixture. The expected tables are written out by
 * hand, so a new solver or a changed default needs an edit here as well.
 */
#include "varno/search/registry.h"

#include "varno/compressor/optimal.h"

#include "search_fixture.h"

#include "varno/core/output.h"
#include "varno/core/types.h"

#include <gtest/gtest.h>

namespace
{

using namespace search_test;

TEST(SolverRegistry, ListsTheCommandLineNames)
{
    std::vector<std::string> names = list_SearchSolvers();
    std::vector<std::string> expected = {"whca", "hca", "astar", "idastar", "id", "push-rotate"};
    // The size is asserted first because the next line builds a range of expected.size() names; on
    // a shorter list that iterator would run past the end. Only this prefix is compared, so names
    // after push-rotate do not fail the test.
    ASSERT_GE(names.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + expected.size()), expected);
    EXPECT_EQ(list_SearchHeuristics(), (std::vector<std::string>{"trivial", "placement", "distance"}));
    EXPECT_TRUE(is_SearchSolverHeuristic("whca"));
    EXPECT_FALSE(is_SearchSolverHeuristic("id"));
    EXPECT_FALSE(is_SearchSolverHeuristic("nonsense"));
}

// Every name the front ends accept, sat last, and what each reads: the tool's --help, bench
// suites and Python's keyword arguments are built from these rows.
TEST(SolverRegistry, NamesTheOptionsEachSolverReads)
{
    EXPECT_EQ(list_SolverNames(),
              (std::vector<std::string>{"whca", "hca", "astar", "idastar", "id", "push-rotate", "lacam", "sat"}));
    // Dropping the last name must leave exactly the search solvers, so this holds only while sat
    // is the last row.
    std::vector<std::string> search = list_SolverNames();
    search.pop_back();
    EXPECT_EQ(list_SearchSolvers(), search);
    struct Case
    {
        const char *name;
        unsigned options;
        bool stores_states;
    } cases[] = {
        {"whca", sSOLVER_HEURISTIC | sSOLVER_STATE_LIMIT | sSOLVER_WINDOW | sSOLVER_WINDOW_LIMIT, false},
        {"hca", sSOLVER_HEURISTIC | sSOLVER_STATE_LIMIT, false},
        {"astar", sSOLVER_HEURISTIC | sSOLVER_STATE_LIMIT, true},
        {"idastar", sSOLVER_HEURISTIC | sSOLVER_STATE_LIMIT | sSOLVER_LIMIT, false},
        {"id", sSOLVER_LIMIT | sSOLVER_STATE_LIMIT, false},
        {"push-rotate", sSOLVER_RULE | sSOLVER_SEED, false},
        {"lacam", sSOLVER_STATE_LIMIT | sSOLVER_RULE | sSOLVER_SEED, true},
        {"sat", sSOLVER_ENCODING | sSOLVER_SAT_BACKEND | sSOLVER_SAT_SOLVER | sSOLVER_MAX_MAKESPAN | sSOLVER_RULE,
         false},
    };
    // The counts must agree, so a solver added to the registry fails here until it gets a row
    // above.
    ASSERT_EQ(list_Solvers().size(), sizeof(cases) / sizeof(cases[0]));
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        const sSolverEntry *entry = find_Solver(c.name);
        // An assertion rather than an expectation, since the pointer is dereferenced right after
        // it.
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->m_options, c.options);
        EXPECT_EQ(entry->m_stores_States, c.stores_states);
        EXPECT_STRNE(entry->m_summary, "");
        // Walks the single bits 1, 2, 4 and so on up to sSOLVER_RULE and asks is_SolverOption
        // about each, so a flag the solver does not read must answer false too. A flag with a
        // value above sSOLVER_RULE would be covered by the comparison of m_options only.
        for (unsigned bit = 1; bit <= sSOLVER_RULE; bit <<= 1)
            EXPECT_EQ(is_SolverOption(c.name, sSolverOption(bit)), (c.options & bit) != 0) << bit;
    }
    // Lookup is case-sensitive, and an unknown name gives a null entry rather than an error.
    EXPECT_EQ(find_Solver("SAT"), nullptr);
    EXPECT_FALSE(is_SolverOption("nonsense", sSOLVER_HEURISTIC));
}

// The standard rule only for the solvers that have it; the others say so with their own code.
TEST(SolverRegistry, TheStandardRuleOnlyWhereASolverHasIt)
{
    sSearchSolverOptions options;
    options.m_rule = sMoveRule::standard;
    for (const sSolverEntry &entry : list_Solvers())
    {
        SCOPED_TRACE(entry.m_name);
        std::unique_ptr<sMultirobotSolver> solver;
        int result = create_SearchSolver(entry.m_name, options, solver);
        // The expected code follows from the row's own flag, so table and factory cannot drift
        // apart. sat passes here with its default compact encoding; the same rule is refused with
        // heuristic-differential in SatByNameAndItsOptions, so the flag speaks for the solver, not
        // for each of its configurations.
        EXPECT_EQ(result, (entry.m_options & sSOLVER_RULE) ? 0 : sSEARCH_RULE_ERROR);
        EXPECT_EQ(solver != nullptr, result == 0);
    }
}

// The front ends' defaults: the in-process back end, while the library's own stays the program.
TEST(SolverRegistry, DefaultsOfTheOptions)
{
    sSearchSolverOptions options;
    EXPECT_EQ(options.m_heuristic, "distance");
    EXPECT_EQ(options.m_window, 16);
    EXPECT_EQ(options.m_window_Limit, 1000);
    EXPECT_EQ(options.m_limit, -1);
    EXPECT_EQ(options.m_state_Limit, sStateLimit(0));
    EXPECT_EQ(options.m_encoding, "compact");
    EXPECT_EQ(options.m_objective, sSATObjective::makespan_soc);
    EXPECT_EQ(options.m_max_CNF_MB, 2048);
    EXPECT_EQ(options.m_sat_Backend, sSAT_BACKEND_CADICAL);
    EXPECT_EQ(options.m_sat_Solver, "minisat");
    EXPECT_EQ(options.m_max_Makespan, -1);
    EXPECT_EQ(sSAT_BACKEND_DEFAULT, sSAT_BACKEND_PROGRAM);
}

// sat by name plans optimally in process; its own options are checked like the others'.
TEST(SolverRegistry, SatByNameAndItsOptions)
{
    // Robots 1, 2 and 3 stand on the top row (0, 1, 2) and must reach 2, 0 and 5. Robots 1 and 2
    // have to change their order, which the row alone does not allow, so the plan must use the
    // cells below.
    sMultirobotInstance instance = make_Instance(make_Grid(3, 3), {0, 1, 2}, {2, 0, 5});
    std::unique_ptr<sMultirobotSolver> solver;
    std::string description;
    ASSERT_EQ(create_SearchSolver("sat", sSearchSolverOptions(), solver, &description), 0);
    EXPECT_EQ(description, "makespan-optimal SAT search, compact encoding, strict rule, cadical in process");
    sMultirobotSolution solution;
    {
        sOutputScope quiet(nullptr);
        solver->setup_Instance(instance);
        ASSERT_TRUE(solver->solve_Instance(solution));
    }
    EXPECT_EQ(check_Parallel(instance, solution), "");
    // The proof of optimality is asked of the concrete class; the cast gives null if the name sat
    // built anything else.
    const sMultirobotSolver_SAT *sat = dynamic_cast<const sMultirobotSolver_SAT *>(solver.get());
    ASSERT_NE(sat, nullptr);
    EXPECT_TRUE(sat->is_OptimalityProved());

    // One options object is changed step by step from here on: refused with the default compact
    // encoding, accepted with heuristic-differential, then refused again for the standard rule.
    // The order of the assignments therefore matters.
    sSearchSolverOptions program;
    program.m_sat_Backend = sSAT_BACKEND_PROGRAM;
    program.m_sat_Solver = "/usr/bin/minisat";
    // The compact formula is built in process only; a program takes one of the compressor's.
    EXPECT_EQ(create_SearchSolver("sat", program, solver, &description), sSEARCH_OPTION_ERROR);
    program.m_encoding = "heuristic-differential";
    ASSERT_EQ(create_SearchSolver("sat", program, solver, &description), 0);
    EXPECT_EQ(description,
              "makespan-optimal SAT search, heuristic-differential encoding, strict rule, solver /usr/bin/minisat");
    program.m_rule = sMoveRule::standard;
    EXPECT_EQ(create_SearchSolver("sat", program, solver, &description), sSEARCH_RULE_ERROR);

    // Each row has one thing wrong: an unknown encoding, an encoding name sat does not take, a
    // back end number outside the accepted ones, and two program names, one with a shell separator
    // and one empty. The program names are paired with the program back end, which is the one that
    // uses them.
    struct Case
    {
        const char *encoding;
        int backend;
        const char *sat_solver;
    } bad[] = {
        {"nonsense", sSAT_BACKEND_CADICAL, "minisat"},
        {"puzzle", sSAT_BACKEND_CADICAL, "minisat"},
        {"heuristic-differential", 7, "minisat"},
        {"heuristic-differential", sSAT_BACKEND_PROGRAM, "minisat; rm -rf x"},
        {"heuristic-differential", sSAT_BACKEND_PROGRAM, ""},
    };
    for (const Case &c : bad)
    {
        SCOPED_TRACE(std::string(c.encoding) + " / " + c.sat_solver);
        // Options are made anew for each row, so one refused value cannot be the cause of the next
        // refusal.
        sSearchSolverOptions options;
        options.m_encoding = c.encoding;
        options.m_sat_Backend = sSATBackend(c.backend);
        options.m_sat_Solver = c.sat_solver;
        EXPECT_EQ(create_SearchSolver("sat", options, solver), sSEARCH_OPTION_ERROR);
        EXPECT_FALSE(solver);
    }
}

// Every solver of the table, with every heuristic it reads, plans a small instance legally.
TEST(SolverRegistry, EveryNameBuildsAWorkingSolver)
{
    sMultirobotInstance instance = make_Instance(make_Grid(3, 3), {0, 1, 2}, {2, 0, 5});
    for (const std::string &name : list_SearchSolvers())
    {
        // A solver that reads no heuristic is run once, with the default name; the others run once
        // for each listed heuristic.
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
            // Declared outside the block because the result is needed after the output scope has
            // ended.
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
            // For whca a failure to solve is accepted, but a plan it does return must pass the
            // same checks as the others.
            if (solved)
            {
                EXPECT_EQ(solver->get_Result(), 0);
                // A plan with one move per step passes as well, since check_Parallel only asks
                // that a destination be empty at the start of the step and entered once.
                EXPECT_EQ(check_Parallel(instance, solution), "");
            }
        }
    }
}

TEST(SolverRegistry, DescriptionsNameTheConfiguration)
{
    // The numbers in the texts come from the default options: window 16, 1000 windows and limit
    // -1. Changing one of those defaults changes the text expected here.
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
        ASSERT_EQ(create_SearchSolver(c.name, sSearchSolverOptions(), solver, &description), 0);
        EXPECT_EQ(description, c.text);
    }
}

TEST(SolverRegistry, BadNamesAndOptionsAreRefused)
{
    // The first three rows fail on the name: unknown, empty and in the wrong case. The rest fail
    // on one option. The id row shows that the heuristic's name is checked even for a solver that
    // does not read it, and the last row uses NaN, which compares false with every number and so
    // slips through a simple range test.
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
        // The pointer starts out holding a live solver, so finding it empty afterwards proves that
        // a refusal clears it; starting from null would prove nothing.
        std::unique_ptr<sMultirobotSolver> solver(new sMultirobotSolver_ID());
        // The marker text shows that a refused call does not write the description.
        std::string description = "untouched";
        EXPECT_EQ(create_SearchSolver(c.name, options, solver, &description), c.expected);
        EXPECT_FALSE(solver);
        EXPECT_EQ(description, "untouched");
    }
}

} // namespace
