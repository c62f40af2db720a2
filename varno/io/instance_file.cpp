/*
 * Reads, checks and writes instances as text, builds the graph of a grid, and tests whether goals
 * are connected to starts. A read checks the size, loads the whole text, lets InstanceScan
 * validate it line by line, and then has the library parse that same text; the grid cells come
 * last, from numbers the scan kept. The scan must succeed before the other two steps, which rely
 * on its counts. Writing produces the layout the scan expects, so a change to one side needs the
 * same change to the other.
 */
#include "varno/io/instance_file.h"

#include "varno/core/memory_budget.h"
#include "varno/core/types.h"
#include "varno/io/file_text.h"
#include "varno/io/output_file.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <set>
#include <utility>

namespace sVarno
{

namespace
{

typedef std::vector<std::string> Lines;

// Whole-text integer: optional sign and digits only, within int.
bool parse_Int(const std::string &text, int &value)
{
    if (text.empty())
        return false;
    std::string::size_type i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    // A lone sign has no digits and is refused.
    if (i == text.size())
        return false;
    // strtoll alone would accept leading blanks and stop quietly at the first other character, so
    // " 5" and "5x" have to be refused here.
    for (std::string::size_type j = i; j < text.size(); ++j)
        if (text[j] < '0' || text[j] > '9')
            return false;
    // Ten digits are enough for an int and cannot overflow long long. 4294967296 passes this test
    // and fails the range test below; longer runs are refused even if they are leading zeros.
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
    // Empty parts are kept, so "1:" gives "1" and "", and empty text gives one empty part.
    // parse_Int then refuses them, which is how a missing number is noticed.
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

// line_index counts from 0 like m_at, while the message counts from 1 as editors do.
std::string where(const std::string &path, size_t line_index)
{
    return "instance file " + quote_Path(path) + ", line " + std::to_string(line_index + 1);
}

// "(vertex:second)[c0:c1...]..." -> the four numbers the tool needs.
bool parse_VertexLine(const std::string &line, int &vertex, int &second, int &initial, int &goal)
{
    std::string::size_type close = line.find(')');
    if (line.empty() || line[0] != '(' || close == std::string::npos)
        return false;
    // For "(3:7)[1:2:-1]" close is 4, so the head is "3:7"; '[' stands at 5 and ']' at 12, which
    // makes the columns the 6 characters "1:2:-1".
    std::vector<std::string> head = split(line.substr(1, close - 1), ':');
    if (head.size() != 2 || !parse_Int(head[0], vertex) || !parse_Int(head[1], second))
        return false;
    if (close + 1 >= line.size() || line[close + 1] != '[')
        return false;
    std::string::size_type end = line.find(']', close + 1);
    if (end == std::string::npos)
        return false;
    std::vector<std::string> columns = split(line.substr(close + 2, end - close - 2), ':');
    if (columns.size() < 2 || columns.size() > 3)
        return false;
    // A third column is optional. It has to be an integer if present, but its value is dropped.
    int third;
    if (!parse_Int(columns[0], initial) || !parse_Int(columns[1], goal))
        return false;
    if (columns.size() == 3 && !parse_Int(columns[2], third))
        return false;
    return true;
}

bool parse_EdgeLine(const std::string &line, int &u, int &v)
{
    std::string::size_type close = line.find('}');
    if (line.empty() || line[0] != '{' || close == std::string::npos)
        return false;
    // "{0,12}" gives 0 and 12. A blank inside the braces fails in parse_Int, and range checks are
    // left to scan_Edges, which knows the vertex count.
    std::vector<std::string> ends = split(line.substr(1, close - 1), ',');
    return ends.size() == 2 && parse_Int(ends[0], u) && parse_Int(ends[1], v);
}

bool parse_GridLine(const std::string &line, int &width, int &height)
{
    const std::string prefix = "# grid ";
    if (line.compare(0, prefix.size(), prefix) != 0)
        return false;
    // "# grid 8x5" gives width 8 and height 5. Trimming first lets a line that ends in a carriage
    // return pass.
    std::vector<std::string> sizes = split(trim_Right(line.substr(prefix.size())), 'x');
    return sizes.size() == 2 && parse_Int(sizes[0], width) && parse_Int(sizes[1], height);
}

// "# varno-tool instance: V vertices, E edges, R robots", the header write_Instance puts first.
bool parse_ToolHeader(const std::string &line, long long &vertices, long long &edges, long long &robots)
{
    // Catches a character after "robots": sscanf then returns 4, so a result of 3 means that the
    // line ends there.
    char tail;
    return sscanf(line.c_str(), "# varno-tool instance: %lld vertices, %lld edges, %lld robots%c", &vertices, &edges,
                  &robots, &tail)
        == 3;
}

std::string library_Failure(const std::string &what, int code)
{
    return what + " (library code " + std::to_string(code) + ")";
}

// The same walk as the library's readers, but every line that the format gives a shape must
// have it: the library reports no format errors, so a damaged file would otherwise come out
// as some other instance. Each part returns 0 or the code of its first fault.
class InstanceScan
{
public:
    InstanceScan(const std::string &path, const std::string &text, std::string *error)
        : m_path(path), m_lines(split_Lines(text)), m_error(error)
    {
    }

    // Meant to run once per object: the steps share the cursor m_at, which moves forward only, and
    // they append to the collected numbers. Each step starts where the one before stopped, and a
    // negative code skips the rest.
    int scan(void)
    {
        int code = scan_Header();
        if (code >= 0)
            code = scan_Vertices();
        if (code >= 0)
            code = scan_Edges();
        if (code >= 0)
            code = check_Counts();
        return code;
    }

    // Both need a scan() that succeeded, since they compare with, or copy from, what it collected.
    int read_Library(const std::string &text, sMultirobotInstance &instance) const;
    int read_Grid(sGridGeometry &grid) const;

private:
    int fail(const std::string &message) const { return io_Fail(m_error, sIO_FORMAT_ERROR, message); }
    std::string file(void) const { return "instance file " + quote_Path(m_path); }
    void skip_Blank(void)
    {
        // Lines of blanks or a lone carriage return count as empty. This is called after a
        // section's title line; a blank line between entries ends the section instead.
        while (m_at < m_lines.size() && trim_Right(m_lines[m_at]).empty())
            ++m_at;
    }

    // Up to "V =": the tool's header line and the grid line.
    int scan_Header(void)
    {
        for (; m_at < m_lines.size(); ++m_at)
        {
            const std::string &line = m_lines[m_at];
            if (!line.empty() && line[0] == 'V')
                break;
            // Tried on the first line alone, where write_Instance puts the header. The numbers
            // stored wait for check_Counts, which takes a vertex count of -1 as no header.
            if (m_at == 0)
                parse_ToolHeader(line, m_header_vertices, m_header_edges, m_header_robots);
            // The product is taken as long long, because a size such as 100000x100000 would
            // overflow int before it could be compared with the limit.
            if (m_grid_width == 0 && parse_GridLine(line, m_grid_width, m_grid_height)
                && (m_grid_width < 1 || m_grid_height < 1 || (long long)m_grid_width * m_grid_height > MAX_GRID_CELLS))
                return io_Fail(m_error, sIO_SIZE_ERROR,
                               where(m_path, m_at) + ": the grid " + std::to_string(m_grid_width) + "x"
                                   + std::to_string(m_grid_height) + " is not a usable size");
        }
        if (m_at == m_lines.size())
            return fail(file() + " has no vertex section (a \"V =\" line)");
        // Blanks around the sign do not matter: "V=" and "V  = " both pass, while "V = 5" is
        // refused.
        std::string rest = trim_Right(m_lines[m_at].substr(1));
        std::string::size_type start = rest.find_first_not_of(" \t");
        if (start == std::string::npos || rest.substr(start) != "=")
            return fail(where(m_path, m_at) + ": expected \"V =\"");
        ++m_at;
        skip_Blank();
        return sRESULT_SUCCESS;
    }

    int scan_Vertices(void)
    {
        for (; m_at < m_lines.size() && !m_lines[m_at].empty() && m_lines[m_at][0] == '('; ++m_at)
        {
            int vertex, second, initial, goal;
            if (!parse_VertexLine(trim_Right(m_lines[m_at]), vertex, second, initial, goal))
                return fail(where(m_path, m_at) + ": a vertex line reads (vertex:number)[initial:goal:...]");
            // The number of vertices read so far is also the next number expected. Vertices must
            // therefore run 0, 1, 2 and so on without gaps, which lets m_seconds be indexed by
            // vertex.
            if (vertex != int(m_seconds.size()))
                return fail(where(m_path, m_at) + ": vertex " + std::to_string(vertex) + " where vertex "
                            + std::to_string(m_seconds.size()) + " was expected");
            // Both 0 and -1 pass and stand for no robot, as the tests below collect positive
            // numbers only.
            if (initial < -1 || goal < -1)
                return fail(where(m_path, m_at) + ": a robot number is negative");
            m_seconds.push_back(second);
            if (initial > 0)
                m_initial_robots.push_back(initial);
            if (goal > 0)
                m_goal_robots.push_back(goal);
        }
        if (m_seconds.empty())
            return fail(file() + " has no vertex lines after \"V =\"");
        // The end of the lines is tested first, so m_lines[m_at] is not read past its end when the
        // text stops after the vertices.
        if (m_at == m_lines.size() || m_lines[m_at].empty() || m_lines[m_at][0] != 'E')
            return fail(file() + ", line " + std::to_string(m_at + 1)
                        + ": expected the \"E =\" line right after the vertex lines");
        ++m_at;
        skip_Blank();
        return sRESULT_SUCCESS;
    }

    int scan_Edges(void)
    {
        const int vertex_count = int(m_seconds.size());
        // The section ends at the first line that does not open with '{', and it may be empty. A
        // text cut off between two edges therefore passes here and is left to the header
        // comparison in check_Counts.
        for (; m_at < m_lines.size() && !m_lines[m_at].empty() && m_lines[m_at][0] == '{'; ++m_at)
        {
            int u, v;
            if (!parse_EdgeLine(m_lines[m_at], u, v))
                return fail(where(m_path, m_at) + ": an edge line reads {u,v}");
            if (u < 0 || v < 0 || u >= vertex_count || v >= vertex_count)
                return fail(where(m_path, m_at) + ": the edge names a vertex outside 0 to "
                            + std::to_string(vertex_count - 1));
            if (u == v)
                return fail(where(m_path, m_at) + ": the edge is a loop");
            // Stored with the smaller end first, so {5,2} after {2,5} meets the same pair and
            // insert reports it as already present.
            if (!m_edges.insert(std::make_pair(std::min(u, v), std::max(u, v))).second)
                return fail(where(m_path, m_at) + ": the edge is listed twice");
        }
        return sRESULT_SUCCESS;
    }

    // The robots of one column must be 1 … k, each once.
    int check_Robots(const std::vector<int> &robots, const std::string &column) const
    {
        // Indexed by robot number; place 0 stays unused because the scan collects positive
        // numbers. With k robots, none above k and none repeated, the numbers must be exactly 1 to
        // k.
        std::vector<int> seen(robots.size() + 1, 0);
        for (int robot : robots)
        {
            // This must come before seen[robot], which it keeps in range: robots 1 and 3 make a
            // count of 2, so 3 is refused here.
            if (robot > int(robots.size()))
                return fail(file() + ": the " + column + " arrangement has " + std::to_string(robots.size())
                            + " robots but numbers one " + std::to_string(robot) + " (robots must be numbered 1 to "
                            + std::to_string(robots.size()) + ")");
            if (seen[robot]++)
                return fail(file() + ": robot " + std::to_string(robot) + " stands twice in the " + column
                            + " arrangement");
        }
        return sRESULT_SUCCESS;
    }

    // Runs last because it needs the totals. The header is compared first, so a shortened file is
    // reported as damaged and not as having oddly numbered robots. The header's robot count is
    // held against the initial column; the last test ties the goal column to it.
    int check_Counts(void) const
    {
        // The tool's own header states what it wrote: a file cut off, say inside its edge
        // section, would otherwise read as another instance.
        if (m_header_vertices >= 0
            && (m_header_vertices != (long long)m_seconds.size() || m_header_edges != (long long)m_edges.size()
                || m_header_robots != (long long)m_initial_robots.size()))
            return fail(file() + " is incomplete or damaged: its header says " + std::to_string(m_header_vertices)
                        + " vertices, " + std::to_string(m_header_edges) + " edges, " + std::to_string(m_header_robots)
                        + " robots, but it holds " + std::to_string(m_seconds.size()) + " vertices, "
                        + std::to_string(m_edges.size()) + " edges, " + std::to_string(m_initial_robots.size())
                        + " robots");
        int code = check_Robots(m_initial_robots, "initial");
        if (code >= 0)
            code = check_Robots(m_goal_robots, "goal");
        if (code >= 0 && m_initial_robots.size() != m_goal_robots.size())
            return fail(file() + ": the initial arrangement has " + std::to_string(m_initial_robots.size())
                        + " robots, the goal " + std::to_string(m_goal_robots.size()));
        return code;
    }

    // A reference, so the path given to the constructor must outlive the scan. The lines are a
    // copy of their own.
    const std::string &m_path;
    const Lines m_lines;
    std::string *m_error;
    // Index of the next line to scan, carried from one step to the next.
    size_t m_at = 0;
    int m_grid_width = 0, m_grid_height = 0;
    // -1 until a header is read; real counts start at 0, so the two cannot be confused.
    long long m_header_vertices = -1, m_header_edges = -1, m_header_robots = -1;
    // m_seconds holds one entry per vertex, in vertex order: its cell if the file describes a
    // grid. The two robot lists keep file order and leave out vertices without a robot.
    std::vector<int> m_seconds, m_initial_robots, m_goal_robots;
    std::set<std::pair<int, int>> m_edges;
};

int InstanceScan::read_Library(const std::string &text, sMultirobotInstance &instance) const
{
    // The library reads the text already scanned, not the file again, so both look at the same
    // bytes. Each get() rewinds, which lets the three readers below start from the top in turn.
    sMemoryStream stream(text);
    if (stream.get() == nullptr)
        return io_Fail(m_error, sIO_OPEN_ERROR, "cannot read a file from memory: " + errno_Text());
    int code = instance.m_environment.from_Stream_multirobot(stream.get());
    // The library's own code is passed on to the caller, and the message repeats it.
    if (code < 0)
        return io_Fail(m_error, code, library_Failure("cannot read the graph of " + quote_Path(m_path), code));
    code = instance.m_initial_arrangement.from_Stream_multirobot(stream.get(), 0);
    if (code < 0)
        return io_Fail(m_error, code,
                       library_Failure("cannot read the initial arrangement of " + quote_Path(m_path), code));
    code = instance.m_goal_arrangement.from_Stream_multirobot(stream.get(), 1);
    if (code < 0)
        return io_Fail(m_error, code,
                       library_Failure("cannot read the goal arrangement of " + quote_Path(m_path), code));
    // The library must arrive at the same counts as the scan. An instance that the two understood
    // differently is refused here.
    if (instance.m_environment.get_VertexCount() != int(m_seconds.size())
        || instance.m_environment.get_EdgeCount() != int(m_edges.size())
        || instance.m_initial_arrangement.get_RobotCount() != int(m_initial_robots.size())
        || instance.m_goal_arrangement.get_RobotCount() != int(m_goal_robots.size()))
        return io_Fail(m_error, sIO_OPEN_ERROR, file() + " changed while it was read");
    return sRESULT_SUCCESS;
}

int InstanceScan::read_Grid(sGridGeometry &grid) const
{
    // A width of 0 means that the file described no grid. That is no error, and grid is left as it
    // came.
    if (m_grid_width == 0)
        return sRESULT_SUCCESS;
    grid.m_width = m_grid_width;
    grid.m_height = m_grid_height;
    std::vector<bool> used(size_t(m_grid_width) * size_t(m_grid_height), false);
    for (int vertex = 0; vertex < int(m_seconds.size()); ++vertex)
    {
        int cell = m_seconds[vertex];
        // The order of the tests matters: the bounds keep used[cell] within the vector. On an 8x5
        // grid the cells are 0 to 39, so 40 is refused, and so is a second vertex on cell 7.
        if (cell < 0 || cell >= m_grid_width * m_grid_height || used[cell])
            return fail(file() + ": vertex " + std::to_string(vertex) + " has cell " + std::to_string(cell)
                        + ", which is outside the " + std::to_string(m_grid_width) + "x" + std::to_string(m_grid_height)
                        + " grid or taken by another vertex");
        used[cell] = true;
        // Appended in vertex order, so m_cells[v] is the cell of vertex v. Nothing is cleared
        // first, so grid must come in empty.
        grid.m_cells.push_back(cell);
    }
    return sRESULT_SUCCESS;
}

} // namespace

/*----------------------------------------------------------------------------*/

void build_GridGraph(int width, int height, const std::vector<bool> &passable, sUndirectedGraph &graph,
                     sGridGeometry &grid, std::vector<int> &vertex_of_cell)
{
    // The three outputs are reset first, so objects used before can be passed in. passable needs
    // one entry per cell, width * height in all.
    graph = sUndirectedGraph();
    grid = sGridGeometry();
    grid.m_width = width;
    grid.m_height = height;
    vertex_of_cell.assign(size_t(width) * size_t(height), -1);
    // Cells count row by row and vertices follow that order, skipping blocked cells. On a 3x2 grid
    // with cell 1 blocked, vertex_of_cell becomes 0, -1, 1, 2, 3, 4.
    for (int cell = 0; cell < width * height; ++cell)
    {
        if (!passable[cell])
            continue;
        vertex_of_cell[cell] = int(grid.m_cells.size());
        grid.m_cells.push_back(cell);
    }
    graph.add_Vertices(int(grid.m_cells.size()));
    for (int vertex = 0; vertex < int(grid.m_cells.size()); ++vertex)
    {
        int cell = grid.m_cells[vertex];
        int column = cell % width;
        // Looking right and down alone adds each edge once. The column test keeps a row's last
        // cell from being joined to the first of the next row: with width 3, cells 2 and 3 are not
        // neighbours.
        if (column + 1 < width && vertex_of_cell[cell + 1] >= 0)
            graph.add_Edge(vertex, vertex_of_cell[cell + 1]);
        // Fails in the bottom row, where cell + width would lie past the last cell.
        if (cell + width < width * height && vertex_of_cell[cell + width] >= 0)
            graph.add_Edge(vertex, vertex_of_cell[cell + width]);
    }
}

namespace
{

// The file's size against the bounds, before it is read (a pipe: after).
int check_InstanceSize(const std::string &path, double bytes, std::string *error)
{
    const std::string file = "instance file " + quote_Path(path) + " holds "
        + std::to_string((long long)(bytes / 1048576.0)) + " MB";
    if (bytes > double(sINSTANCE_MAX_BYTES))
        return io_Fail(error, sIO_SIZE_ERROR,
                       file + ", more than the " + std::to_string(sINSTANCE_MAX_BYTES >> 20)
                           + " MB an instance file may hold");
    // An estimate: the text size times a fixed factor. A budget of 0 or less skips the test, while
    // the fixed limit above still holds.
    const double budget = sMemory_Budget(), needed = bytes * sINSTANCE_LOAD_FACTOR;
    if (budget > 0.0 && needed > budget)
        return io_Fail(error, sIO_SIZE_ERROR,
                       file + ": loading it takes about " + std::to_string((long long)(needed / 1048576.0))
                           + " MB, more than the " + std::to_string((long long)(budget / 1048576.0))
                           + " MB available (the memory, ulimit -v and ulimit -d)");
    return sRESULT_SUCCESS;
}

} // namespace

int read_InstanceFile(const std::string &path, sGridInstance &instance, std::string *error)
{
    struct stat status;
    int code = check_PathText(path, error);
    // Refuses a regular file that is too large before any of it is loaded. A stat that fails is
    // not reported here; read_WholeFile then gives the reason when it cannot open the file.
    if (code >= 0 && stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode))
        code = check_InstanceSize(path, double(status.st_size), error);
    if (code < 0)
        return code;
    std::string text;
    code = read_WholeFile(path, "instance", text, error);
    // The length is known for certain only now: a pipe had none to test before, and a file may
    // have grown since stat.
    if (code >= 0)
        code = check_InstanceSize(path, double(text.size()), error);
    if (code < 0)
        return code;
    InstanceScan scan(path, text, error);
    // Filled step by step and copied to the caller after the last step succeeded, so a failed read
    // leaves instance unchanged.
    sGridInstance result;
    code = scan.scan();
    if (code >= 0)
        code = scan.read_Library(text, result.m_instance);
    if (code >= 0)
        code = scan.read_Grid(result.m_grid);
    if (code >= 0)
        instance = result;
    return code;
}

void write_Instance(FILE *output, const sGridInstance &grid_instance, const std::vector<std::string> &comments)
{
    const sMultirobotInstance &instance = grid_instance.m_instance;
    const sGridGeometry &grid = grid_instance.m_grid;
    // This has to stay the first line, because scan_Header looks for the counts nowhere else.
    fprintf(output, "# varno-tool instance: %d vertices, %d edges, %d robots\n",
            instance.m_environment.get_VertexCount(), instance.m_environment.get_EdgeCount(),
            instance.m_initial_arrangement.get_RobotCount());
    // Goes before "V =", where scan_Header stops looking for it. Without it the cell numbers would
    // not be read back as a grid.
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
    // "(3:7)[1:2:-1]" says that vertex 3 lies on cell 7, that robot 1 starts there and that robot
    // 2 has its goal there. Without a grid the cell is written as -1.
    for (int vertex = 0; vertex < instance.m_environment.get_VertexCount(); ++vertex)
        fprintf(output, "(%d:%d)[%d:%d:-1]\n", vertex, grid.is_Grid() ? grid.m_cells[vertex] : -1,
                instance.m_initial_arrangement.get_VertexOccupancy(vertex),
                instance.m_goal_arrangement.get_VertexOccupancy(vertex));
    // Print nothing between the vertex lines and this call: scan_Vertices wants the "E =" line
    // right after the last vertex.
    instance.m_environment.to_Stream_multirobot(output, "");
}

int write_InstanceFile(const std::string &path, const sGridInstance &instance, const std::vector<std::string> &comments,
                       const std::vector<std::string> &inputs, std::string *error)
{
    sOutputFile file;
    int code = file.open(path, inputs, error);
    if (code < 0)
        return code;
    write_Instance(file.stream(), instance, comments);
    // What the reader would refuse is not written (a FIFO has no position and is not judged).
    const long written = ftell(file.stream());
    // ftell gives -1 for a stream without a position, which is below the limit and so passes.
    // Returning here skips commit.
    if (written > sINSTANCE_MAX_BYTES)
        return io_Fail(error, sIO_SIZE_ERROR,
                       "the instance takes " + std::to_string(written / 1048576) + " MB of text, more than the "
                           + std::to_string(sINSTANCE_MAX_BYTES / 1048576)
                           + " MB an instance file may hold; nothing was written");
    // Success is known only from commit, so its code is the one handed back.
    return file.commit(error);
}

// Compares connected components, so success means that a path exists in the graph, not that the
// robots can get past one another. The goal arrangement must hold the same robots as the initial
// one, which check_Counts ensures for instances read from a file.
int check_GoalsReachable(const sMultirobotInstance &instance, std::string *error)
{
    const sUndirectedGraph &graph = instance.m_environment;
    // One component number per vertex, found once, instead of a search per robot.
    std::vector<int> component(graph.get_VertexCount(), -1);
    int components = 0;
    for (int start = 0; start < graph.get_VertexCount(); ++start)
    {
        if (component[start] >= 0)
            continue;
        // An explicit stack is used in place of recursion, so a long corridor of vertices cannot
        // exhaust the call stack.
        std::vector<int> stack(1, start);
        component[start] = components;
        while (!stack.empty())
        {
            int vertex = stack.back();
            stack.pop_back();
            for (const sArc *arc : graph.get_Vertex(vertex)->m_Neighbors)
                if (component[arc->m_target->m_id] < 0)
                {
                    // Numbered when pushed, not when popped, so no vertex enters the stack twice.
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
        // With edges 0-1 and 2-3 the components are 0, 0, 1, 1, so a robot going from vertex 1 to
        // vertex 2 is reported. The first such robot ends the check.
        if (component[from] != component[to])
            return io_Fail(error, sIO_CONTENT_ERROR,
                           "robot " + std::to_string(robot) + " cannot reach its goal: vertex " + std::to_string(to)
                               + " is not connected to its start vertex " + std::to_string(from));
    }
    return sRESULT_SUCCESS;
}

} // namespace sVarno
