"""The viewer's state file in bad shape: random bytes, 10 MB, unreadable,
read-only, a folder in its place, left behind by a viewer killed while
saving. The viewer starts, shows its topic and takes requests, says so once
without holding the reader up, and keeps every byte it cannot use."""

import time
import unittest

import harness
from spoiled_files import SpoiledFileCase, junk_text
from viewer_support import NOTICE_TITLE, ViewerTestCase, title_of


class ViewerHostileStateTest(SpoiledFileCase, ViewerTestCase):
    seed = 4711

    @property
    def spoiled_file(self):
        return self.state_file

    def killed_mid_save(self):
        """What a viewer killed while saving leaves: the file as it was, the
        half-written new one beside it, and the lock of a process gone."""
        good = b"[Window]\nZoom=150\n\n[LastTopics]\ncom.brindlecote.hexlore.newsletter=" \
               b"/hexlore/ringbuffer.html\n"
        self.write_file(good)
        with open(self.state_file + ".Xy12Ab", "wb") as f:
            f.write(good[:20])
        with open(self.state_file + ".lock", "wb") as f:
            f.write(b"999999\nhexlore-help\nnowhere\n")

    def cut_short(self):
        """A file another program was writing in place when it died."""
        self.write_file(b"[Window]\nZoom=150\nWidth=8")

    @harness.row_table
    def test_bad_state_files(self):
        random_bytes = self.random_bytes()
        # name, how the file is spoiled, whether root is held to permission
        # bits, when the reader is told ("start", "close" or never), whether
        # the file is set aside.
        cases = [
            ("random bytes", lambda: self.write_file(random_bytes), False, "start", True),
            ("10 MB of junk text", lambda: self.write_file(junk_text(self.rng, 10 << 20)),
             False, "start", True),
            ("unreadable", lambda: self.write_file(b"[Window]\nZoom=150\n", mode=0o000),
             True, "close", False),
            ("read-only", lambda: self.write_file(b"[Window]\nZoom=150\n", mode=0o444),
             True, "close", False),
            ("random bytes in a read-only folder",
             lambda: self.write_file(random_bytes, folder_mode=0o555), True, "start", False),
            ("a folder in its place", self.folder_in_place, False, "close", False),
            ("killed mid-save", self.killed_mid_save, False, None, False),
            ("cut short", self.cut_short, False, None, False),
        ]
        for name, spoil, drop_root, told, set_aside in self.share(cases):
            with self.subTest(name):
                self.reset_config()
                spoil()
                before = self.snapshot()
                self.run_viewer(name, drop_root, told, set_aside, before)

    def notices(self, process, main):
        return [w for w in harness.search_windows(pid=process.pid)
                if w != main and harness.window_name(w) == NOTICE_TITLE]

    def run_viewer(self, name, drop_root, told, set_aside, before):
        viewer = self.start_viewer(*self.topic(1107), prefix=self.ordinary_user(drop_root))
        try:
            self.check_viewer(viewer, name, told, set_aside, before)
        finally:
            # A case that failed must not leave its viewer to take the next
            # case's request.
            viewer.kill()

    def check_viewer(self, viewer, name, told, set_aside, before):
        shot = name.replace(" ", "-")
        win = self.viewer_window(viewer, timeout=90)
        self.wait_title(win, title_of(1107))
        # A notice of the start comes right after the first page.
        if told == "start":
            for notice in harness.wait_until(lambda: self.notices(viewer, win), 30,
                                             message="the notice of the start"):
                harness.screenshot(notice, "viewer-notice-%s-start" % shot)

        # It works, with any notice still open: a request is carried out.
        self.forward(*self.topic(1166))
        self.wait_title(win, title_of(1166))
        # The viewer has turned to the request, so any notice of the start
        # is there by now.
        start_notices = self.notices(viewer, win)
        harness.screenshot(win, "viewer-state-%s" % shot)
        for notice in start_notices:
            harness.press(notice, "Return")

        # Closing saves; a save that fails is said then, and waits for the reader.
        harness.press(win, "ctrl+w")
        close_notices = []
        deadline = time.monotonic() + 60
        while viewer.running() and time.monotonic() < deadline:
            for notice in self.notices(viewer, win):
                if notice not in close_notices:
                    harness.wait_painted(notice)
                    harness.screenshot(notice, "viewer-notice-%s-close" % shot)
                    close_notices.append(notice)
                    harness.press(notice, "Return")
            time.sleep(0.2)
        self.assertFalse(viewer.running(), "the viewer did not close")
        self.assertEqual(viewer.returncode, 0, viewer.output()[1])

        self.assertEqual((len(start_notices), len(close_notices)),
                         {"start": (1, 0), "close": (0, 1), None: (0, 0)}[told],
                         viewer.output()[1])

        after = self.snapshot()
        kept = self.kept_copies()
        if set_aside:
            self.assertEqual(len(kept), 1)
            self.assertEqual(harness.file_bytes(kept[0]), before[self.state_file])
            # And a fresh file took its place, with what this run kept.
            self.assertEqual(harness.read_settings(self.state_file)["LastTopics"],
                             {"com.brindlecote.hexlore.newsletter": "/hexlore/subscribe.html"})
        else:
            self.assertEqual(kept, [])
            for path, data in before.items():
                if path == self.state_file and told is None:
                    continue  # a good file, saved to as usual
                if path.endswith(".lock"):
                    continue  # a dead process's lock is Qt's to take over
                self.assertEqual(after.get(path), data, path)
        if name == "killed mid-save":
            state = harness.read_settings(self.state_file)
            self.assertEqual(state["Window"]["Zoom"], "150")
            self.assertEqual(state["LastTopics"]["com.brindlecote.hexlore.newsletter"],
                             "/hexlore/subscribe.html")


if __name__ == "__main__":
    unittest.main()
