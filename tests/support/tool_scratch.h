// A scratch directory per test and the programs run in it: exit status, both output streams
// and the files left behind, for the tests that drive varno-tool as a user does.
#ifndef VARNO_TESTS_SUPPORT_TOOL_SCRATCH_H
#define VARNO_TESTS_SUPPORT_TOOL_SCRATCH_H

#include "tests/support/files.h"
#include "tests/support/scratch.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace varno_test
{

struct ProgramRun
{
    int status = -1;
    std::string out, err;
};

using sTestSupport::read_File;
using sTestSupport::write_File;

// The names in a directory, as a set to compare with.
inline std::set<std::string> names_In(const std::string &path)
{
    std::vector<std::string> names = sTestSupport::list_Directory(path);
    return std::set<std::string>(names.begin(), names.end());
}

inline std::vector<std::string> lines_Of(const std::string &text)
{
    std::vector<std::string> lines;
    std::stringstream stream(text);
    std::string line;
    while (std::getline(stream, line))
        lines.push_back(line);
    return lines;
}

class ToolScratch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_scratch.is_Ready());
        m_dir = m_scratch.path();
        // The runs' own temporary files go here too, so that a test sees any they leave.
        ASSERT_TRUE(m_scratch.make_Directory("tmp"));
        m_tmp = m_scratch.file("tmp");
    }

    std::string path(const std::string &name) const { return m_dir + "/" + name; }

    // Starts the program (arguments[0], a path) in the scratch directory, TMPDIR its tmp/.
    pid_t start(const std::vector<std::string> &arguments) const
    {
        std::string out_path = m_dir + "/.stdout", err_path = m_dir + "/.stderr";
        pid_t child = fork();
        if (child == 0)
        {
            if (chdir(m_dir.c_str()) != 0)
                _exit(127);
            setenv("TMPDIR", m_tmp.c_str(), 1);
            int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(err, 2);
            std::vector<char *> argv;
            for (const std::string &a : arguments)
                argv.push_back(const_cast<char *>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        return child;
    }

    ProgramRun finish(pid_t child) const
    {
        int status = 0;
        waitpid(child, &status, 0);
        ProgramRun result;
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        result.out = read_File(m_dir + "/.stdout");
        result.err = read_File(m_dir + "/.stderr");
        unlink((m_dir + "/.stdout").c_str());
        unlink((m_dir + "/.stderr").c_str());
        return result;
    }

    ProgramRun run_Program(const std::vector<std::string> &arguments) const { return finish(start(arguments)); }

    // varno-tool (VARNO_TOOL_PATH, which the test target defines) with these arguments.
    ProgramRun tool(std::vector<std::string> arguments) const
    {
        arguments.insert(arguments.begin(), VARNO_TOOL_PATH);
        return run_Program(arguments);
    }

    // The same, expected to succeed without a word on standard error.
    ProgramRun tool_OK(const std::vector<std::string> &arguments) const
    {
        ProgramRun result = tool(arguments);
        EXPECT_EQ(0, result.status) << result.err << result.out;
        EXPECT_EQ("", result.err);
        return result;
    }

    sTestSupport::ScratchDirectory m_scratch{"varno-tool-test"};
    std::string m_dir, m_tmp;
};

} // namespace varno_test

#endif
