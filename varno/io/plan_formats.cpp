/*
 * Writes plans of grid instances as visualiser text or as per-robot move strings, and reads both
 * forms back. The writers validate the plan first, then replay its moves from the initial
 * arrangement while keeping one current vertex per robot. The readers pull lines through one
 * shared line reader, which also supplies the line number for messages, and build a timeline of
 * positions per time point. Turning that timeline into steps is a separate call, and it is there
 * that collisions, swaps and jumps are refused. Robots count from 1 while vectors index from 0,
 * and an output parameter for a timeline or solution is assigned only on success.
 */
#include "varno/io/plan_formats.h"

#include "varno/core/plan_check.h"
#include "varno/core/plan_figures.h"
#include "varno/core/types.h"
#include "varno/io/file_text.h"
#include "varno/search/serialize.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace sVarno
{

namespace
{

// The largest export (bytes), so that a plan of millions of steps cannot fill the disk.
const long long EXPORT_LIMIT_BYTES = 512LL << 20;

// The most robot positions a plan read back may hold (time points times robots): a file of
// one very long move string cannot ask for gigabytes.
const long long MAX_TIMELINE_CELLS = 1LL << 27;

// The longest line either reader takes: a visualiser line of a thousand agents on a large
// map stays far below it, and a file without newlines cannot exhaust the memory.
const size_t MAX_LINE = size_t(64) << 20;

// A header value with a line end would start a line of its own, read as another key.
int check_OneLine(const std::string &key, const std::string &value, std::string *error)
{
    if (value.find_first_of("\r\n") == std::string::npos)
        return sRESULT_SUCCESS;
    return io_Fail(error, sIO_ARGUMENT_ERROR, "the " + key + "= value must be one line");
}

// A grid cell is one row-major index, so the remainder by the width is the column and the quotient
// is the row: on a grid 10 wide, cell 23 prints as (3,2).
std::string cell_Text(const sGridGeometry &grid, int vertex)
{
    int cell = grid.m_cells[vertex];
    return "(" + std::to_string(cell % grid.m_width) + "," + std::to_string(cell / grid.m_width) + ")";
}

// Every cell gets a comma after it, the last one included; CellParser accepts that trailing comma,
// so the text can be read back.
std::string cells_Text(const sGridGeometry &grid, const std::vector<int> &vertices)
{
    std::string text;
    for (int vertex : vertices)
        text += cell_Text(grid, vertex) + ",";
    return text;
}

// Element r - 1 holds the vertex of robot r, the same order as one time point of sTimeline, so the
// two can be compared directly.
std::vector<int> locations_Of(const sRobotArrangement &arrangement)
{
    std::vector<int> vertices;
    for (int robot = 1; robot <= arrangement.get_RobotCount(); ++robot)
        vertices.push_back(arrangement.get_RobotLocation(robot));
    return vertices;
}

// Reads a text file line by line and keeps the line number for error messages. The constructor
// cannot return a code, so it stores why opening failed and opened() reports it; opened() has to
// succeed before next() is called, because next() uses the file handle without testing it.
class LineReader
{
public:
    // fopen takes a C string and would stop at a zero byte, opening a different, shorter path.
    // Such a path is never opened, and check_PathText supplies its code and message instead.
    LineReader(const std::string &path, std::string *error)
        : m_path(path), m_error(error), m_input(path.find('\0') == std::string::npos ? fopen(path.c_str(), "rb") : NULL)
    {
        if (m_input == NULL && path.find('\0') != std::string::npos)
            m_path_code = check_PathText(path, &m_open_failure);
        else if (m_input == NULL)
            m_open_failure = "cannot read " + quote_Path(path) + ": " + errno_Text();
    }
    ~LineReader()
    {
        if (m_input != NULL)
            fclose(m_input);
    }
    // The object owns the open file; a copy would make two destructors close the same handle.
    LineReader(const LineReader &) = delete;
    LineReader &operator=(const LineReader &) = delete;

    // 0, or sIO_OPEN_ERROR when the file could not be opened.
    int opened(void) const
    {
        // A code stored by the path check takes precedence over the general open error;
        // m_path_code stays 0 when fopen itself failed.
        return m_input != NULL ? sRESULT_SUCCESS
                               : io_Fail(m_error, m_path_code < 0 ? m_path_code : sIO_OPEN_ERROR, m_open_failure);
    }

    // 1 with the next line, 0 at the end of the file, or a negative code.
    int next(std::string &line)
    {
        line.clear();
        char buffer[65536];
        bool any = false;
        ++m_number;
        // fgets delivers at most 65535 bytes per call, so a longer line arrives in pieces that are
        // joined until one of them ends in a newline.
        while (fgets(buffer, sizeof(buffer), m_input) != NULL)
        {
            any = true;
            size_t length = strlen(buffer);
            bool ended = length > 0 && buffer[length - 1] == '\n';
            line.append(buffer, ended ? length - 1 : length);
            // Tested after each piece, so the string outgrows the limit by less than one buffer
            // before the line is refused.
            if (line.size() > MAX_LINE)
                return fail("line longer than " + std::to_string(MAX_LINE) + " bytes", sIO_SIZE_ERROR);
            if (ended)
                break;
        }
        // fgets returns NULL both at the end of the file and on a read error. Without this test a
        // failing disk would look like a shorter but complete file.
        if (ferror(m_input))
            return io_Fail(m_error, sIO_OPEN_ERROR, "cannot read " + quote_Path(m_path) + ": " + errno_Text());
        // A last line without a newline still sets the flag and is returned as a line; only a call
        // that read nothing means the end.
        if (!any)
        {
            // Takes back the count for the line that did not exist, so a later message names the
            // last real line.
            --m_number;
            return 0;
        }
        // Files with CR LF line ends leave a carriage return here, which the move and header
        // checks would otherwise take for content.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return 1;
    }

    // Names the line that next() read last, so it has to be called before reading on. The default
    // code is for malformed text; callers pass another code when the text is well formed but does
    // not fit the instance.
    int fail(const std::string &reason, int code = sIO_FORMAT_ERROR) const
    {
        return io_Fail(m_error, code,
                       "plan file " + quote_Path(m_path) + ", line " + std::to_string(m_number) + ": " + reason);
    }

private:
    std::string m_path;
    // Belongs to the caller of the reading function and has to outlive the reader.
    std::string *m_error;
    FILE *m_input;
    std::string m_open_failure;
    // Nonzero only when the path text itself was refused.
    int m_path_code = 0;
    // Counts from 1 after the first line read; 0 before it.
    int m_number = 0;
};

// Parses "(x,y),(x,y),…" (a trailing comma optional) into vertices of the grid.
class CellParser
{
public:
    CellParser(const std::string &text, const LineReader &reader) : m_text(text), m_reader(reader) {}

    // Appends one vertex per cell in text order, so the position in the list is the robot's index.
    // Empty text succeeds with no vertices; the caller compares the count with the number of
    // robots.
    int parse(const sGridGeometry &grid, const std::vector<int> &vertex_of_cell, std::vector<int> &vertices)
    {
        while (m_at < m_text.size())
        {
            long x = 0, y = 0;
            // Each part runs only if the one before it succeeded, so the first mismatch in "(x,y)"
            // is the one reported.
            int code = expect('(');
            if (code >= 0)
                code = number(x);
            if (code >= 0)
                code = expect(',');
            if (code >= 0)
                code = number(y);
            if (code >= 0)
                code = expect(')');
            if (code < 0)
                return code;
            const std::string cell = "cell (" + std::to_string(x) + "," + std::to_string(y) + ")";
            // Only the upper bounds need a test, since number() accepts digits alone and cannot
            // yield a negative value. It must come before the lookup below, which indexes by the
            // cell.
            if (x >= grid.m_width || y >= grid.m_height)
                return m_reader.fail(cell + " lies outside the " + std::to_string(grid.m_width) + "x"
                                         + std::to_string(grid.m_height) + " grid",
                                     sIO_CONTENT_ERROR);
            // The table holds -1 for a cell that has no vertex.
            int vertex = vertex_of_cell[size_t(y * grid.m_width + x)];
            if (vertex < 0)
                return m_reader.fail(cell + " is blocked", sIO_CONTENT_ERROR);
            vertices.push_back(vertex);
            // Between two cells the comma is required. After the last cell it is consumed if
            // present, which puts m_at at the end and stops the loop, so "(1,2)" and "(1,2)," give
            // the same result.
            if (m_at < m_text.size() && (code = expect(',')) < 0)
                return code;
        }
        return sRESULT_SUCCESS;
    }

private:
    // Takes at most nine digits, which fit even a 32-bit long. If a tenth digit follows, the
    // number is refused rather than cut in two.
    int number(long &value)
    {
        size_t begin = m_at;
        while (m_at < m_text.size() && isdigit((unsigned char)m_text[m_at]) && m_at - begin < 9)
            ++m_at;
        if (m_at == begin || (m_at < m_text.size() && isdigit((unsigned char)m_text[m_at])))
            return m_reader.fail("expected a cell coordinate at column " + std::to_string(begin + 1));
        value = atol(m_text.substr(begin, m_at - begin).c_str());
        return sRESULT_SUCCESS;
    }

    // Moves past the character only when it matches; on a mismatch m_at stays put.
    int expect(char c)
    {
        if (m_at >= m_text.size() || m_text[m_at] != c)
            return m_reader.fail(std::string("expected '") + c + "' at column " + std::to_string(m_at + 1));
        ++m_at;
        return sRESULT_SUCCESS;
    }

    // Both members are references, so the text and the reader must outlive the parser; a temporary
    // string passed to the constructor would dangle once that statement ends.
    const std::string &m_text;
    const LineReader &m_reader;
    size_t m_at = 0;
};

// Inverts m_cells, which maps vertices to cells. On a 3x1 grid with m_cells {0, 2} the result is
// {0, -1, 1}: the middle cell has no vertex.
std::vector<int> vertex_Of_Cell(const sGridGeometry &grid)
{
    std::vector<int> result(size_t(grid.m_width) * size_t(grid.m_height), -1);
    for (size_t v = 0; v < grid.m_cells.size(); ++v)
        result[size_t(grid.m_cells[v])] = int(v);
    return result;
}

// "step N (time N-1 to N): " for messages; steps count from 1 as the time points do.
std::string step_Text(int index)
{
    return "step " + std::to_string(index + 1) + " (time " + std::to_string(index) + " to " + std::to_string(index + 1)
        + "): ";
}

// "robot R (x,y) -> (x,y)" for messages.
std::string move_Text(const sGridGeometry &grid, int robot, int from, int to)
{
    return "robot " + std::to_string(robot) + " " + cell_Text(grid, from) + " -> " + cell_Text(grid, to);
}

// One header line of a visualiser file; in_solution is set at "solution=".
int read_VisualizerHeader(const std::string &line, int robots, const LineReader &reader, bool &in_solution)
{
    size_t equals = line.find('=');
    if (line.empty())
        return sRESULT_SUCCESS;
    if (equals == std::string::npos)
        return reader.fail("expected a key=value header line or 'solution='");
    // Splits at the first equals sign, so a value may contain further ones.
    std::string key = line.substr(0, equals), value = line.substr(equals + 1);
    if (key == "solution")
        in_solution = true;
    else if (key == "agents")
    {
        // Digits only and at most nine of them, so atoi neither overflows nor silently turns text
        // into 0.
        if (value.empty() || value.size() > 9 || value.find_first_not_of("0123456789") != std::string::npos)
            return reader.fail("agents= needs a number");
        int agents = atoi(value.c_str());
        if (agents != robots)
            return reader.fail("the plan has " + std::to_string(agents) + " agents, the instance "
                                   + std::to_string(robots) + " robots",
                               sIO_CONTENT_ERROR);
    }
    else if (key == "solved" && value == "0")
        return reader.fail("the file says the planner found no plan (solved=0)", sIO_CONTENT_ERROR);
    // Keys not handled above are accepted without a look at their value, and a file without an
    // agents line passes too; the cell count per time point is still compared with the robots.
    return sRESULT_SUCCESS;
}

// One "t:(x,y),…" line of a visualiser file, appended to the timeline.
int read_TimePoint(const std::string &line, const sGridInstance &instance, const std::vector<int> &vertex_of_cell,
                   const LineReader &reader, sTimeline &timeline)
{
    const int robots = instance.m_instance.m_initial_arrangement.get_RobotCount();
    size_t colon = line.find(':');
    // The first character that is not a digit must be the colon itself, which rules out signs and
    // spaces. Nine digits at most keep the number within a 32-bit long.
    if (colon == std::string::npos || colon == 0 || colon > 9 || line.find_first_not_of("0123456789") != colon)
        return reader.fail("expected 't:(x,y),…'");
    size_t t = size_t(atol(line.substr(0, colon).c_str()));
    // Time points must run 0, 1, 2 and so on without a gap or repeat, so the next number always
    // equals the count already stored.
    if (t != timeline.m_vertices.size())
        return reader.fail("time point " + std::to_string(t) + " where " + std::to_string(timeline.m_vertices.size())
                           + " was expected");
    // Tested before the cells are parsed and stored, counting the point about to be added. With
    // 1000 robots the limit of 134217728 positions allows 134217 time points.
    if ((long long)(timeline.m_vertices.size() + 1) * robots > MAX_TIMELINE_CELLS)
        return reader.fail("the plan holds more than " + std::to_string(MAX_TIMELINE_CELLS) + " robot positions",
                           sIO_SIZE_ERROR);
    const std::string cells = line.substr(colon + 1);
    std::vector<int> vertices;
    int code = CellParser(cells, reader).parse(instance.m_grid, vertex_of_cell, vertices);
    if (code < 0)
        return code;
    if (int(vertices.size()) != robots)
        return reader.fail(std::to_string(vertices.size()) + " cells where the instance has " + std::to_string(robots)
                               + " robots",
                           sIO_CONTENT_ERROR);
    // Whether two robots share a cell or jump between points is not tested here; solution_Of finds
    // that when it compares neighbouring points.
    timeline.m_vertices.push_back(vertices);
    return sRESULT_SUCCESS;
}

// The move strings of a move file, one per robot.
int read_MoveLines(LineReader &reader, int robots, std::vector<std::string> &lines)
{
    std::string line;
    int more;
    while ((more = reader.next(line)) > 0)
    {
        // Once every robot has its line, blank lines at the end are skipped. Before that a blank
        // line counts, as the string of a robot that never moves.
        if (int(lines.size()) == robots)
        {
            if (line.empty())
                continue;
            return reader.fail("more lines than the instance's " + std::to_string(robots) + " robots",
                               sIO_CONTENT_ERROR);
        }
        size_t bad = line.find_first_not_of("udlrw");
        if (bad != std::string::npos)
            return reader.fail("column " + std::to_string(bad + 1) + ": '" + line.substr(bad, 1)
                               + "' is none of u, d, l, r, w");
        lines.push_back(line);
    }
    // 0 at the end of the file or the negative code of a failed read. Too few lines are not an
    // error here; timeline_Of_Moves compares the counts.
    return more;
}

} // namespace

int write_VisualizerPlan(FILE *output, const sGridInstance &instance, const sMultirobotSolution &solution,
                         const sVisualizerHeader &header, std::string *error)
{
    // These two are the only header values that are free text; the others are numbers. All checks
    // and the figures come before the first fprintf, so a refused plan leaves the output
    // untouched.
    int code = check_OneLine("map_file", header.m_map_file, error);
    if (code >= 0)
        code = check_OneLine("solver", header.m_solver, error);
    if (code >= 0)
        code = check_GridPlan(instance, solution, header.m_rule, error);
    if (code < 0)
        return code;
    const sMultirobotInstance &problem = instance.m_instance;
    sPlanFigures figures;
    // The lower bounds rest on shortest distances to the goals, so this fails for a goal that
    // cannot be reached.
    code = calc_PlanFigures(problem, solution, figures);
    if (code < 0)
        return io_Fail(error, code,
                       "no lower bound: a robot's goal cannot be reached (library code " + std::to_string(code) + ")");
    const sGridGeometry &grid = instance.m_grid;
    fprintf(output, "agents=%d\n", problem.m_initial_arrangement.get_RobotCount());
    if (!header.m_map_file.empty())
        fprintf(output, "map_file=%s\n", header.m_map_file.c_str());
    if (!header.m_solver.empty())
        fprintf(output, "solver=%s\n", header.m_solver.c_str());
    fprintf(output, "solved=1\nsoc=%lld\nsoc_lb=%lld\nmakespan=%d\nmakespan_lb=%d\n", figures.m_soc, figures.m_soc_lb,
            figures.m_makespan, figures.m_makespan_lb);
    // The plan ends every robot on its goal, so the time after which a robot never leaves its
    // goal again is the step after its last move: the loss of every robot is its cost, waits
    // on the goal before it included, and the shortest distances bound both.
    fprintf(output, "sum_of_loss=%lld\nsum_of_loss_lb=%lld\ncomp_time=%lld\nseed=%lld\n", figures.m_soc,
            figures.m_soc_lb, header.m_comp_time_ms, header.m_seed);
    // Holds the position of every robot at the time point being written; it serves as the starts,
    // as time point 0 and as the base the steps below update.
    std::vector<int> current = locations_Of(problem.m_initial_arrangement);
    fprintf(output, "starts=%s\n", cells_Text(grid, current).c_str());
    fprintf(output, "goals=%s\n", cells_Text(grid, locations_Of(problem.m_goal_arrangement)).c_str());
    fprintf(output, "solution=\n0:%s\n", cells_Text(grid, current).c_str());
    // One time point at a time: a long plan never stands in memory as a table of positions.
    int t = 0;
    for (const sMultirobotSolution::Step &step : solution.m_Steps)
    {
        // A step lists only the robots that move, so the others keep their entry and are printed
        // again on the same cell.
        for (const sMultirobotSolution::Move &move : step.m_Moves)
            current[size_t(move.m_robot_id - 1)] = move.m_dest_vrtx_id;
        // Incremented before printing, because the positions after the first step are time point
        // 1; point 0 was written above.
        fprintf(output, "%d:%s\n", ++t, cells_Text(grid, current).c_str());
    }
    return sRESULT_SUCCESS;
}

// Computation time and seed keep their default of 0 and are still printed; the plan is checked
// under the strict rule.
int write_VisualizerPlan(FILE *output, const sGridInstance &instance, const sMultirobotSolution &solution,
                         const std::string &map_file, const std::string &solver, std::string *error)
{
    sVisualizerHeader header;
    header.m_map_file = map_file;
    header.m_solver = solver;
    return write_VisualizerPlan(output, instance, solution, header, error);
}

// Expects a plan that already passed check_GridPlan, as write_MovePlan ensures: vertices are used
// as indices and directions are told apart without a further test.
std::vector<std::string> move_Strings(const sGridInstance &instance, const sMultirobotSolution &solution)
{
    const sGridGeometry &grid = instance.m_grid;
    std::vector<int> current = locations_Of(instance.m_instance.m_initial_arrangement);
    std::vector<std::string> moves(current.size());
    // For each robot the number of steps up to and including its last move, which is the length
    // its string is cut to at the end.
    std::vector<size_t> last(current.size(), 0);
    for (size_t t = 0; t < solution.m_Steps.size(); ++t)
    {
        // Everyone waits by default; the moves of this step then overwrite the last letter, which
        // keeps all strings equally long during the loop.
        for (std::string &line : moves)
            line += 'w';
        for (const sMultirobotSolution::Move &move : solution.m_Steps[t].m_Moves)
        {
            size_t r = size_t(move.m_robot_id - 1);
            int from = grid.m_cells[size_t(current[r])], to = grid.m_cells[size_t(move.m_dest_vrtx_id)];
            // The difference of the cell indices gives the direction. On a grid 10 wide, from cell
            // 23: 13 is u, 33 is d, 22 is l, and what remains, 24, is r. The vertical cases come
            // first, so on a grid one cell wide, where both differences are 1, a move down or up
            // is still named correctly.
            moves[r].back() = to == from - grid.m_width ? 'u'
                : to == from + grid.m_width             ? 'd'
                : to == from - 1                        ? 'l'
                                                        : 'r';
            last[r] = t + 1;
            current[r] = move.m_dest_vrtx_id;
        }
    }
    // Cuts off the waits after the last move but keeps those before it: "rwrww" has its last move
    // in step 3 and becomes "rwr", and a robot that never moves gets an empty string.
    for (size_t r = 0; r < moves.size(); ++r)
        moves[r].resize(last[r]);
    return moves;
}

// The plan is checked before the first line is printed. A robot that never moves still gets its
// empty line, since the reader assigns lines to robots by position.
int write_MovePlan(FILE *output, const sGridInstance &instance, const sMultirobotSolution &solution, std::string *error,
                   sMoveRule rule)
{
    int code = check_GridPlan(instance, solution, rule, error);
    if (code < 0)
        return code;
    for (const std::string &line : move_Strings(instance, solution))
        fprintf(output, "%s\n", line.c_str());
    return sRESULT_SUCCESS;
}

// The grid is tested first so that an instance without one gets its own message instead of a
// verdict on the plan.
int check_GridPlan(const sGridInstance &instance, const sMultirobotSolution &solution, sMoveRule rule,
                   std::string *error)
{
    int code = check_GridInstance(instance, error);
    if (code < 0)
        return code;
    sPlanCheck check = check_Plan(instance.m_instance, solution, rule);
    if (!check.m_valid)
        return io_Fail(error, sIO_CONTENT_ERROR, "the solution is not a plan of the instance: " + check.to_String());
    return sRESULT_SUCCESS;
}

int check_GridInstance(const sGridInstance &instance, std::string *error)
{
    if (instance.m_grid.is_Grid())
        return sRESULT_SUCCESS;
    return io_Fail(error, sIO_CONTENT_ERROR,
                   "plan formats need a grid instance (made by import or generate); this one has no grid");
}

// Estimates time points times robots times bytes_per_cell, with one more time point than steps.
// For example 1000 robots, 99999 steps and 8 bytes give 800000000 bytes, reported as 762 MB and
// refused. The writers above do not call this, so it is up to their caller to run it before
// opening the output.
int check_ExportSize(const sGridInstance &instance, const sMultirobotSolution &solution, int bytes_per_cell,
                     std::string *error)
{
    const long long robots = instance.m_instance.m_initial_arrangement.get_RobotCount();
    const long long estimate = (solution.get_StepCount() + 1LL) * robots * bytes_per_cell;
    if (estimate <= EXPORT_LIMIT_BYTES)
        return sRESULT_SUCCESS;
    return io_Fail(error, sIO_SIZE_ERROR,
                   "export: " + std::to_string(robots) + " robots over " + std::to_string(solution.get_StepCount())
                       + " steps would take about " + std::to_string(estimate >> 20) + " MB, above the limit of "
                       + std::to_string(EXPORT_LIMIT_BYTES >> 20) + " MB; nothing written");
}

int read_VisualizerPlan(const std::string &path, const sGridInstance &instance, sTimeline &result, std::string *error)
{
    int code = check_GridInstance(instance, error);
    if (code < 0)
        return code;
    const int robots = instance.m_instance.m_initial_arrangement.get_RobotCount();
    const std::vector<int> vertex_of_cell = vertex_Of_Cell(instance.m_grid);
    LineReader reader(path, error);
    if ((code = reader.opened()) < 0)
        return code;
    std::string line;
    bool in_solution = false;
    sTimeline timeline;
    while ((code = reader.next(line)) > 0)
    {
        // The header reader flips in_solution at its "solution=" line, and from the next line on
        // everything that is not blank must be a time point.
        if (!in_solution)
            code = read_VisualizerHeader(line, robots, reader, in_solution);
        else if (!line.empty())
            code = read_TimePoint(line, instance, vertex_of_cell, reader, timeline);
        if (code < 0)
            return code;
    }
    // The loop also ends on a negative code from next(); without this test a read error would pass
    // for the end of the file.
    if (code < 0)
        return code;
    if (!in_solution)
        return io_Fail(error, sIO_FORMAT_ERROR, "plan file " + quote_Path(path) + ": no 'solution=' line");
    if (timeline.m_vertices.empty())
        return io_Fail(error, sIO_FORMAT_ERROR, "plan file " + quote_Path(path) + ": the solution has no time point");
    result = timeline;
    return sRESULT_SUCCESS;
}

int read_MovePlan(const std::string &path, const sGridInstance &instance, sTimeline &result, std::string *error)
{
    int code = check_GridInstance(instance, error);
    if (code < 0)
        return code;
    const int robots = instance.m_instance.m_initial_arrangement.get_RobotCount();
    LineReader reader(path, error);
    std::vector<std::string> lines;
    // The first failure ends the chain, so no line is read from a file that did not open.
    if ((code = reader.opened()) < 0 || (code = read_MoveLines(reader, robots, lines)) < 0)
        return code;
    return timeline_Of_Moves(instance, lines, "plan file " + quote_Path(path), result, error);
}

// Replays each robot's letters from its start cell. Shorter strings are padded with waits up to
// the longest: "rd" and "u" give three time points, and the second robot stays put in the last
// step.
int timeline_Of_Moves(const sGridInstance &instance, const std::vector<std::string> &lines, const std::string &what,
                      sTimeline &result, std::string *error)
{
    int code = check_GridInstance(instance, error);
    if (code < 0)
        return code;
    const sGridGeometry &grid = instance.m_grid;
    const sRobotArrangement &start = instance.m_instance.m_initial_arrangement;
    const int robots = start.get_RobotCount();
    const std::vector<int> vertex_of_cell = vertex_Of_Cell(grid);
    if (int(lines.size()) != robots)
        return io_Fail(error, sIO_CONTENT_ERROR,
                       what + ": " + std::to_string(lines.size()) + " lines for " + std::to_string(robots)
                           + " robots (one line per robot)");
    size_t length = 0;
    for (size_t r = 0; r < lines.size(); ++r)
    {
        // Repeated here although read_MoveLines tests it as well, because this function also takes
        // strings that did not come from a file. The replay below treats an unknown letter as a
        // move of zero cells.
        size_t bad = lines[r].find_first_not_of("udlrw");
        if (bad != std::string::npos)
            return io_Fail(error, sIO_FORMAT_ERROR,
                           what + ", line " + std::to_string(r + 1) + ", column " + std::to_string(bad + 1) + ": '"
                               + lines[r].substr(bad, 1) + "' is none of u, d, l, r, w");
        length = std::max(length, lines[r].size());
    }
    // Has to precede the assign below, which allocates the whole table at once.
    if ((long long)(length + 1) * robots > MAX_TIMELINE_CELLS)
        return io_Fail(error, sIO_SIZE_ERROR,
                       what + ": " + std::to_string(length) + " steps of " + std::to_string(robots)
                           + " robots are more than " + std::to_string(MAX_TIMELINE_CELLS) + " robot positions");
    sTimeline timeline;
    timeline.m_vertices.assign(length + 1, std::vector<int>(size_t(robots)));
    for (int r = 0; r < robots; ++r)
    {
        int vertex = start.get_RobotLocation(r + 1);
        timeline.m_vertices[0][size_t(r)] = vertex;
        for (size_t t = 0; t < length; ++t)
        {
            char c = t < lines[size_t(r)].size() ? lines[size_t(r)][t] : 'w';
            if (c != 'w')
            {
                // Works in x and y rather than on the cell index, because one step right from the
                // end of a row would otherwise land in the next row: on a grid 10 wide, cell 19
                // plus 1 is 20, while here x becomes 10 and is refused.
                int cell = grid.m_cells[size_t(vertex)];
                int x = cell % grid.m_width, y = cell / grid.m_width;
                x += c == 'r' ? 1 : c == 'l' ? -1 : 0;
                y += c == 'd' ? 1 : c == 'u' ? -1 : 0;
                // Leaving the grid and entering a cell without a vertex both end as -1 and share
                // one message; the bounds are tested first because the table covers only the grid.
                int next = (x < 0 || y < 0 || x >= grid.m_width || y >= grid.m_height)
                    ? -1
                    : vertex_of_cell[size_t(y * grid.m_width + x)];
                if (next < 0)
                    return io_Fail(error, sIO_CONTENT_ERROR,
                                   what + ", line " + std::to_string(r + 1) + ", column " + std::to_string(t + 1)
                                       + ": '" + std::string(1, c) + "' leads from " + cell_Text(grid, vertex)
                                       + " off the grid or into a blocked cell");
                vertex = next;
            }
            timeline.m_vertices[t + 1][size_t(r)] = vertex;
        }
    }
    result = timeline;
    return sRESULT_SUCCESS;
}

namespace
{

// The steps of the timeline, following allowed; what no splitting can make legal is refused
// with the cells named. first_following: the first step where a robot follows another, with
// that robot, or -1.
int steps_Of(const sGridInstance &instance, const sTimeline &timeline, sMultirobotSolution &plan, int &first_following,
             int &follower, std::string *error)
{
    const sGridGeometry &grid = instance.m_grid;
    const sUndirectedGraph &graph = instance.m_instance.m_environment;
    const int robots = instance.m_instance.m_initial_arrangement.get_RobotCount();
    // holder[v]: the robot on v at the start of the current step, 0 for none.
    std::vector<int> holder(size_t(graph.get_VertexCount()), 0), entering(holder.size(), 0);
    first_following = -1;
    follower = 0;
    for (size_t t = 0; t + 1 < timeline.m_vertices.size(); ++t)
    {
        const std::vector<int> &now = timeline.m_vertices[t], &next = timeline.m_vertices[t + 1];
        std::string where = step_Text(int(t));
        // All robots are entered before any move is examined, so a target cell can be checked
        // against robots of higher number too.
        for (int r = 0; r < robots; ++r)
            holder[size_t(now[size_t(r)])] = r + 1;
        // Added even when nobody moves, so that step t of the plan always matches time t and
        // add_Move finds its step.
        plan.m_Steps.push_back(sMultirobotSolution::Step(int(t)));
        for (int r = 0; r < robots; ++r)
        {
            int from = now[size_t(r)], to = next[size_t(r)];
            // Robots that wait claim their cell as well, so moving onto a standing robot is caught
            // here, whichever of the two has the lower number.
            if (entering[size_t(to)] != 0)
                return io_Fail(error, sIO_CONTENT_ERROR,
                               where + "robots " + std::to_string(entering[size_t(to)]) + " and "
                                   + std::to_string(r + 1) + " both end on " + cell_Text(grid, to));
            entering[size_t(to)] = r + 1;
            if (from == to)
                continue;
            if (!graph.is_Adjacent(from, to))
                return io_Fail(error, sIO_CONTENT_ERROR,
                               where + move_Text(grid, r + 1, from, to) + ": the cells are not adjacent");
            // The robot standing on the target cell at the start of the step. If its next cell is
            // the one being left, the two would pass through each other.
            int other = holder[size_t(to)];
            if (other != 0 && next[size_t(other - 1)] == from)
                return io_Fail(error, sIO_CONTENT_ERROR,
                               where + move_Text(grid, r + 1, from, to) + ": robots " + std::to_string(r + 1) + " and "
                                   + std::to_string(other) + " swap cells, which no plan may do");
            // The other robot may yet turn out to be standing still, but then both claim the cell
            // and the function fails within this same step. On success what is recorded is
            // therefore a real following.
            if (other != 0 && first_following < 0)
            {
                first_following = int(t);
                follower = r + 1;
            }
            plan.add_Move(int(t), sMultirobotSolution::Move(r + 1, from, to));
        }
        // Resets only the entries this step touched, so a step costs time in the number of robots,
        // not in the number of vertices. Both lists must be zero again before the next step.
        for (int r = 0; r < robots; ++r)
        {
            holder[size_t(now[size_t(r)])] = 0;
            entering[size_t(next[size_t(r)])] = 0;
        }
    }
    return sRESULT_SUCCESS;
}

} // namespace

int solution_Of(const sGridInstance &instance, const sTimeline &timeline, bool serialize, sMultirobotSolution &solution,
                std::string *error, sMoveRule rule)
{
    const sMultirobotInstance &problem = instance.m_instance;
    const int robots = problem.m_initial_arrangement.get_RobotCount();
    // The steps are later replayed from the initial arrangement, so a timeline that begins
    // elsewhere would describe moves from cells where the robots are not.
    if (timeline.m_vertices.empty() || timeline.m_vertices[0] != locations_Of(problem.m_initial_arrangement))
        return io_Fail(error, sIO_CONTENT_ERROR, "the plan does not start from the instance's initial arrangement");
    sMultirobotSolution plan;
    int first_following, follower;
    // Runs before the rule is considered, so shared cells, swaps and jumps are refused under
    // either rule.
    int code = steps_Of(instance, timeline, plan, first_following, follower, error);
    if (code < 0)
        return code;
    // Following and rotations are kept as they stand, so nothing needs splitting.
    if (rule == sMoveRule::standard)
    {
        solution = plan;
        return sRESULT_SUCCESS;
    }

    sMultirobotSolution serialized;
    int bad_step = -1;
    // Runs even when serialize is false, so that a rotation or another illegal step is reported as
    // such, and not as a following that splitting could cure.
    code = serialize_Following(problem.m_environment, problem.m_initial_arrangement, plan, serialized, &bad_step);
    if (code == sSEARCH_ROTATION)
        return io_Fail(error, code,
                       step_Text(bad_step)
                           + "robots rotate around a cycle, each into the next one's cell, which "
                             "cannot be split into legal moves");
    if (code < 0)
        return io_Fail(error, code,
                       step_Text(bad_step)
                           + "the step breaks the movement rule even with following allowed (library code "
                           + std::to_string(code) + ")");
    // Only the first following is named, since a single one is enough to refuse the plan.
    if (first_following >= 0 && !serialize)
    {
        const std::vector<int> &now = timeline.m_vertices[size_t(first_following)];
        const std::vector<int> &next = timeline.m_vertices[size_t(first_following) + 1];
        int from = now[size_t(follower - 1)], to = next[size_t(follower - 1)];
        // The leader is the robot that stood on the entered cell at the start of the step;
        // steps_Of recorded only the follower, so it is looked up again for the message.
        int leader = 0;
        for (int r = 0; r < robots; ++r)
            if (now[size_t(r)] == to)
                leader = r + 1;
        return io_Fail(error, sIO_CONTENT_ERROR,
                       step_Text(first_following) + move_Text(instance.m_grid, follower, from, to) + " follows robot "
                           + std::to_string(leader)
                           + " into a cell it leaves in the same step; this system's plans forbid following "
                             "(--serialize splits such steps into sub-steps)");
    }
    solution = serialized;
    return sRESULT_SUCCESS;
}

} // namespace sVarno
