"""Plans: the solution file, the visualiser file, the checker on faulty plans, compression."""

import os
import random
import threading
import time
import unittest

import varno
from support import BAY_ROWS, MAP, SCEN, ScratchCase, random_grid, tool_verifies

# One agent walking right along a row of three cells.
WALK_ROWS = ["..."]


def walk():
    return varno.Instance.from_grid(WALK_ROWS, [(0, 0)], [(2, 0)])


def solution_text(moves):
    """A solution file with the given (robot, source, target, step) moves (robots from 1)."""
    lines = ["Fine solution", "Length:%d" % len(moves)]
    lines += ["%d # %d ---> %d (%d)" % move for move in moves]
    return "\n".join(lines) + "\n"


class PlanFiles(ScratchCase):
    def test_solution_file_round_trip(self):
        inst = varno.Instance.from_movingai(MAP, SCEN, 10)
        plan = inst.solve("hca", time_limit=20)
        path = self.path("p.sol")
        plan.to_file(path)
        back = varno.Plan.from_file(inst, path)
        self.assertEqual(back.steps(), plan.steps())
        self.assertEqual((back.makespan, back.moves, back.soc, back.solver), (plan.makespan, plan.moves, plan.soc, "file"))
        self.assertTrue(back.verify())
        self.assertTrue(tool_verifies(inst, back, self.dir))
        self.assertEqual(repr(back.instance), repr(inst))

    def test_faulty_plans_read_and_fail_the_check(self):
        inst = walk()
        # Vertex 0 -> 1 -> 2 is the walk; each case breaks it in one way.
        cases = {
            "jump": [(1, 0, 2, 0)],
            "stops short": [(1, 0, 1, 0)],
            "wrong source": [(1, 1, 2, 0), (1, 1, 2, 1)],
        }
        for name, moves in cases.items():
            with self.subTest(name):
                path = self.path(name.replace(" ", "-") + ".sol")
                with open(path, "w") as f:
                    f.write(solution_text(moves))
                plan = varno.Plan.from_file(inst, path)
                self.assertFalse(plan.verify())
                self.assertIsInstance(plan.check(), str)
                self.assertFalse(tool_verifies(inst, plan, self.dir))

    def test_moves_outside_the_instance_are_refused(self):
        inst = walk()
        for name, moves in {"robot 2": [(2, 0, 1, 0)], "vertex 3": [(1, 0, 3, 0)]}.items():
            with self.subTest(name):
                path = self.path("bad.sol")
                with open(path, "w") as f:
                    f.write(solution_text(moves))
                with self.assertRaises(varno.FormatError):
                    varno.Plan.from_file(inst, path)
        with self.assertRaises(FileNotFoundError):
            varno.Plan.from_file(inst, self.path("missing.sol"))
        not_a_solution = self.path("text.sol")
        with open(not_a_solution, "w") as f:
            f.write("hello\n")
        with self.assertRaises(varno.FormatError):
            varno.Plan.from_file(inst, not_a_solution)

    def test_visualizer_text(self):
        inst = varno.Instance.from_grid(["...", "..."], [(0, 0), (2, 1)], [(1, 0), (2, 1)])
        plan = inst.solve("astar")
        path = self.path("plan.txt")
        plan.to_visualizer(path, map_file="two-rows.map")
        with open(path) as f:
            text = f.read()
        self.assertEqual(text.splitlines(), [
            "agents=2", "map_file=two-rows.map", "solver=astar", "solved=1", "soc=1", "soc_lb=1", "makespan=1",
            "makespan_lb=1", "sum_of_loss=1", "sum_of_loss_lb=1", "comp_time=0", "seed=0", "starts=(0,0),(2,1),",
            "goals=(1,0),(2,1),", "solution=", "0:(0,0),(2,1),", "1:(1,0),(2,1),",
        ])
        plan.to_visualizer(path, comp_time=250, seed=9)
        with open(path) as f:
            text = f.read()
        self.assertNotIn("map_file=", text)
        self.assertIn("\ncomp_time=250\nseed=9\nstarts=", text)

    def test_visualizer_refusals(self):
        graph = varno.Instance.from_graph(2, [(0, 1)], [0], [1])
        with self.assertRaises(ValueError):
            graph.solve("astar").to_visualizer(self.path("v.txt"))
        plan = walk().solve("astar")
        with self.assertRaises(ValueError):
            plan.to_visualizer(self.path("v.txt"), map_file="a\nsolved=0")
        with self.assertRaises(OSError):
            plan.to_visualizer(self.path("missing/v.txt"))
        with self.assertRaises(ValueError):
            plan.to_visualizer(self.path("v.txt"), comp_time=-1)
        short = self.path("short.sol")
        with open(short, "w") as f:
            f.write(solution_text([(1, 0, 1, 0)]))
        with self.assertRaises(ValueError):
            varno.Plan.from_file(walk(), short).to_visualizer(self.path("v.txt"))
        os.remove(short)
        with self.assertRaises(OSError):
            plan.to_file(self.path("missing/p.sol"))
        self.assertEqual(os.listdir(self.dir), [])


class Compress(ScratchCase):
    def setUp(self):
        super().setUp()
        # The compressor's private directory goes under TMPDIR, watched here.
        self.tmp = self.path("tmp")
        os.mkdir(self.tmp)
        saved = os.environ.get("TMPDIR")
        os.environ["TMPDIR"] = self.tmp
        self.addCleanup(self._restore, saved)
        self.cwd = os.getcwd()

    def _restore(self, saved):
        if saved is None:
            del os.environ["TMPDIR"]
        else:
            os.environ["TMPDIR"] = saved

    def assert_no_leftovers(self):
        self.assertEqual(os.listdir(self.tmp), [])
        self.assertEqual(os.getcwd(), self.cwd)

    def test_every_method_gives_a_checked_plan_no_longer(self):
        inst = random_grid(random.Random(3), 6, 6, 0.15, 5)
        plan = inst.solve("whca", time_limit=20)
        makespans = []
        for k, method in enumerate(varno.compress_methods()):
            with self.subTest(method):
                backend = ["cadical", "program"][k % 2]
                shorter = plan.compress(method=method, threads=1 + k // 3, time_limit=20, backend=backend)
                self.assertTrue(shorter.verify())
                self.assertTrue(tool_verifies(inst, shorter, self.dir))
                self.assertLessEqual((shorter.makespan, shorter.moves), (plan.makespan, plan.moves))
                self.assertEqual(shorter.solver, "whca+" + method)
                self.assert_no_leftovers()
                makespans.append(shorter.makespan)
        # The WHCA* plan of this grid has room: some pass must find it.
        self.assertLess(min(makespans), plan.makespan)

    def test_back_ends_and_encodings_reach_the_same_makespan(self):
        rng = random.Random(5)
        for trial in range(3):
            inst = random_grid(rng, 5, 5, 0.1, 4)
            plan = inst.solve("whca", time_limit=10)
            makespans = {}
            for backend in ["cadical", "program"]:
                for encoding in varno.encodings():
                    shorter = plan.compress(method="optimize", encoding=encoding, backend=backend, max_makespan=6)
                    self.assertTrue(shorter.verify())
                    makespans[backend, encoding] = shorter.makespan
            with self.subTest(trial=trial):
                self.assertEqual(len(set(makespans.values())), 1, makespans)
        self.assert_no_leftovers()

    def test_time_limit_bounds_both_back_ends(self):
        inst = varno.Instance.from_movingai(MAP, SCEN, 40)
        plan = inst.solve("push-rotate", time_limit=20)
        for backend in ["cadical", "program"]:
            with self.subTest(backend):
                started = time.monotonic()
                shorter = plan.compress(method="deflate", threads=2, time_limit=0.5, backend=backend)
                self.assertLess(time.monotonic() - started, 10.0)
                self.assertTrue(shorter.verify())
                self.assertLessEqual(shorter.makespan, plan.makespan)
                self.assert_no_leftovers()

    def test_bad_arguments_raise(self):
        plan = walk().solve("astar")
        cases = [
            ("method", dict(method="squeeze"), ValueError),
            ("encoding", dict(encoding="unary"), ValueError),
            ("backend", dict(backend="telepathy"), ValueError),
            ("threads", dict(threads=0), ValueError),
            ("max_makespan", dict(max_makespan=0), ValueError),
            ("time_limit", dict(time_limit=-5), ValueError),
            ("sat_timeout", dict(sat_timeout=-1), ValueError),
            ("missing solver", dict(backend="program", sat_solver="no-such-sat-solver"), ValueError),
            ("solver not executable", dict(backend="program", sat_solver=MAP), ValueError),
            ("shell characters", dict(backend="program", sat_solver="/bin/true;touch x"), ValueError),
        ]
        for name, options, error in cases:
            with self.subTest(name), self.assertRaises(error):
                plan.compress(**options)
        self.assert_no_leftovers()

    def test_no_private_directory_is_an_os_error(self):
        plan = varno.Instance.from_grid(BAY_ROWS, [(0, 0), (3, 0)], [(3, 0), (0, 0)]).solve("astar")
        os.environ["TMPDIR"] = self.path("no-such-directory")
        with self.assertRaises(OSError):
            plan.compress(backend="program")
        with self.assertRaises(OSError):
            plan.instance.solve("sat", backend="program")
        # The in-process back end needs no directory.
        self.assertTrue(plan.compress(backend="cadical").verify())
        self.assertEqual(os.getcwd(), self.cwd)

    def test_a_plan_that_does_not_hold_is_refused(self):
        inst = walk()
        path = self.path("jump.sol")
        with open(path, "w") as f:
            f.write(solution_text([(1, 0, 2, 0)]))
        with self.assertRaises(ValueError):
            varno.Plan.from_file(inst, path).compress()

    def test_a_solver_that_answers_nothing_is_a_library_error(self):
        # /bin/true writes no answer file: the compressor reports it and nothing is left.
        plan = varno.Instance.from_grid(BAY_ROWS, [(0, 0), (3, 0)], [(3, 0), (0, 0)]).solve("astar")
        with self.assertRaises(varno.Error) as caught:
            plan.compress(backend="program", sat_solver="/bin/true")
        self.assertNotIsInstance(caught.exception, ValueError)
        self.assert_no_leftovers()

    def test_program_back_end_leaves_the_working_directory_to_other_threads(self):
        # A solver that takes a while, so that the other thread works while it runs.
        solver = self.path("slow-sat")
        with open(solver, "w") as f:
            f.write('#!/bin/sh\nsleep 0.3\nfor a in "$@"; do out=$a; done\necho UNSAT > "$out"\n')
        os.chmod(solver, 0o755)
        plan = varno.Instance.from_grid(BAY_ROWS, [(0, 0), (3, 0)], [(3, 0), (0, 0)]).solve("astar")
        os.chdir(self.dir)
        self.addCleanup(os.chdir, self.cwd)
        done = []
        worker = threading.Thread(target=lambda: done.append(plan.compress(backend="program", sat_solver=solver)))
        worker.start()
        seen = set()
        while worker.is_alive():
            seen.add(os.getcwd())
            plan.to_file("mine.sol")
            with open("notes.txt", "w") as f:
                f.write("kept\n")
            time.sleep(0.01)
        worker.join()
        self.assertEqual(seen, {self.dir})
        self.assertEqual(len(done), 1)
        self.assertTrue(done[0].verify())
        with open(self.path("notes.txt")) as f:
            self.assertEqual(f.read(), "kept\n")
        self.assertEqual(varno.Plan.from_file(plan.instance, self.path("mine.sol")).makespan, plan.makespan)
        self.assertEqual(os.listdir(self.tmp), [])



class StandardRule(ScratchCase):
    """rule="standard": plans of the MAPF benchmarks' rule are made, read and checked as such."""

    def test_a_chain_that_follows_is_a_plan_of_the_standard_rule_only(self):
        # Three agents in a row all move right at once.
        inst = varno.Instance.from_grid(["...."], [(2, 0), (1, 0), (0, 0)], [(3, 0), (2, 0), (1, 0)])
        path = self.path("chain.sol")
        with open(path, "w") as f:
            f.write(solution_text([(1, 2, 3, 0), (2, 1, 2, 0), (3, 0, 1, 0)]))
        standard = varno.Plan.from_file(inst, path, rule="standard")
        self.assertEqual((standard.rule, standard.makespan), ("standard", 1))
        self.assertTrue(standard.verify())
        standard.to_visualizer(self.path("chain.vis"))
        with open(self.path("chain.vis")) as f:
            self.assertTrue(f.read().endswith("0:(2,0),(1,0),(0,0),\n1:(3,0),(2,0),(1,0),\n"))
        strict = varno.Plan.from_file(inst, path)
        self.assertEqual(strict.rule, "strict")
        self.assertIn("is not empty at the start of the step", strict.check())
        compressed = standard.compress(time_limit=10)
        self.assertEqual((compressed.rule, compressed.makespan), ("standard", 1))
        self.assertTrue(compressed.verify())
        # The same moves head first, one a step: strict, and three steps too many for standard.
        serial_path = self.path("serial.sol")
        with open(serial_path, "w") as f:
            f.write(solution_text([(1, 2, 3, 0), (2, 1, 2, 1), (3, 0, 1, 2)]))
        serial = varno.Plan.from_file(inst, serial_path, rule="standard")
        self.assertEqual(serial.makespan, 3)
        for method in ("shorten", "improve"):
            shortened = serial.compress(method=method, time_limit=10)
            self.assertEqual((shortened.rule, shortened.makespan), ("standard", 1), method)
            self.assertTrue(shortened.verify())
        with self.assertRaisesRegex(ValueError, "standard rule"):
            standard.compress(backend="program")
        with self.assertRaisesRegex(ValueError, "does not hold"):
            strict.compress()
        with self.assertRaisesRegex(ValueError, "rule must be"):
            varno.Plan.from_file(inst, path, rule="loose")

    def test_solvers_plan_under_the_rule_they_have(self):
        inst = varno.Instance.from_movingai(MAP, SCEN, 20)
        plan = inst.solve("lacam", time_limit=10, rule="standard")
        self.assertIsNotNone(plan)
        self.assertEqual(plan.rule, "standard")
        self.assertTrue(plan.verify())
        self.assertEqual(inst.solve("lacam", time_limit=10).rule, "strict")
        with self.assertRaisesRegex(ValueError, "strict rule only"):
            inst.solve("hca", rule="standard")
        with self.assertRaisesRegex(ValueError, "rule must be"):
            inst.solve("lacam", rule="Standard")

if __name__ == "__main__":
    unittest.main()
