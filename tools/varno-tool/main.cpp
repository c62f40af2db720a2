/*
 * varno-tool: the command line over the varno library. Parses the options (CLI11), runs one
 * subcommand and turns every failure into one line on standard error and a non-zero exit.
 */
#include "tools/varno-tool/commands.h"
#include "tools/varno-tool/interrupt.h"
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
    solve->add_option("--solver", solve_options.m_solver, "Search solver")
        ->check(CLI::IsMember(sVarno::list_SearchSolvers()))
        ->capture_default_str();
    solve->add_option("--heuristic", solve_options.m_heuristic, "Heuristic of whca, hca, astar and idastar")
        ->check(CLI::IsMember(sVarno::list_SearchHeuristics()))
        ->capture_default_str();
    solve->add_option("--window", solve_options.m_window, "WHCA*: time steps planned per window")->capture_default_str();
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

    CompressOptions compress_options;
    CLI::App *compress = app.add_subcommand("compress", "Shorten a solution through a SAT solver");
    compress->add_option("INSTANCE", compress_options.m_instance, "Instance file")->required();
    compress->add_option("SOLUTION", compress_options.m_solution, "Solution file of the instance")->required();
    compress->add_option("--method", compress_options.m_method, "The pass to run")
        ->check(CLI::IsMember(names_Of(METHODS)))
        ->capture_default_str();
    compress->add_option("--threads", compress_options.m_threads,
                         "Worker threads of the shortening passes (compress runs on one)")
        ->capture_default_str();
    compress->add_option("--encoding", compress_options.m_encoding, "SAT encoding of every query")
        ->check(CLI::IsMember(encoding_Names(true)))
        ->capture_default_str();
    compress->add_option("--sat-solver", compress_options.m_sat_solver,
                         "SAT solver program, a path or a name looked up on PATH")
        ->capture_default_str();
    compress->add_option("--sat-backend", compress_options.m_sat_backend,
                         "program: the --sat-solver program on CNF files; cadical: CaDiCaL in this process")
        ->check(CLI::IsMember({"program", "cadical"}))
        ->capture_default_str();
    compress->add_option("--sat-timeout", compress_options.m_sat_timeout, "CPU seconds per solver call (-1: none)")
        ->capture_default_str();
    compress->add_option("--timeout", compress_options.m_timeout,
                         "Wall-clock seconds of the pass; a little past it the best valid plan so far is written")
        ->capture_default_str();
    compress->add_option("--max-makespan", compress_options.m_max_makespan, "Largest makespan of one SAT query")
        ->capture_default_str();
    compress->add_option("-o,--output", compress_options.m_output, "Solution file to write")->required();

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
    pddl->add_option("-o,--output", pddl_options.m_directory, "Directory for domain.pddl and problem.pddl")
        ->required();

    PlanOptions analyze_options, verify_options, render_options;
    CLI::App *analyze = app.add_subcommand("analyze", "Makespan, distances, trajectories and parallelism of a plan");
    analyze->add_option("INSTANCE", analyze_options.m_instance, "Instance file")->required();
    analyze->add_option("SOLUTION", analyze_options.m_solution, "Solution file")->required();

    CLI::App *verify = app.add_subcommand("verify", "Exit 0 when the solution is a plan of the instance, 2 when not");
    verify->add_option("INSTANCE", verify_options.m_instance, "Instance file")->required();
    verify->add_option("SOLUTION", verify_options.m_solution, "Solution file")->required();

    CLI::App *render = app.add_subcommand("render", "SVG animation of a plan");
    render->add_option("INSTANCE", render_options.m_instance, "Instance file")->required();
    render->add_option("SOLUTION", render_options.m_solution, "Solution file")->required();
    render->add_option("-o,--output", render_options.m_output, "SVG file to write")->required();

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
