"""The real viewer's find bar as a reader (and a screen reader) meets it:
the count it shows ("n of m", "Not found"), Match case, and stepping with F3
and Shift+F3. The count is read from the accessibility tree, the marks from
the window's picture."""

import re
import unittest

import harness
from a11y_support import A11yViewerCase

# The find bar's marks (a colour of their own, never the selection's).
MARK = (0xff, 0xe4, 0x5c)
# Matches in "Ring Buffers Without Tears" (topic 1108), counted in the page's
# own text: "slot" five times; "ring" three times ("Ring", "ring", "comparing").
SLOTS = 5


def count_colour(image, colour):
    _, _, rows = image
    return sum(row.count(colour) for row in rows)


class FindBarTest(A11yViewerCase):

    def status(self, viewer, text):
        """The bar's count once it reads text (a text or a regular expression)."""
        return self.wait_nodes(viewer, role="label", name=text,
                               description="Matches found in the page")

    def bar(self, viewer, typed, checked):
        """Until the field holds typed and Match case is as wanted."""
        def ready(nodes):
            field = [n for n in nodes if n["role"] == "text" and n["name"] == "Find in page"]
            box = [n for n in nodes if n["role"] == "check box" and n["name"] == "Match case"]
            return (field and field[0].get("text") == typed and box
                    and ("checked" in box[0]["states"]) == checked)
        self.wait_tree(viewer, ready, "the find bar to hold %r, Match case %s"
                       % (typed, "on" if checked else "off"))

    def test_count_follows_the_words_and_match_case(self):
        viewer, self.win = self.open_viewer(1108)
        # (typed, Match case, matches in the page or None for none). Typing
        # goes on from the current match, so which one is current depends on
        # the row before; the count does not.
        rows = [
            ("slot", False, SLOTS),
            ("SLOT", False, SLOTS),
            ("Ring", False, 3),
            ("Ring", True, 1),
            ("ring", True, 2),
            ("RING", True, None),
            ("RING", False, 3),
            ("ringbuffer", False, None),
        ]
        case = False
        for typed, checked, count in rows:
            with self.subTest(typed=typed, match_case=checked):
                if checked != case:
                    # Its access key; toggling counts again, with the same words.
                    harness.press(self.win, "alt+c")
                    case = checked
                else:
                    # Ctrl+F selects the field's text: typing replaces it.
                    harness.press(self.win, "ctrl+f")
                    harness.type_text(self.win, typed)
                self.bar(viewer, typed, checked)
                [label] = self.status(viewer, "Not found" if count is None
                                      else re.compile(r"[1-9]\d* of %d" % count))
                if count is not None:
                    self.assertLessEqual(int(label["name"].split()[0]), count)
        # Nothing found: no mark on the page.
        self.assertEqual(count_colour(self.page_image(self.win, "viewer-find-not-found"), MARK),
                         0)

    def test_f3_and_shift_f3_step_through_the_matches(self):
        viewer, self.win = self.open_viewer(1108)
        harness.press(self.win, "ctrl+f")
        harness.type_text(self.win, "slot")
        self.status(viewer, "1 of %d" % SLOTS)
        first = self.page_image(self.win, "viewer-find-first")
        self.assertGreater(count_colour(first, MARK), 200)
        # (key, where the bar is afterwards)
        steps = [("F3", 2), ("F3", 3), ("shift+F3", 2), ("shift+F3", 1)]
        for key, at in steps:
            with self.subTest(key=key, at=at):
                harness.press(self.win, key)
                self.status(viewer, "%d of %d" % (at, SLOTS))
        # The count is about this page: another topic counts its own.
        harness.press(self.win, "alt+Home")
        self.wait_title(self.win, "Hexlore Newsletter - Hexlore Newsletter")
        harness.press(self.win, "ctrl+f")
        harness.type_text(self.win, "slot")
        self.bar(viewer, "slot", False)
        self.status(viewer, "Not found")
        # Esc closes the bar; the reader is back on the page.
        harness.press(self.win, "Escape")
        self.wait_tree(viewer, lambda nodes: not any(
            n["name"] == "Find in page" and "showing" in n["states"] for n in nodes),
            "the find bar to close")


if __name__ == "__main__":
    unittest.main()
