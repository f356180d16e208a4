"""The issue download program interrupted: a dropped connection, Cancel and
kill -9 keep the part for the next start, which asks the server only for the
rest; the installed issue is at every moment the old one or the new one,
whole. Also a data folder it cannot write, and two starts at once."""

import glob
import os
import re
import time
import unittest

import harness
import issuegrab_support as ig
import web_site
from issuegrab_support import IssuegrabCase, GRAB_TITLE
from spoiled_files import AS_ORDINARY_USER

# Bytes of random page text in the issue: a file of over a megabyte, long
# enough to be caught in the middle.
PADDING = 800 * 1000


class ResumeTest(IssuegrabCase):

    def setUp(self):
        super().setUp()
        self.issue = self.release(7, 4, padding=PADDING)
        with open(self.issue, "rb") as f:
            self.new = f.read()
        [self.issue_name] = [os.path.basename(p) for p in self.site_issue_files()]
        # The reader has the sample issue from an earlier download.
        os.makedirs(self.data)
        with open(ig.SAMPLE, "rb") as f:
            self.old = f.read()
        with open(self.installed_path(), "wb") as f:
            f.write(self.old)

    def part_files(self):
        return glob.glob(os.path.join(glob.escape(self.data), "hxlr32.bch.part-*"))

    def part_size(self):
        parts = self.part_files()
        return os.path.getsize(parts[0]) if parts else 0

    def assert_whole_issue(self):
        self.assertIn(self.installed_bytes(), (self.old, self.new), "a broken issue is installed")

    def finish_download(self, server):
        """A start that completes the download from server."""
        self.use_feed(server.url("feed.xml"))
        process, win = self.start_grab()
        self.wait_text(process, ig.ready(7, 4))
        self.assertEqual(self.finish(process, win), ig.EXIT_OK)
        self.assertEqual(self.installed_bytes(), self.new)
        self.assertEqual(self.data_files(), ["hxlr32.bch"])

    def test_dropped_connection_resumes_with_range(self):
        server = self.serve()
        relay = web_site.DroppingRelay(server.port, drop_after=len(self.new) // 2)
        self.addCleanup(relay.stop)
        self.use_feed(relay.url("feed.xml"))
        process, win = self.start_grab()
        self.wait_text(process, re.compile(".*The connection to 127\\.0\\.0\\.1:%d broke off.*"
                                           % relay.port, re.S))
        harness.screenshot(win, "issuegrab-connection-dropped")
        self.assertEqual(self.finish(process, win), ig.EXIT_NETWORK)
        self.assertTrue(relay.dropped.is_set())
        kept = self.part_size()
        self.assertGreater(kept, 0)
        self.assertLess(kept, len(self.new))
        self.assertEqual(self.installed_bytes(), self.old)

        process, win = self.start_grab()
        self.wait_text(process, ig.ready(7, 4))
        self.assertEqual(self.finish(process, win), ig.EXIT_OK)
        self.assertEqual(self.installed_bytes(), self.new)
        self.assertEqual(self.data_files(), ["hxlr32.bch"])
        # The server's log: the whole file once, then only the rest.
        self.assertEqual(server.wait_requests_for(self.issue_name, 2),
                         [("200", "-"), ("206", "bytes=%d-" % kept)])

    def test_cancel_keeps_the_part_for_the_next_start(self):
        slow = self.serve(kbytes_per_second=16)
        self.use_feed(slow.url("feed.xml"))
        process, win = self.start_grab()
        harness.wait_until(lambda: self.part_size() > 0, 60, message="a part")
        self.wait_text(process, "Volume 7, Number 4, %.1f MB" % (len(self.new) / 1e6))
        harness.screenshot(win, "issuegrab-progress")
        self.assertEqual(self.finish(process, win), ig.EXIT_CANCELLED)
        kept = self.part_size()
        self.assertGreater(kept, 0)
        self.assertEqual(self.installed_bytes(), self.old)
        self.finish_download(self.serve())

    def test_kill_during_download_and_install(self):
        slow = self.serve(kbytes_per_second=32)
        self.use_feed(slow.url("feed.xml"))
        process, win = self.start_grab()
        harness.wait_until(lambda: self.part_size() > 0, 60, 0.05, message="a part")
        process.kill()
        self.assert_whole_issue()
        self.assertEqual(self.installed_bytes(), self.old)
        kept = self.part_size()
        self.assertGreater(kept, 0)

        # Killed once the last byte is in: the checks and the install run.
        fast = self.serve()
        self.use_feed(fast.url("feed.xml"))
        for attempt in range(3):
            path = os.path.join(self.app_dir, ig.GRAB)
            process = harness.Process([path], self.env)
            self.processes.append(process)
            harness.wait_until(lambda: self.part_size() == len(self.new) or
                               self.installed_bytes() == self.new, 60, 0.001,
                               message="the whole download")
            process.kill()
            self.assert_whole_issue()
            if self.installed_bytes() == self.new:
                break
            os.unlink(self.installed_path())
            with open(self.installed_path(), "wb") as f:
                f.write(self.old)
        self.assertEqual(fast.wait_requests_for(self.issue_name, 1)[0], ("206", "bytes=%d-" % kept))
        if self.installed_bytes() != self.new:
            self.finish_download(fast)
        # A later start finds nothing newer, and no stray file is left.
        process, win = self.start_grab()
        self.wait_text(process, ig.latest(7, 4))
        self.assertEqual(self.finish(process, win), ig.EXIT_OK)
        self.assertEqual(self.installed_bytes(), self.new)
        self.assertEqual([n for n in self.data_files() if n != "hxlr32.bch.previous"],
                         ["hxlr32.bch"])


class DataFolderTest(IssuegrabCase):

    def test_read_only_data_folder(self):
        self.release(7, 4)
        self.use_feed(self.serve().url("feed.xml"))
        os.makedirs(self.data)
        os.chmod(self.data, 0o555)
        self.addCleanup(os.chmod, self.data, 0o755)
        settings = harness.file_bytes(self.publisher_file)
        prefix = AS_ORDINARY_USER if os.geteuid() == 0 else []
        process, win = self.start_grab(prefix=prefix)
        self.wait_text(process, re.compile(".*%s.*" % re.escape(self.data), re.S))
        harness.screenshot(win, "issuegrab-read-only-folder")
        self.assertEqual(self.finish(process, win), ig.EXIT_DISK)
        self.assertEqual(self.data_files(), [])
        self.assertEqual(harness.file_bytes(self.publisher_file), settings)


    def test_full_disk(self):
        self.release(7, 4, padding=PADDING)
        self.use_feed(self.serve().url("feed.xml"))
        os.makedirs(self.data)
        settings = harness.file_bytes(self.publisher_file)
        if os.geteuid() != 0:
            self.skipTest("a small file system of its own needs root")
        # A file system of 200 KB over the data folder, in a mount namespace
        # of the program's own: the issue, a megabyte, cannot fit.
        prefix = ["unshare", "--mount", "--propagation", "private", "--", "sh", "-c",
                  'mount -t tmpfs -o size=200k hexlore-full "$1" && shift && exec "$@"', "sh",
                  self.data]
        process, win = self.start_grab(prefix=prefix)
        self.wait_text(process, re.compile(".*needs 1\\.\\d MB in %s, which has only .* free.*"
                                           % re.escape(self.data), re.S))
        harness.screenshot(win, "issuegrab-disk-full")
        self.assertEqual(self.finish(process, win), ig.EXIT_DISK)
        self.assertEqual(self.data_files(), [])
        self.assertEqual(harness.file_bytes(self.publisher_file), settings)


class OneAtATimeTest(IssuegrabCase):

    def test_second_start_brings_the_first_to_the_front(self):
        self.release(7, 3)
        self.use_feed(self.serve().url("feed.xml"))
        path = os.path.join(self.app_dir, ig.GRAB)
        # Two at the same moment: one window, one program left.
        both = [harness.Process([path], self.env) for _ in range(2)]
        self.processes.extend(both)
        harness.wait_until(lambda: sum(p.running() for p in both) == 1, 30,
                           message="one of two starts to end")
        [ended] = [p for p in both if not p.running()]
        [first] = [p for p in both if p.running()]
        self.assertEqual(ended.returncode, ig.EXIT_OK)
        win = self.wait_window(GRAB_TITLE, first)
        self.wait_text(first, ig.latest(7, 3))
        # A later start while the window is covered by another one.
        cover, cover_win = self.start_main()
        third = self.start(program=ig.GRAB)
        self.assertEqual(self.wait_gone(third), ig.EXIT_OK)
        self.assertEqual(harness.search_windows("^%s$" % GRAB_TITLE), [win])
        self.assertTrue(first.running())
        self.assertEqual(self.finish(first, win), ig.EXIT_OK)


if __name__ == "__main__":
    unittest.main()
