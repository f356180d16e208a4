"""Copying code from the real viewer as a reader pastes it into another
program: a code block's Copy button, reached with the Tab key, and Ctrl+C on
a selection give the block's text exactly (a blank first line, tabs, leading
blanks, letters outside ASCII; non-breaking spaces as blanks, no soft
hyphens), read back from the real clipboard with xclip. The button looks the
same on a light and on a dark desktop: the page is a light sheet on both."""

import os
import subprocess
import unittest

import a11y_support
import harness
import viewer_support
from a11y_support import A11yViewerCase

FIXTURES = os.path.join(harness.SOURCE_DIR, "tests", "helpviewer", "fixtures", "whatsnew")
CODE_TOPIC = 2
CODE_TITLE = "Code Blocks - Whats New Help"
# fixtures/whatsnew/code.html's first block, as Copy gives it.
FIRST_BLOCK = ("\n"
               "\tint caf\u00e9 = 1;  // a tab before, two non-breaking spaces here\n"
               "    return naive;\n"
               "  \u00fcber \u2713 \u65e5\u672c\n").encode("utf-8")
# Where the page is when the window has the size and split written below.
WINDOW = {"Width": "960", "Height": "680", "Split": "240 716", "Pane": "contents",
          "Left": "0", "Top": "0"}
PAGE = (262, 80, 920, 660)  # left, top, right, bottom in the client area


def set_clipboard(data):
    """Puts data on the clipboard from another program (xclip serves it)."""
    subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=data, check=True,
                   timeout=20, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class ViewerCopyTest(A11yViewerCase):

    def setUp(self):
        super().setUp()
        self.code_file = viewer_support.build_help_file(os.path.join(FIXTURES, "first.qhp"),
                                                        os.path.join(self.root, "news.bch"))

    def open_code(self, env=None):
        harness.write_settings(self.state_file, {"Window": dict(WINDOW)})
        viewer = self.start_viewer("--context", str(CODE_TOPIC), "--", self.code_file, env=env)
        win = self.viewer_window(viewer)
        self.wait_title(win, CODE_TITLE)
        harness.wait_painted(win)
        return viewer, win

    def focused_button(self, viewer):
        nodes = self.tree(viewer)
        focused = [n for n in nodes if "focused" in n["states"]]
        return focused[0] if focused else None

    def test_copy_button_gives_the_exact_text(self):
        viewer, win = self.open_code()
        a11y_support.wait_registered(self, viewer.pid)
        buttons = self.wait_nodes(viewer, role="push button", name="Copy code")
        self.assertEqual(len(buttons), 3, a11y_support.describe(self.tree(viewer)))
        set_clipboard(b"something else")
        harness.wait_until(lambda: harness.clipboard_text() == b"something else", 20,
                           message="the clipboard to hold the test's text")
        harness.screenshot(win, "viewer-copy-button-light")

        # Tab from wherever the focus is, through the page's links, to the
        # first code block's button.
        reached = None
        for _ in range(12):
            harness.press(win, "Tab")
            node = harness.wait_until(lambda: self.focused_button(viewer), 20,
                                      message="a control to have the focus")
            if node["role"] == "push button" and node["name"] == "Copy code" \
                    and node["description"].startswith("Code block 1 of 3"):
                reached = node
                break
        self.assertIsNotNone(reached, "Tab never reached the first Copy button")
        self.assertEqual(reached["description"],
                         "Code block 1 of 3: int caf\u00e9 = 1;  // a tab before, "
                         "two non-breaking spaces here")
        harness.screenshot(win, "viewer-copy-button-focused")
        harness.press(win, "space")
        harness.wait_until(lambda: harness.clipboard_text() == FIRST_BLOCK, 20,
                           message="the block on the clipboard (have %r)"
                                   % (harness.clipboard_text(),))
        # Enter on the next button copies its block.
        harness.press(win, "Tab")
        self.wait_nodes(viewer, role="push button", name="Copy code",
                        description="Code block 2 of 3: second();",
                        states=("showing", "focused"))
        harness.press(win, "Return")
        harness.wait_until(lambda: harness.clipboard_text() == b"second();\n", 20,
                           message="the second block on the clipboard (have %r)"
                                   % (harness.clipboard_text(),))

    def test_ctrl_c_copies_code_as_the_same_plain_text(self):
        viewer, win = self.open_code()
        set_clipboard(b"something else")
        harness.press(win, "ctrl+a")
        harness.press(win, "ctrl+c")
        page = harness.wait_until(
            lambda: (lambda text: text if text not in (None, b"something else") else None)(
                harness.clipboard_text()), 20, message="the page on the clipboard")
        # The block within the page's text as Copy gives it: the paragraph
        # before it ends with a newline of its own.
        self.assertIn(b"soft hyphen.\n" + FIRST_BLOCK + b"Jump to", page)
        self.assertNotIn("\u00a0".encode("utf-8"), page)
        self.assertNotIn("\u00ad".encode("utf-8"), page)

    def test_button_looks_the_same_on_a_dark_desktop(self):
        viewer, win = self.open_code()
        light = self.page_region(self.page_image(win, "viewer-copy-buttons-light"))
        self.close_viewer(viewer, win)

        plugins = os.path.join(harness.BIN_DIR, "..", "tests", "plugins")
        env = dict(self.env, QT_PLUGIN_PATH=os.path.abspath(plugins),
                   QT_STYLE_OVERRIDE="hexlore-dark")
        viewer, win = self.open_code(env)
        image = self.page_image(win, "viewer-copy-buttons-dark")
        # The desktop is dark indeed: the pane beside the page is.
        self.assertLess(viewer_support.luminance(image[2][PAGE[1] + 40][120]), 0.1)
        dark = self.page_region(image)
        differing = sum(a != b for row_a, row_b in zip(light, dark) for a, b in zip(row_a, row_b))
        self.assertEqual(differing, 0, "the page with its Copy buttons differs on a dark desktop")

    def page_region(self, image):
        width, height, rows = image
        left, top, right, bottom = PAGE
        return [row[left:min(right, width)] for row in rows[top:min(bottom, height)]]


if __name__ == "__main__":
    unittest.main()
