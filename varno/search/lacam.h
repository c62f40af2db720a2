/*
 * LaCAM for large, dense instances (Okumura, "LaCAM: Search-Based Algorithm for Quick
 * Multi-Agent Pathfinding", AAAI 2023): a depth-first search over configurations (where every
 * robot stands) whose successors a one-step priority-inheritance generator proposes under
 * lazily added constraints (the next vertices of the first k robots by priority). The
 * constraints of a configuration run through every combination of next vertices, so the
 * search finds a plan whenever one exists; known configurations are pushed again.
 *
 *   sMultirobotSolver_LaCAM
 *     setup_Solver()                 both modes, seed 0, 32 restarts (the default)
 *     setup_Solver(mode, seed, restarts)
 *                                    sLACAM_BOTH, sLACAM_EMPTY_ONLY, sLACAM_FOLLOWING or
 *                                    sLACAM_CONVOYS (strict rule; no restarts); the
 *                                    tie-breaking seed; further attempts (seeds seed + 1, ...)
 *                                    that may shorten the first plan
 *     setup_Rule(rule)               sMoveRule::strict (the default) or sMoveRule::standard
 *     setup_Refinement(enabled)      the plan refiner (refine.h) after the search (on)
 *     solve_Instance(solution)       true and a plan, or false with get_Result() telling why
 *     get_NodeCount()                configurations stored by the last search
 *     get_FirstPlanSeconds()         seconds from the call to the first plan (-1 without one)
 *
 * Strict rule. sLACAM_EMPTY_ONLY: a robot enters only a vertex empty at the step start;
 * sLACAM_FOLLOWING: a robot may follow one that leaves (no rotation, no swap), each step then
 * split into sub-steps (serialize.h). Plans are compacted (parallelize.h), with and without
 * the steps out and straight back, and the shorter kept. sLACAM_BOTH runs both searches within
 * a budget of visits and keeps the shorter plan; in the first attempt roll-outs of the strict
 * PIBT (pibt_strict.h) follow, the best handed over to push and rotate near their peak, and
 * the shortest plan is kept; where nothing planned, push and rotate's plan, and where it cannot
 * decide, the following search without a budget, so the mode stays complete. Restarts with the
 * next seeds stop after a run of fruitless ones, at the longest distance or at the deadline; a
 * plan at the longest distance also skips the stages, roll-outs and hand-overs still to come.
 * A single mode runs its search without a budget first, then capped restarts.
 * sLACAM_CONVOYS: LaCAM* of the standard rule (lacam_star.h) without rotations, within half of
 * the time left, its plan split and packed (serialize.h's pack_Following); complete, since a
 * strict plan is such a plan too.
 *
 * Standard rule: three anytime LaCAM* searches (lacam_star.h) with different generators share
 * half of the time left (solve_Standard); under a deadline, a plan at the makespan's lower bound
 * ends its search and skips the later ones (lacam_star.h's setup_StopAtBound). The best plan is
 * kept as it is.
 *
 * The refiner then gets half of the time left (the rest under the standard rule; 200 rounds
 * without a deadline).
 *
 * Results (get_Result): 0 with a plan; sSEARCH_INSTANCE_ERROR; sSEARCH_NO_PLAN_EXISTS (a goal
 * in another component, the space exhausted, or push and rotate's proof); sSEARCH_TIME_LIMIT
 * before any plan; sSEARCH_STATE_LIMIT when what one search holds (configurations, their
 * constraints, the stack) reaches the state cap's byte bound (memory_budget.h) before any plan.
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
    sLACAM_BOTH = 2,
    sLACAM_CONVOYS = 3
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
    // sLACAM_CONVOYS: LaCAM* of the standard rule without rotations, its plan split and
    // packed (serialize.h); LaCAM*'s result when it has no plan.
    int solve_Convoys(sMultirobotSolution &plan);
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
