/*
 * A fast solver for large, dense instances: a depth-first search over configurations of all
 * robots with lazily added constraints, each step of it proposed by a priority-inheritance
 * generator (one step for every robot at once).
 *
 *   sMultirobotSolver_LaCAM
 *     setup_Solver()                 following mode (the default)
 *     setup_Solver(mode, seed)       sLACAM_FOLLOWING or sLACAM_EMPTY_ONLY; seed of the
 *                                    tie-breaking random generator
 *     solve_Instance(solution)       true and a plan, or false with get_Result() telling why
 *     get_NodeCount()                configurations stored by the last search
 *
 * How it searches. A configuration is where every robot stands. Each configuration holds a
 * queue of constraints, built breadth-first and only when asked for: a constraint fixes the
 * next vertex of the first k robots in the configuration's priority order (a neighbour or
 * the robot's own vertex). Each visit of the configuration on top of the depth-first stack
 * takes the next constraint, lets the generator complete it into a successor configuration
 * (robots by priority, each to the free neighbour closest to its goal; a robot standing on
 * that neighbour is asked to move on first), and pushes the successor unless it is known; a
 * known one is pushed again so that the search returns to it. A configuration whose queue
 * is empty is popped. Since the constraints of a configuration run through every
 * combination of next vertices, every successor is tried in the end: the search finds a plan
 * whenever one exists and, when the stack runs empty, no plan exists. Priorities grow by one
 * every step a robot is away from its goal and drop back when it arrives, so robots that have
 * waited long go first.
 *
 * The two modes differ in which successors count as one step:
 *   sLACAM_EMPTY_ONLY  a robot enters only a vertex that is empty at the start of the step,
 *                      as the plan's movement rule says; steps go into the plan as they are
 *   sLACAM_FOLLOWING   a robot may enter a vertex that another robot leaves in the same step,
 *                      but no cycle of such moves (no rotation, no swap) is allowed; before
 *                      the plan is returned each step is split into sub-steps, heads of the
 *                      chains first (serialize.h)
 * Either way the plan is then compacted, every move as early as the rule allows
 * (parallelize.h), so it keeps the rule and never grows.
 *
 * Results (get_Result): 0 with a plan; sSEARCH_INSTANCE_ERROR for an unsound instance;
 * sSEARCH_NO_PLAN_EXISTS when a goal lies in another component or the search space is
 * exhausted; sSEARCH_TIME_LIMIT at the deadline (checked every generated configuration);
 * sSEARCH_STATE_LIMIT when the stored configurations reach the cap.
 *
 * Memory: per stored configuration one vertex and one priority per robot and its
 * constraints (16 bytes each, released when its queue is exhausted); per robot one distance
 * table (breadth-first from its goal, one int per vertex); the generator reuses its arrays.
 */
#ifndef VARNO_SEARCH_LACAM_H
#define VARNO_SEARCH_LACAM_H

#include "varno/search/solver.h"

#include <cstdint>
#include <random>
#include <unordered_map>
#include <utility>
#include <vector>

namespace sVarno
{

enum sLaCAMMode
{
    sLACAM_FOLLOWING = 0,
    sLACAM_EMPTY_ONLY = 1
};

class sMultirobotSolver_LaCAM : public sMultirobotSolver
{
public:
    sMultirobotSolver_LaCAM();

    virtual void setup_Solver(void) override;
    virtual void setup_Solver(sLaCAMMode mode, uint32_t seed = 0);
    virtual void setup_Instance(const sMultirobotInstance &instance) override;
    virtual bool solve_Instance(sMultirobotSolution &solution) override;

    int get_NodeCount(void) const;

private:
    // One fixed next vertex: robots are indexed 0 … R-1 here (robot number minus one).
    struct Constraint
    {
        int m_parent; // index in the same configuration's pool, -1 at the root
        int m_robot;
        int m_vertex;
        int m_depth; // how many robots the chain fixes
    };

    struct Node
    {
        int m_parent;
        int m_depth;
        size_t m_next_constraint;
        std::vector<Constraint> m_constraints;
    };

    void prepare_Graph(void);
    void compute_Distances(void);
    int search_Plan(std::vector<int> &path);
    int add_Node(const int *config, const float *priorities, int parent);
    int find_Node(const int *config, uint64_t hash) const;
    uint64_t hash_Config(const int *config) const;
    void compute_Order(int node);
    bool generate_Successor(int node, int constraint);
    // Sorts the robot's next vertices onto the candidate stack; returns where they start.
    size_t push_Candidates(int robot);
    void assign_Next(int robot, int vertex);
    // Following mode: the robot to its best free vertex, asking the robot there to move on
    // first; false (and the robot stays) when no choice works out.
    bool push_Robot(int robot, int pusher);
    // Empty-only mode: the robot to its best vertex that is empty now, or waiting where a
    // better one is being vacated for it.
    void plan_Robot(int robot);
    // Empty-only mode: the robot leaves for an empty neighbour, or waits and asks a robot
    // beside it to do the same; false (robot left undecided) when neither works.
    bool make_Room(int robot, int requester);
    bool closes_Cycle(int robot, int vertex) const;
    bool check_Successor(void) const;
    void build_Plan(const std::vector<int> &path, sMultirobotSolution &plan) const;

    sLaCAMMode m_mode;
    uint32_t m_seed;
    std::mt19937 m_random;

    int m_N_Robots;
    int m_N_Vertices;
    // The graph as compressed neighbour lists.
    std::vector<int> m_adjacency_begin;
    std::vector<int> m_adjacency;
    std::vector<int> m_goals;
    // m_distances[r * N_Vertices + v]: edges from v to robot r's goal (large if unreachable).
    std::vector<int> m_distances;

    // Stored configurations: node k's vertices and priorities at k * R.
    std::vector<Node> m_nodes;
    std::vector<int> m_configs;
    std::vector<float> m_priorities;
    std::unordered_multimap<uint64_t, int> m_known;
    std::vector<uint64_t> m_zobrist_robot;

    // Generator arrays, reused: current and next vertex per robot, the robot on a vertex now
    // and next (-1 none), priority order, candidate buffer.
    std::vector<int> m_order;
    std::vector<int> m_current;
    std::vector<int> m_next;
    std::vector<int> m_occupied_now;
    std::vector<int> m_occupied_next;
    std::vector<std::pair<uint64_t, int>> m_candidates;
    // Generation number when the robot last failed to make room (empty-only mode).
    std::vector<uint64_t> m_room_failed;
    uint64_t m_generation;
};

} // namespace sVarno

#endif
