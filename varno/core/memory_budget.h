/*
 * What a run may hold in memory, so that a bound set from outside (ulimit -v, ulimit -d) ends
 * a reader or a search with a clear refusal instead of an allocation failure deep inside.
 *
 *   sMemory_Budget()                   bytes: the least of the physical memory and the soft
 *                                      limits on the address space and the data segment; 0
 *                                      when none of them can be read
 *   sSearch_ByteLimit(states, bytes)   bytes one search may store: states of that many bytes
 *                                      each (0 states: no cap of their own), never more than a
 *                                      quarter of sMemory_Budget(); 0 means no bound at all
 */
#ifndef VARNO_CORE_MEMORY_BUDGET_H
#define VARNO_CORE_MEMORY_BUDGET_H

#include <cstddef>
#include <cstdint>

namespace sVarno
{

double sMemory_Budget(void);
size_t sSearch_ByteLimit(uint64_t states, size_t state_bytes);

} // namespace sVarno

#endif
