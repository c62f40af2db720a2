/*
 * The solution section of the multirobot format, read from arbitrary bytes into a solution
 * that already holds moves (the reader adds to what it holds).
 *
 * Promises checked: the reader answers 0 or sSOLUTION_MOVE_ERROR; a rejected read leaves the
 * solution exactly as it was; an accepted one keeps the moves it held, in front of the new ones
 * of each step, keeps the move count equal to the moves stored and every step numbered by its
 * position; the result survives a write-and-read cycle; executing it on an arrangement read
 * from the same bytes stays inside the arrangement.
 */
#include "fuzz/fuzz_support.h"
#include "varno/core/arrangement.h"
#include "varno/core/solution.h"
#include "varno/core/types.h"

#include <algorithm>
#include <cctype>
#include <vector>

using namespace sVarno;

namespace
{

typedef std::vector<std::vector<std::vector<int>>> Layout;

// Every step's moves as (robot, source, destination).
Layout layout_Of(const sMultirobotSolution &solution)
{
    Layout layout;
    for (const sMultirobotSolution::Step &step : solution.m_Steps)
    {
        layout.emplace_back();
        for (const sMultirobotSolution::Move &move : step.m_Moves)
            layout.back().push_back({move.m_robot_id, move.m_src_vrtx_id, move.m_dest_vrtx_id});
    }
    return layout;
}

void check_Consistent(const sMultirobotSolution &solution)
{
    int moves = 0;
    for (size_t i = 0; i < solution.m_Steps.size(); ++i)
    {
        FUZZ_CHECK(solution.m_Steps[i].m_time == (int)i);
        moves += (int)solution.m_Steps[i].m_Moves.size();
    }
    FUZZ_CHECK(moves == solution.get_MoveCount());
}

// A step number may reach sSOLUTION_MAX_STEP, and every step below it then exists (half a
// gigabyte of empty steps for one short line). Such inputs teach the search nothing new and
// would slow it to a crawl, so the target passes over inputs with a step number above
// LARGE_STEP; the bound itself has a test of its own.
const long LARGE_STEP = 65535;

bool has_LargeStep(const uint8_t *data, size_t size)
{
    for (size_t i = 0; i < size; ++i)
    {
        if (data[i] != '(')
            continue;
        size_t j = i + 1;
        while (j < size && (isspace(data[j]) || data[j] == '+' || data[j] == '-'))
            ++j;
        while (j < size && data[j] == '0')
            ++j;
        long value = 0;
        for (; j < size && isdigit(data[j]); ++j)
        {
            value = value * 10 + (data[j] - '0');
            if (value > LARGE_STEP)
                return true;
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (has_LargeStep(data, size))
        return -1;

    sMultirobotSolution solution;
    solution.add_Move(0, sMultirobotSolution::Move(9, 8, 7));
    solution.add_Move(2, sMultirobotSolution::Move(1, 2, 3));
    const Layout held = layout_Of(solution);

    int result;
    {
        fuzz::MemoryInput input(data, size);
        result = solution.from_Stream_multirobot(input.file());
    }
    FUZZ_CHECK(result == sRESULT_SUCCESS || result == sSOLUTION_MOVE_ERROR);
    Layout layout = layout_Of(solution);
    if (result != sRESULT_SUCCESS)
    {
        FUZZ_CHECK(layout == held && solution.get_MoveCount() == 2);
        return 0;
    }
    check_Consistent(solution);
    FUZZ_CHECK(layout.size() >= held.size());
    for (size_t i = 0; i < held.size(); ++i)
    {
        FUZZ_CHECK(layout[i].size() >= held[i].size());
        FUZZ_CHECK(std::equal(held[i].begin(), held[i].end(), layout[i].begin()));
    }
    for (const sMultirobotSolution::Step &step : solution.m_Steps)
        for (const sMultirobotSolution::Move &move : step.m_Moves)
            FUZZ_CHECK(move.m_robot_id >= 0);

    // Written and read back into a fresh solution: the same moves in the same steps, up to
    // trailing empty steps, which the format does not carry.
    fuzz::MemoryOutput output;
    solution.to_Stream_multirobot(output.file());
    std::string text = output.text();
    sMultirobotSolution reread;
    fuzz::MemoryInput reinput(text);
    FUZZ_CHECK(reread.from_Stream_multirobot(reinput.file()) == sRESULT_SUCCESS);
    FUZZ_CHECK(reread.get_MoveCount() == solution.get_MoveCount());
    while (!layout.empty() && layout.back().empty())
        layout.pop_back();
    FUZZ_CHECK(layout_Of(reread) == layout);

    // Executing a solution trusts its moves; against an arrangement it was not made for it must
    // still stay inside the vectors.
    sRobotArrangement start;
    {
        fuzz::MemoryInput input(data, size);
        start.from_Stream_multirobot(input.file(), 0);
    }
    sRobotArrangement end;
    solution.execute_Solution(start, end, -1);
    FUZZ_CHECK(end.get_RobotCount() == start.get_RobotCount() && end.get_VertexCount() == start.get_VertexCount());

    sMultirobotSolution compact(reread);
    compact.remove_EmptySteps();
    FUZZ_CHECK(compact.calc_EmptySteps() == 0 && compact.get_MoveCount() == reread.get_MoveCount());
    return 0;
}
