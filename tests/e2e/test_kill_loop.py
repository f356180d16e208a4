"""No lost writes: SIGKILL at random moments while settings are being saved
leaves a file that parses and holds either the old or the new value.

The random delays are seeded; the seed is printed and HEXLORE_KILL_SEED
repeats a run. settings_writer (tests/killloop) is looked for in
HEXLORE_TEST_BIN_DIR, else in the build tree's tests/bin beside bin/.
"""

import os
import random
import re
import select
import signal
import subprocess
import sys
import time
import unittest

import harness
from harness import HexloreTestCase, MAIN_TITLE

WRITER_ITERATIONS = 60
LAUNCHER_ITERATIONS = 20
# Upper bounds in wall time; the counts above are met well within them.
WRITER_TIME_LIMIT = 240
LAUNCHER_TIME_LIMIT = 300
MAX_DELAY = 0.050

APP = "Brindlecote\\Hexlore"
SECTION = "Settings"
KEY = "Value"
# Different lengths: a value cut short is neither.
OLD = "old " + "o" * 200
NEW = "new " + "n" * 900
FILLER = {"Key%04d" % i: "filler value %d:" % i + "f" * (i % 50) for i in range(2000)}

SEED = int(os.environ.get("HEXLORE_KILL_SEED") or int(time.time() * 1000) % 1000000)
print("kill loop seed: %d (HEXLORE_KILL_SEED=%d repeats it)" % (SEED, SEED), file=sys.stderr)

_LINE = re.compile(r"^(\[[^\]\r\n]*\]|[^=\[\r\n][^=\r\n]*=[^\r\n]*|)$")


def writer_path():
    folder = os.environ.get("HEXLORE_TEST_BIN_DIR") or os.path.join(
        harness.BIN_DIR, os.pardir, "tests", "bin")
    return os.path.normpath(os.path.join(folder, "settings_writer"))


def parse_problems(data):
    """Why data is not a whole settings file as Qt writes it; [] when it is."""
    if not data:
        return ["the file is empty"]
    if not data.endswith(b"\n"):
        return ["the last line is cut short: %r" % data[-40:]]
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as e:
        return ["not UTF-8: %s" % e]
    return ["line %d: %r" % (n, line) for n, line in enumerate(text.split("\n")[:-1], 1)
            if not _LINE.match(line)]


class KillLoopCase(HexloreTestCase):

    def check_file(self, path, app, section, expected, context):
        """The file parses (here and for QSettings); each key of section
        holds one of its allowed values. Returns the parsed file."""
        data = harness.file_bytes(path)
        self.assertIsNotNone(data, "%s: the file is gone" % context)
        self.assertEqual(parse_problems(data), [], context)
        parsed = harness.read_settings(path)
        for key, allowed in expected.items():
            self.assertIn(parsed.get(section, {}).get(key), allowed,
                          "%s: %s/%s" % (context, section, key))
            read = subprocess.run([self.writer, "read", app, section, key], env=self.env,
                                  capture_output=True, text=True, timeout=60)
            self.assertEqual(read.returncode, 0, "%s: QSettings: %s" % (context, read.stderr))
            self.assertIn(read.stdout.rstrip("\n"), allowed, context)
        return parsed

    def setUp(self):
        super().setUp()
        self.writer = writer_path()
        self.assertTrue(os.access(self.writer, os.X_OK),
                        "%s is missing: build the tests/killloop folder" % self.writer)


class WriterKillLoopTest(KillLoopCase):

    def wait_saving(self, writer):
        """Until the writer reports its first save done."""
        ready, _, _ = select.select([writer.stdout], [], [], 60)
        self.assertTrue(ready, "the writer never started saving")
        line = writer.stdout.readline()
        if line != b"saving\n":
            writer.wait(10)
            self.fail("the writer ended: %r %r" % (line, writer.stderr.read()))

    def test_killed_writer_leaves_old_or_new_value(self):
        rng = random.Random(SEED)
        harness.write_settings(self.publisher_file, {
            "UserInfo": {"Sent": "1"}, "Filler": FILLER, SECTION: {KEY: OLD}})
        context = lambda n: "seed %d, iteration %d" % (SEED, n)
        started = time.monotonic()
        iterations = 0
        leftovers = set()
        while iterations < WRITER_ITERATIONS and time.monotonic() - started < WRITER_TIME_LIMIT:
            iterations += 1
            writer = subprocess.Popen([self.writer, "write", APP, SECTION, KEY, "0", NEW, OLD],
                                      env=self.env, stdout=subprocess.PIPE,
                                      stderr=subprocess.PIPE)
            try:
                self.wait_saving(writer)
                time.sleep(rng.uniform(0, MAX_DELAY))
                writer.send_signal(signal.SIGKILL)
                self.assertEqual(writer.wait(20), -signal.SIGKILL, context(iterations))
            finally:
                if writer.poll() is None:
                    writer.kill()
                    writer.wait(20)
                writer.stdout.close()
                writer.stderr.close()
            parsed = self.check_file(self.publisher_file, APP, SECTION, {KEY: (OLD, NEW)},
                                     context(iterations))
            self.assertEqual(parsed.get("Filler"), FILLER, context(iterations))
            self.assertEqual(parsed.get("UserInfo"), {"Sent": "1"}, context(iterations))
            leftovers |= set(os.listdir(os.path.dirname(self.publisher_file)))
        print("writer kill loop: %d iterations in %.1f s, seed %d; files seen beside it: %s"
              % (iterations, time.monotonic() - started, SEED, sorted(leftovers)),
              file=sys.stderr)
        self.assertGreaterEqual(iterations, 50, "too few iterations within the time limit")


class LauncherKillLoopTest(KillLoopCase):
    """The real launcher killed right after its close box was pressed,
    while it stores its window's placement."""

    def test_killed_while_storing_its_placement(self):
        rng = random.Random(SEED)
        self.start_window_manager()
        self.mark_sent()
        old = {"Left": "3000", "Top": "1500", "Width": "8220", "Height": "3885"}
        self.set_metrics(old)
        section = "Window Metrics"
        started = time.monotonic()
        # What each kill left: nothing saved yet, some keys, all of them.
        outcomes = {"old": 0, "mixed": 0, "new": 0}
        iterations = 0
        while iterations < LAUNCHER_ITERATIONS and \
                time.monotonic() - started < LAUNCHER_TIME_LIMIT:
            iterations += 1
            context = "seed %d, iteration %d" % (SEED, iterations)
            process, win = self.start_main()
            harness.wait_until(lambda: any(harness.frame_extents(win)),
                               message="the window manager's frame")
            harness.wait_painted(win)
            # Somewhere else each time, so the stored values change.
            target = (rng.randrange(50, 600), rng.randrange(50, 600))
            harness.run(["xdotool", "windowmove", "--sync", str(win), str(target[0]),
                         str(target[1])])
            harness.wait_until(lambda: harness.outer_position(win) != (
                int(old["Left"]) // 15, int(old["Top"]) // 15), message="the window to move")
            x, y = harness.outer_position(win)
            new = {"Left": str(x * 15), "Top": str(y * 15), "Width": "8220", "Height": "3885"}
            # The close box's key is sent without waiting for it: the saves
            # follow within milliseconds, and the kill must be able to land
            # before, among or after them.
            harness.focus(win)
            key = subprocess.Popen(["xdotool", "key", "--clearmodifiers", "alt+F4"])
            time.sleep(rng.uniform(0, MAX_DELAY))
            process.kill()
            key.wait(20)
            allowed = {k: (old[k], new[k]) for k in old}
            self.check_file(self.metrics_file, "Hexlore", section,
                            {MAIN_TITLE + " " + k: v for k, v in allowed.items()}, context)
            stored = self.metrics_settings()
            outcomes["old" if stored == old else "new" if stored == new else "mixed"] += 1
            old = stored
        print("launcher kill loop: %d iterations in %.1f s, seed %d, %s"
              % (iterations, time.monotonic() - started, SEED, outcomes), file=sys.stderr)
        self.assertEqual(iterations, LAUNCHER_ITERATIONS, "too few iterations within the time limit")


if __name__ == "__main__":
    unittest.main()
