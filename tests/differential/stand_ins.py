#!/usr/bin/env python3
"""Stand-ins for tabelsmid, each with one known fault, for the self-check
(self_check.py): the differential run must fail them in the way named, and
the exact one must pass.

  stand_ins.py MODE REAL_TOOL COMPILER ARGUMENTS...

runs as tabelsmid would with ARGUMENTS (`--check --format=msvc kruisdef.h`,
`kruisdef.h X`, `--preprocess --format=msvc -D.. -U.. kruisdef.h X`,
`--check --preprocess --format=msvc -D.. -U.. kruisdef.h`, `--check
--format=msvc -D.. -U.. kruisdef.h`). The header's number reaches it in the
environment (differential_test.HEADER_VARIABLE), so that the exact stand-in
can know what the test expects of it. Its --check leaves the compiler's
statements in a file beside the header, for the conversion that follows to
write. --preprocess and --check with options it answers from the compiler's
reading with the same options, as exactly as the test judges them, but in
the modes whose fault is there.
"""

import hashlib
import json
import os
import subprocess
import sys

sys.dont_write_bytecode = True  # no compiled modules in the source tree
HEADER_VARIABLE = "DIFFERENTIAL_HEADER"
STATEMENTS_FILE = "stand-in-statements.json"
COMPILED_FILE = "stand-in-compiled.json"


def exact_findings(made, differ):
    """What a tool that keeps every rule would say: a finding on each block
    that requires one, and, where the readings differ, one on the first
    block that may say why (one that requires nothing, where there is one).
    Returns the findings (line to code) and the line of that last one."""
    findings = {}
    for block in made.required():
        differ_codes, agree_codes = made.codes_at(block.first)
        findings[block.first] = min(agree_codes or differ_codes)
    reason = None
    if differ:
        candidates = [block for block in made.blocks if made.codes_at(block.first)[0]]
        candidates.sort(key=lambda block: block.must)
        reason = candidates[0].first if candidates else 1
        findings.setdefault(reason, min(made.codes_at(reason)[0]) if candidates else 514)
    return findings, reason


def made_up_false_alarm(made):
    """A finding that a block's row makes only where the readings differ: its
    line and code, or None when no block has one."""
    for block in made.blocks:
        if "skeleton" in block.rows or made.open_at(block.first):
            continue
        differ_codes, agree_codes = made.codes_at(block.first)
        if differ_codes - agree_codes:
            return block.first, min(differ_codes - agree_codes)
    return None


def compile_header(compiler, flags):
    """The compiler's reading of the header in the current folder with flags,
    kept beside it for the stand-in's later runs on the same header."""
    from compiler import HEADER_NAME, preprocess
    key = header_key(HEADER_NAME) + json.dumps(flags)
    try:
        with open(COMPILED_FILE) as file:
            known = json.load(file)
    except (OSError, ValueError):
        known = {}
    if key not in known:
        known[key] = preprocess(compiler, ".", flags)
        with open(COMPILED_FILE, "w") as file:
            json.dump(known, file)
    return known[key]


def readings(compiler, made, seed, number, outside_runs):
    """The compiler's statements of the header in the current folder, and
    those under each outside macro the test tries (that the compiler
    accepts); None where the reading leaves no valid conversion."""
    from judging import compiler_reading
    from outside import header_configurations

    def reading(flags):
        compiled = compile_header(compiler, flags)
        if compiled["status"] != 0:
            return "rejected"
        statements, problems = compiler_reading(compiled["macros"])
        return None if problems or not statements else statements

    base = reading([])
    configurations = header_configurations(made, seed, number, outside_runs)
    return base, [r for r in map(reading, configurations) if r != "rejected"]


def header_key(header):
    with open(header, "rb") as file:
        return hashlib.sha256(file.read()).hexdigest()


def convert(header, twice):
    """Appends to conv.c the statements --check left for this header: its
    first statement twice when twice."""
    try:
        with open(STATEMENTS_FILE) as file:
            left = json.load(file)
    except (OSError, ValueError):
        return 1
    if left["key"] != header_key(header) or not left["statements"]:
        return 1
    lines = sorted(left["statements"]) + sorted(left["statements"])[:1] * twice
    with open("conv.c", "ab") as file:
        file.write(b"\r\n\r\n/* Vul signaalgroep conversie tabel */\r\n"
                   + b"".join(line.encode() + b"\r\n" for line in lines)
                   + b"}                                                     /* convFillTables */\r\n\r\n")
    return 0


def check(mode, compiler, header):
    """--check as the exact stand-in or one of its faulty variants does it."""
    from generators import make_header
    given = json.loads(os.environ[HEADER_VARIABLE])
    seed, number = given["seed"], given["number"]
    made = make_header(seed, number)
    base, outside = readings(compiler, made, seed, number,
                             0 if mode == "ignores-outside" else given["outside_runs"])
    with open(STATEMENTS_FILE, "w") as file:
        json.dump({"key": header_key(header), "statements": list(base.elements()) if base else []}, file)
    differ = base is None or any(statements != base for statements in outside)
    findings, reason = exact_findings(made, differ)
    if mode == "misses-required":
        for block in made.required():
            if block.first != reason:
                findings.pop(block.first, None)
    if mode == "false-alarm" and not differ:
        made_up = made_up_false_alarm(made)
        if made_up:
            findings[made_up[0]] = made_up[1]
    shift = 1 if mode == "wrong-line" else 0
    for line, code in sorted(findings.items()):
        print(f"kruisdef.h({line + shift}): error TS{code}: stand-in")
    print(f"kruisdef.h : 1 signaalgroep, 1 detector, {len(findings)} meldingen")
    return min(len(findings), 255)


def definition_places(data, flags, kept):
    """Where each kept macro was defined last, for the order of the
    statements: the line of definition_order where it knows one, else the
    last line that defines the name (-1: only an option does)."""
    from outside import logical_lines
    from preprocessing import definition_order
    order = definition_order(data, flags)
    last = {}
    for number, line in enumerate(logical_lines(data.decode("latin-1"))):
        for macro in kept:
            if macro.name in line and "define" in line:
                last[macro.name] = number
    return {macro.name: order.get(macro.name, last.get(macro.name, -1)) for macro in kept}


def refusal_line(made):
    """The first line on which the header may be refused, or None."""
    return next((line for block in made.blocks for line in range(block.first, block.last + 1)
                 if made.refusals_at(line)), None)


def preprocess(mode, compiler, header, flags, checking):
    """--preprocess (checking: --check --preprocess) with flags."""
    from preprocessing import given_twice, kept_macros, layout
    if checking and mode == "check-preprocess-passes":
        print("kruisdef.h : 1 signaalgroep, 1 detector, 0 meldingen")
        return 0
    refuse_at = None
    if mode == "pp-refuses-clean":
        refuse_at = 2
    elif mode in ("pp-refusal-writes", "exact-with-options"):
        # The exact stand-in refuses where the header may be refused.
        from generators import make_header
        given = json.loads(os.environ[HEADER_VARIABLE])
        refuse_at = refusal_line(make_header(given["seed"], given["number"]))
    if refuse_at:
        print(f"kruisdef.h({refuse_at}): error TS604: stand-in")
        if mode != "pp-refusal-writes" or checking:
            return 1
    compiled = compile_header(compiler, [] if mode == "pp-ignores-options" else flags)
    kept, unfit = kept_macros(compiled["macros"])
    findings = [] if mode == "pp-silent-unfit" else ["TS602" for _ in unfit]
    if checking:
        findings += ["TS401" for _ in given_twice(kept)]
    if not any(macro.kind == "group" for macro in kept):
        findings.append("TS202")
    for code in findings:
        print(f"kruisdef.h(1): error {code}: stand-in")
    if checking:
        print(f"kruisdef.h : 1 signaalgroep, 1 detector, {len(findings)} meldingen")
    if checking or "TS202" in findings:
        return min(len(findings), 255)
    with open(header, "rb") as file:
        places = definition_places(file.read(), flags, kept)
    kept.sort(key=lambda macro: places[macro.name], reverse=mode == "pp-unordered")
    statements = [line for macro in kept for line in macro.lines]
    if mode == "pp-writes-twice":
        statements.insert(0, statements[0])
    with open("conv.c", "ab") as file:
        file.write(layout(statements))
    return min(len(findings) + bool(refuse_at), 255)


def check_with_options(mode, compiler, flags):
    """--check with flags: it passes where the plain conversion (which
    writes the compiler's statements without options) makes what the
    compiler reads with them."""
    from judging import compiler_reading
    base, base_problems = compiler_reading(compile_header(compiler, [])["macros"])
    with_flags, problems = compiler_reading(compile_header(compiler, flags)["macros"], options_given=True)
    if mode == "check-ignores-options":
        with_flags, problems = base, []
    differ = base_problems or problems or not base or with_flags != base
    if differ:
        print("kruisdef.h(1): error TS503: stand-in")
    print(f"kruisdef.h : 1 signaalgroep, 1 detector, {int(bool(differ))} meldingen")
    return int(bool(differ))


def stand_in(mode, real_tool, compiler, arguments):
    """tabelsmid's place taken. "exact" (and "exact-with-options", its
    name where the test runs --preprocess too) converts exactly the compiler's
    reading and checks as exact_findings says, from the compiler's reading
    with and without the outside macros the test tries; its variants have
    one fault each: "ignores-outside" looks at the reading without outside
    macros only, "wrong-line" reports each finding a line below its place,
    "false-alarm" adds a finding that no row makes where the readings agree,
    "misses-required" leaves out what is required, "writes-twice" writes a
    statement twice; "pp-ignores-options" preprocesses without the options,
    "pp-writes-twice" writes a statement twice, "pp-refuses-clean" refuses
    every header on line 2, "pp-refusal-writes" refuses where it may but
    writes conv.c, "pp-unordered" writes the statements in the reverse order
    of their definitions, "pp-silent-unfit" says nothing of a macro the
    tables cannot hold, "check-preprocess-passes" passes every header with
    --check --preprocess, "strict-converts-all" converts with --strict
    --preprocess whatever --check --preprocess says, "check-ignores-options"
    checks as if no option was given. "never-flags" and "always-flags" replace --check and convert with
    the real tool."""
    flags = [argument for argument in arguments if argument[:2] in ("-D", "-U")]
    header = next(argument for argument in arguments if not argument.startswith("-"))
    if "--strict" in arguments:
        status = preprocess(mode, compiler, header, flags, True)
        if status and mode != "strict-converts-all":
            return status
        return preprocess(mode, compiler, header, flags, False)
    if "--preprocess" in arguments:
        return preprocess(mode, compiler, header, flags, "--check" in arguments)
    if flags:
        return check_with_options(mode, compiler, flags)
    checking = arguments[:1] == ["--check"]
    if mode == "never-flags" and checking:
        return 0
    if mode == "always-flags" and checking:
        print("kruisdef.h(1): error TS501: bedacht")
        return 1
    if mode in ("never-flags", "always-flags"):
        return subprocess.call([real_tool] + arguments)
    if not checking:
        return convert(arguments[0], mode == "writes-twice")
    return check(mode, compiler, arguments[-1])


if __name__ == "__main__":
    sys.exit(stand_in(sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]))
