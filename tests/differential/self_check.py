"""The judging itself, shown able to fail: stand-in tools (stand_ins.py)
take tabelsmid's place, each with a known fault, and the differential run
must fail them in the way named (and the exact one must pass); tables of
cases check the parsing and judging helpers and the table of expectations."""

import collections
import os
import sys
import time

import differential_test as dt
from expectations import EXPECTATIONS, ON_PURPOSE
from forms import FORMS, number_of_single
from headers import Block, Made
from judging import compiler_reading, integer_value, conversion_output, judge_header, parse_findings
from names import canonical
from outside import OUTSIDE_MARK, compared_values, condition_names
from preprocessing import (Judged, definition_order, given_twice, judge_check_preprocess,
                           judge_check_with_options, judge_preprocess, judge_strict_preprocess, kept_macros,
                           layout)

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


KEPT_CASES = [  # the compiler's SG macros, the names kept, the names the tables cannot hold
    ([["SG03", "", "(7)"], ["SG04", "", "( 0x1F )"], ["SG05", "", "7ul"], ["SG06", "", "((010))"]],
     "SG03 SG04 SG05 SG06", ""),
    ([["SG03", "", "999"], ["SG04", "", "1000"], ["SG03_1", "", "256"], ["SG03_2", "", "257"]],
     "SG03 SG03_1", "SG04 SG03_2"),
    ([["SG03", "", "(1) + (2)"], ["SG04", "", "08"], ["SG05", "(x)", "x"], ["SGMAX", "", "1"],
      ["SG0003", "", "1"], ["SG03_123", "", "1"], ["SG06", "", OUTSIDE_MARK], ["SG07", "", ""]],
     "", "SG03 SG04 SG05 SGMAX SG0003 SG03_123 SG06 SG07"),
]
TWICE_CASES = [  # kept macros (name, value), how many are given twice or without their group
    ([("SG03", "1"), ("SG003", "2")], 1), ([("SG03", "1"), ("SG04", "1")], 1),
    ([("SG03", "1"), ("SG03_1", "5"), ("SG003_01", "6")], 1), ([("SG03", "1"), ("SG05_1", "3")], 1),
    ([("SG03", "1"), ("SG03_1", "1"), ("SG04", "2"), ("SG04_1", "2")], 0),
]
ORDER_CASES = [  # header, options, the names in the order of their one definition
    (b"#define SG01 1\n/* #define SG02 9 */\n#define SG02 2\n#define SG03 3\n#if 0\n#define SG03 4\n#endif\n"
     b"#define SG04\\\n 4\n%:define SG05 5\n#pragma push_macro(\"SG01\")\n# /**/ define/**/SG06 6\n"
     b"#define SG07 7\r#define SG08 8\n", ["-DSG04=1"], "SG05 SG06 SG07 SG08"),
    (b"\xef\xbb\xbf#define SG10 1\n#undef SG09\n#define SG09 2\n", [], "SG10 SG09"),
]
COMPARED_CASES = [  # header, the numbers its conditions compare names with
    (b"#if VARIANT == 2\n#elif VARIANT > 01 && 0x10 <= X\n#if defined(Y) && Y != 1u\n# if Z==3\n"
     b"#define W 1 == W\n#ifdef V\n", {"VARIANT": {1, 2}, "X": {16}, "Y": {1}, "Z": {3}}),
]
PP_HEADER = b"/* k */\n#define SG01 1\n#define CAT(a, b) a ## b\n#define SG02 2\n"
PP_MACROS = [["SG02", "", "2"], ["SG01", "", "1"]]
PP_STATEMENTS = ["   convSGItoSGN[1] = 1;", "   convSGItoSGN[2] = 2;"]
PP_CONV = layout(PP_STATEMENTS)
PP_UNFIT = PP_MACROS + [["SGMAX", "", "1"]]
NO_GROUPS = "kruisdef.h : error TS202: Signaalgroepen ontbreken in kruisdef.h\n"
PP_CASES = [  # the compiler's macros, --preprocess's status, output and conv.c, the failures' kinds
    (PP_MACROS, 0, "", PP_CONV, []),
    (PP_MACROS, 0, "kruisdef.h : warning TS203: detectoren ontbreken in kruisdef.h\n", PP_CONV, []),
    (PP_MACROS, 0, "", layout(PP_STATEMENTS[::-1]), ["violation"]),
    (PP_MACROS, 0, "", layout(PP_STATEMENTS[:1] + PP_STATEMENTS), ["violation"]),
    (PP_MACROS, 0, "", layout(PP_STATEMENTS[:1]), ["violation"]),
    (PP_MACROS, 0, "", PP_CONV[:-4], ["violation"]),
    (PP_MACROS, 0, "", None, ["violation"]),
    (PP_MACROS, 1, "kruisdef.h(3): error TS604: x\n", None, []),
    (PP_MACROS, 1, "kruisdef.h(4): error TS604: x\n", None, ["false refusal"]),
    (PP_MACROS, 1, "kruisdef.h(3): error TS604: x\n", PP_CONV, ["violation"]),
    (PP_MACROS, 0, "kruisdef.h(3): error TS604: x\n", None, ["status"]),
    (PP_MACROS, 1, NO_GROUPS, None, ["false refusal"]),
    ([["SG01_1", "", "1"]], 1, NO_GROUPS, None, []),
    ([["SG01_1", "", "1"]], 0, "", layout(["   convDTItoSGN[1] = 1;", "   convDTItoDTN[1] = 1;"]),
     ["violation"]),
    (PP_MACROS, None, "", None, ["violation"]),
    (PP_MACROS, 1, "kruisdef.h(2): error TS602: x\n", PP_CONV, ["violation"]),
    (PP_UNFIT, 0, "", PP_CONV, ["violation"]),
    (PP_UNFIT, 1, "kruisdef.h(5): error TS601: x\n", PP_CONV, []),
    (PP_UNFIT, 1, "kruisdef.h(5): error TS401: x\n", PP_CONV, ["unexpected"]),
    (PP_UNFIT, 2, "kruisdef.h(5): error TS601: x\n", PP_CONV, ["status"]),
]
CHECK_PP_CASES = [  # the compiler's macros, --preprocess's status and refusal, --check --preprocess's, kinds
    (PP_MACROS, 0, False, 0, "", []),
    (PP_UNFIT, 1, False, 0, "", ["violation"]),
    (PP_MACROS, 1, True, 0, "", ["violation"]),
    (PP_MACROS + [["SG001", "", "3"]], 0, False, 0, "", ["violation"]),
    (PP_MACROS + [["SG001", "", "3"]], 0, False, 1, "kruisdef.h(5): error TS401: x\n", []),
    (PP_MACROS, 0, False, 1, "kruisdef.h(5): error TS401: x\n", ["false alarm"]),
    (PP_MACROS, 0, False, 2, "kruisdef.h(5): error TS401: x\n", ["status", "false alarm"]),
]
STRICT_CASES = [  # --check --preprocess's status, what --preprocess wrote, --strict --preprocess's
    # status and conv.c, the failures' kinds
    (0, PP_CONV, 0, PP_CONV, []), (0, PP_CONV, 0, None, ["violation"]),
    (0, PP_CONV, 1, PP_CONV, ["violation"]), (0, PP_CONV, 0, PP_CONV[:-4], ["violation"]),
    (1, PP_CONV, 1, None, []), (1, None, 1, None, []), (1, PP_CONV, 0, None, ["violation"]),
    (1, None, 1, PP_CONV, ["violation"]), (0, PP_CONV, None, None, ["violation"]),
]
CHECK_OPTIONS_CASES = [  # the compiler's macros with the options, --check's status and output, kinds
    (PP_MACROS, 0, "", []),
    (PP_MACROS + [["SG03", "", OUTSIDE_MARK]], 0, "", ["violation"]),
    (PP_MACROS + [["SG03", "", "3"]], 0, "", ["violation"]),
    (PP_MACROS + [["SG03", "", "3"]], 1, "kruisdef.h : error TS514: x\n", []),
    (PP_MACROS, 1, "", ["status"]),
]


def pp_made():
    """A header for the tables of --preprocess: line 3 a paste."""
    blocks = [Block(["/* k */"], ["skeleton"]), Block(["#define SG01 1"], ["skeleton"]),
              Block(["#define CAT(a, b) a ## b"], ["paste"]), Block(["#define SG02 2"], ["sg-define"])]
    for line, block in enumerate(blocks, 1):
        block.first = block.last = line
    return Made(PP_HEADER, blocks, frozenset(), None, "table", "table")


def check_preprocess_judging():
    """The helpers and the judging of --preprocess and of --check with
    options, on the tables above."""
    failures = []
    for macros, names, unfit in KEPT_CASES:
        kept, not_kept = kept_macros(macros)
        if [m.name for m in kept] != names.split() or [name for name, _ in not_kept] != unfit.split():
            failures.append(f"kept_macros({macros}) = {kept}, {not_kept}")
    for pairs, count in TWICE_CASES:
        kept, _ = kept_macros([[name, "", value] for name, value in pairs])
        if len(given_twice(kept)) != count:
            failures.append(f"given_twice({pairs}) = {given_twice(kept)}")
    for header, flags, names in ORDER_CASES:
        order = definition_order(header, flags)
        if sorted(order, key=order.get) != names.split():
            failures.append(f"definition_order({header!r}, {flags}) = {order}")
    for header, values in COMPARED_CASES:
        if compared_values(header) != values:
            failures.append(f"compared_values({header!r}) = {compared_values(header)}")
    for macros, status, output, conv, kinds in PP_CASES:
        got = sorted(f.kind for f in judge_preprocess(pp_made(), [], macros, status, output, conv).failures)
        if got != sorted(kinds):
            failures.append(f"judge_preprocess({macros}, {status}, {output!r}, {conv!r}) failed {got}, "
                            f"not {sorted(kinds)}")
    for macros, pp_status, refused, status, output, kinds in CHECK_PP_CASES:
        judged = Judged(refused, pp_status, [])
        got = sorted(f.kind for f in judge_check_preprocess([], macros, judged, status, output))
        if got != sorted(kinds):
            failures.append(f"judge_check_preprocess({macros}, {pp_status}, {refused}, {status}, {output!r}) "
                            f"failed {got}, not {sorted(kinds)}")
    for checked, preprocessed, status, conv, kinds in STRICT_CASES:
        got = sorted(f.kind for f in judge_strict_preprocess([], checked, preprocessed, status, conv))
        if got != sorted(kinds):
            failures.append(f"judge_strict_preprocess({checked}, {preprocessed!r}, {status}, {conv!r}) "
                            f"failed {got}, not {sorted(kinds)}")
    for macros, status, output, kinds in CHECK_OPTIONS_CASES:
        got = sorted(f.kind for f in judge_check_with_options(["-DX"], macros, status, output, 0, PP_CONV))
        if got != sorted(kinds):
            failures.append(f"judge_check_with_options({macros}, {status}, {output!r}) failed {got}, "
                            f"not {sorted(kinds)}")
    return failures


def check_layout(settings):
    """The layout of conv.c that --preprocess is held to is the plain run's."""
    folder = os.path.join(settings["scratch"], "layout")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "kruisdef.h"), "wb") as file:
        file.write(b"/* k */\n#define SG01_1 4\n#define SG01 1\n#define SG02_1 5\n#define SG02 2\n")
    status, _, _ = dt.run(settings["tool"] + ["kruisdef.h", "X"], folder)
    with open(os.path.join(folder, "conv.c"), "rb") as file:
        conv = file.read()
    wanted = layout(["   convDTItoSGN[4] = 1;", "   convDTItoDTN[4] = 1;", "   convSGItoSGN[1] = 1;",
                     "   convDTItoSGN[5] = 2;", "   convDTItoDTN[5] = 1;", "   convSGItoSGN[2] = 2;"])
    return [] if status == 0 and conv == wanted else [f"the plain run wrote {conv!r}, not {wanted!r}"]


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
    failures += check_table() + check_preprocess_judging()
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
    failures = ["judging: " + failure for failure in check_judging() + check_layout(settings)]
    every_form = [n for form in FORMS for n in singles(form.name, 1)]
    mixes = [2 * n for n in range(3, 200, 4)][:4]
    silent = [n for form in FORMS if not EXPECTATIONS[form.name].differ for n in singles(form.name, 1)]
    one_line = [n for name in ("digraph", "octal-index", "hash-spacing", "name-too-long")
                for n in singles(name, 2)]
    outside = [n for name in ("undecided-condition", "ifdef-ifndef") for n in singles(name, 6)]
    agreeing = [n for name in ("undef", "octal-index", "value-continuation") for n in singles(name, 2)] \
        + grammar_headers(8, 100)
    required = grammar_headers(16, 200)
    options = [n for form in FORMS if form.name.startswith("option-") for n in singles(form.name, 2)]
    unfit = singles("neither-form-name", 3) + singles("name-too-long", 1)
    # What --preprocess must count, refuse or order: names, values and
    # indexes the tables cannot hold, names given twice or taken back, a
    # header without signal groups under its only condition, pastes.
    preprocessed = [n for name in ("neither-form-name", "name-too-long", "index-notation",
                                   "value-more-tokens", "duplicate-name", "undef", "pragma-push-pop",
                                   "condition-on-header-names", "define-on-line-1")
                    for n in singles(name, 1)] + required[:4]

    def only(kind):
        return lambda s: {f[0] for f in s.failures} == {kind}

    def each(kind, key, alone=True):
        """A failure of kind with key in it on every header the compiler
        accepted, and no other failure (alone: of another key either)."""
        return lambda s: only(kind)(s) and (not alone or all(key in f[1] for f in s.failures)) \
            and len({f[2] for f in s.failures if key in f[1]}) == s.accepted()

    controls = [  # stand-in, headers, what the summary must show, what that means
        ("exact", every_form + mixes + grammar_headers(12),
         lambda s: not s.failed() and s.accepted() >= 56,
         "passes, with most headers accepted by the compiler"),
        ("exact-with-options", options + preprocessed,
         lambda s: not s.failed() and s.count("preprocess") >= s.accepted() + 20 and s.count("refused") > 0,
         "passes on --preprocess and --check with options too, some runs refused"),
        ("never-flags", singles("block-comment-define", 1) + singles("if0-define", 1),
         lambda s: len([f for f in s.failures if f[0] == "violation"]) == 2,
         "finds a violation in both the comment and the #if 0 header"),
        ("always-flags", silent,
         lambda s: only("unexpected")(s) and len(s.failures) == s.accepted(),
         "fails on a finding nothing may make in headers that must pass silently"),
        ("writes-twice", every_form[:8], each("violation", "passed, the readings differ"),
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
        ("pp-ignores-options", options,
         lambda s: only("violation")(s) and all(f[1].startswith(("--preprocess", "--check --preprocess"))
                                                for f in s.failures),
         "fails where the build's options change what the compiler keeps"),
        ("pp-writes-twice", every_form[:4], each("violation", "conv.c is not what the compiler keeps"),
         "fails on every header: one statement of --preprocess written twice"),
        ("pp-unordered", every_form[4:8], each("violation", "out of the order of their definitions"),
         "fails on every header: the statements in the reverse order of their definitions"),
        ("pp-refuses-clean", silent[:5], each("false refusal", "TS604"),
         "fails on every header: a refusal on a line that holds nothing --preprocess may refuse"),
        ("pp-refusal-writes", required[:8], lambda s: only("violation")(s) and all("yet wrote conv.c" in f[1]
                                                                             for f in s.failures),
         "fails where it refuses a header and writes conv.c all the same"),
        ("pp-silent-unfit", unfit, each("violation", "an error for each macro the tables cannot hold"),
         "fails on every header: a macro the tables cannot hold without its message"),
        ("check-preprocess-passes", unfit[:2],
         each("violation", "--check --preprocess passed what --preprocess does not convert cleanly",
              alone=False),
         "fails on every header: --check --preprocess passes what --preprocess counts an error in "
         "(and --strict --preprocess does not convert it)"),
        ("strict-converts-all", unfit[:2], each("violation", "converted what --check --preprocess flags"),
         "fails on every header: --strict --preprocess converts what --check --preprocess flags"),
        ("check-ignores-options", options,
         lambda s: only("violation")(s) and all("passed with the options" in f[1] for f in s.failures),
         "fails where --check passes a header whose tables the options change"),
    ]
    for mode, numbers, holds, what in controls:
        # A stand-in whose fault is in --check alone is judged on --check:
        # its runs of --preprocess would be the exact stand-in's.
        stand_in_settings = dict(settings, tool=[sys.executable, "-S", STAND_INS, mode, settings["tool"][0],
                                                 settings["compiler"]],
                                 preprocess=mode.startswith(("pp-", "check-", "exact-", "strict-")))
        started = time.monotonic()
        summary = dt.run_differential(stand_in_settings, numbers, cache, dt.row_names())
        ok = holds(summary)
        kinds = collections.Counter(f[0] for f in summary.failures)
        print(f"  {'ok' if ok else 'FAILED'}: the stand-in '{mode}' on {len(numbers)} headers {what} "
              f"({summary.accepted()} accepted; failures: {dict(kinds) or 'none'}; "
              f"{time.monotonic() - started:.1f} s)")
        if not ok:
            failures.append(f"stand-in {mode}: expected it {what}")
            for (kind, key), (count, examples) in list(summary.classes().items())[:10]:
                print(f"      {kind}: {key} ({count}), e.g. header {examples[0][0]}: {examples[0][2][:2]}")
    return failures
