"""Printing a topic from the real viewer where no print system answers:
the viewer says so in a message (no printer, or no print system running),
and the reader goes on reading in the same viewer."""

import re
import unittest

import a11y_support as a11y
import harness
from a11y_support import A11yViewerCase
from print_support import NoPrintSystemCase
from viewer_support import title_of

# What the message is about, in the words of the design: "no printer, or no
# print system running".
ABOUT_PRINTING = re.compile(r"(?i)\bprinters?\b|\bprint system\b")


class NoPrintSystemTest(NoPrintSystemCase, A11yViewerCase):

    def message(self, viewer, win):
        """The viewer's message: (window, its texts)."""
        box = self.wait_any_window(viewer, exclude=[win], timeout=60)
        nodes = self.wait_tree(viewer, lambda nodes: a11y.find(nodes, role="alert"),
                               "the message in the tree")
        [alert] = a11y.find(nodes, role="alert")
        return box, [alert["name"]] + [n["name"] for n in a11y.inside(nodes, alert)
                                       if n["role"] == "label"]

    def test_print_tells_why_and_the_viewer_goes_on(self):
        viewer, win = self.open_viewer(1108)
        # (how the reader asks to print, how the message is answered, the
        # topic read afterwards)
        rows = [("ctrl+p", "Return", 1109), (("alt+f", "p"), "Escape", 1110)]
        for keys, answer, context in rows:
            with self.subTest(keys=keys):
                harness.press(win, *(keys if isinstance(keys, tuple) else (keys,)))
                box, texts = self.message(viewer, win)
                harness.wait_painted(box)
                harness.screenshot(box, "message-viewer-no-print-system")
                self.assertTrue(any(ABOUT_PRINTING.search(t) for t in texts), texts)
                self.assertEqual(harness.window_pid(box), viewer.pid)
                harness.press(box, answer)
                harness.wait_until(lambda: box not in harness.search_windows(pid=viewer.pid),
                                   30, message="the message to close")
                # Still the same viewer, reading on.
                self.assertTrue(viewer.running())
                self.assertTrue(harness.is_viewable(win))
                self.forward(*self.topic(context))
                self.wait_title(win, title_of(context))
        self.assertEqual(self.close_viewer(viewer, win), 0)


if __name__ == "__main__":
    unittest.main()
