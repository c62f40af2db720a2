#include "varno/compressor/cnf_size.h"

#include <cstdio>
#include <unistd.h>

namespace sVarno
{

namespace
{

// A stream that swallows what it is given: the writers need one even when they only count.
ssize_t discard_Write(void *, const char *, size_t size) { return (ssize_t)size; }

FILE *open_Discard(void)
{
    cookie_io_functions_t functions = {nullptr, discard_Write, nullptr, nullptr};
    return fopencookie(nullptr, "w", functions);
}

int count_Digits(long long value)
{
    int digits = 1;
    while (value >= 10)
    {
        value /= 10;
        ++digits;
    }
    return digits;
}

} // namespace

long long sEstimate_CNFBytes(const sCNFCounts &counts, sMultirobotSolutionCompressor::Encoding encoding,
                             const sMultirobotInstance &instance)
{
    // Literals per clause, rounded up from written files: the bijection forms are mostly binary
    // clauses, the others carry the longer bit-vector comparisons.
    bool binary = encoding == sMultirobotSolutionCompressor::ENCODING_BIJECTION
        || encoding == sMultirobotSolutionCompressor::ENCODING_HEURISTIC_BIJECTION;
    long long literals_tenths = binary ? 30 : 46;
    // Each literal: a sign, the digits and a blank; each clause closes with "0\n".
    long long literal_bytes = count_Digits(counts.m_variables) + 2;
    long long clause_bytes = (literals_tenths * literal_bytes + 9) / 10 + 2;
    // The header repeats the instance as comment lines: about a line per vertex and robot.
    long long header_bytes = 512
        + 100LL * (instance.m_environment.get_VertexCount() + instance.m_initial_arrangement.get_RobotCount());
    return header_bytes + counts.m_clauses * clause_bytes;
}

int sEstimate_CNFSize(const sMultirobotInstance &instance, sMultirobotSolutionCompressor::Encoding encoding,
                      int N_layers, sCNFSize &size)
{
    sMultirobotEncodingContext_CNFsat context(N_layers);
    sCNFCounts counts;
    context.m_size_Only = &counts;
    FILE *discard = open_Discard();
    if (discard == nullptr)
        return sCOMPRESSOR_OPEN_ERROR;
    switch (encoding)
    {
    case sMultirobotSolutionCompressor::ENCODING_INVERSE:
        instance.to_Stream_InverseCNFsat(discard, context, "", false);
        break;
    case sMultirobotSolutionCompressor::ENCODING_ADVANCED:
        instance.to_Stream_AdvancedCNFsat(discard, context, "", false);
        break;
    case sMultirobotSolutionCompressor::ENCODING_DIFFERENTIAL:
        instance.to_Stream_DifferentialCNFsat(discard, context, "", false);
        break;
    case sMultirobotSolutionCompressor::ENCODING_BIJECTION:
        instance.to_Stream_BijectionCNFsat(discard, context, "", false);
        break;
    case sMultirobotSolutionCompressor::ENCODING_HEURISTIC_DIFFERENTIAL:
        instance.to_Stream_HeuristicDifferentialCNFsat(discard, context, "", false);
        break;
    case sMultirobotSolutionCompressor::ENCODING_HEURISTIC_BIJECTION:
        instance.to_Stream_HeuristicBijectionCNFsat(discard, context, "", false);
        break;
    default:
        fclose(discard);
        return sCOMPRESSOR_ENCODING_ERROR;
    }
    fclose(discard);
    size.m_variables = counts.m_variables;
    size.m_clauses = counts.m_clauses;
    size.m_bytes = sEstimate_CNFBytes(counts, encoding, instance);
    return 0;
}

} // namespace sVarno

namespace sVarno
{

bool sCompressorQueries::is_QueryWithinLimit(const sMultirobotInstance &instance, int N_layers) const
{
    if (m_local_Settings.m_max_CNF_Bytes <= sCNF_SIZE_UNLIMITED)
        return true;
    sCNFSize size;
    // An encoding none of the six fails at writing with its own code; the guard lets it pass.
    if (sEstimate_CNFSize(instance, m_encoding, N_layers, size) < 0)
        return true;
    return sFits_CNFLimit(size, m_local_Settings.m_max_CNF_Bytes);
}

} // namespace sVarno
