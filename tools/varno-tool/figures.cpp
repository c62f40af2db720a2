/*
 * Computes the figures of a plan, prints them as text lines and stores them as a JSON object that
 * can be read back. A FigureRecord carries everything between these steps, and -1 in its optional
 * number fields means not known, which keeps that value out of both outputs. report_Figures joins
 * the steps in order: compute, print, then write the JSON if a path was given. check_FiguresJson
 * belongs before a command's work, since it keeps the JSON path from naming one of the command's
 * own files.
 */
#include "tools/varno-tool/figures.h"

#include "tools/varno-tool/tool_io.h"

#include "varno/core/statistics.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

using namespace sVarno;

namespace varno_tool
{

// Without a distances object the library overload that takes none is called. Either way the result
// code goes through check_Result, so a failure does not return half-filled figures.
sPlanFigures plan_Figures(const sMultirobotInstance &instance, const sMultirobotSolution &solution,
                          sPairDistance *distances)
{
    sPlanFigures figures;
    check_Result(distances != nullptr ? calc_PlanFigures(instance, solution, figures, *distances)
                                      : calc_PlanFigures(instance, solution, figures),
                 "no lower bound: a robot's goal cannot be reached");
    return figures;
}

// The figures and the analysis each ask one pair per robot, so the size passed is twice the robot
// count: 10 robots give 20.
std::unique_ptr<sPairDistance> plan_Distances(const sMultirobotInstance &instance)
{
    return std::unique_ptr<sPairDistance>(
        new sPairDistance(instance.m_environment, 2 * instance.m_initial_arrangement.get_RobotCount()));
}

void print_Figures(const FigureRecord &record)
{
    const sPlanFigures &plan = record.m_plan;
    // A known starting value turns the line into a comparison: 12 before and 9 now print
    // "makespan: 12 -> 9". Zero counts as known; only negative values mean there was no earlier
    // plan.
    if (record.m_makespan_before >= 0)
        printf("makespan: %d -> %d\n", record.m_makespan_before, plan.m_makespan);
    else
        printf("makespan: %d\n", plan.m_makespan);
    if (record.m_moves_before >= 0)
        printf("moves: %d -> %d\n", record.m_moves_before, plan.m_moves);
    else
        printf("moves: %d\n", plan.m_moves);
    printf("makespan_lb: %d\nsoc: %lld\nsoc_lb: %lld\n", plan.m_makespan_lb, plan.m_soc, plan.m_soc_lb);
    if (record.m_sat_calls >= 0)
        printf("sat_calls: %lld\n", record.m_sat_calls);
    if (record.m_rule != sMoveRule::strict)
        printf("rule: %s\n", rule_Name(record.m_rule));
    printf("time: %.3f s\n", record.m_runtime_s);
}

// Replaces only the plan figures and the time in the record. The caller must set the command,
// rule, seed, call count and earlier values beforehand, or they go out with their defaults.
// Printing comes before the JSON, so the text lines are already out if that file cannot be
// written.
void report_Figures(FigureRecord &record, const sMultirobotInstance &instance, const sMultirobotSolution &solution,
                    double seconds, const std::string &json, sPairDistance *distances)
{
    record.m_plan = plan_Figures(instance, solution, distances);
    record.m_runtime_s = seconds;
    print_Figures(record);
    if (!json.empty())
        write_FiguresJson(json, record);
}

void report_Figures(const char *command, const sMultirobotInstance &instance, const sMultirobotSolution &solution,
                    double seconds, const std::string &json, sMoveRule rule, sPairDistance *distances)
{
    // The defaults mark the record as solved and leave seed, SAT calls and earlier values unknown,
    // so those lines and keys do not appear.
    FigureRecord record;
    record.m_command = command;
    record.m_rule = rule;
    report_Figures(record, instance, solution, seconds, json, distances);
}

namespace
{

// Adds a phase's own calls to those of its whole subtree. A root with 0 calls and two children
// with 3 and 4, the second having a child with 2, gives 9.
long long count_Calls(const sPhaseStatistics::Phase &phase)
{
    long long calls = phase.m_total_SAT_Calls;
    for (const auto &child : phase.m_sub_Phases)
        calls += count_Calls(*child.second);
    return calls;
}

} // namespace

// Starts at the root of the global statistics, so the number covers the whole process up to now
// and not just the latest solver run.
long long count_SatCalls(void) { return count_Calls(*s_GlobalPhaseStatistics.m_root_Phase); }

namespace
{

// Where a name would be created: the real path of its directory and the last component, so that
// two spellings of a file that does not exist yet compare equal.
std::string place_Of(const std::string &path)
{
    // Splits the path at its last slash: "out/a.json" gives "out" and "a.json", and "a.json" gives
    // "." and "a.json". For "/a.json" the slash itself is kept as the directory, since an empty
    // name would not resolve.
    std::string::size_type slash = path.rfind('/');
    std::string directory = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // With a null buffer realpath() allocates the result, which has to be released with free()
    // below.
    char *real = realpath(directory.c_str(), nullptr);
    // A directory that cannot be resolved leaves only the spelling to compare.
    if (real == nullptr)
        return path;
    std::string place = std::string(real) + "/" + base;
    free(real);
    return place;
}

// Existing files are compared by device and inode, so links to one file are recognised under
// different names. Names that do not exist have no inode and are compared by place_Of. If only one
// of the two exists, they count as different.
bool same_File(const std::string &a, const std::string &b)
{
    struct stat first, second;
    bool a_exists = stat(a.c_str(), &first) == 0, b_exists = stat(b.c_str(), &second) == 0;
    if (a_exists && b_exists)
        // A terminal or /dev/null takes both texts without losing either.
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino && S_ISREG(first.st_mode);
    return a_exists == b_exists && place_Of(a) == place_Of(b);
}

} // namespace

void check_FiguresJson(const std::string &path, const std::vector<std::string> &files)
{
    // An empty path means no JSON was asked for. Empty entries in the list are skipped in the same
    // way, so a caller may pass options that were not set.
    if (path.empty())
        return;
    for (const std::string &file : files)
        if (!file.empty() && same_File(path, file))
            throw ToolError("--json " + quoted(path) + " names the file " + quoted(file)
                            + " of this command; choose another file for the figures");
}

void write_FiguresJson(const std::string &path, const FigureRecord &record)
{
    // ordered_json keeps the order of insertion, so the order of the assignments below is the
    // order of the keys in the file.
    nlohmann::ordered_json object;
    object["command"] = record.m_command;
    object["solved"] = record.m_solved;
    object["status"] = record.m_status;
    object["rule"] = rule_Name(record.m_rule);
    // An unsolved run has no plan, so its plan keys are left out; read_FiguresJson turns the
    // missing keys back into -1.
    if (record.m_solved)
    {
        object["makespan"] = record.m_plan.m_makespan;
        object["makespan_lb"] = record.m_plan.m_makespan_lb;
        object["soc"] = record.m_plan.m_soc;
        object["soc_lb"] = record.m_plan.m_soc_lb;
        object["moves"] = record.m_plan.m_moves;
    }
    object["runtime_s"] = record.m_runtime_s;
    if (record.m_seed >= 0)
        object["seed"] = record.m_seed;
    if (record.m_sat_calls >= 0)
        object["sat_calls"] = record.m_sat_calls;
    if (record.m_makespan_before >= 0)
        object["makespan_before"] = record.m_makespan_before;
    if (record.m_moves_before >= 0)
        object["moves_before"] = record.m_moves_before;
    // The complete text is built in memory before the file is written.
    std::string text = object.dump(2) + "\n";

    write_TextFile(path, text);
}

FigureRecord read_FiguresJson(const std::string &path)
{
    std::ifstream input(path.c_str());
    if (!input)
        throw ToolError("cannot read " + quoted(path));
    FigureRecord record;
    try
    {
        nlohmann::json object = nlohmann::json::parse(input);
        // value() below works only on objects. This check gives an array or a bare number its own
        // message instead of the general one from the catch block.
        if (!object.is_object())
            throw ToolError(quoted(path) + " holds no JSON object");
        record.m_command = object.value("command", std::string());
        record.m_solved = object.value("solved", false);
        // The default depends on m_solved, which must therefore be read first. A file with neither
        // key comes back as unsolved with status "error".
        record.m_status = object.value("status", std::string(record.m_solved ? "solved" : "error"));
        if (!parse_MoveRule(object.value("rule", std::string("strict")), record.m_rule))
            throw ToolError(quoted(path) + " names no movement rule (strict or standard)");
        // A missing key takes the default, while a key of an unsuitable type throws and ends in
        // the catch block. The type of the default also selects the type that is returned, which
        // is why the long long fields use -1LL.
        record.m_plan.m_makespan = object.value("makespan", -1);
        record.m_plan.m_makespan_lb = object.value("makespan_lb", -1);
        record.m_plan.m_soc = object.value("soc", -1LL);
        record.m_plan.m_soc_lb = object.value("soc_lb", -1LL);
        record.m_plan.m_moves = object.value("moves", -1);
        record.m_runtime_s = object.value("runtime_s", 0.0);
        record.m_sat_calls = object.value("sat_calls", -1LL);
        record.m_seed = object.value("seed", -1LL);
        record.m_makespan_before = object.value("makespan_before", -1);
        record.m_moves_before = object.value("moves_before", -1);
    }
    catch (const nlohmann::json::exception &e)
    {
        throw ToolError(quoted(path) + " is not a figures file: " + e.what());
    }
    return record;
}

} // namespace varno_tool
