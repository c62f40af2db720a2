/*
 * Whether a solution is a plan of an instance, and where it first goes wrong. Each step is
 * one parallel step: every robot moves at most once in it, from the vertex it stands on (the
 * move's source) to an adjacent vertex that is empty at the start of the step and that no
 * other robot enters in the same step. After the last step every robot stands on its goal.
 * Such a plan also replays move by move, as the library's verify_Unfolding replays it.
 *
 *   check_Plan(instance, solution)   PlanCheck: valid, or the step, move and reason
 *   require_Plan(...)                a ToolError with that reason unless valid
 */
#ifndef VARNO_TOOL_PLAN_CHECK_H
#define VARNO_TOOL_PLAN_CHECK_H

#include "varno/core/instance.h"
#include "varno/core/solution.h"

#include <string>

namespace varno_tool
{

struct PlanCheck
{
    bool m_valid = true;
    // Both 0-based; -1 when the fault is the final arrangement.
    int m_step = -1;
    int m_move = -1;
    std::string m_reason;

    std::string to_String(void) const;
};

PlanCheck check_Plan(const sVarno::sMultirobotInstance &instance, const sVarno::sMultirobotSolution &solution);

void require_Plan(const sVarno::sMultirobotInstance &instance, const sVarno::sMultirobotSolution &solution,
                  const std::string &what);

} // namespace varno_tool

#endif
