"""A topic of the real newsletter printed through TopicPrinter, as the viewer's
File menu prints it: on a private print system with a PDF queue, and with no
print system at all.

The driver program (print_driver.cpp) shows topic 1107 and calls TopicPrinter;
the test answers the dialogs with real key presses.

Environment (set by tests/helpviewer/CMakeLists.txt): PRINT_DRIVER, NEWSLETTER,
and what harness.py reads.
"""

import os
import shutil
import unittest

import harness
import userinfo_support as ui
from harness import HexloreTestCase
from print_support import NoPrintSystemCase, PdfQueueCase, close_preview, pdf_pictures, pdf_text, pdf_words

DRIVER = os.environ.get("PRINT_DRIVER", "")
NEWSLETTER = os.environ.get("NEWSLETTER", "")
TOPIC = "1107"
TITLE = "The New Issue"
DRIVER_TITLE = "Topic print driver"
NO_PRINTER_TITLE = "Cannot Print, Please Set Up a Printer"
MARGIN_POINTS = 20 / 25.4 * 72


class TopicPrintCase(HexloreTestCase):

    def start_driver(self, mode, driver=DRIVER):
        process = harness.Process([driver, mode, NEWSLETTER, TOPIC], self.env)
        self.processes.append(process)
        return process, self.wait_window(DRIVER_TITLE, process)

    def quit_driver(self, process, window):
        """The driver's window still takes keys: Ctrl+Q ends it normally."""
        if not process.running():
            self.fail("the program ended: %s" % (process.output(),))
        harness.press(window, "ctrl+q")
        self.assertEqual(self.wait_gone(process), 0, process.output())
        self.assertIn("returned", process.output()[0])

    def answer_message(self, process, title, shot=None):
        """The message box titled title, answered with Enter."""
        box = self.wait_window(title, process)
        if shot:
            harness.screenshot(box, shot)
        harness.press(box, "Return")
        ui.wait_closed(box, process)

    def keep_page(self, pdf, name):
        """The printed page as a PNG beside the screenshots, to look at."""
        prefix = os.path.join(self.root, name)
        result = harness.run(["pdftoppm", "-png", "-r", "72", "-singlefile", pdf, prefix])
        self.assertEqual(result.returncode, 0, result.stderr)
        if harness.SCREENSHOT_DIR:
            os.makedirs(harness.SCREENSHOT_DIR, exist_ok=True)
            shutil.copy(prefix + ".png", os.path.join(harness.SCREENSHOT_DIR, name + ".png"))
        return prefix + ".png"


class PrinterTest(PdfQueueCase, TopicPrintCase):

    def test_print_dialog_prints_the_topic_with_its_title_and_page_numbers(self):
        process, window = self.start_driver("print")
        pdf = self.print_with_dialog(process, "viewer-print-dialog")

        text = pdf_text(pdf)
        self.assertIn("The New Issue: Volume 7, Number 3", text)
        self.assertIn("Dear reader,", text)
        # (Words with "ff" or "fi" lose the ligature on the way through
        # PostScript: the unit test reads those.)
        self.assertIn("Reading a hex dump like a paragraph", text)
        self.assertIn("Happy hacking,", text)
        self.assertIn("Page 1 of 1", text)
        # The masthead, at its own pixels.
        self.assertEqual(pdf_pictures(pdf), ["560x96"])

        # The title heads the page, the page number foots it, and nothing
        # comes nearer the paper's edges than the 20 mm margins.
        width, height, words = pdf_words(pdf)
        self.assertTrue(words)
        top = min(words, key=lambda w: w[2])
        head = " ".join(w[0] for w in words if abs(w[2] - top[2]) < 1)
        self.assertEqual(head, TITLE)
        bottom = max(words, key=lambda w: w[4])
        foot = " ".join(w[0] for w in words if abs(w[4] - bottom[4]) < 1)
        self.assertEqual(foot, "Page 1 of 1")
        for text_, x0, y0, x1, y1 in words:
            self.assertGreaterEqual(x0, MARGIN_POINTS - 1, text_)
            self.assertGreaterEqual(y0, MARGIN_POINTS - 1, text_)
            self.assertLessEqual(x1, width - MARGIN_POINTS + 1, text_)
            self.assertLessEqual(y1, height - MARGIN_POINTS + 1, text_)

        self.keep_page(pdf, "viewer-printed-page")
        self.quit_driver(process, window)

    def test_cancelled_dialog_prints_nothing(self):
        process, window = self.start_driver("print")
        dialog = self.wait_window("Print", process)
        harness.press(dialog, "Escape")
        ui.wait_closed(dialog, process)
        self.quit_driver(process, window)
        self.assertEqual(self.cups.pdfs(), [])
        self.assertEqual(harness.run(["lpstat", "-h", self.cups.socket, "-W", "all", "-o"],
                                     env=self.cups.env()).stdout.strip(), "")


class NoPrintSystemTest(NoPrintSystemCase, TopicPrintCase):

    def test_print_says_there_is_no_printer_and_the_program_goes_on(self):
        process, window = self.start_driver("print")
        self.answer_message(process, NO_PRINTER_TITLE, "message-viewer-no-printer")
        self.quit_driver(process, window)

    def test_preview_works_without_a_printer(self):
        process, window = self.start_driver("preview")
        close_preview(self, process, TITLE, "viewer-print-preview")
        self.quit_driver(process, window)


class MissingModuleTest(TopicPrintCase):

    def test_print_without_the_print_module_says_so_and_the_program_goes_on(self):
        # The program alone in a folder: the print module it looks for
        # beside itself is not there.
        lonely = os.path.join(self.root, "lonely")
        os.makedirs(lonely)
        driver = shutil.copy2(DRIVER, lonely)
        process, window = self.start_driver("print", driver)
        self.answer_message(process, "Cannot Print, Please Reinstall Hexlore")
        self.quit_driver(process, window)


if __name__ == "__main__":
    unittest.main()
