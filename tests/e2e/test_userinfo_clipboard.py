"""The User Information form sent through the clipboard and the mail program."""

import os
import unittest

import harness
import userinfo_support as ui
from harness import HexloreTestCase, MAIL, MAIN_TITLE

# When started, the stand-in reads the clipboard as any other program would
# and keeps what it got (written aside first, so a reader never sees half).
READ_CLIPBOARD = ('xclip -o -selection clipboard > "$dir/clipboard.tmp" 2>"$dir/xclip.err"; '
                  'mv "$dir/clipboard.tmp" "$dir/clipboard.out"')


class ClipboardCase(HexloreTestCase):

    # Blanks and a quote in the application folder must not change what runs.
    folder_name = "hexlore app 'q'"

    def setUp(self):
        super().setUp()
        # Keys of their own for the non-ASCII letters typed below.
        self.addCleanup(ui.map_keysyms("eacute", "ediaeresis", "EuroSign"))

    def open_form(self):
        """Starts '/USER' and returns (process, form); checks it is alone."""
        process = self.start("/USER")
        form = ui.wait_form(process)
        self.assertEqual(harness.search_windows(pid=process.pid), [form])
        self.assertEqual(harness.search_windows("^" + MAIN_TITLE + "$", pid=process.pid,
                                                visible=False), [],
                         "the main window was made for '/USER'")
        return process, form

    def sent(self):
        return self.publisher_settings().get("UserInfo", {}).get("Sent")

    def wait_clipboard(self, expected):
        last = []

        def matches():
            last[:] = [harness.clipboard_text()]
            return last[0] == expected

        try:
            harness.wait_until(matches, 20, 0.2, "the block on the clipboard")
        except AssertionError:
            self.assertEqual(last[0], expected)


class CopyTest(ClipboardCase):

    def test_copy_puts_the_typed_block_on_the_clipboard_and_marks_sent(self):
        process, form = self.open_form()
        # Company has the focus with its text selected: typing replaces it.
        harness.type_text(form, "Café €")
        harness.press(form, "Tab")
        harness.type_text(form, "Zoë")
        # From First Name, nine steps along the tab order to E-Mail.
        harness.press(form, *["Tab"] * 9)
        # The address box is multi-line: Enter breaks the line (CR LF in the
        # block) rather than pressing a button.
        harness.type_text(form, "zoe@example.org")
        harness.press(form, "Return")
        harness.type_text(form, "office")
        # The first and third version boxes follow E-Mail in the tab order.
        harness.press(form, "Tab", "space", "Tab", "Tab", "space")
        harness.screenshot(form, "user-information-typed")
        self.assertIsNone(self.sent())

        harness.press(form, "alt+c")
        self.wait_clipboard(ui.expected_block(COMPANY="Café €", FIRSTNAME="Zoë",
                                              E_MAIL="zoe@example.org\r\noffice", VBVER="3.0/4.0-32/"))
        harness.wait_until(lambda: self.sent() == "1", message="Sent=1 in the settings file")
        # The form stays open after copying.
        self.assertTrue(process.running())
        self.assertTrue(harness.is_viewable(form))


class MailProgramTest(ClipboardCase):

    def clipboard_seen_by_mail_program(self):
        path = os.path.join(self.app_dir, "clipboard.out")
        harness.wait_until(lambda: os.path.exists(path), message="the mail program's paste")
        return harness.file_bytes(path)

    def test_email_now_starts_the_mail_program_which_finds_the_block(self):
        self.add_recorder(MAIL, READ_CLIPBOARD)
        process, form = self.open_form()
        # An untouched form is sent as it is: every placeholder.
        harness.press(form, "alt+e")
        self.assertEqual(self.wait_recorded_calls(MAIL), [["USER", "INFO"]])
        self.assertEqual(self.clipboard_seen_by_mail_program(), ui.expected_block(),
                         harness.file_bytes(os.path.join(self.app_dir, "xclip.err")))
        harness.wait_until(lambda: self.sent() == "1", message="Sent=1 in the settings file")
        self.assertTrue(process.running())
        self.assertTrue(harness.is_viewable(form))

    def test_mail_program_unusable_keeps_the_form_and_the_block_but_not_sent(self):
        path = os.path.join(self.app_dir, MAIL)
        for case in ("missing", "not executable"):
            with self.subTest(case):
                if case == "not executable":
                    self.add_recorder(MAIL)
                    os.chmod(path, 0o644)
                process, form = self.open_form()
                harness.type_text(form, case)
                harness.press(form, "alt+e")
                box = ui.wait_message(process, "Hexlore", exclude=[form])
                # The block is there while the message is up, and after it.
                self.wait_clipboard(ui.expected_block(COMPANY=case))
                self.answer_companion_message(
                    process, form, "message-userinfo-mail-" + case.replace(" ", "-"), box)
                self.wait_clipboard(ui.expected_block(COMPANY=case))
                self.assertIsNone(self.sent())
                self.assertEqual(self.recorded_calls(MAIL), [])
                # Still usable: Done ends the program normally.
                harness.press(form, "alt+d")
                self.assertEqual(self.wait_gone(process), 0)
                self.assertIsNone(self.sent())


class ClipboardManagerTest(ClipboardCase):

    def test_block_stays_pasteable_after_done(self):
        manager = ui.ClipboardManager(self.env, self.root)
        self.addCleanup(manager.stop)
        process, form = self.open_form()
        harness.type_text(form, "Café €")
        harness.press(form, "alt+c")
        expected = ui.expected_block(COMPANY="Café €")
        self.wait_clipboard(expected)
        owner = ui.selection_owner("CLIPBOARD")
        self.assertIn(harness.window_pid(owner), (process.pid, None))

        harness.press(form, "alt+d")
        self.assertEqual(self.wait_gone(process), 0, process.output()[1])
        # The program is gone; the manager now serves the same bytes.
        try:
            harness.wait_until(lambda: ui.selection_owner("CLIPBOARD") not in (0, owner),
                               message="the manager to own the clipboard")
        except AssertionError:
            self.fail("nobody took the clipboard over:\n" + manager.log_text())
        self.wait_clipboard(expected)
        self.assertEqual(self.sent(), "1")


if __name__ == "__main__":
    unittest.main()
