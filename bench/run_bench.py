#!/usr/bin/env python3
"""Start-up, forwarding and idle benchmarks of the launcher and the viewer.

Every timed figure is a ratio against a baseline measured in the same run,
interleaved A B A B ..., so that drift on a shared machine hits both sides
alike. A is the program measured, B its baseline. Prints a Markdown table;
see bench/README.md for what each row means.

Python 3 standard library only.
"""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

PROBE_VAR = "HEXLORE_FIRST_PAINT_PROBE"
PAINT_PREFIX = "first-paint "
LAUNCHER_SETTINGS = "[UserInfo]\nSent=1\n"
TOPIC = 1107
# Forwarded requests alternate between two topics so that every one changes
# the page and so causes a paint.
FORWARD_TOPICS = (1108, 1107)

# Targets, as the largest ratio A/B that passes (see bench/README.md).
# Launcher against a window with one caption, for wall time and peak RSS.
LAUNCHER_TARGET = 1.10
# Viewer to its topic against a bare QTextBrowser showing the same page.
VIEWER_TARGET = 1.2
# A request handed to the running viewer against the viewer's cold start.
FORWARD_TARGET = 0.2


class BenchError(Exception):
    pass


# ---------------------------------------------------------------- processes

class Exited:
    """A child that ran to its first paint and ended there."""

    def __init__(self, paint_ns, maxrss_kib, stderr_text):
        self.paint_ns = paint_ns
        self.maxrss_kib = maxrss_kib
        self.stderr_text = stderr_text


def spawn(argv, env, stderr_path):
    """Starts argv with standard error into a file; returns (pid, start_ns)."""
    actions = [
        (os.POSIX_SPAWN_OPEN, 0, os.devnull, os.O_RDONLY, 0),
        (os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
        (os.POSIX_SPAWN_OPEN, 2, stderr_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600),
    ]
    # Taken just before the spawn: the figure includes exec and dynamic loading.
    start_ns = time.monotonic_ns()
    pid = os.posix_spawn(argv[0], argv, env, file_actions=actions)
    return pid, start_ns


def wait_with_timeout(pid, timeout):
    """wait4() in a thread, so the harness itself does not poll a core busy."""
    result = {}

    def waiter():
        result["value"] = os.wait4(pid, 0)

    thread = threading.Thread(target=waiter, daemon=True)
    thread.start()
    thread.join(timeout)
    if thread.is_alive():
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        thread.join()
        return None
    _, status, rusage = result["value"]
    return status, rusage


def paint_times(text):
    return [int(line[len(PAINT_PREFIX):]) for line in text.splitlines()
            if line.startswith(PAINT_PREFIX)]


def run_to_first_paint(argv, env, scratch, timeout):
    """Runs a program in the probe's "exit" mode: time to first paint, peak RSS."""
    stderr_path = os.path.join(scratch, "stderr.txt")
    env = dict(env, **{PROBE_VAR: "exit"})
    pid, start_ns = spawn(argv, env, stderr_path)
    waited = wait_with_timeout(pid, timeout)
    with open(stderr_path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    if waited is None:
        raise BenchError("%s reported no first paint within %g s%s"
                         % (os.path.basename(argv[0]), timeout, tail(text)))
    status, rusage = waited
    paints = paint_times(text)
    if not paints or not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        raise BenchError("%s ended without a first paint (status %d)%s"
                         % (os.path.basename(argv[0]), status, tail(text)))
    # ru_maxrss is in KiB on Linux.
    return Exited(paints[0] - start_ns, rusage.ru_maxrss, text)


def tail(text, lines=8):
    text = text.strip()
    if not text:
        return ""
    return ":\n    " + "\n    ".join(text.splitlines()[-lines:])


class Running:
    """A program left running with the probe in "print" mode."""

    def __init__(self, argv, env, stderr_path, timeout):
        self.argv = argv
        self.stderr_path = stderr_path
        self.pid, self.start_ns = spawn(argv, dict(env, **{PROBE_VAR: "print"}), stderr_path)
        self.wait_for_paint_after(0, timeout)

    def stderr_text(self):
        with open(self.stderr_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def wait_for_paint_after(self, after_ns, timeout):
        # Reading the file in a loop is fine here: the value read is the
        # child's own timestamp, not the moment this loop notices it.
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for t in paint_times(self.stderr_text()):
                if t > after_ns:
                    return t
            if os.waitpid(self.pid, os.WNOHANG) != (0, 0):
                raise BenchError("%s ended early%s" % (os.path.basename(self.argv[0]),
                                                       tail(self.stderr_text())))
            time.sleep(0.005)
        raise BenchError("%s reported no paint within %g s%s"
                         % (os.path.basename(self.argv[0]), timeout, tail(self.stderr_text())))

    def cpu_ticks(self):
        # Fields 14 and 15 of /proc/<pid>/stat: utime and stime of all the
        # process's threads, in clock ticks. The name in field 2 may hold
        # blanks, so count from its closing parenthesis.
        with open("/proc/%d/stat" % self.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])

    def context_switches(self):
        total = 0
        for task in os.listdir("/proc/%d/task" % self.pid):
            try:
                with open("/proc/%d/task/%s/status" % (self.pid, task)) as f:
                    for line in f:
                        if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                            total += int(line.split()[1])
            except FileNotFoundError:
                pass  # a thread that ended meanwhile
        return total

    def stop(self):
        try:
            os.kill(self.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        if wait_with_timeout(self.pid, 5) is None:
            pass  # killed by wait_with_timeout


# ---------------------------------------------------------------- displays

def start_xvfb():
    """A private Xvfb on the first free display number from 50 on."""
    if not shutil.which("Xvfb"):
        raise BenchError("Xvfb is not installed")
    for number in range(50, 200):
        if os.path.exists("/tmp/.X%d-lock" % number) or \
                os.path.exists("/tmp/.X11-unix/X%d" % number):
            continue
        proc = subprocess.Popen(
            ["Xvfb", ":%d" % number, "-screen", "0", "1280x1024x24", "-dpi", "96",
             "-nolisten", "tcp"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if proc.poll() is not None:
                break  # lost a race for that number: try the next
            if os.path.exists("/tmp/.X11-unix/X%d" % number):
                return proc, ":%d" % number
            time.sleep(0.05)
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    raise BenchError("could not start Xvfb on any display from :50 to :199")


# ---------------------------------------------------------------- set-up

class Setup:
    def __init__(self, args, scratch):
        self.args = args
        self.scratch = scratch
        # Absolute, as the launcher names the viewer and the help file.
        self.launcher = os.path.join(os.path.abspath(args.bin), "hexlore")
        self.viewer = os.path.join(os.path.abspath(args.bin), "hexlore-help")
        self.help_file = os.path.join(os.path.abspath(args.bin), "hxlr32.bch")
        self.bare_window = os.path.join(args.baselines, "hexlore-bench-window")
        self.bare_browser = os.path.join(args.baselines, "hexlore-bench-browser")
        for path in (self.launcher, self.viewer, self.help_file, self.bare_window, self.bare_browser):
            if not os.path.exists(path):
                raise BenchError("missing %s (build first: bash scripts/bench.sh)" % path)

        # The baseline browser reads the same page, style sheet and pictures
        # the help file was compiled from.
        self.page_dir = os.path.join(scratch, "page")
        shutil.copytree(args.pages, self.page_dir)
        self.page = os.path.join(self.page_dir, "issue.html")
        if not os.path.exists(self.page):
            raise BenchError("no issue.html (topic %d) in %s" % (TOPIC, args.pages))

        self.config_home = os.path.join(scratch, "config")
        self.cache_home = os.path.join(scratch, "cache")
        self.data_home = os.path.join(scratch, "data")
        for d in (self.config_home, self.cache_home, self.data_home):
            os.makedirs(d)
        self.runtime_serial = 0

    def fresh_runtime_dir(self):
        # A private runtime folder: the viewer's one-per-user socket lives
        # there, so a cold start never finds another viewer.
        self.runtime_serial += 1
        path = os.path.join(self.scratch, "runtime%d" % self.runtime_serial)
        os.makedirs(path, mode=0o700)
        return path

    def env(self, platform, display, runtime_dir=None):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("QT_", "XDG_", "WAYLAND_", PROBE_VAR))
               and k not in ("DISPLAY", "SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS")}
        env.update(QT_QPA_PLATFORM=platform,
                   XDG_CONFIG_HOME=self.config_home,
                   XDG_CACHE_HOME=self.cache_home,
                   XDG_DATA_HOME=self.data_home,
                   XDG_RUNTIME_DIR=runtime_dir or self.fresh_runtime_dir())
        if display:
            env["DISPLAY"] = display
        return env

    def reset_launcher_settings(self):
        folder = os.path.join(self.config_home, "Brindlecote")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "Hexlore.conf"), "w") as f:
            f.write(LAUNCHER_SETTINGS)

    def viewer_argv(self, context):
        return [self.viewer, "--context", str(context), self.help_file]


# ---------------------------------------------------------------- figures

class Figure:
    def __init__(self, name, unit, a_label, b_label, target, platform):
        self.name = name
        self.unit = unit
        self.a_label = a_label
        self.b_label = b_label
        self.target = target
        self.platform = platform
        self.a = []
        self.b = []
        self.note = None

    def ratio(self):
        # Median of the pairs' ratios: each pair ran back to back, under
        # nearly the same load.
        return statistics.median(a / b for a, b in zip(self.a, self.b))

    def passed(self):
        # No target: shown for information and to explain the others.
        return self.target is None or self.ratio() <= self.target


def cold_start(setup, kind, platform, display):
    """One exit-mode run of a program; returns (wall ns, peak RSS KiB)."""
    timeout = setup.args.timeout
    if kind == "launcher":
        setup.reset_launcher_settings()
        result = run_to_first_paint([setup.launcher], setup.env(platform, display),
                                    setup.scratch, timeout)
    elif kind == "window":
        result = run_to_first_paint([setup.bare_window], setup.env(platform, display),
                                    setup.scratch, timeout)
    elif kind == "viewer":
        result = run_to_first_paint(setup.viewer_argv(TOPIC), setup.env(platform, display),
                                    setup.scratch, timeout)
    elif kind == "window-text":
        result = run_to_first_paint([setup.bare_window, "--text"], setup.env(platform, display),
                                    setup.scratch, timeout)
    elif kind == "browser":
        result = run_to_first_paint([setup.bare_browser, setup.page], setup.env(platform, display),
                                    setup.scratch, timeout)
    elif kind == "viewer-archive":
        result = archive_start(setup, platform, display)
    elif kind == "viewer-notes":
        result = run_to_first_paint(setup.viewer_argv(TOPIC),
                                    dict(setup.env(platform, display), XDG_DATA_HOME=setup.notes_home),
                                    setup.scratch, timeout)
    else:
        raise ValueError(kind)
    return result.paint_ns, result.maxrss_kib


def measure_pairs(setup, platform, display, a_kind, b_kind, figures_time, figures_mem=None):
    for _ in range(setup.args.warmup):
        cold_start(setup, a_kind, platform, display)
        cold_start(setup, b_kind, platform, display)
    for _ in range(setup.args.pairs):
        a_ns, a_rss = cold_start(setup, a_kind, platform, display)
        b_ns, b_rss = cold_start(setup, b_kind, platform, display)
        figures_time.a.append(a_ns / 1e6)
        figures_time.b.append(b_ns / 1e6)
        if figures_mem is not None:
            figures_mem.a.append(a_rss / 1024)
            figures_mem.b.append(b_rss / 1024)


def measure_forwarded(setup, platform, display, figure):
    """A: a second start handing its topic to the running viewer, from its
    spawn to the running viewer's paint of that topic. B: the viewer's cold
    start, in a runtime folder of its own so it does not find the running one."""
    timeout = setup.args.timeout
    runtime = setup.fresh_runtime_dir()
    server_err = os.path.join(setup.scratch, "server-%s.txt" % platform)
    server = Running(setup.viewer_argv(TOPIC), setup.env(platform, display, runtime),
                     server_err, timeout)
    forward_err = os.path.join(setup.scratch, "forward.txt")
    # The forwarding start shows no window; it gets no probe of its own.
    forward_env = setup.env(platform, display, runtime)
    serial = 0

    def forward_once():
        nonlocal serial
        context = FORWARD_TOPICS[serial % len(FORWARD_TOPICS)]
        serial += 1
        pid, start_ns = spawn(setup.viewer_argv(context), forward_env, forward_err)
        painted = server.wait_for_paint_after(start_ns, timeout)
        waited = wait_with_timeout(pid, timeout)
        if waited is None or not os.WIFEXITED(waited[0]) or os.WEXITSTATUS(waited[0]) != 0:
            with open(forward_err, encoding="utf-8", errors="replace") as f:
                raise BenchError("forwarding start failed%s" % tail(f.read()))
        return painted - start_ns

    try:
        for _ in range(setup.args.warmup):
            forward_once()
            cold_start(setup, "viewer", platform, display)
        for _ in range(setup.args.pairs):
            figure.a.append(forward_once() / 1e6)
            figure.b.append(cold_start(setup, "viewer", platform, display)[0] / 1e6)
    finally:
        server.stop()


# The User Info block of an untouched form, as the launcher puts it on the clipboard.
MAIL_BLOCK = "\r\n".join(
    ["", "=BEGIN" + "=" * 32, "COMPANY:Company", "FIRSTNAME:First Name", "LASTNAME:Last Name",
     "ADDRESS:Address", "CITY:City", "STATE:State", "ZIPCODE:Zip", "COUNTRY:Country",
     "PHONE:Phone With Area Code", "FAX:Fax Phone With Area Code",
     "E-MAIL:Your InterNet E-Mail Address", "E-MailList:0", "VBVerUsed:", "OSVerUsed:",
     "VBPROGRAMS:", "SUGGESTIONS:", "=END" + "=" * 34, "", ""])


def measure_mail(setup, display, figure):
    """A: zozediza-32.exe USER INFO from its spawn to the moment it has
    started xdg-email (its own probe, HEXLORE_HANDOVER_PROBE), with a stand-in
    xdg-email that only ends. B: a bare Qt program from its spawn to its end,
    having read the clipboard. xclip owns the clipboard with a User Info block."""
    mailer = os.path.join(os.path.abspath(setup.args.bin), "zozediza-32.exe")
    bare = os.path.join(setup.args.baselines, "hexlore-bench-clipboard")
    for path in (mailer, bare):
        if not os.path.exists(path):
            raise BenchError("missing %s (build first: bash scripts/bench.sh)" % path)
    stand_in = os.path.join(setup.scratch, "mail-bin")
    os.makedirs(stand_in, exist_ok=True)
    with open(os.path.join(stand_in, "xdg-email"), "w") as f:
        f.write("#!/bin/sh\nexit 0\n")
    os.chmod(os.path.join(stand_in, "xdg-email"), 0o755)
    env = setup.env("xcb", display)
    env["PATH"] = stand_in + os.pathsep + env.get("PATH", "/usr/bin:/bin")
    owner = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-i"], env=env,
                             stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    owner.stdin.write(MAIL_BLOCK.encode())
    owner.stdin.close()
    err = os.path.join(setup.scratch, "mail.txt")

    def run(argv, probe):
        pid, start_ns = spawn(argv, dict(env, HEXLORE_HANDOVER_PROBE="1") if probe else env, err)
        waited = wait_with_timeout(pid, setup.args.timeout)
        end_ns = time.monotonic_ns()
        with open(err, encoding="utf-8", errors="replace") as f:
            text = f.read()
        if waited is None or not os.WIFEXITED(waited[0]) or os.WEXITSTATUS(waited[0]) != 0:
            raise BenchError("%s did not end well%s" % (os.path.basename(argv[0]), tail(text)))
        if probe:
            marks = [int(l.split()[1]) for l in text.splitlines() if l.startswith("hand-over ")]
            if not marks:
                raise BenchError("zozediza-32.exe reported no hand-over%s" % tail(text))
            end_ns = marks[0]
        return (end_ns - start_ns) / 1e6

    try:
        time.sleep(0.5)  # xclip takes the clipboard
        for i in range(setup.args.warmup + setup.args.pairs):
            a, b = run([mailer, "USER", "INFO"], True), run([bare], False)
            if i >= setup.args.warmup:
                figure.a.append(a)
                figure.b.append(b)
    finally:
        owner.kill()
        owner.wait()


def measure_idle(setup, programs):
    """CPU time and context switches over the idle window; programs is a list
    of (name, argv, platform, label, display), all running at once."""
    rows = []
    running = []
    try:
        for name, argv, platform, label, display in programs:
            if argv[0] == setup.launcher:
                setup.reset_launcher_settings()
            err = os.path.join(setup.scratch, "idle-%s-%s.txt" % (name, platform))
            running.append((name, label, Running(argv, setup.env(platform, display), err,
                                                 setup.args.timeout)))
        # Let work that follows the first paint (the viewer builds its
        # contents tree in a thread) end before the idle window opens.
        time.sleep(setup.args.settle)
        before = [(p.cpu_ticks(), p.context_switches()) for _, _, p in running]
        time.sleep(setup.args.idle_seconds)
        after = [(p.cpu_ticks(), p.context_switches()) for _, _, p in running]
        tick_ms = 1000 / os.sysconf("SC_CLK_TCK")
        for (name, label, _), (t0, c0), (t1, c1) in zip(running, before, after):
            rows.append((name, label, (t1 - t0) * tick_ms, c1 - c0))
    finally:
        for _, _, p in running:
            p.stop()
    return rows


# ---------------------------------------------------------------- archive

def prepare_archive(setup):
    """The generated ten-year archive (make_archive.py) and the topic to open.

    It gets a cache folder of its own: the viewer keeps one help file
    registered in its collection, so starts that alternate between the
    sample and the archive in one cache would register anew every time."""
    folder = setup.args.archive
    if not folder:
        folder = os.path.join(setup.scratch, "archive")
        progress("generating the archive")
        subprocess.run([sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                     "make_archive.py"), folder],
                       check=True, stdout=subprocess.DEVNULL)
    import json
    with open(os.path.join(folder, "manifest.json"), encoding="utf-8") as f:
        setup.archive_topic = json.load(f)["sample_topic"]["id"]
    setup.archive_file = os.path.abspath(os.path.join(folder, "archive.bch"))
    setup.archive_cache = os.path.join(setup.scratch, "archive-cache")
    os.makedirs(setup.archive_cache, exist_ok=True)


def archive_start(setup, platform, display):
    env = dict(setup.env(platform, display), XDG_CACHE_HOME=setup.archive_cache)
    argv = [setup.viewer, "--context", str(setup.archive_topic), setup.archive_file]
    return run_to_first_paint(argv, env, setup.scratch, setup.args.timeout)


# ---------------------------------------------------------------- notes

NOTE_COUNT = 1000
NOTE_PAGES = ("/hexlore/issue.html", "/hexlore/ringbuffer.html", "/hexlore/hexdump.html",
              "/hexlore/commits.html", "/hexlore/subscribe.html", "/hexlore/books.html")


def prepare_notes(setup):
    """A data folder holding the reader's notes file with 1,000 notes, in the
    format the README gives: spread over the sample's pages, half of them on
    a passage, some on the topic the viewer opens."""
    import json
    setup.notes_home = os.path.join(setup.scratch, "notes-data")
    folder = os.path.join(setup.notes_home, "Brindlecote")
    os.makedirs(folder, exist_ok=True)
    notes = []
    for i in range(NOTE_COUNT):
        note = {"id": "bench-%d" % i, "namespace": "com.brindlecote.hexlore.newsletter",
                "path": NOTE_PAGES[i % len(NOTE_PAGES)], "title": "Topic %d" % i,
                "text": "Note %d: used this in the parser; see also issue %d." % (i, i % 40)}
        if i % 2:
            note["passage"] = {"quote": "words %d that are not on the page" % i,
                               "before": "a little text before", "after": "and after"}
        notes.append(note)
    with open(os.path.join(folder, "hexlore-help-notes.json"), "w", encoding="utf-8") as f:
        json.dump({"format": "hexlore-notes", "version": 1, "notes": notes}, f, indent=1)


# ---------------------------------------------------------------- report

def fmt(value, unit):
    return "%.1f %s" % (value, unit)


def load_average():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def print_report(figures, idle_rows, skipped, args, load_before, load_after):
    print()
    print("A = program measured, B = its baseline; %d interleaved pairs A B A B ..., "
          "%d warm-up pairs discarded. Ratio = median of the pairs' A/B."
          % (args.pairs, args.warmup))
    print("Load average before %s, after %s; %d CPUs." % (load_before, load_after, os.cpu_count()))
    print()
    print("| Figure | Platform | Median A | Median B | Ratio | Target | Result |")
    print("|---|---|---|---|---|---|---|")
    failed = False
    for f in figures:
        ok = f.passed()
        failed |= not ok
        print("| %s (A: %s, B: %s) | %s | %s | %s | %.2f | %s | %s |"
              % (f.name, f.a_label, f.b_label, f.platform,
                 fmt(statistics.median(f.a), f.unit), fmt(statistics.median(f.b), f.unit),
                 f.ratio(), "–" if f.target is None else "≤ %.2f" % f.target,
                 "info" if f.target is None else "pass" if ok else "**FAIL**"))
    for name, platform, reason in skipped:
        print("| %s | %s | – | – | – | – | not measured: %s |" % (name, platform, reason))
    for name, platform, cpu_ms, switches in idle_rows:
        ok = cpu_ms == 0
        failed |= not ok
        print("| Idle CPU over %g s: %s (%d context switches) | %s | %.0f ms | – | – | 0 ms | %s |"
              % (args.idle_seconds, name, switches, platform, cpu_ms, "pass" if ok else "**FAIL**"))
    print()
    print("Pair ratios (min / quartiles / max):")
    for f in figures:
        ratios = sorted(a / b for a, b in zip(f.a, f.b))
        q = statistics.quantiles(ratios, n=4) if len(ratios) > 1 else ratios * 3
        print("- %s against %s, %s: %.2f / %.2f %.2f %.2f / %.2f"
              % (f.name, f.b_label, f.platform, ratios[0], q[0], q[1], q[2], ratios[-1]))
    return failed


# ---------------------------------------------------------------- main

def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin", required=True,
                        help="folder with hexlore, hexlore-help and hxlr32.bch")
    parser.add_argument("--baselines", required=True,
                        help="folder with hexlore-bench-window and hexlore-bench-browser")
    parser.add_argument("--pages", default=os.path.join(here, "..", "newsletter", "pages"),
                        help="the newsletter's page sources (topic %d is issue.html)" % TOPIC)
    parser.add_argument("--pairs", type=int, default=15, help="interleaved pairs per figure (≥ 11)")
    parser.add_argument("--warmup", type=int, default=2, help="pairs run first and discarded")
    parser.add_argument("--platforms", default="xcb,offscreen",
                        help="comma-separated: xcb (under a private Xvfb), offscreen")
    parser.add_argument("--only", default="launcher,launcher-bare,mail,viewer,notes,forwarded,idle,archive",
                        help="comma-separated subset of launcher,launcher-bare,mail,viewer,"
                             "forwarded,idle,archive")
    parser.add_argument("--archive",
                        help="folder made by make_archive.py for the archive row (default: "
                             "make one)")
    parser.add_argument("--idle-seconds", type=float, default=10)
    parser.add_argument("--settle", type=float, default=2,
                        help="seconds between first paint and the idle window")
    parser.add_argument("--timeout", type=float, default=30, help="seconds to wait for a paint")
    args = parser.parse_args()
    if args.pairs < 11:
        parser.error("at least 11 pairs")
    only = set(args.only.split(","))

    load_before = load_average()
    xvfb = None
    scratch = tempfile.mkdtemp(prefix="hexlore-bench-")
    figures, skipped, idle_rows, idle_programs = [], [], [], []
    try:
        setup = Setup(args, scratch)
        platforms = []
        for platform in args.platforms.split(","):
            if platform == "xcb":
                xvfb, display = start_xvfb()
                platforms.append(("xcb", display))
            elif platform == "offscreen":
                platforms.append(("offscreen", None))
            else:
                parser.error("unknown platform %s" % platform)

        for platform, display in platforms:
            label = "Xvfb" if platform == "xcb" else platform
            if "launcher" in only:
                progress("launcher start, %s" % label)
                t = Figure("Launcher start, wall", "ms", "hexlore", "bare window with caption",
                           LAUNCHER_TARGET, label)
                m = Figure("Launcher start, peak RSS", "MiB", "hexlore", "bare window with caption",
                           LAUNCHER_TARGET, label)
                measure_pairs(setup, platform, display, "launcher", "window-text", t, m)
                figures += [t, m]
            if "launcher-bare" in only:
                # Information only: a window without text never starts the
                # font system, so it is no fair baseline for a program with
                # captions.
                progress("launcher start against a window without text, %s" % label)
                t = Figure("Launcher start, wall", "ms", "hexlore", "bare window without text",
                           None, label)
                m = Figure("Launcher start, peak RSS", "MiB", "hexlore", "bare window without text",
                           None, label)
                measure_pairs(setup, platform, display, "launcher", "window", t, m)
                figures += [t, m]

            if "mail" in only and platform == "xcb":
                progress("mail program to hand-over, %s" % label)
                f = Figure("Mail program to hand-over, wall", "ms", "zozediza-32.exe USER INFO",
                           "bare clipboard read", 1.2, label)
                measure_mail(setup, display, f)
                figures.append(f)

            viewer_ok = True
            if only & {"viewer", "forwarded", "idle"}:
                # The viewer reports its paints only once it calls the probe.
                try:
                    cold_start(setup, "viewer", platform, display)
                except BenchError as e:
                    viewer_ok = False
                    reason = "hexlore-help reports no first paint (%s)" % str(e).splitlines()[0].rstrip(":")
                    for name in ("Viewer start", "Forwarded request", "Idle viewer"):
                        skipped.append((name, label, reason))
            if viewer_ok and "viewer" in only:
                progress("viewer start, %s" % label)
                t = Figure("Viewer start to topic %d, wall" % TOPIC, "ms", "hexlore-help",
                           "bare QTextBrowser", VIEWER_TARGET, label)
                m = Figure("Viewer start, peak RSS", "MiB", "hexlore-help",
                           "bare QTextBrowser", None, label)
                measure_pairs(setup, platform, display, "viewer", "browser", t, m)
                figures += [t, m]
            if viewer_ok and "notes" in only:
                if not hasattr(setup, "notes_home"):
                    prepare_notes(setup)
                progress("viewer start with %d notes, %s" % (NOTE_COUNT, label))
                t = Figure("Viewer start to topic %d with %s notes, wall" % (TOPIC, format(NOTE_COUNT, ",")),
                           "ms", "hexlore-help", "bare QTextBrowser", VIEWER_TARGET, label)
                measure_pairs(setup, platform, display, "viewer-notes", "browser", t)
                figures.append(t)
            if viewer_ok and "archive" in only:
                if not hasattr(setup, "archive_file"):
                    prepare_archive(setup)
                progress("viewer start with the archive, %s" % label)
                t = Figure("Viewer start to a topic of the 2,250-topic archive, wall", "ms",
                           "archive topic", "sample topic %d" % TOPIC, 1.25, label)
                m = Figure("Viewer start with the archive, peak RSS", "MiB", "archive topic",
                           "sample topic %d" % TOPIC, None, label)
                measure_pairs(setup, platform, display, "viewer-archive", "viewer", t, m)
                figures += [t, m]
            if viewer_ok and "forwarded" in only:
                progress("forwarded request, %s" % label)
                f = Figure("Forwarded request, wall", "ms", "second start to paint",
                           "viewer cold start", FORWARD_TARGET, label)
                measure_forwarded(setup, platform, display, f)
                figures.append(f)
            idle_programs.append(("launcher", [setup.launcher], platform, label, display))
            if viewer_ok:
                idle_programs.append(("viewer", setup.viewer_argv(TOPIC), platform, label, display))

        if "idle" in only:
            progress("idle, %g s" % args.idle_seconds)
            idle_rows = measure_idle(setup, idle_programs)
    except BenchError as e:
        print("bench: %s" % e, file=sys.stderr)
        return 2
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(scratch, ignore_errors=True)

    failed = print_report(figures, idle_rows, skipped, args, load_before, load_average())
    return 1 if failed else 0


def progress(text):
    print("bench: %s ..." % text, file=sys.stderr, flush=True)


if __name__ == "__main__":
    sys.exit(main())
