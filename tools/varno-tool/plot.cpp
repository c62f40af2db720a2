/*
 * Turns a table of benchmark runs into SVG line charts, four for each map: success rate, two cost
 * ratios and runtime. run_Plot groups the rows by map and series label and collects one sample per
 * run under its agent count. summarize then reduces each group of samples to a point with a mean
 * and a range, and chart_Svg lays the points out and returns the finished text. Cells are reached
 * through column positions looked up once at the start. Sorted containers and colours hashed from
 * names keep series order and styling independent of the order of the rows.
 */
#include "tools/varno-tool/plot.h"

#include "tools/varno-tool/tool_files.h"
#include "tools/varno-tool/tool_io.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace varno_tool
{

namespace
{

/*----------------------------------------------------------------------------*/
// The table

// -1 where the table has no such column.
int column_Index(const std::string &name)
{
    // Searches the built-in column list rather than a file's header, so the result fits rows whose
    // cells stand in that same order.
    int index = 0;
    for (const auto &column : BENCH_COLUMNS)
    {
        if (name == column)
            return index;
        ++index;
    }
    return -1;
}

// Holds positions of cells within a row, not values: m_solved says where to look, not whether a
// run was solved.
struct Columns
{
    int m_map, m_scen, m_agents, m_solver, m_solved, m_makespan, m_makespan_lb, m_soc, m_soc_lb, m_runtime;
    // Optional: they make part of a series' label where the table varies them.
    int m_compress, m_rule;
};

Columns find_Columns(void)
{
    // Pairing member pointers with names lets one loop fill and check the fields. A new required
    // column needs a member and an entry here; without the entry the member would stay
    // uninitialized.
    static const std::pair<int Columns::*, const char *> REQUIRED[] = {
        {&Columns::m_map, "map"},
        {&Columns::m_scen, "scen"},
        {&Columns::m_agents, "agents"},
        {&Columns::m_solver, "solver"},
        {&Columns::m_solved, "solved"},
        {&Columns::m_makespan, "makespan"},
        {&Columns::m_makespan_lb, "makespan_lb"},
        {&Columns::m_soc, "soc"},
        {&Columns::m_soc_lb, "soc_lb"},
        {&Columns::m_runtime, "runtime_s"},
    };
    Columns columns;
    for (const auto &column : REQUIRED)
    {
        columns.*column.first = column_Index(column.second);
        if (columns.*column.first < 0)
            throw ToolError(std::string("plot: result tables have no column ") + column.second);
    }
    // A missing optional column keeps -1, for which field() yields an empty text.
    columns.m_compress = column_Index("compress");
    columns.m_rule = column_Index("rule");
    return columns;
}

// Returns a reference into the row, or to a static empty string for an index of -1 or a row that
// is too short. The row has to outlive the result.
const std::string &field(const std::vector<std::string> &row, int index)
{
    static const std::string NONE;
    return index >= 0 && size_t(index) < row.size() ? row[size_t(index)] : NONE;
}

bool parse_Number(const std::string &text, double &value)
{
    // strtod converts nothing in an empty text and leaves the end at the terminator, which would
    // pass the test below as a valid 0.
    if (text.empty())
        return false;
    char *end = NULL;
    value = strtod(text.c_str(), &end);
    // The whole text must be consumed, so "12abc" fails, and "nan", "inf" and an overflowing
    // "1e999" fail as not finite. The value may have been overwritten even when the result is
    // false.
    return end != NULL && *end == '\0' && std::isfinite(value);
}

// The map's name as a person calls it: no directory, no ".map".
std::string map_Name(const std::string &map)
{
    // "maps/room-32.map" becomes "room-32". A bare ".map" keeps its name, and a text ending in a
    // slash is returned whole instead of as an empty name.
    size_t slash = map.rfind('/');
    std::string name = map.substr(slash == std::string::npos ? 0 : slash + 1);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".map") == 0)
        name.resize(name.size() - 4);
    return name.empty() ? map : name;
}

// Different maps can end up with the same result, as "a b" and "a_b" do, so run_Plot makes the
// names unique. The cast matters because isalnum is undefined for negative char values.
std::string file_Name(const std::string &map)
{
    std::string name = map_Name(map);
    for (char &c : name)
        if (!(isalnum((unsigned char)c) || c == '.' || c == '_' || c == '-'))
            c = '_';
    // Keeps a chart from being named like a hidden file or a relative directory, and gives an
    // empty map name something to stand on.
    if (name.empty() || name[0] == '.')
        name = "_" + name;
    return name;
}

// The values index both KINDS and SeriesData::m_samples, so their order must match the rows of
// KINDS. METRICS is the count and has to stay last.
enum Metric
{
    SUCCESS,
    MAKESPAN,
    SOC,
    RUNTIME,
    METRICS
};

// m_file starts the chart's file name, and m_counted is the caption over the run counts below the
// plot.
struct ChartKind
{
    const char *m_file, *m_title, *m_axis, *m_counted;
};

const ChartKind KINDS[METRICS] = {
    {"success", "success rate", "runs solved (%)", "runs per point"},
    {"makespan", "makespan / lower bound", "makespan / makespan_lb", "solved runs per point"},
    {"soc", "sum of costs / lower bound", "soc / soc_lb", "solved runs per point"},
    {"runtime", "runtime of the solved runs", "runtime (s, log scale)", "solved runs per point"},
};

// The value is 0 or 1 for success, a quotient for the two cost metrics, and seconds for the
// runtime. The scenario is kept so that summarize can average within it.
struct Sample
{
    std::string m_scenario;
    double m_value;
};

struct SeriesData
{
    // Solver and variant are kept apart from the label because the solver picks the colour and the
    // variant picks the dash.
    std::string m_label, m_solver, m_variant;
    // agents -> the runs' values
    std::map<long, std::vector<Sample>> m_samples[METRICS];
};

/*----------------------------------------------------------------------------*/
// Points and scales

struct Point
{
    double m_agents, m_mean, m_low, m_high;
    int m_runs, m_scenarios;
    bool m_bar;
};

// The mean of the runs; the range of the scenarios' own means. A bar needs two scenarios that
// differ, and (for shares) a scenario of more than one run.
Point summarize(long agents, const std::vector<Sample> &samples, bool bar_needs_repeats)
{
    // Maps each scenario to the sum and number of its values; a new entry starts at zero for both.
    std::map<std::string, std::pair<double, int>> scenarios;
    double sum = 0;
    for (const Sample &sample : samples)
    {
        sum += sample.m_value;
        scenarios[sample.m_scenario].first += sample.m_value;
        ++scenarios[sample.m_scenario].second;
    }
    Point point;
    point.m_agents = double(agents);
    point.m_runs = int(samples.size());
    point.m_scenarios = int(scenarios.size());
    // Each run weighs the same, not each scenario: three runs of 1 in one scenario and one run of
    // 0 in another give 0.75, with a range from 0 to 1. The samples must not be empty; run_Plot
    // creates an entry by adding a sample to it.
    point.m_mean = sum / double(samples.size());
    point.m_low = 1e300;
    point.m_high = -1e300;
    bool repeats = false;
    for (const auto &scenario : scenarios)
    {
        double mean = scenario.second.first / scenario.second.second;
        point.m_low = std::min(point.m_low, mean);
        point.m_high = std::max(point.m_high, mean);
        repeats = repeats || scenario.second.second > 1;
    }
    // With one run per scenario a share is 0 or 1, so a bar would span the whole chart as soon as
    // two scenarios disagree. Requiring a repeated scenario avoids that.
    point.m_bar = scenarios.size() > 1 && point.m_low < point.m_high && (repeats || !bar_needs_repeats);
    // A range that is not drawn collapses to the mean, so it cannot stretch the y axis, which is
    // fitted to the low and high values.
    if (!point.m_bar)
        point.m_low = point.m_high = point.m_mean;
    return point;
}

struct Axis
{
    double m_low = 0, m_high = 1;
    bool m_log = false;
    std::vector<std::pair<double, std::string>> m_ticks;

    // 0 at m_low, 1 at m_high.
    double fraction(double value) const
    {
        // Values below the lower end are clamped, since a logarithm of 0 or less is undefined. The
        // linear branch does not clamp. Both need m_low < m_high, and a log axis needs both ends
        // above 0.
        if (m_log)
            return (std::log10(std::max(value, m_low)) - std::log10(m_low)) / (std::log10(m_high) - std::log10(m_low));
        return (value - m_low) / (m_high - m_low);
    }
};

std::string tick_Label(double value, int decimals, const char *suffix = "")
{
    char text[64];
    // Fixed notation of a huge value would not fit the buffer, so from 1e12 on the label has three
    // significant digits.
    if (std::fabs(value) < 1e12)
        snprintf(text, sizeof(text), "%.*f%s", decimals, value, suffix);
    else
        snprintf(text, sizeof(text), "%.3g%s", value, suffix);
    return text;
}

// 1, 2 or 5 times a power of ten, so that about `target` steps span `span`.
double round_Step(double span, int target)
{
    // The factor is rounded up, so the steps do not outnumber the target over the span: 70 over 6
    // is 11.67, with power 10 and factor 1.167, giving a step of 20. The span must be above 0 for
    // the logarithm.
    double raw = span / target;
    double power = std::pow(10.0, std::floor(std::log10(raw)));
    double f = raw / power;
    return (f <= 1.0 ? 1.0 : f <= 2.0 ? 2.0 : f <= 5.0 ? 5.0 : 10.0) * power;
}

// Ticks at whole multiples of a round step from below `low` to above `high`; the range reaches
// a little past the outer ticks so that no point sits on the frame. `whole`: steps of at least 1.
Axis linear_Axis(double low, double high, int target, bool whole)
{
    // A single agent count gives no span to divide. For 50 the pad is 5, the range 45 to 55, the
    // step 2, and the ticks run from 44 to 56.
    if (!(high > low))
    {
        double pad = std::max(std::fabs(low) * 0.1, whole ? 1.0 : 0.1);
        low -= pad;
        high += pad;
    }
    double step = round_Step(high - low, target);
    if (whole)
        step = std::max(step, 1.0);
    // The small tolerance absorbs rounding in the quotient: 0.3 / 0.1 comes out just under 3, and
    // a plain floor would add a needless tick at 2.
    long first = long(std::floor(low / step + 1e-9)), last = long(std::ceil(high / step - 1e-9));
    // As many decimals as the step needs: 0.05 gives 2, while 20 gives a negative count that is
    // raised to 0.
    int decimals = std::max(0, int(-std::floor(std::log10(step) + 1e-9)));
    Axis axis;
    for (long k = first; k <= last; ++k)
    {
        double value = double(k) * step;
        axis.m_ticks.push_back({value, tick_Label(k == 0 ? 0.0 : value, decimals)});
    }
    double span = double(last - first) * step;
    axis.m_low = double(first) * step - 0.03 * span;
    axis.m_high = double(last) * step + 0.03 * span;
    return axis;
}

// The samples are shares from 0 to 1 and only the labels are in percent. The fixed range makes
// success charts of different maps comparable.
Axis percent_Axis(void)
{
    Axis axis;
    for (int k = 0; k <= 100; k += 20)
        axis.m_ticks.push_back({k / 100.0, tick_Label(k, 0, "%")});
    axis.m_low = -0.03;
    axis.m_high = 1.03;
    return axis;
}

// Decades around the values; 2 and 5 times them too where there are at most two decades.
Axis log_Axis(double low, double high)
{
    // The logarithm needs a positive argument, and raising the upper end to the lower one keeps
    // the exponents below in order.
    low = std::max(low, 1e-6);
    high = std::max(high, low);
    // Values from 0.02 to 3 give the exponents -2 and 1, so the ticks are 0.01, 0.1, 1 and 10;
    // three decades are too many for the steps in between.
    int e0 = int(std::floor(std::log10(low) + 1e-9)), e1 = int(std::ceil(std::log10(high) - 1e-9));
    // A range that sits on one power of ten, such as 1 to 1, would have no width, so it gets a
    // full decade.
    if (e1 <= e0)
        e1 = e0 + 1;
    Axis axis;
    axis.m_log = true;
    // The padding is added to the exponent because positions on this axis are linear in the
    // logarithm.
    const double pad = 0.03 * (e1 - e0);
    axis.m_low = std::pow(10.0, e0 - pad);
    axis.m_high = std::pow(10.0, e1 + pad);
    // Multiples of 2 and 5 stop before the last exponent, or they would lie beyond the top decade.
    for (int e = e0; e <= e1; ++e)
        for (double m : {1.0, 2.0, 5.0})
            if (m == 1.0 || (e < e1 && e1 - e0 <= 2))
                axis.m_ticks.push_back({m * std::pow(10.0, e), tick_Label(m * std::pow(10.0, e), std::max(0, -e))});
    return axis;
}

/*----------------------------------------------------------------------------*/
// Text

std::string xml_Escape(const std::string &text)
{
    // Serves element text and double-quoted attributes, hence the escaped quote. Bytes of
    // multi-byte UTF-8 characters pass through unchanged; the unsigned cast keeps them from
    // looking like control characters where char is signed.
    std::string result;
    for (char c : text)
        switch (c)
        {
        case '<':
            result += "&lt;";
            break;
        case '>':
            result += "&gt;";
            break;
        case '&':
            result += "&amp;";
            break;
        case '"':
            result += "&quot;";
            break;
        default:
            // Control characters have no place in XML 1.0 text.
            if ((unsigned char)c >= 0x20 || c == '\t')
                result += c;
        }
    return result;
}

// Splits UTF-8 into characters by gluing each continuation byte (binary 10xxxxxx) to the entry
// before it, so a two-byte letter counts once in width estimates and is not cut in half by
// fit_Text. Malformed input is not rejected; a stray continuation byte at the start becomes its
// own entry.
std::vector<std::string> code_Points(const std::string &text)
{
    std::vector<std::string> points;
    for (char c : text)
        if (((unsigned char)c & 0xc0) == 0x80 && !points.empty())
            points.back() += c;
        else
            points.push_back(std::string(1, c));
    return points;
}

// A sans-serif character is about 0.6 of the font size wide on average.
double text_Width(const std::string &text, double size) { return double(code_Points(text).size()) * 0.6 * size; }

// The text, or its start and end around an ellipsis where it would be wider than `width`.
std::string fit_Text(const std::string &text, double size, double width)
{
    if (text_Width(text, size) <= width)
        return text;
    std::vector<std::string> points = code_Points(text);
    // One character of the budget goes to the ellipsis. At size 12 and width 100 there is room for
    // 13.9 characters, so 12 are kept, 6 from each end. At least two are kept, even where that
    // exceeds the width.
    size_t keep = size_t(std::max(2.0, width / (0.6 * size) - 1.0));
    // A short text under a tiny width can have no more characters than are kept; cutting it would
    // save nothing.
    if (keep >= points.size())
        return text;
    std::string result;
    for (size_t k = 0; k < (keep + 1) / 2; ++k)
        result += points[k];
    result += "\u2026";
    for (size_t k = points.size() - keep / 2; k < points.size(); ++k)
        result += points[k];
    return result;
}

std::string coordinate(double value)
{
    char text[32];
    snprintf(text, sizeof(text), "%.1f", value);
    std::string result = text;
    if (result.size() > 2 && result.compare(result.size() - 2, 2, ".0") == 0)
        result.resize(result.size() - 2);
    // A small negative such as -0.04 prints as "-0.0" and loses its decimal above, leaving a sign
    // that means nothing.
    return result == "-0" ? "0" : result;
}

std::string value_Text(double value)
{
    char text[32];
    snprintf(text, sizeof(text), "%.4g", value);
    return text;
}

/*----------------------------------------------------------------------------*/
// Colours: a solver's follows from its name alone

uint32_t name_Hash(const std::string &text)
{
    // Unsigned arithmetic wraps, so the result is the same on every platform, which std::hash does
    // not promise. Changing the constants would recolour the charts of solvers without a fixed
    // colour.
    uint32_t hash = 2166136261u;
    for (char c : text)
        hash = (hash ^ (unsigned char)c) * 16777619u;
    return hash;
}

std::string solver_Colour(const std::string &solver)
{
    static const std::pair<const char *, const char *> KNOWN[] = {
        {"lacam", "#0072b2"}, {"push-rotate", "#d55e00"}, {"sat", "#009e73"},     {"whca", "#cc79a7"},
        {"hca", "#e69f00"},   {"astar", "#56b4e9"},       {"idastar", "#332288"}, {"id", "#8c564b"},
    };
    static const char *const OTHERS[] = {"#e41a1c", "#4daf4a", "#984ea3", "#a6761d",
                                         "#555555", "#1b9e77", "#f781bf", "#17becf"};
    for (const auto &known : KNOWN)
        if (solver == known.first)
            return known.second;
    // Two solvers outside the fixed list can share a colour. Adding or removing an entry changes
    // the modulus and so moves the colours of others.
    return OTHERS[name_Hash(solver) % (sizeof(OTHERS) / sizeof(OTHERS[0]))];
}

// Solid for no compression and no rule; otherwise a dash that follows from their names.
std::string variant_Dash(const std::string &variant)
{
    static const char *const DASHES[] = {"7 3", "2 2.5", "9 3 2 3", "4 4", "12 4", "1.5 3 6 3"};
    // The test is for the exact text: once the table has several rules, a variant such as "none /
    // strict" is hashed like other names and gets a dash.
    if (variant.empty() || variant == "none")
        return "";
    return DASHES[name_Hash(variant) % (sizeof(DASHES) / sizeof(DASHES[0]))];
}

/*----------------------------------------------------------------------------*/
// A chart

struct ChartSeries
{
    // Borrowed from the map in run_Plot, which must outlive the chart. The points come in
    // ascending agent count, so the polyline runs from left to right.
    const SeriesData *m_data;
    std::vector<Point> m_points;
};

const char *const FONT = "DejaVu Sans, Arial, Helvetica, sans-serif";

// agents: the lowest and highest count of the map's runs, so that its charts share an x axis.
std::string chart_Svg(const std::string &map, const ChartKind &kind, Metric metric,
                      const std::vector<ChartSeries> &series, std::pair<double, double> agents)
{
    // The plot area has a fixed size in pixels; the image grows in width with the legend and in
    // height with the rows of counts or the legend.
    const double LEFT = 74, PLOT_W = 440, PLOT_H = 280, TOP = 62, GAP = 18, LEGEND_ROW = 18, COUNT_ROW = 14;
    double legend_w = 90;
    // The 34 is the 28 pixels from the legend's edge to its text plus 6 spare. The same number is
    // subtracted when the label is fitted, so both places change together.
    for (const ChartSeries &s : series)
        legend_w = std::max(legend_w, text_Width(s.m_data->m_label, 12) + 34);
    legend_w = std::min(legend_w, 280.0);
    const double width = LEFT + PLOT_W + GAP + legend_w + 8;

    // The counts: one row for all series where they agree at every agent count.
    std::set<double> xs;
    // Taken from the ranges and not the means, so the ends of the bars fit too. Without points
    // these start values remain, and the axes below must not use them.
    double y_low = 1e300, y_high = -1e300;
    for (const ChartSeries &s : series)
        for (const Point &p : s.m_points)
        {
            xs.insert(p.m_agents);
            y_low = std::min(y_low, p.m_low);
            y_high = std::max(y_high, p.m_high);
        }
    bool bars = false;
    for (const ChartSeries &s : series)
        for (const Point &p : s.m_points)
            bars = bars || p.m_bar;
    // Each agent count gets one entry per series, in series order, with 0 where a series has no
    // point. The table at the end indexes these lists by row.
    std::map<double, std::vector<int>> counts;
    for (double x : xs)
        for (const ChartSeries &s : series)
        {
            int runs = 0;
            for (const Point &p : s.m_points)
                if (p.m_agents == x)
                    runs = p.m_runs;
            counts[x].push_back(runs);
        }
    // A missing point counts as 0 and so breaks the agreement: 25 and 25 share a row, while 25 and
    // 24, or 25 and none, need one row per series.
    bool uniform = true;
    for (const auto &count : counts)
        uniform = uniform
            && std::all_of(count.second.begin(), count.second.end(), [&](int n) { return n == count.second.front(); });
    const size_t count_rows = xs.empty() ? 0 : uniform ? 1 : series.size();
    const double table_top = TOP + PLOT_H + 60;
    // The legend stands beside the plot and can reach further down than the counts. One row of
    // counts needs 402 + 14 + 16 = 432 pixels, but 25 series need 62 + 450 + 20 = 532.
    const double height = std::max(table_top + COUNT_ROW * double(count_rows) + 16,
                                   TOP + LEGEND_ROW * double(series.size()) + 20);

    Axis x_axis = linear_Axis(agents.first, agents.second, 6, true);
    Axis y_axis;
    if (metric == SUCCESS)
        y_axis = percent_Axis();
    else if (metric == RUNTIME)
        y_axis = xs.empty() ? log_Axis(0.01, 1) : log_Axis(y_low, y_high);
    else
        // A ratio to a lower bound starts at 1, where the plan meets the bound.
        y_axis = xs.empty() ? linear_Axis(1, 2, 5, false)
                            : linear_Axis(std::min(1.0, y_low), std::max(y_high, std::min(1.0, y_low) + 0.1), 5, false);
    auto px = [&](double x) { return LEFT + x_axis.fraction(x) * PLOT_W; };
    // SVG's y grows downwards, so the fraction is flipped: the top of the axis lands at 62 and the
    // bottom at 342.
    auto py = [&](double y) { return TOP + (1.0 - y_axis.fraction(y)) * PLOT_H; };

    const std::string title = map + ": " + kind.m_title;
    // Bold letters run a little wider than the estimate of plain ones.
    double title_size = 15;
    // Tries 15, 14 and 13. If the title is still too wide, the map's name is shortened below and
    // the metric's name stays whole; the title element keeps the full text.
    while (title_size > 13 && text_Width(title, title_size * 1.08) > width - 2 * 12)
        title_size -= 1;
    const std::string suffix = std::string(": ") + kind.m_title;
    const std::string shown_map = fit_Text(map, title_size * 1.08,
                                           width - 2 * 12 - text_Width(suffix, title_size * 1.08));

    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\""
        + coordinate(width) + "\" height=\"" + coordinate(height) + "\" viewBox=\"0 0 " + coordinate(width) + " "
        + coordinate(height) + "\" font-family=\"" + FONT + "\" font-size=\"12\">\n";
    svg += "<title>" + xml_Escape(title) + "</title>\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg += "<text class=\"title\" x=\"12\" y=\"24\" font-size=\"" + coordinate(title_size) + "\" font-weight=\"bold\">"
        + xml_Escape(shown_map + suffix) + "</text>\n";
    svg += std::string("<text class=\"subtitle\" x=\"12\" y=\"42\" font-size=\"11\" fill=\"#555555\">")
        + (metric == SUCCESS ? "share of the runs per point" : "mean of the runs per point")
        + (bars ? "; bars: lowest to highest mean of a scenario" : "") + "</text>\n";

    // Grid lines and ticks.
    svg += "<g class=\"grid\" stroke=\"#e4e4e4\">\n";
    for (const auto &tick : y_axis.m_ticks)
        svg += "<line x1=\"" + coordinate(LEFT) + "\" x2=\"" + coordinate(LEFT + PLOT_W) + "\" y1=\""
            + coordinate(py(tick.first)) + "\" y2=\"" + coordinate(py(tick.first)) + "\"/>\n";
    for (const auto &tick : x_axis.m_ticks)
        svg += "<line x1=\"" + coordinate(px(tick.first)) + "\" x2=\"" + coordinate(px(tick.first)) + "\" y1=\""
            + coordinate(TOP) + "\" y2=\"" + coordinate(TOP + PLOT_H) + "\"/>\n";
    svg += "</g>\n<rect class=\"frame\" x=\"" + coordinate(LEFT) + "\" y=\"" + coordinate(TOP) + "\" width=\""
        + coordinate(PLOT_W) + "\" height=\"" + coordinate(PLOT_H) + "\" fill=\"none\" stroke=\"#333333\"/>\n";
    svg += "<g class=\"y-ticks\" text-anchor=\"end\">\n";
    // An SVG text's y is its baseline, so the 4 pixels down centre the digits on the grid line.
    for (const auto &tick : y_axis.m_ticks)
        svg += "<text x=\"" + coordinate(LEFT - 7) + "\" y=\"" + coordinate(py(tick.first) + 4) + "\">" + tick.second
            + "</text>\n";
    svg += "</g>\n<g class=\"x-ticks\" text-anchor=\"middle\">\n";
    for (const auto &tick : x_axis.m_ticks)
        svg += "<text x=\"" + coordinate(px(tick.first)) + "\" y=\"" + coordinate(TOP + PLOT_H + 17) + "\">"
            + tick.second + "</text>\n";
    svg += "</g>\n<text class=\"x-label\" x=\"" + coordinate(LEFT + PLOT_W / 2) + "\" y=\""
        + coordinate(TOP + PLOT_H + 36) + "\" text-anchor=\"middle\">agents</text>\n";
    svg += "<text class=\"y-label\" transform=\"translate(18," + coordinate(TOP + PLOT_H / 2)
        + ") rotate(-90)\" text-anchor=\"middle\">" + xml_Escape(kind.m_axis) + "</text>\n";
    // A map where no run was solved still gets its charts, with the usual agent axis and this note
    // in place of points.
    if (xs.empty())
        svg += "<text x=\"" + coordinate(LEFT + PLOT_W / 2) + "\" y=\"" + coordinate(TOP + PLOT_H / 2)
            + "\" text-anchor=\"middle\" fill=\"#777777\">no " + (metric == SUCCESS ? "runs" : "solved runs")
            + "</text>\n";

    // Series: neighbours a few pixels apart, so that equal points and their bars stay apart.
    const double legend_x = LEFT + PLOT_W + GAP;
    for (size_t k = 0; k < series.size(); ++k)
    {
        const SeriesData &data = *series[k].m_data;
        const std::string colour = solver_Colour(data.m_solver), dash = variant_Dash(data.m_variant);
        const std::string dashing = dash.empty() ? "" : " stroke-dasharray=\"" + dash + "\"";
        // Offsets are centred on the true position: three series get -4, 0 and 4 pixels. From five
        // series on the gap shrinks, so that the group stays within 16 pixels; eight series are 2
        // apart.
        const double shift = (double(k) - double(series.size() - 1) / 2.0) * std::min(4.0, 16.0 / series.size());
        svg += "<g class=\"series\" data-label=\"" + xml_Escape(data.m_label) + "\" stroke=\"" + colour + "\" fill=\""
            + colour + "\">\n<title>" + xml_Escape(data.m_label) + "</title>\n";
        svg += "<polyline fill=\"none\" stroke-width=\"1.8\"" + dashing + " points=\"";
        for (const Point &p : series[k].m_points)
            svg += coordinate(px(p.m_agents) + shift) + "," + coordinate(py(p.m_mean)) + " ";
        svg += "\"/>\n";
        for (const Point &p : series[k].m_points)
        {
            const double x = px(p.m_agents) + shift;
            // One path draws the vertical line and a cap of 6 pixels at each end, starting 3 to
            // the left. It precedes the circle, so the marker lies on top.
            if (p.m_bar)
                svg += "<path class=\"range\" stroke-width=\"1.2\" fill=\"none\" d=\"M" + coordinate(x) + " "
                    + coordinate(py(p.m_low)) + "V" + coordinate(py(p.m_high)) + "M" + coordinate(x - 3) + " "
                    + coordinate(py(p.m_low)) + "h6M" + coordinate(x - 3) + " " + coordinate(py(p.m_high)) + "h6\"/>\n";
            svg += "<circle cx=\"" + coordinate(x) + "\" cy=\"" + coordinate(py(p.m_mean)) + "\" r=\"3.2\" data-n=\""
                + std::to_string(p.m_runs) + "\"><title>" + xml_Escape(data.m_label) + ", " + value_Text(p.m_agents)
                + " agents: " + value_Text(metric == SUCCESS ? 100 * p.m_mean : p.m_mean)
                + (metric == SUCCESS ? "%" : "") + " over " + std::to_string(p.m_runs) + " runs in "
                + std::to_string(p.m_scenarios) + " scenarios"
                + (p.m_bar ? ", scenarios from " + value_Text(p.m_low) + " to " + value_Text(p.m_high) : "")
                + "</title></circle>\n";
        }
        // The legend entry sits inside the series' group and inherits its stroke and fill, so line
        // and legend cannot differ in colour.
        const double ly = TOP + 8 + LEGEND_ROW * double(k);
        svg += "<g class=\"legend\">\n<line x1=\"" + coordinate(legend_x) + "\" x2=\"" + coordinate(legend_x + 22)
            + "\" y1=\"" + coordinate(ly) + "\" y2=\"" + coordinate(ly) + "\" stroke-width=\"1.8\"" + dashing
            + "/>\n<circle cx=\"" + coordinate(legend_x + 11) + "\" cy=\"" + coordinate(ly) + "\" r=\"3.2\"/>\n";
        // The group's stroke would outline the letters, so it is switched off for the text.
        svg += "<text x=\"" + coordinate(legend_x + 28) + "\" y=\"" + coordinate(ly + 4) + "\" stroke=\"none\">"
            + xml_Escape(fit_Text(data.m_label, 12, legend_w - 34)) + "</text>\n</g>\n</g>\n";
    }

    // The runs behind each point.
    if (count_rows > 0)
    {
        svg += "<g class=\"counts\" font-size=\"10.5\">\n<text x=\"" + coordinate(LEFT) + "\" y=\""
            + coordinate(table_top) + "\" fill=\"#555555\">" + kind.m_counted
            + (uniform && series.size() > 1 ? ", every series" : "") + ":</text>\n";
        for (size_t row = 0; row < count_rows; ++row)
        {
            const double y = table_top + COUNT_ROW * double(row + 1);
            // A shared row belongs to no single series and gets a neutral colour. Its numbers come
            // from the first series, which stands for all of them.
            const std::string colour = uniform ? "#333333" : solver_Colour(series[row].m_data->m_solver);
            svg += "<g class=\"count-row\" fill=\"" + colour + "\" text-anchor=\"middle\""
                + (uniform ? std::string() : " data-label=\"" + xml_Escape(series[row].m_data->m_label) + "\"") + ">\n";
            for (const auto &count : counts)
                svg += "<text x=\"" + coordinate(px(count.first)) + "\" y=\"" + coordinate(y) + "\">"
                    + std::to_string(count.second[row]) + "</text>\n";
            if (!uniform)
                svg += "<text x=\"" + coordinate(legend_x) + "\" y=\"" + coordinate(y) + "\" text-anchor=\"start\">"
                    + xml_Escape(fit_Text(series[row].m_data->m_label, 10.5, legend_w)) + "</text>\n";
            svg += "</g>\n";
        }
        svg += "</g>\n";
    }
    svg += "</svg>\n";
    return svg;
}

} // namespace

int run_Plot(const PlotOptions &options)
{
    std::vector<std::vector<std::string>> rows = read_ResultTable(options.m_table, true);
    if (rows.empty())
        throw ToolError("result table " + quoted(options.m_table) + " has no rows to plot");
    const Columns columns = find_Columns();
    // A run measured twice counts twice in every average: said, not hidden.
    std::set<std::vector<std::string>> keys;
    // insert reports false for a key already present, so the first row with a key is not counted.
    int repeated = 0;
    for (const auto &row : rows)
        repeated += keys.insert(key_Of(row)).second ? 0 : 1;
    if (repeated > 0)
        fprintf(stderr,
                "varno-tool: warning: %d rows of %s repeat the key of an earlier row; they are plotted as "
                "further measurements\n",
                repeated, quoted(options.m_table).c_str());

    // A compression shows in the labels once any run has one; a rule once the table has two.
    bool compressions = false;
    // Collected in a pass of its own, because the label of the first row already depends on what
    // later rows hold.
    std::set<std::string> rules;
    for (const auto &row : rows)
    {
        compressions = compressions || (columns.m_compress >= 0 && field(row, columns.m_compress) != "none");
        if (columns.m_rule >= 0)
            rules.insert(field(row, columns.m_rule));
    }

    // map -> series label -> its runs
    std::map<std::string, std::map<std::string, SeriesData>> maps;
    std::set<std::string> labels;
    for (const auto &row : rows)
    {
        double agents;
        const std::string &agents_text = field(row, columns.m_agents);
        // Refuses fractions such as 32.5 as well as negatives. The upper limit keeps the later
        // conversion to long in range even where long has 32 bits.
        if (!parse_Number(agents_text, agents) || agents < 0 || agents > 1e9 || agents != std::floor(agents))
            throw ToolError("result table " + quoted(options.m_table) + ": agents " + quoted(agents_text)
                            + " is not a count");
        SeriesData series;
        series.m_solver = field(row, columns.m_solver);
        if (compressions)
            series.m_variant = field(row, columns.m_compress);
        // With compressions and several rules, solver "lacam", compress "none" and rule "strict"
        // give the label "lacam / none / strict".
        if (rules.size() > 1)
            series.m_variant += (series.m_variant.empty() ? "" : " / ") + field(row, columns.m_rule);
        series.m_label = series.m_solver + (series.m_variant.empty() ? "" : " / " + series.m_variant);
        labels.insert(series.m_label);
        // emplace leaves an existing entry alone and returns it, so later rows add to the first
        // one's samples. The key is the full map cell, so maps of the same name in different
        // directories stay separate.
        SeriesData &target = maps[field(row, columns.m_map)].emplace(series.m_label, series).first->second;

        const long count = long(agents);
        const std::string &scenario = field(row, columns.m_scen);
        const bool solved = field(row, columns.m_solved) == "1";
        // Unsolved runs enter here as 0 and nowhere else. The success rate thus covers all runs,
        // the other metrics the solved ones, and their counts per point can differ.
        target.m_samples[SUCCESS][count].push_back({scenario, solved ? 1.0 : 0.0});
        if (!solved)
            continue;
        // Values past any real run are left out rather than stretching the axis to infinity.
        auto ratio = [&](int value_column, int bound_column, Metric metric) {
            double value, bound;
            // An unreadable cell drops the run from this metric alone; it still counts in the
            // others.
            if (!parse_Number(field(row, value_column), value) || !parse_Number(field(row, bound_column), bound))
                return;
            // 12 against a bound of 10 gives 1.2. A bound of 0 cannot be divided by, and such a
            // run is entered as 1.
            double r = bound > 0 ? value / bound : 1.0;
            if (std::fabs(r) < 1e12)
                target.m_samples[metric][count].push_back({scenario, r});
        };
        ratio(columns.m_makespan, columns.m_makespan_lb, MAKESPAN);
        ratio(columns.m_soc, columns.m_soc_lb, SOC);
        double runtime;
        // The runtime axis is logarithmic and cannot show 0, so very short times are raised to
        // 0.0001 seconds.
        if (parse_Number(field(row, columns.m_runtime), runtime) && runtime < 1e12)
            target.m_samples[RUNTIME][count].push_back({scenario, std::max(runtime, 1e-4)});
    }

    const std::string &directory = options.m_directory;
    // Every row has been read by now, so a table refused for a bad agent count leaves no directory
    // or charts behind.
    ensure_Directory(directory);
    int files = 0;
    std::set<std::string> used;
    for (const auto &map : maps)
    {
        std::string name = file_Name(map.first);
        // The first map keeps the plain name and later ones that collide get "-2", "-3" and so on.
        // Maps come in sorted order, so the numbering does not depend on the rows.
        for (int n = 2; !used.insert(name).second; ++n)
            name = file_Name(map.first) + "-" + std::to_string(n);
        // Every row added a success sample, so each map has at least one agent count and these
        // start values are replaced.
        std::pair<double, double> agents(1e300, -1e300);
        for (const auto &data : map.second)
            for (const auto &point : data.second.m_samples[SUCCESS])
                agents = {std::min(agents.first, double(point.first)), std::max(agents.second, double(point.first))};
        for (int metric = 0; metric < METRICS; ++metric)
        {
            // In label order, which no order of the rows changes.
            std::vector<ChartSeries> series;
            for (const auto &data : map.second)
            {
                // A series without samples for this metric stays in with no points, so the legend
                // and the offsets agree across the map's four charts.
                ChartSeries chart_series{&data.second, {}};
                for (const auto &point : data.second.m_samples[metric])
                    chart_series.m_points.push_back(summarize(point.first, point.second, metric == SUCCESS));
                series.push_back(chart_series);
            }
            const ChartKind &kind = KINDS[metric];
            std::string path = directory + "/" + kind.m_file + "-" + name + ".svg";
            write_TextFile(path, chart_Svg(map_Name(map.first), kind, Metric(metric), series, agents));
            progress("plot: wrote %s", quoted(path).c_str());
            ++files;
        }
    }
    // A label used on several maps counts as one series here.
    printf("rows: %zu\nmaps: %zu\nseries: %zu\ncharts: %d\n", rows.size(), maps.size(), labels.size(), files);
    return 0;
}

} // namespace varno_tool
