#include "tools/varno-tool/svg_render.h"

#include "varno/compressor/compressor.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace sVarno;

namespace varno_tool
{

namespace
{

const double PI = 3.14159265358979323846;
const double STEP_SECONDS = 0.5;
const double COUNTER_HEIGHT = 28.0;

struct Point
{
    double x, y;
};

struct Layout
{
    double m_width, m_height;
    double m_unit; // cell size, or the spacing of the circle
    std::vector<Point> m_vertices;
};

std::string colour_Of(int robot)
{
    // Golden-angle hues keep neighbouring robot numbers far apart on the colour wheel.
    double hue = std::fmod(robot * 137.508, 360.0) / 60.0;
    double s = 0.75, l = 0.48;
    double c = (1.0 - std::fabs(2.0 * l - 1.0)) * s;
    double x = c * (1.0 - std::fabs(std::fmod(hue, 2.0) - 1.0));
    double r = 0, g = 0, b = 0;
    switch (int(hue) % 6)
    {
    case 0:
        r = c;
        g = x;
        break;
    case 1:
        r = x;
        g = c;
        break;
    case 2:
        g = c;
        b = x;
        break;
    case 3:
        g = x;
        b = c;
        break;
    case 4:
        r = x;
        b = c;
        break;
    default:
        r = c;
        b = x;
        break;
    }
    double m = l - c / 2.0;
    char text[8];
    snprintf(text, sizeof(text), "#%02x%02x%02x", int(std::lround((r + m) * 255)), int(std::lround((g + m) * 255)),
             int(std::lround((b + m) * 255)));
    return text;
}

Layout make_Layout(const sGridInstance &tool_instance)
{
    const sUndirectedGraph &graph = tool_instance.m_instance.m_environment;
    const sGridGeometry &grid = tool_instance.m_grid;
    Layout layout;
    if (grid.is_Grid())
    {
        int longest = std::max(grid.m_width, grid.m_height);
        layout.m_unit = std::max(4.0, std::min(32.0, 800.0 / longest));
        layout.m_width = grid.m_width * layout.m_unit;
        layout.m_height = grid.m_height * layout.m_unit + COUNTER_HEIGHT;
        for (int cell : grid.m_cells)
            layout.m_vertices.push_back(Point{(cell % grid.m_width + 0.5) * layout.m_unit,
                                              COUNTER_HEIGHT + (cell / grid.m_width + 0.5) * layout.m_unit});
        return layout;
    }
    const int n = graph.get_VertexCount();
    layout.m_unit = 28.0;
    double radius = std::max(80.0, n * layout.m_unit / (2.0 * PI));
    layout.m_width = 2 * radius + 2 * layout.m_unit;
    layout.m_height = layout.m_width + COUNTER_HEIGHT;
    for (int v = 0; v < n; ++v)
    {
        double angle = 2.0 * PI * v / n - PI / 2.0;
        layout.m_vertices.push_back(Point{layout.m_width / 2 + radius * std::cos(angle),
                                          COUNTER_HEIGHT + layout.m_width / 2 + radius * std::sin(angle)});
    }
    return layout;
}

void draw_Grid(FILE *output, const sGridInstance &tool_instance, const Layout &layout)
{
    const sGridGeometry &grid = tool_instance.m_grid;
    std::vector<bool> free_cell(size_t(grid.m_width) * grid.m_height, false);
    for (int cell : grid.m_cells)
        free_cell[cell] = true;
    const double u = layout.m_unit;
    fprintf(output, "  <g id=\"map\" fill=\"#3b3b3b\">\n");
    fprintf(output, "    <rect x=\"0\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"#f2f2ee\"/>\n", COUNTER_HEIGHT,
            grid.m_width * u, grid.m_height * u);
    // Blocked cells in horizontal runs: one rectangle per run instead of per cell.
    for (int row = 0; row < grid.m_height; ++row)
        for (int column = 0; column < grid.m_width;)
        {
            if (free_cell[size_t(row) * grid.m_width + column])
            {
                ++column;
                continue;
            }
            int end = column;
            while (end < grid.m_width && !free_cell[size_t(row) * grid.m_width + end])
                ++end;
            fprintf(output, "    <rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\"/>\n", column * u,
                    COUNTER_HEIGHT + row * u, (end - column) * u, u);
            column = end;
        }
    if (u >= 8)
    {
        fprintf(output, "    <g stroke=\"#d0d0c8\" stroke-width=\"0.5\">\n");
        for (int column = 1; column < grid.m_width; ++column)
            fprintf(output, "      <line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/>\n", column * u,
                    COUNTER_HEIGHT, column * u, COUNTER_HEIGHT + grid.m_height * u);
        for (int row = 1; row < grid.m_height; ++row)
            fprintf(output, "      <line x1=\"0\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/>\n", COUNTER_HEIGHT + row * u,
                    grid.m_width * u, COUNTER_HEIGHT + row * u);
        fprintf(output, "    </g>\n");
    }
    fprintf(output, "  </g>\n");
}

void draw_Graph(FILE *output, const sGridInstance &tool_instance, const Layout &layout)
{
    const sUndirectedGraph &graph = tool_instance.m_instance.m_environment;
    fprintf(output, "  <g id=\"map\">\n    <g stroke=\"#9a9a90\" stroke-width=\"1.5\">\n");
    for (const sEdge &edge : graph.m_Edges)
    {
        const Point &a = layout.m_vertices[edge.m_arc_vu.m_target->m_id];
        const Point &b = layout.m_vertices[edge.m_arc_uv.m_target->m_id];
        fprintf(output, "      <line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/>\n", a.x, a.y, b.x, b.y);
    }
    fprintf(output, "    </g>\n    <g fill=\"#f2f2ee\" stroke=\"#9a9a90\">\n");
    for (const Point &p : layout.m_vertices)
        fprintf(output, "      <circle cx=\"%.1f\" cy=\"%.1f\" r=\"%.1f\"/>\n", p.x, p.y, layout.m_unit * 0.42);
    fprintf(output, "    </g>\n  </g>\n");
}

std::string key_Times(int segments)
{
    std::string text = "0";
    char number[32];
    for (int k = 1; k < segments; ++k)
    {
        snprintf(number, sizeof(number), ";%.6f", double(k) / segments);
        text += number;
    }
    return text + ";1";
}

} // namespace

void render_Svg(FILE *output, const sGridInstance &tool_instance, const sMultirobotSolution &solution)
{
    const sMultirobotInstance &instance = tool_instance.m_instance;
    const Layout layout = make_Layout(tool_instance);
    const int robots = instance.m_initial_arrangement.get_RobotCount();
    sMultirobotSolutionCompressor::Arrangements_vector arrangements;
    sMultirobotSolutionCompressor::unfold_Solution(instance.m_initial_arrangement, solution, arrangements);
    const int steps = int(arrangements.size()) - 1;
    // One more segment than steps: the final arrangement stays in view for a step.
    const int segments = steps + 1;
    const double u = layout.m_unit;

    fprintf(output, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    fprintf(output,
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" "
            "viewBox=\"0 0 %.1f %.1f\" font-family=\"sans-serif\">\n",
            std::ceil(layout.m_width), std::ceil(layout.m_height), layout.m_width, layout.m_height);
    fprintf(output, "  <title>Plan of %d robots in %d steps</title>\n", robots, steps);
    fprintf(output, "  <rect width=\"100%%\" height=\"100%%\" fill=\"white\"/>\n");
    if (tool_instance.m_grid.is_Grid())
        draw_Grid(output, tool_instance, layout);
    else
        draw_Graph(output, tool_instance, layout);

    fprintf(output, "  <g id=\"goals\" fill=\"none\" stroke-width=\"%.1f\">\n", std::max(1.0, u * 0.08));
    for (int robot = 1; robot <= robots; ++robot)
    {
        const Point &p = layout.m_vertices[instance.m_goal_arrangement.get_RobotLocation(robot)];
        if (tool_instance.m_grid.is_Grid())
            fprintf(output, "    <rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" stroke=\"%s\"/>\n",
                    p.x - u * 0.4, p.y - u * 0.4, u * 0.8, u * 0.8, colour_Of(robot).c_str());
        else
            fprintf(output, "    <circle cx=\"%.1f\" cy=\"%.1f\" r=\"%.1f\" stroke=\"%s\"/>\n", p.x, p.y, u * 0.42,
                    colour_Of(robot).c_str());
    }
    fprintf(output, "  </g>\n");

    fprintf(output, "  <g id=\"robots\">\n");
    const std::string times = key_Times(segments);
    for (int robot = 1; robot <= robots; ++robot)
    {
        const Point &start = layout.m_vertices[arrangements[0].get_RobotLocation(robot)];
        fprintf(output, "    <g id=\"robot-%d\" transform=\"translate(%.1f,%.1f)\">\n", robot, start.x, start.y);
        fprintf(output, "      <circle r=\"%.1f\" fill=\"%s\"/>\n", u * 0.34, colour_Of(robot).c_str());
        if (u >= 14)
            fprintf(output,
                    "      <text y=\"%.1f\" text-anchor=\"middle\" font-size=\"%.1f\" fill=\"white\">%d</text>\n",
                    u * 0.14, u * 0.38, robot);
        fprintf(output,
                "      <animateTransform attributeName=\"transform\" type=\"translate\" dur=\"%.2fs\" "
                "repeatCount=\"indefinite\" keyTimes=\"%s\" values=\"",
                segments * STEP_SECONDS, times.c_str());
        for (int k = 0; k <= steps; ++k)
        {
            const Point &p = layout.m_vertices[arrangements[k].get_RobotLocation(robot)];
            fprintf(output, "%.1f,%.1f;", p.x, p.y);
        }
        const Point &last = layout.m_vertices[arrangements[steps].get_RobotLocation(robot)];
        fprintf(output, "%.1f,%.1f\"/>\n    </g>\n", last.x, last.y);
    }
    fprintf(output, "  </g>\n");

    // The counter: one text per time point, each visible during its own segment.
    fprintf(output, "  <g id=\"counter\" font-size=\"16\" fill=\"#202020\">\n");
    for (int k = 0; k <= steps; ++k)
    {
        fprintf(output, "    <text x=\"8\" y=\"20\" visibility=\"%s\">step %d / %d", k == 0 ? "visible" : "hidden", k,
                steps);
        if (segments > 1)
        {
            double from = double(k) / segments, to = double(k + 1) / segments;
            if (k == 0)
                fprintf(output,
                        "<animate attributeName=\"visibility\" calcMode=\"discrete\" values=\"visible;hidden\" "
                        "keyTimes=\"0;%.6f\"",
                        to);
            else if (k < steps)
                fprintf(output,
                        "<animate attributeName=\"visibility\" calcMode=\"discrete\" "
                        "values=\"hidden;visible;hidden\" keyTimes=\"0;%.6f;%.6f\"",
                        from, to);
            else
                fprintf(output,
                        "<animate attributeName=\"visibility\" calcMode=\"discrete\" values=\"hidden;visible\" "
                        "keyTimes=\"0;%.6f\"",
                        from);
            fprintf(output, " dur=\"%.2fs\" repeatCount=\"indefinite\"/>", segments * STEP_SECONDS);
        }
        fprintf(output, "</text>\n");
    }
    fprintf(output, "  </g>\n</svg>\n");
}

} // namespace varno_tool
