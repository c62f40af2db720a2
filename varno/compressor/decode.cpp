/*
 * Reading a solver's model back into moves (sCompressorDecoding), the searches that end in a
 * decoded solution and the single queries that decode their plan.
 */
#include "varno/compressor/compressor.h"
#include "varno/compressor/encoding_table.h"
#include "varno/compressor/standard_query.h"
#include "varno/core/output.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace sVarno
{

// One pass over a solver's model, either from an open answer file or from a vector of literals in
// memory, so that the decoders need not know which back end answered. Exactly one of m_file and
// m_model is non-null. The reader owns neither: the file must stay open, and the vector alive,
// until the last next_Number call, and closing the file is left to extract_Solution.
class sCompressorDecoding::AnswerReader
{
public:
    // The answer file after its first word.
    explicit AnswerReader(FILE *answer_file) : m_file(answer_file), m_model(nullptr), m_next(0)
    {
        // The first word is the solver's verdict, not a number. Left in the stream, it would make
        // the first %ld conversion fail and the model look empty.
        read_AnswerWord(answer_file);
    }
    explicit AnswerReader(const std::vector<int> &model) : m_file(nullptr), m_model(&model), m_next(0) {}

    // False means that no further number can be had. The terminating 0 is handed out like any
    // other number, and read_Literal is what stops at it, so a model in memory may end with or
    // without one.
    bool next_Number(long &number)
    {
        if (m_file != nullptr)
        {
            // fscanf gives 0 on text that is no number and EOF at the end of the file; comparing
            // with 1 treats both as the end of the model.
            return fscanf(m_file, "%ld", &number) == 1;
        }
        if (m_next >= m_model->size())
        {
            return false;
        }
        number = (*m_model)[m_next++];
        return true;
    }

private:
    FILE *m_file;
    const std::vector<int> *m_model;
    // Index of the next literal in m_model; unused when reading from a file.
    size_t m_next;
};

namespace
{

typedef sCompressorDecoding::AnswerReader AnswerReader;

// These are compared with the beginning of a family's name, because the action families carry
// their vertex after it, as in "transition_action-12".
const char TRANSITION_ACTION_PREFIX[] = "transition_action";
const char ROBOT_LOCATION_PREFIX[] = "robot_location";

// One true or false variable of a model, translated through the context of its formula.
struct Literal
{
    bool m_value;
    // Used by the decoders after read_Literal has returned, so it must point at something that
    // outlives the local identifier it is copied from.
    const sIndexableIdentifier *m_family;
    std::vector<int> m_offsets; // each index minus the first value of its scope
};

// Reads the next literal of the model whose family name begins with prefix, skipping the
// others. False at the terminating 0 or where no further number can be read.
bool read_Literal(AnswerReader &reader, const sMultirobotEncodingContext_CNFsat &context, const char *prefix,
                  Literal &literal)
{
    // Each call goes on where the last one stopped, so a decoder sees its literals in the order of
    // the model. Both decoders depend on that order: the bits of one value must follow each other
    // from bit 0 upwards.
    size_t prefix_length = strlen(prefix);
    long number;
    while (reader.next_Number(number) && number != 0)
    {
        // The range is checked before the sign is taken off: LONG_MIN has no positive twin.
        if (number > INT_MAX || number < -INT_MAX)
        {
            // A number out of range is skipped and does not end the reading. What passes has a
            // magnitude of at most INT_MAX, so the cast to int below loses nothing.
            continue;
        }
        long variable = number < 0 ? -number : number;
        sSpecifiedIdentifier identifier = context.translate_CNF_Variable((int)variable);
        const sIndexableIdentifier *family = identifier.m_indexable_Identifier;
        // A variable without a family is passed over too. A name shorter than the prefix compares
        // as unequal, so it needs no length test of its own.
        if (family == nullptr || family->m_base_Name.compare(0, prefix_length, prefix) != 0)
        {
            continue;
        }
        // More indices than scopes would read past the end of m_index_Scopes in the loop below.
        // Fewer are let through; the decoders check the number of offsets themselves.
        if (identifier.m_scope_Indices.size() > family->m_index_Scopes.size())
        {
            continue;
        }

        literal.m_value = number > 0;
        literal.m_family = family;
        // The decoders reuse one Literal for the whole model, so the offsets of the previous one
        // must go first.
        literal.m_offsets.clear();
        for (size_t i = 0; i < identifier.m_scope_Indices.size(); ++i)
        {
            literal.m_offsets.push_back(family->m_index_Scopes[i]->calc_Offset(*identifier.m_scope_Indices[i]));
        }
        return true;
    }
    return false;
}

// The vertex of a per-vertex action family "transition_action-<v>"; -1 when the name carries none.
int parse_ActionVertex(const std::string &name)
{
    // "transition_action-12" gives 12; a name without a dash, or with nothing after it, gives -1.
    size_t dash = name.find('-');
    if (dash == std::string::npos || dash + 1 >= name.size())
    {
        return -1;
    }
    const char *digits = name.c_str() + dash + 1;
    // strtol alone would accept leading blanks and a sign, so "transition_action--3" would come
    // out as -3. Asking for a digit first rules that out.
    if (*digits < '0' || *digits > '9')
    {
        return -1;
    }
    // strtol reports an overflow through errno but does not clear it on success, so an old error
    // would otherwise reject a good number. The test against INT_MAX matters where long is wider
    // than int.
    errno = 0;
    long vertex = strtol(digits, nullptr, 10);
    if (errno != 0 || vertex > INT_MAX)
    {
        return -1;
    }
    return (int)vertex;
}

// INT_MAX itself is excluded because a makespan is turned into makespan + 1 layers, which would
// overflow.
bool valid_Makespan(int makespan) { return makespan >= 0 && makespan < INT_MAX; }

// A decoded plan is trusted only when every move is legal from the stretch's start and the plan
// ends in the stretch's final arrangement: a solver that answers with a model of another formula,
// or a damaged answer file, must never hand a wrong plan to a pass.
bool leads_To(const sRobotArrangement &start_arrangement, const sRobotArrangement &final_arrangement,
              const sMultirobotSolution &solution, const sUndirectedGraph &environment)
{
    // The replay runs on a copy that carries the robots along. The comparison comes second because
    // the arrangement means something only after every move has been accepted.
    sRobotArrangement arrangement(start_arrangement);
    return sReplay_Moves(arrangement, solution, environment) && arrangement == final_arrangement;
}

} // namespace

/*----------------------------------------------------------------------------*/
// The per-vertex action variables say where each vertex sends its robot. Each one is complete
// when bit 0 of the next one arrives, so the model's last action variable (that of the last
// layer, never a step) is dropped. The departures are then replayed on the start arrangement
// to learn which robot leaves.

int sCompressorDecoding::extract_TransitionActionSolution(AnswerReader &reader,
                                                          const sRobotArrangement &start_arrangement,
                                                          const sUndirectedGraph &environment, int makespan,
                                                          const sMultirobotEncodingContext_CNFsat &final_context,
                                                          sMultirobotSolution &computed_solution)
{
    // The model tells which vertex sends something where, not which robot it is, so these moves
    // carry the robot id -1 until the replay below fills it in.
    sMultirobotSolution departures;
    int current_vertex = -1;
    int current_layer = -1;
    long long action_value = 0;

    Literal literal;
    while (read_Literal(reader, final_context, TRANSITION_ACTION_PREFIX, literal))
    {
        // An action variable has two indices, the layer and the bit; literals of another shape are
        // ignored.
        if (literal.m_offsets.size() != 2)
        {
            continue;
        }
        int layer = literal.m_offsets[0];
        int bit = literal.m_offsets[1];

        // Bit 0 opens a new value, so the finished one is turned into a move before current_vertex
        // and current_layer are overwritten. On the first literal current_vertex is still -1 and
        // nothing is added.
        if (bit == 0)
        {
            const sVertex *vertex = current_vertex >= 0 ? environment.get_Vertex(current_vertex) : nullptr;
            // The value is an index into the vertex's neighbours: bits 0 and 1 true and bit 2
            // false give 1 + 2 = 3, the fourth neighbour. A value at or above the neighbour count
            // is no departure. The action of layer t becomes step t, so a makespan of 5 uses
            // layers 0 to 4.
            if (vertex != nullptr && action_value < vertex->calc_NeighborCount() && current_layer < makespan)
            {
                departures.add_Move(
                    current_layer,
                    sMultirobotSolution::Move(-1, current_vertex, vertex->calc_NeighborID((int)action_value)));
            }
            action_value = 0;
        }
        current_vertex = parse_ActionVertex(literal.m_family->m_base_Name);
        current_layer = layer;
        // With bits 0 to 61 the sum of distinct bits is at most 2^62 - 1, which fits a long long;
        // shifting by 63 or more would not.
        if (literal.m_value && bit >= 0 && bit < 62)
        {
            action_value += 1LL << bit;
        }
    }

    // The steps are replayed in ascending order because each lookup needs the arrangement left by
    // the moves before it. If robot 3 goes from vertex 5 to 6 in step 0 and vertex 6 sends its
    // robot to 7 in step 1, the second lookup finds robot 3 only because move_Robot has put it
    // there.
    sRobotArrangement arrangement(start_arrangement);
    for (size_t step = 0; step < departures.m_Steps.size(); ++step)
    {
        const sMultirobotSolution::Moves_list &moves = departures.m_Steps[step].m_Moves;
        for (sMultirobotSolution::Moves_list::const_iterator move = moves.begin(); move != moves.end(); ++move)
        {
            int robot_id = arrangement.get_VertexOccupancy(move->m_src_vrtx_id);
            // Robot ids start at 1. A departure from a vertex that holds no robot yields no move.
            if (robot_id > 0)
            {
                computed_solution.add_Move(
                    (int)step, sMultirobotSolution::Move(robot_id, move->m_src_vrtx_id, move->m_dest_vrtx_id));
                arrangement.move_Robot(robot_id, move->m_dest_vrtx_id);
            }
        }
    }
    // Whatever could be read counts as success here, even a model cut short. Whether the moves
    // make up a valid plan is judged by decode_Checked.
    return 0;
}

// Each robot's location is a state variable per layer; a robot moves in step t - 1 exactly
// when its vertex at layer t differs from that at layer t - 1.
int sCompressorDecoding::extract_RobotLocationSolution(AnswerReader &reader, const sRobotArrangement &start_arrangement,
                                                       int makespan,
                                                       const sMultirobotEncodingContext_CNFsat &final_context,
                                                       sMultirobotSolution &computed_solution)
{
    // Indexed by robot id from 1, so slot 0 stays unused. -1 means that no location of the robot
    // has been read yet.
    std::vector<int> last_vertices(start_arrangement.get_RobotCount() + 1, -1);
    long long vertex_sum = 0;

    Literal literal;
    while (read_Literal(reader, final_context, ROBOT_LOCATION_PREFIX, literal))
    {
        if (literal.m_offsets.size() != 3)
        {
            continue;
        }
        // The offset counts from 0 and robot ids from 1, so the first robot of the scope is robot
        // 1.
        int robot_id = literal.m_offsets[0] + 1;
        int layer = literal.m_offsets[1];
        int bit = literal.m_offsets[2];
        // The last scope is that of the bits, so its size is the number of bits in one location.
        int bit_count = literal.m_family->m_index_Scopes.back()->get_Size();

        if (literal.m_value && bit >= 0 && bit < 62)
        {
            vertex_sum += 1LL << bit;
        }
        // The highest bit completes the vertex number: with three bits, true, false, true from bit
        // 0 up give 1 + 4 = 5. Since the value is closed by its own last bit, the last location of
        // the model is used as well, unlike the last action above.
        if (bit >= bit_count - 1)
        {
            // Layers past the makespan belong to a larger formula asked under assumptions.
            if (robot_id >= 1 && robot_id < (int)last_vertices.size() && vertex_sum <= INT_MAX && layer <= makespan)
            {
                int vertex_id = (int)vertex_sum;
                // The first location of a robot only sets its starting point. With robot 2 at
                // vertex 4 in layers 0 and 1 and at vertex 7 in layer 2, the one move is 4 to 7 in
                // step 1. This needs the layers of a robot in ascending order.
                if (last_vertices[robot_id] != -1 && last_vertices[robot_id] != vertex_id)
                {
                    computed_solution.add_Move(layer - 1,
                                               sMultirobotSolution::Move(robot_id, last_vertices[robot_id], vertex_id));
                }
                last_vertices[robot_id] = vertex_id;
            }
            // Cleared even when the location was rejected, or its bits would be added to the next
            // one.
            vertex_sum = 0;
        }
    }
    return 0;
}

/*----------------------------------------------------------------------------*/

int sCompressorDecoding::extract_ComputedInverseSolution(const sRobotArrangement &start_arrangement,
                                                         const sUndirectedGraph &environment, int makespan,
                                                         const sMultirobotEncodingContext_CNFsat &final_context,
                                                         sMultirobotSolution &computed_solution, int thread_id)
{
    // This and the five functions after it name their encoding outright instead of using
    // m_encoding, so the caller must pick the one that matches the encoding its context was built
    // with.
    return extract_Solution(ENCODING_INVERSE, start_arrangement, environment, makespan, final_context,
                            computed_solution, thread_id);
}

int sCompressorDecoding::extract_ComputedAdvancedSolution(const sRobotArrangement &start_arrangement,
                                                          const sUndirectedGraph &environment, int makespan,
                                                          const sMultirobotEncodingContext_CNFsat &final_context,
                                                          sMultirobotSolution &computed_solution, int thread_id)
{
    return extract_Solution(ENCODING_ADVANCED, start_arrangement, environment, makespan, final_context,
                            computed_solution, thread_id);
}

int sCompressorDecoding::extract_ComputedDifferentialSolution(const sRobotArrangement &start_arrangement,
                                                              const sUndirectedGraph &environment, int makespan,
                                                              const sMultirobotEncodingContext_CNFsat &final_context,
                                                              sMultirobotSolution &computed_solution, int thread_id)
{
    return extract_Solution(ENCODING_DIFFERENTIAL, start_arrangement, environment, makespan, final_context,
                            computed_solution, thread_id);
}

int sCompressorDecoding::extract_ComputedBijectionSolution(const sRobotArrangement &start_arrangement,
                                                           const sUndirectedGraph &environment, int makespan,
                                                           const sMultirobotEncodingContext_CNFsat &final_context,
                                                           sMultirobotSolution &computed_solution, int thread_id)
{
    return extract_Solution(ENCODING_BIJECTION, start_arrangement, environment, makespan, final_context,
                            computed_solution, thread_id);
}

int sCompressorDecoding::extract_ComputedHeuristicDifferentialSolution(
    const sRobotArrangement &start_arrangement, const sUndirectedGraph &environment, int makespan,
    const sMultirobotEncodingContext_CNFsat &final_context, sMultirobotSolution &computed_solution, int thread_id)
{
    return extract_Solution(ENCODING_HEURISTIC_DIFFERENTIAL, start_arrangement, environment, makespan, final_context,
                            computed_solution, thread_id);
}

int sCompressorDecoding::extract_ComputedHeuristicBijectionSolution(
    const sRobotArrangement &start_arrangement, const sUndirectedGraph &environment, int makespan,
    const sMultirobotEncodingContext_CNFsat &final_context, sMultirobotSolution &computed_solution, int thread_id)
{
    return extract_Solution(ENCODING_HEURISTIC_BIJECTION, start_arrangement, environment, makespan, final_context,
                            computed_solution, thread_id);
}

int sCompressorDecoding::extract_Solution(Encoding encoding, const sRobotArrangement &start_arrangement,
                                          const sUndirectedGraph &environment, int makespan,
                                          const sMultirobotEncodingContext_CNFsat &final_context,
                                          sMultirobotSolution &computed_solution, int thread_id) const
{
    // The table entry supplies both the decoder family and the prefix of the answer file, so the
    // two cannot disagree for one encoding.
    const sEncodingEntry *entry = sFind_Encoding(encoding);
    if (entry == nullptr)
    {
        return sCOMPRESSOR_ENCODING_ERROR;
    }
    if (!valid_Makespan(makespan))
    {
        return sCOMPRESSOR_OPEN_ERROR;
    }
    // An encoding can be listed in the table without a decoder. It has to be turned away here,
    // because extract_Family would send it to the location decoder.
    if (entry->m_decoder == sDECODER_NONE)
    {
        return sCOMPRESSOR_ENCODING_ERROR;
    }
    // A model held in the context takes precedence, and then no answer file is opened or removed.
    if (final_context.m_model)
    {
        AnswerReader reader(*final_context.m_model);
        return extract_Family(entry->m_decoder, reader, start_arrangement, environment, makespan, final_context,
                              computed_solution);
    }
    // The name must equal the one the query wrote to, hence layers instead of the makespan. For
    // makespan 7, process 1234 and worker 2 it is the prefix followed by "_8-1234#2.txt"; with a
    // negative thread_id the "#2" is left out.
    std::string output_filename = in_WorkDirectory(
        build_Filename(*entry->m_output_Prefix, makespan + 1, getpid(), thread_id, ".txt"));
    FILE *answer_file = fopen(output_filename.c_str(), "r");
    if (answer_file == nullptr)
    {
        return sCOMPRESSOR_OPEN_ERROR;
    }
    AnswerReader reader(answer_file);
    int result = extract_Family(entry->m_decoder, reader, start_arrangement, environment, makespan, final_context,
                                computed_solution);
    fclose(answer_file);
    // unlink stands first in the condition so that the file is removed after a failed decoding
    // too. Its own failure is reported only when there is no earlier error to return.
    if (unlink(output_filename.c_str()) != 0 && result == 0)
    {
        result = sCOMPRESSOR_UNLINK_ERROR;
    }
    return result;
}

// Every family other than the transition actions is read as robot locations, so sDECODER_NONE must
// be ruled out before the call. Only the action decoder takes the environment, as it has to turn
// neighbour indices into vertices.
int sCompressorDecoding::extract_Family(sDecoderFamily decoder, AnswerReader &reader,
                                        const sRobotArrangement &start_arrangement, const sUndirectedGraph &environment,
                                        int makespan, const sMultirobotEncodingContext_CNFsat &final_context,
                                        sMultirobotSolution &computed_solution)
{
    if (decoder == sDECODER_TRANSITION_ACTION)
    {
        return extract_TransitionActionSolution(reader, start_arrangement, environment, makespan, final_context,
                                                computed_solution);
    }
    return extract_RobotLocationSolution(reader, start_arrangement, makespan, final_context, computed_solution);
}

/*----------------------------------------------------------------------------*/

// Decodes the answer of the found makespan into a plan of its own and takes it over only when it
// leads from start to final; otherwise the makespan counts as not found (-1) and the caller's
// solution stays as it was.
int sCompressorDecoding::decode_Checked(const sRobotArrangement &start_arrangement,
                                        const sRobotArrangement &final_arrangement, const sUndirectedGraph &environment,
                                        int &makespan, const sMultirobotEncodingContext_CNFsat &final_context,
                                        sMultirobotSolution &computed_solution, int thread_id)
{
    sMultirobotSolution decoded_solution;
    // Decoding goes by m_encoding, so final_context must come from a query asked in that same
    // encoding.
    int result = extract_Solution(m_encoding, start_arrangement, environment, makespan, final_context, decoded_solution,
                                  thread_id);
    if (result < 0)
    {
        return result;
    }
    if (!leads_To(start_arrangement, final_arrangement, decoded_solution, environment))
    {
        // A plan that fails the replay is counted but is not an error: the result is 0 and
        // makespan is -1. Callers therefore have to look at both.
        count_UnreadableAnswer();
        makespan = -1;
        return 0;
    }
    // The new solution is built from the caller's plan and the decoded one together, so a caller
    // who wants the decoded plan alone passes in an empty solution.
    computed_solution = sMultirobotSolution(computed_solution, decoded_solution);
    return 0;
}

int sCompressorSearches::compute_OptimalSolution(const sRobotArrangement &start_arrangement,
                                                 const sRobotArrangement &final_arrangement,
                                                 const sUndirectedGraph &environment, int max_makespan, int &makespan,
                                                 sMultirobotSolution &computed_solution, int thread_id)
{
    // Under the standard rule the whole search is handed over, with 0 as the lower bound. Neither
    // thread_id nor decode_Checked plays a part on that path.
    if (m_local_Settings.m_rule == sMoveRule::standard)
        return sCompute_StandardSolution(*this, start_arrangement, final_arrangement, environment, 0, max_makespan,
                                         makespan, computed_solution);
    // Filled by the search and needed afterwards to translate the model's variables, so it has to
    // live until decode_Checked returns.
    sMultirobotEncodingContext_CNFsat final_context;
    int result = compute_OptimalMakespan(start_arrangement, final_arrangement, environment, max_makespan, makespan,
                                         final_context, thread_id);
    // A negative result is an error, while 0 with a makespan of -1 means that nothing was found.
    // In neither case is there a model to decode.
    if (result < 0 || makespan == -1)
    {
        return result;
    }
    // This can still set makespan to -1 when the decoded plan does not lead from start to final.
    return decode_Checked(start_arrangement, final_arrangement, environment, makespan, final_context, computed_solution,
                          thread_id);
}

int sCompressorSearches::compute_OptimalSolution(const sRobotArrangement &start_arrangement,
                                                 const sRobotArrangement &final_arrangement,
                                                 const sUndirectedGraph &environment, int min_makespan,
                                                 int max_makespan, int &makespan,
                                                 sMultirobotSolution &computed_solution, int thread_id)
{
    // Differs from the overload above in passing on the caller's min_makespan where that one
    // passes 0.
    if (m_local_Settings.m_rule == sMoveRule::standard)
        return sCompute_StandardSolution(*this, start_arrangement, final_arrangement, environment, min_makespan,
                                         max_makespan, makespan, computed_solution);
    sMultirobotEncodingContext_CNFsat final_context;
    int result = compute_OptimalMakespan(start_arrangement, final_arrangement, environment, min_makespan, max_makespan,
                                         makespan, final_context, thread_id);
    if (result < 0 || makespan == -1)
    {
        return result;
    }
    return decode_Checked(start_arrangement, final_arrangement, environment, makespan, final_context, computed_solution,
                          thread_id);
}

int sCompressorSearches::compute_SuboptimalSolution(const sRobotArrangement &start_arrangement,
                                                    const sRobotArrangement &final_arrangement,
                                                    const sUndirectedGraph &environment, int min_makespan,
                                                    int max_makespan, int &makespan,
                                                    sMultirobotSolution &computed_solution, int thread_id)
{
    // The trailing true is what sets this call apart from the one in compute_OptimalSolution.
    if (m_local_Settings.m_rule == sMoveRule::standard)
        return sCompute_StandardSolution(*this, start_arrangement, final_arrangement, environment, min_makespan,
                                         max_makespan, makespan, computed_solution, true);
    sMultirobotEncodingContext_CNFsat final_context;
    int result = compute_SuboptimalMakespan(start_arrangement, final_arrangement, environment, min_makespan,
                                            max_makespan, makespan, final_context, thread_id);
    if (result < 0 || makespan == -1)
    {
        return result;
    }
    return decode_Checked(start_arrangement, final_arrangement, environment, makespan, final_context, computed_solution,
                          thread_id);
}

int sCompressorQueries::query_Makespan(const sRobotArrangement &start_arrangement,
                                       const sRobotArrangement &final_arrangement, const sUndirectedGraph &environment,
                                       int makespan, Answer &answer, sMultirobotSolution &solution, int thread_id)
{
    // The instance is declared before the query that is built on it, so it is destroyed after it.
    sMultirobotInstance instance(environment, start_arrangement, final_arrangement);
    FormulaQuery query(*this, instance, thread_id);
    // Passing makespan as the upper bound as well keeps the formula at the size of this one
    // question.
    return query_Makespan(query, makespan, start_arrangement, final_arrangement, environment, makespan, answer,
                          solution, thread_id);
}

int sCompressorQueries::query_Makespan(FormulaQuery &query, int upper_makespan,
                                       const sRobotArrangement &start_arrangement,
                                       const sRobotArrangement &final_arrangement, const sUndirectedGraph &environment,
                                       int makespan, Answer &answer, sMultirobotSolution &solution, int thread_id)
{
    // Set before any check, so that an early return does not leave the caller with the answer of a
    // previous query.
    answer = ANSWER_INDET;
    // The largest makespan let through is INT_MAX - 3, so the layer counts below, makespan + 1 and
    // upper_makespan + 1, cannot overflow.
    if (!valid_Makespan(makespan) || makespan >= INT_MAX - 2)
    {
        return sCOMPRESSOR_CONFIGURATION_ERROR;
    }
    // An unusable upper bound is replaced, not reported: makespan 5 with an upper bound of 3 is
    // asked with an upper bound of 5.
    if (upper_makespan < makespan || upper_makespan >= INT_MAX - 2)
    {
        upper_makespan = makespan;
    }
    // A makespan of 5 has steps 0 to 4 and layers 0 to 5, hence 6 layers.
    sMultirobotEncodingContext_CNFsat context(makespan + 1);
    int result = query.ask(makespan + 1, upper_makespan + 1, answer, context);
    if (result < 0)
    {
        return result;
    }
    if (answer != ANSWER_SAT)
    {
        // Without a model there is nothing to decode, so the answer is removed here; after
        // ANSWER_SAT extract_Solution takes care of its file. A failed removal is returned ahead
        // of sCOMPRESSOR_ANSWER_ERROR, and any answer other than ANSWER_OTHER gives 0 once the
        // removal has succeeded.
        result = query.remove_Answer(makespan + 1);
        // A program that answers by another convention than it is called by answers every
        // query so: the caller would only go on asking, and climb without end.
        return result == 0 && answer == ANSWER_OTHER ? sCOMPRESSOR_ANSWER_ERROR : result;
    }
    // decode_Checked signals a rejected plan by setting this variable to -1 while returning 0, so
    // both the result and found are tested below.
    int found = makespan;
    result = decode_Checked(start_arrangement, final_arrangement, environment, found, context, solution, thread_id);
    if (result < 0)
    {
        // The answer still reads ANSWER_SAT here, so callers must test the return value before
        // they use the answer.
        return result;
    }
    if (found < 0)
    {
        // The solver claimed a solution but its plan failed the replay. The answer is taken back
        // so that it does not pass for a solved query, and solution keeps what it held before.
        answer = ANSWER_OTHER;
        return sCOMPRESSOR_ANSWER_ERROR;
    }
    return 0;
}

} // namespace sVarno
