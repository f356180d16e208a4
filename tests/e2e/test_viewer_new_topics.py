"""What's new, in the real viewer: a first start marks nothing; when the help
file is replaced by the next issue of the same newsletter (built here from a
fixture project with qhelpgenerator, as the build does), the topics it added
are marked "new" in Contents, where a screen reader hears the mark too, and
listed by Go > New Topics; a topic's mark goes once it is opened, and the
marks left are kept across a restart."""

import os
import shutil
import unittest

import a11y_support
import harness
import viewer_support
from a11y_support import A11yViewerCase

FIXTURES = os.path.join(harness.SOURCE_DIR, "tests", "helpviewer", "fixtures", "whatsnew")
NAMESPACE = "hexlore.test.whatsnew"
TITLE = " - Whats New Help"
# The contents at their first level, as the pane opens them.
FIRST_ISSUE = ["Front Page", "Code Blocks"]
NEXT_ISSUE = ["Front Page", "Code Blocks", "Lock-Free Queues (new)",
              "Letters to the Editor (new)"]


class ViewerNewTopicsTest(A11yViewerCase):

    def setUp(self):
        super().setUp()
        self.issue = os.path.join(self.root, "news.bch")
        viewer_support.build_help_file(os.path.join(FIXTURES, "first.qhp"), self.issue)
        self.next_issue = viewer_support.build_help_file(os.path.join(FIXTURES, "second.qhp"),
                                                         os.path.join(self.root, "next.bch"))

    def start(self, context=1, env=None):
        viewer = self.start_viewer("--context", str(context), "--", self.issue, env=env)
        win = self.viewer_window(viewer)
        harness.wait_painted(win)
        return viewer, win

    def contents(self, nodes):
        """The Contents entries on the screen, as a screen reader reads them."""
        return [n["name"] for n in nodes if n["role"] in ("tree item", "table cell", "list item")
                and "showing" in n["states"] and n["name"] in
                {name for entry in NEXT_ISSUE for name in (entry, entry.replace(" (new)", ""))}]

    def wait_contents(self, viewer, expected):
        return self.wait_tree(viewer, lambda nodes: self.contents(nodes) == expected,
                              "the contents to read %r" % (expected,))

    def replace_with_next_issue(self):
        """The next issue arrives under the same name, as a download puts it."""
        partial = self.issue + ".part"
        shutil.copyfile(self.next_issue, partial)
        stat = os.stat(self.issue)
        os.utime(partial, (stat.st_atime + 60, stat.st_mtime + 60))
        os.replace(partial, self.issue)

    def seen_is_stored(self):
        return harness.wait_until(
            lambda: harness.read_settings(self.state_file).get("SeenTopics", {}).get(NAMESPACE),
            5, message="the topics seen to be stored")

    def test_next_issue_marks_its_new_topics_until_opened(self):
        viewer, win = self.start()
        self.wait_title(win, "Front Page" + TITLE)
        a11y_support.wait_registered(self, viewer.pid)
        # A first start: nothing new.
        self.wait_contents(viewer, FIRST_ISSUE)

        self.replace_with_next_issue()
        self.forward("--context", "1", "--", self.issue)
        self.wait_contents(viewer, NEXT_ISSUE)
        [entry] = [n for n in self.tree(viewer) if n["name"] == "Lock-Free Queues (new)"]
        self.assertEqual(entry["description"], "New since the last issue you read")
        harness.screenshot(win, "viewer-new-topic-marks")

        # Go > New Topics lists them in the order of the contents; Enter on
        # the second opens it, and its mark goes.
        harness.press(win, "alt+g")
        harness.press(win, "n")
        for name in ("The Third Block", "Lock-Free Queues", "Letters to the Editor"):
            self.wait_nodes(viewer, role="list item", name=name)
        [dialog] = harness.wait_until(
            lambda: harness.search_windows(name="New Topics", pid=viewer.pid), 20,
            message="the New Topics window")
        harness.screenshot(dialog, "viewer-new-topics-dialog")
        harness.press(dialog, "Down")
        harness.press(dialog, "Return")
        self.wait_title(win, "Lock-Free Queues" + TITLE)
        expected = [e.replace("Lock-Free Queues (new)", "Lock-Free Queues") for e in NEXT_ISSUE]
        self.wait_contents(viewer, expected)
        self.close_viewer(viewer, win)

        # A restart: the marks not cleared are still there.
        viewer, win = self.start()
        self.wait_title(win, "Front Page" + TITLE)
        a11y_support.wait_registered(self, viewer.pid)
        self.wait_contents(viewer, expected)

    def test_marks_on_a_dark_desktop_at_twice_the_size(self):
        viewer, win = self.start()
        self.wait_title(win, "Front Page" + TITLE)
        a11y_support.wait_registered(self, viewer.pid)
        self.wait_contents(viewer, FIRST_ISSUE)
        # The issue is kept as seen, by a viewer that closes.
        self.close_viewer(viewer, win)
        self.seen_is_stored()
        self.replace_with_next_issue()

        plugins = os.path.join(harness.BIN_DIR, "..", "tests", "plugins")
        env = dict(self.env, QT_PLUGIN_PATH=os.path.abspath(plugins),
                   QT_STYLE_OVERRIDE="hexlore-dark", QT_SCALE_FACTOR="2")
        viewer, win = self.start(env=env)
        self.wait_title(win, "Front Page" + TITLE)
        a11y_support.wait_registered(self, viewer.pid)
        self.wait_contents(viewer, NEXT_ISSUE)
        harness.screenshot(win, "viewer-new-topic-marks-dark-200")


if __name__ == "__main__":
    unittest.main()
