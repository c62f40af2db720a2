/*
 * Wraps the library's readers, writers, generator and checks for the subcommands, so that a
 * failure arrives as a ToolError instead of a code to be tested. Most functions follow one
 * pattern: an empty result and an error string go to the library, require_Io throws on a negative
 * code, and the result is returned. The instance and solution writers go through an OutputFile and
 * end with commit. The import comment is written and parsed here too, with both directions sharing
 * the same separator texts.
 */
#include "tools/varno-tool/tool_files.h"

#include "tools/varno-tool/tool_io.h"

#include <cstdio>
#include <cstring>
#include <fstream>

using namespace sVarno;

namespace varno_tool
{

// Zero and positive codes pass. The message has to be taken by reference: callers fill it in the
// call that forms the first argument, and a copy might be made before that call has run.
void require_Io(int code, const std::string &error)
{
    if (code < 0)
        throw ToolError(error);
}

sGridInstance read_Instance(const std::string &path)
{
    sGridInstance instance;
    std::string error;
    require_Io(read_InstanceFile(path, instance, &error), error);
    return instance;
}

void write_Instance(const std::string &path, const sGridInstance &instance, const std::vector<std::string> &comments,
                    const std::vector<std::string> &inputs)
{
    OutputFile file(path, inputs);
    // The qualified name selects the library's writer, which takes a stream, and not this
    // function, which takes a path.
    sVarno::write_Instance(file.stream(), instance, comments);
    file.commit();
}

sMultirobotSolution read_Solution(const std::string &path)
{
    sMultirobotSolution solution;
    std::string error;
    require_Io(read_SolutionFile(path, solution, &error), error);
    return solution;
}

void write_Solution(const std::string &path, const sMultirobotSolution &solution,
                    const std::vector<std::string> &inputs)
{
    OutputFile file(path, inputs);
    solution.to_Stream_multirobot(file.stream(), "");
    file.commit();
}

sGridInstance import_MovingAI(const std::string &map_path, const std::string &scenario_path, int agents, int first)
{
    sGridInstance instance;
    std::string error;
    require_Io(sVarno::import_MovingAI(map_path, scenario_path, agents, first, instance, &error), error);
    return instance;
}

// A scenario decides the matter: if one is given, the first name is taken as a map whatever its
// suffix. Without one, a negative agents and a first of 0 count as "not given", and other values
// are refused instead of being silently ignored.
sGridInstance read_Problem(const std::string &instance_or_map, const std::string &scenario, int agents, int first)
{
    if (!scenario.empty())
        return import_MovingAI(instance_or_map, scenario, agents, first);
    const std::string suffix = ".map";
    // The name must be longer than the suffix, so a file called just ".map" is still read as an
    // instance.
    if (instance_or_map.size() > suffix.size()
        && instance_or_map.compare(instance_or_map.size() - suffix.size(), suffix.size(), suffix) == 0)
        throw ToolError(quoted(instance_or_map)
                        + " looks like a MovingAI map: give its scenario too (solve MAP.map SCEN.scen --agents N; "
                          "compress and verify --scen SCEN --agents N), or make an instance with import first");
    if (agents >= 0 || first != 0)
        throw ToolError("--agents and --first choose a scenario's entries: name a map and its scenario too");
    return read_Instance(instance_or_map);
}

sGridInstance generate_Grid(int width, int height, double obstacle_percent, int robots, uint32_t seed)
{
    sGridInstance instance;
    std::string error;
    require_Io(sVarno::generate_Grid(width, height, obstacle_percent, robots, seed, instance, &error), error);
    return instance;
}

namespace
{

// Written by import_Comment and searched for by imported_Sources. Changing the wording makes the
// sources in existing instance files unreadable.
const char *const IMPORT_PREFIX = "imported from map ";
const char *const IMPORT_SCENARIO = " and scenario ";

} // namespace

// For example "imported from map a.map and scenario b.scen, 10 agents from entry 0". The "# " in
// front is added when the instance is written.
std::string import_Comment(const std::string &map_path, const std::string &scenario_path, int agents, int first)
{
    return IMPORT_PREFIX + map_path + IMPORT_SCENARIO + scenario_path + ", " + std::to_string(agents)
        + " agents from entry " + std::to_string(first);
}

// The two paths are assigned only when true is returned. A file that cannot be opened yields no
// lines and so gives false.
bool imported_Sources(const std::string &instance_path, std::string &map_path, std::string &scenario_path)
{
    std::ifstream input(instance_path.c_str(), std::ios::binary);
    const std::string prefix = std::string("# ") + IMPORT_PREFIX;
    std::string line;
    // The comments stand before the vertices; a path holding the separator words is taken
    // at their first occurrence.
    for (int count = 0; count < 64 && std::getline(input, line) && line != "V ="; ++count)
    {
        if (line.compare(0, prefix.size(), prefix) != 0)
            continue;
        // The tail is searched from the end, so a scenario path may itself contain ", ". The
        // separator contains no comma, so a tail behind it starts after the whole separator and
        // the lengths below cannot go negative.
        size_t scenario = line.find(IMPORT_SCENARIO, prefix.size()), tail = line.rfind(", ");
        int agents, first;
        char extra;
        // Exactly two conversions are wanted: a third means that some character, even a carriage
        // return, follows the entry number, and the line is rejected.
        if (scenario == std::string::npos || tail == std::string::npos || tail < scenario
            || sscanf(line.c_str() + tail, ", %d agents from entry %d%c", &agents, &first, &extra) != 2)
            return false;
        const size_t scenario_begin = scenario + strlen(IMPORT_SCENARIO);
        map_path = line.substr(prefix.size(), scenario - prefix.size());
        scenario_path = line.substr(scenario_begin, tail - scenario_begin);
        return true;
    }
    return false;
}

void check_GoalsReachable(const sMultirobotInstance &instance)
{
    std::string error;
    require_Io(sVarno::check_GoalsReachable(instance, &error), error);
}

// The text in what opens the message, so it should name the solution as the user knows it.
void require_Plan(const sMultirobotInstance &instance, const sMultirobotSolution &solution, const std::string &what,
                  sMoveRule rule)
{
    sPlanCheck check = check_Plan(instance, solution, rule);
    if (!check.m_valid)
        throw ToolError(what + " is not a plan of the instance: " + check.to_String());
}

std::vector<std::vector<std::string>> read_ResultTable(const std::string &path, bool must_exist)
{
    std::vector<std::vector<std::string>> rows;
    std::string error;
    require_Io(sVarno::read_ResultTable(path, must_exist, rows, &error), error);
    return rows;
}

} // namespace varno_tool
