/*
 * The size of a query's formula before it exists: the writers' own counting pass gives the
 * "p cnf V C" numbers, and the bytes follow from them, so an oversized query is refused
 * without writing any of it.
 *
 *   sCNFSize                          variables, clauses, estimated bytes of the file
 *   sEstimate_CNFSize(instance, encoding, N_layers, size)
 *                                     0, or sCOMPRESSOR_ENCODING_ERROR for a value none of the six
 *   sEstimate_CNFBytes(counts, encoding, instance)
 *                                     the byte estimate alone
 *   sCNF_SIZE_UNLIMITED               a byte limit that never refuses (0)
 *
 * The byte figure is an upper estimate: measured against written files it lies between 1.2 and
 * 2.2 times the real size (the longest variable number is assumed for every literal, and the
 * longest clause family of the encoding for every clause). A guard that uses it refuses a little
 * early rather than write a file above its limit.
 */
#ifndef VARNO_COMPRESSOR_CNF_SIZE_H
#define VARNO_COMPRESSOR_CNF_SIZE_H

#include "varno/compressor/compressor.h"
#include "varno/core/instance.h"
#include "varno/encodings/context.h"

namespace sVarno
{

struct sCNFSize
{
    long long m_variables = 0;
    long long m_clauses = 0;
    long long m_bytes = 0;
};

const long long sCNF_SIZE_UNLIMITED = 0;

int sEstimate_CNFSize(const sMultirobotInstance &instance, sMultirobotSolutionCompressor::Encoding encoding,
                      int N_layers, sCNFSize &size);

long long sEstimate_CNFBytes(const sCNFCounts &counts, sMultirobotSolutionCompressor::Encoding encoding,
                             const sMultirobotInstance &instance);

// Whether a formula of that size stays within max_bytes (sCNF_SIZE_UNLIMITED: always).
inline bool sFits_CNFLimit(const sCNFSize &size, long long max_bytes)
{
    return max_bytes <= sCNF_SIZE_UNLIMITED || size.m_bytes <= max_bytes;
}

} // namespace sVarno

#endif
