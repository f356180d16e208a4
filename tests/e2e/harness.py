"""Drives the real hexlore executables under the X server the test runs in.

Every test gets a fresh application folder (copies of the built programs and
recording stand-ins for the companion programs), fresh user folders, and
helpers to find windows, click controls by their designed twips position,
read the clipboard from another process and read the real settings files.

Environment (set by tests/e2e/CMakeLists.txt):
  HEXLORE_BIN_DIR         folder with hexlore, hexlore-help and hxlr32.bch
  HEXLORE_SOURCE_DIR      the source tree
  HEXLORE_SCREENSHOT_DIR  where screenshot() saves PNGs (optional)
  HEXLORE_TEST_SHARE      "K/N": this process runs the K-th of N shares of
                          the file's tests and table rows; "timed": only its
                          timed tests (optional; unset, it runs everything)

Module-level helpers (stable API):
  twips(value)                        twips -> pixels at 96 DPI
  run(args)                           subprocess.run with output captured
  wait_until(predicate, timeout, ...) polls until predicate() is truthy
  MAIN_WINDOW_DESIGN                  the main window's controls as designed
  MAIN_WINDOW_CAPTIONS                {caption: control} of its buttons
  main_window_controls()              {control: (left, top, width, height)} in
                                      absolute client twips
  read_settings(path) / write_settings(path, sections)
  file_bytes(path)                    bytes of a file, None when missing
  search_windows(name, pid, visible, class_name)
  window_name(win), window_pid(win), window_class(win)
  window_geometry(win)                client (x, y, width, height), absolute
  frame_extents(win)                  (left, right, top, bottom) of the frame
                                      a window manager drew, zeros without one
  is_viewable(win)                    the window is mapped and visible
  click_at(win, x, y), click_twips(win, left, top, width, height)
  move_pointer(x, y), pointer_position()
  press(win, *keys), type_text(win, text)
  screenshot(win, name), window_image(win, path)
  wait_painted(win)                   until a new window shows its content
  differing_pixels(png_a, png_b)
  region_intensity(png, x, y, w, h)   (min, max) grey level 0..1 of a region
  clipboard_text()
  MapMonitor                          records every top-level window mapped
                                      on the display while it runs

Shares: a file whose tests wait long (the launcher's five-second wait, say)
runs as several processes, each under an X server of its own, so that the
waits overlap (tests/e2e/CMakeLists.txt says how many). Each test method goes
to one share; a method decorated @row_table runs in every share and takes its
rows through self.share(rows); a method decorated @timed, which measures the
program's timing, runs in a process of its own that ctest runs alone.

HexloreTestCase (one application folder per test; see its methods):
  folder_name, copy_viewer            class attributes
  share(rows)                         the rows of a @row_table this process runs
  start(*args, program=...)           -> Process
  start_main(*args)                   -> (Process, main window)
  wait_window(name, process), wait_gone(process)
  describe_windows(process)           every window of a process, for messages
  wait_any_window(process, ...)       first visible window of a process
  start_window_manager(), close_with_window_manager(win)
  watch_maps()                        -> MapMonitor started now
  publisher_file, metrics_file, publisher_settings(), metrics_settings()
  set_publisher(section, key, value), mark_sent(), set_metrics(values)
  add_recorder(name), recorded_calls(name), wait_recorded_calls(name, n),
  clear_recorded_calls(name)          a recorder logs one list of arguments
                                      per start (CALL_END ends each record)
  add_path_recorder(name), path_recorded_calls(name),
  wait_path_recorded_calls(name, n)
  click_main(win, control), show_tab(win, index)
                                      control: a name ("cmdEMail(0)") or a
                                      button's caption ("Hexlore E-Mail")
  kill_pid(pid)                       ends a detached program by its pid
  kill_all()                          kills every program the test started
  wait_real_viewer(timeout)           -> (window, pid) of the real viewer showing
                                      the newsletter, killed at cleanup
"""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest
import urllib.parse
import zlib

BIN_DIR = os.environ.get("HEXLORE_BIN_DIR", "")
SOURCE_DIR = os.environ.get("HEXLORE_SOURCE_DIR", "")
SCREENSHOT_DIR = os.environ.get("HEXLORE_SCREENSHOT_DIR", "")
TWIPS_PER_PIXEL = 15
TEST_SHARE = os.environ.get("HEXLORE_TEST_SHARE", "")
MAIN_TITLE = "Hexlore '97"
# The main window's client area at 96 DPI (8220 x 3885 twips).
MAIN_CLIENT_SIZE = (548, 259)
# Where its client area sits when nothing is stored (1860, 2280 twips).
MAIN_DESIGNED_POS = (124, 152)

# The companion programs, as the launcher names them in its folder.
VIEWER = "hexlore-help"
DOWNLOAD = "issuegrab.exe"
MAIL = "zozediza-32.exe"
# The User Information form: client 8850 x 6495 twips at 96 DPI (untitled, so
# found by its size), and its Done button in twips of that client area.
FORM_SIZE = (590, 433)
FORM_DONE = (6660, 5130, 1785, 345)


def row_table(method):
    """Marks a test method whose table rows are spread over the shares."""
    method.row_table = True
    return method


def timed(method):
    """Marks a test method that measures the program's timing: with shares,
    it runs only in the process that ctest runs alone."""
    method.timed = True
    return method


def _share():
    """(index, count) of this process's share, "timed", or None for all."""
    if not TEST_SHARE or TEST_SHARE == "timed":
        return TEST_SHARE or None
    index, count = (int(v) for v in TEST_SHARE.split("/"))
    if not 1 <= index <= count:
        raise ValueError("HEXLORE_TEST_SHARE=%r" % TEST_SHARE)
    return index - 1, count


def _share_of(key, count):
    # A stable spread: the same test lands in the same share on every run.
    return zlib.crc32(key.encode()) % count


def twips(value):
    return int(round(value / TWIPS_PER_PIXEL))


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, timeout=60, **kwargs)


def wait_until(predicate, timeout=20.0, interval=0.1, message="condition"):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + message)
        time.sleep(interval)


# --- the main window as designed, written out here and not read from the
# program's own layout table: a wrong value there must not move the clicks too.

# control: (container, left, top, width, height) in twips within the container.
MAIN_WINDOW_DESIGN = {
    "VideoSoftElastic1": ("frmMain", 0, 0, 8220, 3885),
    "VideoSoftElastic2": ("VideoSoftElastic1", -30, -30, 3495, 3915),
    "cmdDone": ("VideoSoftElastic1", 780, 3450, 1785, 405),
    "tabMain": ("VideoSoftElastic1", 3360, 0, 4875, 3885),
    "vseTab(0)": ("tabMain", 45, 330, 4785, 3510),
    "cmdNews(0)": ("vseTab(0)", 870, 390, 3075, 435),
    "cmdNews(1)": ("vseTab(0)", 870, 960, 3075, 435),
    "cmdNews(2)": ("vseTab(0)", 870, 1530, 3075, 435),
    "cmdNews(3)": ("vseTab(0)", 870, 2130, 3075, 435),
    "vseTab(1)": ("tabMain", 45, 330, 4785, 3510),
    "vseTab(2)": ("vseTab(1)", 0, 0, 4785, 3510),
    "cmdEMail(0)": ("vseTab(2)", 870, 390, 3015, 465),
    "cmdEMail(1)": ("vseTab(2)", 870, 1020, 3015, 465),
    "vseTab(3)": ("tabMain", 345, 330, 4785, 3510),
    "cmdCustom(0)": ("vseTab(3)", 960, 270, 3015, 465),
    "cmdCustom(1)": ("vseTab(3)", 960, 840, 3015, 465),
}

# The buttons by their captions, for tests that speak of what the reader sees.
MAIN_WINDOW_CAPTIONS = {
    "Done": "cmdDone",
    "Start Hexlore": "cmdNews(0)",
    "Download New Issue": "cmdNews(1)",
    "Order/Renew Your Subscription": "cmdNews(2)",
    "Order Hexlore Book": "cmdNews(3)",
    "Hexlore E-Mail": "cmdEMail(0)",
    "User Information Form": "cmdEMail(1)",
    "Glyphbox": "cmdCustom(0)",
    "Quillnote": "cmdCustom(1)",
}


def main_window_controls():
    """Absolute client positions (twips) of the main window's controls."""
    def absolute(name):
        if name == "frmMain":
            return 0, 0
        parent, left, top, _, _ = MAIN_WINDOW_DESIGN[name]
        px, py = absolute(parent)
        return px + left, py + top

    return {name: (*absolute(name), design[3], design[4])
            for name, design in MAIN_WINDOW_DESIGN.items()}


# --- settings files as Qt writes them (keys and sections %-escaped)

def _unescape(text):
    return urllib.parse.unquote(text)


def read_settings(path):
    """{section: {key: value}} of a settings file, or {} when it is missing."""
    result = {}
    if not os.path.exists(path):
        return result
    section = None
    with open(path, encoding="utf-8", errors="replace") as f:
        for raw in f:
            line = raw.rstrip("\r\n")
            if line.startswith("[") and line.endswith("]"):
                section = _unescape(line[1:-1])
                result.setdefault(section, {})
            elif "=" in line and section is not None:
                key, value = line.split("=", 1)
                if len(value) >= 2 and value.startswith('"') and value.endswith('"'):
                    value = value[1:-1]
                result[section][_unescape(key)] = value
    return result


def _escape(text):
    return urllib.parse.quote(text, safe="_-.")


def write_settings(path, sections):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        for section, values in sections.items():
            f.write("[%s]\n" % _escape(section))
            for key, value in values.items():
                f.write("%s=%s\n" % (_escape(key), value))
            f.write("\n")


def write_spoiled(test, path, data, mode=None, folder_mode=None):
    """Writes a settings file as damaged data, with the file's and its
    folder's permission bits if given; the folder's are back to normal before
    the test's folders are removed."""
    folder = os.path.dirname(path)
    os.makedirs(folder, exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    if mode is not None:
        os.chmod(path, mode)
    if folder_mode is not None:
        os.chmod(folder, folder_mode)
        test.addCleanup(os.chmod, folder, 0o755)


def file_bytes(path):
    """The exact content of a file, or None when it does not exist."""
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


# --- X helpers

def search_windows(name=None, pid=None, visible=True, class_name=None):
    """Window ids matching all given criteria (name and class are regexes).

    With neither name nor class, every window of the pid is listed, untitled
    ones included (without a pid: every titled window).
    """
    # xdotool ORs its criteria unless told otherwise.
    args = ["xdotool", "search", "--all"]
    if visible:
        args.append("--onlyvisible")
    if pid is not None:
        args += ["--pid", str(pid)]
    if name is not None and class_name is not None:
        args += ["--name", name, "--class", class_name]
        pattern = None
    elif name is not None:
        args += ["--name"]
        pattern = name
    elif class_name is not None:
        args += ["--class"]
        pattern = class_name
    elif pid is None:
        args += ["--name"]
        pattern = "."
    else:
        # The pid alone lists its windows, untitled ones included.
        pattern = None
    if pattern is not None:
        args.append(pattern)
    out = run(args).stdout.split()
    return [int(w) for w in out]


def window_name(win):
    return run(["xdotool", "getwindowname", str(win)]).stdout.rstrip("\n")


def window_pid(win):
    out = run(["xdotool", "getwindowpid", str(win)]).stdout.strip()
    return int(out) if out.isdigit() else None


def window_class(win):
    """(instance, class) of WM_CLASS, or None."""
    out = run(["xprop", "-id", str(win), "WM_CLASS"]).stdout
    names = re.findall(r'"([^"]*)"', out)
    return tuple(names[:2]) if len(names) >= 2 else None


def window_geometry(win):
    """(x, y, width, height) of the client area, x and y absolute."""
    out = run(["xwininfo", "-id", str(win)]).stdout
    get = lambda label: int(re.search(label + r":\s+(-?\d+)", out).group(1))
    return (get("Absolute upper-left X"), get("Absolute upper-left Y"), get("Width"), get("Height"))


def is_viewable(win):
    return "IsViewable" in run(["xwininfo", "-id", str(win)]).stdout


def frame_extents(win):
    """(left, right, top, bottom) of a window manager's frame; zeros without one."""
    out = run(["xprop", "-id", str(win), "_NET_FRAME_EXTENTS"]).stdout
    numbers = re.findall(r"-?\d+", out.split("=", 1)[1]) if "=" in out else []
    return tuple(int(n) for n in numbers[:4]) if len(numbers) >= 4 else (0, 0, 0, 0)


def allowed_actions(win):
    """What the window manager lets the user do with win: the names of
    _NET_WM_ALLOWED_ACTIONS without their "_NET_WM_ACTION_" prefix."""
    out = run(["xprop", "-id", str(win), "_NET_WM_ALLOWED_ACTIONS"]).stdout
    return set(re.findall(r"_NET_WM_ACTION_(\w+)", out))


# Bits of _MOTIF_WM_HINTS: its functions, then its decorations.
MWM_FUNCTIONS = {"all": 0x1, "resize": 0x2, "move": 0x4, "minimize": 0x8,
                 "maximize": 0x10, "close": 0x20}
MWM_DECORATIONS = {"all": 0x1, "border": 0x2, "resizeh": 0x4, "title": 0x8,
                   "menu": 0x10, "minimize": 0x20, "maximize": 0x40}


def motif_hints(win):
    """(functions, decorations) a window asks of the window manager, as the
    names of their _MOTIF_WM_HINTS bits; None for a part it leaves open."""
    out = run(["xprop", "-id", str(win), "_MOTIF_WM_HINTS"]).stdout
    numbers = [int(n, 0) for n in re.findall(r"0x[0-9a-f]+|\d+", out.split("=", 1)[-1])]
    if "=" not in out or len(numbers) < 3:
        return None, None
    flags, functions, decorations = numbers[:3]

    def names(bits, table):
        return {name for name, bit in table.items() if bits & bit}

    return (names(functions, MWM_FUNCTIONS) if flags & 0x1 else None,
            names(decorations, MWM_DECORATIONS) if flags & 0x2 else None)


def outer_position(win):
    """Top-left of the window's frame: what a stored placement is about."""
    x, y, _, _ = window_geometry(win)
    left, _, top, _ = frame_extents(win)
    return x - left, y - top


def _supporting_wm_check(win):
    """The window named by win's _NET_SUPPORTING_WM_CHECK, or None."""
    args = ["xprop", "-root"] if win is None else ["xprop", "-id", str(win)]
    found = re.search(r"_NET_SUPPORTING_WM_CHECK\(WINDOW\): window id # (0x[0-9a-f]+)",
                      run(args + ["_NET_SUPPORTING_WM_CHECK"]).stdout)
    return int(found.group(1), 16) if found else None


def _window_manager_running():
    # A killed window manager leaves the root's property behind; the check
    # window it names goes with it, and a live one names itself.
    check = _supporting_wm_check(None)
    return check is not None and _supporting_wm_check(check) == check


def click_at(win, x, y):
    """Clicks at client pixel (x, y) of a window."""
    gx, gy, _, _ = window_geometry(win)
    move_pointer(gx + x, gy + y)
    run(["xdotool", "click", "1"])


def pointer_position():
    out = run(["xdotool", "getmouselocation", "--shell"]).stdout
    values = dict(line.split("=", 1) for line in out.split() if "=" in line)
    return int(values.get("X", -1)), int(values.get("Y", -1))


def move_pointer(x, y):
    """Moves the pointer to an absolute position and waits until it is there."""
    # "mousemove --sync" waits for a motion that never comes when the pointer
    # is already in place, so poll for the position instead.
    run(["xdotool", "mousemove", str(x), str(y)])
    wait_until(lambda: pointer_position() == (x, y), 10, 0.02, "the pointer to move")


def click_twips(win, left, top, width, height):
    click_at(win, twips(left + width / 2), twips(top + height / 2))


def focus(win):
    """Gives a window the keyboard focus, through the window manager if any."""
    if _window_manager_running():
        run(["xdotool", "windowactivate", "--sync", str(win)])
    else:
        run(["xdotool", "windowfocus", "--sync", str(win)])


def press(win, *keys):
    """Real key presses (XTEST) into a window after giving it the focus."""
    focus(win)
    run(["xdotool", "key", "--clearmodifiers"] + list(keys))


def type_text(win, text):
    focus(win)
    run(["xdotool", "type", "--delay", "20", text])


def wait_painted(win, timeout=20):
    """Waits until a newly mapped window shows more than one flat colour."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "window.png")

        def painted():
            window_image(win, path)
            if not os.path.exists(path):
                return False
            _, _, width, height = window_geometry(win)
            low, high = region_intensity(path, 0, 0, width, height)
            return high - low > 0.2

        wait_until(painted, timeout, 0.2, "window %d to be painted" % win)


def screenshot(win, name):
    """Saves a PNG of a window into the build tree for people to look at."""
    if not SCREENSHOT_DIR:
        return None
    wait_painted(win)
    os.makedirs(SCREENSHOT_DIR, exist_ok=True)
    path = os.path.join(SCREENSHOT_DIR, name + ".png")
    run(["import", "-window", str(win), path])
    return path


def window_image(win, path):
    """Grabs a window's client area into path (for comparing or measuring)."""
    run(["import", "-window", str(win), path])
    return path


def differing_pixels(png_a, png_b):
    """How many pixels two pictures of the same size differ in."""
    out = run(["compare", "-metric", "AE", png_a, png_b, "null:"]).stderr.split()
    return int(float(out[0]))


def region_intensity(png, x, y, width, height):
    """(darkest, lightest) grey level, 0..1, within a region of a picture."""
    out = run(["convert", png, "-crop", "%dx%d+%d+%d" % (width, height, x, y), "+repage",
               "-colorspace", "Gray", "-format", "%[fx:minima] %[fx:maxima]", "info:"]).stdout
    low, high = out.split()
    return float(low), float(high)


def clipboard_text():
    """The clipboard as another program pastes it, as bytes."""
    result = subprocess.run(["xclip", "-o", "-selection", "clipboard"],
                            capture_output=True, timeout=20)
    return result.stdout if result.returncode == 0 else None


class MapMonitor:
    """Records the top-level windows mapped on the display while it runs.

    Listens on the root window's substructure, so it sees windows mapped
    before a window manager reparents them and, without one, every window.
    """

    PROBE = "_HEXLORE_E2E_PROBE"

    def __init__(self, env=None):
        self.log = tempfile.NamedTemporaryFile(prefix="hexlore-maps-", suffix=".log", delete=False)
        # xev writes through stdio: into a file it would buffer its events
        # for kilobytes, so line buffering makes them visible at once.
        self.popen = subprocess.Popen(["stdbuf", "-oL", "xev", "-root", "-event", "substructure",
                                       "-event", "property"],
                                      stdout=self.log, stderr=subprocess.DEVNULL, env=env)
        # The probe's property change shows up once xev listens.
        def ready():
            run(["xprop", "-root", "-f", self.PROBE, "8s", "-set", self.PROBE, "1"])
            return "PropertyNotify" in self._text()
        wait_until(ready, 30, 0.2, "the map monitor to listen")

    def _text(self):
        with open(self.log.name, encoding="utf-8", errors="replace") as f:
            return f.read()

    def mapped(self):
        """Ids of the windows mapped so far, in order."""
        return [int(w, 16) for w in re.findall(r"MapNotify event.*\n.*?window (0x[0-9a-f]+)",
                                               self._text())]

    def stop(self):
        if self.popen.poll() is None:
            self.popen.terminate()
            self.popen.wait(10)
        self.log.close()
        try:
            os.unlink(self.log.name)
        except FileNotFoundError:
            pass


class Process:
    """A started program; killed at clean-up if it is still running."""

    def __init__(self, args, env, cwd=None):
        self.popen = subprocess.Popen(args, env=env, cwd=cwd, stdin=subprocess.DEVNULL,
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.pid = self.popen.pid
        self._output = None

    def running(self):
        return self.popen.poll() is None

    def wait(self, timeout=20):
        return self.popen.wait(timeout=timeout)

    @property
    def returncode(self):
        return self.popen.returncode

    def kill(self):
        if self.running():
            self.popen.send_signal(signal.SIGKILL)
        self.output()

    def output(self):
        """(stdout, stderr) of an ended program (may be called repeatedly)."""
        if self._output is None:
            out, err = self.popen.communicate(timeout=20)
            self._output = (out.decode(errors="replace"), err.decode(errors="replace"))
        return self._output


# Ends the record of one start; a line no argument the tests pass can be.
CALL_END = "::end of call::"

RECORDER = """#!/bin/sh
# Stand-in for a companion program: records its arguments, one per line.
dir=$(dirname "$0")
name=$(basename "$0")
{
  for a in "$@"; do printf '%%s\\n' "$a"; done
  printf '%%s\\n' '""" + CALL_END + """'
} >> "$dir/$name.log"
%s
"""


def _read_calls(path):
    if not os.path.exists(path):
        return []
    with open(path) as f:
        chunks = f.read().split(CALL_END + "\n")
    return [c.splitlines() for c in chunks[:-1]]


class HexloreTestCase(unittest.TestCase):
    """A fresh application folder and user folders per test.

    folder_name: name of the application folder (blanks and quotes allowed).
    copy_viewer: copy the real hexlore-help (with its viewer module) and
                 hxlr32.bch beside hexlore.
    """

    folder_name = "hexlore app"
    copy_viewer = False

    def setUp(self):
        self._skip_unless_in_share()
        self.root = tempfile.mkdtemp(prefix="hexlore-e2e-")
        self.addCleanup(shutil.rmtree, self.root, True)
        self.app_dir = os.path.join(self.root, self.folder_name)
        os.makedirs(self.app_dir)
        shutil.copy2(os.path.join(BIN_DIR, "hexlore"), self.app_dir)
        # The launcher's form print module, loaded from beside it on Print.
        shutil.copy2(os.path.join(BIN_DIR, "libhexlore-form-print.so"), self.app_dir)
        # Its reader of a downloaded issue, loaded when there is one.
        shutil.copy2(os.path.join(BIN_DIR, "libhexlore-issue-identity.so"), self.app_dir)
        if self.copy_viewer:
            shutil.copy2(os.path.join(BIN_DIR, "hexlore-help"), self.app_dir)
            shutil.copy2(os.path.join(BIN_DIR, "libhexlore-help-viewer.so"), self.app_dir)
            shutil.copy2(os.path.join(BIN_DIR, "libhexlore-help-print.so"), self.app_dir)
            shutil.copy2(os.path.join(BIN_DIR, "hxlr32.bch"), self.app_dir)
        self.home = os.path.join(self.root, "home")
        self.config = os.path.join(self.home, ".config")
        self.runtime = os.path.join(self.root, "runtime")
        self.bin_overrides = os.path.join(self.root, "path-bin")
        for d in (self.config, self.runtime, self.bin_overrides):
            os.makedirs(d)
        os.chmod(self.runtime, 0o700)
        self.env = dict(os.environ)
        self.env.update({
            "HOME": self.home,
            "XDG_CONFIG_HOME": self.config,
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
            "XDG_RUNTIME_DIR": self.runtime,
            "PATH": self.bin_overrides + os.pathsep + os.environ.get("PATH", ""),
            "QT_QPA_PLATFORM": "xcb",
        })
        for name in ("SESSION_MANAGER", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                     "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_FONT_DPI"):
            self.env.pop(name, None)
        self.processes = []
        # Registered first so that it runs last: windows go before the folders.
        self.addCleanup(self.kill_all)

    def _skip_unless_in_share(self):
        share = _share()
        if share is None:
            return
        method = getattr(self, self._testMethodName)
        if getattr(method, "timed", False) != (share == "timed"):
            self.skipTest("runs in another share")
        if share != "timed" and not getattr(method, "row_table", False) \
                and _share_of(self.id(), share[1]) != share[0]:
            self.skipTest("runs in another share")

    def share(self, rows):
        """The rows of a @row_table test that this process runs."""
        share = _share()
        rows = list(rows)
        if not isinstance(share, tuple):
            return rows
        index, count = share
        start = _share_of(self.id(), count)
        return [row for i, row in enumerate(rows) if (start + i) % count == index]

    def kill_all(self):
        """Kills every program the test started (also done at clean-up)."""
        for p in reversed(self.processes):
            p.kill()

    # settings
    @property
    def publisher_file(self):
        return os.path.join(self.config, "Brindlecote", "Hexlore.conf")

    @property
    def metrics_file(self):
        return os.path.join(self.config, "Hexlore.conf")

    def publisher_settings(self):
        return read_settings(self.publisher_file)

    def metrics_settings(self):
        """The main window's stored placement: {"Left": text, ...} as stored."""
        section = read_settings(self.metrics_file).get("Window Metrics", {})
        prefix = MAIN_TITLE + " "
        return {k[len(prefix):]: v for k, v in section.items() if k.startswith(prefix)}

    def set_publisher(self, section, key, value):
        data = read_settings(self.publisher_file)
        data.setdefault(section, {})[key] = value
        write_settings(self.publisher_file, data)

    def mark_sent(self):
        self.set_publisher("UserInfo", "Sent", "1")

    @property
    def help_file(self):
        return os.path.join(self.app_dir, "hxlr32.bch")

    def set_metrics(self, values):
        """Stores the main window's placement, e.g. {"Left": "1860", ...}."""
        data = read_settings(self.metrics_file)
        data["Window Metrics"] = {MAIN_TITLE + " " + k: v for k, v in values.items()}
        write_settings(self.metrics_file, data)

    # companions
    def add_recorder(self, name, extra_shell=""):
        """A recording stand-in named name in the application folder."""
        path = os.path.join(self.app_dir, name)
        with open(path, "w") as f:
            f.write(RECORDER % extra_shell)
        os.chmod(path, 0o755)
        return path

    def recorded_calls(self, name):
        """[[arg, ...], ...]: one list per start of the stand-in."""
        return _read_calls(os.path.join(self.app_dir, name + ".log"))

    def wait_recorded_calls(self, name, count=1, timeout=20):
        return wait_until(lambda: (lambda c: c if len(c) >= count else None)(
            self.recorded_calls(name)), timeout, message="%d start(s) of %s" % (count, name))

    def clear_recorded_calls(self, name):
        path = os.path.join(self.app_dir, name + ".log")
        if os.path.exists(path):
            os.unlink(path)

    def add_path_recorder(self, name):
        """A recording stand-in found first on PATH (e.g. xdg-open)."""
        path = os.path.join(self.bin_overrides, name)
        with open(path, "w") as f:
            f.write(RECORDER.replace('"$dir/$name.log"', '"%s"' % (path + ".log")) % "")
        os.chmod(path, 0o755)
        return path

    def path_recorded_calls(self, name):
        return _read_calls(os.path.join(self.bin_overrides, name + ".log"))

    def wait_path_recorded_calls(self, name, count=1, timeout=20):
        return wait_until(lambda: (lambda c: c if len(c) >= count else None)(
            self.path_recorded_calls(name)), timeout, message="%d start(s) of %s" % (count, name))

    # programs
    def start(self, *args, program="hexlore"):
        p = Process([os.path.join(self.app_dir, program)] + list(args), self.env)
        self.processes.append(p)
        return p

    def start_main(self, *args, timeout=20):
        """Starts hexlore and waits for its main window: (process, window)."""
        process = self.start(*args)
        return process, self.wait_window(MAIN_TITLE, process, timeout)

    def wait_window(self, name, process=None, timeout=20):
        """The first visible window titled exactly name (of process, if given)."""
        pattern = "^" + re.escape(name) + "$"

        def find():
            if process is not None and not process.running():
                out, err = process.output()
                raise AssertionError("program ended before showing %r: %s" % (name, err))
            wins = search_windows(pattern, pid=process.pid if process else None)
            # xdotool also matches other name properties (e.g. the class).
            wins = [w for w in wins if window_name(w) == name]
            return wins[0] if wins else None

        try:
            return wait_until(find, timeout, message="window %r" % name)
        except AssertionError as error:
            raise AssertionError("%s; windows of the program: %s" % (
                error, self.describe_windows(process))) from None

    def describe_windows(self, process):
        """Every window of a process (mapped or not), for failure messages."""
        if process is None:
            return "?"
        found = []
        for win in search_windows(pid=process.pid, visible=False):
            state = re.search(r"Map State:\s+(\S+)", run(["xwininfo", "-id", str(win)]).stdout)
            found.append("%d %r %s %s" % (win, window_name(win), state and state.group(1),
                                          window_geometry(win)))
        return "; ".join(found) or "none"

    def wait_any_window(self, process, exclude=(), size=None, timeout=20):
        """The first visible window of process not in exclude (of client size)."""
        def find():
            if not process.running():
                raise AssertionError("program ended before showing a window")
            for win in search_windows(pid=process.pid):
                if win in exclude:
                    continue
                if size is None or tuple(window_geometry(win)[2:]) == tuple(size):
                    return win
            return None

        return wait_until(find, timeout, message="a new window")

    def wait_gone(self, process, timeout=20):
        wait_until(lambda: not process.running(), timeout, message="program to end")
        return process.popen.returncode

    def watch_maps(self):
        """A MapMonitor listening from now until the test ends."""
        monitor = MapMonitor(self.env)
        self.addCleanup(monitor.stop)
        return monitor

    def start_window_manager(self):
        """Starts openbox on this display (ends with the test)."""
        wm = Process(["openbox", "--sm-disable"], self.env)
        self.processes.append(wm)
        # Killed, it cannot take its root window property along.
        def stop():
            wm.kill()
            run(["xprop", "-root", "-remove", "_NET_SUPPORTING_WM_CHECK"])
        self.addCleanup(stop)
        wait_until(_window_manager_running, message="window manager")
        # The check property comes before openbox handles map requests; a
        # window mapped in between can stay unmapped for good. A throw-away
        # launcher (own settings) must get its frame before the test goes on.
        probe_config = os.path.join(self.root, "probe-config")
        write_settings(os.path.join(probe_config, "Brindlecote", "Hexlore.conf"),
                       {"UserInfo": {"Sent": "1"}})
        env = dict(self.env, XDG_CONFIG_HOME=probe_config)

        def probe_framed():
            probe = Process([os.path.join(self.app_dir, "hexlore")], env)
            try:
                def framed():
                    return any(any(frame_extents(w)) for w in search_windows(pid=probe.pid))
                wait_until(framed, 5, 0.1, "a probe window to be framed")
                return True
            except AssertionError:
                return False
            finally:
                probe.kill()

        wait_until(probe_framed, 60, 0, "the window manager to frame windows")
        return wm

    def close_with_window_manager(self, win):
        """Closes a window as its close box does (openbox's alt+F4)."""
        press(win, "alt+F4")

    def kill_pid(self, pid):
        """Ends a program this test did not start directly (e.g. detached)."""
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass

    def wait_real_viewer(self, timeout=30):
        """(window, pid) of the real viewer's window once it shows the
        newsletter; the viewer runs detached, so it is killed at cleanup."""

        def viewer_window():
            wins = search_windows("Hexlore Newsletter")
            return wins[0] if wins else None

        viewer = wait_until(viewer_window, timeout, message="the viewer's window")
        viewer_pid = window_pid(viewer)
        self.assertIsNotNone(viewer_pid)
        self.addCleanup(self.kill_pid, viewer_pid)
        return viewer, viewer_pid

    def assert_fixed_dialog_frame(self, win):
        """win asks for a fixed dialog frame: title and close box, no
        minimise or maximise button, under any window manager that heeds
        its hints. Openbox, by its own choice, always offers minimise; it
        must leave out maximise and keep close."""
        functions, decorations = motif_hints(win)
        self.assertEqual(functions, {"resize", "move", "close"})
        self.assertIsNotNone(decorations)
        self.assertTrue({"title", "border"} <= decorations, decorations)
        self.assertEqual(decorations & {"all", "minimize", "maximize"}, set())
        actions = wait_until(lambda: allowed_actions(win), message="the allowed actions")
        self.assertIn("CLOSE", actions)
        self.assertEqual(actions & {"MAXIMIZE_HORZ", "MAXIMIZE_VERT", "RESIZE"},
                         set(), actions)

    def check_real_viewer_opens_the_new_issue(self, shot_name, timeout=60):
        """First run, "Start Hexlore": the real viewer shows the new issue's
        first topic, the launcher ends and the issue counts as read."""
        process, win = self.start_main()
        self.click_main(win, "cmdNews(0)")
        viewer, viewer_pid = self.wait_real_viewer(timeout=timeout)
        self.assertNotEqual(viewer_pid, process.pid)
        # Not its output: the detached viewer holds the same pipes open.
        self.assertEqual(self.wait_gone(process, timeout=20), 0)
        wait_until(lambda: re.match(r"^The New Issue - ", window_name(viewer)),
                   30, message="topic 1107 in the viewer's title")
        self.assertEqual(self.publisher_settings()["Settings"], {"ReadNewIssue": "1"})
        screenshot(viewer, shot_name)

    def answer_companion_message(self, process, owner, shot_name, box=None):
        """A companion program could not be started: its "Hexlore" message
        (box, or found by its title) is answered with Return; the program
        and its window owner stay."""
        if box is None:
            box = self.wait_window("Hexlore", process)
        # Its text (the program's path and the reason) cannot be read back
        # from X; the picture is kept for people to check.
        wait_painted(box)
        screenshot(box, shot_name)
        press(box, "Return")
        wait_until(lambda: box not in search_windows(pid=process.pid),
                   message="the message box to close")
        self.assertTrue(process.running(), "the program ended after the message")
        self.assertTrue(is_viewable(owner))

    # the main window
    def click_main(self, win, control):
        control = MAIN_WINDOW_CAPTIONS.get(control, control)
        left, top, width, height = main_window_controls()[control]
        click_twips(win, left, top, width, height)

    def show_tab(self, win, index):
        """Switches the index tab from the first tab to tab index (Ctrl+Tab)."""
        for _ in range(index):
            press(win, "ctrl+Tab")
