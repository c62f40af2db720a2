/*
 * A fast solver for large, dense instances: a depth-first search over configurations of all
 * robots with lazily added constraints, each step of it proposed by a priority-inheritance
 * generator (one step for every robot at once).
 *
 *   sMultirobotSolver_LaCAM
 *     setup_Solver()                 both modes, seed 0, 32 restarts (the default)
 *     setup_Solver(mode, seed, restarts)
 *                                    sLACAM_BOTH, sLACAM_EMPTY_ONLY or sLACAM_FOLLOWING;
 *                                    seed of the tie-breaking random generator; how many
 *                                    further attempts (seeds seed + 1, ...) may shorten the
 *                                    first plan
 *     solve_Instance(solution)       true and a plan, or false with get_Result() telling why
 *     setup_Rule(rule)               sMoveRule::strict (the default: everything below) or
 *                                    sMoveRule::standard (the anytime search of lacam_star.h)
 *     get_NodeCount()                configurations stored by the last search
 *     get_FirstPlanSeconds()         seconds from the call of solve_Instance to its first plan
 *                                    (-1 without one)
 *
 * How it searches. A configuration is where every robot stands. Each configuration holds a
 * queue of constraints, built breadth-first and only when asked for: a constraint fixes the
 * next vertex of the first k robots in the configuration's priority order (a neighbour or
 * the robot's own vertex). Each visit of the configuration on top of the depth-first stack
 * takes the next constraint, lets the generator complete it into a successor configuration,
 * and pushes the successor unless it is known; a known one is pushed again so that the
 * search returns to it. A configuration whose queue is empty is popped. Since the
 * constraints of a configuration run through every combination of next vertices, every
 * successor is tried in the end: the search finds a plan whenever one exists and, when the
 * stack runs empty, no plan exists. Priorities grow by one every step a robot is away from
 * its goal and drop back when it arrives, so robots that have waited long go first.
 *
 * The generator modes differ in which successors count as one step:
 *   sLACAM_EMPTY_ONLY  a robot enters only a vertex that is empty at the start of the step,
 *                      as the plan's movement rule says. Robots by priority take the empty
 *                      neighbour closest to their goal; one whose better neighbour is held
 *                      waits while that robot moves off, or asks it to make room (it leaves
 *                      for an empty neighbour, or waits and passes the request on). Steps go
 *                      into the plan as they are.
 *   sLACAM_FOLLOWING   a robot may enter a vertex that another robot leaves in the same step
 *                      (the robot there is pushed on first), but no cycle of such moves (no
 *                      rotation, no swap). Before the plan is returned each step is split
 *                      into sub-steps, heads of the chains first (serialize.h).
 * Either way the plan is then compacted, every move as early as the rule allows
 * (parallelize.h), so it keeps the rule and never grows; it is compacted a second time without
 * the steps out and straight back that a search going in circles leaves, and the shorter of
 * the two is kept.
 *
 * sLACAM_BOTH runs the empty-only search, then the following one, each within a budget of
 * 20 visits per edge of the longest start-goal distance plus 1000 (the first two searches up
 * to five times that, as far as 1000 / robots allows: a visit costs about one unit per robot),
 * and keeps the shorter plan. The empty-only plans are shorter where they are found (a following plan splits into
 * more steps, and the split ties every robot to the one ahead); the following search gets
 * through crowds where the other does not. In the first attempt the strict fall-back follows
 * (where the searches go in circles, robots unable to pass, a roll-out is often far shorter):
 *   roll-outs of pibt_strict.h's generator (a share of the time left, a few without a
 *   deadline; each ends when its robots stop arriving, the series after a run of fruitless
 *   ones); the arrival, else the few that brought the most robots home, hand over to push and
 *   rotate at a few steps near their peak, and the shortest compacted plan replaces the
 *   searches' when shorter (where no roll-out arrives, push and rotate's own from the start
 *   competes too);
 *   where neither search nor roll-out found a plan, push and rotate's; where it cannot decide,
 *   the following search without a budget (so the default mode stays complete);
 *   where the searches found none, then, under a deadline, the following search without a
 *   budget of visits within a share of the time left replaces the plan when shorter.
 * Restarts run both capped searches again with the next seeds and keep the shortest plan; they stop after 2000 / robots (at least 2, at most 8) in a row that bring nothing, at
 * a plan as short as the longest distance, or at the deadline (the plan in hand is returned). A single mode runs its search without a
 * budget the first time, then capped restarts.
 *
 * The default mode then hands the plan to the plan refiner (refine.h), which replans the
 * robots that finish last against the others' paths: under a deadline it gets half of the
 * time left (it stops sooner once its gains dry up), without one 200 rounds (about a second
 * at 200 robots on a 32 x 32 map). setup_Refinement(false) skips it.
 *
 * Under the standard rule three anytime LaCAM* searches (lacam_star.h) run, their generators
 * differing (solve_Standard). Under a deadline they share half of the time left; the first
 * gives up after a fifth of it without a plan, a later one after a fifth of its share and
 * hands the rest to the first generator with the next seed; with no plan at all the first
 * runs again with what is left. Without a deadline the later two get the time spent so far
 * each, at least half a second. The best plan's steps are the plan as they are (the strict
 * passes, mode and restarts do not apply); the refiner then replans it under the standard
 * rule with the rest of the time (200 rounds without a deadline; setup_Refinement(false)
 * skips it).
 *
 * Results (get_Result): 0 with a plan; sSEARCH_INSTANCE_ERROR for an unsound instance;
 * sSEARCH_NO_PLAN_EXISTS when a goal lies in another component or the search space is
 * exhausted (or push and rotate proved it); sSEARCH_TIME_LIMIT at the deadline (checked every
 * visit) before any plan; sSEARCH_STATE_LIMIT when what one search holds (its configurations,
 * their constraints, the stack) reaches the byte bound before any plan: the state cap's states
 * at a configuration's bytes each, at most a quarter of the memory budget (memory_budget.h).
 * Every search honours it, the last-resort one too.
 */
#ifndef VARNO_SEARCH_LACAM_H
#define VARNO_SEARCH_LACAM_H

#include "varno/core/distances.h"
#include "varno/core/rule.h"
#include "varno/search/config_store.h"
#include "varno/search/solver.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace sVarno
{

enum sLaCAMMode
{
    sLACAM_FOLLOWING = 0,
    sLACAM_EMPTY_ONLY = 1,
    sLACAM_BOTH = 2
};

class sMultirobotSolver_LaCAM : public sMultirobotSolver
{
public:
    sMultirobotSolver_LaCAM();

    virtual void setup_Solver(void) override;
    virtual void setup_Solver(sLaCAMMode mode, uint32_t seed = 0, int restarts = 0);
    virtual void setup_Instance(const sMultirobotInstance &instance) override;
    virtual bool solve_Instance(sMultirobotSolution &solution) override;

    int get_NodeCount(void) const;
    // The default mode hands its plan to the plan refiner (refine.h) before returning it;
    // false returns the plan as the searches left it.
    void setup_Refinement(bool enabled);
    void setup_Rule(sMoveRule rule);
    double get_FirstPlanSeconds(void) const;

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

    // The standard rule's search on the prepared graph and distances.
    int solve_Standard(sMultirobotSolution &solution);
    double seconds_Since_Start(void) const;
    void prepare_Graph(void);
    // 0, sSEARCH_TIME_LIMIT, or the distance service's refusal.
    int compute_Distances(void);
    // sSEARCH_NOT_FOUND when the cap (0: none) on visits of configurations runs out.
    int search_Plan(std::vector<int> &path, uint64_t iteration_cap, uint32_t seed);
    // One search in the given generator mode and its plan, split and compacted.
    int run_Stage(sLaCAMMode stage, uint64_t iteration_cap, uint32_t seed, sMultirobotSolution &plan);
    // The plan of the complete sequential solver (push and rotate) under the same deadline.
    int take_Sequential(sMultirobotSolution &plan);
    // Roll-outs of the strict generator (pibt_strict.h) from the start, each within the cap of
    // steps, under a share of the time left (a few without a deadline); the shortest plan of an
    // arrival or of the best roll-outs' hand-overs.
    int take_RollOut(uint32_t seed, int step_cap, sMultirobotSolution &plan);
    // The roll-out's configurations up to the step, push and rotate from there on, compacted.
    int hand_Over(const std::vector<std::vector<int>> &configs, size_t step, sMultirobotSolution &plan);
    // After the sequential plan, under a deadline: a following search without a cap of visits
    // within a share of the time left; its plan replaces the sequential one when shorter.
    void take_Following(uint32_t seed, sMultirobotSolution &plan);
    // The refiner's turn on the plan found, within its share of the time left.
    void refine_Found(sMultirobotSolution &plan) const;
    int add_Node(const int *config, const float *priorities, int parent);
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
    // Empty-only mode: the robot leaves for an empty neighbour, or a gap nearby is pulled one
    // vertex towards it; false (robot left undecided) when neither works.
    bool make_Room(int robot, int requester);
    bool closes_Cycle(int robot, int vertex) const;
    bool check_Successor(void) const;
    void build_Plan(const std::vector<int> &path, sMultirobotSolution &plan) const;

    sLaCAMMode m_mode;
    bool m_refine;
    sMoveRule m_rule;
    std::chrono::steady_clock::time_point m_started;
    double m_first_seconds;
    int m_standard_nodes;
    // The generator mode of the search under way.
    sLaCAMMode m_stage;
    int m_restarts;
    uint32_t m_seed;
    std::mt19937 m_random;

    int m_N_Robots;
    int m_N_Vertices;
    // The graph as compressed neighbour lists.
    std::vector<int> m_adjacency_begin;
    std::vector<int> m_adjacency;
    std::vector<int> m_goals;
    // m_distances[r][v]: edges from v to robot r's goal (rows of m_goal_Distances).
    std::unique_ptr<sDistances> m_goal_Distances;
    std::vector<const int *> m_distances;

    // Node k's configuration and priorities are the store's k-th.
    std::vector<Node> m_nodes;
    sConfigStore m_store;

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
    // The search for a gap: a stamp per vertex, the vertex it was reached from, the queue.
    std::vector<uint64_t> m_room_seen;
    std::vector<int> m_room_parent;
    std::vector<int> m_room_queue;
    uint64_t m_room_stamp;
};

} // namespace sVarno

#endif
