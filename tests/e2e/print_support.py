"""Printing a topic through the real print dialog to a private print
system's PDF queue, and reading the printout back with poppler's tools."""

import os
import re
import shutil
import tempfile

import harness
import userinfo_support as ui


class NoPrintSystemCase:
    """Mixin for a HexloreTestCase: the programs it starts look for a print
    system where none answers."""

    def setUp(self):
        super().setUp()
        # A socket path in an empty folder: no print system answers there.
        nobody = tempfile.mkdtemp(prefix="hexlore-nocups-")
        self.addCleanup(shutil.rmtree, nobody, True)
        self.env["CUPS_SERVER"] = os.path.join(nobody, "cups.sock")


class PdfQueueCase:
    """Mixin for a HexloreTestCase: a private print system of its own per
    test (self.cups), whose default queue writes PDF files with readable
    text; the programs the test starts print there."""

    def setUp(self):
        super().setUp()
        self.cups = ui.CupsServer.for_test(self, text_readable=True)

    def print_with_dialog(self, process, shot=None, timeout=60):
        """Answers process's print dialog with Enter, which presses its Print
        button: the default printer, the PDF queue. The one PDF it made."""
        dialog = self.wait_window("Print", process, timeout=timeout)
        harness.wait_painted(dialog)
        if shot:
            harness.screenshot(dialog, shot)
        harness.press(dialog, "Return")
        pdfs = self.cups.wait_pdf()
        self.assertEqual(len(pdfs), 1, pdfs)
        return pdfs[0]


def close_preview(test, process, title, shot, timeout=60):
    """The print preview titled "Print Preview - " + title, kept as a
    picture and closed with Esc."""
    preview = test.wait_window("Print Preview - " + title, process, timeout=timeout)
    harness.screenshot(preview, shot)
    harness.press(preview, "Escape")
    ui.wait_closed(preview, process)


def pdf_text(pdf):
    """The text of a PDF file, laid out as on paper."""
    return harness.run(["pdftotext", "-layout", pdf, "-"]).stdout


def pdf_words(pdf):
    """(paper width, paper height, [(text, x0, y0, x1, y1)]) in points."""
    out = harness.run(["pdftotext", "-bbox", pdf, "-"]).stdout
    page = re.search(r'<page width="([\d.]+)" height="([\d.]+)"', out)
    words = [(m.group(5), float(m.group(1)), float(m.group(2)), float(m.group(3)),
              float(m.group(4)))
             for m in re.finditer(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" '
                                  r'yMax="([\d.]+)">([^<]*)</word>', out)]
    return float(page.group(1)), float(page.group(2)), words


def pdf_pictures(pdf):
    """"width x height" of each picture in the file."""
    lines = harness.run(["pdfimages", "-list", pdf]).stdout.splitlines()[2:]
    return ["%sx%s" % tuple(line.split()[3:5]) for line in lines if line.strip()]
