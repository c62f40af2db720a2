// Inputs that the fuzz targets found to break a reader's promises, kept as regression cases.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "varno/core/arrangement.h"
#include "varno/core/types.h"

using namespace sVarno;

namespace
{

FILE *Input(const std::string &text)
{
    FILE *file = tmpfile();
    fputs(text.c_str(), file);
    rewind(file);
    return file;
}

struct ArrangementCase
{
    const char *name;
    const char *text;
    int column;
    int result;
};

// Two lines naming one vertex, each with a robot, placed both robots on it: the first robot's
// location then named a vertex whose occupancy was the second robot.
TEST(HardeningArrangementReader, RobotsOnOneVertexAreRejected)
{
    const ArrangementCase cases[] = {
        {"same vertex twice", "V =\n(0:-1)[1]\n(0:-1)[2]\n", 0, sARRANGEMENT_VERTEX_ERROR},
        {"fuzzer's input, column 1", "V =\n(0:-1)[1:2:0]\n(V =\n(0:-1)[9:1:-1]\n", 1, sARRANGEMENT_VERTEX_ERROR},
        {"vertex repeated without robot is harmless", "V =\n(0:-1)[1]\n(0:-1)[0]\n", 0, sRESULT_SUCCESS},
        {"distinct vertices", "V =\n(1:-1)[1]\n(0:-1)[2]\n", 0, sRESULT_SUCCESS},
    };
    for (const ArrangementCase &c : cases)
    {
        SCOPED_TRACE(c.name);
        sRobotArrangement arrangement(2, 1);
        FILE *file = Input(c.text);
        EXPECT_EQ(arrangement.from_Stream_multirobot(file, c.column), c.result);
        fclose(file);
        if (c.result != sRESULT_SUCCESS)
        {
            EXPECT_TRUE(arrangement.m_robot_Locs.empty());
            EXPECT_TRUE(arrangement.m_vertex_Occups.empty());
            continue;
        }
        for (int r = 1; r <= arrangement.get_RobotCount(); ++r)
            EXPECT_EQ(arrangement.get_VertexOccupancy(arrangement.get_RobotLocation(r)), r);
    }
}

} // namespace
