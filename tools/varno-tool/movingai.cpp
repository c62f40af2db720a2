/*
 * Turns a MovingAI map and scenario into a multirobot instance. The map is read first, because
 * every scenario entry is checked against its size. The selected entries then become robots: their
 * cell coordinates go through a row-major index into the vertex table that build_GridGraph fills,
 * and the resulting vertices are placed in the initial and goal arrangements. Malformed file
 * content found here ends in a ToolError that names the file.
 */
#include "tools/varno-tool/movingai.h"

#include "tools/varno-tool/tool_io.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace sVarno;

namespace varno_tool
{

namespace
{

struct GridMap
{
    int m_width = 0;
    int m_height = 0;
    // Row-major: cell (x, y) is at y * m_width + x. With a width of 5, cell (3, 2) is entry 13.
    std::vector<bool> m_passable;
};

// std::getline cuts only at the line feed, so a file with CRLF line ends leaves a carriage return
// behind. Left in place, it would make "map" compare unequal and every row one cell too wide.
std::string strip_CR(std::string line)
{
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// Succeeds only if the whole text is one decimal number, so "12a" fails because strtoll stops at
// the "a". A sign is accepted, which leaves range checks to the callers.
bool parse_Number(const std::string &text, long long &value)
{
    // Twelve characters stay far below the long long limit, so strtoll cannot overflow and its
    // error state needs no check.
    if (text.empty() || text.size() > 12)
        return false;
    char *end = NULL;
    value = strtoll(text.c_str(), &end, 10);
    return *end == '\0';
}

// "key value" with the expected key.
int read_HeaderNumber(std::istream &input, const std::string &key, const std::string &path)
{
    std::string line;
    if (!std::getline(input, line))
        throw ToolError("map file " + quoted(path) + " ends before its \"" + key + "\" line");
    std::istringstream words(strip_CR(line));
    std::string word, number, extra;
    words >> word >> number;
    long long value;
    // The order matters: value is read further down only when parse_Number succeeded. A third word
    // on the line is refused as well.
    if (word != key || !parse_Number(number, value) || (words >> extra))
        throw ToolError("map file " + quoted(path) + ": expected \"" + key + " N\", read \"" + strip_CR(line) + "\"");
    // The upper bound makes the narrowing to int below lossless.
    if (value < 1 || value > INT_MAX)
        throw ToolError("map file " + quoted(path) + ": the " + key + " " + number + " is not a usable size");
    return int(value);
}

GridMap read_Map(const std::string &path)
{
    std::ifstream input(path.c_str());
    if (!input)
        throw ToolError("cannot open map file " + quoted(path) + ": " + errno_Text());
    std::string line;
    if (!std::getline(input, line) || strip_CR(line).compare(0, 5, "type ") != 0)
        throw ToolError("map file " + quoted(path) + " does not start with a \"type\" line");
    GridMap map;
    map.m_height = read_HeaderNumber(input, "height", path);
    map.m_width = read_HeaderNumber(input, "width", path);
    // Multiplied as long long, since two valid int sizes can overflow int: 50000 x 50000 is
    // 2500000000. The check comes before the cell array is allocated.
    if ((long long)map.m_width * map.m_height > MAX_GRID_CELLS)
        throw ToolError("map file " + quoted(path) + ": " + std::to_string(map.m_width) + "x"
                        + std::to_string(map.m_height) + " cells are more than the tool handles");
    if (!std::getline(input, line) || strip_CR(line) != "map")
        throw ToolError("map file " + quoted(path) + ": expected the \"map\" line after the sizes");
    map.m_passable.assign(size_t(map.m_width) * map.m_height, false);
    for (int row = 0; row < map.m_height; ++row)
    {
        // Rows count from 0, so when the read fails, row equals the number of rows already read.
        if (!std::getline(input, line))
            throw ToolError("map file " + quoted(path) + " has " + std::to_string(row) + " rows, its header says "
                            + std::to_string(map.m_height));
        line = strip_CR(line);
        if (int(line.size()) != map.m_width)
            throw ToolError("map file " + quoted(path) + ": row " + std::to_string(row) + " has "
                            + std::to_string(line.size()) + " cells, the width is " + std::to_string(map.m_width));
        for (int column = 0; column < map.m_width; ++column)
        {
            char c = line[column];
            map.m_passable[size_t(row) * map.m_width + column] = c == '.' || c == 'G' || c == 'S';
        }
    }
    return map;
}

// Cell coordinates, x being the column and y the row, already known to lie inside the map.
struct Agent
{
    int m_start_x, m_start_y, m_goal_x, m_goal_y;
};

// A line with at least one tab is split at tabs alone and keeps empty fields: "a", two tabs and
// "b" give three fields, the middle one empty. Without tabs, runs of blanks separate the fields
// and none is empty.
std::vector<std::string> split_Fields(const std::string &line)
{
    std::vector<std::string> fields;
    if (line.find('\t') != std::string::npos)
    {
        // Tabs separate the fields, so a map name may hold blanks.
        std::string::size_type start = 0;
        while (true)
        {
            std::string::size_type end = line.find('\t', start);
            fields.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
    else
    {
        std::istringstream words(line);
        std::string word;
        while (words >> word)
            fields.push_back(word);
    }
    return fields;
}

// Checks every entry of the file, including those the caller will not select. The returned order
// is file order, so an agent's index is its position among the non-blank lines after the version
// line.
std::vector<Agent> read_Scenario(const std::string &path, const GridMap &map)
{
    std::ifstream input(path.c_str());
    if (!input)
        throw ToolError("cannot open scenario file " + quoted(path) + ": " + errno_Text());
    std::string line;
    if (!std::getline(input, line) || strip_CR(line).compare(0, 7, "version") != 0)
        throw ToolError("scenario file " + quoted(path) + " does not start with a \"version\" line");
    std::vector<Agent> agents;
    int line_number = 1;
    while (std::getline(input, line))
    {
        ++line_number;
        line = strip_CR(line);
        // Blank lines are skipped after the line counter has moved on, so reported line numbers
        // still match the file.
        if (line.find_first_not_of(" \t") == std::string::npos)
            continue;
        std::string place = "scenario file " + quoted(path) + ", line " + std::to_string(line_number);
        std::vector<std::string> fields = split_Fields(line);
        if (fields.size() != 9)
            throw ToolError(place
                            + ": expected 9 fields (bucket, map, width, height, start x, start y, "
                              "goal x, goal y, optimal length), found "
                            + std::to_string(fields.size()));
        // Holds width, height, start x, start y, goal x, goal y, taken from fields 2 to 7. Bucket,
        // map name and optimal length are not interpreted.
        long long numbers[6];
        for (int k = 0; k < 6; ++k)
            if (!parse_Number(fields[2 + k], numbers[k]))
                throw ToolError(place + ": field " + std::to_string(3 + k) + " " + quoted(fields[2 + k])
                                + " is not a whole number");
        if (numbers[0] != map.m_width || numbers[1] != map.m_height)
            throw ToolError(place + ": the scenario is for a " + fields[2] + "x" + fields[3] + " map, the map is "
                            + std::to_string(map.m_width) + "x" + std::to_string(map.m_height));
        for (int k = 2; k < 6; ++k)
        {
            // Even k is an x and is limited by the width, odd k is a y and is limited by the
            // height. In the message, k & ~1 steps back to the x of the pair: k = 5 gives 4, so
            // fields 6 and 7, the goal, are printed.
            long long limit = (k % 2 == 0) ? map.m_width : map.m_height;
            if (numbers[k] < 0 || numbers[k] >= limit)
                throw ToolError(place + ": the cell (" + fields[2 + (k & ~1)] + ", " + fields[3 + (k & ~1)]
                                + ") lies outside the map");
        }
        agents.push_back(Agent{int(numbers[2]), int(numbers[3]), int(numbers[4]), int(numbers[5])});
    }
    return agents;
}

} // namespace

ToolInstance import_MovingAI(const std::string &map_path, const std::string &scenario_path, int agents, int first)
{
    GridMap map = read_Map(map_path);
    std::vector<Agent> entries = read_Scenario(scenario_path, map);
    if (first < 0)
        throw ToolError("--first must be 0 or more");
    if (agents < -1)
        throw ToolError("--agents must be 0 or more");
    // first may equal the number of entries, which selects no agents when agents is -1. Anything
    // larger would make the subtraction below negative.
    if (first > int(entries.size()))
        throw ToolError("scenario file " + quoted(scenario_path) + " holds " + std::to_string(entries.size())
                        + " agents, so there is no agent at --first " + std::to_string(first));
    if (agents < 0)
        agents = int(entries.size()) - first;
    // Summed as long long so that a huge agents value cannot overflow. With 10 entries, first 8
    // and agents 5, the message reports 3 more asked for than exist.
    if ((long long)first + agents > (long long)entries.size())
        throw ToolError("scenario file " + quoted(scenario_path) + " holds " + std::to_string(entries.size())
                        + " agents, " + std::to_string(agents) + " from --first " + std::to_string(first)
                        + " asked for " + std::to_string(first + (long long)agents - (long long)entries.size())
                        + " more");

    ToolInstance result;
    std::vector<int> vertex_of_cell;
    build_GridGraph(map.m_width, map.m_height, map.m_passable, result.m_instance.m_environment, result.m_grid,
                    vertex_of_cell);
    const int vertices = result.m_instance.m_environment.get_VertexCount();
    if (vertices == 0)
        throw ToolError("map file " + quoted(map_path) + " has no passable cell");
    sRobotArrangement initial(vertices, agents), goal(vertices, agents);
    // Robots are numbered from 1 and entries from 0, so with first 20, robot 3 is entry 22.
    // Messages use the entry number.
    for (int robot = 1; robot <= agents; ++robot)
    {
        const Agent &agent = entries[first + robot - 1];
        int start = vertex_of_cell[size_t(agent.m_start_y) * map.m_width + agent.m_start_x];
        int target = vertex_of_cell[size_t(agent.m_goal_y) * map.m_width + agent.m_goal_x];
        std::string name = "agent " + std::to_string(first + robot - 1);
        // A negative entry in the vertex table marks a cell without a vertex. This has to be ruled
        // out before start and target index the arrangements.
        if (start < 0 || target < 0)
            throw ToolError(name + " of " + quoted(scenario_path) + " " + (start < 0 ? "starts" : "ends")
                            + " on a blocked cell of the map");
        // Occupancy 0 means the vertex is empty, otherwise it is the robot placed earlier, which
        // is converted back to its entry number for the message.
        if (initial.get_VertexOccupancy(start) != 0)
            throw ToolError(name + " of " + quoted(scenario_path) + " starts on the cell of agent "
                            + std::to_string(first + initial.get_VertexOccupancy(start) - 1));
        if (goal.get_VertexOccupancy(target) != 0)
            throw ToolError(name + " of " + quoted(scenario_path) + " has the goal of agent "
                            + std::to_string(first + goal.get_VertexOccupancy(target) - 1));
        initial.place_Robot(robot, start);
        goal.place_Robot(robot, target);
    }
    result.m_instance.m_initial_arrangement = initial;
    result.m_instance.m_goal_arrangement = goal;
    // Runs last because it needs the graph and both arrangements in place.
    check_GoalsReachable(result.m_instance);
    return result;
}

} // namespace varno_tool
