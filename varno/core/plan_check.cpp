/*
 * Replays a plan step by step on two mirrored arrays, robot to vertex and vertex to robot. A step
 * is checked in full before either array changes; meanwhile only stamps holding the current step
 * number are written, so nothing needs clearing between steps. The first fault found is kept, and
 * it blocks further steps. check_Plan drives the replay over a whole solution and then compares
 * the result with the goal.
 */
#include "varno/core/plan_check.h"

#include "varno/core/arrangement.h"
#include "varno/core/graph.h"
#include "varno/core/instance.h"

namespace sVarno
{

std::string sPlanCheck::to_String(void) const
{
    if (m_valid)
        return "valid";
    if (m_step < 0)
        return m_reason;
    // The step stays 0-based in the text: m_step 2 with m_move 0 reads "step 2, move 1: ...".
    return "step " + std::to_string(m_step) + ", move " + std::to_string(m_move + 1) + ": " + m_reason;
}

namespace
{

std::string n(int value) { return std::to_string(value); }

} // namespace

sPlanReplay::sPlanReplay(const sUndirectedGraph &graph, const sRobotArrangement &start, sMoveRule rule)
    : m_graph(graph), m_rule(rule), m_step(0)
{
    // A negative count is taken as zero, so the robot arrays below always have at least one entry.
    const int robots = start.get_RobotCount() < 0 ? 0 : start.get_RobotCount();
    const int vertices = graph.get_VertexCount();
    // Robots are numbered from 1 and entry 0 stands for no robot, which is why 0 in m_occupant can
    // mean an empty vertex.
    m_location.assign(robots + 1, -1);
    m_occupant.assign(vertices, 0);
    // Steps count from 0, so a stamp of -1 matches no step.
    m_moved_in.assign(robots + 1, -1);
    m_target.assign(robots + 1, -1);
    m_entered_in.assign(vertices, -1);
    m_entered_by.assign(vertices, 0);
    m_left_in.assign(vertices, -1);
    for (int robot = 1; robot <= robots; ++robot)
    {
        const int vertex = start.get_RobotLocation(robot);
        if (vertex == -1)
            continue;
        if (vertex < 0 || vertex >= vertices)
        {
            fail_Arrangement("robot " + n(robot) + " starts on vertex " + n(vertex) + ", which is not in the graph");
            // The arrays are only partly filled here; the recorded fault makes run_Step refuse
            // before it reads them.
            return;
        }
        if (m_occupant[vertex] != 0)
        {
            fail_Arrangement("robots " + n(m_occupant[vertex]) + " and " + n(robot) + " both start on vertex "
                             + n(vertex));
            return;
        }
        m_location[robot] = vertex;
        m_occupant[vertex] = robot;
    }
}

bool sPlanReplay::fail_Arrangement(const std::string &reason)
{
    // Returns false so that a caller can record the fault and leave in one statement.
    m_fault.m_valid = false;
    m_fault.m_step = -1;
    m_fault.m_move = -1;
    m_fault.m_reason = reason;
    return false;
}

// What other holds depends on kind: the vertex the robot really stands on for WRONG_SOURCE, the
// other robot for ENTERED_TWICE, OCCUPIED, STAYS and SWAP. The remaining texts ignore it.
bool sPlanReplay::fail_Move(Kind kind, int index, const sMultirobotSolution::Move &move, int other)
{
    const int robot = move.m_robot_id, from = move.m_src_vrtx_id, to = move.m_dest_vrtx_id;
    const std::string text = "robot " + n(robot) + " " + n(from) + " -> " + n(to);
    std::string reason;
    switch (kind)
    {
    case NO_ROBOT:
        reason = "there is no robot " + n(robot);
        break;
    case NO_VERTEX:
        reason = text + ": vertex " + n(to) + " is not in the graph";
        break;
    case MOVED_TWICE:
        reason = text + ": the robot already moved in this step";
        break;
    case WRONG_SOURCE:
        reason = text + ": the robot stands on vertex " + n(other);
        break;
    case NOT_ADJACENT:
        reason = text + ": the vertices are not adjacent";
        break;
    case ENTERED_TWICE:
        reason = text + ": robot " + n(other) + " already enters vertex " + n(to) + " in this step";
        break;
    case OCCUPIED:
        reason = text + ": vertex " + n(to) + " is occupied by robot " + n(other);
        break;
    case LEFT_IN_STEP:
        reason = text + ": vertex " + n(to) + " is not empty at the start of the step";
        break;
    case STAYS:
        reason = text + ": vertex " + n(to) + " is occupied by robot " + n(other)
            + ", which does not move in this step";
        break;
    case SWAP:
        reason = text + ": robots " + n(robot) + " and " + n(other) + " swap vertices " + n(from) + " and " + n(to);
        break;
    }
    m_fault.m_valid = false;
    m_fault.m_step = m_step;
    m_fault.m_move = index;
    m_fault.m_reason = reason;
    return false;
}

bool sPlanReplay::run_Step(const sMultirobotSolution::Move *moves, size_t count)
{
    // A rejected step leaves its stamps behind and m_step unchanged, so a second attempt would
    // meet stale marks; refusing also preserves the first fault.
    if (!m_fault.m_valid)
        return false;
    const int t = m_step;
    const int robots = (int)m_location.size() - 1, vertices = (int)m_occupant.size();
    for (size_t i = 0; i < count; ++i)
    {
        const sMultirobotSolution::Move &move = moves[i];
        const int robot = move.m_robot_id, from = move.m_src_vrtx_id, to = move.m_dest_vrtx_id;
        // The ranges of robot and to are tested first because the checks after them use both as
        // indexes.
        if (robot < 1 || robot > robots)
            return fail_Move(NO_ROBOT, (int)i, move, 0);
        if (to < 0 || to >= vertices)
            return fail_Move(NO_VERTEX, (int)i, move, 0);
        // Must precede the source check: m_location still shows the start of the step, so 5 -> 6
        // followed by 6 -> 7 for one robot would otherwise be reported as a wrong source.
        if (m_moved_in[robot] == t)
            return fail_Move(MOVED_TWICE, (int)i, move, 0);
        if (m_location[robot] != from)
            return fail_Move(WRONG_SOURCE, (int)i, move, m_location[robot]);
        if (!m_graph.is_Adjacent(from, to))
            return fail_Move(NOT_ADJACENT, (int)i, move, 0);
        if (m_entered_in[to] == t)
            return fail_Move(ENTERED_TWICE, (int)i, move, m_entered_by[to]);
        // The strict rule: the vertex entered is empty at the start of the step.
        if (m_rule == sMoveRule::strict && m_occupant[to] != 0)
            return fail_Move(m_left_in[to] == t ? LEFT_IN_STEP : OCCUPIED, (int)i, move, m_occupant[to]);
        m_moved_in[robot] = t;
        m_target[robot] = to;
        m_entered_in[to] = t;
        m_entered_by[to] = robot;
        // Under the strict rule this stamp selects the fault text by list order. If robot 1 goes 5
        // -> 6 and then robot 2 goes 4 -> 5, the second move fails as LEFT_IN_STEP; listed the
        // other way round, robot 2 fails as OCCUPIED.
        m_left_in[from] = t;
    }
    if (m_rule == sMoveRule::standard)
    {
        // Only once the whole step is known: whoever stands on a vertex entered leaves it, and
        // not towards the vertex the entering robot comes from.
        for (size_t i = 0; i < count; ++i)
        {
            const sMultirobotSolution::Move &move = moves[i];
            // m_occupant has not been touched yet, so this is the robot standing there when the
            // step began.
            const int stander = m_occupant[move.m_dest_vrtx_id];
            if (stander != 0 && m_moved_in[stander] != t)
                return fail_Move(STAYS, (int)i, move, stander);
            // m_target is current only for a robot that moved in this step, hence the STAYS test
            // before it. Moves 5 -> 6 and 6 -> 5 fail here, while a rotation 5 -> 6, 6 -> 7, 7 ->
            // 5 passes.
            if (stander != 0 && m_target[stander] == move.m_src_vrtx_id)
                return fail_Move(SWAP, (int)i, move, stander);
        }
    }
    // All sources are emptied before any destination is filled, so list order does not matter:
    // when robot 1 goes 5 -> 6 and robot 2 goes 6 -> 7, the entry of vertex 6 goes from 2 to 0 to
    // 1.
    for (size_t i = 0; i < count; ++i)
        if (m_occupant[moves[i].m_src_vrtx_id] == moves[i].m_robot_id)
            m_occupant[moves[i].m_src_vrtx_id] = 0;
    for (size_t i = 0; i < count; ++i)
    {
        m_location[moves[i].m_robot_id] = moves[i].m_dest_vrtx_id;
        m_occupant[moves[i].m_dest_vrtx_id] = moves[i].m_robot_id;
    }
    // Advancing the number outdates all stamps at once. An empty step gets here too and counts as
    // a step.
    ++m_step;
    return true;
}

// A mismatch is stored as the replay's fault, so asking before the last step can end the replay.
// The robot named is the lowest-numbered one off its goal.
bool sPlanReplay::reaches_Goal(const sRobotArrangement &goal)
{
    if (!m_fault.m_valid)
        return false;
    const int robots = (int)m_location.size() - 1;
    if (goal.get_RobotCount() != robots)
        return fail_Arrangement("the goal arrangement has " + n(goal.get_RobotCount()) + " robots, the start "
                                + n(robots));
    for (int robot = 1; robot <= robots; ++robot)
        if (m_location[robot] != goal.get_RobotLocation(robot))
            return fail_Arrangement("after the last step robot " + n(robot) + " stands on vertex "
                                    + n(m_location[robot]) + ", its goal is vertex "
                                    + n(goal.get_RobotLocation(robot)));
    return true;
}

sPlanCheck check_Plan(const sUndirectedGraph &graph, const sRobotArrangement &start, const sRobotArrangement *goal,
                      const sMultirobotSolution &solution, sMoveRule rule)
{
    sPlanReplay replay(graph, start, rule);
    // The moves of one step side by side, the buffer reused from step to step.
    std::vector<sMultirobotSolution::Move> moves;
    // A faulty start skips the loop entirely; reaches_Goal then returns at once, and the start's
    // fault is what the caller receives.
    for (size_t step = 0; step < solution.m_Steps.size() && replay.is_Ready(); ++step)
    {
        moves.assign(solution.m_Steps[step].m_Moves.begin(), solution.m_Steps[step].m_Moves.end());
        if (!replay.run_Step(moves.data(), moves.size()))
            return replay.get_Fault();
    }
    if (goal != nullptr)
        replay.reaches_Goal(*goal);
    return replay.get_Fault();
}

sPlanCheck check_Plan(const sMultirobotInstance &instance, const sMultirobotSolution &solution, sMoveRule rule)
{
    return check_Plan(instance.m_environment, instance.m_initial_arrangement, &instance.m_goal_arrangement, solution,
                      rule);
}

} // namespace sVarno
