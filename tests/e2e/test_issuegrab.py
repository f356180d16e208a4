"""The issue download program, end to end: a site released by the real
publisher's kit, served by lighttpd over HTTPS, read by the real
issuegrab.exe, and the new issue opened by the real launcher and viewer."""

import os
import re
import unittest

import harness
import issuegrab_support as ig
from issuegrab_support import IssuegrabCase, GRAB_TITLE
from viewer_support import NEWSLETTER


class InstallTest(IssuegrabCase):

    def test_download_new_issue_then_start_hexlore_opens_its_first_page(self):
        issue = self.release(7, 4)
        self.use_feed(self.serve().url("feed.xml"))
        process, win = self.start_main()
        self.click_main(win, "Download New Issue")
        self.assertEqual(self.wait_gone(process), 0)
        grab = self.wait_window(GRAB_TITLE, timeout=30)
        pid = harness.window_pid(grab)
        self.addCleanup(self.kill_pid, pid)
        ig.a11y_support.wait_nodes(self, pid, role="label", name=ig.ready(7, 4), timeout=60)
        harness.screenshot(grab, "issuegrab-ready")
        with open(issue, "rb") as f:
            self.assertEqual(self.installed_bytes(), f.read())
        self.assertEqual(self.data_files(), ["hxlr32.bch"])
        self.assertEqual(self.publisher_settings()["Settings"], {"ReadNewIssue": "0"})
        harness.press(grab, "Escape")
        harness.wait_until(lambda: not harness.search_windows("^" + GRAB_TITLE + "$"),
                           30, message="the download window to close")

        process, win = self.start_main()
        self.click_main(win, "Start Hexlore")
        viewer, _ = self.wait_real_viewer(timeout=60)
        harness.wait_until(lambda: harness.window_name(viewer) ==
                           ig.first_page_title(7, 4) + NEWSLETTER, 60,
                           message="the new issue's first page in the viewer")
        self.assertEqual(self.wait_gone(process, timeout=30), 0)
        self.assertEqual(self.publisher_settings()["Settings"], {"ReadNewIssue": "1"})
        screenshot = harness.screenshot(viewer, "issuegrab-viewer-new-issue")
        self.assertTrue(screenshot is None or os.path.exists(screenshot))

    def test_message_topic_comes_first_and_read_it_now_opens_the_issue(self):
        self.release(7, 4, message=1200)
        self.use_feed(self.serve().url("feed.xml"))
        self.set_publisher("Settings", "ReadNewIssue", "1")
        process, win = self.start_grab()
        self.wait_text(process, ig.ready(7, 4))
        self.assertEqual(self.publisher_settings()["Settings"],
                         {"ReadNewIssue": "0", "NewMessage": "1200"})
        # Read It Now is the window's default button.
        self.assertEqual(self.finish(process, win, "Return"), ig.EXIT_OK)
        viewer, _ = self.wait_real_viewer(timeout=60)
        harness.wait_until(lambda: harness.window_name(viewer) ==
                           ig.first_page_title(7, 4) + NEWSLETTER, 60,
                           message="the new issue's first page in the viewer")
        self.assertEqual(self.publisher_settings()["Settings"],
                         {"ReadNewIssue": "1", "NewMessage": "1200"})
        # The launcher's "Start Hexlore" shows the message first, in the
        # viewer that is open.
        process, win = self.start_main()
        self.click_main(win, "Start Hexlore")
        harness.wait_until(lambda: harness.window_name(viewer) == "A Message for You" + NEWSLETTER,
                           60, message="the message topic in the viewer")
        self.assertEqual(self.wait_gone(process, timeout=30), 0)
        self.assertEqual(self.publisher_settings()["Settings"],
                         {"ReadNewIssue": "1", "NewMessage": "0"})


class LatestTest(IssuegrabCase):

    def test_current_or_older_issue_changes_nothing(self):
        cases = [
            # (name, issue in the data folder, issues released in order, shown)
            ("the sample is current", None, [(7, 3)], (7, 3)),
            ("an older feed than the downloaded issue", (7, 4), [(7, 2), (7, 3)], (7, 4)),
        ]
        for name, installed, released, shown in cases:
            with self.subTest(name):
                self.clear_site()
                if installed:
                    os.makedirs(self.data, exist_ok=True)
                    with open(self.shared.issue(*installed), "rb") as f, \
                            open(self.installed_path(), "wb") as out:
                        out.write(f.read())
                before = self.installed_bytes()
                settings = harness.file_bytes(self.publisher_file)
                for volume, number in released:
                    self.release(volume, number)
                self.use_feed(self.serve().url("feed.xml"))
                settings = harness.file_bytes(self.publisher_file)
                process, win = self.start_grab()
                self.wait_text(process, ig.latest(*shown))
                harness.screenshot(win, "issuegrab-latest")
                self.assertEqual(self.finish(process, win), ig.EXIT_OK)
                self.assertEqual(self.installed_bytes(), before)
                self.assertEqual(harness.file_bytes(self.publisher_file), settings)


    def test_window_at_200_percent(self):
        self.release(7, 3)
        self.use_feed(self.serve().url("feed.xml"))
        sizes = {}
        for scale in ("1", "2"):
            self.env["QT_SCALE_FACTOR"] = scale
            process, win = self.start_grab()
            self.wait_text(process, ig.latest(7, 3))
            harness.wait_painted(win)
            sizes[scale] = harness.window_geometry(win)[2:]
            harness.screenshot(win, "issuegrab-latest-%s00-percent" % scale)
            self.assertEqual(self.finish(process, win), ig.EXIT_OK)
        # Laid out anew at twice the size, not a small window blown up.
        for small, large in zip(sizes["1"], sizes["2"]):
            self.assertGreaterEqual(large, small * 1.8)
            self.assertLessEqual(large, small * 2.2)


class HelpFileChoiceTest(IssuegrabCase):

    def test_damaged_download_gives_way_to_the_application_folders_issue(self):
        os.makedirs(self.data)
        with open(self.installed_path(), "wb") as f:
            f.write(b"SQLite format 3\0" + bytes(4000))
        process, win = self.start_main()
        self.click_main(win, "Start Hexlore")
        viewer, _ = self.wait_real_viewer(timeout=60)
        harness.wait_until(lambda: harness.window_name(viewer) == "The New Issue" + NEWSLETTER,
                           60, message="the sample's first page in the viewer")
        self.assertEqual(self.wait_gone(process, timeout=30), 0)

    def test_download_that_cannot_be_looked_into_is_named_and_the_sample_opens(self):
        # A good downloaded issue, but the module that reads which issue a
        # file holds is gone from beside the launcher.
        os.makedirs(self.data)
        with open(self.shared.issue(7, 4), "rb") as f, open(self.installed_path(), "wb") as out:
            out.write(f.read())
        os.remove(os.path.join(self.app_dir, "libhexlore-issue-identity.so"))
        process = self.start()
        box = self.wait_window("Hexlore", process, timeout=30)
        harness.screenshot(box, "message-downloaded-issue-unchecked")
        # The box names the missing part, and the reader learns the sample is shown.
        ig.a11y_support.wait_nodes(self, process.pid, role="label",
                                   name=re.compile(r"(?s).*libhexlore-issue-identity\.so.*"
                                                   r"shows the issue it came with.*"))
        harness.press(box, "Return")
        win = self.wait_window(harness.MAIN_TITLE, process, timeout=30)
        self.click_main(win, "Start Hexlore")
        viewer, _ = self.wait_real_viewer(timeout=60)
        harness.wait_until(lambda: harness.window_name(viewer) == "The New Issue" + NEWSLETTER,
                           60, message="the sample's first page in the viewer")
        self.assertEqual(self.wait_gone(process, timeout=30), 0)


class NotSignedTest(IssuegrabCase):

    def flip_byte(self, path, offset):
        with open(path, "r+b") as f:
            f.seek(offset)
            byte = f.read(1)
            f.seek(offset)
            f.write(bytes([byte[0] ^ 0x01]))

    def test_nothing_unsigned_is_installed(self):
        def bad_feed_signature():
            # A changed feed: a date of the newest item, after signing.
            feed = os.path.join(self.site, "feed.xml")
            with open(feed, encoding="utf-8") as f:
                text = f.read()
            with open(feed, "w", encoding="utf-8") as f:
                f.write(text.replace("2026-12-01", "2026-12-02", 1))

        def wrong_key():
            self.use_feed(self.server.url("feed.xml"), key="stranger")

        def tampered_issue():
            [issue] = self.site_issue_files()
            self.flip_byte(issue, os.path.getsize(issue) // 2)

        def truncated_issue():
            [issue] = self.site_issue_files()
            with open(issue, "r+b") as f:
                f.truncate(os.path.getsize(issue) - 1000)

        cases = [("bad feed signature", bad_feed_signature), ("wrong key", wrong_key),
                 ("tampered issue", tampered_issue), ("truncated issue", truncated_issue)]
        for name, spoil in cases:
            with self.subTest(name):
                self.clear_site()
                self.release(7, 4, date="2026-12-01")
                self.server = self.serve()
                self.use_feed(self.server.url("feed.xml"))
                spoil()
                settings = harness.file_bytes(self.publisher_file)
                process, win = self.start_grab()
                self.wait_text(process, ig.NOT_SIGNED)
                harness.screenshot(win, "issuegrab-not-signed-" + name.replace(" ", "-"))
                self.assertEqual(self.finish(process, win), ig.EXIT_NOT_SIGNED)
                self.assertEqual(self.data_files(), [])
                self.assertEqual(harness.file_bytes(self.publisher_file), settings)


if __name__ == "__main__":
    unittest.main()
