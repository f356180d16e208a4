"""The issue download program against a real web site.

Issues are built and released with the real publisher's kit (hexlore-publish)
into a site folder that lighttpd serves over HTTPS, signed by a throwaway
certificate authority that the programs trust through SSL_CERT_FILE. Built
issues, keys and the authority are made once per test process; sites and
servers once per test.

  IssuegrabCase(HexloreTestCase)
    serve(certificate="good"|"other host"|"expired"|None, ...) -> WebServer
    release(volume, number, message=None, padding=0, site=None, key=None)
    use_feed(url, public_key=None)
    start_grab(prefix=()) -> (Process, window)
    wait_text(process, text)           a label of the window says text
    finish(process, win, key)          presses key, returns the exit status
    installed_bytes()                  the issue in the data folder, or None
"""

import atexit
import os
import re
import shutil
import tempfile

import a11y_support
import harness
import web_site
from harness import HexloreTestCase

GRAB = "issuegrab.exe"
GRAB_TITLE = "Download New Issue"
PUBLISH = os.path.join(harness.BIN_DIR, "hexlore-publish")
SAMPLE = os.path.join(harness.BIN_DIR, "hxlr32.bch")
# The newsletter's own project, copied and changed for later issues.
PAGES = os.path.join(harness.SOURCE_DIR, "newsletter", "pages")

# Exit statuses as the man page lists them.
EXIT_OK = 0
EXIT_NETWORK = 3
EXIT_TLS = 4
EXIT_HTTP = 5
EXIT_NOT_SIGNED = 6
EXIT_DISK = 7
EXIT_CANCELLED = 8

# What the window says, as the reader is promised it.
CHECKING = "Checking for a new issue\u2026"


def ready(volume, number):
    return "Volume %d, Number %d is ready to read." % (volume, number)


def latest(volume, number):
    return "You have the latest issue (Volume %d, Number %d)." % (volume, number)


NOT_SIGNED = re.compile(r".* is not signed by Hexlore; nothing was installed\..*", re.S)

# The first page of an issue built here names it, so that the viewer's title
# tells which file it shows.
def first_page_title(volume, number):
    return "The New Issue: Volume %d, Number %d" % (volume, number)


def run_checked(args, **kwargs):
    result = harness.run(args, **kwargs)
    if result.returncode != 0:
        raise AssertionError("%s failed (%d): %s%s" % (" ".join(args), result.returncode,
                                                       result.stdout, result.stderr))
    return result


class _Shared:
    """What every test of a process can share: built issues, keys, the
    certificate authority and its server certificates."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="hexlore-issuegrab-")
        atexit.register(shutil.rmtree, self.folder, True)
        self.issues = {}
        self.keys = {}
        self.ca = None
        self.certificates = {}

    def issue(self, volume, number, padding=0):
        """The file of an issue built by hexlore-publish from the sample's
        pages, with its first page renamed for it and padding bytes of
        page text that does not compress, for a download that takes a while."""
        wanted = (volume, number, padding)
        if wanted in self.issues:
            return self.issues[wanted]
        name = "v%dn%d-%d" % wanted
        pages = os.path.join(self.folder, name)
        shutil.copytree(PAGES, pages)
        project = os.path.join(pages, "hxlr32.qhp")
        with open(project, encoding="utf-8") as f:
            text = f.read()
        text = re.sub(r'<metaData name="volume" value="\d+"/>',
                      '<metaData name="volume" value="%d"/>' % volume, text)
        text = re.sub(r'<metaData name="number" value="\d+"/>',
                      '<metaData name="number" value="%d"/>' % number, text)
        if padding:
            text = text.replace("<file>issue.html</file>",
                                "<file>issue.html</file>\n      <file>archive.html</file>")
            with open(os.path.join(pages, "archive.html"), "w") as f:
                f.write("<html><body><pre>%s</pre></body></html>"
                        % os.urandom(padding).hex())
        # Its pages and contents name it too, as a real issue's would.
        name_text = "Volume %d, Number %d" % (volume, number)
        with open(project, "w", encoding="utf-8") as f:
            f.write(text.replace("Volume 7, Number 3", name_text))
        page = os.path.join(pages, "issue.html")
        with open(page, encoding="utf-8") as f:
            html = f.read().replace("Volume 7, Number 3", name_text)
        with open(page, "w", encoding="utf-8") as f:
            f.write(html.replace("<title>The New Issue</title>",
                                 "<title>%s</title>" % first_page_title(volume, number)))
        out = os.path.join(self.folder, name + ".bch")
        run_checked([PUBLISH, "build", project, out])
        self.issues[wanted] = out
        return out

    def key(self, name="publisher"):
        """(base64 public key line, secret key file) of a key pair."""
        if name not in self.keys:
            folder = os.path.join(self.folder, "key-" + name)
            os.makedirs(folder)
            run_checked([PUBLISH, "keygen", folder])
            with open(os.path.join(folder, "hexlore.pub")) as f:
                line = f.read().splitlines()[1].strip()
            self.keys[name] = (line, os.path.join(folder, "hexlore.key"))
        return self.keys[name]

    def certificate(self, kind):
        if self.ca is None:
            self.ca = web_site.CertificateAuthority(os.path.join(self.folder, "ca"))
        if kind not in self.certificates:
            hosts = {"good": ["127.0.0.1", "localhost"], "other host": ["other.example"],
                     "expired": ["127.0.0.1", "localhost"]}[kind]
            self.certificates[kind] = self.ca.server_certificate(
                kind.replace(" ", "-"), hosts, expired=kind == "expired")
        return self.certificates[kind]


_shared = None


def shared():
    global _shared
    if _shared is None:
        _shared = _Shared()
    return _shared


class IssuegrabCase(HexloreTestCase):
    """The real launcher, viewer, sample issue and download program in the
    application folder; a site folder of this test; the accessibility tree
    readable, for the window's words."""

    copy_viewer = True

    def setUp(self):
        super().setUp()
        shutil.copy2(os.path.join(harness.BIN_DIR, GRAB), self.app_dir)
        # Its download half, loaded from beside it.
        shutil.copy2(os.path.join(harness.BIN_DIR, "libhexlore-issuegrab-net.so"), self.app_dir)
        self.shared = shared()
        self.shared.certificate("good")
        self.env["SSL_CERT_FILE"] = self.shared.ca.cert_file
        for name in ("SSL_CERT_DIR", "http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY",
                     "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"):
            self.env.pop(name, None)
        self.site = os.path.join(self.root, "site")
        os.makedirs(self.site)
        self.data = os.path.join(self.home, ".local", "share", "Brindlecote")
        self.mark_sent()
        a11y_support.enable(self)

    # the site
    def serve(self, certificate="good", site=None, **kwargs):
        """A started lighttpd for the site (plain HTTP without a certificate)."""
        tls = self.shared.certificate(certificate) if certificate else None
        folder = tempfile.mkdtemp(prefix="server-", dir=self.root)
        server = web_site.WebServer(folder, site or self.site, tls=tls, **kwargs)
        server.start()
        self.addCleanup(server.stop)
        return server

    def release(self, volume, number, message=None, padding=0, site=None, key="publisher",
                date=None):
        """Releases an issue into the site with hexlore-publish; its file."""
        issue = self.shared.issue(volume, number, padding)
        args = [PUBLISH, "release", "--site", site or self.site,
                "--key", self.shared.key(key)[1], "--volume", str(volume),
                "--number", str(number)]
        if date:
            args += ["--date", date]
        if message is not None:
            args += ["--message", str(message)]
        run_checked(args + [issue])
        return issue

    def site_issue_files(self):
        """The issue files the kit put into the site."""
        return [os.path.join(self.site, n) for n in sorted(os.listdir(self.site))
                if n.endswith(".bch")]

    def clear_site(self):
        shutil.rmtree(self.site)
        os.makedirs(self.site)

    def use_feed(self, url, key="publisher"):
        """[Download] Feed and PublicKey in the reader's settings."""
        self.set_publisher("Download", "Feed", url)
        self.set_publisher("Download", "PublicKey", self.shared.key(key)[0])

    # the program
    def start_grab(self, prefix=()):
        """Starts issuegrab.exe as the launcher does (no argument): (process,
        its window)."""
        path = os.path.join(self.app_dir, GRAB)
        process = harness.Process(list(prefix) + [path], self.env)
        self.processes.append(process)
        return process, self.wait_window(GRAB_TITLE, process, timeout=30)

    def wait_text(self, process, text, timeout=60):
        """The window's label that says text (a string or a compiled pattern)."""
        return a11y_support.wait_nodes(self, process.pid, role="label", name=text,
                                       timeout=timeout)

    def finish(self, process, win, key="Escape"):
        """Presses key in the window; the program's exit status."""
        harness.press(win, key)
        return self.wait_gone(process, timeout=30)

    def installed_path(self):
        return os.path.join(self.data, "hxlr32.bch")

    def installed_bytes(self):
        return harness.file_bytes(self.installed_path())

    def data_files(self):
        return sorted(os.listdir(self.data)) if os.path.isdir(self.data) else []
