"""Judging `--preprocess`, and `--check` with the build's -D and -U, against
the compiler's reading with the same options.

`tabelsmid --preprocess -D.. -U.. kruisdef.h X` converts what
`CC -undef -dM -E -x c -D.. -U.. kruisdef.h` keeps. What the compiler keeps,
for the tables, is each macro named SG + 2 or 3 digits (a signal group), or
that and `_` + 1 or 2 digits (a detector), without parameters, whose value is
one integer constant (decimal, octal, hexadecimal, with u/l suffixes, in
parentheses or not) no larger than the last index of its table (999 for a
signal group, 256 for a detector). Every other macro whose name begins with
SG is one the tables cannot hold. Each run of --preprocess, in a folder
without conv.c, is judged so (judge_preprocess):

  - it refuses the header (a finding of REFUSALS: a place its reading cannot
    follow, a conditional without its #if or #endif, no signal group kept):
    conv.c does not exist, its status is not 0, and the first refusal
    stands on a line whose rows may make it (expectations.py, "refuse"), or
    is about an option's name that the compilers read differently, or is
    at a condition that uses a macro the tool does not follow there (one
    whose value, in the header or an option, is not one number: `1 + 1`,
    another name), or comes with an option's name beyond the 63 characters
    that the tool remembers: a refusal anywhere else is a false refusal; so is "no signal groups" where
    the compiler keeps one (what follows the first place that the reading
    cannot follow may depend on it, and is not judged);
  - it does not: it wrote conv.c with exactly the statements the compiler
    keeps (as a multiset), the two headings as a plain run writes them and
    the closing line; each statement that one definition alone can have
    made stands in the order of the definitions (the names defined once in
    the header and not by the options: -dM lists macros unordered, the
    header's text orders those); one error for each macro the tables cannot
    hold, with a message of UNFIT, and its status is their number; and the
    compiler keeps a signal group.

`--check --preprocess` counts what --preprocess counts, and besides the
names and indexes given twice and the detectors without their signal group
among what the compiler keeps (judge_check_preprocess): it passes exactly
where --preprocess converts without a message and none of those stands.
`--strict --preprocess` converts, as --preprocess does, the headers that
--check --preprocess passes, and no other (judge_strict_preprocess).

`--check -D.. -U..` passing a header promises that the plain conversion
(which takes no options) ends with status 0 and appends exactly the tables
of the compiler's reading with those options, a macro of the build's -D
included (judge_check_with_options).
"""

import collections
import re

from expectations import REFUSALS, UNFIT
from judging import (DETECTOR_NAME, GROUP_NAME, Failure, differences, integer_value, parse_findings,
                     what_stands)
from grammar import SPELLED_DIFFERENTLY
from names import canonical
from outside import TOKEN, logical_lines

LARGEST_INDEX = {"group": 999, "detector": 256}
READ_DIFFERENTLY = {canonical(spelling) for spelling in SPELLED_DIFFERENTLY}
CANNOT_FOLLOW_CODES = REFUSALS - {201, 202}

# conv.c as a plain run writes it: the heading of a table before its first
# statement, the closing line at the end, CR LF line ends.
GROUP_HEADING = (b"\r\n\r\n/* Vul signaalgroep conversie tabel */\r\n"
                 b" /* ---------------------------- */\r\n\r\n")
DETECTOR_HEADING = (b"\r\n\r\n /* Vul detector conversie tabel */\r\n"
                    b" /* ---------------------------- */\r\n\r\n")
CLOSING_LINE = b"}" + b" " * 53 + b"/* convFillTables */\r\n\r\n"
STATEMENT_LINE = re.compile(rb"   conv(SGItoSGN|DTItoSGN|DTItoDTN)\[[0-9]+\] = [0-9]+;")


# ------------------------------------------------------------------ the compiler's side

Kept = collections.namedtuple("Kept", "name kind group detector index lines")


def table_constant(value):
    """The value of one integer constant in parentheses or not, or None."""
    text = value.strip()
    while text.startswith("(") and text.endswith(")"):
        text = text[1:-1].strip()
    return integer_value(text)


def kept_macros(macros):
    """What the tables take of the compiler's SG macros: the kept ones (Kept)
    and, for the others, their name and why the tables cannot hold them."""
    kept, unfit = [], []
    for name, parameters, value in macros:
        group, detector = GROUP_NAME.fullmatch(name), DETECTOR_NAME.fullmatch(name)
        index = table_constant(value)
        kind = "group" if group else "detector"
        if parameters:
            unfit.append((name, "has parameters"))
        elif not (group or detector):
            unfit.append((name, "is no SGnn, SGnnn or SGnn_d"))
        elif index is None:
            unfit.append((name, f"is '{value}', no integer constant"))
        elif index > LARGEST_INDEX[kind]:
            unfit.append((name, f"has index {index}, above {LARGEST_INDEX[kind]}"))
        elif group:
            number = int(group.group(1))
            kept.append(Kept(name, kind, number, 0, index, [f"   convSGItoSGN[{index}] = {number};"]))
        else:
            number, dtn = int(detector.group(1)), int(detector.group(2))
            kept.append(Kept(name, kind, number, dtn, index, [f"   convDTItoSGN[{index}] = {number};",
                                                              f"   convDTItoDTN[{index}] = {dtn};"]))
    return kept, unfit


def given_twice(kept):
    """What --check --preprocess reports among the kept macros besides what
    --preprocess counts: a signal group, detector or index given twice (SG03
    and SG003 are one group), a detector without its signal group."""
    said, seen = [], set()
    for macro in kept:
        if macro.kind == "group":
            keys = [("signal group", macro.group), ("signal-group index", macro.index)]
        else:
            keys = [("detector", (macro.group, macro.detector)), ("detector index", macro.index)]
        for key in keys:
            if key in seen:
                said.append(f"{macro.name}: {key[0]} {key[1]} given twice")
            seen.add(key)
    groups = {macro.group for macro in kept if macro.kind == "group"}
    said += [f"{macro.name}: detector without its signal group" for macro in kept
             if macro.kind == "detector" and macro.group not in groups]
    return said


_DIRECTIVE_DEFINE = re.compile(r"[ \t\f\v]*(?:#|%:)[ \t\f\v]*define[ \t\f\v]+(SG[A-Za-z0-9_]*)")
_ANY_DEFINE = re.compile(r"define(?:[ \t\f\v]|/\*.*?\*/)+(SG[A-Za-z0-9_]*)", re.DOTALL)
_PUSH_POP = re.compile(r"(?:push|pop)_macro[ \t]*\([ \t]*\"(SG[A-Za-z0-9_]*)\"")
_SPLICE = re.compile(r"\\[ \t\f\v]*(?:\r\n|\n|\r)")
_OPTION_NAME = re.compile(r"-[DU]([^=]*)")


def definition_order(data, flags):
    """The names of signal groups and detectors that one #define of the
    header alone defines (none of the options names them, no push_macro or
    pop_macro either), each with the number of its logical line: the order
    of the definitions. A name that another line may define too (also in a
    comment, a string or a group left out: the order does not tell which one
    the compiler kept) is left out."""
    text = data.decode("latin-1")
    if text.startswith("\xef\xbb\xbf"):
        text = text[3:]
    lines = collections.defaultdict(list)
    for number, line in enumerate(logical_lines(text)):
        match = _DIRECTIVE_DEFINE.match(line)
        if match:
            lines[match.group(1)].append(number)
    joined = _SPLICE.sub("", text)
    mentions = collections.Counter(match.group(1) for match in _ANY_DEFINE.finditer(joined))
    mentions.update(match.group(1) for match in _PUSH_POP.finditer(joined))
    mentions.update(match.group(1) for flag in flags for match in [_OPTION_NAME.match(flag)] if match)
    return {name: found[0] for name, found in lines.items() if len(found) == 1 and mentions[name] <= 1}


def ordered_statements(kept, order):
    """The statements that one kept macro alone makes, in the order of their
    definitions: those of the macros that order places whose statement no
    other kept macro makes."""
    made = collections.Counter(line for macro in kept for line in macro.lines)
    placed = sorted((order[macro.name], macro) for macro in kept if macro.name in order)
    return [line for _, macro in placed for line in macro.lines if made[line] == 1]


# ------------------------------------------------------------------ conv.c

def statements_of(conv):
    """The statement lines of conv.c, in order."""
    return [line.decode("ascii") for line in conv.split(b"\r\n") if STATEMENT_LINE.fullmatch(line)]


def layout(statements):
    """conv.c as a run that appends these statements to a missing conv.c
    writes it."""
    out, headed = [], set()
    for statement in statements:
        kind = "group" if "convSGItoSGN" in statement else "detector"
        if kind not in headed:
            out.append(GROUP_HEADING if kind == "group" else DETECTOR_HEADING)
            headed.add(kind)
        out.append(statement.encode("ascii") + b"\r\n")
    return b"".join(out + [CLOSING_LINE])


def first_difference(got, wanted):
    """Where two byte strings part, as a line to show."""
    at = next((i for i, (a, b) in enumerate(zip(got, wanted)) if a != b), min(len(got), len(wanted)))
    return f"at byte {at}: {got[max(0, at - 20):at + 40]!r}, not {wanted[max(0, at - 20):at + 40]!r}"


# ------------------------------------------------------------------ judging

Judged = collections.namedtuple("Judged", "refused status failures")


def with_options(flags):
    return "with " + (" ".join(flags) if flags else "no options")


def source_line(made, line):
    """Line of the header as the conversion counts lines, to show."""
    lines = made.data.split(b"\n")
    if not 0 < line <= len(lines):
        return []
    text = lines[line - 1].rstrip(b"\r").decode("latin-1")
    return ["    " + repr(text if len(text) <= 100 else text[:97] + "...")]


def what_stands_at(made, line):
    return what_stands(made.rows_at(line)) if line else "the whole header"


LLONG_MAX = 2 ** 63 - 1
# What a condition may use beyond what the header and the options define,
# for the key of a refusal: the first of these that its text holds.
_CONDITION_PARTS = [
    ("a character constant", re.compile(r"'")),
    ("an integer suffix", re.compile(r"\b(?:0[xX][0-9a-fA-F]+|[0-9]+)[uUlL]+\b")),
    ("?:", re.compile(r"\?")), ("*", re.compile(r"\*")), ("/", re.compile(r"/")), ("%", re.compile(r"%")),
    ("<<", re.compile(r"<<")), (">>", re.compile(r">>")), ("&", re.compile(r"(?<!&)&(?!&)")),
    ("|", re.compile(r"(?<!\|)\|(?!\|)")), ("^", re.compile(r"\^")), ("~", re.compile(r"~")),
    ("a unary -", re.compile(r"(?:^|[(!~*/%+<>=&|^?:,-])\s*-")),
]
_CONDITION = re.compile(r"[ \t\f\v]*(?:#|%:)[ \t\f\v]*(?:if|elif|ifn?def|elifn?def)\b(.*)")
_NAME = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")  # an option's value that is a plain name


def value_shape(value):
    """What an option's value is, in a few words."""
    if value is None:
        return "none (1)"
    text = value.strip()
    if not text:
        return "empty"
    if integer_value(text) is not None:
        return "an integer constant" + (" with a suffix" if text[-1] in "uUlL" else "")
    if table_constant(text) is not None:
        return "an integer constant in parentheses"
    if text.startswith("-"):
        return "a negative number"
    return "another name" if _NAME.fullmatch(text) else "an expression"


def condition_at(made, line):
    """The expression of the #if or #elif that starts on line (its logical
    line: splices joined, comments blanks), or None where none does."""
    lines = made.data.split(b"\n")
    if not 0 < line <= len(lines):
        return None
    text = logical_lines(b"\n".join(lines[line - 1:]).decode("latin-1"))[0]
    match = _CONDITION.match(text)
    return match.group(1) if match else None


def condition_part(made, line, flags):
    """What the condition on line uses that --preprocess may not decide, in a
    few words, or None where line holds no #if or #elif."""
    expression = condition_at(made, line)
    if expression is None:
        return None
    for name, pattern in _CONDITION_PARTS:
        if pattern.search(expression):
            return name
    if any((integer_value(number) or 0) > LLONG_MAX for number in re.findall(r"\b[0-9]\w*", expression)):
        return "a number beyond long long"
    given = {}
    for flag in flags:
        option, _, value = flag[2:].partition("=")
        option = canonical(option.encode("utf-8", "surrogateescape").decode("latin-1"))
        given[option] = (value if "=" in flag else None) if flag[1] == "D" else "undefined"
    names = [canonical(match.group()) for match in TOKEN.finditer(expression) if match.lastgroup == "name"]
    shapes = sorted({value_shape(given[name]) for name in names
                     if given.get(name, "undefined") != "undefined"})
    return "an option's value: " + ", ".join(shapes) if shapes else "a name's value"


def options_read_differently(flags):
    """The names of flags that the compilers read differently (GCC refuses
    one, Clang takes a blank in the other for a blank), as the tool's
    messages may spell them."""
    spellings = []
    for flag in flags:
        name = flag[2:].partition("=")[0]
        if canonical(name.encode("utf-8", "surrogateescape").decode("latin-1")) in READ_DIFFERENTLY:
            spellings.append(name.encode("utf-8", "surrogateescape").decode("latin-1"))
    return spellings


def is_one_number(value):
    """Whether a macro's value stands for one integer wherever a condition
    uses it, as the tool takes it: unary + - ~ ! before an integer constant,
    or before parentheses around an expression of integer constants."""
    if "'" in value:
        return False  # a character constant: not judged finely here
    tokens = [(m.lastgroup, m.group()) for m in TOKEN.finditer(value) if not m.group().isspace()]
    if any(kind == "name" for kind, _ in tokens):
        return False
    while tokens and tokens[0][1] in ("+", "-", "~", "!"):
        tokens = tokens[1:]
    if len(tokens) == 1:
        return tokens[0][0] == "number"
    if not tokens or tokens[0][1] != "(":
        return False
    depth = 0
    for at, (_, text) in enumerate(tokens):
        depth += {"(": 1, ")": -1}.get(text, 0)
        if depth == 0:
            return at == len(tokens) - 1
    return False


_DEFINE = re.compile(r"[ \t\f\v]*(?:#|%:)[ \t\f\v]*define[ \t\f\v]+(.*)", re.DOTALL)


def macros_not_followed(made, flags):
    """The names (canonical) that the header or an option defines, object-like,
    as something other than one number: a condition that uses one is left
    to the compiler."""
    values = []
    for line in logical_lines(made.data.decode("latin-1")):
        match = _DEFINE.match(line)
        if match:
            tokens = list(TOKEN.finditer(match.group(1)))
            if tokens and tokens[0].lastgroup == "name" and not match.group(1)[tokens[0].end():].startswith("("):
                values.append((tokens[0].group(), match.group(1)[tokens[0].end():]))
    for flag in flags:
        name, equals, value = flag[2:].partition("=")
        if flag[1] == "D" and equals:
            values.append((name.encode("utf-8", "surrogateescape").decode("latin-1"), value))
    return {canonical(name) for name, value in values if not is_one_number(value)}


def refusal_not_judged(made, line, flags):
    """Whether a refusal at line is one the tool documents: a condition that
    uses a macro it does not follow there, or an option's name longer than
    it remembers."""
    if any(len(flag[2:].partition("=")[0].encode("utf-8", "surrogateescape")) > 63 for flag in flags):
        return True
    expression = condition_at(made, line)
    if expression is None:
        return False
    used = {canonical(m.group()) for m in TOKEN.finditer(expression) if m.lastgroup == "name"}
    return bool(used & macros_not_followed(made, flags))


def judge_refusal(made, flags, findings, kept, status, conv):
    """The failures of a run of --preprocess that refused the header."""
    shown = with_options(flags)
    failures = []
    if conv is not None:
        failures.append(Failure("violation", "--preprocess refused the header, yet wrote conv.c",
                                [shown, f"conv.c holds {len(statements_of(conv))} statements"]))
    if status == 0:
        failures.append(Failure("status", "--preprocess refused the header with status 0", [shown]))
    # What stands after the first place that the reading cannot follow may
    # depend on it (a name defined in a group it could not decide): the
    # first refusal is judged.
    line, code, _, text = next(finding for finding in findings if finding[1] in REFUSALS)
    where = [shown, f"{f'line {line}' if line else 'the whole header'}: {text}"] + source_line(made, line)
    if code in CANNOT_FOLLOW_CODES and code not in made.refusals_at(line):
        about_option = any(spelling in text for spelling in options_read_differently(flags))
        if about_option and line:
            key = f"TS{code} about an option, on a line of the header"
            failures.append(Failure("unexpected", key, where))
        elif not about_option and not refusal_not_judged(made, line, flags):
            part = condition_part(made, line, flags)
            key = f"TS{code} on {what_stands_at(made, line)}"
            key += f" (a condition with {part})" if part else ""
            failures.append(Failure("false refusal", key, where))
    elif code in (201, 202) and any(macro.kind == "group" for macro in kept):
        groups = ", ".join(macro.name for macro in kept if macro.kind == "group")
        failures.append(Failure("false refusal", f"TS{code} though the compiler keeps a signal group",
                                where + [f"the compiler keeps {groups}"]))
    return failures


def judge_statements(shown, order, kept, statements):
    """The failures of statements written where the compiler keeps kept."""
    expected = collections.Counter(line for macro in kept for line in macro.lines)
    written = collections.Counter(statements)
    if written != expected:
        return [Failure("violation", "--preprocess: conv.c is not what the compiler keeps",
                        [shown] + ["- " + line + "   (the compiler's, not written)"
                                   for line in sorted((expected - written).elements())]
                        + ["+ " + line + "   (written, not the compiler's)"
                           for line in sorted((written - expected).elements())])]
    wanted = ordered_statements(kept, order)
    placed = set(wanted)
    got = [line for line in statements if line in placed]
    if got != wanted:
        return [Failure("violation", "--preprocess: statements out of the order of their definitions",
                        [shown, "written:  " + " | ".join(got), "defined:  " + " | ".join(wanted)])]
    return []


def judge_conversion(flags, findings, order, kept, unfit, status, conv):
    """The failures of a run of --preprocess that did not refuse the header."""
    shown = with_options(flags)
    failures = []
    if not any(macro.kind == "group" for macro in kept):
        failures.append(Failure("violation", "--preprocess did not refuse a header without signal groups",
                                [shown, f"status {status}, no 'Signaalgroepen ontbreken'"]))
    errors = [(line, code, text) for line, code, severity, text in findings if severity == "error"]
    if status != min(len(errors), 255):
        failures.append(Failure("status", "--preprocess: status is not the count of its messages",
                                [shown, f"status {status} after {len(errors)} errors"]))
    wrong = [f"line {line}: {text}" for line, code, text in errors if code not in UNFIT]
    if wrong:
        failures.append(Failure("unexpected", "--preprocess: an error for no macro the tables cannot hold",
                                [shown] + wrong))
    if len(errors) != len(unfit):
        failures.append(Failure("violation", "--preprocess: an error for each macro the tables cannot hold",
                                [shown, f"{len(errors)} errors for {len(unfit)} such macros"]
                                + [f"the compiler keeps {name}, which {why}" for name, why in unfit]
                                + [f"line {line}: {text}" for line, _, text in errors]))
    if conv is None:
        return failures + [Failure("violation", "--preprocess converted, but wrote no conv.c",
                                   [shown, f"status {status}"])]
    statements = statements_of(conv)
    if conv != layout(statements):
        failures.append(Failure("violation", "--preprocess: conv.c is not laid out as by a plain run",
                                [shown, first_difference(conv, layout(statements))]))
    return failures + judge_statements(shown, order, kept, statements)


def judge_preprocess(made, flags, macros, status, output, conv):
    """The verdict on one run of --preprocess with flags: macros is the
    compiler's reading with the same flags."""
    shown = with_options(flags)
    if status is None or status < 0:
        return Judged(False, status, [Failure("violation", "--preprocess did not end normally",
                                              [shown, f"status {status}"])])
    findings, strange = parse_findings_text(output)
    failures = [Failure("unexpected", "--preprocess: unreadable output", [shown, f"it wrote {text!r}"])
                for text in strange]
    kept, unfit = kept_macros(macros)
    refused = any(code in REFUSALS for _, code, severity, _ in findings if severity == "error")
    if refused:
        failures += judge_refusal(made, flags, findings, kept, status, conv)
    else:
        failures += judge_conversion(flags, findings, definition_order(made.data, flags), kept, unfit,
                                     status, conv)
    return Judged(refused, status, failures)


def judge_check_preprocess(flags, macros, preprocessed, status, output):
    """The verdict on `--check --preprocess` with flags, given the Judged run
    of --preprocess with them."""
    what, shown = "--check --preprocess", with_options(flags)
    if status is None or status < 0:
        return [Failure("violation", f"{what} did not end normally", [shown, f"status {status}"])]
    findings, strange = parse_findings(output)
    failures = [Failure("unexpected", f"{what}: unreadable output", [shown, f"it wrote {text!r}"])
                for text in strange]
    errors = sum(1 for _, _, severity in findings if severity == "error")
    if status != min(errors, 255):
        failures.append(Failure("status", f"{what}: status is not the count of its findings",
                                [shown, f"status {status} after {errors} findings"]))
    kept, unfit = kept_macros(macros)
    twice = given_twice(kept)
    clean = preprocessed.status == 0 and not preprocessed.refused
    if status == 0 and not clean:
        said = f"--preprocess: status {preprocessed.status}" + (", refused" if preprocessed.refused else "")
        failures.append(Failure("violation", f"{what} passed what --preprocess does not convert cleanly",
                                [shown, said]))
    elif status == 0 and twice:
        failures.append(Failure("violation", f"{what} passed a name, index or detector given twice "
                                "or a detector without its group", [shown] + twice))
    elif status != 0 and clean and not (unfit or twice or not any(macro.kind == "group" for macro in kept)):
        failures.append(Failure("false alarm", f"{what} flagged what --preprocess converts cleanly",
                                [shown] + output.splitlines()[:6]))
    return failures


def judge_strict_preprocess(flags, checked, preprocessed_conv, status, conv):
    """The verdict on `--strict --preprocess` with flags, given the status of
    --check --preprocess and what --preprocess wrote with them: it converts
    as --preprocess does a header that --check --preprocess passes, and no
    other."""
    what, shown = "--strict --preprocess", with_options(flags)
    if status is None or status < 0:
        return [Failure("violation", f"{what} did not end normally", [shown, f"status {status}"])]
    if checked == 0 and (status != 0 or conv != preprocessed_conv):
        said = f"status {status}, " + ("no conv.c" if conv is None else
                                        first_difference(conv, preprocessed_conv or b""))
        return [Failure("violation", f"{what} did not convert as --preprocess what --check --preprocess "
                        "passes", [shown, said])]
    if checked and (status == 0 or conv is not None):
        return [Failure("violation", f"{what} converted what --check --preprocess flags",
                        [shown, f"status {status}, --check --preprocess's {checked}"])]
    return []


def judge_check_with_options(flags, macros, status, output, conv_status, conv):
    """The verdict on `--check` with flags: where it passes, the plain
    conversion's statements must be the compiler's reading with flags."""
    shown = with_options(flags)
    if status is None or status < 0:
        return [Failure("violation", "--check with options did not end normally",
                        [shown, f"status {status}"])]
    findings, _ = parse_findings(output)
    errors = sum(1 for _, _, severity in findings if severity == "error")
    failures = []
    if status != min(errors, 255):
        failures.append(Failure("status", "--check with options: status is not the count of its findings",
                                [shown, f"status {status} after {errors} findings"]))
    if status == 0:
        lines = differences(macros, conv_status, conv, options_given=True)
        if lines:
            failures.append(Failure("violation", "--check passed with the options, the readings with them "
                                    "differ", [shown] + lines))
    return failures


_FINDING_TEXT = re.compile(r"kruisdef\.h(?:\((\d+)\)| ): (error|warning) TS(\d{3}): (.*)")


def parse_findings_text(output):
    """The findings of `--format=msvc` as (line, code, severity, text), and the
    lines that are none."""
    findings, strange = [], []
    for text in output.splitlines():
        match = _FINDING_TEXT.fullmatch(text)
        if match:
            findings.append((int(match.group(1) or 0), int(match.group(3)), match.group(2), match.group(4)))
        elif text.strip():
            strange.append(text)
    return findings, strange
