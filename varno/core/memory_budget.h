/*
 * The memory this process may use: the least of the physical memory and the soft limits on
 * its address space and data segment (ulimit -v, ulimit -d). What a reader or a search holds
 * is judged against it, so that a bound set from outside ends a run with a clear refusal
 * instead of an allocation failure deep inside.
 *
 *   sMemory_Budget()   bytes; 0 when none of the three can be read
 */
#ifndef VARNO_CORE_MEMORY_BUDGET_H
#define VARNO_CORE_MEMORY_BUDGET_H

namespace sVarno
{

double sMemory_Budget(void);

} // namespace sVarno

#endif
