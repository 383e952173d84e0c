"""Judging one header: the compiler's reading against the conversion's
statements (the promise), and --check's findings against the expectations
of the blocks they stand on.

The compiler's reading is what -dM lists: each macro named SG + 2 or 3 digits
whose value is one integer constant as C reads it (decimal, octal with a
leading 0, hexadecimal; `08` is none) gives `convSGItoSGN[value] = group`;
each SG + 2 or 3 digits + `_` + 1 or 2 digits gives `convDTItoSGN[value] =
group` and `convDTItoDTN[value] = detector`; any other macro whose name
begins with SG leaves no valid conversion, so such a header must not pass.
A macro whose value holds the outside mark came from the build's -D and is
no table entry of the header. The statements are compared as multisets: the
conversion writes them in line order, the compiler's reading has none.
"""

import collections
import re

from expectations import CODE_NAMES, EXPECTATIONS
from outside import OUTSIDE_MARK

GROUP_NAME = re.compile(r"SG([0-9]{2,3})")
DETECTOR_NAME = re.compile(r"SG([0-9]{2,3})_([0-9]{1,2})")
INTEGER = re.compile(r"(0[xX][0-9a-fA-F]+|0[0-7]*|[1-9][0-9]*)(?:[uU](?:ll|LL|[lL])?|(?:ll|LL|[lL])[uU]?)?")
STATEMENT = re.compile(rb"   conv(?:SGItoSGN|DTItoSGN|DTItoDTN)\[[0-9]+\] = [0-9]+;")
# What conv.c holds besides the statements: the headings and the closing line.
LAYOUT_LINES = {b"", b"/* Vul signaalgroep conversie tabel */", b" /* Vul detector conversie tabel */",
                b" /* ---------------------------- */",
                b"}                                                     /* convFillTables */"}
# --check --format=msvc: a finding about a line or about the whole header,
# and the summary.
FINDING = re.compile(r"kruisdef\.h(?:\((\d+)\)| ): (error|warning) TS(\d{3}): .*")
SUMMARY = re.compile(r"kruisdef\.h : \d+ signaalgroep(?:en)?, \d+ detector(?:en)?, \d+ melding(?:en)?")


def integer_value(text):
    """The value of an integer constant as C reads it, or None for anything else."""
    match = INTEGER.fullmatch(text)
    if not match:
        return None
    digits = match.group(1)
    if digits[:2] in ("0x", "0X"):
        return int(digits, 16)
    return int(digits, 8) if digits.startswith("0") else int(digits)


def compiler_reading(macros, options_given=False):
    """The statements that the compiler's SG macros imply, as a multiset, and
    what leaves no valid conversion. A macro of the build's -D counts only
    where the tool was given the build's options too (options_given)."""
    statements, problems = collections.Counter(), []
    for name, parameters, value in macros:
        if OUTSIDE_MARK in value and not options_given:
            continue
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


def differences(macros, conv_status, conv, options_given=False):
    """How the conversion differs from the compiler's reading of macros, in
    lines to show; empty when they agree exactly."""
    expected, problems = compiler_reading(macros, options_given)
    converted, others = conversion_output(conv)
    lines = []
    if conv_status != 0:
        lines.append(f"the conversion exited with status {conv_status}")
    lines += ["the compiler's reading leaves no valid conversion: " + p for p in problems]
    lines += ["- " + statement + "   (compiler, not converted)"
              for statement in sorted((expected - converted).elements())]
    lines += ["+ " + statement + "   (converted, not the compiler's)"
              for statement in sorted((converted - expected).elements())]
    lines += ["conv.c also holds " + line for line in others]
    return lines


def parse_findings(output):
    """--check's findings as (line, code, severity), line 0 for the whole
    header, and the lines of its output that are neither a finding nor the
    summary."""
    findings, strange = [], []
    for text in output.splitlines():
        match = FINDING.fullmatch(text)
        if match:
            findings.append((int(match.group(1) or 0), int(match.group(3)), match.group(2)))
        elif text.strip() and not SUMMARY.fullmatch(text):
            strange.append(text)
    return findings, strange


Failure = collections.namedtuple("Failure", "kind key lines")
# kind: violation (passed, but the readings differ), missing (no finding
# where one is required), unexpected (a finding that no row of its line
# allows: on a wrong line, or made by nothing at all), false alarm (one made
# where both readings agree that no row makes there on purpose), status
# (--check's status is not its count of findings).


class Verdict(collections.namedtuple("Verdict", "differ passed failures")):
    """differ: the readings differ (without or with outside macros)."""


# Rows that say how a line is written or where it stands, not what it is.
CIRCUMSTANCES = {"decorated-define", "lone-cr-split", "spelled-differently", "in-group-left-out",
                 "in-undecided-group", "tail", "tail-required", "compilers-own-name", "long-long-limits"}


def rows_text(rows):
    return "+".join(sorted(set(rows) - {"skeleton"})) or "skeleton"


def what_stands(rows):
    """What a line is, for grouping failures: its form or production (the
    skeleton's when nothing else stands there)."""
    return next((row for row in rows if row not in CIRCUMSTANCES | {"skeleton"}), "skeleton")


def judge_findings(made, findings, strange, agree):
    """The failures among --check's findings, given whether both readings
    agree (also under every outside macro tried)."""
    failures = []
    for text in strange:
        failures.append(Failure("unexpected", "unreadable output", [f"--check wrote {text!r}"]))
    for line, code, _ in findings:
        differ_codes, agree_codes = made.codes_at(line)
        where = f"line {line}" if line else "the whole header"
        rows = rows_text(made.rows_at(line)) if line else "header"
        what = f"TS{code} ({CODE_NAMES.get(code, '?')}) on {where} ({rows})"
        key = f"TS{code} on {what_stands(made.rows_at(line)) if line else 'the whole header'}"
        if code not in differ_codes:
            elsewhere = sorted({block.first for block in made.blocks
                                if any(code in EXPECTATIONS[row].differ for row in block.rows)})
            said = (f"lines that may make it: {', '.join(map(str, elsewhere[:6]))}" if elsewhere
                    else "nothing in the header may make it")
            failures.append(Failure("unexpected", key, [f"{what}; {said}"]))
        elif agree and code not in agree_codes and not made.open_at(line):
            failures.append(Failure("false alarm", key + ", readings agree",
                                    [f"{what}, though both readings agree"]))
    return failures


def judge_required(made, findings):
    """A failure for each block that requires a finding and has none."""
    lines = {line for line, _, severity in findings if severity == "error"}
    failures = []
    for block in made.required():
        if not any(block.first <= line <= block.last for line in lines):
            required = next(row for row in block.rows if EXPECTATIONS[row].must)
            what = what_stands(block.rows)
            key = f"no finding on {required}" + (f" ({what})" if what != required else "")
            shown = block.lines[0] if len(block.lines[0]) < 80 else block.lines[0][:77] + "..."
            failures.append(Failure("missing", key, [f"no finding on line {block.first} "
                                                     f"({rows_text(block.rows)}): {shown!r}"]))
    return failures


def judge_header(made, base, outside_runs, check_status, check_output, conv_status, conv):
    """The verdict on one header that the compiler accepted: base is its
    reading (macros), outside_runs the readings under outside macros that
    the compiler accepted, as (flags, macros)."""
    failures = []
    base_differences = differences(base, conv_status, conv)
    outside_differences = [(flags, differences(macros, conv_status, conv)) for flags, macros in outside_runs]
    agree = not base_differences and not any(lines for _, lines in outside_differences)
    passed = check_status == 0
    if check_status is None or check_status < 0:
        failures.append(Failure("violation", "--check did not end normally",
                                [f"--check did not end normally (status {check_status})"]))
    elif passed and base_differences:
        failures.append(Failure("violation", "passed, the readings differ", base_differences))
    elif passed:
        for flags, lines in outside_differences:
            if lines:
                failures.append(Failure("violation", "passed, the readings differ under outside macros",
                                        ["with " + " ".join(flags)] + lines))
                break
    findings, strange = parse_findings(check_output)
    errors = sum(1 for _, _, severity in findings if severity == "error")
    if check_status is not None and check_status >= 0 and check_status != min(errors, 255):
        failures.append(Failure("status", "status is not the count of findings",
                                [f"--check exited with {check_status} after {errors} findings"]))
    failures += judge_findings(made, findings, strange, agree)
    failures += judge_required(made, findings)
    return Verdict(not agree, passed, failures)
