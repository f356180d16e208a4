"""A program's own settings file in bad shape, as the launcher's and the
viewer's tests spoil it: what goes in its place, how it is put back between
cases, and what is on disk before and after."""

import glob
import hashlib
import os
import random
import shutil

import harness

WORDS = ("hexlore issue window value left top newsletter subscribe order "
         "renew the of a to and settings").split()
# Root passes every permission check; without these two capabilities the
# permission bits hold for it as for anyone.
AS_ORDINARY_USER = ["setpriv", "--bounding-set", "-dac_override,-dac_read_search", "--"]


def sha(data):
    return hashlib.sha256(data).hexdigest()


def junk_text(rng, size):
    """Text that looks like a settings file at a glance and is not one."""
    lines, total = [], 0
    while total < size:
        pick = rng.random()
        if pick < 0.05:
            line = "[%s %s" % (rng.choice(WORDS), rng.choice(WORDS))
        elif pick < 0.5:
            line = "%s%d=%s" % (rng.choice(WORDS), rng.randrange(1000),
                                " ".join(rng.choice(WORDS) for _ in range(rng.randrange(1, 8))))
        else:
            line = " ".join(rng.choice(WORDS) for _ in range(rng.randrange(1, 12)))
        lines.append(line)
        total += len(line) + 1
    return ("\n".join(lines) + "\n").encode()


class SpoiledFileCase:
    """Mixin for a HexloreTestCase whose program keeps its settings in
    self.spoiled_file (a property the test class gives); seed makes the
    random contents the same on every run."""

    seed = 0

    def setUp(self):
        super().setUp()
        self.folder = os.path.dirname(self.spoiled_file)
        self.rng = random.Random(self.seed)
        self.as_root = os.geteuid() == 0

    def ordinary_user(self, drop_root):
        """The prefix that holds root to the permission bits, if asked and needed."""
        return AS_ORDINARY_USER if drop_root and self.as_root else []

    def random_bytes(self):
        return bytes(self.rng.getrandbits(8) for _ in range(64 * 1024))

    def kept_copies(self):
        """The copies of an unusable file the program set aside."""
        return sorted(glob.glob(glob.escape(self.spoiled_file) + ".unreadable-*"))

    def snapshot(self):
        """{path: bytes} of every file under the configuration folder."""
        files = {}
        for folder, _, names in os.walk(self.config):
            for n in names:
                path = os.path.join(folder, n)
                if os.path.isfile(path):
                    with open(path, "rb") as f:
                        files[path] = f.read()
        return files

    def reset_config(self):
        """No settings file and no folder for it, whatever the case before left."""
        for path in (self.folder, self.spoiled_file):
            if os.path.isdir(path):
                os.chmod(path, 0o755)
        if os.path.isdir(self.folder):
            shutil.rmtree(self.folder)
        elif os.path.exists(self.folder):
            os.unlink(self.folder)

    def write_file(self, data, mode=None, folder_mode=None):
        harness.write_spoiled(self, self.spoiled_file, data, mode, folder_mode)

    def folder_in_place(self):
        os.makedirs(self.spoiled_file)
        with open(os.path.join(self.spoiled_file, "inside"), "wb") as f:
            f.write(b"kept")
