/*
 * Shortens a valid plan, makespan first and then sum of costs, by large-neighbourhood search.
 *
 *   sPlanRefiner
 *     setup_Limits(deadline, iterations, seed, seconds)
 *                        stop at the deadline, after that many rounds or that many seconds
 *                        after refine_Plan starts (0: no such bound; none at all: 200 rounds);
 *                        the seed of every choice (no deadline: the same plan again)
 *     refine_Plan(instance, plan, refined, rule)
 *                        0 and refined: valid under the rule (core/rule.h), never of a larger
 *                        makespan nor, at the same one, a larger sum of costs (plan packed when
 *                        nothing helps or it exceeds 16 M (vertex, step) cells);
 *                        sSEARCH_PLAN_ERROR (refined untouched) when plan breaks the rule or
 *                        misses the goals; sSEARCH_INSTANCE_ERROR for an unsound instance
 *     get_RoundCount / get_AcceptedCount   rounds run / rounds that gained, last call
 *     get_Stop            why the last call's rounds ended (sRefineStop)
 *
 * A round takes a few robots' paths out and replans them one at a time by a search over safe
 * intervals (safe_intervals.h) against everyone else's under the rule, each no later than the
 * makespan and than the sum the others' distances leave of the old one (unless the round holds
 * every latest robot and may shorten the plan). First, until the makespan stops falling (under
 * a bound of time: or for 20 % of it), one of the robots that finish last with up to three
 * robots that walks from it meet (neighbourhood.h); then, for the sum of costs, the
 * neighbourhoods of neighbourhood.h in random order (Li et al., "Anytime Multi-Agent Path
 * Finding via Large Neighborhood Search", IJCAI 2021; under the strict rule of half their sizes,
 * 2 to 16 robots), 15 % of the robots replanned still going to the makespan's rounds while the
 * plan is above its lower bound. Under a bound of time, once the makespan is at its bound, the
 * rounds end when a second of them gained less than 0.25 % of the sum: a caller with a generous
 * limit gets the plan soon after its last real gain. A round is kept when the makespan and then
 * the sum are not worse. Every 64 rounds after a gain the plan is repacked (parallelize.h); the
 * result goes through check_Plan, the input (packed) coming back should it fail. Memory: 14
 * bytes per (vertex, step) cell of the plan.
 */
#ifndef VARNO_SEARCH_REFINE_H
#define VARNO_SEARCH_REFINE_H

#include "varno/core/distances.h"
#include "varno/core/instance.h"
#include "varno/core/rule.h"
#include "varno/core/solution.h"
#include "varno/search/deadline.h"
#include "varno/search/neighbourhood.h"
#include "varno/search/safe_intervals.h"

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace sVarno
{

// Why the rounds ended.
enum class sRefineStop
{
    NOT_RUN, // the plan was only checked and packed (no robots, or too large a plan)
    ROUNDS,  // as many rounds as asked
    TIME,    // the deadline or the seconds given
    BOUNDS,  // the makespan and the sum at their lower bounds
    STALLED, // as many rounds as before the last gain, or more, brought nothing
    FADED,   // at the makespan's bound, the last second's gain fell below its share
    FAILED   // the plan in hand could not be packed again (kept as it was)
};

class sPlanRefiner
{
public:
    sPlanRefiner();

    void setup_Limits(const sDeadline &deadline, int iterations, uint32_t seed = 0, double seconds = 0.0);
    int refine_Plan(const sMultirobotInstance &instance, const sMultirobotSolution &plan, sMultirobotSolution &refined,
                    sMoveRule rule = sMoveRule::strict);

    int get_RoundCount(void) const { return m_rounds; }
    int get_AcceptedCount(void) const { return m_accepted; }
    sRefineStop get_Stop(void) const { return m_stop; }

private:
    bool load_Plan(const sMultirobotInstance &instance, const sMultirobotSolution &plan);
    // The robots' goal rows; false when the service refused one or the deadline stopped it.
    bool compute_Distances(const sUndirectedGraph &graph);
    int finish_Of(int robot) const;
    void place_Path(int robot, int sign); // sign 1 puts robot's path into m_who, -1 takes it out
    // The makespan phase's robots: one of the latest first, then robots in its way.
    void choose_Neighbourhood(std::vector<int> &chosen);
    // A path arriving by limit, or false (the deadline, the search's cap, or none exists).
    bool plan_Robot(int robot, int limit);
    bool is_Out_Of_Time(void) const { return m_deadline.is_Passed() || m_budget.is_Passed(); }
    void build_Plan(sMultirobotSolution &plan) const;
    void score_Plan(void);                                      // m_finish, m_makespan and m_cost of the paths in hand
    void take_Out(const std::vector<int> &chosen);              // their paths into m_saved
    void put_Back(const std::vector<int> &chosen, size_t done); // the first done were replanned
    // Replans m_chosen in order, each no later than the makespan and, within_sum, than the
    // sum the others leave; the sum saved (below 0: it rose), or FAILED with the paths back.
    long long replan_Chosen(bool within_sum);
    // One round each; true when it gained.
    bool run_Makespan_Round(void);
    bool run_Cost_Round(void);

    sDeadline m_deadline;
    double m_seconds;
    sDeadline m_budget; // m_seconds from the start of refine_Plan
    int m_iterations;
    uint32_t m_seed;
    std::mt19937 m_random;
    int m_rounds;
    int m_accepted;
    sRefineStop m_stop;

    int m_N_Robots;
    int m_N_Vertices;
    int m_horizon; // the steps of the plan loaded
    sMoveRule m_rule;
    std::vector<int> m_adjacency_begin;
    std::vector<int> m_adjacency;
    std::vector<int> m_goals;
    std::unique_ptr<sDistances> m_goal_Distances;
    std::vector<const int *> m_distances; // [r][v], rows of m_goal_Distances
    // m_paths[r * (horizon + 1) + t]: robot r's vertex at time t.
    std::vector<int> m_paths;
    std::vector<int> m_who; // [t * N_Vertices + v]: the robot there + 1, 0 nobody
    // The same cells under the standard rule: the index, in v's neighbour list, of the vertex
    // its robot came from at t - 1 (255: nobody entered v then).
    std::vector<uint8_t> m_arrived;
    std::vector<int> m_finish; // [r]: the step after which r never moves
    int m_makespan;
    long long m_cost;
    std::vector<int> m_chosen;
    std::vector<int> m_saved; // the chosen robots' paths before the round
    sNeighbourhoods m_neighbourhoods;

    // m_busy[v * (horizon + 1) + t]: nonzero while somebody is on v at t (m_who by vertex).
    std::vector<uint8_t> m_busy;
    std::vector<uint32_t> m_version; // [v]: bumped whenever v's column of m_busy changes
    // m_reverse[i]: for the arc i from u to w, u's index in w's neighbour list.
    std::vector<int> m_reverse;
    sSafeIntervalSearch m_search;
};

} // namespace sVarno

#endif
