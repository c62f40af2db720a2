#!/usr/bin/env python3
"""Plans a MovingAI scenario at growing agent counts, shortens each plan through a SAT solver,
prints the figures and plots the makespan against the number of agents.

    PYTHONPATH=build/python python3 examples/python/makespan_by_agents.py -o makespan.png
    ... --map my.map --scen my.scen --agents 10,20,40 --solver lacam --time-limit 30
"""

import argparse
import os
import sys

import matplotlib

matplotlib.use("Agg")  # no display needed: the chart goes to a file
import matplotlib.pyplot as plt  # noqa: E402

import varno  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--map", default=os.path.join(HERE, "data", "room-16.map"))
    parser.add_argument("--scen", default=os.path.join(HERE, "data", "room-16.scen"))
    parser.add_argument("--agents", default="5,10,20,30,40", help="comma-separated agent counts")
    default_solver = "lacam" if "lacam" in varno.solvers() else "whca"
    parser.add_argument("--solver", default=default_solver, choices=varno.solvers())
    parser.add_argument("--method", default="optimize", choices=varno.compress_methods())
    parser.add_argument("--threads", type=int, default=2)
    parser.add_argument("--time-limit", type=float, default=10.0, help="seconds for each solve and each compression")
    parser.add_argument("-o", "--output", default="makespan-by-agents.png")
    args = parser.parse_args()

    counts = [int(text) for text in args.agents.split(",") if text.strip()]
    rows = []
    print("%6s  %8s %6s %6s  %10s %6s  %11s  %8s" % ("agents", "makespan", "soc", "moves", "compressed", "soc",
                                                     "lower bound", "seconds"))
    for agents in counts:
        instance = varno.Instance.from_movingai(args.map, args.scen, agents)
        plan = instance.solve(args.solver, time_limit=args.time_limit)
        if plan is None:
            print("%6d  no plan within %.0f s" % (agents, args.time_limit))
            continue
        shorter = plan.compress(method=args.method, threads=args.threads, time_limit=args.time_limit)
        assert plan.verify() and shorter.verify()
        rows.append((agents, plan.makespan, shorter.makespan, instance.makespan_lb))
        print("%6d  %8d %6d %6d  %10d %6d  %11d  %8.2f" % (agents, plan.makespan, plan.soc, plan.moves,
                                                           shorter.makespan, shorter.soc, instance.makespan_lb,
                                                           shorter.runtime))
    if not rows:
        print("no instance was solved; nothing to plot", file=sys.stderr)
        return 1

    figure, axes = plt.subplots(figsize=(6, 4))
    axes.plot([r[0] for r in rows], [r[1] for r in rows], marker="o", label=args.solver)
    axes.plot([r[0] for r in rows], [r[2] for r in rows], marker="s", label="%s + %s" % (args.solver, args.method))
    axes.plot([r[0] for r in rows], [r[3] for r in rows], linestyle="--", color="grey", label="lower bound")
    axes.set_xlabel("agents")
    axes.set_ylabel("makespan (steps)")
    axes.set_title(os.path.basename(args.map))
    axes.grid(True, alpha=0.3)
    axes.legend()
    figure.tight_layout()
    figure.savefig(args.output, dpi=100)
    print("chart: %s" % args.output)
    return 0


if __name__ == "__main__":
    sys.exit(main())
