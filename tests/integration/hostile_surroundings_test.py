#!/usr/bin/env python3
"""Runs tabelsmid where build machines are rough, and checks that conv.c is
never torn or polluted and that a cut conv.c is always reported.

  hostile_surroundings_test.py --tool BUILD/tabelsmid SCENARIO

Scenarios:
  early-reader   a reader of standard output that leaves after one byte,
                 while more than 1 MiB of messages are still to come
  concurrent     eight runs on different headers appending to one conv.c
  piped-header   a header of several MB through a pipe, its check ending
                 early: converted whole, as from the file; with TMPDIR on a
                 small file system (root only) and on a folder nobody may
                 write, where even the checked part cannot be copied

POSIX only: elsewhere each scenario is skipped (exit 77).
"""

import argparse
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

CLOSING_LINE = b"}" + b" " * 53 + b"/* convFillTables */\r\n\r\n"
NOT_ALL_MESSAGES = b"Tabelsmid: de meldingen konden niet volledig worden geschreven\n"
SKIP = 77


class Failure(Exception):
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

    plain = scratch / "tmp"
    plain.mkdir()
    check_converted(plain, "plain TMPDIR")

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


SCENARIOS = {"early-reader": early_reader, "concurrent": concurrent,
             "piped-header": piped_header}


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
    finally:
        for folder in scratch.rglob("*"):
            if folder.is_dir() and not folder.is_symlink():
                os.chmod(folder, 0o755)
        shutil.rmtree(scratch, ignore_errors=True)
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
