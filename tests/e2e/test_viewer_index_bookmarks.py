"""The real viewer's index where a keyword leads to several topics (the
reader picks one), and bookmarks renamed and deleted in their pane, as kept
in the settings file's [Bookmarks] and shown again after a restart."""

import unittest

import a11y_support as a11y
import harness
from a11y_support import A11yViewerCase
from viewer_support import title_of


def bookmark_names(state):
    """The names of the bookmarks stored under [Bookmarks], in their order:
    numbered entries that lead to a page."""
    entries = {}
    for key, value in state.get("Bookmarks", {}).items():
        number, _, field = key.partition("\\")
        if number.isdigit():
            entries.setdefault(int(number), {})[field] = value
    return [entry.get("Name", "") for _, entry in sorted(entries.items()) if entry.get("Path")]


class TopicChooserTest(A11yViewerCase):

    def choose_keyword(self, viewer, win, keyword):
        """Types keyword in the index and presses Enter: the chooser's window."""
        harness.press(win, "ctrl+shift+i")
        harness.type_text(win, keyword)
        self.wait_nodes(viewer, role="list item", name=keyword, states=("showing", "selected"))
        harness.press(win, "Return")
        chooser = self.wait_any_window(viewer, exclude=[win])
        self.wait_nodes(viewer, role="list", name="Topics for " + keyword)
        return chooser

    def chooser_topics(self, viewer):
        nodes = self.tree(viewer)
        dialogs = a11y.find(nodes, role="dialog")
        self.assertEqual(len(dialogs), 1, a11y.names(dialogs))
        return [n for n in a11y.inside(nodes, dialogs[0]) if n["role"] == "list item"]

    def test_a_keyword_with_several_topics_lets_the_reader_choose(self):
        # (keyword, its topics, the one chosen or None for Escape, title after)
        rows = [
            ("Order forms", {"Subscription Order and Renewal Form", "Book Order Form"},
             "Book Order Form", title_of(129)),
            ("Hexlore Reader (book)", {"Book Order Form", "A Message for You"},
             "A Message for You", title_of(1200)),
            ("Prices", {"Subscription Order and Renewal Form", "Book Order Form"},
             "Subscription Order and Renewal Form", title_of(1166)),
            ("Brindlecote", {"Hexlore Newsletter", "Subscription Order and Renewal Form"},
             None, title_of(1108)),
        ]
        viewer, win = self.open_viewer(1108)
        for keyword, topics, chosen, title in rows:
            with self.subTest(keyword=keyword):
                chooser = self.choose_keyword(viewer, win, keyword)
                items = self.chooser_topics(viewer)
                self.assertEqual(sorted(n["name"] for n in items), sorted(topics))
                if chosen is None:
                    harness.press(chooser, "Escape")
                else:
                    # Down the list to the topic, as the reader does.
                    for _ in range([n["name"] for n in items].index(chosen)):
                        harness.press(chooser, "Down")
                    self.wait_nodes(viewer, role="list item", name=chosen,
                                    states=("showing", "selected"))
                    harness.press(chooser, "Return")
                self.wait_title(win, title)
                self.wait_tree(viewer, lambda nodes: not any(
                    n["role"] == "dialog" and "showing" in n["states"] for n in nodes),
                    "the chooser to close")
                if chosen is None:
                    self.assertEqual(harness.window_name(win), title_of(1108))
                # Back where the reader started, for the next keyword.
                if harness.window_name(win) != title_of(1108):
                    harness.press(win, "alt+Left")
                    self.wait_title(win, title_of(1108))


class BookmarkEditingTest(A11yViewerCase):

    def add_bookmark(self, viewer, win, context, name):
        self.forward(*self.topic(context))
        self.wait_title(win, title_of(context))
        harness.press(win, "ctrl+d")
        dialog = self.wait_window("Add Bookmark", viewer, timeout=30)
        harness.wait_painted(dialog)
        # The topic's title is offered, selected: typing replaces it.
        harness.type_text(dialog, name)
        harness.press(dialog, "Return")
        harness.wait_until(lambda: name in bookmark_names(self.state()), 30,
                           message="the bookmark %r to be stored" % name)

    def shown_bookmarks(self, viewer, names):
        """Until the pane's list shows names, in order."""
        self.wait_tree(viewer, lambda nodes: [
            n["name"] for n in nodes if n["role"] == "list item" and "showing" in n["states"]
        ] == names, "the bookmarks pane to list %r" % (names,))

    def select(self, viewer, win, name, row):
        harness.press(win, "Home", *["Down"] * row)
        self.wait_nodes(viewer, role="list item", name=name,
                        states=("showing", "selected", "focused"))

    def editing(self, viewer):
        """Until a name is open for editing: its editor, not the list, has
        the focus."""
        self.wait_tree(viewer, lambda nodes: any(
            n["role"] == "list" and n["name"] == "Bookmarks" and "showing" in n["states"]
            and "focused" not in n["states"] for n in nodes), "a name to be edited")

    def test_rename_and_delete_are_kept(self):
        # (how a bookmark is renamed, how one is deleted)
        ways = [("F2", "Delete"), ("alt+r", "alt+d")]
        for rename_key, delete_key in ways:
            with self.subTest(rename=rename_key, delete=delete_key):
                # A fresh start: no viewer of the previous way left running.
                self.kill_all()
                harness.write_settings(self.state_file, {})
                viewer, win = self.open_viewer(1107)
                self.add_bookmark(viewer, win, 1108, "Rings")
                self.add_bookmark(viewer, win, 1109, "Dumps")
                self.add_bookmark(viewer, win, 1110, "Commits")
                harness.press(win, "ctrl+shift+b")
                self.shown_bookmarks(viewer, ["Rings", "Dumps", "Commits"])

                # Rename the second in place: its text is selected, typing
                # replaces it, Enter keeps it.
                self.select(viewer, win, "Dumps", 1)
                harness.press(win, rename_key)
                self.editing(viewer)
                harness.type_text(win, "Reading dumps")
                harness.press(win, "Return")
                harness.wait_until(lambda: bookmark_names(self.state()) ==
                                   ["Rings", "Reading dumps", "Commits"], 30,
                                   message="the new name to be stored (have %r)"
                                           % bookmark_names(self.state()))
                self.shown_bookmarks(viewer, ["Rings", "Reading dumps", "Commits"])

                # Delete the first; the others keep their names and pages.
                self.select(viewer, win, "Rings", 0)
                harness.press(win, delete_key)
                harness.wait_until(lambda: bookmark_names(self.state()) ==
                                   ["Reading dumps", "Commits"], 30,
                                   message="the deletion to be stored (have %r)"
                                           % bookmark_names(self.state()))
                self.shown_bookmarks(viewer, ["Reading dumps", "Commits"])
                self.close_viewer(viewer, win)

                # After a restart: the same list, and each opens its page.
                viewer, win = self.open_viewer(1107)
                harness.press(win, "ctrl+shift+b")
                self.shown_bookmarks(viewer, ["Reading dumps", "Commits"])
                for row, context in ((0, 1109), (1, 1110)):
                    harness.press(win, "ctrl+shift+b")
                    self.select(viewer, win, ["Reading dumps", "Commits"][row], row)
                    harness.press(win, "Return")
                    self.wait_title(win, title_of(context))
                self.close_viewer(viewer, win)

    def test_an_emptied_name_keeps_the_old_one(self):
        viewer, win = self.open_viewer(1107)
        self.add_bookmark(viewer, win, 1108, "Rings")
        harness.press(win, "ctrl+shift+b")
        self.shown_bookmarks(viewer, ["Rings"])
        self.select(viewer, win, "Rings", 0)
        harness.press(win, "F2")
        self.editing(viewer)
        harness.press(win, "BackSpace", "Return")
        # The edit is over when the list has the focus back.
        self.wait_nodes(viewer, role="list", name="Bookmarks", states=("showing", "focused"))
        self.shown_bookmarks(viewer, ["Rings"])
        self.assertEqual(bookmark_names(self.state()), ["Rings"])


if __name__ == "__main__":
    unittest.main()
