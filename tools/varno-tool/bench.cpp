#include "tools/varno-tool/bench.h"

#include "tools/varno-tool/bench_run.h"
#include "tools/varno-tool/bench_suite.h"
#include "tools/varno-tool/tool_files.h"
#include "tools/varno-tool/tool_io.h"

#include "varno/compressor/child_process.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace varno_tool
{

namespace
{

// The standard shell quoting: everything literal inside single quotes.
std::string shell_Quote(const std::string &text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string row_File(const std::string &directory, int index)
{
    char name[32];
    snprintf(name, sizeof(name), "run-%06d.csv", index);
    return directory + "/" + name;
}

std::vector<std::string> read_RowFile(const std::string &path)
{
    std::vector<std::vector<std::string>> rows = read_ResultTable(path, true);
    if (rows.size() != 1)
        throw ToolError("row file " + quoted(path) + " holds " + std::to_string(rows.size()) + " rows, not one");
    return rows[0];
}

class Progress
{
public:
    Progress(int total, int skipped)
        : m_total(total), m_done(skipped), m_skipped(skipped), m_terminal(isatty(STDOUT_FILENO) != 0)
    {
    }

    void count(bool solved)
    {
        ++m_done;
        m_solved += solved ? 1 : 0;
        show(true);
    }

    // On a terminal the bar is redrawn every second, so that the clock moves between runs.
    void tick(void)
    {
        if (m_terminal && m_clock.seconds() >= m_shown_at + 1.0)
            show(false);
    }

    int solved(void) const { return m_solved; }

private:
    void show(bool counted)
    {
        if (is_Quiet())
            return;
        double elapsed = m_clock.seconds();
        m_shown_at = elapsed;
        int fresh = m_done - m_skipped;
        double rest = fresh > 0 ? elapsed / fresh * (m_total - m_done) : 0.0;
        char figures[160];
        snprintf(figures, sizeof(figures), "%d/%d done, %d solved, %.1f s elapsed, about %.1f s left", m_done, m_total,
                 m_solved, elapsed, rest);
        if (m_terminal)
        {
            const int width = 30;
            int filled = m_total > 0 ? width * m_done / m_total : width;
            printf("\r[%s%s] %s   ", std::string(size_t(filled), '#').c_str(),
                   std::string(size_t(width - filled), '.').c_str(), figures);
            if (m_done == m_total)
                printf("\n");
        }
        else if (counted)
            printf("bench: %s\n", figures);
        fflush(stdout);
    }

    double m_shown_at = 0.0;
    int m_total, m_done, m_skipped, m_solved = 0;
    bool m_terminal;
    Stopwatch m_clock;
};

// Appends one row in one write, so that an interrupted bench leaves whole rows behind. A write
// that stops part-way (a full disk) is taken back: the table ends with a whole row or not at
// all, and the message carries the error of the write that failed, not an older one.
void append_Text(int fd, const std::string &text, const std::string &path)
{
    struct stat status;
    off_t before = fstat(fd, &status) == 0 ? status.st_size : -1;
    size_t written = 0;
    while (written < text.size())
    {
        ssize_t wrote = write(fd, text.data() + written, text.size() - written);
        if (wrote > 0)
        {
            written += size_t(wrote);
            continue;
        }
        if (wrote < 0 && errno == EINTR)
            continue;
        std::string reason = wrote == 0 ? std::string("nothing could be written") : errno_Text();
        if (before >= 0 && ftruncate(fd, before) != 0)
            reason += "; a part of the row is left at the end";
        throw ToolError("cannot append to " + quoted(path) + ": " + reason);
    }
}

void append_Row(int fd, const std::vector<std::string> &row, const std::string &path)
{
    append_Text(fd, csv_Line(row) + "\n", path);
}

// Stops every run (each stops its own children, or they die with it) and reaps them.
void stop_Runs(std::map<pid_t, const SuiteRun *> &running, const std::string &row_directory)
{
    for (const auto &child : running)
        kill(child.first, SIGTERM);
    Stopwatch clock;
    while (!running.empty())
    {
        int wait_status;
        pid_t done = waitpid(-1, &wait_status, WNOHANG);
        if (done > 0)
        {
            auto found = running.find(done);
            if (found != running.end())
            {
                unlink(row_File(row_directory, found->second->m_index).c_str());
                running.erase(found);
            }
            continue;
        }
        if (done < 0 && errno != EINTR)
            break;
        if (clock.seconds() > 5.0)
            for (const auto &child : running)
                kill(child.first, SIGKILL);
        struct timespec pause = {0, 5000000L};
        nanosleep(&pause, NULL);
    }
}

int run_Local(const std::vector<SuiteRun> &runs, const std::string &output, int jobs)
{
    int fd = open(output.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        throw ToolError("cannot write " + quoted(output) + ": " + errno_Text());
    // Two benches on one table would each run what the other runs too: the second is refused.
    // The lock goes with the descriptor, also when the process is killed.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        std::string reason = errno == EWOULDBLOCK ? std::string("another bench is writing it") : errno_Text();
        close(fd);
        throw ToolError("cannot write " + quoted(output) + ": " + reason);
    }
    std::set<std::vector<std::string>> present;
    try
    {
        for (const auto &row : read_ResultTable(output, false))
            present.insert(key_Of(row));
    }
    catch (...)
    {
        close(fd);
        throw;
    }
    std::vector<const SuiteRun *> pending;
    for (const SuiteRun &run : runs)
        if (!present.count(run.key()))
            pending.push_back(&run);
    progress("bench: %zu runs, %zu already in %s, %d at once", runs.size(), runs.size() - pending.size(),
             quoted(output).c_str(), jobs);

    struct stat status;
    std::string start;
    char last = '\n';
    if (fstat(fd, &status) == 0 && status.st_size == 0)
        start = csv_Line(std::vector<std::string>(BENCH_COLUMNS, BENCH_COLUMNS + BENCH_COLUMN_COUNT)) + "\n";
    else if (pread(fd, &last, 1, status.st_size - 1) == 1 && last != '\n')
        // A table edited by hand may lack its last line end; the next row must not join it.
        start = "\n";
    try
    {
        append_Text(fd, start, output);
    }
    catch (...)
    {
        close(fd);
        throw;
    }

    // Each run writes its row into a file of this private directory; the row is appended to
    // the table and the file removed as soon as the run ends.
    RunDirectory rows;
    const std::string &row_directory = rows.path();
    const std::string tool = tool_Path();
    StopRequest stop;
    Progress shown(int(runs.size()), int(runs.size() - pending.size()));
    std::map<pid_t, const SuiteRun *> running;
    size_t next = 0;
    int failure = 0;
    bool forwarded = false;
    while (next < pending.size() || !running.empty())
    {
        if (stop.signal() != 0 && !forwarded)
        {
            // Stop: the runs end theirs and remove their files.
            for (const auto &child : running)
                kill(child.first, SIGTERM);
            forwarded = true;
        }
        while (stop.signal() == 0 && next < pending.size() && int(running.size()) < jobs)
        {
            const SuiteRun *run = pending[next++];
            std::string row_path = row_File(row_directory, run->m_index);
            std::vector<std::string> arguments = {tool, "--quiet", "bench-run", run_Text(*run), "-o", row_path};
            fflush(stdout);
            fflush(stderr);
            // Killed with this process, also by a kill -9; a run's own children go with it. In
            // a group of its own it must not read the terminal: its input is /dev/null.
            sVarno::sChildSetup setup;
            pid_t pid = -1;
            if (sVarno::sStart_Child(arguments, setup, pid) < 0)
            {
                failure = 1;
                next = pending.size();
                break;
            }
            running[pid] = run;
        }
        if (running.empty())
            break;
        // Polled, so that a stop request is passed on at once even while every run goes on.
        int wait_status;
        pid_t done = waitpid(-1, &wait_status, WNOHANG);
        if (done == 0 || (done < 0 && errno == EINTR))
        {
            shown.tick();
            struct timespec pause = {0, 5000000L};
            nanosleep(&pause, NULL);
            continue;
        }
        if (done < 0)
            break;
        auto found = running.find(done);
        if (found == running.end())
            continue;
        const SuiteRun *run = found->second;
        running.erase(found);
        std::string row_path = row_File(row_directory, run->m_index);
        if (stop.signal() != 0)
        {
            unlink(row_path.c_str());
            continue;
        }
        std::vector<std::string> row;
        try
        {
            row = read_RowFile(row_path);
        }
        catch (const ToolError &)
        {
            row = run->row_Start();
            row[6] = "0";
            row[15] = "error";
        }
        unlink(row_path.c_str());
        try
        {
            append_Row(fd, row, output);
        }
        catch (const ToolError &)
        {
            stop_Runs(running, row_directory);
            close(fd);
            throw;
        }
        shown.count(row[6] == "1");
    }
    close(fd);
    if (stop.signal() != 0)
        throw ToolError("interrupted; the finished rows are in " + quoted(output) + ", run bench again to resume",
                        128 + int(stop.signal()));
    if (failure)
        throw ToolError("cannot start a run: " + errno_Text());
    printf("runs: %zu\nnew: %zu\nsolved (new): %d\n", runs.size(), pending.size(), shown.solved());
    return 0;
}

int emit_Jobs(const std::vector<SuiteRun> &runs, const std::string &jobs_path, const std::string &results_dir)
{
    ensure_Directory(results_dir);
    const std::string directory = absolute_Path(results_dir);
    const std::string tool = tool_Path();
    std::string text;
    int lines = 0;
    for (const SuiteRun &run : runs)
    {
        std::string row_path = row_File(directory, run.m_index);
        if (access(row_path.c_str(), F_OK) == 0)
            continue;
        text += shell_Quote(tool) + " --quiet bench-run " + shell_Quote(run_Text(run)) + " -o " + shell_Quote(row_path)
            + "\n";
        ++lines;
    }
    write_TextFile(jobs_path, text);
    progress("bench: wrote %d job lines to %s (%zu runs, %zu rows already in %s)", lines, quoted(jobs_path).c_str(),
             runs.size(), runs.size() - size_t(lines), quoted(directory).c_str());
    printf("runs: %zu\njobs: %d\n", runs.size(), lines);
    return 0;
}

// The run index of a row file's name ("run-" six or more digits ".csv"), -1 for any other name.
long run_IndexOf(const std::string &name)
{
    const size_t digits = name.size() >= 8 ? name.size() - 8 : 0;
    if (digits < 6 || digits > 9 || name.compare(0, 4, "run-") != 0 || name.compare(name.size() - 4, 4, ".csv") != 0)
        return -1;
    long index = 0;
    for (size_t k = 4; k < 4 + digits; ++k)
    {
        if (name[k] < '0' || name[k] > '9')
            return -1;
        index = index * 10 + (name[k] - '0');
    }
    // Six digits at least, and no more than the number needs.
    if (digits > 6 && name[4] == '0')
        return -1;
    return index;
}

int collect_Rows(const std::string &results_dir, const std::string &output)
{
    DIR *directory = opendir(results_dir.c_str());
    if (directory == NULL)
        throw ToolError("cannot read directory " + quoted(results_dir) + ": " + errno_Text());
    std::map<long, std::string> files;
    while (struct dirent *entry = readdir(directory))
    {
        std::string name = entry->d_name;
        long index = run_IndexOf(name);
        if (index < 0)
            continue;
        // Only regular files: opening a FIFO of that name would wait for a writer forever.
        struct stat status;
        if (lstat((results_dir + "/" + name).c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        {
            closedir(directory);
            throw ToolError("row file " + quoted(results_dir + "/" + name) + " is not a regular file");
        }
        files[index] = name;
    }
    closedir(directory);
    // The runs are numbered from 0 in suite order: a gap is a run whose job did not finish (or
    // has not yet).
    std::string missing;
    int missing_count = 0;
    long expected = 0;
    for (const auto &file : files)
    {
        for (; expected < file.first; ++expected)
            if (++missing_count <= 5)
                missing += (missing.empty() ? "" : ", ") + row_File("", int(expected)).substr(1);
        expected = file.first + 1;
    }
    if (missing_count > 0)
        fprintf(stderr,
                "varno-tool: warning: %d row files missing in %s (%s%s): their runs are not in the table; run their "
                "job lines and collect again\n",
                missing_count, quoted(results_dir).c_str(), missing.c_str(), missing_count > 5 ? ", ..." : "");
    std::vector<std::string> names;
    for (const auto &file : files)
        names.push_back(file.second);

    std::vector<std::vector<std::string>> table = read_ResultTable(output, false);
    std::set<std::vector<std::string>> present;
    for (const auto &row : table)
        present.insert(key_Of(row));
    size_t added = 0;
    for (const std::string &name : names)
    {
        std::vector<std::string> row = read_RowFile(results_dir + "/" + name);
        if (present.insert(key_Of(row)).second)
        {
            table.push_back(row);
            ++added;
        }
    }
    write_TextFile(output, table_Text(table));
    progress("bench: %zu row files in %s, %zu new rows, wrote %s", names.size(), quoted(results_dir).c_str(), added,
             quoted(output).c_str());
    printf("rows: %zu\nnew: %zu\n", table.size(), added);
    return 0;
}

} // namespace

int run_Bench(const BenchOptions &options)
{
    if (!options.m_collect.empty())
    {
        if (!options.m_suite.empty() || !options.m_emit_jobs.empty() || !options.m_results_dir.empty())
            throw ToolError("--collect DIR takes no suite, --emit-jobs or --results-dir");
        if (options.m_output.empty())
            throw ToolError("--collect needs -o RESULTS.csv");
        return collect_Rows(options.m_collect, options.m_output);
    }
    if (options.m_suite.empty())
        throw ToolError("bench needs a SUITE file (or --collect DIR)");
    if (options.m_jobs < 1)
        throw ToolError("--jobs must be 1 or more");
    if (options.m_max_runs < 1)
        throw ToolError("--max-runs must be 1 or more");
    std::vector<SuiteRun> runs = read_Suite(options.m_suite, options.m_max_runs);
    if (!options.m_emit_jobs.empty() || !options.m_results_dir.empty())
    {
        if (options.m_emit_jobs.empty() || options.m_results_dir.empty())
            throw ToolError("--emit-jobs FILE and --results-dir DIR go together");
        if (!options.m_output.empty())
            throw ToolError("--emit-jobs writes job lines, not a table: collect the rows with --collect DIR -o CSV");
        return emit_Jobs(runs, options.m_emit_jobs, options.m_results_dir);
    }
    if (options.m_output.empty())
        throw ToolError("bench needs -o RESULTS.csv (or --emit-jobs FILE --results-dir DIR)");
    return run_Local(runs, options.m_output, options.m_jobs);
}

} // namespace varno_tool
