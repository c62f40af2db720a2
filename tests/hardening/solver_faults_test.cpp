// The external SAT solver's faults, played by stand-in programs that this test writes: one that
// is missing, ones that crash, that write garbage or a truncated model, and ones that answer
// with a model of another formula. Whatever a stand-in does, the compressor answers with a
// negative code or "no makespan", or with a plan that really leads from the stretch's start to
// its end; and it leaves no temporary file behind.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/scratch.h"
#include "varno/compressor/compressor.h"

using namespace sVarno;

namespace
{

typedef sMultirobotSolutionCompressor Compressor;

// Every stand-in is called as: solver [-cpu-lim=T] cnf answer; the preamble names the last two.
const char PREAMBLE[] = "#!/bin/sh\n"
                        "for ans; do :; done\n"
                        "eval \"cnf=\\${$(($# - 1))}\"\n";

struct StandIn
{
    const char *name;
    const char *body; // empty: the program does not exist
};

// Solvers that give no answer at all: every search ends in an error or without a makespan.
const StandIn NO_ANSWER[] = {
    {"missing", ""},
    {"crashes", "kill -SEGV $$\n"},
    {"writes nothing", ": > \"$ans\"\n"},
    {"writes a longer word", "printf 'SATISFIABLE\\n1 2 3 0\\n' > \"$ans\"\n"},
};

// Solvers that say SAT with a model that is not one of the formula asked about.
const StandIn WRONG_ANSWER[] = {
    {"crashes after half an answer",
     "minisat \"$cnf\" \"$ans.full\" >/dev/null 2>&1\n"
     "head -c 24 \"$ans.full\" > \"$ans\"; rm -f \"$ans.full\"\nkill -SEGV $$\n"},
    {"writes garbage", "printf 'SAT\\n@@ 12x -- 99 \\377 -7 3\\n' > \"$ans\"\n"},
    {"truncates the model",
     "minisat \"$cnf\" \"$ans.full\" >/dev/null 2>&1\n"
     "size=$(wc -c < \"$ans.full\"); head -c $((size / 2)) \"$ans.full\" > \"$ans\"; rm -f \"$ans.full\"\n"},
    {"says SAT with every variable true",
     "v=$(awk '/^p cnf/ { print $3; exit }' \"$cnf\")\n"
     "{ echo SAT; seq -s ' ' 1 \"$v\"; echo 0; } > \"$ans\"\n"},
    {"flips every literal of a model",
     "minisat \"$cnf\" \"$ans.full\" >/dev/null 2>&1\n"
     "awk '{ for (i = 1; i <= NF; ++i) if ($i ~ /^-?[0-9]+$/ && $i != 0) $i = -$i; print }' "
     "\"$ans.full\" > \"$ans\"; rm -f \"$ans.full\"\n"},
    {"solves only the first half of the clauses",
     "grep -v '^[cp]' \"$cnf\" > \"$ans.body\"; n=$(wc -l < \"$ans.body\")\n"
     "v=$(awk '/^p cnf/ { print $3; exit }' \"$cnf\")\n"
     "{ echo \"p cnf $v $((n / 2))\"; head -n $((n / 2)) \"$ans.body\"; } > \"$ans.cnf\"\n"
     "minisat \"$ans.cnf\" \"$ans\" >/dev/null 2>&1; rm -f \"$ans.body\" \"$ans.cnf\"\n"},
    {"solves only the second half of the clauses",
     "grep -v '^[cp]' \"$cnf\" > \"$ans.body\"; n=$(wc -l < \"$ans.body\")\n"
     "v=$(awk '/^p cnf/ { print $3; exit }' \"$cnf\")\n"
     "{ echo \"p cnf $v $((n - n / 2))\"; tail -n $((n - n / 2)) \"$ans.body\"; } > \"$ans.cnf\"\n"
     "minisat \"$ans.cnf\" \"$ans\" >/dev/null 2>&1; rm -f \"$ans.body\" \"$ans.cnf\"\n"},
};

const Compressor::Encoding ENCODINGS[] = {
    Compressor::ENCODING_INVERSE,
    Compressor::ENCODING_ADVANCED,
    Compressor::ENCODING_DIFFERENTIAL,
    Compressor::ENCODING_BIJECTION,
    Compressor::ENCODING_HEURISTIC_DIFFERENTIAL,
    Compressor::ENCODING_HEURISTIC_BIJECTION,
};

std::string Join(const std::vector<std::string> &names)
{
    std::string text;
    for (const std::string &name : names)
        text += name + " ";
    return text;
}

// A path 0-1-2-3 with vertex 4 hanging off 2. Robot 1 goes from 0 to 3 while robot 2 waits on
// 4; the plan below wanders for five steps where three do.
class HardeningSolverFaults : public testing::Test
{
protected:
    void SetUp() override
    {
        if (system("command -v minisat >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "minisat is not installed";
        directory.reset(new sTestSupport::ScratchDirectory("varno-solver-faults"));
        ASSERT_TRUE(directory->is_Ready());
        scratch = directory->path();
        ASSERT_TRUE(directory->make_Directory("compress"));
        ASSERT_TRUE(directory->make_Directory("bin"));
        ASSERT_TRUE(directory->enter());

        graph.add_Vertices(5);
        graph.add_Edge(0, 1);
        graph.add_Edge(1, 2);
        graph.add_Edge(2, 3);
        graph.add_Edge(2, 4);
        start = sRobotArrangement(5, 2);
        start.place_Robot(1, 0);
        start.place_Robot(2, 4);
        goal = sRobotArrangement(5, 2);
        goal.place_Robot(1, 3);
        goal.place_Robot(2, 4);
        typedef sMultirobotSolution::Move Move;
        plan.add_Move(0, Move(1, 0, 1));
        plan.add_Move(1, Move(1, 1, 0));
        plan.add_Move(2, Move(1, 0, 1));
        plan.add_Move(3, Move(1, 1, 2));
        plan.add_Move(4, Move(1, 2, 3));
        ASSERT_TRUE(LeadsTo(plan, start, goal));
    }
    void TearDown() override
    {
        if (directory)
        {
            EXPECT_TRUE(directory->leave());
            directory.reset();
        }
    }

    std::string Install(const StandIn &standIn, size_t index)
    {
        std::string path = scratch + "/bin/solver" + std::to_string(index);
        if (standIn.body[0] != '\0')
        {
            std::ofstream(path) << PREAMBLE << standIn.body;
            EXPECT_EQ(chmod(path.c_str(), 0700), 0);
        }
        return path;
    }

    bool LeadsTo(const sMultirobotSolution &solution, const sRobotArrangement &from, const sRobotArrangement &to) const
    {
        if (!Compressor::verify_Unfolding(from, solution, graph))
            return false;
        sRobotArrangement reached;
        solution.execute_Solution(from, reached, -1);
        return reached.m_robot_Locs == to.m_robot_Locs;
    }

    // What a search with decoding may answer: an error, no makespan, or a plan of at most the
    // makespan's steps from start to goal. Nothing of its files stays in compress/.
    void ExpectSoundSearch(int result, int makespan, const sMultirobotSolution &solution, const char *what,
                           bool noMakespan = false)
    {
        SCOPED_TRACE(what);
        if (noMakespan)
        {
            EXPECT_TRUE(result < 0 || makespan == -1) << "makespan " << makespan << " without an answer";
        }
        if (result >= 0 && makespan != -1)
        {
            EXPECT_TRUE(LeadsTo(solution, start, goal)) << "a wrong plan passed for makespan " << makespan;
            EXPECT_LE(solution.get_StepCount(), makespan);
        }
        EXPECT_EQ(Join(sTestSupport::list_Directory("compress")), "");
        sTestSupport::remove_Tree("compress");
        mkdir("compress", 0700);
    }

    // What a pass may answer: an error with the result untouched, or a plan from start to goal no
    // longer than the input.
    void ExpectSoundPass(int result, const sMultirobotSolution &shortened, const char *what)
    {
        SCOPED_TRACE(what);
        if (result < 0)
        {
            EXPECT_EQ(shortened.get_MoveCount(), 1) << "a failed pass assigned its result";
        }
        else
        {
            EXPECT_TRUE(LeadsTo(shortened, start, goal)) << "the pass spliced in a wrong plan";
            EXPECT_LE(shortened.get_StepCount(), plan.get_StepCount());
        }
        EXPECT_EQ(Join(sTestSupport::list_Directory("compress")), "");
        sTestSupport::remove_Tree("compress");
        mkdir("compress", 0700);
    }

    static sMultirobotSolution Sentinel()
    {
        sMultirobotSolution sentinel;
        sentinel.add_Move(0, sMultirobotSolution::Move(2, 4, 2));
        return sentinel;
    }

    // The stand-ins against the searches with decoding: the optimal bisection (the form the
    // shortening passes use) in every encoding, the other two in one encoding of each decoder
    // family.
    template <size_t N> void RunSearches(const StandIn (&standIns)[N], bool noMakespan)
    {
        for (size_t i = 0; i < N; ++i)
        {
            SCOPED_TRACE(standIns[i].name);
            std::string solver = Install(standIns[i], i);
            for (Compressor::Encoding encoding : ENCODINGS)
            {
                SCOPED_TRACE("encoding " + std::to_string(int(encoding)));
                Compressor compressor(solver, -1, 10, 6, 1, encoding);
                int makespan = -1;
                sMultirobotSolution solution;
                int result = compressor.compute_OptimalSolution(start, goal, graph, 1, 5, makespan, solution);
                ExpectSoundSearch(result, makespan, solution, "optimal bisection", noMakespan);
                if (encoding != Compressor::ENCODING_INVERSE && encoding != Compressor::ENCODING_DIFFERENTIAL)
                    continue;

                makespan = -1;
                solution = sMultirobotSolution();
                result = compressor.compute_OptimalSolution(start, goal, graph, 4, makespan, solution);
                ExpectSoundSearch(result, makespan, solution, "linear descent", noMakespan);

                makespan = -1;
                solution = sMultirobotSolution();
                result = compressor.compute_SuboptimalSolution(start, goal, graph, 1, 5, makespan, solution);
                ExpectSoundSearch(result, makespan, solution, "first-success bisection", noMakespan);
            }
        }
    }

    // The stand-ins against the greedy shortening in both decoder families, the compression
    // and the threaded shortening in one each.
    template <size_t N> void RunPasses(const StandIn (&standIns)[N])
    {
        for (size_t i = 0; i < N; ++i)
        {
            SCOPED_TRACE(standIns[i].name);
            std::string solver = Install(standIns[i], i);
            for (Compressor::Encoding encoding : {Compressor::ENCODING_INVERSE, Compressor::ENCODING_DIFFERENTIAL})
            {
                SCOPED_TRACE("encoding " + std::to_string(int(encoding)));
                Compressor compressor(solver, 5, 10, 4, 2, encoding);
                sMultirobotSolution shortened = Sentinel();
                int result = compressor.shorten_Solution(start, plan, graph, shortened);
                ExpectSoundPass(result, shortened, "shorten_Solution");
            }
            Compressor compressor(solver, 5, 10, 4, 2, Compressor::ENCODING_ADVANCED);
            sMultirobotSolution shortened = Sentinel();
            int result = compressor.compress_Solution(start, plan, graph, shortened);
            ExpectSoundPass(result, shortened, "compress_Solution");

            Compressor threaded(solver, 5, 10, 4, 2, Compressor::ENCODING_BIJECTION);
            shortened = Sentinel();
            result = threaded.shorten_Solution_mt(start, plan, graph, shortened);
            ExpectSoundPass(result, shortened, "shorten_Solution_mt");
        }
    }

    std::unique_ptr<sTestSupport::ScratchDirectory> directory;
    std::string scratch;
    sUndirectedGraph graph;
    sRobotArrangement start, goal;
    sMultirobotSolution plan;
};

// An honest solver, for comparison: every search finds makespan 3 with a true plan.
TEST_F(HardeningSolverFaults, HonestSolverGivesTruePlans)
{
    StandIn honest = {"honest", "exec minisat \"$cnf\" \"$ans\" >/dev/null 2>&1\n"};
    std::string solver = Install(honest, 99);
    for (Compressor::Encoding encoding : ENCODINGS)
    {
        SCOPED_TRACE("encoding " + std::to_string(int(encoding)));
        Compressor compressor(solver, -1, 10, 6, 1, encoding);
        int makespan = -1;
        sMultirobotSolution solution;
        ASSERT_EQ(compressor.compute_OptimalSolution(start, goal, graph, 1, 5, makespan, solution), 0);
        EXPECT_EQ(makespan, 3);
        ExpectSoundSearch(0, makespan, solution, "optimal bisection");
    }
    Compressor compressor(solver, 5, 10, 4, 2, Compressor::ENCODING_INVERSE);
    sMultirobotSolution shortened;
    ASSERT_EQ(compressor.compress_Solution(start, plan, graph, shortened), 0);
    EXPECT_EQ(shortened.get_StepCount(), 3);
    ExpectSoundPass(0, shortened, "compress_Solution");
}

// No answer: an error or no makespan, and no file left in compress/.
TEST_F(HardeningSolverFaults, NoAnswerGivesNoMakespan)
{
    RunSearches(NO_ANSWER, true);
    RunPasses(NO_ANSWER);
}

// A model of the wrong formula decodes into moves that do not lead from the stretch's start to
// its end. The compressor replays every decoded plan against the movement rule and the end
// arrangement and counts one that fails as no makespan found: the searches never hand such a
// plan out and the passes never splice one in.
TEST_F(HardeningSolverFaults, WrongModelsNeverGiveAWrongPlan) { RunSearches(WRONG_ANSWER, false); }

TEST_F(HardeningSolverFaults, PassesNeverSpliceInAWrongPlan) { RunPasses(WRONG_ANSWER); }

// A literal below LONG_MIN scans as LONG_MIN, whose negation would overflow (a report under
// UndefinedBehaviorSanitizer): the model reader checks the range before it takes the sign off,
// and passes over such a literal.
TEST_F(HardeningSolverFaults, HugeNegativeLiteral)
{
    Compressor compressor("true", -1, 10, 6, 1, Compressor::ENCODING_DIFFERENTIAL);
    sMultirobotInstance instance(graph, start, goal);
    sMultirobotEncodingContext_CNFsat context(4);
    ASSERT_EQ(instance.to_File_DifferentialCNFsat("/dev/null", context, "", false), 0);
    std::string answer = compressor.build_Output_Filename(4, -1);
    std::ofstream(answer) << "SAT\n-99999999999999999999 1 0\n";
    sMultirobotSolution solution;
    EXPECT_EQ(compressor.extract_ComputedDifferentialSolution(start, graph, 3, context, solution), 0);
    EXPECT_EQ(solution.get_MoveCount(), 0);
    EXPECT_NE(access(answer.c_str(), F_OK), 0);
}

} // namespace
