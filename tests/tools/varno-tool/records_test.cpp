// What every solve and every bench row records: the status of a run without a plan (proved,
// given up, a limit, an error) in the JSON record on every exit and in the CSV rows; a seed
// that makes plans repeat byte for byte, on any --jobs count; and a MovingAI map and scenario
// solved in one command.

#include "tests/support/tool_scratch.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using namespace varno_test;

namespace
{

const std::string EXAMPLES = VARNO_EXAMPLES;
const std::string MAP = EXAMPLES + "/random-32-32-10.map";
const std::string SCEN = EXAMPLES + "/random-32-32-10-gen-1.scen";

// Two robots that must swap in a corridor of three cells: no plan exists, and push and rotate
// proves it.
const std::string LINE_MAP = "type octile\nheight 1\nwidth 3\nmap\n...\n";
const std::string LINE_SCEN = "version 1\n0\tline.map\t3\t1\t0\t0\t1\t0\t1\n0\tline.map\t3\t1\t1\t0\t0\t0\t1\n";

// The rows of a result table, without its header (no field here is quoted).
std::vector<std::vector<std::string>> table_Rows(const std::string &table)
{
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> lines = lines_Of(table);
    for (size_t k = 1; k < lines.size(); ++k)
    {
        std::vector<std::string> fields(1);
        for (char c : lines[k])
            if (c == ',')
                fields.emplace_back();
            else
                fields.back() += c;
        rows.push_back(fields);
    }
    return rows;
}

class VarnoToolRecords : public ToolScratch
{
protected:
    void SetUp() override
    {
        ToolScratch::SetUp();
        write_File(path("line.map"), LINE_MAP);
        write_File(path("line.scen"), LINE_SCEN);
    }

    nlohmann::json json_Of(const std::string &name) const { return nlohmann::json::parse(read_File(path(name))); }
};

TEST_F(VarnoToolRecords, EveryExitOfSolveLeavesARecordWithItsStatus)
{
    struct Case
    {
        const char *what;
        std::vector<std::string> arguments;
        int exit_status;
        const char *status;
    };
    const std::string agents = "40";
    const Case cases[] = {
        {"a plan", {"solve", MAP, SCEN, "--agents", agents}, 0, "solved"},
        {"a proof that none exists", {"solve", "line.map", "line.scen", "--solver", "push-rotate"}, 3, "no-plan"},
        {"an incomplete solver without a plan",
         {"solve", MAP, SCEN, "--agents", agents, "--solver", "whca", "--window", "2", "--window-limit", "1"},
         3,
         "gave-up"},
        {"the time limit",
         {"solve", MAP, SCEN, "--agents", "12", "--solver", "id", "--time-limit", "0.2"},
         3,
         "time-limit"},
        {"the state cap",
         {"solve", MAP, SCEN, "--agents", "12", "--solver", "astar", "--max-states", "1"},
         3,
         "memory-limit"},
        {"a rule the solver does not keep",
         {"solve", MAP, SCEN, "--agents", "4", "--solver", "hca", "--rule", "standard"},
         1,
         "error"},
        {"too many agents", {"solve", MAP, SCEN, "--agents", "100000"}, 1, "error"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        write_File(path("old.sol"), "kept");
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"--seed", "5", "-o", "old.sol", "--json", "r.json"});
        ProgramRun result = tool(arguments);
        EXPECT_EQ(c.exit_status, result.status) << result.err;
        nlohmann::json record = json_Of("r.json");
        EXPECT_EQ("solve", record["command"]);
        EXPECT_EQ(c.status, record["status"]);
        EXPECT_EQ(c.exit_status == 0, record["solved"]);
        EXPECT_EQ(5, record["seed"]);
        EXPECT_TRUE(record["runtime_s"].is_number());
        // A count that is 0 reads as 0, not as a missing key.
        EXPECT_EQ(0, record["sat_calls"]);
        EXPECT_EQ(c.exit_status == 0, record.contains("makespan"));
        if (c.exit_status != 0)
        {
            EXPECT_EQ("kept", read_File(path("old.sol")));
        }
        std::remove(path("r.json").c_str());
    }
}

TEST_F(VarnoToolRecords, BenchRowsTellAProofFromGivingUp)
{
    nlohmann::json suite = {
        {"maps", {{{"map", path("line.map")}, {"scen", {path("line.scen")}}}, {{"map", MAP}, {"scen", {SCEN}}}}},
        {"agents", {2}},
        {"time_limit", 10},
        {"solvers", {"push-rotate", {{"name", "whca"}, {"options", {"--window", "1", "--window-limit", "1"}}}}}};
    write_File(path("suite.json"), suite.dump());
    tool_OK({"--quiet", "bench", "suite.json", "-o", "rows.csv"});
    std::map<std::string, std::string> status;
    for (const auto &row : table_Rows(read_File(path("rows.csv"))))
    {
        ASSERT_EQ(17u, row.size());
        const std::string map = row[0].find("line") != std::string::npos ? "line" : "random";
        status[map + " " + row[3].substr(0, row[3].find(' '))] = row[15];
        // Numbers are never empty where none were counted.
        EXPECT_EQ("0", row[13]) << row[3];
        EXPECT_NE("", row[12]) << row[3];
    }
    EXPECT_EQ("no-plan", status["line push-rotate"]);
    EXPECT_EQ("gave-up", status["line whca"]);
    EXPECT_EQ("solved", status["random push-rotate"]);

    // An option that says what a suite field says would silently win over it.
    for (const char *option : {"--time-limit", "--rule", "--seed", "--time-limit=3"})
    {
        SCOPED_TRACE(option);
        suite["solvers"] = {{{"name", "lacam"}, {"options", {option, "3"}}}};
        write_File(path("bad.json"), suite.dump());
        ProgramRun refused = tool({"--quiet", "bench", "bad.json", "-o", "bad.csv"});
        EXPECT_EQ(1, refused.status);
        EXPECT_NE(refused.err.find("collides with the suite's"), std::string::npos) << refused.err;
    }
}

// A fixed seed gives the same plan run after run and whatever the jobs, and the seed is a
// column of its own. (lacam refines its plan for a share of the time left, so under a time
// limit its plan may depend on the machine's speed: the bench rows here are push and rotate's.)
TEST_F(VarnoToolRecords, ASeedRepeatsPlansOnAnyJobCount)
{
    for (const char *solver : {"lacam", "push-rotate"})
    {
        SCOPED_TRACE(solver);
        std::string plans[2];
        for (std::string &plan : plans)
        {
            tool_OK({"--quiet", "solve", MAP, SCEN, "--agents", "60", "--solver", solver, "--seed", "7", "-o", "s.txt",
                     "--format", "visualizer"});
            plan = read_File(path("s.txt"));
        }
        EXPECT_EQ(plans[0], plans[1]);
        EXPECT_NE(plans[0].find("\nseed=7\n"), std::string::npos);
    }

    nlohmann::json suite = {{"maps", {{{"map", MAP}, {"scen", {SCEN}}}}},
                            {"agents", {30, 60}},
                            {"seeds", {1, 2}},
                            {"time_limit", 30},
                            {"solvers", {"push-rotate"}}};
    write_File(path("suite.json"), suite.dump());
    tool_OK({"--quiet", "bench", "suite.json", "-o", "one.csv", "--jobs", "1"});
    tool_OK({"--quiet", "bench", "suite.json", "-o", "two.csv", "--jobs", "2"});
    // The rows without what a run measures (runtime_s, peak_rss_mb), sorted.
    auto figures = [&](const std::string &name) {
        std::vector<std::vector<std::string>> rows = table_Rows(read_File(path(name)));
        for (auto &row : rows)
        {
            EXPECT_EQ(17u, row.size());
            row.resize(17);
            row[12] = row[14] = "";
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    std::vector<std::vector<std::string>> one = figures("one.csv");
    EXPECT_EQ(one, figures("two.csv"));
    ASSERT_EQ(4u, one.size());
    for (const auto &row : one)
    {
        EXPECT_EQ("solved", row[15]);
        EXPECT_TRUE(row[5] == "1" || row[5] == "2");
    }
}

TEST_F(VarnoToolRecords, AMapAloneAsksForItsScenario)
{
    ProgramRun alone = tool({"solve", "line.map", "-o", "x.sol"});
    EXPECT_EQ(1, alone.status);
    EXPECT_NE(alone.err.find("looks like a MovingAI map: give its scenario too"), std::string::npos) << alone.err;
    ProgramRun agents = tool({"solve", "x.inst", "--agents", "3", "-o", "x.sol"});
    EXPECT_EQ(1, agents.status);
    EXPECT_NE(agents.err.find("--agents and --first choose a scenario's entries"), std::string::npos) << agents.err;
    // The instance imported on the fly is the one import writes.
    tool_OK({"--quiet", "import", MAP, SCEN, "--agents", "20", "-o", "r.inst"});
    tool_OK({"--quiet", "solve", "r.inst", "--seed", "2", "-o", "from_file.sol"});
    tool_OK({"--quiet", "solve", MAP, SCEN, "--agents", "20", "--seed", "2", "-o", "from_map.sol"});
    EXPECT_EQ(read_File(path("from_file.sol")), read_File(path("from_map.sol")));
    tool_OK({"verify", "r.inst", "from_map.sol"});
    // compress and verify take the map and scenario too.
    tool_OK({"--quiet", "compress", MAP, "from_map.sol", "--scen", SCEN, "--agents", "20", "--timeout", "2", "-o",
             "short.sol"});
    tool_OK({"verify", MAP, "short.sol", "--scen", SCEN, "--agents", "20"});
    ProgramRun fewer = tool({"verify", MAP, "short.sol", "--scen", SCEN, "--agents", "19"});
    EXPECT_EQ(2, fewer.status) << fewer.err;
    ProgramRun map_alone = tool({"verify", MAP, "short.sol"});
    EXPECT_EQ(1, map_alone.status);
    EXPECT_NE(map_alone.err.find("--scen SCEN"), std::string::npos) << map_alone.err;
}

} // namespace
