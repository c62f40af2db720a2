// The compact encoding and the bounds-first optimal solver: satisfiable exactly from the
// breadth-first optimum on, under both movement rules; the optimum agrees with the described
// encodings through both back ends; the ways a solve ends without asking, or with a bound.
#include "varno/compressor/compact.h"
#include "varno/compressor/optimal.h"
#include "varno/compressor/sat_backend.h"
#include "varno/core/plan_check.h"
#include "local_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <queue>

using namespace sLocalTest;

namespace
{

// Fewest parallel steps under the standard rule (no shared vertex, no swap along an edge), by
// breadth-first search over whole arrangements; -1 when unreachable.
int standard_Optimum(const sMultirobotInstance &instance)
{
    const sUndirectedGraph &graph = instance.m_environment;
    int R = instance.m_initial_arrangement.get_RobotCount();
    std::vector<int> first(R), last(R);
    for (int r = 0; r < R; ++r)
    {
        first[r] = instance.m_initial_arrangement.get_RobotLocation(r + 1);
        last[r] = instance.m_goal_arrangement.get_RobotLocation(r + 1);
    }
    std::map<std::vector<int>, int> depth;
    std::queue<std::vector<int>> open;
    depth[first] = 0;
    open.push(first);
    while (!open.empty())
    {
        std::vector<int> state = open.front();
        open.pop();
        if (state == last)
            return depth[state];
        std::vector<std::vector<int>> choices(R);
        for (int r = 0; r < R; ++r)
        {
            choices[r].push_back(state[r]);
            for (const sArc *arc : graph.get_Vertex(state[r])->m_Neighbors)
                choices[r].push_back(arc->m_target->m_id);
        }
        std::vector<size_t> pick(R, 0);
        while (true)
        {
            std::vector<int> next(R);
            for (int r = 0; r < R; ++r)
                next[r] = choices[r][pick[r]];
            bool legal = true;
            for (int a = 0; a < R && legal; ++a)
                for (int b = a + 1; b < R && legal; ++b)
                    legal = next[a] != next[b] && !(next[a] == state[b] && next[b] == state[a]);
            if (legal && depth.emplace(next, depth[state] + 1).second)
                open.push(next);
            int r = 0;
            while (r < R && ++pick[r] == choices[r].size())
                pick[r++] = 0;
            if (r == R)
                break;
        }
    }
    return -1;
}

int oracle(const sMultirobotInstance &instance, sMoveRule rule)
{
    return rule == sMoveRule::strict ? sTestSupport::calc_OptimalMakespan(instance) : standard_Optimum(instance);
}

// Small grids, some with a hole, random arrangements: the cases every test below runs.
std::vector<sMultirobotInstance> small_Instances(void)
{
    std::vector<sMultirobotInstance> instances;
    for (unsigned seed = 1; seed <= 8; ++seed)
    {
        std::mt19937 random(seed);
        int width = 3 + seed % 2;
        sUndirectedGraph graph;
        if (seed % 3 == 0)
            build_Holed_Grid(width, 3, {4}, graph);
        else
            build_Grid(width, 3, graph);
        int N_robots = 2 + seed % 3;
        sRobotArrangement start = random_Arrangement(width * 3, N_robots, random);
        sRobotArrangement goal = random_Arrangement(width * 3, N_robots, random);
        sMultirobotInstance instance(graph, start, goal);
        if (oracle(instance, sMoveRule::strict) >= 0)
            instances.push_back(instance);
    }
    // A cycle of three turns in one step under the standard rule only.
    sUndirectedGraph triangle;
    triangle.add_Vertices(3);
    triangle.add_Edge(0, 1);
    triangle.add_Edge(1, 2);
    triangle.add_Edge(2, 0);
    instances.push_back(sMultirobotInstance(triangle, arrangement_Of(3, {0, 1, 2}), arrangement_Of(3, {1, 2, 0})));
    return instances;
}

const sMoveRule RULES[] = {sMoveRule::strict, sMoveRule::standard};

sOptimalSearch compact_Search(sMoveRule rule, sSATObjective objective = sSATObjective::makespan)
{
    sOptimalSearch search;
    search.m_compact = true;
    search.m_rule = rule;
    search.m_objective = objective;
    search.m_bounds_First = true;
    return search;
}

TEST(CompactEncoding, SatisfiableExactlyFromTheOptimumOn)
{
    for (const sMultirobotInstance &instance : small_Instances())
        for (sMoveRule rule : RULES)
        {
            int optimum = oracle(instance, rule);
            SCOPED_TRACE(std::string(rule_Name(rule)) + ", optimum " + std::to_string(optimum));
            for (int makespan = 0; makespan <= std::max(optimum, 0) + 2; ++makespan)
            {
                sInProcessSolver solver;
                sCompactEncoding encoding(instance, makespan, rule);
                ASSERT_EQ(encoding.build(solver, sDeadline()), 0);
                sSATBounds bounds;
                Compressor::Answer answer = solver.solve({}, bounds);
                bool expected = optimum >= 0 && makespan >= optimum;
                ASSERT_EQ(answer, expected ? Compressor::ANSWER_SAT : Compressor::ANSWER_UNSAT) << makespan;
                if (!expected)
                    continue;
                std::vector<int> model;
                solver.get_Model(model);
                sMultirobotSolution plan;
                ASSERT_EQ(encoding.decode(model, plan), 0);
                EXPECT_LE(plan.get_StepCount(), makespan);
                EXPECT_TRUE(check_Plan(instance, plan, rule).m_valid) << check_Plan(instance, plan, rule).to_String();
            }
        }
}

// The DIMACS text declares what it holds, and holds what the sink got.
TEST(CompactEncoding, FileDeclaresItsClauses)
{
    sMultirobotInstance instance = small_Instances().front();
    for (sMoveRule rule : RULES)
    {
        char *buffer = nullptr;
        size_t size = 0;
        FILE *stream = open_memstream(&buffer, &size);
        ASSERT_EQ(sWrite_CompactCNF(stream, instance, 5, rule), 0);
        fclose(stream);
        std::string text(buffer, size);
        free(buffer);
        int variables = 0;
        long long clauses = 0;
        ASSERT_EQ(sscanf(text.c_str(), "p cnf %d %lld", &variables, &clauses), 2);
        sCompactEncoding encoding(instance, 5, rule);
        sInProcessSolver solver;
        ASSERT_EQ(encoding.build(solver, sDeadline()), 0);
        EXPECT_EQ(variables, encoding.get_Variables());
        EXPECT_EQ(clauses, encoding.get_Clauses());
        EXPECT_EQ((long long)std::count(text.begin(), text.end(), '\n'), clauses + 1);
        EXPECT_EQ((long long)text.size() - (long long)text.find('\n') - 1, encoding.get_Bytes());
    }
}

// A model that is no plan is refused and the plan is left as it was: before any formula, all
// false, and a robot that jumps (true only at its start and at its goal).
TEST(CompactEncoding, DecodeRefusesWhatIsNoPlan)
{
    sUndirectedGraph path;
    build_Grid(4, 1, path);
    sMultirobotInstance instance(path, arrangement_Of(4, {0}), arrangement_Of(4, {3}));
    sCompactEncoding encoding(instance, 4, sMoveRule::strict);
    sMultirobotSolution plan;
    plan.add_Move(0, sMultirobotSolution::Move(1, 0, 1));
    EXPECT_EQ(encoding.decode({}, plan), sCOMPRESSOR_PLAN_ERROR);
    sInProcessSolver solver;
    ASSERT_EQ(encoding.build(solver, sDeadline()), 0);
    std::vector<int> none(encoding.get_Variables());
    for (int v = 1; v <= encoding.get_Variables(); ++v)
        none[v - 1] = -v;
    EXPECT_EQ(encoding.decode(none, plan), sCOMPRESSOR_PLAN_ERROR);
    std::vector<int> jump = none;
    jump[0] = 1;
    jump[encoding.get_Variables() - 1] = encoding.get_Variables();
    EXPECT_EQ(encoding.decode(jump, plan), sCOMPRESSOR_PLAN_ERROR);
    EXPECT_EQ(plan.get_MoveCount(), 1);
}

// A building bound stops the formula: the clock (already passed) and the byte limit.
TEST(CompactEncoding, BuildStopsAtItsBounds)
{
    sUndirectedGraph graph;
    build_Grid(30, 30, graph);
    std::mt19937 random(7);
    sMultirobotInstance instance(graph, random_Arrangement(900, 60, random), random_Arrangement(900, 60, random));
    sInProcessSolver solver;
    sCompactEncoding late(instance, 80, sMoveRule::standard);
    auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(late.build(solver, sDeadline::after_Seconds(0.05)), sSEARCH_TIME_LIMIT);
    // Generous: the machine may be busy; a build that ignored its deadline would finish instead.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count(), 10.0);

    sInProcessSolver other;
    sCompactEncoding small(instance, 80, sMoveRule::strict);
    EXPECT_EQ(small.build(other, sDeadline(), 100000), sCOMPRESSOR_CNF_SIZE_LIMIT);
    EXPECT_LE(small.get_Bytes(), 100000 + 64);
}

class CompactSolver : public PassScratch
{
};

// The bounds-first solver with the compact encoding finds the oracle's optimum under both
// rules; under the strict rule the described encoding, through both back ends, agrees.
TEST_F(CompactSolver, AgreesWithTheOracleAndTheDescribedEncoding)
{
    for (const sMultirobotInstance &instance : small_Instances())
        for (sMoveRule rule : RULES)
        {
            int optimum = oracle(instance, rule);
            SCOPED_TRACE(std::string(rule_Name(rule)) + ", optimum " + std::to_string(optimum));
            sMultirobotSolver_SAT solver;
            solver.setup_Solver(make_Compressor(sSAT_BACKEND_CADICAL), -1);
            solver.setup_Search(compact_Search(rule));
            solver.setup_Instance(instance);
            sMultirobotSolution plan;
            if (optimum < 0)
            {
                EXPECT_FALSE(solver.solve_Instance(plan));
                EXPECT_EQ(solver.get_Result(), sSEARCH_NO_PLAN_EXISTS);
                continue;
            }
            ASSERT_TRUE(solver.solve_Instance(plan));
            EXPECT_EQ(solver.get_Makespan(), optimum);
            EXPECT_TRUE(solver.is_OptimalityProved());
            EXPECT_EQ(solver.get_LowerBound(), optimum);
            EXPECT_EQ(plan.get_StepCount(), optimum);
            EXPECT_TRUE(check_Plan(instance, plan, rule).m_valid);
            // The formula grown by layers, asked from the lower bound up (bounds-first would
            // often find the optimum in the plan of a solver and ask nothing).
            for (bool bounds_first : {false, true})
            {
                sOptimalSearch search = compact_Search(rule);
                search.m_layered = true;
                search.m_bounds_First = bounds_first;
                sMultirobotSolver_SAT layered;
                layered.setup_Solver(make_Compressor(sSAT_BACKEND_CADICAL), -1);
                layered.setup_Search(search);
                layered.setup_Instance(instance);
                sMultirobotSolution grown;
                ASSERT_TRUE(layered.solve_Instance(grown));
                EXPECT_EQ(layered.get_Makespan(), optimum);
                EXPECT_TRUE(layered.is_OptimalityProved());
                EXPECT_TRUE(check_Plan(instance, grown, rule).m_valid);
            }
            if (rule != sMoveRule::strict)
                continue;
            for (sSATBackend backend : BACKENDS)
            {
                sMultirobotSolver_SAT described;
                described.setup_Solver(make_Compressor(backend), -1);
                described.setup_Instance(instance);
                sMultirobotSolution other;
                ASSERT_TRUE(described.solve_Instance(other)) << sSATBackend_Name(backend);
                EXPECT_EQ(described.get_Makespan(), optimum) << sSATBackend_Name(backend);
            }
        }
    EXPECT_TRUE(list_Compress().empty());
}

// What push and rotate proves ends the solve before any SAT call (under the standard rule
// only on a forest: elsewhere robots may turn along a cycle); a described encoding cannot keep
// the standard rule.
TEST_F(CompactSolver, EndsWithoutAskingWhereNoPlanIsProved)
{
    sUndirectedGraph path;
    build_Grid(4, 1, path);
    sMultirobotInstance swap(path, arrangement_Of(4, {0, 1}), arrangement_Of(4, {1, 0}));
    sUndirectedGraph ring;
    ring.add_Vertices(5);
    for (int v = 0; v < 5; ++v)
        ring.add_Edge(v, (v + 1) % 5);
    sMultirobotInstance reorder(ring, arrangement_Of(5, {0, 1, 2}), arrangement_Of(5, {1, 0, 2}));
    sUndirectedGraph full;
    build_Grid(2, 2, full);
    sMultirobotInstance packed(full, arrangement_Of(4, {0, 1, 2, 3}), arrangement_Of(4, {1, 0, 2, 3}));
    struct Case
    {
        sMultirobotInstance *instance;
        sMoveRule rule;
    } cases[] = {{&swap, sMoveRule::strict},
                 {&swap, sMoveRule::standard},
                 {&reorder, sMoveRule::strict},
                 {&packed, sMoveRule::strict}};
    for (const Case &c : cases)
    {
        sMultirobotInstance *instance = c.instance;
        sMoveRule rule = c.rule;
        {
            sMultirobotSolver_SAT solver;
            solver.setup_Search(compact_Search(rule));
            solver.setup_Instance(*instance);
            sMultirobotSolution plan;
            EXPECT_FALSE(solver.solve_Instance(plan));
            EXPECT_EQ(solver.get_Result(), sSEARCH_NO_PLAN_EXISTS);
            EXPECT_EQ(solver.get_SATCalls(), 0);
        }
    }

    sOptimalSearch described = compact_Search(sMoveRule::standard);
    described.m_compact = false;
    sMultirobotSolver_SAT solver;
    solver.setup_Search(described);
    solver.setup_Instance(sMultirobotInstance(path, arrangement_Of(4, {0}), arrangement_Of(4, {3})));
    sMultirobotSolution plan;
    EXPECT_FALSE(solver.solve_Instance(plan));
    EXPECT_EQ(solver.get_Result(), sCOMPRESSOR_RULE_ERROR);
}

// A plan at the lower bound needs no SAT call; a deadline during the search hands back the
// known plan, not proved, with the bounds reached.
TEST_F(CompactSolver, BoundsEndTheSearch)
{
    sUndirectedGraph path;
    build_Grid(4, 1, path);
    sMultirobotSolver_SAT solver;
    solver.setup_Search(compact_Search(sMoveRule::strict));
    solver.setup_Instance(sMultirobotInstance(path, arrangement_Of(4, {0}), arrangement_Of(4, {3})));
    sMultirobotSolution plan;
    ASSERT_TRUE(solver.solve_Instance(plan));
    EXPECT_EQ(solver.get_Makespan(), 3);
    EXPECT_TRUE(solver.is_OptimalityProved());
    EXPECT_EQ(solver.get_SATCalls(), 0);

    // Dense enough that the greedy plans are longer than the optimum, large enough that the
    // formula takes longer to build than the deadline leaves.
    sUndirectedGraph grid;
    build_Grid(30, 30, grid);
    std::mt19937 random(3);
    sMultirobotInstance crowd(grid, random_Arrangement(900, 300, random), random_Arrangement(900, 300, random));
    sMultirobotSolver_SAT bounded;
    bounded.setup_Search(compact_Search(sMoveRule::standard, sSATObjective::makespan_soc));
    bounded.setup_Deadline(sDeadline::after_Seconds(0.5));
    bounded.setup_Instance(crowd);
    sMultirobotSolution found;
    auto begin = std::chrono::steady_clock::now();
    bool solved = bounded.solve_Instance(found);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count(), 3.0);
    if (solved)
    {
        EXPECT_EQ(bounded.get_Makespan(), found.get_StepCount());
        EXPECT_LE(bounded.get_LowerBound(), bounded.get_Makespan());
        EXPECT_TRUE(check_Plan(crowd, found).m_valid);
        EXPECT_TRUE(bounded.is_OptimalityProved() || bounded.get_LowerBound() < bounded.get_Makespan());
    }
    else
        EXPECT_EQ(bounded.get_Result(), sSEARCH_TIME_LIMIT);
}

// The sum-of-costs stage keeps the proved makespan and never costs more than the plan it
// started from.
TEST_F(CompactSolver, SumOfCostsStageKeepsTheMakespan)
{
    for (const sMultirobotInstance &instance : small_Instances())
        for (sMoveRule rule : RULES)
        {
            if (oracle(instance, rule) < 0)
                continue;
            sMultirobotSolver_SAT plain, cheap;
            plain.setup_Search(compact_Search(rule));
            cheap.setup_Search(compact_Search(rule, sSATObjective::makespan_soc));
            plain.setup_Instance(instance);
            cheap.setup_Instance(instance);
            sMultirobotSolution first, second;
            ASSERT_TRUE(plain.solve_Instance(first));
            ASSERT_TRUE(cheap.solve_Instance(second));
            EXPECT_EQ(cheap.get_Makespan(), plain.get_Makespan());
            EXPECT_EQ(second.get_StepCount(), first.get_StepCount());
            EXPECT_TRUE(cheap.is_SumOfCostsProved());
            EXPECT_TRUE(check_Plan(instance, second, rule).m_valid);
            sCompactEncoding measure(instance, cheap.get_Makespan(), rule);
            sInProcessSolver unused;
            ASSERT_EQ(measure.build(unused, sDeadline()), 0);
            EXPECT_LE(measure.get_ExtraCost(second), measure.get_ExtraCost(first));
        }
}

} // namespace

namespace
{

// Under the standard rule the compressor's windows ask the compact encoding, which only the
// in-process back end holds: the program back end refuses at its first window instead of
// handing back a plan of the other rule, CaDiCaL gives a plan of the standard rule.
TEST_F(CompactSolver, CompressorKeepsTheStandardRuleInProcessOnly)
{
    sUndirectedGraph grid;
    build_Grid(4, 4, grid);
    std::mt19937 random(5);
    sRobotArrangement start = random_Arrangement(16, 4, random);
    sMultirobotSolution walk = random_Walk(grid, start, 12, 3, random);
    sRobotArrangement goal;
    walk.execute_Solution(start, goal);
    for (sSATBackend backend : BACKENDS)
    {
        Compressor compressor = make_Compressor(backend);
        compressor.m_local_Settings.m_rule = sMoveRule::standard;
        sMultirobotSolution shortened;
        if (backend == sSAT_BACKEND_PROGRAM)
        {
            EXPECT_EQ(compressor.shorten_Solution(start, walk, grid, shortened), sCOMPRESSOR_RULE_ERROR);
            EXPECT_EQ(shortened.get_MoveCount(), 0);
            continue;
        }
        ASSERT_EQ(compressor.shorten_Solution(start, walk, grid, shortened), 0);
        EXPECT_TRUE(check_Plan(grid, start, &goal, shortened, sMoveRule::standard).m_valid);
        EXPECT_LE(shortened.get_StepCount(), walk.get_StepCount());
    }
    EXPECT_TRUE(list_Compress().empty());
}

} // namespace
