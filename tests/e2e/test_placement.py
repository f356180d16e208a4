"""Where the real main window opens, under a real window manager."""

import os
import unittest

import harness
from harness import DOWNLOAD, HexloreTestCase, MAIN_TITLE

DESIGNED = {"Left": "1860", "Top": "2280", "Width": "8220", "Height": "3885"}


class PlacementCase(HexloreTestCase):

    def setUp(self):
        super().setUp()
        self.start_window_manager()
        self.mark_sent()

    def open_main(self):
        process, win = self.start_main()
        # The frame is drawn (and its extents known) shortly after mapping.
        harness.wait_until(lambda: any(harness.frame_extents(win)),
                           message="the window manager's frame")
        return process, win

    def close_with_close_box(self, process, win):
        """Closes the main window as the close box does; waits for the save."""
        harness.wait_painted(win)
        self.close_with_window_manager(win)
        harness.wait_until(lambda: set(self.metrics_settings()) ==
                           {"Left", "Top", "Width", "Height"},
                           message="the placement to be stored")


class CloseBoxTest(PlacementCase):

    def test_close_box_stores_the_placement_and_ends_the_program(self):
        process, win = self.open_main()
        self.assert_fixed_dialog_frame(win)
        outer = harness.outer_position(win)
        self.close_with_close_box(process, win)
        self.assertEqual(self.wait_gone(process, timeout=10), 0,
                         "the program still runs after its only window was closed")
        stored = self.metrics_settings()
        self.assertEqual(stored, {
            "Left": str(outer[0] * 15), "Top": str(outer[1] * 15),
            "Width": "8220", "Height": "3885"})
        # Only the window metrics file, under the application title.
        self.assertEqual(list(harness.read_settings(self.metrics_file)), ["Window Metrics"])

    def test_reopens_where_it_was_closed(self):
        for name, stored in (("designed place", None),
                             ("moved earlier", {"Left": "6000", "Top": "4500",
                                                "Width": "8220", "Height": "3885"})):
            with self.subTest(name):
                if os.path.exists(self.metrics_file):
                    os.unlink(self.metrics_file)
                if stored:
                    self.set_metrics(stored)
                process, win = self.open_main()
                first = harness.window_geometry(win)
                outer = harness.outer_position(win)
                self.close_with_close_box(process, win)
                # Whether closing ends the program is checked above.
                process.kill()
                saved = self.metrics_settings()
                self.assertEqual((int(saved["Left"]), int(saved["Top"])),
                                 (outer[0] * 15, outer[1] * 15))

                process, win = self.open_main()
                self.assertEqual(harness.window_geometry(win), first)
                process.kill()


class EndingAtOnceTest(PlacementCase):

    def test_buttons_that_end_at_once_store_nothing(self):
        stored = {"Left": "6000", "Top": "4500", "Width": "8220", "Height": "3885"}
        # The download program's stand-in makes "Download New Issue" end the launcher.
        self.add_recorder(DOWNLOAD)
        # (button, placement stored before)
        rows = [("Done", None), ("Done", stored), ("Download New Issue", stored)]
        for button, placement in rows:
            with self.subTest(button, stored=placement is not None):
                for path in (self.publisher_file, self.metrics_file):
                    if os.path.exists(path):
                        os.unlink(path)
                self.mark_sent()
                self.set_publisher("Settings", "ReadNewIssue", "1")
                if placement:
                    self.set_metrics(placement)
                before = {p: harness.file_bytes(p)
                          for p in (self.publisher_file, self.metrics_file)}
                config_before = sorted(self.config_files())
                process, win = self.open_main()
                if placement:
                    self.assertEqual(harness.outer_position(win), (400, 300))
                # Moved by hand: that place must not be stored on the way out.
                place = harness.outer_position(win)
                harness.run(["xdotool", "windowmove", "--sync", str(win), "300", "200"])
                harness.wait_until(lambda: harness.outer_position(win) != place,
                                   message="the window to move")
                self.click_main(win, button)
                self.assertEqual(self.wait_gone(process, timeout=10), 0, process.output()[1])
                for path, content in before.items():
                    self.assertEqual(harness.file_bytes(path), content, path)
                self.assertEqual(sorted(self.config_files()), config_before)
        self.assertEqual(self.wait_recorded_calls(DOWNLOAD), [[]])

    def config_files(self):
        for folder, _, files in os.walk(self.config):
            for f in files:
                yield os.path.relpath(os.path.join(folder, f), self.config)


class StoredPlacementTest(PlacementCase):

    def test_unusable_placements_open_at_the_designed_place(self):
        # The designed place is the client area's; the frame lies outside it.
        designed = harness.MAIN_DESIGNED_POS
        cases = {
            "nothing stored": None,
            "out of 16 bits": {"Left": "60000", "Top": "1500", "Width": "8220", "Height": "3885"},
            "negative out of 16 bits": {"Left": "-40000", "Top": "1500",
                                        "Width": "8220", "Height": "3885"},
            "off the screen": {"Left": "30000", "Top": "30000", "Width": "8220", "Height": "3885"},
            "left of the screen": {"Left": "-20000", "Top": "1500",
                                   "Width": "8220", "Height": "3885"},
            "width 0": {"Left": "6000", "Top": "4500", "Width": "0", "Height": "3885"},
            "height empty": {"Left": "6000", "Top": "4500", "Width": "8220", "Height": ""},
            "height not a number": {"Left": "6000", "Top": "4500", "Width": "8220", "Height": "x"},
        }
        for name, stored in cases.items():
            with self.subTest(name):
                if os.path.exists(self.metrics_file):
                    os.unlink(self.metrics_file)
                if stored is not None:
                    self.set_metrics(stored)
                process, win = self.open_main()
                self.assertEqual(harness.window_geometry(win),
                                 designed + harness.MAIN_CLIENT_SIZE)
                left, _, top, _ = harness.frame_extents(win)
                self.assertGreater(top, 0, "no frame: the test shows nothing")
                self.assertEqual(harness.outer_position(win),
                                 (designed[0] - left, designed[1] - top))
                process.kill()

    def test_usable_placements_are_restored(self):
        cases = {
            "on the screen": ({"Left": "6000", "Top": "4500",
                               "Width": "8220", "Height": "3885"}, (400, 300)),
            # Lenient numbers: the leading digits count.
            "trailing letters": ({"Left": "1500abc", "Top": "750.4",
                                  "Width": "8220", "Height": "3885"}, (100, 50)),
            # Partly on the screen is still reachable.
            "partly off the right edge": ({"Left": "18000", "Top": "3000",
                                           "Width": "8220", "Height": "3885"}, (1200, 200)),
        }
        for name, (stored, outer) in cases.items():
            with self.subTest(name):
                self.set_metrics(stored)
                process, win = self.open_main()
                self.assertEqual(harness.outer_position(win), outer)
                # The window keeps its fixed size whatever is stored.
                self.assertEqual(harness.window_geometry(win)[2:], harness.MAIN_CLIENT_SIZE)
                self.assertEqual(harness.window_name(win), MAIN_TITLE)
                process.kill()


if __name__ == "__main__":
    unittest.main()
