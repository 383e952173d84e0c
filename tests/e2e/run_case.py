#!/usr/bin/env python3
"""Runs one end-to-end case of tabelsmid: a folder of data, no code.

A case folder holds:
  before/        the working directory's files before the run (the header,
                 perhaps an existing conv.c); copied byte for byte
  args           the arguments, one per line (default: kruisdef.h, CONV.C);
                 an empty file means no arguments
  stdin          bytes piped into standard input (default: none, stdin closed)
  setup          conditions that data cannot hold, one per line:
                   posix-only / linux-only   skip the case elsewhere (exit 77)
                   symlink NAME TARGET       NAME is a symbolic link to TARGET
                   directory NAME            NAME is a directory
                   mode OCTAL NAME           chmod; "." is the working directory
                   unprivileged              run the tool as nobody when the
                                             tests run as root, so that modes hold
                   long-line BYTES           put a comment line of BYTES bytes
                                             in front of kruisdef.h
                   append COUNT TEXT         append TEXT (with Python's escapes:
                                             \\x20 for a space) COUNT times to
                                             kruisdef.h, for a large header
                                             made in the run, not stored
                   padded-define COLUMN NAME VALUE
                                             append to kruisdef.h "#define NAME",
                                             spaces, and VALUE from character
                                             COLUMN of the line on, then CR LF
                   closed-descriptors N...   start the tool with these closed
                   stdout-to PATH            standard output goes to PATH
                   file-size-limit BYTES     the tool may write no file larger
  stdout         the expected standard output, with LF line ends (default: empty)
  stdout-windows the expected standard output of the Windows build, where it differs
  stderr         the expected standard error of the POSIX build (default: not compared)
  status         the expected exit status (default: 0)
  status-windows the expected status of the Windows build, where it differs
  conv.c         the expected conv.c afterwards; without it conv.c must not exist

Every file of the working directory but conv.c must be unchanged by the run. The Windows
build's standard output is in text mode, so there each LF is expected as
CR LF; conv.c is the same on both.

--update makes what the run did the case's expectations. Update from the POSIX
build first: from the Windows build, only what differs from stdout and status is
kept, in stdout-windows (with LF line ends; an LF without its CR refuses the
update) and status-windows.

  run_case.py --tool BUILD/tabelsmid CASE_FOLDER [--emulator CMD] [--windows]
              [--max-rss-kib N] [--update]
"""

import argparse
import functools
import hashlib
import os
import pathlib
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

try:
    import resource  # POSIX only: peak memory of the tool
except ImportError:
    resource = None

# Peak memory allowed for any case by default: the tool keeps one bounded line
# buffer per pass, so even a header with a line of 100 MB stays far below this.
# (The figure includes what the runner's own process held when it started the
# tool, some 10 MiB, so the runner never holds a large file in memory.)
MAX_RSS_KIB = 32 * 1024


def read_bytes(path, default=None):
    return path.read_bytes() if path.exists() else default


def drop_to_nobody():
    """Makes the child an unprivileged user, so that file permissions hold
    for it even when the tests run as root."""
    os.setgid(65534)
    os.setuid(65534)


def append_padded_define(workdir, column, name, value):
    """Appends a define whose value begins at the given character of its line."""
    start = f"#define {name}"
    line = start + " " * (column - 1 - len(start)) + value + "\r\n"
    with open(workdir / "kruisdef.h", "ab") as out:
        out.write(line.encode())


def close_descriptors(descriptors):
    for descriptor in descriptors:
        os.close(descriptor)


def limit_file_size(size):
    resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))


def long_line_header(workdir, size):
    """Puts a line of size bytes in front of the defines of kruisdef.h."""
    header = workdir / "kruisdef.h"
    rest = header.read_bytes()  # the small rest of the header, after the long line
    with open(header, "wb") as out:
        out.write(b"/*")
        chunk = b"x" * (1 << 20)
        left = size - 4
        while left > 0:
            out.write(chunk[: min(left, len(chunk))])
            left -= len(chunk)
        out.write(b"*/\n")
        out.write(rest)


def append_repeated(workdir, count, text):
    piece = text.encode("latin-1").decode("unicode_escape").encode("latin-1")
    with open(workdir / "kruisdef.h", "ab") as header:
        for _ in range(count // 4096):
            header.write(piece * 4096)
        header.write(piece * (count % 4096))


def apply_setup(line, workdir, launch):
    """Applies one setup line; returns a reason to skip the case, or None."""
    words = line.split()
    if words[0] == "posix-only":
        return "the condition exists only on POSIX" if launch["windows"] else None
    if words[0] == "linux-only":
        linux = sys.platform.startswith("linux") and not launch["windows"]
        return None if linux else "the condition exists only on Linux"
    if words[0] == "symlink":  # symlink NAME TARGET
        (workdir / words[1]).symlink_to(words[2])
    elif words[0] == "directory":  # directory NAME
        (workdir / words[1]).mkdir()
    elif words[0] == "mode":  # mode OCTAL NAME ("." is the working directory)
        os.chmod(workdir / words[2], int(words[1], 8))
    elif words[0] == "unprivileged":
        if os.geteuid() == 0:
            os.chmod(workdir, os.stat(workdir).st_mode | 0o005)
            launch["preexec"].append(drop_to_nobody)
            launch["copy_tool"] = True
    elif words[0] == "closed-descriptors":  # closed-descriptors N...
        launch["preexec"].append(functools.partial(close_descriptors, [int(w) for w in words[1:]]))
    elif words[0] == "stdout-to":  # stdout-to PATH
        launch["stdout"] = words[1]
    elif words[0] == "file-size-limit":  # file-size-limit BYTES
        launch["preexec"].append(functools.partial(limit_file_size, int(words[1])))
    elif words[0] == "padded-define":  # padded-define COLUMN NAME VALUE
        append_padded_define(workdir, int(words[1]), words[2], words[3])
    elif words[0] == "append":  # append COUNT TEXT
        append_repeated(workdir, int(words[1]), words[2])
    elif words[0] == "long-line":  # long-line BYTES
        long_line_header(workdir, int(words[1]))
    else:
        sys.exit(f"unknown setup line: {line}")
    return None


def fingerprints(workdir):
    """The digest of every regular file in workdir but conv.c."""
    digests = {}
    for path in sorted(workdir.rglob("*")):
        if path.is_file() and not path.is_symlink() and path.name != "conv.c":
            digest = hashlib.sha256()
            with open(path, "rb") as file:
                for block in iter(lambda: file.read(1 << 20), b""):
                    digest.update(block)
            digests[str(path.relative_to(workdir))] = digest.hexdigest()
    return digests


def take_reported_status(result):
    """Replaces the exit status by the one that report_exit_code.exe wrote as
    the last line of standard error, when it did."""
    match = re.search(rb"tabelsmid-exit-status: (\d+)\r?\n\Z", result.stderr)
    if match:
        result.returncode = int(match.group(1))
        result.stderr = result.stderr[: match.start()]


def compare(label, expected, actual, failures):
    if expected != actual:
        failures.append(f"{label} differs\n  expected: {expected!r:.2000}\n  actual:   {actual!r:.2000}")


def run_case(args):
    case = pathlib.Path(args.case)
    launch = {"windows": args.windows, "preexec": [], "stdout": None}
    scratch = pathlib.Path(tempfile.mkdtemp(prefix="tabelsmid-case-"))
    os.chmod(scratch, 0o755)
    workdir = scratch / "work"
    try:
        if (case / "before").is_dir():
            shutil.copytree(case / "before", workdir)
        else:
            workdir.mkdir()
        for line in read_bytes(case / "setup", b"").decode().splitlines():
            if line.strip():
                reason = apply_setup(line, workdir, launch)
                if reason:
                    print(f"SKIPPED: {reason}")
                    return 77
        untouched = fingerprints(workdir)
        arguments = (read_bytes(case / "args", b"kruisdef.h\nCONV.C\n").decode("utf-8")
                     .splitlines())
        tool = os.path.abspath(args.tool)
        if launch.get("copy_tool"):
            # The build folder may lie where nobody cannot reach (a clone in a
            # private temporary folder): nobody runs a copy in the scratch folder.
            tool = shutil.copy2(tool, scratch / os.path.basename(tool))
            os.chmod(tool, 0o755)
        command = shlex.split(args.emulator or "") + [tool] + arguments
        if args.windows and not arguments:
            print("The Windows build shows a message box here; without a display Wine takes"
                  " some 10 seconds to give up on it.")
        stdin_bytes = read_bytes(case / "stdin")
        preexec = launch["preexec"]
        stdout = open(launch["stdout"], "wb") if launch["stdout"] else subprocess.PIPE
        try:
            result = subprocess.run(
                command, cwd=workdir, input=stdin_bytes,
                stdin=None if stdin_bytes is not None else subprocess.DEVNULL,
                stdout=stdout, stderr=subprocess.PIPE, timeout=600,
                preexec_fn=(lambda: [step() for step in preexec]) if preexec else None)
        finally:
            if launch["stdout"]:
                stdout.close()
        if result.stdout is None:
            result.stdout = b""
        os.chmod(workdir, 0o755)
        return check_result(args, case, workdir, result, untouched)
    finally:
        os.chmod(scratch, 0o755)
        if workdir.exists():
            os.chmod(workdir, 0o755)
        shutil.rmtree(scratch, ignore_errors=True)


def check_result(args, case, workdir, result, untouched):
    stdout = result.stdout
    if args.windows:
        take_reported_status(result)
    conv = workdir / "conv.c"
    actual_conv = conv.read_bytes() if conv.is_file() and not conv.is_symlink() else None
    if args.update:
        return update_case(args, case, result, actual_conv)

    failures = []
    status_file = case / ("status-windows" if args.windows and (case / "status-windows").exists()
                          else "status")
    compare("exit status", int(read_bytes(status_file, b"0")), result.returncode, failures)
    stdout_file = case / ("stdout-windows" if args.windows and (case / "stdout-windows").exists()
                          else "stdout")
    expected_stdout = read_bytes(stdout_file, b"")
    if args.windows:
        expected_stdout = expected_stdout.replace(b"\n", b"\r\n")
    compare("stdout", expected_stdout, stdout, failures)
    if (case / "stderr").exists() and not args.windows:
        compare("stderr", read_bytes(case / "stderr"), result.stderr, failures)
    if not conv.is_symlink():
        compare("conv.c", read_bytes(case / "conv.c"), actual_conv, failures)
    compare("the files besides conv.c", untouched, fingerprints(workdir), failures)
    peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss if resource else 0
    if args.max_rss_kib and peak > args.max_rss_kib:
        failures.append(f"peak memory {peak} KiB is above {args.max_rss_kib} KiB")
    print(f"peak memory: {peak} KiB")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


def update_case(args, case, result, actual_conv):
    """Writes what the run did as the case's new expectations. A run of the
    Windows build leaves stdout and status, the POSIX build's, as they are: its
    standard output, with LF line ends, goes to stdout-windows and its status to
    status-windows, each only where it differs from the POSIX one."""
    status = result.returncode
    if args.windows:
        stdout = result.stdout.replace(b"\r\n", b"\n")
        if stdout.replace(b"\n", b"\r\n") != result.stdout:
            print("not updated: the Windows build's standard output has a line feed without"
                  " its CR, which an expected stdout with LF line ends cannot say")
            return 1
        posix_stdout = read_bytes(case / "stdout", b"")
        posix_status = int(read_bytes(case / "status", b"0"))
        write_or_remove(case / "stdout-windows", stdout if stdout != posix_stdout else None)
        write_or_remove(case / "status-windows",
                        f"{status}\n".encode() if status != posix_status else None)
    else:
        write_or_remove(case / "stdout", result.stdout or None)
        write_or_remove(case / "status", f"{status}\n".encode() if status else None)
    write_or_remove(case / "conv.c", actual_conv)
    print(f"updated {case}")
    return 0


def write_or_remove(path, content):
    """Writes content to path, or removes path when content is None."""
    if content is not None:
        path.write_bytes(content)
    elif path.exists():
        path.unlink()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tool", required=True, help="the tabelsmid executable")
    parser.add_argument("--emulator", help="command that runs the tool, such as wine")
    parser.add_argument("--windows", action="store_true", help="the tool is the Windows build")
    parser.add_argument("--max-rss-kib", type=int, default=MAX_RSS_KIB,
                        help="peak memory allowed for the tool; 0: not checked")
    parser.add_argument("--update", action="store_true", help="rewrite the expected files")
    parser.add_argument("case", help="the case folder")
    sys.exit(run_case(parser.parse_args()))


if __name__ == "__main__":
    main()
