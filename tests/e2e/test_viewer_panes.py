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
# The selection's colour on the test desktop (Qt's own palette).
SELECTION = (0x30, 0x8c, 0xc6)
# At the size the viewer first opens with, in client pixels (left, top,
# right, bottom): the left pane with its tabs, the list inside the index
# pane, and the find bar along the bottom.
PANE = (0, 48, 296, 680)
INDEX_LIST = (6, 126, 290, 674)
FIND_BAR = (300, 648, 960, 680)


def count_colour(image, colour, box=None):
    return sum(row.count(colour) for row in region(image, box))


def region(image, box=None):
    width, height, rows = image
    left, top, right, bottom = box or (0, 0, width, height)
    return [row[left:right] for row in rows[top:bottom]]


def text_lines(image, box):
    """How many bands of rows inside box hold anything but white."""
    bands, inside = 0, False
    for row in region(image, box):
        filled = any(pixel != (255, 255, 255) for pixel in row)
        bands += filled and not inside
        inside = filled
    return bands


class ViewerPanesTest(ViewerTestCase):

    def open_viewer(self, context=1107):
        viewer = self.start_viewer(*self.topic(context))
        win = self.viewer_window(viewer)
        self.wait_title(win, title_of(context))
        harness.wait_painted(win)
        return viewer, win

    def wait_picture(self, win, name, shows, message):
        """The window's picture once shows(picture) holds."""
        return harness.wait_until(
            lambda: (lambda image: image if shows(image) else None)(self.page_image(win, name)),
            20, message=message)

    def test_index_type_ahead_opens_the_right_topic(self):
        viewer, win = self.open_viewer()
        # Ctrl+Shift+I shows the index with the keys in its field.
        harness.press(win, "ctrl+shift+i")
        # The keywords are read in the background; typing waits until they
        # show, the first of them current (selected).
        self.wait_picture(win, "viewer-pane-index",
                          lambda image: count_colour(image, SELECTION, INDEX_LIST) > 1000,
                          "the index's entries")
        harness.type_text(win, "ring")
        self.wait_picture(win, "viewer-pane-index-ring",
                          lambda image: text_lines(image, INDEX_LIST) == 1
                          and count_colour(image, SELECTION, INDEX_LIST) > 1000,
                          "the index to narrow to one entry, current")
        harness.press(win, "Return")
        self.wait_title(win, title_of(1108))
        # Whatever the case; the field's text is selected when it comes back.
        # (The viewer takes the keys in turn: Enter comes after the letters.)
        harness.press(win, "ctrl+shift+i")
        harness.type_text(win, "SUBSCRIPTION O")
        harness.press(win, "Return")
        self.wait_title(win, title_of(1166))

    def test_find_marks_and_steps(self):
        viewer, win = self.open_viewer(1108)
        before = self.page_image(win, "viewer-find-before")
        self.assertEqual(count_colour(before, MARK), 0)
        harness.press(win, "ctrl+f")
        harness.type_text(win, "slot")
        # Shift+Home selects what was typed: once the field shows it
        # selected, every letter before has been looked for.
        harness.press(win, "shift+Home")
        marked = self.wait_picture(win, "viewer-find-marked",
                                   lambda image: count_colour(image, SELECTION, FIND_BAR) > 20,
                                   "the typed word to be selected in the find bar")
        # Several matches marked at once; one of them is current instead.
        self.assertGreater(count_colour(marked, MARK), 200)
        harness.press(win, "F3")
        above_bar = (0, 0, FIND_BAR[2], FIND_BAR[1])
        stepped = self.wait_picture(
            win, "viewer-find-stepped",
            lambda image: region(image, above_bar) != region(marked, above_bar),
            "F3 to make another match current")
        self.assertNotEqual(stepped[2], marked[2])
        # Esc closes the bar and clears the marks.
        harness.press(win, "Escape")
        closed = self.wait_picture(win, "viewer-find-closed",
                                   lambda image: count_colour(image, MARK) == 0,
                                   "the marks to go")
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
        contents = self.page_image(win, "viewer-pane-contents")
        harness.press(win, "ctrl+shift+b")
        self.wait_picture(win, "viewer-pane-bookmarks",
                          lambda image: region(image, PANE) != region(contents, PANE),
                          "the bookmarks pane")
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
