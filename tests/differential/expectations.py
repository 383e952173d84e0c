"""What `tabelsmid --check` may say, and where: the one table of expectations.

Every block of lines that a form or a production of the grammar puts into a
header names a row of EXPECTATIONS. A finding of --check (its code and its
line, as `--check --format=msvc` prints them) must come from a row of the
block on whose lines it stands, or from a row that holds for the whole
header:

  differ  the codes it may have where the two readings differ (the
          conversion's statements or status differ from what the compiler
          implies, with or without outside macros);
  agree   the codes it may have also where both readings agree: what --check
          reports on purpose (a name or an index given twice, a detector
          without its group, a define under a condition the header does not
          decide, what the check cannot follow and flags conservatively, a
          tail after a directive's operands). Every other finding in a header
          whose readings agree is a false alarm;
  must    a finding on its lines is required, wherever the compiler reads
          them as code (not in a group left out, not broken by a lone CR);
  whole   its codes hold on every line of the header (a form that changes how
          the whole header is read);
  open    what the compiler reads on its lines depends on the build (it stands
          under a condition the header does not decide): its "differ" codes
          hold even where the outside macros tried left the readings agreeing;
  refuse  the codes with which `--preprocess` may refuse the header on its
          lines: what the reading may not follow (TS604: ##, _Pragma, a raw
          string, a Unicode blank, a name the compilers read differently, a
          condition on what neither the header nor the options give). A
          refusal on a line whose rows do not list its code is a false
          refusal, whether or not the compiler accepts the header with the
          options of that run (preprocessing.py).

A finding about the whole header (no line) must have a code that some row of
the header lists. The codes are those of src/io/messages.h.
"""

import collections


def codes(text):
    """The set of codes in text: numbers and ranges, "101-110 405"."""
    found = set()
    for part in text.split():
        first, _, last = part.partition("-")
        found.update(range(int(first), int(last or first) + 1))
    return frozenset(found)


class Expect(collections.namedtuple("Expect", "differ agree must whole open refuse")):
    """A row of the table: see the module's comment."""


def expect(differ="", agree="", must=False, whole=False, open=False, refuse=""):
    agreed = codes(agree)
    return Expect(codes(differ) | agreed, agreed, must, whole, open, codes(refuse))


# Shorthands for the table.
MALFORMED = "101-110"        # the conversion's own diagnostics of a define
TWICE = "401-404"            # a signal group, detector or index given twice
# Whatever a define that the two readings take differently may get (where a
# group left out or undecided is not the reason: that is its context's row).
DEFINE = f"{MALFORMED} 405 406 501 504 506-511 514"
ANY_LINE = f"{MALFORMED} {TWICE} 405-407 501 504-515"  # every finding about a line but its context's
# A define that the conversion does not read: said also where another define
# of the same name and value makes the tables agree, since this one is dead.
NOT_READ = "405 406 509-511"

# What --preprocess cannot follow: the refusal of the header.
CANNOT_FOLLOW = "604"
# The findings with which --preprocess refuses a header (conv.c untouched): a
# place the reading cannot follow, a conditional without its #if or #endif,
# no signal group kept (an empty header, no signal groups).
REFUSALS = codes("604 512 513 201 202")
# What --preprocess counts as an error of a macro the tables cannot hold:
# the conversion's own messages (a malformed name, an index too large), a
# name of another form, a value that is no integer, parameters.
UNFIT = codes("101-110 601-603")

# What --check reports on purpose also where both readings agree; a row's
# "agree" codes come from here only.
ON_PURPOSE = {
    202: "no signal groups for the conversion (its only one on line 1)",
    203: "no detectors (a warning)",
    401: "a signal group given twice", 402: "a signal-group index given twice",
    403: "a detector given twice", 404: "a detector index given twice",
    405: "a define that the conversion does not read ('#' apart from 'define'), also where a "
         "define of the same name and value elsewhere makes the tables agree",
    406: "a define that the conversion does not read (a name of neither form), likewise",
    509: "a define that the conversion does not read (after an earlier '#'), likewise",
    510: "a define that the conversion does not read (after a lone CR), likewise",
    511: "a define that the conversion does not read (past the characters kept), likewise",
    407: "a detector without its signal group",
    503: "a define under a condition the header does not decide",
    504: "a define in a raw string, which GCC reads and Clang (in C) does not: the check follows GCC",
    501: "a define in a comment that goes on past a #warning line, which GCC reads as a comment "
         "and Clang as the message: the check follows GCC",
    514: "what the check cannot follow and flags conservatively: ##, _Pragma, a raw string, "
         "a Unicode blank, a name the compilers read differently, push_macro and pop_macro of a signal group, "
         "a header name the compilers may read whole or as tokens, #pragma GCC poison, a comment "
         "past a #warning line",
    515: "a tail after a directive's operands",
}

EXPECTATIONS = {
    # ---- the skeleton: plain signal groups and detectors, nothing to say
    "skeleton": expect(),

    # ---- forms (forms.py), in their order there
    "block-comment-define": expect("501"),
    "comment-holding-unread-define": expect(),
    "comment-lines": expect(),
    "comment-after-value": expect(),
    "comment-before-hash": expect("509 514"),
    "comment-inside-directive": expect(f"{MALFORMED} 514"),
    "line-comment-backslash": expect("501"),
    "if0-define": expect("502"),
    "if0-without-sg-define": expect(),
    "if1": expect(),
    "else-of-if0": expect(f"502 {TWICE}"),
    "else-of-if0-clean": expect(),
    "nested-conditionals": expect("502"),
    "elif": expect("502"),
    # #ifdef SG03 before SG03's define: the build decides.
    "ifdef-ifndef": expect("502", agree="503", open=True),
    "elifdef-elifndef": expect("502", agree="503", open=True),
    # `#define N 2`, `#undef N`, `#if N`: the check leaves a name the header
    # forgot undecided as a value.
    "condition-on-header-names": expect("502", agree="503"),
    "undecided-condition": expect("502", agree="503", open=True),
    # Build options: conditions on what the build gives with -D and -U.
    "option-ifdef": expect("502", agree="503", open=True),
    "option-value": expect("502", agree="503", open=True),
    # The plain conversion reads every branch: one name or index twice.
    "option-same-entry": expect(f"502 {TWICE}", agree="503", open=True),
    "option-default": expect("502", agree="503", open=True),
    "option-undef": expect(f"502 505 514 {TWICE}", agree="503", open=True),
    # Alone, the compiler rejects them; inside an include guard they take the
    # place of its #else or #endif, and every line after them changes.
    "stray-else-endif": expect("502 512 513", whole=True),
    "unclosed-if": expect("502 503 513", whole=True),
    "undef": expect(f"505 514 {TWICE}"),
    # push_macro and pop_macro of a signal group: followed conservatively.
    "pragma-push-pop": expect(f"505 {TWICE}", agree="514"),
    # The indexes these three forms write stand in the form (not counted from
    # the skeleton's base): in a mix, two of them may give the same one.
    "octal-index": expect(f"506 514 {MALFORMED} {TWICE}"),
    "index-notation": expect(f"{MALFORMED} 506 507 514 {TWICE}"),
    "value-more-tokens": expect(f"{MALFORMED} 507 514"),
    # A define continued onto the next one: that one is not first on its line.
    "value-continuation": expect(f"{MALFORMED} 504 507 514"),
    "continuation-in-name": expect(f"{MALFORMED} 405 406 508 514"),
    "name-too-long": expect(f"{MALFORMED} 508 514 {TWICE}"),
    "neither-form-name": expect(f"{MALFORMED} 406 514"),
    "duplicate-name": expect(agree="401 403"),
    "duplicate-index": expect(agree="402 404"),
    "lone-cr": expect("510 514"),
    # One line for the conversion: anything about a line may stand on it.
    "cr-line-ends": expect(f"202 203 {ANY_LINE}", whole=True),
    "mixed-line-ends": expect(),
    "long-line": expect(f"{MALFORMED} 507 509 511 514"),
    # Nothing after a Ctrl-Z is the conversion's: any define after it.
    "ctrl-z": expect("202 203 407 507 514", whole=True),
    "nul-bytes": expect(f"{MALFORMED} 406 514"),
    "bom": expect(),
    "define-on-line-1": expect("202", whole=True),
    "digraph": expect("502 514"),
    "hash-spacing": expect("405 514"),
    "trigraph": expect(f"{MALFORMED} 507 514"),
    "string-literals": expect("504 509 514"),
    "unterminated-string": expect(f"{MALFORMED} 504 509 514"),
    # GCC reads a raw string, Clang (in C) does not: the check flags it and
    # follows GCC's reading, which is the other compiler's where they agree.
    "raw-string": expect(agree="504 514", must=True, refuse=CANNOT_FOLLOW),
    # A header name read whole, as the compiler reads it (within an include
    # guard, which may yet turn out a condition, it is flagged).
    "header-name": expect("501", agree="514", refuse=CANNOT_FOLLOW),
    # GCC and Clang differ: the check flags it and follows GCC's reading.
    "header-name-either-way": expect("501", agree="514", must=True, refuse=CANNOT_FOLLOW),
    "gcc-poison": expect(agree="514", must=True, refuse=CANNOT_FOLLOW),
    "warning-comment": expect(agree="501 514", must=True, refuse=CANNOT_FOLLOW),
    "include-guard-ifndef": expect(whole=True),
    "include-guard-if-not-defined": expect(whole=True),

    # ---- productions of the grammar (grammar.py)
    # #define of a signal group or detector: fresh name and index.
    "sg-define": expect(f"{DEFINE} {TWICE}"),
    # ... of a name or an index given before (SG03 and SG003 are one group
    # to the conversion, two macros to the compiler).
    "sg-define-again": expect(DEFINE, agree=f"{TWICE} {NOT_READ}"),
    # ... of a detector whose signal group has no define.
    "detector-without-group": expect(DEFINE, agree="407"),
    # #define of another name, which feeds conditions.
    "other-define": expect(),
    # ## or %:%: in a body, _Pragma anywhere, a Unicode blank in code.
    "paste": expect(agree="514", must=True, refuse=CANNOT_FOLLOW),
    "pragma-operator": expect(agree="514", must=True, refuse=CANNOT_FOLLOW),
    "unicode-blank": expect(agree="514", must=True, refuse=CANNOT_FOLLOW),
    # A name in a spelling that GCC and Clang read differently (one of them
    # refuses it, or reads a Unicode blank in it as a blank).
    "spelled-differently": expect(agree="514", refuse=CANNOT_FOLLOW),
    "undef-sg": expect(f"505 514 {TWICE}"),
    "undef-other": expect(),
    "conditional": expect(),
    # push_macro and pop_macro of a signal group: followed conservatively.
    "pragma-macro-sg": expect(f"505 {TWICE}", agree="514"),
    "pragma-macro-other": expect(),
    # ... of a string that is no plain ASCII name, which the compilers take
    # differently.
    "pragma-macro-unsure": expect(agree="514", must=True, refuse=CANNOT_FOLLOW),
    "other-directive": expect(),
    "text": expect(),
    # A tail after a directive's operands: the compiler skips it.
    "tail": expect(agree="515"),
    "tail-required": expect(agree="515", must=True),
    # A line the compiler reads as two (a lone CR in it) or joins otherwise:
    # anything about a line may follow.
    "lone-cr-split": expect(ANY_LINE, agree=NOT_READ),
    # Decorations that the conversion's grammar does not read as the
    # compiler does: a splice, a comment inside, a digraph '%:'.
    "decorated-define": expect(f"{DEFINE} {TWICE}"),
    # A condition on one of the compiler's own names (__LINE__,
    # __STDC_VERSION__), or on a number at the limits of long long, whose
    # arithmetic may overflow: what --preprocess may leave to the compiler.
    # Every other condition of integer constants, character constants,
    # defined, and names that the header or the options give (or leave
    # undefined, which is 0) it decides, as the compiler does.
    "compilers-own-name": expect(refuse=CANNOT_FOLLOW),
    "long-long-limits": expect(refuse=CANNOT_FOLLOW),
    # What a block inherits from the groups around it.
    "in-group-left-out": expect("502"),
    "in-undecided-group": expect("502", agree="503", open=True),
    # The first directive is #ifndef X of a name the check does not take for
    # an include guard (_X, __X): everything under it is undecided, and
    # --preprocess leaves the name to the compiler, as any of its own.
    "not-a-guard": expect("502", agree="503", whole=True, open=True, refuse=CANNOT_FOLLOW),
}

# The text of each code, for the report.
CODE_NAMES = {
    **{code: "a malformed define" for code in codes(MALFORMED)},
    201: "empty header", 202: "signal groups missing", 203: "detectors missing",
    401: "signal group twice", 402: "signal-group index twice", 403: "detector twice",
    404: "detector index twice", 405: "'#' apart from 'define'", 406: "name not read",
    407: "detector without its group", 501: "define in a comment", 502: "define left out",
    503: "define under an undecided condition", 504: "define not first on its line",
    505: "#undef of a converted name", 506: "octal index", 507: "text after the index",
    508: "the compiler reads another name", 509: "after an earlier '#'", 510: "after a lone CR",
    511: "past the kept characters", 512: "conditional without #if", 513: "#if without #endif",
    514: "the compiler reads it otherwise", 515: "text after a directive's operands",
}
