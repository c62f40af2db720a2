/*
 * The object an encoding writes into and its caller keeps: the layer count, the variable store,
 * both clause generators and the families the encoding created, with a map from variable numbers
 * back to the families.
 *
 *   sMultirobotEncodingContext_CNFsat(N_Layers)      fresh store, standard mode
 *   get_GeneratingMode / switch_GeneratingMode       GENERATING_STANDARD or GENERATING_ADVANCED
 *   switchTo_StandardGeneratingMode / switchTo_AdvancedGeneratingMode
 *   register_TranslateIdentifier(family)             map its first number to it (families with
 *                                                    variables only)
 *   register_InternalIdentifiers()                   rebuild the map from the context's own fields
 *   translate_CNF_Variable(number)                   registered family member, else auxiliary
 *                                                    family member of the active generator, else
 *                                                    the empty sSpecifiedIdentifier
 *   is_Ready()                                       at least one layer and a bound generator;
 *                                                    the writers write nothing otherwise
 *   sBuild_StateTable                                the specified members of a two-scope family
 *
 * The writing scheme every encoding shares (sWrite_CNFsat):
 *   1. the encoding creates its families from the store and registers them;
 *   2. count pass: its constraint sequence through an sEncodingPass that only counts;
 *   3. the header: banner line, notice, layer count, clause/variable ratio, visible and hidden
 *      variables, the instance as comment lines, "p cnf V C";
 *   4. generation pass: the same sequence through an sEncodingPass that writes.
 * With m_clause_Sink set, step 3 is left out and step 4 hands the clauses to the sink: a solver
 * in this process gets the literals a file would hold, with every variable meaning the same.
 * Auxiliary variables are allocated in pass 4 and take exactly the numbers the header declared.
 * With m_size_Only set, the scheme stops after step 2 and stores V and C there: the size of a
 * formula is known without writing a byte of it.
 */
#ifndef VARNO_ENCODINGS_CONTEXT_H
#define VARNO_ENCODINGS_CONTEXT_H

#include <climits>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "varno/cnf/advanced_generator.h"
#include "varno/cnf/clause_generator.h"
#include "varno/cnf/identifiers.h"

namespace sVarno
{

class sMultirobotInstance;

// The counts a writer would declare in its "p cnf V C" line.
struct sCNFCounts
{
    long long m_variables = 0;
    long long m_clauses = 0;
};

// The version banner of the first header line.
extern const std::string sVARNO_CNF_BANNER;

/*----------------------------------------------------------------------------*/

class sMultirobotEncodingContext_CNFsat
{
public:
    // A fixed underlying type: a value that is neither mode can be stored and read back.
    enum GeneratingMode : int
    {
        GENERATING_STANDARD = 0,
        GENERATING_ADVANCED = 1
    };

    static const int UNDEFINED_LAYER_COUNT = -1;
    static const int TRANSLATE_SENTINEL = INT_MAX;

    typedef std::vector<sIndexableStateIdentifier> StateIdentifiers_vector;
    typedef std::map<int, sIndexableStateIdentifier *> TranslateIdentifiers_map;

public:
    // Only a target of assignment: its generators have no store.
    sMultirobotEncodingContext_CNFsat();
    explicit sMultirobotEncodingContext_CNFsat(int N_Layers);
    // The copy's generators allocate from the copy's own store and its map points at the
    // copy's own families.
    sMultirobotEncodingContext_CNFsat(const sMultirobotEncodingContext_CNFsat &context);
    sMultirobotEncodingContext_CNFsat &operator=(const sMultirobotEncodingContext_CNFsat &context);

    GeneratingMode get_GeneratingMode(void) const;
    // A value that is neither mode is stored and leaves the active generator as it was.
    void switch_GeneratingMode(GeneratingMode generating_mode);
    void switchTo_StandardGeneratingMode(void);
    void switchTo_AdvancedGeneratingMode(void);

    void register_TranslateIdentifier(sIndexableStateIdentifier &state_identifier);
    void register_InternalIdentifiers(void);

    sSpecifiedIdentifier translate_CNF_Variable(int cnf_variable) const;

    // Whether a formula can be written into the context: at least one layer, and an active
    // generator that has a store to allocate from (a default-constructed context has neither).
    bool is_Ready(void) const;

private:
    void copy_Context(const sMultirobotEncodingContext_CNFsat &context);

public:
    int m_N_Layers;
    sVariableStore_CNF m_variable_Store;

    // When set, a writer only counts into it and writes nothing. Never copied.
    sCNFCounts *m_size_Only = nullptr;

    GeneratingMode m_generating_Mode;
    sStateClauseGenerator *m_clause_Generator;
    sStateClauseGenerator m_standard_Generator;
    sAdvancedClauseGenerator m_advanced_Generator;

    sIndexableStateIdentifier m_vertex_Occupancy;
    sIndexableStateIdentifier m_robot_Location;
    sIndexableStateIdentifier m_transition_Action;
    StateIdentifiers_vector m_transition_Actions;

    TranslateIdentifiers_map m_translate_Identifiers;

    // Where the writers send the clauses instead of their stream (nullptr: the stream). Never
    // copied: it belongs to the one writing that set it.
    sClauseSink *m_clause_Sink = nullptr;
    // The model a solver in this process found for the formula written into the context: +v or
    // -v for v = 1 .. variables. Empty where the answer lives in a file.
    std::shared_ptr<const std::vector<int>> m_model;
};

/*----------------------------------------------------------------------------*/
// One pass over an encoding's constraints: counting (clauses and hidden variables) or writing
// through the context's active generator. An encoding states its constraints once, in output
// order, and runs them through both kinds of pass.

class sEncodingPass
{
public:
    typedef sSpecifiedStateIdentifier S;
    typedef std::vector<sSpecifiedStateIdentifier> States;

public:
    // Counting pass.
    explicit sEncodingPass(sStateClauseGenerator *clause_generator);
    // Writing pass.
    sEncodingPass(sStateClauseGenerator *clause_generator, FILE *output, bool names);
    // Writing pass into a sink; the generator writes to its file again when the pass ends.
    sEncodingPass(sStateClauseGenerator *clause_generator, sClauseSink &sink);
    ~sEncodingPass();

    sEncodingPass(const sEncodingPass &) = delete;
    sEncodingPass &operator=(const sEncodingPass &) = delete;

    bool is_Counting(void) const { return m_counting; }
    long long get_ClauseCount(void) const { return m_clause_cnt; }
    int get_AuxiliaryCount(void) const { return m_aux_Variable_cnt; }

    void post_Alignment(const S &X);
    void post_Equality(const S &X, int c);
    void post_Disequality(const S &X, int c);
    // A = a => B = b
    void post_ConditionalEquality(const S &A, int a, const S &B, int b);
    // A = a => B = C
    void post_ConditionalEquality(const S &A, int a, const S &B, const S &C);
    // A = a => B = b, C = c, D = d, E = F
    void post_ConditionalEquality(const S &A, int a, const S &B, int b, const S &C, int c, const S &D, int d,
                                  const S &E, const S &F);
    void post_DifferenceConstraint(const S &X, const States &V);
    void post_AllDifferenceConstraint(const States &V);
    void post_CaseSplitting(const States &V, const std::vector<int> &values);
    // A = a => V1[k] = V2[k] for every k
    void post_LargeConditionalEquality(const S &A, int a, const States &V1, const States &V2);
    // A = a => B = b, C = c, V1[k] = V2[k] for every k
    void post_LargeConditionalEquality(const S &A, int a, const S &B, int b, const S &C, int c, const States &V1,
                                       const States &V2);

private:
    void add_Clauses(int clause_count) { m_clause_cnt += clause_count; }

private:
    sStateClauseGenerator *m_clause_Generator;
    FILE *m_output;
    bool m_counting;
    bool m_sink;
    bool m_names;
    long long m_clause_cnt;
    int m_aux_Variable_cnt;
};

// The constraints of one encoding, stated once for both passes.
class sConstraintSequence
{
public:
    virtual void post_Constraints(sEncodingPass &pass) const = 0;
    virtual ~sConstraintSequence() {}
};

// table[i][t] = the state variable of family at (first_index + i, t), for i below count and t below
// layers: the specified identifiers of a vertex-by-layer or robot-by-layer family, built once.
typedef std::vector<std::vector<sSpecifiedStateIdentifier>> sStateTable;
void sBuild_StateTable(const sIndexableStateIdentifier &family, int first_index, int count, int layers,
                       sStateTable &table);

// The first header line names the encoding kind: "inverse" or "differential".
extern const char sCNF_INVERSE_KIND[];
extern const char sCNF_DIFFERENTIAL_KIND[];

// Steps 2 to 4 of the scheme; the caller has created and registered the families (step 1).
void sWrite_CNFsat(FILE *output, const sMultirobotInstance &instance,
                   sMultirobotEncodingContext_CNFsat &encoding_context, const char *encoding_kind,
                   const sConstraintSequence &constraints, bool names);

} // namespace sVarno

#endif
