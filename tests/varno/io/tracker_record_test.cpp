// The names of a tracker record as they come from the map and scenario file names.

#include "varno/io/tracker_record.h"

#include "varno/core/types.h"

#include <gtest/gtest.h>

#include <string>

using namespace sVarno;

namespace
{

// One accepted pair of file names, map and scen, followed by the three values tracker_Names must
// draw from it.
struct NameCase
{
    std::string map, scen;
    std::string map_name, scen_type;
    long long type_id;
};

TEST(TrackerNames, TypeAndNumberComeFromTheScenarioName)
{
    // The type is the word directly before the last number, wherever else that word occurs:
    // random-32-32-10-random-1 gives random and 1, and the earlier numbers are passed over.
    // Directories and the extension drop out of both names, so maps/random-32-32-10.map gives
    // random-32-32-10.
    const NameCase cases[] = {
        {"random-32-32-10.map", "random-32-32-10-random-1.scen", "random-32-32-10", "random", 1},
        {"maps/random-32-32-10.map", "scen-even/random-32-32-10-even-25.scen", "random-32-32-10", "even", 25},
        {"/data/random-32-32-10.map", "random-32-32-10-gen-1.scen", "random-32-32-10", "gen", 1},
        // A scenario of another map, or a map without its extension: the word before the number.
        {"warehouse", "den312d-random-7.scen", "warehouse", "random", 7},
        {"small.map", "small-even-1", "small", "even", 1},
        {"a.map", "even-3.scen", "a", "even", 3},
    };
    for (const NameCase &c : cases)
    {
        SCOPED_TRACE(c.map + " " + c.scen);
        sTrackerNames names;
        std::string error;
        ASSERT_EQ(0, tracker_Names(c.map, c.scen, names, &error)) << error;
        EXPECT_EQ(c.map_name, names.m_map_name);
        EXPECT_EQ(c.scen_type, names.m_scen_type);
        EXPECT_EQ(c.type_id, names.m_type_id);
    }
}

TEST(TrackerNames, NamesWithoutTypeOrNumberAreRefused)
{
    // Each row holds the map, the scenario and a fragment the error text must contain. In the last
    // row the scenario is good and the map path ends in a slash, so only the map can cause the
    // refusal.
    const std::string cases[][3] = {
        {"small.map", "small.scen", "does not end in a type and a number"},
        {"small.map", "small-random-.scen", "does not end in a type and a number"},
        {"small.map", "small-random-x1.scen", "does not end in a type and a number"},
        {"small.map", "-1.scen", "does not end in a type and a number"},
        {"small.map", "small-random-12345678901.scen", "does not end in a type and a number"},
        {"maps/", "small-random-1.scen", "needs the map's file name"},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c[0] + " " + c[1]);
        sTrackerNames names;
        // A marker value: a refused call must leave the caller's map name alone, even in the rows
        // where small.map itself is acceptable.
        names.m_map_name = "kept";
        std::string error;
        EXPECT_EQ(sIO_ARGUMENT_ERROR, tracker_Names(c[0], c[1], names, &error));
        EXPECT_NE(error.find(c[2]), std::string::npos) << error;
        EXPECT_EQ("kept", names.m_map_name);
    }
}

} // namespace
