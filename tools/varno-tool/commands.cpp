/*
 * Carries out the tool's subcommands, one run_ function each. A command checks its options, gets
 * its instance, does its work through the library and writes or prints the outcome; failures leave
 * as ToolError, so a normal return is 0. Plans made by solve and compress are checked before they
 * are written. Both commands also report from the library's process-wide phase statistics, and
 * compress works inside a temporary directory, so it changes the current directory and the signal
 * handlers of the whole process while it runs.
 */
#include "tools/varno-tool/commands.h"

#include "tools/varno-tool/compress_methods.h"
#include "tools/varno-tool/file_system.h"
#include "tools/varno-tool/grid_generator.h"
#include "tools/varno-tool/instance_file.h"
#include "tools/varno-tool/movingai.h"
#include "tools/varno-tool/plan_check.h"
#include "tools/varno-tool/svg_render.h"
#include "tools/varno-tool/tool_io.h"

#include "varno/compressor/compressor.h"
#include "varno/core/analyzer.h"
#include "varno/core/statistics.h"
#include "varno/encodings/context.h"
#include "varno/search/astar.h"
#include "varno/search/cooperative.h"
#include "varno/search/solver.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace sVarno;

namespace varno_tool
{

// run_Solve switches on the position of a name here: "whca" is 0 and "id" is 4. Tests such as
// solver_kind >= 3, meaning the two solvers that take a limit, also rest on this order.
const char *const SOLVER_NAMES[5] = {"whca", "hca", "astar", "idastar", "id"};
// Position 0 selects the trivial heuristic, 1 the placement one, and whatever else the distance
// one, so a name added here needs its own branch in run_Solve.
const char *const HEURISTIC_NAMES[3] = {"trivial", "placement", "distance"};
// Runs parallel to the writers table in run_Cnf: "puzzle" at position 6 selects the seventh
// writer. Change both together.
const char *const CNF_ENCODING_NAMES[7] = {"inverse", "advanced", "differential", "bijection",
                                           "heuristic-differential", "heuristic-bijection", "puzzle"};

namespace
{

// Turns an option's value into its position in a name table. N is deduced from the array, so the
// loops follow the table's size; the match is exact and case-sensitive.
template <size_t N>
int index_Of(const char *const (&names)[N], const std::string &name, const std::string &option)
{
    for (size_t k = 0; k < N; ++k)
        if (name == names[k])
            return int(k);
    std::string known;
    // The separator goes before each name but the first, giving "trivial, placement, distance".
    for (size_t k = 0; k < N; ++k)
        known += std::string(k ? ", " : "") + names[k];
    throw ToolError(option + ": unknown value '" + name + "' (one of " + known + ")");
}

// "WxH" with two positive decimal numbers of at most six digits.
bool parse_Size(const std::string &text, int &width, int &height)
{
    // Splits at the first x of either case. For "1x2x3" the second part is "2x3", which the digit
    // test below refuses.
    std::string::size_type x = text.find_first_of("xX");
    if (x == std::string::npos)
        return false;
    std::string parts[2] = {text.substr(0, x), text.substr(x + 1)};
    int values[2];
    for (int k = 0; k < 2; ++k)
    {
        // Signs, spaces and empty parts fail here. The limit of six digits keeps the value at
        // 999999 or less, so atoi cannot overflow an int.
        if (parts[k].empty() || parts[k].size() > 6 || parts[k].find_first_not_of("0123456789") != std::string::npos)
            return false;
        values[k] = atoi(parts[k].c_str());
    }
    // The outputs are set before the test for zero: "0x5" returns false but leaves 0 and 5 in
    // them, so callers must go by the return value.
    width = values[0];
    height = values[1];
    return width > 0 && height > 0;
}

// The caller decides what the time covers: run_Solve passes the solver's time alone, while
// analyze, verify and render include reading their files.
void print_Figures(const sMultirobotSolution &solution, double seconds)
{
    printf("makespan: %d\nmoves: %d\ntime: %.3f s\n", solution.get_StepCount(), solution.get_MoveCount(), seconds);
}

void print_Analysis(const sMultirobotInstance &instance, const sMultirobotSolution &solution)
{
    sMultirobotSolutionAnalyzer analyzer;
    analyzer.analyze_Solution(solution, instance.m_initial_arrangement, instance.m_environment);
    analyzer.to_Screen("");
    fflush(stdout);
}

// One summary line per phase that did work, children after their parent.
void summarize_Phase(const sPhaseStatistics::Phase &phase, const std::string &path)
{
    for (const auto &child : phase.m_sub_Phases)
    {
        const sPhaseStatistics::Phase &p = *child.second;
        // The path grows with the recursion: a phase "b" under a top-level phase "a" is shown as
        // "a/b", and top-level names get no leading slash.
        std::string name = path.empty() ? p.m_name : path + "/" + p.m_name;
        char times[64];
        snprintf(times, sizeof(times), "%.3f s wall, %.3f s CPU", p.m_WC_Seconds, p.m_CPU_Seconds);
        std::string line = "phase " + name + ": " + times;
        // Each group of counters is added when its count is above zero, which keeps a phase
        // without SAT calls from showing a row of zeros.
        if (p.m_total_SAT_Calls > 0)
            line += ", " + std::to_string(p.m_total_SAT_Calls) + " SAT calls (" + std::to_string(p.m_SAT_Calls) +
                    " sat, " + std::to_string(p.m_UNSAT_Calls) + " unsat, " + std::to_string(p.m_INDET_Calls) +
                    " indeterminate)";
        if (p.m_produced_CNF_Clauses > 0)
            line += ", " + std::to_string(p.m_produced_CNF_Variables) + " CNF variables, " +
                    std::to_string(p.m_produced_CNF_Clauses) + " CNF clauses";
        if (p.m_search_Steps > 0)
            line += ", " + std::to_string(p.m_search_Steps) + " search steps";
        if (p.m_move_Executions > 0)
            line += ", " + std::to_string(p.m_move_Executions) + " move executions";
        // The line goes through "%s" because it contains phase names; a percent sign in one must
        // not be taken for a format directive.
        progress("%s", line.c_str());
        summarize_Phase(p, name);
    }
}

// Reports the whole phase tree. The root gets no line of its own, since summarize_Phase prints the
// children of the phase it is given.
void summarize_Phases(void)
{
    // Brings the current phase's times up to now.
    s_GlobalPhaseStatistics.suspend_CurrentPhase();
    s_GlobalPhaseStatistics.restart_CurrentPhase();
    summarize_Phase(*s_GlobalPhaseStatistics.m_root_Phase, "");
}

std::string describe_Instance(const sMultirobotInstance &instance)
{
    return std::to_string(instance.m_environment.get_VertexCount()) + " vertices, " +
           std::to_string(instance.m_environment.get_EdgeCount()) + " edges, " +
           std::to_string(instance.m_initial_arrangement.get_RobotCount()) + " robots";
}

/*----------------------------------------------------------------------------*/
// compress: the solver path and the private working directory.

// Interrupted while the private directory exists, the process becomes a shell that removes it
// and exits with the signal's status: execve is safe in a signal handler, a directory walk is
// not. The directory is the shell's $1, never part of its command text.
char s_interrupted_directory[4096];
// Holds three digits and the terminator, filled in by the handler at the moment of the signal.
char s_interrupted_status[8];
// Built ahead of time, with pointers into the two buffers above, so the handler needs no
// allocation. After the command text, "sh" becomes $0, the directory $1 and the status $2; the
// "--" stops a path that begins with a dash from being read as an rm option.
char *s_interrupted_argv[] = {const_cast<char *>("/bin/sh"), const_cast<char *>("-c"),
                              const_cast<char *>("rm -rf -- \"$1\"; exit \"$2\""), const_cast<char *>("sh"),
                              s_interrupted_directory, s_interrupted_status, NULL};
// The loops of PrivateWorkingDirectory count to 3, and m_previous has three slots in this same
// order; a further signal means changing those as well.
const int INTERRUPT_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

// Replaces the process on an interrupt, so no destructor runs and the shell does the removal
// instead. It may call async-signal-safe functions only.
extern "C" void remove_On_Signal(int signal_number)
{
    // 128 + the signal, written without the C library's formatting.
    int status = 128 + signal_number;
    // SIGINT is 2, so the status is 130 and the digits come out as '1', '3', '0'; SIGTERM, 15,
    // gives 143.
    s_interrupted_status[0] = char('0' + status / 100);
    s_interrupted_status[1] = char('0' + status / 10 % 10);
    s_interrupted_status[2] = char('0' + status % 10);
    s_interrupted_status[3] = '\0';
    char *no_environment[] = {NULL};
    execve(s_interrupted_argv[0], s_interrupted_argv, no_environment);
    // Reached only if execve fails. _exit skips the exit handlers and stdio flushing, which must
    // not run inside a signal handler.
    _exit(status);
}

// The library's temporary files go under compress/ of the working directory: the calls run in
// a fresh directory of their own, so the caller's directory gets none of them.
class PrivateWorkingDirectory
{
public:
    // Creates the directory, remembers the caller's, enters the new one and then installs the
    // handlers. If entering fails, the constructor must clean up itself, because the destructor
    // does not run for an object whose constructor threw.
    PrivateWorkingDirectory()
        : m_saved(-1)
    {
        m_path = make_CompressDirectory("varno-tool");
        // An open descriptor rather than a path: fchdir can return to it even if the directory has
        // been renamed meanwhile.
        m_saved = open(".", O_RDONLY | O_DIRECTORY);
        if (m_saved < 0 || chdir(m_path.c_str()) != 0)
        {
            // The reason is taken before close and remove_Directory, since either may overwrite
            // errno.
            std::string reason = errno_Text();
            if (m_saved >= 0)
                close(m_saved);
            remove_Directory(m_path);
            throw ToolError("cannot enter the working directory '" + m_path + "': " + reason);
        }
        // The path and its terminator must fit the buffer, so up to 4095 characters. With a longer
        // path the object still works but installs no handlers.
        if (m_path.size() < sizeof(s_interrupted_directory))
        {
            // The buffer is filled before the first handler is installed, so a signal arriving
            // between the two steps cannot pass an empty path to rm.
            memcpy(s_interrupted_directory, m_path.c_str(), m_path.size() + 1);
            struct sigaction action;
            memset(&action, 0, sizeof(action));
            action.sa_handler = remove_On_Signal;
            sigemptyset(&action.sa_mask);
            for (int k = 0; k < 3; ++k)
                sigaction(INTERRUPT_SIGNALS[k], &action, &m_previous[k]);
            m_handlers = true;
        }
    }

    // Back to the caller's directory; the private one is removed with everything in it.
    ~PrivateWorkingDirectory()
    {
        // Without installed handlers m_previous was never filled, and restoring from it would set
        // garbage dispositions; hence the flag.
        if (m_handlers)
            for (int k = 0; k < 3; ++k)
                sigaction(INTERRUPT_SIGNALS[k], &m_previous[k], NULL);
        // Must come before the descriptor is closed and before the directory is removed, as the
        // process would otherwise stand in a deleted directory.
        if (fchdir(m_saved) != 0)
        {
            // Nothing better to do: the output path would now resolve elsewhere.
        }
        close(m_saved);
        remove_Directory(m_path);
    }

    // A copy would close the same descriptor and remove the same directory a second time.
    PrivateWorkingDirectory(const PrivateWorkingDirectory &) = delete;
    PrivateWorkingDirectory &operator=(const PrivateWorkingDirectory &) = delete;

private:
    std::string m_path;
    // Descriptor of the caller's directory, owned by this object; -1 until it is opened.
    int m_saved;
    // True once the handlers are installed, which is also when m_previous holds valid entries.
    bool m_handlers = false;
    struct sigaction m_previous[3];
};

} // namespace

/*----------------------------------------------------------------------------*/

int run_Import(const ImportOptions &options)
{
    Stopwatch clock;
    progress("import: reading map '%s' and scenario '%s'", options.m_map.c_str(), options.m_scenario.c_str());
    ToolInstance instance = import_MovingAI(options.m_map, options.m_scenario, options.m_agents, options.m_first);
    // The origin is stored with the instance. The number of agents is counted from the imported
    // arrangement, not copied from the option.
    std::vector<std::string> comments;
    comments.push_back("imported from map " + options.m_map + " and scenario " + options.m_scenario + ", " +
                       std::to_string(instance.m_instance.m_initial_arrangement.get_RobotCount()) +
                       " agents from entry " + std::to_string(options.m_first));
    write_Instance(options.m_output, instance, comments);
    progress("import: wrote '%s'", options.m_output.c_str());
    printf("grid: %dx%d\nvertices: %d\nedges: %d\nrobots: %d\ntime: %.3f s\n", instance.m_grid.m_width,
           instance.m_grid.m_height, instance.m_instance.m_environment.get_VertexCount(),
           instance.m_instance.m_environment.get_EdgeCount(), instance.m_instance.m_initial_arrangement.get_RobotCount(),
           clock.seconds());
    return 0;
}

int run_Generate(const GenerateOptions &options)
{
    Stopwatch clock;
    int width = 0, height = 0;
    if (!parse_Size(options.m_grid, width, height))
        throw ToolError("--grid: expected WxH with two positive numbers, read '" + options.m_grid + "'");
    uint32_t seed = options.m_seed_given ? options.m_seed : uint32_t(sGet_WC_Seconds() * 1000.0);
    ToolInstance instance = generate_Grid(width, height, options.m_obstacles, options.m_robots, seed);
    char line[160];
    // Records the arguments as parsed together with the seed in use, so a seed that was not given
    // on the command line can still be read from the file; it is printed below too.
    snprintf(line, sizeof(line), "generated: --grid %dx%d --obstacles %g --robots %d --seed %u", width, height,
             options.m_obstacles, options.m_robots, seed);
    write_Instance(options.m_output, instance, std::vector<std::string>(1, line));
    progress("generate: wrote '%s'", options.m_output.c_str());
    printf("grid: %dx%d\nvertices: %d\nedges: %d\nrobots: %d\nseed: %u\ntime: %.3f s\n", width, height,
           instance.m_instance.m_environment.get_VertexCount(), instance.m_instance.m_environment.get_EdgeCount(),
           options.m_robots, seed, clock.seconds());
    return 0;
}

int run_Solve(const SolveOptions &options)
{
    // Both names are resolved before any file is read, so a misspelt option is refused at once.
    const int solver_kind = index_Of(SOLVER_NAMES, options.m_solver, "--solver");
    const int heuristic_kind = index_Of(HEURISTIC_NAMES, options.m_heuristic, "--heuristic");
    // The window settings concern WHCA* alone; with another solver their values are neither
    // checked nor used.
    if (solver_kind == 0 && options.m_window < 1)
        throw ToolError("--window must be 1 or more");
    if (solver_kind == 0 && options.m_window_limit < 1)
        throw ToolError("--window-limit must be 1 or more");

    ToolInstance tool_instance = read_Instance(options.m_instance);
    const sMultirobotInstance &instance = tool_instance.m_instance;
    // Goals are checked ahead of the search, so an instance refused here costs no solver time.
    check_GoalsReachable(instance);

    // The solvers receive a bare pointer to the heuristic. Declared before the solver, this owner
    // is destroyed after it, so the pointer stays valid for the solver's whole life; keep the two
    // declarations in this order.
    std::unique_ptr<sAstarHeuristic> heuristic;
    if (heuristic_kind == 0)
        heuristic.reset(new sAstarHeuristic_Trivial());
    else if (heuristic_kind == 1)
        heuristic.reset(new sAstarHeuristic_Placement());
    else
        heuristic.reset(new sAstarHeuristic_Distance());

    std::unique_ptr<sMultirobotSolver> solver;
    std::string description;
    switch (solver_kind)
    {
    case 0:
    {
        // setup_Solver takes different arguments from class to class, so it is called through the
        // concrete type; the base-class pointer then takes ownership. The other cases follow the
        // same pattern.
        sMultirobotSolver_WHCAstar *whca = new sMultirobotSolver_WHCAstar();
        whca->setup_Solver(heuristic.get(), options.m_window, options.m_window_limit);
        solver.reset(whca);
        description = "WHCA* (window " + std::to_string(options.m_window) + ", at most " +
                      std::to_string(options.m_window_limit) + " windows)";
        break;
    }
    case 1:
    {
        sMultirobotSolver_HCAstar *hca = new sMultirobotSolver_HCAstar();
        hca->setup_Solver(heuristic.get());
        solver.reset(hca);
        description = "HCA*";
        break;
    }
    case 2:
    {
        sMultirobotSolver_Astar *astar = new sMultirobotSolver_Astar();
        astar->setup_Solver(heuristic.get());
        solver.reset(astar);
        description = "A*";
        break;
    }
    case 3:
    {
        sMultirobotSolver_IDAstar *idastar = new sMultirobotSolver_IDAstar();
        idastar->setup_Solver(options.m_limit, heuristic.get());
        solver.reset(idastar);
        description = "IDA* (threshold limit " + std::to_string(options.m_limit) + ")";
        break;
    }
    // Position 4, "id": the one solver here that is set up without a heuristic, which is why the
    // description below leaves the heuristic out for it.
    default:
    {
        sMultirobotSolver_ID *id = new sMultirobotSolver_ID();
        id->setup_Solver(options.m_limit);
        solver.reset(id);
        description = "ID (depth limit " + std::to_string(options.m_limit) + ")";
        break;
    }
    }
    if (solver_kind != 4)
        description += " with the " + options.m_heuristic + " heuristic";

    progress("solve: %s, %s", describe_Instance(instance).c_str(), description.c_str());
    Stopwatch clock;
    sMultirobotSolution solution;
    bool solved;
    {
        // The inner block ends this object's life right after the library calls, before the tool
        // prints its own results.
        LibraryOutput library_output;
        solver->setup_Instance(instance);
        solved = solver->solve_Instance(solution);
    }
    // Read straight after the search, so the clean-up, the check and the writing below are not
    // counted.
    double seconds = clock.seconds();
    if (!solved)
    {
        std::string why;
        // WHCA* names its two ways of failing, and IDA* and ID name their limit unless it is
        // negative. A* and HCA* get no explanation.
        if (solver_kind == 0)
            why = " (a robot had no plan within a window, or " + std::to_string(options.m_window_limit) +
                  " windows did not reach the goal)";
        else if (solver_kind >= 3 && options.m_limit >= 0)
            why = " within the limit " + std::to_string(options.m_limit);
        throw ToolError("the " + options.m_solver + " solver found no plan" + why);
    }
    // Comes before the check and the figures, so the makespan counts steps with moves: a plan of
    // 10 steps, 2 of them empty, is reported as 8.
    solution.remove_EmptySteps();
    // Stands before write_Solution so that a result refused here never reaches the output file.
    require_Plan(instance, solution, "the solver's result");
    write_Solution(options.m_output, solution);
    progress("solve: plan found in %.3f s, wrote '%s'", seconds, options.m_output.c_str());
    summarize_Phases();
    print_Figures(solution, seconds);
    print_Analysis(instance, solution);
    return 0;
}

int run_Compress(const CompressOptions &options)
{
    const int method = index_Of(METHOD_NAMES, options.m_method, "--method");
    // The position is cast to the compressor's Encoding further down, so the name table has to
    // follow the enumerators' values.
    const int encoding = index_Of(COMPRESS_ENCODING_NAMES, options.m_encoding, "--encoding");
    if (options.m_threads < 1)
        throw ToolError("--threads must be 1 or more");
    if (options.m_max_makespan < 1)
        throw ToolError("--max-makespan must be 1 or more");
    // -1 is the one value below 1 that passes; 0 is refused here, though --timeout accepts it.
    if (options.m_sat_timeout < 1 && options.m_sat_timeout != -1)
        throw ToolError("--sat-timeout must be 1 or more seconds, or -1 for none");
    if (options.m_timeout < 0)
        throw ToolError("--timeout must be 0 or more seconds");
    // Resolved while the process is still in the caller's directory. Once PrivateWorkingDirectory
    // has moved it, a relative path would lead elsewhere.
    const std::string solver_path = resolve_SatSolver(options.m_sat_solver);

    ToolInstance tool_instance = read_Instance(options.m_instance);
    const sMultirobotInstance &instance = tool_instance.m_instance;
    sMultirobotSolution input = read_Solution(options.m_solution);
    // The input must itself be a plan of this instance before the passes start from it.
    require_Plan(instance, input, "solution '" + options.m_solution + "'");
    // Empty steps carry no moves; the passes work on the steps that do something.
    input.remove_EmptySteps();

    sMultirobotSolutionCompressor compressor(solver_path, options.m_sat_timeout, options.m_timeout,
                                             options.m_max_makespan, options.m_threads,
                                             sMultirobotSolutionCompressor::Encoding(encoding));
    // Affects the progress message alone; run_CompressMethod is given the thread count itself.
    const bool threaded = is_CompressThreaded(method, options.m_threads);
    progress("compress: %s, solution of %d steps and %d moves", describe_Instance(instance).c_str(),
             input.get_StepCount(), input.get_MoveCount());
    // The temporary string behind c_str() lives until the end of the full expression, so the
    // pointer is valid throughout the call.
    progress("compress: %s%s, %s encoding, solver %s, makespan cap %d", options.m_method.c_str(),
             threaded ? (" on " + std::to_string(options.m_threads) + " threads").c_str() : "",
             options.m_encoding.c_str(), solver_path.c_str(), options.m_max_makespan);

    // Started outside the block and read after it, so the time includes creating and removing the
    // private directory.
    Stopwatch clock;
    sMultirobotSolution result;
    int code;
    {
        // Declared first and therefore destroyed last. Leaving the block, normally or by an
        // exception, returns to the caller's directory, and that must happen before
        // write_Solution, as a relative output path is resolved from there.
        PrivateWorkingDirectory directory;
        LibraryOutput library_output;
        code = run_CompressMethod(compressor, method, options.m_threads, instance, input, result);
    }
    // A failed pass may leave its phases entered.
    s_GlobalPhaseStatistics.enter_Root();
    double seconds = clock.seconds();
    // Negative codes are failures; zero and above carry on. By now the private directory has been
    // left, so throwing needs no further clean-up.
    if (code < 0)
        throw ToolError("compress: " + compress_Error(code) + " (library code " + std::to_string(code) + ")");
    // The library replays the result from the initial arrangement first, then the tool applies its
    // own plan check; both stand before the file is written.
    if (!sMultirobotSolutionCompressor::verify_Unfolding(instance.m_initial_arrangement, result, instance.m_environment))
        throw ToolError("compress: the compressed solution does not replay on the instance; nothing written");
    require_Plan(instance, result, "compress: the compressed solution");
    write_Solution(options.m_output, result);
    progress("compress: finished in %.3f s, wrote '%s'", seconds, options.m_output.c_str());
    summarize_Phases();
    // The figures on the left describe the input after its empty steps were removed: a file of 12
    // steps with 2 empty ones starts from 10.
    printf("makespan: %d -> %d\nmoves: %d -> %d\ntime: %.3f s\n", input.get_StepCount(), result.get_StepCount(),
           input.get_MoveCount(), result.get_MoveCount(), seconds);
    print_Analysis(instance, result);
    return 0;
}

int run_Cnf(const CnfOptions &options)
{
    // The seven writers share this signature, so a single call through a member pointer serves
    // them all.
    typedef int (sMultirobotInstance::*Writer)(const std::string &, sMultirobotEncodingContext_CNFsat &,
                                               const std::string &, bool) const;
    // Indexed by the position in CNF_ENCODING_NAMES; entries must stay in that order, or a name
    // would silently write another encoding.
    static const Writer writers[7] = {
        &sMultirobotInstance::to_File_InverseCNFsat,
        &sMultirobotInstance::to_File_AdvancedCNFsat,
        &sMultirobotInstance::to_File_DifferentialCNFsat,
        &sMultirobotInstance::to_File_BijectionCNFsat,
        &sMultirobotInstance::to_File_HeuristicDifferentialCNFsat,
        &sMultirobotInstance::to_File_HeuristicBijectionCNFsat,
        &sMultirobotInstance::to_File_PuzzleCNFsat,
    };
    const int encoding = index_Of(CNF_ENCODING_NAMES, options.m_encoding, "--encoding");
    if (options.m_layers < 1)
        throw ToolError("--layers must be 1 or more");
    ToolInstance tool_instance = read_Instance(options.m_instance);
    const sMultirobotInstance &instance = tool_instance.m_instance;

    Stopwatch clock;
    // The writer fills the temporary path, and commit comes last, after the result code has been
    // checked and the header read.
    OutputFile file(options.m_output);
    sMultirobotEncodingContext_CNFsat context(options.m_layers);
    int code = (instance.*writers[encoding])(file.temporary_Path(), context, "", options.m_names);
    check_Result(code, "cannot write '" + options.m_output + "'");

    // The header states the figures; read them back from what was written.
    long long variables = -1, clauses = -1;
    // Read before commit, while the temporary path still names the file. If it cannot be opened or
    // has no header, both figures stay -1 and are printed so.
    if (FILE *written = fopen(file.temporary_Path().c_str(), "r"))
    {
        char line[512];
        // Lines that do not match are passed over until the header is found: "p cnf 120 450" sets
        // 120 variables and 450 clauses and ends the loop.
        while (fgets(line, sizeof(line), written))
            if (sscanf(line, "p cnf %lld %lld", &variables, &clauses) == 2)
                break;
        fclose(written);
    }
    file.commit();
    progress("cnf: %s encoding of %s, %d layers, wrote '%s'", options.m_encoding.c_str(),
             describe_Instance(instance).c_str(), options.m_layers, options.m_output.c_str());
    // Layers are the arrangements and the makespan the steps between them, so 5 layers stand for a
    // makespan of 4.
    printf("layers: %d\nmakespan: %d\nvariables: %lld\nclauses: %lld\ntime: %.3f s\n", options.m_layers,
           options.m_layers - 1, variables, clauses, clock.seconds());
    return 0;
}

int run_Pddl(const PddlOptions &options)
{
    Stopwatch clock;
    ToolInstance tool_instance = read_Instance(options.m_instance);
    const sMultirobotInstance &instance = tool_instance.m_instance;
    const std::string &directory = options.m_directory;
    // A directory that already exists is accepted. mkdir creates only the last component, so a
    // missing parent is an error.
    if (mkdir(directory.c_str(), 0777) != 0 && errno != EEXIST)
        throw ToolError("cannot create directory '" + directory + "': " + errno_Text());
    struct stat status;
    // EEXIST is also what mkdir reports for an ordinary file of that name, so the type is checked
    // separately; stat follows links, so a link to a directory passes.
    if (stat(directory.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        throw ToolError("'" + directory + "' is not a directory");

    // Both files are written and checked before either is committed, so a failure while writing
    // the problem does not leave a new domain file without its partner.
    OutputFile domain(directory + "/domain.pddl"), problem(directory + "/problem.pddl");
    check_Result(instance.to_File_domainPDDL(domain.temporary_Path(), ""), "cannot write '" + domain.target_Path() + "'");
    check_Result(instance.to_File_problemPDDL(problem.temporary_Path(), ""), "cannot write '" + problem.target_Path() + "'");
    domain.commit();
    problem.commit();
    progress("pddl: wrote '%s' and '%s'", domain.target_Path().c_str(), problem.target_Path().c_str());
    // The count is vertices plus robots: 100 vertices and 5 robots give 105.
    printf("objects: %d\ntime: %.3f s\n",
           instance.m_environment.get_VertexCount() + instance.m_initial_arrangement.get_RobotCount(), clock.seconds());
    return 0;
}

int run_Analyze(const PlanOptions &options)
{
    Stopwatch clock;
    ToolInstance tool_instance = read_Instance(options.m_instance);
    sMultirobotSolution solution = read_Solution(options.m_solution);
    // The figures and the analysis are given only for a solution that passes this check. Empty
    // steps are not removed here, so the makespan is that of the solution as read.
    require_Plan(tool_instance.m_instance, solution, "solution '" + options.m_solution + "'");
    print_Figures(solution, clock.seconds());
    print_Analysis(tool_instance.m_instance, solution);
    return 0;
}

int run_Verify(const PlanOptions &options)
{
    Stopwatch clock;
    ToolInstance tool_instance = read_Instance(options.m_instance);
    sMultirobotSolution solution = read_Solution(options.m_solution);
    // Uses check_Plan instead of require_Plan to attach EXIT_INVALID_PLAN to the error, which sets
    // an invalid plan apart from errors such as a bad file.
    PlanCheck check = check_Plan(tool_instance.m_instance, solution);
    if (!check.m_valid)
        throw ToolError("solution '" + options.m_solution + "' is not a plan of the instance: " + check.to_String(),
                        EXIT_INVALID_PLAN);
    printf("valid: every move is legal and every robot ends on its goal\n");
    print_Figures(solution, clock.seconds());
    return 0;
}

int run_Render(const PlanOptions &options)
{
    Stopwatch clock;
    ToolInstance tool_instance = read_Instance(options.m_instance);
    sMultirobotSolution solution = read_Solution(options.m_solution);
    require_Plan(tool_instance.m_instance, solution, "solution '" + options.m_solution + "'");

    OutputFile file(options.m_output);
    FILE *output = fopen(file.temporary_Path().c_str(), "w");
    if (output == NULL)
        throw ToolError("cannot write '" + options.m_output + "': " + errno_Text());
    render_Svg(output, tool_instance, solution);
    // The error flag has to be read before fclose, after which the stream may no longer be
    // touched.
    bool failed = ferror(output) != 0;
    // fclose stands first so that the stream is closed even when an earlier write failed. It also
    // flushes the last buffer, so a full disk may show up only here, still ahead of commit.
    if (fclose(output) != 0 || failed)
        throw ToolError("cannot write '" + options.m_output + "': " + errno_Text());
    file.commit();
    progress("render: %s layout, wrote '%s'", tool_instance.m_grid.is_Grid() ? "grid" : "circular",
             options.m_output.c_str());
    print_Figures(solution, clock.seconds());
    return 0;
}

} // namespace varno_tool
