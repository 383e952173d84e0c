#!/usr/bin/env python3
"""Writes a reproducible synthetic kruisdef.h of about the given size.

  make_header.py OUTPUT MEBIBYTES [--crlf] [--seed N] [--kind KIND]

The same seed and size give the same bytes. KIND is the mix of lines:
  mixed     (default) about 30% signal-group defines, 50% detector defines and
            20% comments and other defines; every define is well formed
  orphans   detector defines only, whose signal groups never come: what
            --check has to keep until the end
  comments  comments, other defines and conditionals, no signal group or
            detector: what the compiler's reading of --check has to follow
"""

import argparse
import random


def header_lines(rng):
    """An endless run of header lines in the mix described above."""
    yield "/* kruisdef.h: synthetische kruising voor metingen */"
    while True:
        roll = rng.random()
        group = rng.randrange(1000)
        name = f"SG{group:02d}" if group < 100 and rng.random() < 0.8 else f"SG{group:03d}"
        spacing = " " * rng.randrange(1, 6)
        if roll < 0.3:
            yield f"#define {name}{spacing}{rng.randrange(1000)}"
        elif roll < 0.8:
            yield f"#define {name}_{rng.randrange(1, 100)}{spacing}{rng.randrange(257)}"
        elif roll < 0.9:
            yield f"/* detectoren van richting {rng.randrange(100)} */"
        else:
            yield f"#define TMAX_{rng.randrange(1000)}  {rng.randrange(10000)}"


def orphan_lines(rng):
    """Detectors without their signal groups."""
    yield "/* kruisdef.h: detectoren zonder signaalgroep */"
    while True:
        yield f"#define SG{rng.randrange(1000):03d}_{rng.randrange(100)}  {rng.randrange(257)}"


def comment_lines(rng):
    """Comments, other defines and conditionals that the header decides."""
    yield "/* kruisdef.h: commentaar en andere defines */"
    yield "#define SG01 1"
    yield "#define SG01_1 1"
    yield "#define MAXFASEN 4"
    open_groups = 0
    while True:
        roll = rng.random()
        if roll < 0.4:
            yield f"/* richting {rng.randrange(100)}: wachttijd en verlenggroen */"
        elif roll < 0.8:
            yield f"#define TMAX_{rng.randrange(1000)}  {rng.randrange(10000)}  // seconden"
        elif roll < 0.9 and open_groups < 3:
            open_groups += 1
            yield f"#if MAXFASEN > {rng.randrange(10)}"
        elif open_groups > 0:
            open_groups -= 1
            yield "#endif"


KINDS = {"mixed": header_lines, "orphans": orphan_lines, "comments": comment_lines}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output")
    parser.add_argument("mebibytes", type=float)
    parser.add_argument("--crlf", action="store_true", help="CR LF line ends (default LF)")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--kind", choices=sorted(KINDS), default="mixed")
    args = parser.parse_args()
    end = "\r\n" if args.crlf else "\n"
    target = int(args.mebibytes * (1 << 20))
    written = 0
    chunk = []
    with open(args.output, "w", encoding="ascii", newline="") as out:
        for line in KINDS[args.kind](random.Random(args.seed)):
            text = line + end
            chunk.append(text)
            written += len(text)
            if len(chunk) >= 4096 or written >= target:
                out.write("".join(chunk))
                chunk.clear()
            if written >= target:
                break


if __name__ == "__main__":
    main()
