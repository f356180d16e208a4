"""An application folder whose path holds shell characters, quotes and
non-ASCII: companion programs get exactly their arguments, nothing else runs."""

import os
import unittest

from harness import DOWNLOAD, HexloreTestCase, MAIL, VIEWER

# Each part would do something if the path ever went through a shell.
HOSTILE_FOLDER = "Hexlore \u00fc 'q' \"d\" ; $(touch pwned) `id` & | < > * ? \\ #"
# Commands named in the folder, caught if anything runs them through PATH.
SHELL_BAIT = ("touch", "id")


class HostileFolderCase(HexloreTestCase):

    folder_name = HOSTILE_FOLDER

    def setUp(self):
        super().setUp()
        self.mark_sent()
        for name in SHELL_BAIT:
            self.add_path_recorder(name)

    def assert_nothing_else_ran(self):
        for name in SHELL_BAIT:
            self.assertEqual(self.path_recorded_calls(name), [], name + " was run")
        pwned = [os.path.join(folder, f)
                 for top in (self.root, os.getcwd())
                 for folder, _, files in os.walk(top) for f in files if f == "pwned"]
        self.assertEqual(pwned, [])


class CompanionArgumentsTest(HostileFolderCase):

    def setUp(self):
        super().setUp()
        for name in (VIEWER, DOWNLOAD, MAIL):
            self.add_recorder(name)

    def test_each_companion_gets_exactly_its_arguments(self):
        process, win = self.start_main()
        owner = ["--owner", str(win)]
        expected = []
        for control, context in (("cmdNews(2)", 1166), ("cmdNews(3)", 129)):
            self.click_main(win, control)
            expected.append(owner + ["--context", str(context), "--", self.help_file])
            self.assertEqual(self.wait_recorded_calls(VIEWER, len(expected)), expected)

        self.show_tab(win, 1)
        self.click_main(win, "cmdEMail(0)")
        self.assertEqual(self.wait_recorded_calls(MAIL), [[]])
        self.assertTrue(process.running())

        # Back to the first tab (three tabs): the download program ends the launcher.
        self.show_tab(win, 2)
        self.click_main(win, "cmdNews(1)")
        self.assertEqual(self.wait_gone(process, timeout=20), 0, process.output()[1])
        self.assertEqual(self.wait_recorded_calls(DOWNLOAD), [[]])
        self.assertEqual(len(self.recorded_calls(VIEWER)), 2)
        self.assertEqual(len(self.recorded_calls(MAIL)), 1)
        self.assert_nothing_else_ran()

    def test_start_hexlore_passes_the_help_file_and_stores_the_read_flag(self):
        # First run: the new issue's first page; then the whole file.
        for number, context in enumerate((1107, None), 1):
            with self.subTest(run=number):
                self.clear_recorded_calls(VIEWER)
                process, win = self.start_main()
                self.click_main(win, "cmdNews(0)")
                self.assertEqual(self.wait_gone(process, timeout=20), 0, process.output()[1])
                args = ["--owner", str(win)]
                if context is not None:
                    args += ["--context", str(context)]
                self.assertEqual(self.recorded_calls(VIEWER), [args + ["--", self.help_file]])
                self.assertEqual(self.publisher_settings()["Settings"], {"ReadNewIssue": "1"})
        self.assert_nothing_else_ran()


class RealViewerInHostileFolderTest(HostileFolderCase):

    copy_viewer = True

    def test_viewer_opens_the_new_issue(self):
        self.check_real_viewer_opens_the_new_issue("viewer-in-hostile-folder")
        self.assert_nothing_else_ran()


if __name__ == "__main__":
    unittest.main()
