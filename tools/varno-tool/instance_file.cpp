/*
 * Reads and writes instance and solution files and checks them more strictly than the library's
 * own readers. A file is loaded once into memory, its lines are checked here, and the library then
 * parses the same text through a TextStream; the counts from both must agree before a result is
 * returned. Writing goes through OutputFile, with commit() as the last step. Two helpers work on
 * instances in memory: one turns a grid of passable cells into a graph, the other makes sure that
 * each robot's goal is connected to its start.
 */
#include "tools/varno-tool/instance_file.h"

#include "tools/varno-tool/tool_io.h"

#include "varno/core/types.h"

#include <climits>
#include <cstdlib>
#include <set>
#include <utility>

using namespace sVarno;

namespace varno_tool
{

namespace
{

typedef std::vector<std::string> Lines;

// The whole file in one read, so that a pipe or FIFO works and the library's readers see the
// very text that was checked.
std::string read_Text(const std::string &path, const std::string &kind)
{
    FILE *input = fopen(path.c_str(), "r");
    if (input == nullptr)
        throw ToolError("cannot open " + kind + " file " + quoted(path) + ": " + errno_Text());
    std::string text;
    char buffer[65536];
    size_t count;
    // fread() returns 0 both at the end of the file and on an error, so ferror() has to tell the
    // two apart afterwards.
    while ((count = fread(buffer, 1, sizeof(buffer), input)) > 0)
        text.append(buffer, count);
    // Must be asked before fclose(), after which the stream may no longer be used.
    bool failed = ferror(input) != 0;
    fclose(input);
    if (failed)
        throw ToolError("cannot read " + kind + " file " + quoted(path) + ": " + errno_Text());
    return text;
}

// A newline at the very end adds no empty line: "a\n\nb\n" gives "a", "" and "b". Empty text gives
// no lines at all, and a carriage return stays at the end of its line for trim_Right to remove.
Lines split_Lines(const std::string &text)
{
    Lines lines;
    std::string::size_type start = 0;
    while (start < text.size())
    {
        std::string::size_type end = text.find('\n', start);
        if (end == std::string::npos)
        {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A read-only stream over text held in memory, for the library's stream readers.
class TextStream
{
public:
    // The stream reads directly from m_text, so the object keeps its own copy of the text. Empty
    // text becomes a single newline because fmemopen() may refuse a size of zero.
    explicit TextStream(const std::string &text)
        : m_text(text.empty() ? std::string("\n") : text), m_stream(fmemopen(&m_text[0], m_text.size(), "r"))
    {
        if (m_stream == nullptr)
            throw ToolError("cannot read a file from memory: " + errno_Text());
    }
    // The body runs before the members are destroyed, so the stream is closed while its buffer
    // still exists.
    ~TextStream() { fclose(m_stream); }

    // A copy would close the same stream a second time and read from the other object's buffer.
    TextStream(const TextStream &) = delete;
    TextStream &operator=(const TextStream &) = delete;

    FILE *get(void)
    {
        // Each library reader expects to start at the top of the file. Rewinding here lets
        // read_Instance fetch the stream three times in a row.
        rewind(m_stream);
        return m_stream;
    }

private:
    // Must stay declared before m_stream: members are initialised in this order, and m_stream is
    // opened on this buffer.
    std::string m_text;
    FILE *m_stream;
};

// Whole-text integer: optional sign and digits only, within int.
bool parse_Int(const std::string &text, int &value)
{
    if (text.empty())
        return false;
    std::string::size_type i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i == text.size())
        return false;
    for (std::string::size_type j = i; j < text.size(); ++j)
        if (text[j] < '0' || text[j] > '9')
            return false;
    // Ten digits always fit in long long, so strtoll() cannot overflow, and the range check below
    // handles values such as 2147483648. Leading zeros count as digits too. On failure the output
    // value is left alone.
    if (text.size() - i > 10)
        return false;
    long long v = strtoll(text.c_str(), NULL, 10);
    if (v < INT_MIN || v > INT_MAX)
        return false;
    value = int(v);
    return true;
}

// Splits "a:b:c" (or "a,b") into its parts.
std::vector<std::string> split(const std::string &text, char separator)
{
    // Empty parts are kept, so n separators always give n + 1 parts: "1::2" becomes "1", "" and
    // "2", and empty text gives one empty part. The callers rely on this to refuse a missing
    // number, since parse_Int fails on an empty part.
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (true)
    {
        std::string::size_type end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

std::string where(const std::string &path, size_t line_index)
{
    // line_index counts from 0, the message from 1.
    return "instance file " + quoted(path) + ", line " + std::to_string(line_index + 1);
}

// Also removes the carriage return of files with Windows line ends. A line of blanks becomes
// empty, which is how the readers recognise blank lines.
std::string trim_Right(const std::string &text)
{
    std::string::size_type end = text.find_last_not_of(" \t\r");
    return end == std::string::npos ? std::string("") : text.substr(0, end + 1);
}

// "(vertex:second)[c0:c1...]..." -> the four numbers the tool needs.
bool parse_VertexLine(const std::string &line, int &vertex, int &second, int &initial, int &goal)
{
    // For "(3:17)[1:0:-1]" close is 5, so the head is "3:17" and gives vertex 3 and second number
    // 17. The bracket has to follow at once.
    std::string::size_type close = line.find(')');
    if (line.empty() || line[0] != '(' || close == std::string::npos)
        return false;
    std::vector<std::string> head = split(line.substr(1, close - 1), ':');
    if (head.size() != 2 || !parse_Int(head[0], vertex) || !parse_Int(head[1], second))
        return false;
    if (close + 1 >= line.size() || line[close + 1] != '[')
        return false;
    std::string::size_type end = line.find(']', close + 1);
    if (end == std::string::npos)
        return false;
    // In the same example end is 13, so six characters from position 7 are taken: "1:0:-1". This
    // gives initial 1 and goal 0.
    std::vector<std::string> columns = split(line.substr(close + 2, end - close - 2), ':');
    if (columns.size() < 2 || columns.size() > 3)
        return false;
    int third;
    if (!parse_Int(columns[0], initial) || !parse_Int(columns[1], goal))
        return false;
    // A third column may be absent, but if it is there it must be a number; its value is then
    // dropped.
    if (columns.size() == 3 && !parse_Int(columns[2], third))
        return false;
    return true;
}

bool parse_EdgeLine(const std::string &line, int &u, int &v)
{
    // "{0,5}" gives 0 and 5. Spaces inside the braces make parse_Int fail, while the text after
    // the closing brace is not looked at, so a carriage return there does no harm.
    std::string::size_type close = line.find('}');
    if (line.empty() || line[0] != '{' || close == std::string::npos)
        return false;
    std::vector<std::string> ends = split(line.substr(1, close - 1), ',');
    return ends.size() == 2 && parse_Int(ends[0], u) && parse_Int(ends[1], v);
}

bool parse_GridLine(const std::string &line, int &width, int &height)
{
    const std::string prefix = "# grid ";
    if (line.compare(0, prefix.size(), prefix) != 0)
        return false;
    // "# grid 8x5" gives width 8 and height 5. Only the shape is checked here; whether the size is
    // usable is for the caller to decide.
    std::vector<std::string> sizes = split(trim_Right(line.substr(prefix.size())), 'x');
    return sizes.size() == 2 && parse_Int(sizes[0], width) && parse_Int(sizes[1], height);
}

// The robots of one column must be 1 … k, each once.
void check_Robots(const std::vector<int> &robots, const std::string &path, const std::string &column)
{
    // With k entries, none above k and none twice, each number from 1 to k must be present, so
    // gaps need no test of their own: robots 1 and 3 fail because 3 is above 2. The list must hold
    // positive numbers only, as they are used as indexes; read_Instance collects no others.
    std::vector<int> seen(robots.size() + 1, 0);
    for (int robot : robots)
    {
        if (robot > int(robots.size()))
            throw ToolError("instance file " + quoted(path) + ": the " + column + " arrangement has "
                            + std::to_string(robots.size()) + " robots but numbers one " + std::to_string(robot)
                            + " (robots must be numbered 1 to " + std::to_string(robots.size()) + ")");
        if (seen[robot]++)
            throw ToolError("instance file " + quoted(path) + ": robot " + std::to_string(robot)
                            + " stands twice in the " + column + " arrangement");
    }
}

// "# varno-tool instance: V vertices, E edges, R robots", the header write_Instance puts first.
bool parse_ToolHeader(const std::string &line, long long &vertices, long long &edges, long long &robots)
{
    char tail;
    return sscanf(line.c_str(), "# varno-tool instance: %lld vertices, %lld edges, %lld robots%c", &vertices, &edges,
                  &robots, &tail)
        == 3;
}

} // namespace

/*----------------------------------------------------------------------------*/

void build_GridGraph(int width, int height, const std::vector<bool> &passable, sUndirectedGraph &graph,
                     GridGeometry &grid, std::vector<int> &vertex_of_cell)
{
    // Cells are numbered row by row, cell = row * width + column, and passable must hold width *
    // height entries. Blocked cells keep -1 in vertex_of_cell.
    graph = sUndirectedGraph();
    grid = GridGeometry();
    grid.m_width = width;
    grid.m_height = height;
    vertex_of_cell.assign(size_t(width) * size_t(height), -1);
    for (int cell = 0; cell < width * height; ++cell)
    {
        if (!passable[cell])
            continue;
        // Vertices are numbered without gaps in cell order. In a 3x2 grid with cell 1 blocked,
        // cells 0, 2, 3, 4 and 5 become vertices 0 to 4.
        vertex_of_cell[cell] = int(grid.m_cells.size());
        grid.m_cells.push_back(cell);
    }
    graph.add_Vertices(int(grid.m_cells.size()));
    // Needs the complete vertex_of_cell from the loop above, because a cell looks ahead to
    // neighbours with higher numbers.
    for (int vertex = 0; vertex < int(grid.m_cells.size()); ++vertex)
    {
        int cell = grid.m_cells[vertex];
        int column = cell % width;
        // Only the right and lower neighbours are linked, so each adjacent pair is added once. The
        // column test keeps the end of a row apart from the start of the next: with width 3, cells
        // 2 and 3 follow each other but do not touch.
        if (column + 1 < width && vertex_of_cell[cell + 1] >= 0)
            graph.add_Edge(vertex, vertex_of_cell[cell + 1]);
        if (cell + width < width * height && vertex_of_cell[cell + width] >= 0)
            graph.add_Edge(vertex, vertex_of_cell[cell + width]);
    }
}

// Works in two passes over one text. The first walks through the lines, checks them and collects
// counts, robots and cells; the second lets the library build the graph and both arrangements. The
// results are then compared, and the grid geometry is added if the file has a grid line.
ToolInstance read_Instance(const std::string &path)
{
    const std::string text = read_Text(path, "instance");
    Lines lines = split_Lines(text);

    // The same walk as the library's readers, but every line that the format gives a shape
    // must have it: the library reports no format errors, so a damaged file would otherwise
    // come out as some other instance.
    int grid_width = 0, grid_height = 0;
    // -1 stays in place for a file without the tool's header, and the comparison with the header
    // is then skipped.
    long long header_vertices = -1, header_edges = -1, header_robots = -1;
    size_t i = 0;
    for (; i < lines.size(); ++i)
    {
        if (!lines[i].empty() && lines[i][0] == 'V')
            break;
        if (i == 0)
            parse_ToolHeader(lines[i], header_vertices, header_edges, header_robots);
        // The first usable grid line decides; once grid_width is set, later ones are ignored.
        if (grid_width == 0 && parse_GridLine(lines[i], grid_width, grid_height))
        {
            // The product is taken in long long, since a size such as 100000x100000 would overflow
            // int before it could be compared.
            if (grid_width < 1 || grid_height < 1 || (long long)grid_width * grid_height > MAX_GRID_CELLS)
                throw ToolError(where(path, i) + ": the grid " + std::to_string(grid_width) + "x"
                                + std::to_string(grid_height) + " is not a usable size");
        }
    }
    if (i == lines.size())
        throw ToolError("instance file " + quoted(path) + " has no vertex section (a \"V =\" line)");
    {
        std::string rest = trim_Right(lines[i].substr(1));
        // Blanks around the equals sign do not matter: "V =" and "V=" both leave "=" here.
        std::string::size_type start = rest.find_first_not_of(" \t");
        if (start == std::string::npos || rest.substr(start) != "=")
            throw ToolError(where(path, i) + ": expected \"V =\"");
    }
    ++i;
    // Blank lines are accepted after the section line only. One between two vertex lines ends the
    // loop below, and the check for the "E" line then refuses the file.
    while (i < lines.size() && trim_Right(lines[i]).empty())
        ++i;

    std::vector<int> seconds, initial_robots, goal_robots;
    std::vector<std::pair<int, int>> initial_places, goal_places;
    for (; i < lines.size() && !lines[i].empty() && lines[i][0] == '('; ++i)
    {
        int vertex, second, initial, goal;
        if (!parse_VertexLine(trim_Right(lines[i]), vertex, second, initial, goal))
            throw ToolError(where(path, i) + ": a vertex line reads (vertex:number)[initial:goal:...]");
        // Vertices must be numbered 0, 1, 2 and so on in file order. This makes the position in
        // seconds the vertex number, which the grid part at the end depends on.
        if (vertex != int(seconds.size()))
            throw ToolError(where(path, i) + ": vertex " + std::to_string(vertex) + " where vertex "
                            + std::to_string(seconds.size()) + " was expected");
        // Both 0 and -1 mean that no robot stands here, and only positive numbers are collected
        // below. "(4:9)[2:0:-1]" adds robot 2 to the initial list and nothing to the goal list.
        if (initial < -1 || goal < -1)
            throw ToolError(where(path, i) + ": a robot number is negative");
        seconds.push_back(second);
        if (initial > 0)
            initial_robots.push_back(initial);
        if (goal > 0)
            goal_robots.push_back(goal);
    }
    if (seconds.empty())
        throw ToolError("instance file " + quoted(path) + " has no vertex lines after \"V =\"");
    if (i == lines.size() || lines[i].empty() || lines[i][0] != 'E')
        throw ToolError("instance file " + quoted(path) + ", line " + std::to_string(i + 1)
                        + ": expected the \"E =\" line right after the vertex lines");
    ++i;
    while (i < lines.size() && trim_Right(lines[i]).empty())
        ++i;
    const int vertex_count = int(seconds.size());
    std::set<std::pair<int, int>> edges;
    for (; i < lines.size() && !lines[i].empty() && lines[i][0] == '{'; ++i)
    {
        int u, v;
        if (!parse_EdgeLine(lines[i], u, v))
            throw ToolError(where(path, i) + ": an edge line reads {u,v}");
        if (u < 0 || v < 0 || u >= vertex_count || v >= vertex_count)
            throw ToolError(where(path, i) + ": the edge names a vertex outside 0 to "
                            + std::to_string(vertex_count - 1));
        if (u == v)
            throw ToolError(where(path, i) + ": the edge is a loop");
        // The smaller end goes first in the key, so {5,2} after {2,5} is found as a repeat.
        if (!edges.insert(std::make_pair(std::min(u, v), std::max(u, v))).second)
            throw ToolError(where(path, i) + ": the edge is listed twice");
    }

    // The tool's own header states what it wrote: a file cut off, say inside its edge section,
    // would otherwise read as another instance.
    if (header_vertices >= 0
        && (header_vertices != (long long)seconds.size() || header_edges != (long long)edges.size()
            || header_robots != (long long)initial_robots.size()))
        throw ToolError("instance file " + quoted(path) + " is incomplete or damaged: its header says "
                        + std::to_string(header_vertices) + " vertices, " + std::to_string(header_edges) + " edges, "
                        + std::to_string(header_robots) + " robots, but it holds " + std::to_string(seconds.size())
                        + " vertices, " + std::to_string(edges.size()) + " edges, "
                        + std::to_string(initial_robots.size()) + " robots");
    check_Robots(initial_robots, path, "initial");
    check_Robots(goal_robots, path, "goal");
    // Each column has already been shown to hold the numbers 1 to its own size, so equal sizes
    // mean that both hold the same robots.
    if (initial_robots.size() != goal_robots.size())
        throw ToolError("instance file " + quoted(path) + ": the initial arrangement has "
                        + std::to_string(initial_robots.size()) + " robots, the goal "
                        + std::to_string(goal_robots.size()));

    ToolInstance result;
    sMultirobotInstance &instance = result.m_instance;
    TextStream stream(text);
    check_Result(instance.m_environment.from_Stream_multirobot(stream.get()),
                 "cannot read the graph of " + quoted(path));
    // The last argument selects the column of the vertex lines: 0 for the initial arrangement
    // here, 1 for the goal below.
    check_Result(instance.m_initial_arrangement.from_Stream_multirobot(stream.get(), 0),
                 "cannot read the initial arrangement of " + quoted(path));
    check_Result(instance.m_goal_arrangement.from_Stream_multirobot(stream.get(), 1),
                 "cannot read the goal arrangement of " + quoted(path));
    // The library's readers must arrive at the same numbers as the walk above. An instance the two
    // read differently is refused instead of being returned.
    if (instance.m_environment.get_VertexCount() != vertex_count
        || instance.m_environment.get_EdgeCount() != int(edges.size())
        || instance.m_initial_arrangement.get_RobotCount() != int(initial_robots.size())
        || instance.m_goal_arrangement.get_RobotCount() != int(goal_robots.size()))
        throw ToolError("instance file " + quoted(path) + " changed while it was read");

    // Without a grid line the second numbers of the vertices are ignored and the geometry stays as
    // it was constructed.
    if (grid_width > 0)
    {
        GridGeometry &grid = result.m_grid;
        grid.m_width = grid_width;
        grid.m_height = grid_height;
        std::vector<bool> used(size_t(grid_width) * size_t(grid_height), false);
        for (int vertex = 0; vertex < vertex_count; ++vertex)
        {
            int cell = seconds[vertex];
            // The range is tested first because used[cell] may only be read for a cell inside the
            // grid. In a 4x3 grid the cells are 0 to 11, so 12 is refused.
            if (cell < 0 || cell >= grid_width * grid_height || used[cell])
                throw ToolError("instance file " + quoted(path) + ": vertex " + std::to_string(vertex) + " has cell "
                                + std::to_string(cell) + ", which is outside the " + std::to_string(grid_width) + "x"
                                + std::to_string(grid_height) + " grid or taken by another vertex");
            used[cell] = true;
            // Added in vertex order, so m_cells[vertex] is the cell of that vertex, the same
            // layout build_GridGraph produces.
            grid.m_cells.push_back(cell);
        }
    }
    return result;
}

void write_Instance(const std::string &path, const ToolInstance &tool_instance,
                    const std::vector<std::string> &comments, const std::vector<std::string> &inputs)
{
    const sMultirobotInstance &instance = tool_instance.m_instance;
    const GridGeometry &grid = tool_instance.m_grid;

    OutputFile file(path, inputs);
    FILE *output = file.stream();
    // Has to be the first line, because read_Instance looks for these counts there and nowhere
    // else.
    fprintf(output, "# varno-tool instance: %d vertices, %d edges, %d robots\n",
            instance.m_environment.get_VertexCount(), instance.m_environment.get_EdgeCount(),
            instance.m_initial_arrangement.get_RobotCount());
    // Comes before the comments because read_Instance takes the first grid line it finds.
    if (grid.is_Grid())
        fprintf(output, "# grid %dx%d\n", grid.m_width, grid.m_height);
    for (const std::string &comment : comments)
    {
        // A comment must stay one line, or its rest could start a section.
        std::string line = comment;
        for (char &c : line)
            if (c == '\n' || c == '\r')
                c = ' ';
        fprintf(output, "# %s\n", line.c_str());
    }
    fprintf(output, "V =\n");
    // Vertices are written in rising order from 0, as read_Instance demands. The second number is
    // the cell on a grid and -1 otherwise; the third column is a constant that read_Instance
    // checks as a number and then drops.
    for (int vertex = 0; vertex < instance.m_environment.get_VertexCount(); ++vertex)
        fprintf(output, "(%d:%d)[%d:%d:-1]\n", vertex, grid.is_Grid() ? grid.m_cells[vertex] : -1,
                instance.m_initial_arrangement.get_VertexOccupancy(vertex),
                instance.m_goal_arrangement.get_VertexOccupancy(vertex));
    instance.m_environment.to_Stream_multirobot(output, "");
    file.commit();
}

sMultirobotSolution read_Solution(const std::string &path)
{
    const std::string text = read_Text(path, "solution");
    Lines lines = split_Lines(text);
    // The number of lines is no valid index, so it serves as the mark for a section that was not
    // found.
    Lines::size_type section = lines.size();
    // The first line that starts with F decides. If it is anything other than "Fine solution", the
    // search ends there and the file is refused.
    for (Lines::size_type i = 0; i < lines.size(); ++i)
        if (!lines[i].empty() && lines[i][0] == 'F')
        {
            if (trim_Right(lines[i]) == "Fine solution")
                section = i;
            break;
        }
    if (section == lines.size())
        throw ToolError("solution file " + quoted(path) + " has no \"Fine solution\" section");
    // The library's reader takes an absent length for an empty plan and stops after Length
    // moves; a file that says otherwise is damaged or edited, and its plan is not what it shows.
    const std::string length_line = section + 1 < lines.size() ? trim_Right(lines[section + 1]) : "";
    // "Length:12" leaves "12". A missing or different line leaves an empty text, which the next
    // check turns into the error.
    const std::string length_digits = length_line.compare(0, 7, "Length:") == 0 ? length_line.substr(7) : "";
    // Nine digits at most fit in a long of any usual size, so std::stol cannot throw. Digits only
    // means that a sign or a space is refused too.
    if (length_digits.empty() || length_digits.size() > 9
        || length_digits.find_first_not_of("0123456789") != std::string::npos)
        throw ToolError("solution file " + quoted(path)
                        + " has no \"Length:N\" line (N the number of moves) after \"Fine solution\"");
    const long length = std::stol(length_digits);
    long move_lines = 0;
    // Any line with content after the length counts as a move, so extra text at the end of the
    // file also shows up as a wrong count.
    for (Lines::size_type i = section + 2; i < lines.size(); ++i)
        if (!trim_Right(lines[i]).empty())
            ++move_lines;

    sMultirobotSolution solution;
    TextStream stream(text);
    int code = solution.from_Stream_multirobot(stream.get());
    // A bad move line gets a message that describes the expected form; other failures go through
    // check_Result. Both come before the count is compared, so a damaged line is reported as such.
    if (code == sSOLUTION_MOVE_ERROR)
        throw ToolError("solution file " + quoted(path)
                        + " holds a move line that does not read as "
                          "\"robot # source ---> destination (step)\" (whole numbers from 0, a step at most "
                        + std::to_string(sSOLUTION_MAX_STEP) + "), or fewer moves than its Length");
    check_Result(code, "cannot read solution file " + quoted(path));
    if (move_lines != length)
        throw ToolError("solution file " + quoted(path) + " gives Length:" + std::to_string(length) + " but holds "
                        + std::to_string(move_lines) + " lines after it");
    return solution;
}

void write_Solution(const std::string &path, const sMultirobotSolution &solution,
                    const std::vector<std::string> &inputs)
{
    OutputFile file(path, inputs);
    solution.to_Stream_multirobot(file.stream(), "");
    file.commit();
}

// Tests connection only: a goal that passes here may still be blocked by other robots. Both
// arrangements must hold the same robots numbered from 1, which read_Instance makes sure of.
void check_GoalsReachable(const sMultirobotInstance &instance)
{
    const sUndirectedGraph &graph = instance.m_environment;
    // One component number per vertex, found once, instead of a search per robot.
    std::vector<int> component(graph.get_VertexCount(), -1);
    int components = 0;
    for (int start = 0; start < graph.get_VertexCount(); ++start)
    {
        if (component[start] >= 0)
            continue;
        // An explicit stack replaces recursion, so a large region cannot exhaust the call stack.
        std::vector<int> stack(1, start);
        component[start] = components;
        while (!stack.empty())
        {
            int vertex = stack.back();
            stack.pop_back();
            for (const sArc *arc : graph.get_Vertex(vertex)->m_Neighbors)
                if (component[arc->m_target->m_id] < 0)
                {
                    // Marked when pushed, not when taken off, so that no vertex enters the stack
                    // twice.
                    component[arc->m_target->m_id] = components;
                    stack.push_back(arc->m_target->m_id);
                }
        }
        ++components;
    }
    for (int robot = 1; robot <= instance.m_initial_arrangement.get_RobotCount(); ++robot)
    {
        int from = instance.m_initial_arrangement.get_RobotLocation(robot);
        int to = instance.m_goal_arrangement.get_RobotLocation(robot);
        // With the edges 0-1 and 2-3 the component numbers are 0, 0, 1, 1. A robot going from
        // vertex 0 to 1 passes, one going from 1 to 2 is refused.
        if (component[from] != component[to])
            throw ToolError("robot " + std::to_string(robot) + " cannot reach its goal: vertex " + std::to_string(to)
                            + " is not connected to its start vertex " + std::to_string(from));
    }
}

} // namespace varno_tool
