"""The set-up without a network: a copy of a filled cache is enough, and an
empty one fails with one line that says what to do, leaving nothing behind."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
DEPS = os.path.join(HERE, "..", "..", "scripts", "deps.py")
sys.path.insert(0, os.path.dirname(DEPS))
import deps  # noqa: E402

NOWHERE = "http://127.0.0.1:9/debian"  # the discard port: nothing answers


def run_deps(cache_home):
    env = dict(os.environ, XDG_CACHE_HOME=cache_home, TOLVANE_DEPS_ARCHIVE=NOWHERE)
    return subprocess.run([sys.executable, DEPS], env=env, capture_output=True, text=True)


class Offline(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="deps-offline-")

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def test_copied_cache_needs_no_network(self):
        real = deps.cache_root()
        copy = os.path.join(self.tmp, "tolvane-cli-deps")
        os.makedirs(copy)
        # what a user copies: the extracted sources and the built libraries
        for entry in os.listdir(real):
            if entry == "src" or entry.startswith("build-"):
                subprocess.run(["cp", "-al", os.path.join(real, entry), copy], check=True)
        r = run_deps(self.tmp)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertTrue(r.stdout.strip().startswith(copy + "/build-"), r.stdout)
        self.assertNotIn("apt-get update", r.stderr)
        self.assertFalse(os.path.exists(os.path.join(copy, "apt")), "the archive was asked")

    def test_empty_cache_fails_with_one_line(self):
        r = run_deps(self.tmp)
        self.assertEqual(r.returncode, 1)
        last = r.stderr.strip().splitlines()[-1]
        self.assertRegex(last, r"^deps: zstd: no sources in the cache and the archive could not be reached "
                               r"\(apt-get update failed for http://127\.0\.0\.1:9/debian: .*\); connect this "
                               r"machine to the network, or copy .* from a machine that has built the suite$")
        root = os.path.join(self.tmp, "tolvane-cli-deps")
        self.assertEqual([e for e in os.listdir(root) if e.startswith("build-") or e.startswith("work-")], [])
        self.assertEqual(os.listdir(os.path.join(root, "src")), [])


if __name__ == "__main__":
    unittest.main()
