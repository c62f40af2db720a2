/*
 * The vertex section of the multirobot format, read from arbitrary bytes in each of the three
 * robot columns (and in two columns that do not exist).
 *
 * Promises checked: the reader answers 0 or one of its error codes; a rejected arrangement is
 * empty; an accepted one keeps its invariant (every placed robot's vertex records it back and
 * every occupied vertex's robot stands there, robots 1 … k all placed); writing and reading it
 * again gives the same arrangement; verify_Move and move_Robot stay inside the vectors even
 * against a graph of another size (the graph read from the same bytes).
 */
#include "fuzz/fuzz_support.h"
#include "varno/core/arrangement.h"
#include "varno/core/graph.h"
#include "varno/core/types.h"

using namespace sVarno;

namespace
{

void check_Invariant(const sRobotArrangement &arrangement)
{
    int robots = arrangement.get_RobotCount();
    int vertices = arrangement.get_VertexCount();
    FUZZ_CHECK(robots >= 0);
    FUZZ_CHECK(arrangement.m_robot_Locs[0] == -1);
    for (int r = 1; r <= robots; ++r)
    {
        int v = arrangement.get_RobotLocation(r);
        FUZZ_CHECK(v >= 0 && v < vertices);
        FUZZ_CHECK(arrangement.get_VertexOccupancy(v) == r);
    }
    int occupied = 0;
    for (int v = 0; v < vertices; ++v)
    {
        int r = arrangement.get_VertexOccupancy(v);
        FUZZ_CHECK(r >= 0 && r <= robots);
        if (r > 0)
        {
            ++occupied;
            FUZZ_CHECK(arrangement.get_RobotLocation(r) == v);
        }
    }
    FUZZ_CHECK(occupied == robots);
}

void read_Column(const uint8_t *data, size_t size, int column, const sUndirectedGraph &graph)
{
    sRobotArrangement arrangement(3, 1);
    arrangement.place_Robot(1, 2);
    int result;
    {
        fuzz::MemoryInput input(data, size);
        result = arrangement.from_Stream_multirobot(input.file(), column);
    }
    if (column < 0 || column > 2)
    {
        FUZZ_CHECK(result == sARRANGEMENT_COLUMN_ERROR);
    }
    FUZZ_CHECK(result == sRESULT_SUCCESS || result == sARRANGEMENT_SEEK_ERROR || result == sARRANGEMENT_COLUMN_ERROR
               || result == sARRANGEMENT_ROBOT_ERROR || result == sARRANGEMENT_VERTEX_ERROR);
    if (result != sRESULT_SUCCESS)
    {
        FUZZ_CHECK(arrangement.m_robot_Locs.empty() && arrangement.m_vertex_Occups.empty());
        return;
    }
    if (arrangement.m_robot_Locs.empty())
    {
        // No vertex section at all.
        FUZZ_CHECK(arrangement.m_vertex_Occups.empty());
        return;
    }
    check_Invariant(arrangement);

    fuzz::MemoryOutput output;
    arrangement.to_Stream_multirobot(output.file());
    std::string text = output.text();
    sRobotArrangement reread;
    fuzz::MemoryInput reinput(text);
    FUZZ_CHECK(reread.from_Stream_multirobot(reinput.file(), 0) == sRESULT_SUCCESS);
    FUZZ_CHECK(reread.m_robot_Locs == arrangement.m_robot_Locs);
    FUZZ_CHECK(reread.m_vertex_Occups == arrangement.m_vertex_Occups);
    FUZZ_CHECK(reread == arrangement && !(reread < arrangement) && !(arrangement < reread));

    // Every robot tries a few targets; a verified move keeps the invariant.
    int vertices = arrangement.get_VertexCount();
    for (int r = 0; r <= arrangement.get_RobotCount() + 1 && r < 64; ++r)
    {
        for (int v = -1; v <= vertices && v < 16; ++v)
        {
            if (arrangement.verify_Move(r, v, graph))
            {
                FUZZ_CHECK(graph.is_Adjacent(arrangement.get_RobotLocation(r), v));
                arrangement.move_Robot(r, v);
                check_Invariant(arrangement);
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    sUndirectedGraph graph;
    {
        fuzz::MemoryInput input(data, size);
        graph.from_Stream_multirobot(input.file());
    }
    for (int column = -1; column <= 3; ++column)
        read_Column(data, size, column, graph);
    return 0;
}
