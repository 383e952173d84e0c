"""Outside macros: what a build may define or undefine around a header.

`--check` passing a header promises the same tables whatever the build
defines from outside (that is what its "undecided" findings protect). So
each header whose conditions name something is also preprocessed with
random -D and -U of those names: with a value, without one (1), empty, or
undefined after being defined. A name that a condition compares with a
number (`#if VARIANT == 2`, `#elif VARIANT > 1`) gets, more often than not,
that number or one beside it, in some spelling, so that the build's options
choose between the branches. Only the include guard's name is left alone:
a build that defines the guard of the header it compiles has no header, by
the guard's own design, and the check counts a guard as true. Nor are the
names that the compilers read differently (SPELLED_DIFFERENTLY): the tool
refuses them as options, since no build could give them to both alike.

A macro named SG.. defined from outside would be a table entry of the build,
not of the header: it is given a value that marks it (OUTSIDE_MARK, which
reads as 0 or 1 in a condition), and the compiler's reading leaves out every
macro whose value holds the mark.
"""

import random
import re

from grammar import SPELLED_DIFFERENTLY
from names import canonical, respell

OUTSIDE_MARK = "TABELSMID_BUITEN"

# Values a -D gives a name; None: -DNAME, which is 1.
VALUES = [None, None, "", "0", "1", "2", "07", "0x10", "3u", "(1)", "-1", "99999", "OTHER_NAME", "1 + 1"]
SG_VALUES = [OUTSIDE_MARK, f"({OUTSIDE_MARK} + 1)"]

_SPLICE = re.compile(r"\\[ \t\f\v]*(?:\r\n|\n|\r)")
TOKEN = re.compile(r"""
    (?P<number>\.?[0-9](?:[eEpP][+-]|[0-9A-Za-z_.]|\\u[0-9A-Fa-f]{4}|\\U[0-9A-Fa-f]{8}|[\x80-\xff])*)
  | (?P<name>(?:[A-Za-z_$]|\\u[0-9A-Fa-f]{4}|\\U[0-9A-Fa-f]{8}|[\x80-\xff])
             (?:[A-Za-z0-9_$]|\\u[0-9A-Fa-f]{4}|\\U[0-9A-Fa-f]{8}|[\x80-\xff])*)
  | (?P<string>"(?:[^"\\]|\\.)*"?)
  | (?P<other>.)""", re.VERBOSE | re.DOTALL)
_CONDITIONS = {"if", "ifdef", "ifndef", "elif", "elifdef", "elifndef"}
_NOT_NAMES = {"defined", "__has_include", "__has_include_next"}


_PIECE = re.compile(r"""
    (?P<comment>/\*.*?(?:\*/|\Z)) | (?P<line_comment>//[^\r\n]*)
  | "(?:[^"\\\r\n]|\\.)*"? | '(?:[^'\\\r\n]|\\.)*'?
  | (?P<end>\r\n|\r|\n) | [^/"'\r\n]+ | .""", re.VERBOSE | re.DOTALL)


def logical_lines(text):
    """The header's lines as the compiler reads them: splices joined,
    comments made blanks, and LF, CR LF and a lone CR ending a line."""
    lines, current = [], []
    for match in _PIECE.finditer(_SPLICE.sub("", text)):
        if match.lastgroup == "end":
            lines.append("".join(current))
            current = []
        elif match.lastgroup == "comment":
            current.append(" ")
        elif match.lastgroup != "line_comment":
            current.append(match.group())
    lines.append("".join(current))
    return lines


def condition_names(data):
    """The names that the header's conditions (#if, #elif, #ifdef, ...) and
    its #pragma push_macro and pop_macro use, canonical, each with its first
    spelling, in the order met."""
    found = {}
    text = data.decode("latin-1")
    if text.startswith("\xef\xbb\xbf"):
        text = text[3:]
    for line in logical_lines(text):
        stripped = line.lstrip(" \t\f\v")
        if stripped.startswith("#"):
            rest = stripped[1:]
        elif stripped.startswith("%:"):
            rest = stripped[2:]
        else:
            continue
        tokens = [(m.lastgroup, m.group()) for m in TOKEN.finditer(rest)
                  if m.lastgroup != "other" or not m.group().isspace()]
        if not tokens or tokens[0][0] != "name":
            continue
        directive = tokens[0][1]
        if directive in _CONDITIONS:
            spellings = [value for kind, value in tokens[1:] if kind == "name" and value not in _NOT_NAMES]
        elif directive == "pragma" and len(tokens) > 3 and tokens[1][1] in ("push_macro", "pop_macro") \
                and tokens[3][0] == "string":
            spellings = [tokens[3][1].strip('"')]
        else:
            continue
        for spelling in spellings:
            found.setdefault(canonical(spelling), spelling)
    return found


_COMPARED = re.compile(r"""
    (?<![\w$])(?P<name>[A-Za-z_]\w*)\s*(?:==|!=|<=|>=|<|>)\s*(?P<number>[0-9]\w*)
  | (?<![\w$.])(?P<number_first>[0-9]\w*)\s*(?:==|!=|<=|>=|<|>)\s*(?P<name_last>[A-Za-z_]\w*)""",
                       re.VERBOSE)


def integer_constant(text):
    """The value of an integer constant (its suffix aside), or None."""
    text = text.rstrip("uUlL")
    try:
        if text[:2] in ("0x", "0X"):
            return int(text[2:], 16)
        return int(text, 8) if text.startswith("0") else int(text)
    except ValueError:
        return None


def compared_values(data):
    """The numbers that the header's conditions compare each name with
    (`NAME == 2`, `3 > NAME`): canonical name to a set of numbers."""
    found = {}
    text = data.decode("latin-1")
    for line in logical_lines(text[3:] if text.startswith("\xef\xbb\xbf") else text):
        directive = re.match(r"[ \t\f\v]*(?:#|%:)[ \t\f\v]*(?:if|elif)\b", line)
        if not directive:
            continue
        for match in _COMPARED.finditer(line, directive.end()):
            name = match.group("name") or match.group("name_last")
            value = integer_constant(match.group("number") or match.group("number_first"))
            if name != "defined" and value is not None:
                found.setdefault(name, set()).add(value)
    return found


def compared_value(numbers, rng):
    """One of numbers, or one beside it, spelled as a -D value."""
    value = rng.choice(sorted(numbers)) + rng.choice([-1, 0, 0, 1])
    spellings = ["%d", "%d", "(%d)", "%du"] + (["0x%x", "0%o"] if value > 0 else [])
    return rng.choice(spellings) % value


def outside_configurations(names, guard, seed, number, count, compared=None):
    """count sets of compiler flags, each defining or undefining some of the
    names (canonical to a spelling) but the guard, at random but the same for
    the same header; [] when there is nothing to define. compared: the
    numbers the conditions compare names with (compared_values)."""
    compared = compared or {}
    refused = {canonical(spelling) for spelling in SPELLED_DIFFERENTLY}
    usable = sorted(name for name in names if name != guard and name not in refused)
    if not usable:
        return []
    configurations = []
    for turn in range(count):
        rng = random.Random(f"{seed}:{number}:outside:{turn}")
        chosen = rng.sample(usable, rng.randint(1, min(3, len(usable))))
        flags = []
        for name in chosen:
            spelled = respell(name, rng).encode("latin-1").decode("utf-8", "surrogateescape")
            if name.startswith("SG"):
                value = rng.choice(SG_VALUES)
            elif name in compared and rng.random() < 0.6:
                value = compared_value(compared[name], rng)
            else:
                value = rng.choice(VALUES)
            define = f"-D{spelled}" if value is None else f"-D{spelled}={value}"
            how = rng.choice(["define", "define", "define", "undefine", "define-undefine", "undefine-define"])
            flags += {"define": [define], "undefine": [f"-U{spelled}"],
                      "define-undefine": [define, f"-U{spelled}"],
                      "undefine-define": [f"-U{spelled}", define]}[how]
        configurations.append(flags)
    return configurations


def header_configurations(made, seed, number, runs):
    """The sets of outside macros tried on header made: runs of them."""
    return outside_configurations(condition_names(made.data), made.guard, seed, number, runs,
                                  compared_values(made.data))
