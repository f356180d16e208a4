"""A real web server for the issue download tests.

A throwaway certificate authority made with openssl, server certificates
signed by it (for 127.0.0.1, for another host, expired), and lighttpd serving
a folder on a loopback port over HTTPS (or plain HTTP where a case needs it).
The programs under test trust the authority by the standard means:
SSL_CERT_FILE names its certificate. Nothing switches checks off.

  CertificateAuthority(folder)
    .cert_file                           the authority's certificate (PEM)
    .server_certificate(name, hosts, expired=False) -> (cert, key)
  WebServer(folder, site, tls=(cert, key) or None, extra_config="",
            kbytes_per_second=None)
    .start(), .stop(), .port, .url(path), .access_log()
    .range_requests(path)                the Range headers asked for path
  DroppingRelay(port, drop_after)        a TCP relay in front of a server that
    cuts the first connection carrying more than drop_after bytes back
  free_port()

Python 3 standard library, openssl and lighttpd only.
"""

import os
import socket
import subprocess
import threading
import time

import harness

CA_CONFIG = """
[ ca ]
default_ca = test_ca

[ test_ca ]
dir = {folder}
database = {folder}/index.txt
new_certs_dir = {folder}/issued
serial = {folder}/serial
certificate = {folder}/ca.pem
private_key = {folder}/ca.key
default_md = sha256
policy = any_name
unique_subject = no
copy_extensions = none

[ any_name ]
commonName = supplied

[ server ]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = {alt_names}
"""


def _openssl(*args, cwd=None):
    result = subprocess.run(["openssl"] + list(args), capture_output=True, text=True,
                            timeout=60, cwd=cwd)
    if result.returncode != 0:
        raise AssertionError("openssl %s failed: %s" % (args[0], result.stderr))
    return result.stdout


def free_port():
    """A loopback port nobody listens on now."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class CertificateAuthority:
    """A certificate authority that exists for one test."""

    def __init__(self, folder):
        self.folder = folder
        os.makedirs(os.path.join(folder, "issued"), exist_ok=True)
        open(os.path.join(folder, "index.txt"), "w").close()
        with open(os.path.join(folder, "serial"), "w") as f:
            f.write("1000\n")
        self.key_file = os.path.join(folder, "ca.key")
        self.cert_file = os.path.join(folder, "ca.pem")
        _openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
                 "-nodes", "-keyout", self.key_file, "-out", self.cert_file, "-days", "30",
                 "-subj", "/CN=Hexlore Test Authority",
                 "-addext", "basicConstraints=critical,CA:TRUE",
                 "-addext", "keyUsage=critical,keyCertSign,cRLSign")

    def server_certificate(self, name, hosts, expired=False):
        """(certificate, key) files for a server known by hosts (names or
        IP addresses), valid now or expired last year."""
        key = os.path.join(self.folder, name + ".key")
        request = os.path.join(self.folder, name + ".csr")
        cert = os.path.join(self.folder, name + ".pem")
        config = os.path.join(self.folder, name + ".cnf")
        alt = ",".join(("IP:" if h.replace(".", "").isdigit() else "DNS:") + h for h in hosts)
        with open(config, "w") as f:
            f.write(CA_CONFIG.format(folder=self.folder, alt_names=alt))
        _openssl("req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
                 "-nodes", "-keyout", key, "-out", request, "-subj", "/CN=" + hosts[0])
        now = time.gmtime()
        if expired:
            start = "%04d0101000000Z" % (now.tm_year - 1)
            end = "%04d0201000000Z" % (now.tm_year - 1)
        else:
            start = time.strftime("%Y%m%d%H%M%SZ", time.gmtime(time.time() - 3600))
            end = time.strftime("%Y%m%d%H%M%SZ", time.gmtime(time.time() + 30 * 86400))
        _openssl("ca", "-batch", "-config", config, "-extensions", "server", "-notext",
                 "-startdate", start, "-enddate", end, "-in", request, "-out", cert)
        return cert, key


LIGHTTPD_CONFIG = """
server.document-root = "{site}"
server.bind = "127.0.0.1"
server.port = {port}
server.errorlog = "{folder}/error.log"
server.modules = ("mod_accesslog", "mod_redirect")
accesslog.filename = "{folder}/access.log"
# Request line, status, bytes sent, and the Range header asked for.
accesslog.format = "%r|%>s|%b|%{{Range}}i"
mimetype.assign = (".xml" => "application/rss+xml", ".minisig" => "text/plain",
                   "" => "application/octet-stream")
server.max-keep-alive-idle = 30
{tls}
{throttle}
{extra}
"""

TLS_CONFIG = """
server.modules += ("mod_openssl")
ssl.engine = "enable"
ssl.pemfile = "{cert}"
ssl.privkey = "{key}"
"""


class WebServer:
    """lighttpd serving site on a loopback port, in the foreground, logging
    every request; stopped with the test."""

    def __init__(self, folder, site, tls=None, extra_config="", kbytes_per_second=None,
                 port=None):
        self.folder = folder
        self.site = site
        self.tls = tls
        self.port = port or free_port()
        os.makedirs(folder, exist_ok=True)
        throttle = ""
        if kbytes_per_second:
            throttle = "connection.kbytes-per-second = %d" % kbytes_per_second
        tls_text = TLS_CONFIG.format(cert=tls[0], key=tls[1]) if tls else ""
        self.config = os.path.join(folder, "lighttpd.conf")
        with open(self.config, "w") as f:
            f.write(LIGHTTPD_CONFIG.format(site=site, port=self.port, folder=folder,
                                           tls=tls_text, throttle=throttle,
                                           extra=extra_config))
        self.process = None

    @property
    def scheme(self):
        return "https" if self.tls else "http"

    def url(self, path=""):
        return "%s://127.0.0.1:%d/%s" % (self.scheme, self.port, path.lstrip("/"))

    def start(self):
        check = subprocess.run(["lighttpd", "-tt", "-f", self.config], capture_output=True,
                               text=True, timeout=30)
        if check.returncode != 0:
            raise AssertionError("lighttpd refuses its configuration: " + check.stderr)
        self.process = subprocess.Popen(["lighttpd", "-D", "-f", self.config],
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE)

        def listening():
            if self.process.poll() is not None:
                raise AssertionError("lighttpd ended: " + self.process.stderr.read().decode())
            try:
                with socket.create_connection(("127.0.0.1", self.port), timeout=1):
                    return True
            except OSError:
                return False

        harness.wait_until(listening, 30, 0.05, "lighttpd to listen")
        return self

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(10)
        if self.process:
            self.process.stderr.close()

    def access_log(self):
        """[(request line, status, bytes, range header)] in the order served."""
        path = os.path.join(self.folder, "access.log")
        if not os.path.exists(path):
            return []
        entries = []
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                parts = line.rstrip("\n").split("|")
                if len(parts) == 4:
                    entries.append(tuple(parts))
        return entries

    def wait_requests_for(self, path, count, timeout=30):
        """requests_for(path) once it lists count requests: lighttpd writes
        its log in batches, a moment after it answers."""
        return harness.wait_until(lambda: (lambda r: r if len(r) >= count else None)(
            self.requests_for(path)), timeout, 0.2, "%d requests for %s in the log" % (count, path))

    def requests_for(self, path):
        """(status, range header) of every GET of path logged so far."""
        return [(status, rng) for line, status, _, rng in self.access_log()
                if line.split(" ")[1:2] == ["/" + path.lstrip("/")]]


class DroppingRelay:
    """A TCP relay on its own port in front of a server. The first connection
    that has carried more than drop_after bytes back to the client is cut
    there, once; every other byte passes unchanged (TLS stays end to end)."""

    def __init__(self, port, drop_after):
        self.target = port
        self.drop_after = drop_after
        self.dropped = threading.Event()
        self.listener = socket.socket()
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(16)
        self.port = self.listener.getsockname()[1]
        self.stopping = False
        self.thread = threading.Thread(target=self._accept, daemon=True)
        self.thread.start()

    def url(self, path=""):
        return "https://127.0.0.1:%d/%s" % (self.port, path.lstrip("/"))

    def _accept(self):
        while not self.stopping:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            server = socket.create_connection(("127.0.0.1", self.target))
            threading.Thread(target=self._pipe, args=(client, server, False), daemon=True).start()
            threading.Thread(target=self._pipe, args=(server, client, True), daemon=True).start()

    def _pipe(self, source, sink, counting):
        carried = 0
        try:
            while True:
                data = source.recv(16384)
                if not data:
                    break
                if counting and not self.dropped.is_set() and carried + len(data) > self.drop_after:
                    sink.sendall(data[:max(0, self.drop_after - carried)])
                    self.dropped.set()
                    break
                sink.sendall(data)
                carried += len(data)
        except OSError:
            pass
        for s in (source, sink):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            s.close()

    def stop(self):
        self.stopping = True
        self.listener.close()
