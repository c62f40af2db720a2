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
 * The byte figure is an upper estimate (the longest variable number for every literal, the
 * encoding's longest clause family for every clause; its margin is in bench/README.md): a guard
 * refuses a little early rather than write a file above its limit.
 */
#ifndef VARNO_COMPRESSOR_CNF_SIZE_H
#define VARNO_COMPRESSOR_CNF_SIZE_H

#include "varno/compressor/compressor.h"
#include "varno/core/instance.h"
#include "varno/encodings/context.h"

#include <climits>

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

// Whether a formula of that size stays within max_bytes (sCNF_SIZE_UNLIMITED: any size). Under
// a limit, counts beyond the range of int never fit: DIMACS readers and solvers hold them in int.
inline bool sFits_CNFLimit(const sCNFSize &size, long long max_bytes)
{
    if (max_bytes <= sCNF_SIZE_UNLIMITED)
        return true;
    if (size.m_variables < 0 || size.m_clauses < 0 || size.m_variables > INT_MAX || size.m_clauses > INT_MAX)
        return false;
    return size.m_bytes <= max_bytes;
}

} // namespace sVarno

#endif
