#!/usr/bin/env python3
"""Benchmarks of the issue download program (see bench/README.md).

Two rows, each a ratio against a baseline measured in the same run, the two
sides interleaved A B A B ... so that drift on a shared machine hits both:

  start      issuegrab.exe from exec to its first paint, against the bare Qt
             window with one caption (hexlore-bench-window --text);
             target <= 1.2
  download   a 50 MB issue from a local lighttpd over HTTPS: issuegrab.exe
             from exec until the issue is installed (feed, signature, the
             download hashed as it arrives, the file's own checks, the
             rename), against `curl -o` of the same file from the same
             server; target <= 1.25

and, for information, the least a program can do for the same job
(hexlore-bench-fetch, bench/bare_fetch.cpp: OpenSSL alone, the certificate
checked, SHA-256 on a second thread as the bytes arrive, fsync, rename),
against curl -o and against issuegrab.exe, taken in the same interleaving.

The site is published by the real hexlore-publish and served by lighttpd
with a throwaway certificate authority (tests/e2e/web_site.py), which both
sides trust through standard variables (SSL_CERT_FILE, CURL_CA_BUNDLE).

  python3 bench/delivery_bench.py --bin build/bin --baselines build/bench
"""

import argparse
import hashlib
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
sys.path.insert(0, HERE)

import run_bench  # noqa: E402  (first-paint measuring, Xvfb)
import web_site  # noqa: E402  (lighttpd and the certificate authority)

START_TARGET = 1.2
DOWNLOAD_TARGET = 1.25
ISSUE_BYTES = 50 * 1000 * 1000


def publish_site(publish, pages, scratch):
    """A site holding one 50 MB issue (Volume 7, Number 4); returns (site,
    public key line, issue file name, its size)."""
    project_dir = os.path.join(scratch, "pages")
    shutil.copytree(pages, project_dir)
    project = os.path.join(project_dir, "hxlr32.qhp")
    with open(project, encoding="utf-8") as f:
        text = f.read()
    text = text.replace('<metaData name="number" value="3"/>', '<metaData name="number" value="4"/>')
    # Random bytes do not compress: the file grows by what is added.
    text = text.replace("<file>issue.html</file>",
                        "<file>issue.html</file>\n      <file>archive.bin</file>")
    with open(project, "w", encoding="utf-8") as f:
        f.write(text)
    with open(os.path.join(project_dir, "archive.bin"), "wb") as f:
        f.write(os.urandom(ISSUE_BYTES - 100 * 1000))
    issue = os.path.join(scratch, "v7n4.bch")
    keys = os.path.join(scratch, "keys")
    site = os.path.join(scratch, "site")
    os.makedirs(keys)
    os.makedirs(site)
    for args in ([publish, "build", project, issue], [publish, "keygen", keys],
                 [publish, "release", "--site", site, "--key", os.path.join(keys, "hexlore.key"),
                  "--volume", "7", "--number", "4", issue]):
        done = subprocess.run(args, capture_output=True, text=True)
        if done.returncode != 0:
            raise run_bench.BenchError("%s failed: %s" % (" ".join(args[:2]), done.stderr))
    with open(os.path.join(keys, "hexlore.pub")) as f:
        key = f.read().splitlines()[1].strip()
    name = [n for n in os.listdir(site) if n.endswith(".bch")][0]
    return site, key, name, os.path.getsize(issue)


class Bench:
    def __init__(self, args, scratch):
        self.args = args
        self.scratch = scratch
        self.grab = os.path.join(os.path.abspath(args.bin), "issuegrab.exe")
        self.window = os.path.join(os.path.abspath(args.baselines), "hexlore-bench-window")
        self.fetch = os.path.join(os.path.abspath(args.baselines), "hexlore-bench-fetch")
        for path in (self.grab, self.window, self.fetch):
            if not os.path.exists(path):
                raise run_bench.BenchError("missing %s" % path)
        self.serial = 0

    def env(self, display, config=None):
        self.serial += 1
        base = os.path.join(self.scratch, "user%d" % self.serial)
        for d in ("config", "data", "cache", "runtime"):
            os.makedirs(os.path.join(base, d), mode=0o700)
        if config:
            folder = os.path.join(base, "config", "Brindlecote")
            os.makedirs(folder)
            with open(os.path.join(folder, "Hexlore.conf"), "w") as f:
                f.write(config)
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("QT_", "XDG_", "WAYLAND_", run_bench.PROBE_VAR))
               and k not in ("DISPLAY", "SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS")
               and not k.lower().endswith("_proxy")}
        env.update(QT_QPA_PLATFORM="xcb", DISPLAY=display,
                   XDG_CONFIG_HOME=os.path.join(base, "config"),
                   XDG_DATA_HOME=os.path.join(base, "data"),
                   XDG_CACHE_HOME=os.path.join(base, "cache"),
                   XDG_RUNTIME_DIR=os.path.join(base, "runtime"))
        return env, os.path.join(base, "data", "Brindlecote", "hxlr32.bch")

    # start to first paint
    def first_paint(self, argv, display):
        env, _ = self.env(display)
        return run_bench.run_to_first_paint(argv, env, self.scratch, self.args.timeout).paint_ns / 1e6

    # download, verify, install
    def grab_install(self, display, config, size):
        env, installed = self.env(display, config)
        start = time.monotonic()
        proc = subprocess.Popen([self.grab], env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = start + self.args.timeout
        # The rename is the last step: the file's presence with its full size
        # is the moment the issue is installed.
        while not (os.path.exists(installed) and os.path.getsize(installed) == size):
            if proc.poll() is not None:
                raise run_bench.BenchError("issuegrab.exe ended (%d) without installing"
                                           % proc.returncode)
            if time.monotonic() > deadline:
                proc.kill()
                raise run_bench.BenchError("issuegrab.exe installed nothing in time")
            time.sleep(0.002)
        elapsed = time.monotonic() - start
        proc.send_signal(signal.SIGKILL)
        proc.wait()
        return elapsed * 1000

    def least(self, url, ca, sha256):
        out = os.path.join(self.scratch, "least.out")
        env = dict(os.environ, SSL_CERT_FILE=ca)
        start = time.monotonic()
        done = subprocess.run([self.fetch, url, out, sha256], env=env, capture_output=True, text=True)
        elapsed = time.monotonic() - start
        if done.returncode != 0:
            raise run_bench.BenchError("hexlore-bench-fetch failed: " + done.stderr)
        os.unlink(out)
        return elapsed * 1000

    def curl(self, url, ca):
        out = os.path.join(self.scratch, "curl.out")
        env = dict(os.environ, CURL_CA_BUNDLE=ca)
        start = time.monotonic()
        done = subprocess.run(["curl", "--silent", "--show-error", "--fail", "-o", out, url],
                              env=env, capture_output=True, text=True)
        elapsed = time.monotonic() - start
        if done.returncode != 0:
            raise run_bench.BenchError("curl failed: " + done.stderr)
        os.unlink(out)
        return elapsed * 1000


def ratio(a, b):
    return statistics.median(x / y for x, y in zip(a, b))


def report(rows):
    print("| Figure | A (median) | B | B (median) | A/B | Target | |")
    print("|---|---|---|---|---|---|---|")
    failed = False
    for name, unit, ma, b_label, mb, r, target in rows:
        if target is None:
            print("| %s | %.1f %s | %s | %.1f %s | %.2f | – | information |"
                  % (name, ma, unit, b_label, mb, unit, r))
            continue
        ok = r <= target
        failed |= not ok
        print("| %s | %.1f %s | %s | %.1f %s | %.2f | <= %.2f | %s |"
              % (name, ma, unit, b_label, mb, unit, r, target, "pass" if ok else "FAIL"))
    return 1 if failed else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", default="build/bin")
    parser.add_argument("--baselines", default="build/bench")
    parser.add_argument("--pages", default=os.path.join(HERE, "..", "newsletter", "pages"))
    parser.add_argument("--pairs", type=int, default=15)
    parser.add_argument("--download-pairs", type=int, default=7)
    parser.add_argument("--warmup", type=int, default=2)
    parser.add_argument("--timeout", type=float, default=120)
    parser.add_argument("--only", choices=("start", "download"), help="one row alone")
    args = parser.parse_args()

    scratch = tempfile.mkdtemp(prefix="hexlore-delivery-bench-")
    xvfb = None
    server = None
    try:
        bench = Bench(args, scratch)
        xvfb, display = run_bench.start_xvfb()
        rows = []

        a, b = [], []
        for i in range(args.warmup + args.pairs if args.only != "download" else 0):
            ga = bench.first_paint([bench.grab], display)
            gb = bench.first_paint([bench.window, "--text"], display)
            if i >= args.warmup:
                a.append(ga)
                b.append(gb)
        if a:
            rows.append(("issuegrab.exe start to first paint", "ms", statistics.median(a),
                         "bare window with one caption", statistics.median(b), ratio(a, b),
                         START_TARGET))
        if args.only == "start":
            return report(rows)

        publish = os.path.join(os.path.abspath(args.bin), "hexlore-publish")
        site, key, name, size = publish_site(publish, args.pages, scratch)
        ca = web_site.CertificateAuthority(os.path.join(scratch, "ca"))
        cert = ca.server_certificate("server", ["127.0.0.1", "localhost"])
        server = web_site.WebServer(os.path.join(scratch, "server"), site, tls=cert)
        server.start()
        config = "[Download]\nFeed=%s\nPublicKey=%s\n" % (server.url("feed.xml"), key)
        os.environ["SSL_CERT_FILE"] = ca.cert_file
        with open(os.path.join(site, name), "rb") as f:
            sha256 = hashlib.file_digest(f, "sha256").hexdigest()
        a, b, c = [], [], []
        for i in range(1 + args.download_pairs):
            ga = bench.grab_install(display, config, size)
            gb = bench.curl(server.url(name), ca.cert_file)
            gc = bench.least(server.url(name), ca.cert_file, sha256)
            if i >= 1:
                a.append(ga)
                b.append(gb)
                c.append(gc)
        issue = "%d MB issue" % round(size / 1e6)
        rows.append(("%s: download, verify, install" % issue, "ms",
                     statistics.median(a), "curl -o, same server", statistics.median(b),
                     ratio(a, b), DOWNLOAD_TARGET))
        least = "hexlore-bench-fetch (TLS, SHA-256, fsync)"
        rows.append(("%s: the least a program can do" % issue, "ms", statistics.median(c),
                     "curl -o, same server", statistics.median(b), ratio(c, b), None))
        rows.append(("%s: issuegrab.exe against that least" % issue, "ms", statistics.median(a),
                     least, statistics.median(c), ratio(a, c), None))

        return report(rows)
    except run_bench.BenchError as error:
        print("delivery_bench: %s" % error, file=sys.stderr)
        return 2
    finally:
        if server:
            server.stop()
        if xvfb:
            xvfb.kill()
            xvfb.wait()
        shutil.rmtree(scratch, True)


if __name__ == "__main__":
    sys.exit(main())
