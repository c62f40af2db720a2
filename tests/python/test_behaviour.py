"""How the module behaves as a neighbour: silent unless asked, several threads at once,
Ctrl-C, and its documentation."""

import io
import os
import pydoc
import signal
import subprocess
import sys
import threading
import time
import unittest
from concurrent.futures import ThreadPoolExecutor

import varno
from support import MAP, SCEN, ScratchCase, hard_for_astar


def child(code, **kwargs):
    """Runs code in a fresh interpreter that imports varno; its output and status."""
    return subprocess.run([sys.executable, "-c", "import varno, sys\n" + code], capture_output=True, text=True,
                          timeout=60, **kwargs)


class Output(ScratchCase):
    def tearDown(self):
        varno.set_output(None)

    # The compressor prints its passes and statistics, the solvers their progress: all of it
    # goes through the sink.
    WORK = ("inst = varno.Instance.from_movingai(%r, %r, 6)\n"
            "plan = inst.solve('whca', time_limit=10)\n"
            "plan.compress(method='optimize', time_limit=10)\n") % (MAP, SCEN)

    def test_nothing_reaches_the_standard_streams_by_default(self):
        run = child(self.WORK)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual((run.stdout, run.stderr), ("", ""))

    def test_text_goes_where_asked(self):
        run = child("varno.set_output(sys.stdout)\n" + self.WORK)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertIn("optimization", run.stdout.lower())
        self.assertEqual(run.stderr, "")

        buffer = io.StringIO()
        varno.set_output(buffer)
        self.assertIs(varno.get_output(), buffer)
        pieces = []
        inst = varno.Instance.from_movingai(MAP, SCEN, 6)
        plan = inst.solve("whca", time_limit=10)
        plan.compress(method="optimize", time_limit=10)
        varno.set_output(pieces.append)
        plan.compress(method="optimize", time_limit=10)
        # The statistics count on from run to run; the first line is the same.
        self.assertGreater(len(buffer.getvalue()), 0)
        self.assertEqual("".join(pieces).splitlines()[0], buffer.getvalue().splitlines()[0])

    def test_bad_targets(self):
        with self.assertRaises(TypeError):
            varno.set_output(5)

        def failing(text):
            raise RuntimeError("sink full")

        varno.set_output(failing)
        plan = varno.Instance.from_movingai(MAP, SCEN, 6).solve("whca", time_limit=10)
        with self.assertRaisesRegex(RuntimeError, "sink full"):
            plan.compress(method="optimize", time_limit=10)


class Threads(unittest.TestCase):
    def test_threads_solving_at_once_give_the_plans_of_one_thread(self):
        instances = [varno.Instance.from_movingai(MAP, SCEN, n, first=n) for n in range(4, 16)]
        serial = [inst.solve("hca", time_limit=20) for inst in instances]
        with ThreadPoolExecutor(max_workers=4) as pool:
            parallel = list(pool.map(lambda inst: inst.solve("hca", time_limit=20), instances))
        for one, other in zip(serial, parallel):
            self.assertTrue(other.verify())
            self.assertEqual(one.steps(), other.steps())

    def test_compressions_on_threads_hold_on_both_back_ends(self):
        # The program back end's calls run at once, each in a private directory of its own; the
        # in-process ones run beside them.
        plan = varno.Instance.from_movingai(MAP, SCEN, 6).solve("whca", time_limit=10)
        backends = ["program", "cadical", "program", "cadical"]
        with ThreadPoolExecutor(max_workers=4) as pool:
            results = list(pool.map(lambda b: plan.compress(method="shorten", time_limit=10, backend=b), backends))
        self.assertTrue(all(result.verify() for result in results))
        self.assertEqual(len({result.makespan for result in results}), 1)

    def test_a_solve_lets_other_threads_run(self):
        ticks = []
        worker = threading.Thread(target=lambda: hard_for_astar().solve("astar", time_limit=1.0))
        worker.start()
        while worker.is_alive():
            ticks.append(time.monotonic())
            time.sleep(0.01)
        worker.join()
        # Held GIL would leave the loop one tick for the whole second.
        self.assertGreater(len(ticks), 20)


class Interrupt(unittest.TestCase):
    def interrupt(self, call):
        """Runs call in a child, sends SIGINT once it is under way; what the child printed."""
        code = ("from support import MAP, SCEN, hard_for_astar\n"
                "print('started', flush=True)\n"
                "try:\n"
                "    " + call + "\n"
                "    print('finished')\n"
                "except KeyboardInterrupt:\n"
                "    print('interrupted')\n")
        process = subprocess.Popen([sys.executable, "-c", "import varno\n" + code], stdout=subprocess.PIPE, text=True)
        try:
            self.assertEqual(process.stdout.readline().strip(), "started")
            time.sleep(0.5)
            started = time.monotonic()
            process.send_signal(signal.SIGINT)
            rest, _ = process.communicate(timeout=30)
            self.assertLess(time.monotonic() - started, 10.0)
            self.assertEqual(process.returncode, 0)
            return rest.strip()
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()

    def test_ctrl_c_stops_a_long_solve(self):
        self.assertEqual(self.interrupt("hard_for_astar().solve('astar')"), "interrupted")

    def test_ctrl_c_stops_a_long_compression(self):
        call = ("varno.Instance.from_movingai(MAP, SCEN, 40).solve('push-rotate')"
                ".compress(method='deflate', time_limit=None, max_makespan=8)")
        self.assertEqual(self.interrupt(call), "interrupted")


class Documentation(unittest.TestCase):
    def test_help_reads_like_the_guide(self):
        text = pydoc.render_doc(varno, renderer=pydoc.plaintext)
        for phrase in ["Instance.from_movingai(map_path, scen_path, agents, first=0)", "plan.compress(",
                       "set_output", "varno.FormatError", "release the GIL"]:
            self.assertIn(phrase, text)
        for name in ["from_movingai", "from_file", "from_grid", "from_graph", "to_file", "solve"]:
            self.assertTrue(getattr(varno.Instance, name).__doc__, name)
        for name in ["verify", "check", "paths", "steps", "compress", "to_file", "to_visualizer"]:
            self.assertTrue(getattr(varno.Plan, name).__doc__, name)

    def test_stub_names_what_the_module_has(self):
        stub = os.path.join(os.path.dirname(varno.__file__), "varno.pyi")
        with open(stub) as f:
            text = f.read()
        public = [name for name in dir(varno) if not name.startswith("_")]
        for name in public:
            self.assertRegex(text, r"(def|class) %s\b" % name)
        for cls in (varno.Instance, varno.Plan):
            for name in dir(cls):
                if not name.startswith("_"):
                    self.assertRegex(text, r"def %s\b" % name, cls.__name__ + "." + name)



class ImportFromTheRepository(unittest.TestCase):
    """The repository's root holds the C++ folder varno/; from there the import still reaches
    the compiled module, or fails saying why, never yielding an empty package."""

    ROOT = os.path.dirname(os.path.abspath(os.environ.get("VARNO_EXAMPLES", os.path.join(os.path.dirname(__file__), "..", "..", "examples"))))

    def run_in_root(self, pythonpath):
        env = dict(os.environ)
        env.pop("PYTHONPATH", None)
        if pythonpath:
            env["PYTHONPATH"] = pythonpath
        return subprocess.run([sys.executable, "-c", "import varno; print(varno.Instance.__name__)"], cwd=self.ROOT,
                              env=env, capture_output=True, text=True, timeout=60)

    def test_the_compiled_module_is_found_past_the_source_folder(self):
        run = self.run_in_root(os.path.dirname(varno.__file__))
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stdout.strip(), "Instance")

    def test_without_the_module_the_import_says_so(self):
        run = self.run_in_root("")
        if run.returncode == 0:
            self.skipTest("a varno module is installed on this machine")
        self.assertIn("ImportError: the varno module is not installed", run.stderr)

if __name__ == "__main__":
    unittest.main()
