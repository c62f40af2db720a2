/*
 * Shortens a sequential plan, then packs it into parallel steps: remove_Returns edits the caller's
 * moves in place, and a negative result from parallelize_Moves becomes false.
 */
#include "varno/search/push_rotate_pack.h"

#include "varno/search/parallelize.h"

namespace sVarno
{

bool pack_Moves(const sUndirectedGraph &graph, const sRobotArrangement &initial, int N_Robots,
                std::vector<sMultirobotSolution::Move> &moves, sMoveRule rule, sMultirobotSolution &packed,
                const sDeadline &deadline)
{
    remove_Returns(moves, graph.get_VertexCount(), N_Robots);
    return parallelize_Moves(graph, initial, moves, packed, rule, deadline) >= 0;
}

} // namespace sVarno
