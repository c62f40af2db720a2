// The DIMACS files of the seven encodings: header and "p cnf" line over many instances, one
// file pinned byte for byte, named mode, the file writers, generating modes, translation and
// context copies.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "tests/varno/encodings/encoding_fixture.h"
#include "varno/core/types.h"

using namespace sVarno;
using namespace encoding_test;

namespace
{

int ceil_Log2(int n)
{
    int bits = 0;
    while ((1 << bits) < n)
        ++bits;
    return bits;
}

// The variables an encoding's own families hold, counted from the instance alone.
int calc_VisibleVariables(const sMultirobotInstance &instance, Family family, int L)
{
    const sUndirectedGraph &graph = instance.m_environment;
    int n = graph.get_VertexCount();
    int N = instance.m_initial_arrangement.get_RobotCount();
    switch (family)
    {
    case OCCUPANCY:
    {
        int count = n * L * ceil_Log2(N + 1);
        for (int v = 0; v < n; ++v)
            count += L * ceil_Log2(2 * graph.get_Vertex(v)->calc_NeighborCount() + 1);
        return count;
    }
    case LOCATION:
        return N * L * ceil_Log2(n);
    case PUZZLE:
        return n * L * ceil_Log2(N + 1) + L * ceil_Log2(2 * graph.get_EdgeCount() + 1);
    }
    return -1;
}

// The auxiliary variables an encoding allocates, from the costs of its constraints: standard
// conditional equalities one family over the consequent bits, advanced ones one condition
// variable, difference constraints b per element, case splits one per operand, the advanced
// all-different its permutation, slot and order families.
int calc_HiddenVariables(const sMultirobotInstance &instance, const std::string &kind, int L)
{
    const sUndirectedGraph &graph = instance.m_environment;
    int n = graph.get_VertexCount();
    int N = instance.m_initial_arrangement.get_RobotCount();
    int b_occ = ceil_Log2(N + 1);
    int b_loc = ceil_Log2(n);
    int g = ceil_Log2(N);
    int hidden = 0;
    if (kind == "inverse" || kind == "advanced" || kind == "puzzle")
    {
        for (int j = 0; j < n; ++j)
        {
            int d = graph.get_Vertex(j)->calc_NeighborCount();
            hidden += (L - 1) * (kind == "inverse" ? (d + 1) * b_occ : kind == "advanced" ? 2 * d + 1 : d + 1);
        }
        return hidden;
    }
    bool bijection = kind.find("bijection") != std::string::npos;
    bool heuristic = kind.find("heuristic") != std::string::npos;
    if (N > 0)
        hidden += L * (bijection ? 2 * N * g + N * b_loc + 2 * N * N + (N - 1) * b_loc : N * (N - 1) * b_loc);
    for (int t = 1; t < L; ++t)
    {
        for (int r = 1; r <= N; ++r)
        {
            hidden += (N - 1) * b_loc;
            int from = instance.m_initial_arrangement.get_RobotLocation(r);
            int to = instance.m_goal_arrangement.get_RobotLocation(r);
            for (int v = 0; v < n; ++v)
            {
                int d_init = graph.calc_ShortestPath(from, v), d_goal = graph.calc_ShortestPath(v, to);
                if (heuristic && (d_init > t - 1 || d_goal > L - (t - 1)))
                    continue;
                hidden += graph.get_Vertex(v)->calc_NeighborCount() + 2;
            }
        }
    }
    return hidden;
}

// A fixed pseudo-random sequence, so that the instances are the same in every run.
struct Lcg
{
    unsigned state;
    explicit Lcg(unsigned seed) : state(seed) {}
    int next(int bound)
    {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) % static_cast<unsigned>(bound));
    }
};

std::vector<int> random_Placement(Lcg &random, int n, int N)
{
    std::vector<int> vertices;
    for (int v = 0; v < n; ++v)
        vertices.push_back(v);
    for (int i = n - 1; i > 0; --i)
        std::swap(vertices[i], vertices[random.next(i + 1)]);
    vertices.resize(N);
    return vertices;
}

std::vector<sMultirobotInstance> make_Instances()
{
    std::vector<sUndirectedGraph> graphs = {
        make_Path(1),
        make_Path(2),
        make_Path(4),
        make_Cycle(3),
        make_Cycle(5),
        make_Star(3),
        make_Star(4),
        make_Grid(2, 2),
        make_Grid(3, 3, {4}),
        make_Grid(3, 2, {0}),
        make_Graph(0, {}),
        make_Graph(4, {{0, 1}, {1, 2}}),         // an isolated vertex
        make_Graph(5, {{0, 1}, {2, 3}, {3, 4}}), // two components
    };
    std::vector<sMultirobotInstance> instances;
    Lcg random(2026);
    for (size_t g = 0; g < graphs.size(); ++g)
    {
        int n = graphs[g].get_VertexCount();
        for (int N : {0, 1, 2, 3, 5})
        {
            if (N > n)
                continue;
            instances.push_back(
                make_Instance(graphs[g], random_Placement(random, n, N), random_Placement(random, n, N)));
        }
    }
    return instances;
}

std::string format_Ratio(int clauses, int variables)
{
    char text[64];
    snprintf(text, sizeof(text), "%.3f", variables > 0 ? static_cast<double>(clauses) / variables : 0.0);
    return text;
}

std::string describe(const sSpecifiedIdentifier &identifier)
{
    if (identifier.is_Null())
        return "(none)";
    std::string text = identifier.m_indexable_Identifier->m_base_Name;
    for (size_t i = 0; i < identifier.m_scope_Indices.size(); ++i)
        text += " " + std::to_string(index_Value(identifier.m_scope_Indices[i]));
    return text;
}

bool exists(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

} // namespace

/*----------------------------------------------------------------------------*/

// What the header promises holds for every encoding on every instance and layer count: the
// exact comment lines, the highest variable and the number of clause lines that follow.
TEST(EncodingFormat, HeaderAndProblemLineAreExactOnManyInstances)
{
    std::vector<sMultirobotInstance> instances = make_Instances();
    int checked = 0;
    for (size_t i = 0; i < instances.size(); ++i)
    {
        const sMultirobotInstance &instance = instances[i];
        int N = instance.m_initial_arrangement.get_RobotCount();
        std::string dump = dump_Instance(instance, "c ");
        // Layers 1 and 2 everywhere, one more count from 3 to 6 in turn.
        for (int L : {1, 2, 3 + static_cast<int>(i % 4)})
        {
            for (const EncodingKind &kind : all_Encodings())
            {
                SCOPED_TRACE(std::string(kind.name) + " instance " + std::to_string(i) + " L " + std::to_string(L));
                sMultirobotEncodingContext_CNFsat context(L);
                Formula formula = parse_Formula(write_Encoding(instance, kind, context));

                ASSERT_TRUE(formula.well_formed);
                ASSERT_TRUE(formula.has_problem_line);
                int V = formula.declared_variables;
                int C = formula.declared_clauses;
                EXPECT_EQ(C, static_cast<int>(formula.clauses.size()));
                EXPECT_LE(formula.highest_variable, V);
                if (L >= 2 && N > 0)
                {
                    EXPECT_EQ(formula.highest_variable, V);
                }
                // Every number the formula allocated is declared, and nothing more.
                EXPECT_EQ(context.m_variable_Store.get_Last_CNFVariable() - 1, V);

                int visible = calc_VisibleVariables(instance, kind.family, L);
                ASSERT_GE(formula.comments.size(), 6u);
                EXPECT_EQ("c vaRNO 0.06-quorvel : multirobot " + std::string(kind.title) + " SAT encoding",
                          formula.comments[0]);
                EXPECT_GT(formula.comments[1].size(), 2u);
                EXPECT_EQ("c ", formula.comments[1].substr(0, 2));
                EXPECT_EQ("c number of layers = " + std::to_string(L), formula.comments[2]);
                EXPECT_EQ("c number of clauses / number of variables = " + format_Ratio(C, V), formula.comments[3]);
                EXPECT_EQ("c number of visible variables = " + std::to_string(visible), formula.comments[4]);
                EXPECT_EQ("c number of hidden variables = " + std::to_string(V - visible), formula.comments[5]);
                EXPECT_EQ(calc_HiddenVariables(instance, kind.name, L), V - visible);
                std::string rest;
                for (size_t c = 6; c < formula.comments.size(); ++c)
                    rest += formula.comments[c] + "\n";
                EXPECT_EQ(dump, rest);
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 800);
}

// A path a - b, robot 1 from a to b, two layers, standard generator: the whole file.
TEST(EncodingFormat, InverseFileOfTwoVertexPathIsExact)
{
    sMultirobotInstance instance = make_Instance(make_Path(2), {0}, {1});
    sMultirobotEncodingContext_CNFsat context(2);
    std::string text = write_Encoding(instance, all_Encodings()[0], context);

    Formula formula = parse_Formula(text);
    ASSERT_GE(formula.comments.size(), 2u);
    std::string expected = "c vaRNO 0.06-quorvel : multirobot inverse SAT encoding\n" + formula.comments[1] + "\n"
        + "c number of layers = 2\n"
          "c number of clauses / number of variables = 2.375\n"
          "c number of visible variables = 12\n"
          "c number of hidden variables = 4\n"
        + dump_Instance(instance, "c ")
        + "p cnf 16 38\n"
          // action domains at layer 0 (code 3 unused)
          "-5 -6  0\n"
          "-9 -10  0\n"
          // vertex 0 sends to 1: 1 receives, 1 was empty, 0 becomes empty, robot carried over
          "5 6 9 0\n"
          "5 6 -10 0\n"
          "5 6 -3 0\n"
          "5 6 -2 0\n"
          "5 6 13 0\n"
          "4 1 13 0\n"
          "-4 -1 13 0\n"
          "-4 1 -13 0\n"
          "4 -1 -13 0\n"
          // vertex 0 receives from 1: 1 sends to 0
          "-5 6 -9 0\n"
          "-5 6 -10 0\n"
          // vertex 0 keeps its content
          "5 -6 14 0\n"
          "2 1 14 0\n"
          "-2 -1 14 0\n"
          "-2 1 -14 0\n"
          "2 -1 -14 0\n"
          // the same three for vertex 1
          "9 10 5 0\n"
          "9 10 -6 0\n"
          "9 10 -1 0\n"
          "9 10 -4 0\n"
          "9 10 15 0\n"
          "2 3 15 0\n"
          "-2 -3 15 0\n"
          "-2 3 -15 0\n"
          "2 -3 -15 0\n"
          "-9 10 -5 0\n"
          "-9 10 -6 0\n"
          "9 -10 16 0\n"
          "4 3 16 0\n"
          "-4 -3 16 0\n"
          "-4 3 -16 0\n"
          "4 -3 -16 0\n"
          // initial and goal arrangements
          "1 0\n"
          "-3 0\n"
          "-2 0\n"
          "4 0\n";
    EXPECT_EQ(expected, text);
}

// Named mode writes, where a number would stand, the name the context translates it to; the
// advanced generator's condition variables, which belong to no family, are "auxiliary".
TEST(EncodingFormat, NamedModeWritesTheTranslatedNames)
{
    sMultirobotInstance instance = make_Instance(make_Grid(3, 2, {0}), {1, 4}, {5, 2});
    for (const EncodingKind &kind : all_Encodings())
    {
        // The bijection's permutation families are local to the generator and not translatable.
        if (std::string(kind.name).find("bijection") != std::string::npos)
            continue;
        SCOPED_TRACE(kind.name);
        sMultirobotEncodingContext_CNFsat numbered_context(3);
        sMultirobotEncodingContext_CNFsat named_context(3);
        Formula numbered = parse_Formula(write_Encoding(instance, kind, numbered_context));
        std::string named_text = write_Encoding(instance, kind, named_context, true);

        std::istringstream named_lines(named_text);
        std::string line;
        std::vector<std::string> named_clauses;
        bool after_header = false;
        while (std::getline(named_lines, line))
        {
            if (after_header)
                named_clauses.push_back(line);
            else if (line.compare(0, 6, "p cnf ") == 0)
            {
                after_header = true;
                char expected_line[64];
                snprintf(expected_line, sizeof(expected_line), "p cnf %d %d", numbered.declared_variables,
                         numbered.declared_clauses);
                EXPECT_EQ(expected_line, line); // the header still carries numbers
            }
        }
        ASSERT_EQ(numbered.clauses.size(), named_clauses.size());
        for (size_t c = 0; c < named_clauses.size(); ++c)
        {
            std::istringstream tokens(named_clauses[c]);
            std::vector<std::string> words;
            std::string word;
            while (tokens >> word)
                words.push_back(word);
            ASSERT_EQ(numbered.clauses[c].size() + 1, words.size()) << named_clauses[c];
            for (size_t l = 0; l < numbered.clauses[c].size(); ++l)
            {
                int literal = numbered.clauses[c][l];
                sSpecifiedIdentifier identifier = numbered_context.translate_CNF_Variable(literal < 0 ? -literal
                                                                                                      : literal);
                std::string name = identifier.is_Null() ? "auxiliary" : identifier.calc_String();
                EXPECT_EQ((literal < 0 ? "-" : "") + name, words[l]) << named_clauses[c];
            }
            EXPECT_EQ("0", words.back());
        }
    }
}

/*----------------------------------------------------------------------------*/

TEST(EncodingFiles, FileWritersWriteTheStreamFormOrNothing)
{
    ScratchDirectory scratch("varno-encodings-test");
    ASSERT_TRUE(scratch.is_Ready());
    sMultirobotInstance instance = make_Instance(make_Cycle(4), {0, 1}, {2, 3});
    for (const EncodingKind &kind : all_Encodings())
    {
        SCOPED_TRACE(kind.name);
        std::string missing = scratch.path() + "/no-such-directory/formula.cnf";
        sMultirobotEncodingContext_CNFsat failed_context(3);
        EXPECT_EQ(sINSTANCE_CNF_OPEN_ERROR, (instance.*kind.file)(missing, failed_context, "", false));
        EXPECT_FALSE(exists(missing));
        EXPECT_FALSE(exists(scratch.path() + "/no-such-directory"));

        std::string path = scratch.file(std::string(kind.name) + ".cnf");
        sMultirobotEncodingContext_CNFsat file_context(3);
        EXPECT_EQ(sRESULT_SUCCESS, (instance.*kind.file)(path, file_context, "", false));
        sMultirobotEncodingContext_CNFsat stream_context(3);
        std::string expected = write_Encoding(instance, kind, stream_context);

        FILE *file = fopen(path.c_str(), "r");
        ASSERT_NE(nullptr, file);
        std::string written;
        char buffer[4096];
        size_t size;
        while ((size = fread(buffer, 1, sizeof(buffer), file)) > 0)
            written.append(buffer, size);
        fclose(file);
        EXPECT_EQ(expected, written);
        EXPECT_EQ(kind.advanced_after,
                  file_context.get_GeneratingMode() == sMultirobotEncodingContext_CNFsat::GENERATING_ADVANCED);
    }
}

// Without a layer there is no formula: nothing is written, no file is created and the context
// keeps its numbers.
TEST(EncodingFiles, NoLayersWriteNothing)
{
    ScratchDirectory scratch("varno-encodings-test");
    ASSERT_TRUE(scratch.is_Ready());
    sMultirobotInstance instance = make_Instance(make_Path(3), {0}, {2});
    for (const EncodingKind &kind : all_Encodings())
    {
        SCOPED_TRACE(kind.name);
        std::string path = scratch.file(std::string(kind.name) + ".cnf");
        sMultirobotEncodingContext_CNFsat file_context(0);
        EXPECT_EQ(sINSTANCE_CNF_LAYER_ERROR, (instance.*kind.file)(path, file_context, "", false));
        EXPECT_FALSE(exists(path));

        sMultirobotEncodingContext_CNFsat zero_layers(0);
        EXPECT_EQ("", write_Encoding(instance, kind, zero_layers));
        EXPECT_EQ(1, zero_layers.m_variable_Store.get_Last_CNFVariable());
        sMultirobotEncodingContext_CNFsat undefined;
        EXPECT_EQ("", write_Encoding(instance, kind, undefined));
        EXPECT_EQ(1, undefined.m_variable_Store.get_Last_CNFVariable());
        EXPECT_EQ(sINSTANCE_CNF_LAYER_ERROR, (instance.*kind.file)(path, undefined, "", false));
        EXPECT_FALSE(exists(path));
        // Layers alone are not enough: the generators of a default context have no store.
        undefined.m_N_Layers = 3;
        EXPECT_EQ("", write_Encoding(instance, kind, undefined));
        EXPECT_EQ(1, undefined.m_variable_Store.get_Last_CNFVariable());

        sMultirobotEncodingContext_CNFsat no_stream(3);
        (instance.*kind.stream)(nullptr, no_stream, "", false);
        EXPECT_EQ(1, no_stream.m_variable_Store.get_Last_CNFVariable());
    }
}

// Arrangements that do not fit the graph (a robot beyond its vertices, a goal without the
// robots) still give well-formed files that declare what they use.
TEST(EncodingFiles, MismatchedArrangementsGiveWellFormedFiles)
{
    sUndirectedGraph graph = make_Path(3);
    std::vector<sMultirobotInstance> instances = {
        sMultirobotInstance(graph, make_Arrangement(5, {0, 4}), make_Arrangement(3, {2, 1})),
        sMultirobotInstance(graph, make_Arrangement(3, {0, 1}), sRobotArrangement(3, 0)),
        sMultirobotInstance(graph, make_Arrangement(3, {0}), make_Arrangement(6, {5})),
    };
    for (size_t i = 0; i < instances.size(); ++i)
    {
        for (const EncodingKind &kind : all_Encodings())
        {
            SCOPED_TRACE(std::string(kind.name) + " instance " + std::to_string(i));
            sMultirobotEncodingContext_CNFsat context(3);
            Formula formula = parse_Formula(write_Encoding(instances[i], kind, context));
            EXPECT_TRUE(formula.well_formed);
            EXPECT_EQ(formula.declared_clauses, static_cast<int>(formula.clauses.size()));
            EXPECT_EQ(formula.declared_variables, formula.highest_variable);
        }
    }
}

/*----------------------------------------------------------------------------*/

TEST(EncodingContext, ModesSelectTheGenerator)
{
    typedef sMultirobotEncodingContext_CNFsat Context;
    Context context(2);
    EXPECT_EQ(Context::GENERATING_STANDARD, context.get_GeneratingMode());
    EXPECT_EQ(&context.m_standard_Generator, context.m_clause_Generator);
    context.switchTo_AdvancedGeneratingMode();
    EXPECT_EQ(Context::GENERATING_ADVANCED, context.get_GeneratingMode());
    EXPECT_EQ(&context.m_advanced_Generator, context.m_clause_Generator);
    // An unknown mode is kept, the generator stays.
    context.switch_GeneratingMode(static_cast<Context::GeneratingMode>(7));
    EXPECT_EQ(7, static_cast<int>(context.get_GeneratingMode()));
    EXPECT_EQ(&context.m_advanced_Generator, context.m_clause_Generator);
    context.switchTo_StandardGeneratingMode();
    EXPECT_EQ(&context.m_standard_Generator, context.m_clause_Generator);

    EXPECT_EQ(Context::UNDEFINED_LAYER_COUNT, Context().m_N_Layers);
}

// The plain writers use whatever mode the context is in: on an advanced context the inverse,
// differential and heuristic differential writers write the advanced, bijection and heuristic
// bijection files.
TEST(EncodingContext, PlainWritersFollowTheContextMode)
{
    sMultirobotInstance instance = make_Instance(make_Grid(2, 2), {0, 1, 2}, {1, 2, 0});
    const std::vector<EncodingKind> &kinds = all_Encodings();
    for (size_t plain : {0u, 2u, 4u})
    {
        const EncodingKind &twin = kinds[plain + 1];
        SCOPED_TRACE(kinds[plain].name);
        sMultirobotEncodingContext_CNFsat switched(4);
        switched.switchTo_AdvancedGeneratingMode();
        sMultirobotEncodingContext_CNFsat fresh(4);
        EXPECT_EQ(write_Encoding(instance, twin, fresh), write_Encoding(instance, kinds[plain], switched));
        EXPECT_EQ(sMultirobotEncodingContext_CNFsat::GENERATING_ADVANCED, switched.get_GeneratingMode());

        sMultirobotEncodingContext_CNFsat standard(4);
        write_Encoding(instance, kinds[plain], standard);
        EXPECT_EQ(sMultirobotEncodingContext_CNFsat::GENERATING_STANDARD, standard.get_GeneratingMode());
    }
}

// The heuristic variant replaces case splits by single exclusions: on a path a - b - c with
// the robot going from a to c in two steps, it writes fewer clauses with the same variables.
TEST(EncodingContext, HeuristicPruningShortensTheFormula)
{
    sMultirobotInstance instance = make_Instance(make_Path(3), {0}, {2});
    const std::vector<EncodingKind> &kinds = all_Encodings();
    for (size_t plain : {2u, 3u})
    {
        sMultirobotEncodingContext_CNFsat plain_context(3), heuristic_context(3);
        Formula plain_formula = parse_Formula(write_Encoding(instance, kinds[plain], plain_context));
        Formula heuristic_formula = parse_Formula(write_Encoding(instance, kinds[plain + 2], heuristic_context));
        EXPECT_LT(heuristic_formula.declared_clauses, plain_formula.declared_clauses);
        EXPECT_EQ(plain_context.m_robot_Location.m_bit_Identifier.m_first_CNFVariable,
                  heuristic_context.m_robot_Location.m_bit_Identifier.m_first_CNFVariable);
    }
}

TEST(EncodingContext, TranslationNamesRegisteredAndAuxiliaryVariables)
{
    sMultirobotInstance instance = make_Instance(make_Path(3), {0, 1}, {1, 2});
    sMultirobotEncodingContext_CNFsat context(3);
    Formula formula = parse_Formula(write_Encoding(instance, all_Encodings()[0], context));
    int V = formula.declared_variables;

    EXPECT_EQ("vertex_occupancy 0 0 0", describe(context.translate_CNF_Variable(1)));
    // occupancy: 3 vertices x 3 layers x 2 bits, then vertex 0's actions (3 states, 2 bits).
    EXPECT_EQ("vertex_occupancy 2 2 1", describe(context.translate_CNF_Variable(18)));
    EXPECT_EQ("transition_action-0 0 0", describe(context.translate_CNF_Variable(19)));
    EXPECT_EQ("transition_action-1 1 2", describe(context.translate_CNF_Variable(19 + 6 + 5)));
    // The last variable belongs to the keep rule of the last vertex in the last step.
    EXPECT_EQ(0u, describe(context.translate_CNF_Variable(V)).find("eql_aux-"));
    EXPECT_EQ("(none)", describe(context.translate_CNF_Variable(V + 1)));
    EXPECT_EQ("(none)", describe(context.translate_CNF_Variable(0)));
    EXPECT_EQ("(none)", describe(context.translate_CNF_Variable(-5)));

    // Every variable of the formula is named.
    for (int variable = 1; variable <= V; ++variable)
        EXPECT_FALSE(context.translate_CNF_Variable(variable).is_Null()) << variable;
}

// Every variable of an encoding's own families translates back to a member of a registered
// family that names the same number.
TEST(EncodingContext, EveryEncodingVariableTranslatesBack)
{
    sMultirobotInstance instance = make_Instance(make_Grid(3, 2, {4}), {0, 1, 5}, {3, 1, 2});
    for (const EncodingKind &kind : all_Encodings())
    {
        SCOPED_TRACE(kind.name);
        sMultirobotEncodingContext_CNFsat context(3);
        write_Encoding(instance, kind, context);
        int visible = calc_VisibleVariables(instance, kind.family, 3);
        for (int variable = 1; variable <= visible; ++variable)
        {
            sSpecifiedIdentifier identifier = context.translate_CNF_Variable(variable);
            ASSERT_FALSE(identifier.is_Null()) << variable;
            EXPECT_EQ(variable, identifier.calc_CNF());
        }
    }
}

// A copy (constructed or assigned) translates every number as its source did, also after the
// source is gone, and allocates from its own store.
TEST(EncodingContext, CopiesTranslateIdentically)
{
    sMultirobotInstance instance = make_Instance(make_Star(3), {1, 2}, {2, 3});
    for (const EncodingKind &kind : all_Encodings())
    {
        SCOPED_TRACE(kind.name);
        sMultirobotEncodingContext_CNFsat *source = new sMultirobotEncodingContext_CNFsat(3);
        int V = parse_Formula(write_Encoding(instance, kind, *source)).declared_variables;
        std::vector<std::string> expected;
        for (int variable = 0; variable <= V + 2; ++variable)
            expected.push_back(describe(source->translate_CNF_Variable(variable)));

        sMultirobotEncodingContext_CNFsat constructed(*source);
        sMultirobotEncodingContext_CNFsat assigned;
        assigned = *source;
        int source_next = source->m_variable_Store.get_Last_CNFVariable();
        EXPECT_EQ(source->get_GeneratingMode(), assigned.get_GeneratingMode());
        EXPECT_EQ(source->get_GeneratingMode(), constructed.get_GeneratingMode());
        delete source;

        for (int variable = 0; variable <= V + 2; ++variable)
        {
            EXPECT_EQ(expected[variable], describe(constructed.translate_CNF_Variable(variable))) << variable;
            EXPECT_EQ(expected[variable], describe(assigned.translate_CNF_Variable(variable))) << variable;
        }
        EXPECT_EQ(&assigned.m_variable_Store, assigned.m_standard_Generator.m_variable_Store);
        EXPECT_EQ(&assigned.m_variable_Store, assigned.m_advanced_Generator.m_variable_Store);
        EXPECT_EQ(kind.advanced_after ? static_cast<sStateClauseGenerator *>(&assigned.m_advanced_Generator)
                                      : &assigned.m_standard_Generator,
                  assigned.m_clause_Generator);

        // A second formula in the copy continues its numbering.
        Formula second = parse_Formula(write_Encoding(instance, kind, constructed));
        EXPECT_GT(second.declared_variables, V);
        EXPECT_EQ(second.declared_variables + 1, constructed.m_variable_Store.get_Last_CNFVariable());
        EXPECT_EQ(source_next, assigned.m_variable_Store.get_Last_CNFVariable());
    }
}

// One context, two formulas: the numbering continues, and the second formula's variables
// translate to themselves even though the per-vertex action families were replaced by fewer.
TEST(EncodingContext, SecondFormulaInOneContextTranslates)
{
    sMultirobotInstance large = make_Instance(make_Grid(2, 2), {0, 3}, {3, 0});
    sMultirobotInstance small = make_Instance(make_Path(2), {0}, {1});
    for (const EncodingKind &kind : all_Encodings())
    {
        SCOPED_TRACE(kind.name);
        sMultirobotEncodingContext_CNFsat context(3);
        int first_V = parse_Formula(write_Encoding(large, kind, context)).declared_variables;
        Formula second = parse_Formula(write_Encoding(small, kind, context));
        EXPECT_GT(second.declared_variables, first_V);
        int visible = calc_VisibleVariables(small, kind.family, 3);
        for (int variable = first_V + 1; variable <= first_V + visible; ++variable)
        {
            sSpecifiedIdentifier identifier = context.translate_CNF_Variable(variable);
            ASSERT_FALSE(identifier.is_Null()) << variable;
            EXPECT_EQ(variable, identifier.calc_CNF());
        }
        // Numbers of the first formula may no longer be named, but asking is safe.
        for (int variable = 1; variable <= second.declared_variables + 1; ++variable)
            context.translate_CNF_Variable(variable);
    }
}

TEST(EncodingContext, SelfAssignmentKeepsTheContext)
{
    sMultirobotInstance instance = make_Instance(make_Path(3), {0}, {2});
    sMultirobotEncodingContext_CNFsat context(2);
    write_Encoding(instance, all_Encodings()[0], context);
    std::string before = describe(context.translate_CNF_Variable(3));
    sMultirobotEncodingContext_CNFsat &alias = context;
    context = alias;
    EXPECT_EQ(before, describe(context.translate_CNF_Variable(3)));
}
