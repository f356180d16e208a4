"""Printing from the real viewer's File menu: Ctrl+P through the system's
print dialog to a private print system's PDF queue, and the print preview.
(What the printout holds in detail is TopicPrinter's own test.)"""

import unittest

import harness
from print_support import PdfQueueCase, close_preview, pdf_text
from viewer_support import ViewerTestCase, title_of


class ViewerPrintTest(PdfQueueCase, ViewerTestCase):

    def test_ctrl_p_prints_the_topic_to_pdf(self):
        viewer = self.start_viewer(*self.topic(1108))
        win = self.viewer_window(viewer)
        self.wait_title(win, title_of(1108))
        harness.wait_painted(win)
        harness.press(win, "ctrl+p")
        text = pdf_text(self.print_with_dialog(viewer))
        # (The "ff" ligature does not survive PostScript; the words around it do.)
        self.assertIn("Without Tears", text)
        self.assertIn("The lead article of Volume 7, Number 3", text)
        self.assertIn("Full or empty?", text)
        self.assertIn("Page 1 of", text)

        # The preview, from the File menu by its keys; the viewer goes on after.
        harness.press(win, "alt+f", "v")
        close_preview(self, viewer, "Ring Buffers Without Tears",
                      "viewer-print-preview-from-menu")
        self.forward(*self.topic(1107))
        self.wait_title(win, title_of(1107))


if __name__ == "__main__":
    unittest.main()
