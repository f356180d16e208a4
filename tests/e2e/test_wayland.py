"""The real programs as Wayland clients of a weston compositor started here.

Windows are seen the way the compositor sees them: weston runs with its debug
protocol and `weston-debug scene-graph` lists every mapped top-level surface
with the pid of its client and its title, so nothing is taken from the
program's own word.

The headless backend has no seat (no keyboard, no data device: wl-paste says
"Missing a seat"), so it serves the checks that need no input. Typing and the
clipboard run against weston's X11 backend inside the X server this test runs
under: xdotool's key presses reach weston's window, and weston hands them to
the focused Wayland client through its seat like any keyboard. The programs
themselves never see X: DISPLAY is removed from their environment.
"""

import os
import re
import shutil
import signal
import subprocess
import unittest

import harness
import userinfo_support as ui
from harness import HexloreTestCase, MAIN_TITLE

SOCKET = "hexlore-wayland-0"
OUTPUT_SIZE = (1280, 1024)
# On the X11 backend weston's window leaves a strip of the X screen
# (tests/common/with-x-server.sh: 1280 x 1024) free below it: the pointer can
# leave the window there and come back in.
X11_OUTPUT_SIZE = (1280, 992)
VIEWER_TOPIC_1107 = r"^The New Issue - "
APP_IDS = {"hexlore": "com.brindlecote.Hexlore", "hexlore-help": "com.brindlecote.Hexlore.Help"}
HELP_FILE = "hxlr32.bch"

# Lines the programs may print under Wayland without it being a fault. Each is
# a regular expression for one whole line; report any addition to the lead.
ALLOWED_CONSOLE_LINES = []

# A line of libwayland's protocol log (WAYLAND_DEBUG), not the program's.
PROTOCOL_LINE = re.compile(r"^\[\s*\d+\.\d+\]\s")

_VIEW = re.compile(r"View \d+ \(role xdg_toplevel, PID (\d+), surface ID \d+, "
                   r"top-level window '(.*)' of ([^,]*), 0x[0-9a-f]+\):")
_POSITION = re.compile(r"position: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\)")


def own_lines(text):
    """The program's own console lines, without the protocol log."""
    return [line for line in text.splitlines() if line.strip() and not PROTOCOL_LINE.match(line)]


def console_faults(text):
    """The program's own console lines that are not allowed."""
    return [line for line in own_lines(text)
            if not any(re.fullmatch(p, line) for p in ALLOWED_CONSOLE_LINES)]


class Program:
    """A started program whose console output goes to files, readable while it
    runs (the protocol log tells when a window got the keyboard)."""

    def __init__(self, args, env, folder, name):
        self.out_path = os.path.join(folder, name + ".out")
        self.err_path = os.path.join(folder, name + ".err")
        with open(self.out_path, "wb") as out, open(self.err_path, "wb") as err:
            self.popen = subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL,
                                          stdout=out, stderr=err)
        self.pid = self.popen.pid

    def running(self):
        return self.popen.poll() is None

    def stderr(self):
        with open(self.err_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def kill(self):
        if self.running():
            self.popen.send_signal(signal.SIGKILL)
            self.popen.wait(20)


class Weston:
    """weston on the given backend, its socket in a private runtime folder."""

    def __init__(self, backend, runtime, env, log, size):
        args = ["weston", "--backend=%s-backend.so" % backend, "--socket=" + SOCKET,
                "--idle-time=0", "--no-config", "--debug", "--log=" + log,
                "--width=%d" % size[0], "--height=%d" % size[1]]
        if backend == "x11":
            args.append("--use-pixman")
        self.env = dict(env, XDG_RUNTIME_DIR=runtime)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.log = log
        self.process = Program(args, self.env, os.path.dirname(log), "weston")
        socket = os.path.join(runtime, SOCKET)
        harness.wait_until(self._ready(socket), 30, 0.2, "weston's socket")

    def _ready(self, socket):
        def ready():
            if not self.process.running():
                raise AssertionError("weston ended: " + self.log_text())
            # The socket exists before weston listens; the debug client tells.
            return os.path.exists(socket) and self._scene_graph() is not None
        return ready

    def log_text(self):
        return harness.file_bytes(self.log).decode(errors="replace")

    def _scene_graph(self):
        env = dict(self.env, WAYLAND_DISPLAY=SOCKET)
        try:
            done = subprocess.run(["weston-debug", "scene-graph"], env=env, capture_output=True,
                                  text=True, timeout=20)
        except subprocess.TimeoutExpired:
            return None
        return done.stdout if done.returncode == 0 and "Output" in done.stdout else None

    def toplevels(self):
        """[(pid, title, app id, (x1, y1, x2, y2))] of every mapped top-level."""
        text = self._scene_graph() or ""
        views = []
        lines = text.splitlines()
        for i, line in enumerate(lines):
            m = _VIEW.search(line)
            if not m:
                continue
            box = None
            for following in lines[i + 1:i + 3]:
                p = _POSITION.search(following)
                if p:
                    box = tuple(int(v) for v in p.groups())
            views.append((int(m.group(1)), m.group(2), m.group(3), box))
        return views

    def stop(self):
        self.process.kill()


class WaylandCase(HexloreTestCase):
    """Every test gets its own compositor; the programs talk Wayland only."""

    backend = "headless"
    output_size = OUTPUT_SIZE
    protocol_log = False

    def setUp(self):
        super().setUp()
        self.weston = Weston(self.backend, self.runtime, self.env,
                             os.path.join(self.root, "weston.log"), self.output_size)
        self.addCleanup(self.weston.stop)
        self.env.update({"QT_QPA_PLATFORM": "wayland", "WAYLAND_DISPLAY": SOCKET,
                         "XDG_RUNTIME_DIR": self.runtime})
        self.env.pop("DISPLAY", None)
        if self.protocol_log:
            self.env["WAYLAND_DEBUG"] = "client"
        self.count = 0

    def start(self, *args, program="hexlore"):
        self.count += 1
        p = Program([os.path.join(self.app_dir, program)] + list(args), self.env,
                    self.root, "%s-%d" % (program, self.count))
        self.processes.append(p)
        return p

    def wait_toplevel(self, title, process=None, timeout=30):
        """(pid, title, app id, box) of the first top-level whose title matches
        (of process, if given)."""
        pid = process.pid if process else None

        def find():
            if process is not None and not process.running():
                raise AssertionError("program ended before showing %r: %s"
                                     % (title, "\n".join(own_lines(process.stderr()))))
            for view in self.weston.toplevels():
                if re.search(title, view[1]) and (pid is None or view[0] == pid):
                    return view
            return None
        return harness.wait_until(find, timeout, 0.3, "a window titled %r" % title)

    def wait_no_toplevel(self, pid, timeout=30):
        harness.wait_until(lambda: not [v for v in self.weston.toplevels() if v[0] == pid],
                           timeout, 0.3, "the windows of %d to go" % pid)

    def assert_on_output(self, view):
        x1, y1, x2, y2 = view[3]
        width, height = self.output_size
        self.assertTrue(0 <= x1 < x2 <= width and 0 <= y1 < y2 <= height,
                        "window %r not wholly on the output: %r" % (view[1], view[3]))

    def assert_quiet(self, process, what):
        faults = console_faults(process.stderr())
        self.assertEqual(faults, [], "console output of %s under Wayland" % what)


class ShowWindowsTest(WaylandCase):

    copy_viewer = True

    def test_programs_show_their_windows_without_console_output(self):
        # (case, program, arguments, Sent stored, stored placement, title)
        rows = [
            ("launcher", "hexlore", [], True, None, "^" + re.escape(MAIN_TITLE) + "$"),
            # Placing itself is not allowed: the stored place must be let go
            # of quietly.
            ("launcher at a stored place", "hexlore", [], True,
             {"Left": "6000", "Top": "4500", "Width": "8220", "Height": "3885"},
             "^" + re.escape(MAIN_TITLE) + "$"),
            ("launcher at a stored place off every screen", "hexlore", [], True,
             {"Left": "-30000", "Top": "30000", "Width": "8220", "Height": "3885"},
             "^" + re.escape(MAIN_TITLE) + "$"),
            ("launcher asking for the form", "hexlore", [], False, None,
             "^" + re.escape(ui.WANTED_TITLE) + "$"),
            ("form alone", "hexlore", ["/USER"], False, None, "^Hexlore$"),
            ("viewer at topic 1107", "hexlore-help", ["--context", "1107", "--", HELP_FILE],
             False, None, VIEWER_TOPIC_1107),
        ]
        for case, program, args, sent, placement, title in rows:
            with self.subTest(case):
                shutil.rmtree(self.config, True)
                os.makedirs(self.config)
                if sent:
                    self.mark_sent()
                if placement:
                    self.set_metrics(placement)
                before = harness.file_bytes(self.metrics_file)
                args = [os.path.join(self.app_dir, a) if a == HELP_FILE else a for a in args]
                process = self.start(*args, program=program)
                view = self.wait_toplevel(title, process)
                # Each program names its desktop entry as its app id.
                self.assertEqual(view[2], APP_IDS.get(program, program))
                self.assert_on_output(view)
                # One window at a time: nothing else of this program shows.
                self.assertEqual([v[1] for v in self.weston.toplevels() if v[0] == process.pid],
                                 [view[1]])
                process.kill()
                self.assert_quiet(process, case)
                self.assertEqual(harness.file_bytes(self.metrics_file), before)


class KeyboardCase(WaylandCase):
    """weston on the X11 backend: a seat with a keyboard fed by xdotool."""

    backend = "x11"
    output_size = X11_OUTPUT_SIZE
    protocol_log = True

    def setUp(self):
        super().setUp()
        out = harness.run(["xwininfo", "-root", "-children"]).stdout
        found = re.search(r'(0x[0-9a-f]+) "Weston Compositor', out)
        self.assertTrue(found, out)
        self.weston_window = int(found.group(1), 16)
        # No window manager: the X focus follows the pointer.
        harness.move_pointer(self.output_size[0] // 2, self.output_size[1] // 2)
        harness.run(["xdotool", "windowfocus", str(self.weston_window)])

    def press(self, *keys):
        harness.run(["xdotool", "key", "--clearmodifiers", "--delay", "40"] + list(keys))

    def type_text(self, text):
        # weston takes its keymap from X once: only keys on it can be typed.
        self.assertTrue(text.isascii())
        harness.run(["xdotool", "type", "--delay", "40", text])

    def wait_keyboard(self, process):
        """Until one of the program's windows has the keyboard focus."""
        def has_keyboard():
            events = re.findall(r"wl_keyboard@\d+\.(enter|leave)\(", process.stderr())
            return events and events[-1] == "enter"
        harness.wait_until(has_keyboard, 30, 0.2, "the keyboard to enter the window")

    def paste(self):
        """What another Wayland client reads from the clipboard (bytes)."""
        env = dict(self.env)
        env.pop("WAYLAND_DEBUG", None)
        done = subprocess.run(["wl-paste", "--no-newline"], env=env, capture_output=True,
                              timeout=30)
        return done.stdout if done.returncode == 0 else done.stderr


class ClipboardTest(KeyboardCase):

    def test_copied_block_is_read_by_another_wayland_client(self):
        process = self.start("/USER")
        self.wait_toplevel("^Hexlore$", process)
        self.wait_keyboard(process)
        # Company has the focus with its text selected: typing replaces it.
        self.type_text("Acme Ltd")
        self.press("Tab")
        self.type_text("Ada")
        self.press("alt+c")
        expected = ui.expected_block(COMPANY="Acme Ltd", FIRSTNAME="Ada")
        last = []

        def pasted():
            last[:] = [self.paste()]
            return last[0] == expected

        try:
            harness.wait_until(pasted, 30, 0.5, "the block from wl-paste")
        except AssertionError:
            self.assertEqual(last[0], expected)
        harness.wait_until(lambda: self.publisher_settings().get("UserInfo", {}).get("Sent")
                           == "1", message="Sent=1 in the settings file")
        self.assertTrue(process.running())

        # Done, by its access key, once the form has the keyboard back.
        self.wait_keyboard(process)
        self.press("alt+d")
        self.assertEqual(self.wait_gone(process), 0)
        self.assert_quiet(process, "the form")


class LauncherKeyboardTest(KeyboardCase):

    copy_viewer = True

    def test_done_ends_the_launcher_and_keeps_the_stored_place(self):
        self.mark_sent()
        stored = {"Left": "6000", "Top": "4500", "Width": "8220", "Height": "3885"}
        self.set_metrics(stored)
        process = self.start()
        self.wait_toplevel("^" + re.escape(MAIN_TITLE) + "$", process)
        self.wait_keyboard(process)
        # From the first command four steps along the tab order to Done.
        self.press("Tab", "Tab", "Tab", "Tab", "space")
        self.assertEqual(self.wait_gone(process), 0, "\n".join(own_lines(process.stderr())))
        self.assert_quiet(process, "the launcher")
        self.assertEqual(self.metrics_settings(), stored)

    def point_at(self, process, view, x, y):
        """Puts weston's pointer on output point (x, y), inside the program's
        window view, and waits until weston has told the program so.

        weston's X11 backend moves its pointer by the differences between X
        motion events, from where the pointer last entered its window; a
        missed entry leaves it elsewhere, where a click reaches whatever is
        there (such as the panel's terminal launcher). Entering the window
        afresh at the point gives weston the absolute position."""
        local = (x - view[3][0], y - view[3][1])
        seen = re.compile(r"wl_pointer@\d+\.(?:enter\(\d+, wl_surface@\d+, |motion\(\d+, )"
                          r"(-?[\d.]+), (-?[\d.]+)\)")

        def pointer_there():
            harness.move_pointer(x, self.output_size[1] + 16)
            harness.move_pointer(x, y)

            def told():
                places = seen.findall(process.stderr())
                return places and tuple(round(float(v)) for v in places[-1]) == local
            try:
                return harness.wait_until(told, 5, 0.05, "the pointer in the window")
            except AssertionError:
                return False
        harness.wait_until(pointer_there, 60, 0, "weston's pointer at (%d, %d)" % (x, y))

    def click_close_box(self, process, view):
        # Qt draws the frame itself on weston: its close box is the 18-pixel
        # square at the right end of the 30-pixel title bar, 3 pixels in.
        _, y1, x2, _ = view[3]
        self.point_at(process, view, x2 - 12, y1 + 15)
        harness.run(["xdotool", "click", "1"])

    def test_close_box_ends_the_launcher_storing_only_the_size(self):
        self.mark_sent()
        # A place stored under X11: where this window cannot know its place,
        # that place is kept for the next X11 session.
        self.set_metrics({"Left": "6000", "Top": "4500", "Width": "9000", "Height": "4000"})
        process = self.start()
        view = self.wait_toplevel("^" + re.escape(MAIN_TITLE) + "$", process)
        self.wait_keyboard(process)
        self.click_close_box(process, view)
        self.wait_no_toplevel(process.pid)
        harness.wait_until(lambda: self.metrics_settings().get("Width") == "8220",
                           message="the placement to be stored")
        self.assertEqual(self.metrics_settings(),
                         {"Left": "6000", "Top": "4500", "Width": "8220", "Height": "3885"})
        # Its only window closed, the program ends as it does under X11.
        self.assertEqual(self.wait_gone(process), 0, "\n".join(own_lines(process.stderr())))
        self.assert_quiet(process, "the launcher")

    def test_start_opens_the_new_issue_in_the_viewer(self):
        self.mark_sent()
        process = self.start()
        self.wait_toplevel("^" + re.escape(MAIN_TITLE) + "$", process)
        self.wait_keyboard(process)
        # The first command has the focus.
        self.press("space")
        viewer = self.wait_toplevel(VIEWER_TOPIC_1107)
        self.addCleanup(self.kill_pid, viewer[0])
        self.assertNotEqual(viewer[0], process.pid)
        self.assertEqual(viewer[2], APP_IDS["hexlore-help"])
        self.assertEqual(self.wait_gone(process), 0)
        self.assert_quiet(process, "the launcher")


if __name__ == "__main__":
    unittest.main()
