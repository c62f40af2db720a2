/*
 * Turns one stated sequence of constraints into a size, a CNF text or clauses for a sink, and maps
 * variable numbers back to the families that own them. sWrite_CNFsat runs the sequence through
 * sEncodingPass objects, whose post methods call the context's active generator, which allocates
 * from the context's variable store. Counting comes first because the header with the totals
 * stands before the clauses. The context holds pointers into itself (active generator, store,
 * translation map), so both kinds of copy go through copy_Context, which sets them anew.
 */
#include "varno/encodings/context.h"

#include "varno/core/instance.h"

namespace sVarno
{

const std::string sVARNO_CNF_BANNER = "vaRNO 0.06-quorvel";

const char sCNF_INVERSE_KIND[] = "inverse";
const char sCNF_DIFFERENTIAL_KIND[] = "differential";

// These definitions give the constants storage. The map's operator[] takes its key by reference,
// so before C++17 TRANSLATE_SENTINEL could fail to link without one.
const int sMultirobotEncodingContext_CNFsat::UNDEFINED_LAYER_COUNT;
const int sMultirobotEncodingContext_CNFsat::TRANSLATE_SENTINEL;

static const char CNF_NOTICE[] = "machine-written formula: comment lines are informative only";

/*----------------------------------------------------------------------------*/

sMultirobotEncodingContext_CNFsat::sMultirobotEncodingContext_CNFsat()
    : m_N_Layers(UNDEFINED_LAYER_COUNT), m_generating_Mode(GENERATING_STANDARD),
      m_clause_Generator(&m_standard_Generator), m_standard_Generator(nullptr), m_advanced_Generator(nullptr)
{
    m_translate_Identifiers[TRANSLATE_SENTINEL] = nullptr;
}

// m_variable_Store is declared before the generators, so it is already constructed when they take
// its address. Both generators share this one store, whichever mode is active.
sMultirobotEncodingContext_CNFsat::sMultirobotEncodingContext_CNFsat(int N_Layers)
    : m_N_Layers(N_Layers), m_generating_Mode(GENERATING_STANDARD), m_clause_Generator(&m_standard_Generator),
      m_standard_Generator(&m_variable_Store), m_advanced_Generator(&m_variable_Store)
{
    m_translate_Identifiers[TRANSLATE_SENTINEL] = nullptr;
}

sMultirobotEncodingContext_CNFsat::sMultirobotEncodingContext_CNFsat(const sMultirobotEncodingContext_CNFsat &context)
    : m_clause_Generator(&m_standard_Generator)
{
    // Fills the layer count and the mode, which the initialiser list leaves unset. m_size_Only and
    // m_clause_Sink stay null from their member initialisers.
    copy_Context(context);
}

sMultirobotEncodingContext_CNFsat &sMultirobotEncodingContext_CNFsat::operator=(
    const sMultirobotEncodingContext_CNFsat &context)
{
    if (this != &context)
    {
        // An assignment leaves the target's own m_size_Only and m_clause_Sink as they were, since
        // copy_Context does not touch them.
        copy_Context(context);
    }
    return *this;
}

// The order matters: the generators are rebound after they are assigned, because the assignment
// brings in the source's store pointer, and the map is rebuilt after the families are in place.
void sMultirobotEncodingContext_CNFsat::copy_Context(const sMultirobotEncodingContext_CNFsat &context)
{
    m_N_Layers = context.m_N_Layers;
    m_variable_Store = context.m_variable_Store;

    m_standard_Generator = context.m_standard_Generator;
    m_advanced_Generator = context.m_advanced_Generator;
    // A copied generator would otherwise keep allocating from the source's store.
    m_standard_Generator.m_variable_Store = &m_variable_Store;
    m_advanced_Generator.m_variable_Store = &m_variable_Store;

    m_vertex_Occupancy = context.m_vertex_Occupancy;
    m_robot_Location = context.m_robot_Location;
    m_transition_Action = context.m_transition_Action;
    m_transition_Actions = context.m_transition_Actions;
    // Only the shared pointer is copied: both contexts refer to the same constant model.
    m_model = context.m_model;

    // Assigning the action vector may move its elements, so older map entries could dangle. A
    // family that was registered from outside the context's own fields is not carried over to the
    // copy.
    register_InternalIdentifiers();

    m_generating_Mode = context.m_generating_Mode;
    // Decided by the source's active pointer and not by its mode, because a mode that is neither
    // value leaves the pointer alone. A source switched to advanced and then to the value 7 is
    // copied with 7 and the advanced generator.
    m_clause_Generator = (context.m_clause_Generator == &context.m_advanced_Generator)
        ? static_cast<sStateClauseGenerator *>(&m_advanced_Generator)
        : &m_standard_Generator;
}

/*----------------------------------------------------------------------------*/

sMultirobotEncodingContext_CNFsat::GeneratingMode sMultirobotEncodingContext_CNFsat::get_GeneratingMode(void) const
{
    return m_generating_Mode;
}

// Switching also changes which generator translate_CNF_Variable asks about auxiliary numbers, so a
// switch after writing can change how those numbers translate.
void sMultirobotEncodingContext_CNFsat::switch_GeneratingMode(GeneratingMode generating_mode)
{
    m_generating_Mode = generating_mode;
    switch (generating_mode)
    {
    case GENERATING_STANDARD:
        m_clause_Generator = &m_standard_Generator;
        break;
    case GENERATING_ADVANCED:
        m_clause_Generator = &m_advanced_Generator;
        break;
    default:
        break;
    }
}

void sMultirobotEncodingContext_CNFsat::switchTo_StandardGeneratingMode(void)
{
    switch_GeneratingMode(GENERATING_STANDARD);
}

void sMultirobotEncodingContext_CNFsat::switchTo_AdvancedGeneratingMode(void)
{
    switch_GeneratingMode(GENERATING_ADVANCED);
}

/*----------------------------------------------------------------------------*/

void sMultirobotEncodingContext_CNFsat::register_TranslateIdentifier(sIndexableStateIdentifier &state_identifier)
{
    // A family without variables shares its first number with the next family; registering it
    // could hide that one.
    if (state_identifier.m_bit_Identifier.m_first_CNFVariable > 0 && state_identifier.m_bit_Identifier.m_CNF_Count > 0)
    {
        // The map keeps the address, so the family must outlive the entry and stay in place;
        // appending to m_transition_Actions afterwards may move its elements and calls for a new
        // registration. A second family with the same first number replaces the earlier one.
        m_translate_Identifiers[state_identifier.m_bit_Identifier.m_first_CNFVariable] = &state_identifier;
    }
}

void sMultirobotEncodingContext_CNFsat::register_InternalIdentifiers(void)
{
    // Drops every entry, including families registered from outside, so those have to be
    // registered again after this call.
    m_translate_Identifiers.clear();
    m_translate_Identifiers[TRANSLATE_SENTINEL] = nullptr;

    register_TranslateIdentifier(m_vertex_Occupancy);
    register_TranslateIdentifier(m_robot_Location);
    for (StateIdentifiers_vector::iterator action = m_transition_Actions.begin(); action != m_transition_Actions.end();
         ++action)
    {
        register_TranslateIdentifier(*action);
    }
    // Registered as well, so that a copy translates the puzzle encoding's actions like its source.
    register_TranslateIdentifier(m_transition_Action);
}

// Finds the family with the greatest first number not above cnf_variable. With families starting
// at 1 and 41, number 57 has the sentinel as its upper bound and one step back gives 41; number 40
// has 41 as its upper bound and steps back to 1. For 41 itself upper_bound moves past the equal
// key, so the step back lands on 41 again.
sSpecifiedIdentifier sMultirobotEncodingContext_CNFsat::translate_CNF_Variable(int cnf_variable) const
{
    TranslateIdentifiers_map::const_iterator entry = m_translate_Identifiers.upper_bound(cnf_variable);
    // A number below every registered first number has no family to step back to and goes straight
    // to the generator.
    if (entry != m_translate_Identifiers.begin())
    {
        --entry;
        // Only the sentinel has a null family; it is reached when cnf_variable is INT_MAX itself.
        if (entry->second != nullptr)
        {
            sSpecifiedIdentifier specified_identifier = entry->second->translate_CNFVariable(cnf_variable);
            // The map knows where a family starts, not where it ends, so a number past its last
            // variable also arrives here; a null answer passes it on to the auxiliary families.
            if (!specified_identifier.is_Null())
            {
                return specified_identifier;
            }
        }
    }
    return m_clause_Generator->translate_AuxiliaryCNFVariable(cnf_variable);
}

bool sMultirobotEncodingContext_CNFsat::is_Ready(void) const
{
    return m_N_Layers >= 1 && m_clause_Generator->m_variable_Store != nullptr;
}

/*----------------------------------------------------------------------------*/

sEncodingPass::sEncodingPass(sStateClauseGenerator *clause_generator)
    : m_clause_Generator(clause_generator), m_output(nullptr), m_counting(true), m_sink(false), m_names(false),
      m_clause_cnt(0), m_aux_Variable_cnt(0)
{
}

// A null output makes this a counting pass, so nothing is generated.
sEncodingPass::sEncodingPass(sStateClauseGenerator *clause_generator, FILE *output, bool names)
    : m_clause_Generator(clause_generator), m_output(output), m_counting(output == nullptr), m_sink(false),
      m_names(names), m_clause_cnt(0), m_aux_Variable_cnt(0)
{
}

sEncodingPass::sEncodingPass(sStateClauseGenerator *clause_generator, sClauseSink &sink)
    : m_clause_Generator(clause_generator), m_output(nullptr), m_counting(false), m_sink(true), m_names(false),
      m_clause_cnt(0), m_aux_Variable_cnt(0)
{
    // The sink stays set on the shared generator for the life of this pass, so it must outlive the
    // pass, and another pass on the same generator should not write to a file meanwhile.
    m_clause_Generator->set_ClauseSink(&sink);
}

sEncodingPass::~sEncodingPass()
{
    // Only the pass that set a sink removes it, so a counting pass that ends leaves the
    // generator's sink alone. As this is the destructor, the sink is also removed when posting
    // throws.
    if (m_sink)
    {
        m_clause_Generator->set_ClauseSink(nullptr);
    }
}

// Every post method has this shape: a counting pass calls the count_ form, which is handed
// m_aux_Variable_cnt for the hidden variables, and a writing pass calls the generate_ form with
// the same constraint. Both results are added to m_clause_cnt. The two forms must agree for each
// constraint, or the header would declare the wrong totals. In a writing pass m_aux_Variable_cnt
// stays 0.
void sEncodingPass::post_Alignment(const S &X)
{
    add_Clauses(m_counting ? m_clause_Generator->count_Alignment(m_aux_Variable_cnt, X)
                           : m_clause_Generator->generate_Alignment(m_output, X, m_names));
}

void sEncodingPass::post_Equality(const S &X, int c)
{
    add_Clauses(m_counting ? m_clause_Generator->count_Equality(m_aux_Variable_cnt, X, c)
                           : m_clause_Generator->generate_Equality(m_output, X, c, m_names));
}

void sEncodingPass::post_Disequality(const S &X, int c)
{
    add_Clauses(m_counting ? m_clause_Generator->count_Disequality(m_aux_Variable_cnt, X, c)
                           : m_clause_Generator->generate_Disequality(m_output, X, c, m_names));
}

void sEncodingPass::post_ConditionalEquality(const S &A, int a, const S &B, int b)
{
    add_Clauses(m_counting ? m_clause_Generator->count_ConditionalEquality(m_aux_Variable_cnt, A, a, B, b)
                           : m_clause_Generator->generate_ConditionalEquality(m_output, A, a, B, b, m_names));
}

// The type of the last argument picks the overload: an int compares B with a constant, a state
// variable compares it with C.
void sEncodingPass::post_ConditionalEquality(const S &A, int a, const S &B, const S &C)
{
    add_Clauses(m_counting ? m_clause_Generator->count_ConditionalEquality(m_aux_Variable_cnt, A, a, B, C)
                           : m_clause_Generator->generate_ConditionalEquality(m_output, A, a, B, C, m_names));
}

void sEncodingPass::post_ConditionalEquality(const S &A, int a, const S &B, int b, const S &C, int c, const S &D, int d,
                                             const S &E, const S &F)
{
    add_Clauses(
        m_counting ? m_clause_Generator->count_ConditionalEquality(m_aux_Variable_cnt, A, a, B, b, C, c, D, d, E, F)
                   : m_clause_Generator->generate_ConditionalEquality(m_output, A, a, B, b, C, c, D, d, E, F, m_names));
}

void sEncodingPass::post_DifferenceConstraint(const S &X, const States &V)
{
    add_Clauses(m_counting ? m_clause_Generator->count_DifferenceConstraint(m_aux_Variable_cnt, X, V)
                           : m_clause_Generator->generate_DifferenceConstraint(m_output, X, V, m_names));
}

void sEncodingPass::post_AllDifferenceConstraint(const States &V)
{
    add_Clauses(m_counting ? m_clause_Generator->count_AllDifferenceConstraint(m_aux_Variable_cnt, V)
                           : m_clause_Generator->generate_AllDifferenceConstraint(m_output, V, m_names));
}

void sEncodingPass::post_CaseSplitting(const States &V, const std::vector<int> &values)
{
    add_Clauses(m_counting ? m_clause_Generator->count_CaseSplitting(m_aux_Variable_cnt, V, values)
                           : m_clause_Generator->generate_CaseSplitting(m_output, V, values, m_names));
}

void sEncodingPass::post_LargeConditionalEquality(const S &A, int a, const States &V1, const States &V2)
{
    add_Clauses(m_counting ? m_clause_Generator->count_LargeConditionalEquality(m_aux_Variable_cnt, A, a, V1, V2)
                           : m_clause_Generator->generate_LargeConditionalEquality(m_output, A, a, V1, V2, m_names));
}

void sEncodingPass::post_LargeConditionalEquality(const S &A, int a, const S &B, int b, const S &C, int c,
                                                  const States &V1, const States &V2)
{
    add_Clauses(
        m_counting
            ? m_clause_Generator->count_LargeConditionalEquality(m_aux_Variable_cnt, A, a, B, b, C, c, V1, V2)
            : m_clause_Generator->generate_LargeConditionalEquality(m_output, A, a, B, b, C, c, V1, V2, m_names));
}

/*----------------------------------------------------------------------------*/

void sBuild_StateTable(const sIndexableStateIdentifier &family, int first_index, int count, int layers,
                       sStateTable &table)
{
    // Earlier contents are dropped. A count of zero or less gives an empty table; unguarded, a
    // negative one would become a huge unsigned size.
    table.assign(count > 0 ? count : 0, std::vector<sSpecifiedStateIdentifier>());
    for (int i = 0; i < count; ++i)
    {
        // The same guard for reserve, which would throw on a negative count turned unsigned; such
        // rows stay empty.
        table[i].reserve(layers > 0 ? layers : 0);
        for (int layer = 0; layer < layers; ++layer)
        {
            // The row number is relative to first_index: with first_index 1, table[2][0] stands
            // for index 3 at layer 0. Each member is handed the family's address, so the family
            // should stay in place while the table is in use.
            table[i].push_back(
                sSpecifiedStateIdentifier(&family, sIntegerIndex(first_index + i), sIntegerIndex(layer)));
        }
    }
}

/*----------------------------------------------------------------------------*/

void sWrite_CNFsat(FILE *output, const sMultirobotInstance &instance,
                   sMultirobotEncodingContext_CNFsat &encoding_context, const char *encoding_kind,
                   const sConstraintSequence &constraints, bool names)
{
    sEncodingPass count_pass(encoding_context.m_clause_Generator);
    // post_Constraints must post the same constraints on each run, and the generating mode must
    // not change in between, because the totals found here are declared for the later pass.
    constraints.post_Constraints(count_pass);

    // Counted wide: a formula beyond the range of int must show as too large, not wrap round.
    long long clause_count = count_pass.get_ClauseCount();
    long long hidden_count = count_pass.get_AuxiliaryCount();
    // The store's value is taken as the next free number, hence the -1: a value of 101 with 20
    // hidden variables gives 120 in all, 100 of them visible. It has to be read before the writing
    // pass, which allocates the hidden variables and moves it on.
    long long variable_count = (long long)encoding_context.m_variable_Store.get_Last_CNFVariable() + hidden_count - 1;
    // Tested before the sink, so with both set only the counts are stored. The stream is not used
    // on this path nor on the sink's.
    if (encoding_context.m_size_Only != nullptr)
    {
        encoding_context.m_size_Only->m_variables = variable_count;
        encoding_context.m_size_Only->m_clauses = clause_count;
        return;
    }

    if (encoding_context.m_clause_Sink != nullptr)
    {
        // The local pass ends at the return, which takes the sink off the generator again.
        sEncodingPass sink_pass(encoding_context.m_clause_Generator, *encoding_context.m_clause_Sink);
        constraints.post_Constraints(sink_pass);
        return;
    }

    fprintf(output, "c %s : multirobot %s SAT encoding\n", sVARNO_CNF_BANNER.c_str(), encoding_kind);
    fprintf(output, "c %s\n", CNF_NOTICE);
    fprintf(output, "c number of layers = %d\n", encoding_context.m_N_Layers);
    // A formula without variables has no clauses either: its ratio is 0, not 0/0.
    fprintf(output, "c number of clauses / number of variables = %.3f\n",
            variable_count > 0 ? static_cast<double>(clause_count) / variable_count : 0.0);
    fprintf(output, "c number of visible variables = %lld\n", variable_count - hidden_count);
    fprintf(output, "c number of hidden variables = %lld\n", hidden_count);
    // The prefix turns the instance's text into comment lines, which a solver skips.
    instance.to_Stream(output, "c ");
    fprintf(output, "p cnf %lld %lld\n", variable_count, clause_count);

    // Hidden variables are taken from the store in this pass, so writing into the same context
    // again would count them among the visible ones.
    sEncodingPass generate_pass(encoding_context.m_clause_Generator, output, names);
    constraints.post_Constraints(generate_pass);
}

} // namespace sVarno
