/*
 * A plan seen as the arrangements it passes through: unfolding, the legality check, printing,
 * and the distance bound on a stretch's makespan. sMultirobotSolutionCompressor derives from
 * sCompressorArrangements, so every name here is reached as sMultirobotSolutionCompressor::name.
 */
#ifndef VARNO_COMPRESSOR_COMPRESSOR_ARRANGEMENTS_H
#define VARNO_COMPRESSOR_COMPRESSOR_ARRANGEMENTS_H

#include "varno/compressor/compressor_records.h"

#include <cstdio>
#include <string>

namespace sVarno
{

// Replays the plan on arrangement move by move; false at the first move that breaks the movement
// rule, with arrangement as it was just before it.
bool sReplay_Moves(sRobotArrangement &arrangement, const sMultirobotSolution &solution,
                   const sUndirectedGraph &environment);

class sCompressorArrangements : public sCompressorRecords
{
public:
    // Appends start and then the arrangement after each step: n steps give n + 1 entries.
    static void unfold_Solution(const sRobotArrangement &start_arrangement, const sMultirobotSolution &solution,
                                Arrangements_vector &unfolded_arrangements);
    // Replays the solution move by move; false at the first move verify_Move rejects.
    static bool verify_Unfolding(const sRobotArrangement &start_arrangement, const sMultirobotSolution &solution,
                                 const sUndirectedGraph &environment);

    void to_Screen_arrangements(const Arrangements_vector &unfolded_arrangements, const std::string &indent = "") const;
    void to_Stream_arrangements(FILE *output, const Arrangements_vector &unfolded_arrangements,
                                const std::string &indent = "") const;

    // Largest distance[start location][goal location] over the robots; 0 without robots.
    // A robot without a location in the table adds nothing.
    static int calc_MakespanLowerBound(const sRobotArrangement &start_arrangement,
                                       const sRobotArrangement &final_arrangement, const Distances_vector &distances);
};

} // namespace sVarno

#endif
