"""What the module's test suites share: the example data, scratch directories, the C++ tool."""

import os
import random
import shutil
import subprocess
import tempfile
import unittest

import varno

EXAMPLES = os.environ.get("VARNO_EXAMPLES", os.path.join(os.path.dirname(__file__), "..", "..", "examples"))
MAP = os.path.join(EXAMPLES, "python", "data", "room-16.map")
SCEN = os.path.join(EXAMPLES, "python", "data", "room-16.scen")
TOOL = os.environ.get("VARNO_TOOL", "")

# A corridor with one bay: the two agents must pass each other through the bay.
BAY_ROWS = ["....", "@.@@"]


class ScratchCase(unittest.TestCase):
    """A fresh directory per test, removed afterwards."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="varno-python-test-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def path(self, name):
        return os.path.join(self.dir, name)


def tool_verifies(instance, plan, directory):
    """Whether varno-tool's checker, a separate program, accepts the plan."""
    if not TOOL:
        raise unittest.SkipTest("VARNO_TOOL is not set")
    inst, sol = os.path.join(directory, "check.inst"), os.path.join(directory, "check.sol")
    instance.to_file(inst)
    plan.to_file(sol)
    run = subprocess.run([TOOL, "--quiet", "verify", inst, sol], capture_output=True, text=True, timeout=60)
    return run.returncode == 0


def hard_for_astar():
    """Ten agents reversing their order on a 4x4 grid: far more states than A* visits in a minute."""
    cells = [(x, y) for y in range(4) for x in range(4)]
    return varno.Instance.from_grid(["...."] * 4, cells[:10], list(reversed(cells))[:10])


def random_grid(rng, width, height, obstacles, agents):
    """A grid with the given share of blocked cells and agents on distinct free cells, or None
    when too few cells are free."""
    rows = ["".join("@" if rng.random() < obstacles else "." for _ in range(width)) for _ in range(height)]
    free = [(x, y) for y in range(height) for x in range(width) if rows[y][x] == "."]
    if len(free) < agents:
        return None
    return varno.Instance.from_grid(rows, rng.sample(free, agents), rng.sample(free, agents))


def adjacent(instance, a, b):
    if instance.is_grid:
        return abs(a[0] - b[0]) + abs(a[1] - b[1]) == 1
    return (a, b) in instance.edges or (b, a) in instance.edges
