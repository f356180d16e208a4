"""The issue download program as a Wayland client of weston: its window,
worked from the keyboard, opens the new issue in the viewer, without console
output (see test_wayland.py for how weston is run and watched)."""

import re
import unittest

import harness
import issuegrab_support as ig
from issuegrab_support import IssuegrabCase, GRAB_TITLE
from test_wayland import KeyboardCase, own_lines
from viewer_support import NEWSLETTER


class IssuegrabWaylandTest(IssuegrabCase, KeyboardCase):

    def test_download_and_read_it_now_from_the_keyboard(self):
        issue = self.release(7, 4)
        self.use_feed(self.serve().url("feed.xml"))
        process = self.start(program=ig.GRAB)
        view = self.wait_toplevel("^" + re.escape(GRAB_TITLE) + "$", process)
        self.assertEqual(view[2], "com.brindlecote.Hexlore")
        self.assert_on_output(view)
        self.wait_text(process, ig.ready(7, 4))
        with open(issue, "rb") as f:
            self.assertEqual(self.installed_bytes(), f.read())
        self.wait_keyboard(process)
        # Read It Now is the default button.
        self.press("Return")
        viewer = self.wait_toplevel("^" + re.escape(ig.first_page_title(7, 4) + NEWSLETTER) + "$")
        self.addCleanup(self.kill_pid, viewer[0])
        self.assertEqual(self.wait_gone(process), ig.EXIT_OK, "\n".join(own_lines(process.stderr())))
        self.assert_quiet(process, "the download program")
        self.assertEqual(self.publisher_settings()["Settings"], {"ReadNewIssue": "1"})

    def test_failure_names_the_host_and_escape_closes(self):
        self.use_feed("https://127.0.0.1:9/feed.xml")
        process = self.start(program=ig.GRAB)
        self.wait_toplevel("^" + re.escape(GRAB_TITLE) + "$", process)
        self.wait_text(process, re.compile(".*127\\.0\\.0\\.1:9 refused the connection.*", re.S))
        self.wait_keyboard(process)
        self.press("Escape")
        self.assertEqual(self.wait_gone(process), ig.EXIT_NETWORK)
        self.assert_quiet(process, "the download program")


if __name__ == "__main__":
    unittest.main()
