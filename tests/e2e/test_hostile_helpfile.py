"""A damaged help file beside the launcher: the real viewer says so in its
own window, stays usable, and the launcher is not affected."""

import os
import random
import re
import unittest

import harness
from harness import HexloreTestCase

MESSAGE_TITLE = "Cannot find the help file - hxlr32.bch"
SUBSCRIPTION_TITLE = "Subscription Order and Renewal Form - Hexlore Newsletter"
SEED = 20240607


def damaged_copies(good):
    """{case: bytes}: ways a help file arrives broken."""
    rng = random.Random(SEED)
    return {
        "truncated to half": good[:len(good) // 2],
        # The database header intact, most of its pages missing.
        "truncated after the first page": good[:4096],
        "random bytes": bytes(rng.getrandbits(8) for _ in range(len(good))),
        "empty": b"",
    }


class DamagedHelpFileTest(HexloreTestCase):

    copy_viewer = True

    def setUp(self):
        super().setUp()
        self.mark_sent()
        self.good = harness.file_bytes(self.help_file)

    def viewer_titled(self, pattern, timeout=60):
        def find():
            wins = harness.search_windows(pattern)
            return wins[0] if wins else None

        viewer = harness.wait_until(find, timeout, message="a viewer window titled " + pattern)
        pid = harness.window_pid(viewer)
        self.assertIsNotNone(pid)
        # Detached from the launcher: ended here, whatever the test's outcome.
        self.addCleanup(self.kill_pid, pid)
        return viewer, pid

    def wait_title(self, viewer, title, timeout=60):
        seen = []
        try:
            harness.wait_until(lambda: seen.append(harness.window_name(viewer))
                               or seen[-1] == title, timeout, message="title " + title)
        except AssertionError as e:
            raise AssertionError("%s; the viewer's title was %r" % (e, seen[-1:])) from None

    def page_text(self, viewer):
        """The text of the page the viewer shows, copied as a reader would."""
        _, _, width, height = harness.window_geometry(viewer)
        # The page takes the right-hand part of the window.
        harness.click_at(viewer, int(width * 0.7), int(height * 0.5))
        harness.press(viewer, "ctrl+a")
        harness.press(viewer, "ctrl+c")
        return harness.wait_until(lambda: (harness.clipboard_text() or b"").decode(
            "utf-8", "replace"), 20, message="the page's text on the clipboard")

    def test_viewer_reports_the_file_and_recovers_when_it_is_replaced(self):
        for name, content in damaged_copies(self.good).items():
            with self.subTest(name):
                with open(self.help_file, "wb") as f:
                    f.write(content)
                process, win = self.start_main()
                self.click_main(win, "cmdNews(2)")
                viewer, viewer_pid = self.viewer_titled("^" + re.escape(MESSAGE_TITLE) + "$")
                self.assertNotEqual(viewer_pid, process.pid)
                harness.screenshot(viewer, "viewer-damaged-help-file-" + name.replace(" ", "-"))
                text = self.page_text(viewer)
                self.assertIn(self.help_file, text)
                self.assertIn("damaged", text)

                # The launcher is untouched and still answers.
                self.assertTrue(process.running())
                self.assertTrue(harness.is_viewable(win))
                self.assertEqual(harness.search_windows(pid=process.pid), [win])

                # The same viewer shows the topic once the file is good again.
                with open(self.help_file, "wb") as f:
                    f.write(self.good)
                # Without a window manager the viewer stays on top of the
                # launcher, where the click must land.
                harness.run(["xdotool", "windowraise", str(win)])
                self.click_main(win, "cmdNews(2)")
                self.wait_title(viewer, SUBSCRIPTION_TITLE)
                self.assertEqual(harness.window_pid(viewer), viewer_pid)
                self.assertTrue(process.running())
                self.kill_pid(viewer_pid)
                process.kill()
                harness.wait_until(lambda: not harness.search_windows(
                    "^" + re.escape(SUBSCRIPTION_TITLE) + "$"), message="the viewer to end")


if __name__ == "__main__":
    unittest.main()
