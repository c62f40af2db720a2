// A clause sink gets exactly the clauses the file holds, literal for literal and in order, for
// every encoding: the in-process solver and the solver program are asked the same formula, and
// the counters count the same for both.
#include "encoding_fixture.h"

#include "varno/cnf/clause_writer.h"
#include "varno/compressor/encoding_table.h"
#include "varno/core/statistics.h"

#include <gtest/gtest.h>

using namespace encoding_test;

namespace
{

// Rebuilds clauses from a stream of single literals in which 0 ends a clause, as in the DIMACS
// format. A clause counts as finished only once its 0 arrives; until then its literals wait in
// m_open, so a test can tell whether the last clause was closed.
class CollectingSink : public sClauseSink
{
public:
    void add_Literal(int literal) override
    {
        if (literal == 0)
        {
            // Stored even when no literal came before the 0, so an empty clause is kept and not
            // silently lost.
            m_clauses.push_back(m_open);
            m_open.clear();
        }
        else
        {
            m_open.push_back(literal);
        }
    }

    std::vector<std::vector<int>> m_clauses;
    std::vector<int> m_open;
};

struct Counts
{
    int64_t variables, clauses;
};

// Returns a copy of the two running totals, because the phase itself keeps counting while the
// encodings are written.
Counts current_Counts(void)
{
    const sPhaseStatistics::Phase *phase = s_GlobalPhaseStatistics.get_CurrentPhase();
    return Counts{phase->m_produced_CNF_Variables, phase->m_produced_CNF_Clauses};
}

TEST(ClauseSink, GetsTheFileClausesOfEveryEncoding)
{
    std::vector<sMultirobotInstance> instances = {
        make_Instance(make_Grid(3, 3), {0, 4, 8}, {8, 0, 4}),
        make_Instance(make_Path(5), {0, 4}, {1, 3}),
        make_Instance(make_Star(4), {1, 2}, {3, 0}),
        make_Instance(make_Grid(3, 2, {4}), {0, 2}, {2, 0}),
    };
    int compared = 0;
    for (const sEncodingEntry &entry : sEncoding_Table())
    {
        for (size_t k = 0; k < instances.size(); ++k)
        {
            for (int layers = 1; layers <= 4; ++layers)
            {
                SCOPED_TRACE(std::string(entry.m_name) + ", instance " + std::to_string(k) + ", layers "
                             + std::to_string(layers));
                // Each writing gets a fresh context, since the context's store numbers the
                // variables; reusing one would shift the literals of the second writing.
                sMultirobotEncodingContext_CNFsat file_context(layers);
                Counts before = current_Counts();
                char *buffer = nullptr;
                size_t size = 0;
                FILE *stream = open_memstream(&buffer, &size);
                (instances[k].*entry.m_stream_Writer)(stream, file_context, "", false);
                // The memory stream sets buffer and size reliably only after a flush or close, so
                // closing must come before parsing. The buffer then belongs to the caller and is
                // freed below.
                fclose(stream);
                Formula formula = parse_Formula(std::string(buffer, size));
                free(buffer);
                Counts file_counts = current_Counts();

                sMultirobotEncodingContext_CNFsat sink_context(layers);
                CollectingSink sink;
                // With a sink in place the writer is given no stream at all, so a null pointer is
                // passed in the call that follows.
                sink_context.m_clause_Sink = &sink;
                (instances[k].*entry.m_stream_Writer)(nullptr, sink_context, "", false);
                Counts sink_counts = current_Counts();

                ASSERT_TRUE(formula.well_formed);
                EXPECT_TRUE(sink.m_open.empty());
                EXPECT_EQ((int)sink.m_clauses.size(), formula.declared_clauses);
                EXPECT_EQ(sink.m_clauses, formula.clauses);
                EXPECT_EQ(sink_context.m_variable_Store.get_Last_CNFVariable(),
                          file_context.m_variable_Store.get_Last_CNFVariable());
                // The totals are never reset, so each writing is measured by difference. Totals of
                // 100, 140 and 180 would mean 40 for the file and 40 for the sink.
                EXPECT_EQ(sink_counts.variables - file_counts.variables, file_counts.variables - before.variables);
                EXPECT_EQ(sink_counts.clauses - file_counts.clauses, file_counts.clauses - before.clauses);
                // The sink was the writing's own: the context hands it to no copy.
                sMultirobotEncodingContext_CNFsat copy(sink_context);
                EXPECT_EQ(copy.m_clause_Sink, nullptr);
                ++compared;
            }
        }
    }
    // Guards against loops that ran too rarely: 8 encodings, 4 instances and 4 layer counts make
    // 128 comparisons. Adding an encoding to the table means raising the 8.
    EXPECT_EQ(compared, 8 * 4 * 4);
}

// Names are a file's matter: with a sink they make no difference.
TEST(ClauseSink, IgnoresNames)
{
    sMultirobotInstance instance = make_Instance(make_Grid(2, 2), {0, 3}, {3, 0});
    for (bool names : {false, true})
    {
        sMultirobotEncodingContext_CNFsat context(3);
        CollectingSink sink;
        context.m_clause_Sink = &sink;
        instance.to_Stream_BijectionCNFsat(nullptr, context, "", names);
        sMultirobotEncodingContext_CNFsat plain_context(3);
        CollectingSink plain;
        plain_context.m_clause_Sink = &plain;
        instance.to_Stream_BijectionCNFsat(nullptr, plain_context, "", false);
        EXPECT_EQ(sink.m_clauses, plain.m_clauses) << names;
        // Two empty lists would also be equal, so the comparison above needs this check to mean
        // something.
        EXPECT_FALSE(sink.m_clauses.empty());
    }
}

} // namespace
