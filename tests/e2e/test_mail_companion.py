"""The real companion mail program zozediza-32.exe, started by the real
launcher or directly, handing its message to a recording xdg-email first on
PATH (the real one would open whatever mail program this machine has).

The recorder gets one argument, a mailto: URI; the tests take it apart as a
mail program does (RFC 6068: fields after "?", joined by "&", every value
percent-decoded UTF-8) and compare address, subject and body.
"""

import os
import re
import shutil
import subprocess
import unittest
import urllib.parse

import harness
import test_wayland as wayland
import userinfo_support as ui
from harness import HexloreTestCase

MAIL = "zozediza-32.exe"
MESSAGES_MODULE = "libhexlore-mail-messages.so"
ADDRESS = "info@hexlore.example"
MESSAGE_TITLE = "Hexlore E-Mail"
# The program's exit codes (mailer/ExitCodes.h).
HANDED_OVER, USAGE, NO_USER_INFO, NO_MAIL_PROGRAM = 0, 2, 3, 4
# Nothing but unreserved characters and escapes: no text of the block can end
# a field, add one, or mean anything to a shell or to xdg-email.
SAFE_URI = re.compile(r"mailto:[A-Za-z0-9._~@%-]+(\?[A-Za-z0-9._~%=&-]+)?")


def parse_mailto(uri):
    """(address, {field: value}) of a mailto: URI, decoded strictly."""
    rest = uri[len("mailto:"):]
    address, _, query = rest.partition("?")
    fields = {}
    for pair in query.split("&") if query else []:
        name, _, value = pair.partition("=")
        # No "+" for blank here: mailto: is not a form submission.
        fields[name] = urllib.parse.unquote(value, errors="strict")
    return urllib.parse.unquote(address, errors="strict"), fields


def install_mail_program(app_dir):
    """The real program in place of the recording stand-in."""
    for name in (MAIL, MESSAGES_MODULE):
        shutil.copy2(os.path.join(harness.BIN_DIR, name), app_dir)


class CompanionCase(HexloreTestCase):

    # Blanks and a quote in the application folder must not change what runs.
    folder_name = "hexlore mail 'q'"

    def setUp(self):
        super().setUp()
        install_mail_program(self.app_dir)

    def add_xdg_email(self, status=0):
        """A recording xdg-email first on PATH, ending with status."""
        path = self.add_path_recorder("xdg-email")
        with open(path) as f:
            script = f.read()
        with open(path, "w") as f:
            f.write(script + "exit %d\n" % status)
        return path

    def without_xdg_email(self):
        """Only the test's own folder on PATH: no xdg-email anywhere."""
        self.env["PATH"] = self.bin_overrides

    def messages(self, count=1):
        """[(address, fields)] of the first count calls of xdg-email."""
        calls = self.wait_path_recorded_calls("xdg-email", count)
        result = []
        for call in calls:
            self.assertEqual(len(call), 1, "xdg-email got more than the URI: %r" % call)
            self.assertRegex(call[0], SAFE_URI)
            result.append(parse_mailto(call[0]))
        return result

    def assert_user_info_message(self, message, block):
        address, fields = message
        self.assertEqual(address, ADDRESS)
        self.assertEqual(sorted(fields), ["body", "subject"])
        self.assertEqual(fields["subject"], "Hexlore User Info")
        # Line for line first, for a readable difference, then exactly.
        expected = block.decode("utf-8")
        self.assertEqual(fields["body"].split("\r\n"), expected.split("\r\n"))
        self.assertEqual(fields["body"], expected)

    def hold_clipboard(self, text):
        """xclip owns the clipboard with text until another program takes it."""
        owner = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-i"],
                                 stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL, env=self.env)
        owner.stdin.write(text.encode("utf-8"))
        owner.stdin.close()
        self.addCleanup(lambda: (owner.kill(), owner.wait()))
        harness.wait_until(lambda: harness.clipboard_text() == text.encode("utf-8"),
                           message="the clipboard to hold the text")
        return owner

    def wait_companion_message(self):
        """The companion's message box (started by the launcher: any pid)."""
        def find():
            for win in harness.search_windows("^" + re.escape(MESSAGE_TITLE) + "$"):
                pid = harness.window_pid(win)
                if pid and os.readlink("/proc/%d/exe" % pid) == os.path.join(self.app_dir, MAIL):
                    return win, pid
            return None
        return harness.wait_until(find, 30, message="the mail program's message")

    def dismiss(self, box, pid):
        harness.press(box, "Return")
        harness.wait_until(lambda: not os.path.exists("/proc/%d" % pid)
                           or open("/proc/%d/stat" % pid).read().split()[2] == "Z",
                           message="the mail program to end")


class EmailNowTest(CompanionCase):
    """"E-Mail Now!" of the form the real launcher shows for '/USER'."""

    def setUp(self):
        super().setUp()
        self.add_xdg_email()
        self.addCleanup(ui.map_keysyms("udiaeresis", "U6F22", "U5B57", "U1F600"))

    def open_form(self):
        process = self.start("/USER")
        return process, ui.wait_form(process)

    def test_untouched_form_reaches_the_mail_program_every_time(self):
        process, form = self.open_form()
        harness.press(form, "alt+e")
        block = ui.expected_block()
        [message] = self.messages(1)
        self.assert_user_info_message(message, block)
        # Again and again: each start finds the block the launcher has just
        # put there.
        for count in (2, 3, 4):
            harness.press(form, "alt+e")
            self.messages(count)
        for message in self.messages(4):
            self.assert_user_info_message(message, block)
        self.assertTrue(process.running())
        self.assertTrue(harness.is_viewable(form))

    def test_typed_lines_and_non_ascii_arrive_as_typed(self):
        process, form = self.open_form()
        harness.type_text(form, "Müller 漢字 😀")
        # From Company ten steps along the tab order to E-Mail, a multi-line box.
        harness.press(form, *["Tab"] * 10)
        harness.type_text(form, "zoe@example.org")
        harness.press(form, "Return")
        harness.type_text(form, "ü second line")
        ui.show_second_page(form, self.root)
        harness.press(form, "Tab", "Tab")
        # Characters that mean something in a URI, to a shell or to echo.
        harness.type_text(form, r"C:\new \c $(id) 'q' a&b=c?d#e+f%20")
        harness.press(form, "Return", "Return")
        harness.type_text(form, "after an empty line")
        harness.screenshot(form, "user-information-typed-for-mail")
        harness.press(form, "alt+e")
        [message] = self.messages(1)
        self.assert_user_info_message(message, ui.expected_block(
            COMPANY="Müller 漢字 😀", E_MAIL="zoe@example.org\r\nü second line",
            SUGGESTIONS="C:\\new \\c $(id) 'q' a&b=c?d#e+f%20\r\n\r\nafter an empty line"))

    def paste_into_focused_box(self, form, text):
        self.hold_clipboard(text)
        harness.press(form, "ctrl+v")

    def test_longest_block_arrives_whole(self):
        process, form = self.open_form()
        # Every box full, the most bytes per character where it matters:
        # three-byte UTF-8 characters, each escaped as nine URI characters.
        def filled(length, seed):
            return "".join(chr(0x4E00 + (seed * 37 + i) % 0x5000) for i in range(length))

        singles = ["COMPANY", "FIRSTNAME", "LASTNAME", "ADDRESS", "CITY", "STATE", "ZIPCODE",
                   "COUNTRY", "PHONE", "FAX"]
        values = {}
        for seed, label in enumerate(singles):
            values[label] = filled(50 if label == "COUNTRY" else 200, seed)
            self.paste_into_focused_box(form, values[label])
            harness.press(form, "Tab")
        # Lines typed inside the multi-line boxes: each break counts as two
        # characters (CR LF) against the box's limit.
        values["E_MAIL"] = filled(99, 20) + "\r\n" + filled(99, 21)
        values["VBPROGRAMS"] = filled(149, 22) + "\r\n" + filled(149, 23)
        values["SUGGESTIONS"] = filled(120, 24) + "\r\n" + filled(120, 25) + "\r\n" + \
            filled(126, 26)
        self.paste_into_focused_box(form, values["E_MAIL"].replace("\r\n", "\n"))
        ui.show_second_page(form, self.root)
        harness.press(form, "Tab")
        self.paste_into_focused_box(form, values["VBPROGRAMS"].replace("\r\n", "\n"))
        harness.press(form, "Tab")
        self.paste_into_focused_box(form, values["SUGGESTIONS"].replace("\r\n", "\n"))
        for label, limit in (("VBPROGRAMS", 300), ("SUGGESTIONS", 370)):
            self.assertEqual(len(values[label]), limit)
        harness.screenshot(form, "user-information-longest-for-mail")

        harness.press(form, "alt+e")
        block = ui.expected_block(**values)
        [message] = self.messages(1)
        self.assert_user_info_message(message, block)
        # It would not fit in a URI had the form let more through.
        self.assertGreater(len(self.path_recorded_calls("xdg-email")[0][0]), 24000)


class HexloreEmailTest(CompanionCase):
    """"Hexlore E-Mail" on the main window's second tab."""

    def test_new_message_to_the_publisher(self):
        self.mark_sent()
        self.add_xdg_email()
        process, win = self.start_main()
        self.show_tab(win, 1)
        self.click_main(win, "cmdEMail(0)")
        [message] = self.messages(1)
        self.assertEqual(message, (ADDRESS, {"subject": "Hexlore"}))
        self.assertTrue(process.running())


class NoMailProgramTest(CompanionCase):

    def test_without_xdg_email_the_message_appears_and_nothing_else(self):
        maps = self.watch_maps()
        self.without_xdg_email()
        process = self.start("/USER")
        form = ui.wait_form(process)
        harness.press(form, "alt+e")
        box, pid = self.wait_companion_message()
        harness.screenshot(box, "message-mail-companion-no-mail-program")
        self.dismiss(box, pid)
        # One window of the mail program was ever shown: its message.
        others = [w for w in maps.mapped() if w != form and harness.window_pid(w) != process.pid]
        self.assertEqual(others, [box])
        self.assertEqual(self.path_recorded_calls("xdg-email"), [])
        # The launcher goes on with the block on the clipboard, to be pasted.
        self.assertTrue(process.running())
        self.assertTrue(harness.is_viewable(form))
        self.assertEqual(harness.clipboard_text(), ui.expected_block())


class MessageTest(CompanionCase):
    """The mail program started on its own, ending with a message box that
    says what went wrong and what to do."""

    def test_each_trouble_is_told_and_ends_the_program_with_its_code(self):
        block = ui.expected_block().decode("utf-8")
        # (case, the clipboard's text (None: empty), xdg-email's status (None:
        # none on PATH), arguments, exit code, what the message says, how
        # often xdg-email ran)
        rows = [
            ("no handler, User Info", block, 3, ["USER", "INFO"], NO_MAIL_PROGRAM,
             [ADDRESS, "Your User Info is on the clipboard"], 1),
            ("handler failed, new message", block, 4, [], NO_MAIL_PROGRAM, [ADDRESS], 1),
            ("missing, new message", block, None, [], NO_MAIL_PROGRAM, [ADDRESS], 0),
            ("no user info, other text", "Dear Hexlore,\r\n=END===\r\n", 0, ["USER", "INFO"],
             NO_USER_INFO, ["E-Mail Now!"], 0),
            ("no user info, nothing", None, 0, ["USER", "INFO"], NO_USER_INFO,
             ["E-Mail Now!"], 0),
            # Under X the usage comes in a message box too.
            ("usage", block, 0, ["--help"], USAGE, ["Usage: zozediza-32.exe [USER INFO]"], 0),
        ]
        path = self.env["PATH"]
        owner = None
        for case, clipboard, status, args, code, said, handed in rows:
            with self.subTest(case):
                self.env["PATH"] = path
                if owner is not None:
                    owner.kill()
                    owner.wait()
                    owner = None
                if clipboard is None:
                    harness.wait_until(lambda: not harness.clipboard_text(),
                                       message="an empty clipboard")
                else:
                    owner = self.hold_clipboard(clipboard)
                self.clear_path_recorder()
                if status is None:
                    self.without_xdg_email()
                else:
                    self.add_xdg_email(status)
                process = self.start(*args, program=MAIL)
                box = ui.wait_message(process, MESSAGE_TITLE)
                harness.screenshot(box, "message-mail-companion-" + case.split(",")[0]
                                   .replace(" ", "-"))
                self.assertTrue(process.running(), "ended before the message was read")
                harness.press(box, "Return")
                self.assertEqual(self.wait_gone(process), code)
                err = process.output()[1]
                for text in said:
                    self.assertIn(text, err)
                self.assertEqual(len(self.path_recorded_calls("xdg-email")), handed)
                # What was on the clipboard stays there.
                if clipboard is not None:
                    self.assertEqual(harness.clipboard_text(), clipboard.encode("utf-8"))

    def clear_path_recorder(self):
        for name in ("xdg-email", "xdg-email.log"):
            path = os.path.join(self.bin_overrides, name)
            if os.path.exists(path):
                os.unlink(path)


class CommandLineTest(CompanionCase):

    def test_other_arguments_show_the_usage(self):
        self.add_xdg_email()
        self.hold_clipboard(ui.expected_block().decode("utf-8"))
        # Without a screen, the text alone (with one, a message box as well:
        # MessageTest).
        self.env["QT_QPA_PLATFORM"] = "offscreen"
        for args in (["USER"], ["user", "info"], ["USER", "INFO", "X"], ["INFO", "USER"], [""]):
            with self.subTest(args=args):
                process = self.start(*args, program=MAIL)
                self.assertEqual(self.wait_gone(process), USAGE)
                self.assertIn("Usage: zozediza-32.exe [USER INFO]", process.output()[1])
        self.assertEqual(self.path_recorded_calls("xdg-email"), [])

    def test_user_info_as_one_argument(self):
        self.add_xdg_email()
        self.hold_clipboard(ui.expected_block(COMPANY="Quoted").decode("utf-8"))
        process = self.start("USER INFO", program=MAIL)
        self.assertEqual(self.wait_gone(process), HANDED_OVER, process.output()[1])
        [message] = self.messages(1)
        self.assert_user_info_message(message, ui.expected_block(COMPANY="Quoted"))


class WaylandTest(wayland.KeyboardCase):
    """Launcher and mail program as Wayland clients: the mail program reads
    the clipboard itself, through a window that takes the keyboard focus."""

    def setUp(self):
        super().setUp()
        install_mail_program(self.app_dir)
        CompanionCase.add_xdg_email(self)

    def test_email_now_under_wayland(self):
        process = self.start("/USER")
        self.wait_toplevel("^Hexlore$", process)
        self.wait_keyboard(process)
        self.type_text("Ada")
        entered = self.keyboard_events(process).count("enter")
        self.press("alt+e")
        calls = self.wait_path_recorded_calls("xdg-email")
        CompanionCase.assert_user_info_message(self, parse_mailto(calls[0][0]),
                                               ui.expected_block(COMPANY="Ada"))
        # The mail program's window took the keyboard for its moment; it is
        # gone and the form has the keyboard back.
        harness.wait_until(lambda: self.keyboard_events(process).count("enter") > entered
                           and self.keyboard_events(process)[-1] == "enter",
                           30, 0.2, "the keyboard to come back to the form")
        self.assertEqual(self.press_until_gone(process, "alt+d"), 0)
        self.assert_quiet(process, "the form")

    def press_until_gone(self, process, key):
        """Presses key until the program ends; its exit status. Qt makes a
        window active a moment after the keyboard has entered it, and takes
        keys only then."""
        def gone():
            self.press(key)
            try:
                return self.wait_gone(process, timeout=3) is not None
            except AssertionError:
                return False
        try:
            harness.wait_until(gone, 30, 0, "%s to end the program" % key)
        except AssertionError:
            raise AssertionError("%s did not end the program; keyboard: %s; windows: %s; %s" % (
                key, self.keyboard_events(process), self.weston.toplevels(),
                wayland.own_lines(process.stderr())[-20:])) from None
        return process.popen.returncode

    @staticmethod
    def keyboard_events(process):
        return re.findall(r"wl_keyboard@\d+\.(enter|leave)\(", process.stderr())

    def test_no_user_info_message_under_wayland(self):
        process = self.start("USER", "INFO", program=MAIL)
        self.wait_toplevel("^" + re.escape(MESSAGE_TITLE) + "$", process)
        # The keyboard came first to the window that read the clipboard, then
        # to the message box.
        harness.wait_until(lambda: self.keyboard_events(process).count("enter") >= 2
                           and self.keyboard_events(process)[-1] == "enter",
                           30, 0.2, "the keyboard to enter the message box")
        self.assertEqual(self.press_until_gone(process, "Return"), NO_USER_INFO)
        self.assertEqual(self.path_recorded_calls("xdg-email"), [])


if __name__ == "__main__":
    unittest.main()
