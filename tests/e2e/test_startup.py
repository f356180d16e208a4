"""Start-up of the real launcher: the command line and the main window."""

import os
import tempfile
import unittest

import harness
from harness import HexloreTestCase, MAIN_TITLE


class CommandLineTest(HexloreTestCase):

    def test_sub_ends_at_once_without_a_window(self):
        for arg in ("/SUB", "/sub", "-Sub"):
            with self.subTest(arg=arg):
                monitor = self.watch_maps()
                process = self.start(arg)
                self.assertEqual(self.wait_gone(process), 0, process.output()[1])
                self.assertEqual(monitor.mapped(), [], "a window was mapped")
                monitor.stop()

    def test_no_argument_shows_exactly_the_main_window(self):
        self.mark_sent()
        monitor = self.watch_maps()
        process, win = self.start_main()
        self.assertEqual(harness.window_name(win), MAIN_TITLE)
        x, y, width, height = harness.window_geometry(win)
        self.assertEqual((width, height), harness.MAIN_CLIENT_SIZE)
        # Nothing stored and no window manager: the designed place.
        self.assertEqual((x, y), harness.MAIN_DESIGNED_POS)
        self.assertEqual(harness.search_windows(pid=process.pid), [win])
        self.assertEqual(monitor.mapped(), [win], "windows other than the main one were mapped")

    def test_other_arguments_show_the_main_window(self):
        self.mark_sent()
        # One leading character is stripped: "SUB" and "/USER " are no commands.
        for args in (["/X"], ["/"], ["SUB"], ["/USER "], ["/SUB", "now"]):
            with self.subTest(args=args):
                process, win = self.start_main(*args)
                self.assertEqual(harness.window_geometry(win)[2:], harness.MAIN_CLIENT_SIZE)
                process.kill()


class MainWindowLookTest(HexloreTestCase):

    def test_each_tab_as_designed(self):
        """Screenshots of the three tabs, for people to look at."""
        self.mark_sent()
        process, win = self.start_main()
        harness.move_pointer(0, 0)
        shots = tempfile.mkdtemp(dir=self.root)
        tabs = ["newsletter", "mail-and-forms", "custom-programs"]
        previous = None
        for index, tab in enumerate(tabs):
            current = os.path.join(shots, "%d.png" % index)
            if index:
                self.show_tab(win, 1)
            # Wait for the new page to be painted before keeping its picture.
            harness.wait_until(lambda: harness.window_image(win, current) and (
                previous is None or harness.differing_pixels(previous, current) > 0),
                message="tab %d to show" % index)
            harness.screenshot(win, "main-window-tab-%d-%s" % (index, tab))
            previous = current
        self.assertTrue(process.running())

    def test_custom_program_buttons_are_greyed_and_inert(self):
        self.mark_sent()
        self.add_recorder("hexlore-help")
        process, win = self.start_main()
        controls = harness.main_window_controls()
        shots = tempfile.mkdtemp(dir=self.root)

        def darkest(control, picture):
            left, top, width, height = controls[control]
            return harness.region_intensity(picture, harness.twips(left), harness.twips(top),
                                            harness.twips(width), harness.twips(height))[0]

        # The enabled buttons of the second tab show dark captions.
        self.show_tab(win, 1)
        enabled = harness.window_image(win, os.path.join(shots, "mail.png"))
        self.show_tab(win, 1)
        before = harness.window_image(win, os.path.join(shots, "before.png"))
        for control in ("cmdCustom(0)", "cmdCustom(1)"):
            self.assertLess(darkest("cmdEMail(0)", enabled), 0.25)
            self.assertGreater(darkest(control, before), 0.35, control + " is not greyed")

        monitor = self.watch_maps()
        for control in ("cmdCustom(0)", "cmdCustom(1)"):
            self.click_main(win, control)
        harness.move_pointer(0, 0)
        after = harness.window_image(win, os.path.join(shots, "after.png"))
        # A click the buttons took would show at least as a pressed bevel or
        # focus frame; greyed buttons show nothing.
        self.assertEqual(harness.differing_pixels(before, after), 0,
                         "the window changed after the clicks")

        # The launcher still answers: back on the first tab the book order works.
        self.show_tab(win, 1)
        self.click_main(win, "cmdNews(3)")
        self.wait_recorded_calls("hexlore-help")
        self.assertTrue(process.running())
        self.assertEqual(monitor.mapped(), [])
        self.assertEqual(len(self.recorded_calls("hexlore-help")), 1)


if __name__ == "__main__":
    unittest.main()
