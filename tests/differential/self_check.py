"""The judging itself, shown able to fail: stand-in tools (stand_ins.py)
take tabelsmid's place, each with a known fault, and the differential run
must fail them in the way named (and the exact one must pass); tables of
cases check the parsing and judging helpers and the table of expectations."""

import collections
import os
import sys

import differential_test as dt
from expectations import EXPECTATIONS, ON_PURPOSE
from forms import FORMS, number_of_single
from headers import Block, Made
from judging import compiler_reading, integer_value, conversion_output, judge_header, parse_findings
from names import canonical
from outside import OUTSIDE_MARK, condition_names

STAND_INS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "stand_ins.py")

# ------------------------------------------------------------------ tables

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
    # A -D of the build, not the header's.
    ([["SG03", "", OUTSIDE_MARK], ["SGMAX", "", f"({OUTSIDE_MARK} + 1)"]], [], False),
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
FINDING_CASES = [  # --check's output, findings, lines it cannot read
    ("kruisdef.h(4): error TS401: Signaalgroep 2 is al gedefinieerd op regel 3\n"
     "kruisdef.h : error TS202: Signaalgroepen ontbreken in kruisdef.h\n"
     "kruisdef.h : warning TS203: detectoren ontbreken in kruisdef.h\n"
     "kruisdef.h : 1 signaalgroep, 0 detectoren, 2 meldingen\n",
     [(4, 401, "error"), (0, 202, "error"), (0, 203, "warning")], 0),
    ("kruisdef.h : 12 signaalgroepen, 1 detector, 0 meldingen\n", [], 0),
    ("kruisdef.h (4) : Signaalgroep 2 is al gedefinieerd op regel 3\n", [], 1),
]
NAME_CASES = [("OPT\\u00C0", "OPT\u00c0"), ("OPT\\u00c0", "OPT\u00c0"), ("OPT\\U000000C0", "OPT\u00c0"),
              ("OPT\xc3\x80", "OPT\u00c0"), ("SG003", "SG003")]
CONDITION_NAME_CASES = [  # header, names its conditions and push_macro/pop_macro use
    (b"#ifdef A\n#if B > 1 && defined(C) || defined D\n#elif 0x1Fu + E\n#endif\n#endif\n", "A B C D E"),
    (b"#define X 1\n#undef Y\n#pragma push_macro(\"P\")\nint Z;\n", "P"),
    (b"/* #ifdef A */\n#if 1 // B\n#endif\n%:ifndef OPT\\u00C0\n#  elifdef OPT\xc3\x80\n", "OPT\u00c0"),
    (b"#if\\\n F\r#ifdef \\\nG H\n#if /*\n*/ I\n", "F G H I"),
]


def judging_made():
    """A header for the judging's table: line 1 the skeleton, line 2 an
    #undef with a tail (a finding required), line 3 a name given twice,
    line 4 a define under a condition left to the build."""
    blocks = [Block(["/* k */"], ["skeleton"]), Block(["#undef SG02;"], ["undef-sg", "tail-required"]),
              Block(["#define SG03 7"], ["duplicate-name"]), Block(["#define SG04 8"], ["sg-define"]),
              Block(["#define SG05 9"], ["undecided-condition"])]
    for line, block in enumerate(blocks, 1):
        block.first = block.last = line
    return Made(b"", blocks, frozenset(), None, "table", "table")


JUDGE_CASES = [  # check status, its output, conversion differs, outside differs, failures' kinds
    (1, "kruisdef.h(2): error TS515: x\n", False, False, []),
    (1, "kruisdef.h(2): error TS505: x\n", True, False, []),
    (1, "kruisdef.h(2): error TS505: x\n", False, False, ["false alarm"]),
    (2, "kruisdef.h(2): error TS515: x\nkruisdef.h(3): error TS401: x\n", False, False, []),
    (2, "kruisdef.h(2): error TS515: x\nkruisdef.h(4): error TS506: x\n", False, False, ["false alarm"]),
    (2, "kruisdef.h(2): error TS515: x\nkruisdef.h(4): error TS506: x\n", False, True, []),
    (2, "kruisdef.h(2): error TS515: x\nkruisdef.h(5): error TS502: x\n", False, False, []),
    (2, "kruisdef.h(2): error TS515: x\nkruisdef.h(1): error TS515: x\n", False, False, ["unexpected"]),
    (2, "kruisdef.h(2): error TS515: x\nkruisdef.h(3): error TS407: x\n", False, False, ["unexpected"]),
    (1, "kruisdef.h(3): error TS401: x\n", False, False, ["missing"]),
    (0, "", False, False, ["missing"]),
    (0, "kruisdef.h(2): error TS515: x\n", False, False, ["status"]),
    (0, "", True, False, ["violation", "missing"]),
    (0, "", False, True, ["violation", "missing"]),
    (-11, "kruisdef.h(2): error TS515: x\n", False, False, ["violation"]),
]


def check_judging():
    """The helpers and the judging, on the tables above."""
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
    for output, findings, strange in FINDING_CASES:
        got, got_strange = parse_findings(output)
        if got != findings or len(got_strange) != strange:
            failures.append(f"parse_findings({output!r}) = {got}, {got_strange}")
    for spelling, name in NAME_CASES:
        if canonical(spelling) != name:
            failures.append(f"canonical({spelling!r}) = {canonical(spelling)!r}")
    for header, names in CONDITION_NAME_CASES:
        if sorted(condition_names(header)) != sorted(names.split()):
            failures.append(f"condition_names({header!r}) = {sorted(condition_names(header))}")
    macros = [["SG04", "", "8"]]
    agreeing = b"   convSGItoSGN[8] = 4;\r\n"
    for status, output, conv_differs, outside_differs, kinds in JUDGE_CASES:
        outside = [(["-DX"], [["SG04", "", "9"]] if outside_differs else macros)]
        verdict = judge_header(judging_made(), macros, outside, status, output, 0,
                               agreeing * (2 if conv_differs else 1))
        got = sorted(failure.kind for failure in verdict.failures)
        if got != sorted(kinds):
            failures.append(f"judge_header(status {status}, {output!r}, conversion differs {conv_differs}, "
                            f"outside differs {outside_differs}) failed {got}, not {sorted(kinds)}")
    failures += check_table()
    return failures


def check_table():
    """The table of expectations holds itself together: every form has its
    row, and what a row makes where the readings agree is made on purpose."""
    failures = [f"form {form.name} has no row in EXPECTATIONS" for form in FORMS
                if form.name not in EXPECTATIONS]
    for name, row in EXPECTATIONS.items():
        if not row.agree <= ON_PURPOSE.keys():
            failures.append(f"row {name} makes {sorted(row.agree - ON_PURPOSE.keys())} where the readings agree")
    return failures


# ------------------------------------------------------------------ runs

def singles(name, turns):
    position = next(i for i, form in enumerate(FORMS) if form.name == name)
    return [2 * number_of_single(position, turn) for turn in range(turns)]


def grammar_headers(count, start=0):
    return [2 * n + 1 for n in range(start, start + count)]


def self_check(settings, cache):
    """Judges stand-in tools with known faults; returns the failures found."""
    failures = ["judging: " + failure for failure in check_judging()]
    every_form = [n for form in FORMS for n in singles(form.name, 1)]
    mixes = [2 * n for n in range(3, 200, 4)][:4]
    silent = [n for form in FORMS if not EXPECTATIONS[form.name].differ for n in singles(form.name, 1)]
    one_line = [n for name in ("digraph", "octal-index", "hash-spacing", "name-too-long")
                for n in singles(name, 2)]
    outside = [n for name in ("undecided-condition", "ifdef-ifndef") for n in singles(name, 6)]
    agreeing = [n for name in ("undef", "octal-index", "value-continuation") for n in singles(name, 2)] \
        + grammar_headers(8, 100)
    required = grammar_headers(16, 200)

    def only(kind):
        return lambda s: {f[0] for f in s.failures} == {kind}

    controls = [  # stand-in, headers, what the summary must show, what that means
        ("exact", every_form + mixes + grammar_headers(12),
         lambda s: not s.failed() and s.accepted() >= 56,
         "passes, with most headers accepted by the compiler"),
        ("never-flags", singles("block-comment-define", 1) + singles("if0-define", 1),
         lambda s: len([f for f in s.failures if f[0] == "violation"]) == 2,
         "finds a violation in both the comment and the #if 0 header"),
        ("always-flags", silent,
         lambda s: only("unexpected")(s) and len(s.failures) == s.accepted(),
         "fails on a finding nothing may make in headers that must pass silently"),
        ("writes-twice", every_form[:8],
         lambda s: len([f for f in s.failures if f[0] == "violation"]) == s.accepted() > 0,
         "fails on every header: one statement written twice"),
        ("ignores-outside", outside,
         lambda s: only("violation")(s) and all("outside" in f[1] for f in s.failures),
         "fails on headers whose tables an outside -D or -U changes"),
        ("wrong-line", one_line, only("unexpected"),
         "fails on findings a line below where the form put them"),
        ("false-alarm", agreeing, only("false alarm"),
         "fails on a finding where both readings agree, in forms not marked silent"),
        ("misses-required", required, only("missing"),
         "fails where a paste, a tail, _Pragma ... has no finding"),
    ]
    for mode, numbers, holds, what in controls:
        stand_in_settings = dict(settings, tool=[sys.executable, "-S", STAND_INS, mode, settings["tool"][0],
                                                 settings["compiler"]])
        summary = dt.run_differential(stand_in_settings, numbers, cache, dt.row_names())
        ok = holds(summary)
        kinds = collections.Counter(f[0] for f in summary.failures)
        print(f"  {'ok' if ok else 'FAILED'}: the stand-in '{mode}' on {len(numbers)} headers {what} "
              f"({summary.accepted()} accepted; failures: {dict(kinds) or 'none'})")
        if not ok:
            failures.append(f"stand-in {mode}: expected it {what}")
            for (kind, key), (count, examples) in list(summary.classes().items())[:10]:
                print(f"      {kind}: {key} ({count}), e.g. header {examples[0][0]}: {examples[0][2][:2]}")
    return failures
