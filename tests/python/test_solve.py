"""Solving: every solver by name, the options and their errors, no plan, and what every plan
holds on many generated grids."""

import random
import time
import unittest

import varno
from support import BAY_ROWS, MAP, SCEN, ScratchCase, adjacent, hard_for_astar, random_grid, tool_verifies


OPEN_SQUARE = varno.Instance.from_grid(["...", "...", "..."], [(0, 0), (2, 2)], [(2, 2), (0, 0)])

# Prioritised solvers: they may give up where a plan exists.
INCOMPLETE = {"whca", "hca"}


def swap_in_bay():
    return varno.Instance.from_grid(BAY_ROWS, [(0, 0), (3, 0)], [(3, 0), (0, 0)])


class EverySolver(ScratchCase):
    def test_each_solver_plans_and_both_checkers_agree(self):
        # Two agents on an open square stand in each other's way only briefly: every solver
        # plans it. Passing in the bay needs one to step aside, which the prioritised solvers
        # may not find.
        self.assertGreater(len(varno.solvers()), 0)
        for solver in varno.solvers():
            for name, inst in [("square", OPEN_SQUARE), ("bay", swap_in_bay())]:
                with self.subTest(solver=solver, instance=name):
                    plan = inst.solve(solver, time_limit=20)
                    if plan is None and (name == "bay" and solver in INCOMPLETE):
                        continue
                    self.assertIsNotNone(plan)
                    self.assertTrue(plan.verify())
                    self.assertIsNone(plan.check())
                    self.assertEqual(plan.solver, solver)
                    self.assertGreaterEqual(plan.runtime, 0.0)
                    self.assertTrue(tool_verifies(inst, plan, self.dir))

    def test_default_solver_is_lacam(self):
        plan = swap_in_bay().solve()
        self.assertEqual(plan.solver, "lacam")
        self.assertTrue(plan.verify())

    def test_lacam_without_a_time_limit_returns(self):
        # The Ctrl-C flag once made the deadline look set, and the refiner then took half of
        # "forever"; the test's own timeout would catch that.
        plan = varno.Instance.from_movingai(MAP, SCEN, 30).solve("lacam")
        self.assertIsNotNone(plan)
        self.assertTrue(plan.verify())

    def test_movingai_instance_plans_and_verifies_with_the_tool(self):
        inst = varno.Instance.from_movingai(MAP, SCEN, 15)
        plan = inst.solve("hca", time_limit=20)
        self.assertIsNotNone(plan)
        self.assertTrue(tool_verifies(inst, plan, self.dir))

    def test_a_seed_repeats_the_plan(self):
        inst = varno.Instance.from_movingai(MAP, SCEN, 40)
        for solver in ("lacam", "push-rotate"):
            with self.subTest(solver=solver):
                first = inst.solve(solver, seed=11)
                self.assertTrue(first.verify())
                self.assertEqual(first.steps(), inst.solve(solver, seed=11).steps())
        # Every solver takes it, as varno-tool's solve does; those without a generator ignore it.
        bay = swap_in_bay()
        self.assertEqual(bay.solve("astar", seed=1).steps(), bay.solve("astar", seed=2).steps())

    def test_options_reach_the_solver(self):
        inst = swap_in_bay()
        for solver, options in [("astar", dict(heuristic="trivial")), ("astar", dict(heuristic="placement")),
                                ("whca", dict(window=2, window_limit=50)), ("astar", dict(state_limit=100000))]:
            with self.subTest(solver=solver, **options):
                target = OPEN_SQUARE if solver in INCOMPLETE else inst
                plan = target.solve(solver, **options)
                self.assertTrue(plan.verify())
        self.assertIsNotNone(inst.solve("id", limit=20))
        # Too small a depth limit leaves ID without a plan.
        self.assertIsNone(inst.solve("id", limit=2))


class SolveErrors(unittest.TestCase):
    def test_bad_arguments_raise(self):
        inst = swap_in_bay()
        cases = [
            ("unknown solver", ("no-such",), {}, ValueError),
            ("unknown option", ("whca",), {"colour": 1}, TypeError),
            ("unknown heuristic", ("whca",), {"heuristic": "guess"}, ValueError),
            ("heuristic not a string", ("whca",), {"heuristic": 1}, TypeError),
            ("window 0", ("whca",), {"window": 0}, ValueError),
            ("window_limit 0", ("whca",), {"window_limit": 0}, ValueError),
            ("window a float", ("whca",), {"window": 2.5}, TypeError),
            ("limit below -1", ("id",), {"limit": -2}, ValueError),
            ("state_limit negative", ("astar",), {"state_limit": -1}, ValueError),
            ("negative time", ("whca", -1), {}, ValueError),
            ("infinite time", ("whca", float("inf")), {}, ValueError),
            ("time not a number", ("whca", "10"), {}, TypeError),
            ("sat option to a search solver", ("whca",), {"backend": "cadical"}, TypeError),
            ("search option to sat", ("sat",), {"window": 4}, TypeError),
            ("sat backend", ("sat",), {"backend": "abacus"}, ValueError),
            ("sat encoding", ("sat",), {"encoding": "puzzle"}, ValueError),
            ("sat program missing", ("sat",), {"backend": "program", "sat_solver": "no-such-sat"}, ValueError),
            ("sat max_makespan", ("sat",), {"max_makespan": -2}, ValueError),
            ("negative seed", ("lacam",), {"seed": -1}, ValueError),
            ("seed a float", ("lacam",), {"seed": 1.5}, TypeError),
        ]
        for name, args, options, error in cases:
            with self.subTest(name), self.assertRaises(error):
                inst.solve(*args, **options)

    def test_unknown_solver_message_lists_the_names(self):
        with self.assertRaises(ValueError) as caught:
            swap_in_bay().solve("sat-typo")
        for name in varno.solvers():
            self.assertIn(name, str(caught.exception))


class NoPlan(unittest.TestCase):
    def test_unreachable_goal_gives_none(self):
        two_components = varno.Instance.from_graph(4, [(0, 1), (2, 3)], [0], [3])
        self.assertIsNone(two_components.makespan_lb)
        self.assertIsNone(two_components.soc_lb)
        for solver in varno.solvers():
            with self.subTest(solver):
                self.assertIsNone(two_components.solve(solver, time_limit=5))

    def test_rotation_on_a_full_ring_has_no_plan(self):
        ring = varno.Instance.from_graph(10, [(k, (k + 1) % 10) for k in range(10)], list(range(8)),
                                         list(reversed(range(8))))
        self.assertIsNone(ring.solve("astar", time_limit=20))

    def test_limits_end_the_search(self):
        inst = hard_for_astar()
        started = time.monotonic()
        self.assertIsNone(inst.solve("astar", time_limit=0.2))
        self.assertLess(time.monotonic() - started, 5.0)
        self.assertIsNone(inst.solve("astar", state_limit=50))


class OptimalMakespan(unittest.TestCase):
    def test_sat_is_never_longer_than_any_other_solver(self):
        rng = random.Random(7)
        for trial in range(8):
            inst = random_grid(rng, 4, 4, 0.1, 4)
            backend = ["cadical", "program"][trial % 2]
            best = inst.solve("sat", time_limit=20, backend=backend)
            others = [inst.solve(solver, time_limit=5) for solver in ["astar", "push-rotate", "lacam", "whca"]
                      if solver in varno.solvers()]
            with self.subTest(trial=trial):
                self.assertIsNotNone(best)
                self.assertTrue(best.verify())
                self.assertTrue(best.optimal)
                self.assertGreaterEqual(best.makespan, inst.makespan_lb)
                for other in others:
                    if other is not None:
                        self.assertIsNone(other.optimal)
                        self.assertLessEqual(best.makespan, other.makespan)

    def test_time_limit_ends_the_sat_search_on_both_back_ends(self):
        # Without the limit the search runs for minutes; with it the best plan known comes back,
        # its optimality not proved (or none when the bounds had none yet).
        inst = varno.Instance.from_movingai(MAP, SCEN, 40)
        for backend in ["cadical", "program"]:
            with self.subTest(backend):
                started = time.monotonic()
                plan = inst.solve("sat", time_limit=0.5, backend=backend)
                self.assertLess(time.monotonic() - started, 10.0)
                if plan is not None:
                    self.assertTrue(plan.verify())
                    if plan.makespan > inst.makespan_lb:
                        self.assertFalse(plan.optimal)

    def test_a_makespan_cap_below_the_optimum_gives_none(self):
        inst = swap_in_bay()
        best = inst.solve("sat")
        self.assertIsNone(inst.solve("sat", max_makespan=best.makespan - 1))


class GeneratedPlans(unittest.TestCase):
    def test_every_plan_holds_on_generated_grids(self):
        rng = random.Random(19)
        solved = 0
        for trial in range(40):
            inst = random_grid(rng, rng.randint(3, 9), rng.randint(3, 9), 0.2, rng.randint(1, 8))
            if inst is None:
                continue
            solver = ["whca", "hca"][trial % 2]
            plan = inst.solve(solver, time_limit=5)
            if plan is None:
                continue
            solved += 1
            with self.subTest(trial=trial, solver=solver):
                self.assertTrue(plan.verify(), plan.check())
                paths = plan.paths()
                self.assertEqual(len(paths), inst.agents)
                changes, soc = 0, 0
                for agent, path in enumerate(paths):
                    self.assertEqual(len(path), plan.makespan + 1)
                    self.assertEqual(path[0], inst.starts[agent])
                    self.assertEqual(path[-1], inst.goals[agent])
                    last = 0
                    for t in range(1, len(path)):
                        if path[t] != path[t - 1]:
                            self.assertTrue(adjacent(inst, path[t - 1], path[t]))
                            changes += 1
                            last = t
                    soc += last
                self.assertEqual(changes, plan.moves)
                self.assertEqual(soc, plan.soc)
                self.assertLessEqual(inst.makespan_lb, plan.makespan)
                self.assertLessEqual(inst.soc_lb, plan.soc)
                steps = plan.steps()
                self.assertEqual(len(steps), plan.makespan)
                self.assertEqual(sum(len(step) for step in steps), plan.moves)
                for t, step in enumerate(steps):
                    for agent, source, target in step:
                        self.assertEqual((paths[agent][t], paths[agent][t + 1]), (source, target))
        self.assertGreater(solved, 10)


if __name__ == "__main__":
    unittest.main()
