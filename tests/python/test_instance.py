"""Instances: the four ways to build one, their properties, the instance file, the errors."""

import os
import unittest

import varno
from support import BAY_ROWS, MAP, SCEN, ScratchCase


class GridInstance(unittest.TestCase):
    def test_properties_follow_the_rows(self):
        inst = varno.Instance.from_grid(BAY_ROWS, [(0, 0), (3, 0)], [(3, 0), (0, 0)])
        self.assertTrue(inst.is_grid)
        self.assertEqual((inst.width, inst.height), (4, 2))
        self.assertEqual(inst.vertex_count, 5)
        self.assertEqual(list(inst.vertices), [0, 1, 2, 3, 4])
        self.assertEqual(inst.cells, [(0, 0), (1, 0), (2, 0), (3, 0), (1, 1)])
        self.assertEqual(sorted(inst.edges), [(0, 1), (1, 2), (1, 4), (2, 3)])
        self.assertEqual(inst.agents, 2)
        self.assertEqual(inst.starts, [(0, 0), (3, 0)])
        self.assertEqual(inst.goals, [(3, 0), (0, 0)])
        self.assertEqual(inst.vertex_of((1, 1)), 4)
        self.assertEqual(inst.cell_of(4), (1, 1))
        self.assertEqual(repr(inst), "<varno.Instance: 4x2 grid, 5 vertices, 4 edges, 2 agents>")

    def test_cells_from_numpy(self):
        try:
            import numpy
        except ImportError:
            self.skipTest("numpy is not installed")
        inst = varno.Instance.from_grid(BAY_ROWS, numpy.array([[0, 0], [3, 0]]), [(numpy.int64(3), 0), (0, 0)])
        self.assertEqual(inst.starts, [(0, 0), (3, 0)])
        self.assertEqual(inst.goals, [(3, 0), (0, 0)])

    def test_every_map_character(self):
        inst = varno.Instance.from_grid([".GS@OTW"], [(1, 0)], [(2, 0)])
        self.assertEqual(inst.cells, [(0, 0), (1, 0), (2, 0)])

    def test_vertex_of_refuses_what_is_no_free_cell(self):
        inst = varno.Instance.from_grid(BAY_ROWS, [], [])
        for position in [(0, 1), (4, 0), (-1, 0), (0, 2)]:
            with self.subTest(position=position), self.assertRaises(ValueError):
                inst.vertex_of(position)
        with self.assertRaises(ValueError):
            inst.cell_of(5)
        # What is no position at all is a TypeError that names this call, not another.
        for position in [None, "ab", (1, 2, 3), ((1, 2),)]:
            with self.subTest(position=position), self.assertRaisesRegex(TypeError, "^vertex_of: "):
                inst.vertex_of(position)

    def test_bad_grids_and_agents_raise(self):
        cases = [
            ("no rows", [], [], [], ValueError),
            ("empty row", [""], [], [], ValueError),
            ("ragged", ["...", ".."], [], [], ValueError),
            ("unknown character", ["..x"], [], [], ValueError),
            ("no free cell", ["@@"], [], [], ValueError),
            ("start blocked", BAY_ROWS, [(0, 1)], [(0, 0)], ValueError),
            ("goal outside", BAY_ROWS, [(0, 0)], [(9, 0)], ValueError),
            ("negative cell", BAY_ROWS, [(-1, 0)], [(0, 0)], ValueError),
            ("two starts on a cell", BAY_ROWS, [(0, 0), (0, 0)], [(1, 0), (2, 0)], ValueError),
            ("two goals on a cell", BAY_ROWS, [(0, 0), (1, 0)], [(2, 0), (2, 0)], ValueError),
            ("more starts than goals", BAY_ROWS, [(0, 0), (1, 0)], [(2, 0)], ValueError),
            ("more agents than cells", ["."], [(0, 0), (0, 0)], [(0, 0), (0, 0)], ValueError),
            ("cell not a pair", BAY_ROWS, [(0, 0, 0)], [(1, 0)], TypeError),
            ("cell of floats", BAY_ROWS, [(0.0, 0)], [(1, 0)], TypeError),
            ("starts a string", BAY_ROWS, "ab", [(1, 0)], TypeError),
            ("huge coordinate", BAY_ROWS, [(2 ** 40, 0)], [(1, 0)], ValueError),
        ]
        for name, rows, starts, goals, error in cases:
            with self.subTest(name), self.assertRaises(error):
                varno.Instance.from_grid(rows, starts, goals)


class GraphInstance(unittest.TestCase):
    def test_positions_are_vertex_numbers(self):
        inst = varno.Instance.from_graph(3, [(1, 0), (1, 2)], [0], [2])
        self.assertFalse(inst.is_grid)
        self.assertIsNone(inst.width)
        self.assertIsNone(inst.height)
        self.assertIsNone(inst.cells)
        self.assertEqual(inst.edges, [(0, 1), (1, 2)])
        self.assertEqual((inst.starts, inst.goals), ([0], [2]))
        self.assertEqual((inst.cell_of(2), inst.vertex_of(1)), (2, 1))
        with self.assertRaises(ValueError):
            inst.vertex_of(3)

    def test_bad_graphs_raise(self):
        cases = [
            ("no vertex", 0, [], [], []),
            ("edge outside", 3, [(0, 3)], [], []),
            ("negative vertex", 3, [(-1, 0)], [], []),
            ("loop", 3, [(1, 1)], [], []),
            ("repeated edge", 3, [(0, 1), (1, 0)], [], []),
            ("start outside", 3, [(0, 1)], [3], [0]),
            ("two goals on a vertex", 3, [(0, 1)], [0, 1], [2, 2]),
        ]
        for name, count, edges, starts, goals in cases:
            with self.subTest(name), self.assertRaises(ValueError):
                varno.Instance.from_graph(count, edges, starts, goals)


class InstanceFiles(ScratchCase):
    def test_round_trip_keeps_graph_grid_and_agents(self):
        originals = [
            varno.Instance.from_grid(BAY_ROWS, [(0, 0), (3, 0)], [(3, 0), (0, 0)]),
            varno.Instance.from_graph(4, [(0, 1), (1, 2), (2, 3), (3, 0)], [0, 2], [2, 0]),
            varno.Instance.from_movingai(MAP, SCEN, 12),
        ]
        for k, inst in enumerate(originals):
            with self.subTest(k):
                path = self.path("i%d.inst" % k)
                inst.to_file(path)
                back = varno.Instance.from_file(path)
                for name in ["is_grid", "width", "height", "cells", "vertex_count", "edges", "starts", "goals"]:
                    self.assertEqual(getattr(back, name), getattr(inst, name), name)

    def test_unreadable_and_broken_files(self):
        with self.assertRaises(FileNotFoundError):
            varno.Instance.from_file(self.path("missing.inst"))
        broken = self.path("broken.inst")
        with open(broken, "w") as f:
            f.write("V =\n(0:-1)[1:1:-1]\n(1:-1)[1:2:-1]\nE =\n{0,1} (0)\n")
        with self.assertRaises(varno.FormatError) as caught:
            varno.Instance.from_file(broken)
        # Both families catch it.
        self.assertIsInstance(caught.exception, ValueError)
        self.assertIsInstance(caught.exception, varno.Error)

    def test_paths_holding_a_nul_are_refused(self):
        # The system would open the path cut at the NUL: another file.
        inst = varno.Instance.from_grid(BAY_ROWS, [], [])
        inst.to_file(self.path("x.inst"))
        cut = self.path("x.inst") + "\0y"
        calls = [
            lambda: varno.Instance.from_file(cut),
            lambda: varno.Instance.from_movingai(cut, cut, 1),
            lambda: varno.Plan.from_file(inst, cut),
            lambda: inst.to_file(cut),
        ]
        for call in calls:
            with self.assertRaisesRegex(ValueError, r"holds a NUL byte"):
                call()
        self.assertEqual(os.listdir(self.dir), ["x.inst"])

    def test_writing_where_no_file_can_be_leaves_nothing(self):
        inst = varno.Instance.from_grid(BAY_ROWS, [], [])
        with self.assertRaises(OSError):
            inst.to_file(self.path("no-such-directory/x.inst"))
        with self.assertRaises(OSError):
            inst.to_file(self.dir)
        self.assertEqual(os.listdir(self.dir), [])


class MovingAI(ScratchCase):
    def test_agents_from_the_first_entry_on(self):
        with open(SCEN) as f:
            entries = [line.split("\t") for line in f.read().splitlines()[1:]]
        inst = varno.Instance.from_movingai(MAP, SCEN, 5, first=3)
        self.assertEqual((inst.width, inst.height, inst.agents), (16, 16, 5))
        self.assertEqual(inst.starts, [(int(e[4]), int(e[5])) for e in entries[3:8]])
        self.assertEqual(inst.goals, [(int(e[6]), int(e[7])) for e in entries[3:8]])
        self.assertEqual(varno.Instance.from_movingai(MAP, SCEN, 0).agents, 0)

    def test_errors(self):
        with self.assertRaises(FileNotFoundError):
            varno.Instance.from_movingai(self.path("none.map"), SCEN, 1)
        with self.assertRaises(FileNotFoundError):
            varno.Instance.from_movingai(MAP, self.path("none.scen"), 1)
        for agents, first in [(-1, 0), (1, -1)]:
            with self.assertRaises(ValueError):
                varno.Instance.from_movingai(MAP, SCEN, agents, first)
        with self.assertRaises(varno.FormatError):
            varno.Instance.from_movingai(MAP, SCEN, 41)
        with self.assertRaises(varno.FormatError):
            varno.Instance.from_movingai(SCEN, MAP, 1)
        blocked = self.path("blocked.scen")
        with open(blocked, "w") as f:
            f.write("version 1\n0\troom-16.map\t16\t16\t2\t1\t0\t0\t3\n")
        with self.assertRaises(varno.FormatError):
            varno.Instance.from_movingai(MAP, blocked, 1)


if __name__ == "__main__":
    unittest.main()
