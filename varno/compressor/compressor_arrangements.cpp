/*
 * Replays a multirobot plan on a working arrangement, step by step and move by move within a step.
 * One path checks each move before applying it and yields only a verdict; the other applies moves
 * unchecked and records a snapshot per step, which the printing methods then write out. The
 * makespan bound stands apart: it needs no plan, only the two end arrangements and a distance
 * table.
 */
#include "varno/compressor/compressor_arrangements.h"
#include "varno/core/output.h"
#include "varno/core/types.h"

#include <algorithm>

namespace sVarno
{

bool sReplay_Moves(sRobotArrangement &arrangement, const sMultirobotSolution &solution,
                   const sUndirectedGraph &environment)
{
    for (size_t step = 0; step < solution.m_Steps.size(); ++step)
    {
        const sMultirobotSolution::Moves_list &moves = solution.m_Steps[step].m_Moves;
        for (sMultirobotSolution::Moves_list::const_iterator move = moves.begin(); move != moves.end(); ++move)
        {
            // The check sees the arrangement left by earlier moves, including those of the same
            // step, so the order inside m_Moves matters.
            if (!arrangement.verify_Move(move->m_robot_id, move->m_dest_vrtx_id, environment))
            {
                return false;
            }
            arrangement.move_Robot(move->m_robot_id, move->m_dest_vrtx_id);
        }
    }
    return true;
}

void sCompressorArrangements::unfold_Solution(const sRobotArrangement &start_arrangement,
                                              const sMultirobotSolution &solution,
                                              Arrangements_vector &unfolded_arrangements)
{
    sRobotArrangement arrangement(start_arrangement);
    // Entries are appended without clearing the vector. If it arrives empty, index k holds the
    // arrangement after k steps.
    unfolded_arrangements.push_back(arrangement);

    for (size_t step = 0; step < solution.m_Steps.size(); ++step)
    {
        const sMultirobotSolution::Moves_list &moves = solution.m_Steps[step].m_Moves;
        for (sMultirobotSolution::Moves_list::const_iterator move = moves.begin(); move != moves.end(); ++move)
        {
            arrangement.move_Robot(move->m_robot_id, move->m_dest_vrtx_id);
        }
        // Taken after the inner loop, so moves of one step share one entry, and a step without
        // moves repeats the previous arrangement.
        unfolded_arrangements.push_back(arrangement);
    }
}

bool sCompressorArrangements::verify_Unfolding(const sRobotArrangement &start_arrangement,
                                               const sMultirobotSolution &solution, const sUndirectedGraph &environment)
{
    sRobotArrangement arrangement(start_arrangement);
    return sReplay_Moves(arrangement, solution, environment);
}

void sCompressorArrangements::to_Screen_arrangements(const Arrangements_vector &unfolded_arrangements,
                                                     const std::string &indent) const
{
    to_Stream_arrangements(sGet_Output(), unfolded_arrangements, indent);
}

void sCompressorArrangements::to_Stream_arrangements(FILE *output, const Arrangements_vector &unfolded_arrangements,
                                                     const std::string &indent) const
{
    fprintf(output, "%sRobot arrangements [\n", indent.c_str());
    for (Arrangements_vector::const_iterator arrangement = unfolded_arrangements.begin();
         arrangement != unfolded_arrangements.end(); ++arrangement)
    {
        arrangement->to_Stream(output, indent + sVARNO_INDENT);
    }
    fprintf(output, "]\n");
}

int sCompressorArrangements::calc_MakespanLowerBound(const sRobotArrangement &start_arrangement,
                                                     const sRobotArrangement &final_arrangement,
                                                     const Distances_vector &distances)
{
    int lower_bound = 0;
    int N_robots = start_arrangement.get_RobotCount();
    // Robot ids start at 1, hence the inclusive upper limit.
    for (int robot_id = 1; robot_id <= N_robots; ++robot_id)
    {
        int start = start_arrangement.get_RobotLocation(robot_id);
        int goal = final_arrangement.get_RobotLocation(robot_id);
        // start must be tested before distances[start] is read for the goal test.
        if (start < 0 || goal < 0 || start >= (int)distances.size() || goal >= (int)distances[start].size())
        {
            continue;
        }
        // The maximum, not the sum, because one step can move several robots: distances 3, 5 and 2
        // give 5, not 10.
        lower_bound = std::max(lower_bound, distances[start][goal]);
    }
    return lower_bound;
}

} // namespace sVarno
