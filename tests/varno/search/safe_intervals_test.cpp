/*
 * Checks sSafeIntervalSearch on random tables of occupied cells by comparing independent answers.
 * make_Tables draws a grid, walking robots, a start, a goal and an arrival limit, and
 * Tables::occupancy hands them to setup_Tables, which comes before find_Path. The interval search
 * is compared with find_Path_By_Steps on the same object, and searches that keep state are
 * compared with fresh ones. check_Path and arrival_Of judge the paths from the tables alone. The
 * search gets raw pointers, so the Tables object has to outlive its use.
 */
#include "varno/search/safe_intervals.h"

#include "search_fixture.h"

#include "varno/core/neighbours.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <set>

using namespace sVarno;
using namespace search_test;

namespace
{

// Marks a cell of m_arrived that no robot has just moved into. Grid vertices have at most four
// neighbours, so it cannot equal a real neighbour position.
const uint8_t NOBODY = 255;

// A grid with random walls and robots walking at random (never two on a cell) for the horizon;
// the tables the searches read and one more robot's start and goal.
struct Tables
{
    sMoveRule m_rule;
    // Steps run from 0 to m_H inclusive, so the time tables have m_H + 1 layers.
    int m_V = 0, m_H = 0;
    // The neighbours of u are m_adjacency[m_begin[u]] up to, but not including,
    // m_adjacency[m_begin[u + 1]]. For the arc from u to w, m_reverse holds the position of u
    // among w's neighbours. m_who is indexed t * m_V + v and holds a robot's number, or 0 for a
    // free cell.
    std::vector<int> m_begin, m_adjacency, m_reverse, m_who;
    // The two layouts differ: m_busy is indexed v * (m_H + 1) + t, so one vertex's steps lie side
    // by side, while m_arrived uses t * m_V + v like m_who.
    std::vector<uint8_t> m_busy, m_arrived;
    // Edges to the goal, or -1 where the goal cannot be reached.
    std::vector<int> m_distance;
    int m_start = -1, m_goal = -1, m_limit = 0;

    bool free_At(int v, int t) const { return m_who[(size_t)t * m_V + v] == 0; }

    // The result points into this object's vectors: writing a cell in place is seen through it,
    // but resizing a vector or destroying the object leaves it dangling. m_version is not set
    // here; KeptRunsFollowTheVersions adds it.
    sOccupancy occupancy(void) const
    {
        sOccupancy o;
        o.m_N_Vertices = m_V;
        o.m_horizon = m_H;
        o.m_rule = m_rule;
        o.m_adjacency_begin = m_begin.data();
        o.m_adjacency = m_adjacency.data();
        o.m_reverse = m_reverse.data();
        o.m_who = m_who.data();
        o.m_busy = m_busy.data();
        o.m_arrived = m_arrived.data();
        return o;
    }
};

// The order of the parts matters: the walks need the adjacency and the walls, m_busy is copied
// from the finished m_who, and the start is chosen among cells free at step 0. The start may be
// cut off from the goal, in which case its distance stays -1 and the callers skip the case.
Tables make_Tables(std::mt19937 &random, sMoveRule rule)
{
    Tables tables;
    tables.m_rule = rule;
    const int width = 4 + (int)(random() % 6), height = 3 + (int)(random() % 6);
    std::set<int> walls;
    for (int v = 0; v < width * height; ++v)
    {
        if (random() % 6 == 0)
        {
            walls.insert(v);
        }
    }
    sBuild_Neighbours(make_Grid(width, height, walls), tables.m_begin, tables.m_adjacency);
    const int V = tables.m_V = width * height;
    const int H = tables.m_H = 4 + (int)(random() % 24);
    tables.m_reverse.assign(tables.m_adjacency.size(), -1);
    for (int u = 0; u < V; ++u)
    {
        for (int i = tables.m_begin[u]; i < tables.m_begin[u + 1]; ++i)
        {
            const int w = tables.m_adjacency[i];
            for (int j = tables.m_begin[w]; j < tables.m_begin[w + 1]; ++j)
            {
                if (tables.m_adjacency[j] == u)
                {
                    // Stored relative to m_begin[w], not as an index into m_adjacency: if u is the
                    // third neighbour of w, the value is 2.
                    tables.m_reverse[i] = j - tables.m_begin[w];
                }
            }
        }
    }
    tables.m_who.assign((size_t)(H + 1) * V, 0);
    tables.m_arrived.assign((size_t)(H + 1) * V, NOBODY);
    std::vector<int> open;
    for (int v = 0; v < V; ++v)
    {
        if (walls.count(v) == 0)
        {
            open.push_back(v);
        }
    }
    std::shuffle(open.begin(), open.end(), random);
    // At most half of the open cells get a robot: with 20 open cells, 0 to 10. Robots take open[1]
    // onwards, so open[0] is free at step 0 and can serve as a start.
    const int robots = (int)(random() % (open.size() / 2 + 1));
    for (int r = 1; r <= robots; ++r)
    {
        std::vector<int> path(1, open[r]);
        for (int t = 0; t < H; ++t)
        {
            const int u = path.back();
            // Standing still is one choice among the neighbours, so with four neighbours it comes
            // up one time in five.
            std::vector<int> options(1, u);
            for (int i = tables.m_begin[u]; i < tables.m_begin[u + 1]; ++i)
            {
                options.push_back(tables.m_adjacency[i]);
            }
            int next = options[random() % options.size()];
            // Only cells taken by earlier robots are avoided. Two robots may still swap, so the
            // tables are not limited to plans that keep a rule.
            if (!tables.free_At(next, t + 1))
            {
                next = u;
            }
            // Waiting can fail too, when an earlier robot enters u at the next step. The walk then
            // ends early.
            if (!tables.free_At(next, t + 1))
            {
                break;
            }
            path.push_back(next);
        }
        // A full walk has H + 1 entries. A shorter one is dropped whole; nothing of it is in the
        // tables yet, because they are written only below.
        if ((int)path.size() <= H)
        {
            continue;
        }
        for (int t = 0; t <= H; ++t)
        {
            tables.m_who[(size_t)t * V + path[t]] = r;
            // Records from which neighbour the robot came. Step 0 has no previous cell, and a
            // robot that waited finds no match, so both keep NOBODY.
            for (int i = tables.m_begin[path[t]]; t > 0 && i < tables.m_begin[path[t] + 1]; ++i)
            {
                if (tables.m_adjacency[i] == path[t - 1])
                {
                    tables.m_arrived[(size_t)t * V + path[t]] = (uint8_t)(i - tables.m_begin[path[t]]);
                }
            }
        }
    }
    tables.m_busy.assign((size_t)(H + 1) * V, 0);
    for (int t = 0; t <= H; ++t)
    {
        for (int v = 0; v < V; ++v)
        {
            tables.m_busy[(size_t)v * (H + 1) + t] = !tables.free_At(v, t);
        }
    }
    for (int v : open)
    {
        if (tables.free_At(v, 0))
        {
            // The last free cell in the shuffled order wins.
            tables.m_start = v;
        }
    }
    tables.m_distance.assign(V, -1);
    std::deque<int> queue;
    // The goal may be the start itself or a cell some robot holds at the last step, which gives
    // trivial and unsolvable cases.
    tables.m_goal = open[random() % open.size()];
    tables.m_distance[tables.m_goal] = 0;
    queue.push_back(tables.m_goal);
    // Breadth-first from the goal; edges go both ways, so this is also the distance to the goal.
    // Robots are ignored, so the value is a lower bound on the steps needed.
    while (!queue.empty())
    {
        const int u = queue.front();
        queue.pop_front();
        for (int i = tables.m_begin[u]; i < tables.m_begin[u + 1]; ++i)
        {
            const int w = tables.m_adjacency[i];
            if (tables.m_distance[w] < 0)
            {
                tables.m_distance[w] = tables.m_distance[u] + 1;
                queue.push_back(w);
            }
        }
    }
    // Ranges from 0 to H + 1. A limit of H or more rules out no path that ends on the goal.
    tables.m_limit = (int)(random() % (H + 2));
    return tables;
}

// The step from which path stands on the goal for good.
int arrival_Of(const std::vector<int> &path, int goal)
{
    // Walks back from the end while the previous cell is the goal. For the path 3, 4, 7, 7, 7 and
    // goal 7 it goes from 4 to 2. The last entry is taken to be the goal, and an earlier pass over
    // the goal does not count.
    int t = (int)path.size() - 1;
    while (t > 0 && path[t - 1] == goal)
    {
        --t;
    }
    return t;
}

// Empty when path keeps the rule against the tables, else what it breaks.
std::string check_Path(const Tables &tables, const std::vector<int> &path)
{
    // Reads entry m_H, so the path must hold m_H + 1 vertices. Checking the ends first also gives
    // arrival_Of a path that ends on the goal.
    if (path[0] != tables.m_start || path[tables.m_H] != tables.m_goal)
    {
        return "ends";
    }
    if (arrival_Of(path, tables.m_goal) > tables.m_limit)
    {
        return "late";
    }
    for (int t = 0; t <= tables.m_H; ++t)
    {
        if (!tables.free_At(path[t], t))
        {
            return "shares a vertex at " + std::to_string(t);
        }
        // The last step has no move after it, and a wait breaks no rule beyond the vertex check,
        // which the next round repeats for the same cell.
        if (t == tables.m_H || path[t] == path[t + 1])
        {
            continue;
        }
        const int u = path[t], w = path[t + 1];
        int arc = -1;
        for (int i = tables.m_begin[u]; i < tables.m_begin[u + 1]; ++i)
        {
            arc = tables.m_adjacency[i] == w ? i - tables.m_begin[u] : arc;
        }
        if (arc < 0)
        {
            return "jumps at " + std::to_string(t);
        }
        // Under the strict rule the entered vertex must already be free when the move starts, and
        // the one left behind must stay free at its end.
        if (tables.m_rule == sMoveRule::strict && (!tables.free_At(w, t) || !tables.free_At(u, t + 1)))
        {
            return "enters a taken vertex at " + std::to_string(t);
        }
        // The robot arriving on u came from u's neighbour at that position; if this is arc, it
        // came from w while the path went to w.
        if (tables.m_rule == sMoveRule::standard && tables.m_arrived[(size_t)(t + 1) * tables.m_V + u] == arc)
        {
            return "swaps at " + std::to_string(t);
        }
    }
    return "";
}

// With versions the runs of free steps stay from search to search: a search that keeps them
// while cells change (each change bumping its vertex's version) finds what a fresh one finds.
TEST(SafeIntervalSearch, KeptRunsFollowTheVersions)
{
    std::mt19937 random(11);
    int compared = 0;
    for (int n = 0; n < 60; ++n)
    {
        Tables tables = make_Tables(random, n % 2 == 0 ? sMoveRule::strict : sMoveRule::standard);
        // The start is tested first because it indexes m_distance.
        if (tables.m_start < 0 || tables.m_distance[tables.m_start] < 0)
        {
            continue;
        }
        std::vector<uint32_t> version(tables.m_V, 0);
        sOccupancy occupancy = tables.occupancy();
        // Only the kept search sees the versions; the fresh ones below get a view without them.
        occupancy.m_version = version.data();
        sSafeIntervalSearch kept;
        // Called once, before the changes, so the kept search learns of them through the versions
        // alone.
        kept.setup_Tables(occupancy);
        std::vector<int> a(tables.m_H + 1), b(tables.m_H + 1);
        for (int change = 0; change < 20; ++change)
        {
            sSafeIntervalSearch fresh;
            fresh.setup_Tables(tables.occupancy());
            const bool found = fresh.find_Path(tables.m_start, tables.m_goal, tables.m_distance.data(), tables.m_limit,
                                               a.data());
            ASSERT_EQ(found,
                      kept.find_Path(tables.m_start, tables.m_goal, tables.m_distance.data(), tables.m_limit, b.data()))
                << n << " " << change;
            if (found)
            {
                // The whole paths must match, not just their arrival steps.
                ASSERT_EQ(a, b) << n << " " << change;
            }
            ++compared;
            // Somebody leaves or takes a cell away from the start (the tables stay the search's
            // input, not a plan).
            const int v = (int)(random() % tables.m_V), t = 1 + (int)(random() % tables.m_H);
            if (v != tables.m_start)
            {
                uint8_t &busy = tables.m_busy[(size_t)v * (tables.m_H + 1) + t];
                busy = !busy;
                // Both tables must tell the same story: the cell flips in m_busy and in m_who,
                // with 1 standing for whoever took it.
                tables.m_who[(size_t)t * tables.m_V + v] = busy;
                // Without the new version the kept search could go on using runs of free steps
                // from before the flip.
                ++version[v];
            }
        }
    }
    // Each table used gives 20 comparisons, so this needs more than 20 of the 60 tables to be
    // usable.
    EXPECT_GT(compared, 400);
}

} // namespace

// Over many generated tables the intervals' search finds a path exactly when the step search
// does, arriving at the same step, and the path keeps the rule.
TEST(SafeIntervalSearch, ArrivesWhenTheStepSearchDoes)
{
    for (sMoveRule rule : {sMoveRule::strict, sMoveRule::standard})
    {
        std::mt19937 random(rule == sMoveRule::strict ? 7 : 11);
        int found = 0, cases = 0;
        for (int n = 0; n < 1500; ++n)
        {
            Tables tables = make_Tables(random, rule);
            if (tables.m_start < 0 || tables.m_distance[tables.m_start] < 0)
            {
                continue;
            }
            ++cases;
            sSafeIntervalSearch search;
            search.setup_Tables(tables.occupancy());
            std::vector<int> by_steps(tables.m_H + 1, -1), by_intervals(tables.m_H + 1, -1);
            const bool steps = search.find_Path_By_Steps(tables.m_start, tables.m_goal, tables.m_distance.data(),
                                                         tables.m_limit, by_steps.data());
            const bool intervals = search.find_Path(tables.m_start, tables.m_goal, tables.m_distance.data(),
                                                    tables.m_limit, by_intervals.data());
            ASSERT_EQ(steps, intervals) << rule_Name(rule) << " case " << n;
            if (!steps)
            {
                continue;
            }
            ++found;
            ASSERT_EQ("", check_Path(tables, by_steps)) << rule_Name(rule) << " case " << n;
            ASSERT_EQ("", check_Path(tables, by_intervals)) << rule_Name(rule) << " case " << n;
            // The two paths may differ in their cells; only the arrival step has to agree.
            ASSERT_EQ(arrival_Of(by_steps, tables.m_goal), arrival_Of(by_intervals, tables.m_goal))
                << rule_Name(rule) << " case " << n;
        }
        // Both outcomes are well represented.
        EXPECT_GT(found, cases / 4) << rule_Name(rule);
        // With 1400 cases, found must lie above 350 and below 1260, so neither answer can pass by
        // default.
        EXPECT_LT(found, cases * 9 / 10) << rule_Name(rule);
    }
}

// One search's tables serve the next: a second search on other tables of the same size finds
// what a fresh one finds; the cap and the stop end a search that would succeed.
TEST(SafeIntervalSearch, ReusedCappedAndStopped)
{
    std::mt19937 random(3);
    sSafeIntervalSearch reused;
    int capped = 0;
    for (int n = 0; n < 300; ++n)
    {
        Tables tables = make_Tables(random, n % 2 == 0 ? sMoveRule::strict : sMoveRule::standard);
        if (tables.m_start < 0 || tables.m_distance[tables.m_start] < 0)
        {
            continue;
        }
        sSafeIntervalSearch fresh;
        fresh.setup_Tables(tables.occupancy());
        // Repeated every round, because the previous round's tables are gone and the new grid and
        // horizon may differ in size.
        reused.setup_Tables(tables.occupancy());
        std::vector<int> a(tables.m_H + 1), b(tables.m_H + 1);
        const bool found = fresh.find_Path(tables.m_start, tables.m_goal, tables.m_distance.data(), tables.m_limit,
                                           a.data());
        ASSERT_EQ(found,
                  reused.find_Path(tables.m_start, tables.m_goal, tables.m_distance.data(), tables.m_limit, b.data()));
        if (!found)
        {
            continue;
        }
        EXPECT_EQ(a, b);
        // The cap is set one below what the successful search visited, so it must cut that search
        // short; the test keeps the cap at 1 or more.
        if (fresh.get_Visited() > 1)
        {
            fresh.set_Cap(fresh.get_Visited() - 1);
            EXPECT_FALSE(
                fresh.find_Path(tables.m_start, tables.m_goal, tables.m_distance.data(), tables.m_limit, a.data()));
            ++capped;
        }
    }
    EXPECT_GT(capped, 20);

    // A long corridor: the stop is polled while the search runs.
    Tables tables;
    tables.m_rule = sMoveRule::standard;
    sBuild_Neighbours(make_Path(600), tables.m_begin, tables.m_adjacency);
    tables.m_V = 600;
    tables.m_H = 700;
    tables.m_reverse.assign(tables.m_adjacency.size(), 0);
    // 701 layers are the steps 0 to 700 for the 600 vertices. No robot walks here, so every cell
    // is free.
    tables.m_who.assign((size_t)701 * 600, 0);
    tables.m_busy.assign((size_t)701 * 600, 0);
    tables.m_arrived.assign((size_t)701 * 600, NOBODY);
    tables.m_distance.resize(600);
    for (int v = 0; v < 600; ++v)
    {
        tables.m_distance[v] = 599 - v;
    }
    sSafeIntervalSearch search;
    search.setup_Tables(tables.occupancy());
    int polls = 0;
    // Answers true at the first poll, so each search should ask once and end.
    search.set_Stop([&polls]() { return ++polls > 0; });
    std::vector<int> path(701);
    EXPECT_FALSE(search.find_Path(0, 599, tables.m_distance.data(), 700, path.data()));
    EXPECT_FALSE(search.find_Path_By_Steps(0, 599, tables.m_distance.data(), 700, path.data()));
    // One poll from each of the two searches: both ask, and neither goes on after the answer.
    EXPECT_EQ(2, polls);
    search.set_Stop(nullptr);
    // The same object succeeds once the stop is removed, so a stopped search leaves nothing behind
    // that spoils the next. The corridor has 599 edges and no obstacles, hence the arrival at step
    // 599, well inside the limit of 700.
    ASSERT_TRUE(search.find_Path(0, 599, tables.m_distance.data(), 700, path.data()));
    EXPECT_EQ(599, arrival_Of(path, 599));
}
