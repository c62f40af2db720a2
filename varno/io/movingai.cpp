/*
 * Turns a MovingAI map and scenario into a grid instance, one robot for an agent entry. The map is
 * read first, because the scenario's sizes and cells are checked against it; the selection comes
 * after both, because it needs the number of entries. Passable cells then become graph vertices,
 * and starts and goals are translated from cells to vertices through vertex_of_cell. The steps
 * pass a result code along: a negative one has filled the error message, skips what follows and
 * leaves the caller's instance as it was.
 */
#include "varno/io/movingai.h"

#include "varno/core/types.h"
#include "varno/io/file_text.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace sVarno
{

namespace
{

// Cells are stored row by row, so column x of row y is at y * m_width + x; import_MovingAI uses
// the same formula to index vertex_of_cell.
struct GridMap
{
    int m_width = 0;
    int m_height = 0;
    std::vector<bool> m_passable;
};

// Zero-based cell coordinates, x the column and y the row. read_Agent fills them after checking
// them against the map, so they can index its cells directly.
struct Agent
{
    int m_start_x, m_start_y, m_goal_x, m_goal_y;
};

// std::getline leaves the '\r' of a CRLF line ending in place; it would break the comparison with
// "map" and make a row one cell too wide.
std::string strip_CR(std::string line)
{
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// The limit of 12 characters keeps strtoll from overflowing, so errno need not be looked at. The
// whole text must be consumed: "12a" stops at 'a' and is refused. A minus sign is accepted, so
// callers check the range themselves.
bool parse_Number(const std::string &text, long long &value)
{
    if (text.empty() || text.size() > 12)
        return false;
    char *end = NULL;
    value = strtoll(text.c_str(), &end, 10);
    return *end == '\0';
}

// "key value" with the expected key.
int read_HeaderNumber(std::istream &input, const std::string &key, const std::string &path, int &size,
                      std::string *error)
{
    const std::string file = "map file " + quote_Path(path);
    std::string line;
    if (!std::getline(input, line))
        return io_Fail(error, sIO_FORMAT_ERROR, file + " ends before its \"" + key + "\" line");
    std::istringstream words(strip_CR(line));
    std::string word, number, extra;
    words >> word >> number;
    long long value;
    // The order matters: value is set once parse_Number has accepted the text. A missing number
    // arrives as an empty string and is refused there, and a third word, as in "height 32 7", is
    // refused by the last test.
    if (word != key || !parse_Number(number, value) || (words >> extra))
        return io_Fail(error, sIO_FORMAT_ERROR, file + ": expected \"" + key + " N\", read \"" + strip_CR(line) + "\"");
    // Twelve digits can exceed an int, for example 4000000000, so the upper bound is what makes
    // the cast below lossless.
    if (value < 1 || value > INT_MAX)
        return io_Fail(error, sIO_SIZE_ERROR, file + ": the " + key + " " + number + " is not a usable size");
    size = int(value);
    return sRESULT_SUCCESS;
}

// Opens a MovingAI file whose first line starts with first (its name quoted in messages as
// "what 'path'"), and reads that line.
int open_MovingAI(const std::string &path, const std::string &file, const char *first, const char *word,
                  std::ifstream &input, std::string *error)
{
    int code = check_PathText(path, error);
    if (code < 0)
        return code;
    input.open(path.c_str());
    if (!input)
        return io_Fail(error, sIO_OPEN_ERROR, "cannot open " + file + ": " + errno_Text());
    std::string line;
    // This is a prefix test, so whatever follows first on the line is accepted. The stream is left
    // at the second line, where the callers go on reading.
    if (!std::getline(input, line) || strip_CR(line).compare(0, strlen(first), first) != 0)
        return io_Fail(error, sIO_FORMAT_ERROR, file + " does not start with a \"" + word + "\" line");
    return sRESULT_SUCCESS;
}

int read_Map(const std::string &path, GridMap &map, std::string *error)
{
    const std::string file = "map file " + quote_Path(path);
    std::ifstream input;
    int code = open_MovingAI(path, file, "type ", "type", input, error);
    if (code < 0)
        return code;
    std::string line;
    code = read_HeaderNumber(input, "height", path, map.m_height, error);
    if (code >= 0)
        code = read_HeaderNumber(input, "width", path, map.m_width, error);
    if (code < 0)
        return code;
    // The product is taken in long long because two valid int sizes can overflow an int: 100000 x
    // 100000 is 10000000000. It must come before the allocation below, whose size the header
    // dictates. 4096 x 4096 is exactly the limit and passes.
    if ((long long)map.m_width * map.m_height > MAX_GRID_CELLS)
        return io_Fail(error, sIO_SIZE_ERROR,
                       file + ": " + std::to_string(map.m_width) + "x" + std::to_string(map.m_height)
                           + " cells are more than the tool handles");
    if (!std::getline(input, line) || strip_CR(line) != "map")
        return io_Fail(error, sIO_FORMAT_ERROR, file + ": expected the \"map\" line after the sizes");
    map.m_passable.assign(size_t(map.m_width) * map.m_height, false);
    for (int row = 0; row < map.m_height; ++row)
    {
        if (!std::getline(input, line))
            return io_Fail(error, sIO_FORMAT_ERROR,
                           file + " has " + std::to_string(row) + " rows, its header says "
                               + std::to_string(map.m_height));
        line = strip_CR(line);
        // An exact width keeps line[column] in range below. The carriage return is already gone
        // and does not count as a cell.
        if (int(line.size()) != map.m_width)
            return io_Fail(error, sIO_FORMAT_ERROR,
                           file + ": row " + std::to_string(row) + " has " + std::to_string(line.size())
                               + " cells, the width is " + std::to_string(map.m_width));
        for (int column = 0; column < map.m_width; ++column)
        {
            char c = line[column];
            map.m_passable[size_t(row) * map.m_width + column] = c == '.' || c == 'G' || c == 'S';
        }
    }
    return sRESULT_SUCCESS;
}

// With tabs, empty fields are kept: "a", two tabs, "b" gives three fields, and a trailing tab adds
// an empty one, which read_Agent then counts. Without tabs, a run of blanks is a single separator.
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

// One agent line, place naming it in messages.
int read_Agent(const std::string &line, const std::string &place, const GridMap &map, Agent &agent, std::string *error)
{
    std::vector<std::string> fields = split_Fields(line);
    if (fields.size() != 9)
        return io_Fail(error, sIO_FORMAT_ERROR,
                       place
                           + ": expected 9 fields (bucket, map, width, height, start x, start y, "
                             "goal x, goal y, optimal length), found "
                           + std::to_string(fields.size()));
    long long numbers[6];
    // numbers[0..5] come from fields[2..7]: width, height, start x, start y, goal x, goal y. The
    // bucket, map name and optimal length are counted above but not checked. Messages count fields
    // from 1, hence 3 + k.
    for (int k = 0; k < 6; ++k)
        if (!parse_Number(fields[2 + k], numbers[k]))
            return io_Fail(error, sIO_FORMAT_ERROR,
                           place + ": field " + std::to_string(3 + k) + " " + quote_Path(fields[2 + k])
                               + " is not a whole number");
    if (numbers[0] != map.m_width || numbers[1] != map.m_height)
        return io_Fail(error, sIO_CONTENT_ERROR,
                       place + ": the scenario is for a " + fields[2] + "x" + fields[3] + " map, the map is "
                           + std::to_string(map.m_width) + "x" + std::to_string(map.m_height));
    for (int k = 2; k < 6; ++k)
    {
        // Even k is an x, bounded by the width, and odd k a y, bounded by the height. In the
        // message k & ~1 steps back to the x of the pair: for k = 5 it is 4, so fields[6] and
        // fields[7], the goal, are shown.
        long long limit = (k % 2 == 0) ? map.m_width : map.m_height;
        if (numbers[k] < 0 || numbers[k] >= limit)
            return io_Fail(error, sIO_CONTENT_ERROR,
                           place + ": the cell (" + fields[2 + (k & ~1)] + ", " + fields[3 + (k & ~1)]
                               + ") lies outside the map");
    }
    agent = Agent{int(numbers[2]), int(numbers[3]), int(numbers[4]), int(numbers[5])};
    return sRESULT_SUCCESS;
}

// Entries outside the later selection are checked too, so a bad line anywhere fails the import.
// File order is kept, since --first counts entries by their position in agents.
int read_Scenario(const std::string &path, const GridMap &map, std::vector<Agent> &agents, std::string *error)
{
    const std::string file = "scenario file " + quote_Path(path);
    std::ifstream input;
    int code = open_MovingAI(path, file, "version", "version", input, error);
    if (code < 0)
        return code;
    std::string line;
    int line_number = 1;
    while (std::getline(input, line))
    {
        ++line_number;
        line = strip_CR(line);
        if (line.find_first_not_of(" \t") == std::string::npos)
            continue;
        Agent agent;
        int code = read_Agent(line, file + ", line " + std::to_string(line_number), map, agent, error);
        if (code < 0)
            return code;
        agents.push_back(agent);
    }
    return sRESULT_SUCCESS;
}

// The entries asked for must be there.
int check_Selection(const std::string &scenario_path, int entries, int &agents, int first, std::string *error)
{
    if (first < 0)
        return io_Fail(error, sIO_ARGUMENT_ERROR, "--first must be 0 or more");
    if (agents < -1)
        return io_Fail(error, sIO_ARGUMENT_ERROR, "--agents must be 0 or more");
    const std::string file = "scenario file " + quote_Path(scenario_path);
    if (first > entries)
        return io_Fail(error, sIO_ARGUMENT_ERROR,
                       file + " holds " + std::to_string(entries) + " agents, so there is no agent at --first "
                           + std::to_string(first));
    // Replaces -1 by the real count, which the caller then uses for array sizes and its loop. With
    // first equal to entries this gives 0 agents, which is accepted.
    if (agents < 0)
        agents = entries - first;
    // The sum is widened because two large ints could overflow. With 10 entries, first 7 and
    // agents 5, it is 12 and the message asks for 2 more.
    if ((long long)first + agents > (long long)entries)
        return io_Fail(error, sIO_ARGUMENT_ERROR,
                       file + " holds " + std::to_string(entries) + " agents, " + std::to_string(agents)
                           + " from --first " + std::to_string(first) + " asked for "
                           + std::to_string(first + (long long)agents - (long long)entries) + " more");
    return sRESULT_SUCCESS;
}

} // namespace

int import_MovingAI(const std::string &map_path, const std::string &scenario_path, int agents, int first,
                    sGridInstance &instance, std::string *error)
{
    GridMap map;
    std::vector<Agent> entries;
    int code = read_Map(map_path, map, error);
    if (code >= 0)
        code = read_Scenario(scenario_path, map, entries, error);
    if (code >= 0)
        code = check_Selection(scenario_path, int(entries.size()), agents, first, error);
    if (code < 0)
        return code;

    sGridInstance result;
    std::vector<int> vertex_of_cell;
    build_GridGraph(map.m_width, map.m_height, map.m_passable, result.m_instance.m_environment, result.m_grid,
                    vertex_of_cell);
    const int vertices = result.m_instance.m_environment.get_VertexCount();
    if (vertices == 0)
        return io_Fail(error, sIO_CONTENT_ERROR, "map file " + quote_Path(map_path) + " has no passable cell");
    sRobotArrangement initial(vertices, agents), goal(vertices, agents);
    for (int robot = 1; robot <= agents; ++robot)
    {
        // Robots count from 1 and entries from 0: with first 5, robot 1 is entries[5]. Occupancy 0
        // can therefore mean an empty vertex in the tests below.
        const Agent &agent = entries[first + robot - 1];
        int start = vertex_of_cell[size_t(agent.m_start_y) * map.m_width + agent.m_start_x];
        int target = vertex_of_cell[size_t(agent.m_goal_y) * map.m_width + agent.m_goal_x];
        std::string name = "agent " + std::to_string(first + robot - 1) + " of " + quote_Path(scenario_path);
        // vertex_of_cell holds -1 for a blocked cell, so this must precede the occupancy lookups,
        // which take a vertex.
        if (start < 0 || target < 0)
            return io_Fail(error, sIO_CONTENT_ERROR,
                           name + " " + (start < 0 ? "starts" : "ends") + " on a blocked cell of the map");
        // Starts and goals are checked in separate arrangements, so one agent may start on
        // another's goal. The occupant is a robot number, turned back into an entry number for the
        // message: with first 5, robot 3 is agent 7.
        if (initial.get_VertexOccupancy(start) != 0)
            return io_Fail(error, sIO_CONTENT_ERROR,
                           name + " starts on the cell of agent "
                               + std::to_string(first + initial.get_VertexOccupancy(start) - 1));
        if (goal.get_VertexOccupancy(target) != 0)
            return io_Fail(error, sIO_CONTENT_ERROR,
                           name + " has the goal of agent "
                               + std::to_string(first + goal.get_VertexOccupancy(target) - 1));
        initial.place_Robot(robot, start);
        goal.place_Robot(robot, target);
    }
    result.m_instance.m_initial_arrangement = initial;
    result.m_instance.m_goal_arrangement = goal;
    // Needs both arrangements in place, and runs on the local result so that an unreachable goal
    // does not touch the caller's instance.
    code = check_GoalsReachable(result.m_instance, error);
    if (code >= 0)
        instance = result;
    return code;
}

} // namespace sVarno
