#!/usr/bin/env python3
"""Checks run_case.py --update: the POSIX build's run sets stdout and status;
the Windows build's keeps them and records, with LF line ends, only what
differs in stdout-windows and status-windows, or refuses. A stand-in tool
plays the build: it prints the given bytes and reports its status as
report_exit_code.exe does."""

import pathlib
import shlex
import subprocess
import sys
import tempfile
import unittest

RUNNER = pathlib.Path(__file__).resolve().with_name("run_case.py")

FAKE_TOOL = """import sys
sys.stdout.buffer.write({stdout!r})
sys.stderr.write("tabelsmid-exit-status: {status}\\n")
sys.exit({status} & 255)
"""

# name, --windows, stdout, status, the case's files before, its files after
# (None: absent), the runner's exit status.
CASES = [
    ("windows: CR LF read as LF; only the status differs", True,
     b"a\r\nb\r\n", 300, {"stdout": b"a\nb\n", "status": b"255\n"},
     {"stdout": b"a\nb\n", "stdout-windows": None, "status": b"255\n",
      "status-windows": b"300\n"}, 0),
    ("windows: another stdout, and status 0 where POSIX has another", True,
     b"", 0, {"stdout": b"x\n", "status": b"3\n"},
     {"stdout": b"x\n", "stdout-windows": b"", "status": b"3\n", "status-windows": b"0\n"}, 0),
    ("windows: what no longer differs is removed", True,
     b"a\r\n", 7, {"stdout": b"a\n", "stdout-windows": b"b\n", "status": b"7\n",
                   "status-windows": b"300\n"},
     {"stdout": b"a\n", "stdout-windows": None, "status": b"7\n", "status-windows": None}, 0),
    ("windows: a line feed without CR refuses the update", True,
     b"a\nb\r\n", 300, {"status": b"255\n", "stdout": b"old\n"},
     {"stdout": b"old\n", "stdout-windows": None, "status": b"255\n", "status-windows": None}, 1),
    ("posix: stdout as it is, status 0 removes status", False,
     b"a\r\n", 0, {"status": b"2\n", "status-windows": b"300\n"},
     {"stdout": b"a\r\n", "status": None, "status-windows": b"300\n"}, 0),
]


class UpdateTest(unittest.TestCase):
    def test_update_writes_the_expectations_of_the_build_that_ran(self):
        for name, windows, stdout, status, before, after, exit_status in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as scratch:
                case = pathlib.Path(scratch, "case")
                (case / "before").mkdir(parents=True)
                (case / "before" / "kruisdef.h").write_bytes(b"#define SG01 1\n")
                for file, content in before.items():
                    (case / file).write_bytes(content)
                tool = pathlib.Path(scratch, "tool.py")
                tool.write_text(FAKE_TOOL.format(stdout=stdout, status=status))
                command = [sys.executable, str(RUNNER), "--tool", str(tool),
                           "--emulator", shlex.quote(sys.executable), "--update", str(case)]
                if windows:
                    command.insert(-1, "--windows")
                result = subprocess.run(command, capture_output=True, text=True)
                self.assertEqual(result.returncode, exit_status, result.stdout + result.stderr)
                for file, content in after.items():
                    path = case / file
                    self.assertEqual(path.read_bytes() if path.exists() else None, content, file)


if __name__ == "__main__":
    unittest.main()
