#include "tools/varno-tool/plot.h"

#include "tools/varno-tool/tool_files.h"
#include "tools/varno-tool/tool_io.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sys/stat.h>

namespace varno_tool
{

namespace
{

// Column positions in the result table.
const int MAP = 0, AGENTS = 2, SOLVER = 3, COMPRESS = 4, SOLVED = 6, MAKESPAN = 7, MAKESPAN_LB = 8, RUNTIME = 12;

const char *const COLOURS[] = {"#1f77b4", "#d62728", "#2ca02c", "#ff7f0e", "#9467bd",
                               "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf"};

std::string xml_Escape(const std::string &text)
{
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

std::string file_Name(const std::string &map)
{
    std::string name = map.substr(map.rfind('/') == std::string::npos ? 0 : map.rfind('/') + 1);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".map") == 0)
        name.resize(name.size() - 4);
    for (char &c : name)
        if (!(isalnum((unsigned char)c) || c == '.' || c == '_' || c == '-'))
            c = '_';
    if (name.empty() || name[0] == '.')
        name = "_" + name;
    return name;
}

struct Series
{
    std::string m_label;
    // agents -> the values of that point
    std::map<int, std::vector<double>> m_values;
};

struct Chart
{
    std::string m_title, m_y_label;
    bool m_log = false;
    std::vector<Series> m_series;
};

std::string number(double value)
{
    char text[32];
    snprintf(text, sizeof(text), "%.4g", value);
    return text;
}

std::string chart_Svg(const Chart &chart)
{
    const double width = 640, height = 420, left = 70, right = 190, top = 40, bottom = 50;
    const double plot_w = width - left - right, plot_h = height - top - bottom;
    double x_low = 1e300, x_high = -1e300, y_low = 1e300, y_high = -1e300;
    for (const Series &series : chart.m_series)
        for (const auto &point : series.m_values)
        {
            double mean = 0;
            for (double v : point.second)
                mean += v;
            mean /= double(point.second.size());
            x_low = std::min(x_low, double(point.first));
            x_high = std::max(x_high, double(point.first));
            y_low = std::min(y_low, mean);
            y_high = std::max(y_high, mean);
        }
    if (x_low > x_high)
        x_low = 0, x_high = 1, y_low = chart.m_log ? 0.001 : 0, y_high = 1;
    if (x_high == x_low)
        x_low -= 1, x_high += 1;
    if (chart.m_log)
    {
        y_low = std::pow(10.0, std::floor(std::log10(std::max(y_low, 1e-6))));
        y_high = std::pow(10.0, std::ceil(std::log10(std::max(y_high, y_low * 10.0))));
        if (y_high <= y_low)
            y_high = y_low * 10.0;
    }
    else
    {
        y_low = std::min(0.0, y_low);
        y_high = y_high <= y_low ? y_low + 1.0 : y_high * 1.05;
    }
    auto px = [&](double x) { return left + (x - x_low) / (x_high - x_low) * plot_w; };
    auto py = [&](double y) {
        double f = chart.m_log
            ? (std::log10(std::max(y, y_low)) - std::log10(y_low)) / (std::log10(y_high) - std::log10(y_low))
            : (y - y_low) / (y_high - y_low);
        return top + (1.0 - f) * plot_h;
    };

    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\""
        + number(width) + "\" height=\"" + number(height) + "\" viewBox=\"0 0 " + number(width) + " " + number(height)
        + "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    svg += "<title>" + xml_Escape(chart.m_title) + "</title>\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg += "<text x=\"" + number(left) + "\" y=\"24\" font-size=\"14\">" + xml_Escape(chart.m_title) + "</text>\n";
    svg += "<g class=\"axes\" stroke=\"black\" fill=\"none\">\n<rect x=\"" + number(left) + "\" y=\"" + number(top)
        + "\" width=\"" + number(plot_w) + "\" height=\"" + number(plot_h) + "\"/>\n</g>\n";
    // Ticks: the agent counts that occur on x; five steps or the decades on y.
    std::set<int> xs;
    for (const Series &series : chart.m_series)
        for (const auto &point : series.m_values)
            xs.insert(point.first);
    svg += "<g class=\"ticks\">\n";
    for (int x : xs)
        svg += "<text x=\"" + number(px(x)) + "\" y=\"" + number(top + plot_h + 16) + "\" text-anchor=\"middle\">"
            + std::to_string(x) + "</text>\n";
    std::vector<double> ys;
    if (chart.m_log)
        for (double y = y_low; y <= y_high * 1.0001; y *= 10.0)
            ys.push_back(y);
    else
        for (int k = 0; k <= 5; ++k)
            ys.push_back(y_low + (y_high - y_low) * k / 5.0);
    for (double y : ys)
        svg += "<text x=\"" + number(left - 6) + "\" y=\"" + number(py(y) + 4) + "\" text-anchor=\"end\">" + number(y)
            + "</text>\n<line x1=\"" + number(left) + "\" x2=\"" + number(left + plot_w) + "\" y1=\"" + number(py(y))
            + "\" y2=\"" + number(py(y)) + "\" stroke=\"#dddddd\"/>\n";
    svg += "<text x=\"" + number(left + plot_w / 2) + "\" y=\"" + number(height - 12)
        + "\" text-anchor=\"middle\">agents</text>\n";
    svg += "<text transform=\"translate(16," + number(top + plot_h / 2) + ") rotate(-90)\" text-anchor=\"middle\">"
        + xml_Escape(chart.m_y_label) + "</text>\n</g>\n";

    for (size_t k = 0; k < chart.m_series.size(); ++k)
    {
        const Series &series = chart.m_series[k];
        const char *colour = COLOURS[k % (sizeof(COLOURS) / sizeof(COLOURS[0]))];
        svg += "<g class=\"series\" data-label=\"" + xml_Escape(series.m_label) + "\" stroke=\"" + colour + "\" fill=\""
            + colour + "\">\n<polyline fill=\"none\" points=\"";
        std::string circles;
        for (const auto &point : series.m_values)
        {
            double mean = 0;
            for (double v : point.second)
                mean += v;
            mean /= double(point.second.size());
            svg += number(px(point.first)) + "," + number(py(mean)) + " ";
            circles += "<circle cx=\"" + number(px(point.first)) + "\" cy=\"" + number(py(mean)) + "\" r=\"3\"/>\n";
        }
        svg += "\"/>\n" + circles;
        double ly = top + 10 + 18.0 * double(k);
        svg += "<text x=\"" + number(left + plot_w + 26) + "\" y=\"" + number(ly + 4) + "\" stroke=\"none\">"
            + xml_Escape(series.m_label) + "</text>\n<line x1=\"" + number(left + plot_w + 8) + "\" x2=\""
            + number(left + plot_w + 22) + "\" y1=\"" + number(ly) + "\" y2=\"" + number(ly) + "\"/>\n</g>\n";
    }
    svg += "</svg>\n";
    return svg;
}

bool parse_Number(const std::string &text, double &value)
{
    if (text.empty())
        return false;
    char *end = NULL;
    value = strtod(text.c_str(), &end);
    return end != NULL && *end == '\0' && std::isfinite(value);
}

} // namespace

int run_Plot(const PlotOptions &options)
{
    std::vector<std::vector<std::string>> rows = read_ResultTable(options.m_table, true);
    if (rows.empty())
        throw ToolError("result table " + quoted(options.m_table) + " has no rows to plot");
    bool compressions = false;
    std::set<std::vector<std::string>> keys;
    int repeated = 0;
    for (const auto &row : rows)
    {
        compressions = compressions || row[COMPRESS] != "none";
        repeated += keys.insert(key_Of(row)).second ? 0 : 1;
    }
    // A run measured twice counts twice in every average: said, not hidden.
    if (repeated > 0)
        fprintf(stderr, "varno-tool: warning: %d rows of %s repeat the key of an earlier row; they are plotted as "
                        "further measurements\n",
                repeated, quoted(options.m_table).c_str());

    // map -> series label -> [success, makespan ratio, runtime] series
    std::map<std::string, std::map<std::string, Series[3]>> maps;
    std::vector<std::string> order;
    for (const auto &row : rows)
    {
        double agents;
        if (!parse_Number(row[AGENTS], agents) || agents < 0 || agents > 1e9)
            throw ToolError("result table " + quoted(options.m_table) + ": agents " + quoted(row[AGENTS])
                            + " is not a count");
        std::string label = row[SOLVER] + (compressions ? " / " + row[COMPRESS] : "");
        if (std::find(order.begin(), order.end(), label) == order.end())
            order.push_back(label);
        Series *series = maps[row[MAP]][label];
        bool solved = row[SOLVED] == "1";
        series[0].m_values[int(agents)].push_back(solved ? 1.0 : 0.0);
        double makespan, bound, runtime;
        if (solved && parse_Number(row[MAKESPAN], makespan) && parse_Number(row[MAKESPAN_LB], bound))
            series[1].m_values[int(agents)].push_back(bound > 0 ? makespan / bound : 1.0);
        if (solved && parse_Number(row[RUNTIME], runtime))
            series[2].m_values[int(agents)].push_back(std::max(runtime, 1e-4));
    }

    const std::string &directory = options.m_directory;
    ensure_Directory(directory);

    static const char *const NAMES[3] = {"success", "makespan", "runtime"};
    static const char *const TITLES[3] = {"solved runs", "makespan / lower bound", "runtime (s, log scale)"};
    int files = 0;
    std::set<std::string> used;
    for (const auto &map : maps)
    {
        std::string name = file_Name(map.first);
        for (int n = 2; !used.insert(name).second; ++n)
            name = file_Name(map.first) + "-" + std::to_string(n);
        for (int kind = 0; kind < 3; ++kind)
        {
            Chart chart;
            chart.m_title = std::string(TITLES[kind]) + ": " + map.first;
            chart.m_y_label = TITLES[kind];
            chart.m_log = kind == 2;
            for (const std::string &label : order)
            {
                auto found = map.second.find(label);
                if (found == map.second.end())
                    continue;
                Series series = found->second[kind];
                series.m_label = label;
                chart.m_series.push_back(series);
            }
            std::string path = directory + "/" + NAMES[kind] + "-" + name + ".svg";
            write_TextFile(path, chart_Svg(chart));
            progress("plot: wrote %s", quoted(path).c_str());
            ++files;
        }
    }
    printf("rows: %zu\nmaps: %zu\nseries: %zu\ncharts: %d\n", rows.size(), maps.size(), order.size(), files);
    return 0;
}

} // namespace varno_tool
