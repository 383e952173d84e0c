"""Running a program, and the compiler's reading of a header: the macros
named SG.. that `CC -dM -E -undef -x c` lists."""

import re
import subprocess

COMPILER_FLAGS = ["-dM", "-E", "-undef", "-x", "c"]
HEADER_NAME = "kruisdef.h"
RUN_TIMEOUT = 600  # seconds; only a hang comes near it


def run(command, cwd, env=None):
    """Runs command in cwd: its status (None when it hangs), output and errors."""
    try:
        result = subprocess.run(command, cwd=cwd, stdin=subprocess.DEVNULL, env=env,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=RUN_TIMEOUT)
    except subprocess.TimeoutExpired:
        return None, b"", b"timed out"
    return result.returncode, result.stdout, result.stderr


DM_LINE = re.compile(rb"#define (SG[^\s(]*)(\([^)]*\))? ?(.*)")


def preprocess(compiler, folder, flags=()):
    """The compiler's SG macros of the header in folder (name, parameters,
    value), with the outside flags before it."""
    status, output, errors = run([compiler] + COMPILER_FLAGS + list(flags) + [HEADER_NAME], folder)
    macros = []
    for line in output.split(b"\n"):
        match = DM_LINE.fullmatch(line)
        if match:
            macros.append([part.decode("latin-1").strip() if part else "" for part in match.groups()])
    error = next((line for line in errors.decode("latin-1").splitlines() if "error" in line), "")
    return {"status": status, "macros": macros, "error": error[:200]}
