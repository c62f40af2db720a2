#!/usr/bin/env python3
"""Time and memory limits of every run: each registry solver under --time-limit T on large
instances, and every compress method with --threads 4 under an address-space limit.

    bench/limits/limits_sweep.py TOOL [--movingai DIR] [--work DIR] [--limits 1,2,5]
                                 [--solvers a,b] [--instances a,b] [--jobs 2]
                                 [--no-compress] [--memory-kb 4000000] [--rules strict,standard]

One child process per run, at most --jobs at once, each under ulimit -v --memory-kb. Prints
one table row per run: wall seconds against T + 1 s, the solver's own seconds (from --json),
peak resident size, the exit status and the record's status; a plan at the makespan lower
bound is also held against 2 s; --rules adds a row per rule for every solver that plans under
it (the standard rule: lacam, push-rotate, sat). Compress rows: a plan written, peak under the limit. LaCAM
rows (--lacam): peak resident size under --max-states N against the byte bound it stands for
(N configurations of R robots at about 8 R + 200 bytes, at most a quarter of the limit),
beside the run with N = 1 (what the instance and the distance tables take).
"""

import argparse
import concurrent.futures
import json
import os
import random
import re
import resource
import subprocess
import sys
import time

SLACK = 1.0
LOWER_BOUND_SECONDS = 2.0


def limit_Memory(kb):
    def apply():
        resource.setrlimit(resource.RLIMIT_AS, (kb * 1024, kb * 1024))
    return apply


def run_Child(command, kb):
    """Wall seconds, peak RSS in MB, exit status of one child (rusage of that child only)."""
    started = time.monotonic()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                             preexec_fn=limit_Memory(kb))
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.monotonic() - started
    error = child.stderr.read().decode(errors="replace").strip().splitlines()
    child.stderr.close()
    child.returncode = os.waitstatus_to_exitcode(status)
    return wall, usage.ru_maxrss / 1024.0, child.returncode, (error[-1] if error else "")


def solver_Names(tool):
    text = subprocess.run([tool, "solve", "--help"], capture_output=True, text=True).stdout
    match = re.search(r"--solver TEXT:\{([^}]*)\}", text)
    return match.group(1).split(",")


def compress_Methods(tool):
    text = subprocess.run([tool, "compress", "--help"], capture_output=True, text=True).stdout
    match = re.search(r"--method TEXT:\{([^}]*)\}", text)
    return match.group(1).split(",")


def write_OpenMap(work, side, agents, seed=1):
    """A side x side open MovingAI map and a scenario of distinct random starts and goals."""
    name = "open-%d" % side
    map_path = os.path.join(work, name + ".map")
    scen_path = os.path.join(work, name + ".scen")
    if not os.path.exists(scen_path):
        with open(map_path + ".part", "w") as out:
            out.write("type octile\nheight %d\nwidth %d\nmap\n" % (side, side))
            row = "." * side + "\n"
            for _ in range(side):
                out.write(row)
        os.replace(map_path + ".part", map_path)
        rng = random.Random(seed)
        cells = rng.sample(range(side * side), 2 * agents)
        with open(scen_path + ".part", "w") as out:
            out.write("version 1\n")
            for a in range(agents):
                s, g = cells[2 * a], cells[2 * a + 1]
                sx, sy, gx, gy = s % side, s // side, g % side, g // side
                out.write("0\t%s\t%d\t%d\t%d\t%d\t%d\t%d\t%d\n"
                          % (name + ".map", side, side, sx, sy, gx, gy, abs(sx - gx) + abs(sy - gy)))
        os.replace(scen_path + ".part", scen_path)
    return [map_path, scen_path]


def generated(tool, work, name, arguments):
    path = os.path.join(work, name + ".txt")
    if not os.path.exists(path):
        subprocess.run([tool, "generate"] + arguments + ["-o", path], check=True, capture_output=True)
    return path


def instances(tool, movingai, work, wanted):
    """Every instance by name; crowd4000 (100x100, 30 % blocked, 4000 robots: a plan of a million
    moves after the solve) only when named."""
    grid = generated(tool, work, "grid-100-1000", ["--grid", "100x100", "--robots", "1000", "--seed", "1"])
    table = {
        "warehouse": [os.path.join(movingai, "warehouse-10-20-10-2-1.map"),
                      os.path.join(movingai, "warehouse-10-20-10-2-1-gen-1.scen"), "--agents", "1000"],
        "den312d": [os.path.join(movingai, "den312d.map"), os.path.join(movingai, "den312d-gen-1.scen"),
                    "--agents", "1000"],
        "grid100": [grid],
        "open3000": None,
        "crowd4000": None,
    }
    chosen = [name for name in table if (not wanted and name != "crowd4000") or name in wanted]
    if "open3000" in chosen:
        table["open3000"] = write_OpenMap(work, 3000, 1000)
    if "crowd4000" in chosen:
        table["crowd4000"] = [generated(tool, work, "100x100-30%-4000",
                                        ["--grid", "100x100", "--obstacles", "30", "--robots", "4000", "--seed", "2"])]
    return [(name, table[name]) for name in chosen]


def rule_Solvers(tool):
    """The solvers that take --rule standard, as the tool's refusal names them."""
    text = subprocess.run([tool, "solve", "--help"], capture_output=True, text=True).stdout
    match = re.search(r"Movement rule of the plan \(standard: ([^)]*)\)", text)
    return match.group(1).replace(" ", "").split(",") if match else ["lacam", "push-rotate", "sat"]


def solve_Row(tool, work, kb, name, arguments, solver, limit, rule="strict"):
    tag = "%s-%s-%s-%g" % (name, solver, rule, limit)
    plan = os.path.join(work, tag + ".sol")
    record = os.path.join(work, tag + ".json")
    for path in (plan, record):
        if os.path.exists(path):
            os.remove(path)
    command = [tool, "solve"] + arguments + ["--solver", solver, "--rule", rule, "--time-limit", str(limit),
                                             "-o", plan, "--json", record]
    wall, peak, code, error = run_Child(command, kb)
    figures = {}
    try:
        with open(record) as source:
            figures = json.load(source)
    except (OSError, ValueError):
        pass
    at_bound = figures.get("solved") and figures.get("makespan") == figures.get("makespan_lb")
    misses = []
    if wall > limit + SLACK:
        misses.append("time")
    if at_bound and wall > LOWER_BOUND_SECONDS:
        misses.append("lb-time")
    if code not in (0, 3):
        misses.append("exit")
    return [name, solver, rule, "%g" % limit, "%.2f" % wall, "%.2f" % figures.get("runtime_s", float("nan")),
            "%.0f" % peak, str(code), figures.get("status", "-"),
            "%s/%s" % (figures.get("makespan", "-"), figures.get("makespan_lb", "-")),
            ",".join(misses) or "ok", error[:70] if code not in (0,) else ""]


def compress_Row(tool, work, kb, instance, plan, method):
    out = os.path.join(work, "compress-%s.sol" % method)
    if os.path.exists(out):
        os.remove(out)
    command = [tool, "compress", instance, plan, "--method", method, "--threads", "4", "-o", out]
    wall, peak, code, error = run_Child(command, kb)
    written = os.path.exists(out)
    misses = []
    if not written:
        misses.append("no-plan")
    if peak * 1024 >= kb:
        misses.append("memory")
    return [method, "%.1f" % wall, "%.0f" % peak, str(code), "yes" if written else "no", ",".join(misses) or "ok",
            error[:70] if code != 0 else ""]


def lacam_Row(tool, work, kb, name, instance, robots, rule, states, limit):
    tag = "lacam-%s-%s-%d" % (name, rule, states)
    plan, record = os.path.join(work, tag + ".sol"), os.path.join(work, tag + ".json")
    command = [tool, "solve", instance, "--solver", "lacam", "--rule", rule, "--max-states", str(states),
               "--time-limit", str(limit), "-o", plan, "--json", record]
    wall, peak, code, _ = run_Child(command, kb)
    status = "-"
    try:
        with open(record) as source:
            status = json.load(source).get("status", "-")
    except (OSError, ValueError):
        pass
    bound = min(states * (8.0 * robots + 200.0), kb * 1024 / 4.0) / 1048576.0
    return [name, rule, str(states), "%.0f" % bound, "%.0f" % peak, "%.1f" % wall, status]


def lacam_Rows(tool, work, kb, jobs, limit):
    cases = []
    for name, grid, obstacles, robots, seed in (("100x100-30%-4000", "100x100", 30, 4000, 2),
                                                ("32x32-20%-500", "32x32", 20, 500, 3)):
        path = os.path.join(work, name + ".txt")
        if not os.path.exists(path):
            subprocess.run([tool, "generate", "--grid", grid, "--obstacles", str(obstacles), "--robots",
                            str(robots), "--seed", str(seed), "-o", path], check=True, capture_output=True)
        for rule in ("strict", "standard"):
            for states in (1, 5000, 20000, 200000):
                cases.append((name, path, robots, rule, states))
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        return list(pool.map(lambda case: lacam_Row(tool, work, kb, *case, limit), cases))


def print_Table(header, rows):
    widths = [max(len(str(row[i])) for row in [header] + rows) for i in range(len(header))]
    print("| " + " | ".join(h.ljust(w) for h, w in zip(header, widths)) + " |")
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for row in rows:
        print("| " + " | ".join(str(c).ljust(w) for c, w in zip(row, widths)) + " |")
    sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("tool")
    parser.add_argument("--movingai", default="/work/shared/movingai")
    parser.add_argument("--work", default="/tmp/varno-limits-sweep")
    parser.add_argument("--limits", default="1,2,5")
    parser.add_argument("--solvers", default="")
    parser.add_argument("--instances", default="")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--memory-kb", type=int, default=4000000)
    parser.add_argument("--rules", default="strict", help="strict, standard or both, comma-separated")
    parser.add_argument("--no-compress", action="store_true")
    parser.add_argument("--no-solve", action="store_true")
    parser.add_argument("--lacam", type=float, default=0.0,
                        help="also the LaCAM byte-bound rows, each run under this time limit (0: none)")
    args = parser.parse_args()
    tool = os.path.abspath(args.tool)
    os.makedirs(args.work, exist_ok=True)
    limits = [float(x) for x in args.limits.split(",")]
    solvers = args.solvers.split(",") if args.solvers else solver_Names(tool)
    chosen = instances(tool, args.movingai, args.work, args.instances.split(",") if args.instances else [])
    print("load: %s" % os.getloadavg().__repr__())
    if not args.no_solve:
        rules = args.rules.split(",")
        both = rule_Solvers(tool) if "standard" in rules else []
        jobs = [(name, arguments, solver, limit, rule) for name, arguments in chosen for solver in solvers
                for rule in rules if rule == "strict" or solver in both for limit in limits]
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            rows = list(pool.map(lambda job: solve_Row(tool, args.work, args.memory_kb, *job), jobs))
        print_Table(["instance", "solver", "rule", "T", "wall s", "solve s", "peak MB", "exit", "status", "makespan/lb",
                     "check", "last error line"], rows)
    if not args.no_compress:
        grid = os.path.join(args.work, "grid-100-1000.txt")
        plan = os.path.join(args.work, "grid-100-1000-lacam.sol")
        subprocess.run([tool, "solve", grid, "--solver", "lacam", "--time-limit", "30", "-o", plan], check=True,
                       capture_output=True)
        methods = compress_Methods(tool)
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            rows = list(pool.map(lambda method: compress_Row(tool, args.work, args.memory_kb, grid, plan, method),
                                 methods))
        print_Table(["method", "wall s", "peak MB", "exit", "plan written", "check", "last error line"], rows)
    if args.lacam > 0:
        rows = lacam_Rows(tool, args.work, args.memory_kb, args.jobs, args.lacam)
        print_Table(["instance", "rule", "max-states", "bound MB", "peak MB", "wall s", "status"], rows)
    print("load: %s" % os.getloadavg().__repr__())


if __name__ == "__main__":
    main()
