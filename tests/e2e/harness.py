"""Drives the real hexlore executables under the X server the test runs in.

Every test gets a fresh application folder (copies of the built programs and
recording stand-ins for the companion programs), fresh user folders, and
helpers to find windows, click controls by their designed twips position,
read the clipboard from another process and read the real settings files.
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

BIN_DIR = os.environ.get("HEXLORE_BIN_DIR", "")
SOURCE_DIR = os.environ.get("HEXLORE_SOURCE_DIR", "")
SCREENSHOT_DIR = os.environ.get("HEXLORE_SCREENSHOT_DIR", "")
TWIPS_PER_PIXEL = 15
MAIN_TITLE = "Hexlore '97"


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


# --- the main window's designed layout, read from the one table in the code

def main_window_controls():
    """Absolute client positions (twips) of the main window's controls."""
    path = os.path.join(SOURCE_DIR, "src", "mainwindow", "MainWindowLayout.h")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    rows = re.findall(r'\{"([^"]+)",\s*"([^"]+)",\s*(-?\d+),\s*(-?\d+),\s*(\d+),\s*(\d+),', text)
    table = {name: (parent, int(l), int(t), int(w), int(h)) for name, parent, l, t, w, h in rows}

    def absolute(name):
        if name == "frmMain":
            return 0, 0
        parent, left, top, _, _ = table[name]
        px, py = absolute(parent)
        return px + left, py + top

    return {name: (*absolute(name), table[name][3], table[name][4]) for name in table}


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


# --- X helpers

def search_windows(name=None, pid=None, visible=True):
    args = ["xdotool", "search"]
    if visible:
        args.append("--onlyvisible")
    if pid is not None:
        args += ["--pid", str(pid)]
    if name is not None:
        args += ["--name", name]
    else:
        args += ["--name", "."]
    out = run(args).stdout.split()
    return [int(w) for w in out]


def window_name(win):
    return run(["xdotool", "getwindowname", str(win)]).stdout.rstrip("\n")


def window_geometry(win):
    """(x, y, width, height) of the client area, x and y absolute."""
    out = run(["xwininfo", "-id", str(win)]).stdout
    get = lambda label: int(re.search(label + r":\s+(-?\d+)", out).group(1))
    return (get("Absolute upper-left X"), get("Absolute upper-left Y"), get("Width"), get("Height"))


def click_at(win, x, y):
    """Clicks at client pixel (x, y) of a window."""
    gx, gy, _, _ = window_geometry(win)
    run(["xdotool", "mousemove", "--sync", str(gx + x), str(gy + y)])
    run(["xdotool", "click", "1"])


def click_twips(win, left, top, width, height):
    click_at(win, twips(left + width / 2), twips(top + height / 2))


def press(win, *keys):
    run(["xdotool", "windowactivate", "--sync", str(win)])
    run(["xdotool", "key", "--clearmodifiers", "--window", str(win)] + list(keys))


def type_text(win, text):
    run(["xdotool", "type", "--delay", "20", "--window", str(win), text])


def screenshot(win, name):
    """Saves a PNG of a window into the build tree for people to look at."""
    if not SCREENSHOT_DIR:
        return None
    os.makedirs(SCREENSHOT_DIR, exist_ok=True)
    path = os.path.join(SCREENSHOT_DIR, name + ".png")
    run(["import", "-window", str(win), path])
    return path


def clipboard_text():
    """The clipboard as another program pastes it, as bytes."""
    result = subprocess.run(["xclip", "-o", "-selection", "clipboard"],
                            capture_output=True, timeout=20)
    return result.stdout if result.returncode == 0 else None


class Process:
    """A started program; killed at clean-up if it is still running."""

    def __init__(self, args, env, cwd=None):
        self.popen = subprocess.Popen(args, env=env, cwd=cwd, stdin=subprocess.DEVNULL,
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.pid = self.popen.pid

    def running(self):
        return self.popen.poll() is None

    def wait(self, timeout=20):
        return self.popen.wait(timeout=timeout)

    def kill(self):
        if self.running():
            self.popen.send_signal(signal.SIGKILL)
            self.popen.wait()

    def output(self):
        out, err = self.popen.communicate(timeout=20)
        return out.decode(errors="replace"), err.decode(errors="replace")


RECORDER = """#!/bin/sh
# Stand-in for a companion program: records its arguments, one per line.
dir=$(dirname "$0")
name=$(basename "$0")
{
  for a in "$@"; do printf '%%s\\n' "$a"; done
  printf -- '--\\n'
} >> "$dir/$name.log"
%s
"""


class HexloreTestCase(unittest.TestCase):
    """A fresh application folder and user folders per test."""

    folder_name = "hexlore app"
    copy_viewer = False

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="hexlore-e2e-")
        self.addCleanup(shutil.rmtree, self.root, True)
        self.app_dir = os.path.join(self.root, self.folder_name)
        os.makedirs(self.app_dir)
        shutil.copy2(os.path.join(BIN_DIR, "hexlore"), self.app_dir)
        if self.copy_viewer:
            shutil.copy2(os.path.join(BIN_DIR, "hexlore-help"), self.app_dir)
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
        self.env.pop("SESSION_MANAGER", None)
        self.processes = []
        self.addCleanup(self._kill_all)

    def _kill_all(self):
        for p in self.processes:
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

    def set_publisher(self, section, key, value):
        data = read_settings(self.publisher_file)
        data.setdefault(section, {})[key] = value
        write_settings(self.publisher_file, data)

    def mark_sent(self):
        self.set_publisher("UserInfo", "Sent", "1")

    # companions
    def add_recorder(self, name, extra_shell=""):
        path = os.path.join(self.app_dir, name)
        with open(path, "w") as f:
            f.write(RECORDER % extra_shell)
        os.chmod(path, 0o755)
        return path

    def recorded_calls(self, name):
        path = os.path.join(self.app_dir, name + ".log")
        if not os.path.exists(path):
            return []
        with open(path) as f:
            chunks = f.read().split("--\n")
        return [c.splitlines() for c in chunks[:-1]]

    def add_path_recorder(self, name):
        """A recording stand-in found first on PATH (e.g. xdg-open)."""
        path = os.path.join(self.bin_overrides, name)
        with open(path, "w") as f:
            f.write(RECORDER.replace('"$dir/$name.log"', '"%s"' % (path + ".log")) % "")
        os.chmod(path, 0o755)
        return path

    def path_recorded_calls(self, name):
        path = os.path.join(self.bin_overrides, name + ".log")
        if not os.path.exists(path):
            return []
        with open(path) as f:
            chunks = f.read().split("--\n")
        return [c.splitlines() for c in chunks[:-1]]

    # programs
    def start(self, *args, program="hexlore"):
        p = Process([os.path.join(self.app_dir, program)] + list(args), self.env)
        self.processes.append(p)
        return p

    def wait_window(self, name, process=None, timeout=20):
        pattern = "^" + re.escape(name) + "$"

        def find():
            if process is not None and not process.running():
                out, err = process.output()
                raise AssertionError("program ended before showing %r: %s" % (name, err))
            wins = search_windows(pattern, pid=process.pid if process else None)
            return wins[0] if wins else None

        return wait_until(find, timeout, message="window %r" % name)

    def wait_gone(self, process, timeout=20):
        wait_until(lambda: not process.running(), timeout, message="program to end")
        return process.popen.returncode

    def start_window_manager(self):
        wm = Process(["openbox", "--sm-disable"], self.env)
        self.processes.append(wm)
        wait_until(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in
                   run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]).stdout,
                   message="window manager")
        return wm

    # the main window
    def click_main(self, win, control):
        left, top, width, height = main_window_controls()[control]
        click_twips(win, left, top, width, height)

    def show_tab(self, win, index):
        """Switches the index tab from the first tab to tab index (Ctrl+Tab)."""
        for _ in range(index):
            press(win, "ctrl+Tab")
