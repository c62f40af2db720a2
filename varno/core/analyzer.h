/*
 * Measures one multirobot solution against its start arrangement and graph.
 *
 *   analyze_Solution(solution, start, graph)   recompute every figure from scratch
 *   analyze_Solution(…, distances)             the same, the distances asked of the caller's
 *                                              sPairDistance of graph (shared with the figures)
 *   to_Screen / to_Stream                      the printed analysis
 *   to_Screen / to_Stream_distribution         one distribution as a dense list
 *
 * Averages over no steps or no robots are 0.0, as are all figures before the first analysis.
 * A robot whose start or final vertex is not a vertex of the graph has no distance: it adds
 * nothing to the distance total and distribution (it still counts in the averages' divisor).
 */
#ifndef VARNO_CORE_ANALYZER_H
#define VARNO_CORE_ANALYZER_H

#include <cstdio>
#include <map>
#include <string>

namespace sVarno
{

class sMultirobotSolution;
class sPairDistance;
class sRobotArrangement;
class sUndirectedGraph;

class sMultirobotSolutionAnalyzer
{
public:
    typedef std::map<int, int> Distribution_map;

public:
    sMultirobotSolutionAnalyzer();
    sMultirobotSolutionAnalyzer(const sMultirobotSolutionAnalyzer &analyzer);
    sMultirobotSolutionAnalyzer &operator=(const sMultirobotSolutionAnalyzer &analyzer);

    // Executing the solution counts its moves as "Move executions" of the current phase.
    void analyze_Solution(const sMultirobotSolution &solution, const sRobotArrangement &start_arrangement,
                          const sUndirectedGraph &graph);
    void analyze_Solution(const sMultirobotSolution &solution, const sRobotArrangement &start_arrangement,
                          const sUndirectedGraph &graph, sPairDistance &distances);

    virtual void to_Screen(const std::string &indent = "") const;
    virtual void to_Stream(FILE *output, const std::string &indent = "") const;
    // "[ c1 c2 … ]": one count per key from the first key (or 1) up to the largest, 0 for a
    // missing key; a missing key 0 prints nothing.
    virtual void to_Screen_distribution(const Distribution_map &distribution, const std::string &indent = "") const;
    virtual void to_Stream_distribution(FILE *output, const Distribution_map &distribution,
                                        const std::string &indent = "") const;

public:
    int m_total_makespan;
    int m_total_distance;
    int m_total_trajectory;

    double m_average_parallelism;
    double m_average_distance;
    double m_average_trajectory;

    Distribution_map m_parallelism_Distribution;
    Distribution_map m_distance_Distribution;
    Distribution_map m_trajectory_Distribution;
};

} // namespace sVarno

#endif
