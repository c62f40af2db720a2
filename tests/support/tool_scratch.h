// A scratch directory per test and the programs run in it: exit status, both output streams
// and the files left behind, for the tests that drive varno-tool as a user does.
#ifndef VARNO_TESTS_SUPPORT_TOOL_SCRATCH_H
#define VARNO_TESTS_SUPPORT_TOOL_SCRATCH_H

#include <gtest/gtest.h>

#include <dirent.h>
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

inline std::string read_File(const std::string &path)
{
    std::ifstream input(path.c_str(), std::ios::binary);
    std::stringstream text;
    text << input.rdbuf();
    return text.str();
}

inline void write_File(const std::string &path, const std::string &text)
{
    std::ofstream output(path.c_str(), std::ios::binary);
    output << text;
}

inline std::set<std::string> list_Directory(const std::string &path)
{
    std::set<std::string> names;
    if (DIR *directory = opendir(path.c_str()))
    {
        while (struct dirent *entry = readdir(directory))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.insert(entry->d_name);
        closedir(directory);
    }
    return names;
}

inline void remove_Tree(const std::string &path)
{
    for (const std::string &name : list_Directory(path))
    {
        std::string child = path + "/" + name;
        struct stat status;
        if (lstat(child.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
            remove_Tree(child);
        else
            unlink(child.c_str());
    }
    rmdir(path.c_str());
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
        char pattern[] = "/tmp/varno-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        // The runs' own temporary files go here too, so that a test sees any they leave.
        m_tmp = m_dir + "/tmp";
        mkdir(m_tmp.c_str(), 0700);
    }

    void TearDown() override { remove_Tree(m_dir); }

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

    std::string m_dir, m_tmp;
};

} // namespace varno_test

#endif
