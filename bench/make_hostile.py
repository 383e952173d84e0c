#!/usr/bin/env python3
"""Writes a header of about the given size that a hostile author could
write to make --check or --preprocess keep more memory: the bench measures
that their peak stays the same whatever the input.

  make_hostile.py OUTPUT MEBIBYTES KIND

KIND:
  defines-on-one-line    signal-group defines joined by lone CRs: one line
                         of the conversion holding a million directives
  undefs-on-one-line     #undef of a signal group, likewise
  pushes-on-one-line     #pragma push_macro of a signal group, likewise
  deep-nesting           #if 1 nested far past the 256 groups decided
  many-names             a million distinct names defined for conditions
  long-line              one line of blanks before a define
  long-comment           one block comment over the whole header
  nul-bytes              NUL bytes between defines
  splices                a define continued with backslash-newlines
"""

import argparse

START = b"/* k */\n#define SG01 1\n#define SG01_1 2\n"


def repeated(piece, size, end=b"\n"):
    return START + piece * max(1, (size - len(START)) // len(piece)) + end


def make(kind, size):
    if kind == "defines-on-one-line":
        return repeated(b"#define SG02 3\r", size)
    if kind == "undefs-on-one-line":
        return repeated(b"#undef SG02\r", size)
    if kind == "pushes-on-one-line":
        return repeated(b'#pragma push_macro("SG02")\r', size)
    if kind == "deep-nesting":
        half = b"#if 1\n" * (size // 14)
        return START + half + b"#define SG02 2\n" + b"#endif\n" * (size // 14)
    if kind == "many-names":
        lines = []
        total = len(START)
        number = 0
        while total < size:
            line = b"#define NAAM_%d %d\n" % (number, number)
            lines.append(line)
            total += len(line)
            number += 1
        return START + b"".join(lines) + b"#ifdef NAAM_1\n#define SG02 2\n#endif\n"
    if kind == "long-line":
        return START + b" " * size + b"#define SG02 2\n"
    if kind == "long-comment":
        return START + b"/*" + b"-" * size + b"*/\n#define SG02 2\n"
    if kind == "nul-bytes":
        return repeated(b"#define SG02 2\x00 x\n", size)
    if kind == "splices":
        return START + b"#define SG02 2 \\\n" + b"0 \\\n" * (size // 4) + b"0\n"
    raise SystemExit(f"unknown kind {kind}")


KINDS = ["defines-on-one-line", "undefs-on-one-line", "pushes-on-one-line", "deep-nesting",
         "many-names", "long-line", "long-comment", "nul-bytes", "splices"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output")
    parser.add_argument("mebibytes", type=float)
    parser.add_argument("kind", choices=KINDS)
    args = parser.parse_args()
    with open(args.output, "wb") as out:
        out.write(make(args.kind, int(args.mebibytes * (1 << 20))))


if __name__ == "__main__":
    main()
