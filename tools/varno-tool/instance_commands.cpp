/*
 * Creates instance files in two ways: by importing a map with its scenario, or by generating a
 * random grid. Both commands build the instance in memory, hand it to write_Instance with a
 * comment telling where it came from, and then print its size and the time taken. Progress
 * messages are kept apart from these result lines.
 */
#include "tools/varno-tool/commands.h"

#include "tools/varno-tool/tool_files.h"
#include "tools/varno-tool/tool_io.h"

#include "varno/core/types.h"

#include <cstdio>
#include <cstdlib>
#include <random>

using namespace sVarno;

namespace varno_tool
{

namespace
{

// "WxH" with two positive decimal numbers of at most six digits.
bool parse_Size(const std::string &text, int &width, int &height)
{
    // The cut is at the first x, so in "8x8x8" the second part is "8x8", which the digit check
    // refuses.
    std::string::size_type x = text.find_first_of("xX");
    if (x == std::string::npos)
        return false;
    std::string parts[2] = {text.substr(0, x), text.substr(x + 1)};
    int values[2];
    for (int k = 0; k < 2; ++k)
    {
        // Six digits at most keep atoi() within int, and allowing digits only rules out signs and
        // spaces.
        if (parts[k].empty() || parts[k].size() > 6 || parts[k].find_first_not_of("0123456789") != std::string::npos)
            return false;
        values[k] = atoi(parts[k].c_str());
    }
    width = values[0];
    height = values[1];
    // "0x5" passes the digit check and is refused here, after both outputs have been set.
    return width > 0 && height > 0;
}

} // namespace

int run_Import(const ImportOptions &options)
{
    Stopwatch clock;
    progress("import: reading map '%s' and scenario '%s'", options.m_map.c_str(), options.m_scenario.c_str());
    sGridInstance instance = import_MovingAI(options.m_map, options.m_scenario, options.m_agents, options.m_first);
    std::vector<std::string> comments;
    // The comment records the number of robots the instance really holds, not the number asked for
    // in the options.
    comments.push_back(import_Comment(options.m_map, options.m_scenario,
                                      instance.m_instance.m_initial_arrangement.get_RobotCount(), options.m_first));
    // The map and the scenario are passed as inputs so that the output can be checked against
    // them.
    write_Instance(options.m_output, instance, comments, {options.m_map, options.m_scenario});
    progress("import: wrote %s", quoted(options.m_output).c_str());
    printf("grid: %dx%d\nvertices: %d\nedges: %d\nrobots: %d\ntime: %.3f s\n", instance.m_grid.m_width,
           instance.m_grid.m_height, instance.m_instance.m_environment.get_VertexCount(),
           instance.m_instance.m_environment.get_EdgeCount(),
           instance.m_instance.m_initial_arrangement.get_RobotCount(), clock.seconds());
    return EXIT_DONE;
}

int run_Generate(const GenerateOptions &options)
{
    Stopwatch clock;
    int width = 0, height = 0;
    if (!parse_Size(options.m_grid, width, height))
        throw ToolError("--grid: expected WxH with two positive numbers, read " + quoted(options.m_grid));
    // Without a given seed one is drawn from the system. It is then written into the file's
    // comment and printed, so that the same instance can be generated again.
    uint32_t seed = options.m_seed_given ? options.m_seed : static_cast<uint32_t>(std::random_device{}());
    sGridInstance instance = generate_Grid(width, height, options.m_obstacles, options.m_robots, seed);
    char line[160];
    // snprintf cuts the text to the buffer, so long values cannot write past its end.
    snprintf(line, sizeof(line), "generated: --grid %dx%d --obstacles %g --robots %d --seed %u", width, height,
             options.m_obstacles, options.m_robots, seed);
    write_Instance(options.m_output, instance, std::vector<std::string>(1, line));
    progress("generate: wrote %s", quoted(options.m_output).c_str());
    printf("grid: %dx%d\nvertices: %d\nedges: %d\nrobots: %d\nseed: %u\ntime: %.3f s\n", width, height,
           instance.m_instance.m_environment.get_VertexCount(), instance.m_instance.m_environment.get_EdgeCount(),
           options.m_robots, seed, clock.seconds());
    return EXIT_DONE;
}

} // namespace varno_tool
