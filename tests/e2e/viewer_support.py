"""Driving the real hexlore-help on its own, as a reader does: started with a
topic or the whole newsletter, worked from the keyboard, closed, started
again. Its remembered state is read back from the real settings file."""

import os
import shutil
import subprocess

import harness
from harness import HexloreTestCase

NEWSLETTER = " - Hexlore Newsletter"
# The title of the viewer's own messages (a state file it cannot use ...).
NOTICE_TITLE = "Hexlore Help"
TITLES = {
    1000: "Hexlore Newsletter",
    1107: "The New Issue",
    1108: "Ring Buffers Without Tears",
    1109: "Reading a Hex Dump Like a Paragraph",
    1110: "The Tidy Commit",
    1166: "Subscription Order and Renewal Form",
    1167: "Subscription Order and Renewal Form",
    129: "Book Order Form",
    1200: "A Message for You",
}


def title_of(context):
    return TITLES[context] + NEWSLETTER


def read_png(path):
    """(width, height, rows of (r, g, b)) of an 8-bit RGB or RGBA PNG as
    ImageMagick's import writes it; no imaging library needed."""
    # Through ImageMagick to a plain 8-bit RGB file first: whatever import
    # chose (palette, grey, 16 bit) comes out the same.
    raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True,
                         check=True).stdout
    size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True,
                          check=True, text=True).stdout.split()
    width, height = int(size[0]), int(size[1])
    rows = [[tuple(raw[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)]
            for y in range(height)]
    return width, height, rows


def luminance(rgb):
    def channel(c):
        c /= 255.0
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def qhelpgenerator():
    found = shutil.which("qhelpgenerator")
    if found:
        return found
    libexec = harness.run(["qtpaths6", "--query", "QT_INSTALL_LIBEXECS"]).stdout.strip()
    return os.path.join(libexec, "qhelpgenerator")


def build_help_file(project, output):
    """Compiles a help project as the build does (qhelpgenerator)."""
    result = subprocess.run([qhelpgenerator(), "-s", project, "-o", output],
                            capture_output=True, timeout=120)
    if result.returncode != 0:
        raise AssertionError("qhelpgenerator failed: %r" % (result.stderr[-600:],))
    return output


class ViewerTestCase(HexloreTestCase):
    copy_viewer = True

    @property
    def state_file(self):
        return os.path.join(self.config, "Brindlecote", "hexlore-help.conf")

    def state(self):
        return harness.read_settings(self.state_file)

    def topic(self, context, help_file=None):
        return ["--context", str(context), "--", help_file or self.help_file]

    def start_viewer(self, *args, env=None, prefix=()):
        process = harness.Process(list(prefix) + [os.path.join(self.app_dir, "hexlore-help")]
                                  + list(args), env or self.env)
        self.processes.append(process)
        return process

    def viewer_window(self, process, timeout=60):
        """The viewer's main window once it shows a page of the newsletter
        or one of its messages (any title but the bare viewer name)."""
        def find():
            if not process.running():
                raise AssertionError("the viewer ended: %s" % (process.output(),))
            for win in harness.search_windows(pid=process.pid):
                name = harness.window_name(win)
                if name.endswith(NEWSLETTER) or " - " in name:
                    return win
            return None
        return harness.wait_until(find, timeout, message="the viewer's window")

    def wait_title(self, win, title, timeout=60):
        harness.wait_until(lambda: harness.window_name(win) == title, timeout,
                           message="title %r (have %r)" % (title, harness.window_name(win)))

    def forward(self, *args):
        """A later start that hands its request to the running viewer."""
        second = self.start_viewer(*args)
        self.assertEqual(second.wait(60), 0, second.output())

    def close_viewer(self, process, win):
        """Ctrl+W, as a reader closes it; the viewer saves what it keeps."""
        harness.press(win, "ctrl+w")
        return self.wait_gone(process, 60)

    def page_image(self, win, name):
        """The window's picture, saved for people to look at, and read."""
        path = harness.screenshot(win, name) or harness.window_image(
            win, os.path.join(self.root, name + ".png"))
        return read_png(path)
