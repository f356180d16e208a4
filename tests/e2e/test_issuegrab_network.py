"""The issue download program when the network or the server fails it: every
failure has its exit status and a text naming the host, and the reader's
issue and settings stay as they were."""

import os
import re
import shutil
import unittest

import harness
import issuegrab_support as ig
import web_site
from issuegrab_support import IssuegrabCase


class NetworkFailureTest(IssuegrabCase):

    def check_failure(self, url, status, text, shot):
        """One run against url: the window says text, the program ends with
        status, nothing is installed and the settings are unchanged."""
        self.use_feed(url)
        settings = harness.file_bytes(self.publisher_file)
        process, win = self.start_grab()
        self.wait_text(process, text)
        harness.screenshot(win, "issuegrab-" + shot)
        self.assertEqual(self.finish(process, win), status)
        self.assertEqual([n for n in self.data_files() if n == "hxlr32.bch"], [])
        self.assertEqual(harness.file_bytes(self.publisher_file), settings)

    def test_unreachable_or_untrusted_servers(self):
        self.release(7, 4)
        port = web_site.free_port()
        other_host = self.serve(certificate="other host")
        expired = self.serve(certificate="expired")
        cases = [
            ("connection refused", "https://127.0.0.1:%d/feed.xml" % port, ig.EXIT_NETWORK,
             ".*127\\.0\\.0\\.1:%d refused the connection.*" % port),
            ("unknown host", "https://feed.invalid/feed.xml", ig.EXIT_NETWORK,
             ".*The host feed\\.invalid was not found.*"),
            ("certificate for another host", other_host.url("feed.xml"), ig.EXIT_TLS,
             ".*The secure connection to 127\\.0\\.0\\.1:%d failed: .*host name.*"
             % other_host.port),
            ("expired certificate", expired.url("feed.xml"), ig.EXIT_TLS,
             ".*The secure connection to 127\\.0\\.0\\.1:%d failed: .*expired.*" % expired.port),
        ]
        for name, url, status, text in cases:
            with self.subTest(name):
                self.check_failure(url, status, re.compile(text, re.S), name.replace(" ", "-"))

    def test_server_answers_that_are_refused(self):
        self.release(7, 4)
        [issue_name] = [os.path.basename(p) for p in self.site_issue_files()]
        plain = self.serve(certificate=None)
        redirecting = self.serve(extra_config='url.redirect = ("^/(.*\\.bch)$" => "%s$1")'
                                 % plain.url(""))
        missing = self.serve(site=os.path.join(self.root, "empty-site-that-does-not-exist"))
        giant_site = os.path.join(self.root, "giant-site")
        os.makedirs(giant_site)
        for name in os.listdir(self.site):
            if name != issue_name:
                os.symlink(os.path.join(self.site, name), os.path.join(giant_site, name))
        # Ten gigabytes that take no room: lighttpd announces them all.
        with open(os.path.join(giant_site, issue_name), "wb") as f:
            f.truncate(10 * 1000 ** 3)
        giant = self.serve(site=giant_site)
        cases = [
            ("redirect to http", redirecting, ig.EXIT_HTTP,
             ".*127\\.0\\.0\\.1:%d sent the download of Volume 7, Number 4 to an address "
             "without encryption.*" % redirecting.port),
            ("no such feed", missing, ig.EXIT_HTTP,
             ".*127\\.0\\.0\\.1:%d answered \u201c404 Not Found\u201d.*" % missing.port),
            ("ten gigabytes announced", giant, ig.EXIT_HTTP,
             ".*127\\.0\\.0\\.1:%d offers 10\\.0 GB for Volume 7, Number 4, more than.*"
             % giant.port),
        ]
        for name, server, status, text in cases:
            with self.subTest(name):
                self.check_failure(server.url("feed.xml"), status, re.compile(text, re.S),
                                   name.replace(" ", "-"))
                # Nothing of the refused answer stays on the disk.
                total = sum(os.path.getsize(os.path.join(self.data, n)) for n in self.data_files())
                self.assertLess(total, 1000 ** 2)

    def test_authority_trusted_through_a_certificate_folder(self):
        # OpenSSL's other variable: a folder of certificates with their hash
        # links, as c_rehash or openssl rehash leave it.
        folder = os.path.join(self.root, "trusted")
        os.makedirs(folder)
        shutil.copy2(self.shared.ca.cert_file, os.path.join(folder, "hexlore-test.pem"))
        digest = harness.run(["openssl", "x509", "-hash", "-noout", "-in",
                              self.shared.ca.cert_file]).stdout.strip()
        os.symlink("hexlore-test.pem", os.path.join(folder, digest + ".0"))
        del self.env["SSL_CERT_FILE"]
        self.env["SSL_CERT_DIR"] = folder
        issue = self.release(7, 4)
        self.use_feed(self.serve().url("feed.xml"))
        process, win = self.start_grab()
        self.wait_text(process, ig.ready(7, 4))
        self.assertEqual(self.finish(process, win), ig.EXIT_OK)
        with open(issue, "rb") as f:
            self.assertEqual(self.installed_bytes(), f.read())

    def test_plain_http_when_the_settings_say_so(self):
        issue = self.release(7, 4)
        self.use_feed(self.serve(certificate=None).url("feed.xml"))
        process, win = self.start_grab()
        self.wait_text(process, ig.ready(7, 4))
        self.assertEqual(self.finish(process, win), ig.EXIT_OK)
        with open(issue, "rb") as f:
            self.assertEqual(self.installed_bytes(), f.read())


if __name__ == "__main__":
    unittest.main()
