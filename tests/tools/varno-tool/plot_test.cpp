// varno-tool plot on result tables written by hand: round ticks whatever the range, a solver's
// colour and the charts independent of the other solvers and of the order of the rows, titles
// from the map's name, four charts per map with the runs behind every point and the scenario
// bars, and tables it cannot plot refused.

#include "tests/support/tool_scratch.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace varno_test;

namespace
{

// Sixteen columns, in the order in which both format strings of table_Of print them; the rows
// written out by hand in the last two tests follow the same order, so a new column has to go into
// all of them.
const std::string HEADER = "map,scen,agents,solver,compress,seed,solved,makespan,makespan_lb,soc,soc_lb,moves,"
                           "runtime_s,sat_calls,peak_rss_mb,status";

// One row of the table, with costs given as ratios to the lower bound. The tests fill it by
// position in brace lists, so the order of the fields matters; compress and seed come last because
// their defaults let most lists stop at runtime.
struct TableRun
{
    std::string map, scen;
    int agents;
    std::string solver;
    bool solved;
    double makespan_ratio, soc_ratio, runtime;
    std::string compress = "none";
    int seed = 0;
};

// Quotes the text and doubles each quote inside it, so that a"b becomes "a""b". A comma or a quote
// in a map's name then stays inside its field.
std::string csv_Field(const std::string &text)
{
    std::string field = "\"";
    for (char c : text)
        field += c == '"' ? std::string("\"\"") : std::string(1, c);
    return field + "\"";
}

// Bounds of 1000 so that a ratio of three decimals is exact.
std::string table_Of(const std::vector<TableRun> &runs)
{
    std::string text = HEADER + "\n";
    for (TableRun run : runs)
    {
        // The loop works on a copy of the run, so quoting the name here leaves the caller's rows
        // as they were. Only the map goes through csv_Field; scenario and solver names must do
        // without commas and quotes.
        run.map = csv_Field(run.map);
        char line[1024];
        // A ratio of 1.678 is written as makespan 1678 over a bound of 1000. An unsolved run
        // leaves makespan, soc and moves empty but keeps its bounds and runtime, so the ratios
        // given for it have no effect. A row must fit the 1024 bytes of the buffer, or snprintf
        // cuts off its end together with the newline.
        if (run.solved)
            snprintf(line, sizeof(line), "%s,%s,%d,%s,%s,%d,1,%.0f,1000,%.0f,1000,%.0f,%.6g,0,10,solved\n",
                     run.map.c_str(), run.scen.c_str(), run.agents, run.solver.c_str(), run.compress.c_str(), run.seed,
                     run.makespan_ratio * 1000, run.soc_ratio * 1000, run.soc_ratio * 1000, run.runtime);
        else
            snprintf(line, sizeof(line), "%s,%s,%d,%s,%s,%d,0,,1000,,1000,,%.6g,0,10,time-limit\n", run.map.c_str(),
                     run.scen.c_str(), run.agents, run.solver.c_str(), run.compress.c_str(), run.seed, run.runtime);
        text += line;
    }
    return text;
}

// Walks the tree depth first and returns matches in document order, the element itself included.
// The whole attribute has to equal the name, so an element with two classes is not found by
// either. The pointers belong to the loaded document.
std::vector<TiXmlElement *> with_Class(TiXmlElement *element, const std::string &name)
{
    std::vector<TiXmlElement *> found;
    if (element->Attribute("class") && name == element->Attribute("class"))
        found.push_back(element);
    for (TiXmlElement *child = element->FirstChildElement(); child; child = child->NextSiblingElement())
        for (TiXmlElement *e : with_Class(child, name))
            found.push_back(e);
    return found;
}

// Takes the direct text children only, not deeper ones. An empty element gives an empty string, so
// positions in the result still match those in the group.
std::vector<std::string> texts_Of(TiXmlElement *group)
{
    std::vector<std::string> texts;
    for (TiXmlElement *text = group->FirstChildElement("text"); text; text = text->NextSiblingElement("text"))
        texts.push_back(text->GetText() ? text->GetText() : "");
    return texts;
}

// 1, 2 or 5 times a power of ten.
bool is_Round(double step)
{
    // The 1e-9 helps exact powers of ten whose logarithm lands just under the whole number:
    // without it 0.001 could floor to -4 and give m = 10, which is refused. For 0.2 the power is
    // 0.1 and m is 2. A step of zero or below ends in a NaN, which fails each comparison and
    // returns false.
    double power = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    double m = step / power;
    return std::fabs(m - 1) < 1e-6 || std::fabs(m - 2) < 1e-6 || std::fabs(m - 5) < 1e-6;
}

class VarnoToolPlot : public ToolScratch
{
protected:
    // Keeps the parsed documents alive for as long as the test uses elements of them. Map entries
    // do not move, so loading one chart leaves pointers into the others valid.
    std::map<std::string, TiXmlDocument> m_documents;

    // Parses the file anew on each call, since a test may plot into the same directory again;
    // elements got earlier from the same file are invalid afterwards. A failed load is recorded
    // but does not stop the test, so callers check for null before using the root.
    TiXmlElement *chart(const std::string &file)
    {
        TiXmlDocument &document = m_documents[file];
        EXPECT_TRUE(document.LoadFile(path(file).c_str())) << file << ": " << document.ErrorDesc();
        return document.RootElement();
    }

    // Each call writes its table to the same runs.csv, so only the charts of earlier calls remain,
    // and those only if the directory differs.
    void plot(const std::vector<TableRun> &runs, const std::string &directory)
    {
        write_File(path("runs.csv"), table_Of(runs));
        tool_OK({"--quiet", "plot", "runs.csv", "-o", directory});
    }

    // data-label -> the series' colour.
    std::map<std::string, std::string> colours(const std::string &file)
    {
        std::map<std::string, std::string> result;
        TiXmlElement *svg = chart(file);
        // A chart that did not load was already reported by chart(), and yields an empty map here.
        if (svg != nullptr)
            for (TiXmlElement *series : with_Class(svg, "series"))
                result[series->Attribute("data-label")] = series->Attribute("stroke");
        return result;
    }
};

// Evenly spaced labels a round step apart, each a whole multiple of it, that span the values and
// print no more digits than the step has.
void expect_RoundTicks(const std::vector<std::string> &labels, double low, double high)
{
    // The ASSERT leaves this function only, not the test that called it; it protects the reads of
    // values[0] and values[1] below.
    ASSERT_GE(labels.size(), 3u);
    EXPECT_LE(labels.size(), 9u);
    std::vector<double> values;
    for (const std::string &label : labels)
    {
        char *end = nullptr;
        values.push_back(strtod(label.c_str(), &end));
        EXPECT_EQ('\0', *end) << label;
    }
    // The first two labels set the step, and the loop holds the others to it.
    const double step = values[1] - values[0];
    EXPECT_TRUE(is_Round(step)) << labels[0] << ", " << labels[1];
    for (size_t k = 0; k < values.size(); ++k)
    {
        EXPECT_NEAR(values[0] + step * double(k), values[k], step * 1e-6) << labels[k];
        // std::remainder measures to the nearest multiple, on either side. With fmod, a value a
        // hair below a multiple would give almost a whole step instead of almost 0.
        EXPECT_NEAR(0.0, std::remainder(values[k], step), step * 1e-6) << labels[k];
        size_t point = labels[k].find('.');
        size_t decimals = point == std::string::npos ? 0 : labels[k].size() - point - 1;
        // A step of 0.2 has a logarithm of about -0.7, floored to -1, so one decimal is allowed;
        // 0.05 allows two; 20 gives a negative number that max turns into none.
        EXPECT_LE(decimals, size_t(std::max(0.0, -std::floor(std::log10(step) + 1e-9)))) << labels[k];
    }
    EXPECT_LE(values.front(), low + 1e-9);
    EXPECT_GE(values.back(), high - 1e-9);
}

TEST_F(VarnoToolPlot, TicksAreRoundForEveryRange)
{
    struct Range
    {
        int agents_low, agents_high;
        double ratio_low, ratio_high, runtime_low, runtime_high;
    };
    // Besides wide and narrow spans, the list has ranges of no width, such as ratios 1.0 to 1.0,
    // where an axis still needs at least three labels, and agent counts far from 0, such as 388 to
    // 412.
    const Range ranges[] = {
        {10, 50, 1.0, 1.678, 0.0013, 0.8}, {7, 93, 1.0, 4.195, 0.5, 30},   {100, 1000, 1.02, 1.05, 2e-4, 1500},
        {1, 3, 1.0, 1.0, 1.0, 1.0},        {388, 412, 3.3, 7.7, 12, 13},   {5, 5000, 1.0, 250, 0.01, 0.011},
        {2, 4, 1.001, 1.003, 0.002, 0.09}, {40, 60, 1.25, 1.25, 0.3, 0.3},
    };
    for (const Range &range : ranges)
    {
        SCOPED_TRACE(std::to_string(range.agents_low) + ".." + std::to_string(range.agents_high) + " "
                     + std::to_string(range.ratio_high) + " " + std::to_string(range.runtime_low));
        // One solver with a single run at each end of the range, so the lowest and highest values
        // plotted are exactly those of the range.
        plot({{"m.map", "a.scen", range.agents_low, "lacam", true, range.ratio_low, range.ratio_low, range.runtime_low},
              {"m.map", "a.scen", range.agents_high, "lacam", true, range.ratio_high, range.ratio_high,
               range.runtime_high}},
             "charts");
        for (const char *kind : {"makespan", "soc"})
        {
            TiXmlElement *svg = chart(std::string("charts/") + kind + "-m.svg");
            ASSERT_NE(nullptr, svg);
            // A ratio to a lower bound starts at the last tick not above 1.
            std::vector<std::string> y = texts_Of(with_Class(svg, "y-ticks").at(0));
            expect_RoundTicks(y, std::min(1.0, range.ratio_low), range.ratio_high);
            // Together these two pin the start: with ratios from 3.3 to 7.7 the axis still has to
            // begin at or below 1, and its second tick has to lie above 1.
            EXPECT_LE(atof(y.at(0).c_str()), 1.0);
            EXPECT_GT(atof(y.at(1).c_str()), 1.0);
            expect_RoundTicks(texts_Of(with_Class(svg, "x-ticks").at(0)), range.agents_low, range.agents_high);
        }
        TiXmlElement *svg = chart("charts/success-m.svg");
        ASSERT_NE(nullptr, svg);
        // The success axis is the same for each range, although here all the runs are solved.
        EXPECT_EQ((std::vector<std::string>{"0%", "20%", "40%", "60%", "80%", "100%"}),
                  texts_Of(with_Class(svg, "y-ticks").at(0)));

        // Runtime: decades, and 2 and 5 times them over at most two decades.
        svg = chart("charts/runtime-m.svg");
        ASSERT_NE(nullptr, svg);
        std::vector<std::string> labels = texts_Of(with_Class(svg, "y-ticks").at(0));
        ASSERT_GE(labels.size(), 2u);
        std::vector<double> values;
        for (const std::string &label : labels)
        {
            values.push_back(atof(label.c_str()));
            EXPECT_TRUE(is_Round(values.back())) << label;
        }
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
        // The tolerances are relative, because runtimes go from 2e-4 to 1500 and a fixed one would
        // be too loose at the small end.
        EXPECT_LE(values.front(), range.runtime_low * (1 + 1e-9));
        EXPECT_GE(values.back(), range.runtime_high * (1 - 1e-9));
        // Rounding the logarithm gives the nearest power of ten, and a quotient of 1 means the
        // label is that power. The axis thus starts and ends on whole decades: runtimes of 12 to
        // 13 s need labels from 10 or less to 100 or more.
        EXPECT_NEAR(1.0, std::pow(10.0, std::round(std::log10(values.front()))) / values.front(), 1e-9);
        EXPECT_NEAR(1.0, std::pow(10.0, std::round(std::log10(values.back()))) / values.back(), 1e-9);
    }
}

TEST_F(VarnoToolPlot, ASolversColourAndTheChartsDependOnNothingElse)
{
    std::vector<TableRun> runs;
    const char *solvers[] = {"lacam", "whca", "push-rotate", "my-solver", "sat"};
    // Thirty rows: five solvers, three agent counts, two scenarios. No solver solves anything at
    // 30 agents, so the comparisons below also cover points without solved runs.
    for (const char *solver : solvers)
        for (int agents : {10, 20, 30})
            for (const char *scen : {"a.scen", "b.scen"})
                runs.push_back({"m.map", scen, agents, solver, agents < 30, 1.25, 1.5, 0.25});
    plot(runs, "one");
    std::map<std::string, std::string> all = colours("one/makespan-m.svg");
    ASSERT_EQ(5u, all.size());
    std::set<std::string> distinct;
    for (const auto &entry : all)
        distinct.insert(entry.second);
    EXPECT_EQ(5u, distinct.size());

    // The same rows in another order give the same files.
    std::vector<TableRun> reversed(runs.rbegin(), runs.rend());
    // Reversing alone would keep each solver's rows together. Starting at the eighth reversed row
    // splits those of my-solver between the beginning and the end of the table.
    std::rotate(reversed.begin(), reversed.begin() + 7, reversed.end());
    plot(reversed, "two");
    for (const std::string &name : names_In(path("one")))
        EXPECT_EQ(read_File(path("one/" + name)), read_File(path("two/" + name))) << name;

    // A table of fewer solvers and one of its own keeps every colour.
    std::vector<TableRun> fewer;
    // In the first table my-solver comes fourth and sat fifth; here they come first and second, so
    // colours handed out by position would change.
    for (const TableRun &run : runs)
        if (run.solver == "sat" || run.solver == "my-solver")
            fewer.push_back(run);
    fewer.push_back({"m.map", "a.scen", 10, "zz-new", true, 1.0, 1.0, 0.1});
    plot(fewer, "three");
    for (const char *kind : {"success", "makespan", "soc", "runtime"})
    {
        std::map<std::string, std::string> some = colours(std::string("three/") + kind + "-m.svg");
        // The size is checked before the lookups below, because operator[] would add a missing
        // label.
        EXPECT_EQ(3u, some.size()) << kind;
        EXPECT_EQ(all["sat"], some["sat"]) << kind;
        EXPECT_EQ(all["my-solver"], some["my-solver"]) << kind;
        EXPECT_EQ(all, colours(std::string("one/") + kind + "-m.svg")) << kind;
    }
}

TEST_F(VarnoToolPlot, TitlesNameTheMap)
{
    const std::string long_name(180, 'w');
    // The names cover a directory to strip, characters that are special in XML, CSV and file
    // names, and a name too long for the chart.
    plot({{"/very/long/directory/of/maps/warehouse-10-20-10-2-1.map", "a.scen", 10, "lacam", true, 1.5, 1.5, 1},
          {"maps/<&\"odd\">.map", "a.scen", 10, "lacam", true, 1.5, 1.5, 1},
          {"maps/" + long_name + ".map", "a.scen", 10, "lacam", true, 1.5, 1.5, 1}},
         "charts");
    struct Expected
    {
        std::string file, title;
    };
    // Each special character of the second name becomes one underscore in the file name, three
    // before odd and two after it, while the title keeps them.
    const Expected cases[] = {{"makespan-warehouse-10-20-10-2-1.svg", "warehouse-10-20-10-2-1: makespan / lower bound"},
                              {"soc-___odd__.svg", "<&\"odd\">: sum of costs / lower bound"},
                              {"success-" + long_name + ".svg", long_name + ": success rate"}};
    for (const Expected &c : cases)
    {
        SCOPED_TRACE(c.file);
        TiXmlElement *svg = chart("charts/" + c.file);
        ASSERT_NE(nullptr, svg);
        // The whole name in the document's title; the one shown fits the chart.
        ASSERT_NE(nullptr, svg->FirstChildElement("title"));
        // GetText returns the text with its entities decoded, so this also shows that the name was
        // escaped properly in the SVG.
        EXPECT_EQ(c.title, svg->FirstChildElement("title")->GetText());
        TiXmlElement *title = with_Class(svg, "title").at(0);
        const std::string shown = title->GetText();
        const double width = atof(svg->Attribute("width")), size = atof(title->Attribute("font-size"));
        EXPECT_GE(size, 13.0);
        size_t letters = 0;
        // Counts characters rather than bytes by skipping UTF-8 continuation bytes; the ellipsis
        // takes three bytes but counts once.
        for (char ch : shown)
            letters += ((unsigned char)ch & 0xc0) != 0x80;
        // Estimates a letter at 0.65 of the font size. At size 13 that is 8.45, so the 194 letters
        // of the long title would need about 1639 units.
        EXPECT_LE(double(letters) * 0.65 * size, width - 12) << shown;
        // The two short titles have 46 and 36 bytes and must appear uncut. The long one may lose
        // only part of the map's name: its beginning and the 14 characters of ": success rate"
        // have to survive.
        if (c.title.size() < 60)
            EXPECT_EQ(c.title, shown);
        else
        {
            EXPECT_EQ(shown.substr(0, 10), c.title.substr(0, 10));
            EXPECT_NE(shown.find("\u2026"), std::string::npos);
            EXPECT_EQ(": success rate", shown.substr(shown.size() - 14));
        }
    }
}

TEST_F(VarnoToolPlot, FourChartsPerMapWithTheRunsBehindEachPointAndScenarioBars)
{
    // lacam solves everything: scenario a at 1.1 both seeds, b at 1.3 and 1.5. whca loses one run
    // of scenario b at 20 agents.
    std::vector<TableRun> runs;
    for (int agents : {10, 20})
        for (int seed = 0; seed < 2; ++seed)
        {
            runs.push_back({"m.map", "a.scen", agents, "lacam", true, 1.1, 1.2, 0.1, "none", seed});
            runs.push_back({"m.map", "b.scen", agents, "lacam", true, seed ? 1.5 : 1.3, 1.2, 0.3, "none", seed});
            runs.push_back({"m.map", "a.scen", agents, "whca", true, 1.25, 1.25, 0.2, "none", seed});
            runs.push_back(
                {"m.map", "b.scen", agents, "whca", agents == 10 || seed == 0, 1.25, 1.25, 0.2, "none", seed});
        }
    // A map without a single solved run; the zero ratios never reach the table.
    runs.push_back({"other.map", "a.scen", 5, "whca", false, 0, 0, 1});
    write_File(path("runs.csv"), table_Of(runs));
    ProgramRun result = tool_OK({"--quiet", "plot", "runs.csv", "-o", "charts"});
    // Sixteen rows from the loops and one for the other map. whca occurs on both maps but counts
    // as one series.
    EXPECT_EQ("rows: 17\nmaps: 2\nseries: 2\ncharts: 8\n", result.out);
    EXPECT_EQ((std::set<std::string>{"success-m.svg", "makespan-m.svg", "soc-m.svg", "runtime-m.svg",
                                     "success-other.svg", "makespan-other.svg", "soc-other.svg", "runtime-other.svg"}),
              names_In(path("charts")));

    struct Expected
    {
        std::string file;
        std::map<std::string, std::vector<std::string>> runs; // data-n of the points, by series
        // True where all series have the same counts and share one row. It is not read for a chart
        // without points, as the loop continues before that.
        bool one_count_row;
    };
    const Expected cases[] = {
        {"success-m.svg", {{"lacam", {"4", "4"}}, {"whca", {"4", "4"}}}, true},
        {"makespan-m.svg", {{"lacam", {"4", "4"}}, {"whca", {"4", "3"}}}, false},
        {"runtime-m.svg", {{"lacam", {"4", "4"}}, {"whca", {"4", "3"}}}, false},
        {"makespan-other.svg", {{"whca", {}}}, true},
    };
    for (const Expected &c : cases)
    {
        SCOPED_TRACE(c.file);
        TiXmlElement *svg = chart("charts/" + c.file);
        ASSERT_NE(nullptr, svg);
        std::map<std::string, std::vector<std::string>> counts;
        for (TiXmlElement *series : with_Class(svg, "series"))
        {
            // Taking the reference creates the entry even when the series has no circle, which is
            // how whca comes out with an empty list on the other map.
            std::vector<std::string> &points = counts[series->Attribute("data-label")];
            for (TiXmlElement *circle = series->FirstChildElement("circle"); circle;
                 circle = circle->NextSiblingElement("circle"))
                points.push_back(circle->Attribute("data-n"));
        }
        EXPECT_EQ(c.runs, counts);
        // The table under the axis says the same.
        std::vector<TiXmlElement *> rows = with_Class(svg, "count-row");
        if (c.runs.begin()->second.empty())
        {
            EXPECT_TRUE(rows.empty());
            EXPECT_NE(read_File(path("charts/" + c.file)).find(">no solved runs<"), std::string::npos);
            continue;
        }
        ASSERT_EQ(c.one_count_row ? 1u : 2u, rows.size());
        for (TiXmlElement *row : rows)
        {
            std::vector<std::string> texts = texts_Of(row);
            // A shared row stands for every series, so lacam's counts serve as well as whca's.
            const std::string label = c.one_count_row ? "lacam" : row->Attribute("data-label");
            // Keeps the two counts, one per number of agents, and drops any text after them; a row
            // that is too short is padded with empty strings and fails the comparison.
            texts.resize(2);
            EXPECT_EQ(c.runs.at(label), texts) << label;
        }
    }

    // lacam's makespan: the mean of its four runs, a bar from scenario a's 1.1 to b's 1.4;
    // whca's equal scenarios, and any share of single runs, get no bar.
    TiXmlElement *svg = chart("charts/makespan-m.svg");
    ASSERT_NE(nullptr, svg);
    for (TiXmlElement *series : with_Class(svg, "series"))
    {
        const std::string label = series->Attribute("data-label");
        TiXmlElement *point = series->FirstChildElement("circle");
        ASSERT_NE(nullptr, point);
        const std::string title = point->FirstChildElement("title")->GetText();
        // The mean is (1.1 + 1.1 + 1.3 + 1.5) / 4 = 1.25, and scenario b alone averages 1.4.
        if (label == "lacam")
            EXPECT_EQ("lacam, 10 agents: 1.25 over 4 runs in 2 scenarios, scenarios from 1.1 to 1.4", title);
        else
            EXPECT_EQ("whca, 10 agents: 1.25 over 4 runs in 2 scenarios", title);
        // lacam has one bar at each of its two agent counts.
        EXPECT_EQ(label == "lacam" ? 2u : 0u, with_Class(series, "range").size()) << label;
    }
    svg = chart("charts/success-m.svg");
    ASSERT_NE(nullptr, svg);
    // The one bar belongs to whca at 20 agents, which solved both runs of scenario a but one of
    // two in b.
    EXPECT_EQ(1u, with_Class(svg, "range").size());

    // A map's charts share the x axis of its runs, even one without a point.
    for (const char *map : {"m", "other"})
    {
        std::vector<std::string> ticks = texts_Of(
            with_Class(chart(std::string("charts/success-") + map + ".svg"), "x-ticks").at(0));
        for (const char *kind : {"makespan", "soc", "runtime"})
            EXPECT_EQ(ticks,
                      texts_Of(with_Class(chart(std::string("charts/") + kind + "-" + map + ".svg"), "x-ticks").at(0)))
                << kind << " " << map;
    }
    // The only run has 5 agents, so the axis is widened by one on each side.
    EXPECT_EQ((std::vector<std::string>{"4", "5", "6"}),
              texts_Of(with_Class(chart("charts/makespan-other.svg"), "x-ticks").at(0)));
}

TEST_F(VarnoToolPlot, AbsurdValuesLeaveTheChartsFinite)
{
    // A ratio over a bound near 0, a negative plan, a runtime of 1e300 s, a billion agents.
    write_File(path("runs.csv"),
               HEADER
                   + "\nm.map,a,10,x,none,0,1,1e308,1e-300,5,0,1,1e300,0,1,solved\n"
                     "m.map,a,20,x,none,0,1,-5,3,1e200,1,1,-1,0,1,solved\n"
                     "m.map,a,1000000000,y,none,0,1,3,3,4,4,1,0.5,0,1,solved\n");
    tool_OK({"--quiet", "plot", "runs.csv", "-o", "charts"});
    for (const std::string &name : names_In(path("charts")))
    {
        SCOPED_TRACE(name);
        ASSERT_NE(nullptr, chart("charts/" + name));
        const std::string svg = read_File(path("charts/" + name));
        // Searches the whole file as text, so a solver or map name containing these letters would
        // fail here too.
        EXPECT_EQ(std::string::npos, svg.find("nan"));
        EXPECT_EQ(std::string::npos, svg.find("inf"));
        for (TiXmlElement *ticks : with_Class(chart("charts/" + name), "y-ticks"))
            for (const std::string &label : texts_Of(ticks))
                EXPECT_LE(label.size(), 12u) << label;
    }
    // Without this count, an empty directory would pass the loop above unnoticed.
    EXPECT_EQ(4u, names_In(path("charts")).size());
}

TEST_F(VarnoToolPlot, TablesItCannotPlotAreRefused)
{
    // Starts at the comma after the map, so a case puts the name in front. In the last case a good
    // row precedes the short one, which must still refuse the whole table.
    const std::string row = ",a.scen,10,lacam,none,0,1,10,10,20,20,20,0.1,0,10,solved\n";
    const std::pair<std::string, std::string> cases[] = {
        {HEADER + "\n", "has no rows to plot"},
        {HEADER + "\nm.map,a.scen,ten,lacam,none,0,1,10,10,20,20,20,0.1,0,10,solved\n", "agents 'ten' is not a count"},
        {HEADER + "\nm.map,a.scen,2.5,lacam,none,0,1,10,10,20,20,20,0.1,0,10,solved\n", "agents '2.5' is not a count"},
        {HEADER + "\nm.map,a.scen,-3,lacam,none,0,1,10,10,20,20,20,0.1,0,10,solved\n", "agents '-3' is not a count"},
        {HEADER + "\nm.map" + row + "m.map,a.scen\n", "2 fields"},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.second);
        write_File(path("runs.csv"), c.first);
        // Run without --quiet, so the single line expected on stderr is all that the tool prints
        // there by default.
        ProgramRun result = tool({"plot", "runs.csv", "-o", "charts"});
        EXPECT_EQ(1, result.status) << result.out;
        EXPECT_EQ(1u, lines_Of(result.err).size()) << result.err;
        EXPECT_NE(result.err.find(c.second), std::string::npos) << result.err;
        EXPECT_EQ(c.first, read_File(path("runs.csv")));
        // The table has to be refused before the output directory is made. The cases share one
        // scratch directory, so a directory left by one would fail the later ones as well.
        EXPECT_FALSE(names_In(m_dir).count("charts"));
    }
}

} // namespace
