/*
 * A plan: a sequence of time steps, each holding the moves made in parallel during it.
 *
 *   Move(robot, source, destination), is_Undefined (robot <= 0), UNDEFINED_MOVE (0, 0, 0)
 *   Step(time): its number and its moves in insertion order
 *   sMultirobotSolution
 *     (shift, solution)          shifted copy: step i goes to step shift + i
 *     (first, second)            merge: step i = first's step i, then second's step i
 *     extract_Subsolution        steps first … last, kept at their positions
 *     add_Move                   steps grow on demand, gaps become empty steps
 *     get_MoveCount / get_StepCount / calc_EmptySteps
 *     remove_EmptySteps          drop empty steps, renumber 0, 1, 2, …
 *     execute_Solution           apply the first step_count steps (-1: all) to an arrangement
 *     to_Screen / to_Stream      readable dump
 *     to/from_{File,Stream}_multirobot   the "Fine solution" section of the multirobot format
 *
 * Nothing here checks that a plan is legal; the class trusts its moves.
 */
#ifndef VARNO_CORE_SOLUTION_H
#define VARNO_CORE_SOLUTION_H

#include <cstdio>
#include <list>
#include <string>
#include <vector>

namespace sVarno
{

class sRobotArrangement;

class sMultirobotSolution
{
public:
    struct Move
    {
        constexpr Move() : m_robot_id(0), m_src_vrtx_id(0), m_dest_vrtx_id(0) {}
        constexpr Move(int robot_id, int src_vrtx_id, int dest_vrtx_id)
            : m_robot_id(robot_id), m_src_vrtx_id(src_vrtx_id), m_dest_vrtx_id(dest_vrtx_id)
        {
        }

        bool is_Undefined(void) const { return m_robot_id <= 0; }

        int m_robot_id;
        int m_src_vrtx_id;
        int m_dest_vrtx_id;
    };

    typedef std::list<Move> Moves_list;

    struct Step
    {
        explicit Step(int time) : m_time(time) {}

        int m_time;
        Moves_list m_Moves;
    };

    typedef std::vector<Step> Steps_vector;

    static const Move UNDEFINED_MOVE;

public:
    sMultirobotSolution();
    sMultirobotSolution(const sMultirobotSolution &solution);
    sMultirobotSolution &operator=(const sMultirobotSolution &solution);
    // Moving leaves the source empty; plans of a million moves cost a visible share of a
    // second to copy.
    sMultirobotSolution(sMultirobotSolution &&solution) noexcept;
    sMultirobotSolution &operator=(sMultirobotSolution &&solution) noexcept;
    // Shifted copy: every move of step i of solution lands in step shift + i. A negative
    // shift drops the moves that would land before step 0.
    sMultirobotSolution(int shift, const sMultirobotSolution &solution);
    // Merge: step i holds first's step-i moves followed by second's.
    sMultirobotSolution(const sMultirobotSolution &first, sMultirobotSolution second);

    // The moves of steps first_step … last_step (clipped to the existing steps) at their own
    // positions; the positions below first_step are empty.
    sMultirobotSolution extract_Subsolution(int first_step, int last_step) const;

    // A negative step adds nothing.
    void add_Move(int step, const Move &move);

    int get_MoveCount(void) const;
    int get_StepCount(void) const;
    int calc_EmptySteps(void) const;

    void remove_EmptySteps(void);
    // result = initial after the first step_count steps (-1: all of them; 0 or less: none).
    // Every move counts one "Move executions" in the current phase.
    void execute_Solution(const sRobotArrangement &initial_arrangement, sRobotArrangement &result_arrangement,
                          int step_count = -1) const;

    virtual void to_Screen(const std::string &indent = "") const;
    virtual void to_Stream(FILE *output, const std::string &indent = "") const;

    // sSOLUTION_OPEN_ERROR when the file cannot be opened.
    virtual int to_File_multirobot(const std::string &filename, const std::string &indent = "") const;
    virtual void to_Stream_multirobot(FILE *output, const std::string &indent = "") const;
    // Adds the moves read to what the solution holds. sSOLUTION_OPEN_ERROR when the file cannot
    // be opened; sSOLUTION_MOVE_ERROR (solution left as it was) for a move line that does not
    // scan, or whose robot or step is negative, or whose step is above sSOLUTION_MAX_STEP.
    virtual int from_File_multirobot(const std::string &filename);
    virtual int from_Stream_multirobot(FILE *input);

public:
    int m_Moves_cnt;
    Steps_vector m_Steps;
};

} // namespace sVarno

#endif
