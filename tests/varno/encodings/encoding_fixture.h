// Shared by the encoding tests: small instances, the seven writers in one table, a DIMACS
// parser, the solver run and plan decoding (the breadth-first optimum from tests/support/).
#ifndef TESTS_VARNO_ENCODINGS_ENCODING_FIXTURE_H
#define TESTS_VARNO_ENCODINGS_ENCODING_FIXTURE_H

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "tests/support/capture.h"
#include "tests/support/optimum.h"
#include "tests/support/scratch.h"
#include "varno/core/instance.h"
#include "varno/encodings/context.h"

namespace encoding_test
{

using namespace sVarno;

/*----------------------------------------------------------------------------*/
// Instances.

inline sUndirectedGraph make_Graph(int N_Vertices, const std::vector<std::pair<int, int>> &edges)
{
    sUndirectedGraph graph;
    graph.add_Vertices(N_Vertices);
    for (size_t e = 0; e < edges.size(); ++e)
    {
        graph.add_Edge(edges[e].first, edges[e].second);
    }
    return graph;
}

// A path on n vertices has n - 1 edges; make_Path(1) is a single vertex without edges, because the
// loop needs v + 1 < n.
inline sUndirectedGraph make_Path(int n)
{
    std::vector<std::pair<int, int>> edges;
    for (int v = 0; v + 1 < n; ++v)
        edges.push_back(std::make_pair(v, v + 1));
    return make_Graph(n, edges);
}

inline sUndirectedGraph make_Cycle(int n)
{
    std::vector<std::pair<int, int>> edges;
    // The modulo closes the ring: for n = 3 the edges are 0-1, 1-2 and 2-0. Use it with n of 3 or
    // more, since n = 2 would list the same pair twice and n = 1 would join vertex 0 to itself.
    for (int v = 0; v < n; ++v)
        edges.push_back(std::make_pair(v, (v + 1) % n));
    return make_Graph(n, edges);
}

// Vertex 0 is the centre.
inline sUndirectedGraph make_Star(int leaves)
{
    std::vector<std::pair<int, int>> edges;
    for (int v = 1; v <= leaves; ++v)
        edges.push_back(std::make_pair(0, v));
    return make_Graph(leaves + 1, edges);
}

// A width x height grid, row-major; cells in holes keep their vertex but lose their edges.
inline sUndirectedGraph make_Grid(int width, int height, const std::set<int> &holes = std::set<int>())
{
    std::vector<std::pair<int, int>> edges;
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            int v = y * width + x;
            if (holes.count(v))
                continue;
            // Looking only right and down lists an edge once, from its smaller end. The width test
            // keeps the end of a row apart from the start of the next: in a grid 3 wide, vertices
            // 2 and 3 are consecutive numbers but not neighbours.
            if (x + 1 < width && !holes.count(v + 1))
                edges.push_back(std::make_pair(v, v + 1));
            if (y + 1 < height && !holes.count(v + width))
                edges.push_back(std::make_pair(v, v + width));
        }
    }
    return make_Graph(width * height, edges);
}

// locations[r - 1] = vertex of robot r.
inline sRobotArrangement make_Arrangement(int N_Vertices, const std::vector<int> &locations)
{
    sRobotArrangement arrangement(N_Vertices, static_cast<int>(locations.size()));
    // Robots are numbered from 1, because 0 stands for an empty vertex in the occupancy states
    // that check_Plan reads.
    for (size_t r = 0; r < locations.size(); ++r)
        arrangement.place_Robot(static_cast<int>(r) + 1, locations[r]);
    return arrangement;
}

// Both arrangements take their size from the graph. A test that wants an arrangement that does not
// fit the graph has to build the instance directly.
inline sMultirobotInstance make_Instance(const sUndirectedGraph &graph, const std::vector<int> &initial,
                                         const std::vector<int> &goal)
{
    int n = graph.get_VertexCount();
    return sMultirobotInstance(graph, make_Arrangement(n, initial), make_Arrangement(n, goal));
}

/*----------------------------------------------------------------------------*/
// The seven writers.

typedef void (sMultirobotInstance::*StreamWriter)(FILE *, sMultirobotEncodingContext_CNFsat &, const std::string &,
                                                  bool) const;
typedef int (sMultirobotInstance::*FileWriter)(const std::string &, sMultirobotEncodingContext_CNFsat &,
                                               const std::string &, bool) const;
typedef void (sMultirobotInstance::*ScreenWriter)(sMultirobotEncodingContext_CNFsat &, const std::string &, bool) const;

// The family decides which state variables check_Plan reads for positions and how it turns actions
// or state changes into moves.
enum Family
{
    OCCUPANCY, // vertex_occupancy + per-vertex actions (inverse, advanced)
    LOCATION,  // robot_location (differential kinds)
    PUZZLE     // vertex_occupancy + one action per layer
};

// One row per writer, so a test can loop over the encodings. The writers are pointers to const
// members and are called as (instance.*kind.stream)(...).
struct EncodingKind
{
    const char *name;
    StreamWriter stream;
    FileWriter file;
    ScreenWriter screen;
    Family family;
    const char *title;   // the first header line after the banner
    bool advanced_after; // the writer leaves the context in advanced mode
    bool single_moves;   // one robot per step
};

inline const std::vector<EncodingKind> &all_Encodings()
{
    // The order of the rows is part of the contract, because tests pick them by index: row 0 is
    // the inverse encoding, rows 0, 2 and 4 are each followed by their advanced twin, and the
    // heuristic forms of rows 2 and 3 stand two places further on. A new row belongs at the end.
    static const std::vector<EncodingKind> kinds = {
        {"inverse", &sMultirobotInstance::to_Stream_InverseCNFsat, &sMultirobotInstance::to_File_InverseCNFsat,
         &sMultirobotInstance::to_Screen_InverseCNFsat, OCCUPANCY, "inverse", false, false},
        {"advanced", &sMultirobotInstance::to_Stream_AdvancedCNFsat, &sMultirobotInstance::to_File_AdvancedCNFsat,
         &sMultirobotInstance::to_Screen_AdvancedCNFsat, OCCUPANCY, "inverse", true, false},
        {"differential", &sMultirobotInstance::to_Stream_DifferentialCNFsat,
         &sMultirobotInstance::to_File_DifferentialCNFsat, &sMultirobotInstance::to_Screen_DifferentialCNFsat, LOCATION,
         "differential", false, false},
        {"bijection", &sMultirobotInstance::to_Stream_BijectionCNFsat, &sMultirobotInstance::to_File_BijectionCNFsat,
         &sMultirobotInstance::to_Screen_BijectionCNFsat, LOCATION, "differential", true, false},
        {"heuristic_differential", &sMultirobotInstance::to_Stream_HeuristicDifferentialCNFsat,
         &sMultirobotInstance::to_File_HeuristicDifferentialCNFsat,
         &sMultirobotInstance::to_Screen_HeuristicDifferentialCNFsat, LOCATION, "differential", false, false},
        {"heuristic_bijection", &sMultirobotInstance::to_Stream_HeuristicBijectionCNFsat,
         &sMultirobotInstance::to_File_HeuristicBijectionCNFsat,
         &sMultirobotInstance::to_Screen_HeuristicBijectionCNFsat, LOCATION, "differential", true, false},
        {"puzzle", &sMultirobotInstance::to_Stream_PuzzleCNFsat, &sMultirobotInstance::to_File_PuzzleCNFsat,
         &sMultirobotInstance::to_Screen_PuzzleCNFsat, PUZZLE, "inverse", true, true},
    };
    return kinds;
}

// Calls the writer into memory and returns what it wrote.
inline std::string write_Encoding(const sMultirobotInstance &instance, const EncodingKind &kind,
                                  sMultirobotEncodingContext_CNFsat &context, bool names = false)
{
    // Writing allocates variables in the context, so a second call with the same context continues
    // the numbering after the first formula. Pass a fresh context to start at 1 again.
    return sTestSupport::capture_Stream([&](FILE *stream) { (instance.*kind.stream)(stream, context, "", names); });
}

inline std::string dump_Instance(const sMultirobotInstance &instance, const std::string &indent)
{
    return sTestSupport::capture_Stream([&](FILE *stream) { instance.to_Stream(stream, indent); });
}

// The breadth-first optimum the solver's answers are checked against.
using sTestSupport::calc_OptimalMakespan;
using sTestSupport::PARALLEL_STEPS;
using sTestSupport::SINGLE_MOVES;

/*----------------------------------------------------------------------------*/
// DIMACS.

struct Formula
{
    std::vector<std::string> comments; // the comment lines before "p cnf", without newline
    // Must be checked besides well_formed: an empty text, or one with comment lines only, breaks
    // no line rule and leaves well_formed true.
    bool has_problem_line = false;
    // The counts stay -1 until the problem line is read, so a missing line cannot pass for a
    // declared count of 0.
    int declared_variables = -1;
    int declared_clauses = -1;
    // One entry for every line after the problem line, malformed ones included, so that size() can
    // be compared with the declared clause count.
    std::vector<std::vector<int>> clauses;
    bool well_formed = true; // every clause line is integers ending with a single 0
    int highest_variable = 0;
};

// Works in two phases split by the "p cnf" line: before it a line must be a comment, after it
// every line is taken as a clause, so a late comment counts as malformed. A fault only clears
// well_formed and parsing goes on, which keeps the line count complete.
inline Formula parse_Formula(const std::string &text)
{
    Formula formula;
    size_t begin = 0;
    while (begin < text.size())
    {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos)
        {
            formula.well_formed = false; // every line ends with a newline
            end = text.size();
        }
        std::string line = text.substr(begin, end - begin);
        begin = end + 1;
        if (!formula.has_problem_line)
        {
            if (line.compare(0, 6, "p cnf ") == 0)
            {
                formula.has_problem_line = true;
                if (sscanf(line.c_str(), "p cnf %d %d", &formula.declared_variables, &formula.declared_clauses) != 2)
                    formula.well_formed = false;
            }
            else if (line.compare(0, 1, "c") == 0)
                formula.comments.push_back(line);
            else
                formula.well_formed = false;
            continue;
        }
        std::vector<int> clause;
        const char *cursor = line.c_str();
        bool closed = false;
        while (true)
        {
            // Skips any run of spaces, since the writers may put two before the closing 0: "-5 -6
            // 0" gives the clause {-5, -6} and raises the highest variable to at least 6.
            while (*cursor == ' ')
                ++cursor;
            if (*cursor == '\0')
                break;
            char *after = nullptr;
            long literal = strtol(cursor, &after, 10);
            // Three faults end the line here: no digits at the cursor, a number after the closing
            // 0 as in "1 0 2", and a number that runs into other text as in "12x".
            if (after == cursor || closed || (*after != ' ' && *after != '\0'))
            {
                formula.well_formed = false;
                break;
            }
            cursor = after;
            if (literal == 0)
                closed = true;
            else
            {
                clause.push_back(static_cast<int>(literal));
                int variable = static_cast<int>(literal < 0 ? -literal : literal);
                if (variable > formula.highest_variable)
                    formula.highest_variable = variable;
            }
        }
        // An empty line never sees a 0 and is malformed, while a lone "0" is a valid empty clause.
        if (!closed)
            formula.well_formed = false;
        formula.clauses.push_back(clause);
    }
    return formula;
}

/*----------------------------------------------------------------------------*/
// The solver.

struct SolverAnswer
{
    std::string verdict; // "SAT", "UNSAT", "INDET" or "" when the run failed
    std::set<int> true_variables;
};

using sTestSupport::ScratchDirectory;

// Each run reuses the same two file names in the scratch directory. Any failure to write, start or
// read returns an answer with an empty verdict, so callers must tell "" from "UNSAT".
inline SolverAnswer run_Solver(const ScratchDirectory &scratch, const std::string &formula)
{
    SolverAnswer answer;
    std::string input = scratch.file("formula.cnf");
    std::string output = scratch.file("answer.txt");
    FILE *file = fopen(input.c_str(), "w");
    if (file == nullptr)
        return answer;
    fwrite(formula.data(), 1, formula.size(), file);
    fclose(file);
    // Removes the answer of an earlier run; otherwise a solver that fails to start would leave the
    // old verdict to be read as the new one.
    unlink(output.c_str());

    std::string command = "minisat -cpu-lim=20 " + input + " " + output + " > /dev/null 2>&1";
    // Only a failure to launch is tested. The exit status is no error signal, as minisat returns
    // 10 for SAT and 20 for UNSAT; a solver that did not run shows up as a missing output file.
    if (system(command.c_str()) == -1)
        return answer;
    FILE *result = fopen(output.c_str(), "r");
    if (result == nullptr)
        return answer;
    char verdict[16] = "";
    if (fscanf(result, "%15s", verdict) == 1)
        answer.verdict = verdict;
    int literal;
    // Reads the model up to the end of the file. The closing 0 and the negative literals fail the
    // test below, so a variable absent from the set is false; after UNSAT there are no numbers and
    // the set stays empty.
    while (fscanf(result, "%d", &literal) == 1)
    {
        if (literal > 0)
            answer.true_variables.insert(literal);
    }
    fclose(result);
    return answer;
}

/*----------------------------------------------------------------------------*/
// Decoding a model through the context: value[family name][indices without the bit].

typedef std::map<std::string, std::map<std::vector<int>, int>> StateValues;

// Gives -1 for a null index as well as for one that is not an integer index, since dynamic_cast
// yields null in both cases.
inline int index_Value(const sIndex *index)
{
    const sIntegerIndex *integer_index = dynamic_cast<const sIntegerIndex *>(index);
    return integer_index != nullptr ? integer_index->get_Value() : -1;
}

// Every variable of the families registered in the context, read from the model.
inline StateValues decode_States(const sMultirobotEncodingContext_CNFsat &context, int highest_variable,
                                 const std::set<int> &true_variables)
{
    // Matched as prefixes, because the per-vertex action families carry the vertex in their name,
    // as in "transition_action-0". Auxiliary families such as "eql_aux-" match none and are
    // skipped.
    static const char *const registered[] = {"vertex_occupancy", "robot_location", "transition_action"};
    StateValues values;
    for (int variable = 1; variable <= highest_variable; ++variable)
    {
        sSpecifiedIdentifier identifier = context.translate_CNF_Variable(variable);
        if (identifier.is_Null())
            continue;
        const std::string &name = identifier.m_indexable_Identifier->m_base_Name;
        bool state_family = false;
        for (const char *prefix : registered)
            state_family = state_family || name.compare(0, strlen(prefix), prefix) == 0;
        if (!state_family || identifier.m_scope_Indices.empty())
            continue;
        // All indices but the last form the key and the last is the bit. The variable
        // "vertex_occupancy 2 2 1" is bit 1 of vertex 2 at layer 2, so if true it adds 2 to the
        // value under {2, 2}.
        std::vector<int> indices;
        for (size_t i = 0; i + 1 < identifier.m_scope_Indices.size(); ++i)
            indices.push_back(index_Value(identifier.m_scope_Indices[i]));
        int bit = index_Value(identifier.m_scope_Indices.back());
        // The lookup creates the entry with 0, so a state whose bits are all false is still
        // recorded.
        int &value = values[name][indices];
        if (true_variables.count(variable))
            value |= 1 << bit;
    }
    return values;
}

// Anything missing reads as 0. On a graph with one vertex, robot_location needs no bits and has no
// variables, yet the answer, vertex 0, is right.
inline int state_Value(const StateValues &values, const std::string &name, const std::vector<int> &indices)
{
    StateValues::const_iterator family = values.find(name);
    if (family == values.end())
        return 0; // a family without bits always holds state 0
    std::map<std::vector<int>, int>::const_iterator value = family->second.find(indices);
    return value != family->second.end() ? value->second : 0;
}

struct PlanMove
{
    int robot, source, target;
};

// Applies one step of moves to where (robot -> vertex), checking each move against the
// arrangement at the start of the step. Returns an empty string or what is wrong.
inline std::string apply_Step(const sUndirectedGraph &graph, std::vector<int> &where,
                              const std::vector<PlanMove> &moves)
{
    // Slot 0 of where belongs to no robot and is skipped. The set is fixed before any move, so a
    // robot may not enter a vertex that another leaves in the same step, which also rules out
    // swaps.
    std::set<int> occupied(where.begin() + 1, where.end());
    std::set<int> targets;
    for (size_t m = 0; m < moves.size(); ++m)
    {
        const PlanMove &move = moves[m];
        // The range tests come first because they guard the index into where.
        if (move.robot < 1 || move.robot >= static_cast<int>(where.size()) || where[move.robot] != move.source)
            return "robot not on its source";
        if (!graph.is_Adjacent(move.source, move.target))
            return "move along no edge";
        if (occupied.count(move.target))
            return "target occupied at the start of the step";
        if (!targets.insert(move.target).second)
            return "two robots enter one vertex";
    }
    // Positions change only after every move has passed, so a rejected step leaves where as it
    // was.
    for (size_t m = 0; m < moves.size(); ++m)
        where[moves[m].robot] = moves[m].target;
    return "";
}

// Reads the plan of a model and checks it: a valid plan from the initial to the goal
// arrangement that agrees with the decoded states of every layer.
inline std::string check_Plan(const sMultirobotInstance &instance, const EncodingKind &kind, int N_Layers,
                              const StateValues &values)
{
    const sUndirectedGraph &graph = instance.m_environment;
    int n = graph.get_VertexCount();
    int N = instance.m_initial_arrangement.get_RobotCount();
    int m = graph.get_EdgeCount();

    // where[t][r]: robot r's vertex at layer t as the states say.
    std::vector<std::vector<int>> where(N_Layers, std::vector<int>(N + 1, -1));
    for (int t = 0; t < N_Layers; ++t)
    {
        if (kind.family == LOCATION)
        {
            for (int r = 1; r <= N; ++r)
                where[t][r] = state_Value(values, "robot_location", {r, t});
        }
        else
        {
            for (int v = 0; v < n; ++v)
            {
                // 0 means empty, any other value is the robot's number. The bits can hold more
                // than N: with 2 robots there are 2 bits, and the unused code 3 is rejected.
                int robot = state_Value(values, "vertex_occupancy", {v, t});
                if (robot < 0 || robot > N)
                    return "occupancy out of range";
                if (robot > 0)
                {
                    if (where[t][robot] != -1)
                        return "robot on two vertices";
                    where[t][robot] = v;
                }
            }
        }
        std::set<int> vertices;
        for (int r = 1; r <= N; ++r)
        {
            // Catches a robot found on no vertex, still at -1, and a location code beyond the
            // graph, such as 3 on a graph of 3 vertices with 2 bits.
            if (where[t][r] < 0 || where[t][r] >= n)
                return "robot without a vertex";
            if (!vertices.insert(where[t][r]).second)
                return "two robots on one vertex";
        }
    }
    std::vector<int> current(N + 1, -1);
    for (int r = 1; r <= N; ++r)
        current[r] = instance.m_initial_arrangement.get_RobotLocation(r);
    // Slot 0 is -1 in both vectors, so they can be compared whole. This needs at least one layer.
    if (current != where[0])
        return "layer 0 is not the initial arrangement";

    for (int t = 0; t + 1 < N_Layers; ++t)
    {
        std::vector<PlanMove> moves;
        if (kind.family == LOCATION)
        {
            // The location encodings have no action variables, so a move is any change of place
            // between two layers; apply_Step then checks that it follows an edge.
            for (int r = 1; r <= N; ++r)
                if (where[t][r] != where[t + 1][r])
                    moves.push_back({r, where[t][r], where[t + 1][r]});
        }
        else if (kind.family == OCCUPANCY)
        {
            // The compressor's reading: the sender's action names the target.
            for (int u = 0; u < n; ++u)
            {
                int robot = state_Value(values, "vertex_occupancy", {u, t});
                int action = state_Value(values, "transition_action-" + std::to_string(u), {t});
                const sVertex *vertex = graph.get_Vertex(u);
                // For a vertex with d neighbours, codes 0 to d - 1 send to that neighbour and
                // higher ones receive or keep. With d = 1, 0 sends, 1 receives and 2 keeps, so a
                // move is counted once, at its sender. An empty vertex may also hold a sending
                // code, which moves nobody.
                if (robot > 0 && action < vertex->calc_NeighborCount())
                    moves.push_back({robot, u, vertex->calc_NeighborID(action)});
            }
        }
        else
        {
            int action = state_Value(values, "transition_action", {t});
            // There are 2m + 1 actions: each of the m edges in two directions, and 2m for no move.
            // Without edges only action 0 remains, which is then the idle one.
            if (action < 0 || action > 2 * m)
                return "action out of range";
            if (action < 2 * m)
            {
                // The remainder picks the edge and the half picks the direction. With m = 3,
                // actions 1 and 4 both mean edge 1: action 1 goes from second to first, action 4
                // from first to second. The remainder is defined, since action < 2 * m implies m >
                // 0.
                int e = action % m;
                const sEdge *edge = nullptr;
                // Searches by id rather than by position, which relies on the edge ids running
                // from 0 to m - 1.
                for (sUndirectedGraph::Edges_list::const_iterator it = graph.m_Edges.begin(); it != graph.m_Edges.end();
                     ++it)
                    if (it->m_id == e)
                        edge = &*it;
                int first = edge->m_arc_vu.m_target->m_id, second = edge->m_arc_uv.m_target->m_id;
                int source = action < m ? second : first, target = action < m ? first : second;
                int robot = state_Value(values, "vertex_occupancy", {source, t});
                if (robot > 0)
                    moves.push_back({robot, source, target});
            }
        }
        if (kind.single_moves && moves.size() > 1)
            return "more than one move in a step";
        std::string fault = apply_Step(graph, current, moves);
        if (!fault.empty())
            return fault + " in step " + std::to_string(t);
        // Ties the actions to the states: an occupancy that changes without a matching move, or a
        // move the next layer does not show, fails here.
        if (current != where[t + 1])
            return "moves do not lead to layer " + std::to_string(t + 1);
    }
    for (int r = 1; r <= N; ++r)
        if (current[r] != instance.m_goal_arrangement.get_RobotLocation(r))
            return "plan does not end in the goal arrangement";
    return "";
}

} // namespace encoding_test

#endif
