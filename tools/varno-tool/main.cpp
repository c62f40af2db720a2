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
#include "varno/search/registry.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <map>
#include <new>
#include <string>
#include <vector>

using namespace varno_tool;

namespace
{

// In table order; only the compressor's when compressible.
std::vector<std::string> encoding_Names(bool compressible)
{
    // The names go to CLI::IsMember checks, so the accepted values follow the library's table:
    // compress and solve ask for the compressible ones, cnf for the whole table.
    std::vector<std::string> names;
    for (const sVarno::sEncodingEntry &entry : sVarno::sEncoding_Table())
        if (!compressible || entry.is_Compressible())
            names.push_back(entry.m_name);
    return names;
}

// --rule: which movement rule the plans of the command keep (strict, the default, or standard).
void add_RuleOption(CLI::App *command, sVarno::sMoveRule &rule, const std::string &what)
{
    // CheckedTransformer replaces the typed name by its enum value before rule is stored, and text
    // that matches neither a name nor a value is a parse error. default_str only sets what the
    // help shows: without --rule, rule keeps the value its option struct was initialised with, so
    // the two have to agree.
    static const std::map<std::string, sVarno::sMoveRule> rules = {{"strict", sVarno::sMoveRule::strict},
                                                                   {"standard", sVarno::sMoveRule::standard}};
    command
        ->add_option("--rule", rule,
                     "Movement rule " + what
                         + ": strict (a robot enters only a vertex empty at the step start; the default) or standard "
                           "(no shared vertex, no swap along an edge; following and rotations allowed: the MAPF "
                           "benchmarks' rule)")
        ->transform(CLI::CheckedTransformer(rules))
        ->default_str("strict");
}

// Shown as the footer of the help. The numbers are produced elsewhere: parse_CommandLine() and
// run_Chosen() return 1, a ToolError carries its own status, and the signal handler ends with 128
// + N, for example 130 for SIGINT (2). A change to one of them has to be repeated here.
const char *const EXIT_STATUSES = "Exit status: 0 done; 1 bad input, bad options or a failed read or write; 2 verify\n"
                                  "found an invalid plan; 3 solve found no plan (none exists, the solver gave up, or a\n"
                                  "limit came first), and then no plan file is written (its --json record is); 128 + N after signal N. A compress that\n"
                                  "cannot shorten the plan writes it unchanged and exits 0; interrupted (SIGINT,\n"
                                  "SIGTERM, SIGHUP) it writes the best valid plan so far and exits 128 + N.";

// Every subcommand with its options, in the order of the help text.
struct Commands
{
    // CLI11 keeps references to these fields and writes to them while parsing. The object must
    // therefore stay where it is from the first add function until the parse is over; after a copy
    // the parser would still fill the old one.
    ImportOptions import_options;
    GenerateOptions generate_options;
    SolveOptions solve_options;
    CompressOptions compress_options;
    CnfOptions cnf_options;
    PddlOptions pddl_options;
    PlanOptions analyze_options, verify_options, render_options;
    ExportOptions export_options;
    ImportPlanOptions import_plan_options;
    BenchOptions bench_options;
    BenchRunOptions bench_run_options;
    PlotOptions plot_options;
    // The app owns the objects behind these pointers, so nothing here is freed. They have no value
    // until the add functions have run, and run_Chosen() reads each subcommand pointer until one
    // matches; main() has to call all the add functions first.
    CLI::App *import, *generate, *solve, *compress, *cnf, *pddl, *analyze, *verify, *render, *export_plan, *import_plan,
        *bench, *bench_run, *plot;
    // Options whose presence, not only their value, matters.
    CLI::Option *seed, *time_limit, *max_states, *sat_solver, *sat_backend, *sat_timeout;
};

// Import and generate.
void add_InstanceCommands(CLI::App &app, Commands &c)
{
    // Names without a leading dash are positional arguments, filled in the order they are added.
    // MAP has to come before SCEN here, and the same holds for the INSTANCE and SOLUTION pairs
    // below.
    c.import = app.add_subcommand("import", "Instance from a MovingAI map and scenario");
    c.import->add_option("MAP", c.import_options.m_map, "MovingAI grid map (.map)")->required();
    c.import->add_option("SCEN", c.import_options.m_scenario, "MovingAI scenario (.scen)")->required();
    c.import->add_option("--agents", c.import_options.m_agents,
                         "Number of agents to take (default: all from --first on)");
    // capture_default_str() copies the value the field holds at this moment into the help text.
    // The defaults thus live in the option structs, and the help follows them without a second
    // copy here.
    c.import->add_option("--first", c.import_options.m_first, "Scenario entry of the first agent, counting from 0")
        ->capture_default_str();
    c.import->add_option("-o,--output", c.import_options.m_output, "Instance file to write")->required();

    c.generate = app.add_subcommand("generate", "Random grid instance");
    c.generate->add_option("--grid", c.generate_options.m_grid, "Grid size WxH, e.g. 12x12")->required();
    c.generate->add_option("--obstacles", c.generate_options.m_obstacles, "Percentage of blocked cells, 0 to 100")
        ->capture_default_str();
    c.generate->add_option("--robots", c.generate_options.m_robots, "Number of robots")->required();
    // The pointer is kept because the value alone cannot show whether a seed was typed. main()
    // turns its count into m_seed_given for run_Generate().
    c.seed = c.generate->add_option("--seed", c.generate_options.m_seed,
                                    "Random seed (default: a random one; printed either way)");
    c.generate->add_option("-o,--output", c.generate_options.m_output, "Instance file to write")->required();
}

// A MovingAI map in place of the instance file, with its scenario and agents.
void add_ScenarioOptions(CLI::App *command, ScenarioChoice &choice)
{
    // Shared by compress and verify, each with its own ScenarioChoice. None of the three is
    // required, so INSTANCE remains a plain instance file unless --scen is given. The parser does
    // not tie --agents or --first to --scen.
    command->add_option("--scen", choice.m_scenario,
                        "MovingAI scenario (.scen): INSTANCE is then its map, imported on the fly");
    command->add_option("--agents", choice.m_agents, "With --scen: number of agents (default: all from --first on)");
    command->add_option("--first", choice.m_first, "With --scen: scenario entry of the first agent, from 0")
        ->capture_default_str();
}

// Solve.
void add_SolveCommand(CLI::App &app, Commands &c)
{
    c.solve = app.add_subcommand("solve", "Plan an instance, or a MovingAI map and scenario, with a solver");
    c.solve->add_option("INSTANCE", c.solve_options.m_instance, "Instance file, or a MovingAI map (.map) before SCEN")
        ->required();
    // Optional, unlike INSTANCE: with one positional argument the command gets an instance file,
    // with two a map and its scenario. It must be added after INSTANCE, or a lone argument would
    // be taken for the scenario.
    c.solve->add_option("SCEN", c.solve_options.m_scenario,
                        "MovingAI scenario (.scen): the map and scenario are imported on the fly");
    c.solve->add_option("--agents", c.solve_options.m_agents,
                        "With SCEN: number of agents to take (default: all from --first on)");
    c.solve->add_option("--first", c.solve_options.m_first, "With SCEN: scenario entry of the first agent, from 0")
        ->capture_default_str();
    // The accepted names come from the library's solver list, so a name added there is accepted
    // here with no change to this option.
    c.solve->add_option("--solver", c.solve_options.m_solver, solver_Help())
        ->check(CLI::IsMember(sVarno::list_SolverNames()))
        ->capture_default_str();
    add_RuleOption(c.solve, c.solve_options.m_rule, "of the plan (standard: " + rule_Solvers() + ")");
    // The compressible encodings come from the table, and compact is added by hand for this option
    // alone. No default is captured, because the encoding used without the option depends on the
    // back end, as the help says.
    std::vector<std::string> solve_encodings = encoding_Names(true);
    solve_encodings.push_back("compact");
    c.solve
        ->add_option("--encoding", c.solve_options.m_encoding,
                     "sat: the SAT encoding of the queries (default: compact in process, heuristic-differential "
                     "through a program)")
        ->check(CLI::IsMember(solve_encodings));
    c.solve
        ->add_option("--objective", c.solve_options.m_objective,
                     "sat: makespan, or makespan-soc (then fewer moves at that makespan; compact encoding)")
        ->check(CLI::IsMember({"makespan", "makespan-soc"}))
        ->capture_default_str();
    c.solve->add_option("--max-cnf-mb", c.solve_options.m_max_cnf_mb, "sat: largest formula of one query (0: no limit)")
        ->capture_default_str();
    // The struct's own default applies when the option is absent, even with --sat-solver on the
    // command line. main() derives the back end from --sat-solver for compress only.
    c.solve->add_option("--sat-backend", c.solve_options.m_sat_backend, "sat: " + sat_BackendHelp())
        ->check(CLI::IsMember({"program", "cadical"}))
        ->capture_default_str();
    c.solve
        ->add_option("--sat-solver", c.solve_options.m_sat_solver,
                     "sat: the SAT solver program of the program back end")
        ->capture_default_str();
    c.solve->add_option("--heuristic", c.solve_options.m_heuristic, "Heuristic of whca, hca, astar and idastar")
        ->check(CLI::IsMember(sVarno::list_SearchHeuristics()))
        ->capture_default_str();
    c.solve->add_option("--window", c.solve_options.m_window, "WHCA*: time steps planned per window")
        ->capture_default_str();
    c.solve->add_option("--window-limit", c.solve_options.m_window_limit, "WHCA*: largest number of windows")
        ->capture_default_str();
    // One field serves two solvers with different meanings: a depth for id, a threshold for
    // idastar. -1 lifts the limit in both.
    c.solve->add_option("--limit", c.solve_options.m_limit, "id: depth limit, idastar: threshold limit (-1: none)")
        ->capture_default_str();
    // Kept so that main() can set m_time_limit_given; with no captured default, the help states in
    // words that there is no limit.
    c.time_limit = c.solve->add_option("--time-limit", c.solve_options.m_time_limit,
                                       "Wall-clock seconds the search may take (default: none); "
                                       "exit status 3 when it ends without a plan");
    // 0 is a real choice here (no cap), so it cannot also stand for an absent option. main()
    // passes the difference on as m_max_states_given, and the solvers' own defaults from the help
    // text apply only when nothing was typed.
    c.max_states = c.solve->add_option(
        "--max-states", c.solve_options.m_max_states,
        "Search states astar and lacam may store, id and idastar may visit (0: no cap; default for astar and "
        "lacam: what fits in a quarter of the memory, at most 4096 MB; none for id and idastar); exit status 3 "
        "when the cap ends the search");
    c.solve
        ->add_option("--seed", c.solve_options.m_seed,
                     "Seed of the solvers that randomise (" + seed_Solvers()
                         + "; the others ignore it): a fixed seed gives the same plan on every run")
        ->capture_default_str();
    c.solve->add_option("-o,--output", c.solve_options.m_output, "Solution file to write")->required();
    // The check is against a fixed list of two, not PLAN_FORMATS as in export: solve offers its
    // plain solution file and the visualiser's file, but not moves or tracker.
    c.solve
        ->add_option("--format", c.solve_options.m_format,
                     "solution (the solution file) or visualizer (the MAPF visualiser's result file with every key; "
                     "comp_time is 0 so that a seeded run repeats byte for byte: the time is in --json; grids only)")
        ->check(CLI::IsMember({"solution", "visualizer"}))
        ->capture_default_str();
    c.solve->add_option("--json", c.solve_options.m_json,
                        "Also write the figures as one JSON object to this file; on every exit, with its status "
                        "(solved, no-plan, gave-up, time-limit, memory-limit, error)");
}

// Compress.
void add_CompressCommand(CLI::App &app, Commands &c)
{
    c.compress = app.add_subcommand("compress", "Shorten a solution through a SAT solver");
    c.compress->add_option("INSTANCE", c.compress_options.m_instance, "Instance file")->required();
    c.compress->add_option("SOLUTION", c.compress_options.m_solution, "Solution file of the instance")->required();
    // With --scen the positional INSTANCE is read as a map; SOLUTION remains the second positional
    // either way, which is why the scenario is a named option here and not a third positional as
    // in solve.
    add_ScenarioOptions(c.compress, c.compress_options.m_scen);
    add_RuleOption(c.compress, c.compress_options.m_rule,
                   "of the plan (standard: every method asks the compact encoding, in process only)");
    // Both the check and the error text for a wrong name come from the METHODS table, so a new
    // pass needs no change here.
    c.compress->add_option("--method", c.compress_options.m_method, "The pass to run")
        ->check(CLI::IsMember(names_Of(METHODS)))
        ->capture_default_str();
    c.compress
        ->add_option("--threads", c.compress_options.m_threads,
                     "Worker threads of the shortening passes (compress runs on one)")
        ->capture_default_str();
    c.compress->add_option("--encoding", c.compress_options.m_encoding, "SAT encoding of every query")
        ->check(CLI::IsMember(encoding_Names(true)))
        ->capture_default_str();
    // Its pointer is kept for its count, not its value: the captured default would otherwise look
    // the same as that program typed by hand, and main() needs to know which it was.
    c.sat_solver = c.compress
                       ->add_option("--sat-solver", c.compress_options.m_sat_solver,
                                    "SAT solver program of the program back end, a path or a name "
                                    "looked up on PATH")
                       ->capture_default_str();
    // No default is captured because it depends on another option. When this one is absent, main()
    // sets program if --sat-solver was given and DEFAULT_SAT_BACKEND if not. A typed value wins:
    // --sat-solver X --sat-backend cadical keeps cadical.
    c.sat_backend = c.compress
                        ->add_option("--sat-backend", c.compress_options.m_sat_backend,
                                     sat_BackendHelp() + "; program when --sat-solver is given")
                        ->check(CLI::IsMember({"program", "cadical"}));
    // Counts CPU seconds of one solver call, whereas --timeout below counts wall-clock seconds of
    // the whole pass. -1 is a valid value (no limit), so main() records separately, in
    // m_sat_timeout_given, whether the option was typed.
    c.sat_timeout = c.compress->add_option("--sat-timeout", c.compress_options.m_sat_timeout,
                                           "CPU seconds per solver call (-1: none); default: " + sat_CallHelp());
    c.compress
        ->add_option("--timeout", c.compress_options.m_timeout,
                     "Wall-clock seconds of the pass; a little past it the best valid plan so far is written")
        ->capture_default_str();
    c.compress->add_option("--max-makespan", c.compress_options.m_max_makespan, "Largest makespan of one SAT query")
        ->capture_default_str();
    // Both limits below and this choice bear on the size of one query: local keeps the formula
    // small by leaving out robots that rest in the window, while full grows with the whole graph
    // and reaches --max-cnf-mb sooner.
    c.compress
        ->add_option("--scope", c.compress_options.m_scope,
                     "local: a query encodes only the robots that move in its window, over the vertices they "
                     "can reach (default; small queries on large instances); full: every robot over the whole "
                     "graph")
        ->check(CLI::IsMember({"local", "full"}))
        ->capture_default_str();
    c.compress
        ->add_option("--max-cnf-mb", c.compress_options.m_max_cnf_mb,
                     "A query whose formula would be larger is skipped, never written (0: no limit)")
        ->capture_default_str();
    c.compress->add_option("-o,--output", c.compress_options.m_output, "Solution file to write")->required();
    c.compress->add_option("--json", c.compress_options.m_json,
                           "Also write the figures as one JSON object to this file");
}

// Cnf and pddl.
void add_ModelCommands(CLI::App &app, Commands &c)
{
    c.cnf = app.add_subcommand("cnf", "DIMACS CNF of an instance");
    c.cnf->add_option("INSTANCE", c.cnf_options.m_instance, "Instance file")->required();
    // Required and without a default, unlike in the other commands, and open to all encodings of
    // the table, not only the compressible ones.
    c.cnf->add_option("--encoding", c.cnf_options.m_encoding, "SAT encoding")
        ->check(CLI::IsMember(encoding_Names(false)))
        ->required();
    // Layers are the moments between steps with both ends counted, so a plan of makespan 5 needs 6
    // layers.
    c.cnf->add_option("--layers", c.cnf_options.m_layers, "Time layers (makespan + 1)")->required();
    c.cnf->add_flag("--names", c.cnf_options.m_names, "Variable names in place of numbers (readable, not DIMACS)");
    c.cnf->add_option("--max-cnf-mb", c.cnf_options.m_max_cnf_mb,
                      "Largest file in MB, refused before writing when the estimate is above it (0: no limit; "
                      "default: 4096 or the free space, whichever is less)");
    c.cnf->add_option("-o,--output", c.cnf_options.m_output, "CNF file to write")->required();

    c.pddl = app.add_subcommand("pddl", "PDDL domain and problem of an instance");
    c.pddl->add_option("INSTANCE", c.pddl_options.m_instance, "Instance file")->required();
    // Names a directory, not a file as -o does in most of the other commands, because two files
    // are written. plot does the same.
    c.pddl->add_option("-o,--output", c.pddl_options.m_directory, "Directory for domain.pddl and problem.pddl")
        ->required();
}

// Analyze, verify and render.
void add_PlanCommands(CLI::App &app, Commands &c)
{
    // The three commands below share the PlanOptions type but have an object each, so options of
    // one cannot reach another. Each binds only the fields it offers; the rest, such as the output
    // path in analyze, keep their initial values.
    c.analyze = app.add_subcommand("analyze", "Makespan, distances, trajectories and parallelism of a plan");
    c.analyze->add_option("INSTANCE", c.analyze_options.m_instance, "Instance file")->required();
    c.analyze->add_option("SOLUTION", c.analyze_options.m_solution, "Solution file")->required();
    c.analyze->add_option("--json", c.analyze_options.m_json, "Also write the figures as one JSON object to this file");
    add_RuleOption(c.analyze, c.analyze_options.m_rule, "the plan keeps");

    c.verify = app.add_subcommand("verify", "Exit 0 when the solution is a plan of the instance, 2 when not");
    c.verify->add_option("INSTANCE", c.verify_options.m_instance, "Instance file")->required();
    c.verify->add_option("SOLUTION", c.verify_options.m_solution, "Solution file")->required();
    // Only verify offers the scenario options among these three commands, so a plan can be checked
    // straight against a map and scenario.
    add_ScenarioOptions(c.verify, c.verify_options.m_scen);
    c.verify->add_option("--json", c.verify_options.m_json,
                         "Also write the figures of a valid plan as JSON to this file");
    add_RuleOption(c.verify, c.verify_options.m_rule, "the plan is checked against");

    c.render = app.add_subcommand("render", "SVG animation of a plan");
    c.render->add_option("INSTANCE", c.render_options.m_instance, "Instance file")->required();
    c.render->add_option("SOLUTION", c.render_options.m_solution, "Solution file")->required();
    c.render->add_option("-o,--output", c.render_options.m_output, "SVG file to write")->required();
    add_RuleOption(c.render, c.render_options.m_rule, "the plan keeps");
}

// Export and import-plan.
void add_PlanFormatCommands(CLI::App &app, Commands &c)
{
    // The field is called export_plan because export is a reserved word in C++; the user still
    // types "export".
    c.export_plan = app.add_subcommand(
        "export", "A grid plan for other MAPF tools: visualiser file, move strings or results-tracker record");
    c.export_plan->add_option("INSTANCE", c.export_options.m_instance, "Instance file (a grid)")->required();
    c.export_plan->add_option("SOLUTION", c.export_options.m_solution, "Solution file")->required();
    // The names come from PLAN_FORMATS, which import-plan checks against too, so both directions
    // accept the same set of formats.
    c.export_plan
        ->add_option("--format", c.export_options.m_format,
                     "visualizer: t:(x,y) lines; moves: u/d/l/r/w per agent; tracker: the results tracker's record "
                     "(map_name, scen_type, type_id, agents, lower_cost, solution_cost, solution_plan) as CSV, or "
                     "as JSON when the output name ends in .json")
        ->check(CLI::IsMember(names_Of(PLAN_FORMATS)))
        ->capture_default_str();
    // This option and the next have no captured default: when absent, the names come from what
    // import read, so there is no fixed text to show.
    c.export_plan->add_option("--map-file", c.export_options.m_map_file,
                              "visualizer: the map_file= value (the .map file); tracker: the map_name (default: the "
                              "map import read)");
    c.export_plan->add_option("--scen-file", c.export_options.m_scen_file,
                              "tracker: the scenario (MAP-TYPE-N.scen) giving scen_type and type_id (default: the "
                              "scenario import read)");
    c.export_plan->add_option("--solver", c.export_options.m_solver, "visualizer: the solver= value")
        ->capture_default_str();
    // The check rejects negative times during parsing; 0 passes and means that the time is not
    // known.
    c.export_plan
        ->add_option("--comp-time", c.export_options.m_comp_time_ms,
                     "visualizer: the comp_time= value, milliseconds the plan took (0: not known)")
        ->check(CLI::NonNegativeNumber)
        ->capture_default_str();
    c.export_plan->add_option("--seed", c.export_options.m_seed, "visualizer: the seed= value")->capture_default_str();
    c.export_plan->add_option("-o,--output", c.export_options.m_output, "File to write")->required();
    add_RuleOption(c.export_plan, c.export_options.m_rule, "the plan keeps");

    c.import_plan = app.add_subcommand("import-plan", "A grid plan of another MAPF tool -> solution file");
    c.import_plan->add_option("INSTANCE", c.import_plan_options.m_instance, "Instance file (a grid)")->required();
    c.import_plan
        ->add_option("FILE", c.import_plan_options.m_plan,
                     "Plan in the visualiser or move-string format, or a results-tracker record (CSV)")
        ->required();
    c.import_plan->add_option("--format", c.import_plan_options.m_format, "visualizer, moves or tracker")
        ->check(CLI::IsMember(names_Of(PLAN_FORMATS)))
        ->capture_default_str();
    // Meant for the strict rule, under which a robot may not enter a vertex that is being left in
    // the same step. If A moves 2 to 3 while B moves 1 to 2, A as the head of the chain goes in an
    // earlier sub-step than B.
    c.import_plan->add_flag("--serialize", c.import_plan_options.m_serialize,
                            "Split steps where robots follow each other into sub-steps, chain heads first");
    c.import_plan->add_option("-o,--output", c.import_plan_options.m_output, "Solution file to write")->required();
    add_RuleOption(c.import_plan, c.import_plan_options.m_rule,
                   "the plan is read and checked under (standard: steps with following or rotations are kept as "
                   "they are, no --serialize)");
}

// Bench, bench-run and plot.
void add_BenchCommands(CLI::App &app, Commands &c)
{
    // Nothing is marked as required, because the ways to use the command need different options: a
    // local run takes a suite and a table, --emit-jobs a suite and a file for the lines, --collect
    // a directory and a table. The parser lets every combination through to run_Bench().
    c.bench = app.add_subcommand("bench", "Run a benchmark suite into a CSV table (locally, or as job lines)");
    c.bench->add_option("SUITE", c.bench_options.m_suite, "Suite file (JSON; paths relative to it)");
    c.bench->add_option("-o,--output", c.bench_options.m_output, "Result table (CSV) to append to or collect into");
    c.bench->add_option("--jobs", c.bench_options.m_jobs, "Runs at once")->capture_default_str();
    c.bench->add_option("--max-runs", c.bench_options.m_max_runs, "Refuse a suite that stands for more runs")
        ->capture_default_str();
    c.bench->add_option("--emit-jobs", c.bench_options.m_emit_jobs,
                        "Write one shell command line per run to this file");
    c.bench->add_option("--results-dir", c.bench_options.m_results_dir, "Directory where each job line writes its row");
    c.bench->add_option("--collect", c.bench_options.m_collect, "Merge the row files of this directory into -o");

    // The counterpart of bench: it takes one run as JSON and writes one row file, the kind of file
    // that --collect later merges. RUN and -o must keep matching the job lines that bench writes.
    c.bench_run = app.add_subcommand("bench-run", "One run of a suite (what bench and its job lines call)");
    c.bench_run->add_option("RUN", c.bench_run_options.m_run, "The run, as bench writes it (JSON)")->required();
    c.bench_run->add_option("-o,--output", c.bench_run_options.m_output, "Row file to write")->required();

    c.plot = app.add_subcommand("plot", "SVG charts of a result table: success, makespan ratio, runtime");
    c.plot->add_option("CSV", c.plot_options.m_table, "Result table of bench")->required();
    c.plot->add_option("-o,--output", c.plot_options.m_directory, "Directory for the SVG files")->required();
}

// CLI11 would report a misspelt subcommand as a missing one: false after saying so.
bool is_KnownSubcommand(const CLI::App &app, int argc, char **argv)
{
    // Only the first argument without a leading dash is judged. In "varno-tool -q slove a.txt" the
    // -q is skipped, slove is reported, and a.txt is not looked at. This relies on the app's own
    // options taking no value: with one that did, the value would be mistaken for the subcommand.
    for (int k = 1; k < argc; ++k)
        if (argv[k][0] != '-')
        {
            bool known = false;
            // The empty filter makes CLI11 list all defined subcommands. Without an argument the
            // call would list those already parsed, and there are none before app.parse().
            for (const CLI::App *command : app.get_subcommands({}))
                known = known || command->check_name(argv[k]);
            if (!known)
            {
                fprintf(stderr, "varno-tool: unknown subcommand '%s' (see varno-tool --help)\n", argv[k]);
                return false;
            }
            break;
        }
    // Also reached when there is no such word at all, as in "varno-tool --help" or a bare
    // "varno-tool"; both are left to the parser.
    return true;
}

// -1 when the command line parsed, else the exit status (help and version included).
int parse_CommandLine(CLI::App &app, int argc, char **argv)
{
    // The help and version exceptions derive from CLI::ParseError, so their handlers have to stand
    // before it; otherwise a request for help would be reported as an error with status 1.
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
        // Line breaks in CLI11's message become spaces to keep the failure on one line. The status
        // is a plain 1 and not app.exit(e), which would print in CLI11's own format and return its
        // own error number.
        std::string message = e.what();
        for (char &c : message)
            if (c == '\n')
                c = ' ';
        fprintf(stderr, "varno-tool: %s (see varno-tool --help)\n", message.c_str());
        return 1;
    }
    return -1;
}

// The chosen subcommand; a failure becomes one line on standard error and its exit status.
int run_Chosen(const Commands &c)
{
    // A CLI::App converts to true when it was parsed. main() requires exactly one subcommand, so
    // at most one test succeeds and their order does not matter. A new subcommand needs a line
    // here, or it would parse and then end silently with status 1.
    try
    {
        if (*c.import)
            return run_Import(c.import_options);
        if (*c.generate)
            return run_Generate(c.generate_options);
        if (*c.solve)
            return run_Solve(c.solve_options);
        if (*c.compress)
            return run_Compress(c.compress_options);
        if (*c.cnf)
            return run_Cnf(c.cnf_options);
        if (*c.pddl)
            return run_Pddl(c.pddl_options);
        if (*c.analyze)
            return run_Analyze(c.analyze_options);
        if (*c.verify)
            return run_Verify(c.verify_options);
        if (*c.render)
            return run_Render(c.render_options);
        if (*c.export_plan)
            return run_Export(c.export_options);
        if (*c.import_plan)
            return run_ImportPlan(c.import_plan_options);
        if (*c.bench)
            return run_Bench(c.bench_options);
        if (*c.bench_run)
            return run_BenchRun(c.bench_run_options);
        if (*c.plot)
            return run_Plot(c.plot_options);
    }
    catch (const ToolError &e)
    {
        // Figures already printed may still sit in the buffer; flushing first keeps them ahead of
        // the error line when both streams go to the same place.
        fflush(stdout);
        fprintf(stderr, "varno-tool: %s\n", e.what());
        return e.m_exit_status;
    }
    catch (const std::bad_alloc &)
    {
        // std::bad_alloc is a std::exception, so this handler has to come before the general one
        // to give its own message.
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

} // namespace

// Builds the whole parser, checks the subcommand's name, parses, and only then applies the
// settings and runs the command. Whatever depends on an option being present is worked out between
// the parse and run_Chosen(), since the run functions see only the option structs and not the
// CLI11 objects.
int main(int argc, char **argv)
{
    CLI::App app{"Multirobot relocation on graphs: import or generate instances, solve them, shorten the\n"
                 "plans through a SAT solver, export CNF and PDDL, analyse, verify and render plans.",
                 "varno-tool"};
    app.require_subcommand(1);
    // Lets -q and -v also stand after the subcommand, as in "varno-tool solve a.txt -o b.txt -q".
    // Subcommands take over this setting and the footer from the app when they are created, so
    // both have to be set before the add functions are called.
    app.fallthrough();
    app.footer(EXIT_STATUSES);
    app.set_version_flag("--version", std::string("varno-tool ") + VARNO_TOOL_VERSION);
    bool quiet = false, verbose = false;
    app.add_flag("-q,--quiet", quiet, "No progress lines (the figures are still printed)");
    app.add_flag("-v,--verbose", verbose, "Also the library's own progress texts (dropped otherwise)");
    Commands c;
    add_InstanceCommands(app, c);
    add_SolveCommand(app, c);
    add_CompressCommand(app, c);
    add_ModelCommands(app, c);
    add_PlanCommands(app, c);
    add_PlanFormatCommands(app, c);
    add_BenchCommands(app, c);
    // Has to come before the parse, whose own message for a misspelt name would be about a missing
    // subcommand.
    if (!is_KnownSubcommand(app, argc, argv))
        return 1;
    int status = parse_CommandLine(app, argc, argv);
    // Help and version give 0 and a parse error 1; only -1 goes on to run a command.
    if (status >= 0)
        return status;

    set_Quiet(quiet);
    set_Verbose(verbose);
    init_FileMode();
    // Installed before the command runs, so that files it registers for cleanup are covered from
    // the start; help and parse errors have returned by now.
    install_InterruptCleanup();
    // count() tells how often an option was typed, so a value typed equal to the default still
    // counts as given.
    c.generate_options.m_seed_given = c.seed->count() > 0;
    c.solve_options.m_time_limit_given = c.time_limit->count() > 0;
    // A solver program named on the command line is meant to be used.
    if (c.sat_backend->count() == 0)
        c.compress_options.m_sat_backend = c.sat_solver->count() > 0 ? "program" : DEFAULT_SAT_BACKEND;
    c.solve_options.m_max_states_given = c.max_states->count() > 0;
    c.compress_options.m_sat_timeout_given = c.sat_timeout->count() > 0;
    return run_Chosen(c);
}
