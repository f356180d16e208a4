"""The publisher's settings file in bad shape: random bytes, 10 MB, unreadable,
read-only, a folder in its place, its folder a file. The launcher starts and
works, tells the user where it matters, and keeps every byte it cannot use."""

import os
import time
import unittest

import harness
from harness import FORM_DONE, FORM_SIZE, HexloreTestCase, MAIN_TITLE, VIEWER
from spoiled_files import WORDS, SpoiledFileCase, junk_text, sha
from userinfo_support import WANTED_TITLE

MESSAGE_TITLE = "Hexlore"


def big_valid(rng, size):
    """{section: {key: value}}: a real settings file of about size bytes."""
    settings, total, n = {}, 0, 0
    while total < size:
        value = " ".join(rng.choice(WORDS) for _ in range(6))
        settings["Key%07d" % n] = value
        total += len(value) + 12
        n += 1
    return {"UserInfo": {"Sent": "1"}, "Notes": settings}


class HostileSettingsTest(SpoiledFileCase, HexloreTestCase):
    seed = 977

    @property
    def spoiled_file(self):
        return self.publisher_file

    def setUp(self):
        super().setUp()
        self.add_recorder(VIEWER)

    # --- driving the launcher

    def start_launcher(self, drop_root):
        """Starts hexlore; with drop_root, root is held to permission bits."""
        process = harness.Process(
            self.ordinary_user(drop_root) + [os.path.join(self.app_dir, "hexlore")], self.env)
        self.processes.append(process)
        return process

    def answer_windows(self, process, done, shot_name, timeout=90):
        """Answers message boxes, the User Information request and form
        until done() holds; returns how many "Hexlore" messages came up."""
        # Qt 6.4 copies a message box's text with Ctrl+C only on Windows, so
        # the text cannot be read back here: each box is kept as a picture.
        messages, answered = [], set()
        deadline = time.monotonic() + timeout
        while not done():
            if time.monotonic() > deadline:
                raise AssertionError("timed out; windows: %r" % [
                    (w, harness.window_name(w), harness.window_geometry(w))
                    for w in harness.search_windows(pid=process.pid)])
            if not process.running():
                break
            for win in harness.search_windows(pid=process.pid):
                if win in answered:
                    continue
                name = harness.window_name(win)
                try:
                    size = tuple(harness.window_geometry(win)[2:])
                except AttributeError:
                    continue  # gone since it was listed
                if size == FORM_SIZE:
                    harness.wait_painted(win)
                    harness.click_twips(win, *FORM_DONE)
                elif name == MESSAGE_TITLE:
                    harness.wait_painted(win)
                    messages.append(harness.screenshot(
                        win, "message-settings-%s-%d" % (shot_name, len(messages) + 1)))
                    harness.press(win, "Return")
                elif name == WANTED_TITLE:
                    harness.wait_painted(win)
                    harness.press(win, "Return")
                else:
                    continue
                answered.add(win)
            time.sleep(0.2)
        return messages

    def main_window(self, process):
        wins = [w for w in harness.search_windows(pid=process.pid)
                if harness.window_name(w) == MAIN_TITLE]
        others = harness.search_windows(pid=process.pid)
        return wins[0] if wins and others == wins else None

    # --- what is on disk

    def bytes_on_disk(self):
        """Hashes of the publisher file and of every copy set aside."""
        found = set()
        for path in [self.publisher_file] + self.kept_copies():
            if os.path.isfile(path):
                found.add(sha(harness.file_bytes(path)))
        return found

    # --- the cases

    @harness.row_table
    def test_bad_settings_files(self):
        """Each case: how the file is spoiled, whether root must be held to the
        permission bits, what the user must be told, and whether the launcher's
        save of the read flag can succeed."""
        sent = b"[UserInfo]\nSent=1\n"
        random_bytes = self.random_bytes()
        cases = [
            ("random bytes", lambda: self.write_file(random_bytes), False, "set aside", True),
            ("10 MB of junk text", lambda: self.write_file(junk_text(self.rng, 10 << 20)),
             False, "set aside", True),
            ("unreadable", lambda: self.write_file(sent, mode=0o000), True, "save failed", False),
            ("read-only", lambda: self.write_file(sent, mode=0o444), True, "save failed", False),
            ("folder read-only", lambda: self.write_file(sent, folder_mode=0o555),
             True, "save failed", False),
            # Cannot be set aside: it must stay as it is, not be replaced, and
            # the reader hears so at start.
            ("random bytes in a read-only folder",
             lambda: self.write_file(random_bytes, folder_mode=0o555), True, "left alone", False),
            ("a folder in its place", self.folder_in_place, False, "save failed", False),
            ("its folder a file", self.file_as_folder, False, "save failed", False),
        ]
        for name, spoil, drop_root, told, saves in self.share(cases):
            with self.subTest(name):
                self.reset_config()
                spoil()
                before = self.snapshot()
                self.run_launcher(name, drop_root, told, saves, before)

    def reset_config(self):
        super().reset_config()
        self.clear_recorded_calls(VIEWER)

    def file_as_folder(self):
        with open(self.folder, "wb") as f:
            f.write(b"not a folder\n")

    def run_launcher(self, name, drop_root, told, saves, before):
        process = self.start_launcher(drop_root)
        found = {}

        def main_window_alone():
            found["main"] = self.main_window(process)
            return found["main"]

        shot = name.replace(" ", "-")
        start_messages = self.answer_windows(process, main_window_alone, shot)
        win = found.get("main")
        if win is None:
            self.fail("no main window; the launcher ended with %s: %s"
                      % (process.returncode, process.output()[1]))
        harness.screenshot(win, "main-window-settings-" + name.replace(" ", "-"))

        # It works: the order form reaches the viewer.
        help_file = os.path.join(self.app_dir, "hxlr32.bch")
        self.click_main(win, "cmdNews(2)")
        self.assertEqual(self.wait_recorded_calls(VIEWER),
                         [["--owner", str(win), "--context", "1166", "--", help_file]])

        # "Start Hexlore" stores the read flag, then the launcher ends.
        self.click_main(win, "cmdNews(0)")
        end_messages = self.answer_windows(process, lambda: not process.running(), shot,
                                           timeout=120)
        self.assertEqual(process.returncode, 0, process.output()[1])
        self.assertEqual(len(self.recorded_calls(VIEWER)), 2)

        if told == "set aside":
            self.assertEqual(len(start_messages), 1, start_messages)
            self.assertEqual(end_messages, [])
            kept = self.kept_copies()
            self.assertEqual(len(kept), 1)
            self.assertEqual(harness.file_bytes(kept[0]), before[self.publisher_file])
        elif told == "left alone":
            self.assertEqual(len(start_messages), 1, start_messages)
            self.assertEqual(end_messages, [])
            self.assertEqual(self.kept_copies(), [])
        else:
            self.assertEqual(start_messages, [])
            self.assertEqual(len(end_messages), 1, end_messages)

        if saves:
            self.assertEqual(harness.read_settings(self.publisher_file).get("Settings"),
                             {"ReadNewIssue": "1"})

        # Every byte the launcher found is still on disk, where it was or set aside.
        after = self.snapshot()
        kept_hashes = {sha(data) for data in after.values()}
        for path, data in before.items():
            if path == self.publisher_file and told == "set aside":
                self.assertIn(sha(data), kept_hashes, "the settings file's bytes are gone")
            else:
                self.assertEqual(after.get(path), data, path)

    def test_ten_megabytes_of_real_settings_are_used_and_kept(self):
        sections = big_valid(self.rng, 10 << 20)
        harness.write_settings(self.publisher_file, sections)
        process = self.start_launcher(False)
        # Sent=1 was read: no request comes up, only the main window.
        win = self.wait_window(MAIN_TITLE, process, timeout=90)
        self.assertEqual(harness.search_windows(pid=process.pid), [win])
        self.click_main(win, "cmdNews(0)")
        messages = self.answer_windows(process, lambda: not process.running(), "10-MB",
                                       timeout=120)
        self.assertEqual(messages, [])
        self.assertEqual(process.returncode, 0, process.output()[1])
        sections["Settings"] = {"ReadNewIssue": "1"}
        self.assertEqual(harness.read_settings(self.publisher_file), sections)
        self.assertEqual(self.kept_copies(), [])


if __name__ == "__main__":
    unittest.main()
