"""What the User Information end-to-end tests need beyond the harness.

- The form: its client size and the client positions of the controls the
  tests use, at 96 DPI, and finding it among a process's windows.
- X selections: who owns a selection, asked of the X server directly.
- ClipboardManager: xfsettingsd with a D-Bus bus of its own, which takes the
  clipboard over (SAVE_TARGETS) when the program that owns it exits.
- CupsServer: a private cupsd (own folders, own socket and port) with a PDF
  queue through the cups-pdf backend, writing into the server's folder.
"""

import ctypes
import ctypes.util
import glob
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time

import harness

# The form's client area at 96 DPI (8850 x 6495 twips).
FORM_SIZE = harness.FORM_SIZE

# The controls the tests use, as designed: (left, top, width, height) in
# twips of the form's client area (cmdNext(1) lies in Frame2 at 150, 1830).
CONTROLS_TWIPS = {
    "PrintOrder": (420, 5130, 1785, 345),
    "cmdClipBoard(0)": (2490, 5130, 1785, 345),
    "cmdClipBoard(1)": (4560, 5130, 1785, 345),
    "Cancel": (6660, 5130, 1785, 345),
    "cmdNext(1)": (150 + 6990, 1830 + 150, 1395, 375),
    "EMAIL": (5805, 1080, 2895, 375),
}

# The same in client pixels at 96 DPI.
CONTROLS = {name: tuple(harness.twips(v) for v in rect) for name, rect in CONTROLS_TWIPS.items()}

# The buttons by their captions (access keys aside).
CAPTIONS = {
    "Print": "PrintOrder",
    "Copy To Clipboard": "cmdClipBoard(0)",
    "E-Mail Now!": "cmdClipBoard(1)",
    "Done": "Cancel",
    "Next >>>": "cmdNext(1)",
}

PLACEHOLDERS = {
    "COMPANY": "Company",
    "FIRSTNAME": "First Name",
    "LASTNAME": "Last Name",
    "ADDRESS": "Address",
    "CITY": "City",
    "STATE": "State",
    "ZIPCODE": "Zip",
    "COUNTRY": "Country",
    "PHONE": "Phone With Area Code",
    "FAX": "Fax Phone With Area Code",
    "E-MAIL": "Your InterNet E-Mail Address",
}

WANTED_TITLE = "Your Info Is Wanted!"
PRINT_ERROR_TITLE = "Unable To Print, Please Check Your Printer"


def expected_block(**values):
    """The text block as bytes, from the placeholders and the given values.

    values: the labels above (COMPANY=..., with E-MAIL as E_MAIL), and
    MAILLIST, VBVER, OSVER, VBPROGRAMS, SUGGESTIONS.
    """
    fields = dict(PLACEHOLDERS)
    for key, value in values.items():
        fields[key.replace("_", "-")] = value
    lines = [
        "",
        "=BEGIN" + "=" * 32,
        *("%s:%s" % (label, fields[label]) for label in PLACEHOLDERS),
        "E-MailList:" + fields.get("MAILLIST", "0"),
        "VBVerUsed:" + fields.get("VBVER", ""),
        "OSVerUsed:" + fields.get("OSVER", ""),
        "VBPROGRAMS:" + fields.get("VBPROGRAMS", ""),
        "SUGGESTIONS:" + fields.get("SUGGESTIONS", ""),
        "=END" + "=" * 34,
        "",
        "",
    ]
    return "\r\n".join(lines).encode("utf-8")


def control_centre(name, scale=1.0):
    """Client pixels of a control's centre; name or a button's caption."""
    left, top, width, height = CONTROLS[CAPTIONS.get(name, name)]
    return int((left + width / 2) * scale), int((top + height / 2) * scale)


def click_control(form, name):
    x, y = control_centre(name)
    harness.click_at(form, x, y)


def show_second_page(form, folder):
    """Next, by its access key, and until the page has changed; the box
    that had the focus keeps it, the survey boxes follow it in the tab
    order. folder: where the pictures compared are kept."""
    before = os.path.join(folder, "page1.png")
    after = os.path.join(folder, "page2.png")
    harness.window_image(form, before)
    harness.press(form, "alt+n")

    def switched():
        harness.window_image(form, after)
        return harness.differing_pixels(before, after) > 1000
    harness.wait_until(switched, message="the survey's second page")


def wait_form(process, timeout=20):
    """The User Information form of process (untitled, found by its size).

    Its caption is empty; Qt then names the window after the application.
    """
    def find():
        if not process.running():
            _, err = process.output()
            raise AssertionError("program ended before showing the form: " + err)
        for win in harness.search_windows(pid=process.pid):
            if harness.window_name(win) in ("", "Hexlore") and \
                    tuple(harness.window_geometry(win)[2:]) == FORM_SIZE:
                return win
        return None

    form = harness.wait_until(find, timeout, message="the User Information form")
    harness.wait_painted(form)
    return form


def wait_message(process, title, exclude=(), timeout=20):
    """A window of process titled title that is none of exclude."""
    def find():
        if not process.running():
            _, err = process.output()
            raise AssertionError("program ended before showing %r: %s" % (title, err))
        for win in harness.search_windows(pid=process.pid):
            if win not in exclude and harness.window_name(win) == title:
                return win
        return None

    return harness.wait_until(find, timeout, message="the message %r" % title)


def wait_closed(win, process, timeout=20):
    harness.wait_until(lambda: not process.running()
                       or win not in harness.search_windows(pid=process.pid),
                       timeout, message="window %d to close" % win)


def pixel(png, x, y):
    """(red, green, blue), 0..255, of one pixel of a picture."""
    out = harness.run(["convert", png, "-crop", "1x1+%d+%d" % (x, y), "+repage",
                       "-depth", "8", "-colorspace", "sRGB", "-format",
                       "%[fx:int(255*r+0.5)] %[fx:int(255*g+0.5)] %[fx:int(255*b+0.5)]",
                       "info:"]).stdout
    return tuple(int(v) for v in out.split())


def trimmed_box(png):
    """(left, top, width, height) of what is not white in a picture."""
    out = harness.run(["convert", png, "-fuzz", "10%", "-trim",
                       "-format", "%X %Y %w %h", "info:"]).stdout
    return tuple(int(v) for v in out.replace("+", " ").split())


# --- X selections ------------------------------------------------------------

_xlib = None


def _x11():
    global _xlib
    if _xlib is None:
        lib = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
        lib.XOpenDisplay.restype = ctypes.c_void_p
        lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        lib.XInternAtom.restype = ctypes.c_ulong
        lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        lib.XGetSelectionOwner.restype = ctypes.c_ulong
        lib.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        lib.XStringToKeysym.restype = ctypes.c_ulong
        lib.XStringToKeysym.argtypes = [ctypes.c_char_p]
        lib.XKeysymToKeycode.restype = ctypes.c_ubyte
        lib.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        lib.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                         ctypes.POINTER(ctypes.c_int)]
        lib.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
        lib.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int,
                                            ctypes.POINTER(ctypes.c_int)]
        lib.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                               ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
        lib.XFree.argtypes = [ctypes.c_void_p]
        lib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        _xlib = lib
    return _xlib


def _open_display(display=None):
    lib = _x11()
    name = (display or os.environ.get("DISPLAY", "")).encode()
    dpy = lib.XOpenDisplay(name)
    if not dpy:
        raise RuntimeError("cannot open display %r" % name)
    return lib, dpy


def map_keysyms(*names):
    """Gives each keysym (e.g. "eacute", "EuroSign") a key of its own;
    returns the function that gives the mapping up (call it at clean-up).

    xdotool types a character the keyboard lacks by remapping a key for the
    moment of the press; a busy program may read the key after the mapping is
    gone and lose the character. Mapped before the program starts, the keys
    are stable and typing them is as reliable as typing ASCII. The connection
    stays open until released: the X server resets its keyboard when its last
    client leaves.
    """
    lib, dpy = _open_display()
    try:
        low, high = ctypes.c_int(), ctypes.c_int()
        lib.XDisplayKeycodes(dpy, ctypes.byref(low), ctypes.byref(high))
        per = ctypes.c_int()
        count = high.value - low.value + 1
        table = lib.XGetKeyboardMapping(dpy, low.value, count, ctypes.byref(per))
        free = [low.value + i for i in range(count)
                if not any(table[i * per.value + j] for j in range(per.value))]
        lib.XFree(table)
        for name in names:
            keysym = lib.XStringToKeysym(name.encode())
            if not keysym:
                raise ValueError("unknown keysym " + name)
            if lib.XKeysymToKeycode(dpy, keysym):
                continue
            code = free.pop()
            # Both shift levels, so the character comes whatever the modifiers.
            syms = (ctypes.c_ulong * 2)(keysym, keysym)
            lib.XChangeKeyboardMapping(dpy, code, 2, syms, 1)
        lib.XSync(dpy, 0)
    except BaseException:
        lib.XCloseDisplay(dpy)
        raise
    return lambda: lib.XCloseDisplay(dpy)


def keysyms_mapped(*names):
    """True when every keysym has a key (as another client sees it)."""
    lib, dpy = _open_display()
    try:
        return all(lib.XKeysymToKeycode(dpy, lib.XStringToKeysym(n.encode())) for n in names)
    finally:
        lib.XCloseDisplay(dpy)


def selection_owner(selection, display=None):
    """The window that owns an X selection (e.g. "CLIPBOARD"), 0 for none."""
    lib, dpy = _open_display(display)
    try:
        return lib.XGetSelectionOwner(dpy, lib.XInternAtom(dpy, selection.encode(), 0))
    finally:
        lib.XCloseDisplay(dpy)


# --- processes in their own process group --------------------------------------

class _Group:
    """A program leading a new process group; ended with the whole group,
    which holds only what it started (programs D-Bus starts for it too)."""

    def __init__(self, args, env, log_path):
        self.log_path = log_path
        self.log = open(log_path, "wb")
        self.popen = subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL,
                                      stdout=self.log, stderr=subprocess.STDOUT,
                                      process_group=0)
        self.pid = self.popen.pid

    def running(self):
        return self.popen.poll() is None

    def log_text(self):
        with open(self.log_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def stop(self):
        for sig, wait in ((signal.SIGTERM, 10), (signal.SIGKILL, 10)):
            try:
                os.killpg(self.pid, sig)
            except ProcessLookupError:
                break
            deadline = time.monotonic() + wait
            while time.monotonic() < deadline and _group_alive(self.pid):
                self.popen.poll()
                time.sleep(0.1)
            if not _group_alive(self.pid):
                break
        if self.popen.poll() is None:
            self.popen.wait(10)
        self.log.close()


def _group_alive(pgid):
    try:
        os.killpg(pgid, 0)
        return True
    except ProcessLookupError:
        return False


# --- the clipboard manager -------------------------------------------------------

class ClipboardManager:
    """xfsettingsd on the test's display; stop() ends it and all it started."""

    def __init__(self, env, folder):
        env = dict(env)
        # No accessibility bus: it would only add processes to end later.
        env.update({"NO_AT_BRIDGE": "1", "GTK_A11Y": "none"})
        # -D: no window manager runs, so do not wait for one.
        self.group = _Group(["dbus-run-session", "--", "xfsettingsd", "-D",
                             "--sm-client-disable"], env,
                            os.path.join(folder, "xfsettingsd.log"))
        try:
            harness.wait_until(lambda: self._owns() or not self.group.running(), 30, 0.2,
                               "xfsettingsd to own CLIPBOARD_MANAGER")
            if not self._owns():
                raise AssertionError("xfsettingsd ended without managing the clipboard:\n"
                                     + self.group.log_text())
        except BaseException:
            self.group.stop()
            raise

    def _owns(self):
        return selection_owner("CLIPBOARD_MANAGER") != 0

    def log_text(self):
        return self.group.log_text()

    def stop(self):
        self.group.stop()


# --- a private print system ------------------------------------------------------

def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


CUPS_FILES_CONF = """\
ServerRoot {root}/etc
RequestRoot {root}/spool
TempDir {root}/spool/tmp
CacheDir {root}/cache
StateDir {root}/state
DataDir /usr/share/cups
ServerBin /usr/lib/cups
AccessLog {root}/log/access_log
ErrorLog {root}/log/error_log
PageLog {root}/log/page_log
FileDevice Yes
SystemGroup root
"""

CUPSD_CONF = """\
LogLevel debug
Listen {root}/cups.sock
Listen 127.0.0.1:{port}
Browsing No
BrowseLocalProtocols none
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
"""

# The backend reads its settings from one fixed path; the server runs in a
# mount namespace of its own where that path shows this file, so the system's
# copy is neither read nor changed.
CUPS_PDF_CONF = """\
Out {root}/pdf
AnonDirName {root}/pdf-anonymous
Spool {root}/cups-pdf-spool
Log {root}/log
LogType 7
Grp root
"""

CUPS_PDF_CONF_PATH = "/etc/cups/cups-pdf.conf"
CUPS_PDF_PPD = "lsb/usr/cups-pdf/CUPS-PDF_opt.ppd"


class CupsServer:
    """cupsd on a socket and a free port in a folder of its own.

    socket: the value for CUPS_SERVER (and lpadmin -h).
    pdf_dir: where the PDF queue's files appear.
    """

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="hexlore-cups-")
        # Filters run as the print system's own user, which must reach the
        # spool and the queue's PPD inside this folder.
        os.chmod(self.root, 0o755)
        for sub in ("etc", "etc/ppd", "spool", "spool/tmp", "cache", "state", "log", "pdf"):
            os.makedirs(os.path.join(self.root, sub), exist_ok=True)
        self.socket = os.path.join(self.root, "cups.sock")
        self.port = free_port()
        self.pdf_dir = os.path.join(self.root, "pdf")
        fill = {"root": self.root, "port": self.port}
        self._write("etc/cups-files.conf", CUPS_FILES_CONF.format(**fill))
        self._write("etc/cupsd.conf", CUPSD_CONF.format(**fill))
        self._write("cups-pdf.conf", CUPS_PDF_CONF.format(**fill))
        self.group = None

    def _write(self, name, text):
        with open(os.path.join(self.root, name), "w") as f:
            f.write(text)

    def env(self):
        env = dict(os.environ)
        env["CUPS_SERVER"] = self.socket
        for name in ("PRINTER", "LPDEST"):
            env.pop(name, None)
        return env

    def start(self):
        script = ('mount --bind "$1" "$2" && exec cupsd -f -c "$3" -s "$4"')
        args = ["unshare", "--mount", "--propagation", "private", "--",
                "sh", "-c", script, "sh",
                os.path.join(self.root, "cups-pdf.conf"), CUPS_PDF_CONF_PATH,
                os.path.join(self.root, "etc", "cupsd.conf"),
                os.path.join(self.root, "etc", "cups-files.conf")]
        self.group = _Group(args, self.env(), os.path.join(self.root, "log", "cupsd.out"))

        def ready():
            if not self.group.running():
                raise AssertionError("cupsd ended: %s\n%s" % (self.group.log_text(),
                                                             self.error_log()))
            return harness.run(["lpstat", "-h", self.socket, "-r"]).stdout.strip() \
                == "scheduler is running"

        harness.wait_until(ready, 30, 0.2, "cupsd to answer")

    def lp(self, *args):
        """Runs a print system command against this server; its stdout."""
        result = harness.run([args[0], "-h", self.socket] + list(args[1:]), env=self.env())
        if result.returncode != 0:
            raise AssertionError("%s failed: %s%s" % (" ".join(args), result.stdout,
                                                      result.stderr))
        return result.stdout

    @classmethod
    def for_test(cls, test, text_readable=False):
        """A running server with a default PDF queue, stopped when the test
        ends; the test's env sends its programs there.

        text_readable: the queue turns the job's PDF into PostScript and
        cups-pdf turns that back into PDF. Ghostscript, the default first
        step, redraws the embedded fonts as Type 3 glyphs whose text no longer
        reads back; poppler's cairo renderer keeps the fonts and their text.
        """
        server = cls()
        test.addCleanup(server.stop)
        server.start()
        server.add_pdf_queue()
        if text_readable:
            server.lp("lpadmin", "-p", "PDF", "-o", "pdftops-renderer-default=pdftocairo")
        test.env["CUPS_SERVER"] = server.socket
        return server

    def add_pdf_queue(self, name="PDF"):
        """A queue through the cups-pdf backend, made the default."""
        self.lp("lpadmin", "-p", name, "-v", "cups-pdf:/", "-m", CUPS_PDF_PPD, "-E")
        self.lp("lpadmin", "-d", name)

    def wait_pdf(self, timeout=60):
        """The one PDF the queue made, once no job is left to finish."""
        def done():
            pending = harness.run(["lpstat", "-h", self.socket, "-o"], env=self.env()).stdout
            return self.pdfs() if self.pdfs() and not pending.strip() else None

        try:
            return harness.wait_until(done, timeout, 0.5, "the PDF queue's file")
        except AssertionError:
            raise AssertionError("no PDF came out:\n" + self.error_log()[-4000:])

    def pdfs(self):
        return sorted(glob.glob(os.path.join(self.pdf_dir, "**", "*.pdf"), recursive=True))

    def error_log(self):
        path = os.path.join(self.root, "log", "error_log")
        if not os.path.exists(path):
            return ""
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def stop(self):
        if self.group is not None:
            self.group.stop()
            self.group = None
        shutil.rmtree(self.root, True)
