#!/usr/bin/env python3
"""Runs the behaviour tables: each case in a scratch directory of its own,
against the built programs by explicit path.  For a failing case it prints the
command and a diff of what differed.  Exit status 0 when every case passed.

usage: runner.py --bin DIR [--only SUBSTRING] [--wine WINE] TABLE.py...

With --wine the programs are Windows builds (PROG.exe in DIR), started under
Wine through DIR/winlaunch.exe, which gives them the argv[0] a case asks for;
a case with an invocation name runs a copy of the program under that name.
Standard output and error are compared as text in the CR LF form a Windows
program writes in text mode (see text_stream).  Setup commands that name a
program of {bin} run its Windows build.  Cases marked posix_only are counted
apart.
"""
import argparse
import difflib
import importlib.util
import os
import pty
import pwd
import re
import select
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness as H  # noqa: E402

BASE_ENV = {"PATH": "/usr/bin:/bin", "LC_ALL": "C", "LANG": "C", "TZ": "UTC"}
# the Wine program, when the programs under test are Windows builds
WINE = None
WINE_ENV = ("WINEPREFIX", "WINEDEBUG", "WINEDLLOVERRIDES", "WINESERVER")
SHIMS = None  # {bin} of setup commands under Wine (see make_shims)
# the sanitizer build's settings (scripts/test.sh) reach every case
BASE_ENV.update({k: v for k, v in os.environ.items() if k in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS")})


def load(path):
    spec = importlib.util.spec_from_file_location("table_" + os.path.basename(path)[:-3], path)
    mod = importlib.util.module_from_spec(spec)
    sys.path.insert(0, os.path.dirname(os.path.abspath(path)))
    spec.loader.exec_module(mod)
    return mod.CASES


class Ctx:
    def __init__(self, tmp, bindir, here):
        self.tmp, self.bin, self.here = tmp, bindir, here

    def sub(self, v):
        if isinstance(v, str):
            return v.replace("{tmp}", self.tmp).replace("{bin}", self.bin).replace("{here}", self.here)
        if isinstance(v, bytes):
            return (v.replace(b"{tmp}", self.tmp.encode()).replace(b"{bin}", self.bin.encode())
                    .replace(b"{here}", self.here.encode()))
        if isinstance(v, H.Match):
            return H.Match(self.sub(v.pattern), v.flags)
        if isinstance(v, H.Contains):
            return H.Contains(*[self.sub(p) for p in v.parts])
        return v


def as_text(b):
    return b.decode("utf-8", "backslashreplace") if isinstance(b, bytes) else b


def text_stream(actual):
    """A standard stream of a Windows program, for comparison with the LF
    text of a case: a stream in text mode ends every line with CR LF, and is
    compared with those made LF; a stream in binary mode (or one that mixes
    both) is compared byte for byte."""
    if actual.count(b"\n") == actual.count(b"\r\n"):
        return actual.replace(b"\r\n", b"\n")
    return actual


def posix_only(case):
    """Why a case cannot run on Windows, or None."""
    if case.posix_only:
        return case.posix_only
    if case.stdin is H.TTY:
        return "pseudo-terminal"
    if case.interrupt:
        return "signals"
    if case.readonly:
        return "read-only directory (run as another user)"
    if any("/dev/full" in str(v) for v in [case.stdout_to, case.stderr_to] + case.args + case.setup):
        return H.posix_only("dev_full")
    return None


def compare(label, expected, actual):
    """Returns a list of lines describing a difference, empty when they agree."""
    if expected is None:
        return []
    if hasattr(expected, "check"):  # Match, Contains or a table's own checker
        text = as_text(actual)
        if expected.check(text):
            return []
        return ["%s: expected %r, got:" % (label, expected)] + ["    " + l for l in text.splitlines()]
    if isinstance(expected, str):
        expected = expected.encode()
    if expected == actual:
        return []
    diff = difflib.unified_diff(as_text(expected).splitlines(keepends=True),
                                as_text(actual).splitlines(keepends=True),
                                "expected " + label, "actual " + label)
    out = ["%s differs:" % label]
    for d in diff:
        out.append("    " + d.rstrip("\n") + ("" if d.endswith("\n") else "  (no newline)"))
    if len(out) == 1:  # same lines, different bytes
        out.append("    expected %r" % expected)
        out.append("    actual   %r" % actual)
    return out


def drop_privileges():
    """Tests of read-only places mean nothing to root: run them as nobody."""
    pw = pwd.getpwnam("nobody")

    def fn():
        os.setgroups([])
        os.setgid(pw.pw_gid)
        os.setuid(pw.pw_uid)
    return fn, pw


def run_case(case, ctx, table_path):
    tmp = ctx.tmp
    for rel, content in case.files.items():
        p = os.path.join(tmp, ctx.sub(rel))
        os.makedirs(os.path.dirname(p), exist_ok=True)
        content = ctx.sub(content)
        with open(p, "wb") as f:
            f.write(content.encode() if isinstance(content, str) else content)
    env = dict(BASE_ENV)
    env["HOME"] = tmp
    env["TMPDIR"] = tmp
    for k, v in case.env.items():
        env[k] = ctx.sub(v)
    for k in case.unset:
        env.pop(k, None)
    if WINE:
        # Wine keeps the socket of its server under TMPDIR: the run's own
        # one, so that every case reaches the one server of the run
        env.pop("TMPDIR")
        for k in WINE_ENV + ("TMPDIR",):
            if k in os.environ:
                env[k] = os.environ[k]
        # Wine turns the arguments into the program's UTF-16 command line by
        # the host's character set: UTF-8, so that every name comes through
        env["LC_ALL"] = env["LANG"] = "C.UTF-8"
    for cmd in case.setup:
        cmd = ctx.sub(cmd.replace("{bin}", SHIMS) if WINE else cmd)
        r = subprocess.run(cmd, shell=True, cwd=tmp, env=dict(env, PATH=os.environ["PATH"]),
                           capture_output=True)
        if r.returncode != 0:
            return ["setup command failed: %s" % cmd, as_text(r.stderr)]

    exe = os.path.join(ctx.bin, case.prog)
    # a program outside {bin} (a shell around one of ours) runs as it is
    native = WINE and os.path.isabs(case.prog)
    args = [a.replace("{bin}", SHIMS) if native else a for a in case.args]
    argv = [ctx.sub(case.argv0) if case.argv0 else exe] + [ctx.sub(a) for a in args]
    shown_argv0 = argv[0]
    if WINE and not native:
        exe, argv = wine_command(ctx, case, exe, argv)
    cwd = os.path.join(tmp, ctx.sub(case.cwd)) if case.cwd else tmp
    preexec = None
    user = None
    if case.readonly and os.geteuid() == 0:
        preexec, user = drop_privileges()
        for root, dirs, files in os.walk(tmp):
            for n in dirs + files:
                os.lchown(os.path.join(root, n), user.pw_uid, user.pw_gid)
        os.chown(tmp, user.pw_uid, user.pw_gid)
    for d in case.readonly:
        os.chmod(os.path.join(tmp, ctx.sub(d)), 0o555)

    shown = " ".join("%s=%s" % (k, shlex.quote(v)) for k, v in case.env.items())
    command = (shown + " " if shown else "") + " ".join(shlex.quote(a) for a in argv)
    if case.argv0:
        command += "   (argv[0] %s, program %s)" % (shown_argv0, exe)
    try:
        if case.stdin is H.TTY:
            out, err, status = run_tty(case, exe, argv, env, cwd, ctx)
        else:
            out, err, status = run_pipe(case, exe, argv, env, cwd, ctx, preexec)
    except subprocess.TimeoutExpired:
        return ["command: " + command, "timed out after %s s" % case.timeout]
    finally:
        for d in case.readonly:
            os.chmod(os.path.join(tmp, ctx.sub(d)), 0o755)

    problems = []
    if WINE:
        out, err = text_stream(out), text_stream(err)
    problems += compare("stdout", ctx.sub(case.stdout), out)
    problems += compare("stderr", ctx.sub(case.stderr), err)
    if case.status is not None and status != case.status:
        problems.append("status: expected %d, got %d" % (case.status, status))
    for rel, want in case.expect_files.items():
        p = os.path.join(tmp, ctx.sub(rel))
        if want is H.ABSENT:
            if os.path.lexists(p):
                problems.append("file %s: expected absent, it exists" % rel)
        elif not os.path.lexists(p):
            problems.append("file %s: expected, it is missing" % rel)
        elif want is H.EXISTS:
            pass
        elif callable(want):
            msg = want(open(p, "rb").read())
            if msg:
                problems.append("file %s: %s" % (rel, msg))
        else:
            data = open(p, "rb").read()
            if WINE and isinstance(want, str):
                data = H.text_file(data)
            problems += compare("file " + rel, ctx.sub(want), data)
    if case.check:
        msg = case.check(tmp)
        if msg:
            problems.append("check: " + msg)
    if problems:
        problems.insert(0, "command: " + command)
    return problems


def wine_command(ctx, case, exe, argv):
    """(program, argument vector) that run a case's Windows program under Wine.

    The launcher starts PROG.exe with argv[0] as the case gives it (the POSIX
    path of the program when it gives none).  An invocation name runs a copy
    named after it, as the Windows package installs the aliases."""
    program = exe + ".exe"
    if case.argv0:
        name = re.split(r"[/\\]", argv[0])[-1]
        if not name.lower().endswith(".exe"):
            name += ".exe"
        copy = os.path.join(ctx.tmp, ".alias", name)
        os.makedirs(os.path.dirname(copy), exist_ok=True)
        shutil.copyfile(program, copy)
        program = copy
    launcher = os.path.join(ctx.bin, "winlaunch.exe")
    return WINE, [WINE, launcher, windows_path(program)] + argv


def wine_hiccup(problems):
    """What in a failed case's report is Wine's own failure rather than the
    program's (under load Wine now and then cannot start a process or loses
    its server connection), or None.  Such a case is run again."""
    for line in problems:
        for sign in ("wine client error:", "winlaunch: cannot start"):
            if sign in line:
                return line.strip()
    return None


def make_shims(bindir):
    """A folder that stands for {bin} in setup commands: for each Windows
    program a script of its name that runs it under Wine, and links to
    everything else of {bin}.  Returns its path."""
    d = tempfile.mkdtemp(prefix="wine-shims-")
    for name in os.listdir(bindir):
        stem = name[:-4] if name.endswith(".exe") else None
        if stem and stem != "winlaunch":
            with open(os.path.join(d, stem), "w") as f:
                f.write("#!/bin/sh\nexec %s %s %s %s \"$@\"\n" % (
                    shlex.quote(WINE), shlex.quote(os.path.join(bindir, "winlaunch.exe")),
                    shlex.quote(windows_path(os.path.join(bindir, name))),
                    shlex.quote(os.path.join(bindir, stem))))
            os.chmod(os.path.join(d, stem), 0o755)
        elif not stem:
            os.symlink(os.path.join(bindir, name), os.path.join(d, name))
    return d


def windows_path(path):
    """The name Wine gives a POSIX path on its drive Z: (the root)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def stream_target(spec, tmp, ctx, mode):
    if spec is None:
        return subprocess.PIPE, None
    if spec is H.CLOSED:  # closed in the child, just before the program starts
        return subprocess.DEVNULL, None
    p = ctx.sub(spec)
    f = open(p if os.path.isabs(p) else os.path.join(tmp, p), mode)
    return f, f


def run_pipe(case, exe, argv, env, cwd, ctx, preexec):
    stdin = subprocess.PIPE
    data = case.stdin
    if data is H.CLOSED:
        stdin = None
    elif data is None:
        stdin = subprocess.DEVNULL
    else:
        data = ctx.sub(data)
        data = data.encode() if isinstance(data, str) else data
    out_t, out_f = stream_target(case.stdout_to, ctx.tmp, ctx, "wb")
    err_t, err_f = stream_target(case.stderr_to, ctx.tmp, ctx, "wb")
    pass_fds = ()

    def pre():
        for fd, spec in ((0, case.stdin), (1, case.stdout_to), (2, case.stderr_to)):
            if spec is H.CLOSED:
                os.close(fd)
        if preexec:
            preexec()
    try:
        p = subprocess.Popen(argv, executable=exe, stdin=stdin if stdin is not None else subprocess.DEVNULL,
                             stdout=out_t, stderr=err_t, env=env, cwd=cwd, preexec_fn=pre,
                             pass_fds=pass_fds, start_new_session=True)
        if case.interrupt:
            out, err = interrupt_loop(p, case, data, ctx)
        else:
            try:
                out, err = p.communicate(data if stdin is subprocess.PIPE else None, timeout=case.timeout)
            except subprocess.TimeoutExpired:
                os.killpg(p.pid, signal.SIGKILL)
                p.communicate()
                raise
    finally:
        for f in (out_f, err_f):
            if f:
                f.close()
    return out or b"", err or b"", p.returncode


def interrupt_loop(p, case, data, ctx):
    """Feeds stdin, collects output, and signals once the watched size is reached."""
    it = case.interrupt
    if p.stdin:
        try:
            if data:
                p.stdin.write(data)
            p.stdin.close()
        except BrokenPipeError:
            pass
    out, err = bytearray(), bytearray()
    sent = 0
    deadline = time.time() + case.timeout
    streams = [s for s in (p.stdout, p.stderr) if s]
    while True:
        if time.time() > deadline:
            os.killpg(p.pid, signal.SIGKILL)
            p.wait()
            raise subprocess.TimeoutExpired(p.args, case.timeout)
        ready = select.select(streams, [], [], 0.005)[0] if streams else []
        for s in ready:
            chunk = os.read(s.fileno(), 65536)
            if not chunk:
                streams.remove(s)
            elif s is p.stdout:
                out += chunk
            else:
                err += chunk
        if it.watch:
            path = os.path.join(ctx.tmp, ctx.sub(it.watch))
            size = os.path.getsize(path) if os.path.exists(path) else 0
        else:
            size = len(out)
        if size >= it.after_bytes and sent < (2 if it.twice else 1) and p.poll() is None:
            os.kill(p.pid, it.signal)
            sent += 1
            if it.twice:
                time.sleep(0.2)
        if not streams and p.poll() is not None:
            break
        if not streams:
            time.sleep(0.005)
    return bytes(out), bytes(err)


def run_tty(case, exe, argv, env, cwd, ctx):
    """Runs the program on a pseudo-terminal, types tty_input line by line
    (each after a short pause) and returns everything the terminal showed."""
    env = dict(env, TERM="dumb")
    pid, fd = pty.fork()
    if pid == 0:
        try:
            os.chdir(cwd)
            os.execve(exe, argv, env)
        finally:
            os._exit(127)
    lines = list(case.tty_input or [])
    out = bytearray()
    deadline = time.time() + case.timeout
    last = time.time()
    status = None
    while True:
        r = select.select([fd], [], [], 0.05)[0]
        if r:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                chunk = b""
            if not chunk:
                break
            out += chunk
            last = time.time()
        elif lines and time.time() - last > 0.3:
            os.write(fd, ctx.sub(lines.pop(0)).encode())
            last = time.time()
        if time.time() > deadline:
            os.kill(pid, signal.SIGKILL)
            break
    _, st = os.waitpid(pid, 0)
    status = os.waitstatus_to_exitcode(st)
    os.close(fd)
    return bytes(out).replace(b"\r\n", b"\n"), b"", status


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--only", default=None)
    ap.add_argument("--wine", default=None)
    ap.add_argument("tables", nargs="+")
    a = ap.parse_args()
    bindir = os.path.abspath(a.bin)
    global WINE, SHIMS
    if a.wine:
        WINE = a.wine
        H.PLATFORM = "windows"
        SHIMS = make_shims(bindir)
        H._program_command = lambda b, prog: [WINE, os.path.join(b, "winlaunch.exe"),
                                              windows_path(os.path.join(b, prog + ".exe")), os.path.join(b, prog)]
    failed = total = skipped = posix = 0
    # tables may ask which library headers the build used
    os.environ["TOLVANE_BIN"] = bindir
    failed = total = skipped = 0
    for table in a.tables:
        here = os.path.dirname(os.path.abspath(table))
        for case in load(table):
            if a.only and a.only not in case.name:
                continue
            total += 1
            if case.skip:
                skipped += 1
                print("SKIP %s: %s" % (case.name, case.skip))
                continue
            why = posix_only(case) if WINE else None
            if why:
                posix += 1
                print("POSIX %s: %s" % (case.name, why))
                continue
            for attempt in range(3 if WINE else 1):
                tmp = tempfile.mkdtemp(prefix="case-")
                os.chmod(tmp, 0o755)
                try:
                    problems = run_case(case, Ctx(tmp, bindir, here), table)
                finally:
                    subprocess.run(["chmod", "-R", "u+rwX", tmp], capture_output=True)
                    shutil.rmtree(tmp, ignore_errors=True)
                if not (problems and wine_hiccup(problems)):
                    break
                print("again %s: Wine failed to run it (%s)" % (case.name, wine_hiccup(problems)))
            if problems:
                failed += 1
                print("FAIL %s" % case.name)
                for line in problems:
                    print("  " + line)
            else:
                print("ok   %s" % case.name)
    if SHIMS:
        shutil.rmtree(SHIMS, ignore_errors=True)
    print("%d cases, %d failed, %d skipped%s" % (total, failed, skipped,
                                               ", %d POSIX-only" % posix if WINE else ""))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
