/*
 * Reading a model back into moves: from an answer file after its first word, or from the model
 * an in-process solver left in the context. sMultirobotSolutionCompressor derives from
 * sCompressorDecoding, so every name here is reached as sMultirobotSolutionCompressor::name.
 */
#ifndef VARNO_COMPRESSOR_COMPRESSOR_DECODE_H
#define VARNO_COMPRESSOR_COMPRESSOR_DECODE_H

#include "varno/compressor/compressor_setup.h"
#include "varno/core/graph.h"
#include "varno/core/solution.h"
#include "varno/encodings/context.h"

namespace sVarno
{

// How a decoder reads a model back (encoding_table.h).
enum sDecoderFamily : int;

class sCompressorDecoding : public sCompressorSetup
{
public:
    using sCompressorSetup::sCompressorSetup;

    // The literals of a model: from an answer file after its first word, or from the model an
    // in-process solver left in the context.
    class AnswerReader;

    /*------------------------------------------------------------------------*/
    // Decoding. Each decoder reads the answer file of makespan + 1 layers and thread_id, adds
    // the moves it describes to solution and removes the file.

    int extract_ComputedInverseSolution(const sRobotArrangement &start_arrangement, const sUndirectedGraph &environment,
                                        int makespan, const sMultirobotEncodingContext_CNFsat &final_context,
                                        sMultirobotSolution &computed_solution, int thread_id = -1);
    int extract_ComputedAdvancedSolution(const sRobotArrangement &start_arrangement,
                                         const sUndirectedGraph &environment, int makespan,
                                         const sMultirobotEncodingContext_CNFsat &final_context,
                                         sMultirobotSolution &computed_solution, int thread_id = -1);
    int extract_ComputedDifferentialSolution(const sRobotArrangement &start_arrangement,
                                             const sUndirectedGraph &environment, int makespan,
                                             const sMultirobotEncodingContext_CNFsat &final_context,
                                             sMultirobotSolution &computed_solution, int thread_id = -1);
    int extract_ComputedBijectionSolution(const sRobotArrangement &start_arrangement,
                                          const sUndirectedGraph &environment, int makespan,
                                          const sMultirobotEncodingContext_CNFsat &final_context,
                                          sMultirobotSolution &computed_solution, int thread_id = -1);
    int extract_ComputedHeuristicDifferentialSolution(const sRobotArrangement &start_arrangement,
                                                      const sUndirectedGraph &environment, int makespan,
                                                      const sMultirobotEncodingContext_CNFsat &final_context,
                                                      sMultirobotSolution &computed_solution, int thread_id = -1);
    int extract_ComputedHeuristicBijectionSolution(const sRobotArrangement &start_arrangement,
                                                   const sUndirectedGraph &environment, int makespan,
                                                   const sMultirobotEncodingContext_CNFsat &final_context,
                                                   sMultirobotSolution &computed_solution, int thread_id = -1);

protected:
    // The decoder of m_encoding, its plan taken over only when it leads from start to final;
    // otherwise makespan becomes -1 (an unreadable answer) and computed_solution stays.
    int decode_Checked(const sRobotArrangement &start_arrangement, const sRobotArrangement &final_arrangement,
                       const sUndirectedGraph &environment, int &makespan,
                       const sMultirobotEncodingContext_CNFsat &final_context, sMultirobotSolution &computed_solution,
                       int thread_id);
    // The decoder of the encoding's family on the answer of makespan + 1 layers.
    int extract_Solution(Encoding encoding, const sRobotArrangement &start_arrangement,
                         const sUndirectedGraph &environment, int makespan,
                         const sMultirobotEncodingContext_CNFsat &final_context, sMultirobotSolution &computed_solution,
                         int thread_id) const;
    static int extract_Family(sDecoderFamily decoder, AnswerReader &reader, const sRobotArrangement &start_arrangement,
                              const sUndirectedGraph &environment, int makespan,
                              const sMultirobotEncodingContext_CNFsat &final_context,
                              sMultirobotSolution &computed_solution);

    // The two shared decoders: the per-vertex action families of the inverse and advanced
    // encodings, and the robot locations of the four differential ones.
    static int extract_TransitionActionSolution(AnswerReader &reader, const sRobotArrangement &start_arrangement,
                                                const sUndirectedGraph &environment, int makespan,
                                                const sMultirobotEncodingContext_CNFsat &final_context,
                                                sMultirobotSolution &computed_solution);
    static int extract_RobotLocationSolution(AnswerReader &reader, const sRobotArrangement &start_arrangement,
                                             int makespan, const sMultirobotEncodingContext_CNFsat &final_context,
                                             sMultirobotSolution &computed_solution);
};

} // namespace sVarno

#endif
