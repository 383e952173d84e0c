#!/usr/bin/env python3
"""--preprocess converts a plain header exactly as a plain run does.

A header without any of the compiler's constructs -- its first line no
define, every define of the grammar's form on a line of its own, no comment
around one, no condition, no #undef, no name defined twice, every value
decimal -- is read the same by the conversion and by the compiler. For such
headers `tabelsmid --preprocess HEADER X` must write exactly what
`tabelsmid HEADER X` writes: the same standard output, the same status and
the same bytes appended to conv.c. The headers are generated, seeded, with
the layouts real headers have: LF or CR LF, blanks and tabs, blank lines,
comments and other defines on lines of their own, indexes up to the largest
a table holds (given twice, too), signal groups without detectors.

  preprocess_identity_test.py --tool BUILD/tabelsmid [--headers 300] [--seed 1]
"""

import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile

PROLOGUE = b"void convFillTables(void)\r\n{\r\n"


def make_header(rng):
    eol = rng.choice(["\n", "\r\n"])
    def gap():
        return rng.choice([" ", " ", "\t", "  ", " \t "])

    def edge():
        return rng.choice(["", " ", "\t"])

    lines = [rng.choice(["/* kruisdef.h */", "// kruispunt %d" % rng.randint(1, 99), ""])]
    groups = rng.sample(range(0, 1000), rng.randint(0, 12))
    names = set()

    def define(name, index):
        if name in names:
            return
        names.add(name)
        lines.append(f"{edge()}#define{gap()}{name}{gap()}{index}{edge()}")

    for group in groups:
        spelled = "SG%02d" % group if group < 100 and rng.random() < 0.8 else "SG%03d" % group
        define(spelled, rng.choice([rng.randint(0, 40), 999, 0]))
        for detector in rng.sample(range(0, 100), rng.choice([0, 0, 1, 2, 3])):
            detector_name = f"{spelled}_{detector}" if detector < 10 and rng.random() < 0.7 \
                else f"{spelled}_{detector:02d}"
            define(detector_name, rng.choice([rng.randint(0, 60), 256]))
        for _ in range(rng.choice([0, 0, 1])):
            lines.append(rng.choice(["", "/* richting */", "#define TMAX_%d %d" % (
                rng.randint(1, 99), rng.randint(0, 9999)), "int vast;"]))
    return (eol.join(lines) + eol).encode()


def run(tool, folder, arguments):
    with open(os.path.join(folder, "conv.c"), "wb") as conv:
        conv.write(PROLOGUE)
    result = subprocess.run([tool] + arguments, cwd=folder, capture_output=True, timeout=60)
    with open(os.path.join(folder, "conv.c"), "rb") as conv:
        return result.returncode, result.stdout, conv.read()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--tool", required=True)
    parser.add_argument("--headers", type=int, default=300)
    parser.add_argument("--seed", default="1")
    args = parser.parse_args()
    tool = os.path.abspath(args.tool)
    failures = 0
    work = tempfile.mkdtemp(prefix="preprocess-identity-")
    try:
        for number in range(args.headers):
            header = make_header(random.Random(f"{args.seed}:{number}"))
            outcomes = []
            for mode in ("plain", "preprocess"):
                folder = os.path.join(work, mode)
                os.makedirs(folder, exist_ok=True)
                with open(os.path.join(folder, "kruisdef.h"), "wb") as file:
                    file.write(header)
                options = ["--preprocess"] if mode == "preprocess" else []
                outcomes.append(run(tool, folder, options + ["kruisdef.h", "X"]))
            if outcomes[0] != outcomes[1]:
                failures += 1
                if failures <= 3:
                    print(f"header {number} differs:\n{header.decode()}")
                    for what, plain, preprocessed in zip(("status", "stdout", "conv.c"), *outcomes):
                        if plain != preprocessed:
                            print(f"  {what}: plain {plain!r}\n  {' ' * len(what)}  --preprocess {preprocessed!r}")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f"{args.headers} headers, {failures} converted otherwise by --preprocess")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
