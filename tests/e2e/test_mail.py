"""The E-Mail & Forms tab of the real launcher."""

import os
import unittest

import harness
from harness import HexloreTestCase

MAIL = "zozediza-32.exe"
URL = "http://www.brindlecote.example/vb/bc/hxlr.htm"
# The User Information form: client 8850 x 6495 twips, its Done button.
FORM_SIZE = (590, 433)
FORM_DONE = (6660, 5130, 1785, 345)


class MailCase(HexloreTestCase):

    # Blanks and quotes in the application folder must not change what runs.
    folder_name = "Brindlecote's \"Hexlore\" 97"

    def setUp(self):
        super().setUp()
        self.mark_sent()

    def open_mail_tab(self, *args):
        process, win = self.start_main(*args)
        self.show_tab(win, 1)
        return process, win


class MailProgramTest(MailCase):

    def test_mail_program_is_started_without_arguments(self):
        self.add_recorder(MAIL)
        process, win = self.open_mail_tab()
        for count in (1, 2):
            self.click_main(win, "cmdEMail(0)")
            self.assertEqual(self.wait_recorded_calls(MAIL, count), [[]] * count)
            self.assertTrue(process.running())
        self.assertEqual(harness.search_windows(pid=process.pid), [win])

    def test_mail_program_unusable_shows_a_message_and_the_launcher_stays(self):
        path = os.path.join(self.app_dir, MAIL)
        for name in ("missing", "not executable"):
            with self.subTest(name):
                if name == "not executable":
                    self.add_recorder(MAIL)
                    os.chmod(path, 0o644)
                process, win = self.open_mail_tab()
                self.click_main(win, "cmdEMail(0)")
                box = self.wait_window("Hexlore", process)
                # The text (the program's path and the reason) cannot be read
                # back from X; the picture is kept for people to check.
                harness.screenshot(box, "message-mail-program-" + name.replace(" ", "-"))
                harness.press(box, "Return")
                harness.wait_until(lambda: box not in harness.search_windows(pid=process.pid),
                                   message="the message box to close")
                self.assertTrue(process.running(), "the launcher ended after the message")
                self.assertTrue(harness.is_viewable(win))
                self.assertEqual(self.recorded_calls(MAIL), [])
                process.kill()


class UserInformationFormTest(MailCase):

    def setUp(self):
        super().setUp()
        self.start_window_manager()
        self.add_path_recorder("xdg-open")
        self.add_recorder(MAIL)

    def open_form(self, *args):
        process, win = self.open_mail_tab(*args)
        self.click_main(win, "cmdEMail(1)")
        form = self.wait_any_window(process, exclude=[win], size=FORM_SIZE)
        harness.wait_painted(form)
        return process, win, form

    def test_form_is_modal_and_the_page_is_opened_once_after_it(self):
        for closing in ("Done button", "close box"):
            with self.subTest(closing):
                for name in (MAIL, "xdg-open"):
                    self.clear_recorded_calls(name)
                    log = os.path.join(self.bin_overrides, "xdg-open.log")
                    if os.path.exists(log):
                        os.unlink(log)
                process, win, form = self.open_form()
                # The caption is empty by design; Qt then shows the
                # application's name in the title bar.
                self.assertIn(harness.window_name(form), ("", "Hexlore"))
                self.assertEqual(harness.window_pid(form), process.pid)
                harness.screenshot(form, "user-information-form-from-launcher")

                # The launcher takes no clicks while the form is open.
                self.click_main(win, "cmdEMail(0)")
                self.assertEqual(self.path_recorded_calls("xdg-open"), [])

                if closing == "Done button":
                    harness.click_twips(form, *FORM_DONE)
                else:
                    self.close_with_window_manager(form)
                self.assertEqual(self.wait_path_recorded_calls("xdg-open"), [[URL]])
                self.assertNotIn(form, harness.search_windows(pid=process.pid))
                self.assertEqual(self.recorded_calls(MAIL), [],
                                 "the main window took a click while the form was open")

                # Now it takes them again; the page was not opened a second time.
                self.click_main(win, "cmdEMail(0)")
                self.wait_recorded_calls(MAIL)
                self.assertEqual(self.path_recorded_calls("xdg-open"), [[URL]])
                self.assertTrue(process.running())
                process.kill()

    def test_done_ends_the_program_when_started_with_an_argument(self):
        process, win, form = self.open_form("/X")
        harness.click_twips(form, *FORM_DONE)
        self.assertEqual(self.wait_gone(process, timeout=10), 0)
        # The program ended inside the handler: the page is never opened.
        self.assertEqual(self.path_recorded_calls("xdg-open"), [])


if __name__ == "__main__":
    unittest.main()
