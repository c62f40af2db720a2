#!/usr/bin/env python3
"""The Python module against the command line, and its threads against one thread.

    PYTHONPATH=build/python python3 bench/python/module_bench.py [build/tools/varno-tool/varno-tool]

Prints one table: for each solver and agent count, the time of one solve through the module,
the same solve through varno-tool (a process, reading and writing files), and eight solves on
one thread against the same eight on four threads (the GIL is released during a solve). All
figures of one row come from one run, side by side.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

import varno

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
MAP = os.path.join(ROOT, "examples", "python", "data", "room-16.map")
SCEN = os.path.join(ROOT, "examples", "python", "data", "room-16.scen")
TOOL = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "tools", "varno-tool", "varno-tool")


def best_of(runs, call):
    times = []
    for _ in range(runs):
        started = time.perf_counter()
        call()
        times.append(time.perf_counter() - started)
    return min(times)


def main():
    scratch = tempfile.mkdtemp(prefix="varno-module-bench-")
    try:
        print("%-12s %6s  %10s %10s %7s  %10s %10s %7s" % ("solver", "agents", "module s", "tool s", "ratio",
                                                          "8 serial s", "8 on 4 s", "speedup"))
        for solver in ["hca", "push-rotate", "lacam"]:
            if solver not in varno.solvers():
                continue
            for agents in [10, 20, 40]:
                inst = varno.Instance.from_movingai(MAP, SCEN, agents)
                path = os.path.join(scratch, "i.inst")
                inst.to_file(path)
                module = best_of(5, lambda: inst.solve(solver, time_limit=30))
                command = [TOOL, "--quiet", "solve", path, "--solver", solver, "-o", os.path.join(scratch, "p.sol")]
                tool = best_of(5, lambda: subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
                batch = [inst] * 8
                serial = best_of(3, lambda: [b.solve(solver, time_limit=30) for b in batch])
                with ThreadPoolExecutor(max_workers=4) as pool:
                    threaded = best_of(3, lambda: list(pool.map(lambda b: b.solve(solver, time_limit=30), batch)))
                print("%-12s %6d  %10.4f %10.4f %7.2f  %10.4f %10.4f %7.2f" % (
                    solver, agents, module, tool, tool / module, serial, threaded, serial / threaded))
    finally:
        shutil.rmtree(scratch, True)


if __name__ == "__main__":
    main()
