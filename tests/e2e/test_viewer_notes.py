"""The reader's notes in the real viewer: a note on a topic and one on a
passage, written from the keyboard, marked in the page, listed in the Notes
pane and kept across a restart; and a notes file in bad shape, which leaves
the viewer usable with one message and keeps every byte of it."""

import glob
import json
import os
import random
import shutil
import unittest

import harness
from spoiled_files import AS_ORDINARY_USER, junk_text
from viewer_support import NOTICE_TITLE, ViewerTestCase, title_of

NAMESPACE = "com.brindlecote.hexlore.newsletter"
RINGBUFFER = "/hexlore/ringbuffer.html"
PASSAGE = "keep one slot free"
# The line under an annotated passage, drawn in one colour.
MARK_LINE = (176, 112, 0)


class ViewerNotesTest(ViewerTestCase):

    @property
    def notes_file(self):
        return os.path.join(self.home, ".local", "share", "Brindlecote", "hexlore-help-notes.json")

    def notes(self):
        try:
            with open(self.notes_file, "rb") as f:
                return json.loads(f.read())["notes"]
        except (OSError, ValueError, KeyError):
            return None

    def wait_notes(self, predicate, message):
        return harness.wait_until(lambda: (self.notes() is not None and predicate(self.notes()))
                                  and self.notes(), 30, message=message)

    def editor(self, viewer, title, win=None, *keys):
        """The note's editor (or another dialog of the viewer with this
        title), opened with keys pressed in win. The window
        takes keys only once it is active again after a dialog closed, so
        they are pressed again while no editor shows."""
        def find():
            for found in harness.search_windows(pid=viewer.pid):
                if harness.window_name(found) == title:
                    return found
            if win is not None:
                harness.press(win, *keys)
            return None
        if win is not None:
            harness.press(win, *keys)
        found = harness.wait_until(find, 30, interval=2, message="the note's editor %r" % title)
        harness.wait_painted(found)
        return found

    def editor_gone(self, viewer, title):
        harness.wait_until(lambda: not any(harness.window_name(w) == title
                                           for w in harness.search_windows(pid=viewer.pid)),
                           30, message="the editor to close")

    def mark_pixels(self, win, name):
        _, _, rows = self.page_image(win, name)
        return sum(1 for row in rows for pixel in row if pixel == MARK_LINE)

    def test_notes_on_a_topic_and_a_passage_survive_a_restart(self):
        viewer = self.start_viewer(*self.topic(1108))
        win = self.viewer_window(viewer)
        self.wait_title(win, title_of(1108))
        self.assertEqual(self.mark_pixels(win, "viewer-notes-none"), 0)

        # Escape cancels: nothing is written.
        editor = self.editor(viewer, "Annotate", win, "ctrl+shift+n")
        harness.type_text(editor, "not kept")
        harness.press(editor, "Escape")
        self.editor_gone(viewer, "Annotate")

        # A note on the topic: Ctrl+Return saves it as OK does.
        editor = self.editor(viewer, "Annotate", win, "ctrl+shift+n")
        harness.type_text(editor, "Used this in the parser.")
        harness.press(editor, "shift+Return")
        harness.type_text(editor, "Second line.")
        harness.press(editor, "ctrl+Return")
        self.editor_gone(viewer, "Annotate")
        notes = self.wait_notes(lambda n: len(n) == 1, "the topic's note on the disk")
        self.assertEqual(notes[0]["namespace"], NAMESPACE)
        self.assertEqual(notes[0]["path"], RINGBUFFER)
        self.assertEqual(notes[0]["text"], "Used this in the parser.\nSecond line.")
        self.assertNotIn("passage", notes[0])
        # The contents list the topic under "The New Issue: Volume 7, Number 3".
        self.assertEqual(notes[0]["issue"], {"volume": 7, "number": 3})

        # A note on a passage: selected with the find bar, then annotated.
        harness.press(win, "ctrl+f")
        harness.type_text(win, PASSAGE)
        harness.press(win, "Return")
        harness.press(win, "Escape")
        editor = self.editor(viewer, "Annotate", win, "ctrl+shift+n")
        harness.screenshot(editor, "viewer-notes-editor")
        harness.type_text(editor, "See also the hex dump article.")
        harness.press(editor, "ctrl+Return")
        self.editor_gone(viewer, "Annotate")
        notes = self.wait_notes(lambda n: len(n) == 2, "the passage's note on the disk")
        self.assertEqual(notes[1]["passage"]["quote"], PASSAGE)
        self.assertEqual(notes[1]["path"], RINGBUFFER)
        harness.wait_until(lambda: self.mark_pixels(win, "viewer-notes-marks") > 20, 30,
                           message="the passage's mark in the page")
        written = harness.file_bytes(self.notes_file)
        self.close_viewer(viewer, win)

        # Kept across a restart, and marked again.
        viewer = self.start_viewer(*self.topic(1108))
        win = self.viewer_window(viewer)
        self.wait_title(win, title_of(1108))
        harness.wait_until(lambda: self.mark_pixels(win, "viewer-notes-restarted") > 20, 30,
                           message="the passage's mark after a restart")

        # The Notes pane lists both; F2 opens the one chosen for editing.
        harness.press(win, "ctrl+shift+o")
        harness.screenshot(win, "viewer-notes-pane")
        editor = self.editor(viewer, "Note", win, "F2")
        harness.press(editor, "ctrl+a")
        harness.type_text(editor, "Edited in the pane.")
        harness.press(editor, "ctrl+Return")
        self.editor_gone(viewer, "Note")
        notes = self.wait_notes(lambda n: n[0]["text"] == "Edited in the pane.", "the edit")
        self.assertEqual(len(notes), 2)
        self.assertEqual(self.notes()[1], json.loads(written)["notes"][1])
        # And deletes it.
        editor = self.editor(viewer, "Note", win, "F2")
        harness.press(editor, "alt+d")
        self.editor_gone(viewer, "Note")
        notes = self.wait_notes(lambda n: len(n) == 1, "the deletion")
        self.assertEqual(notes[0]["passage"]["quote"], PASSAGE)
        # Nothing went wrong worth a message.
        self.assertEqual(self.notices(viewer, win), [])
        self.close_viewer(viewer, win)

    def test_export_then_import_into_a_fresh_profile(self):
        notes = [{"id": "t1", "namespace": NAMESPACE, "path": RINGBUFFER,
                  "title": "Ring Buffers Without Tears", "text": "On the topic."},
                 {"id": "p1", "namespace": NAMESPACE, "path": "/hexlore/hexdump.html",
                  "title": "Reading a Hex Dump Like a Paragraph", "text": "On a passage.",
                  "passage": {"quote": "byte order", "before": "", "after": ""}}]
        os.makedirs(os.path.dirname(self.notes_file))
        with open(self.notes_file, "w") as f:
            json.dump({"format": "hexlore-notes", "version": 1, "notes": notes}, f)
        exported = os.path.join(self.root, "exported-notes.json")

        viewer = self.start_viewer(*self.topic(1108))
        win = self.viewer_window(viewer)
        self.wait_title(win, title_of(1108))
        # File > Export Notes..., a file name typed into the dialog.
        dialog = self.editor(viewer, "Export Notes", win, "alt+f", "e")
        harness.press(dialog, "ctrl+a")
        harness.type_text(dialog, exported)
        harness.press(dialog, "Return")
        harness.wait_until(lambda: os.path.exists(exported), 30, message="the exported file")
        self.close_viewer(viewer, win)
        with open(exported, "rb") as f:
            export = json.loads(f.read())
        self.assertEqual(export["format"], "hexlore-notes")
        self.assertEqual([n["link"] for n in export["notes"]],
                         ["qthelp://%s%s" % (NAMESPACE, RINGBUFFER),
                          "qthelp://%s/hexlore/hexdump.html" % NAMESPACE])

        # A fresh profile imports it, twice.
        fresh = os.path.join(self.root, "fresh")
        env = dict(self.env, XDG_DATA_HOME=os.path.join(fresh, "data"),
                   XDG_CONFIG_HOME=os.path.join(fresh, "config"))
        fresh_file = os.path.join(fresh, "data", "Brindlecote", "hexlore-help-notes.json")
        viewer = self.start_viewer(*self.topic(1108), env=env)
        win = self.viewer_window(viewer)
        self.wait_title(win, title_of(1108))
        for round_ in range(2):
            dialog = self.editor(viewer, "Import Notes", win, "alt+f", "i")
            harness.press(dialog, "ctrl+a")
            harness.type_text(dialog, exported)
            harness.press(dialog, "Return")
            # What was imported is said in a message of the same title.
            told = harness.wait_until(
                lambda: [w for w in harness.search_windows(pid=viewer.pid)
                         if harness.window_name(w) == "Import Notes" and w != dialog], 30,
                message="the import's message")
            harness.wait_until(lambda: os.path.exists(fresh_file), 30, message="the notes file")
            with open(fresh_file, "rb") as f:
                imported = json.loads(f.read())["notes"]
            self.assertEqual(imported, export["notes"], round_)
            harness.screenshot(told[0], "viewer-notes-imported-%d" % (round_ + 1))
            harness.press(told[0], "Return")
            harness.wait_until(lambda: not [w for w in harness.search_windows(pid=viewer.pid)
                                            if harness.window_name(w) == "Import Notes"], 30,
                               message="the import's message to close")
        self.close_viewer(viewer, win)

    def test_passages_in_a_rebuilt_file(self):
        """Notes written against an earlier build of the newsletter: one
        passage has moved (its surroundings are not what they were), one is
        gone. The first is marked where it is now; the second stays on its
        topic, marked as having lost its passage."""
        moved = {"id": "moved", "namespace": NAMESPACE, "path": RINGBUFFER,
                 "title": "Ring Buffers Without Tears", "text": "Still here.",
                 "passage": {"quote": PASSAGE, "before": "In the first edition the cure was to",
                             "after": "at the end of the array."}}
        gone = {"id": "gone", "namespace": NAMESPACE, "path": RINGBUFFER,
                "title": "Ring Buffers Without Tears", "text": "Lost its words.",
                "passage": {"quote": "a sentence the new build dropped", "before": "", "after": ""}}
        os.makedirs(os.path.dirname(self.notes_file))
        with open(self.notes_file, "w") as f:
            json.dump({"format": "hexlore-notes", "version": 1, "notes": [moved, gone]}, f)
        viewer = self.start_viewer(*self.topic(1108))
        win = self.viewer_window(viewer)
        self.wait_title(win, title_of(1108))
        notes = self.wait_notes(lambda n: n[1].get("passageLost") is True,
                                "the gone passage to be marked as lost")
        self.assertNotIn("passageLost", notes[0])
        self.assertEqual([n["path"] for n in notes], [RINGBUFFER, RINGBUFFER])
        harness.wait_until(lambda: self.mark_pixels(win, "viewer-notes-rebuilt") > 20, 30,
                           message="the moved passage's mark")
        self.close_viewer(viewer, win)

    def notices(self, process, main):
        return [w for w in harness.search_windows(pid=process.pid)
                if w != main and harness.window_name(w) == NOTICE_TITLE]

    @harness.row_table
    def test_bad_notes_files(self):
        rng = random.Random(4711)
        random_bytes = bytes(rng.getrandbits(8) for _ in range(64 * 1024))
        good = json.dumps({"format": "hexlore-notes", "version": 1, "notes": [
            {"id": "a1", "namespace": NAMESPACE, "path": "/hexlore/issue.html",
             "text": "kept"}]}).encode()
        folder = os.path.dirname(self.notes_file)

        def write(data, mode=None):
            os.makedirs(folder, exist_ok=True)
            with open(self.notes_file, "wb") as f:
                f.write(data)
            if mode is not None:
                os.chmod(self.notes_file, mode)

        def folder_in_place():
            os.makedirs(self.notes_file)
            with open(os.path.join(self.notes_file, "inside"), "wb") as f:
                f.write(b"kept")

        def killed_mid_save():
            write(good)
            with open(self.notes_file + ".Xy12Ab", "wb") as f:
                f.write(good[:20])

        # name, how the file is spoiled, held to permission bits, told, set aside
        cases = [
            ("random bytes", lambda: write(random_bytes), False, True, True),
            ("10 MB of junk text", lambda: write(junk_text(rng, 10 << 20)), False, True, True),
            ("cut short", lambda: write(good[:-30]), False, True, True),
            ("unreadable", lambda: write(good, 0o000), True, True, False),
            ("a folder in its place", folder_in_place, False, True, False),
            ("killed mid-save", killed_mid_save, False, False, False),
        ]
        for name, spoil, drop_root, told, set_aside in self.share(cases):
            with self.subTest(name):
                if os.path.isdir(folder):
                    for root, dirs, files in os.walk(folder):
                        for entry in dirs + files:
                            os.chmod(os.path.join(root, entry), 0o755)
                    shutil.rmtree(folder)
                spoil()
                before = self.folder_snapshot(folder)
                prefix = AS_ORDINARY_USER if drop_root and os.geteuid() == 0 else []
                viewer = self.start_viewer(*self.topic(1107), prefix=prefix)
                try:
                    self.check_viewer(viewer, name, told, set_aside, before, folder)
                finally:
                    viewer.kill()

    def folder_snapshot(self, folder):
        files = {}
        for root, _, names in os.walk(folder):
            for n in names:
                path = os.path.join(root, n)
                with open(path, "rb") if os.access(path, os.R_OK) else open(os.devnull, "rb") as f:
                    files[path] = f.read()
        return files

    def check_viewer(self, viewer, name, told, set_aside, before, folder):
        shot = name.replace(" ", "-")
        win = self.viewer_window(viewer, timeout=90)
        self.wait_title(win, title_of(1107))
        if told:
            for notice in harness.wait_until(lambda: self.notices(viewer, win), 30,
                                             message="the notice of the notes file"):
                harness.screenshot(notice, "viewer-notes-notice-%s" % shot)
        # Usable with the notice open: a request is carried out.
        self.forward(*self.topic(1166))
        self.wait_title(win, title_of(1166))
        self.forward(*self.topic(1108))
        self.wait_title(win, title_of(1108))
        notices = self.notices(viewer, win)
        self.assertEqual(len(notices), 1 if told else 0, name)
        for notice in notices:
            harness.press(notice, "Return")
        self.close_viewer(viewer, win)
        self.assertEqual(viewer.returncode, 0, viewer.output()[1])

        kept = sorted(glob.glob(glob.escape(self.notes_file) + ".unreadable-*"))
        if set_aside:
            self.assertEqual(len(kept), 1)
            self.assertEqual(harness.file_bytes(kept[0]), before[self.notes_file])
        else:
            self.assertEqual(kept, [])
            if os.path.isfile(self.notes_file):
                os.chmod(self.notes_file, 0o644)
            self.assertEqual(self.folder_snapshot(folder), before)


if __name__ == "__main__":
    unittest.main()
