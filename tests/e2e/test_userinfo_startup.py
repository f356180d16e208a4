"""The main window asks for the User Information until it has been sent."""

import os
import unittest

import harness
import userinfo_support as ui
from harness import HexloreTestCase, MAIN_TITLE


class StartupRequestTest(HexloreTestCase):

    def wait_request(self, process):
        """The request's message box, while the main window is not shown."""
        box = self.wait_window(ui.WANTED_TITLE, process)
        self.assertEqual(harness.search_windows("^" + MAIN_TITLE + "$", pid=process.pid), [],
                         "the main window shows before the request is answered")
        return box

    def answer_request(self, process, box):
        """OK on the message; returns the form that follows it."""
        harness.press(box, "Return")
        ui.wait_closed(box, process)
        form = ui.wait_form(process)
        self.assertEqual(harness.search_windows("^" + MAIN_TITLE + "$", pid=process.pid), [],
                         "the main window shows while the form is open")
        return form

    def test_request_comes_first_then_the_form_then_the_main_window(self):
        """A first run, with no flag or with one that is not a number."""
        for stored in (None, "yes", "0"):
            with self.subTest(Sent=stored):
                self.write_sent(stored)
                before = harness.file_bytes(self.publisher_file)
                monitor = self.watch_maps()
                process = self.start()
                box = self.wait_request(process)
                if stored is None:
                    harness.screenshot(box, "message-your-info-is-wanted")
                self.assertEqual(monitor.mapped(), [box])
                form = self.answer_request(process, box)
                harness.press(form, "alt+d")
                main = self.wait_window(MAIN_TITLE, process)
                self.assertEqual(monitor.mapped(), [box, form, main])
                self.assertTrue(process.running())
                # Closing the form is not sending it.
                self.assertEqual(harness.file_bytes(self.publisher_file), before)
                process.kill()
                monitor.stop()

                # So the next start asks again.
                process = self.start()
                box = self.wait_request(process)
                harness.press(box, "Return")
                ui.wait_form(process)
                process.kill()

    def test_done_started_with_an_argument_ends_before_the_main_window(self):
        monitor = self.watch_maps()
        process = self.start("/X")
        box = self.wait_request(process)
        form = self.answer_request(process, box)
        harness.press(form, "alt+d")
        self.assertEqual(self.wait_gone(process), 0, process.output()[1])
        self.assertEqual(monitor.mapped(), [box, form], "a window other than the two was mapped")
        self.assertIsNone(self.publisher_settings().get("UserInfo", {}).get("Sent"))

    def write_sent(self, value):
        if os.path.exists(self.publisher_file):
            os.unlink(self.publisher_file)
        if value is not None:
            self.set_publisher("UserInfo", "Sent", value)


if __name__ == "__main__":
    unittest.main()
