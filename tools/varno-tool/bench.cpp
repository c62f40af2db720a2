#include "tools/varno-tool/bench.h"

#include "tools/varno-tool/figures.h"
#include "tools/varno-tool/instance_file.h"
#include "tools/varno-tool/movingai.h"
#include "tools/varno-tool/tool_io.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

using nlohmann::json;

namespace varno_tool
{

const char *const BENCH_COLUMNS[16] = {"map",      "scen",   "agents",      "solver",    "compress",    "seed",
                                       "solved",   "makespan", "makespan_lb", "soc",     "soc_lb",      "moves",
                                       "runtime_s", "sat_calls", "peak_rss_mb", "status"};

/*----------------------------------------------------------------------------*/
// CSV

std::string csv_Line(const std::vector<std::string> &fields)
{
    std::string line;
    for (size_t k = 0; k < fields.size(); ++k)
    {
        const std::string &field = fields[k];
        if (k)
            line += ',';
        bool quote = field.find_first_of(",\"\r\n") != std::string::npos ||
                     (!field.empty() && (field.front() == ' ' || field.back() == ' '));
        if (!quote)
        {
            line += field;
            continue;
        }
        line += '"';
        for (char c : field)
        {
            if (c == '"')
                line += '"';
            line += c;
        }
        line += '"';
    }
    return line;
}

bool parse_CsvLine(const std::string &line, std::vector<std::string> &fields)
{
    fields.assign(1, std::string());
    bool quoted = false;
    for (size_t k = 0; k < line.size(); ++k)
    {
        char c = line[k];
        if (quoted)
        {
            if (c == '"' && k + 1 < line.size() && line[k + 1] == '"')
            {
                fields.back() += '"';
                ++k;
            }
            else if (c == '"')
                quoted = false;
            else
                fields.back() += c;
        }
        else if (c == '"')
            quoted = true;
        else if (c == ',')
            fields.push_back(std::string());
        else
            fields.back() += c;
    }
    return !quoted;
}

std::vector<std::vector<std::string>> read_ResultTable(const std::string &path, bool must_exist)
{
    std::vector<std::vector<std::string>> rows;
    std::ifstream input(path.c_str(), std::ios::binary);
    if (!input)
    {
        if (must_exist || errno != ENOENT)
            throw ToolError("cannot read '" + path + "'");
        return rows;
    }
    std::string line, record;
    int number = 0;
    bool header = true;
    std::vector<std::string> fields;
    while (std::getline(input, line))
    {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A quoted field may hold a line end.
        record += record.empty() ? line : "\n" + line;
        if (!parse_CsvLine(record, fields))
            continue;
        record.clear();
        if (header)
        {
            if (fields.size() != 16 || !std::equal(fields.begin(), fields.end(), BENCH_COLUMNS))
                throw ToolError("'" + path + "' is not a result table (its header is not " +
                                csv_Line(std::vector<std::string>(BENCH_COLUMNS, BENCH_COLUMNS + 16)) + ")");
            header = false;
            continue;
        }
        if (fields.size() == 1 && fields[0].empty())
            continue;
        if (fields.size() != 16)
            throw ToolError("'" + path + "', line " + std::to_string(number) + ": " + std::to_string(fields.size()) +
                            " fields, the table has 16 columns");
        rows.push_back(fields);
    }
    if (!record.empty())
        throw ToolError("'" + path + "': the last record ends inside a quoted field");
    return rows;
}

namespace
{

/*----------------------------------------------------------------------------*/
// Signals: an interrupted bench or run stops its children and removes what it made.

volatile sig_atomic_t s_stop_signal = 0;

extern "C" void note_Signal(int signal_number) { s_stop_signal = signal_number; }

class StopSignals
{
public:
    StopSignals()
    {
        struct sigaction action;
        memset(&action, 0, sizeof(action));
        action.sa_handler = note_Signal;
        sigemptyset(&action.sa_mask);
        for (int k = 0; k < 3; ++k)
            sigaction(SIGNALS[k], &action, &m_previous[k]);
    }
    ~StopSignals()
    {
        for (int k = 0; k < 3; ++k)
            sigaction(SIGNALS[k], &m_previous[k], NULL);
    }
    StopSignals(const StopSignals &) = delete;
    StopSignals &operator=(const StopSignals &) = delete;

private:
    static constexpr int SIGNALS[3] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction m_previous[3];
};

constexpr int StopSignals::SIGNALS[3];

void pause_Briefly(int milliseconds)
{
    struct timespec wait = {0, long(milliseconds) * 1000000L};
    nanosleep(&wait, NULL);
}

std::string tool_Path(void)
{
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        throw ToolError("cannot find the varno-tool executable: " + errno_Text());
    return std::string(path, size_t(length));
}

std::string absolute_Path(const std::string &path)
{
    char *real = realpath(path.c_str(), NULL);
    if (real == NULL)
        throw ToolError("cannot find '" + path + "': " + errno_Text());
    std::string result = real;
    free(real);
    return result;
}

std::string directory_Of(const std::string &path)
{
    std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The standard shell quoting: everything literal inside single quotes.
std::string shell_Quote(const std::string &text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string table_Text(const std::vector<std::vector<std::string>> &rows)
{
    std::string text = csv_Line(std::vector<std::string>(BENCH_COLUMNS, BENCH_COLUMNS + 16)) + "\n";
    for (const auto &row : rows)
        text += csv_Line(row) + "\n";
    return text;
}

std::string format_Number(double value, const char *format)
{
    char text[64];
    snprintf(text, sizeof(text), format, value);
    return text;
}

/*----------------------------------------------------------------------------*/
// The suite and its runs.

struct SolverEntry
{
    std::string m_name, m_label;
    std::vector<std::string> m_options;
};

struct CompressEntry
{
    bool m_none = true;
    std::string m_method, m_encoding, m_sat_solver, m_label;
    int m_threads = 1, m_timeout = 30, m_max_makespan = -1;
};

struct RunSpec
{
    std::string m_map, m_scen, m_map_path, m_scen_path;
    int m_agents = 0, m_first = 0;
    long long m_seed = 0;
    std::string m_seed_option;
    double m_time_limit = 60.0;
    SolverEntry m_solver;
    CompressEntry m_compress;
    int m_index = 0;

    std::vector<std::string> key(void) const
    {
        return {m_map,
                m_scen,
                std::to_string(m_agents),
                m_solver.m_label,
                m_compress.m_none ? "none" : m_compress.m_label,
                std::to_string(m_seed)};
    }
};

[[noreturn]] void suite_Error(const std::string &where, const std::string &reason)
{
    throw ToolError("suite " + where + ": " + reason);
}

std::string text_Of(const json &value, const std::string &where)
{
    if (!value.is_string() || value.get<std::string>().empty())
        suite_Error(where, "expected a non-empty text");
    return value.get<std::string>();
}

long long integer_Of(const json &value, const std::string &where, long long low, long long high)
{
    if (!value.is_number_integer() || value.get<long long>() < low || value.get<long long>() > high)
        suite_Error(where, "expected a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    return value.get<long long>();
}

const json &array_Of(const json &suite, const char *key, const std::string &where)
{
    if (!suite.contains(key) || !suite[key].is_array() || suite[key].empty())
        suite_Error(where, std::string("\"") + key + "\" must be a non-empty list");
    return suite[key];
}

SolverEntry solver_Of(const json &value, const std::string &where)
{
    SolverEntry entry;
    if (value.is_string())
        entry.m_name = text_Of(value, where);
    else if (value.is_object())
    {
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
                entry.m_options.push_back(text_Of(option, where + ".options"));
        }
        if (value.contains("label"))
            entry.m_label = text_Of(value["label"], where + ".label");
    }
    else
        suite_Error(where, "a solver is a name or {\"name\": …, \"options\": […]}");
    if (entry.m_name[0] == '-')
        suite_Error(where, "a solver name cannot start with '-'");
    if (entry.m_label.empty())
    {
        entry.m_label = entry.m_name;
        for (const std::string &option : entry.m_options)
            entry.m_label += " " + option;
    }
    return entry;
}

CompressEntry compress_Of(const json &value, const std::string &where)
{
    CompressEntry entry;
    if (value.is_null())
        return entry;
    if (!value.is_object())
        suite_Error(where, "a compression is null or {\"method\": …}");
    entry.m_none = false;
    static const char *const KEYS[] = {"method", "threads", "timeout", "encoding", "sat_solver", "max_makespan", "label"};
    for (auto item = value.begin(); item != value.end(); ++item)
        if (std::find(std::begin(KEYS), std::end(KEYS), item.key()) == std::end(KEYS))
            suite_Error(where, "unknown key \"" + item.key() +
                                   "\" (method, threads, timeout, encoding, sat_solver, max_makespan, label)");
    if (!value.contains("method"))
        suite_Error(where, "a compression needs a \"method\"");
    entry.m_method = text_Of(value["method"], where + ".method");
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
        entry.m_sat_solver = text_Of(value["sat_solver"], where + ".sat_solver");
        label += " sat_solver=" + entry.m_sat_solver;
    }
    entry.m_label = value.contains("label") ? text_Of(value["label"], where + ".label") : label;
    if (entry.m_label == "none")
        suite_Error(where, "\"none\" names the runs without compression");
    return entry;
}

std::vector<RunSpec> read_Suite(const std::string &path)
{
    std::ifstream input(path.c_str(), std::ios::binary);
    if (!input)
        throw ToolError("cannot read suite '" + path + "'");
    json suite;
    try
    {
        suite = json::parse(input);
    }
    catch (const json::exception &e)
    {
        throw ToolError("suite '" + path + "' is not JSON: " + e.what());
    }
    const std::string where = "'" + path + "'";
    if (!suite.is_object())
        suite_Error(where, "expected one JSON object");
    static const char *const KEYS[] = {"maps", "agents", "seeds", "time_limit", "solvers", "compress", "first",
                                       "seed_option"};
    for (auto item = suite.begin(); item != suite.end(); ++item)
        if (std::find(std::begin(KEYS), std::end(KEYS), item.key()) == std::end(KEYS))
            suite_Error(where, "unknown key \"" + item.key() +
                                   "\" (maps, agents, seeds, time_limit, solvers, compress, first, seed_option)");
    const std::string base = directory_Of(absolute_Path(path));

    RunSpec common;
    if (suite.contains("time_limit"))
    {
        if (!suite["time_limit"].is_number() || suite["time_limit"].get<double>() <= 0.0 ||
            suite["time_limit"].get<double>() > 1e7)
            suite_Error(where, "\"time_limit\" must be a positive number of seconds");
        common.m_time_limit = suite["time_limit"].get<double>();
    }
    if (suite.contains("first"))
        common.m_first = int(integer_Of(suite["first"], where + " first", 0, INT_MAX));
    if (suite.contains("seed_option"))
        common.m_seed_option = text_Of(suite["seed_option"], where + " seed_option");

    std::vector<int> agents;
    for (const json &value : array_Of(suite, "agents", where))
        agents.push_back(int(integer_Of(value, where + " agents", 1, 1000000)));
    std::vector<long long> seeds;
    if (suite.contains("seeds"))
        for (const json &value : array_Of(suite, "seeds", where))
            seeds.push_back(integer_Of(value, where + " seeds", 0, LLONG_MAX));
    else
        seeds.push_back(0);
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

    std::vector<RunSpec> runs;
    std::set<std::vector<std::string>> keys;
    k = 0;
    for (const json &map : array_Of(suite, "maps", where))
    {
        std::string at = where + " maps[" + std::to_string(k++) + "]";
        if (!map.is_object() || !map.contains("map") || !map.contains("scen"))
            suite_Error(at, "a map entry is {\"map\": FILE, \"scen\": [FILE, …]}");
        RunSpec run = common;
        run.m_map = text_Of(map["map"], at + ".map");
        run.m_map_path = run.m_map[0] == '/' ? run.m_map : base + "/" + run.m_map;
        if (!map["scen"].is_array() || map["scen"].empty())
            suite_Error(at + ".scen", "expected a non-empty list of scenario files");
        for (const json &scen : map["scen"])
        {
            run.m_scen = text_Of(scen, at + ".scen");
            run.m_scen_path = run.m_scen[0] == '/' ? run.m_scen : base + "/" + run.m_scen;
            for (int count : agents)
                for (const SolverEntry &solver : solvers)
                    for (const CompressEntry &compress : compressions)
                        for (long long seed : seeds)
                        {
                            run.m_agents = count;
                            run.m_solver = solver;
                            run.m_compress = compress;
                            run.m_seed = seed;
                            run.m_index = int(runs.size());
                            if (!keys.insert(run.key()).second)
                                suite_Error(where, "two runs named " + csv_Line(run.key()) +
                                                       " (give the solvers or compressions distinct labels)");
                            runs.push_back(run);
                        }
        }
    }
    return runs;
}

json spec_Json(const RunSpec &run)
{
    json spec;
    spec["map"] = run.m_map;
    spec["scen"] = run.m_scen;
    spec["map_path"] = run.m_map_path;
    spec["scen_path"] = run.m_scen_path;
    spec["agents"] = run.m_agents;
    spec["first"] = run.m_first;
    spec["seed"] = run.m_seed;
    spec["seed_option"] = run.m_seed_option;
    spec["time_limit"] = run.m_time_limit;
    spec["solver"] = {{"name", run.m_solver.m_name}, {"label", run.m_solver.m_label}, {"options", run.m_solver.m_options}};
    if (run.m_compress.m_none)
        spec["compress"] = nullptr;
    else
        spec["compress"] = {{"method", run.m_compress.m_method},         {"threads", run.m_compress.m_threads},
                            {"timeout", run.m_compress.m_timeout},       {"encoding", run.m_compress.m_encoding},
                            {"sat_solver", run.m_compress.m_sat_solver}, {"max_makespan", run.m_compress.m_max_makespan},
                            {"label", run.m_compress.m_label}};
    return spec;
}

RunSpec spec_Of(const std::string &text)
{
    RunSpec run;
    try
    {
        json spec = json::parse(text);
        run.m_map = spec.at("map").get<std::string>();
        run.m_scen = spec.at("scen").get<std::string>();
        run.m_map_path = spec.at("map_path").get<std::string>();
        run.m_scen_path = spec.at("scen_path").get<std::string>();
        run.m_agents = spec.at("agents").get<int>();
        run.m_first = spec.at("first").get<int>();
        run.m_seed = spec.at("seed").get<long long>();
        run.m_seed_option = spec.at("seed_option").get<std::string>();
        run.m_time_limit = spec.at("time_limit").get<double>();
        const json &solver = spec.at("solver");
        run.m_solver.m_name = solver.at("name").get<std::string>();
        run.m_solver.m_label = solver.at("label").get<std::string>();
        run.m_solver.m_options = solver.at("options").get<std::vector<std::string>>();
        const json &compress = spec.at("compress");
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
    if (run.m_agents < 1 || run.m_first < 0 || !(run.m_time_limit > 0.0) || run.m_solver.m_name.empty() ||
        run.m_solver.m_name[0] == '-')
        throw ToolError("bench-run: the run description holds a value out of range");
    return run;
}

/*----------------------------------------------------------------------------*/
// Child processes.

struct ChildEnd
{
    bool m_exited = false;
    int m_status = -1;
    bool m_timed_out = false;
    bool m_interrupted = false;
    double m_seconds = 0.0;
    long m_peak_rss_kb = 0;
};

// Starts argv in a process group of its own (so that stopping it reaches the SAT solvers it
// runs), standard output to /dev/null, standard error to error_path.
pid_t spawn(const std::vector<std::string> &arguments, const std::string &error_path)
{
    std::vector<char *> argv;
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(NULL);
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid < 0)
        throw ToolError("cannot start a process: " + errno_Text());
    if (pid == 0)
    {
        setpgid(0, 0);
        int null_fd = open("/dev/null", O_RDWR);
        int error_fd = open(error_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (null_fd >= 0)
        {
            dup2(null_fd, STDIN_FILENO);
            dup2(null_fd, STDOUT_FILENO);
        }
        if (error_fd >= 0)
            dup2(error_fd, STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    setpgid(pid, pid);
    return pid;
}

// Waits for the child, stopping its group at the limit (seconds, negative = none) or on a
// stop signal: SIGTERM first so that it cleans up, SIGKILL two seconds later.
ChildEnd wait_Child(pid_t pid, double limit)
{
    ChildEnd end;
    Stopwatch clock;
    double terminated_at = -1.0;
    int pause = 1;
    while (true)
    {
        int status;
        struct rusage usage;
        pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid)
        {
            end.m_exited = WIFEXITED(status);
            end.m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            end.m_peak_rss_kb = usage.ru_maxrss;
            break;
        }
        if (done < 0 && errno != EINTR)
            break;
        double now = clock.seconds();
        if (terminated_at < 0.0 && (s_stop_signal != 0 || (limit >= 0.0 && now >= limit)))
        {
            end.m_timed_out = s_stop_signal == 0;
            end.m_interrupted = s_stop_signal != 0;
            kill(-pid, SIGTERM);
            terminated_at = now;
        }
        else if (terminated_at >= 0.0 && now >= terminated_at + 2.0)
        {
            kill(-pid, SIGKILL);
            terminated_at = 1e300;
        }
        pause_Briefly(pause);
        pause = std::min(pause * 2, 20);
    }
    // Whatever the child left running in its group goes with it.
    kill(-pid, SIGKILL);
    end.m_seconds = clock.seconds();
    return end;
}

std::string first_Line(const std::string &path)
{
    std::ifstream input(path.c_str());
    std::string line;
    std::getline(input, line);
    return line;
}

class RunDirectory
{
public:
    RunDirectory()
    {
        const char *tmp = getenv("TMPDIR");
        std::string base = (tmp != NULL && tmp[0] == '/') ? tmp : "/tmp";
        std::string pattern = base + "/varno-bench-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (mkdtemp(name.data()) == NULL)
            throw ToolError("cannot create a working directory under '" + base + "': " + errno_Text());
        m_path = name.data();
    }
    ~RunDirectory()
    {
        for (const char *name : FILES)
            unlink((m_path + "/" + name).c_str());
        rmdir(m_path.c_str());
    }
    RunDirectory(const RunDirectory &) = delete;
    RunDirectory &operator=(const RunDirectory &) = delete;

    std::string file(const char *name) const { return m_path + "/" + name; }
    const std::string &path(void) const { return m_path; }

    // Every file a run makes, so that the removal needs no directory walk.
    static constexpr const char *FILES[7] = {"instance.txt", "plan.sol",     "compressed.sol", "solve.json",
                                             "compress.json", "solve.err", "compress.err"};

private:
    std::string m_path;
};

constexpr const char *RunDirectory::FILES[7];

std::vector<std::string> run_Row(const RunSpec &run)
{
    std::vector<std::string> row = run.key();
    row.resize(16);
    RunDirectory directory;
    const std::string tool = tool_Path();
    try
    {
        ToolInstance instance = import_MovingAI(run.m_map_path, run.m_scen_path, run.m_agents, run.m_first);
        write_Instance(directory.file("instance.txt"), instance,
                       std::vector<std::string>(1, "benchmark run: " + csv_Line(run.key())));
    }
    catch (const ToolError &e)
    {
        row[6] = "0";
        row[15] = "instance-error";
        fprintf(stderr, "varno-tool: bench-run %s: %s\n", csv_Line(run.key()).c_str(), e.what());
        return row;
    }

    std::vector<std::string> solve = {tool, "--quiet", "solve", directory.file("instance.txt"), "--solver",
                                      run.m_solver.m_name};
    solve.insert(solve.end(), run.m_solver.m_options.begin(), run.m_solver.m_options.end());
    if (!run.m_seed_option.empty())
    {
        solve.push_back(run.m_seed_option);
        solve.push_back(std::to_string(run.m_seed));
    }
    solve.insert(solve.end(), {"-o", directory.file("plan.sol"), "--json", directory.file("solve.json")});
    ChildEnd solved = wait_Child(spawn(solve, directory.file("solve.err")), run.m_time_limit);
    long peak_kb = solved.m_peak_rss_kb;
    auto finish = [&](const std::string &status, double seconds) {
        row[6] = status == "solved" || status == "compress-failed" ? "1" : "0";
        row[12] = format_Number(seconds, "%.3f");
        row[14] = format_Number(double(peak_kb) / 1024.0, "%.1f");
        row[15] = status;
    };
    if (solved.m_interrupted)
        throw ToolError("interrupted", 128 + int(s_stop_signal));
    if (solved.m_timed_out)
    {
        finish("time-limit", solved.m_seconds);
        return row;
    }
    if (!solved.m_exited || solved.m_status != 0)
    {
        std::string message = first_Line(directory.file("solve.err"));
        std::string status = "error";
        if (solved.m_exited && solved.m_status == 3)
            status = message.find("time limit") != std::string::npos ? "time-limit" : "no-plan";
        finish(status, solved.m_seconds);
        if (status == "error")
            fprintf(stderr, "varno-tool: bench-run %s: solve failed: %s\n", csv_Line(run.key()).c_str(),
                    message.empty() ? "no message" : message.c_str());
        return row;
    }
    FigureRecord figures = read_FiguresJson(directory.file("solve.json"));
    double seconds = figures.m_runtime_s;
    std::string status = "solved";
    if (!run.m_compress.m_none)
    {
        const CompressEntry &c = run.m_compress;
        std::vector<std::string> compress = {tool,
                                             "--quiet",
                                             "compress",
                                             directory.file("instance.txt"),
                                             directory.file("plan.sol"),
                                             "--method",
                                             c.m_method,
                                             "--threads",
                                             std::to_string(c.m_threads),
                                             "--timeout",
                                             std::to_string(c.m_timeout)};
        if (!c.m_encoding.empty())
            compress.insert(compress.end(), {"--encoding", c.m_encoding});
        if (!c.m_sat_solver.empty())
            compress.insert(compress.end(), {"--sat-solver", c.m_sat_solver});
        if (c.m_max_makespan > 0)
            compress.insert(compress.end(), {"--max-makespan", std::to_string(c.m_max_makespan)});
        compress.insert(compress.end(),
                        {"-o", directory.file("compressed.sol"), "--json", directory.file("compress.json")});
        // The passes check their timeout between SAT calls; one call may run past it.
        ChildEnd compressed = wait_Child(spawn(compress, directory.file("compress.err")), 2.0 * c.m_timeout + 10.0);
        peak_kb = std::max(peak_kb, compressed.m_peak_rss_kb);
        if (compressed.m_interrupted)
            throw ToolError("interrupted", 128 + int(s_stop_signal));
        if (compressed.m_exited && compressed.m_status == 0)
        {
            FigureRecord after = read_FiguresJson(directory.file("compress.json"));
            seconds += after.m_runtime_s;
            figures.m_plan = after.m_plan;
            figures.m_sat_calls = after.m_sat_calls;
        }
        else
        {
            seconds += compressed.m_seconds;
            status = "compress-failed";
            std::string message = first_Line(directory.file("compress.err"));
            fprintf(stderr, "varno-tool: bench-run %s: compress failed: %s\n", csv_Line(run.key()).c_str(),
                    compressed.m_timed_out ? "stopped at its time limit" : message.c_str());
        }
    }
    row[7] = std::to_string(figures.m_plan.m_makespan);
    row[8] = std::to_string(figures.m_plan.m_makespan_lb);
    row[9] = std::to_string(figures.m_plan.m_soc);
    row[10] = std::to_string(figures.m_plan.m_soc_lb);
    row[11] = std::to_string(figures.m_plan.m_moves);
    row[13] = figures.m_sat_calls >= 0 ? std::to_string(figures.m_sat_calls) : (run.m_compress.m_none ? "0" : "");
    finish(status, seconds);
    return row;
}

/*----------------------------------------------------------------------------*/
// Local runs, job lines and collection.

std::string row_File(const std::string &directory, int index)
{
    char name[32];
    snprintf(name, sizeof(name), "run-%06d.csv", index);
    return directory + "/" + name;
}

std::vector<std::string> read_RowFile(const std::string &path)
{
    std::vector<std::vector<std::string>> rows = read_ResultTable(path, true);
    if (rows.size() != 1)
        throw ToolError("row file '" + path + "' holds " + std::to_string(rows.size()) + " rows, not one");
    return rows[0];
}

std::vector<std::string> key_Of(const std::vector<std::string> &row)
{
    return std::vector<std::string>(row.begin(), row.begin() + BENCH_KEY_COLUMNS);
}

class Progress
{
public:
    Progress(int total, int skipped)
        : m_total(total), m_done(skipped), m_skipped(skipped), m_terminal(isatty(STDOUT_FILENO) != 0) {}

    void count(bool solved)
    {
        ++m_done;
        m_solved += solved ? 1 : 0;
        if (is_Quiet())
            return;
        double elapsed = m_clock.seconds();
        int fresh = m_done - m_skipped;
        double rest = fresh > 0 ? elapsed / fresh * (m_total - m_done) : 0.0;
        char figures[160];
        snprintf(figures, sizeof(figures), "%d/%d done, %d solved, %.1f s elapsed, about %.1f s left", m_done,
                 m_total, m_solved, elapsed, rest);
        if (m_terminal)
        {
            const int width = 30;
            int filled = m_total > 0 ? width * m_done / m_total : width;
            printf("\r[%s%s] %s   ", std::string(size_t(filled), '#').c_str(),
                   std::string(size_t(width - filled), '.').c_str(), figures);
            if (m_done == m_total)
                printf("\n");
        }
        else
            printf("bench: %s\n", figures);
        fflush(stdout);
    }

    int solved(void) const { return m_solved; }

private:
    int m_total, m_done, m_skipped, m_solved = 0;
    bool m_terminal;
    Stopwatch m_clock;
};

// Appends one row in one write, so that an interrupted bench leaves whole rows behind.
void append_Row(int fd, const std::vector<std::string> &row, const std::string &path)
{
    std::string line = csv_Line(row) + "\n";
    if (write(fd, line.data(), line.size()) != ssize_t(line.size()))
        throw ToolError("cannot append to '" + path + "': " + errno_Text());
}

int run_Local(const std::vector<RunSpec> &runs, const std::string &output, int jobs)
{
    std::set<std::vector<std::string>> present;
    for (const auto &row : read_ResultTable(output, false))
        present.insert(key_Of(row));
    std::vector<const RunSpec *> pending;
    for (const RunSpec &run : runs)
        if (!present.count(run.key()))
            pending.push_back(&run);
    progress("bench: %zu runs, %zu already in '%s', %d at once", runs.size(), runs.size() - pending.size(),
             output.c_str(), jobs);

    int fd = open(output.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0666);
    if (fd < 0)
        throw ToolError("cannot write '" + output + "': " + errno_Text());
    struct stat status;
    if (fstat(fd, &status) == 0 && status.st_size == 0)
    {
        std::string header = csv_Line(std::vector<std::string>(BENCH_COLUMNS, BENCH_COLUMNS + 16)) + "\n";
        if (write(fd, header.data(), header.size()) != ssize_t(header.size()))
        {
            close(fd);
            throw ToolError("cannot write '" + output + "': " + errno_Text());
        }
    }

    // Each run writes its row into a file of this private directory; the row is appended to
    // the table and the file removed as soon as the run ends.
    RunDirectory rows;
    const std::string &row_directory = rows.path();
    const std::string tool = tool_Path();
    StopSignals signals;
    Progress shown(int(runs.size()), int(runs.size() - pending.size()));
    std::map<pid_t, const RunSpec *> running;
    size_t next = 0;
    int failure = 0;
    bool forwarded = false;
    while (next < pending.size() || !running.empty())
    {
        if (s_stop_signal != 0 && !forwarded)
        {
            // Stop: the runs end theirs and remove their files.
            for (const auto &child : running)
                kill(child.first, SIGTERM);
            forwarded = true;
        }
        while (s_stop_signal == 0 && next < pending.size() && int(running.size()) < jobs)
        {
            const RunSpec *run = pending[next++];
            std::string row_path = row_File(row_directory, run->m_index);
            std::vector<std::string> arguments = {tool, "--quiet", "bench-run", spec_Json(*run).dump(), "-o", row_path};
            std::vector<char *> argv;
            for (const std::string &argument : arguments)
                argv.push_back(const_cast<char *>(argument.c_str()));
            argv.push_back(NULL);
            fflush(stdout);
            pid_t pid = fork();
            if (pid < 0)
            {
                failure = 1;
                next = pending.size();
                break;
            }
            if (pid == 0)
            {
                execv(argv[0], argv.data());
                _exit(127);
            }
            running[pid] = run;
        }
        if (running.empty())
            break;
        int wait_status;
        pid_t done = waitpid(-1, &wait_status, 0);
        if (done < 0)
        {
            if (errno == EINTR)
                continue;
            break;
        }
        auto found = running.find(done);
        if (found == running.end())
            continue;
        const RunSpec *run = found->second;
        running.erase(found);
        std::string row_path = row_File(row_directory, run->m_index);
        if (s_stop_signal != 0)
        {
            unlink(row_path.c_str());
            continue;
        }
        std::vector<std::string> row;
        try
        {
            row = read_RowFile(row_path);
        }
        catch (const ToolError &)
        {
            row = run->key();
            row.resize(16);
            row[6] = "0";
            row[15] = "error";
        }
        unlink(row_path.c_str());
        append_Row(fd, row, output);
        shown.count(row[6] == "1");
    }
    close(fd);
    if (s_stop_signal != 0)
        throw ToolError("interrupted; the finished rows are in '" + output + "', run bench again to resume",
                        128 + int(s_stop_signal));
    if (failure)
        throw ToolError("cannot start a run: " + errno_Text());
    printf("runs: %zu\nnew: %zu\nsolved (new): %d\n", runs.size(), pending.size(), shown.solved());
    return 0;
}

int emit_Jobs(const std::vector<RunSpec> &runs, const std::string &jobs_path, const std::string &results_dir)
{
    ensure_Directory(results_dir);
    const std::string directory = absolute_Path(results_dir);
    const std::string tool = tool_Path();
    std::string text;
    int lines = 0;
    for (const RunSpec &run : runs)
    {
        std::string row_path = row_File(directory, run.m_index);
        if (access(row_path.c_str(), F_OK) == 0)
            continue;
        text += shell_Quote(tool) + " --quiet bench-run " + shell_Quote(spec_Json(run).dump()) + " -o " +
                shell_Quote(row_path) + "\n";
        ++lines;
    }
    write_TextFile(jobs_path, text);
    progress("bench: wrote %d job lines to '%s' (%zu runs, %zu rows already in '%s')", lines, jobs_path.c_str(),
             runs.size(), runs.size() - size_t(lines), directory.c_str());
    printf("runs: %zu\njobs: %d\n", runs.size(), lines);
    return 0;
}

int collect_Rows(const std::string &results_dir, const std::string &output)
{
    DIR *directory = opendir(results_dir.c_str());
    if (directory == NULL)
        throw ToolError("cannot read directory '" + results_dir + "': " + errno_Text());
    std::vector<std::string> names;
    while (struct dirent *entry = readdir(directory))
    {
        std::string name = entry->d_name;
        if (name.size() == 14 && name.compare(0, 4, "run-") == 0 && name.compare(10, 4, ".csv") == 0)
            names.push_back(name);
    }
    closedir(directory);
    std::sort(names.begin(), names.end());

    std::vector<std::vector<std::string>> table = read_ResultTable(output, false);
    std::set<std::vector<std::string>> present;
    for (const auto &row : table)
        present.insert(key_Of(row));
    size_t added = 0;
    for (const std::string &name : names)
    {
        std::vector<std::string> row = read_RowFile(results_dir + "/" + name);
        if (present.insert(key_Of(row)).second)
        {
            table.push_back(row);
            ++added;
        }
    }
    write_TextFile(output, table_Text(table));
    progress("bench: %zu row files in '%s', %zu new rows, wrote '%s'", names.size(), results_dir.c_str(), added,
             output.c_str());
    printf("rows: %zu\nnew: %zu\n", table.size(), added);
    return 0;
}

} // namespace

int run_Bench(const BenchOptions &options)
{
    if (!options.m_collect.empty())
    {
        if (!options.m_suite.empty() || !options.m_emit_jobs.empty() || !options.m_results_dir.empty())
            throw ToolError("--collect DIR takes no suite, --emit-jobs or --results-dir");
        if (options.m_output.empty())
            throw ToolError("--collect needs -o RESULTS.csv");
        return collect_Rows(options.m_collect, options.m_output);
    }
    if (options.m_suite.empty())
        throw ToolError("bench needs a SUITE file (or --collect DIR)");
    if (options.m_jobs < 1)
        throw ToolError("--jobs must be 1 or more");
    std::vector<RunSpec> runs = read_Suite(options.m_suite);
    if (!options.m_emit_jobs.empty() || !options.m_results_dir.empty())
    {
        if (options.m_emit_jobs.empty() || options.m_results_dir.empty())
            throw ToolError("--emit-jobs FILE and --results-dir DIR go together");
        if (!options.m_output.empty())
            throw ToolError("--emit-jobs writes job lines, not a table: collect the rows with --collect DIR -o CSV");
        return emit_Jobs(runs, options.m_emit_jobs, options.m_results_dir);
    }
    if (options.m_output.empty())
        throw ToolError("bench needs -o RESULTS.csv (or --emit-jobs FILE --results-dir DIR)");
    return run_Local(runs, options.m_output, options.m_jobs);
}

int run_BenchRun(const BenchRunOptions &options)
{
    RunSpec run = spec_Of(options.m_spec);
    StopSignals signals;
    std::vector<std::string> row = run_Row(run);
    std::vector<std::vector<std::string>> rows(1, row);
    write_TextFile(options.m_output, table_Text(rows));
    if (!is_Quiet())
        printf("%s", table_Text(rows).c_str());
    return 0;
}

} // namespace varno_tool
