// The compressor's configuration, file names, command, answer classification and the three
// makespan searches, driven by a stand-in solver script that answers what each test chooses.
#include "varno/compressor/compressor.h"
#include "scratch_directory.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

using namespace sVarno;
using sVarnoTest::Counters;
using sVarnoTest::remove_Tree;

namespace
{

typedef sMultirobotSolutionCompressor Compressor;

// Generated file names contain the process number, so the expected names have to be built at run
// time from the same getpid() that the compressor running in this process uses.
std::string pid_Text(void) { return std::to_string(getpid()); }

// A path 0-1-2-3 with one robot from 0 to 3; the stand-in ignores the formula anyway.
struct PathInstance
{
    // Both arrangements have 4 vertices and 1 robot. Vertices count from 0 and robots from 1, so
    // place_Robot(1, 3) puts the only robot on the far end of the path.
    PathInstance() : start(4, 1), goal(4, 1)
    {
        graph.add_Vertices(4);
        graph.add_Edge(0, 1);
        graph.add_Edge(1, 2);
        graph.add_Edge(2, 3);
        start.place_Robot(1, 0);
        goal.place_Robot(1, 3);
    }
    sUndirectedGraph graph;
    sRobotArrangement start;
    sRobotArrangement goal;
};

// Fixture for the tests that run searches. Answers are set by number of layers, while the searches
// take and return makespans, and a makespan of m is asked as a formula with m + 1 layers. So
// set_Answer(6, ...) decides what happens for makespan 5, and asked_Makespans() reports that query
// as 5.
class CompressorQuery : public sVarnoTest::ScratchDirectory
{
protected:
    // The fixed arguments are a total timeout of 60, a largest makespan of 5 and 2 threads. The
    // searches take their bounds from each call: a range of 1 to 10 is asked in full below
    // although the configured makespan is 5.
    Compressor make_Compressor(int sat_timeout = 7, Compressor::Encoding encoding = Compressor::ENCODING_INVERSE)
    {
        return Compressor(m_solver, sat_timeout, 60, 5, 2, encoding);
    }
    std::string output_Name(int N_layers, int thread_id = -1,
                            Compressor::Encoding encoding = Compressor::ENCODING_INVERSE) const
    {
        // The directory part is cut off so that the result can be compared with the bare names
        // that list_Compress() returns.
        return Compressor::build_Filename(Compressor::get_Output_Prefix(encoding), N_layers, getpid(), thread_id,
                                          ".txt")
            .substr(std::string("compress/").size());
    }

    PathInstance p;
};

} // namespace

/*----------------------------------------------------------------------------*/

TEST(CompressorConfiguration, PrefixesAreTheFixedRelativePaths)
{
    EXPECT_EQ(Compressor::CNF_INVERSE_FILENAME_PREFIX, "compress/makespan_compression_input.inv");
    EXPECT_EQ(Compressor::OUTPUT_INVERSE_FILENAME_PREFIX, "compress/makespan_compression_output.inv");
    EXPECT_EQ(Compressor::CNF_ADVANCED_FILENAME_PREFIX, "compress/makespan_compression_input.adv");
    EXPECT_EQ(Compressor::OUTPUT_ADVANCED_FILENAME_PREFIX, "compress/makespan_compression_output.adv");
    EXPECT_EQ(Compressor::CNF_DIFFERENTIAL_FILENAME_PREFIX, "compress/makespan_compression_input.dif");
    EXPECT_EQ(Compressor::OUTPUT_DIFFERENTIAL_FILENAME_PREFIX, "compress/makespan_compression_output.dif");
    EXPECT_EQ(Compressor::CNF_BIJECTION_FILENAME_PREFIX, "compress/makespan_compression_input.bij");
    EXPECT_EQ(Compressor::OUTPUT_BIJECTION_FILENAME_PREFIX, "compress/makespan_compression_output.bij");
    EXPECT_EQ(Compressor::CNF_HEURISTIC_DIFFERENTIAL_FILENAME_PREFIX, "compress/makespan_compression_input.hdif");
    EXPECT_EQ(Compressor::OUTPUT_HEURISTIC_DIFFERENTIAL_FILENAME_PREFIX, "compress/makespan_compression_output.hdif");
    EXPECT_EQ(Compressor::CNF_HEURISTIC_BIJECTION_FILENAME_PREFIX, "compress/makespan_compression_input.hbij");
    EXPECT_EQ(Compressor::OUTPUT_HEURISTIC_BIJECTION_FILENAME_PREFIX, "compress/makespan_compression_output.hbij");

    // The pairing of encodings with prefixes is checked apart from the constants. An encoding that
    // returned its neighbour's constant would pass the checks above and fail only here.
    const struct
    {
        Compressor::Encoding encoding;
        const char *cnf;
        const char *output;
    } table[] = {
        {Compressor::ENCODING_INVERSE, "compress/makespan_compression_input.inv",
         "compress/makespan_compression_output.inv"},
        {Compressor::ENCODING_ADVANCED, "compress/makespan_compression_input.adv",
         "compress/makespan_compression_output.adv"},
        {Compressor::ENCODING_DIFFERENTIAL, "compress/makespan_compression_input.dif",
         "compress/makespan_compression_output.dif"},
        {Compressor::ENCODING_BIJECTION, "compress/makespan_compression_input.bij",
         "compress/makespan_compression_output.bij"},
        {Compressor::ENCODING_HEURISTIC_DIFFERENTIAL, "compress/makespan_compression_input.hdif",
         "compress/makespan_compression_output.hdif"},
        {Compressor::ENCODING_HEURISTIC_BIJECTION, "compress/makespan_compression_input.hbij",
         "compress/makespan_compression_output.hbij"},
    };
    for (const auto &row : table)
    {
        EXPECT_EQ(Compressor::get_CNF_Prefix(row.encoding), row.cnf);
        EXPECT_EQ(Compressor::get_Output_Prefix(row.encoding), row.output);
    }
    // The value 6 is one past the last encoding, so the cast reaches the branch for a value that
    // no row of the table covers.
    EXPECT_EQ(Compressor::get_CNF_Prefix((Compressor::Encoding)6), "");
    // The first and last values are pinned because
    // MissingCompressDirectoryPassesWriterErrorThrough visits the encodings by casting the
    // integers 0 to 5.
    EXPECT_EQ(Compressor::ENCODING_INVERSE, 0);
    EXPECT_EQ(Compressor::ENCODING_HEURISTIC_BIJECTION, 5);
}

TEST(CompressorConfiguration, FileNamesCarryLayersProcessAndWorker)
{
    // The name is the prefix, "_", the layers, "-", the process, "#", the worker and the suffix.
    // The layers are the makespan plus one, so 6 here belongs to makespan 5.
    EXPECT_EQ(Compressor::build_Filename(Compressor::CNF_INVERSE_FILENAME_PREFIX, 6, 4711, 2, ".cnf"),
              "compress/makespan_compression_input.inv_6-4711#2.cnf");
    EXPECT_EQ(Compressor::build_Filename(Compressor::OUTPUT_INVERSE_FILENAME_PREFIX, 6, 4711, 2, ".txt"),
              "compress/makespan_compression_output.inv_6-4711#2.txt");
    // A worker of -1 means that there is none, and the "#" part disappears altogether.
    EXPECT_EQ(Compressor::build_Filename(Compressor::CNF_INVERSE_FILENAME_PREFIX, 6, 4711, -1, ".cnf"),
              "compress/makespan_compression_input.inv_6-4711.cnf");
    EXPECT_EQ(Compressor::build_Filename(Compressor::OUTPUT_INVERSE_FILENAME_PREFIX, 6, 4711, -1, ".txt"),
              "compress/makespan_compression_output.inv_6-4711.txt");
    // Worker 0 is a real index and must keep its "#0"; testing the index for being non-zero
    // instead of non-negative would lose it.
    EXPECT_EQ(Compressor::build_Filename(Compressor::CNF_HEURISTIC_BIJECTION_FILENAME_PREFIX, 12, 9, 0, ".cnf"),
              "compress/makespan_compression_input.hbij_12-9#0.cnf");

    Compressor compressor("minisat", -1, 0, 3, 1, Compressor::ENCODING_DIFFERENTIAL);
    // The member functions take only layers and worker; the prefix follows from the configured
    // encoding and the process number is the current one.
    EXPECT_EQ(compressor.build_CNF_Filename(3, -1), "compress/makespan_compression_input.dif_3-" + pid_Text() + ".cnf");
    EXPECT_EQ(compressor.build_Output_Filename(3, 1),
              "compress/makespan_compression_output.dif_3-" + pid_Text() + "#1.txt");
}

TEST(CompressorConfiguration, CommandWithAndWithoutCPULimit)
{
    Compressor limited("/usr/bin/minisat", 30, 0, 3, 1, Compressor::ENCODING_INVERSE);
    EXPECT_EQ(limited.build_SATCommand("in.cnf", "out.txt"), "/usr/bin/minisat -cpu-lim=30 in.cnf out.txt 1>/dev/null");
    // A negative timeout leaves the option out, which is how a run without a limit is requested.
    Compressor unlimited("minisat", -1, 0, 3, 1, Compressor::ENCODING_INVERSE);
    EXPECT_EQ(unlimited.build_SATCommand("in.cnf", "out.txt"), "minisat in.cnf out.txt 1>/dev/null");
    // Zero is still passed on as a limit; only a negative value removes the option.
    Compressor zero("minisat", 0, 0, 3, 1, Compressor::ENCODING_INVERSE);
    EXPECT_EQ(zero.build_SATCommand("a", "b"), "minisat -cpu-lim=0 a b 1>/dev/null");
}

TEST(CompressorConfiguration, CopyKeepsConfigurationNotAttempts)
{
    Compressor original("solver", 1, 2, 3, 4, Compressor::ENCODING_BIJECTION);
    sRobotArrangement a(2, 1), b(2, 1);
    a.place_Robot(1, 0);
    b.place_Robot(1, 1);
    // One recorded attempt makes the source's database non-empty, so that the empty database of
    // the copy below means something.
    original.m_attempt_Database.insert(Compressor::AttemptDatabaseRecord(a, b));

    Compressor copy(original);
    EXPECT_EQ(copy.m_sat_Solver_Path, "solver");
    EXPECT_EQ(copy.m_sat_Timeout, 1);
    EXPECT_EQ(copy.m_total_Timeout, 2);
    EXPECT_EQ(copy.m_max_Makespan, 3);
    EXPECT_EQ(copy.m_N_Threads, 4);
    EXPECT_EQ(copy.m_encoding, Compressor::ENCODING_BIJECTION);
    EXPECT_TRUE(copy.m_attempt_Database.empty());

    // Assignment differs from copy construction: it takes over the configuration but leaves the
    // target's own attempts alone. The target holds two records and the source a different one, so
    // a final size of 2 rules out clearing (0), replacing (1) and merging (3).
    Compressor target("other", 9, 9, 9, 9, Compressor::ENCODING_INVERSE);
    target.m_attempt_Database.insert(Compressor::AttemptDatabaseRecord(b, a));
    target.m_attempt_Database.insert(Compressor::AttemptDatabaseRecord(a, a));
    target = original;
    EXPECT_EQ(target.m_sat_Solver_Path, "solver");
    EXPECT_EQ(target.m_sat_Timeout, 1);
    EXPECT_EQ(target.m_encoding, Compressor::ENCODING_BIJECTION);
    EXPECT_EQ(target.m_attempt_Database.size(), 2u);
}

TEST(CompressorConfiguration, AttemptRecordsOrderByStartThenFinal)
{
    sRobotArrangement a(3, 1), b(3, 1), c(3, 1);
    a.place_Robot(1, 0);
    b.place_Robot(1, 1);
    c.place_Robot(1, 2);
    typedef Compressor::AttemptDatabaseRecord Record;
    // The finals alone would order these two the other way round, c after a, so this holds only if
    // the start is compared first.
    EXPECT_TRUE(Record(a, c) < Record(b, a));
    // With equal starts the final arrangement decides.
    EXPECT_TRUE(Record(a, b) < Record(a, c));
    // A record must not be less than itself; ordered containers need this strictness to recognise
    // equal keys.
    EXPECT_FALSE(Record(a, c) < Record(a, c));
    EXPECT_TRUE(Record(a, c) == Record(a, c));
    EXPECT_FALSE(Record(a, c) == Record(a, b));
}

/*----------------------------------------------------------------------------*/

TEST(CompressorAnswer, FirstWordClassifiedAsWholeCaseSensitiveWord)
{
    // Longer than the 31 characters at which a word is cut. The rest of the word and the SAT
    // behind it must not be read as an answer. In the last row "SAT" and 40 T are cut to "SAT" and
    // 28 T, 3 + 28 = 31, which is still not the word SAT.
    const std::string long_word(40, 'X');
    const struct
    {
        std::string text;
        std::string word;
        Compressor::Answer answer;
    } table[] = {
        {"SAT\n1 -2 0\n", "SAT", Compressor::ANSWER_SAT},
        {"UNSAT\n", "UNSAT", Compressor::ANSWER_UNSAT},
        {"INDET\n", "INDET", Compressor::ANSWER_INDET},
        {"  \n\t SAT 3 0", "SAT", Compressor::ANSWER_SAT},
        {"SATISFIABLE\n", "SATISFIABLE", Compressor::ANSWER_OTHER},
        {"sat\n", "sat", Compressor::ANSWER_OTHER},
        {"UNSAT0\n", "UNSAT0", Compressor::ANSWER_OTHER},
        {"", "", Compressor::ANSWER_OTHER},
        {" \n \n", "", Compressor::ANSWER_OTHER},
        {std::string(31, 'S') + "\n", std::string(31, 'S'), Compressor::ANSWER_OTHER},
        {long_word + " SAT\n", std::string(31, 'X'), Compressor::ANSWER_OTHER},
        {"SAT" + std::string(40, 'T'), "SAT" + std::string(28, 'T'), Compressor::ANSWER_OTHER},
    };
    for (const auto &row : table)
    {
        FILE *file = tmpfile();
        ASSERT_NE(file, nullptr);
        fputs(row.text.c_str(), file);
        // Besides going back to the start, this is the repositioning that C requires between
        // writing to a stream and reading from it.
        rewind(file);
        std::string word = Compressor::read_AnswerWord(file);
        fclose(file);
        EXPECT_EQ(word, row.word) << row.text;
        EXPECT_EQ(word.size() <= 31u, true);
        EXPECT_EQ(Compressor::classify_Answer(word), row.answer) << row.text;
    }
}

/*----------------------------------------------------------------------------*/
// Linear descent.

TEST_F(CompressorQuery, DescentAsksDownwardAndStopsAtFirstUnsat)
{
    Compressor compressor = make_Compressor(7);
    // Layers 6, 5 and 4 stand for makespans 5, 4 and 3, which are satisfiable; layer 3, makespan
    // 2, is not. The descent from 5 therefore makes four queries and reports 3.
    set_Answer(6, "SAT\n1 0\n");
    set_Answer(5, "SAT\n1 0\n");
    set_Answer(4, "SAT\n1 0\n");
    set_Answer(3, "UNSAT\n");

    Counters before = Counters::now();
    sMultirobotEncodingContext_CNFsat context;
    // A value that no query could give, so the check below shows that the search wrote the result.
    int makespan = 99;
    EXPECT_EQ(compressor.compute_OptimalMakespan(p.start, p.goal, p.graph, 5, makespan, context, -1), 0);
    EXPECT_EQ(makespan, 3);
    // The context must describe the last satisfiable formula, 3 + 1 = 4 layers, and not the 3
    // layers of the UNSAT query that came after it.
    EXPECT_EQ(context.m_N_Layers, 4);
    EXPECT_EQ(asked_Makespans(), (std::vector<int>{5, 4, 3, 2}));
    // The counters are all queries, then SAT, UNSAT and INDET answers: three SAT and one UNSAT
    // make four. They are compared as differences because they are not reset between tests.
    EXPECT_EQ(Counters::now() - before, (Counters{4, 3, 1, 0}));
    EXPECT_TRUE(CNF_AlwaysPresent());

    // The exact argument lists: the limit, the CNF file, the answer file.
    std::vector<std::string> calls = read_Calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0],
              "-cpu-lim=7 compress/makespan_compression_input.inv_6-" + pid_Text()
                  + ".cnf compress/makespan_compression_output.inv_6-" + pid_Text() + ".txt");
    EXPECT_EQ(calls[3],
              "-cpu-lim=7 compress/makespan_compression_input.inv_3-" + pid_Text()
                  + ".cnf compress/makespan_compression_output.inv_3-" + pid_Text() + ".txt");

    // Only the answer that the context belongs to is left, for the decoder.
    EXPECT_EQ(list_Compress(), (std::vector<std::string>{output_Name(4)}));
}

TEST_F(CompressorQuery, DescentWithoutContextLeavesNothing)
{
    // With a timeout of -1 the solver's argument list starts directly with the CNF file, as
    // checked below.
    Compressor compressor = make_Compressor(-1);
    set_Answer(4, "SAT\n");
    set_Answer(3, "SAT\n");
    set_Answer(2, "UNSAT\n");

    int makespan = 0;
    // This overload hands out no context, so nobody can decode an answer, and the file of the best
    // makespan is removed as well.
    EXPECT_EQ(compressor.compute_OptimalMakespan(p.start, p.goal, p.graph, 3, makespan, -1), 0);
    EXPECT_EQ(makespan, 2);
    EXPECT_EQ(asked_Makespans(), (std::vector<int>{3, 2, 1}));
    std::vector<std::string> calls = read_Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0],
              "compress/makespan_compression_input.inv_4-" + pid_Text()
                  + ".cnf compress/makespan_compression_output.inv_4-" + pid_Text() + ".txt");
    EXPECT_TRUE(list_Compress().empty());
}

TEST_F(CompressorQuery, DescentWithoutPositiveBoundAsksNothing)
{
    Compressor compressor = make_Compressor();
    for (int bound : {0, -1, -100})
    {
        // Set again for each bound, so that the -1 must have been written by this very call. A
        // bound that is not positive is no error: the return value is 0 and the makespan says that
        // nothing was found.
        int makespan = 5;
        sMultirobotEncodingContext_CNFsat context;
        EXPECT_EQ(compressor.compute_OptimalMakespan(p.start, p.goal, p.graph, bound, makespan, context, -1), 0);
        EXPECT_EQ(makespan, -1);
    }
    EXPECT_TRUE(read_Calls().empty());
    EXPECT_TRUE(list_Compress().empty());
}

TEST_F(CompressorQuery, DescentNeverAsksForMakespanZero)
{
    Compressor compressor = make_Compressor();
    for (int L = 2; L <= 4; ++L)
        set_Answer(L, "SAT\n");
    // One layer is makespan 0. It would be answered SAT, and start and goal are equal, yet the
    // descent ends after asking for 1 and reports 1. The bisection differs here: it does ask for 0
    // if its range includes it.
    set_Answer(1, "SAT\n");

    int makespan = -1;
    EXPECT_EQ(compressor.compute_OptimalMakespan(p.start, p.start, p.graph, 3, makespan, -1), 0);
    EXPECT_EQ(makespan, 1);
    EXPECT_EQ(asked_Makespans(), (std::vector<int>{3, 2, 1}));
    EXPECT_TRUE(list_Compress().empty());
}

TEST_F(CompressorQuery, DescentIndetForgetsEarlierSat)
{
    Compressor compressor = make_Compressor();
    set_Answer(5, "SAT\n");
    // Makespan 3 runs into the limit. The descent stops there, so the SAT prepared for makespan 2
    // is never asked, and the success at 4 is dropped: the result is -1 and its answer file is
    // deleted.
    set_Answer(4, "INDET\n");
    set_Answer(3, "SAT\n");

    Counters before = Counters::now();
    sMultirobotEncodingContext_CNFsat context;
    int makespan = 0;
    EXPECT_EQ(compressor.compute_OptimalMakespan(p.start, p.goal, p.graph, 4, makespan, context, -1), 0);
    EXPECT_EQ(makespan, -1);
    EXPECT_EQ(asked_Makespans(), (std::vector<int>{4, 3}));
    EXPECT_EQ(Counters::now() - before, (Counters{2, 1, 0, 1}));
    EXPECT_TRUE(list_Compress().empty());
}

TEST_F(CompressorQuery, DescentSkipsAnswersOfNoKind)
{
    Compressor compressor = make_Compressor();
    set_Answer(6, "SAT\n");
    // Unlike INDET, an answer that is none of the three known words does not stop the descent. It
    // passes over makespans 4 and 3, finds 2 satisfiable, and still asks for 1, the last one
    // possible.
    set_Answer(5, "SATISFIABLE\n");
    set_Answer(4, ""); // empty answer file
    set_Answer(3, "SAT\n");
    set_Answer(2, std::string(40, 'U') + "\n");

    Counters before = Counters::now();
    sMultirobotEncodingContext_CNFsat context;
    int makespan = 0;
    EXPECT_EQ(compressor.compute_OptimalMakespan(p.start, p.goal, p.graph, 5, makespan, context, -1), 0);
    EXPECT_EQ(makespan, 2);
    // The context and the kept file belong to makespan 2, the last SAT, although another query
    // with an unknown answer followed it.
    EXPECT_EQ(context.m_N_Layers, 3);
    EXPECT_EQ(asked_Makespans(), (std::vector<int>{5, 4, 3, 2, 1}));
    // Answers of no kind count only in the total.
    EXPECT_EQ(Counters::now() - before, (Counters{5, 2, 0, 0}));
    EXPECT_EQ(list_Compress(), (std::vector<std::string>{output_Name(3)}));
}

/*----------------------------------------------------------------------------*/
// Optimal and first-success bisection.

TEST_F(CompressorQuery, OptimalBisectionFindsSmallestSatisfiable)
{
    Compressor compressor = make_Compressor();
    // Layers 5 to 11 are makespans 4 to 10, so 4 is the smallest satisfiable makespan in the
    // range.
    for (int L = 5; L <= 11; ++L)
        set_Answer(L, "SAT\n");
    for (int L = 1; L <= 4; ++L)
        set_Answer(L, "UNSAT\n");

    Counters before = Counters::now();
    sMultirobotEncodingContext_CNFsat context;
    int makespan = 0;
    EXPECT_EQ(compressor.compute_OptimalMakespan(p.start, p.goal, p.graph, 1, 10, makespan, context, -1), 0);
    EXPECT_EQ(makespan, 4);
    EXPECT_EQ(context.m_N_Layers, 5);
    // lo 0, hi 11: 6 SAT, 3 UNSAT, 5 SAT, 4 SAT.
    EXPECT_EQ(asked_Makespans(), (std::vector<int>{6, 3, 5, 4}));
    EXPECT_EQ(Counters::now() - before, (Counters{4, 3, 1, 0}));
    EXPECT_EQ(list_Compress(), (std::vector<std::string>{output_Name(5)}));
}

TEST_F(CompressorQuery, OptimalBisectionOrdersAndResults)
{
    // Satisfiable from threshold upward (0 = never); the makespans asked, in order.
    const struct
    {
        // The rows cover a threshold inside the range, at each end and nowhere, a range of one
        // value, a range starting at 0 and a reversed one. For 0 to 2 the bounds are -1 and 3, so
        // the first question is 1. The reversed range 4 to 3 has neighbouring bounds from the
        // start and asks nothing.
        int min, max, threshold;
        std::vector<int> asked;
        int makespan;
    } table[] = {
        {1, 10, 4, {6, 3, 5, 4}, 4}, {1, 10, 1, {6, 3, 2, 1}, 1}, {1, 10, 10, {6, 9, 10}, 10},
        {1, 10, 0, {6, 9, 10}, -1},  {3, 3, 3, {3}, 3},           {3, 3, 0, {3}, -1},
        {0, 2, 0, {1, 2}, -1},       {0, 2, 1, {1, 0}, 1},        {4, 3, 1, {}, -1},
    };
    Compressor compressor = make_Compressor();
    for (const auto &row : table)
    {
        // The log of solver calls is removed so that the makespans compared below come from this
        // row alone.
        remove_Tree(m_scratch + "/calls.log");
        // Each row rewrites the answers for makespans 0 to 11, so none is left over from the row
        // before.
        for (int L = 1; L <= 12; ++L)
            set_Answer(L, row.threshold > 0 && L - 1 >= row.threshold ? "SAT\n" : "UNSAT\n");
        int makespan = 0;
        EXPECT_EQ(compressor.compute_OptimalMakespan(p.start, p.goal, p.graph, row.min, row.max, makespan, -1), 0);
        EXPECT_EQ(makespan, row.makespan) << row.min << ".." << row.max << " from " << row.threshold;
        EXPECT_EQ(asked_Makespans(), row.asked) << row.min << ".." << row.max << " from " << row.threshold;
        EXPECT_TRUE(list_Compress().empty());
    }
}

TEST_F(CompressorQuery, BisectionGivesUpOnIndetAndOtherAnswers)
{
    Compressor compressor = make_Compressor();
    // Here an unknown word ends the search just as INDET does, while the descent would go on.
    // Without SAT or UNSAT the bisection cannot tell which half to drop.
    for (const char *answer : {"INDET\n", "SATISFIABLE\n", "", "UNKNOWN 1 2 0\n"})
    {
        remove_Tree(m_scratch + "/calls.log");
        set_Answer(7, "SAT\n"); // makespan 6: satisfiable, kept until the search gives up
        set_Answer(4, answer);  // makespan 3
        Counters before = Counters::now();
        sMultirobotEncodingContext_CNFsat context;
        int makespan = 0;
        EXPECT_EQ(compressor.compute_OptimalMakespan(p.start, p.goal, p.graph, 1, 10, makespan, context, -1), 0);
        // The success at makespan 6 is given up together with its file, yet the call itself
        // returns 0.
        EXPECT_EQ(makespan, -1) << answer;
        EXPECT_EQ(asked_Makespans(), (std::vector<int>{6, 3})) << answer;
        bool indet = std::string(answer) == "INDET\n";
        // Only INDET has a counter of its own; the other three answers appear in the total of 2
        // and nowhere else.
        EXPECT_EQ(Counters::now() - before, (Counters{2, 1, 0, indet ? 1 : 0})) << answer;
        EXPECT_TRUE(list_Compress().empty()) << answer;
    }
}

TEST_F(CompressorQuery, FirstSuccessBisectionStopsAtFirstSat)
{
    Compressor compressor = make_Compressor();
    for (int L = 1; L <= 11; ++L)
        set_Answer(L, L - 1 >= 4 ? "SAT\n" : "UNSAT\n");

    sMultirobotEncodingContext_CNFsat context;
    int makespan = 0;
    // lo 0, hi 11: 6 SAT ends it at once, although 4 would do.
    EXPECT_EQ(compressor.compute_SuboptimalMakespan(p.start, p.goal, p.graph, 1, 10, makespan, context, -1), 0);
    EXPECT_EQ(makespan, 6);
    EXPECT_EQ(context.m_N_Layers, 7);
    EXPECT_EQ(asked_Makespans(), (std::vector<int>{6}));
    EXPECT_EQ(list_Compress(), (std::vector<std::string>{output_Name(7)}));

    // Only upward from the middle: 6 UNSAT, 9 SAT.
    remove_Tree(m_scratch + "/calls.log");
    // The previous search kept this file for the decoder. It has to go by hand, or the directory
    // would not be empty after the next search.
    remove_Tree(m_scratch + "/compress/" + output_Name(7));
    for (int L = 1; L <= 11; ++L)
        set_Answer(L, L - 1 >= 8 ? "SAT\n" : "UNSAT\n");
    // After 6 is UNSAT the middle of 6 and 11 is (6 + 11 + 1) / 2 = 9. It is SAT and is returned,
    // although 8 would be satisfiable too.
    EXPECT_EQ(compressor.compute_SuboptimalMakespan(p.start, p.goal, p.graph, 1, 10, makespan, -1), 0);
    EXPECT_EQ(makespan, 9);
    EXPECT_EQ(asked_Makespans(), (std::vector<int>{6, 9}));
    EXPECT_TRUE(list_Compress().empty());

    // Never satisfiable: 6, 9, 10 and no makespan.
    remove_Tree(m_scratch + "/calls.log");
    for (int L = 1; L <= 11; ++L)
        set_Answer(L, "UNSAT\n");
    EXPECT_EQ(compressor.compute_SuboptimalMakespan(p.start, p.goal, p.graph, 1, 10, makespan, -1), 0);
    EXPECT_EQ(makespan, -1);
    EXPECT_EQ(asked_Makespans(), (std::vector<int>{6, 9, 10}));
    EXPECT_TRUE(list_Compress().empty());

    // An empty range asks nothing.
    remove_Tree(m_scratch + "/calls.log");
    EXPECT_EQ(compressor.compute_SuboptimalMakespan(p.start, p.goal, p.graph, 5, 4, makespan, -1), 0);
    EXPECT_EQ(makespan, -1);
    EXPECT_TRUE(read_Calls().empty());
}

TEST_F(CompressorQuery, NegativeLowerBoundNeverAsksBelowZero)
{
    Compressor compressor = make_Compressor();
    // Makespans 0 to 3 are all satisfiable, so the search is drawn downward as far as it may go
    // and must end at 0 in spite of the lower bound of -5.
    for (int L = 1; L <= 4; ++L)
        set_Answer(L, "SAT\n");
    int makespan = 0;
    EXPECT_EQ(compressor.compute_OptimalMakespan(p.start, p.goal, p.graph, -5, 3, makespan, -1), 0);
    EXPECT_EQ(makespan, 0);
    // A makespan of -1 would mean a formula with no layers.
    for (int asked : asked_Makespans())
        EXPECT_GE(asked, 0);
    EXPECT_TRUE(list_Compress().empty());
}

TEST_F(CompressorQuery, WorkerQueriesCarryTheWorkerIndex)
{
    Compressor compressor = make_Compressor(3, Compressor::ENCODING_BIJECTION);
    set_Answer(3, "SAT\n");
    set_Answer(2, "UNSAT\n");
    sMultirobotEncodingContext_CNFsat context;
    int makespan = 0;
    // The last argument is the worker index. It must appear as "#2" in both file names of each
    // query and in the kept answer, so that workers of one process asking for the same number of
    // layers do not share files.
    EXPECT_EQ(compressor.compute_OptimalMakespan(p.start, p.goal, p.graph, 2, makespan, context, 2), 0);
    EXPECT_EQ(makespan, 2);
    std::vector<std::string> calls = read_Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0],
              "-cpu-lim=3 compress/makespan_compression_input.bij_3-" + pid_Text()
                  + "#2.cnf compress/makespan_compression_output.bij_3-" + pid_Text() + "#2.txt");
    EXPECT_EQ(calls[1],
              "-cpu-lim=3 compress/makespan_compression_input.bij_2-" + pid_Text()
                  + "#2.cnf compress/makespan_compression_output.bij_2-" + pid_Text() + "#2.txt");
    EXPECT_EQ(list_Compress(), (std::vector<std::string>{output_Name(3, 2, Compressor::ENCODING_BIJECTION)}));
}

/*----------------------------------------------------------------------------*/
// Failures.

TEST_F(CompressorQuery, StaleAnswerIsNeverTakenForANewOne)
{
    Compressor compressor = make_Compressor();
    // An earlier run left a satisfiable answer of this very name; this solver writes none.
    ASSERT_TRUE(sVarnoTest::write_File("compress/" + output_Name(4), "SAT\n1 2 3 0\n"));
    int makespan = 0;
    sMultirobotEncodingContext_CNFsat context;
    EXPECT_EQ(compressor.compute_OptimalMakespan(p.start, p.goal, p.graph, 3, 3, makespan, context, -1),
              sCOMPRESSOR_OPEN_ERROR);
    // The solver was in fact started; the error arises afterwards, from the absent answer.
    EXPECT_EQ(read_Calls().size(), 1u);
    EXPECT_TRUE(list_Compress().empty());
}

TEST_F(CompressorQuery, MissingSolverGivesOpenError)
{
    Compressor compressor("/nonexistent/varno-solver", 5, 0, 3, 1, Compressor::ENCODING_INVERSE);
    Counters before = Counters::now();
    int makespan = 0;
    // The shell itself starts and only fails to find the program, so this is noticed when the
    // answer file cannot be opened and not as a solver error. The query therefore counts in the
    // total.
    EXPECT_EQ(compressor.compute_OptimalMakespan(p.start, p.goal, p.graph, 3, makespan, -1), sCOMPRESSOR_OPEN_ERROR);
    EXPECT_EQ(makespan, -1);
    EXPECT_EQ(Counters::now() - before, (Counters{1, 0, 0, 0}));
    EXPECT_TRUE(list_Compress().empty());
}

TEST_F(CompressorQuery, ErrorsKeepTheMakespanReachedSoFar)
{
    Compressor compressor = make_Compressor();
    set_Answer(4, "SAT\n");
    // The solver writes nothing for makespan 2.
    int makespan = 0;
    sMultirobotEncodingContext_CNFsat context;
    EXPECT_EQ(compressor.compute_OptimalMakespan(p.start, p.goal, p.graph, 3, makespan, context, -1),
              sCOMPRESSOR_OPEN_ERROR);
    // The error code and the result are independent: makespan 3 had been proved satisfiable before
    // the query for 2 failed, and the caller still receives it.
    EXPECT_EQ(makespan, 3);
    EXPECT_EQ(asked_Makespans(), (std::vector<int>{3, 2}));
    // Nobody decodes after an error: the kept answer goes too.
    EXPECT_TRUE(list_Compress().empty());
}

TEST_F(CompressorQuery, ShellThatCannotBeWaitedForGivesSolverError)
{
    Compressor compressor = make_Compressor();
    set_Answer(4, "SAT\n");
    // With SIGCHLD ignored the shell's status cannot be collected: system returns -1.
    struct sigaction ignore, previous;
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ignore.sa_flags = 0;
    // The old disposition is saved because it applies to the whole process and has to be put back.
    ASSERT_EQ(sigaction(SIGCHLD, &ignore, &previous), 0);
    Counters before = Counters::now();
    int makespan = 0;
    int result = compressor.compute_OptimalMakespan(p.start, p.goal, p.graph, 3, makespan, -1);
    // Restored before the first check and on the direct path after the call, since each later test
    // that runs the solver through a shell would otherwise fail too. For the same reason the
    // result is stored first and compared afterwards.
    sigaction(SIGCHLD, &previous, NULL);

    EXPECT_EQ(result, sCOMPRESSOR_SAT_SOLVER_ERROR);
    EXPECT_EQ(makespan, -1);
    // Not even the total has grown: a query is counted only once the shell has come back, unlike
    // with the missing solver above.
    EXPECT_EQ(Counters::now() - before, (Counters{0, 0, 0, 0}));
    EXPECT_TRUE(list_Compress().empty());
}

TEST_F(CompressorQuery, UnremovableFilesGiveUnlinkError)
{
    Compressor compressor = make_Compressor();
    int makespan = 0;

    // An UNSAT answer that cannot be removed.
    set_AnswerDirectory(4);
    // A range of 3 to 3 limits the search to a single query with 4 layers, so the error can only
    // come from the files of that query.
    EXPECT_EQ(compressor.compute_OptimalMakespan(p.start, p.goal, p.graph, 3, 3, makespan, -1),
              sCOMPRESSOR_UNLINK_ERROR);
    // Both the directory left in place of the answer and the setting that produced it are removed,
    // so that the next part starts without them.
    remove_Tree("compress/" + output_Name(4));
    remove_Tree(m_scratch + "/answers/4.dir");

    // A CNF file that cannot be removed.
    set_Answer(4, "UNSAT\n");
    set_CNFDirectory(4);
    EXPECT_EQ(compressor.compute_OptimalMakespan(p.start, p.goal, p.graph, 3, 3, makespan, -1),
              sCOMPRESSOR_UNLINK_ERROR);
    // Only the CNF entry is left: the answer has been removed even though removing the formula
    // failed.
    EXPECT_EQ(list_Compress(), (std::vector<std::string>{"makespan_compression_input.inv_4-" + pid_Text() + ".cnf"}));
    remove_Tree("compress/makespan_compression_input.inv_4-" + pid_Text() + ".cnf");
    remove_Tree(m_scratch + "/answers/4.cnfdir");

    // A stale answer that cannot be removed before the run: the solver is not started.
    remove_Tree(m_scratch + "/calls.log");
    // A directory takes the place of the old answer, because unlink does not remove directories.
    // This produces the error without changing any permissions.
    ASSERT_EQ(mkdir(("compress/" + output_Name(4)).c_str(), 0755), 0);
    EXPECT_EQ(compressor.compute_OptimalMakespan(p.start, p.goal, p.graph, 3, 3, makespan, -1),
              sCOMPRESSOR_UNLINK_ERROR);
    // The log was emptied before this part, so no entry means that the search stopped before
    // starting the solver.
    EXPECT_TRUE(read_Calls().empty());
    EXPECT_EQ(list_Compress(), (std::vector<std::string>{output_Name(4)}));
}

TEST_F(CompressorQuery, MissingCompressDirectoryPassesWriterErrorThrough)
{
    remove_Tree(m_scratch + "/compress");
    // Each encoding has its own prefix, so all six are tried. The error is an sINSTANCE_ code from
    // writing the formula and must come back unchanged, not turned into an sCOMPRESSOR_ one.
    for (int encoding = 0; encoding <= 5; ++encoding)
    {
        Compressor compressor = make_Compressor(5, (Compressor::Encoding)encoding);
        int makespan = 0;
        EXPECT_EQ(compressor.compute_OptimalMakespan(p.start, p.goal, p.graph, 3, makespan, -1),
                  sINSTANCE_CNF_OPEN_ERROR);
        // Two bounds select the bisection, one bound the descent; all three searches must pass the
        // error on.
        EXPECT_EQ(compressor.compute_OptimalMakespan(p.start, p.goal, p.graph, 1, 3, makespan, -1),
                  sINSTANCE_CNF_OPEN_ERROR);
        EXPECT_EQ(compressor.compute_SuboptimalMakespan(p.start, p.goal, p.graph, 1, 3, makespan, -1),
                  sINSTANCE_CNF_OPEN_ERROR);
        EXPECT_EQ(makespan, -1);
    }
    EXPECT_TRUE(read_Calls().empty());
}

TEST_F(CompressorQuery, UnknownEncodingIsRejected)
{
    // The value 9 lies outside the encodings 0 to 5. It is accepted by the constructor and refused
    // only when a search needs a formula, before any file is left or the solver is started.
    Compressor compressor = make_Compressor(5, (Compressor::Encoding)9);
    int makespan = 0;
    EXPECT_EQ(compressor.compute_OptimalMakespan(p.start, p.goal, p.graph, 3, makespan, -1),
              sCOMPRESSOR_ENCODING_ERROR);
    EXPECT_TRUE(read_Calls().empty());
    EXPECT_TRUE(list_Compress().empty());
}
