// varno-tool render: the animation replays the plan exactly while it writes only the time
// points where a robot's motion changes, its size follows the moves rather than robots times
// steps, and the controls (play / pause, the step slider, their script) are there.

#include "tests/support/tool_scratch.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace varno_test;

namespace
{

struct Cell
{
    double x, y;
    bool operator==(const Cell &other) const { return x == other.x && y == other.y; }
};

std::vector<std::string> split(const std::string &text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, separator))
        parts.push_back(part);
    return parts;
}

// The visualiser file's time points: "t:(x,y),(x,y),…," after "solution=".
std::vector<std::vector<Cell>> time_Points(const std::string &visualizer)
{
    std::vector<std::vector<Cell>> points;
    bool solution = false;
    for (const std::string &line : lines_Of(visualizer))
    {
        if (line == "solution=")
            solution = true;
        else if (solution)
        {
            std::vector<Cell> cells;
            std::string rest = line.substr(line.find(':') + 1);
            for (size_t at = rest.find('('); at != std::string::npos; at = rest.find('(', at + 1))
            {
                Cell cell;
                EXPECT_EQ(2, sscanf(rest.c_str() + at, "(%lf,%lf)", &cell.x, &cell.y)) << line;
                cells.push_back(cell);
            }
            points.push_back(cells);
        }
    }
    return points;
}

TiXmlElement *find_Id(TiXmlElement *element, const std::string &id)
{
    if (element->Attribute("id") && id == element->Attribute("id"))
        return element;
    for (TiXmlElement *child = element->FirstChildElement(); child; child = child->NextSiblingElement())
        if (TiXmlElement *found = find_Id(child, id))
            return found;
    return nullptr;
}

// A robot's animation: key times and the positions at them, or one position for a robot that
// does not move.
struct Track
{
    std::vector<double> m_times;
    std::vector<Cell> m_values;

    // Where the linear animation has the robot at time `t` of the loop.
    Cell at(double t) const
    {
        if (m_times.empty())
            return m_values[0];
        size_t k = 1;
        while (k + 1 < m_times.size() && m_times[k] < t - 1e-9)
            ++k;
        double f = (t - m_times[k - 1]) / (m_times[k] - m_times[k - 1]);
        return Cell{m_values[k - 1].x + f * (m_values[k].x - m_values[k - 1].x),
                    m_values[k - 1].y + f * (m_values[k].y - m_values[k - 1].y)};
    }
};

Cell parse_Cell(const std::string &text)
{
    Cell cell;
    EXPECT_EQ(2, sscanf(text.c_str(), "%lf,%lf", &cell.x, &cell.y)) << text;
    return cell;
}

std::vector<Track> tracks_Of(TiXmlElement *svg, int robots)
{
    std::vector<Track> tracks;
    for (int robot = 1; robot <= robots; ++robot)
    {
        TiXmlElement *group = find_Id(svg, "robot-" + std::to_string(robot));
        EXPECT_NE(nullptr, group) << robot;
        if (group == nullptr)
            return tracks;
        Track track;
        std::string start = group->Attribute("transform");
        track.m_values.push_back(parse_Cell(start.substr(start.find('(') + 1)));
        if (TiXmlElement *animation = group->FirstChildElement("animateTransform"))
        {
            track.m_values.clear();
            for (const std::string &time : split(animation->Attribute("keyTimes"), ';'))
                track.m_times.push_back(atof(time.c_str()));
            for (const std::string &value : split(animation->Attribute("values"), ';'))
                track.m_values.push_back(parse_Cell(value));
            EXPECT_EQ(track.m_times.size(), track.m_values.size());
            EXPECT_EQ(0.0, track.m_times.front());
            EXPECT_EQ(1.0, track.m_times.back());
        }
        tracks.push_back(track);
    }
    return tracks;
}

class VarnoToolRender : public ToolScratch
{
protected:
    TiXmlDocument m_document;

    TiXmlElement *load(const std::string &name)
    {
        EXPECT_TRUE(m_document.LoadFile(path(name).c_str())) << m_document.ErrorDesc();
        return m_document.RootElement();
    }
};

TEST_F(VarnoToolRender, AnimationReplaysThePlanWithoutRepeatingUnchangedPositions)
{
    struct Case
    {
        std::string grid, robots, seed, solver;
    };
    const Case cases[] = {{"8x6", "6", "1", "whca"},
                          {"12x10", "25", "2", "lacam"},
                          {"16x16", "60", "3", "lacam"},
                          {"10x10", "12", "4", "hca"},
                          {"20x5", "15", "5", "push-rotate"}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.grid + " " + c.robots + " " + c.solver);
        tool_OK({"--quiet", "generate", "--grid", c.grid, "--robots", c.robots, "--seed", c.seed, "-o", "g.inst"});
        tool_OK({"--quiet", "solve", "g.inst", "--solver", c.solver, "-o", "g.sol"});
        tool_OK({"--quiet", "export", "g.inst", "g.sol", "--format", "visualizer", "-o", "g.vis"});
        tool_OK({"--quiet", "render", "g.inst", "g.sol", "-o", "g.svg"});

        // The animation leaves out the steps in which nobody moves.
        std::vector<std::vector<Cell>> expected;
        for (const std::vector<Cell> &cells : time_Points(read_File(path("g.vis"))))
            if (expected.empty() || !(expected.back() == cells))
                expected.push_back(cells);
        const int robots = std::atoi(c.robots.c_str()), steps = int(expected.size()) - 1;
        TiXmlElement *svg = load("g.svg");
        ASSERT_NE(nullptr, svg);
        std::vector<Track> tracks = tracks_Of(svg, robots);
        ASSERT_EQ(size_t(robots), tracks.size());
        for (int robot = 0; robot < robots; ++robot)
        {
            SCOPED_TRACE(robot + 1);
            const Track &track = tracks[size_t(robot)];
            // Every time point, and the last held through the extra segment (key times are
            // rounded to within a few thousandths of a step).
            for (int k = 0; k <= steps + 1; ++k)
            {
                Cell at = track.at(double(k) / (steps + 1));
                const Cell &want = expected[size_t(std::min(k, steps))][size_t(robot)];
                ASSERT_NEAR(want.x, at.x, 0.005) << "step " << k;
                ASSERT_NEAR(want.y, at.y, 0.005) << "step " << k;
            }
            // A wait is its two ends; a straight run at one speed is too.
            for (size_t k = 2; k < track.m_values.size(); ++k)
            {
                const Cell &a = track.m_values[k - 2], &b = track.m_values[k - 1], &d = track.m_values[k];
                EXPECT_FALSE(a == b && b == d) << "a position three times from key " << k - 2;
            }
            EXPECT_LE(track.m_times.size(), size_t(steps) + 2);
        }
    }
}

TEST_F(VarnoToolRender, SizeFollowsTheMovesNotRobotsTimesSteps)
{
    // A path of 60 vertices: robots 2..51 stand on 10..59 throughout, robot 1 shuttles between
    // 0 and 1 for 2000 steps. Written in full, each still robot would take a position per step.
    std::string instance = "V =\n";
    for (int v = 0; v < 60; ++v)
        instance += "(" + std::to_string(v) + ":-1)["
            + (v == 0        ? "1"
                   : v >= 10 ? std::to_string(v - 8)
                             : "0")
            + ":"
            + (v == 0        ? "1"
                   : v >= 10 ? std::to_string(v - 8)
                             : "0")
            + ":-1]\n";
    instance += "E =\n";
    for (int v = 1; v < 60; ++v)
        instance += "{" + std::to_string(v) + "," + std::to_string(v - 1) + "} (-1)\n";
    write_File(path("line.inst"), instance);
    const int steps = 2000;
    std::string plan = "Fine solution\nLength:" + std::to_string(steps) + "\n";
    for (int step = 0; step < steps; ++step)
        plan += "1 # " + std::to_string(step % 2) + " ---> " + std::to_string(1 - step % 2) + " ("
            + std::to_string(step) + ")\n";
    write_File(path("line.sol"), plan);
    tool_OK({"--quiet", "render", "line.inst", "line.sol", "-o", "line.svg"});

    const std::string svg = read_File(path("line.svg"));
    TiXmlElement *root = load("line.svg");
    ASSERT_NE(nullptr, root);
    std::vector<Track> tracks = tracks_Of(root, 51);
    ASSERT_EQ(51u, tracks.size());
    // The shuttle turns at every step; nobody else has an animation.
    EXPECT_EQ(size_t(steps) + 2, tracks[0].m_values.size());
    for (size_t robot = 1; robot < tracks.size(); ++robot)
        EXPECT_TRUE(tracks[robot].m_times.empty()) << robot + 1;
    // Per step the counter's text and the shuttle's key, and the map and the robots once: a
    // position per robot and step would take over 2 MB.
    const size_t bound = 8000 + 400 * 51 + 250 * steps;
    EXPECT_LT(svg.size(), bound);
    EXPECT_NE(svg.find("step 2000 / 2000"), std::string::npos);
}

TEST_F(VarnoToolRender, PlayPauseAndTheStepSliderAreThere)
{
    tool_OK({"--quiet", "generate", "--grid", "6x6", "--robots", "5", "--seed", "7", "-o", "g.inst"});
    tool_OK({"--quiet", "solve", "g.inst", "-o", "g.sol"});
    tool_OK({"--quiet", "render", "g.inst", "g.sol", "-o", "g.svg"});
    TiXmlElement *svg = load("g.svg");
    ASSERT_NE(nullptr, svg);
    for (const char *id :
         {"controls", "play-pause", "play-icon", "pause-icon", "slider", "slider-track", "slider-knob", "counter"})
        EXPECT_NE(nullptr, find_Id(svg, id)) << id;
    // The knob moves with the robots' loop, so that it follows the animation without the script.
    TiXmlElement *knob = find_Id(svg, "slider-knob")->FirstChildElement("animateTransform");
    ASSERT_NE(nullptr, knob);
    TiXmlElement *moving = nullptr;
    for (int robot = 1; robot <= 5 && moving == nullptr; ++robot)
        moving = find_Id(svg, "robot-" + std::to_string(robot))->FirstChildElement("animateTransform");
    ASSERT_NE(nullptr, moving);
    EXPECT_STREQ(moving->Attribute("dur"), knob->Attribute("dur"));

    TiXmlElement *script = svg->FirstChildElement("script");
    ASSERT_NE(nullptr, script);
    ASSERT_NE(nullptr, script->GetText());
    const std::string code = script->GetText();
    for (const char *call : {"pauseAnimations", "unpauseAnimations", "setCurrentTime", "'play-pause'", "'slider'",
                             "pointerdown", "keydown"})
        EXPECT_NE(code.find(call), std::string::npos) << call;
}

} // namespace
