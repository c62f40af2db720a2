/*
 * Support of the pass tests: a scratch working directory holding compress/, solver scripts
 * that count their runs, small grid instances, padded and searched plans, and the optimal
 * makespan by breadth-first search.
 *
 *   PassScratch                  fixture: mkdtemp, compress/, chdir in; out and removed after
 *     write_Script(name, body)   an executable /bin/sh script in the scratch directory
 *     counting_Minisat()         the real solver behind a script that logs one line per run
 *     count_Runs()               lines logged so far
 *     list_Compress()            names of the files left in compress/
 *     unsat_Solver()             a script that answers UNSAT to everything and logs each run
 *   build_Grid(w, h, graph)      w x h grid, vertices row-major
 *   random_Arrangement / random_Walk   seeded arrangements and plans (several robots per
 *                                step, each entering a vertex empty at the start of the step)
 *   final_Arrangement, is_Valid  replay helpers
 *   calc_OptimalMakespan         fewest parallel steps from start to goal, -1 unreachable
 *   Problem, make_Padded         graph, start, plan and goal; a padded random plan
 *   expect_Sound, same_Moves     a result is a legal, no longer plan to the goal; equal moves
 */
#ifndef TESTS_VARNO_COMPRESSOR_PASSES_PASS_SUPPORT_H
#define TESTS_VARNO_COMPRESSOR_PASSES_PASS_SUPPORT_H

#include "varno/compressor/compressor.h"
#include "varno/core/statistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <functional>
#include <map>
#include <queue>
#include <random>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace sPassTest
{

using namespace sVarno;

const char MINISAT_PATH[] = "/usr/bin/minisat";

inline void remove_Tree(const std::string &path)
{
    DIR *directory = opendir(path.c_str());
    if (directory == nullptr)
    {
        unlink(path.c_str());
        return;
    }
    struct dirent *entry;
    while ((entry = readdir(directory)) != nullptr)
    {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            remove_Tree(path + "/" + name);
    }
    closedir(directory);
    rmdir(path.c_str());
}

inline std::string read_File(const std::string &path)
{
    std::string text;
    FILE *file = fopen(path.c_str(), "r");
    if (file == nullptr)
        return text;
    int c;
    while ((c = fgetc(file)) != EOF)
        text += (char)c;
    fclose(file);
    return text;
}

// Lines of text that contain needle (every line for an empty needle).
inline int count_Lines(const std::string &text, const std::string &needle = "")
{
    int count = 0;
    size_t begin = 0, end;
    while ((end = text.find('\n', begin)) != std::string::npos)
    {
        if (text.substr(begin, end - begin).find(needle) != std::string::npos)
            ++count;
        begin = end + 1;
    }
    return count;
}

inline std::vector<std::string> split_Lines(const std::string &text)
{
    std::vector<std::string> lines;
    size_t begin = 0, end;
    while ((end = text.find('\n', begin)) != std::string::npos)
    {
        lines.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return lines;
}

typedef sMultirobotSolutionCompressor Compressor;
typedef std::function<int(Compressor &, const sRobotArrangement &, const sMultirobotSolution &,
                          const sUndirectedGraph &, sMultirobotSolution &)>
    Pass;

class PassScratch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
        m_original_Directory = cwd;
        char pattern[] = "/tmp/varno-passes-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_scratch = pattern;
        ASSERT_EQ(mkdir((m_scratch + "/compress").c_str(), 0755), 0);
        ASSERT_EQ(chdir(m_scratch.c_str()), 0);
    }

    void TearDown() override
    {
        ASSERT_EQ(chdir(m_original_Directory.c_str()), 0);
        remove_Tree(m_scratch);
    }

    std::string write_Script(const std::string &name, const std::string &body)
    {
        std::string path = m_scratch + "/" + name;
        FILE *file = fopen(path.c_str(), "w");
        EXPECT_NE(file, nullptr);
        if (file == nullptr)
            return path;
        fprintf(file, "#!/bin/sh\n%s", body.c_str());
        fclose(file);
        EXPECT_EQ(chmod(path.c_str(), 0755), 0);
        return path;
    }

    // Every run appends its argument list to runs.log, then the real solver answers.
    std::string counting_Minisat(void)
    {
        return write_Script("minisat.sh", "echo \"$*\" >> '" + m_scratch + "/runs.log'\nexec " +
                                              std::string(MINISAT_PATH) + " \"$@\"\n");
    }

    // A solver that answers UNSAT to everything and logs each run.
    std::string unsat_Solver(void)
    {
        return write_Script("unsat.sh", "echo \"$*\" >> '" + m_scratch + "/runs.log'\n"
                                        "for a in \"$@\"; do out=$a; done\necho UNSAT > \"$out\"\n");
    }

    int count_Runs(void) const
    {
        return count_Lines(read_File(m_scratch + "/runs.log"));
    }

    std::vector<std::string> list_Compress(void) const
    {
        std::vector<std::string> names;
        DIR *directory = opendir((m_scratch + "/compress").c_str());
        if (directory == nullptr)
            return names;
        struct dirent *entry;
        while ((entry = readdir(directory)) != nullptr)
        {
            std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(directory);
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string m_original_Directory;
    std::string m_scratch;
};

/*----------------------------------------------------------------------------*/

inline void build_Grid(int width, int height, sUndirectedGraph &graph)
{
    graph.add_Vertices(width * height);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            if (x + 1 < width)
                graph.add_Edge(y * width + x, y * width + x + 1);
            if (y + 1 < height)
                graph.add_Edge(y * width + x, (y + 1) * width + x);
        }
    }
}

inline sRobotArrangement random_Arrangement(int N_vertices, int N_robots, std::mt19937 &random)
{
    std::vector<int> vertices(N_vertices);
    for (int v = 0; v < N_vertices; ++v)
        vertices[v] = v;
    std::shuffle(vertices.begin(), vertices.end(), random);
    sRobotArrangement arrangement(N_vertices, N_robots);
    for (int r = 1; r <= N_robots; ++r)
        arrangement.place_Robot(r, vertices[r - 1]);
    return arrangement;
}

// N_steps steps, each moving between 1 and max_moves robots (as far as possible) into
// vertices empty at the start of the step.
inline sMultirobotSolution random_Walk(const sUndirectedGraph &graph, const sRobotArrangement &start, int N_steps,
                                       int max_moves, std::mt19937 &random)
{
    sMultirobotSolution solution;
    sRobotArrangement current = start;
    int N_robots = start.get_RobotCount();
    for (int step = 0; step < N_steps; ++step)
    {
        int wanted = 1 + (int)(random() % max_moves);
        std::set<int> targets, moved;
        std::vector<sMultirobotSolution::Move> moves;
        for (int attempt = 0; attempt < 50 && (int)moves.size() < wanted; ++attempt)
        {
            int robot = 1 + (int)(random() % N_robots);
            if (moved.count(robot) != 0)
                continue;
            const sVertex *vertex = graph.get_Vertex(current.get_RobotLocation(robot));
            int order = (int)(random() % vertex->calc_NeighborCount());
            int target = vertex->calc_NeighborID(order);
            if (current.get_VertexOccupancy(target) != 0 || targets.count(target) != 0)
                continue;
            moved.insert(robot);
            targets.insert(target);
            moves.push_back(sMultirobotSolution::Move(robot, current.get_RobotLocation(robot), target));
        }
        if (moves.empty())
        {
            --step;
            continue;
        }
        for (const sMultirobotSolution::Move &move : moves)
        {
            solution.add_Move(step, move);
            current.move_Robot(move.m_robot_id, move.m_dest_vrtx_id);
        }
    }
    return solution;
}

inline sRobotArrangement final_Arrangement(const sRobotArrangement &start, const sMultirobotSolution &solution)
{
    sRobotArrangement result;
    solution.execute_Solution(start, result);
    return result;
}

inline int count_EmptySteps(const sMultirobotSolution &solution)
{
    return solution.calc_EmptySteps();
}

// Fewest steps under the rule that every moving robot enters a neighbouring vertex empty at
// the start of the step and no two robots enter the same vertex.
inline int calc_OptimalMakespan(const sRobotArrangement &start, const sRobotArrangement &goal,
                                const sUndirectedGraph &graph)
{
    typedef std::vector<int> State;
    State first(start.m_robot_Locs.begin() + 1, start.m_robot_Locs.end());
    State last(goal.m_robot_Locs.begin() + 1, goal.m_robot_Locs.end());
    std::map<State, int> distance;
    std::queue<State> queue;
    distance[first] = 0;
    queue.push(first);
    while (!queue.empty())
    {
        State state = queue.front();
        queue.pop();
        if (state == last)
            return distance[state];
        std::set<int> occupied(state.begin(), state.end());
        // Enumerate every choice of stay-or-move per robot.
        std::vector<State> frontier(1, state);
        std::vector<std::set<int>> used(1);
        for (size_t r = 0; r < state.size(); ++r)
        {
            std::vector<State> next_frontier;
            std::vector<std::set<int>> next_used;
            const sVertex *vertex = graph.get_Vertex(state[r]);
            for (size_t k = 0; k < frontier.size(); ++k)
            {
                next_frontier.push_back(frontier[k]);
                next_used.push_back(used[k]);
                for (int n = 0; n < vertex->calc_NeighborCount(); ++n)
                {
                    int target = vertex->calc_NeighborID(n);
                    if (occupied.count(target) != 0 || used[k].count(target) != 0)
                        continue;
                    State moved = frontier[k];
                    moved[r] = target;
                    std::set<int> moved_used = used[k];
                    moved_used.insert(target);
                    next_frontier.push_back(moved);
                    next_used.push_back(moved_used);
                }
            }
            frontier.swap(next_frontier);
            used.swap(next_used);
        }
        for (const State &successor : frontier)
        {
            if (distance.count(successor) == 0)
            {
                distance[successor] = distance[state] + 1;
                queue.push(successor);
            }
        }
    }
    return -1;
}

/*----------------------------------------------------------------------------*/
// A problem and its checks.

struct Problem
{
    sUndirectedGraph graph;
    sRobotArrangement start;
    sMultirobotSolution plan;
    sRobotArrangement goal;
};

// A padded plan: a seeded random walk of several robots on a w x h grid.
inline void make_Padded(Problem &problem, int width, int height, int N_robots, int N_steps, int max_moves, unsigned seed)
{
    std::mt19937 random(seed);
    build_Grid(width, height, problem.graph);
    problem.start = random_Arrangement(width * height, N_robots, random);
    problem.plan = random_Walk(problem.graph, problem.start, N_steps, max_moves, random);
    problem.goal = final_Arrangement(problem.start, problem.plan);
}

// A legal plan from the same start to the same goal, no longer than the input, no empty steps.
inline void expect_Sound(const Problem &problem, const sMultirobotSolution &result)
{
    EXPECT_TRUE(Compressor::verify_Unfolding(problem.start, result, problem.graph));
    EXPECT_EQ(final_Arrangement(problem.start, result).m_robot_Locs, problem.goal.m_robot_Locs);
    EXPECT_LE(result.get_StepCount(), problem.plan.get_StepCount());
    EXPECT_EQ(result.calc_EmptySteps(), 0);
}

inline bool same_Moves(const sMultirobotSolution &a, const sMultirobotSolution &b)
{
    if (a.get_StepCount() != b.get_StepCount())
        return false;
    for (int i = 0; i < a.get_StepCount(); ++i)
    {
        auto x = a.m_Steps[i].m_Moves.begin(), y = b.m_Steps[i].m_Moves.begin();
        for (; x != a.m_Steps[i].m_Moves.end() && y != b.m_Steps[i].m_Moves.end(); ++x, ++y)
            if (x->m_robot_id != y->m_robot_id || x->m_src_vrtx_id != y->m_src_vrtx_id || x->m_dest_vrtx_id != y->m_dest_vrtx_id)
                return false;
        if (x != a.m_Steps[i].m_Moves.end() || y != b.m_Steps[i].m_Moves.end())
            return false;
    }
    return true;
}

} // namespace sPassTest

#endif
