/*
 * Turns a JSON suite into a flat list of benchmark runs, and a single run into one line of JSON
 * and back. Reading checks the whole suite first, filling one common run plus a list for each
 * varying field, and then nests loops over those lists to build every combination. Each run
 * carries its own resolved paths and settings, so it can be executed without the suite. Problems
 * surface as a ToolError naming the place in the suite. The writer and the reader of the one-line
 * form must agree on field names, and the key fields must stay unique within a suite because they
 * identify a run's row.
 */
#include "tools/varno-tool/bench_suite.h"

#include "tools/varno-tool/commands.h"
#include "tools/varno-tool/tool_files.h"
#include "tools/varno-tool/tool_io.h"

#include "varno/io/file_text.h"
#include "varno/search/registry.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

using nlohmann::json;

namespace varno_tool
{

// The map and scenario appear as the suite spells them, not as resolved paths, so the key does not
// change when the suite and its files move together. The labels stand for the solver's options and
// the compression's settings; the time and memory limits are not part of it.
std::vector<std::string> SuiteRun::key(void) const
{
    return {m_map,
            m_scen,
            std::to_string(m_agents),
            m_solver.m_label,
            m_compress.m_none ? "none" : m_compress.m_label,
            std::to_string(m_seed),
            m_rule};
}

std::vector<std::string> SuiteRun::row_Start(void) const
{
    // The first resize keeps only the leading key columns and the second pads with empty texts to
    // the full width. The rule, last in the key, goes to a column of its own, since run_Row writes
    // the solved flag at index 6, where the rule stands in the key.
    std::vector<std::string> row = key();
    row.resize(BENCH_KEY_COLUMNS);
    row.resize(BENCH_COLUMN_COUNT);
    row[BENCH_RULE_COLUMN] = m_rule;
    return row;
}

namespace
{

// Gives "a" for "a/s.json", "." for "s.json" and "/" for "/s.json"; without the middle case of
// slash at 0, the last would come out empty.
std::string directory_Of(const std::string &path)
{
    std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Being noreturn, it lets the checks below run on without an else: whatever follows a failed check
// is not reached.
[[noreturn]] void suite_Error(const std::string &where, const std::string &reason)
{
    throw ToolError("suite " + where + ": " + reason);
}

// Empty texts are refused because an empty member means "not given" later: an empty label is
// replaced by a built one, an empty encoding is left off the compress command.
std::string text_Of(const json &value, const std::string &where)
{
    if (!value.is_string() || value.get<std::string>().empty())
        suite_Error(where, "expected a non-empty text");
    return value.get<std::string>();
}

// A file of the suite: a NUL inside a JSON text would cut the path, naming another file.
std::string path_Of(const json &value, const std::string &where)
{
    const std::string path = text_Of(value, where);
    std::string error;
    if (sVarno::check_PathText(path, &error) < 0)
        suite_Error(where, error);
    return path;
}

// A JSON number such as 2.0 is not an integer here and is refused. One from 2^63 up to 2^64-1
// turns negative when read as long long and so falls below low, as long as low is not negative.
// Callers that cast to int rely on high fitting an int.
long long integer_Of(const json &value, const std::string &where, long long low, long long high)
{
    if (!value.is_number_integer() || value.get<long long>() < low || value.get<long long>() > high)
        suite_Error(where, "expected a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    return value.get<long long>();
}

// The result refers into suite, so the suite must outlive it. The contains test has to come first:
// indexing a const JSON object with an absent key is undefined.
const json &array_Of(const json &suite, const char *key, const std::string &where)
{
    if (!suite.contains(key) || !suite[key].is_array() || suite[key].empty())
        suite_Error(where, std::string("\"") + key + "\" must be a non-empty list");
    return suite[key];
}

// A plain text is a solver without options; an object may add options and a label. The label is
// settled last, once the options are known.
SolverEntry solver_Of(const json &value, const std::string &where)
{
    SolverEntry entry;
    if (value.is_string())
        entry.m_name = text_Of(value, where);
    else if (value.is_object())
    {
        // Unknown keys are an error rather than ignored, so a misspelt "options" cannot quietly
        // benchmark the solver with its defaults.
        for (auto item = value.begin(); item != value.end(); ++item)
            if (item.key() != "name" && item.key() != "options" && item.key() != "label")
                suite_Error(where, "unknown key \"" + item.key() + "\" (name, options, label)");
        if (!value.contains("name"))
            suite_Error(where, "a solver needs a \"name\"");
        entry.m_name = text_Of(value["name"], where + ".name");
        if (value.contains("options"))
        {
            if (!value["options"].is_array())
                suite_Error(where + ".options", "expected a list of texts");
            for (const json &option : value["options"])
            {
                // Each list element is one argument of the solve command, with no shell splitting.
                // The output options are matched bare, with "=value", and for the short one with
                // the value attached, as in "-oplan.sol".
                std::string text = text_Of(option, where + ".options");
                // bench names the files of a run itself; an option naming others would write
                // outside the run's directory.
                for (const char *own : {"-o", "--output", "--json"})
                    if (text == own || text.compare(0, strlen(own) + 1, std::string(own) + "=") == 0
                        || (own[1] != '-' && text.compare(0, 2, own) == 0))
                        suite_Error(where + ".options", "\"" + text + "\": bench sets the output files itself");
                // A suite field says these for every run; an option would silently win over it.
                static const char *const FIELDS[][2] = {
                    {"--time-limit", "time_limit"}, {"--rule", "rules"}, {"--seed", "seeds"}, {"--solver", "name"}};
                // Both "--seed" and "--seed=7" are refused. A longer name that merely begins the
                // same, such as "--seed-order", matches neither test and is passed on.
                for (const auto &field : FIELDS)
                    if (text == field[0] || text.compare(0, strlen(field[0]) + 1, std::string(field[0]) + "=") == 0)
                        suite_Error(where + ".options",
                                    "\"" + text + "\" collides with the suite's \"" + field[1] + "\"; give it there");
                entry.m_options.push_back(text);
            }
        }
        if (value.contains("label"))
            entry.m_label = text_Of(value["label"], where + ".label");
    }
    else
        suite_Error(where, "a solver is a name or {\"name\": …, \"options\": […]}");
    // A misspelt name would make every one of its runs an error row.
    const std::vector<std::string> names = sVarno::list_SolverNames();
    if (std::find(names.begin(), names.end(), entry.m_name) == names.end())
    {
        std::string known;
        for (const std::string &name : names)
            known += (known.empty() ? "" : ", ") + name;
        suite_Error(where, "unknown solver \"" + entry.m_name + "\" (one of " + known + ")");
    }
    // Solver X with options "--w" and "2" is labelled "X --w 2". As the label is part of the key,
    // the same solver can be listed several times with different options without naming each.
    if (entry.m_label.empty())
    {
        entry.m_label = entry.m_name;
        for (const std::string &option : entry.m_options)
            entry.m_label += " " + option;
    }
    return entry;
}

// Null yields the default entry, which is a run without compression, the same entry read_Suite
// uses when the suite has no "compress" at all.
CompressEntry compress_Of(const json &value, const std::string &where)
{
    CompressEntry entry;
    if (value.is_null())
        return entry;
    if (!value.is_object())
        suite_Error(where, "a compression is null or {\"method\": …}");
    entry.m_none = false;
    static const char *const KEYS[] = {"method",     "threads",      "timeout", "encoding",
                                       "sat_solver", "max_makespan", "label"};
    for (auto item = value.begin(); item != value.end(); ++item)
        if (std::find(std::begin(KEYS), std::end(KEYS), item.key()) == std::end(KEYS))
            suite_Error(where,
                        "unknown key \"" + item.key()
                            + "\" (method, threads, timeout, encoding, sat_solver, max_makespan, label)");
    if (!value.contains("method"))
        suite_Error(where, "a compression needs a \"method\"");
    entry.m_method = text_Of(value["method"], where + ".method");
    // The chosen value is not kept: the entry holds the method as text, which run_Row hands to the
    // compress command.
    choose(METHODS, entry.m_method, "suite " + where + ".method");
    // The built label names only the settings that are given, in the fixed order of the code below
    // and not that of the JSON: method M with timeout 60 and threads 4 becomes "M threads=4
    // timeout=60". Spelling out a default therefore gives another label, and another key, than
    // leaving it out.
    std::string label = entry.m_method;
    if (value.contains("threads"))
    {
        entry.m_threads = int(integer_Of(value["threads"], where + ".threads", 1, 1024));
        label += " threads=" + std::to_string(entry.m_threads);
    }
    if (value.contains("timeout"))
    {
        entry.m_timeout = int(integer_Of(value["timeout"], where + ".timeout", 0, 1000000));
        label += " timeout=" + std::to_string(entry.m_timeout);
    }
    if (value.contains("max_makespan"))
    {
        entry.m_max_makespan = int(integer_Of(value["max_makespan"], where + ".max_makespan", 1, 1000000));
        label += " max_makespan=" + std::to_string(entry.m_max_makespan);
    }
    if (value.contains("encoding"))
    {
        entry.m_encoding = text_Of(value["encoding"], where + ".encoding");
        label += " encoding=" + entry.m_encoding;
    }
    if (value.contains("sat_solver"))
    {
        entry.m_sat_solver = path_Of(value["sat_solver"], where + ".sat_solver");
        label += " sat_solver=" + entry.m_sat_solver;
    }
    entry.m_label = value.contains("label") ? text_Of(value["label"], where + ".label") : label;
    // key() writes "none" for an uncompressed run, so a compression with that label would share
    // its key.
    if (entry.m_label == "none")
        suite_Error(where, "\"none\" names the runs without compression");
    return entry;
}

// Each field read with at() in run_Of must be written here. Labels travel along so that the row
// gets the same key wherever the run is executed. The index is left out, so a run read back does
// not know its place in the suite.
json run_Json(const SuiteRun &run)
{
    json description;
    description["map"] = run.m_map;
    description["scen"] = run.m_scen;
    description["map_path"] = run.m_map_path;
    description["scen_path"] = run.m_scen_path;
    description["agents"] = run.m_agents;
    description["first"] = run.m_first;
    description["seed"] = run.m_seed;
    description["seed_option"] = run.m_seed_option;
    description["rule"] = run.m_rule;
    description["time_limit"] = run.m_time_limit;
    description["memory_limit_mb"] = run.m_memory_limit_mb;
    description["solver"] = {
        {"name", run.m_solver.m_name}, {"label", run.m_solver.m_label}, {"options", run.m_solver.m_options}};
    if (run.m_compress.m_none)
        description["compress"] = nullptr;
    else
        description["compress"] = {{"method", run.m_compress.m_method},
                                   {"threads", run.m_compress.m_threads},
                                   {"timeout", run.m_compress.m_timeout},
                                   {"encoding", run.m_compress.m_encoding},
                                   {"sat_solver", run.m_compress.m_sat_solver},
                                   {"max_makespan", run.m_compress.m_max_makespan},
                                   {"label", run.m_compress.m_label}};
    return description;
}

} // namespace

// Runs come back in suite order, each with its position as index.
std::vector<SuiteRun> read_Suite(const std::string &path, long long max_runs)
{
    std::ifstream input(path.c_str(), std::ios::binary);
    if (!input)
        throw ToolError("cannot read suite " + quoted(path));
    json suite;
    try
    {
        suite = json::parse(input);
    }
    catch (const json::exception &e)
    {
        throw ToolError("suite " + quoted(path) + " is not JSON: " + e.what());
    }
    const std::string where = quoted(path);
    if (!suite.is_object())
        suite_Error(where, "expected one JSON object");
    static const char *const KEYS[] = {"maps",     "agents", "seeds",       "time_limit",      "solvers",
                                       "compress", "first",  "seed_option", "memory_limit_mb", "rules"};
    for (auto item = suite.begin(); item != suite.end(); ++item)
        if (std::find(std::begin(KEYS), std::end(KEYS), item.key()) == std::end(KEYS))
            suite_Error(where,
                        "unknown key \"" + item.key()
                            + "\" (maps, agents, seeds, time_limit, solvers, compress, first, seed_option, "
                              "memory_limit_mb)");
    // Relative map and scenario names are taken from the suite's directory, not the caller's:
    // "maps/a.map" in /data/s.json is /data/maps/a.map. The base is absolute so that the resolved
    // paths hold for a run started in another working directory.
    const std::string base = directory_Of(absolute_Path(path));

    // Holds the settings shared by all runs; a field the suite leaves out keeps the default of
    // SuiteRun.
    SuiteRun common;
    if (suite.contains("time_limit"))
    {
        if (!suite["time_limit"].is_number() || suite["time_limit"].get<double>() <= 0.0
            || suite["time_limit"].get<double>() > 1e7)
            suite_Error(where, "\"time_limit\" must be a positive number of seconds");
        common.m_time_limit = suite["time_limit"].get<double>();
    }
    // The upper bound is 16,777,216; spawn shifts the value left by 20 bits in a long long, which
    // stays far from overflow.
    if (suite.contains("memory_limit_mb"))
        common.m_memory_limit_mb = int(integer_Of(suite["memory_limit_mb"], where + " memory_limit_mb", 1, 1 << 24));
    if (suite.contains("first"))
        common.m_first = int(integer_Of(suite["first"], where + " first", 0, INT_MAX));
    // Left empty when absent, which run_Row takes as leave to use "--seed" for a solver that has
    // that option.
    if (suite.contains("seed_option"))
        common.m_seed_option = text_Of(suite["seed_option"], where + " seed_option");

    std::vector<int> agents;
    for (const json &value : array_Of(suite, "agents", where))
        agents.push_back(int(integer_Of(value, where + " agents", 1, 1000000)));
    // Without "seeds" the list still needs one element, or the nested loops below would produce no
    // run; the same holds for rules and compressions.
    std::vector<long long> seeds;
    if (suite.contains("seeds"))
        for (const json &value : array_Of(suite, "seeds", where))
            seeds.push_back(integer_Of(value, where + " seeds", 0, LLONG_MAX));
    else
        seeds.push_back(0);
    // The default must match the one in run_Of, which also falls back to "strict".
    std::vector<std::string> rules;
    if (suite.contains("rules"))
        for (const json &value : array_Of(suite, "rules", where))
        {
            const std::string rule = text_Of(value, where + " rules");
            if (rule != "strict" && rule != "standard")
                suite_Error(where + " rules", "\"" + rule + "\" is no movement rule (strict, standard)");
            rules.push_back(rule);
        }
    else
        rules.push_back("strict");
    std::vector<SolverEntry> solvers;
    int k = 0;
    for (const json &value : array_Of(suite, "solvers", where))
        solvers.push_back(solver_Of(value, where + " solvers[" + std::to_string(k++) + "]"));
    std::vector<CompressEntry> compressions;
    k = 0;
    if (suite.contains("compress"))
        for (const json &value : array_Of(suite, "compress", where))
            compressions.push_back(compress_Of(value, where + " compress[" + std::to_string(k++) + "]"));
    else
        compressions.push_back(CompressEntry());

    // Counted before any run is built: the product of the lists grows past what memory holds
    // long before a run would start.
    const long long per_scenario = (long long)agents.size() * solvers.size() * compressions.size() * seeds.size();
    long long run_count = 0;
    k = 0;
    // This pass also checks the shape of each map entry, which the building pass relies on when it
    // indexes "map" and "scen" without testing.
    for (const json &map : array_Of(suite, "maps", where))
    {
        std::string at = where + " maps[" + std::to_string(k++) + "]";
        if (!map.is_object() || !map.contains("map") || !map.contains("scen"))
            suite_Error(at, "a map entry is {\"map\": FILE, \"scen\": [FILE, …]}");
        if (!map["scen"].is_array() || map["scen"].empty())
            suite_Error(at + ".scen", "expected a non-empty list of scenario files");
        run_count += (long long)map["scen"].size() * per_scenario;
        if (run_count > max_runs)
            suite_Error(where,
                        "stands for more than " + std::to_string(max_runs) + " runs (raise the bound with --max-runs)");
    }

    std::vector<SuiteRun> runs;
    runs.reserve(size_t(run_count));
    std::set<std::vector<std::string>> keys;
    k = 0;
    for (const json &map : array_Of(suite, "maps", where))
    {
        std::string at = where + " maps[" + std::to_string(k++) + "]";
        // One run object is reused for the whole map entry and copied on push_back, so every field
        // that varies must be assigned before the copy.
        SuiteRun run = common;
        run.m_map = path_Of(map["map"], at + ".map");
        run.m_map_path = run.m_map[0] == '/' ? run.m_map : base + "/" + run.m_map;
        for (const json &scen : map["scen"])
        {
            run.m_scen = path_Of(scen, at + ".scen");
            run.m_scen_path = run.m_scen[0] == '/' ? run.m_scen : base + "/" + run.m_scen;
            for (int count : agents)
                for (const SolverEntry &solver : solvers)
                    for (const CompressEntry &compress : compressions)
                        for (const std::string &rule : rules)
                            for (long long seed : seeds)
                            {
                                run.m_agents = count;
                                run.m_solver = solver;
                                run.m_compress = compress;
                                run.m_rule = rule;
                                run.m_seed = seed;
                                // The innermost list varies fastest: with 2 rules and 3 seeds, the
                                // first rule takes indexes 0 to 2 and the second 3 to 5. The index
                                // names a run's row file, so reordering the loops or the suite's
                                // lists renames those files.
                                run.m_index = int(runs.size());
                                // Two runs with one key could not be told apart in the result
                                // table, where a row already present marks its run as done. A
                                // value repeated in a list, such as agents 10 and 10, ends here
                                // too.
                                if (!keys.insert(run.key()).second)
                                    suite_Error(where,
                                                "two runs named " + csv_Line(run.key())
                                                    + " (give the solvers or compressions distinct labels)");
                                runs.push_back(run);
                            }
        }
    }
    return runs;
}

// dump() without an indent gives a single line, with line ends inside texts escaped, so the
// description fits on one job line.
std::string run_Text(const SuiteRun &run) { return run_Json(run).dump(); }

// Inverse of run_Text, except for the index. A missing key or a wrong type throws inside the try
// and becomes a ToolError; unknown keys are ignored.
SuiteRun run_Of(const std::string &text)
{
    SuiteRun run;
    try
    {
        json description = json::parse(text);
        run.m_map = description.at("map").get<std::string>();
        run.m_scen = description.at("scen").get<std::string>();
        run.m_map_path = description.at("map_path").get<std::string>();
        run.m_scen_path = description.at("scen_path").get<std::string>();
        run.m_agents = description.at("agents").get<int>();
        run.m_first = description.at("first").get<int>();
        run.m_seed = description.at("seed").get<long long>();
        run.m_seed_option = description.at("seed_option").get<std::string>();
        // Job lines written before the rule existed planned under the strict rule.
        run.m_rule = description.value("rule", std::string("strict"));
        run.m_time_limit = description.at("time_limit").get<double>();
        // Absent means 0, which spawn treats as no memory limit.
        run.m_memory_limit_mb = description.value("memory_limit_mb", 0);
        const json &solver = description.at("solver");
        run.m_solver.m_name = solver.at("name").get<std::string>();
        run.m_solver.m_label = solver.at("label").get<std::string>();
        run.m_solver.m_options = solver.at("options").get<std::vector<std::string>>();
        const json &compress = description.at("compress");
        if (!compress.is_null())
        {
            run.m_compress.m_none = false;
            run.m_compress.m_method = compress.at("method").get<std::string>();
            run.m_compress.m_threads = compress.at("threads").get<int>();
            run.m_compress.m_timeout = compress.at("timeout").get<int>();
            run.m_compress.m_encoding = compress.at("encoding").get<std::string>();
            run.m_compress.m_sat_solver = compress.at("sat_solver").get<std::string>();
            run.m_compress.m_max_makespan = compress.at("max_makespan").get<int>();
            run.m_compress.m_label = compress.at("label").get<std::string>();
        }
    }
    catch (const json::exception &e)
    {
        throw ToolError(std::string("bench-run: not a run description: ") + e.what());
    }
    // The text comes from the command line, so ranges that read_Suite enforces are tested again.
    // The time limit is tested in negated form so that a NaN would fail as well. A solver name
    // starting with "-" could be taken for an option on the solve command line.
    if (run.m_agents < 1 || run.m_first < 0 || !(run.m_time_limit > 0.0) || run.m_memory_limit_mb < 0
        || run.m_solver.m_name.empty() || run.m_solver.m_name[0] == '-')
        throw ToolError("bench-run: the run description holds a value out of range");
    return run;
}

} // namespace varno_tool
