/*
 * Chooses the robots one round of large-neighbourhood search replans for a lower sum of costs.
 *
 *   sPlanTables                  what a choice reads of the plan in hand (borrowed arrays)
 *   sNeighbourhoods
 *     setup_Graph(begin, adjacency, vertices)   the map, before the first choice
 *     setup_Robots(count, smallest)             forgets weights and the tabu list; the sizes
 *                                               drawn: smallest, twice, 4 and 8 times as many
 *     choose_Neighbourhood(tables, random, chosen)
 *                                  robots (distinct) to replan; empty when there are none
 *     report_Gain(gain)            what the last choice saved (0: nothing); weighs the next
 *     choose_Around(tables, random, robot, size, chosen)
 *                                  robot first, then (up to size) the robots walks from it meet,
 *                                  the rest at random: the makespan's rounds, robot a latest one
 *
 * After Li et al., "Anytime Multi-Agent Path Finding via Large Neighborhood Search" (IJCAI
 * 2021): the most delayed robot not chosen lately with the robots its random walks towards a
 * shorter path meet in space and time; the robots passing an intersection and the ones next
 * to it; or robots at random. Kind and size (4 to 32 by default) are drawn in proportion to
 * weights that follow each pair's recent gains per replanned robot.
 */
#ifndef VARNO_SEARCH_NEIGHBOURHOOD_H
#define VARNO_SEARCH_NEIGHBOURHOOD_H

#include <cstdint>
#include <random>
#include <vector>

namespace sVarno
{

struct sPlanTables
{
    int m_N_Robots = 0;
    int m_horizon = 0;
    const int *m_paths = nullptr;            // [r * (horizon + 1) + t]: robot r's vertex at t
    const int *m_who = nullptr;              // [t * vertices + v]: 1 + the robot on v at t, 0 nobody
    const int *const *m_distances = nullptr; // [r][v]: distance from v to r's goal
    const int *m_finish = nullptr;           // [r]: the step after which r never moves
};

class sNeighbourhoods
{
public:
    void setup_Graph(const std::vector<int> *adjacency_begin, const std::vector<int> *adjacency, int vertices);
    static const int DEFAULT_SMALLEST = 4;
    void setup_Robots(int count, int smallest = DEFAULT_SMALLEST);
    void choose_Neighbourhood(const sPlanTables &tables, std::mt19937 &random, std::vector<int> &chosen);
    void report_Gain(long long gain);
    void choose_Around(const sPlanTables &tables, std::mt19937 &random, int robot, int size, std::vector<int> &chosen);

private:
    enum Kind
    {
        DELAYED,
        INTERSECTION,
        AT_RANDOM,
        KINDS
    };
    static const int SIZES = 4;

    int size_Of(int index) const { return m_smallest << index; }

    void begin_Choice(std::vector<int> &chosen); // a fresh stamp, chosen empty
    bool take(int robot);
    // Walks from robot and then from robots met, taking whoever they meet.
    void walk_Around(const sPlanTables &tables, std::mt19937 &random, int robot);
    bool choose_Delayed(const sPlanTables &tables, std::mt19937 &random);
    bool choose_Intersection(const sPlanTables &tables, std::mt19937 &random);
    void choose_At_Random(const sPlanTables &tables, std::mt19937 &random);
    // The robots a walk from robot's path at time meets while it could still arrive earlier.
    void walk_From(const sPlanTables &tables, std::mt19937 &random, int robot, int time);

    const std::vector<int> *m_adjacency_begin = nullptr;
    const std::vector<int> *m_adjacency = nullptr;
    int m_N_Vertices = 0;
    std::vector<int> m_intersections; // vertices of three or more neighbours (all, without any)
    int m_N_Robots = 0;
    int m_smallest = DEFAULT_SMALLEST; // the least of the SIZES sizes, each next twice as many
    std::vector<double> m_weights;     // [kind * SIZES + size index]
    int m_last = -1;                   // the pair of the last choice
    int m_size = 0;                    // the size asked of the current choice
    std::vector<int> *m_chosen = nullptr;
    std::vector<uint32_t> m_taken; // [r]: == m_stamp while r is in the current choice
    uint32_t m_stamp = 0;
    std::vector<char> m_tabu;        // [r]: chosen as the delayed robot since the last reset
    std::vector<uint32_t> m_reached; // [v]: == m_stamp once the intersection search got there
    std::vector<int> m_queue;
};

} // namespace sVarno

#endif
