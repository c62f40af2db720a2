// The decoders on models written by the test through a real encoding context, the searches with
// decoding on the stand-in solver, and the unfolding, verification and printing utilities.
#include "varno/compressor/compressor.h"
#include "scratch_directory.h"
#include "tests/support/capture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>
#include <utility>

using namespace sVarno;

namespace
{

typedef sMultirobotSolutionCompressor Compressor;
typedef std::function<bool(const std::string &family, const std::vector<int> &offsets)> ModelRule;

// A path 0-1-2-3 with robot 1 on 0 and robot 2 on 3.
struct Path
{
    // Both arrangements have four vertices and two robots. Robot 1 has to go from 0 to 2 while
    // robot 2 already stands on its goal, so the shortest plan has two moves and an empty plan
    // misses the goal.
    Path() : start(4, 2), goal(4, 2)
    {
        graph.add_Vertices(4);
        graph.add_Edge(0, 1);
        graph.add_Edge(1, 2);
        graph.add_Edge(2, 3);
        start.place_Robot(1, 0);
        start.place_Robot(2, 3);
        goal.place_Robot(1, 2);
        goal.place_Robot(2, 3);
    }
    sUndirectedGraph graph;
    sRobotArrangement start;
    sRobotArrangement goal;
};

// Empty steps keep their number and semicolon, so a wait shows up in a comparison: a plan whose
// only move is in step 2 reads "0:;1:;2: 1#0->1;".
std::string steps_Text(const sMultirobotSolution &solution)
{
    std::string text;
    for (size_t i = 0; i < solution.m_Steps.size(); ++i)
    {
        text += std::to_string(i) + ":";
        for (const sMultirobotSolution::Move &move : solution.m_Steps[i].m_Moves)
            text += " " + std::to_string(move.m_robot_id) + "#" + std::to_string(move.m_src_vrtx_id) + "->"
                + std::to_string(move.m_dest_vrtx_id);
        text += ";";
    }
    return text;
}

class CompressorDecode : public sVarnoTest::ScratchDirectory
{
protected:
    // Writes the formula of the encoding for L layers into a fresh context.
    void encode(Compressor::Encoding encoding, int N_layers, sMultirobotEncodingContext_CNFsat &context)
    {
        sMultirobotInstance instance(path.graph, path.start, path.goal);
        // Replaces whatever the caller's context held, so one context can't carry variables over
        // from an earlier formula.
        context = sMultirobotEncodingContext_CNFsat(N_layers);
        // Starts as a failure, so an encoding that no case handles is caught by the assertion
        // below instead of passing as written.
        int result = -1;
        switch (encoding)
        {
        case Compressor::ENCODING_INVERSE:
            result = instance.to_File_InverseCNFsat("formula.cnf", context, "", false);
            break;
        case Compressor::ENCODING_ADVANCED:
            result = instance.to_File_AdvancedCNFsat("formula.cnf", context, "", false);
            break;
        case Compressor::ENCODING_DIFFERENTIAL:
            result = instance.to_File_DifferentialCNFsat("formula.cnf", context, "", false);
            break;
        case Compressor::ENCODING_BIJECTION:
            result = instance.to_File_BijectionCNFsat("formula.cnf", context, "", false);
            break;
        case Compressor::ENCODING_HEURISTIC_DIFFERENTIAL:
            result = instance.to_File_HeuristicDifferentialCNFsat("formula.cnf", context, "", false);
            break;
        case Compressor::ENCODING_HEURISTIC_BIJECTION:
            result = instance.to_File_HeuristicBijectionCNFsat("formula.cnf", context, "", false);
            break;
        }
        // A fatal assertion returns only from the function it stands in, so a failure here ends
        // encode but not the calling test.
        ASSERT_EQ(result, 0);
    }

    // An answer listing every variable of the context in number order, valued by the rule;
    // variables that no family names are set true, so that a decoder must ignore them.
    std::string model_Text(const sMultirobotEncodingContext_CNFsat &context, const ModelRule &rule)
    {
        std::string text = "SAT\n";
        for (int number = 1; number < context.m_variable_Store.get_Last_CNFVariable(); ++number)
        {
            sSpecifiedIdentifier identifier = context.translate_CNF_Variable(number);
            bool value = true;
            if (identifier.m_indexable_Identifier != nullptr)
            {
                // Each index is turned into its zero-based offset within its scope, so a rule can
                // use the offsets directly as table positions and bit numbers, whatever value the
                // scope starts at.
                std::vector<int> offsets;
                for (size_t i = 0; i < identifier.m_scope_Indices.size(); ++i)
                    offsets.push_back(identifier.m_indexable_Identifier->m_index_Scopes[i]->calc_Offset(
                        *identifier.m_scope_Indices[i]));
                value = rule(identifier.m_indexable_Identifier->m_base_Name, offsets);
            }
            // Solver answers write a true variable as its number and a false one as the negated
            // number, so variable 7 set to false becomes "-7"; a final 0 closes the list.
            text += (value ? "" : "-") + std::to_string(number) + " ";
        }
        return text + "0\n";
    }

    // The name carries the encoding's prefix, the layer count, the process id and the thread id. A
    // test has to pass the same encoding and thread id here as to decode, with a layer count one
    // above the makespan, or the decoder won't find the answer.
    std::string answer_Name(Compressor::Encoding encoding, int N_layers, int thread_id = -1)
    {
        return Compressor::build_Filename(Compressor::get_Output_Prefix(encoding), N_layers, getpid(), thread_id,
                                          ".txt");
    }

    // Sends the call to the extraction method that belongs to the encoding. The start arrangement
    // and the graph go along because action values name neighbours rather than robots, so the
    // robots' positions must be known to turn them into moves.
    int decode(Compressor::Encoding encoding, int makespan, const sMultirobotEncodingContext_CNFsat &context,
               sMultirobotSolution &solution, int thread_id = -1)
    {
        Compressor compressor(m_solver, -1, 0, 5, 1, encoding);
        switch (encoding)
        {
        case Compressor::ENCODING_INVERSE:
            return compressor.extract_ComputedInverseSolution(path.start, path.graph, makespan, context, solution,
                                                              thread_id);
        case Compressor::ENCODING_ADVANCED:
            return compressor.extract_ComputedAdvancedSolution(path.start, path.graph, makespan, context, solution,
                                                               thread_id);
        case Compressor::ENCODING_DIFFERENTIAL:
            return compressor.extract_ComputedDifferentialSolution(path.start, path.graph, makespan, context, solution,
                                                                   thread_id);
        case Compressor::ENCODING_BIJECTION:
            return compressor.extract_ComputedBijectionSolution(path.start, path.graph, makespan, context, solution,
                                                                thread_id);
        case Compressor::ENCODING_HEURISTIC_DIFFERENTIAL:
            return compressor.extract_ComputedHeuristicDifferentialSolution(path.start, path.graph, makespan, context,
                                                                            solution, thread_id);
        case Compressor::ENCODING_HEURISTIC_BIJECTION:
            return compressor.extract_ComputedHeuristicBijectionSolution(path.start, path.graph, makespan, context,
                                                                         solution, thread_id);
        }
        return -1;
    }

    Path path;
};

// The value of act(v, t) from a table, all bits set (the highest value) where the table is silent.
ModelRule action_Rule(const std::map<std::pair<int, int>, int> &actions)
{
    // The table is captured by copy because the returned rule outlives the argument, which is a
    // temporary in calls such as action_Rule({}).
    return [actions](const std::string &family, const std::vector<int> &offsets) {
        // The prefix "transition_action-" is 18 characters long and the vertex number follows it,
        // so "transition_action-2" gives vertex 2 below. Variables of other families are simply
        // set true.
        if (family.compare(0, 18, "transition_action-") != 0)
            return true;
        int vertex = atoi(family.c_str() + 18);
        auto action = actions.find(std::make_pair(vertex, offsets[0]));
        // The first offset is the step and the second the bit, lowest bit first: action 2 clears
        // bit 0 and sets bit 1. A pair missing from the table gets true for each bit.
        return action == actions.end() || ((action->second >> offsets[1]) & 1) != 0;
    };
}

// The vertex of robot r at layer t from a table (robot_locations[r - 1][t]).
ModelRule location_Rule(const std::vector<std::vector<int>> &locations)
{
    // The offsets are robot, layer and bit, with robot 1 at offset 0. Location 2 therefore gives
    // bit 0 false and bit 1 true, while location 3 sets both. The lookups are unchecked, so the
    // table needs a row for each robot and an entry for each layer of the formula.
    return [locations](const std::string &family, const std::vector<int> &offsets) {
        if (family != "robot_location")
            return true;
        return ((locations[offsets[0]][offsets[1]] >> offsets[2]) & 1) != 0;
    };
}

// These two are decoded from the action chosen at each vertex, so action_Rule can write the
// answers for both.
const Compressor::Encoding TRANSITION_ENCODINGS[] = {Compressor::ENCODING_INVERSE, Compressor::ENCODING_ADVANCED};
// These four are decoded from the robot_location variables, so one location table serves the whole
// group.
const Compressor::Encoding LOCATION_ENCODINGS[] = {Compressor::ENCODING_DIFFERENTIAL, Compressor::ENCODING_BIJECTION,
                                                   Compressor::ENCODING_HEURISTIC_DIFFERENTIAL,
                                                   Compressor::ENCODING_HEURISTIC_BIJECTION};

} // namespace

/*----------------------------------------------------------------------------*/

TEST_F(CompressorDecode, HighestActionValuesMeanNoDeparture)
{
    for (Compressor::Encoding encoding : TRANSITION_ENCODINGS)
    {
        sMultirobotEncodingContext_CNFsat context;
        encode(encoding, 4, context);
        // With an empty table each action takes the highest value its bits can hold, which lies
        // above the neighbour numbers of the vertex.
        ASSERT_TRUE(sVarnoTest::write_File(answer_Name(encoding, 4), model_Text(context, action_Rule({}))));
        sMultirobotSolution solution;
        EXPECT_EQ(decode(encoding, 3, context, solution), 0);
        // The makespan of 3 doesn't create empty steps by itself: a plan without moves has no
        // steps at all.
        EXPECT_EQ(solution.get_StepCount(), 0);
        EXPECT_EQ(solution.get_MoveCount(), 0);
        EXPECT_EQ(access(answer_Name(encoding, 4).c_str(), F_OK), -1); // removed
    }
}

// An action below the degree of its vertex is the position of the target in the neighbour list;
// from the degree upwards the robot doesn't leave. Vertex 1 has degree 2, so action 1 leads to its
// second neighbour, 2, whereas action 2 is no departure.
TEST_F(CompressorDecode, ActionsBecomeMovesOfTheRobotsStandingThere)
{
    // Vertex 0's neighbours: [1]; vertex 1's: [0, 2]; vertex 2's: [1, 3]; vertex 3's: [2].
    std::map<std::pair<int, int>, int> actions = {
        {{0, 0}, 0}, // step 0: robot 1 leaves 0 for 1
        {{1, 0}, 2}, //         1 receives from its neighbour 0: no departure
        {{2, 0}, 0}, //         2 is empty: its departure to 1 is dropped
        {{1, 1}, 1}, // step 1: robot 1 leaves 1 for 2
        {{0, 1}, 1}, //         an action equal to deg(0): no departure
        {{3, 1}, 3}, //         robot 2 stays: 3 is above deg(3)
        {{2, 2}, 0}, // the last layer (makespan 2) is never a step
    };
    for (Compressor::Encoding encoding : TRANSITION_ENCODINGS)
    {
        sMultirobotEncodingContext_CNFsat context;
        encode(encoding, 3, context);
        // The answer is written under thread id 1, and the decode call below passes the same id,
        // which covers the file names used by threads.
        ASSERT_TRUE(sVarnoTest::write_File(answer_Name(encoding, 3, 1), model_Text(context, action_Rule(actions))));
        sMultirobotSolution solution;
        EXPECT_EQ(decode(encoding, 2, context, solution, 1), 0);
        // Vertex 2 holds robot 1 after step 1, so reading the action of the last layer would add a
        // third step going back to 1.
        EXPECT_EQ(steps_Text(solution), "0: 1#0->1;1: 1#1->2;");
        EXPECT_TRUE(list_Compress().empty());
    }
}

TEST_F(CompressorDecode, RobotLocationsWaitThenMove)
{
    // Robot 1 waits at layer 1, then walks 0 -> 1 -> 2; robot 2 stays on 3.
    std::vector<std::vector<int>> locations = {{0, 0, 1, 2}, {3, 3, 3, 3}};
    for (Compressor::Encoding encoding : LOCATION_ENCODINGS)
    {
        sMultirobotEncodingContext_CNFsat context;
        encode(encoding, 4, context);
        ASSERT_TRUE(sVarnoTest::write_File(answer_Name(encoding, 4), model_Text(context, location_Rule(locations))));
        sMultirobotSolution solution;
        EXPECT_EQ(decode(encoding, 3, context, solution), 0);
        // A move comes from the difference between two neighbouring layers. Robot 1 is on 0 in
        // layers 0 and 1, so step 0 stays empty; layers 1 and 2 give 0->1 in step 1. Robot 2
        // doesn't change and isn't listed.
        EXPECT_EQ(steps_Text(solution), "0:;1: 1#0->1;2: 1#1->2;") << encoding;
        EXPECT_TRUE(list_Compress().empty());
    }
}

TEST_F(CompressorDecode, ShortOrBrokenModelsGiveFewerMoves)
{
    sMultirobotEncodingContext_CNFsat context;
    encode(Compressor::ENCODING_DIFFERENTIAL, 4, context);
    // In this model robot 1 walks 0, 1, 2 and then waits, so the undamaged text gives exactly two
    // moves.
    std::string model = model_Text(context, location_Rule({{0, 1, 2, 2}, {3, 3, 3, 3}}));

    const struct
    {
        std::string text;
        // The value -1 marks a row whose count isn't fixed, because it depends on which variables
        // come before the cut; such a row is only held to at most two moves.
        int moves;
    } table[] = {
        {model, 2},
        {model.substr(0, model.find(' ', model.size() / 2)), -1}, // cut short: no final 0
        {"SAT\n1 -2 x 3 0\n", 0},
        {"SAT\n99999999999 -99999999999 2147483647 -2147483648 0\n", 0},
        {"SAT\n", 0},
        {"", 0},
        {std::string(50, 'S') + " 1 2 3 0\n", 0},
    };
    for (const auto &row : table)
    {
        // Decoding removes the answer file, so it has to be written again for each row.
        ASSERT_TRUE(sVarnoTest::write_File(answer_Name(Compressor::ENCODING_DIFFERENTIAL, 4), row.text));
        sMultirobotSolution solution;
        // A damaged or empty answer isn't an error to the decoder, so the return value alone
        // doesn't tell a caller that the plan is complete.
        EXPECT_EQ(decode(Compressor::ENCODING_DIFFERENTIAL, 3, context, solution), 0);
        if (row.moves >= 0)
            EXPECT_EQ(solution.get_MoveCount(), row.moves) << row.text.substr(0, 60);
        else
            EXPECT_LE(solution.get_MoveCount(), 2);
        // Whatever could be read must still be a plan that can be carried out from the start, even
        // if it doesn't reach the goal.
        EXPECT_TRUE(Compressor::verify_Unfolding(path.start, solution, path.graph));
        EXPECT_TRUE(list_Compress().empty());
    }
}

TEST_F(CompressorDecode, MissingOrUnremovableAnswer)
{
    sMultirobotEncodingContext_CNFsat context;
    encode(Compressor::ENCODING_INVERSE, 3, context);
    // The context of the inverse formula also serves the bijection decoder here, since neither
    // decoder gets as far as reading variable values.
    for (Compressor::Encoding encoding : {Compressor::ENCODING_INVERSE, Compressor::ENCODING_BIJECTION})
    {
        sMultirobotSolution solution;
        EXPECT_EQ(decode(encoding, 2, context, solution), sCOMPRESSOR_OPEN_ERROR);
        EXPECT_EQ(decode(encoding, -1, context, solution), sCOMPRESSOR_OPEN_ERROR);
        // This is the largest 32-bit int, so the layer count one above it doesn't fit the type;
        // this makespan and the negative one must end in the ordinary open error.
        EXPECT_EQ(decode(encoding, 2147483647, context, solution), sCOMPRESSOR_OPEN_ERROR);

        // A directory under the answer's name can be opened for reading on Linux but not removed
        // with unlink, which brings out the second error code.
        ASSERT_EQ(mkdir(answer_Name(encoding, 3).c_str(), 0755), 0);
        EXPECT_EQ(decode(encoding, 2, context, solution), sCOMPRESSOR_UNLINK_ERROR);
        EXPECT_EQ(solution.get_MoveCount(), 0);
        // The decoder couldn't remove the directory, so the test does it here.
        rmdir(answer_Name(encoding, 3).c_str());
    }
}

/*----------------------------------------------------------------------------*/
// The searches with decoding on the stand-in solver.

TEST_F(CompressorDecode, NoMakespanLeavesTheSolutionUntouched)
{
    // Layer counts 1 to 6 stand for makespans 0 to 5, which covers the limits of 4 used in the
    // searches below.
    for (int L = 1; L <= 6; ++L)
        set_Answer(L, "UNSAT\n");
    Compressor compressor(m_solver, 5, 0, 5, 1, Compressor::ENCODING_HEURISTIC_DIFFERENTIAL);
    sMultirobotSolution solution;
    // A move in step 2 also creates the empty steps 0 and 1, so the final comparison would notice
    // a change to the steps as well as to the moves.
    solution.add_Move(2, sMultirobotSolution::Move(1, 0, 1));
    int makespan = 0;
    // Finding no plan counts as a successful call: the return value is 0 and only the makespan of
    // -1 tells the caller that there is none.
    EXPECT_EQ(compressor.compute_OptimalSolution(path.start, path.goal, path.graph, 4, makespan, solution, -1), 0);
    EXPECT_EQ(makespan, -1);
    EXPECT_EQ(compressor.compute_OptimalSolution(path.start, path.goal, path.graph, 1, 4, makespan, solution, -1), 0);
    EXPECT_EQ(makespan, -1);
    EXPECT_EQ(compressor.compute_SuboptimalSolution(path.start, path.goal, path.graph, 1, 4, makespan, solution, 0), 0);
    EXPECT_EQ(makespan, -1);
    EXPECT_EQ(steps_Text(solution), "0:;1:;2: 1#0->1;");
    EXPECT_TRUE(list_Compress().empty());
}

TEST_F(CompressorDecode, SearchErrorsPassThroughUndecoded)
{
    // Makespan 4 satisfiable, then the solver writes nothing for 3.
    set_Answer(5, "SAT\n0\n");
    Compressor compressor(m_solver, 5, 0, 5, 1, Compressor::ENCODING_INVERSE);
    sMultirobotSolution solution;
    int makespan = 0;
    EXPECT_EQ(compressor.compute_OptimalSolution(path.start, path.goal, path.graph, 4, makespan, solution, -1),
              sCOMPRESSOR_OPEN_ERROR);
    // The makespan already proved satisfiable is reported even though the call fails, while the
    // solution stays empty. Callers therefore have to check the return value before trusting the
    // makespan.
    EXPECT_EQ(makespan, 4);
    EXPECT_EQ(solution.get_StepCount(), 0);
    EXPECT_TRUE(list_Compress().empty());
}

TEST_F(CompressorDecode, SatisfiableAnswerThatMissesTheGoalIsNoMakespan)
{
    // The stand-in's model says nothing about the formula: its plan has no move and so does not
    // reach the goal. The answer is decoded and removed, but no makespan counts as found and the
    // caller's solution stays as it was.
    set_Answer(6, "SAT\n0\n");
    // The answers for 4, 5 and 6 layers say that makespans 3, 4 and 5 are satisfiable, and the one
    // for 3 layers rules out makespan 2.
    set_Answer(5, "SAT\n0\n");
    set_Answer(4, "SAT\n0\n");
    set_Answer(3, "UNSAT\n");
    for (int encoding = 0; encoding <= 5; ++encoding)
    {
        Compressor compressor(m_solver, 5, 0, 5, 1, (Compressor::Encoding)encoding);
        sMultirobotSolution solution;
        // This move marks the caller's plan; the count of 1 checked at the end shows that no
        // decoded plan replaced it.
        solution.add_Move(0, sMultirobotSolution::Move(1, 0, 1));
        int makespan = 0;
        EXPECT_EQ(compressor.compute_OptimalSolution(path.start, path.goal, path.graph, 3, makespan, solution, -1), 0);
        EXPECT_EQ(makespan, -1);
        EXPECT_EQ(compressor.compute_OptimalSolution(path.start, path.goal, path.graph, 2, 3, makespan, solution, 1),
                  0);
        EXPECT_EQ(makespan, -1);
        EXPECT_EQ(
            compressor.compute_SuboptimalSolution(path.start, path.goal, path.graph, 3, 5, makespan, solution, -1), 0);
        EXPECT_EQ(makespan, -1);
        EXPECT_EQ(solution.get_MoveCount(), 1);
        EXPECT_TRUE(list_Compress().empty()) << encoding;
    }
}

/*----------------------------------------------------------------------------*/

TEST(CompressorUnfolding, UnfoldAppendsOneArrangementPerStep)
{
    Path path;
    Compressor::Arrangements_vector arrangements;
    // An empty solution still yields one arrangement, the start itself.
    Compressor::unfold_Solution(path.start, sMultirobotSolution(), arrangements);
    ASSERT_EQ(arrangements.size(), 1u);
    EXPECT_TRUE(arrangements[0] == path.start);

    sMultirobotSolution solution;
    solution.add_Move(0, sMultirobotSolution::Move(1, 0, 1));
    solution.add_Move(0, sMultirobotSolution::Move(2, 3, 2));
    solution.add_Move(2, sMultirobotSolution::Move(2, 2, 3)); // step 1 empty
    Compressor::unfold_Solution(path.start, solution, arrangements);
    // The second call adds the start again and one arrangement for each of steps 0 to 2, which
    // makes 1 + 4 = 5.
    ASSERT_EQ(arrangements.size(), 5u); // appended, not replaced
    EXPECT_TRUE(arrangements[1] == path.start);
    EXPECT_EQ(arrangements[2].get_RobotLocation(1), 1);
    EXPECT_EQ(arrangements[2].get_RobotLocation(2), 2);
    // An occupancy of 0 means an empty vertex, which is why robot numbers begin at 1.
    EXPECT_EQ(arrangements[2].get_VertexOccupancy(3), 0);
    // The empty step 1 still gets its own arrangement, so positions in the vector stay in line
    // with step numbers.
    EXPECT_TRUE(arrangements[3] == arrangements[2]);
    EXPECT_EQ(arrangements[4].get_RobotLocation(2), 3);
    EXPECT_EQ(arrangements[4].get_VertexOccupancy(2), 0);
}

// Moves are applied one at a time, also within a step, and each is checked against the positions
// reached so far. In the row starting with robot 2, robot 1 enters vertex 1 first, so robot 2's
// move there in the same step is illegal.
TEST(CompressorUnfolding, VerifyStopsAtTheFirstIllegalMove)
{
    Path path;
    typedef sMultirobotSolution::Move Move;
    const struct
    {
        std::vector<std::pair<int, Move>> moves;
        bool legal;
    } table[] = {
        {{}, true},
        {{{0, Move(1, 0, 1)}, {2, Move(1, 1, 2)}, {3, Move(2, 3, 2)}}, false}, // 2 is occupied at step 3
        {{{0, Move(1, 0, 1)}, {2, Move(1, 1, 2)}, {4, Move(1, 2, 1)}}, true},
        {{{0, Move(1, 0, 2)}}, false},                    // not adjacent
        {{{0, Move(1, 0, 1)}, {0, Move(1, 1, 0)}}, true}, // replayed move by move
        {{{0, Move(2, 3, 2)}, {1, Move(1, 0, 1)}, {1, Move(2, 2, 1)}}, false},
        {{{0, Move(3, 0, 1)}}, false}, // no such robot
        {{{0, Move(0, 0, 1)}}, false},
        {{{0, Move(1, 0, 7)}}, false}, // no such vertex
        {{{0, Move(1, 0, -1)}}, false},
    };
    int row_number = 0;
    for (const auto &row : table)
    {
        sMultirobotSolution solution;
        for (const auto &move : row.moves)
            solution.add_Move(move.first, move.second);
        EXPECT_EQ(Compressor::verify_Unfolding(path.start, solution, path.graph), row.legal) << "row " << row_number;
        ++row_number;
    }
    // The first move into an occupied vertex fails even if later moves would be fine.
    sRobotArrangement crowded(4, 2);
    // Robot 2 stands on vertex 1, exactly where robot 1's first move leads. Skipping that move
    // would let the other two succeed, so a check that carried on past it would wrongly accept the
    // plan.
    crowded.place_Robot(1, 0);
    crowded.place_Robot(2, 1);
    sMultirobotSolution solution;
    solution.add_Move(0, sMultirobotSolution::Move(1, 0, 1));
    solution.add_Move(1, sMultirobotSolution::Move(2, 1, 2));
    solution.add_Move(2, sMultirobotSolution::Move(1, 0, 1));
    EXPECT_FALSE(Compressor::verify_Unfolding(crowded, solution, path.graph));
    // Clearing the moves keeps step 0 as an empty step. Robot 2 then goes from 1 to 2 in step 1,
    // which frees vertex 1 for robot 1 in step 2.
    solution.m_Steps[0].m_Moves.clear();
    EXPECT_TRUE(Compressor::verify_Unfolding(crowded, solution, path.graph));
}

TEST(CompressorUnfolding, ArrangementsPrintUnderOneHeader)
{
    Path path;
    Compressor compressor("minisat", -1, 0, 3, 1, Compressor::ENCODING_INVERSE);
    Compressor::Arrangements_vector arrangements = {path.start, path.goal};

    std::string printed = sTestSupport::capture_Stream(
        [&](FILE *stream) { compressor.to_Stream_arrangements(stream, arrangements, "  "); });
    // The expected text uses the arrangements' own printing, so the test fixes only the header,
    // the deeper indent of the entries and the closing bracket, which is printed without the
    // indent.
    std::string expected = sTestSupport::capture_Stream([&](FILE *stream) {
        fprintf(stream, "  Robot arrangements [\n");
        path.start.to_Stream(stream, "  " + sVARNO_INDENT);
        path.goal.to_Stream(stream, "  " + sVARNO_INDENT);
        fprintf(stream, "]\n");
    });

    EXPECT_EQ(printed, expected);
}
