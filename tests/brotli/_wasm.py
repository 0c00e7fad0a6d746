"""An independent decoder and encoder for the interoperability table: the npm
package brotli-wasm (a Rust implementation compiled to WebAssembly) run with
the machine's Node.js.  Installed once, pinned, into the user's cache outside
the work tree; `unavailable()` gives the reason when it cannot be had."""
import fcntl
import os
import shutil
import subprocess
import tempfile

NODE = "/usr/bin/node"
NPM = "/usr/bin/npm"
PACKAGE = "brotli-wasm"
VERSION = "3.0.1"

_cache = os.path.join(os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"),
                      "tolvane-cli-deps", "npm")
PREFIX = os.path.join(_cache, "%s-%s" % (PACKAGE, VERSION))
MODULE = os.path.join(PREFIX, "node_modules", PACKAGE)
_reason = []


def _install():
    os.makedirs(_cache, exist_ok=True)
    with open(os.path.join(_cache, ".lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if os.path.isfile(os.path.join(MODULE, "package.json")):
            return None
        work = tempfile.mkdtemp(prefix=".install-", dir=_cache)
        try:
            r = subprocess.run([NPM, "install", "--prefix", work, "--no-audit", "--no-fund",
                                "--ignore-scripts", "--no-save", "%s@%s" % (PACKAGE, VERSION)],
                               capture_output=True, text=True, timeout=300)
            if r.returncode != 0:
                return "npm could not install %s@%s: %s" % (PACKAGE, VERSION, r.stderr.strip()[-300:])
            os.rename(work, PREFIX)  # all or nothing: others see a complete package
            work = None
        except (OSError, subprocess.TimeoutExpired) as e:
            return "npm could not install %s@%s: %s" % (PACKAGE, VERSION, e)
        finally:
            if work:
                shutil.rmtree(work, ignore_errors=True)
    return None


def unavailable():
    """None when node and the package are ready, else the reason."""
    if not _reason:
        if not os.access(NODE, os.X_OK):
            _reason.append("no Node.js at %s" % NODE)
        elif os.path.isfile(os.path.join(MODULE, "package.json")):
            _reason.append(None)
        elif not os.access(NPM, os.X_OK):
            _reason.append("%s@%s is not installed and there is no npm at %s" % (PACKAGE, VERSION, NPM))
        else:
            _reason.append(_install())
    return _reason[0]


def command(mode, source, target, quality=None):
    """A shell command that runs the independent codec on two files."""
    here = os.path.dirname(os.path.abspath(__file__))
    words = [NODE, os.path.join(here, "wasm_codec.js"), MODULE, mode, source, target]
    if quality is not None:
        words.append(str(quality))
    return " ".join("'%s'" % w for w in words)
