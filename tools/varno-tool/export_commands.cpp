/*
 * Carries out three export subcommands: the CNF formula of an instance, its PDDL domain and
 * problem, and an SVG animation of a plan. Each reads its input files first, writes through
 * OutputFile objects and calls commit() only when the text is complete, so a ToolError thrown
 * earlier leaves the old output in place. The CNF path also guards the size: a long formula is
 * first estimated from small ones, and the real writing runs through a CountingStream that holds
 * the same limit and supplies the printed counts. Result lines go to standard output after the
 * commit.
 */
#include "tools/varno-tool/commands.h"

#include "tools/varno-tool/counting_stream.h"
#include "tools/varno-tool/figures.h"
#include "tools/varno-tool/tool_files.h"
#include "tools/varno-tool/report.h"
#include "tools/varno-tool/svg_render.h"
#include "tools/varno-tool/tool_io.h"

#include "varno/compressor/encoding_table.h"
#include "varno/encodings/context.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

using namespace sVarno;

namespace varno_tool
{

namespace
{

// A pointer to a member function of sMultirobotInstance, called below as (instance.*writer)(...),
// so that the estimate and the real export run the same encoding.
typedef sEncodingEntry::StreamWriter CnfWriter;

const long long MEGABYTE = 1024LL * 1024LL;
// Without --max-cnf-mb: at most this much, and never more than the free space.
const long long DEFAULT_CNF_LIMIT_MB = 4096;
// From this many layers on, the size is estimated from three small layer counts first: below
// it the estimate would cost as much as the file.
const int ESTIMATE_FROM_LAYERS = 8;
// The largest SVG render writes.
const long long SVG_LIMIT_BYTES = 512 * MEGABYTE;

// Gets the size by running the real writer into a counter that has no file behind it. The limit 0
// means unlimited here, so the count is of the whole formula.
long long cnf_Bytes(const sMultirobotInstance &instance, CnfWriter writer, int layers, bool names)
{
    CountingStream counter(nullptr, 0);
    sMultirobotEncodingContext_CNFsat context(layers);
    (instance.*writer)(counter.stream(), context, "", names);
    counter.finish();
    return counter.bytes();
}

// The encodings grow by the same amount per layer once past the first ones.
long long estimate_CnfBytes(const sMultirobotInstance &instance, CnfWriter writer, int layers, bool names)
{
    // Extends the growth from two to three layers in a straight line. With 10 MB for two layers,
    // 14 MB for three and 10 layers asked for, the result is 14 + 7 * 4 = 42 MB. The max() keeps a
    // shrinking pair from pulling the estimate below the three-layer size.
    long long two = cnf_Bytes(instance, writer, 2, names);
    long long three = cnf_Bytes(instance, writer, 3, names);
    return three + (long long)(layers - 3) * std::max(0LL, three - two);
}

// Counts in units of 1024 * 1024 bytes with one decimal: 1572864 bytes read as "1.5 MB".
std::string megabytes(long long bytes)
{
    char text[32];
    snprintf(text, sizeof(text), "%.1f MB", double(bytes) / double(MEGABYTE));
    return text;
}

} // namespace

int run_Cnf(const CnfOptions &options)
{
    const sEncodingEntry *encoding = sFind_Encoding(options.m_encoding);
    if (encoding == nullptr)
        throw ToolError("--encoding: unknown value " + quoted(options.m_encoding) + " (one of " + sEncoding_Names(false)
                        + ")");
    const CnfWriter writer = encoding->m_stream_Writer;
    if (options.m_layers < 1)
        throw ToolError("--layers must be 1 or more");
    // -1 passes this check because it stands for an option that was not given; the default limit
    // is then chosen below.
    if (options.m_max_cnf_mb < -1)
        throw ToolError("--max-cnf-mb must be 0 (no limit) or more");
    refuse_InputAsOutput(options.m_output, {options.m_instance});
    sGridInstance tool_instance = read_Instance(options.m_instance);
    const sMultirobotInstance &instance = tool_instance.m_instance;

    Stopwatch clock;
    OutputFile file(options.m_output, {options.m_instance});
    long long limit = options.m_max_cnf_mb * MEGABYTE;
    std::string limit_name = "--max-cnf-mb " + std::to_string(options.m_max_cnf_mb);
    // Only reached with -1. The limit and its name change together, since the name ends up in the
    // error texts and must say which bound was hit.
    if (options.m_max_cnf_mb < 0)
    {
        limit = DEFAULT_CNF_LIMIT_MB * MEGABYTE;
        limit_name = "the default limit of " + std::to_string(DEFAULT_CNF_LIMIT_MB) + " MB";
        long long free_bytes = file.free_Bytes();
        // A negative free_bytes is passed over, which leaves the default limit in force.
        if (free_bytes >= 0 && free_bytes < limit)
        {
            limit = free_bytes;
            limit_name = "the free space of " + megabytes(free_bytes) + " there";
        }
    }
    const std::string advice = "; give a larger --max-cnf-mb (0: no limit), fewer layers or a smaller instance";
    // A limit of 0 means none, so there is nothing to compare an estimate with.
    if (limit > 0 && options.m_layers >= ESTIMATE_FROM_LAYERS)
    {
        // This only saves the time of a long run that would fail. The counter below enforces the
        // limit itself, so an estimate that comes out too low does no harm.
        long long estimate = estimate_CnfBytes(instance, writer, options.m_layers, options.m_names);
        if (estimate > limit)
            throw ToolError("cnf: " + std::to_string(options.m_layers) + " layers would take about "
                            + megabytes(estimate) + ", above " + limit_name + advice + "; nothing written");
    }

    // The same limit applies while the formula is written, which covers runs below
    // ESTIMATE_FROM_LAYERS and formulas larger than their estimate.
    CountingStream counter(file.stream(), limit);
    sMultirobotEncodingContext_CNFsat context(options.m_layers);
    (instance.*writer)(counter.stream(), context, "", options.m_names);
    if (!counter.finish())
    {
        // finish() fails both for a formula over the limit and for a write error. The limit is
        // asked about first because errno explains only the second case.
        if (counter.is_OverLimit())
            throw ToolError("cnf: the formula grew beyond " + limit_name + advice + "; nothing written");
        throw ToolError("cannot write " + quoted(options.m_output) + ": " + errno_Text()
                        + " (the old file is unchanged)");
    }
    file.commit();
    progress("cnf: %s encoding of %s, %d layers, wrote %s", options.m_encoding.c_str(),
             describe_Instance(instance).c_str(), options.m_layers, quoted(options.m_output).c_str());
    // Layers are points in time and the makespan counts the steps between them: 5 layers give a
    // makespan of 4.
    printf("layers: %d\nmakespan: %d\nvariables: %lld\nclauses: %lld\ntime: %.3f s\n", options.m_layers,
           options.m_layers - 1, counter.variables(), counter.clauses(), clock.seconds());
    return EXIT_DONE;
}

int run_Pddl(const PddlOptions &options)
{
    Stopwatch clock;
    sGridInstance tool_instance = read_Instance(options.m_instance);
    const sMultirobotInstance &instance = tool_instance.m_instance;
    const std::string &directory = options.m_directory;
    // An existing directory is fine, but EEXIST is also what mkdir reports for a plain file of
    // that name, so the stat() below must still follow. Only the last component of the path is
    // created.
    if (mkdir(directory.c_str(), 0777) != 0 && errno != EEXIST)
        throw ToolError("cannot create directory " + quoted(directory) + ": " + errno_Text());
    struct stat status;
    if (stat(directory.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        throw ToolError(quoted(directory) + " is not a directory");

    const std::vector<std::string> inputs = {options.m_instance};
    OutputFile domain(directory + "/domain.pddl", inputs), problem(directory + "/problem.pddl", inputs);
    instance.to_Stream_domainPDDL(domain.stream(), "");
    instance.to_Stream_problemPDDL(problem.stream(), "");
    // Both files are whole before either replaces its old one.
    domain.finish();
    problem.finish();
    domain.commit();
    problem.commit();
    progress("pddl: wrote %s and %s", quoted(domain.target_Path()).c_str(), quoted(problem.target_Path()).c_str());
    // Objects are the vertices and the robots together: 9 vertices and 2 robots print 11.
    printf("objects: %d\ntime: %.3f s\n",
           instance.m_environment.get_VertexCount() + instance.m_initial_arrangement.get_RobotCount(), clock.seconds());
    return EXIT_DONE;
}

int run_Render(const PlanOptions &options)
{
    Stopwatch clock;
    sGridInstance tool_instance = read_Instance(options.m_instance);
    sMultirobotSolution solution = read_Solution(options.m_solution);
    // The plan must pass under the chosen rule before any figure is computed or any output opened.
    require_Plan(tool_instance.m_instance, solution, "solution " + quoted(options.m_solution), options.m_rule);
    // The figures of the plan as read, before its empty steps go.
    FigureRecord figures;
    figures.m_command = "render";
    figures.m_rule = options.m_rule;
    figures.m_plan = plan_Figures(tool_instance.m_instance, solution);

    // Steps in which nobody moves show nothing: a plan numbered up to millions of steps with a
    // few moves draws as the few steps that happen.
    solution.remove_EmptySteps();
    const long long robots = tool_instance.m_instance.m_initial_arrangement.get_RobotCount();
    // A rough size in bytes: 16 per robot and 240 more for each step, with one step added, and 96
    // per vertex. For 100 robots, 50 steps and 1000 vertices that is 1840 * 51 + 96000 = 189840.
    // It uses the step count left after the empty steps are gone, and the long long operands keep
    // the products from overflowing int.
    const long long estimate = (robots * 16 + 240) * (solution.get_StepCount() + 1LL)
        + tool_instance.m_instance.m_environment.get_VertexCount() * 96LL;
    if (estimate > SVG_LIMIT_BYTES)
        throw ToolError("render: the animation of " + std::to_string(robots) + " robots over "
                        + std::to_string(solution.get_StepCount()) + " steps would take about " + megabytes(estimate)
                        + ", above the limit of " + megabytes(SVG_LIMIT_BYTES) + "; nothing written");

    // Opened only after the size check, so that a refused animation touches no output.
    OutputFile file(options.m_output, {options.m_instance, options.m_solution});
    render_Svg(file.stream(), tool_instance, solution);
    file.commit();
    progress("render: %s layout, wrote %s", tool_instance.m_grid.is_Grid() ? "grid" : "circular",
             quoted(options.m_output).c_str());
    // Read after the commit, so the printed time includes drawing and writing the SVG.
    figures.m_runtime_s = clock.seconds();
    print_Figures(figures);
    return EXIT_DONE;
}

} // namespace varno_tool
