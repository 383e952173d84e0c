"""Headers from the preprocessor's grammar: random directive lines put into
a plausible kruisdef.h.

Every directive may come: #define (of signal groups and detectors, fresh or
given again, and of other names, with integer values of every form),
#undef, #if, #ifdef, #ifndef, #elif, #elifdef, #elifndef, #else, #endif,
#pragma push_macro and pop_macro, other pragmas and directives (and unknown
ones where a group is left out), _Pragma, pasting. Operands are followed at
random by tails (`#undef SG45;`, `#endif x`) or by blanks and comments that
are none; names come in several spellings (OPTÀ as UTF-8, as \\u00C0, as
\\u00c0, as \\U000000C0; SG45 and SG045); splices and comments stand at
random points, and a lone CR may make one line two for the compiler.

The generator follows what it writes as far as --check must: which groups
a condition leaves out (a condition the header decides, with the rules the
check states for deciding) or leaves to the build, so that each block gets
the rows of expectations.py that say what --check may report on it. The
compilers judge the rest.
"""

import random
import re

from expectations import EXPECTATIONS
from headers import Block, Header
from names import canonical, is_compilers_own, respell, utf8

LLONG_MAX = 2 ** 63 - 1

# Names of conditions and of other defines, canonical; respelled at each use.
OTHER_NAMES = ["OPT\u00c0", "OPTIE", "N", "M\u00b5", "VERSIE"]
COMPILERS_OWN = ["__STDC_VERSION__", "__STDC__", "__LINE__"]
# A name that push_macro and pop_macro take alike in both compilers.
PLAIN_ASCII_NAME = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
# Spelled in ways GCC and Clang read differently: GCC refuses \u00D7 in a
# name, Clang takes a no-break space in one for a blank.
SPELLED_DIFFERENTLY = ["X\\u00D7Y", "X" + utf8("\u00a0") + "Y"]

# After a directive's operands: tails (the compiler warns and skips them)...
TAILS = [";", " x", "()", " 1", ' "x"', " #", " junk junk", " " + "y" * 300, " /* c */ y", "/**/z"]
# ... and what is none: blanks, comments, or a lone CR that ends the line
# for the compiler before the text.
NOT_TAILS = [" /* c */", " // c", " \t", "\t/**/ ", " \f", "\v", "\r;", "\r x"]

LEADS = [" ", "\t", "  ", "/* c */ ", "/**/"]                # before the '#'
GAPS = [" ", "\t", "/**/", " /* x */ ", "\f", "\v"]           # between '#' and the directive
SEPARATORS = ["\t", "  ", " /**/ ", "/* x */", "/*\n*/", " \f", "\v "]  # between operands
SPLICES = ["\\\n", "\\\n", "\\\r\n", "\\ \n", "\\\r"]


def integer_spelling(value, rng, suffix_chance=0.15):
    """value as an integer constant of some form, and whether the check
    decides it (no suffix)."""
    form = rng.choice(["decimal", "decimal", "octal", "hex", "HEX"])
    if form == "octal":
        text = "0%o" % value if value else "0"
    elif form == "hex":
        text = "0x%x" % value
    elif form == "HEX":
        text = "0X%X" % value
    else:
        text = str(value)
    if rng.random() < suffix_chance:
        return text + rng.choice(["u", "U", "l", "L", "ul", "LU", "ll", "LL", "ull", "LLu"]), False
    return text, True


def constant_state(value):
    """What the check makes of a name defined as value: ("constant", number)
    for one integer constant without suffix, ("other",) for anything else."""
    match = re.fullmatch(r"0[xX]([0-9a-fA-F]+)|0([0-7]*)|([1-9][0-9]*)", value)
    if not match:
        return ("other",)
    hex_digits, octal_digits, decimal_digits = match.groups()
    if hex_digits:
        number = int(hex_digits, 16)
    else:
        number = int(decimal_digits) if decimal_digits else int(octal_digits or "0", 8)
    return ("constant", number) if number <= LLONG_MAX else ("other",)


class Grammar:
    """Makes the random lines of one header, in order, and follows them."""

    def __init__(self, rng, header):
        self.rng, self.header = rng, header
        # What the header has made of each name (canonical), as the check
        # may know it: ("constant", value), ("other",), ("undefined",) or
        # ("undecided",); a name not in it is the build's.
        self.names = {}
        # The groups around the line being made: "active", "skipped" or
        # "undecided" each.
        self.groups = []
        # What the conversion reads: signal-group numbers, (group, detector)
        # and indexes given.
        self.conv_groups = {number for _, number, _ in header.groups}
        self.conv_detectors = set(header.used_detectors)
        self.sg_indexes = {index for _, _, index in header.groups}
        self.dt_indexes = {header.detector_index(p) for p in range(len(header.detectors))}
        self.next_high_index = rng.randint(500, 560)
        # What the line being made names of the skeleton, and the rows that
        # its spellings add: both go with its block.
        self.involved, self.extra_rows = [], []

    # ---- where a line stands
    def context(self):
        if "skipped" in self.groups:
            return "skipped"
        return "undecided" if "undecided" in self.groups else "active"

    def context_rows(self):
        return {"skipped": ["in-group-left-out"], "undecided": ["in-undecided-group"],
                "active": []}[self.context()]

    def block(self, lines, rows, must=None):
        """A block of the line (or lines) made, with its rows, those of its
        spellings and those of the groups around it. The skeleton defines it
        names take its rows too: what --check says about the two may stand
        on either line."""
        rows = list(rows) + self.extra_rows + self.context_rows()
        if must is None:
            must = self.context() == "active" and any(EXPECTATIONS[row].must for row in rows)
        for what in self.involved:
            for block in self.header.blocks:
                if what in block.defines:
                    block.rows += [row for row in rows if row not in block.rows]
        self.involved, self.extra_rows = [], []
        return Block(lines if isinstance(lines, list) else [lines], rows, must)

    def involve(self, what):
        self.involved.append(what)

    def spelled_differently(self):
        """A name GCC and Clang read differently, and its row."""
        spelled = self.rng.choice(SPELLED_DIFFERENTLY)
        self.extra_rows.append("spelled-differently" if "\\" in spelled else "unicode-blank")
        return canonical(spelled), spelled

    def tail_rows(self, evaluated=True):
        """The row of a tail's line: a finding is required where the compiler
        reads the directive's operands, and allowed anywhere else."""
        return "tail-required" if self.context() == "active" and evaluated else "tail"

    def set_name(self, name, state):
        context = self.context()
        if context == "active":
            self.names[name] = state
        elif context == "undecided":
            self.names[name] = ("undecided",)

    # ---- spelling
    def decorate(self, words, decorated=None):
        """The directive of words (its name first, then operands) with blanks,
        comments, a digraph and splices at random; appends to decorated what
        the conversion's grammar may not follow."""
        rng = self.rng
        notes = decorated if decorated is not None else []
        hash_mark = "#"
        if rng.random() < 0.08:
            hash_mark = "%:"
            notes.append("digraph")
        lead = ""
        if rng.random() < 0.12:
            lead = rng.choice(LEADS)
            notes.append("lead")
        gap = ""
        if rng.random() < 0.25:
            gap = rng.choice(GAPS)
            notes.append("gap")
        text = lead + hash_mark + gap + words[0]
        for word in words[1:]:
            separator = " "
            if rng.random() < 0.15:
                separator = rng.choice(SEPARATORS)
                notes.append("separator")
            text += separator + word
        return text

    def splice(self, text, decorated):
        """text with a splice or two at random points inside it (never inside
        one another: a backslash that a splice's newline no longer follows
        splices nothing)."""
        rng = self.rng
        if len(text) < 2 or rng.random() > 0.15:
            return text
        for at in sorted({rng.randint(1, len(text) - 1) for _ in range(rng.choice([1, 1, 2]))}, reverse=True):
            text = text[:at] + rng.choice(SPLICES) + text[at:]
        decorated.append("splice")
        return text

    def pick_other_name(self, in_condition=False):
        """A name of the pool, canonical, and one spelling of it; the
        compiler's own names only in a condition (which --preprocess may
        then leave to the compiler)."""
        rng = self.rng
        roll = rng.random()
        if roll < 0.08 and in_condition:
            name = rng.choice(COMPILERS_OWN)
            self.extra_rows.append("compilers-own-name")
        elif roll < 0.25:
            name = self.pick_sg_name_for_condition()
        else:
            name = rng.choice(OTHER_NAMES)
        return name, respell(name, rng)

    def pick_sg_name_for_condition(self):
        """A signal group of the skeleton, in its spelling or the other one."""
        rng = self.rng
        name, number, _ = rng.choice(self.header.groups)
        if rng.random() < 0.3:
            name = "SG%03d" % number if len(name) == 4 else "SG%02d" % number
        self.involve(("group", number))
        return name

    def fresh_index(self, kind, plain):
        """A fresh index of a signal group ("sg") or detector ("dt"); from 500
        on when it is written otherwise than in decimal, so that what the
        conversion makes of it meets no other index."""
        if plain:
            index = int(self.header.fresh_sg_index() if kind == "sg" else self.header.fresh_dt_index())
        else:
            self.next_high_index += self.rng.randint(1, 7)
            index = self.next_high_index
        (self.sg_indexes if kind == "sg" else self.dt_indexes).add(index)
        return index

    def index_value(self, index):
        """index written as a value of some form."""
        rng = self.rng
        roll = rng.random()
        if roll < 0.7:
            return str(index)
        if roll < 0.9:
            return integer_spelling(index, rng, suffix_chance=0.4)[0]
        return rng.choice(["(%d)" % index, "((%d))" % index, "+%d" % index, "%d 1" % index,
                           "%d+0" % index, "%d.0" % index, "0%d" % index, "%dlL" % index])

    def follow_skeleton(self, block):
        """A skeleton line defines its name, for the conditions after it."""
        for kind, what in block.defines:
            if kind == "name":
                self.set_name(what, constant_state(block.lines[0].split()[-1]))

    # ---- productions
    def statement(self, depth):
        rng = self.rng
        productions = [(self.sg_define, 3), (self.other_define, 2.5), (self.undef, 2),
                       (self.pragma_macro, 1.2), (self.other_directive, 0.8), (self.text, 0.5),
                       (self.paste, 0.4), (self.pragma_operator, 0.3), (self.unicode_blank, 0.2),
                       (self.lone_cr_pair, 0.5)]
        if depth < 3:
            productions.append((self.conditional, 3 if depth == 0 else 1.5))
        make = rng.choices([p for p, _ in productions], [w for _, w in productions])[0]
        return make(depth)

    def sg_define(self, depth, plain=False):
        """#define of a signal group or detector; plain: with a decimal index
        and no decoration, as (text, rows) for a line of two directives."""
        row, name, index, kind = self.pick_sg_define()
        value = str(index) if plain else self.index_value(index)
        decorated = []
        if plain:
            text = f"#define {name} {value}"
        else:
            text = self.splice(self.decorate(["define", name, value], decorated), decorated)
        self.set_name(name, constant_state(value))
        if decorated:
            # Split by a splice or a comment, the index the conversion reads
            # may be the first digits alone, which the skeleton may hold.
            digits = re.match(r"[0-9]*", value).group()
            for length in range(1, len(digits) + 1):
                self.involve((kind + "-index", int(digits[:length])))
        rows = [row] + (["decorated-define"] if decorated else [])
        return (text, rows) if plain else [self.block(text, rows)]

    def pick_sg_define(self):
        """What a #define of the signal groups gives: its row, the name, the
        index and whether that is a signal group's ("sg") or a detector's
        ("dt"). A fresh signal group (SG45 or SG045), a fresh detector of a
        skeleton group (its group in either spelling), a detector whose group
        has no define, or a name or index given before."""
        rng, header = self.rng, self.header
        roll = rng.random()
        if roll < 0.45:
            number = rng.choice([n for n in range(40, 100) if n not in self.conv_groups])
            self.conv_groups.add(number)
            name = ("SG%03d" if rng.random() < 0.25 else "SG%02d") % number
            return "sg-define", name, self.fresh_index("sg", rng.random() < 0.7), "sg"
        if roll < 0.7:
            group_name, number, _ = rng.choice(header.groups)
            detector = rng.choice([d for d in range(1, 100) if (number, d) not in self.conv_detectors])
            self.conv_detectors.add((number, detector))
            if rng.random() < 0.3:
                group_name = "SG%03d" % number if len(group_name) == 4 else "SG%02d" % number
            spelled = "%02d" % detector if detector < 10 and rng.random() < 0.3 else str(detector)
            return "sg-define", f"{group_name}_{spelled}", self.fresh_index("dt", rng.random() < 0.7), "dt"
        if roll < 0.8:
            number = rng.choice([n for n in range(40, 100) if n not in self.conv_groups])
            name = "SG%02d_%d" % (number, rng.randint(1, 9))
            return "detector-without-group", name, self.fresh_index("dt", True), "dt"
        return ("sg-define-again",) + self.define_again()

    def define_again(self):
        """A signal group or detector, or an index, given before."""
        rng, header = self.rng, self.header
        if rng.random() < 0.5:
            name, number, index = rng.choice(header.groups)
            self.involve(("group", number))
            if rng.random() < 0.5:
                name = "SG%03d" % number if len(name) == 4 else "SG%02d" % number
            return name, (index if rng.random() < 0.5 else self.fresh_index("sg", True)), "sg"
        if rng.random() < 0.5:
            position = rng.randrange(len(header.detectors))
            name, group, detector = header.detectors[position]
            self.involve(("detector", (group, detector)))
            return name, self.fresh_index("dt", True), "dt"
        number = rng.choice([n for n in range(40, 100) if n not in self.conv_groups])
        self.conv_groups.add(number)
        index = rng.choice(sorted(self.sg_indexes))
        self.involve(("sg-index", index))
        return "SG%02d" % number, index, "sg"

    def other_define(self, depth, plain=False):
        rng = self.rng
        name, spelled = self.pick_other_name()
        if name.startswith("SG"):
            name, spelled = "OPTIE", "OPTIE"
        rows = ["other-define"]
        if rng.random() < 0.05:
            name, spelled = self.spelled_differently()
        if rng.random() < 0.5:
            value = integer_spelling(rng.choice([0, 1, 2, 3, 7, 8, 10, 16]), rng)[0]
        else:
            value = rng.choice(["", "(2)", "OPTIE", "1 + 1", '"K101"', "-1", "'a'", "08"])
        state = constant_state(value)
        if plain:
            self.set_name(name, state)
            return f"#define {spelled} {value}".rstrip(), rows
        decorated = []
        text = self.splice(self.decorate(["define", spelled] + ([value] if value else []), decorated), decorated)
        self.set_name(name, state)
        return [self.block(text, rows)]

    def undef(self, depth, plain=False):
        rng, header = self.rng, self.header
        roll = rng.random()
        if roll < 0.45:
            if rng.random() < 0.6:
                name, number, _ = rng.choice(header.groups)
                self.involve(("group", number))
                if rng.random() < 0.25:
                    name = "SG%03d" % number if len(name) == 4 else "SG%02d" % number
            else:
                position = rng.randrange(len(header.detectors))
                name, group, detector = header.detectors[position]
                self.involve(("detector", (group, detector)))
            spelled, rows = name, ["undef-sg"]
        else:
            name, spelled = self.pick_other_name()
            rows = ["undef-sg"] if name.startswith("SG") else ["undef-other"]
        if plain:
            self.set_name(canonical(spelled), ("undefined",))
            return f"#undef {spelled}", rows
        words = ["undef", spelled]
        text = self.decorate(words)
        text += self.tail(rows)
        self.set_name(canonical(spelled), ("undefined",))
        return [self.block(self.splice(text, []), rows)]

    def tail(self, rows, evaluated=True):
        """A tail or something that is none, at random (or nothing); a real
        tail adds its row to rows."""
        rng = self.rng
        roll = rng.random()
        if roll < 0.35:
            rows.append(self.tail_rows(evaluated))
            return rng.choice(TAILS)
        if roll < 0.55:
            return rng.choice(NOT_TAILS)
        return ""

    def pragma_macro(self, depth):
        rng, header = self.rng, self.header
        if rng.random() < 0.4:
            name = self.pick_sg_name_for_condition()
            spelled, rows = name, ["pragma-macro-sg"]
        else:
            name, spelled = self.pick_other_name()
            rows = ["pragma-macro-sg"] if name.startswith("SG") else ["pragma-macro-other"]
        if not PLAIN_ASCII_NAME.fullmatch(spelled):
            # GCC takes the ASCII letters, digits and underscores the string
            # begins with, Clang the whole string.
            rows = ["pragma-macro-unsure"]
        which = rng.choice(["push_macro", "pop_macro"])
        argument = rng.choice(['("%s")', '( "%s" )', '("%s" )']) % spelled
        text = self.decorate(["pragma", which + argument])
        text += self.tail(rows)
        if which == "pop_macro" and self.context() != "skipped":
            # The check leaves a name that pop_macro gives back undecided.
            self.names[canonical(spelled)] = ("undecided",)
        return [self.block(self.splice(text, []), rows)]

    def other_directive(self, depth):
        rng = self.rng
        choices = ["#pragma once", "#pragma pack(1)", "#pragma GCC diagnostic push", "#pragma STDC FP_CONTRACT ON",
                   "#pragma weak kruispunt_naam", '#ident "K101"', "#line 400", "#", "#pragma",
                   "#warning let op", "# 33"]
        if self.context() == "skipped":
            choices += ["#foo bar", "#assert machine(x)", "#include <geen.h>", "#error weg", "#elsif 1"]
        text = rng.choice(choices)
        if text.startswith("#") and len(text) > 1:
            text = self.decorate([text[1:]])
        return [self.block(text, ["other-directive"])]

    def text(self, depth):
        return [self.block(self.rng.choice(["int kruispunt_x;", "extern const char *naam;", "",
                                            "/* fase #2 */", "// #undef SG01", "static int y = 1 /* ## */;"]),
                           ["text"])]

    def paste(self, depth):
        rng = self.rng
        body = rng.choice(["CAT(a, b) a ## b", "CAT(a, b) a %:%: b", "CAT(a, b) a##b", "GROEP(n) SG ## n",
                           "DET(n, d) SG ## n ## _ ## d", "CAT(a, b) a /**/ ## /**/ b"])
        text = self.splice(self.decorate(["define", body]), [])
        return [self.block(text, ["paste"])]

    def pragma_operator(self, depth):
        rng = self.rng
        text = rng.choice(['_Pragma("GCC diagnostic push")', '_Pragma ( "pack(1)" )',
                           '#define P _Pragma("pop_macro(\\"SG01\\")")', '_Pra\\\ngma("message(\\"x\\")")',
                           'int x; _Pragma("GCC diagnostic pop")'])
        return [self.block(text, ["pragma-operator"])]

    def unicode_blank(self, depth):
        rng = self.rng
        blank = utf8(rng.choice(["\u00a0", "\u2003", "\u200a", "\u3000"]))
        text = rng.choice(["int" + blank + "kruispunt_y;", "int kruispunt_z =" + blank + "1;"])
        return [self.block(text, ["unicode-blank"])]

    def lone_cr_pair(self, depth):
        """Two directives on one line of the conversion, a lone CR between:
        the compiler reads both."""
        pieces, rows = [], ["lone-cr-split"]
        for _ in range(2):
            make = self.rng.choice([self.sg_define, self.other_define, self.undef])
            text, more = make(depth, plain=True)
            pieces.append(text)
            rows += more
        return [self.block("\r".join(pieces), rows)]

    # ---- conditions
    def name_state(self, name):
        return self.names.get(name, ("undecided",))

    def defined_value(self, name):
        state = self.name_state(name)[0]
        return {"constant": 1, "other": 1, "undefined": 0}.get(state)

    def leaf(self):
        """A leaf of a condition: its text and value as the check decides it
        (None: undecided)."""
        rng = self.rng
        roll = rng.random()
        if roll < 0.45:
            value = rng.choice([0, 0, 1, 1, 2, 3, 8, 10, 16, LLONG_MAX, 2 ** 64 - 1])
            text, decided = integer_spelling(value, rng)
            if value > 2 ** 32:
                # Arithmetic on it may leave long long, which C leaves open.
                self.extra_rows.append("long-long-limits")
            if rng.random() < 0.1:
                text = "(" + text + ")"
            return text, value if decided and value <= LLONG_MAX else None
        name, spelled = self.pick_other_name(in_condition=True)
        if roll < 0.75:
            form = rng.choice(["defined %s", "defined(%s)", "defined ( %s )", "defined/**/%s"])
            return form % spelled, self.defined_value(name)
        state = self.name_state(name)
        return spelled, state[1] if state[0] == "constant" else None

    def expression(self, depth=0):
        rng = self.rng
        if depth >= 2 or rng.random() < 0.4:
            return self.leaf()
        if rng.random() < 0.15:
            operand, value = self.expression(depth + 1)
            operator = rng.choice(["!", "!", "-", "~"])
            return f"{operator}({operand})", (int(not value) if value is not None and operator == "!" else None)
        left, a = self.expression(depth + 1)
        right, b = self.expression(depth + 1)
        operator = rng.choice(["&&", "||", "==", "!=", "<", ">", "<=", ">=", "+", "-", "*", "&", "|", "<<"])
        if operator == "<<":
            right, b = "1", None
        value = None
        if a is not None and b is not None:
            value = {"&&": lambda: int(bool(a and b)), "||": lambda: int(bool(a or b)),
                     "==": lambda: int(a == b), "!=": lambda: int(a != b), "<": lambda: int(a < b),
                     ">": lambda: int(a > b), "<=": lambda: int(a <= b), ">=": lambda: int(a >= b),
                     "+": lambda: a + b, "-": lambda: a - b}.get(operator, lambda: None)()
            if value is not None and not -LLONG_MAX - 1 <= value <= LLONG_MAX:
                value = None
        return f"({left} {operator} {right})", value

    def condition(self, kind):
        """The operands of a conditional directive of kind, and whether the
        check decides it true (None: undecided)."""
        if kind in ("if", "elif"):
            text, value = self.expression()
            return text, None if value is None else value != 0
        name, spelled = self.pick_other_name(in_condition=True)
        if self.rng.random() < 0.04:
            # The check may follow either compiler's reading of the name.
            return self.spelled_differently()[1], None
        defined = self.defined_value(name)
        if defined is None:
            return spelled, None
        return spelled, bool(defined) == kind.endswith("ifdef")

    def branch(self, value, taken):
        """The state of a branch whose condition is value, after branches of
        which taken were taken ("no", "yes", "maybe"), and the new taken."""
        if taken == "yes":
            return "skipped", "yes"
        if taken == "no":
            return ({True: "active", False: "skipped", None: "undecided"}[value],
                    {True: "yes", False: "no", None: "maybe"}[value])
        return ("skipped" if value is False else "undecided"), ("yes" if value is True else "maybe")

    def conditional_line(self, kind, operands, rows, evaluated):
        """A conditional directive; evaluated: the compiler reads its operands
        (not an #elif after a group taken)."""
        decorated = []
        text = self.decorate([kind] + ([operands] if operands else []), decorated)
        if kind not in ("if", "elif"):
            text += self.tail(rows, evaluated)
        must = None if evaluated else False
        return self.block(self.splice(text, decorated), rows, must)

    def body(self, state, depth):
        self.groups.append(state)
        blocks = []
        for _ in range(self.rng.choice([1, 1, 2, 3])):
            blocks += self.statement(depth + 1)
        self.groups.pop()
        return blocks

    def conditional(self, depth):
        rng = self.rng
        outer_skipped = self.context() == "skipped"
        kind = rng.choice(["if", "if", "ifdef", "ifndef"])
        operands, value = self.condition(kind)
        blocks = [self.conditional_line(kind, operands, ["conditional"], True)]
        state, taken = self.branch(value, "no")
        blocks += self.body("skipped" if outer_skipped else state, depth)
        for _ in range(rng.choice([0, 0, 0, 1, 2])):
            kind = rng.choice(["elif", "elif", "elifdef", "elifndef"])
            if kind == "elif" and taken == "yes" and rng.random() < 0.3:
                # Not evaluated after a group taken: anything may stand there.
                blocks.append(self.block("#elif " + rng.choice(["", "garbage ) (", "1 +", "X Y"]),
                                         ["conditional"]))
                value = None
            else:
                operands, value = self.condition(kind)
                blocks.append(self.conditional_line(kind, operands, ["conditional"], taken == "no"))
            state, taken = self.branch(value, taken)
            blocks += self.body("skipped" if outer_skipped else state, depth)
        if rng.random() < 0.4:
            blocks.append(self.conditional_line("else", "", ["conditional"], True))
            state, taken = self.branch(True, taken)
            blocks += self.body("skipped" if outer_skipped else state, depth)
        blocks.append(self.conditional_line("endif", "", ["conditional"], True))
        return blocks

    # ---- the include guard
    def include_guard(self):
        """An include guard around the whole header, or a first #ifndef that
        the check does not take for one; returns the blocks to put around."""
        rng, header = self.rng, self.header
        name = rng.choice(["KRUISDEF_H", "KRUISDEF_H", "KRUISDEF\u00c0_H", "_KRUISDEF_H", "__KRUISDEF_H"])
        form = rng.choice(["ifndef %s", "if !defined(%s)", "if !defined %s", "if ! defined ( %s )"])
        opening_rows = ["conditional"]
        opening = self.decorate(form.split(" ", 1)[0:1] + [form.split(" ", 1)[1] % respell(name, rng)])
        if form.startswith("ifndef"):
            opening += self.tail(opening_rows)
        lines = [opening, f"#define {respell(name, rng)}" + rng.choice(["", " 1"])]
        if rng.random() < 0.2:
            lines.insert(0, "#pragma once")
        closing_rows = ["conditional"]
        closing = "#endif" + self.tail(closing_rows)
        if is_compilers_own(name):
            header.whole_rows.add("not-a-guard")
            self.groups.append("undecided")
        else:
            header.guard_name = name
        header.guard = (Block(lines, opening_rows), Block([closing], closing_rows), rng.random() < 0.3)


def make_grammar_header(seed, number):
    """Header number of the grammar's, as a Made."""
    rng = random.Random(f"{seed}:grammar:{number}")
    header = Header(rng, rng.choice([0, 0, 1]))
    grammar = Grammar(rng, header)
    if rng.random() < 0.12:
        grammar.include_guard()
    # The random lines come after the skeleton's first directive, so that none
    # of them is taken for an include guard.
    skeleton = header.blocks
    first = next(position for position, block in enumerate(skeleton) if block.lines[0].lstrip().startswith("#"))
    count = rng.randint(2, 7)
    positions = sorted(rng.randint(first + 1, len(skeleton)) for _ in range(count))
    blocks, done = [], 0
    for position in positions:
        for block in skeleton[done:position]:
            grammar.follow_skeleton(block)
            blocks.append(block)
        done = position
        blocks += grammar.statement(0)
    for block in skeleton[done:]:
        grammar.follow_skeleton(block)
        blocks.append(block)
    if rng.random() < 0.08:
        # A last line without a line end, or with a backslash instead of one.
        blocks += grammar.statement(0)
        header.last_end = rng.choice(["", "\\", "\\\r"])
    header.blocks = blocks
    return header.render("grammar", "grammar")


