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
 *                                (from tests/support/optimum.h)
 *   Problem, make_Padded         graph, start, plan and goal; a padded random plan
 *   expect_Sound, same_Moves     a result is a legal, no longer plan to the goal; equal moves
 */
#ifndef TESTS_VARNO_COMPRESSOR_PASSES_PASS_SUPPORT_H
#define TESTS_VARNO_COMPRESSOR_PASSES_PASS_SUPPORT_H

#include "tests/support/arrangements.h"
#include "tests/support/files.h"
#include "tests/support/optimum.h"
#include "tests/support/scratch.h"
#include "varno/compressor/compressor.h"
#include "varno/core/statistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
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

using sTestSupport::calc_OptimalMakespan;
using sTestSupport::list_Directory;
using sTestSupport::random_Arrangement;
using sTestSupport::read_File;
using sTestSupport::remove_Tree;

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
        m_directory.reset(new sTestSupport::ScratchDirectory("varno-passes-test"));
        ASSERT_TRUE(m_directory->is_Ready());
        m_scratch = m_directory->path();
        ASSERT_TRUE(m_directory->make_Directory("compress"));
        ASSERT_TRUE(m_directory->enter());
    }

    void TearDown() override
    {
        ASSERT_TRUE(m_directory->leave());
        m_directory.reset();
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
        return write_Script("minisat.sh",
                            "echo \"$*\" >> '" + m_scratch + "/runs.log'\nexec " + std::string(MINISAT_PATH)
                                + " \"$@\"\n");
    }

    // A solver that answers UNSAT to everything and logs each run.
    std::string unsat_Solver(void)
    {
        return write_Script("unsat.sh",
                            "echo \"$*\" >> '" + m_scratch
                                + "/runs.log'\n"
                                  "for a in \"$@\"; do out=$a; done\necho UNSAT > \"$out\"\n");
    }

    int count_Runs(void) const { return count_Lines(read_File(m_scratch + "/runs.log")); }

    std::vector<std::string> list_Compress(void) const { return list_Directory(m_scratch + "/compress"); }

    std::unique_ptr<sTestSupport::ScratchDirectory> m_directory;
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

inline int count_EmptySteps(const sMultirobotSolution &solution) { return solution.calc_EmptySteps(); }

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
inline void make_Padded(Problem &problem, int width, int height, int N_robots, int N_steps, int max_moves,
                        unsigned seed)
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
            if (x->m_robot_id != y->m_robot_id || x->m_src_vrtx_id != y->m_src_vrtx_id
                || x->m_dest_vrtx_id != y->m_dest_vrtx_id)
                return false;
        if (x != a.m_Steps[i].m_Moves.end() || y != b.m_Steps[i].m_Moves.end())
            return false;
    }
    return true;
}

} // namespace sPassTest

#endif
