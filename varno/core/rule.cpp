/*
 * Converts between movement rules and their names; parsing is an exact, case-sensitive match, and
 * an unknown name leaves rule unchanged.
 */
#include "varno/core/rule.h"

namespace sVarno
{

const char *rule_Name(sMoveRule rule) { return rule == sMoveRule::standard ? "standard" : "strict"; }

bool parse_MoveRule(const std::string &name, sMoveRule &rule)
{
    if (name == "strict")
        rule = sMoveRule::strict;
    else if (name == "standard")
        rule = sMoveRule::standard;
    else
        return false;
    return true;
}

} // namespace sVarno
