/*
 * varno-tool: the command line over the varno library. Parses the options (CLI11), runs one
 * subcommand and turns every failure into one line on standard error and a non-zero exit.
 */
#include "tools/varno-tool/bench.h"
#include "tools/varno-tool/bench_run.h"
#include "tools/varno-tool/commands.h"
#include "tools/varno-tool/interrupt.h"
#include "tools/varno-tool/plan_formats.h"
#include "tools/varno-tool/plot.h"
#include "tools/varno-tool/tool_io.h"

#include "varno/compressor/encoding_table.h"
#include "varno/search/solver_catalog.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <new>
#include <string>
#include <vector>

using namespace varno_tool;

namespace
{

// In table order; only the compressor's when compressible.
std::vector<std::string> encoding_Names(bool compressible)
{
    std::vector<std::string> names;
    for (const sVarno::sEncodingEntry &entry : sVarno::sEncoding_Table())
        if (!compressible || entry.is_Compressible())
            names.push_back(entry.m_name);
    return names;
}

const char *const EXIT_STATUSES = "Exit status: 0 done; 1 bad input, bad options or a failed read or write; 2 verify\n"
                                  "found an invalid plan; 3 solve found no plan (none exists, or the time limit came\n"
                                  "first), and then no file is written; 128 + N after signal N. A compress that\n"
                                  "cannot shorten the plan writes it unchanged and exits 0; interrupted (SIGINT,\n"
                                  "SIGTERM, SIGHUP) it writes the best valid plan so far and exits 128 + N.";

} // namespace

int main(int argc, char **argv)
{
    CLI::App app{"Multirobot relocation on graphs: import or generate instances, solve them, shorten the\n"
                 "plans through a SAT solver, export CNF and PDDL, analyse, verify and render plans.",
                 "varno-tool"};
    app.require_subcommand(1);
    app.fallthrough();
    app.footer(EXIT_STATUSES);
    app.set_version_flag("--version", std::string("varno-tool ") + VARNO_TOOL_VERSION);
    bool quiet = false, verbose = false;
    app.add_flag("-q,--quiet", quiet, "No progress lines (the figures are still printed)");
    app.add_flag("-v,--verbose", verbose, "Also the library's own progress texts (dropped otherwise)");

    ImportOptions import_options;
    CLI::App *import = app.add_subcommand("import", "Instance from a MovingAI map and scenario");
    import->add_option("MAP", import_options.m_map, "MovingAI grid map (.map)")->required();
    import->add_option("SCEN", import_options.m_scenario, "MovingAI scenario (.scen)")->required();
    import->add_option("--agents", import_options.m_agents, "Number of agents to take (default: all from --first on)");
    import->add_option("--first", import_options.m_first, "Scenario entry of the first agent, counting from 0")
        ->capture_default_str();
    import->add_option("-o,--output", import_options.m_output, "Instance file to write")->required();

    GenerateOptions generate_options;
    CLI::App *generate = app.add_subcommand("generate", "Random grid instance");
    generate->add_option("--grid", generate_options.m_grid, "Grid size WxH, e.g. 12x12")->required();
    generate->add_option("--obstacles", generate_options.m_obstacles, "Percentage of blocked cells, 0 to 100")
        ->capture_default_str();
    generate->add_option("--robots", generate_options.m_robots, "Number of robots")->required();
    CLI::Option *seed = generate->add_option("--seed", generate_options.m_seed,
                                             "Random seed (default: a random one; printed either way)");
    generate->add_option("-o,--output", generate_options.m_output, "Instance file to write")->required();

    SolveOptions solve_options;
    CLI::App *solve = app.add_subcommand("solve", "Plan an instance with a search solver");
    solve->add_option("INSTANCE", solve_options.m_instance, "Instance file")->required();
    std::vector<std::string> solve_names = sVarno::list_SearchSolvers();
    solve_names.push_back("sat");
    solve
        ->add_option("--solver", solve_options.m_solver,
                     "Solver: lacam (fast, large dense instances), push-rotate (complete), sat (makespan-optimal "
                     "through SAT, small instances), whca, hca, astar, idastar, id")
        ->check(CLI::IsMember(solve_names))
        ->capture_default_str();
    std::vector<std::string> solve_encodings = encoding_Names(true);
    solve_encodings.push_back("compact");
    solve
        ->add_option("--encoding", solve_options.m_encoding,
                     "sat: the SAT encoding of the queries (default: compact in process, heuristic-differential "
                     "through a program)")
        ->check(CLI::IsMember(solve_encodings));
    solve
        ->add_option("--objective", solve_options.m_objective,
                     "sat: makespan, or makespan-soc (then fewer moves at that makespan; compact encoding)")
        ->check(CLI::IsMember({"makespan", "makespan-soc"}))
        ->capture_default_str();
    solve->add_option("--rule", solve_options.m_rule, "sat: movement rule, strict or standard (compact encoding)")
        ->check(CLI::IsMember({"strict", "standard"}))
        ->capture_default_str();
    solve->add_option("--max-cnf-mb", solve_options.m_max_cnf_mb, "sat: largest formula of one query (0: no limit)")
        ->capture_default_str();
    solve
        ->add_option("--sat-backend", solve_options.m_sat_backend,
                     "sat: cadical (in process, default) or program (the --sat-solver program on CNF files)")
        ->check(CLI::IsMember({"program", "cadical"}))
        ->capture_default_str();
    solve->add_option("--sat-solver", solve_options.m_sat_solver, "sat: the SAT solver program of the program back end")
        ->capture_default_str();
    solve->add_option("--heuristic", solve_options.m_heuristic, "Heuristic of whca, hca, astar and idastar")
        ->check(CLI::IsMember(sVarno::list_SearchHeuristics()))
        ->capture_default_str();
    solve->add_option("--window", solve_options.m_window, "WHCA*: time steps planned per window")
        ->capture_default_str();
    solve->add_option("--window-limit", solve_options.m_window_limit, "WHCA*: largest number of windows")
        ->capture_default_str();
    solve->add_option("--limit", solve_options.m_limit, "id: depth limit, idastar: threshold limit (-1: none)")
        ->capture_default_str();
    CLI::Option *time_limit = solve->add_option("--time-limit", solve_options.m_time_limit,
                                                "Wall-clock seconds the search may take (default: none); "
                                                "exit status 3 when it ends without a plan");
    CLI::Option *max_states = solve->add_option(
        "--max-states", solve_options.m_max_states,
        "Search states astar and lacam may store, id and idastar may visit (0: no cap; default for astar and "
        "lacam: what fits in a quarter of the memory, at most 4096 MB; none for id and idastar); exit status 3 "
        "when the cap ends the search");
    solve->add_option("-o,--output", solve_options.m_output, "Solution file to write")->required();
    solve->add_option("--json", solve_options.m_json, "Also write the figures as one JSON object to this file");

    CompressOptions compress_options;
    CLI::App *compress = app.add_subcommand("compress", "Shorten a solution through a SAT solver");
    compress->add_option("INSTANCE", compress_options.m_instance, "Instance file")->required();
    compress->add_option("SOLUTION", compress_options.m_solution, "Solution file of the instance")->required();
    compress->add_option("--method", compress_options.m_method, "The pass to run")
        ->check(CLI::IsMember(names_Of(METHODS)))
        ->capture_default_str();
    compress
        ->add_option("--threads", compress_options.m_threads,
                     "Worker threads of the shortening passes (compress runs on one)")
        ->capture_default_str();
    compress->add_option("--encoding", compress_options.m_encoding, "SAT encoding of every query")
        ->check(CLI::IsMember(encoding_Names(true)))
        ->capture_default_str();
    CLI::Option *sat_solver = compress
                                  ->add_option("--sat-solver", compress_options.m_sat_solver,
                                               "SAT solver program of the program back end, a path or a name "
                                               "looked up on PATH")
                                  ->capture_default_str();
    CLI::Option *sat_backend =
        compress
            ->add_option("--sat-backend", compress_options.m_sat_backend,
                         "cadical: CaDiCaL in this process, no files (default; 2-5 times faster than a program); "
                         "program: the --sat-solver program on CNF files (default when --sat-solver is given)")
            ->check(CLI::IsMember({"program", "cadical"}));
    compress->add_option("--sat-timeout", compress_options.m_sat_timeout, "CPU seconds per solver call (-1: none)")
        ->capture_default_str();
    compress
        ->add_option("--timeout", compress_options.m_timeout,
                     "Wall-clock seconds of the pass; a little past it the best valid plan so far is written")
        ->capture_default_str();
    compress->add_option("--max-makespan", compress_options.m_max_makespan, "Largest makespan of one SAT query")
        ->capture_default_str();
    compress
        ->add_option("--scope", compress_options.m_scope,
                     "local: a query encodes only the robots that move in its window, over the vertices they "
                     "can reach (default; small queries on large instances); full: every robot over the whole "
                     "graph")
        ->check(CLI::IsMember({"local", "full"}))
        ->capture_default_str();
    compress
        ->add_option("--max-cnf-mb", compress_options.m_max_cnf_mb,
                     "A query whose formula would be larger is skipped, never written (0: no limit)")
        ->capture_default_str();
    compress->add_option("-o,--output", compress_options.m_output, "Solution file to write")->required();
    compress->add_option("--json", compress_options.m_json, "Also write the figures as one JSON object to this file");

    CnfOptions cnf_options;
    CLI::App *cnf = app.add_subcommand("cnf", "DIMACS CNF of an instance");
    cnf->add_option("INSTANCE", cnf_options.m_instance, "Instance file")->required();
    cnf->add_option("--encoding", cnf_options.m_encoding, "SAT encoding")
        ->check(CLI::IsMember(encoding_Names(false)))
        ->required();
    cnf->add_option("--layers", cnf_options.m_layers, "Time layers (makespan + 1)")->required();
    cnf->add_flag("--names", cnf_options.m_names, "Variable names in place of numbers (readable, not DIMACS)");
    cnf->add_option("--max-cnf-mb", cnf_options.m_max_cnf_mb,
                    "Largest file in MB, refused before writing when the estimate is above it (0: no limit; "
                    "default: 4096 or the free space, whichever is less)");
    cnf->add_option("-o,--output", cnf_options.m_output, "CNF file to write")->required();

    PddlOptions pddl_options;
    CLI::App *pddl = app.add_subcommand("pddl", "PDDL domain and problem of an instance");
    pddl->add_option("INSTANCE", pddl_options.m_instance, "Instance file")->required();
    pddl->add_option("-o,--output", pddl_options.m_directory, "Directory for domain.pddl and problem.pddl")->required();

    PlanOptions analyze_options, verify_options, render_options;
    CLI::App *analyze = app.add_subcommand("analyze", "Makespan, distances, trajectories and parallelism of a plan");
    analyze->add_option("INSTANCE", analyze_options.m_instance, "Instance file")->required();
    analyze->add_option("SOLUTION", analyze_options.m_solution, "Solution file")->required();
    analyze->add_option("--json", analyze_options.m_json, "Also write the figures as one JSON object to this file");

    CLI::App *verify = app.add_subcommand("verify", "Exit 0 when the solution is a plan of the instance, 2 when not");
    verify->add_option("INSTANCE", verify_options.m_instance, "Instance file")->required();
    verify->add_option("SOLUTION", verify_options.m_solution, "Solution file")->required();
    verify->add_option("--json", verify_options.m_json, "Also write the figures of a valid plan as JSON to this file");

    CLI::App *render = app.add_subcommand("render", "SVG animation of a plan");
    render->add_option("INSTANCE", render_options.m_instance, "Instance file")->required();
    render->add_option("SOLUTION", render_options.m_solution, "Solution file")->required();
    render->add_option("-o,--output", render_options.m_output, "SVG file to write")->required();

    ExportOptions export_options;
    CLI::App *export_plan = app.add_subcommand("export",
                                               "A grid plan for other MAPF tools: visualiser file or move strings");
    export_plan->add_option("INSTANCE", export_options.m_instance, "Instance file (a grid)")->required();
    export_plan->add_option("SOLUTION", export_options.m_solution, "Solution file")->required();
    export_plan
        ->add_option("--format", export_options.m_format, "visualizer: t:(x,y) lines; moves: u/d/l/r/w per agent")
        ->check(CLI::IsMember(names_Of(PLAN_FORMATS)))
        ->capture_default_str();
    export_plan->add_option("--map-file", export_options.m_map_file, "visualizer: the map_file= value (the .map file)");
    export_plan->add_option("--solver", export_options.m_solver, "visualizer: the solver= value")
        ->capture_default_str();
    export_plan->add_option("-o,--output", export_options.m_output, "File to write")->required();

    ImportPlanOptions import_plan_options;
    CLI::App *import_plan = app.add_subcommand("import-plan", "A grid plan of another MAPF tool -> solution file");
    import_plan->add_option("INSTANCE", import_plan_options.m_instance, "Instance file (a grid)")->required();
    import_plan->add_option("FILE", import_plan_options.m_plan, "Plan in the visualiser or move-string format")
        ->required();
    import_plan->add_option("--format", import_plan_options.m_format, "visualizer or moves")
        ->check(CLI::IsMember(names_Of(PLAN_FORMATS)))
        ->capture_default_str();
    import_plan->add_flag("--serialize", import_plan_options.m_serialize,
                          "Split steps where robots follow each other into sub-steps, chain heads first");
    import_plan->add_option("-o,--output", import_plan_options.m_output, "Solution file to write")->required();

    BenchOptions bench_options;
    CLI::App *bench = app.add_subcommand("bench", "Run a benchmark suite into a CSV table (locally, or as job lines)");
    bench->add_option("SUITE", bench_options.m_suite, "Suite file (JSON; paths relative to it)");
    bench->add_option("-o,--output", bench_options.m_output, "Result table (CSV) to append to or collect into");
    bench->add_option("--jobs", bench_options.m_jobs, "Runs at once")->capture_default_str();
    bench->add_option("--emit-jobs", bench_options.m_emit_jobs, "Write one shell command line per run to this file");
    bench->add_option("--results-dir", bench_options.m_results_dir, "Directory where each job line writes its row");
    bench->add_option("--collect", bench_options.m_collect, "Merge the row files of this directory into -o");

    BenchRunOptions bench_run_options;
    CLI::App *bench_run = app.add_subcommand("bench-run", "One run of a suite (what bench and its job lines call)");
    bench_run->add_option("RUN", bench_run_options.m_run, "The run, as bench writes it (JSON)")->required();
    bench_run->add_option("-o,--output", bench_run_options.m_output, "Row file to write")->required();

    PlotOptions plot_options;
    CLI::App *plot = app.add_subcommand("plot", "SVG charts of a result table: success, makespan ratio, runtime");
    plot->add_option("CSV", plot_options.m_table, "Result table of bench")->required();
    plot->add_option("-o,--output", plot_options.m_directory, "Directory for the SVG files")->required();

    // CLI11 would report a misspelt subcommand as a missing one.
    for (int k = 1; k < argc; ++k)
        if (argv[k][0] != '-')
        {
            bool known = false;
            for (const CLI::App *command : app.get_subcommands({}))
                known = known || command->check_name(argv[k]);
            if (!known)
            {
                fprintf(stderr, "varno-tool: unknown subcommand '%s' (see varno-tool --help)\n", argv[k]);
                return 1;
            }
            break;
        }

    try
    {
        app.parse(argc, argv);
    }
    catch (const CLI::CallForHelp &e)
    {
        return app.exit(e);
    }
    catch (const CLI::CallForAllHelp &e)
    {
        return app.exit(e);
    }
    catch (const CLI::CallForVersion &e)
    {
        return app.exit(e);
    }
    catch (const CLI::ParseError &e)
    {
        std::string message = e.what();
        for (char &c : message)
            if (c == '\n')
                c = ' ';
        fprintf(stderr, "varno-tool: %s (see varno-tool --help)\n", message.c_str());
        return 1;
    }

    set_Quiet(quiet);
    set_Verbose(verbose);
    init_FileMode();
    install_InterruptCleanup();
    generate_options.m_seed_given = seed->count() > 0;
    solve_options.m_time_limit_given = time_limit->count() > 0;
    // A solver program named on the command line is meant to be used.
    if (sat_backend->count() == 0)
        compress_options.m_sat_backend = sat_solver->count() > 0 ? "program" : "cadical";
    solve_options.m_max_states_given = max_states->count() > 0;
    try
    {
        if (*import)
            return run_Import(import_options);
        if (*generate)
            return run_Generate(generate_options);
        if (*solve)
            return run_Solve(solve_options);
        if (*compress)
            return run_Compress(compress_options);
        if (*cnf)
            return run_Cnf(cnf_options);
        if (*pddl)
            return run_Pddl(pddl_options);
        if (*analyze)
            return run_Analyze(analyze_options);
        if (*verify)
            return run_Verify(verify_options);
        if (*render)
            return run_Render(render_options);
        if (*export_plan)
            return run_Export(export_options);
        if (*import_plan)
            return run_ImportPlan(import_plan_options);
        if (*bench)
            return run_Bench(bench_options);
        if (*bench_run)
            return run_BenchRun(bench_run_options);
        if (*plot)
            return run_Plot(plot_options);
    }
    catch (const ToolError &e)
    {
        fflush(stdout);
        fprintf(stderr, "varno-tool: %s\n", e.what());
        return e.m_exit_status;
    }
    catch (const std::bad_alloc &)
    {
        fflush(stdout);
        fprintf(stderr, "varno-tool: out of memory\n");
        return 1;
    }
    catch (const std::exception &e)
    {
        fflush(stdout);
        fprintf(stderr, "varno-tool: %s\n", e.what());
        return 1;
    }
    return 1;
}
