"""What a screen reader hears from a program: its accessibility tree read over
AT-SPI, from outside the program, on a private D-Bus message bus.

Texts shown inside a window (a count in a bar, the lines of a list, a
message box's words) cannot be read back from X; the accessibility tree is
the sound outside view of them.

Use (A11yViewerCase does the set-up for the viewer):
  def setUp(self):
      super().setUp()
      a11y_support.enable(self)      # before any program starts
  ...
  nodes = a11y_support.wait_nodes(self, process.pid, role="label", name="1 of 5")

Names and descriptions are matched exactly, or in full by a compiled
regular expression.

Needs dbus-daemon, at-spi2-core (the accessibility bus it starts on
demand), python3-gi and gir1.2-atspi-2.0. The tree is read in a separate
interpreter: a process that has read it once holds on to what it read,
and the program's tree changes under the test. Each reading is a fresh one.
"""

import json
import os
import re
import shutil
import signal
import subprocess
import sys

import harness
from viewer_support import ViewerTestCase, title_of

# When run as a script this file prints the tree; see _dump below.
_SCRIPT = os.path.abspath(__file__)


def _interpreter():
    """A Python that can read AT-SPI: this one, or the system's."""
    for candidate in (sys.executable, "/usr/bin/python3"):
        if candidate and os.path.exists(candidate) and subprocess.run(
                [candidate, "-c", "import gi; gi.require_version('Atspi', '2.0'); "
                 "from gi.repository import Atspi"],
                capture_output=True, timeout=60).returncode == 0:
            return candidate
    raise AssertionError("no Python with AT-SPI (python3-gi, gir1.2-atspi-2.0) found")


_PYTHON = None


class PrivateBus:
    """A D-Bus message bus of the test's own, in the role of the desktop's
    user bus; the accessibility bus and its registry are started on it by
    activation when a program asks."""

    def __init__(self, env):
        self.popen = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env,
            start_new_session=True, text=True)
        self.address = self.popen.stdout.readline().strip()
        if not self.address:
            self.stop()
            raise AssertionError("the private D-Bus bus did not start")

    def stop(self):
        # The bus launcher and the registry it activated are in the daemon's
        # process group: end them with it.
        if self.popen.poll() is None:
            try:
                os.killpg(self.popen.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                self.popen.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(self.popen.pid, signal.SIGKILL)
                self.popen.wait(10)
        self.popen.stdout.close()


def enable(test):
    """Gives test.env a private D-Bus bus with accessibility switched on
    for Qt programs; the bus ends with the test."""
    global _PYTHON
    if _PYTHON is None:
        _PYTHON = _interpreter()
    if not shutil.which("dbus-daemon"):
        raise AssertionError("dbus-daemon is missing")
    bus = PrivateBus(test.env)
    test.addCleanup(bus.stop)
    # Clean-ups run last first: the programs end before their bus does.
    test.addCleanup(test.kill_all)
    test.env["DBUS_SESSION_BUS_ADDRESS"] = bus.address
    test.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    test.env.pop("AT_SPI_BUS_ADDRESS", None)
    test.a11y_env = dict(test.env)
    return bus


def tree(test, pid):
    """Every node of the program's accessibility tree, depth first: dicts
    with role, name, description, states (a set), depth and, for editable
    or read-only text, text. [] while the program is not in the tree."""
    result = subprocess.run([_PYTHON, _SCRIPT, str(pid)], capture_output=True, text=True,
                            timeout=60, env=test.a11y_env)
    if result.returncode != 0:
        # Kept for the failure message of a wait that never sees the tree.
        test.a11y_error = result.stderr.strip()[-600:]
        return []
    nodes = json.loads(result.stdout or "[]")
    for node in nodes:
        node["states"] = set(node["states"])
    return nodes


def _fits(value, wanted):
    """wanted: None for any, a text for exactly that, a compiled regular
    expression for a full match."""
    value = value or ""
    if wanted is None:
        return True
    if isinstance(wanted, re.Pattern):
        return wanted.fullmatch(value) is not None
    return value == wanted


def matches(node, role=None, name=None, description=None, states=()):
    return ((role is None or node["role"] == role) and _fits(node["name"], name)
            and _fits(node["description"], description) and set(states) <= node["states"])


def find(nodes, role=None, name=None, description=None, states=("showing",)):
    return [n for n in nodes if matches(n, role, name, description, states)]


def wait_nodes(test, pid, role=None, name=None, description=None, states=("showing",),
               timeout=30, message=None):
    """The nodes that match, once there is one; the tree's nearby texts in
    the failure message otherwise."""
    seen = []

    def found():
        seen[:] = tree(test, pid)
        return find(seen, role, name, description, states)

    try:
        return harness.wait_until(found, timeout, 0.2,
                                  message or "a %s named %r" % (role or "node", name))
    except AssertionError as error:
        raise AssertionError("%s; the tree had: %s%s" % (
            error, describe(seen, role), _reading_error(test))) from None


def wait_tree(test, pid, predicate, timeout=30, message="the accessibility tree"):
    """The tree once predicate(nodes) holds."""
    seen = []

    def holds():
        seen[:] = tree(test, pid)
        return seen if seen and predicate(seen) else None

    try:
        return harness.wait_until(holds, timeout, 0.2, message)
    except AssertionError as error:
        raise AssertionError("%s; the tree had: %s%s" % (
            error, describe(seen), _reading_error(test))) from None


def _reading_error(test):
    error = getattr(test, "a11y_error", "")
    return "; reading it last failed with: " + error if error else ""


def inside(nodes, node):
    """The nodes under node (nodes as tree() lists them: depth first)."""
    start = next(i for i, n in enumerate(nodes) if n is node)
    below = []
    for other in nodes[start + 1:]:
        if other["depth"] <= node["depth"]:
            break
        below.append(other)
    return below


def describe(nodes, role=None):
    """A short account of the tree for a failure message."""
    shown = [n for n in nodes if "showing" in n["states"] and (role is None or n["role"] == role)]
    return "; ".join("%s %r" % (n["role"], n["name"]) for n in shown[:80]) or "nothing"


def wait_registered(test, pid, timeout=60):
    """Until the program has joined the tree (it does so a moment after its
    first window shows)."""
    return wait_tree(test, pid, lambda nodes: any(n["role"] == "frame" for n in nodes),
                     timeout, "the program to join the accessibility tree")


def names(nodes):
    return [n["name"] for n in nodes]


class A11yViewerCase(ViewerTestCase):
    """The real viewer with its accessibility tree readable from outside."""

    def setUp(self):
        super().setUp()
        enable(self)

    def open_viewer(self, context, state=None):
        """(process, window) of a viewer showing topic context, painted and in
        the tree; state: the settings file's sections to start from."""
        if state is not None:
            harness.write_settings(self.state_file, state)
        viewer = self.start_viewer(*self.topic(context))
        win = self.viewer_window(viewer)
        self.wait_title(win, title_of(context))
        harness.wait_painted(win)
        wait_registered(self, viewer.pid)
        return viewer, win

    def wait_nodes(self, process, **criteria):
        return wait_nodes(self, process.pid, **criteria)

    def wait_tree(self, process, predicate, message="the accessibility tree"):
        return wait_tree(self, process.pid, predicate, message=message)

    def tree(self, process):
        return tree(self, process.pid)


def _dump(pid):
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi

    def states_of(accessible):
        state_set = accessible.get_state_set()
        return [Atspi.StateType(s).value_nick for s in state_set.get_states()]

    nodes = []

    def walk(accessible, depth):
        if depth > 40 or len(nodes) > 5000:
            return
        try:
            node = {
                "role": accessible.get_role_name(),
                "name": accessible.get_name(),
                "description": accessible.get_description(),
                "states": states_of(accessible),
                "depth": depth,
            }
            if node["role"] in ("text", "entry", "password text"):
                text = accessible.get_text_iface()
                if text is not None:
                    node["text"] = text.get_text(0, min(text.get_character_count(), 4000))
            nodes.append(node)
            count = accessible.get_child_count()
        except Exception:  # a node that went while it was read
            return
        for i in range(count):
            try:
                child = accessible.get_child_at_index(i)
            except Exception:
                continue
            if child is not None:
                walk(child, depth + 1)

    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is not None and app.get_process_id() == pid:
                walk(app, 0)
        except Exception:
            continue
    json.dump(nodes, sys.stdout)


if __name__ == "__main__":
    _dump(int(sys.argv[1]))
