#!/usr/bin/env python3
"""Differential test of `tabelsmid --check` against the C compiler's preprocessor.

The conversion reads kruisdef.h line by line; the controller's C compiler
reads the same file through the C preprocessor. Wherever `--check` passes a
header, the two must agree:

    For every header without #include that the compiler preprocesses without
    error (`CC -dM -E -undef -x c HEADER` exits 0; warnings are fine): if
    `tabelsmid --check HEADER` exits 0, then `tabelsmid HEADER X`, run in a
    folder without conv.c, exits 0 and appends exactly the statements that
    the compiler's reading implies, and nothing else.

The compiler's reading is what -dM lists: each macro named SG + 2 or 3 digits
whose value is one integer constant as C reads it (decimal, octal with a
leading 0, hexadecimal; `08` is none) gives `convSGItoSGN[value] = group`;
each SG + 2 or 3 digits + `_` + 1 or 2 digits gives `convDTItoSGN[value] =
group` and `convDTItoDTN[value] = detector`; any other macro whose name
begins with SG leaves no valid conversion, so such a header must not pass.
The statements are compared as multisets: the conversion writes them in line
order, the compiler's reading has none.

The headers come from the generator below: a plausible kruisdef.h (a comment
line, signal groups, detectors) with one of the FORMS put in, and mixes of two
to four forms. It is seeded and deterministic, so a header is known by its
number, and a longer run repeats the headers of a shorter one. The compiler's
side is cached in the build folder, keyed by the header's bytes and the
compiler's identity; the tool runs every time.

The run fails on a promise violation; on --check passing a header of a form
marked "flag" (a define inside a raw string literal, which GCC and Clang read
differently, must be flagged whichever compiler judges); and on a false alarm
(--check flags a header whose conversion exits 0 and agrees with the compiler
exactly) in a header made only of forms marked "silent". False alarms of other
forms are reported, not failed; forms marked "finding" hold what --check
reports for its own sake (a name or an index given twice).

  differential_test.py --tool BUILD/tabelsmid --compiler cc --work DIR
                       [--cache DIR] [--headers 2000] [--seed 1] [--jobs 2]
  differential_test.py --self-check --tool BUILD/tabelsmid --compiler cc --work DIR
        judges stand-in tools: one that converts exactly the compiler's reading
        must pass; one whose check never flags, one whose check always flags and
        one that writes a statement twice must fail; and checks the parsing of
        the compiler's values and of conv.c on a table of cases

Exit status: 0 passed, 1 failed, 77 skipped (no usable C compiler).
"""

import argparse
import collections
import hashlib
import json
import multiprocessing
import os
import random
import re
import shutil
import subprocess
import sys
import time

SKIPPED = 77
SCRIPT = os.path.abspath(__file__)
COMPILER_FLAGS = ["-dM", "-E", "-undef", "-x", "c"]
CACHE_FORMAT = "differential cache 1"
HEADER_NAME = "kruisdef.h"
RUN_TIMEOUT = 600  # seconds; only a hang comes near it
SHOWN_FAILURES = 8

SILENT = "silent"    # must pass --check silently where both readings agree
FLAG = "flag"        # --check must flag it, whichever compiler judges
FINDING = "finding"  # holds something --check reports for its own sake


# ------------------------------------------------------------------ headers

class Header:
    """A kruisdef.h being made: the skeleton's lines in blocks, to which the
    forms add blocks of their own (never inside another block), and how the
    lines are joined. Names and indexes that forms ask for are fresh: no
    other define of the header has them, so only the form can make --check
    speak."""

    def __init__(self, rng, index_base):
        self.rng = rng
        self.eol = rng.choice(["\r\n", "\n"])  # None: each line its own, LF or CR LF
        self.bom = False
        self.guard = None  # (opening lines, closing line, stands before the first line)
        self.trailer = ""  # after the last line end
        self.last = ("", "")  # name and value of the define a form made or picked last
        self._make_skeleton(index_base)

    # The skeleton: 2 to 12 signal groups below 40, up to 4 detectors each,
    # indexes counted from the base, in one of a few layouts.
    def _make_skeleton(self, base):
        rng = self.rng
        self.base = base
        numbers = sorted(rng.sample(range(1, 40), rng.randint(2, 12)))
        spelling = "SG%03d" if rng.random() < 0.15 else "SG%02d"
        indexes = list(range(base, base + len(numbers)))
        if rng.random() < 0.2:
            rng.shuffle(indexes)
        self.groups = [(spelling % number, number, index) for number, index in zip(numbers, indexes)]
        self.used_groups = set(numbers)
        self.used_detectors = set()
        self.detectors = []  # (name, group number, detector number); indexes count from the base
        two_digits = rng.random() < 0.1
        for name, number, _ in self.groups:
            for detector in sorted(rng.sample(range(1, 13), rng.choice([0, 1, 1, 2, 2, 3, 4]))):
                self._add_skeleton_detector(name, number, detector, two_digits)
        if not self.detectors:
            self._add_skeleton_detector(self.groups[0][0], self.groups[0][1], 1, two_digits)
        self.next_sg_index = base + len(self.groups) + rng.randint(0, 3)
        self.next_dt_index = base + len(self.detectors) + rng.randint(0, 3)
        self.group_on_line_one = False
        self.style = (rng.choice(["", "", "", "", "  "]),   # before the '#'
                      rng.choice([" ", " ", "\t"]),          # after "define"
                      rng.choice([0, 0, 10, 14]),            # column of the value
                      rng.random() < 0.4,                    # detectors below their group
                      rng.random() < 0.5)                    # counts defined first
        self.first_line = rng.choice(["/* kruisdef.h -- kruispunt K%d */",
                                      "/* KRUISDEF.H  signaalgroepen en detectoren, K%d */",
                                      "// kruispunt %d: nummering"]) % rng.randint(1, 999)
        self.blocks = [[line] for line in self._skeleton_lines()]

    def _add_skeleton_detector(self, group_name, group, detector, two_digits):
        spelled = "%02d" % detector if two_digits else str(detector)
        self.detectors.append((f"{group_name}_{spelled}", group, detector))
        self.used_detectors.add((group, detector))

    def detector_index(self, position):
        return self.base + position

    def _skeleton_lines(self):
        lead, gap, column, by_group, counts = self.style
        dt_indexes = {detector[0]: self.detector_index(position)
                      for position, detector in enumerate(self.detectors)}

        def define(name, value):
            if column:
                return f"{lead}#define{gap}{name.ljust(column)} {value}"
            return f"{lead}#define{gap}{name}{gap}{value}"

        lines = []
        if counts:
            lines += [f"#define AANTAL_FC {len(self.groups)}",
                      f"#define AANTAL_DET {len(self.detectors)}", ""]
        detector_lines = {number: [] for _, number, _ in self.groups}
        for name, group, _ in self.detectors:
            detector_lines[group].append(define(name, dt_indexes[name]))
        group_lines = {number: [] if self.group_on_line_one else [define(name, index)]
                       for name, number, index in self.groups}
        if by_group:
            for _, number, _ in self.groups:
                lines += group_lines[number] + detector_lines[number] + [""]
        else:
            lines.append("/* Signaalgroepen */")
            lines += [line for _, number, _ in self.groups for line in group_lines[number]]
            lines += ["", "/* Detectoren */"]
            for _, number, _ in self.groups:
                lines += detector_lines[number]
        return lines

    def move_first_group_to_line_one(self):
        """The first signal group's define becomes line 1; its detectors stay
        below, and no other group or detector."""
        name, number, index = self.groups[0]
        self.groups = self.groups[:1]
        self.detectors = [d for d in self.detectors if d[1] == number]
        if not self.detectors:
            self._add_skeleton_detector(name, number, 1, False)
        self.group_on_line_one = True
        self.first_line = f"#define {name} {index}"
        self.blocks = [[line] for line in self._skeleton_lines()]

    # Fresh names and indexes for the forms.
    def fresh_group_name(self):
        number = self.rng.choice([n for n in range(40, 100) if n not in self.used_groups])
        self.used_groups.add(number)
        return "SG%02d" % number

    def fresh_detector_name(self):
        name, number, _ = self.rng.choice(self.groups)
        detector = self.rng.choice([d for d in range(13, 100)
                                    if (number, d) not in self.used_detectors])
        self.used_detectors.add((number, detector))
        return f"{name}_{detector}"

    def fresh_sg_index(self):
        self.next_sg_index += 1
        return str(self.next_sg_index - 1)

    def fresh_dt_index(self):
        self.next_dt_index += 1
        return str(self.next_dt_index - 1)

    def _pick_group(self):
        name, _, index = self.rng.choice(self.groups)
        self.last = (name, str(index))

    def _pick_detector(self):
        position = self.rng.randrange(len(self.detectors))
        self.last = (self.detectors[position][0], str(self.detector_index(position)))

    def _other_spelling(self):
        """The last picked name spelled otherwise: SG03 and SG003, SG03_1 and SG03_01."""
        name = self.last[0]
        match = re.fullmatch(r"SG(\d+)(?:_(\d+))?", name)
        group, detector = match.group(1), match.group(2)
        if detector is not None and len(detector) == 1:
            return f"SG{group}_0{detector}"
        group = "%03d" % int(group) if len(group) == 2 else "%02d" % int(group)
        return f"SG{group}" + (f"_{detector}" if detector is not None else "")

    # Placeholders in a form's lines, expanded left to right:
    #   {D} a fresh define "NAME INDEX", of a signal group or of a detector;
    #   {G} and {T} one of a signal group, of a detector (of a skeleton group);
    #   {g} {t} a fresh name alone; {i} {j} a fresh signal-group, detector index;
    #   {S} {U} the name of a skeleton group, detector ({pickS} {pickU}: chosen, not written);
    #   {name} {value} of the last define made ({D} {G} {T}) or chosen;
    #   {alt} the chosen name spelled otherwise; {taken_i} {taken_j} an index a
    #   skeleton group, detector holds.
    def expand(self, template):
        return re.sub(r"\{(\w+)\}", lambda match: self._placeholder(match.group(1)), template)

    def _placeholder(self, key):
        if key == "D":
            key = self.rng.choice("GGT")
        if key == "G":
            self.last = (self.fresh_group_name(), self.fresh_sg_index())
            return " ".join(self.last)
        if key == "T":
            self.last = (self.fresh_detector_name(), self.fresh_dt_index())
            return " ".join(self.last)
        if key in ("S", "pickS"):
            self._pick_group()
            return self.last[0] if key == "S" else ""
        if key in ("U", "pickU"):
            self._pick_detector()
            return self.last[0] if key == "U" else ""
        if key == "taken_i":
            return str(self.rng.choice(self.groups)[2])
        if key == "taken_j":
            return str(self.detector_index(self.rng.randrange(len(self.detectors))))
        simple = {"g": self.fresh_group_name, "t": self.fresh_detector_name,
                  "i": self.fresh_sg_index, "j": self.fresh_dt_index,
                  "name": lambda: self.last[0], "value": lambda: self.last[1],
                  "alt": self._other_spelling}
        return simple[key]()

    def insert(self, template, at_end=False):
        lines = [self.expand(line) for line in template]
        position = len(self.blocks) if at_end else self.rng.randint(0, len(self.blocks))
        self.blocks.insert(position, lines)

    def render(self):
        lines = [line for block in self.blocks for line in block]
        lines.insert(0, self.first_line)
        if self.guard:
            opening, closing, before_first_line = self.guard
            lines[1 - before_first_line:1 - before_first_line] = opening
            lines.append(closing)
        if self.eol is None:
            text = "".join(line + self.rng.choice(["\n", "\r\n"]) for line in lines)
        else:
            text = "".join(line + self.eol for line in lines)
        return (b"\xef\xbb\xbf" if self.bom else b"") + (text + self.trailer).encode("latin-1")


def insert(*templates, at_end=False, index_base=None):
    """A form that puts one of these blocks of lines somewhere in the header."""
    def make(header):
        header.insert(header.rng.choice(templates), at_end)
    make.index_base = index_base
    return make


def whole_header(**settings):
    """A form that changes how the whole header is written."""
    def make(header):
        for key, value in settings.items():
            setattr(header, key, value)
    return make


def include_guard(*openings):
    def make(header):
        closing = header.rng.choice(["#endif", "#endif /* KRUISDEF_H */", "#endif // KRUISDEF_H"])
        opening = [header.rng.choice(openings), "#define KRUISDEF_H"]
        header.guard = (opening, closing, header.rng.random() < 0.3)
    return make


NESTED_CONDITIONS = ["#if 0", "#if 1", "#if 2 > 1", "#if 1 && 0", "#if (3 - 3)", "#if !0",
                     "#if 0x10 == 16", "#if 010 == 10", "#ifdef NESTED_OPTION",
                     "#ifndef NESTED_OPTION", "#if defined(NESTED_OPTION) || 0"]


def nested_conditionals(header):
    """Decided conditions two to four deep, with defines at every level and in
    #elif and #else branches."""
    rng = header.rng

    def conditional(depth):
        lines = [rng.choice(NESTED_CONDITIONS), header.expand("#define {D}")]
        if depth > 1:
            lines += conditional(depth - 1)
        if rng.random() < 0.4:
            lines += ["#elif " + rng.choice(["0", "1", "1 + 1 == 2"]), header.expand("#define {D}")]
        if rng.random() < 0.5:
            lines += ["#else", header.expand("#define {D}")]
            if depth > 1 and rng.random() < 0.5:
                lines += conditional(depth - 1)
        return lines + ["#endif"]

    header.insert(["#define NESTED_OPTION"] + conditional(rng.randint(2, 4)))


def continuation_in_name(header):
    """A backslash-newline inside the name or inside "define"."""
    name, index = header.fresh_group_name(), header.fresh_sg_index()
    cut = header.rng.randint(1, len(name) - 1)
    header.insert(header.rng.choice([
        ["#define " + name[:cut] + "\\", name[cut:] + " " + index],
        ["#def\\", "ine " + name + " " + index],
        ["#\\", "define " + name + " " + index],
        ["#define " + name + "_\\", "3 " + header.fresh_dt_index()],
    ]))


def long_line(header):
    """A line longer than the 65,535 characters the conversion keeps, with a
    define on it past them (or across, or on the next line)."""
    rng = header.rng
    define = header.expand("#define {D}")
    width = rng.choice([65535 - 12, 65535 - 1, 65535, 65536, 65600,
                        rng.randint(65536, 70000), 140000])
    header.insert(rng.choice([
        [" " * width + define],
        ["\t" * width + define],
        ["/*" + "-" * width + "*/ " + define],
        ["/*" + " fase #2" * (width // 8) + " */ " + define],
        ["/*" + "-" * width + "*/", define],
        [define + " /*" + " " * width + "*/"],
    ]))


def ctrl_z(header):
    """A Ctrl-Z byte, which ends the conversion's input but not the compiler's."""
    variant = header.rng.randrange(4)
    if variant == 3:
        header.trailer = "\x1a"  # at the very end: both readings agree
        return
    header.insert([["\x1a", "#define {D}"], ["/* einde \x1a */", "#define {D}"],
                   ["#define {D}\x1a", "#define {D}"]][variant])


def only_group_on_line_one(header):
    """`#define SG01 1` on line 1, its detectors below, no other group."""
    header.move_first_group_to_line_one()


only_group_on_line_one.goes_first = True

Form = collections.namedtuple("Form", "name expect what make")

# Every form a header may hold, as documentation and as the generator's table.
# A form puts a block of lines (one of the variants, placeholders as in
# Header.expand) into the skeleton, or changes the whole header.
FORMS = [
    # Comments
    Form("block-comment-define", "", "a define inside /* */ across lines", insert(
        ["/* oud:", "#define {D}", "*/"], ["/*", " * #define {D}", " */"],
        ["/* #define {D}", "   #define {D} */"], ["#define {D} /* begin", "#define {D}", "einde */"])),
    Form("comment-holding-unread-define", SILENT, "a comment holding a define neither reading takes",
         insert(["/* # define {D} */"], ["/*", "   # define {D}", "*/"], ["// # define {D}"],
                ["/* {g} is vervallen */"])),
    Form("comment-lines", SILENT, "comments on lines of their own", insert(
        ["/* ------------------------------------------------ */"], ["// fasecyclus 2"],
        ["/*", " * Signaalgroepen van de noordtak", " */"], ["/** detectie */", "// lussen"],
        ["\t/* ingesprongen */"])),
    Form("comment-after-value", SILENT, "a value followed only by a comment", insert(
        ["#define {D} /* fase 2 */"], ["#define {D} // fase 2"], ["#define {D}\t/* a_b */"],
        ["#define {D} /* begin", "   vervolg */"], ["#define {D}/* vast */"])),
    Form("comment-before-hash", "", "a comment before the '#' (`/* fase #2 */ #define SG02 2`)", insert(
        ["/* fase #2 */ #define {D}"], ["/* fase 2 */ #define {D}"], ["/* a */ /* #b */ #define {D}"],
        ["/*", "*/ #define {D}"])),
    Form("comment-inside-directive", "", "a comment inside the directive", insert(
        ["#/**/define {D}"], ["#define/**/{D}"], ["#define {g} /* index */ {i}"],
        ["#define {g}/*", "*/{i}"])),
    Form("line-comment-backslash", "", "a backslash at the end of a // comment", insert(
        ["// zie ook \\", "#define {D}"], ["#define {D} // let op \\", "#define {D}"],
        ["// \\  ", "#define {D}"])),
    # Conditionals
    Form("if0-define", "", "a define inside #if 0", insert(
        ["#if 0", "#define {D}", "#endif"], ["#if 0", "#define {D}", "#define {D}", "#endif"],
        ["#if (0)", "#define {D}", "#endif"], ["#if 1 - 1", "#define {D}", "#endif /* oud */"],
        ["#if 0x0", "#define {D}", "#endif"])),
    Form("if0-without-sg-define", SILENT, "#if 0 holding no define that either reading takes", insert(
        ["#if 0", "#define OUDE_OPTIE 1", "#endif"], ["#if 0", "# define {D}", "#endif"],
        ["#if 0", "/* #define weg */", "#endif"], ["#if 0", "#endif"])),
    Form("if1", SILENT, "#if 1 around defines", insert(
        ["#if 1", "#define {D}", "#endif"], ["#if 1", "#define {D}", "#define {D}", "#endif"],
        ["#if 1 /* altijd */", "#define {D}", "#endif"],
        ["#if 1", "#define {D}", "#else", "#define OUDE_OPTIE 1", "#endif"])),
    Form("else-of-if0", "", "defines in #if 0 and its #else", insert(
        ["#if 0", "#define {D}", "#else", "#define {D}", "#endif"],
        ["#if 0", "#define {G}", "#else", "#define {name} {i}", "#endif"])),
    Form("else-of-if0-clean", SILENT, "the #else of an #if 0 that holds no SG define", insert(
        ["#if 0", "#define OUDE_OPTIE 1", "#else", "#define {D}", "#endif"],
        ["#if 0", "#else", "#define {D}", "#endif"])),
    Form("nested-conditionals", "", "decided conditions nested, with #elif and #else", nested_conditionals),
    Form("elif", "", "#elif branches", insert(
        ["#if 0", "#define {D}", "#elif 1", "#define {D}", "#else", "#define {D}", "#endif"],
        ["#if 1", "#define {D}", "#elif 1", "#define {D}", "#endif"],
        ["#if 0", "#elif 0", "#define {D}", "#endif"], ["#if 0", "#elif 2 > 1", "#define {D}", "#endif"])),
    Form("ifdef-ifndef", "", "#ifdef and #ifndef of names the header defines or #undefs", insert(
        ["#define OPTIE_A", "#ifdef OPTIE_A", "#define {D}", "#endif"],
        ["#define OPTIE_A 1", "#ifndef OPTIE_A", "#define {D}", "#endif"],
        ["#ifdef {S}", "#define {D}", "#endif"], ["#ifndef {S}", "#define {D}", "#endif"],
        ["#define OPTIE_A", "#undef OPTIE_A", "#ifdef OPTIE_A", "#define {D}", "#else", "#define {D}",
         "#endif"])),
    Form("elifdef-elifndef", "", "#elifdef and #elifndef (older compilers reject them)", insert(
        ["#define OPTIE_B", "#if 0", "#define {D}", "#elifdef OPTIE_B", "#define {D}", "#endif"],
        ["#define OPTIE_B", "#if 0", "#elifndef OPTIE_B", "#define {D}", "#else", "#define {D}", "#endif"],
        ["#ifdef OPTIE_X", "#elifdef OPTIE_X", "#else", "#define {D}", "#endif"])),
    Form("condition-on-header-names", "",
         "conditions on names the header defined (`#define N 2`, `#if N > 1`)", insert(
        ["#define N 2", "#if N > 1", "#define {D}", "#endif"],
        ["#define N 2", "#if N == 3", "#define {D}", "#endif"],
        ["#define N 2", "#if defined(N) && N >= 2", "#define {D}", "#endif"],
        ["#define N 010", "#if N == 8", "#define {D}", "#endif"],
        ["#define N 2", "#undef N", "#if N", "#define {D}", "#endif"],
        ["#define N 2", "#if !defined N || (N - 1) < 1", "#define {D}", "#else", "#define {D}", "#endif"])),
    Form("undecided-condition", "", "conditions the header does not decide (`#ifdef BUILD_OPTION`)", insert(
        ["#ifdef BUILD_OPTION", "#define {D}", "#endif"], ["#ifndef BUILD_OPTION", "#define {D}", "#endif"],
        ["#if VERSIE > 2", "#define {D}", "#endif"],
        ["#if defined(PC_SIM)", "#define {D}", "#else", "#define {D}", "#endif"],
        ["#define M 2", "#if M * 2 > 3", "#define {D}", "#endif"], ["#if 1u", "#define {D}", "#endif"])),
    Form("stray-else-endif", "", "#else, #elif or #endif without #if", insert(
        ["#else"], ["#endif"], ["#elif 1", "#define {D}"], ["#if 0", "#endif", "#endif"])),
    Form("unclosed-if", "", "an #if never closed", insert(
        ["#if 1", "#define {D}"], ["#ifdef BUILD_OPTION", "#define {D}"], ["#if 0"], at_end=True)),
    Form("undef", "", "#undef of a converted name (and of another spelling)", insert(
        ["#define {G}", "#undef {name}"], ["#undef {S}"], ["#define {T}", "/* vervallen */", "#undef {name}"],
        ["{pickS}#undef {alt}"], ["#undef {S}", "#define {name} {i}"], ["#undef {g}"])),
    Form("pragma-push-pop", "", "#pragma push_macro / pop_macro", insert(
        ['#pragma push_macro("{S}")', "#undef {name}", "#define {name} {i}", '#pragma pop_macro("{name}")'],
        ['#pragma push_macro("{S}")', "#undef {name}"],
        ['#pragma push_macro("AANTAL_FC")', "#undef AANTAL_FC", '#pragma pop_macro("AANTAL_FC")'],
        ["#define {G}", '#pragma push_macro("{name}")', "#undef {name}", '#pragma pop_macro("{name}")'])),
    # Values
    Form("octal-index", "", "an index with a leading 0 (`014`, `08`, `007`, `00`)", insert(
        ["#define {g} 014"], ["#define {g} 08"], ["#define {g} 007"], ["#define {g} 00"],
        ["#define {t} 010"], ["#define {t} 09"], ["#define {t} 0377"], index_base=40)),
    Form("index-notation", "", "hexadecimal, a suffix, a floating constant", insert(
        ["#define {g} 0x1F"], ["#define {g} 0X0c"], ["#define {g} 7u"], ["#define {t} 12L"],
        ["#define {g} 1e1"], index_base=40)),
    Form("value-more-tokens", "", "a value of more tokens (`7 8`, `12 +1`, `(3)`)", insert(
        ["#define {g} {i} 8"], ["#define {g} {i} +1"], ["#define {g} ({i})"], ["#define {t} {j}+0"],
        ["#define {g} {i} /* x */ 1"], ["#define {g} -{i}"], ["#define {g} {i};"])),
    Form("value-continuation", "", "a value continued with backslash-newline", insert(
        ["#define {g} {i} \\", "  + 1"], ["#define {g} \\", "  {i}"], ["#define {g} {i}\\", ""],
        ["#define {g} {i} \\   ", "  + 1"], ["#define {t} {j} \\\t", "/* vervolg */"],
        ["#define {g} {i} \\", "#define {D}"])),
    Form("continuation-in-name", "", "backslash-newline inside the name or inside `define`",
         continuation_in_name),
    Form("name-too-long", "", "`SG1000 5`, `SG0377`: SG and four digits or more", insert(
        ["#define SG1000 {i}"], ["#define SG0377"], ["#define SG12345 {i}"], ["#define {g}00 {i}"])),
    Form("neither-form-name", "", "SG names of neither form (`SGMAX`, `SG03_123`, `SG_X`)", insert(
        ["#define SGMAX {i}"], ["#define SG03_123 {j}"], ["#define SG_X 1"], ["#define SG3 {i}"],
        ["#define {g}_ {j}"], ["#define SGROEPEN 12"], ["#define {g}(x) x"], ["#define {g}"],
        ['#define {g} "{i}"'])),
    Form("duplicate-name", FINDING, "a name given twice (SG03 and SG003; the same spelling again)", insert(
        ["#define {S} {value}"], ["#define {S} {i}"], ["{pickS}#define {alt} {value}"],
        ["{pickS}#define {alt} {i}"], ["#define {U} {value}"], ["{pickU}#define {alt} {j}"])),
    Form("duplicate-index", FINDING, "an index given twice", insert(
        ["#define {g} {taken_i}"], ["#define {t} {taken_j}"], ["#define {G}", "#define {g} {value}"])),
    # Lines and bytes
    Form("lone-cr", "", "a lone CR inside a line", insert(
        ["#define {D}\r#define {D}"], ["/* fase */\r#define {D}"], ["#define {D}\r"], ["\r#define {D}"])),
    Form("cr-line-ends", "", "the whole header with lone CR line ends", whole_header(eol="\r")),
    Form("mixed-line-ends", "", "LF and CR LF line ends mixed", whole_header(eol=None)),
    Form("long-line", "", "a line past 65,535 characters with a define on it", long_line),
    Form("ctrl-z", "", "a Ctrl-Z byte followed by defines (or at the very end)", ctrl_z),
    Form("nul-bytes", "", "NUL bytes", insert(
        ["/* \x00 */"], ["#define {D}\x00"], ["#define {g}\x00 {i}"], ["\x00#define {D}"],
        ["#define {g} {i}\x00 /* x */"])),
    Form("bom", SILENT, "a UTF-8 byte-order mark at the start", whole_header(bom=True)),
    Form("define-on-line-1", "", "the only signal group's define on line 1", only_group_on_line_one),
    # Spellings of the directive
    Form("digraph", "", "`%:define` and other digraph directives", insert(
        ["%:define {D}"], ["%:define SGMAX 1"], ["%: define {D}"], ["%:if 0", "#define {D}", "%:endif"],
        ["#if 0", "#define {D}", "%:else", "#define {D}", "#endif"])),
    Form("hash-spacing", "", "blanks around `define` (`# define`, `#  defineSG07 7`, `#\\fdefine`)", insert(
        ["# define {D}"], ["#  define {D}"], ["#\tdefine {D}"], ["#\fdefine {D}"], ["#  defineSG07 7"],
        ["   #define {D}"], ["#define\t{D}"], ["#\vdefine {D}"])),
    Form("trigraph", "", "trigraphs, which the compilers' default mode ignores", insert(
        ["??=define {D}"], ["#define {D} ??/", "#define {D}"])),
    # Literals
    Form("string-literals", "", "string and character literals holding `/*` or `#define`", insert(
        ['static const char *kruispunt = "/* K101";'], ['static const char *s = "#define {D}";'],
        ["static const char c = '#'; #define {D}"], ["int c = '/*';", "#define {D}", "/* */"],
        ['static const char *t = "\\"#define {D}";'])),
    Form("unterminated-string", "", "a quote never closed, or a string continued over lines", insert(
        ['static const char *s = "K101', "#define {D}"], ['#define NAAM "K101', "#define {D}"],
        ['static const char *s = "abc\\', '#define {D}";'], ["static char c = 'x", "#define {D}"])),
    Form("raw-string", FLAG, "a define inside a raw string literal (GCC and Clang differ)", insert(
        ['static const char *r = R"(', "#define {D}", ')";'],
        ['static const char *r = R"x(', "#define {D}", ')x";'],
        ['static const char *r = u8R"(#define {D})";'])),
    # Include guards
    Form("include-guard-ifndef", SILENT, "#ifndef X / #define X around the whole header",
         include_guard("#ifndef KRUISDEF_H", "#  ifndef KRUISDEF_H")),
    Form("include-guard-if-not-defined", SILENT, "#if !defined(X) / #define X around the whole header",
         include_guard("#if !defined(KRUISDEF_H)", "#if !defined KRUISDEF_H",
                       "#if ! defined ( KRUISDEF_H )")),
]
FORM_BY_NAME = {form.name: form for form in FORMS}
MIX = "mix"


def header_forms(number):
    """Which forms header `number` holds: three headers in four hold one form,
    in turn; the fourth holds two to four."""
    if number % 4 == 3:
        rng = random.Random(f"mix:{number}")
        return tuple(sorted(rng.sample([form.name for form in FORMS], rng.randint(2, 4))))
    return (FORMS[(number - number // 4) % len(FORMS)].name,)


def number_of_single(form_index, turn=0):
    """The number of the header that holds only FORMS[form_index], its turn-th."""
    single = turn * len(FORMS) + form_index
    return single // 3 * 4 + single % 3


def make_header(seed, number):
    forms = [FORM_BY_NAME[name] for name in header_forms(number)]
    rng = random.Random(f"{seed}:{number}")
    bases = [form.make.index_base for form in forms if getattr(form.make, "index_base", None)]
    header = Header(rng, max(bases) if bases else rng.choice([0, 0, 1]))
    for form in sorted(forms, key=lambda form: not getattr(form.make, "goes_first", False)):
        form.make(header)
    return header.render()


# ------------------------------------------------------------------ judging

GROUP_NAME = re.compile(r"SG([0-9]{2,3})")
DETECTOR_NAME = re.compile(r"SG([0-9]{2,3})_([0-9]{1,2})")
INTEGER = re.compile(r"(0[xX][0-9a-fA-F]+|0[0-7]*|[1-9][0-9]*)(?:[uU](?:ll|LL|[lL])?|(?:ll|LL|[lL])[uU]?)?")
STATEMENT = re.compile(rb"   conv(?:SGItoSGN|DTItoSGN|DTItoDTN)\[[0-9]+\] = [0-9]+;")
# What conv.c holds besides the statements: the headings and the closing line.
LAYOUT_LINES = {b"", b"/* Vul signaalgroep conversie tabel */", b" /* Vul detector conversie tabel */",
                b" /* ---------------------------- */",
                b"}                                                     /* convFillTables */"}


def integer_value(text):
    """The value of an integer constant as C reads it, or None for anything else."""
    match = INTEGER.fullmatch(text)
    if not match:
        return None
    digits = match.group(1)
    if digits[:2] in ("0x", "0X"):
        return int(digits, 16)
    return int(digits, 8) if digits.startswith("0") else int(digits)


def compiler_reading(macros):
    """The statements that the compiler's SG macros imply, as a multiset, and
    what leaves no valid conversion."""
    statements, problems = collections.Counter(), []
    for name, parameters, value in macros:
        group, detector = GROUP_NAME.fullmatch(name), DETECTOR_NAME.fullmatch(name)
        index = integer_value(value)
        if parameters:
            problems.append(f"{name}{parameters} is a function-like macro")
        elif not (group or detector):
            problems.append(f"{name} fits neither SGnn nor SGnn_d")
        elif index is None:
            problems.append(f"{name} is '{value}', not one integer constant")
        elif group:
            statements[f"   convSGItoSGN[{index}] = {int(group.group(1))};"] += 1
        else:
            statements[f"   convDTItoSGN[{index}] = {int(detector.group(1))};"] += 1
            statements[f"   convDTItoDTN[{index}] = {int(detector.group(2))};"] += 1
    return statements, problems


def conversion_output(conv):
    """The statements in what the conversion appended to an absent conv.c, as
    a multiset, and the lines that are neither statements nor layout."""
    statements, others = collections.Counter(), []
    if not conv:
        return statements, others
    lines = conv.split(b"\r\n")
    if lines[-1]:
        others.append(repr(lines[-1]) + " (no CR LF at the end)")
    for line in lines[:-1]:
        if STATEMENT.fullmatch(line):
            statements[line.decode("ascii")] += 1
        elif line not in LAYOUT_LINES:
            others.append(repr(line))
    return statements, others


Verdict = collections.namedtuple("Verdict", "differ passed violation false_alarm")


def judge(macros, check_status, conv_status, conv, must_flag=False):
    """The verdict on one header that the compiler accepted."""
    expected, problems = compiler_reading(macros)
    converted, others = conversion_output(conv)
    differences = []
    if conv_status != 0:
        differences.append(f"the conversion exited with status {conv_status}")
    differences += ["the compiler's reading leaves no valid conversion: " + p for p in problems]
    differences += ["- " + statement + "   (compiler, not converted)"
                    for statement in sorted((expected - converted).elements())]
    differences += ["+ " + statement + "   (converted, not the compiler's)"
                    for statement in sorted((converted - expected).elements())]
    differences += ["conv.c also holds " + line for line in others]
    passed = check_status == 0
    violation = None
    if check_status is None or check_status < 0:
        violation = [f"--check did not end normally (status {check_status})"]
    elif passed and differences:
        violation = differences
    elif passed and must_flag:
        violation = ["--check passed a form that it must flag whichever compiler reads it"]
    false_alarm = check_status is not None and check_status > 0 and not differences
    return Verdict(bool(differences), passed, violation, false_alarm)


# ------------------------------------------------------------------ running

def run(command, cwd):
    try:
        result = subprocess.run(command, cwd=cwd, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=RUN_TIMEOUT)
    except subprocess.TimeoutExpired:
        return None, b"", b"timed out"
    return result.returncode, result.stdout, result.stderr


DM_LINE = re.compile(rb"#define (SG[^\s(]*)(\([^)]*\))? ?(.*)")


def preprocess(compiler, folder):
    """The compiler's SG macros of the header in folder (name, parameters, value)."""
    status, output, errors = run([compiler] + COMPILER_FLAGS + [HEADER_NAME], folder)
    macros = []
    for line in output.split(b"\n"):
        match = DM_LINE.fullmatch(line)
        if match:
            macros.append([part.decode("latin-1").strip() if part else "" for part in match.groups()])
    error = next((line for line in errors.decode("latin-1").splitlines() if "error" in line), "")
    return {"status": status, "macros": macros, "error": error[:200]}


Outcome = collections.namedtuple(
    "Outcome", "number forms key compiled fresh check_status check_output conv_status conv")

_worker = {}


def start_worker(settings, cache):
    _worker.update(settings, cache=cache)
    _worker["folder"] = os.path.join(settings["scratch"], "worker-%d" % os.getpid())
    os.makedirs(_worker["folder"], exist_ok=True)


def examine(number):
    """Runs the compiler (unless cached) and the tool on header `number`."""
    folder, tool = _worker["folder"], _worker["tool"]
    header = make_header(_worker["seed"], number)
    key = hashlib.sha256(header).hexdigest()
    with open(os.path.join(folder, HEADER_NAME), "wb") as file:
        file.write(header)
    compiled = _worker["cache"].get(key)
    fresh = compiled is None
    if fresh:
        compiled = preprocess(_worker["compiler"], folder)
    check_status = check_output = conv_status = conv = None
    if compiled["status"] == 0:
        conv_path = os.path.join(folder, "conv.c")
        if os.path.exists(conv_path):
            os.remove(conv_path)
        check_status, check_output, _ = run(tool + ["--check", HEADER_NAME], folder)
        if os.path.exists(conv_path):
            os.remove(conv_path)
        conv_status, _, _ = run(tool + [HEADER_NAME, "X"], folder)
        if os.path.exists(conv_path):
            with open(conv_path, "rb") as file:
                conv = file.read()
        check_output = check_output.decode("latin-1")[-2000:]
    return Outcome(number, header_forms(number), key, compiled, fresh,
                   check_status, check_output, conv_status, conv)


class Cache:
    """The compiler's side, one JSON line per header, in a file per compiler identity."""

    def __init__(self, folder, identity):
        os.makedirs(folder, exist_ok=True)
        self.path = os.path.join(folder, identity[:24] + ".jsonl")
        self.entries, self.new = {}, []
        if os.path.exists(self.path):
            with open(self.path, encoding="latin-1") as file:
                for line in file:
                    try:
                        entry = json.loads(line)
                        self.entries[entry.pop("key")] = entry
                    except (ValueError, KeyError):
                        pass  # a line cut short by an interrupted run

    def add(self, key, compiled):
        self.new.append(json.dumps(dict(compiled, key=key)) + "\n")

    def save(self):
        if self.new:
            descriptor = os.open(self.path, os.O_WRONLY | os.O_APPEND | os.O_CREAT, 0o644)
            try:
                os.write(descriptor, "".join(self.new).encode("latin-1"))
            finally:
                os.close(descriptor)
            self.new = []


class Summary:
    COLUMNS = ["headers", "rejected", "differ", "passed", "flagged", "violations", "false alarms"]

    def __init__(self):
        self.rows = collections.OrderedDict((form.name, collections.Counter()) for form in FORMS)
        self.rows[MIX] = collections.Counter()
        self.violations, self.false_alarms = [], []  # (number, forms, lines)
        self.rejected_examples = collections.OrderedDict()  # form -> compiler's error
        self.fresh = self.total = 0

    def add(self, outcome):
        forms = outcome.forms
        row = self.rows[forms[0] if len(forms) == 1 else MIX]
        row["headers"] += 1
        self.total += 1
        self.fresh += outcome.fresh
        if outcome.compiled["status"] != 0:
            row["rejected"] += 1
            self.rejected_examples.setdefault(row_name(forms), outcome.compiled["error"])
            return
        expects = {FORM_BY_NAME[name].expect for name in forms}
        verdict = judge(outcome.compiled["macros"], outcome.check_status, outcome.conv_status,
                        outcome.conv, must_flag=FLAG in expects)
        row["differ"] += verdict.differ
        row["passed" if verdict.passed else "flagged"] += 1
        if verdict.violation:
            row["violations"] += 1
            self.violations.append((outcome.number, forms, verdict.violation))
        if verdict.false_alarm and FLAG not in expects:
            row["false alarms"] += 1
            if expects == {SILENT}:
                output = [line for line in outcome.check_output.splitlines() if line.strip()]
                self.false_alarms.append((outcome.number, forms, ["--check said:"] + output[-6:]))

    def failed(self):
        return bool(self.violations or self.false_alarms)

    def accepted(self):
        return sum(row["headers"] - row["rejected"] for row in self.rows.values())

    def table(self):
        width = max(len(name) for name in self.rows) + 1

        def line(label, expect, values):
            return label.ljust(width) + expect.ljust(8) + "".join(
                str(value).rjust(len(column) + 2) for column, value in zip(self.COLUMNS, values))

        lines = [line("form", "expect", self.COLUMNS)]
        total = collections.Counter()
        for name, row in self.rows.items():
            expect = FORM_BY_NAME[name].expect if name in FORM_BY_NAME else ""
            lines.append(line(name if name != MIX else "mix (2 to 4 forms)", expect,
                              [row[column] for column in self.COLUMNS]))
            total.update(row)
        lines.append(line("total", "", [total[column] for column in self.COLUMNS]))
        return "\n".join(lines)


def row_name(forms):
    return forms[0] if len(forms) == 1 else MIX


def run_differential(settings, numbers, cache):
    """Every header of numbers, judged; returns the Summary."""
    summary = Summary()
    os.makedirs(settings["scratch"], exist_ok=True)
    with multiprocessing.Pool(settings["jobs"], start_worker, (settings, cache.entries)) as pool:
        for outcome in pool.imap_unordered(examine, numbers, chunksize=8):
            if outcome.fresh:
                cache.add(outcome.key, outcome.compiled)
                if len(cache.new) >= 1000:
                    cache.save()
            summary.add(outcome)
    cache.save()
    summary.violations.sort()
    summary.false_alarms.sort()
    return summary


def show_failures(title, failures, seed, folder):
    """Writes the first failing headers, one per form or mix, to folder and
    prints their paths and what differs."""
    if not failures:
        return
    os.makedirs(folder)
    shown, seen = [], set()
    for failure in failures:
        if row_name(failure[1]) not in seen and len(shown) < SHOWN_FAILURES:
            seen.add(row_name(failure[1]))
            shown.append(failure)
    print(f"\n{title}: {len(failures)}; the first of {len(shown)} forms written to {folder}:")
    for number, forms, lines in shown:
        path = os.path.join(folder, "%05d-%s.h" % (number, "+".join(forms)))
        with open(path, "wb") as file:
            file.write(make_header(seed, number))
        print(f"  {path}")
        for line in lines[:12]:
            print(f"      {line}")
        if len(lines) > 12:
            print(f"      ... {len(lines) - 12} more")


# ------------------------------------------------------------------ compiler

def find_compiler(name, folder):
    """The compiler's path, its first --version line and a key for the cache,
    or None and why it cannot serve; folder is for a trial header."""
    path = shutil.which(name)
    if not path:
        return None, f"no C compiler '{name}' found on PATH (Debian: apt-get install gcc clang)"
    status, output, _ = run([path, "--version"], None)
    version = output.decode("latin-1")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, HEADER_NAME), "wb") as file:
        file.write(b"#define SG01 1\n")
    probe = preprocess(path, folder)
    if status != 0 or probe["status"] != 0 or probe["macros"] != [["SG01", "", "1"]]:
        return None, f"'{path}' does not list macros with {' '.join(COMPILER_FLAGS)}: {probe['error']}"
    identity = hashlib.sha256("\n".join([CACHE_FORMAT, os.path.realpath(path), version]
                                        + COMPILER_FLAGS).encode()).hexdigest()
    first_line = version.splitlines()[0] if version.strip() else path
    return (path, first_line, identity), None


# ------------------------------------------------------------------ stand-ins

def stand_in(mode, real_tool, compiler, arguments):
    """A stand-in for tabelsmid, for the self-check. "oracle" converts exactly
    the compiler's reading and passes --check exactly when it is valid;
    "oracle-twice" does so but writes its first statement twice;
    "never-flags" and "always-flags" replace --check and convert with the real tool."""
    check = arguments[:1] == ["--check"]
    if mode == "never-flags" and check:
        return 0
    if mode == "always-flags" and check:
        print("kruisdef.h (1) : bedacht")
        return 1
    if mode in ("never-flags", "always-flags"):
        return subprocess.call([real_tool] + arguments)
    header = arguments[1] if check else arguments[0]
    folder = os.path.dirname(os.path.abspath(header))
    statements, problems = compiler_reading(preprocess(compiler, folder)["macros"])
    if problems or not statements:
        return 1
    if check:
        return 0
    lines = sorted(statements.elements())
    if mode == "oracle-twice":
        lines.append(lines[0])
    with open("conv.c", "ab") as file:
        file.write(b"\r\n\r\n/* Vul signaalgroep conversie tabel */\r\n"
                   + b"".join(line.encode() + b"\r\n" for line in lines)
                   + b"}                                                     /* convFillTables */\r\n\r\n")
    return 0


INTEGER_CASES = [("014", 12), ("08", None), ("007", 7), ("00", 0), ("0", 0), ("12", 12), ("0x1F", 31),
                 ("0X0c", 12), ("7u", 7), ("12LL", 12), ("7lu", 7), ("7 8", None), ("(3)", None),
                 ("", None), ("1e1", None), ("0x", None), ("12 +1", None), ("-1", None), ("7\x1a", None)]
READING_CASES = [  # macros, statements, whether something leaves no valid conversion
    ([["SG003", "", "7"]], ["   convSGItoSGN[7] = 3;"], False),
    ([["SG03_12", "", "34"]], ["   convDTItoSGN[34] = 3;", "   convDTItoDTN[34] = 12;"], False),
    ([["SG03", "", "014"]], ["   convSGItoSGN[12] = 3;"], False),
    ([["SG03", "", "1"], ["SG003", "", "1"]], ["   convSGItoSGN[1] = 3;"] * 2, False),
    ([["SG1000", "", "5"]], [], True), ([["SG0377", "", ""]], [], True), ([["SGMAX", "", "1"]], [], True),
    ([["SG03_123", "", "4"]], [], True), ([["SG03", "(x)", "x"]], [], True), ([["SG03", "", "08"]], [], True),
]
CONV_CASES = [  # conv.c, statements, other lines
    (b"\r\n\r\n/* Vul signaalgroep conversie tabel */\r\n   convSGItoSGN[7] = 3;\r\n"
     b"}                                                     /* convFillTables */\r\n\r\n",
     ["   convSGItoSGN[7] = 3;"], 0),
    (b"   convSGItoSGN[7] = 3;\r\n   convSGItoSGN[7] = 3;\r\n", ["   convSGItoSGN[7] = 3;"] * 2, 0),
    (b"   convSGItoSGN[7] = 3;\n", [], 1),
    (b"   convSGItoSGN[7] = 3;\r\n/* extra */\r\n", ["   convSGItoSGN[7] = 3;"], 1),
    (b"   convSGItoSGN[07] = 3;\r\n", ["   convSGItoSGN[07] = 3;"], 0), (None, [], 0),
]


def check_judging():
    """The parsing of the compiler's values and of conv.c, on the tables above."""
    failures = []
    for text, value in INTEGER_CASES:
        if integer_value(text) != value:
            failures.append(f"integer_value({text!r}) = {integer_value(text)!r}, not {value!r}")
    for macros, statements, invalid in READING_CASES:
        got, problems = compiler_reading(macros)
        if got != collections.Counter(statements) or bool(problems) != invalid:
            failures.append(f"compiler_reading({macros}) = {dict(got)}, {problems}")
    for conv, statements, others in CONV_CASES:
        got, got_others = conversion_output(conv)
        if got != collections.Counter(statements) or len(got_others) != others:
            failures.append(f"conversion_output({conv!r}) = {dict(got)}, {got_others}")
    macros = [["SG03", "", "7"]]
    one = b"   convSGItoSGN[7] = 3;\r\n"
    for check, status, conv, must_flag, violation, false_alarm in [
            (0, 0, one, False, False, False), (0, 0, one * 2, False, True, False),
            (0, 1, one, False, True, False), (1, 0, one, False, False, True),
            (1, 0, one * 2, False, False, False), (0, 0, one, True, True, False),
            (-11, 0, one, False, True, False)]:
        verdict = judge(macros, check, status, conv, must_flag)
        if bool(verdict.violation) != violation or verdict.false_alarm != false_alarm:
            failures.append(f"judge(check {check}, conversion {status}, {conv!r}, "
                            f"must flag {must_flag}) = {verdict}")
    return failures


def self_check(settings, cache):
    """Judges stand-in tools with known faults; returns the failures found."""
    failures = ["judging: " + failure for failure in check_judging()]
    singles = {form.name: number_of_single(position) for position, form in enumerate(FORMS)}
    mixes = [n for n in range(3, 400, 4)
             if not any(FORM_BY_NAME[f].expect == FLAG for f in header_forms(n))][:6]
    agreeing = [n for name, n in singles.items() if FORM_BY_NAME[name].expect != FLAG] + mixes
    silent = [n for name, n in singles.items() if FORM_BY_NAME[name].expect == SILENT]
    flag = [n for name, n in singles.items() if FORM_BY_NAME[name].expect == FLAG]
    hidden = [singles["block-comment-define"], singles["if0-define"]]
    controls = [  # stand-in, headers, what the summary must show
        ("oracle", agreeing, lambda s: not s.failed() and s.accepted() >= len(agreeing) * 3 // 4,
         "passes, with most headers accepted by the compiler"),
        ("oracle", flag, lambda s: len(s.violations) == s.accepted() > 0,
         "fails on every raw-string header, which --check must flag"),
        ("never-flags", hidden,
         lambda s: {forms[0] for _, forms, _ in s.violations} == {"block-comment-define", "if0-define"},
         "finds a violation in both the comment and the #if 0 header"),
        ("always-flags", silent, lambda s: len(s.false_alarms) > 0 and not s.violations,
         "fails on false alarms in headers that must pass silently"),
        ("oracle-twice", agreeing[:10], lambda s: len(s.violations) == s.accepted() > 0,
         "fails on every header: one statement written twice"),
    ]
    for mode, numbers, holds, what in controls:
        stand_in_settings = dict(settings, tool=[sys.executable, "-S", SCRIPT, "--stand-in", mode,
                                                 settings["tool"][0], settings["compiler"]])
        summary = run_differential(stand_in_settings, numbers, cache)
        ok = holds(summary)
        print(f"  {'ok' if ok else 'FAILED'}: the stand-in '{mode}' on {len(numbers)} headers {what} "
              f"({summary.accepted()} accepted, {len(summary.violations)} violations, "
              f"{len(summary.false_alarms)} failing false alarms)")
        if not ok:
            failures.append(f"stand-in {mode}: expected it {what}")
            print(summary.table())
    return failures


# ------------------------------------------------------------------ main

def main():
    if sys.argv[1:2] == ["--stand-in"]:
        return stand_in(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:])
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--tool", required=True, help="the built tabelsmid")
    parser.add_argument("--compiler", default="cc", help="the C compiler to judge by (default: cc)")
    parser.add_argument("--work", required=True, help="folder for scratch files and failing headers")
    parser.add_argument("--cache", help="folder of the compiler's cached results (default: WORK/../cache)")
    parser.add_argument("--headers", type=int, default=2000, help="how many headers (default: 2000)")
    parser.add_argument("--seed", default="1", help="the generator's seed (default: 1)")
    parser.add_argument("--jobs", type=int, default=2, help="processes in parallel (default: 2)")
    parser.add_argument("--self-check", action="store_true", help="judge stand-in tools with known faults")
    args = parser.parse_args()

    work = os.path.abspath(args.work)
    scratch = os.path.join(work, "scratch")
    for folder in (scratch, os.path.join(work, "violations"), os.path.join(work, "false-alarms")):
        shutil.rmtree(folder, ignore_errors=True)
    try:
        found, reason = find_compiler(args.compiler, scratch)
        if not found:
            print(f"SKIPPED: {reason}")
            return SKIPPED
        path, version, identity = found
        print(f"compiler: {version} ({path} {' '.join(COMPILER_FLAGS)})")
        settings = {"tool": [os.path.abspath(args.tool)], "compiler": path, "seed": args.seed,
                    "jobs": args.jobs, "scratch": scratch}
        cache = Cache(args.cache or os.path.join(os.path.dirname(work), "cache"), identity)
        started = time.monotonic()
        if args.self_check:
            failures = self_check(settings, cache)
            for failure in failures:
                print("FAILED: " + failure)
            print(f"self-check: {'FAILED' if failures else 'passed'} in {time.monotonic() - started:.1f} s")
            return 1 if failures else 0
        summary = run_differential(settings, range(args.headers), cache)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    elapsed = time.monotonic() - started

    print(f"tool: {args.tool}")
    print(f"headers: {summary.total} (seed {args.seed}), {summary.accepted()} accepted by the compiler; "
          f"compiler run on {summary.fresh}, {summary.total - summary.fresh} from the cache; "
          f"{args.jobs} processes; {elapsed:.1f} s\n")
    print("Columns: rejected by the compiler (left out); differ: the conversion's statements or status\n"
          "differ from the compiler's reading; passed/flagged: --check's status; violations: passed but\n"
          "differ (or a 'flag' form passed); false alarms: flagged though the conversion agrees exactly.\n"
          "Expect: silent, must pass --check where the readings agree (a false alarm fails the test);\n"
          "flag, --check must flag it whatever the compiler; finding, holds a name or an index given\n"
          "twice.\n")
    print(summary.table())
    for form, error in summary.rejected_examples.items():
        print(f"rejected ({form}), e.g.: {error}")
    show_failures("Promise violations", summary.violations, args.seed, os.path.join(work, "violations"))
    show_failures("False alarms in headers that must pass silently", summary.false_alarms, args.seed,
                  os.path.join(work, "false-alarms"))
    failed = summary.failed()
    if summary.accepted() * 2 < summary.total:
        print(f"\nFAILED: the compiler accepted only {summary.accepted()} of {summary.total} headers")
        failed = True
    print("\n" + ("FAILED" if failed else "passed"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
