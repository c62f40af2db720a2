// The names a command writes to: --json never replaces one of the command's own files (an input
// or the -o plan, however spelled), and a relative -o lands in the caller's directory whatever
// back end does the work.

#include "tests/support/tool_scratch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace varno_test;

namespace
{

// Runs the program in a scratch directory and checks when a --json name is refused and when it is
// written. SetUp makes one instance, one plan and a subdirectory there and keeps the text of both
// files. The first test repeats commands whose --json names an input or the -o file and compares
// the directory with that saved state. The second uses names that clash with nothing.
class OutputNames : public ToolScratch
{
protected:
    void SetUp() override
    {
        ToolScratch::SetUp();
        ASSERT_EQ(0, tool({"generate", "--grid", "5x5", "--robots", "4", "--seed", "3", "-o", "g.inst"}).status);
        ASSERT_EQ(0, tool({"solve", "g.inst", "--solver", "push-rotate", "-o", "g.sol"}).status);
        ASSERT_EQ(0, mkdir(path("sub").c_str(), 0755));
        // Read before a test body runs, so a later change to either file shows as a difference in
        // text.
        m_instance = read_File(path("g.inst"));
        m_plan = read_File(path("g.sol"));
    }

    std::string m_instance, m_plan;
};

struct JsonCase
{
    std::vector<std::string> arguments;
    std::string named; // the file --json names, as the message quotes it
};

TEST_F(OutputNames, JsonNamingAFileOfTheCommandIsRefusedAndNothingChanges)
{
    const std::vector<JsonCase> cases = {
        {{"verify", "g.inst", "g.sol", "--json", "g.sol"}, "g.sol"},
        {{"verify", "g.inst", "g.sol", "--json", "./sub/../g.inst"}, "g.inst"},
        {{"analyze", "g.inst", "g.sol", "--json", "g.sol"}, "g.sol"},
        {{"solve", "g.inst", "--solver", "push-rotate", "-o", "s.sol", "--json", "g.inst"}, "g.inst"},
        {{"solve", "g.inst", "--solver", "push-rotate", "-o", "out.sol", "--json", "out.sol"}, "out.sol"},
        {{"solve", "g.inst", "--solver", "push-rotate", "-o", "out.sol", "--json", "sub/../out.sol"}, "out.sol"},
        {{"compress", "g.inst", "g.sol", "-o", "c.sol", "--json", "g.sol"}, "g.sol"},
        {{"compress", "g.inst", "g.sol", "-o", "c.sol", "--json", "c.sol"}, "c.sol"},
    };
    for (const JsonCase &c : cases)
    {
        ProgramRun run = tool(c.arguments);
        std::string line = c.arguments[0] + " ... --json " + c.arguments.back();
        EXPECT_EQ(1, run.status) << line << "\n" << run.out << run.err;
        // The message repeats the --json name as typed but quotes the other file as the command
        // was given it, so ./sub/../g.inst is reported as naming g.inst.
        EXPECT_NE(std::string::npos,
                  run.err.find("--json '" + c.arguments.back() + "' names the file '" + c.named + "' of this command"))
            << line << "\n"
            << run.err;
        EXPECT_EQ(m_instance, read_File(path("g.inst"))) << line;
        EXPECT_EQ(m_plan, read_File(path("g.sol"))) << line;
        // The -o names s.sol, out.sol and c.sol must be missing too, so a refused command leaves
        // no plan and the cases can share one directory.
        EXPECT_EQ((std::set<std::string>{"g.inst", "g.sol", "sub", "tmp"}), names_In(m_dir)) << line;
    }
}

TEST_F(OutputNames, JsonBesideTheFilesIsWritten)
{
    EXPECT_EQ(0, tool({"verify", "g.inst", "g.sol", "--json", "v.json"}).status);
    // out.sol and sub/out.sol share only their last part, so they are two files and both get
    // written.
    EXPECT_EQ(0, tool({"solve", "g.inst", "--solver", "push-rotate", "-o", "out.sol", "--json", "sub/out.sol"}).status);
    EXPECT_EQ(0, tool({"verify", "g.inst", "g.sol", "--json", "/dev/null"}).status);
    EXPECT_NE(std::string::npos, read_File(path("v.json")).find("\"command\": \"verify\""));
    EXPECT_NE(std::string::npos, read_File(path("sub/out.sol")).find("\"command\": \"solve\""));
}

} // namespace
