// The searches with decoding against the real solver, for every encoding: the decoded plans are
// legal, reach the goal and, for the optimal forms, take exactly the optimal number of steps.
#include "varno/compressor/compressor.h"
#include "plan_check.h"
#include "scratch_directory.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

using namespace sVarno;

namespace
{

// Runs the compressor with the MiniSat program on two small instances and compares its results
// with an optimum computed separately by breadth-first search. A builder fills an Instance, each
// search form runs on it, and check_Plan replays the returned plan from the start. A second test
// covers the case where no robot has to move. Both tests are parameterised, so the six encodings
// listed at the end pass through the same checks. After the searches the compress directory must
// be empty again.
typedef sMultirobotSolutionCompressor Compressor;

const char MINISAT_PATH[] = "/usr/bin/minisat";

// Vertices are numbered from 0 and robots from 1; place_Robot takes the robot first and the vertex
// second.
struct Instance
{
    const char *name;
    sUndirectedGraph graph;
    sRobotArrangement start;
    sRobotArrangement goal;
};

// 0 1 2
// 3 4 5   robots 1 and 2 trade the two ends of the top row; robot 3 stands in the way.
void build_Grid(Instance &instance)
{
    instance.name = "grid 2x3, swap with a blocker";
    instance.graph.add_Vertices(6);
    instance.graph.add_Edge(0, 1);
    instance.graph.add_Edge(1, 2);
    instance.graph.add_Edge(3, 4);
    instance.graph.add_Edge(4, 5);
    instance.graph.add_Edge(0, 3);
    instance.graph.add_Edge(1, 4);
    instance.graph.add_Edge(2, 5);
    instance.start = sRobotArrangement(6, 3);
    instance.start.place_Robot(1, 0);
    instance.start.place_Robot(2, 2);
    instance.start.place_Robot(3, 4);
    instance.goal = sRobotArrangement(6, 3);
    instance.goal.place_Robot(1, 2);
    instance.goal.place_Robot(2, 0);
    // Robot 3 ends where it began but cannot stay there: without vertex 4 the graph is the path
    // 3-0-1-2-5, on which robots 1 and 2 cannot change order.
    instance.goal.place_Robot(3, 4);
}

// A path 0-1-2-3-4 with a pocket 5 at vertex 2: two robots pass each other through the pocket.
void build_Pocket(Instance &instance)
{
    instance.name = "path with a pocket";
    instance.graph.add_Vertices(6);
    instance.graph.add_Edge(0, 1);
    instance.graph.add_Edge(1, 2);
    instance.graph.add_Edge(2, 3);
    instance.graph.add_Edge(3, 4);
    instance.graph.add_Edge(2, 5);
    // The optimum is 6. Robot 1 goes 1-2-5 in steps 1 and 2, robot 2 goes 3-2-1 in steps 3 and 4,
    // robot 1 goes 5-2-3 in steps 5 and 6. Vertex 2 must be empty when a step into it starts, so
    // these moves cannot overlap.
    instance.start = sRobotArrangement(6, 2);
    instance.start.place_Robot(1, 1);
    instance.start.place_Robot(2, 3);
    instance.goal = sRobotArrangement(6, 2);
    instance.goal.place_Robot(1, 3);
    instance.goal.place_Robot(2, 1);
}

// The parameter interface is mixed in on its own because the scratch directory already brings the
// gtest fixture base; TestWithParam would add a second one.
class CompressorMinisat : public sVarnoTest::ScratchDirectory,
                          public ::testing::WithParamInterface<Compressor::Encoding>
{
protected:
    void check_Plan(const Instance &instance, const sMultirobotSolution &solution, int makespan,
                    const std::string &form)
    {
        SCOPED_TRACE(std::string(instance.name) + ", " + form);
        EXPECT_TRUE(Compressor::verify_Unfolding(instance.start, solution, instance.graph));
        // This rule is coded in the test support, apart from the library, so an error in
        // verify_Unfolding alone cannot hide an illegal plan.
        EXPECT_TRUE(sVarnoTest::obeys_ParallelRule(instance.start, solution, instance.graph));
        Compressor::Arrangements_vector arrangements;
        Compressor::unfold_Solution(instance.start, solution, arrangements);
        EXPECT_TRUE(arrangements.back() == instance.goal);
        // Only an upper bound, so that the first-success form can use this check too; the optimal
        // forms compare the exact step count in the test body.
        EXPECT_LE(solution.get_StepCount(), makespan);
        EXPECT_TRUE(list_Compress().empty());
    }
};

} // namespace

TEST_P(CompressorMinisat, AllThreeFormsDecodeLegalPlansToTheGoal)
{
    Compressor compressor(MINISAT_PATH, 20, 0, 8, 1, GetParam());
    void (*builders[])(Instance &) = {build_Grid, build_Pocket};
    for (auto build : builders)
    {
        Instance instance;
        build(instance);
        int optimum = sVarnoTest::calc_OptimalMakespan(instance.start, instance.goal, instance.graph);
        // Rejects the -1 of an unreachable goal, and keeps the last search's range, 1 to optimum -
        // 1, from being empty.
        ASSERT_GE(optimum, 2) << instance.name;

        int makespan = 0;
        sMultirobotSolution descent;
        // The bound is one above the optimum, 7 for the pocket, so a search that stopped at its
        // first bound would fail the makespan check.
        ASSERT_EQ(compressor.compute_OptimalSolution(instance.start, instance.goal, instance.graph, optimum + 1,
                                                     makespan, descent, -1),
                  0);
        EXPECT_EQ(makespan, optimum) << instance.name;
        // The makespan is what the search reports and the step count is what was decoded; they are
        // checked separately because they could disagree.
        EXPECT_EQ(descent.get_StepCount(), optimum) << instance.name;
        check_Plan(instance, descent, makespan, "linear descent");

        sMultirobotSolution bisection;
        // A lower and an upper bound select the bisection. The optimum lies inside the range, 6
        // within 1 to 8 for the pocket, so neither end is the answer.
        ASSERT_EQ(compressor.compute_OptimalSolution(instance.start, instance.goal, instance.graph, 1, optimum + 2,
                                                     makespan, bisection, -1),
                  0);
        EXPECT_EQ(makespan, optimum) << instance.name;
        EXPECT_EQ(bisection.get_StepCount(), optimum) << instance.name;
        check_Plan(instance, bisection, makespan, "optimal bisection");

        // In a worker: the same plan quality, its own file names.
        sMultirobotSolution first_success;
        ASSERT_EQ(compressor.compute_SuboptimalSolution(instance.start, instance.goal, instance.graph, 1, optimum + 2,
                                                        makespan, first_success, 3),
                  0);
        // The first success need not be the best one, so any makespan from the optimum up to the
        // upper bound is accepted.
        EXPECT_GE(makespan, optimum) << instance.name;
        EXPECT_LE(makespan, optimum + 2) << instance.name;
        check_Plan(instance, first_success, makespan, "first-success bisection");

        // Below the optimum there is nothing to find, and nothing to decode.
        sMultirobotSolution none;
        // A marker move between vertices that neither graph has; it must still be there
        // afterwards, which shows that a failed search leaves the caller's plan alone.
        none.add_Move(0, sMultirobotSolution::Move(1, 7, 8));
        // Finding no plan is not an error: the result is still 0, and only the makespan of -1
        // tells the caller.
        ASSERT_EQ(compressor.compute_OptimalSolution(instance.start, instance.goal, instance.graph, 1, optimum - 1,
                                                     makespan, none, -1),
                  0);
        EXPECT_EQ(makespan, -1);
        EXPECT_EQ(none.get_MoveCount(), 1);
        EXPECT_TRUE(list_Compress().empty());
    }
}

TEST_P(CompressorMinisat, StartEqualToGoalNeedsNoMove)
{
    Compressor compressor(MINISAT_PATH, 20, 0, 8, 1, GetParam());
    Instance instance;
    build_Pocket(instance);

    int makespan = 0;
    sMultirobotSolution descent;
    ASSERT_EQ(
        compressor.compute_OptimalSolution(instance.start, instance.start, instance.graph, 1, makespan, descent, -1),
        0);
    EXPECT_EQ(makespan, 1); // the descent never asks for makespan 0
    // A makespan of 1 without moves is a valid answer in which the robots stay where they are for
    // one step.
    EXPECT_EQ(descent.get_MoveCount(), 0);

    sMultirobotSolution bisection;
    // Here the caller sets the lower bound, and 0 lets the bisection reach the empty plan.
    ASSERT_EQ(compressor.compute_OptimalSolution(instance.start, instance.start, instance.graph, 0, 2, makespan,
                                                 bisection, -1),
              0);
    EXPECT_EQ(makespan, 0);
    EXPECT_EQ(bisection.get_MoveCount(), 0);
    EXPECT_TRUE(list_Compress().empty());
}

// gtest accepts only letters, digits and underscores in these suffixes, so the hyphenated names of
// the encoding table cannot serve.
std::string encoding_Name(const ::testing::TestParamInfo<Compressor::Encoding> &info)
{
    // Indexed by the enumerator's value, so the order must follow the enumeration; a new encoding
    // needs its name here and its value in the list below.
    const char *names[] = {"Inverse",           "Advanced", "Differential", "Bijection", "HeuristicDifferential",
                           "HeuristicBijection"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(EveryEncoding, CompressorMinisat,
                         ::testing::Values(Compressor::ENCODING_INVERSE, Compressor::ENCODING_ADVANCED,
                                           Compressor::ENCODING_DIFFERENTIAL, Compressor::ENCODING_BIJECTION,
                                           Compressor::ENCODING_HEURISTIC_DIFFERENTIAL,
                                           Compressor::ENCODING_HEURISTIC_BIJECTION),
                         encoding_Name);
