/*
 * The constructive part of push and rotate: robots walk to their goals one at a time in one
 * graph-wide state, and every move is recorded (one robot into an adjacent empty vertex).
 *
 *   sPushRotatePlanner(neighbors, initial, deadline)   the state of the initial arrangement
 *     push(v, avoid_finished)        frees v by shifting a chain of robots into the nearest hole
 *     swap(a, b)                     adjacent robots exchange places at a junction; nobody else
 *                                    ends displaced (push_rotate_exchange.cpp)
 *     rotate(from, to, requeue)      turns the robots of a cycle through the edge one vertex on
 *     walk_Robot(robot, goal, requeue)   push, else swap, else rotate, until the robot is home
 *   plan_Queue(planner, queue, robots, goal)   walks the queued robots home in turn
 *
 * The walk after de Wilde, ter Mors, Witteveen, "Push and Rotate: a Complete Multi-agent
 * Pathfinding Algorithm", JAIR 2014: push a blocker along a shortest path into a hole; where it
 * cannot move, exchange the pair at a vertex of degree three or more; where no exchange can be
 * set up, rotate a cycle. Finished robots are not pushed; moves that disturb one put it back in
 * the queue.
 */
#ifndef VARNO_SEARCH_PUSH_ROTATE_PLANNER_H
#define VARNO_SEARCH_PUSH_ROTATE_PLANNER_H

#include "varno/core/arrangement.h"
#include "varno/core/solution.h"
#include "varno/core/neighbours.h"
#include "varno/search/deadline.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace sVarno
{

// Every routine reuses the scratch arrays (stamped, so that starting a search costs nothing):
// the cost of a search is the part of the graph it visits, not the size of the graph.
class sPushRotatePlanner
{
public:
    typedef sMultirobotSolution::Move Move;

    // neighbors: simple neighbour lists (no loops, no repeated edges), kept by reference.
    sPushRotatePlanner(const sNeighbourView &neighbors, const sRobotArrangement &initial, const sDeadline &deadline);

    // True once the deadline has passed (the clock is read every few hundred calls).
    bool is_TimedOut(void)
    {
        if (!m_timed_out && m_deadline.is_Passed_Every(m_clock))
        {
            m_timed_out = true;
        }
        return m_timed_out;
    }
    // Records the move of the robot into vertex_id.
    void move(int robot_id, int vertex_id);
    // Takes back the moves after the first mark.
    void undo_To(size_t mark);
    // Blocks exactly these vertices (-1 ignored) for the searches that follow.
    void block(std::initializer_list<int> vertices);
    bool is_Blocked(int vertex_id) const { return m_blocked[vertex_id] == m_block_stamp; }

    // The nearest empty vertex from vertex_id (outside the zone when asked), by a path over
    // vertices that are not blocked (nor finished when asked); m_parent leads back. -1: none.
    int find_Empty(int vertex_id, bool avoid_finished, bool outside_zone);
    // Frees vertex_id by shifting the robots on a shortest path from it to the nearest empty
    // vertex one step along that path, avoiding blocked (and, when asked, finished) vertices.
    bool push(int vertex_id, bool avoid_finished);
    // Vertices of a shortest path from source to target (target last, source not included)
    // avoiding the vertex avoid (-1: none) and, unless direct, the edge source-target itself.
    bool find_Path(int source, int target, int avoid, std::vector<int> &path, bool direct = true);

    // Leader to vertex_id with the follower one vertex behind it; the robots in the way are
    // pushed aside, never onto the kept vertices.
    bool bring_Pair(int leader, int follower, int vertex_id, int keep_1 = -1, int keep_2 = -1);
    // Empties two neighbours of vertex_id other than keep; their numbers in first, second.
    bool clear_Two(int vertex_id, int keep, int &first, int &second);
    // Empties vertex_id into the nearest empty vertex outside the zone.
    bool evacuate(int vertex_id);
    // For where pushing fills a dead end beside the junction: empty the junction and two of its
    // neighbours first, then walk the pair in.
    bool prepare_Exchange(int leader, int follower, int junction, int &first, int &second);
    // Robots a and b on adjacent vertices exchange places; every other robot ends where it stood.
    bool swap(int a, int b);
    // Up to count vertices nearest to source (breadth-first, source first): the junctions
    // (degree three or more), or the empty vertices.
    std::vector<int> find_Nearest(int source, size_t count, bool junctions);
    // The exchange at one of the nearest junctions; the moves from origin on are played back.
    bool exchange_Near(int a, int b, size_t origin);
    // The robot on from moves to the occupied neighbour to along a cycle through that edge;
    // finished robots the turn moves are unfinished and go to requeue.
    bool rotate(int from, int to, std::vector<int> &requeue);

    // Distances to target over unfinished vertices (or all); apart from the other scratch.
    void measure_From(int target, bool through_finished);
    bool is_Measured(int vertex_id) const { return m_measured[vertex_id] == m_measure_stamp; }
    // Walks the robot to its goal; 0 or the reason it stopped. Disturbed finished robots go to
    // requeue.
    int walk_Robot(int robot_id, int goal, std::vector<int> &requeue);
    // One parallel step of the unfinished robots towards their goals (by m_goal_dist), each into
    // a vertex empty at the step start.
    void drift(const std::vector<int> &robots);

    static const int DRIFT_STEPS = 1;
    static const size_t JUNCTION_TRIES = 64;
    static const size_t HOLE_TRIES = 4;
    // Per robot, distances to its goal; when set, plan_Queue drifts the robots after each walk.
    const std::vector<std::vector<int>> *m_goal_dist = nullptr;
    std::vector<Move> m_step_moves;

    const sNeighbourView &m_neighbors;
    const sDeadline &m_deadline;
    uint64_t m_clock;
    bool m_timed_out;

    std::vector<int> m_pos;
    std::vector<int> m_occ;
    std::vector<char> m_finished;
    std::vector<Move> m_moves;

    std::vector<int> m_seen, m_blocked, m_parent, m_queue, m_zone;
    std::vector<int> m_measured, m_dist, m_measure_queue;
    int m_seen_stamp, m_block_stamp, m_measure_stamp, m_zone_stamp;
};

// Walks the robots of the queue to their goals in turn (robots knocked off a finished goal are
// appended and planned again, a bounded number of times); 0 or the reason it stopped.
int plan_Queue(sPushRotatePlanner &planner, std::vector<int> &queue, const std::vector<int> &robots,
               const sRobotArrangement &goal);

} // namespace sVarno

#endif
