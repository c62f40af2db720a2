/*
 * One robot's fastest path to its goal through a plan whose other robots' paths are fixed.
 *
 *   sOccupancy               the fixed paths' tables the search reads (borrowed arrays)
 *   sSafeIntervalSearch
 *     setup_Tables(occupancy)  before a search and whenever the tables were reallocated
 *     find_Path(start, goal, distance, limit, path)
 *                            true and path[0..horizon] (standing on goal from the arrival on),
 *                            arriving as early as any path under the rule and no later than
 *                            limit; false when none does, the stop said so or the search
 *                            visited more states than its cap
 *     find_Path_By_Steps(...)  the same answer by space-time A* over (vertex, step)
 *     set_Stop(stop)         polled now and then; true ends the search (false returned)
 *     set_Cap(states)        the states one search may visit (2^18 unless set)
 *     get_Visited()          states the last search visited
 *
 * Safe-interval path planning (Phillips and Likhachev, "SIPP: Safe Interval Path Planning for
 * Dynamic Environments", ICRA 2011): a state is a vertex with one of its maximal runs of free
 * steps, reached as early as possible (waiting inside a run is always allowed, so earliest
 * dominates); a move tries each departure in the run for each run of the neighbour it could
 * enter. A* on arrival time with the true distance to the goal. Under the strict rule both
 * ends of a move must be free at both of its times; under the standard rule the vertex entered
 * must be free after the step and nobody may come the other way. The goal's run must be the
 * last one (free to the horizon and so for good).
 */
#ifndef VARNO_SEARCH_SAFE_INTERVALS_H
#define VARNO_SEARCH_SAFE_INTERVALS_H

#include "varno/core/rule.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace sVarno
{

struct sOccupancy
{
    int m_N_Vertices = 0;
    int m_horizon = 0; // the last step of the tables; nothing moves after it
    sMoveRule m_rule = sMoveRule::strict;
    const int *m_adjacency_begin = nullptr; // [v .. v + 1]: v's range in m_adjacency
    const int *m_adjacency = nullptr;
    const int *m_reverse = nullptr;     // [arc u -> w]: u's index in w's neighbour list
    const int *m_who = nullptr;         // [t * vertices + v]: nonzero while somebody is on v at t
    const uint8_t *m_busy = nullptr;    // [v * (horizon + 1) + t]: nonzero, the same
    const uint8_t *m_arrived = nullptr; // standard rule: [t * vertices + v] index in v's list
                                        // of where its robot came from at t - 1, 255 nobody
    // [v]: changed by the owner whenever v's column of m_busy changes; with it the runs of
    // free steps are kept between searches (nullptr: found again in every search).
    const uint32_t *m_version = nullptr;
};

class sSafeIntervalSearch
{
public:
    void setup_Tables(const sOccupancy &occupancy);
    void set_Stop(std::function<bool()> stop) { m_stop = std::move(stop); }
    void set_Cap(size_t states) { m_cap = states; }

    bool find_Path(int start, int goal, const int *distance, int limit, int *path);
    bool find_Path_By_Steps(int start, int goal, const int *distance, int limit, int *path);

    size_t get_Visited(void) const { return m_visited; }

private:
    struct Node
    {
        int m_vertex;
        int m_arrival;
        int m_end; // the last free step of the run
        int m_parent;
    };
    struct Entry
    {
        int m_f;
        int m_g;
        int m_node;
    };
    bool is_Free(int vertex, int time) const { return m_busy[(size_t)vertex * m_width + time] == 0; }
    int last_Taken(int goal) const; // the last step somebody else is on goal, -1 none
    // Limit cut to the horizon; false when no path can arrive by it.
    bool begin_Search(int start, int goal, const int *distance, int &limit, int &last_taken);
    void next_Stamp(void);
    void forget_Runs(void);
    bool is_Stopped(void);
    // vertex's runs of free steps (first, last) in m_runs, found once a search.
    void load_Runs(int vertex);
    // The run ending at end reached at arrival from parent, kept when earlier than before.
    void reach(int vertex, int arrival, int end, int parent, const int *distance);

    sOccupancy m_table;
    const uint8_t *m_busy = nullptr;
    size_t m_width = 0;
    std::function<bool()> m_stop;
    size_t m_cap = (size_t)1 << 18;
    size_t m_visited = 0;
    uint64_t m_clock = 0;

    std::vector<Node> m_nodes;
    std::vector<Entry> m_open;
    std::vector<uint32_t> m_seen;      // [end * vertices + v]: == m_stamp once the run was reached
    std::vector<int> m_state;          // there: its node
    std::vector<int16_t> m_from;       // the step search's: [t * vertices + v] neighbour index, -1 waited
    std::vector<uint32_t> m_run_stamp; // [v]: == m_stamp once v's runs are in m_runs
    // With versions instead: [v] == m_run_generation and the version its runs were found at.
    std::vector<uint32_t> m_run_kept;
    std::vector<uint32_t> m_run_version;
    uint32_t m_run_generation = 0; // bumped whenever m_runs is cleared
    std::vector<int> m_run_first;  // [v]: its first run there, then m_run_count[v] more
    std::vector<int> m_run_count;
    std::vector<int> m_runs; // first and last step of each run
    uint32_t m_stamp = 0;
};

} // namespace sVarno

#endif
