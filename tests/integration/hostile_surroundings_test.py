#!/usr/bin/env python3
"""Runs tabelsmid where build machines are rough, and checks that conv.c is
never torn or polluted and that a cut conv.c is always reported.

  hostile_surroundings_test.py --tool BUILD/tabelsmid SCENARIO

Scenarios:
  early-reader   a reader of standard output that leaves after one byte,
                 while more than 1 MiB of messages are still to come
  concurrent     eight runs on different headers appending to one conv.c
  piped-header   a header of several MB through a pipe, its check ending
                 early: converted whole, as from the file, leaving TMPDIR
                 empty; with TMPDIR on a small file system (root only), on a
                 folder nobody may write, or under a limit on file sizes
                 after a malformed define, where the checked part cannot be
                 copied; --check, which copies nothing, with no TMPDIR at all
  interrupted    SIGINT, SIGTERM, SIGHUP, SIGQUIT, a CPU limit's SIGXCPU, the
                 alarms and the user's signals at many points of a
                 conversion fed through a pipe, while the run waits for
                 input: conv.c cut back to what it was; while the run waits
                 for the lock on conv.c; on a conv.c that is no regular file
                 or that something outside shortened; signals ignored from
                 the start (Linux: reads /proc)
  held-lock      conv.c locked from outside (flock(1)): the run waits, conv.c
                 untouched, and appends whole once the lock is free (Linux)
  shared-pipe    standard output and standard error on one pipe: the usage
                 text comes before the line on standard error
  size-limit     a limit on file sizes (ulimit -f) met at many points of
                 conv.c, in its buffer's writes and at closing: conv.c is
                 left complete or as it was, never torn
  read-error     each read of the header failing once (strace's fault
                 injection), in every mode: the run says so with a failing
                 status, or ends exactly as an undisturbed run; conv.c is
                 as it was where the run says so, and after --check (Linux,
                 strace)
  full-disk      conv.c on a small file system (tmpfs) that fills up, with
                 conv.c there before or made by the run: cut back, or left
                 empty; the next run appends cleanly (root and Linux only)

POSIX only: elsewhere each scenario is skipped (exit 77), as are those that
need Linux or a missing tool.
"""

import argparse
import errno
import fcntl
import os
import pathlib
import re
import resource
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

CLOSING_LINE = b"}" + b" " * 53 + b"/* convFillTables */\r\n\r\n"
NOT_ALL_MESSAGES = b"Tabelsmid: de meldingen konden niet volledig worden geschreven\n"
COPY_NOT_WRITTEN = b"De tijdelijke kopie van (standaardinvoer) kon niet worden geschreven.\n"
PROLOGUE = b"void convFillTables(void)\r\n{\r\n"
RESTORED = b"Tabelsmid: onderbroken; conv.c is teruggezet\n"
CUT_BACK = b"Tabelsmid: conv.c kon niet volledig worden geschreven en is teruggezet\n"
NOT_RESTORED = b"Tabelsmid: onderbroken; conv.c kon niet worden teruggezet\n"
INTERRUPTIONS = [signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT, signal.SIGXCPU,
                 signal.SIGALRM, signal.SIGVTALRM, signal.SIGUSR1, signal.SIGUSR2]
OUTPUT_BUFFER = 65536  # conv.c's writer: conv.c grows by this much at a time
SKIP = 77


class Failure(Exception):
    pass


class Skipped(Exception):
    pass


def require(condition, what):
    if not condition:
        raise Failure(what)


def header_text(groups, detectors_per_group=2, malformed=0, comment_bytes=0, seed=0):
    """A CR LF header: an optional leading comment, then signal groups with
    their detectors, then malformed defines (each gets a diagnostic)."""
    lines = []
    if comment_bytes:
        lines.append("/*" + "x" * comment_bytes + "*/")
    lines.append(f"/* kruispunt {seed} */")
    for group in range(groups):
        sgn = 10 + (group + seed) % 900
        lines.append(f"#define SG{sgn:03d}  {group % 1000}")
        for detector in range(detectors_per_group):
            lines.append(f"#define SG{sgn:03d}_{detector}  {(group * 7 + detector) % 257}")
    for number in range(malformed):
        lines.append(f"#define SG{number % 90 + 10:02d}_{number % 10} 0x{number:x}  /* kapot */")
    return ("\r\n".join(lines) + "\r\n").encode()


def run_tool(tool, workdir, arguments, **options):
    return subprocess.run([tool, *arguments], cwd=workdir, capture_output=True, timeout=300,
                          **options)


def undisturbed_conv(tool, scratch, header_name, header):
    """conv.c of a plain run on header, in a folder of its own."""
    folder = scratch / ("undisturbed-" + header_name)
    folder.mkdir()
    (folder / header_name).write_bytes(header)
    run_tool(tool, folder, [header_name, "CONV.C"])
    return (folder / "conv.c").read_bytes()


def early_reader(tool, scratch):
    header = header_text(groups=20, malformed=20000)  # some 1.4 MiB of diagnostics
    (scratch / "kruisdef.h").write_bytes(header)
    expected = undisturbed_conv(tool, scratch, "kruisdef.h", header)
    process = subprocess.Popen([tool, "kruisdef.h", "CONV.C"], cwd=scratch,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    process.stdout.read(1)
    process.stdout.close()  # the reader leaves
    stderr = process.stderr.read()
    status = process.wait(timeout=300)
    require(status == 255, f"status {status}, expected 255 (20000 errors, capped)")
    require(stderr == NOT_ALL_MESSAGES +
            b"Tabelsmid: conv.c is aangevuld, maar niet volledig: 20000 fouten\n",
            f"standard error was {stderr!r}")
    require((scratch / "conv.c").read_bytes() == expected,
            "conv.c differs from an undisturbed run's")


def concurrent(tool, scratch):
    # Each text is several times the output buffer, so unlocked runs would
    # interleave their writes.
    headers = {f"kruis{n}.h": header_text(groups=400, detectors_per_group=6, seed=n * 97)
               for n in range(8)}
    texts = [undisturbed_conv(tool, scratch, name, header) for name, header in headers.items()]
    shared = scratch / "shared"
    shared.mkdir()
    for name, header in headers.items():
        (shared / name).write_bytes(header)
    runs = [subprocess.Popen([tool, name, "CONV.C"], cwd=shared) for name in headers]
    statuses = [run.wait(timeout=300) for run in runs]
    require(statuses == [0] * 8, f"statuses {statuses}")
    written = (shared / "conv.c").read_bytes()
    pieces = [piece + CLOSING_LINE for piece in written.split(CLOSING_LINE)[:-1]]
    require(b"".join(pieces) == written, "conv.c does not end with a closing line")
    require(sorted(pieces) == sorted(texts),
            "conv.c is not the eight texts whole, one after the other")


def piped_run(tool, workdir, header, tmpdir, as_nobody=False):
    environment = dict(os.environ, TMPDIR=str(tmpdir))
    demote = None
    if as_nobody:
        def demote():
            os.setgid(65534)
            os.setuid(65534)
    return subprocess.run([tool, "-", "CONV.C"], cwd=workdir, input=header, capture_output=True,
                          env=environment, preexec_fn=demote, timeout=300)


def mount_small_tmpfs(folder, size):
    if os.geteuid() != 0 or not shutil.which("mount"):
        return False
    folder.mkdir()
    return subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size}", "tabelsmid-scratch",
                           str(folder)], capture_output=True).returncode == 0


def piped_header(tool, scratch):
    # Several MB, converted whole, with the check done after a few lines:
    # the copy holds at most one read block, and the rest comes from the pipe.
    header = header_text(groups=900, detectors_per_group=99)
    expected = undisturbed_conv(tool, scratch, "kruisdef.h", header)
    prologue = b"void convFillTables(void)\r\n{\r\n"

    def check_converted(tmpdir, what):
        workdir = scratch / ("work-" + what)
        workdir.mkdir()
        (workdir / "conv.c").write_bytes(prologue)
        result = piped_run(tool, workdir, header, tmpdir)
        require(result.returncode == 0 and result.stdout == b"",
                f"{what}: status {result.returncode}, {result.stdout[:200]!r}")
        require((workdir / "conv.c").read_bytes() == prologue + expected,
                f"{what}: conv.c differs from the conversion of the file")
        require(not [name for name in os.listdir(tmpdir) if name != "lost+found"],
                f"{what}: the scratch copy was left in TMPDIR")

    plain = scratch / "tmp"
    plain.mkdir()
    check_converted(plain, "plain TMPDIR")
    copy_fails_after_a_malformed_define(tool, scratch, plain)
    check_makes_no_copy(tool, plain)

    # Nobody may write the scratch folder: the header is refused, conv.c kept.
    closed = scratch / "closed"
    closed.mkdir(mode=0o555)
    os.chmod(closed, 0o555)
    workdir = scratch / "work-closed"
    workdir.mkdir()
    (workdir / "conv.c").write_bytes(prologue)
    os.chmod(scratch, 0o755)
    os.chmod(workdir, 0o777)
    as_nobody = os.geteuid() == 0
    if as_nobody:  # a copy nobody can reach, wherever the build folder lies
        tool = shutil.copy2(tool, scratch / "tabelsmid")
        os.chmod(tool, 0o755)
    result = piped_run(tool, workdir, header, closed, as_nobody=as_nobody)
    require(result.returncode == 1, f"unwritable TMPDIR: status {result.returncode}")
    require(result.stdout == b"De tijdelijke kopie van (standaardinvoer) kon niet worden geschreven.\n",
            f"unwritable TMPDIR: {result.stdout!r}")
    # Why, on standard error: the folder where the copy could not be made.
    why = f"Tabelsmid: {closed}: {os.strerror(errno.EACCES)}\n".encode()
    require(result.stderr == why + b"Tabelsmid: conv.c is niet gewijzigd\n",
            f"unwritable TMPDIR: standard error {result.stderr!r}")
    require((workdir / "conv.c").read_bytes() == prologue, "unwritable TMPDIR: conv.c changed")

    small = scratch / "small"
    if not mount_small_tmpfs(small, "256k"):
        print("SKIPPED the small file system: mounting one needs root")
        return
    try:
        check_converted(small, "256 KiB TMPDIR")
        # A check that must read far more than fits: refused, conv.c kept.
        late = header_text(groups=3, comment_bytes=0) .replace(b"/* kruispunt 0 */",
                                                              b"/* x */\r\n" * 100000, 1)
        workdir = scratch / "work-full"
        workdir.mkdir()
        (workdir / "conv.c").write_bytes(prologue)
        result = piped_run(tool, workdir, late, small)
        require(result.returncode == 1 and
                result.stdout == b"De tijdelijke kopie van (standaardinvoer) kon niet worden geschreven.\n",
                f"full TMPDIR: status {result.returncode}, {result.stdout!r}")
        require((workdir / "conv.c").read_bytes() == prologue, "full TMPDIR: conv.c changed")
    finally:
        subprocess.run(["umount", str(small)])


def copy_fails_after_a_malformed_define(tool, scratch, tmpdir):
    """The check has counted a malformed define on line 2 when the copy meets
    a limit on file sizes (100 KiB), far before the signal groups: the copy
    decides the status, 1, not the malformed define and the failed read."""
    header = (b"/* kruispunt */\r\n#define SG01 0x1\r\n" + b"/* toelichting */\r\n" * 9000 +
              header_text(groups=3))
    workdir = scratch / "work-size-limit"
    workdir.mkdir()
    (workdir / "conv.c").write_bytes(PROLOGUE)
    limit = 100 * 1024
    result = subprocess.run(
        [tool, "-", "CONV.C"], cwd=workdir, input=header, capture_output=True, timeout=300,
        env=dict(os.environ, TMPDIR=str(tmpdir)),
        preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit)))
    require(result.returncode == 1 and result.stdout.endswith(COPY_NOT_WRITTEN),
            f"copy over the size limit: status {result.returncode}, {result.stdout!r}")
    # The copy was made, and a write to it failed: no reason to open it.
    require(result.stderr == b"Tabelsmid: conv.c is niet gewijzigd\n",
            f"copy over the size limit: standard error {result.stderr!r}")
    require((workdir / "conv.c").read_bytes() == PROLOGUE, "copy over the size limit: conv.c changed")


def check_makes_no_copy(tool, tmpdir):
    """--check reads the header once, so even a pipe needs no scratch copy: with
    a TMPDIR that does not exist it answers as with one that does."""
    header = header_text(groups=20)
    answers = []
    for folder in (str(tmpdir), "/nonexistent"):
        result = subprocess.run([tool, "--check", "-"], input=header, capture_output=True,
                                env=dict(os.environ, TMPDIR=folder), timeout=300)
        answers.append((result.returncode, result.stdout))
    require(answers[0][0] == 0 and answers[1] == answers[0],
            f"--check with TMPDIR=/nonexistent: {answers[1]!r}, with a folder: {answers[0]!r}")


def require_linux():
    if not os.path.exists("/proc/self/stat") or not os.path.exists("/proc/locks"):
        raise Skipped("it watches the run through /proc/PID/stat and /proc/locks (Linux)")


def wait_until(condition, what):
    """Polls condition until it holds; a run that never gets there has hung
    (the limit is far above any machine's time, so that a slow one never fails)."""
    deadline = time.monotonic() + 120
    pause = 0.0005
    while not condition():
        if time.monotonic() > deadline:
            raise Failure(f"gave up waiting until {what}")
        time.sleep(pause)
        pause = min(pause * 2, 0.02)


def process_state(pid):
    with open(f"/proc/{pid}/stat") as stat:
        return stat.read().rpartition(")")[2].split()[0]


def bytes_in_pipe(descriptor):
    return struct.unpack("i", fcntl.ioctl(descriptor, termios.FIONREAD, b"\0" * 4))[0]


def waiting_for_input(process):
    """The run has read all that the pipe holds and sleeps: the only thing it
    waits for then is more input (a write to a regular file does not sleep)."""
    if process.poll() is not None:
        raise Failure(f"the run ended early with status {process.returncode}")
    return bytes_in_pipe(process.stdin.fileno()) == 0 and process_state(process.pid) == "S"


def waiting_for_lock(pid):
    """Whether /proc/locks shows pid waiting for a lock ("->" marks a waiter)."""
    with open("/proc/locks") as locks:
        for line in locks:
            fields = line.split()
            if "->" in fields and fields[fields.index("->") + 4] == str(pid):
                return True
    return False


def no_core_file():
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))  # SIGQUIT's and SIGXCPU's default action


def ignore_interruptions():
    no_core_file()
    for number in INTERRUPTIONS:
        signal.signal(number, signal.SIG_IGN)


class PipedRun:
    """A run on a header fed by the test, in a folder of its own with its own
    TMPDIR; conv.c holds `before` (None: no conv.c yet), or is a symbolic
    link to `target`."""

    def __init__(self, folder, before, target=None):
        folder.mkdir()
        self.workdir = folder / "work"
        self.tmpdir = folder / "tmp"
        self.workdir.mkdir()
        self.tmpdir.mkdir()
        self.conv = self.workdir / "conv.c"
        if target:
            self.conv.symlink_to(target)
        elif before is not None:
            self.conv.write_bytes(before)
        self.process = None
        self.fed = 0

    def start(self, tool, preexec=no_core_file):
        self.process = subprocess.Popen(
            [tool, "-", "CONV.C"], cwd=self.workdir, stdin=subprocess.PIPE,
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, preexec_fn=preexec,
            env=dict(os.environ, TMPDIR=str(self.tmpdir)))
        return self

    def conv_size(self):
        return self.conv.stat().st_size if self.conv.exists() else 0

    def feed(self, header, count):
        try:
            self.process.stdin.write(header[self.fed:self.fed + count])
            self.process.stdin.flush()
        except BrokenPipeError:
            raise Failure(f"the run ended early with status {self.process.wait()}") from None
        self.fed += count

    def feed_until_waiting(self, header, count, until):
        """Feeds count bytes at a time until until() holds while the run
        waits for input."""
        while True:
            wait_until(lambda: waiting_for_input(self.process), "the run waits for input")
            if until():
                return
            require(self.fed < len(header), "the header ran out first")
            self.feed(header, count)

    def close_input(self):
        if self.process.stdin:
            try:
                self.process.stdin.close()
            except BrokenPipeError:  # the run has ended
                pass
            self.process.stdin = None

    def end(self):
        """Closes the pipe and waits for the end: returns (status, stderr)."""
        self.close_input()
        stdout, stderr = self.process.communicate(timeout=300)
        return self.process.returncode, stderr


def interruption_points():
    """(signal, buffers grown, feed size, conv.c before) for every point."""
    points = []
    for order, number in enumerate(INTERRUPTIONS):
        for buffers in range(1, 11):
            # Feeds of different sizes stop the run at different places in
            # the header's lines and in conv.c's buffer; every fifth run
            # creates conv.c.
            feed = 3001 + 1237 * ((order * 10 + buffers) % 13)
            before = None if buffers % 5 == 0 else PROLOGUE
            points.append((number, buffers, feed, before))
    return points


def interrupted(tool, scratch):
    require_linux()
    header = header_text(groups=900, detectors_per_group=20)  # converts to some 1.1 MB
    expected = undisturbed_conv(tool, scratch, "kruisdef.h", header)
    problems = []
    points = interruption_points()
    restored = 0
    for count, (number, buffers, feed, before) in enumerate(points):
        run = PipedRun(scratch / f"point-{count}", before).start(tool)
        grown = len(before or b"") + buffers * OUTPUT_BUFFER
        run.feed_until_waiting(header, feed, lambda: run.conv_size() >= grown)
        run.process.send_signal(number)
        status, stderr = run.end()
        left = run.conv.read_bytes() if run.conv.exists() else None
        restored += left == (before or b"")
        where = f"{signal.Signals(number).name} after {buffers} buffers ({run.fed} bytes fed)"
        if left != (before or b""):
            problems.append(f"{where}: conv.c is {len(left or b'')} bytes, not its prologue"
                            if left is not None else f"{where}: conv.c was removed")
        if status != -number or stderr != RESTORED:
            problems.append(f"{where}: status {status}, standard error {stderr!r}")
        if os.listdir(run.tmpdir):
            problems.append(f"{where}: left {os.listdir(run.tmpdir)} in TMPDIR")
    print(f"interrupted at {len(points)} points while appending: conv.c equal to its prologue"
          f" after {restored}")
    problems += interruptions_beside_the_conversion(tool, scratch, header, expected)
    require(not problems, "\n  ".join(["interruptions:"] + problems))


def interruptions_beside_the_conversion(tool, scratch, header, expected):
    problems = []
    # Waiting for the lock, conv.c is not yet the run's: the signal just ends it.
    small = header_text(groups=20)  # fits in the pipe: the run reads it all before the lock
    for number in INTERRUPTIONS:
        name = signal.Signals(number).name
        run = PipedRun(scratch / f"at-the-lock-{name}", PROLOGUE)
        with open(run.conv, "rb") as held:
            fcntl.flock(held, fcntl.LOCK_EX)
            run.start(tool)
            run.feed(small, len(small))
            run.close_input()
            wait_until(lambda: run.process.poll() is not None or waiting_for_lock(run.process.pid),
                       "the run waits for the lock")
            run.process.send_signal(number)
            status, stderr = run.end()
        untouched = run.conv.read_bytes() == PROLOGUE
        if status != -number or stderr != b"" or not untouched:
            problems.append(f"{name} at the lock: status {status}, standard error {stderr!r},"
                            f" conv.c {'untouched' if untouched else 'changed'}")
        print(f"{name} while waiting for the lock: conv.c {'untouched' if untouched else 'changed'}")

    # Shortened from outside while the run appends: never lengthened again.
    run = PipedRun(scratch / "shortened", PROLOGUE).start(tool)
    run.feed_until_waiting(header, 50000,
                           lambda: run.conv_size() >= len(PROLOGUE) + OUTPUT_BUFFER)
    os.truncate(run.conv, 5)
    run.process.send_signal(signal.SIGTERM)
    status, stderr = run.end()
    if run.conv.read_bytes() != PROLOGUE[:5] or status != -signal.SIGTERM:
        problems.append(f"conv.c shortened from outside: now {run.conv.read_bytes()[:40]!r},"
                        f" status {status}")

    # No regular file: nothing to cut back, and the run says so.
    run = PipedRun(scratch / "device", None, target="/dev/null").start(tool)
    run.feed_until_waiting(header, 50000, lambda: run.fed >= 4 * OUTPUT_BUFFER)
    run.process.send_signal(signal.SIGINT)
    status, stderr = run.end()
    if status != -signal.SIGINT or stderr != NOT_RESTORED:
        problems.append(f"conv.c on /dev/null: status {status}, standard error {stderr!r}")

    # Ignored when the run started (`cmd &`, nohup): they stay ignored.
    run = PipedRun(scratch / "ignored", PROLOGUE).start(tool, preexec=ignore_interruptions)
    run.feed_until_waiting(header, 50000,
                           lambda: run.conv_size() >= len(PROLOGUE) + OUTPUT_BUFFER)
    for number in INTERRUPTIONS:
        run.process.send_signal(number)
    run.feed(header, len(header))
    status, stderr = run.end()
    if status != 0 or run.conv.read_bytes() != PROLOGUE + expected:
        problems.append(f"signals ignored from the start: status {status},"
                        f" standard error {stderr!r}, conv.c"
                        f" {'whole' if run.conv.read_bytes() == PROLOGUE + expected else 'not whole'}")
    return problems


def held_lock(tool, scratch):
    require_linux()
    if shutil.which("flock") is None:
        raise Skipped("no flock(1) (Debian: util-linux)")
    header = header_text(groups=300, detectors_per_group=4)
    expected = undisturbed_conv(tool, scratch, "kruisdef.h", header)
    (scratch / "kruisdef.h").write_bytes(header)
    conv = scratch / "conv.c"
    conv.write_bytes(PROLOGUE)
    holder = subprocess.Popen(["flock", "conv.c", "sleep", "2"], cwd=scratch)

    def held():
        with open(conv, "rb") as probe:
            try:
                fcntl.flock(probe, fcntl.LOCK_EX | fcntl.LOCK_NB)
            except BlockingIOError:
                return True
            fcntl.flock(probe, fcntl.LOCK_UN)
            return False

    wait_until(held, "flock(1) holds the lock on conv.c")
    run = subprocess.Popen([tool, "kruisdef.h", "CONV.C"], cwd=scratch)
    wait_until(lambda: run.poll() is not None or waiting_for_lock(run.pid),
               "the run waits for the lock")
    require(run.poll() is None and holder.poll() is None,
            "the run ended while another process held the lock on conv.c")
    require(conv.read_bytes() == PROLOGUE, "conv.c changed while another process held its lock")
    holder.wait(timeout=300)
    require(run.wait(timeout=300) == 0, f"status {run.returncode}")
    require(conv.read_bytes() == PROLOGUE + expected, "conv.c is not whole after the lock was free")


def shared_pipe(tool, scratch):
    """A usage error writes its usage text to standard output and its report
    to standard error: on one pipe, the text comes first, as when apart."""
    command = [tool, "--bogus"]
    apart = subprocess.run(command, cwd=scratch, capture_output=True, timeout=300)
    shared = subprocess.run(command, cwd=scratch, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, timeout=300)
    require(apart.returncode == 1 and apart.stdout and apart.stderr,
            f"status {apart.returncode}, {apart.stdout!r}, {apart.stderr!r}")
    require(shared.stdout == apart.stdout + apart.stderr,
            f"on the shared pipe: {shared.stdout!r}")


def require_cut_back(result, conv, before, what):
    """A run whose write of conv.c failed: its messages say so, one for each
    error of the status, and conv.c is what it was before the run."""
    lines = result.stdout.splitlines()
    require(lines and all(WRITE_FAILURE.match(line) for line in lines),
            f"{what}: standard output {result.stdout[:300]!r}")
    require(result.returncode == min(len(lines), 255),
            f"{what}: status {result.returncode} for {len(lines)} messages")
    require(result.stderr == CUT_BACK, f"{what}: standard error {result.stderr!r}")
    left = conv.read_bytes() if conv.exists() else None
    require(left == before, f"{what}: conv.c is {len(left or b'')} bytes, not the"
                            f" {len(before)} it had before the run, ending {(left or b'')[-40:]!r}")


WRITE_FAILURE = re.compile(rb"^(CONV\.C : De regel '.*' kon niet worden geschreven"
                           rb"|CONV\.C : Het bestand conv\.c kon niet volledig worden geschreven"
                           rb"|De header van (signaalgroepen|detectoren) kan niet worden geschreven)$")


def size_limit(tool, scratch):
    header = header_text(groups=900, detectors_per_group=10)  # some 260 KB of conv.c
    expected = undisturbed_conv(tool, scratch, "kruisdef.h", header)
    require(len(expected) > 3 * OUTPUT_BUFFER, "the conversion fits in too few buffers")
    (scratch / "kruisdef.h").write_bytes(header)
    # Within the first buffer, at its edges, within later ones, at the very end.
    room_left = [0, 1, 100, OUTPUT_BUFFER - 1, OUTPUT_BUFFER, OUTPUT_BUFFER + 1,
                 2 * OUTPUT_BUFFER + 4321, len(expected) - OUTPUT_BUFFER // 2,
                 len(expected) - 1, len(expected)]
    for number, room in enumerate(room_left):
        for before in (PROLOGUE, b""):
            workdir = scratch / f"limit-{number}-{len(before)}"
            workdir.mkdir()
            conv = workdir / "conv.c"
            if before:
                conv.write_bytes(before)
            (workdir / "kruisdef.h").write_bytes(header)
            limit = len(before) + room
            result = subprocess.run(
                [tool, "kruisdef.h", "CONV.C"], cwd=workdir, capture_output=True, timeout=300,
                preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit)))
            what = f"room for {room} of {len(expected)} bytes, conv.c of {len(before)} before"
            if room >= len(expected):
                require(result.returncode == 0 and conv.read_bytes() == before + expected,
                        f"{what}: status {result.returncode}, conv.c not whole")
            else:
                require_cut_back(result, conv, before, what)
    print(f"a limit on file sizes at {len(room_left)} points, with conv.c there or new:"
          " conv.c complete or as it was")

    # conv.c already near the limit, as in a long-lived build folder.
    workdir = scratch / "near-the-limit"
    workdir.mkdir()
    near = b"p" * 1023900
    (workdir / "conv.c").write_bytes(near)
    (workdir / "small.h").write_bytes(header_text(groups=40))
    result = subprocess.run(
        [tool, "small.h", "CONV.C"], cwd=workdir, capture_output=True, timeout=300,
        preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (1024000, 1024000)))
    require_cut_back(result, workdir / "conv.c", near, "conv.c of 1023900 bytes, ulimit -f 1000")


def full_disk(tool, scratch):
    if not sys.platform.startswith("linux"):
        raise Skipped("a small tmpfs to fill exists only on Linux")
    if os.geteuid() != 0:
        raise Skipped("mounting a small tmpfs needs root")
    header = header_text(groups=900, detectors_per_group=10)
    expected = undisturbed_conv(tool, scratch, "kruisdef.h", header)
    small = scratch / "small"
    if not mount_small_tmpfs(small, "2m"):
        raise Skipped("mount -t tmpfs failed")
    try:
        (small / "kruisdef.h").write_bytes(header)
        for room in (0, 4096, 3 * OUTPUT_BUFFER):
            for before in (PROLOGUE, b""):
                conv = small / "conv.c"
                if before:
                    conv.write_bytes(before)
                filler = fill_file_system(small, room)
                result = run_tool(tool, small, ["kruisdef.h", "CONV.C"])
                what = f"{room} bytes free of a 2 MiB tmpfs, conv.c of {len(before)} before"
                require_cut_back(result, conv, before, what)
                # With room again, the next run appends to what was there.
                filler.unlink()
                result = run_tool(tool, small, ["kruisdef.h", "CONV.C"])
                require(result.returncode == 0 and conv.read_bytes() == before + expected,
                        f"{what}: the next run, with room, left conv.c"
                        f" {'whole' if conv.read_bytes() == before + expected else 'torn'}")
                conv.unlink()
        print("a full tmpfs at 3 points, with conv.c there or new: conv.c as it was, and whole"
              " after the next run")
    finally:
        subprocess.run(["umount", str(small)])


READ_FAILED = b"Het bestand kruisdef.h kon niet worden gelezen.\n"
UNTOUCHED = b"Tabelsmid: conv.c is niet gewijzigd\n"
READ_ERROR_MODES = [[], ["--check"], ["--strict"], ["--preprocess"], ["--strict", "--preprocess"]]


def read_error(tool, scratch):
    require_linux()
    if shutil.which("strace") is None:
        raise Skipped("no strace to make a read fail (Debian: strace)")
    probe = subprocess.run(["strace", "-qq", "-o", os.devnull, "-e", "trace=read",
                            "-e", "inject=read:error=EIO:when=1000", "true"], capture_output=True)
    if probe.returncode != 0:
        raise Skipped("strace cannot make a read fail here (no ptrace, or too old): "
                      + probe.stderr.decode(errors="replace").strip())
    # Two blocks and a bit, so that reads fail at the start, between blocks
    # and at the end; every mode reads the header a different number of times.
    header = header_text(groups=250, detectors_per_group=1, comment_bytes=70000)
    (scratch / "kruisdef.h").write_bytes(header)
    trace = scratch / "trace"
    tried = 0
    for mode in READ_ERROR_MODES:
        arguments = [*mode, "kruisdef.h", "CONV.C"]
        (scratch / "conv.c").write_bytes(PROLOGUE)
        undisturbed = run_strace(tool, scratch, trace, arguments, inject=None)
        require(undisturbed.returncode == 0, f"{mode}: the undisturbed run ended with"
                                             f" {undisturbed.returncode}")
        expected = (scratch / "conv.c").read_bytes()
        reads = sum(line.startswith("read(") for line in trace.read_text().splitlines())
        require(reads >= 3, f"{mode}: strace saw {reads} reads of the header")
        for failing in range(1, reads + 1):
            (scratch / "conv.c").write_bytes(PROLOGUE)
            result = run_strace(tool, scratch, trace, arguments, inject=failing)
            left = (scratch / "conv.c").read_bytes()
            what = f"{' '.join(mode) or 'plain'}, read {failing} of {reads} failing"
            said = READ_FAILED in result.stdout.splitlines(keepends=True)
            # A read that fails after the last bytes came (the one that would
            # have found the end) may go unsaid: nothing is lost then.
            if not said:
                require(result.returncode == 0 and left == expected and
                        result.stdout == undisturbed.stdout,
                        f"{what}: nothing said, status {result.returncode}, standard output"
                        f" {result.stdout[-200:]!r}, conv.c"
                        f" {'as undisturbed' if left == expected else 'otherwise'}")
                continue
            require(result.returncode != 0, f"{what}: said, but status 0")
            if "--check" in mode or UNTOUCHED in result.stderr:
                require(left == PROLOGUE, f"{what}: conv.c changed")
            tried += 1
    print(f"a read failing at each point in {len(READ_ERROR_MODES)} modes: said {tried} times,"
          " and the other runs ended as undisturbed ones")


def run_strace(tool, workdir, trace, arguments, inject):
    """A run under strace, tracing (and with inject, failing once with EIO)
    the reads of the header only."""
    fault = ["-e", f"inject=read:error=EIO:when={inject}"] if inject else []
    # LeakSanitizer cannot work under ptrace, and says so at the end of a
    # sanitized build's run with a failing status.
    sanitizers = os.environ.get("ASAN_OPTIONS", "")
    environment = dict(os.environ, ASAN_OPTIONS=f"{sanitizers}:detect_leaks=0".lstrip(":"))
    return run_tool("strace", workdir,
                    ["-qq", "-s", "0", "-o", str(trace), "-P", "kruisdef.h", "-e", "trace=read", *fault,
                     tool, *arguments], env=environment)


def fill_file_system(folder, room):
    """Fills the file system of folder up to room bytes: returns the filler."""
    filler = folder / "filler"
    with open(filler, "wb") as out:
        chunk = b"f" * 4096
        while os.statvfs(folder).f_bavail * os.statvfs(folder).f_frsize > room:
            try:
                out.write(chunk)
                out.flush()
            except OSError:
                break
    return filler


SCENARIOS = {"early-reader": early_reader, "concurrent": concurrent,
             "piped-header": piped_header, "interrupted": interrupted, "held-lock": held_lock,
             "shared-pipe": shared_pipe, "size-limit": size_limit, "read-error": read_error,
             "full-disk": full_disk}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tool", required=True)
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    args = parser.parse_args()
    if os.name != "posix":
        print("SKIPPED: these surroundings exist only on POSIX")
        return SKIP
    scratch = pathlib.Path(tempfile.mkdtemp(prefix="tabelsmid-hostile-"))
    try:
        SCENARIOS[args.scenario](os.path.abspath(args.tool), scratch)
    except Failure as failure:
        print(f"FAILED: {failure}")
        return 1
    except Skipped as reason:
        print(f"SKIPPED: {reason}")
        return SKIP
    finally:
        for folder in scratch.rglob("*"):
            if folder.is_dir() and not folder.is_symlink():
                os.chmod(folder, 0o755)
        shutil.rmtree(scratch, ignore_errors=True)
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
