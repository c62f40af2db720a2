// The standard-rule step generator on its own: chains that follow, rotations, swaps it must
// not make, fixed vertices it keeps or rejects; and the configuration store it is used with.
#include "varno/search/config_store.h"
#include "varno/search/guide_paths.h"
#include "varno/search/pibt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <deque>
#include <random>
#include <vector>

using namespace sVarno;

namespace
{

// A graph as neighbour lists, with the goal distances of every robot.
struct StepFixture
{
    std::vector<int> begin;
    std::vector<int> adjacency;
    std::vector<int> distances;
    std::vector<const int *> rows; // robot r's goal distances at rows[r]
    sPIBT generator;

    StepFixture(int vertices, const std::vector<std::pair<int, int>> &edges, const std::vector<int> &goals)
    {
        std::vector<std::vector<int>> lists(vertices);
        for (const std::pair<int, int> &edge : edges)
        {
            lists[edge.first].push_back(edge.second);
            lists[edge.second].push_back(edge.first);
        }
        for (int v = 0; v < vertices; ++v)
        {
            begin.push_back((int)adjacency.size());
            adjacency.insert(adjacency.end(), lists[v].begin(), lists[v].end());
        }
        begin.push_back((int)adjacency.size());
        distances.assign(goals.size() * vertices, INT_MAX / 4);
        for (size_t r = 0; r < goals.size(); ++r)
        {
            int *distance = &distances[r * vertices];
            std::deque<int> queue(1, goals[r]);
            distance[goals[r]] = 0;
            while (!queue.empty())
            {
                int v = queue.front();
                queue.pop_front();
                for (int u : lists[v])
                {
                    if (distance[u] > distance[v] + 1)
                    {
                        distance[u] = distance[v] + 1;
                        queue.push_back(u);
                    }
                }
            }
        }
        for (size_t r = 0; r < goals.size(); ++r)
            rows.push_back(&distances[r * vertices]);
        generator.setup_Graph(&begin, &adjacency, &rows, vertices, (int)goals.size());
    }

    // The step from current with the given fixed vertices (-1: free), robots in index order.
    bool step(const std::vector<int> &current, std::vector<int> &next)
    {
        std::vector<int> order(current.size());
        for (size_t r = 0; r < order.size(); ++r)
        {
            order[r] = (int)r;
        }
        std::mt19937 random(3);
        return generator.generate(current.data(), order.data(), next, random);
    }
};

// Steps of the generator alone from start, priorities carried from step to step as the
// configuration search carries them; the steps until every robot stands at its goal, -1 when
// that takes more than limit.
int roll_Out(StepFixture &setup, const std::vector<int> &start, const std::vector<int> &goals, int vertices, int limit)
{
    int robots = (int)start.size();
    sConfigStore store;
    store.reset(robots);
    std::vector<float> priorities(robots);
    for (int r = 0; r < robots; ++r)
    {
        priorities[r] = (float)setup.rows[r][start[r]] / (float)(vertices + 1);
    }
    store.add(start.data(), priorities.data());
    std::mt19937 random(11);
    std::vector<int> order;
    for (int step = 0; step <= limit; ++step)
    {
        const int *current = store.get_Vertices(step);
        if (std::equal(goals.begin(), goals.end(), current))
        {
            return step;
        }
        store.sort_Robots(step, order);
        std::vector<int> next(robots, -1);
        if (!setup.generator.generate(current, order.data(), next, random))
        {
            return -1;
        }
        store.next_Priorities(step, next.data(), goals.data(), priorities.data());
        store.add(next.data(), priorities.data());
    }
    return -1;
}

} // namespace

TEST(PIBT, StepsOfTheStandardRule)
{
    struct Case
    {
        const char *name;
        int vertices;
        std::vector<std::pair<int, int>> edges;
        std::vector<int> current;
        std::vector<int> goals;
        std::vector<int> fixed; // -1 free
        bool valid;
        std::vector<int> next; // when valid
        int longest = 0;       // the bound of chains (0 none)
    };
    std::vector<std::pair<int, int>> path4 = {{0, 1}, {1, 2}, {2, 3}};
    std::vector<std::pair<int, int>> triangle = {{0, 1}, {1, 2}, {2, 0}};
    std::vector<Case> cases = {
        {"a chain follows its head", 4, path4, {0, 1, 2}, {1, 2, 3}, {-1, -1, -1}, true, {1, 2, 3}},
        // Under a bound robots follow one another within it and never round a cycle; fixed
        // vertices that break it make no step. A push that reaches a head that may not move
        // holds the queue.
        {"a chain of three within a bound of three", 4, path4, {0, 1, 2}, {1, 2, 3}, {-1, -1, -1}, true, {1, 2, 3}, 3},
        {"a chain of two within a bound of two", 4, path4, {1, 2}, {2, 3}, {-1, -1}, true, {2, 3}, 2},
        {"a bound of two holds a queue of three", 4, path4, {0, 1, 2}, {1, 2, 3}, {-1, -1, -1}, true, {0, 1, 2}, 2},
        {"a bound of one: no following", 4, path4, {2, 1}, {3, 2}, {-1, -1}, true, {3, 1}, 1},
        {"no rotation under a bound", 3, triangle, {0, 1, 2}, {1, 2, 0}, {-1, -1, -1}, true, {0, 1, 2}, 10},
        {"a fixed rotation under a bound", 3, triangle, {0, 1, 2}, {1, 2, 0}, {1, 2, 0}, false, {}, 10},
        {"a fixed chain past the bound", 4, path4, {0, 1, 2}, {1, 2, 3}, {1, 2, 3}, false, {}, 2},
        {"a rotation of three", 3, triangle, {0, 1, 2}, {1, 2, 0}, {-1, -1, -1}, true, {1, 2, 0}},
        {"no swap along an edge", 2, {{0, 1}}, {0, 1}, {1, 0}, {-1, -1}, true, {0, 1}},
        {"a fixed robot stays and blocks", 4, path4, {0, 1, 2}, {1, 2, 3}, {-1, -1, 2}, true, {0, 1, 2}},
        {"two fixed on one vertex", 4, path4, {0, 2}, {1, 1}, {1, 1}, false, {}},
        {"fixed to swap", 2, {{0, 1}}, {0, 1}, {1, 0}, {1, 0}, false, {}},
        {"a robot that cannot leave where a fixed one enters", 2, {{0, 1}}, {0, 1}, {1, 1}, {1, -1}, false, {}},
        // At a junction the pushed robot steps into the branch rather than on ahead of the
        // pusher, although ahead is nearer its goal.
        {"a pushed robot leaves the pusher's way",
         5,
         {{0, 1}, {1, 2}, {2, 3}, {1, 4}},
         {0, 1},
         {3, 2},
         {-1, -1},
         true,
         {1, 4}},
    };
    for (const Case &c : cases)
    {
        StepFixture setup(c.vertices, c.edges, c.goals);
        setup.generator.setup_Chains(c.longest);
        std::vector<int> next = c.fixed;
        ASSERT_EQ(setup.step(c.current, next), c.valid) << c.name;
        if (c.valid)
        {
            EXPECT_EQ(next, c.next) << c.name;
        }
    }
}

// The longest chain of the step (robots following one another, the head entering an empty
// vertex), or INT_MAX where moves close a cycle.
int longest_Chain(const std::vector<int> &current, const std::vector<int> &next, int vertices)
{
    std::vector<int> at(vertices, -1);
    for (size_t r = 0; r < current.size(); ++r)
        at[current[r]] = (int)r;
    int longest = 0;
    for (size_t r = 0; r < current.size(); ++r)
    {
        int length = 0;
        for (int x = (int)r; x >= 0 && next[x] != current[x]; x = at[next[x]])
        {
            if (++length > (int)current.size())
                return INT_MAX;
        }
        longest = std::max(longest, length);
    }
    return longest;
}

// On random crowded grids every step the generator calls valid keeps the rule: each robot
// stays or moves along an edge, no two end on one vertex, no two exchange vertices; under a
// bound of chains (every third trial) no chain is longer and none closes a cycle.
TEST(PIBT, RandomStepsKeepTheRule)
{
    std::mt19937 random(7);
    for (int trial = 0; trial < 40; ++trial)
    {
        int side = 3 + trial % 4;
        std::vector<std::pair<int, int>> edges;
        for (int y = 0; y < side; ++y)
        {
            for (int x = 0; x < side; ++x)
            {
                if (x + 1 < side)
                    edges.push_back({y * side + x, y * side + x + 1});
                if (y + 1 < side)
                    edges.push_back({y * side + x, (y + 1) * side + x});
            }
        }
        int n = side * side;
        int robots = 1 + (int)(random() % n);
        std::vector<int> cells(n);
        for (int v = 0; v < n; ++v)
            cells[v] = v;
        std::shuffle(cells.begin(), cells.end(), random);
        std::vector<int> current(cells.begin(), cells.begin() + robots);
        std::shuffle(cells.begin(), cells.end(), random);
        std::vector<int> goals(cells.begin(), cells.begin() + robots);
        StepFixture setup(n, edges, goals);
        setup.generator.setup_Swap(trial % 2 == 0, trial % 5 < 3);
        // Every third trial guided: the guide changes the order of candidates, not the rule.
        sGuidePaths guide;
        if (trial % 3 == 0)
        {
            ASSERT_EQ(guide.compute(setup.begin, setup.adjacency, setup.rows, current, goals, 2, sDeadline(),
                                    (size_t)1 << 20),
                      0);
            setup.generator.setup_Guide(&guide);
        }
        // Chains bounded on two trials of three, one of them guided too.
        int longest = trial % 3 != 1 ? 1 + trial % 4 : 0;
        setup.generator.setup_Chains(longest);
        for (int step = 0; step < 8; ++step)
        {
            std::vector<int> next(robots, -1);
            ASSERT_TRUE(setup.step(current, next)) << trial;
            if (longest > 0)
            {
                ASSERT_LE(longest_Chain(current, next, n), longest) << trial;
            }
            std::vector<int> seen(n, -1);
            for (int r = 0; r < robots; ++r)
            {
                int from = current[r], to = next[r];
                bool adjacent = from == to;
                for (int a = setup.begin[from]; a < setup.begin[from + 1]; ++a)
                    adjacent = adjacent || setup.adjacency[a] == to;
                ASSERT_TRUE(adjacent) << trial;
                ASSERT_EQ(seen[to], -1) << trial;
                seen[to] = r;
            }
            for (int r = 0; r < robots; ++r)
            {
                for (int q = 0; q < robots; ++q)
                    ASSERT_FALSE(q != r && next[r] == current[q] && next[q] == current[r]) << trial;
            }
            current = next;
        }
    }
}

// Corridors off a junction where one robot must pass another that stands at or near its
// goal. A swap that waited for the two to face each other would leave the robot at its goal
// facing no one, pushed on into the blind end again and again (each of these goes in circles
// so); the swap walks both back to the junction, where they pass.
TEST(PIBT, RollOutsPassInCorridors)
{
    struct Case
    {
        const char *name;
        int vertices;
        std::vector<std::pair<int, int>> edges;
        std::vector<int> start;
        std::vector<int> goals;
    };
    // 0 - 1 - 2 - 3 - 4 with the branch 5 at 1, and the same a vertex longer.
    std::vector<std::pair<int, int>> pocket = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {1, 5}};
    std::vector<std::pair<int, int>> longer = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {1, 6}};
    std::vector<Case> cases = {
        {"past a robot resting at its goal", 6, pocket, {2, 3}, {4, 3}},
        {"past a robot one short of its goal", 6, pocket, {2, 4}, {4, 3}},
        {"two exchanging places", 6, pocket, {2, 3}, {3, 2}},
        {"past a robot near the blind end", 7, longer, {2, 5}, {5, 4}},
    };
    for (const Case &c : cases)
    {
        StepFixture setup(c.vertices, c.edges, c.goals);
        setup.generator.setup_Swap(false, true);
        int steps = roll_Out(setup, c.start, c.goals, c.vertices, 40);
        EXPECT_GE(steps, 0) << c.name;
    }
}

// A ring of eight with the chord 1-3: robots 0 and 1 go through the chord, so robot 2's
// guide from 4 to 0 takes the long way round, and it steps that way although the chord is
// closer; unguided it takes the chord.
TEST(PIBT, GuidedRobotTakesItsPathsVertex)
{
    std::vector<std::pair<int, int>> edges = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 0}, {1, 3}};
    std::vector<int> current = {0, 1, 4}, goals = {4, 3, 0};
    StepFixture setup(8, edges, goals);
    std::vector<int> next(3, -1);
    ASSERT_TRUE(setup.step(current, next));
    EXPECT_EQ(next[2], 3);
    sGuidePaths guide;
    guide.setup_Costs(0.0, 1.0, 0.0);
    ASSERT_EQ(guide.compute(setup.begin, setup.adjacency, setup.rows, current, goals, 2, sDeadline(), (size_t)1 << 20),
              0);
    ASSERT_EQ(guide.get_Path(2), std::vector<int>({4, 5, 6, 7, 0}));
    setup.generator.setup_Guide(&guide);
    next.assign(3, -1);
    ASSERT_TRUE(setup.step(current, next));
    EXPECT_EQ(next[2], 5);
}

TEST(ConfigStore, FindsWhatItStoredAndUpdatesPriorities)
{
    sConfigStore store;
    store.reset(3);
    std::vector<int> a = {0, 1, 2}, b = {2, 1, 0};
    std::vector<float> pa = {0.5f, 2.25f, 1.0f}, pb = {0.0f, 0.0f, 0.0f};
    EXPECT_EQ(store.find(a.data()), -1);
    EXPECT_EQ(store.add(a.data(), pa.data()), 0);
    EXPECT_EQ(store.add(b.data(), pb.data()), 1);
    EXPECT_EQ(store.find(a.data()), 0);
    EXPECT_EQ(store.find(b.data()), 1);
    EXPECT_EQ(store.get_Count(), 2);
    EXPECT_EQ(store.get_EntryCount(), 6u);
    std::vector<int> order;
    store.sort_Robots(0, order);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 0}));
    store.sort_Robots(1, order);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    // Robot 1 reaches its goal and drops to its fraction; the others gain one.
    std::vector<int> goals = {5, 1, 7};
    std::vector<float> next(3);
    store.next_Priorities(0, a.data(), goals.data(), next.data());
    EXPECT_EQ(next, (std::vector<float>{1.5f, 0.25f, 2.0f}));
    store.reset(3);
    EXPECT_EQ(store.find(a.data()), -1);
    EXPECT_EQ(store.get_Count(), 0);
}

// Configurations of many robots fill several blocks: each is found again where it was
// stored, and the bytes count every configuration and what is accounted for them.
TEST(ConfigStore, BlocksKeepEveryConfigurationAndCountItsBytes)
{
    const int robots = 300, count = 2000;
    sConfigStore store;
    store.reset(robots);
    const size_t empty = store.get_Bytes();
    EXPECT_LT(empty, 64u);
    std::vector<int> vertices(robots);
    std::vector<float> priorities(robots);
    size_t bytes = 0;
    for (int k = 0; k < count; ++k)
    {
        for (int r = 0; r < robots; ++r)
        {
            vertices[r] = k * robots + r;
            priorities[r] = (float)k;
        }
        ASSERT_EQ(store.add(vertices.data(), priorities.data()), k);
        EXPECT_GT(store.get_Bytes(), bytes);
        bytes = store.get_Bytes();
    }
    EXPECT_GE(bytes, (size_t)count * robots * (sizeof(int) + sizeof(float)));
    // The hash table may hold up to about two buckets per configuration.
    EXPECT_LE(bytes, (size_t)count * (sConfigStore::get_ConfigBytes(robots) + sizeof(void *)));
    for (int k = 0; k < count; k += 97)
    {
        ASSERT_EQ(store.get_Vertices(k)[robots - 1], k * robots + robots - 1);
        ASSERT_EQ(store.get_Priorities(k)[0], (float)k);
        ASSERT_EQ(store.find(store.get_Vertices(k)), k);
    }
    store.account(1000);
    EXPECT_EQ(store.get_Bytes(), bytes + 1000);
    store.account(-1000);
    EXPECT_EQ(store.get_Bytes(), bytes);
    store.reset(robots);
    EXPECT_EQ(store.get_Count(), 0);
    EXPECT_EQ(store.get_Bytes(), empty);
}
