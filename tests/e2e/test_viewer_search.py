"""The real viewer's Search pane (Ctrl+Shift+F) as a reader and a screen
reader meet it: which topics it lists, a snippet with the words found, how
many it says it found, and choosing a result with the arrow keys. The query
forms are the README's: several words must all match, "a phrase" in quotes,
a trailing * for a prefix, and tokens such as 0x1F found as written."""

import json
import os
import re
import unittest

import a11y_support as a11y
import harness
from a11y_support import A11yViewerCase
from viewer_support import NEWSLETTER, title_of

FRONT = "Hexlore Newsletter"
ISSUE = "The New Issue"
RINGS = "Ring Buffers Without Tears"
DUMPS = "Reading a Hex Dump Like a Paragraph"
COMMITS = "The Tidy Commit"
SUBSCRIBE = "Subscription Order and Renewal Form"
BOOKS = "Book Order Form"


class SearchPaneTest(A11yViewerCase):

    def results(self, nodes):
        """(status line, [result items]) of the Search pane as shown."""
        shown = [n for n in nodes if "showing" in n["states"]]
        field = [i for i, n in enumerate(shown) if n["role"] == "text" and n["name"] == "Search"]
        if not field:
            return None, []
        after = shown[field[0] + 1:]
        status = next((n for n in after if n["role"] == "label"), None)
        lists = a11y.find(after, role="list", name="Search results")
        items = [n for n in a11y.inside(after, lists[0]) if n["role"] == "list item"] \
            if lists else []
        return status, items

    def search(self, viewer, win, query, titles):
        """Types query into the pane; (status, items) once it lists titles."""
        harness.press(win, "ctrl+shift+f")
        harness.type_text(win, query)
        found = []

        def listed(nodes):
            field = [n for n in nodes if n["role"] == "text" and n["name"] == "Search"
                     and "showing" in n["states"]]
            status, items = self.results(nodes)
            found[:] = [status, items]
            if not field or field[0].get("text") != query or status is None:
                return False
            if sorted(n["name"] for n in items) != sorted(titles):
                return False
            # The count is said; with nothing found, no number at all.
            if titles:
                return re.search(r"\b%d\b" % len(titles), status["name"] or "")
            return bool(status["name"]) and not re.search(r"[1-9]", status["name"])

        try:
            self.wait_tree(viewer, listed, "the results of %r" % query)
        except AssertionError as error:
            raise AssertionError("%s; shown: %r, %r" % (
                error, found and found[0] and found[0]["name"],
                found and [n["name"] for n in found[1]])) from None
        return found

    def test_results_show_titles_snippets_and_their_count(self):
        # (query, the topics it finds, a word every snippet shows or None)
        rows = [
            ("slot", [RINGS], "slot"),
            ("Brindlecote", [FRONT, ISSUE, DUMPS, SUBSCRIBE, BOOKS], "Brindlecote"),
            ("tidy commit", [FRONT, ISSUE, DUMPS, COMMITS], None),
            ('"hex dump"', [FRONT, ISSUE, RINGS, DUMPS], None),
            ("endl*", [RINGS], "endless"),
            ("0x10", [DUMPS], "0x10"),
            ("zebra", [], None),
        ]
        viewer, win = self.open_viewer(1107)
        for query, titles, word in rows:
            with self.subTest(query=query):
                status, items = self.search(viewer, win, query, titles)
                for item in items:
                    # What a screen reader says of a result: its title and
                    # the text around the words found.
                    self.assertIn(item["name"], item["description"])
                    if word is not None:
                        self.assertIn(word.lower(), item["description"].lower(),
                                      item["description"])
                # Searching opens nothing by itself.
                self.assertEqual(harness.window_name(win), title_of(1107))

    def test_arrow_keys_choose_the_result_enter_opens(self):
        viewer, win = self.open_viewer(1107)
        titles = [FRONT, ISSUE, DUMPS, SUBSCRIBE, BOOKS]
        _, items = self.search(viewer, win, "Brindlecote", titles)
        order = [n["name"] for n in items]
        # (keys after the query, the row chosen): the list ends where it ends.
        rows = [(["Down"], 0), (["Down", "Down", "Down", "Up"], 1),
                (["Down"] * (len(order) + 2), len(order) - 1)]
        for keys, row in rows:
            with self.subTest(keys=" ".join(keys)):
                # The field keeps the query; the keys move from a fresh list.
                self.search(viewer, win, "Brindlecote", titles)
                harness.press(win, *keys)
                self.wait_nodes(viewer, role="list item", name=order[row],
                                states=("showing", "selected"))
                harness.press(win, "Return")
                self.wait_title(win, order[row] + NEWSLETTER)
                harness.press(win, "alt+Left")
                self.wait_title(win, title_of(1107))


    def test_notes_are_found_as_the_readers_own(self):
        notes = os.path.join(self.home, ".local", "share", "Brindlecote",
                             "hexlore-help-notes.json")
        os.makedirs(os.path.dirname(notes))
        with open(notes, "w") as f:
            json.dump({"format": "hexlore-notes", "version": 1, "notes": [
                {"id": "n1", "namespace": "com.brindlecote.hexlore.newsletter",
                 "path": "/hexlore/ringbuffer.html", "title": RINGS,
                 "text": "Used this in the zebrafish tracker."}]}, f)
        viewer, win = self.open_viewer(1107)
        # Only the note holds the word; it is listed and said as the reader's.
        _, items = self.search(viewer, win, "zebrafish", ["Your note: " + RINGS])
        self.assertIn("Your note on " + RINGS, items[0]["description"])
        harness.press(win, "Down")
        harness.press(win, "Return")
        self.wait_title(win, RINGS + NEWSLETTER)

if __name__ == "__main__":
    unittest.main()
