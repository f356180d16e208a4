"""The User Information form printed on a real print system, and without one."""

import os
import shutil
import tempfile
import unittest

import harness
import userinfo_support as ui
from harness import HexloreTestCase

# Where the printout's content ends on each side, in form pixels: the text
# boxes run from x 8 to 580, the title label touches the top and the two
# address labels the bottom, so the form's own white border is invisible.
CONTENT = (8, 0, 580, 433)
# The form is printed at its real size: 96 form pixels to the inch, the page
# rendered at 72 dots per inch.
PAGE_DPI = 72
REAL_SCALE = PAGE_DPI / 96
HIDDEN_FOR_PAPER = ("PrintOrder", "Cancel")
KEPT_ON_PAPER = ("cmdClipBoard(0)", "cmdClipBoard(1)", "cmdNext(1)")


def inner(rect, scale, shrink=2):
    """A control's rectangle scaled, less a small margin against edge blur."""
    left, top, width, height = rect
    return (int(left * scale) + shrink, int(top * scale) + shrink,
            max(1, int(width * scale) - 2 * shrink), max(1, int(height * scale) - 2 * shrink))


class PrintCase(HexloreTestCase):

    def open_form(self):
        process = self.start("/USER")
        return process, ui.wait_form(process)

    def sent(self):
        return self.publisher_settings().get("UserInfo", {}).get("Sent")

    def assert_form_restored(self, form, name):
        """After printing the form looks as on screen again: grey, all buttons."""
        path = harness.screenshot(form, name) or harness.window_image(
            form, os.path.join(self.root, name + ".png"))
        # A patch of bare form between the Print and Copy buttons.
        self.assertEqual(ui.pixel(path, 156, 353), (0xC0, 0xC0, 0xC0),
                         "the form's background after printing")
        for control in HIDDEN_FOR_PAPER + KEPT_ON_PAPER:
            low, high = harness.region_intensity(path, *inner(ui.CONTROLS[control], 1.0))
            self.assertLess(low, 0.5, "%s is not shown after printing" % control)
        # The title is white on dark blue from now on.
        self.assertEqual(ui.pixel(path, 40, 10), (0, 0, 128), "the title's background")

    def assert_print_fails_and_form_recovers(self, message_shot, form_shot):
        """Print gives the print error box; after it the form is back as it
        was, Sent is stored, and the form is usable: Done ends the program."""
        process, form = self.open_form()
        harness.press(form, "alt+p")
        box = self.wait_window(ui.PRINT_ERROR_TITLE, process)
        harness.screenshot(box, message_shot)
        harness.press(box, "Return")
        ui.wait_closed(box, process)
        self.assertTrue(process.running(), "the program ended after the message")
        self.assert_form_restored(form, form_shot)
        harness.wait_until(lambda: self.sent() == "1", message="Sent=1 in the settings file")
        harness.press(form, "alt+d")
        self.assertEqual(self.wait_gone(process), 0)


class PrinterTest(PrintCase):

    def setUp(self):
        super().setUp()
        self.cups = ui.CupsServer.for_test(self)

    def test_print_puts_the_form_without_print_and_done_on_paper(self):
        process, form = self.open_form()
        harness.type_text(form, "Printed Company")
        harness.press(form, "alt+p")
        pdfs = self.cups.wait_pdf()
        self.assertEqual(len(pdfs), 1, pdfs)
        harness.wait_until(lambda: self.sent() == "1", message="Sent=1 in the settings file")

        page = self.page_png(pdfs[0])
        left, top, width, height = ui.trimmed_box(page)
        c_left, c_top, c_right, c_bottom = CONTENT
        scale = height / (c_bottom - c_top)
        # The form's proportions, at its real size on paper.
        self.assertAlmostEqual(width / height, (c_right - c_left) / (c_bottom - c_top),
                               delta=0.03, msg="printout %dx%d" % (width, height))
        self.assertAlmostEqual(scale, REAL_SCALE, delta=0.03)
        form_left, form_top = left - c_left * scale, top - c_top * scale

        def region(control):
            x, y, w, h = inner(ui.CONTROLS[control], scale)
            return int(form_left) + x, int(form_top) + y, w, h

        # Print and Done leave bare, white paper; the other buttons show
        # their dark captions and borders.
        for control in HIDDEN_FOR_PAPER:
            low, _ = harness.region_intensity(page, *region(control))
            self.assertGreater(low, 0.9, "%s is on paper" % control)
        for control in KEPT_ON_PAPER:
            low, _ = harness.region_intensity(page, *region(control))
            self.assertLess(low, 0.5, "%s is missing from paper" % control)
        # The form is printed on white, never on its screen grey or black.
        bare = region("PrintOrder")
        self.assertEqual(ui.pixel(page, bare[0] + 3, bare[1] + 3), (255, 255, 255))

        self.assertTrue(process.running())
        self.assert_form_restored(form, "user-information-after-printing")

    def page_png(self, pdf):
        """The first page at 72 dpi, kept beside the screenshots."""
        prefix = os.path.join(self.root, "printed")
        result = harness.run(["pdftoppm", "-png", "-r", str(PAGE_DPI), "-singlefile",
                              pdf, prefix])
        self.assertEqual(result.returncode, 0, result.stderr)
        path = prefix + ".png"
        if harness.SCREENSHOT_DIR:
            os.makedirs(harness.SCREENSHOT_DIR, exist_ok=True)
            shutil.copy(path, os.path.join(harness.SCREENSHOT_DIR,
                                           "user-information-printed-page.png"))
        return path



class NoPrintSystemTest(PrintCase):

    def test_print_without_a_print_system_tells_and_restores_the_form(self):
        # A socket path in an empty folder: no print system answers there.
        nobody = tempfile.mkdtemp(prefix="hexlore-nocups-")
        self.addCleanup(shutil.rmtree, nobody, True)
        self.env["CUPS_SERVER"] = os.path.join(nobody, "cups.sock")
        self.assert_print_fails_and_form_recovers("message-userinfo-print-failed",
                                                  "user-information-after-failed-print")


class MissingPrintModuleTest(PrintCase):

    def test_print_without_its_module_tells_and_restores_the_form(self):
        # Whatever printers exist: without the module nothing reaches them.
        os.remove(os.path.join(self.app_dir, "libhexlore-form-print.so"))
        self.assert_print_fails_and_form_recovers("message-userinfo-print-module-missing",
                                                  "user-information-after-missing-print-module")


if __name__ == "__main__":
    unittest.main()
