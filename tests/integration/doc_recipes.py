"""The recipes of the README and of the manual page, as the documents mark
them, for the tests that run them as they stand.

In README.md a recipe is the fenced block on the line after
`<!-- recipe: NAME -->`; in doc/tabelsmid.1 it is the .nf ... .fi block after
`.\\" recipe: NAME`. So that nothing that looks like a recipe escapes the
tests, every ```cmake and ```make block of README.md and doc/*.md, and every
.nf block of the manual page's EXAMPLES, must be a marked recipe, and the
names must be exactly those the tests know.

The README's two commands (building and running the tool; building and
running every test) are found as .ci/run finds them: the first line of the
first ```sh block after their introducing lines.
"""

import pathlib
import re

ROOT = pathlib.Path(__file__).resolve().parents[2]
README = ROOT / "README.md"
MAN_PAGE = ROOT / "doc" / "tabelsmid.1"
CI_SCRIPT = ROOT / ".ci" / "run"
EXAMPLE_HEADER = ROOT / "examples" / "kruisdef.h"
OPTIONS_HEADER = ROOT / "examples" / "kruisdef-opties.h"

README_RECIPES = {"cmake-find-package", "cmake-add-subdirectory", "cmake-fetchcontent", "make-rule",
                  "cmake-build-options", "make-build-options"}
MAN_PAGE_RECIPES = {"shell-rule", "cmake-generate", "check", "shell-rule-options"}
COMMAND_INTROS = {
    "first": "Build it and run it on the example header, inside the build folder:",
    "tests": "Build it and run every test:",
}

MARKDOWN_MARKER = re.compile(r"^<!-- recipe: ([a-z0-9-]+) -->$")
ROFF_MARKER = re.compile(r'^\.\\" recipe: ([a-z0-9-]+)$')
FENCE = re.compile(r"^```([a-z]*)$")


class RecipeError(Exception):
    """A document whose recipes the tests cannot find unambiguously."""


def markdown_blocks(path):
    """The fenced blocks of a Markdown file: (line number, language, marker
    name or None, text)."""
    lines = path.read_text(encoding="utf-8").splitlines()
    blocks, index = [], 0
    while index < len(lines):
        fence = FENCE.match(lines[index])
        if not fence:
            index += 1
            continue
        marker = MARKDOWN_MARKER.match(lines[index - 1]) if index > 0 else None
        end = index + 1
        while end < len(lines) and lines[end] != "```":
            end += 1
        if end == len(lines):
            raise RecipeError(f"{path.name}:{index + 1}: a fenced block that is never closed")
        blocks.append((index + 1, fence.group(1), marker and marker.group(1),
                       "\n".join(lines[index + 1:end]) + "\n"))
        index = end + 1
    for number, line in enumerate(lines, 1):
        if MARKDOWN_MARKER.match(line) and not (number < len(lines) and FENCE.match(lines[number])):
            raise RecipeError(f"{path.name}:{number}: a recipe marker not followed by a fenced block")
    return blocks


def collect(found, where, name, text, known):
    if name not in known:
        raise RecipeError(f"{where}: unknown recipe '{name}' (known: {', '.join(sorted(known))})")
    if name in found:
        raise RecipeError(f"{where}: recipe '{name}' is marked twice")
    found[name] = text


def require_all(found, known, document):
    missing = known - set(found)
    if missing:
        raise RecipeError(f"{document} lacks the recipes {', '.join(sorted(missing))}")
    return found


def readme_recipes():
    """The README's recipes by name; every cmake and make block of the README
    and of doc/*.md must be one of them."""
    found = {}
    for path in [README, *sorted((ROOT / "doc").glob("*.md"))]:
        for line, language, name, text in markdown_blocks(path):
            where = f"{path.relative_to(ROOT)}:{line}"
            if name:
                collect(found, where, name, text, README_RECIPES)
            elif language in ("cmake", "make"):
                raise RecipeError(f"{where}: a ```{language} block that is not a marked recipe")
    return require_all(found, README_RECIPES, "README.md")


def unescape_roff(line):
    return (line.replace("\\-", "-").replace("\\(aq", "'").replace("\\e", "\\")
                .replace("\\&", ""))


def man_page_recipes():
    """The manual page's recipes by name, as a shell or CMake reads them;
    every .nf block of its EXAMPLES must be one of them."""
    lines = MAN_PAGE.read_text(encoding="utf-8").splitlines()
    found, marker, section = {}, None, None
    index = 0
    while index < len(lines):
        line = lines[index]
        if line.startswith(".SH "):
            section = line[4:].strip('"')
        match = ROFF_MARKER.match(line)
        if match:
            marker = (index + 1, match.group(1))
        elif line == ".nf":
            end = lines.index(".fi", index)
            if marker and marker[0] >= index - 1:
                text = "\n".join(unescape_roff(body) for body in lines[index + 1:end]) + "\n"
                collect(found, f"doc/tabelsmid.1:{marker[0]}", marker[1], text, MAN_PAGE_RECIPES)
            elif section == "EXAMPLES":
                raise RecipeError(f"doc/tabelsmid.1:{index + 1}: an example that is not a marked recipe")
            marker, index = None, end
        elif marker and line not in (".RS", ".PP"):
            raise RecipeError(f"doc/tabelsmid.1:{marker[0]}: a recipe marker not followed by .nf")
        index += 1
    return require_all(found, MAN_PAGE_RECIPES, "doc/tabelsmid.1")


def readme_commands():
    """The README's two commands, by "first" and "tests"."""
    lines = README.read_text(encoding="utf-8").splitlines()
    commands = {}
    for key, intro in COMMAND_INTROS.items():
        if intro not in lines:
            raise RecipeError(f"README.md has no line \"{intro}\"")
        after = lines[lines.index(intro):]
        fence = after.index("```sh")
        commands[key] = after[fence + 1]
    return commands


def broken_header():
    """The example header with two mistakes that a plain conversion lets
    through without a word: SG05 takes index 1, which SG03 has, and SG11 is
    written '# define', which the conversion skips."""
    text = EXAMPLE_HEADER.read_bytes()
    broken = text.replace(b"#define SG05     2\n", b"#define SG05     1\n", 1)
    broken = broken.replace(b"#define SG11     5\n", b"# define SG11     5\n", 1)
    if broken.count(b"\n") != text.count(b"\n") or broken == text or b"# define SG11" not in broken:
        raise RecipeError("examples/kruisdef.h no longer has the lines of SG05 and SG11 to break")
    return broken


def broken_options_header():
    """The example header with build options with a mistake that only the
    build with PRIO reads: detector 2 of SG41 takes index 39, which
    detector 1 of SG41 has."""
    text = OPTIONS_HEADER.read_bytes()
    broken = text.replace(b"#define SG41_2   40\n", b"#define SG41_2   39\n", 1)
    if broken == text:
        raise RecipeError("examples/kruisdef-opties.h no longer has the line of SG41_2 to break")
    return broken


def options_finding(header_bytes, form):
    """The finding of --strict --preprocess -DPRIO on broken_options_header(),
    named kruisdef.h, in the form gnu or classic."""
    line = header_line(header_bytes, b"#define SG41_2 ")
    first = header_line(header_bytes, b"#define SG41_1 ")
    text = f"Index 39 is al gegeven aan detector 1 van signaalgroep 41 op regel {first}"
    return f"kruisdef.h:{line}: error: {text}" if form == "gnu" else f"kruisdef.h ({line}) : {text}"


def header_line(header_bytes, start):
    """The 1-based number of the first line of a header that starts with start."""
    for number, line in enumerate(header_bytes.split(b"\n"), 1):
        if line.startswith(start):
            return number
    raise RecipeError(f"no line starting with {start!r}")


def heading_anchors(path):
    """The anchors of a Markdown file's headings, as the git servers' renderers
    make them: lower case, punctuation dropped, blanks as hyphens."""
    anchors = set()
    for line in path.read_text(encoding="utf-8").splitlines():
        if line.startswith("#"):
            text = line.lstrip("#").strip().lower()
            anchors.add(re.sub(r"[^\w\- ]", "", text).replace(" ", "-"))
    return anchors


def broken_links():
    """The relative links of README.md and doc/*.md whose file or heading is
    not there: (document, link)."""
    broken = []
    for document in [README, *sorted((ROOT / "doc").glob("*.md"))]:
        text = re.sub(r"```.*?```", "", document.read_text(encoding="utf-8"), flags=re.S)
        for link in re.findall(r"\]\(([^)\s]+)\)", text):
            if re.match(r"[a-z]+:", link):
                continue
            target, _, anchor = link.partition("#")
            path = (document.parent / target) if target else document
            if not path.is_file() or (anchor and anchor not in heading_anchors(path)):
                broken.append((document.relative_to(ROOT), link))
    return broken
