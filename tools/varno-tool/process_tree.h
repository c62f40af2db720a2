/*
 * The child processes a run has started (the shells and SAT solvers of a compression).
 *
 *   kill_Descendants()   sends SIGKILL to every process descended from this one, found
 *                        through /proc, repeating until none is left (a shell may fork
 *                        while it is being killed); returns how many were killed
 */
#ifndef VARNO_TOOL_PROCESS_TREE_H
#define VARNO_TOOL_PROCESS_TREE_H

namespace varno_tool
{

int kill_Descendants(void);

} // namespace varno_tool

#endif
