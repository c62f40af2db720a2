// varno-tool bench, bench-run, plot and the figures file: a suite run locally and through GNU
// parallel from its job lines gives the same rows, runs resume, every row says why it has no
// plan, an interrupted bench leaves whole rows and no files behind, and charts parse as SVG.

#include "tests/support/tool_scratch.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <tinyxml.h>

#include <signal.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace varno_test;

namespace
{

const std::string DATA = VARNO_TOOL_TEST_DATA;
const std::string EXAMPLES = VARNO_EXAMPLES;

// The tests read rows by position in this list, counting from 0: 0 to 5 are map to seed, 6 solved,
// 7 and 8 makespan and its bound, 9 and 10 soc and its bound, 11 moves, 12 runtime_s, 13
// sat_calls, 14 peak_rss_mb, 15 status, 16 rule. A new column before the end shifts each index
// used below.
const std::string HEADER = "map,scen,agents,solver,compress,seed,solved,makespan,makespan_lb,soc,soc_lb,moves,"
                           "runtime_s,sat_calls,peak_rss_mb,status,rule";

// A result table's rows split into fields (the tool quotes only what needs it; a quoted
// field here holds no line end).
std::vector<std::vector<std::string>> rows_Of(const std::string &table)
{
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> lines = lines_Of(table);
    // Starts at 1 to pass over the header line. A table with no lines at all gives no rows, since
    // the loop does not run.
    for (size_t k = 1; k < lines.size(); ++k)
    {
        // One empty field is there from the start, so back() is valid and a line ending in a comma
        // still yields its empty last field.
        std::vector<std::string> fields(1);
        bool quoted = false;
        const std::string &line = lines[k];
        for (size_t i = 0; i < line.size(); ++i)
        {
            // The doubled quote must be tested before the single one, or it would close the field
            // and open it again, losing the character. For "w8, ""short""" the first quote opens,
            // the comma is kept as text, each pair adds one quote, and the last quote closes,
            // giving w8, "short".
            if (quoted && line[i] == '"' && i + 1 < line.size() && line[i + 1] == '"')
                fields.back() += line[++i];
            else if (line[i] == '"')
                quoted = !quoted;
            else if (line[i] == ',' && !quoted)
                fields.emplace_back();
            else
                fields.back() += line[i];
        }
        rows.push_back(fields);
    }
    return rows;
}

// The rows without what a run measures (runtime_s, peak_rss_mb), sorted.
std::vector<std::vector<std::string>> comparable(std::vector<std::vector<std::string>> rows)
{
    // The rows are taken by value, so the caller's table keeps its figures and can be compared
    // again later.
    for (auto &row : rows)
    {
        EXPECT_EQ(17u, row.size());
        // Cuts off the last field, rule, so what is compared runs from map to status. It also
        // makes indexes 12 and 14 valid for a row that came out too short.
        row.resize(16);
        row[12] = row[14] = "";
    }
    // Two jobs at a time may finish in any order, so the order of rows says nothing. The sort is
    // by text ("10" before "2"), which is enough as both sides go through it.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Adds to the scratch directory what bench tests share: writing a suite, looking for run processes
// that outlived their bench, and the map entry most suites use.
class VarnoToolBench : public ToolScratch
{
protected:
    void write_Suite(const std::string &name, const nlohmann::json &suite) const
    {
        write_File(path(name), suite.dump(2));
    }

    // Whether a process of the runs is still there after a few seconds' grace: one that holds
    // the scratch directory as its working directory and is no zombie.
    bool runs_Left(void) const
    {
        // Ten milliseconds between looks, 500 looks at most: about five seconds of grace. The
        // first look that finds nobody ends the wait at once.
        struct timespec pause = {0, 10000000L};
        for (int wait = 0; wait < 500; ++wait)
        {
            bool left = false;
            // The listing of /proc also has names that are no processes; readlink fails on their
            // cwd and the length test below passes over them. The test's own process is listed
            // too, so the test must not make the scratch directory its own working directory.
            for (const std::string &name : names_In("/proc"))
            {
                char link[4096];
                // readlink adds no terminating zero, so the string is built from the returned
                // length. It gives -1 for a process that has gone meanwhile, which counts as not
                // left.
                ssize_t length = readlink(("/proc/" + name + "/cwd").c_str(), link, sizeof(link) - 1);
                std::string state = read_File("/proc/" + name + "/stat");
                // In a stat line the state letter follows the command name in parentheses, as in
                // "123 (name) Z 1", so ") Z" marks a zombie that only waits to be reaped. The
                // directory must match exactly: a process in a subdirectory is not counted.
                if (length > 0 && std::string(link, size_t(length)) == m_dir && state.find(") Z") == std::string::npos)
                    left = true;
            }
            if (!left)
                return false;
            nanosleep(&pause, nullptr);
        }
        return true;
    }

    // The example map and scenario under their own names, as a suite names them.
    nlohmann::json example_Maps(void) const
    {
        // The list holds one map with one scenario, so the number of runs in a suite is just the
        // product of its other lists: agents, seeds, solvers, rules and compressions.
        return nlohmann::json::array(
            {{{"map", EXAMPLES + "/random-32-32-10.map"}, {"scen", {EXAMPLES + "/random-32-32-10-gen-1.scen"}}}});
    }
};

// A suite may list both movement rules: every run is planned, checked and recorded under its
// own, the rule is part of a run's key, and a table written before the rule column reads as
// strict.
TEST_F(VarnoToolBench, BothRulesInOneSuiteAndTablesOfBefore)
{
    // One map, 2 agent counts, 2 rules and 2 solvers make 8 runs, 4 under each rule. No seeds are
    // listed, which adds no factor.
    nlohmann::json suite = {{"maps", example_Maps()},
                            {"agents", {10, 20}},
                            {"time_limit", 20},
                            {"rules", {"strict", "standard"}},
                            {"solvers", {"lacam", "push-rotate"}}};
    write_Suite("suite.json", suite);
    ProgramRun local = tool_OK({"bench", "suite.json", "-o", "rules.csv", "--jobs", "2"});
    EXPECT_NE(local.out.find("runs: 8\nnew: 8\nsolved (new): 8\n"), std::string::npos) << local.out;
    std::map<std::string, int> by_rule;
    for (const auto &row : rows_Of(read_File(path("rules.csv"))))
    {
        // Asserted, not expected, because the fields 15 and 16 are read right after and a short
        // row would be read past its end.
        ASSERT_EQ(17u, row.size());
        EXPECT_EQ("solved", row[15]);
        ++by_rule[row[16]];
    }
    EXPECT_EQ((std::map<std::string, int>{{"standard", 4}, {"strict", 4}}), by_rule);
    // The rule's name is checked while the suite is read, so this bench ends with status 1 instead
    // of recording failed runs.
    write_Suite("bad.json", {{"maps", example_Maps()}, {"agents", {2}}, {"rules", {"loose"}}, {"solvers", {"lacam"}}});
    ProgramRun refused = tool({"bench", "bad.json", "-o", "bad.csv"});
    EXPECT_EQ(1, refused.status);
    EXPECT_NE(refused.err.find("\"loose\" is no movement rule"), std::string::npos) << refused.err;

    // Sixteen columns, without the last one of HEADER, and a single row that ends at its status.
    const std::string before = "map,scen,agents,solver,compress,seed,solved,makespan,makespan_lb,soc,soc_lb,moves,"
                               "runtime_s,sat_calls,peak_rss_mb,status\n"
                               "a.map,a.scen,1,whca,none,0,1,3,3,5,5,5,0.1000,0,1.0,solved\n";
    write_File(path("before.csv"), before);
    tool_OK({"--quiet", "plot", "before.csv", "-o", "charts"});
    // Reading an older table must not upgrade it: the file stays the same byte for byte after
    // plot.
    EXPECT_EQ(before, read_File(path("before.csv")));
}

// The local table is the reference throughout: the figures of solve, the collected rows and the
// resumed table are each compared with it. The steps build on each other's files (suite.json,
// local.csv, rows), so their order matters.
TEST_F(VarnoToolBench, SuiteRunsLocallyAndThroughGnuParallelWithTheSameRows)
{
    // 5 agent counts, 2 seeds and 3 solver entries make 30 runs. The solver whca stands twice,
    // told apart by a label whose comma and quotes force the tool to quote the field and rows_Of
    // to undo it.
    nlohmann::json suite = {
        {"maps", example_Maps()},
        {"agents", {2, 4, 6, 8, 10}},
        {"seeds", {0, 1}},
        {"time_limit", 20},
        {"solvers", {"whca", "hca", {{"name", "whca"}, {"options", {"--window", "8"}}, {"label", "w8, \"short\""}}}}};
    write_Suite("suite.json", suite);
    ProgramRun local = tool_OK({"bench", "suite.json", "-o", "local.csv", "--jobs", "2"});
    EXPECT_NE(local.out.find("bench: 30/30 done, 30 solved"), std::string::npos) << local.out;
    EXPECT_NE(local.out.find("runs: 30\nnew: 30\nsolved (new): 30\n"), std::string::npos) << local.out;

    std::string table = read_File(path("local.csv"));
    EXPECT_EQ(HEADER, lines_Of(table)[0]);
    std::vector<std::vector<std::string>> rows = rows_Of(table);
    ASSERT_EQ(30u, rows.size());
    std::set<std::vector<std::string>> keys;
    std::set<std::string> labels;
    for (const auto &row : rows)
    {
        ASSERT_EQ(17u, row.size());
        // The first six fields, map to seed, tell the runs apart here, as the suite keeps to one
        // rule. Thirty different keys in thirty rows mean that no run was recorded twice or left
        // out.
        keys.insert(std::vector<std::string>(row.begin(), row.begin() + 6));
        labels.insert(row[3]);
        EXPECT_EQ("1", row[6]);
        EXPECT_EQ("solved", row[15]);
        EXPECT_EQ("none", row[4]);
        EXPECT_EQ("0", row[13]);
        // Compared as numbers, since as text "10" would come before "9". Neither makespan nor soc
        // may fall below its own bound, and moves is held to the bound of soc as well.
        EXPECT_GE(std::stoi(row[7]), std::stoi(row[8]));
        EXPECT_GE(std::stoll(row[9]), std::stoll(row[10]));
        EXPECT_GE(std::stoll(row[11]), std::stoll(row[10]));
        EXPECT_GT(std::stod(row[14]), 0.0);
    }
    EXPECT_EQ(30u, keys.size());
    EXPECT_EQ((std::set<std::string>{"whca", "hca", "w8, \"short\""}), labels);

    // A row holds the figures the subcommands report for the same run.
    tool_OK({"--quiet", "import", EXAMPLES + "/random-32-32-10.map", EXAMPLES + "/random-32-32-10-gen-1.scen",
             "--agents", "6", "-o", "six.inst"});
    tool_OK({"--quiet", "solve", "six.inst", "--solver", "hca", "-o", "six.sol", "--json", "six.json"});
    nlohmann::json figures = nlohmann::json::parse(read_File(path("six.json")));
    // Two rows match, seeds 0 and 1, while solve was given no seed. So this also holds hca to the
    // same five figures whatever the seed.
    for (const auto &row : rows)
        if (row[2] == "6" && row[3] == "hca")
        {
            EXPECT_EQ(std::to_string(figures["makespan"].get<int>()), row[7]);
            EXPECT_EQ(std::to_string(figures["makespan_lb"].get<int>()), row[8]);
            EXPECT_EQ(std::to_string(figures["soc"].get<long long>()), row[9]);
            EXPECT_EQ(std::to_string(figures["soc_lb"].get<long long>()), row[10]);
            EXPECT_EQ(std::to_string(figures["moves"].get<int>()), row[11]);
        }

    // The same runs as job lines through GNU parallel, collected.
    ProgramRun emitted = tool_OK({"bench", "suite.json", "--emit-jobs", "jobs.txt", "--results-dir", "rows"});
    EXPECT_NE(emitted.out.find("runs: 30\njobs: 30\n"), std::string::npos) << emitted.out;
    // One job to a line, because parallel takes each line of the file given with -a as one
    // command.
    EXPECT_EQ(30u, lines_Of(read_File(path("jobs.txt"))).size());
    ProgramRun parallel = run_Program({"/usr/bin/parallel", "--will-cite", "-j", "2", "-a", path("jobs.txt")});
    ASSERT_EQ(0, parallel.status) << parallel.err;
    // Each job writes a row file of its own, so jobs running side by side do not share a table.
    // Collecting joins them afterwards.
    EXPECT_EQ(30u, names_In(path("rows")).size());
    ProgramRun collected = tool_OK({"bench", "--collect", "rows", "-o", "parallel.csv"});
    EXPECT_NE(collected.out.find("rows: 30\nnew: 30\n"), std::string::npos) << collected.out;
    EXPECT_EQ(comparable(rows), comparable(rows_Of(read_File(path("parallel.csv")))));
    // Rows present are not emitted again.
    emitted = tool_OK({"bench", "suite.json", "--emit-jobs", "jobs.txt", "--results-dir", "rows"});
    EXPECT_NE(emitted.out.find("runs: 30\njobs: 0\n"), std::string::npos) << emitted.out;

    // Resume: nothing to do, then the three runs whose rows were lost.
    ProgramRun again = tool_OK({"--quiet", "bench", "suite.json", "-o", "local.csv", "--jobs", "2"});
    // With --quiet the summary is all that stands on standard output, so it can be compared whole,
    // not searched for.
    EXPECT_EQ("runs: 30\nnew: 0\nsolved (new): 0\n", again.out);
    EXPECT_EQ(table, read_File(path("local.csv")));
    std::vector<std::string> lines = lines_Of(table);
    std::string shorter;
    // Written as k + 3 < size because size() - 3 would wrap around for a shorter table. Of 31
    // lines the first 28 stay: the header and 27 rows.
    for (size_t k = 0; k + 3 < lines.size(); ++k)
        shorter += lines[k] + "\n";
    // As an editor may leave it: no line end after the last row.
    shorter.pop_back();
    write_File(path("local.csv"), shorter);
    // Bench has to end the open last line before it appends. Otherwise the first new row would run
    // on from the old one, and the comparison below would find a row of the wrong width and one
    // row too few.
    again = tool_OK({"--quiet", "bench", "suite.json", "-o", "local.csv", "--jobs", "2"});
    EXPECT_EQ("runs: 30\nnew: 3\nsolved (new): 3\n", again.out);
    EXPECT_EQ(comparable(rows), comparable(rows_Of(read_File(path("local.csv")))));
    // Whatever private directories the benches and runs made for themselves must be gone once they
    // have ended.
    EXPECT_TRUE(names_In(m_tmp).empty());

    // Charts: SVG that parses, one series per solver.
    ProgramRun plotted = tool_OK({"plot", "local.csv", "-o", "charts"});
    // One map gives four charts, one each for success, makespan, soc and runtime, and the three
    // solver labels give the series.
    EXPECT_NE(plotted.out.find("series: 3\ncharts: 4\n"), std::string::npos) << plotted.out;
    EXPECT_EQ((std::set<std::string>{"success-random-32-32-10.svg", "makespan-random-32-32-10.svg",
                                     "soc-random-32-32-10.svg", "runtime-random-32-32-10.svg"}),
              names_In(path("charts")));
    for (const std::string &name : names_In(path("charts")))
    {
        SCOPED_TRACE(name);
        TiXmlDocument document;
        ASSERT_TRUE(document.LoadFile(path("charts/" + name).c_str())) << document.ErrorDesc();
        TiXmlElement *svg = document.RootElement();
        ASSERT_NE(nullptr, svg);
        EXPECT_STREQ("svg", svg->Value());
        std::set<std::string> series;
        int points = 0;
        // Only groups directly below the root are visited. Other groups, without the class
        // "series", are passed over.
        for (TiXmlElement *g = svg->FirstChildElement("g"); g; g = g->NextSiblingElement("g"))
            if (g->Attribute("class") && std::string(g->Attribute("class")) == "series")
            {
                // The parser turns entities back into characters, so the label with quotes
                // compares equal to the one in the table only if the tool escaped it properly.
                series.insert(g->Attribute("data-label"));
                for (TiXmlElement *c = g->FirstChildElement("circle"); c; c = c->NextSiblingElement("circle"))
                    ++points;
            }
        EXPECT_EQ(labels, series);
        // Three series with a point for each of the 5 agent counts. The two seeds of a count share
        // one point, or there would be 30.
        EXPECT_EQ(15, points);
    }
}

// Every solver name that solve accepts is a suite's solver too, the SAT one included.
TEST_F(VarnoToolBench, SuitesNameEverySolverOfTheRegistry)
{
    nlohmann::json suite = {
        {"maps", example_Maps()}, {"agents", {1}}, {"time_limit", 20}, {"solvers", {"sat", "lacam"}}};
    write_Suite("suite.json", suite);
    tool_OK({"bench", "suite.json", "-o", "out.csv"});
    std::vector<std::vector<std::string>> rows = rows_Of(read_File(path("out.csv")));
    ASSERT_EQ(2u, rows.size());
    for (const auto &row : rows)
    {
        EXPECT_EQ("solved", row[15]) << row[3];
        // A single agent has nobody to give way to, so its plan must be as short as the lower
        // bound.
        EXPECT_EQ(row[8], row[7]) << row[3];
    }
}

// Two agent counts by two solver entries give one run for each way to fail: out of time, a bad
// solver option, and an agent count for which no instance can be made. The bench itself still
// succeeds, as failed runs are results too.
TEST_F(VarnoToolBench, RowsSayWhyARunHasNoPlan)
{
    nlohmann::json suite = {{"maps", example_Maps()},
                            {"agents", {12, 1000}},
                            {"time_limit", 0.5},
                            {"solvers", {"astar", {{"name", "whca"}, {"options", {"--window", "0"}}}}}};
    write_Suite("suite.json", suite);
    ProgramRun result = tool({"--quiet", "bench", "suite.json", "-o", "rows.csv", "--jobs", "2"});
    EXPECT_EQ(0, result.status) << result.err;
    std::map<std::string, std::vector<std::string>> by_run;
    // The key is agent count and solver label. An entry without a label is named by its solver and
    // options, hence "12 whca --window 0".
    for (const auto &row : rows_Of(read_File(path("rows.csv"))))
        by_run[row[2] + " " + row[3]] = row;
    ASSERT_EQ(4u, by_run.size());
    EXPECT_EQ("time-limit", by_run["12 astar"][15]);
    // The run must have used up its half second and been stopped soon after. The upper bound is
    // wide to leave room for a slow machine.
    EXPECT_GE(std::stod(by_run["12 astar"][12]), 0.5);
    EXPECT_LT(std::stod(by_run["12 astar"][12]), 5.0);
    EXPECT_EQ("error", by_run["12 whca --window 0"][15]);
    EXPECT_EQ("instance-error", by_run["1000 astar"][15]);
    EXPECT_EQ("instance-error", by_run["1000 whca --window 0"][15]);
    for (const auto &run : by_run)
    {
        // A run without a plan leaves makespan and soc empty instead of writing 0, which could be
        // taken for a real figure.
        EXPECT_EQ("0", run.second[6]);
        EXPECT_EQ("", run.second[7]);
        EXPECT_EQ("", run.second[9]);
    }

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // A search that outgrows its address space, beside one that fits. (A sanitizer's shadow
    // memory alone is larger than such a limit.) A* without its state cap: the default cap
    // follows the address space, and the search would end at it.
    suite["memory_limit_mb"] = 60;
    // The same suite object is changed, so the maps stay. The longer time limit lets the search
    // reach the memory limit before its time is up.
    suite["time_limit"] = 20;
    suite["agents"] = {12};
    // The label keeps the row under plain "astar"; without it the options would become part of the
    // name looked up below.
    suite["solvers"] = {{{"name", "astar"}, {"options", {"--max-states", "0"}}, {"label", "astar"}}, "lacam"};
    write_Suite("suite.json", suite);
    tool_OK({"--quiet", "bench", "suite.json", "-o", "memory.csv"});
    // The keys change form here, from count and label to the label alone, so the entries of the
    // first part are dropped.
    by_run.clear();
    for (const auto &row : rows_Of(read_File(path("memory.csv"))))
        by_run[row[3]] = row;
    EXPECT_EQ("memory-limit", by_run["astar"][15]);
    EXPECT_EQ("solved", by_run["lacam"][15]);
#endif
    EXPECT_TRUE(names_In(m_tmp).empty());
}

// The same run is done plain and with a compression after it, so the two rows can be compared
// field by field.
TEST_F(VarnoToolBench, CompressedRowsCarryTheShorterPlanAndItsSatCalls)
{
    // Copied into the scratch directory so that the suite can name them by bare file names; the
    // map column must then hold "small.map" just as the suite wrote it.
    write_File(path("small.map"), read_File(DATA + "/small.map"));
    write_File(path("small.scen"), read_File(DATA + "/small.scen"));
    nlohmann::json suite = {
        {"maps", {{{"map", "small.map"}, {"scen", {"small.scen"}}}}},
        {"agents", {3}},
        {"solvers", {"whca"}},
        {"compress",
         {nullptr, {{"method", "shorten"}, {"timeout", 20}, {"sat_solver", "minisat"}, {"max_makespan", 3}}}}};
    write_Suite("suite.json", suite);
    tool_OK({"--quiet", "bench", "suite.json", "-o", "rows.csv"});
    std::vector<std::vector<std::string>> rows = rows_Of(read_File(path("rows.csv")));
    ASSERT_EQ(2u, rows.size());
    // Rows may come in any order. By the compress field "none" sorts before "shorten", so rows[0]
    // is the plain run and rows[1] the compressed one.
    std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a[4] < b[4]; });
    EXPECT_EQ("small.map", rows[0][0]);
    EXPECT_EQ("none", rows[0][4]);
    // The options stand in the tool's own fixed order, not in the order of the suite above, where
    // sat_solver comes before max_makespan. One compression thus has one name, which is needed for
    // keys and series.
    EXPECT_EQ("shorten timeout=20 max_makespan=3 sat_solver=minisat", rows[1][4]);
    EXPECT_EQ("solved", rows[1][15]);
    // A count above zero shows that the compression did call the SAT solver and did not just hand
    // the plan through.
    EXPECT_GT(std::stoi(rows[1][13]), 0);
    EXPECT_LE(std::stoi(rows[1][7]), std::stoi(rows[0][7]));
    EXPECT_GE(std::stoi(rows[1][7]), std::stoi(rows[1][8]));
    // The bound belongs to the instance, not to the plan, so compressing must not change it.
    EXPECT_EQ(rows[0][8], rows[1][8]);

    // With compressions in the table, a series is a solver and a compression.
    tool_OK({"--quiet", "plot", "rows.csv", "-o", "charts"});
    // The file name takes the map's name without its extension. In the suite without compressions
    // above, the series were named by the solver label alone.
    std::string chart = read_File(path("charts/success-small.svg"));
    EXPECT_NE(chart.find("data-label=\"whca / none\""), std::string::npos);
    EXPECT_NE(chart.find("data-label=\"whca / shorten timeout=20 max_makespan=3 sat_solver=minisat\""),
              std::string::npos);
}

// The runs are A* searches with 12 agents, which the limit of half a second stops elsewhere in
// these tests. With 30 seconds they are still going when the signal arrives.
TEST_F(VarnoToolBench, AnInterruptedBenchKeepsWholeRowsAndLeavesNothingBehind)
{
    nlohmann::json suite = {{"maps", example_Maps()},
                            {"agents", {12}},
                            {"seeds", {0, 1, 2, 3, 4, 5}},
                            {"time_limit", 30},
                            {"solvers", {"astar"}}};
    write_Suite("suite.json", suite);
    // Started without waiting for its end, so that the test can watch the temporary directory and
    // send the signal while bench works.
    pid_t bench = start({VARNO_TOOL_PATH, "--quiet", "bench", "suite.json", "-o", "rows.csv", "--jobs", "2"});
    // Signalled once runs are going: the private directories of bench and of a run exist.
    struct timespec pause = {0, 10000000L};
    for (int wait = 0; wait < 1000 && names_In(m_tmp).size() < 2; ++wait)
        nanosleep(&pause, nullptr);
    // If the wait of about 10 seconds ran out, the signal would hit a bench that has no runs yet
    // and the checks below would prove nothing.
    ASSERT_GE(names_In(m_tmp).size(), 2u);
    nanosleep(&pause, nullptr);
    kill(bench, SIGINT);
    ProgramRun result = finish(bench);
    // The shell's convention for an end by signal, 130 for SIGINT.
    EXPECT_EQ(128 + SIGINT, result.status) << result.err;
    EXPECT_NE(result.err.find("run bench again to resume"), std::string::npos) << result.err;
    // No run had finished, so the table is the header alone. An interrupted run gets no row; a row
    // would make a later bench take it for done.
    EXPECT_EQ(HEADER + "\n", read_File(path("rows.csv")));
    EXPECT_TRUE(names_In(m_tmp).empty());
}

// One command that must fail, with the suite it finds and what its message must say.
struct Refusal
{
    // The raw text of suite.json, not a JSON value, so that broken and odd input can be written
    // too. It is empty where the command does not get as far as a suite.
    std::string suite;
    std::vector<std::string> arguments;
    // A part of the expected message; the rest may vary.
    std::string words;
};

TEST_F(VarnoToolBench, BadSuitesAndOptionsAreRefused)
{
    // A fragment to be put between braces with the other keys. The file a.map is not created, so a
    // message about the suite or an option shows that it was refused before the map was needed.
    const std::string maps = "\"maps\": [{\"map\": \"a.map\", \"scen\": [\"a.scen\"]}]";
    const std::vector<std::string> local = {"bench", "suite.json", "-o", "out.csv"};
    // 1000 agent counts by 1001 seeds: 1,001,000 runs, refused at once instead of built.
    std::string counts, seeds;
    // One loop fills both lists; at i = 1001 only seeds grows. With 1000 of each there would be
    // exactly 1,000,000 runs, which is not yet more than the bound.
    for (int i = 1; i <= 1001; ++i)
    {
        counts += i > 1000 ? "" : (i > 1 ? "," : "") + std::to_string(i);
        seeds += (i > 1 ? "," : "") + std::to_string(i);
    }
    const Refusal cases[] = {
        {"{" + maps + ", \"agents\": [" + counts + "], \"seeds\": [" + seeds + "], \"solvers\": [\"whca\"]}", local,
         "stands for more than 1000000 runs (raise the bound with --max-runs)"},
        {"{" + maps + ", \"agents\": [1, 2, 3], \"solvers\": [\"whca\"]}",
         {"bench", "suite.json", "-o", "out.csv", "--max-runs", "2"},
         "stands for more than 2 runs"},
        {"{" + maps + ", \"agents\": [1], \"solvers\": [\"whca\"]}",
         {"bench", "suite.json", "-o", "out.csv", "--max-runs", "0"},
         "--max-runs must be 1 or more"},
        // A NUL would cut the name to another file.
        {"{\"maps\": [{\"map\": \"a.map\\u0000y\", \"scen\": [\"a.scen\"]}], \"agents\": [1], \"solvers\": [\"whca\"]}",
         local, "'a.map\\x00y' holds a NUL byte"},
        {"{\"maps\": [{\"map\": \"a.map\", \"scen\": [\"a\\u0000.scen\"]}], \"agents\": [1], \"solvers\": [\"whca\"]}",
         local, "holds a NUL byte"},
        {"{", local, "is not JSON"},
        {"[1]", local, "expected one JSON object"},
        {"{" + maps + ", \"agents\": [1], \"solvers\": [\"whca\"], \"colour\": 1}", local, "unknown key \"colour\""},
        {"{" + maps + ", \"agents\": [], \"solvers\": [\"whca\"]}", local, "\"agents\" must be a non-empty list"},
        {"{" + maps + ", \"agents\": [0], \"solvers\": [\"whca\"]}", local, "expected a whole number from 1"},
        {"{" + maps + ", \"agents\": [1]}", local, "\"solvers\" must be a non-empty list"},
        {"{" + maps + ", \"agents\": [1], \"solvers\": [\"--help\"]}", local, "unknown solver \"--help\" (one of whca"},
        {"{" + maps + ", \"agents\": [1], \"solvers\": [\"lacma\"]}", local, "unknown solver \"lacma\""},
        {"{" + maps + ", \"agents\": [1], \"solvers\": [{\"options\": []}]}", local, "needs a \"name\""},
        {"{" + maps + ", \"agents\": [1], \"solvers\": [{\"name\": \"whca\", \"options\": [\"-o\", \"x\"]}]}", local,
         "bench sets the output files itself"},
        {"{" + maps + ", \"agents\": [1], \"solvers\": [{\"name\": \"whca\", \"options\": [\"--json=x\"]}]}", local,
         "bench sets the output files itself"},
        {"{" + maps + ", \"agents\": [1], \"solvers\": [\"whca\"], \"memory_limit_mb\": 0}", local,
         "expected a whole number from 1"},
        {"{" + maps + ", \"agents\": [1], \"solvers\": [\"whca\", \"whca\"]}", local, "distinct labels"},
        {"{" + maps + ", \"agents\": [1], \"solvers\": [\"whca\"], \"compress\": [{\"threads\": 2}]}", local,
         "needs a \"method\""},
        {"{" + maps + ", \"agents\": [1], \"solvers\": [\"whca\"], \"compress\": [{\"method\": \"x\", \"speed\": 2}]}",
         local, "unknown key \"speed\""},
        {"{" + maps + ", \"agents\": [1], \"solvers\": [\"whca\"], \"compress\": [{\"method\": \"squeeze\"}]}", local,
         "unknown value 'squeeze'"},
        {"{" + maps + ", \"agents\": [1], \"solvers\": [\"whca\"], \"time_limit\": -1}", local, "positive number"},
        {"{\"maps\": [{\"map\": \"a.map\"}], \"agents\": [1], \"solvers\": [\"whca\"]}", local, "a map entry is"},
        {"", {"bench", "missing.json", "-o", "out.csv"}, "cannot read suite"},
        {"", {"bench", "-o", "out.csv"}, "needs a SUITE file"},
        {"", {"bench", "--collect", "rows", "suite.json", "-o", "out.csv"}, "takes no suite"},
        {"", {"bench", "--collect", "rows"}, "needs -o"},
        {"", {"bench", "--collect", "no-such-dir", "-o", "out.csv"}, "cannot read directory"},
        {"{" + maps + ", \"agents\": [1], \"solvers\": [\"whca\"]}", {"bench", "suite.json"}, "needs -o RESULTS.csv"},
        {"{" + maps + ", \"agents\": [1], \"solvers\": [\"whca\"]}",
         {"bench", "suite.json", "-o", "x", "--jobs", "0"},
         "--jobs must be 1 or more"},
        {"{" + maps + ", \"agents\": [1], \"solvers\": [\"whca\"]}",
         {"bench", "suite.json", "--emit-jobs", "j.txt"},
         "go together"},
        {"", {"bench-run", "{\"map\": 1}", "-o", "row.csv"}, "not a run description"},
        {"", {"plot", "missing.csv", "-o", "charts"}, "cannot read"},
    };
    for (const Refusal &c : cases)
    {
        // Each case has at least two arguments, which this index relies on.
        SCOPED_TRACE(c.suite + " / " + c.arguments[1]);
        write_File(path("suite.json"), c.suite);
        ProgramRun result = tool(c.arguments);
        EXPECT_EQ(1, result.status) << result.out;
        // One line for each refusal, with no usage text or second message after it.
        EXPECT_EQ(1u, lines_Of(result.err).size()) << result.err;
        EXPECT_NE(result.err.find(c.words), std::string::npos) << result.err;
        // The whole directory is compared, so a refused command may not leave an empty table, job
        // list or chart directory behind. The suite file is written even for cases that do not use
        // it, which keeps this set the same for all.
        EXPECT_EQ((std::set<std::string>{"suite.json", "tmp"}), names_In(m_dir));
    }

    // A line end in a scenario's name is written as an escape: the message stays one line.
    nlohmann::json run = {{"map", "a.map"},
                          {"scen", "x\ny.scen"},
                          {"map_path", path("a.map")},
                          {"scen_path", path("x\ny.scen")},
                          {"agents", 1},
                          {"first", 0},
                          {"seed", 0},
                          {"seed_option", ""},
                          {"time_limit", 5},
                          {"memory_limit_mb", 0},
                          {"solver", {{"name", "whca"}, {"label", "whca"}, {"options", nlohmann::json::array()}}},
                          {"compress", nullptr}};
    // The run description is passed as an argument, as in a job line. A map that cannot be opened
    // is an outcome of the run, so the status is still 0 and the reason goes to standard error.
    ProgramRun named = tool({"bench-run", run.dump(), "-o", "row.csv"});
    EXPECT_EQ(0, named.status) << named.err;
    // Position 0 means that the message starts this way. It names the run by its key, written like
    // table fields: the scenario is quoted, and the rule is strict although the description names
    // none.
    EXPECT_EQ(named.err.find("varno-tool: bench-run 'a.map,\"x\\ny.scen\",1,whca,none,0,strict': cannot open map file"), 0u)
        << named.err;
    EXPECT_EQ(1u, lines_Of(named.err).size()) << named.err;
    unlink(path("row.csv").c_str());

    // Tables of other columns are neither appended to, collected into nor plotted.
    write_File(path("suite.json"), "{" + maps + ", \"agents\": [1], \"solvers\": [\"whca\"]}");
    write_File(path("other.csv"), "a,b\n1,2\n");
    mkdir(path("rows").c_str(), 0755);
    // Its name is that of a proper row file, so collecting does open it and must refuse it for its
    // header.
    write_File(path("rows/run-000000.csv"), "a,b\n1,2\n");
    for (const std::vector<std::string> &arguments :
         {std::vector<std::string>{"bench", "suite.json", "-o", "other.csv"},
          std::vector<std::string>{"bench", "--collect", "rows", "-o", "out.csv"},
          std::vector<std::string>{"plot", "other.csv", "-o", "charts"}})
    {
        ProgramRun result = tool(arguments);
        EXPECT_EQ(1, result.status);
        EXPECT_NE(result.err.find("is not a result table"), std::string::npos) << result.err;
    }
    // Refused before anything is appended, so a file that merely has the name of the table is not
    // damaged.
    EXPECT_EQ("a,b\n1,2\n", read_File(path("other.csv")));
    EXPECT_FALSE(names_In(m_dir).count("out.csv"));
    EXPECT_FALSE(names_In(m_dir).count("charts"));
}

// Ties the figures file to the table: apart from "command", the keys are column names of HEADER,
// so both can be read with the same names.
TEST_F(VarnoToolBench, FiguresFileUsesTheTableColumnNames)
{
    tool_OK({"--quiet", "import", DATA + "/small.map", DATA + "/small.scen", "--agents", "2", "-o", "small.inst"});
    // One line for each agent: 4 down and 6 right, then 6 left and 4 down. Both take 10 steps
    // without waiting, hence a makespan of 10 and a soc and moves of 20. The bounds are equal to
    // these, so the plan is as short as can be.
    write_File(path("plan.txt"), "ddddrrrrrr\nlllllldddd\n");
    tool_OK({"--quiet", "import-plan", "small.inst", "plan.txt", "--format", "moves", "-o", "plan.sol"});
    tool_OK({"--quiet", "analyze", "small.inst", "plan.sol", "--json", "analyze.json"});
    nlohmann::json figures = nlohmann::json::parse(read_File(path("analyze.json")));
    std::set<std::string> keys;
    for (auto item = figures.begin(); item != figures.end(); ++item)
        keys.insert(item.key());
    // The full set is compared, so a key that is added or renamed has to be entered here too.
    EXPECT_EQ((std::set<std::string>{"command", "solved", "status", "rule", "makespan", "makespan_lb", "soc", "soc_lb",
                                     "moves", "runtime_s"}),
              keys);
    EXPECT_EQ("analyze", figures["command"]);
    EXPECT_EQ(10, figures["makespan"]);
    EXPECT_EQ(10, figures["makespan_lb"]);
    EXPECT_EQ(20, figures["soc"]);
    EXPECT_EQ(20, figures["soc_lb"]);
    EXPECT_EQ(20, figures["moves"]);

    ProgramRun verified = tool_OK({"verify", "small.inst", "plan.sol", "--json", "verify.json"});
    EXPECT_EQ(20, nlohmann::json::parse(read_File(path("verify.json")))["soc"]);
}

} // namespace

/*----------------------------------------------------------------------------*/
// A table that cannot grow, two benches at once, a killed bench, and row files that are not
// what their names say.

// A file-size limit stands for a full disk: the write that crosses it is cut short, the next
// fails. The table keeps whole rows only, and the message names the failing write's error.
TEST_F(VarnoToolBench, ATableThatCannotGrowKeepsWholeRowsAndSaysWhy)
{
    // 4 agent counts by 3 seeds make 12 runs, more rows than the size limit leaves room for.
    nlohmann::json suite = {
        {"maps", example_Maps()}, {"agents", {2, 3, 4, 5}}, {"seeds", {0, 1, 2}}, {"solvers", {"push-rotate"}}};
    write_Suite("suite.json", suite);
    // Blocks of 512 bytes: room for the header and a few rows. The limit holds in a subshell
    // only, whose messages (the runs fail too) go through a pipe, which it does not bound.
    ProgramRun full = run_Program({"/bin/sh", "-c",
                                   "{ (trap '' XFSZ; ulimit -f 1; exec '" + std::string(VARNO_TOOL_PATH)
                                       + "' --quiet bench suite.json -o rows.csv --jobs 2); echo $? > status; } 2>&1 "
                                         "| grep -v bench-run >&2; exit $(cat status)"});
    // This file carried bench's exit status past the pipe, whose own status would be that of grep.
    // It is the shell's, not bench's, so it is taken away.
    unlink(path("status").c_str());
    EXPECT_EQ(1, full.status) << full.out << full.err;
    // The trap ignores SIGXFSZ, which would otherwise kill bench at the limit. The write then
    // fails with EFBIG, whose text this is.
    EXPECT_NE(full.err.find("cannot append to 'rows.csv': File too large"), std::string::npos) << full.err;
    // Guards against an errno left by another call: a terminal check on a plain file sets one
    // whose text speaks of an ioctl.
    EXPECT_EQ(full.err.find("ioctl"), std::string::npos) << full.err;
    std::string table = read_File(path("rows.csv"));
    // back() on an empty string is undefined, so the test must stop here if there is no table.
    ASSERT_FALSE(table.empty());
    // The write that was cut short may have left part of a row; ending in a line end shows that
    // this part was removed again.
    EXPECT_EQ('\n', table.back());
    std::vector<std::vector<std::string>> rows = rows_Of(table);
    EXPECT_LT(rows.size(), 12u);
    for (const auto &row : rows)
        EXPECT_EQ(17u, row.size());
    EXPECT_TRUE(names_In(m_tmp).empty());
    EXPECT_FALSE(runs_Left());
    // Resumed with room, the table is completed and plotted.
    ProgramRun resumed = tool_OK({"--quiet", "bench", "suite.json", "-o", "rows.csv"});
    // The rows kept from the first bench and those added now make up the 12 runs, with no run
    // twice.
    EXPECT_EQ(12u, rows_Of(read_File(path("rows.csv"))).size());
    tool_OK({"--quiet", "plot", "rows.csv", "-o", "charts"});
}

// A second bench on the table of a running one is refused before it runs anything; a kill -9
// of the first leaves no run running and no private directory.
TEST_F(VarnoToolBench, ASecondBenchIsRefusedAndAKilledBenchLeavesNothing)
{
    nlohmann::json suite = {{"maps", example_Maps()},
                            {"agents", {12}},
                            {"seeds", {0, 1, 2, 3}},
                            {"time_limit", 30},
                            {"solvers", {"astar"}}};
    write_Suite("suite.json", suite);
    pid_t bench = start({VARNO_TOOL_PATH, "--quiet", "bench", "suite.json", "-o", "rows.csv", "--jobs", "2"});
    struct timespec pause = {0, 10000000L};
    // Three entries are awaited, one more than in the interrupt test, so that with two jobs both
    // runs are under way beside bench.
    for (int wait = 0; wait < 1000 && names_In(m_tmp).size() < 3; ++wait)
        nanosleep(&pause, nullptr);
    ASSERT_GE(names_In(m_tmp).size(), 3u);

    std::vector<std::string> second = {VARNO_TOOL_PATH, "--quiet", "bench", "suite.json", "-o", "rows.csv"};
    std::string out_path = path("second.out");
    // Forked by hand while the first bench is still running, with an error file of its own, so
    // that the messages of the two do not mix.
    pid_t other = fork();
    if (other == 0)
    {
        int fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 2);
        // Done in the child only. It makes rows.csv mean the same table as for the first bench,
        // and the test's own working directory stays as it is.
        if (chdir(m_dir.c_str()) != 0)
            _exit(127);
        setenv("TMPDIR", m_tmp.c_str(), 1);
        std::vector<char *> argv;
        // The pointers lead into the strings of second, which live on in the child until execv
        // replaces it.
        for (const std::string &a : second)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only if execv fails. _exit leaves out the exit handlers and buffered output
        // copied from the test process.
        _exit(127);
    }
    int status = 0;
    waitpid(other, &status, 0);
    // Exactly 1 is the refusal; 127 would mean that the program was never started.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    EXPECT_NE(read_File(out_path).find("another bench is writing it"), std::string::npos) << read_File(out_path);

    // SIGKILL cannot be caught, so bench has no chance to tidy up itself. Its runs and directories
    // must go without its help, which takes a moment, hence the wait below.
    kill(bench, SIGKILL);
    finish(bench);
    for (int wait = 0; wait < 1000 && !names_In(m_tmp).empty(); ++wait)
        nanosleep(&pause, nullptr);
    EXPECT_TRUE(names_In(m_tmp).empty());
    EXPECT_FALSE(runs_Left());
    // Neither the killed bench nor the refused one added a row.
    EXPECT_EQ(HEADER + "\n", read_File(path("rows.csv")));
}

// The index of a run is read from the file name, so names decide which files count and which
// numbers are missing.
TEST_F(VarnoToolBench, CollectReadsEveryRunIndexRefusesOtherFilesAndNamesGaps)
{
    // The row breaks off before the seed, and figures goes on after it. Each file puts in a seed
    // of its own, so the three rows have different keys.
    const std::string row = "a.map,a.scen,1,whca,none,";
    const std::string figures = ",1,3,3,5,5,5,0.1000,0,1.0,solved,strict\n";
    mkdir(path("rows").c_str(), 0755);
    write_File(path("rows/run-000000.csv"), HEADER + "\n" + row + "0" + figures);
    write_File(path("rows/run-000001.csv"), HEADER + "\n" + row + "1" + figures);
    // Six digits are the least width, not the greatest: an index of 1000999 takes seven and must
    // still be read.
    write_File(path("rows/run-1000999.csv"), HEADER + "\n" + row + "2" + figures);
    // Not row files by their names: never read.
    write_File(path("rows/run-01000999.csv"), "junk");
    // Too few digits here and a needless leading zero in the name above. Neither is how an index
    // is written, so the junk inside must cause no error.
    write_File(path("rows/run-0001.csv"), "junk");
    ProgramRun collected = tool({"--quiet", "bench", "--collect", "rows", "-o", "all.csv"});
    EXPECT_EQ(0, collected.status) << collected.err;
    EXPECT_NE(collected.out.find("rows: 3\nnew: 3\n"), std::string::npos) << collected.out;
    // Indexes 0 to 1000999 are 1,001,000 names, of which 3 are there, so 1,000,997 are missing.
    // The message names only the first few, and gaps are no failure: the status above is 0.
    EXPECT_NE(collected.err.find("1000997 row files missing in 'rows' (run-000002.csv, run-000003.csv"),
              std::string::npos)
        << collected.err;
    EXPECT_EQ(4u, lines_Of(read_File(path("all.csv"))).size());

    // A FIFO of a row file's name is refused at once, and the table stays as it was.
    ASSERT_EQ(0, mkfifo(path("rows/run-000002.csv").c_str(), 0644));
    // Opening a FIFO to read waits until somebody opens it to write, and nobody does. The command
    // is therefore started in the background, so that a hang fails the test and does not stall it.
    pid_t child = start({VARNO_TOOL_PATH, "--quiet", "bench", "--collect", "rows", "-o", "all.csv"});
    int status = -1;
    struct timespec pause = {0, 10000000L};
    // With WNOHANG the result is 0 while the child runs. Once it has ended, this call reaps it and
    // fills in status.
    for (int wait = 0; wait < 1000 && waitpid(child, &status, WNOHANG) == 0; ++wait)
        nanosleep(&pause, nullptr);
    // If the loop has reaped the child, kill fails and status keeps its value. Both conditions
    // hold only for a child still running after about 10 seconds.
    if (kill(child, 0) == 0 && waitpid(child, &status, WNOHANG) == 0)
    {
        // Killed and reaped before FAIL, which leaves the test at once and would otherwise leave
        // the process behind.
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "collect waits on a FIFO";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    EXPECT_NE(read_File(path(".stderr")).find("is not a regular file"), std::string::npos);
    EXPECT_EQ(4u, lines_Of(read_File(path("all.csv"))).size());
}

// A repeated key is worth a warning but no failure, since the charts can still be drawn.
TEST_F(VarnoToolBench, PlotSaysWhenARunIsInTheTableTwice)
{
    const std::string row = "a.map,a.scen,1,whca,none,0,1,3,3,5,5,5,0.1000,0,1.0,solved,strict\n";
    write_File(path("twice.csv"), HEADER + "\n" + row + row + row);
    ProgramRun plotted = tool({"--quiet", "plot", "twice.csv", "-o", "charts"});
    EXPECT_EQ(0, plotted.status) << plotted.err;
    // Three equal rows count as 2 repeats, because the first one is not a repeat.
    EXPECT_NE(plotted.err.find("warning: 2 rows of 'twice.csv' repeat the key of an earlier row"), std::string::npos)
        << plotted.err;
    write_File(path("once.csv"), HEADER + "\n" + row);
    tool_OK({"--quiet", "plot", "once.csv", "-o", "charts-once"});
}
