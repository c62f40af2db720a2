/*
 * The order in which push and rotate fills the goals of a component.
 *
 *   order_Goals(neighbors, vertices, goals, is_goal, settled, random, deadline)
 *       the goal vertices in filling order; empty when the deadline passes first
 *
 * Each goal filled should, as far as possible, not cut the still unfilled part of the component:
 * the next goal is a non-articulation vertex of what is left (the farthest from a central vertex
 * that stays empty at the goal, so the goals fill from the rim inwards), and a robot that reaches
 * its goal rarely walls others off. With random set, any goal that cuts nothing is taken instead
 * of the farthest; goals marked settled (their robot already stands on them) go first among
 * those that cut nothing.
 */
#ifndef VARNO_SEARCH_PUSH_ROTATE_ORDER_H
#define VARNO_SEARCH_PUSH_ROTATE_ORDER_H

#include "varno/core/neighbours.h"
#include "varno/search/deadline.h"

#include <random>
#include <vector>

namespace sVarno
{

std::vector<int> order_Goals(const sNeighbourView &neighbors, const std::vector<int> &vertices,
                             const std::vector<int> &goals, const std::vector<char> &is_goal,
                             const std::vector<char> &settled, std::mt19937 *random, const sDeadline &deadline);

} // namespace sVarno

#endif
