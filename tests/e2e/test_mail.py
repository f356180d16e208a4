"""The E-Mail & Forms tab of the real launcher, and its message when a
companion program cannot be started."""

import os
import unittest

import harness
import userinfo_support as ui
from harness import FORM_DONE, FORM_SIZE, HexloreTestCase, MAIL, VIEWER

URL = "http://www.brindlecote.example/vb/bc/hxlr.htm"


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


class CompanionUnusableTest(MailCase):

    def test_message_names_the_program_and_the_launcher_stays(self):
        # (program, what is wrong with it, tab, button, picture kept)
        rows = [
            (VIEWER, "missing", 0, control, "message-viewer-missing-" + control)
            for control in ("cmdNews(0)", "cmdNews(2)", "cmdNews(3)")
        ] + [
            (MAIL, fault, 1, "cmdEMail(0)", "message-mail-program-" + fault.replace(" ", "-"))
            for fault in ("missing", "not executable")
        ]
        for program, fault, tab, control, shot in rows:
            with self.subTest(program=program, fault=fault, control=control):
                harness.write_settings(self.publisher_file, {
                    "UserInfo": {"Sent": "1"}, "Settings": {"NewMessage": "1200"}})
                if fault == "not executable":
                    self.add_recorder(program)
                    os.chmod(os.path.join(self.app_dir, program), 0o644)
                before = harness.file_bytes(self.publisher_file)
                process, win = self.start_main()
                self.show_tab(win, tab)
                self.click_main(win, control)
                self.answer_companion_message(process, win, shot)
                # Nothing was shown, so nothing counts as read.
                self.assertEqual(harness.file_bytes(self.publisher_file), before)
                self.assertEqual(self.recorded_calls(program), [])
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

                # The launcher takes no clicks while the form is open. The
                # form's next page shows once the launcher has dealt with
                # all that came before, the click included.
                self.click_main(win, "cmdEMail(0)")
                ui.show_second_page(form, self.root)
                self.assertEqual(self.recorded_calls(MAIL), [],
                                 "the main window took a click while the form was open")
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
