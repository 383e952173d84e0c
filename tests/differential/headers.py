"""A kruisdef.h being made: the skeleton of signal groups and detectors, the
blocks of lines that forms and the grammar add to it, and what --check may
say about each block once the header is written out."""

import collections
import re

from expectations import EXPECTATIONS


class Block:
    """Lines put into a header together, never inside another block, with the
    rows of EXPECTATIONS that say what --check may report on them. Set when
    the header is written: first and last, the lines (as the conversion
    counts them: LF and CR LF end a line) that the block stands on."""

    def __init__(self, lines, rows, must=None, defines=None):
        self.lines = lines
        self.rows = list(rows)
        self.must = any(EXPECTATIONS[row].must for row in self.rows) if must is None else must
        self.defines = defines or ()  # what a skeleton line defines: ("group", 3), ("sg-index", 7), ...
        self.first = self.last = 0


class Made(collections.namedtuple("Made", "data blocks whole_rows guard label kind")):
    """A header as written: its bytes, its blocks with their lines, the rows
    that hold on every line, the canonical name of its include guard (None
    when it has none) and the row of the summary it counts in."""

    def rows_at(self, line):
        """The rows that hold on line (0: about the whole header)."""
        if line == 0:
            return [row for block in self.blocks for row in block.rows] + list(self.whole_rows)
        rows = []
        for block in self.blocks:
            if block.first <= line <= block.last:
                rows += block.rows
        return rows + sorted(self.whole_rows)

    def codes_at(self, line):
        """What a finding on line may be: (codes where the readings differ,
        codes also where they agree)."""
        differ, agree = set(), set()
        for row in self.rows_at(line):
            differ |= EXPECTATIONS[row].differ
            agree |= EXPECTATIONS[row].agree
        return differ, agree

    def refusals_at(self, line):
        """The codes with which --preprocess may refuse the header on line
        (0: about the whole header)."""
        return set().union(*(EXPECTATIONS[row].refuse for row in self.rows_at(line)))

    def open_at(self, line):
        """Whether what the compiler reads on line depends on the build."""
        return any(EXPECTATIONS[row].open for row in self.rows_at(line))

    def required(self):
        """The blocks on whose lines a finding is required."""
        return [block for block in self.blocks if block.must]


class Header:
    """A kruisdef.h being made: the skeleton's lines in blocks, to which the
    forms and the grammar add blocks of their own (never inside another
    block), and how the lines are joined. Names and indexes that forms ask
    for are fresh: no other define of the header has them, so only the form
    can make --check speak. While a form or production adds blocks, row
    names it; a skeleton define that it names (to give its name or index
    again, to #undef it) takes its row too, since what --check says about
    the two defines may stand on either."""

    def __init__(self, rng, index_base):
        self.rng = rng
        self.eol = rng.choice(["\r\n", "\n"])  # None: each line its own, LF or CR LF
        self.bom = False
        self.guard = None  # (opening block, closing block, stands before the first line)
        self.guard_name = None  # its name, canonical (see names.canonical)
        self.trailer = ""  # after the last line end
        self.last_end = None  # instead of the last line end: "" (none), or a backslash ("\\", "\\\r")
        self.last = ("", "")  # name and value of the define a form made or picked last
        self.row = "skeleton"
        self.whole_rows = set()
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
        self.blocks = self._skeleton_blocks()

    def _add_skeleton_detector(self, group_name, group, detector, two_digits):
        spelled = "%02d" % detector if two_digits else str(detector)
        self.detectors.append((f"{group_name}_{spelled}", group, detector))
        self.used_detectors.add((group, detector))

    def detector_index(self, position):
        return self.base + position

    def _skeleton_blocks(self):
        """The skeleton's lines, a block each; a define's block knows what it defines."""
        lead, gap, column, by_group, counts = self.style
        dt_indexes = {detector[0]: self.detector_index(position)
                      for position, detector in enumerate(self.detectors)}

        def define(name, value, *defines):
            if column:
                text = f"{lead}#define{gap}{name.ljust(column)} {value}"
            else:
                text = f"{lead}#define{gap}{name}{gap}{value}"
            return Block([text], ["skeleton"], defines=defines + (("name", name),))

        def plain(text):
            return Block([text], ["skeleton"])

        blocks = []
        if counts:
            blocks += [plain(f"#define AANTAL_FC {len(self.groups)}"),
                       plain(f"#define AANTAL_DET {len(self.detectors)}"), plain("")]
        detector_blocks = {number: [] for _, number, _ in self.groups}
        for name, group, detector in self.detectors:
            detector_blocks[group].append(define(name, dt_indexes[name], ("detector", (group, detector)),
                                                 ("dt-index", dt_indexes[name])))
        group_blocks = {number: [] if self.group_on_line_one else
                        [define(name, index, ("group", number), ("sg-index", index))]
                        for name, number, index in self.groups}
        if by_group:
            for _, number, _ in self.groups:
                blocks += group_blocks[number] + detector_blocks[number] + [plain("")]
        else:
            blocks.append(plain("/* Signaalgroepen */"))
            blocks += [block for _, number, _ in self.groups for block in group_blocks[number]]
            blocks += [plain(""), plain("/* Detectoren */")]
            for _, number, _ in self.groups:
                blocks += detector_blocks[number]
        return blocks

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
        self.blocks = self._skeleton_blocks()

    def involve(self, what):
        """The skeleton define of what (("group", 3), ("sg-index", 7), ...)
        takes the row of the form or production being made."""
        for block in self.blocks:
            if what in block.defines and self.row not in block.rows:
                block.rows.append(self.row)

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
        name, number, index = self.rng.choice(self.groups)
        self.involve(("group", number))
        self.last = (name, str(index))

    def _pick_detector(self):
        position = self.rng.randrange(len(self.detectors))
        _, group, detector = self.detectors[position]
        self.involve(("detector", (group, detector)))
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

    def _taken_index(self, kind):
        if kind == "sg":
            index = self.rng.choice(self.groups)[2]
        else:
            index = self.detector_index(self.rng.randrange(len(self.detectors)))
        self.involve((kind + "-index", index))
        return str(index)

    # Placeholders in a form's lines, expanded left to right:
    #   {D} a fresh define "NAME INDEX", of a signal group or of a detector;
    #   {G} and {T} one of a signal group, of a detector (of a skeleton group);
    #   {g} {t} a fresh name alone; {gn} the digits of a fresh signal group;
    #   {i} {j} a fresh signal-group, detector index;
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
            return self._taken_index("sg")
        if key == "taken_j":
            return self._taken_index("dt")
        simple = {"g": self.fresh_group_name, "gn": lambda: self.fresh_group_name()[2:],
                  "t": self.fresh_detector_name,
                  "i": self.fresh_sg_index, "j": self.fresh_dt_index,
                  "name": lambda: self.last[0], "value": lambda: self.last[1],
                  "alt": self._other_spelling}
        return simple[key]()

    def insert(self, template, at_end=False):
        """Expands the lines of template into a block of the current row and
        puts it between two blocks, or at the end."""
        block = Block([self.expand(line) for line in template], [self.row])
        position = len(self.blocks) if at_end else self.rng.randint(0, len(self.blocks))
        self.blocks.insert(position, block)
        return block

    def render(self, label, kind):
        """The header written out, as a Made."""
        blocks = [Block([self.first_line], ["skeleton"])] + self.blocks
        if self.guard:
            opening, closing, before_first_line = self.guard
            blocks.insert(0 if before_first_line else 1, opening)
            blocks.append(closing)
        pieces, line = [], 1
        for block in blocks:
            block.first = line
            for text in block.lines:
                eol = self.rng.choice(["\n", "\r\n"]) if self.eol is None else self.eol
                pieces.append(text + eol)
                line += (text + eol).count("\n")
            block.last = max(block.first, line - 1 if pieces[-1].endswith("\n") else line)
        if self.last_end is not None:
            pieces[-1] = pieces[-1][:-len(eol)] + self.last_end
            # A lone backslash at the very end is a token of its own to both
            # compilers (no line end follows it to splice), which they warn
            # about after a directive's operands: a tail there.
            if self.last_end == "\\":
                blocks[-1].rows.append("tail")
        text = "".join(pieces) + self.trailer
        data = (b"\xef\xbb\xbf" if self.bom else b"") + text.encode("latin-1")
        return Made(data, blocks, frozenset(self.whole_rows), self.guard_name, label, kind)
