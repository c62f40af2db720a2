/*
 * The readers of plans from other MAPF tools (the visualiser result file, the move strings
 * and the results tracker's CSV record) on one fixed 4x3 grid with a blocked cell and three
 * robots. The first byte chooses the format (bit 2 the tracker record, else bit 0 the moves)
 * and whether following steps are split (bit 1); the rest is the file.
 *
 * Promises checked: a plan the readers accept keeps the movement rule step by step (only its
 * end may miss the goals), and a plan that reaches the goals is written and read back in the
 * same format to the same text.
 */
#include "fuzz/fuzz_support.h"
#include "varno/core/plan_check.h"
#include "varno/io/plan_formats.h"
#include "varno/io/tracker_record.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace sVarno;

namespace
{

sGridInstance make_Instance()
{
    // . . . .
    // . @ . .
    // . . . .
    const int width = 4, height = 3;
    std::vector<bool> passable(width * height, true);
    passable[1 * width + 1] = false;
    sGridInstance instance;
    std::vector<int> vertex_of_cell;
    build_GridGraph(width, height, passable, instance.m_instance.m_environment, instance.m_grid, vertex_of_cell);
    const int vertices = instance.m_instance.m_environment.get_VertexCount();
    const int starts[3] = {0, 3, 8}, goals[3] = {3, 8, 0};
    sRobotArrangement start(vertices, 3), goal(vertices, 3);
    for (int r = 0; r < 3; ++r)
    {
        start.place_Robot(r + 1, vertex_of_cell[starts[r]]);
        goal.place_Robot(r + 1, vertex_of_cell[goals[r]]);
    }
    instance.m_instance.m_initial_arrangement = start;
    instance.m_instance.m_goal_arrangement = goal;
    return instance;
}

enum class Format
{
    VISUALIZER,
    MOVES,
    TRACKER
};

std::string written(const sGridInstance &instance, const sMultirobotSolution &solution, Format format)
{
    char *text = nullptr;
    size_t size = 0;
    FILE *output = open_memstream(&text, &size);
    if (output == nullptr)
        abort();
    std::string error;
    sTrackerNames names;
    names.m_map_name = "grid";
    names.m_scen_type = "random";
    names.m_type_id = 1;
    FUZZ_CHECK((format == Format::MOVES ? write_MovePlan(output, instance, solution, &error)
                    : format == Format::TRACKER
                    ? write_TrackerRecord(output, instance, solution, names, false, sMoveRule::strict, &error)
                    : write_VisualizerPlan(output, instance, solution, "grid.map", "fuzz", &error))
               == 0);
    fclose(output);
    std::string result(text, size);
    free(text);
    return result;
}

// The plan of the file, or a negative code with its message.
int read(const std::string &path, const sGridInstance &instance, Format format, bool serialize,
         sMultirobotSolution &solution, std::string &error)
{
    sTimeline timeline;
    int code = format == Format::MOVES ? read_MovePlan(path, instance, timeline, &error)
        : format == Format::TRACKER    ? read_TrackerRecord(path, instance, timeline, &error)
                                       : read_VisualizerPlan(path, instance, timeline, &error);
    return code < 0 ? code : solution_Of(instance, timeline, serialize, solution, &error);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::silence_Stdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const sGridInstance instance = make_Instance();
    static fuzz::MemoryFile file("plan");
    if (size == 0)
        return 0;
    const Format format = (data[0] & 4) != 0 ? Format::TRACKER
        : (data[0] & 1) != 0                 ? Format::MOVES
                                             : Format::VISUALIZER;
    const bool serialize = (data[0] & 2) != 0;
    file.write(data + 1, size - 1);

    sMultirobotSolution solution;
    std::string error;
    if (read(file.path(), instance, format, serialize, solution, error) < 0)
    {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    sPlanCheck check = check_Plan(instance.m_instance, solution);
    FUZZ_CHECK(check.m_valid || check.m_step < 0);
    if (!check.m_valid)
        return 0;

    std::string text = written(instance, solution, format);
    file.write(text);
    sMultirobotSolution again;
    FUZZ_CHECK(read(file.path(), instance, format, false, again, error) == 0);
    FUZZ_CHECK(written(instance, again, format) == text);
    return 0;
}
