/*
 * Replays a plan from its start arrangement and reduces it to totals, averages and count-per-value
 * maps. One pass over the steps gives the parallelism, a simulated run gives the final vertices
 * for the distances, and a second pass over the moves gives the moves made by each robot. The
 * results stay in public fields that the printing methods read, and each analysis replaces those
 * of the one before.
 */
#include "varno/core/analyzer.h"
#include "varno/core/output.h"
#include "varno/core/plan_figures.h"

#include "varno/core/arrangement.h"
#include "varno/core/graph.h"
#include "varno/core/solution.h"
#include "varno/core/types.h"

#include <vector>

namespace sVarno
{

sMultirobotSolutionAnalyzer::sMultirobotSolutionAnalyzer()
    : m_total_makespan(0), m_total_distance(0), m_total_trajectory(0), m_average_parallelism(0.0),
      m_average_distance(0.0), m_average_trajectory(0.0)
{
}

sMultirobotSolutionAnalyzer::sMultirobotSolutionAnalyzer(const sMultirobotSolutionAnalyzer &analyzer)
    : m_total_makespan(analyzer.m_total_makespan), m_total_distance(analyzer.m_total_distance),
      m_total_trajectory(analyzer.m_total_trajectory), m_average_parallelism(analyzer.m_average_parallelism),
      m_average_distance(analyzer.m_average_distance), m_average_trajectory(analyzer.m_average_trajectory),
      m_parallelism_Distribution(analyzer.m_parallelism_Distribution),
      m_distance_Distribution(analyzer.m_distance_Distribution),
      m_trajectory_Distribution(analyzer.m_trajectory_Distribution)
{
}

// Copies field by field, as the copy constructor does, so a new field has to be added in both or
// copies will lack it.
sMultirobotSolutionAnalyzer &sMultirobotSolutionAnalyzer::operator=(const sMultirobotSolutionAnalyzer &analyzer)
{
    m_total_makespan = analyzer.m_total_makespan;
    m_total_distance = analyzer.m_total_distance;
    m_total_trajectory = analyzer.m_total_trajectory;
    m_average_parallelism = analyzer.m_average_parallelism;
    m_average_distance = analyzer.m_average_distance;
    m_average_trajectory = analyzer.m_average_trajectory;
    m_parallelism_Distribution = analyzer.m_parallelism_Distribution;
    m_distance_Distribution = analyzer.m_distance_Distribution;
    m_trajectory_Distribution = analyzer.m_trajectory_Distribution;
    return *this;
}

namespace
{

// The cast comes before the division, so 7 moves over 2 steps give 3.5 and not 3.
double sAverage(int sum, int count) { return count > 0 ? (double)sum / count : 0.0; }

} // namespace

void sMultirobotSolutionAnalyzer::analyze_Solution(const sMultirobotSolution &solution,
                                                   const sRobotArrangement &start_arrangement,
                                                   const sUndirectedGraph &graph)
{
    sPairDistance distances(graph, start_arrangement.get_RobotCount());
    analyze_Solution(solution, start_arrangement, graph, distances);
}

void sMultirobotSolutionAnalyzer::analyze_Solution(const sMultirobotSolution &solution,
                                                   const sRobotArrangement &start_arrangement,
                                                   const sUndirectedGraph &graph, sPairDistance &distances)
{
    // The maps are filled by increments below, so counts left from an earlier analysis would be
    // added to the new ones.
    m_parallelism_Distribution.clear();
    m_distance_Distribution.clear();
    m_trajectory_Distribution.clear();

    const int N_Steps = (int)solution.m_Steps.size();
    // An arrangement with no location entries reports -1 robots; it is taken as 0, so the loop
    // over robots does nothing and the move table below still has its slot 0.
    const int N_Robots = start_arrangement.get_RobotCount() > 0 ? start_arrangement.get_RobotCount() : 0;

    int total_moves = 0;
    for (const sMultirobotSolution::Step &step : solution.m_Steps)
    {
        int step_moves = (int)step.m_Moves.size();
        // A map entry starts at 0 when first touched, and a step without moves counts under key 0.
        // Steps of 3, 1 and 3 moves give {1:1, 3:2}, a total of 7 and an average of 2.333.
        ++m_parallelism_Distribution[step_moves];
        total_moves += step_moves;
    }

    sRobotArrangement final_arrangement;
    solution.execute_Solution(start_arrangement, final_arrangement, -1);

    // Only each robot's own pair is needed (a robot back on its start vertex is at distance 0).
    const int N_Vertices = graph.get_VertexCount();
    m_total_distance = 0;
    for (int robot_id = 1; robot_id <= N_Robots; ++robot_id)
    {
        // A robot number missing from either arrangement and a robot without a vertex both come
        // back as -1, which the range test below filters out before a distance is asked for.
        int start_vertex = start_arrangement.get_RobotLocation(robot_id);
        int final_vertex = final_arrangement.get_RobotLocation(robot_id);
        if (start_vertex < 0 || start_vertex >= N_Vertices || final_vertex < 0 || final_vertex >= N_Vertices)
        {
            continue;
        }
        int distance = 0;
        if (final_vertex != start_vertex)
        {
            distance = distances.measure(start_vertex, final_vertex);
        }
        ++m_distance_Distribution[distance];
        m_total_distance += distance;
    }

    // Counted by robot number; a plan of millions of moves would spend a second in a map. A
    // number that is no robot of the arrangement still counts as one, as it always did.
    std::vector<int> robot_Moves(N_Robots + 1, 0);
    // Numbers below 0 or above N_Robots cannot index the vector, so they are counted here by key;
    // moves recorded for number 0 go to slot 0 of the vector.
    std::map<int, int> other_Moves;
    for (const sMultirobotSolution::Step &step : solution.m_Steps)
    {
        for (const sMultirobotSolution::Move &move : step.m_Moves)
        {
            if (move.m_robot_id >= 0 && move.m_robot_id <= N_Robots)
                ++robot_Moves[move.m_robot_id];
            else
                ++other_Moves[move.m_robot_id];
        }
    }
    for (const auto &robot_count : other_Moves)
        robot_Moves.push_back(robot_count.second);
    int trajectory_sum = 0;
    for (int count : robot_Moves)
    {
        // A robot that never moves gets no entry, so this distribution has no key 0, yet it still
        // lowers the average: 5, 0 and 3 moves give {3:1, 5:1} and 8 / 3 = 2.667.
        if (count == 0)
            continue;
        ++m_trajectory_Distribution[count];
        trajectory_sum += count;
    }

    m_total_makespan = N_Steps;
    m_total_trajectory = total_moves;
    m_average_parallelism = sAverage(total_moves, N_Steps);
    // Robots skipped above still count in the divisor: distances 2 and 4 with a third robot
    // skipped average 6 / 3 = 2.0, not 3.0.
    m_average_distance = sAverage(m_total_distance, N_Robots);
    m_average_trajectory = sAverage(trajectory_sum, N_Robots);
}

void sMultirobotSolutionAnalyzer::to_Screen(const std::string &indent) const { to_Stream(sGet_Output(), indent); }

void sMultirobotSolutionAnalyzer::to_Stream(FILE *output, const std::string &indent) const
{
    const char *s = indent.c_str();
    const char *I = sVARNO_INDENT.c_str();

    fprintf(output, "%sMultirobot solution analysis: (\n", s);
    fprintf(output, "%s%stotal makespan           = %d\n", s, I, m_total_makespan);
    fprintf(output, "%s%stotal distance           = %d\n", s, I, m_total_distance);
    fprintf(output, "%s%stotal trajectory         = %d\n", s, I, m_total_trajectory);
    fprintf(output, "%s%saverage parallelism      = %.3f\n", s, I, m_average_parallelism);
    fprintf(output, "%s%saverage distance         = %.3f\n", s, I, m_average_distance);
    fprintf(output, "%s%saverage trajectory       = %.3f\n", s, I, m_average_trajectory);
    fprintf(output, "%s%sparallelism distribution  = ", s, I);
    to_Stream_distribution(output, m_parallelism_Distribution, "");
    fprintf(output, "%s%sdistance distribution     = ", s, I);
    to_Stream_distribution(output, m_distance_Distribution, "");
    fprintf(output, "%s%strajectory distribution   = ", s, I);
    to_Stream_distribution(output, m_trajectory_Distribution, "");
    fprintf(output, "%s)\n", s);
}

void sMultirobotSolutionAnalyzer::to_Screen_distribution(const Distribution_map &distribution,
                                                         const std::string &indent) const
{
    to_Stream_distribution(sGet_Output(), distribution, indent);
}

void sMultirobotSolutionAnalyzer::to_Stream_distribution(FILE *output, const Distribution_map &distribution,
                                                         const std::string &indent) const
{
    fprintf(output, "%s[ ", indent.c_str());
    int position = 0;
    for (const auto &key_count : distribution)
    {
        ++position;
        // Fills the gap between the last printed key and this one. For {1:3, 4:2} position is 2 on
        // reaching key 4, zeros are printed for 2 and 3, and the result is [ 3 0 0 2 ].
        while (position < key_count.first)
        {
            fprintf(output, "0 ");
            ++position;
        }
        fprintf(output, "%d ", key_count.second);
        // A first key of 0 is printed with position already at 1, so it is set back to the key
        // here; without that {0:2, 2:5} would print [ 2 5 ] instead of [ 2 0 5 ].
        position = key_count.first;
    }
    fprintf(output, "]\n");
}

} // namespace sVarno
