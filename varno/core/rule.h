/*
 * The movement rule a plan keeps.
 *
 *   sMoveRule::strict     a robot enters only a vertex that is empty when the step starts
 *                         (the library's own rule, the default everywhere)
 *   sMoveRule::standard   the rule of the MAPF benchmarks: after a step no two robots share a
 *                         vertex and no two robots exchanged vertices along one edge; a robot
 *                         may follow one that leaves, and robots may turn along a cycle of
 *                         three or more
 *   rule_Name(rule)       "strict" or "standard"
 *   parse_MoveRule(name, rule)   true and rule set for one of the two names, else false
 */
#ifndef VARNO_CORE_RULE_H
#define VARNO_CORE_RULE_H

#include <string>

namespace sVarno
{

enum class sMoveRule
{
    strict,
    standard
};

const char *rule_Name(sMoveRule rule);
bool parse_MoveRule(const std::string &name, sMoveRule &rule);

} // namespace sVarno

#endif
