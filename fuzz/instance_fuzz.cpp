/*
 * An instance file read whole as varno-tool reads it (graph, initial arrangement in column 0,
 * goal in column 1, optional grid geometry), and the same bytes read as its solution file.
 *
 * Promises checked: the reader either refuses the file with a code and a message or hands back an
 * instance the library can work on: a consistent graph without loops or repeated edges, two
 * arrangements of the graph's vertices with the same robots 1 … k each placed once, and a grid
 * geometry that gives every vertex its own cell of the grid; the instance is written and read
 * back unchanged. A solution the tool accepts as a plan of the instance replays move by move
 * under verify_Move and ends on the goal.
 */
#include "fuzz/fuzz_support.h"
#include "fuzz/tool_checks.h"
#include "varno/core/plan_check.h"
#include "varno/core/types.h"
#include "varno/io/instance_file.h"
#include "varno/io/solution_file.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <utility>

using namespace sVarno;
using fuzz::check_Instance;
using fuzz::same_Instance;

namespace
{

std::string g_Written; // where the round trip writes, in memory when /dev/shm is there

// As in the solution target: a huge step number only costs time (every lower step exists).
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
            if ((value = value * 10 + (data[j] - '0')) > 65535)
                return true;
    }
    return false;
}

void check_Solution(const std::string &path, const sGridInstance &tool_instance)
{
    sMultirobotSolution solution;
    std::string error;
    if (read_SolutionFile(path, solution, &error) < 0)
    {
        FUZZ_CHECK(!error.empty());
        return;
    }
    const sMultirobotInstance &instance = tool_instance.m_instance;
    if (!check_Plan(instance, solution).m_valid)
        return;
    sRobotArrangement arrangement(instance.m_initial_arrangement);
    for (const sMultirobotSolution::Step &step : solution.m_Steps)
        for (const sMultirobotSolution::Move &move : step.m_Moves)
        {
            FUZZ_CHECK(arrangement.get_RobotLocation(move.m_robot_id) == move.m_src_vrtx_id);
            FUZZ_CHECK(arrangement.verify_Move(move.m_robot_id, move.m_dest_vrtx_id, instance.m_environment));
            arrangement.move_Robot(move.m_robot_id, move.m_dest_vrtx_id);
        }
    FUZZ_CHECK(arrangement.m_robot_Locs == instance.m_goal_arrangement.m_robot_Locs);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::silence_Stdout();
    std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    g_Written = base + "/varno-instance-fuzz-" + std::to_string(getpid()) + ".txt";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (has_LargeStep(data, size))
        return -1;
    static fuzz::MemoryFile file("instance.txt");
    file.write(data, size);

    sGridInstance instance;
    std::string error;
    if (read_InstanceFile(file.path(), instance, &error) < 0)
    {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    check_Instance(instance);

    FUZZ_CHECK(write_InstanceFile(g_Written, instance, {"fuzz\nround trip"}, {}, &error) == 0);
    sGridInstance reread;
    FUZZ_CHECK(read_InstanceFile(g_Written, reread, &error) == 0);
    unlink(g_Written.c_str());
    FUZZ_CHECK(same_Instance(instance, reread));

    check_Solution(file.path(), instance);
    return 0;
}
