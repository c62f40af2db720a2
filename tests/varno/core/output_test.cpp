/*
 * Checks where the library's printed text ends up. A scope object redirects it to a stream, a
 * callback or nowhere, for its own lifetime and on its own thread, and the previous target returns
 * when it ends. Threads without a scope use a process-wide default, which is stdout unless set.
 */
#include "varno/core/output.h"
#include "varno/core/graph.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

using namespace sVarno;

namespace
{

std::string read_Stream(FILE *stream)
{
    // A stream that was written to must be flushed or repositioned before it is read; rewinding
    // also brings the written text back in reach.
    fflush(stream);
    rewind(stream);
    std::string text;
    char buffer[256];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, stream)) > 0)
        text.append(buffer, n);
    return text;
}

} // namespace

TEST(OutputSink, ScopeSendsLibraryTextToAStreamAndRestoresTheDefault)
{
    FILE *log = tmpfile();
    ASSERT_NE(log, nullptr);
    {
        sOutputScope scope(log);
        EXPECT_EQ(sGet_Output(), log);
        sPrintf("step %d\n", 3);
        sUndirectedGraph graph;
        graph.add_Vertex();
        graph.to_Screen("");
    }
    EXPECT_EQ(sGet_Output(), stdout);
    std::string text = read_Stream(log);
    EXPECT_EQ(text.rfind("step 3\n", 0), 0u);
    EXPECT_NE(text.find("Vertex: (id = 0)"), std::string::npos) << text;
    fclose(log);
}

TEST(OutputSink, NowhereDropsAndCallbackReceivesWholeText)
{
    {
        sOutputScope quiet(nullptr);
        EXPECT_NE(sGet_Output(), stdout);
        // Dropped text still reports a positive count, as printf does.
        EXPECT_GT(sPrintf("dropped\n"), 0);
    }
    std::string seen;
    {
        sOutputScope scope([&seen](const char *data, size_t size) { seen.append(data, size); });
        sPrintf("a=%d\n", 1);
        sPrintf("b=%s\n", "two");
    }
    EXPECT_EQ(seen, "a=1\nb=two\n");
}

TEST(OutputSink, ScopesNestAndStayWithTheirThread)
{
    std::string outer, inner, other;
    {
        sOutputScope a([&outer](const char *d, size_t n) { outer.append(d, n); });
        {
            sOutputScope b([&inner](const char *d, size_t n) { inner.append(d, n); });
            sPrintf("inner\n");
            // Starts and ends while the inner scope is active on the main thread, so its text
            // would land in "inner" if scopes were shared.
            std::thread worker([&other] {
                sOutputScope c([&other](const char *d, size_t n) { other.append(d, n); });
                sPrintf("other\n");
            });
            worker.join();
        }
        sPrintf("outer\n");
    }
    EXPECT_EQ(inner, "inner\n");
    EXPECT_EQ(outer, "outer\n");
    EXPECT_EQ(other, "other\n");
}

TEST(OutputSink, DefaultReachesThreadsWithoutAScope)
{
    FILE *log = tmpfile();
    ASSERT_NE(log, nullptr);
    sSet_DefaultOutput(log);
    std::thread worker([] { sPrintf("from worker\n"); });
    worker.join();
    // Here null means back to stdout, whereas a scope given null drops the text. The reset has to
    // come before the stream is closed.
    sSet_DefaultOutput(nullptr);
    EXPECT_EQ(sGet_Output(), stdout);
    EXPECT_EQ(read_Stream(log), "from worker\n");
    fclose(log);
}
