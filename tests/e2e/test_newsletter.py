"""The Newsletter tab of the real launcher, with a recording help viewer."""

import os
import time
import unittest

import harness
from harness import HexloreTestCase, MAIN_TITLE, VIEWER


class NewsletterCase(HexloreTestCase):
    """A recording hexlore-help beside the launcher; the form counts as sent."""

    record_viewer = True

    def setUp(self):
        super().setUp()
        if self.record_viewer:
            self.add_recorder(VIEWER)
        self.mark_sent()

    def viewer_call(self, win, context=None):
        """The arguments hexlore-help must get from the main window win."""
        args = ["--owner", str(win)]
        if context is not None:
            args += ["--context", str(context)]
        return args + ["--", self.help_file]

    def reset_settings(self, settings):
        """A publisher file holding only Sent=1 and settings."""
        sections = {"UserInfo": {"Sent": "1"}}
        if settings:
            sections["Settings"] = dict(settings)
        harness.write_settings(self.publisher_file, sections)
        self.clear_recorded_calls(VIEWER)

    def start_hexlore(self):
        """One run: "Start Hexlore" clicked; returns the main window id."""
        process, win = self.start_main()
        self.click_main(win, "cmdNews(0)")
        self.assertEqual(self.wait_gone(process, timeout=20), 0, process.output()[1])
        return win


class StartHexloreTest(NewsletterCase):

    @harness.row_table
    def test_what_is_shown_and_stored(self):
        # Settings before -> the context of each run in turn (None: the whole
        # file) and the settings after each run.
        cases = [
            ("first run", {},
             [(1107, {"ReadNewIssue": "1"}),
              (None, {"ReadNewIssue": "1"}),
              (None, {"ReadNewIssue": "1"})]),
            ("message waiting, issue never read", {"NewMessage": "1200"},
             [(1200, {"NewMessage": "0"}),
              (1107, {"NewMessage": "0", "ReadNewIssue": "1"}),
              (None, {"NewMessage": "0", "ReadNewIssue": "1"})]),
            ("message waiting, issue read", {"NewMessage": "1200", "ReadNewIssue": "1"},
             [(1200, {"NewMessage": "0", "ReadNewIssue": "1"}),
              (None, {"NewMessage": "0", "ReadNewIssue": "1"})]),
            ("fractional message rounds to nearest", {"NewMessage": "1107.5"},
             [(1108, {"NewMessage": "0"})]),
            ("half rounds to even", {"NewMessage": "1108.5", "ReadNewIssue": "1"},
             [(1108, {"NewMessage": "0", "ReadNewIssue": "1"})]),
            ("message cleared before", {"NewMessage": "0", "ReadNewIssue": "1"},
             [(None, {"NewMessage": "0", "ReadNewIssue": "1"})]),
            ("non-numeric message reads as none", {"NewMessage": "soon"},
             [(1107, {"NewMessage": "soon", "ReadNewIssue": "1"})]),
            ("non-numeric issue flag reads as unread", {"ReadNewIssue": "yes"},
             [(1107, {"ReadNewIssue": "1"})]),
        ]
        for name, before, runs in self.share(cases):
            with self.subTest(name):
                self.reset_settings(before)
                for number, (context, after) in enumerate(runs, 1):
                    self.clear_recorded_calls(VIEWER)
                    win = self.start_hexlore()
                    self.assertEqual(self.recorded_calls(VIEWER),
                                     [self.viewer_call(win, context)], "run %d" % number)
                    self.assertEqual(self.publisher_settings(),
                                     {"UserInfo": {"Sent": "1"}, "Settings": after},
                                     "run %d" % number)

    def click_timed(self, win, control):
        """Clicks a control; (before, after): the click happened in between."""
        left, top, width, height = harness.main_window_controls()[control]
        x, y, _, _ = harness.window_geometry(win)
        harness.move_pointer(x + harness.twips(left + width / 2), y + harness.twips(top + height / 2))
        before = time.monotonic()
        harness.run(["xdotool", "click", "1"])
        return before, time.monotonic()

    def wait_hidden(self, win, timeout=30):
        """Polls until win is no longer shown: (still shown at, gone by).

        The window was still shown after the first time and was gone before
        the second, whatever the load on the machine delays.
        """
        shown_at = time.monotonic()
        deadline = shown_at + timeout
        while True:
            asked = time.monotonic()
            viewable = harness.is_viewable(win)
            answered = time.monotonic()
            if not viewable:
                return shown_at, answered
            shown_at = asked
            self.assertLess(answered, deadline, "the window stayed up")
            time.sleep(0.02)

    @harness.timed
    def test_waits_frozen_then_ends(self):
        process, win = self.start_main()
        harness.wait_painted(win)
        click_from, click_to = self.click_timed(win, "cmdNews(0)")
        self.wait_recorded_calls(VIEWER)
        # The viewer has been asked; the launcher lingers with its window up.
        harness.wait_until(lambda: time.monotonic() - click_to >= 2, timeout=5)
        self.assertTrue(process.running(), "the launcher ended without waiting")
        self.assertTrue(harness.is_viewable(win))
        shown_at, gone_by = self.wait_hidden(win)
        self.assertEqual(self.wait_gone(process, timeout=15), 0)
        self.assertEqual(harness.search_windows(MAIN_TITLE), [])
        # The wait ends between 4.5 and 7 seconds after the click. Measured
        # from outside, the end lies between the last time the window was seen
        # and the first time it was missed; the click between the moments
        # before and after it was sent. Only a wait surely outside the bounds
        # fails, so a busy machine cannot make this fail, only less sharp.
        longest = gone_by - click_from
        shortest = shown_at - click_to
        self.assertGreaterEqual(longest, 4.5, "the wait ended too soon")
        self.assertLessEqual(shortest, 7.0, "the wait ended too late")

    def recorder_running(self, name):
        """True while a start of the stand-in name is still running."""
        path = os.path.join(self.app_dir, name).encode()
        for pid in os.listdir("/proc"):
            if not pid.isdigit():
                continue
            try:
                with open(os.path.join("/proc", pid, "cmdline"), "rb") as f:
                    if path in f.read().split(b"\0"):
                        return True
            except OSError:
                continue
        return False

    def test_clicks_during_the_wait_are_never_acted_on(self):
        self.add_recorder("issuegrab.exe")
        # Each of these would start a program if it were acted on.
        during = ("Order/Renew Your Subscription", "Order Hexlore Book", "Start Hexlore",
                  "Download New Issue")
        for attempt in range(3):
            self.reset_settings({})
            process, win = self.start_main()
            self.click_main(win, "Start Hexlore")
            # Once the viewer has been asked, the launcher is in its wait.
            self.wait_recorded_calls(VIEWER)
            for control in during:
                self.click_main(win, control)
            # The clicks reached the server while the window was still up, so
            # during the wait; on a very slow machine they may come late.
            frozen = harness.is_viewable(win)
            self.assertEqual(self.wait_gone(process, timeout=20), 0, process.output()[1])
            if frozen:
                break
        self.assertTrue(frozen, "the clicks never came within the wait")
        # Every program the launcher started has been started by the time it ends.
        harness.wait_until(lambda: not self.recorder_running(VIEWER) and
                           not self.recorder_running("issuegrab.exe"),
                           message="the started stand-ins to finish")
        self.assertEqual(self.recorded_calls(VIEWER), [self.viewer_call(win, 1107)])
        self.assertEqual(self.recorded_calls("issuegrab.exe"), [])
        self.assertEqual(self.publisher_settings(),
                         {"UserInfo": {"Sent": "1"}, "Settings": {"ReadNewIssue": "1"}})

    def test_placement_is_not_stored(self):
        stored = {"Left": "3000", "Top": "1500", "Width": "8220", "Height": "3885"}
        self.set_metrics(stored)
        before = harness.file_bytes(self.metrics_file)
        self.start_hexlore()
        self.assertEqual(harness.file_bytes(self.metrics_file), before)


class OrderFormsTest(NewsletterCase):

    def test_order_buttons_open_their_topics_and_the_launcher_stays(self):
        self.set_publisher("Settings", "NewMessage", "1200")
        before = harness.file_bytes(self.publisher_file)
        process, win = self.start_main()
        expected = []
        for control, context in (("cmdNews(2)", 1166), ("cmdNews(3)", 129), ("cmdNews(2)", 1166)):
            self.click_main(win, control)
            expected.append(self.viewer_call(win, context))
            self.assertEqual(self.wait_recorded_calls(VIEWER, len(expected)), expected)
            self.assertTrue(process.running())
        self.assertEqual(harness.search_windows(pid=process.pid), [win])
        # Neither the message nor the issue counts as read.
        self.assertEqual(harness.file_bytes(self.publisher_file), before)


class DownloadTest(NewsletterCase):

    @harness.timed
    def test_download_program_present_is_started_and_the_launcher_ends(self):
        cases = {
            "runnable": True,
            # A start that fails is ignored: the launcher still makes way.
            "not executable": False,
        }
        path = os.path.join(self.app_dir, "issuegrab.exe")
        for name, runnable in cases.items():
            with self.subTest(name):
                self.clear_recorded_calls("issuegrab.exe")
                self.add_recorder("issuegrab.exe")
                if not runnable:
                    os.chmod(path, 0o644)
                process, win = self.start_main()
                clicked = time.monotonic()
                self.click_main(win, "cmdNews(1)")
                self.assertEqual(self.wait_gone(process, timeout=20), 0, process.output()[1])
                # At once: not after the five seconds "Start Hexlore" waits.
                self.assertLess(time.monotonic() - clicked, 4.5)
                if runnable:
                    self.assertEqual(self.wait_recorded_calls("issuegrab.exe"), [[]])
                else:
                    self.assertEqual(self.recorded_calls("issuegrab.exe"), [])
                self.assertEqual(self.recorded_calls(VIEWER), [])

    def test_download_program_absent_nothing_happens(self):
        path = os.path.join(self.app_dir, "issuegrab.exe")
        for name in ("missing", "a name that differs only in case", "a folder of that name"):
            with self.subTest(name):
                if name == "a name that differs only in case":
                    self.add_recorder("IssueGrab.exe")
                if name == "a folder of that name":
                    os.unlink(os.path.join(self.app_dir, "IssueGrab.exe"))
                    os.makedirs(path)
                self.clear_recorded_calls(VIEWER)
                monitor = self.watch_maps()
                process, win = self.start_main()
                self.click_main(win, "cmdNews(1)")
                # Events are handled in order: once the next click has reached
                # the viewer, the download click has been dealt with.
                self.click_main(win, "cmdNews(3)")
                self.wait_recorded_calls(VIEWER)
                self.assertTrue(process.running())
                self.assertEqual(monitor.mapped(), [win])
                self.assertEqual(self.recorded_calls("IssueGrab.exe"), [])
                process.kill()
                monitor.stop()


class RealViewerTest(NewsletterCase):

    record_viewer = False
    copy_viewer = True

    def test_first_run_opens_the_new_issue_in_the_viewer(self):
        self.check_real_viewer_opens_the_new_issue("viewer-new-issue-from-launcher")


if __name__ == "__main__":
    unittest.main()
