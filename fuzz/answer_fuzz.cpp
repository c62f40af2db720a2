/*
 * The compressor's reading of a SAT solver's answer file: the first word, then the model
 * decoded into moves by the decoder of each of the six encodings, against the encoding context
 * of a real formula (a small instance, makespans 1, 2 and 4).
 *
 * The first byte of an input picks the encoding and the makespan; the rest is the answer file.
 *
 * Promises checked: the first word is at most ANSWER_WORD_LENGTH characters; the decoder
 * answers 0 and removes the answer file; the moves it adds name robots of the instance and
 * steps inside the makespan (the transition-action decoder also only moves robots along
 * edges); verify_Unfolding and unfold_Solution take whatever came out without going outside an
 * arrangement, and a solution that verify_Unfolding accepts leaves a consistent arrangement.
 */
#include "fuzz/fuzz_support.h"
#include "varno/compressor/compressor.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <memory>
#include <string>
#include <vector>

using namespace sVarno;

namespace
{

typedef sMultirobotSolutionCompressor Compressor;

const int MAKESPANS[] = {1, 2, 4};
const int N_MAKESPANS = sizeof MAKESPANS / sizeof MAKESPANS[0];
const int N_ENCODINGS = 6;

struct Setup
{
    sUndirectedGraph m_graph;
    sRobotArrangement m_start;
    sRobotArrangement m_goal;
    std::unique_ptr<sMultirobotEncodingContext_CNFsat> m_contexts[N_ENCODINGS][N_MAKESPANS];
    std::string m_scratch;
    int m_home = -1;
};

Setup *g_Setup = nullptr;

int write_Formula(const sMultirobotInstance &instance, int encoding, sMultirobotEncodingContext_CNFsat &context)
{
    const char *sink = "/dev/null";
    switch (encoding)
    {
    case 0:
        return instance.to_File_InverseCNFsat(sink, context, "", false);
    case 1:
        return instance.to_File_AdvancedCNFsat(sink, context, "", false);
    case 2:
        return instance.to_File_DifferentialCNFsat(sink, context, "", false);
    case 3:
        return instance.to_File_BijectionCNFsat(sink, context, "", false);
    case 4:
        return instance.to_File_HeuristicDifferentialCNFsat(sink, context, "", false);
    default:
        return instance.to_File_HeuristicBijectionCNFsat(sink, context, "", false);
    }
}

int decode(Compressor &compressor, int encoding, int makespan, const sMultirobotEncodingContext_CNFsat &context,
           sMultirobotSolution &solution)
{
    const Setup &s = *g_Setup;
    switch (encoding)
    {
    case 0:
        return compressor.extract_ComputedInverseSolution(s.m_start, s.m_graph, makespan, context, solution);
    case 1:
        return compressor.extract_ComputedAdvancedSolution(s.m_start, s.m_graph, makespan, context, solution);
    case 2:
        return compressor.extract_ComputedDifferentialSolution(s.m_start, s.m_graph, makespan, context, solution);
    case 3:
        return compressor.extract_ComputedBijectionSolution(s.m_start, s.m_graph, makespan, context, solution);
    case 4:
        return compressor.extract_ComputedHeuristicDifferentialSolution(s.m_start, s.m_graph, makespan, context,
                                                                        solution);
    default:
        return compressor.extract_ComputedHeuristicBijectionSolution(s.m_start, s.m_graph, makespan, context, solution);
    }
}

void check_Arrangement(const sRobotArrangement &arrangement)
{
    for (int r = 1; r <= arrangement.get_RobotCount(); ++r)
    {
        int v = arrangement.get_RobotLocation(r);
        FUZZ_CHECK(v >= 0 && v < arrangement.get_VertexCount() && arrangement.get_VertexOccupancy(v) == r);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Progress lines of the library go to standard output; the fuzzer reports on standard error.
    fuzz::silence_Stdout();
    g_Setup = new Setup;
    Setup &s = *g_Setup;
    // A path 0-1-2-3-4 with a chord 1-3: vertices of degree 1, 2 and 3.
    s.m_graph.add_Vertices(5);
    s.m_graph.add_Edge(0, 1);
    s.m_graph.add_Edge(1, 2);
    s.m_graph.add_Edge(2, 3);
    s.m_graph.add_Edge(3, 4);
    s.m_graph.add_Edge(1, 3);
    s.m_start = sRobotArrangement(5, 2);
    s.m_start.place_Robot(1, 0);
    s.m_start.place_Robot(2, 4);
    s.m_goal = sRobotArrangement(5, 2);
    s.m_goal.place_Robot(1, 4);
    s.m_goal.place_Robot(2, 2);
    sMultirobotInstance instance(s.m_graph, s.m_start, s.m_goal);
    for (int e = 0; e < N_ENCODINGS; ++e)
        for (int m = 0; m < N_MAKESPANS; ++m)
        {
            s.m_contexts[e][m].reset(new sMultirobotEncodingContext_CNFsat(MAKESPANS[m] + 1));
            if (write_Formula(instance, e, *s.m_contexts[e][m]) < 0)
                abort();
        }

    // The answer files live in compress/ under the working directory; the fuzzer's own
    // directory stays its own.
    std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/varno-answer-fuzz-XXXXXX";
    s.m_home = open(".", O_RDONLY | O_DIRECTORY);
    if (s.m_home < 0 || mkdtemp(&pattern[0]) == nullptr)
        abort();
    s.m_scratch = pattern;
    if (mkdir((s.m_scratch + "/compress").c_str(), 0700) != 0)
        abort();
    atexit([] {
        rmdir((g_Setup->m_scratch + "/compress").c_str());
        rmdir(g_Setup->m_scratch.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    Setup &s = *g_Setup;
    int encoding = data[0] % N_ENCODINGS;
    int makespan_index = (data[0] / N_ENCODINGS) % N_MAKESPANS;
    int makespan = MAKESPANS[makespan_index];
    ++data;
    --size;

    {
        fuzz::MemoryInput input(data, size);
        std::string word = Compressor::read_AnswerWord(input.file());
        FUZZ_CHECK(word.size() <= (size_t)Compressor::ANSWER_WORD_LENGTH);
        Compressor::classify_Answer(word);
    }

    if (chdir(s.m_scratch.c_str()) != 0)
        abort();
    Compressor compressor("true", -1, 1, 8, 1, (Compressor::Encoding)encoding);
    std::string answer = compressor.build_Output_Filename(makespan + 1, -1);
    FILE *file = fopen(answer.c_str(), "w");
    if (file == nullptr || fwrite(data, 1, size, file) != size || fclose(file) != 0)
        abort();

    sMultirobotSolution solution;
    int result = decode(compressor, encoding, makespan, *s.m_contexts[encoding][makespan_index], solution);
    bool removed = access(answer.c_str(), F_OK) != 0;
    unlink(answer.c_str());
    if (fchdir(s.m_home) != 0)
        abort();
    FUZZ_CHECK(result == 0);
    FUZZ_CHECK(removed);

    FUZZ_CHECK(solution.get_StepCount() <= makespan);
    int robots = s.m_start.get_RobotCount();
    for (const sMultirobotSolution::Step &step : solution.m_Steps)
        for (const sMultirobotSolution::Move &move : step.m_Moves)
        {
            FUZZ_CHECK(move.m_robot_id >= 1 && move.m_robot_id <= robots);
            if (encoding <= 1)
                FUZZ_CHECK(s.m_graph.is_Adjacent(move.m_src_vrtx_id, move.m_dest_vrtx_id));
        }

    Compressor::Arrangements_vector unfolded;
    Compressor::unfold_Solution(s.m_start, solution, unfolded);
    FUZZ_CHECK((int)unfolded.size() == solution.get_StepCount() + 1);
    if (Compressor::verify_Unfolding(s.m_start, solution, s.m_graph))
    {
        for (const sRobotArrangement &arrangement : unfolded)
            check_Arrangement(arrangement);
    }
    return 0;
}
