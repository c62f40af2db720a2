#include "tools/varno-tool/plan_formats.h"

#include "tools/varno-tool/figures.h"
#include "tools/varno-tool/plan_check.h"
#include "tools/varno-tool/tool_io.h"

#include "varno/core/types.h"
#include "varno/search/serialize.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>

using namespace sVarno;

namespace varno_tool
{

const Choice<PlanFormat> PLAN_FORMATS[2] = {{"visualizer", PlanFormat::VISUALIZER}, {"moves", PlanFormat::MOVES}};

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

void require_Grid(const ToolInstance &instance)
{
    if (!instance.m_grid.is_Grid())
        throw ToolError("plan formats need a grid instance (made by import or generate); this one has no grid");
}

std::string cell_Text(const GridGeometry &grid, int vertex)
{
    int cell = grid.m_cells[vertex];
    return "(" + std::to_string(cell % grid.m_width) + "," + std::to_string(cell / grid.m_width) + ")";
}

std::string cells_Text(const GridGeometry &grid, const std::vector<int> &vertices)
{
    std::string text;
    for (int vertex : vertices)
        text += cell_Text(grid, vertex) + ",";
    return text;
}

std::vector<int> locations_Of(const sRobotArrangement &arrangement)
{
    std::vector<int> vertices;
    for (int robot = 1; robot <= arrangement.get_RobotCount(); ++robot)
        vertices.push_back(arrangement.get_RobotLocation(robot));
    return vertices;
}

class LineReader
{
public:
    explicit LineReader(const std::string &path) : m_path(path), m_input(fopen(path.c_str(), "rb"))
    {
        if (m_input == NULL)
            throw ToolError("cannot read " + quoted(path) + ": " + errno_Text());
    }
    ~LineReader() { fclose(m_input); }
    LineReader(const LineReader &) = delete;
    LineReader &operator=(const LineReader &) = delete;

    bool next(std::string &line)
    {
        line.clear();
        char buffer[65536];
        bool any = false;
        ++m_number;
        while (fgets(buffer, sizeof(buffer), m_input) != NULL)
        {
            any = true;
            size_t length = strlen(buffer);
            bool ended = length > 0 && buffer[length - 1] == '\n';
            line.append(buffer, ended ? length - 1 : length);
            if (line.size() > MAX_LINE)
                fail("line longer than " + std::to_string(MAX_LINE) + " bytes");
            if (ended)
                break;
        }
        if (ferror(m_input))
            throw ToolError("cannot read " + quoted(m_path) + ": " + errno_Text());
        if (!any)
        {
            --m_number;
            return false;
        }
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return true;
    }

    [[noreturn]] void fail(const std::string &reason) const
    {
        throw ToolError("plan file " + quoted(m_path) + ", line " + std::to_string(m_number) + ": " + reason);
    }

private:
    std::string m_path;
    FILE *m_input;
    int m_number = 0;
};

// Parses "(x,y),(x,y),…" (a trailing comma optional) into vertices of the grid.
std::vector<int> parse_Cells(const std::string &text, const ToolInstance &instance,
                             const std::vector<int> &vertex_of_cell, const LineReader &reader)
{
    const GridGeometry &grid = instance.m_grid;
    std::vector<int> vertices;
    size_t k = 0;
    auto number = [&](void) -> long {
        size_t begin = k;
        while (k < text.size() && isdigit((unsigned char)text[k]) && k - begin < 9)
            ++k;
        if (k == begin || (k < text.size() && isdigit((unsigned char)text[k])))
            reader.fail("expected a cell coordinate at column " + std::to_string(begin + 1));
        return atol(text.substr(begin, k - begin).c_str());
    };
    auto expect = [&](char c) {
        if (k >= text.size() || text[k] != c)
            reader.fail(std::string("expected '") + c + "' at column " + std::to_string(k + 1));
        ++k;
    };
    while (k < text.size())
    {
        expect('(');
        long x = number();
        expect(',');
        long y = number();
        expect(')');
        if (x >= grid.m_width || y >= grid.m_height)
            reader.fail("cell (" + std::to_string(x) + "," + std::to_string(y) + ") lies outside the "
                        + std::to_string(grid.m_width) + "x" + std::to_string(grid.m_height) + " grid");
        int vertex = vertex_of_cell[size_t(y * grid.m_width + x)];
        if (vertex < 0)
            reader.fail("cell (" + std::to_string(x) + "," + std::to_string(y) + ") is blocked");
        vertices.push_back(vertex);
        if (k < text.size())
            expect(',');
    }
    return vertices;
}

std::vector<int> vertex_Of_Cell(const GridGeometry &grid)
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
std::string move_Text(const GridGeometry &grid, int robot, int from, int to)
{
    return "robot " + std::to_string(robot) + " " + cell_Text(grid, from) + " -> " + cell_Text(grid, to);
}

void require_ExportSize(const ToolInstance &instance, const sMultirobotSolution &solution, int bytes_per_cell)
{
    const long long robots = instance.m_instance.m_initial_arrangement.get_RobotCount();
    const long long estimate = (solution.get_StepCount() + 1LL) * robots * bytes_per_cell;
    if (estimate > EXPORT_LIMIT_BYTES)
        throw ToolError("export: " + std::to_string(robots) + " robots over " + std::to_string(solution.get_StepCount())
                        + " steps would take about " + std::to_string(estimate >> 20) + " MB, above the limit of "
                        + std::to_string(EXPORT_LIMIT_BYTES >> 20) + " MB; nothing written");
}

} // namespace

void write_VisualizerPlan(FILE *output, const ToolInstance &instance, const sMultirobotSolution &solution,
                          const std::string &map_file, const std::string &solver)
{
    require_Grid(instance);
    const sMultirobotInstance &problem = instance.m_instance;
    require_Plan(problem, solution, "the solution");
    sPlanFigures figures = plan_Figures(problem, solution);
    const GridGeometry &grid = instance.m_grid;
    fprintf(output, "agents=%d\n", problem.m_initial_arrangement.get_RobotCount());
    if (!map_file.empty())
        fprintf(output, "map_file=%s\n", map_file.c_str());
    if (!solver.empty())
        fprintf(output, "solver=%s\n", solver.c_str());
    fprintf(output, "solved=1\nsoc=%lld\nsoc_lb=%lld\nmakespan=%d\nmakespan_lb=%d\n", figures.m_soc, figures.m_soc_lb,
            figures.m_makespan, figures.m_makespan_lb);
    std::vector<int> current = locations_Of(problem.m_initial_arrangement);
    fprintf(output, "starts=%s\n", cells_Text(grid, current).c_str());
    fprintf(output, "goals=%s\n", cells_Text(grid, locations_Of(problem.m_goal_arrangement)).c_str());
    fprintf(output, "solution=\n0:%s\n", cells_Text(grid, current).c_str());
    // One time point at a time: a long plan never stands in memory as a table of positions.
    int t = 0;
    for (const sMultirobotSolution::Step &step : solution.m_Steps)
    {
        for (const sMultirobotSolution::Move &move : step.m_Moves)
            current[size_t(move.m_robot_id - 1)] = move.m_dest_vrtx_id;
        fprintf(output, "%d:%s\n", ++t, cells_Text(grid, current).c_str());
    }
}

void write_MovePlan(FILE *output, const ToolInstance &instance, const sMultirobotSolution &solution)
{
    require_Grid(instance);
    const sMultirobotInstance &problem = instance.m_instance;
    require_Plan(problem, solution, "the solution");
    const GridGeometry &grid = instance.m_grid;
    std::vector<int> current = locations_Of(problem.m_initial_arrangement);
    std::vector<std::string> moves(current.size());
    std::vector<size_t> last(current.size(), 0);
    for (size_t t = 0; t < solution.m_Steps.size(); ++t)
    {
        for (std::string &line : moves)
            line += 'w';
        for (const sMultirobotSolution::Move &move : solution.m_Steps[t].m_Moves)
        {
            size_t r = size_t(move.m_robot_id - 1);
            int from = grid.m_cells[size_t(current[r])], to = grid.m_cells[size_t(move.m_dest_vrtx_id)];
            moves[r].back() = to == from - grid.m_width ? 'u'
                : to == from + grid.m_width             ? 'd'
                : to == from - 1                        ? 'l'
                                                        : 'r';
            last[r] = t + 1;
            current[r] = move.m_dest_vrtx_id;
        }
    }
    for (size_t r = 0; r < moves.size(); ++r)
    {
        moves[r].resize(last[r]);
        fprintf(output, "%s\n", moves[r].c_str());
    }
}

Timeline read_VisualizerPlan(const std::string &path, const ToolInstance &instance)
{
    require_Grid(instance);
    const int robots = instance.m_instance.m_initial_arrangement.get_RobotCount();
    const std::vector<int> vertex_of_cell = vertex_Of_Cell(instance.m_grid);
    LineReader reader(path);
    std::string line;
    bool in_solution = false;
    int agents = -1;
    Timeline timeline;
    while (reader.next(line))
    {
        if (!in_solution)
        {
            size_t equals = line.find('=');
            if (line.empty())
                continue;
            if (equals == std::string::npos)
                reader.fail("expected a key=value header line or 'solution='");
            std::string key = line.substr(0, equals), value = line.substr(equals + 1);
            if (key == "solution")
                in_solution = true;
            else if (key == "agents")
            {
                if (value.empty() || value.size() > 9 || value.find_first_not_of("0123456789") != std::string::npos)
                    reader.fail("agents= needs a number");
                agents = atoi(value.c_str());
                if (agents != robots)
                    reader.fail("the plan has " + std::to_string(agents) + " agents, the instance "
                                + std::to_string(robots) + " robots");
            }
            else if (key == "solved" && value == "0")
                reader.fail("the file says the planner found no plan (solved=0)");
            continue;
        }
        if (line.empty())
            continue;
        size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0 || colon > 9 || line.find_first_not_of("0123456789") != colon)
            reader.fail("expected 't:(x,y),…'");
        size_t t = size_t(atol(line.substr(0, colon).c_str()));
        if (t != timeline.m_vertices.size())
            reader.fail("time point " + std::to_string(t) + " where " + std::to_string(timeline.m_vertices.size())
                        + " was expected");
        if ((long long)(timeline.m_vertices.size() + 1) * robots > MAX_TIMELINE_CELLS)
            reader.fail("the plan holds more than " + std::to_string(MAX_TIMELINE_CELLS) + " robot positions");
        std::vector<int> vertices = parse_Cells(line.substr(colon + 1), instance, vertex_of_cell, reader);
        if (int(vertices.size()) != robots)
            reader.fail(std::to_string(vertices.size()) + " cells where the instance has " + std::to_string(robots)
                        + " robots");
        timeline.m_vertices.push_back(vertices);
    }
    if (!in_solution)
        throw ToolError("plan file " + quoted(path) + ": no 'solution=' line");
    if (timeline.m_vertices.empty())
        throw ToolError("plan file " + quoted(path) + ": the solution has no time point");
    return timeline;
}

Timeline read_MovePlan(const std::string &path, const ToolInstance &instance)
{
    require_Grid(instance);
    const GridGeometry &grid = instance.m_grid;
    const sRobotArrangement &start = instance.m_instance.m_initial_arrangement;
    const int robots = start.get_RobotCount();
    const std::vector<int> vertex_of_cell = vertex_Of_Cell(grid);
    LineReader reader(path);
    std::vector<std::string> lines;
    std::string line;
    while (reader.next(line))
    {
        if (int(lines.size()) == robots)
        {
            if (line.empty())
                continue;
            reader.fail("more lines than the instance's " + std::to_string(robots) + " robots");
        }
        size_t bad = line.find_first_not_of("udlrw");
        if (bad != std::string::npos)
            reader.fail("column " + std::to_string(bad + 1) + ": '" + line.substr(bad, 1)
                        + "' is none of u, d, l, r, w");
        lines.push_back(line);
    }
    if (int(lines.size()) != robots)
        throw ToolError("plan file " + quoted(path) + ": " + std::to_string(lines.size()) + " lines for "
                        + std::to_string(robots) + " robots (one line per robot)");
    size_t length = 0;
    for (const std::string &moves : lines)
        length = std::max(length, moves.size());
    if ((long long)(length + 1) * robots > MAX_TIMELINE_CELLS)
        throw ToolError("plan file " + quoted(path) + ": " + std::to_string(length) + " steps of "
                        + std::to_string(robots) + " robots are more than " + std::to_string(MAX_TIMELINE_CELLS)
                        + " robot positions");
    Timeline timeline;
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
                int cell = grid.m_cells[size_t(vertex)];
                int x = cell % grid.m_width, y = cell / grid.m_width;
                x += c == 'r' ? 1 : c == 'l' ? -1 : 0;
                y += c == 'd' ? 1 : c == 'u' ? -1 : 0;
                int next = (x < 0 || y < 0 || x >= grid.m_width || y >= grid.m_height)
                    ? -1
                    : vertex_of_cell[size_t(y * grid.m_width + x)];
                if (next < 0)
                    throw ToolError("plan file " + quoted(path) + ", line " + std::to_string(r + 1) + ", column "
                                    + std::to_string(t + 1) + ": '" + std::string(1, c) + "' leads from "
                                    + cell_Text(grid, vertex) + " off the grid or into a blocked cell");
                vertex = next;
            }
            timeline.m_vertices[t + 1][size_t(r)] = vertex;
        }
    }
    return timeline;
}

sMultirobotSolution solution_Of(const ToolInstance &instance, const Timeline &timeline, bool serialize)
{
    const sMultirobotInstance &problem = instance.m_instance;
    const GridGeometry &grid = instance.m_grid;
    const sUndirectedGraph &graph = problem.m_environment;
    const int robots = problem.m_initial_arrangement.get_RobotCount();
    if (timeline.m_vertices.empty() || timeline.m_vertices[0] != locations_Of(problem.m_initial_arrangement))
        throw ToolError("the plan does not start from the instance's initial arrangement");

    // One step per time point, following allowed; what no splitting can make legal is refused
    // here with the cells named.
    sMultirobotSolution plan;
    // holder[v]: the robot on v at the start of the current step, 0 for none.
    std::vector<int> holder(size_t(graph.get_VertexCount()), 0), entering(holder.size(), 0);
    int first_following = -1, follower = 0;
    for (size_t t = 0; t + 1 < timeline.m_vertices.size(); ++t)
    {
        const std::vector<int> &now = timeline.m_vertices[t], &next = timeline.m_vertices[t + 1];
        std::string where = step_Text(int(t));
        for (int r = 0; r < robots; ++r)
            holder[size_t(now[size_t(r)])] = r + 1;
        plan.m_Steps.push_back(sMultirobotSolution::Step(int(t)));
        for (int r = 0; r < robots; ++r)
        {
            int from = now[size_t(r)], to = next[size_t(r)];
            if (entering[size_t(to)] != 0)
                throw ToolError(where + "robots " + std::to_string(entering[size_t(to)]) + " and "
                                + std::to_string(r + 1) + " both end on " + cell_Text(grid, to));
            entering[size_t(to)] = r + 1;
            if (from == to)
                continue;
            if (!graph.is_Adjacent(from, to))
                throw ToolError(where + move_Text(grid, r + 1, from, to) + ": the cells are not adjacent");
            int other = holder[size_t(to)];
            if (other != 0 && next[size_t(other - 1)] == from)
                throw ToolError(where + move_Text(grid, r + 1, from, to) + ": robots " + std::to_string(r + 1) + " and "
                                + std::to_string(other) + " swap cells, which no plan may do");
            if (other != 0 && first_following < 0)
            {
                first_following = int(t);
                follower = r + 1;
            }
            plan.add_Move(int(t), sMultirobotSolution::Move(r + 1, from, to));
        }
        for (int r = 0; r < robots; ++r)
        {
            holder[size_t(now[size_t(r)])] = 0;
            entering[size_t(next[size_t(r)])] = 0;
        }
    }

    sMultirobotSolution serialized;
    int bad_step = -1;
    int code = serialize_Following(graph, problem.m_initial_arrangement, plan, serialized, &bad_step);
    if (code == sSEARCH_ROTATION)
        throw ToolError(step_Text(bad_step)
                        + "robots rotate around a cycle, each into the next one's cell, which "
                          "cannot be split into legal moves");
    check_Result(code, step_Text(bad_step) + "the step breaks the movement rule even with following allowed");
    if (first_following >= 0 && !serialize)
    {
        const std::vector<int> &now = timeline.m_vertices[size_t(first_following)];
        const std::vector<int> &next = timeline.m_vertices[size_t(first_following) + 1];
        int from = now[size_t(follower - 1)], to = next[size_t(follower - 1)];
        int leader = 0;
        for (int r = 0; r < robots; ++r)
            if (now[size_t(r)] == to)
                leader = r + 1;
        throw ToolError(step_Text(first_following) + move_Text(grid, follower, from, to) + " follows robot "
                        + std::to_string(leader)
                        + " into a cell it leaves in the same step; this system's plans forbid following "
                          "(--serialize splits such steps into sub-steps)");
    }
    return serialized;
}

int run_Export(const ExportOptions &options)
{
    Stopwatch clock;
    ToolInstance instance = read_Instance(options.m_instance);
    sMultirobotSolution solution = read_Solution(options.m_solution);
    require_Plan(instance.m_instance, solution, "solution " + quoted(options.m_solution));
    require_Grid(instance);
    const PlanFormat format = choose(PLAN_FORMATS, options.m_format, "--format");
    // About "(x,y)," per robot and time point, or one letter.
    require_ExportSize(instance, solution, format == PlanFormat::VISUALIZER ? 10 : 1);
    OutputFile file(options.m_output, {options.m_instance, options.m_solution});
    if (format == PlanFormat::VISUALIZER)
        write_VisualizerPlan(file.stream(), instance, solution, options.m_map_file, options.m_solver);
    else
        write_MovePlan(file.stream(), instance, solution);
    file.commit();
    progress("export: %s format, wrote %s", options.m_format.c_str(), quoted(options.m_output).c_str());
    report_Figures("export", instance.m_instance, solution, clock.seconds(), "");
    return EXIT_DONE;
}

int run_ImportPlan(const ImportPlanOptions &options)
{
    Stopwatch clock;
    ToolInstance instance = read_Instance(options.m_instance);
    Timeline timeline;
    if (choose(PLAN_FORMATS, options.m_format, "--format") == PlanFormat::VISUALIZER)
        timeline = read_VisualizerPlan(options.m_plan, instance);
    else
        timeline = read_MovePlan(options.m_plan, instance);
    sMultirobotSolution solution = solution_Of(instance, timeline, options.m_serialize);
    PlanCheck check = check_Plan(instance.m_instance, solution);
    if (!check.m_valid)
        throw ToolError("plan file " + quoted(options.m_plan) + " is not a plan of the instance: " + check.to_String(),
                        EXIT_INVALID_PLAN);
    write_Solution(options.m_output, solution, {options.m_instance, options.m_plan});
    progress("import-plan: %zu time points, %d steps, wrote %s", timeline.m_vertices.size(), solution.get_StepCount(),
             quoted(options.m_output).c_str());
    report_Figures("import-plan", instance.m_instance, solution, clock.seconds(), "");
    return EXIT_DONE;
}

} // namespace varno_tool
