// Every file writer of the library: a write that fails (here /dev/full, which answers every
// write with ENOSPC as a full disk does) comes back as the writer's write error, not success.
// The hierarchical CNF writer writes no text at all, so no write of it can fail.
#include "varno/core/arrangement.h"
#include "varno/core/graph.h"
#include "varno/core/hierarchical.h"
#include "varno/core/instance.h"
#include "varno/core/solution.h"
#include "varno/core/types.h"
#include "varno/encodings/context.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

using namespace sVarno;

namespace
{

// One row per writer. The closure takes just a path, so the loop can drive it at a good path, one
// that cannot be opened and /dev/full. The two codes are separate fields because they do not pair
// up one to one: the instance dump, the PDDL writers and the CNF writer share a write error but
// differ in open errors.
struct Writer
{
    const char *name;
    std::function<int(const std::string &)> write;
    int open_error;
    int write_error;
};

TEST(FileWriters, FailedWritesReturnTheWriteError)
{
    sUndirectedGraph graph;
    // Vertices come first, since a graph ignores further vertices once it has an edge.
    graph.add_Vertices(3);
    graph.add_Edge(0, 1);
    graph.add_Edge(1, 2);
    sRobotArrangement start(3, 1), goal(3, 1);
    start.place_Robot(1, 0);
    goal.place_Robot(1, 2);
    sMultirobotInstance instance(graph, start, goal);
    sMultirobotSolution solution;
    solution.add_Move(0, sMultirobotSolution::Move(1, 0, 1));
    solution.add_Move(1, sMultirobotSolution::Move(1, 1, 2));
    // Left as constructed, with nothing added: its two PDDL writers must still open the file and
    // put out some text, or /dev/full would have nothing to refuse.
    sHierarchicalRelocationInstance hierarchical;

    // The closures capture by reference, so the objects above must outlive this table.
    const Writer writers[] = {
        {"graph", [&](const std::string &f) { return graph.to_File_multirobot(f); }, sGRAPH_OPEN_ERROR,
         sGRAPH_WRITE_ERROR},
        {"arrangement", [&](const std::string &f) { return start.to_File_multirobot(f); }, sARRANGEMENT_OPEN_ERROR,
         sARRANGEMENT_WRITE_ERROR},
        {"solution", [&](const std::string &f) { return solution.to_File_multirobot(f); }, sSOLUTION_OPEN_ERROR,
         sSOLUTION_WRITE_ERROR},
        {"instance dump", [&](const std::string &f) { return instance.to_File(f); }, sINSTANCE_OPEN_ERROR,
         sINSTANCE_WRITE_ERROR},
        {"domain PDDL", [&](const std::string &f) { return instance.to_File_domainPDDL(f); }, sINSTANCE_PDDL_OPEN_ERROR,
         sINSTANCE_WRITE_ERROR},
        {"problem PDDL", [&](const std::string &f) { return instance.to_File_problemPDDL(f); },
         sINSTANCE_PDDL_OPEN_ERROR, sINSTANCE_WRITE_ERROR},
        {"CNF",
         [&](const std::string &f) {
             // Built inside the closure, so the three calls of this row do not share a context.
             sMultirobotEncodingContext_CNFsat context(3);
             return instance.to_File_InverseCNFsat(f, context);
         },
         sINSTANCE_CNF_OPEN_ERROR, sINSTANCE_WRITE_ERROR},
        {"hierarchical domain PDDL", [&](const std::string &f) { return hierarchical.to_File_domainPDDL(f); },
         sHIERARCHICAL_PDDL_OPEN_ERROR, sHIERARCHICAL_WRITE_ERROR},
        {"hierarchical problem PDDL", [&](const std::string &f) { return hierarchical.to_File_problemPDDL(f); },
         sHIERARCHICAL_PDDL_OPEN_ERROR, sHIERARCHICAL_WRITE_ERROR},
    };
    // mkdtemp overwrites the X's in place, so this has to be a writable array; afterwards it holds
    // the directory's name.
    char pattern[] = "/tmp/file-writers-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string good = std::string(pattern) + "/out";
    for (const Writer &writer : writers)
    {
        SCOPED_TRACE(writer.name);
        EXPECT_EQ(writer.write(good), sRESULT_SUCCESS);
        EXPECT_EQ(writer.write(std::string(pattern) + "/no/such/dir"), writer.open_error);
        // /dev/full opens normally, so this gets past the open check. Short buffered text may fail
        // only at the flush or close.
        EXPECT_EQ(writer.write("/dev/full"), writer.write_error);
        // rmdir below removes just an empty directory.
        unlink(good.c_str());
    }
    rmdir(pattern);
}

} // namespace
