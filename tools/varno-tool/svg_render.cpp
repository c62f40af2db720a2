/*
 * Writes a plan as one self-running SVG document. render_Svg unfolds the solution into one
 * arrangement per time point, asks make_Layout where each vertex lies, and then prints the map,
 * goals, robots, counter and controls in that order, so that later elements are painted over
 * earlier ones. Everything that moves is a declarative animation with the same duration, which
 * keeps robots, counter and slider in step with each other and with the times the script computes.
 * Positions stay in plan coordinates until Layout::pixel or the transform of the robots group
 * turns them into pixels.
 */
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
// Duration of one step of the plan. The loop length and the script's seek arithmetic both derive
// from it, so a change here keeps them in agreement.
const double STEP_SECONDS = 0.5;
// The bar above the map: play / pause, the step counter and the step slider.
const double BAR_HEIGHT = 36.0;
// Keeps the bar usable above a narrow map: with this width the slider track is 380 - 156 - 14 =
// 210 pixels long.
const double MIN_WIDTH = 380.0;
const double SLIDER_LEFT = 156.0, SLIDER_Y = 18.0;

struct Point
{
    double x, y;

    // Exact comparison is intended: positions compared with it are copies of the same layout
    // entries, never separately computed values.
    bool operator==(const Point &other) const { return x == other.x && y == other.y; }
};

// Robots move in plan coordinates: the cell's column and row on a grid, pixels on the circle.
// A pixel is m_origin + m_scale * the plan coordinate, so positions on a grid are small whole
// numbers.
struct Layout
{
    double m_width, m_height;
    double m_unit; // cell size, or the spacing of the circle
    Point m_origin;
    double m_scale;
    // Indexed by vertex number, in plan coordinates.
    std::vector<Point> m_vertices;

    Point pixel(int vertex) const
    {
        const Point &p = m_vertices[size_t(vertex)];
        return Point{m_origin.x + m_scale * p.x, m_origin.y + m_scale * p.y};
    }
};

// Converts a hue with fixed saturation and lightness to "#rrggbb". Robot 1 has hue 137.508 / 60 =
// 2.29, so case 2 applies with c = 0.72 and x = 0.21; m = 0.12 is added to each channel, which
// gives "#1fd654". The same number yields the same colour at each call, and that is what ties a
// robot to its goal.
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
    // Exactly enough for '#', six digits and the terminator. The largest channel is c + m = 0.84,
    // so none needs a third hex digit.
    char text[8];
    snprintf(text, sizeof(text), "#%02x%02x%02x", int(std::lround((r + m) * 255)), int(std::lround((g + m) * 255)),
             int(std::lround((b + m) * 255)));
    return text;
}

// Chooses the drawing size and a place for each vertex. A grid keeps column and row as plan
// coordinates and leaves the pixels to origin and scale; any other graph gets finished pixel
// positions on a circle.
Layout make_Layout(const sGridInstance &tool_instance)
{
    const sUndirectedGraph &graph = tool_instance.m_instance.m_environment;
    const sGridGeometry &grid = tool_instance.m_grid;
    Layout layout;
    if (grid.is_Grid())
    {
        int longest = std::max(grid.m_width, grid.m_height);
        // The longer side aims at 800 pixels, with cells held between 4 and 32: 100 cells give 8
        // pixels each, 10 cells stop at 32, and 400 cells stop at 4, so that map grows to 1600
        // pixels.
        layout.m_unit = std::max(4.0, std::min(32.0, 800.0 / longest));
        layout.m_width = std::max(MIN_WIDTH, grid.m_width * layout.m_unit);
        layout.m_height = grid.m_height * layout.m_unit + BAR_HEIGHT;
        // The centre of the top left cell, below the bar. Whole plan coordinates therefore land on
        // cell centres.
        layout.m_origin = Point{0.5 * layout.m_unit, BAR_HEIGHT + 0.5 * layout.m_unit};
        layout.m_scale = layout.m_unit;
        // A vertex number is an index into m_cells, so the order must be kept. Cells are numbered
        // row by row: cell 23 of a grid 10 wide is column 3, row 2.
        for (int cell : grid.m_cells)
            layout.m_vertices.push_back(Point{double(cell % grid.m_width), double(cell / grid.m_width)});
        return layout;
    }
    const int n = graph.get_VertexCount();
    layout.m_unit = 28.0;
    // The circumference gives each vertex 28 pixels of arc: 100 vertices need a radius of about
    // 446. Up to 17 vertices the minimum of 80 applies.
    double radius = std::max(80.0, n * layout.m_unit / (2.0 * PI));
    // The diameter plus one spacing of margin at either end, room for the discs and rings centred
    // on the circle.
    double side = 2 * radius + 2 * layout.m_unit;
    layout.m_width = std::max(MIN_WIDTH, side);
    layout.m_height = side + BAR_HEIGHT;
    // The positions below already include the margin and the bar, so pixel() has to leave them
    // unchanged.
    layout.m_origin = Point{0, 0};
    layout.m_scale = 1;
    for (int v = 0; v < n; ++v)
    {
        // The quarter turn back puts vertex 0 at the top; as y grows downwards, the numbers run
        // clockwise.
        double angle = 2.0 * PI * v / n - PI / 2.0;
        // Rounded as written, so that equal steps compare equal.
        layout.m_vertices.push_back(Point{std::round(10 * (side / 2 + radius * std::cos(angle))) / 10,
                                          std::round(10 * (BAR_HEIGHT + side / 2 + radius * std::sin(angle))) / 10});
    }
    return layout;
}

void draw_Grid(FILE *output, const sGridInstance &tool_instance, const Layout &layout)
{
    const sGridGeometry &grid = tool_instance.m_grid;
    // m_cells lists just the free cells, so the blocked ones are found by marking the free ones
    // and looking for the gaps.
    std::vector<bool> free_cell(size_t(grid.m_width) * grid.m_height, false);
    for (int cell : grid.m_cells)
        free_cell[cell] = true;
    const double u = layout.m_unit;
    fprintf(output, "  <g id=\"map\" fill=\"#3b3b3b\">\n");
    fprintf(output, "    <rect x=\"0\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"#f2f2ee\"/>\n", BAR_HEIGHT,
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
            // The cell at column is blocked, so the run holds at least one cell and column
            // advances on each pass. With columns 3 to 5 blocked, end stops at 6 and one rectangle
            // three cells wide is written.
            int end = column;
            while (end < grid.m_width && !free_cell[size_t(row) * grid.m_width + end])
                ++end;
            fprintf(output, "    <rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\"/>\n", column * u,
                    BAR_HEIGHT + row * u, (end - column) * u, u);
            column = end;
        }
    // Grid lines are left out below 8 pixels a cell, which is the case once the longer side
    // exceeds 100 cells; on finer cells they would crowd the map.
    if (u >= 8)
    {
        fprintf(output, "    <g stroke=\"#d0d0c8\" stroke-width=\"0.5\">\n");
        for (int column = 1; column < grid.m_width; ++column)
            fprintf(output, "      <line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/>\n", column * u, BAR_HEIGHT,
                    column * u, BAR_HEIGHT + grid.m_height * u);
        for (int row = 1; row < grid.m_height; ++row)
            fprintf(output, "      <line x1=\"0\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/>\n", BAR_HEIGHT + row * u,
                    grid.m_width * u, BAR_HEIGHT + row * u);
        fprintf(output, "    </g>\n");
    }
    fprintf(output, "  </g>\n");
}

// Draws the edges first, so that the vertex discs cover the line ends.
void draw_Graph(FILE *output, const sGridInstance &tool_instance, const Layout &layout)
{
    const sUndirectedGraph &graph = tool_instance.m_instance.m_environment;
    fprintf(output, "  <g id=\"map\">\n    <g stroke=\"#9a9a90\" stroke-width=\"1.5\">\n");
    for (const sEdge &edge : graph.m_Edges)
    {
        // Each of the edge's two arcs points at one end, so the two targets together are its
        // endpoints.
        const Point a = layout.pixel(edge.m_arc_vu.m_target->m_id);
        const Point b = layout.pixel(edge.m_arc_uv.m_target->m_id);
        fprintf(output, "      <line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/>\n", a.x, a.y, b.x, b.y);
    }
    fprintf(output, "    </g>\n    <g fill=\"#f2f2ee\" stroke=\"#9a9a90\">\n");
    // The points can be used without pixel(), because the circular layout has origin 0 and scale
    // 1.
    for (const Point &p : layout.m_vertices)
        fprintf(output, "      <circle cx=\"%.1f\" cy=\"%.1f\" r=\"%.1f\"/>\n", p.x, p.y, layout.m_unit * 0.42);
    fprintf(output, "    </g>\n  </g>\n");
}

// A time point as a fraction of the loop, with the digits that keep neighbouring steps apart.
std::string key_Time(int k, int segments, int decimals)
{
    // An SVG key time list has to begin with 0 and, for linear animation, end with 1, so the ends
    // are written exactly and not as rounded fractions.
    if (k == 0 || k == segments)
        return k == 0 ? "0" : "1";
    // Trailing zeros go to keep the file small: 2 of 5 segments with 3 decimals is "0.400" and
    // becomes "0.4". The caller must pass enough decimals for the fraction not to round to 0 or 1;
    // render_Svg takes the digits of the segment count plus two, so 30 segments get 4 and 1/30 is
    // written as 0.0333.
    char text[32];
    snprintf(text, sizeof(text), "%.*f", decimals, double(k) / segments);
    std::string result = text;
    result.erase(result.find_last_not_of('0') + 1);
    return result;
}

// Gives the "x,y" form that both translate() and the animation values accept: (3, 2) is printed as
// "3.0,2.0" and shortened to "3,2", while 12.5 keeps its decimal.
std::string position_Text(const Point &p)
{
    char text[64];
    snprintf(text, sizeof(text), "%.1f,%.1f", p.x, p.y);
    std::string result = text;
    // Whole numbers, as every grid position is, without their ".0".
    for (size_t at;
         (at = result.find(".0")) != std::string::npos && (at + 2 == result.size() || result[at + 2] == ',');)
        result.erase(at, 2);
    return result;
}

// The time points at which a robot's motion changes: between two of them it stands still or
// moves on at one speed in one direction, which a linear animation draws by itself. The last
// point is held for one more segment.
std::vector<int> turning_Points(const std::vector<Point> &path)
{
    // Time point 0 is kept in any case, since the animation has to start there.
    std::vector<int> kept(1, 0);
    const int last = int(path.size()) - 1;
    for (int k = 1; k < last; ++k)
    {
        // Compares the move into point k with the move out of it. Columns 0,1,2,2,2 in one row
        // keep the indices 0, 2 and 4: the robot travels until 2 and then waits. The comparison is
        // exact, which works because grid coordinates are small whole numbers.
        const Point &a = path[k - 1], &b = path[k], &c = path[k + 1];
        if (b.x - a.x != c.x - b.x || b.y - a.y != c.y - b.y)
            kept.push_back(k);
    }
    if (last > 0)
        kept.push_back(last);
    return kept;
}

// Play / pause, the step slider and the keys (space, arrows): the script only pauses, resumes
// and seeks the document's own animations, so a viewer without scripts still plays the loop.
void draw_Controls(FILE *output, double width, int steps, double loop_seconds)
{
    // What is left of the bar to the right of the slider's start, less a margin that leaves room
    // for the knob at the far end.
    const double track = std::max(40.0, width - SLIDER_LEFT - 14.0);
    // The first rectangle of the slider is a transparent hit area, 8 pixels wider than the track
    // at each end. It is painted with opacity 0 instead of fill "none" because an unfilled shape
    // would not receive pointer events by default.
    fprintf(
        output,
        "  <g id=\"controls\">\n"
        "    <g id=\"play-pause\" cursor=\"pointer\">\n"
        "      <rect x=\"6\" y=\"6\" width=\"26\" height=\"24\" rx=\"4\" fill=\"#e8e8e2\" stroke=\"#9a9a90\"/>\n"
        "      <path id=\"pause-icon\" d=\"M14 11h4v14h-4zM21 11h4v14h-4z\" fill=\"#202020\"/>\n"
        "      <path id=\"play-icon\" d=\"M14 11l12 7l-12 7z\" fill=\"#202020\" visibility=\"hidden\"/>\n"
        "    </g>\n"
        "    <g id=\"slider\" cursor=\"pointer\">\n"
        "      <rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"20\" fill=\"white\" fill-opacity=\"0\"/>\n"
        "      <rect id=\"slider-track\" x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"4\" rx=\"2\" fill=\"#c8c8c0\"/>\n"
        "      <circle id=\"slider-knob\" cx=\"%.1f\" cy=\"%.1f\" r=\"7\" fill=\"#4a6fa5\">\n",
        SLIDER_LEFT - 8, SLIDER_Y - 10, track + 16, SLIDER_LEFT, SLIDER_Y - 2, track, SLIDER_LEFT, SLIDER_Y);
    // The knob reaches the end of the track at the last step and rests there during the extra
    // segment, as the robots do. Four steps give keyTimes "0;0.8;1" over 2.5 seconds. Without
    // steps there is nothing to slide along.
    if (steps > 0)
        fprintf(output,
                "        <animateTransform attributeName=\"transform\" type=\"translate\" dur=\"%.2fs\" "
                "repeatCount=\"indefinite\" keyTimes=\"0;%s;1\" values=\"0,0;%.1f,0;%.1f,0\"/>\n",
                loop_seconds, key_Time(steps, steps + 1, 9).c_str(), track, track);
    fprintf(output, "      </circle>\n    </g>\n  </g>\n");
    // The script stands after the elements it looks up by id, since it runs as soon as it is
    // parsed. Its loop length (STEPS + 1) * STEP has to equal loop_seconds: with 4 steps, time 3.2
    // wraps to 0.7 and current() returns 1. Pointer positions go through the inverse screen
    // matrix, so dragging also works when the drawing is scaled. seek() clamps the step, which
    // lets the arrow keys stop at either end. A literal percent sign must be doubled, as this text
    // is a printf format.
    fprintf(output,
            "  <script type=\"text/javascript\"><![CDATA[\n"
            "(function () {\n"
            "  var svg = document.documentElement, STEPS = %d, STEP = %.2f, LEFT = %.1f, TRACK = %.1f;\n"
            "  var play = document.getElementById('play-icon'), pause = document.getElementById('pause-icon');\n"
            "  var slider = document.getElementById('slider'), dragging = false;\n"
            "  function playing(on) {\n"
            "    if (on) svg.unpauseAnimations(); else svg.pauseAnimations();\n"
            "    play.setAttribute('visibility', on ? 'hidden' : 'visible');\n"
            "    pause.setAttribute('visibility', on ? 'visible' : 'hidden');\n"
            "  }\n"
            "  function current() {\n"
            "    return Math.min(STEPS, Math.floor((svg.getCurrentTime() %% ((STEPS + 1) * STEP)) / STEP));\n"
            "  }\n"
            "  // A little into the step, so that its counter text is the one shown.\n"
            "  function seek(step) { svg.setCurrentTime((Math.max(0, Math.min(STEPS, step)) + 0.02) * STEP); }\n"
            "  function stepAt(event) {\n"
            "    var p = svg.createSVGPoint();\n"
            "    p.x = event.clientX; p.y = event.clientY;\n"
            "    p = p.matrixTransform(svg.getScreenCTM().inverse());\n"
            "    return STEPS > 0 ? Math.round((p.x - LEFT) / TRACK * STEPS) : 0;\n"
            "  }\n"
            "  document.getElementById('play-pause').addEventListener('click', function () {\n"
            "    playing(svg.animationsPaused());\n"
            "  });\n"
            "  slider.addEventListener('pointerdown', function (event) {\n"
            "    dragging = true;\n"
            "    if (slider.setPointerCapture) slider.setPointerCapture(event.pointerId);\n"
            "    playing(false);\n"
            "    seek(stepAt(event));\n"
            "  });\n"
            "  slider.addEventListener('pointermove', function (event) { if (dragging) seek(stepAt(event)); });\n"
            "  slider.addEventListener('pointerup', function () { dragging = false; });\n"
            "  document.addEventListener('keydown', function (event) {\n"
            "    if (event.key === ' ') playing(svg.animationsPaused());\n"
            "    else if (event.key === 'ArrowRight' || event.key === 'ArrowLeft') {\n"
            "      var step = current() + (event.key === 'ArrowRight' ? 1 : -1);\n"
            "      playing(false);\n"
            "      seek(step);\n"
            "    } else return;\n"
            "    event.preventDefault();\n"
            "  });\n"
            "})();\n"
            "]]></script>\n",
            steps, STEP_SECONDS, SLIDER_LEFT, track);
}

} // namespace

// Expects a solution that fits the instance; nothing is checked here. Robots are numbered from 1,
// and the i-th robot is looked up in each arrangement by that number.
void render_Svg(FILE *output, const sGridInstance &tool_instance, const sMultirobotSolution &solution)
{
    const sMultirobotInstance &instance = tool_instance.m_instance;
    const Layout layout = make_Layout(tool_instance);
    const int robots = instance.m_initial_arrangement.get_RobotCount();
    sMultirobotSolutionCompressor::Arrangements_vector arrangements;
    sMultirobotSolutionCompressor::unfold_Solution(instance.m_initial_arrangement, solution, arrangements);
    // Arrangements are time points and steps lie between them: 5 arrangements make 4 steps, 5
    // segments and a loop of 2.5 seconds. An empty plan has one arrangement, hence 0 steps and one
    // segment.
    const int steps = int(arrangements.size()) - 1;
    // One more segment than steps: the final arrangement stays in view for a step.
    const int segments = steps + 1;
    const double loop_seconds = segments * STEP_SECONDS;
    // Key times within a few thousandths of a step of where they belong.
    const int decimals = int(std::ceil(std::log10(double(segments)))) + 2;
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

    // The outlines reach 0.4 of a cell or more from the centre and the robots' discs 0.34, so a
    // goal stays visible around the robot parked on it. The line width never falls below one
    // pixel.
    fprintf(output, "  <g id=\"goals\" fill=\"none\" stroke-width=\"%.1f\">\n", std::max(1.0, u * 0.08));
    for (int robot = 1; robot <= robots; ++robot)
    {
        const Point p = layout.pixel(instance.m_goal_arrangement.get_RobotLocation(robot));
        if (tool_instance.m_grid.is_Grid())
            fprintf(output, "    <rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" stroke=\"%s\"/>\n",
                    p.x - u * 0.4, p.y - u * 0.4, u * 0.8, u * 0.8, colour_Of(robot).c_str());
        else
            fprintf(output, "    <circle cx=\"%.1f\" cy=\"%.1f\" r=\"%.1f\" stroke=\"%s\"/>\n", p.x, p.y, u * 0.42,
                    colour_Of(robot).c_str());
    }
    fprintf(output, "  </g>\n");

    // Robots in plan coordinates; each animation holds only the time points where its robot's
    // motion changes, and a robot that never moves has none.
    const double s = layout.m_scale;
    // Translate and scale together compute the same as Layout::pixel, so the animations inside can
    // use short plan coordinates.
    fprintf(output, "  <g id=\"robots\" transform=\"translate(%.2f,%.2f) scale(%.4f)\">\n", layout.m_origin.x,
            layout.m_origin.y, s);
    // One point more than there are segments, reused for each robot and fully overwritten. The
    // index is capped at steps, so the last entry repeats the final position and produces the hold
    // at the end.
    std::vector<Point> path(size_t(segments) + 1);
    for (int robot = 1; robot <= robots; ++robot)
    {
        for (int k = 0; k <= segments; ++k)
            path[size_t(k)] = layout.m_vertices[arrangements[std::min(k, steps)].get_RobotLocation(robot)];
        // The static transform is what a viewer without animation shows; a running
        // animateTransform replaces it.
        fprintf(output, "    <g id=\"robot-%d\" transform=\"translate(%s)\">\n", robot, position_Text(path[0]).c_str());
        // Sizes are divided by the scale because the enclosing group multiplies them again. On a
        // grid the radius is therefore written as 0.34, on the circle as 9.52.
        fprintf(output, "      <circle r=\"%.2f\" fill=\"%s\"/>\n", u * 0.34 / s, colour_Of(robot).c_str());
        // Numbers are written only where the disc can hold them, on grids up to 57 cells long.
        if (u >= 14)
            fprintf(output,
                    "      <text y=\"%.2f\" text-anchor=\"middle\" font-size=\"%.2f\" fill=\"white\">%d</text>\n",
                    u * 0.14 / s, u * 0.38 / s, robot);
        const std::vector<int> kept = turning_Points(path);
        // Two kept points with equal ends mean that the robot stands still throughout. One that
        // leaves and comes back also has equal ends, but its turning points raise the count above
        // two.
        if (kept.size() > 2 || !(path.front() == path.back()))
        {
            fprintf(output,
                    "      <animateTransform attributeName=\"transform\" type=\"translate\" dur=\"%.2fs\" "
                    "repeatCount=\"indefinite\" keyTimes=\"",
                    loop_seconds);
            // Key times and values must have the same number of entries, so both loops run over
            // kept. Columns 0,1,2,2,2 in row 0 give keyTimes "0;0.5;1" and values "0,0;2,0;2,0".
            for (size_t i = 0; i < kept.size(); ++i)
                fprintf(output, "%s%s", i ? ";" : "", key_Time(kept[i], segments, decimals).c_str());
            fprintf(output, "\" values=\"");
            for (size_t i = 0; i < kept.size(); ++i)
                fprintf(output, "%s%s", i ? ";" : "", position_Text(path[size_t(kept[i])]).c_str());
            fprintf(output, "\"/>\n");
        }
        fprintf(output, "    </g>\n");
    }
    fprintf(output, "  </g>\n");

    // The counter: one text per time point, each visible during its own segment.
    fprintf(output, "  <g id=\"counter\" transform=\"translate(40,23)\" font-size=\"15\" fill=\"#202020\">\n");
    for (int k = 0; k <= steps; ++k)
    {
        // Only the text of step 0 starts out visible, which matches the start positions shown by a
        // viewer that does not animate.
        fprintf(output, "    <text visibility=\"%s\">step %d / %d", k == 0 ? "visible" : "hidden", k, steps);
        // With a single segment the one text stays visible and needs no animation.
        if (segments > 1)
        {
            // The end of one text and the start of the next come from the same key_Time call
            // arguments, so they are rounded alike and the texts change over without a gap or an
            // overlap. With 4 steps, step 2 is visible from 0.4 to 0.6.
            std::string from = key_Time(k, segments, decimals), to = key_Time(k + 1, segments, decimals);
            if (k == 0)
                fprintf(
                    output,
                    "<animate attributeName=\"visibility\" calcMode=\"discrete\" values=\"visible;hidden\" keyTimes=\"0;%s\"",
                    to.c_str());
            else if (k < steps)
                fprintf(
                    output,
                    "<animate attributeName=\"visibility\" calcMode=\"discrete\" values=\"hidden;visible;hidden\" keyTimes=\"0;%s;%s\"",
                    from.c_str(), to.c_str());
            else
                fprintf(
                    output,
                    "<animate attributeName=\"visibility\" calcMode=\"discrete\" values=\"hidden;visible\" keyTimes=\"0;%s\"",
                    from.c_str());
            fprintf(output, " dur=\"%.2fs\" repeatCount=\"indefinite\"/>", loop_seconds);
        }
        fprintf(output, "</text>\n");
    }
    fprintf(output, "  </g>\n");
    draw_Controls(output, layout.m_width, steps, loop_seconds);
    fprintf(output, "</svg>\n");
}

} // namespace varno_tool
