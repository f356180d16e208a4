"""What the real mail program zozediza-32.exe tells the reader when it cannot
open a message, read from its message box as a screen reader hears it, and
what it does when its message module (libhexlore-mail-messages.so) is
missing beside it: the same words on its error output, no window, the same
exit status, and it ends by itself."""

import os
import re
import unittest

import a11y_support as a11y
import harness
import userinfo_support as ui
from test_mail_companion import MAIL, MESSAGE_TITLE, MESSAGES_MODULE, CompanionCase

# Where the form tells the reader to send the User Info (its label "E-Mail
# Info To:", then the address).
FORM_ADDRESS_LABEL = "E-Mail Info To:"


class MailMessagesTest(CompanionCase):

    def setUp(self):
        super().setUp()
        a11y.enable(self)

    def publisher_address(self):
        """The e-mail address the User Information form shows the reader."""
        process = self.start("/USER")
        ui.wait_form(process)
        [label] = a11y.wait_nodes(self, process.pid, role="label",
                                  name=re.compile(re.escape(FORM_ADDRESS_LABEL) + r"\s.*"))
        process.kill()
        lines = [line.strip() for line in label["name"].splitlines() if line.strip()]
        self.assertEqual(len(lines), 2, lines)
        self.assertIn("@", lines[1])
        return lines[1]

    def box_texts(self, process):
        """The texts of the program's message box: its title and labels."""
        box = ui.wait_message(process, MESSAGE_TITLE, timeout=30)
        nodes = a11y.wait_tree(self, process.pid, lambda nodes: a11y.find(
            nodes, role="alert", name=MESSAGE_TITLE), message="the message in the tree")
        [alert] = a11y.find(nodes, role="alert", name=MESSAGE_TITLE)
        return box, [n["name"] for n in a11y.inside(nodes, alert)
                     if n["role"] == "label" and n["name"]]

    def test_messages_and_a_missing_message_module(self):
        address = self.publisher_address()
        block = ui.expected_block().decode("utf-8")
        # (case, arguments, clipboard, xdg-email's exit status or None for
        # none, words the message must hold). "E-Mail Now!" is the form's
        # button that puts the User Info on the clipboard first.
        rows = [
            ("no User Info on the clipboard", ["USER", "INFO"], "Dear Hexlore,\r\n", 0,
             ["User Info", "E-Mail Now!"]),
            ("no mail program, new message", [], block, None, [address]),
            ("mail program failed, User Info", ["USER", "INFO"], block, 3,
             [address, "User Info", "clipboard"]),
            ("other arguments", ["--help"], block, 0, [MAIL, "USER INFO"]),
        ]
        module = os.path.join(self.app_dir, MESSAGES_MODULE)
        with open(module, "rb") as f:
            module_bytes = f.read()
        for case, args, clipboard, status, words in rows:
            with self.subTest(case):
                self.hold_clipboard(clipboard)
                self.remove_xdg_email()
                if status is not None:
                    self.add_xdg_email(status)

                # With its module: the message box, answered by the reader.
                if not os.path.exists(module):
                    with open(module, "wb") as f:
                        f.write(module_bytes)
                process = self.start_mail(args, status is not None)
                box, texts = self.box_texts(process)
                harness.screenshot(box, "message-mail-" + case.replace(" ", "-").replace(",", ""))
                said = "\n".join(texts)
                for word in words:
                    self.assertIn(word, said)
                self.assertTrue(process.running(), "ended before the message was read")
                harness.press(box, "Return")
                shown_status = self.wait_gone(process)
                self.assertNotEqual(shown_status, 0)
                err = process.output()[1]
                for word in words:
                    self.assertIn(word, err)

                # Without it: the same words for whoever started it, no
                # window, the same status, and no wait for a reader.
                os.unlink(module)
                maps = self.watch_maps()
                process = self.start_mail(args, status is not None)
                self.assertEqual(self.wait_gone(process, timeout=30), shown_status)
                err = process.output()[1]
                for word in words:
                    self.assertIn(word, err)
                self.assertIn(MESSAGES_MODULE, err)
                self.assertEqual(maps.mapped(), [])
                maps.stop()

    def start_mail(self, args, with_xdg_email):
        """The mail program; without xdg-email, only the test's own folder
        is on its PATH, so no xdg-email of this machine is found either."""
        path = self.env["PATH"]
        if not with_xdg_email:
            self.env["PATH"] = self.bin_overrides
        try:
            return self.start(*args, program=MAIL)
        finally:
            self.env["PATH"] = path

    def remove_xdg_email(self):
        for name in ("xdg-email", "xdg-email.log"):
            path = os.path.join(self.bin_overrides, name)
            if os.path.exists(path):
                os.unlink(path)


if __name__ == "__main__":
    unittest.main()
