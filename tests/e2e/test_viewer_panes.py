"""The real viewer's index, find bar and bookmarks, worked from the keyboard
as a reader does, and what of them survives a restart and a new build of
the help file."""

import os
import shutil
import time
import unittest

import harness
from viewer_support import NEWSLETTER, ViewerTestCase, read_png, title_of

# The find bar's marks (a colour of their own, never the selection's).
MARK = (0xff, 0xe4, 0x5c)


def count_colour(image, colour):
    _, _, rows = image
    return sum(row.count(colour) for row in rows)


class ViewerPanesTest(ViewerTestCase):

    def open_viewer(self, context=1107):
        viewer = self.start_viewer(*self.topic(context))
        win = self.viewer_window(viewer)
        self.wait_title(win, title_of(context))
        harness.wait_painted(win)
        return viewer, win

    def test_index_type_ahead_opens_the_right_topic(self):
        viewer, win = self.open_viewer()
        # Ctrl+Shift+I shows the index with the keys in its field.
        harness.press(win, "ctrl+shift+i")
        time.sleep(1)
        harness.screenshot(win, "viewer-pane-index")
        harness.type_text(win, "ring")
        time.sleep(0.5)
        harness.screenshot(win, "viewer-pane-index-ring")
        harness.press(win, "Return")
        self.wait_title(win, title_of(1108))
        # Whatever the case; the field's text is selected when it comes back.
        harness.press(win, "ctrl+shift+i")
        harness.type_text(win, "SUBSCRIPTION O")
        time.sleep(0.5)
        harness.press(win, "Return")
        self.wait_title(win, title_of(1166))

    def test_find_marks_and_steps(self):
        viewer, win = self.open_viewer(1108)
        before = self.page_image(win, "viewer-find-before")
        self.assertEqual(count_colour(before, MARK), 0)
        harness.press(win, "ctrl+f")
        time.sleep(0.5)
        harness.type_text(win, "slot")
        time.sleep(1)
        marked = self.page_image(win, "viewer-find-marked")
        # Several matches marked at once; one of them is current instead.
        self.assertGreater(count_colour(marked, MARK), 200)
        harness.press(win, "F3")
        time.sleep(0.5)
        stepped = self.page_image(win, "viewer-find-stepped")
        self.assertNotEqual(stepped[2], marked[2])
        # Esc closes the bar and clears the marks.
        harness.press(win, "Escape")
        time.sleep(0.5)
        closed = self.page_image(win, "viewer-find-closed")
        self.assertEqual(count_colour(closed, MARK), 0)

    def test_bookmarks_survive_a_restart_and_a_rebuilt_help_file(self):
        viewer, win = self.open_viewer(1108)
        harness.press(win, "ctrl+d")
        dialog = self.wait_window("Add Bookmark", viewer, timeout=30)
        harness.wait_painted(dialog)
        harness.screenshot(dialog, "viewer-add-bookmark")
        # The topic's title is offered, selected: typing replaces it.
        harness.type_text(dialog, "Rings")
        harness.press(dialog, "Return")
        harness.wait_until(lambda: "Rings" in (harness.file_bytes(self.state_file) or b"").decode(),
                           20, message="the bookmark to be stored")
        self.close_viewer(viewer, win)

        # A new build of the newsletter at the same place (the collection
        # registers it again), and bookmarks of a page and of a help file
        # that are no longer there, as an older build would have left them.
        with open(self.help_file, "rb") as f:
            build = f.read()
        os.unlink(self.help_file)
        with open(self.help_file, "wb") as f:
            f.write(build)
        later = time.time() + 60
        os.utime(self.help_file, (later, later))
        with open(self.state_file, encoding="utf-8") as f:
            text = f.read()
        text = text.replace("[Bookmarks]\n", "[Bookmarks]\n"
                            "2\\Name=Gone page\n2\\Namespace=com.brindlecote.hexlore.newsletter\n"
                            "2\\Path=/hexlore/gone.html\n2\\File=%s\n"
                            "3\\Name=Old file\n3\\Namespace=com.example.old\n"
                            "3\\Path=/old/index.html\n3\\File=/nowhere/old.bch\n" % self.help_file)
        with open(self.state_file, "w", encoding="utf-8") as f:
            f.write(text)

        viewer, win = self.open_viewer(1107)
        harness.press(win, "ctrl+shift+b")
        time.sleep(1)
        harness.screenshot(win, "viewer-pane-bookmarks")
        harness.press(win, "Home", "Return")
        self.wait_title(win, title_of(1108))
        harness.press(win, "ctrl+shift+b", "Home", "Down", "Return")
        self.wait_title(win, "Page not found" + NEWSLETTER)
        harness.screenshot(win, "viewer-bookmark-page-gone")
        harness.press(win, "ctrl+shift+b", "Home", "Down", "Down", "Return")
        self.wait_title(win, "Cannot find the help file - old.bch")
        harness.screenshot(win, "viewer-bookmark-file-gone")
        # The viewer goes on: Back returns to the topic.
        harness.press(win, "alt+Left")
        self.wait_title(win, "Page not found" + NEWSLETTER)


if __name__ == "__main__":
    unittest.main()
