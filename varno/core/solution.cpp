/*
 * Stores a plan as a vector of steps, each with a list of moves, and builds, combines, trims,
 * replays, prints and reads such plans. The shifted copy, the merge, the extraction and the reader
 * all go through add_Move, which creates missing steps and keeps m_Moves_cnt in line with the
 * moves stored. A step's index serves as its time: add_Move sets m_time to the index, and
 * remove_EmptySteps renumbers to restore that. The section written by to_Stream_multirobot is the
 * one from_Stream_multirobot reads back.
 */
#include "varno/core/solution.h"
#include "varno/core/output.h"

#include "varno/core/arrangement.h"
#include "varno/core/multirobot_scan.h"
#include "varno/core/types.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace sVarno
{

// The constexpr constructor makes this a constant initialisation, so other static objects may read
// it during start-up.
const sMultirobotSolution::Move sMultirobotSolution::UNDEFINED_MOVE(0, 0, 0);

sMultirobotSolution::sMultirobotSolution() : m_Moves_cnt(0) {}

sMultirobotSolution::sMultirobotSolution(const sMultirobotSolution &solution)
    : m_Moves_cnt(solution.m_Moves_cnt), m_Steps(solution.m_Steps)
{
}

sMultirobotSolution &sMultirobotSolution::operator=(const sMultirobotSolution &solution)
{
    m_Moves_cnt = solution.m_Moves_cnt;
    m_Steps = solution.m_Steps;
    return *this;
}

sMultirobotSolution::sMultirobotSolution(sMultirobotSolution &&solution) noexcept
    : m_Moves_cnt(solution.m_Moves_cnt), m_Steps(std::move(solution.m_Steps))
{
    // A moved-from vector is valid but its content is unspecified; clearing it and zeroing the
    // count keeps the two in agreement in the source.
    solution.m_Moves_cnt = 0;
    solution.m_Steps.clear();
}

sMultirobotSolution &sMultirobotSolution::operator=(sMultirobotSolution &&solution) noexcept
{
    // Without this test a self-move would reach the clear below and lose the plan.
    if (this != &solution)
    {
        m_Moves_cnt = solution.m_Moves_cnt;
        m_Steps = std::move(solution.m_Steps);
        solution.m_Moves_cnt = 0;
        solution.m_Steps.clear();
    }
    return *this;
}

// Only moves are carried over, so empty steps at the end of solution do not appear in the copy.
// With shift 2, step 0 lands in step 2 and add_Move creates steps 0 and 1 empty.
sMultirobotSolution::sMultirobotSolution(int shift, const sMultirobotSolution &solution) : m_Moves_cnt(0)
{
    for (int i = 0; i < (int)solution.m_Steps.size(); ++i)
    {
        for (const Move &move : solution.m_Steps[i].m_Moves)
        {
            add_Move(shift + i, move);
        }
    }
}

sMultirobotSolution::sMultirobotSolution(const sMultirobotSolution &first, sMultirobotSolution second) : m_Moves_cnt(0)
{
    const sMultirobotSolution *parts[] = {&first, &second};
    // All of first is added before second, which gives the order of moves within a shared step.
    // The result is as long as the later of the two last non-empty steps requires.
    for (const sMultirobotSolution *part : parts)
    {
        for (int i = 0; i < (int)part->m_Steps.size(); ++i)
        {
            for (const Move &move : part->m_Steps[i].m_Moves)
            {
                add_Move(i, move);
            }
        }
    }
}

sMultirobotSolution sMultirobotSolution::extract_Subsolution(int first_step, int last_step) const
{
    sMultirobotSolution subsolution;
    // Clipping keeps the indexing below in range: with 5 steps, a request for -2 to 9 becomes 0 to
    // 4. An empty plan gives last_step -1, so the loop does not run and the result is empty.
    first_step = std::max(first_step, 0);
    last_step = std::min(last_step, (int)m_Steps.size() - 1);
    for (int i = first_step; i <= last_step; ++i)
    {
        for (const Move &move : m_Steps[i].m_Moves)
        {
            subsolution.add_Move(i, move);
        }
    }
    return subsolution;
}

void sMultirobotSolution::add_Move(int step, const Move &move)
{
    if (step < 0)
    {
        return;
    }
    // Each new step takes the current size as its time, which is the index it is about to get.
    // Adding to step 4 of a plan with 2 steps creates steps 2, 3 and 4.
    while ((int)m_Steps.size() <= step)
    {
        m_Steps.emplace_back((int)m_Steps.size());
    }
    m_Steps[step].m_Moves.push_back(move);
    // The members are public, so code that changes the move lists directly must adjust this count
    // itself.
    ++m_Moves_cnt;
}

int sMultirobotSolution::get_MoveCount(void) const { return m_Moves_cnt; }

int sMultirobotSolution::get_StepCount(void) const { return (int)m_Steps.size(); }

int sMultirobotSolution::calc_EmptySteps(void) const
{
    int empty_steps = 0;
    for (const Step &step : m_Steps)
    {
        if (step.m_Moves.empty())
        {
            ++empty_steps;
        }
    }
    return empty_steps;
}

void sMultirobotSolution::remove_EmptySteps(void)
{
    Steps_vector kept_Steps;
    for (Step &step : m_Steps)
    {
        if (!step.m_Moves.empty())
        {
            // The size before the push is the index the step will have: non-empty steps 0, 2 and 5
            // become 0, 1 and 2. Only steps without moves are dropped, so m_Moves_cnt stays
            // correct.
            step.m_time = (int)kept_Steps.size();
            kept_Steps.push_back(std::move(step));
        }
    }
    m_Steps.swap(kept_Steps);
}

void sMultirobotSolution::execute_Solution(const sRobotArrangement &initial_arrangement,
                                           sRobotArrangement &result_arrangement, int step_count) const
{
    result_arrangement = initial_arrangement;
    int executed_steps = step_count == -1 ? (int)m_Steps.size() : std::min(step_count, (int)m_Steps.size());
    for (int i = 0; i < executed_steps; ++i)
    {
        // Moves of a step are applied one after another in list order, using the robot and its
        // destination; the recorded source plays no part.
        for (const Move &move : m_Steps[i].m_Moves)
        {
            result_arrangement.move_Robot(move.m_robot_id, move.m_dest_vrtx_id);
        }
    }
}

void sMultirobotSolution::to_Screen(const std::string &indent) const { to_Stream(sGet_Output(), indent); }

void sMultirobotSolution::to_Stream(FILE *output, const std::string &indent) const
{
    // Without steps there is no parallelism to speak of: 0, not a division by zero.
    double parallelism = m_Steps.empty() ? 0.0 : (double)m_Moves_cnt / m_Steps.size();
    fprintf(output, "%sMulirobot solution: (|moves| = %d, paralellism = %.3f) [\n", indent.c_str(), m_Moves_cnt,
            parallelism);
    for (const Step &step : m_Steps)
    {
        fprintf(output, "%s%sStep %d: ", indent.c_str(), sVARNO_INDENT.c_str(), step.m_time);
        for (const Move &move : step.m_Moves)
        {
            fprintf(output, "%d#%d->%d ", move.m_robot_id, move.m_src_vrtx_id, move.m_dest_vrtx_id);
        }
        fprintf(output, "\n");
    }
    fprintf(output, "%s]\n", indent.c_str());
}

int sMultirobotSolution::to_File_multirobot(const std::string &filename, const std::string &indent) const
{
    FILE *output = fopen(filename.c_str(), "w");
    if (output == nullptr)
    {
        return sSOLUTION_OPEN_ERROR;
    }
    to_Stream_multirobot(output, indent);
    // Buffered output may reach the disk only on closing, so a failed write can first show here.
    if (!sClose_Written(output))
    {
        return sSOLUTION_WRITE_ERROR;
    }
    return sRESULT_SUCCESS;
}

namespace
{

// Writes value in decimal at text and returns the end.
char *put_Decimal(char *text, int value)
{
    char digits[16];
    int count = 0;
    // Negating in unsigned arithmetic also covers the smallest int, whose magnitude 2147483648
    // does not fit an int.
    unsigned magnitude = value < 0 ? 0u - (unsigned)value : (unsigned)value;
    // The body runs at least once so that 0 yields one digit. Digits come out lowest first: 305 is
    // stored as 5, 0, 3 and copied backwards below.
    do
    {
        digits[count++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
    {
        *text++ = '-';
    }
    while (count > 0)
    {
        *text++ = digits[--count];
    }
    return text;
}

// Writes no terminating zero and does no bounds check; the caller must have made room for length
// bytes.
char *put_Text(char *text, const char *piece, size_t length)
{
    memcpy(text, piece, length);
    return text + length;
}

} // namespace

void sMultirobotSolution::to_Stream_multirobot(FILE *output, const std::string &indent) const
{
    fprintf(output, "%sFine solution\n", indent.c_str());
    fprintf(output, "%sLength:%d\n", indent.c_str(), m_Moves_cnt);
    // Formatted by hand into a block written at once: fprintf's parsing of the format took most
    // of the time of writing a plan of a million moves.
    const size_t line_Bytes = indent.size() + 4 * 11 + 16;
    // line_Bytes bounds one line: the indent, four numbers of at most 11 characters (a sign and
    // ten digits) and 13 bytes of separators, within the 16 allowed. The block has room for at
    // least four such lines even when the indent is very long.
    std::vector<char> block(std::max<size_t>(65536, 4 * line_Bytes));
    char *end = block.data();
    for (int n = 0; n < (int)m_Steps.size(); ++n)
    {
        for (const Move &move : m_Steps[n].m_Moves)
        {
            // Checking once for a whole line lets the put calls below run unchecked. A longer
            // separator or a fifth number needs a larger line_Bytes.
            if ((size_t)(block.data() + block.size() - end) < line_Bytes)
            {
                fwrite(block.data(), 1, end - block.data(), output);
                end = block.data();
            }
            end = put_Text(end, indent.data(), indent.size());
            end = put_Decimal(end, move.m_robot_id);
            end = put_Text(end, " # ", 3);
            end = put_Decimal(end, move.m_src_vrtx_id);
            end = put_Text(end, " ---> ", 6);
            end = put_Decimal(end, move.m_dest_vrtx_id);
            end = put_Text(end, " (", 2);
            // The step written is the position in m_Steps, not m_time.
            end = put_Decimal(end, n);
            end = put_Text(end, ")\n", 2);
        }
    }
    // Writes what is left since the last full block.
    fwrite(block.data(), 1, end - block.data(), output);
}

int sMultirobotSolution::from_File_multirobot(const std::string &filename)
{
    FILE *input = fopen(filename.c_str(), "r");
    if (input == nullptr)
    {
        return sSOLUTION_OPEN_ERROR;
    }
    int result = from_Stream_multirobot(input);
    fclose(input);
    return result < 0 ? result : sRESULT_SUCCESS;
}

int sMultirobotSolution::from_Stream_multirobot(FILE *input)
{
    // A missing section is not an error: nothing is added and the call succeeds.
    if (!sScan_SectionStart(input, 'F'))
    {
        return sRESULT_SUCCESS;
    }
    long long length = 0;
    // The F has already been consumed by the section scan, so the format goes on from the second
    // letter. White space in a scanf format matches any run of it, so an indented Length line is
    // accepted too.
    if (fscanf(input, "ine solution\nLength:%lld\n", &length) != 1)
    {
        return sRESULT_SUCCESS;
    }
    // The moves are collected first, so that a rejected line leaves the solution untouched.
    std::vector<std::pair<int, Move>> read_Moves;
    for (long long i = 0; i < length; ++i)
    {
        long long robot, source, destination, step;
        // Numbers are read wider than int so that their range can be tested before they are
        // narrowed.
        if (fscanf(input, "%lld # %lld ---> %lld (%lld)\n", &robot, &source, &destination, &step) != 4)
        {
            return sSOLUTION_MOVE_ERROR;
        }
        // The upper limit on step matters because add_Move creates every step up to the one given,
        // so a single line could otherwise demand a huge vector.
        if (robot < 0 || step < 0 || step > sSOLUTION_MAX_STEP || !sScan_FitsInt(robot) || !sScan_FitsInt(source)
            || !sScan_FitsInt(destination))
        {
            return sSOLUTION_MOVE_ERROR;
        }
        read_Moves.emplace_back((int)step, Move((int)robot, (int)source, (int)destination));
    }
    for (const auto &read_Move : read_Moves)
    {
        add_Move(read_Move.first, read_Move.second);
    }
    return sRESULT_SUCCESS;
}

} // namespace sVarno
