"""Headers from the list of forms: a plausible kruisdef.h (a comment line,
signal groups, detectors) with one of the FORMS put in, or a mix of two to
four. What --check may say about each form stands in expectations.py, under
the form's name."""

import collections
import random

from expectations import EXPECTATIONS
from headers import Block, Header


def insert(*templates, at_end=False, index_base=None):
    """A form that puts one of these blocks of lines somewhere in the header."""
    def make(header):
        header.insert(header.rng.choice(templates), at_end)
    make.index_base = index_base
    return make


def whole_header(**settings):
    """A form that changes how the whole header is written."""
    def make(header):
        for key, value in settings.items():
            setattr(header, key, value)
    return make


def include_guard(*openings):
    def make(header):
        closing = header.rng.choice(["#endif", "#endif /* KRUISDEF_H */", "#endif // KRUISDEF_H"])
        opening = [header.rng.choice(openings), "#define KRUISDEF_H"]
        header.guard = (Block(opening, [header.row]), Block([closing], [header.row]),
                        header.rng.random() < 0.3)
        header.guard_name = "KRUISDEF_H"
    return make


NESTED_CONDITIONS = ["#if 0", "#if 1", "#if 2 > 1", "#if 1 && 0", "#if (3 - 3)", "#if !0",
                     "#if 0x10 == 16", "#if 010 == 10", "#ifdef NESTED_OPTION",
                     "#ifndef NESTED_OPTION", "#if defined(NESTED_OPTION) || 0"]


def nested_conditionals(header):
    """Decided conditions two to four deep, with defines at every level and in
    #elif and #else branches."""
    rng = header.rng

    def conditional(depth):
        lines = [rng.choice(NESTED_CONDITIONS), header.expand("#define {D}")]
        if depth > 1:
            lines += conditional(depth - 1)
        if rng.random() < 0.4:
            lines += ["#elif " + rng.choice(["0", "1", "1 + 1 == 2"]), header.expand("#define {D}")]
        if rng.random() < 0.5:
            lines += ["#else", header.expand("#define {D}")]
            if depth > 1 and rng.random() < 0.5:
                lines += conditional(depth - 1)
        return lines + ["#endif"]

    header.insert(["#define NESTED_OPTION"] + conditional(rng.randint(2, 4)))


def continuation_in_name(header):
    """A backslash-newline inside the name or inside "define"."""
    name, index = header.fresh_group_name(), header.fresh_sg_index()
    cut = header.rng.randint(1, len(name) - 1)
    header.insert(header.rng.choice([
        ["#define " + name[:cut] + "\\", name[cut:] + " " + index],
        ["#def\\", "ine " + name + " " + index],
        ["#\\", "define " + name + " " + index],
        ["#define " + name + "_\\", "3 " + header.fresh_dt_index()],
    ]))


def long_line(header):
    """A line longer than the 65,535 characters the conversion keeps, with a
    define on it past them (or across, or on the next line)."""
    rng = header.rng
    define = header.expand("#define {D}")
    width = rng.choice([65535 - 12, 65535 - 1, 65535, 65536, 65600,
                        rng.randint(65536, 70000), 140000])
    header.insert(rng.choice([
        [" " * width + define],
        ["\t" * width + define],
        ["/*" + "-" * width + "*/ " + define],
        ["/*" + " fase #2" * (width // 8) + " */ " + define],
        ["/*" + "-" * width + "*/", define],
        [define + " /*" + " " * width + "*/"],
    ]))


def ctrl_z(header):
    """A Ctrl-Z byte, which ends the conversion's input but not the compiler's."""
    variant = header.rng.randrange(4)
    if variant == 3:
        header.trailer = "\x1a"  # at the very end: both readings agree
        return
    header.insert([["\x1a", "#define {D}"], ["/* einde \x1a */", "#define {D}"],
                   ["#define {D}\x1a", "#define {D}"]][variant])


# Build options: names that a build gives with -D or leaves out, on their
# own (PRIO) or with a value (VARIANT).
OPTIONS = ["PRIO", "OV_PRIO", "FIETS", "TESTOPSTELLING"]
VALUE_OPTIONS = ["VARIANT", "FASE_MODE", "KR_TYPE"]


def build_option(*templates):
    """A form that puts one of these blocks of lines somewhere in the header,
    {O} and {P} two options, {V} an option with a value."""
    def make(header):
        rng = header.rng
        first, second = rng.sample(OPTIONS, 2)
        value = rng.choice(VALUE_OPTIONS)
        template = [line.replace("{O}", first).replace("{P}", second).replace("{V}", value)
                    for line in rng.choice(templates)]
        header.insert(template)
    return make


def only_group_on_line_one(header):
    """`#define SG01 1` on line 1, its detectors below, no other group."""
    header.move_first_group_to_line_one()


only_group_on_line_one.goes_first = True

Form = collections.namedtuple("Form", "name what make")

# Every form a header may hold, as documentation and as the generator's table.
# A form puts a block of lines (one of the variants, placeholders as in
# Header.expand) into the skeleton, or changes the whole header.
FORMS = [
    # Comments
    Form("block-comment-define", "a define inside /* */ across lines", insert(
        ["/* oud:", "#define {D}", "*/"], ["/*", " * #define {D}", " */"],
        ["/* #define {D}", "   #define {D} */"], ["#define {D} /* begin", "#define {D}", "einde */"])),
    Form("comment-holding-unread-define", "a comment holding a define neither reading takes",
         insert(["/* # define {D} */"], ["/*", "   # define {D}", "*/"], ["// # define {D}"],
                ["/* {g} is vervallen */"])),
    Form("comment-lines", "comments on lines of their own", insert(
        ["/* ------------------------------------------------ */"], ["// fasecyclus 2"],
        ["/*", " * Signaalgroepen van de noordtak", " */"], ["/** detectie */", "// lussen"],
        ["\t/* ingesprongen */"])),
    Form("comment-after-value", "a value followed only by a comment", insert(
        ["#define {D} /* fase 2 */"], ["#define {D} // fase 2"], ["#define {D}\t/* a_b */"],
        ["#define {D} /* begin", "   vervolg */"], ["#define {D}/* vast */"])),
    Form("comment-before-hash", "a comment before the '#' (`/* fase #2 */ #define SG02 2`)", insert(
        ["/* fase #2 */ #define {D}"], ["/* fase 2 */ #define {D}"], ["/* a */ /* #b */ #define {D}"],
        ["/*", "*/ #define {D}"])),
    Form("comment-inside-directive", "a comment inside the directive", insert(
        ["#/**/define {D}"], ["#define/**/{D}"], ["#define {g} /* index */ {i}"],
        ["#define {g}/*", "*/{i}"])),
    Form("line-comment-backslash", "a backslash at the end of a // comment", insert(
        ["// zie ook \\", "#define {D}"], ["#define {D} // let op \\", "#define {D}"],
        ["// \\  ", "#define {D}"])),
    # Conditionals
    Form("if0-define", "a define inside #if 0", insert(
        ["#if 0", "#define {D}", "#endif"], ["#if 0", "#define {D}", "#define {D}", "#endif"],
        ["#if (0)", "#define {D}", "#endif"], ["#if 1 - 1", "#define {D}", "#endif /* oud */"],
        ["#if 0x0", "#define {D}", "#endif"])),
    Form("if0-without-sg-define", "#if 0 holding no define that either reading takes", insert(
        ["#if 0", "#define OUDE_OPTIE 1", "#endif"], ["#if 0", "# define {D}", "#endif"],
        ["#if 0", "/* #define weg */", "#endif"], ["#if 0", "#endif"])),
    Form("if1", "#if 1 around defines", insert(
        ["#if 1", "#define {D}", "#endif"], ["#if 1", "#define {D}", "#define {D}", "#endif"],
        ["#if 1 /* altijd */", "#define {D}", "#endif"],
        ["#if 1", "#define {D}", "#else", "#define OUDE_OPTIE 1", "#endif"])),
    Form("else-of-if0", "defines in #if 0 and its #else", insert(
        ["#if 0", "#define {D}", "#else", "#define {D}", "#endif"],
        ["#if 0", "#define {G}", "#else", "#define {name} {i}", "#endif"])),
    Form("else-of-if0-clean", "the #else of an #if 0 that holds no SG define", insert(
        ["#if 0", "#define OUDE_OPTIE 1", "#else", "#define {D}", "#endif"],
        ["#if 0", "#else", "#define {D}", "#endif"])),
    Form("nested-conditionals", "decided conditions nested, with #elif and #else", nested_conditionals),
    Form("elif", "#elif branches", insert(
        ["#if 0", "#define {D}", "#elif 1", "#define {D}", "#else", "#define {D}", "#endif"],
        ["#if 1", "#define {D}", "#elif 1", "#define {D}", "#endif"],
        ["#if 0", "#elif 0", "#define {D}", "#endif"], ["#if 0", "#elif 2 > 1", "#define {D}", "#endif"])),
    Form("ifdef-ifndef", "#ifdef and #ifndef of names the header defines or #undefs", insert(
        ["#define OPTIE_A", "#ifdef OPTIE_A", "#define {D}", "#endif"],
        ["#define OPTIE_A 1", "#ifndef OPTIE_A", "#define {D}", "#endif"],
        ["#ifdef {S}", "#define {D}", "#endif"], ["#ifndef {S}", "#define {D}", "#endif"],
        ["#define OPTIE_A", "#undef OPTIE_A", "#ifdef OPTIE_A", "#define {D}", "#else", "#define {D}",
         "#endif"])),
    Form("elifdef-elifndef", "#elifdef and #elifndef (older compilers reject them)", insert(
        ["#define OPTIE_B", "#if 0", "#define {D}", "#elifdef OPTIE_B", "#define {D}", "#endif"],
        ["#define OPTIE_B", "#if 0", "#elifndef OPTIE_B", "#define {D}", "#else", "#define {D}", "#endif"],
        ["#ifdef OPTIE_X", "#elifdef OPTIE_X", "#else", "#define {D}", "#endif"])),
    Form("condition-on-header-names",
         "conditions on names the header defined (`#define N 2`, `#if N > 1`)", insert(
        ["#define N 2", "#if N > 1", "#define {D}", "#endif"],
        ["#define N 2", "#if N == 3", "#define {D}", "#endif"],
        ["#define N 2", "#if defined(N) && N >= 2", "#define {D}", "#endif"],
        ["#define N 010", "#if N == 8", "#define {D}", "#endif"],
        ["#define N 2", "#undef N", "#if N", "#define {D}", "#endif"],
        ["#define N 2", "#if !defined N || (N - 1) < 1", "#define {D}", "#else", "#define {D}", "#endif"])),
    Form("undecided-condition", "conditions the header does not decide (`#ifdef BUILD_OPTION`)", insert(
        ["#ifdef BUILD_OPTION", "#define {D}", "#endif"], ["#ifndef BUILD_OPTION", "#define {D}", "#endif"],
        ["#if VERSIE > 2", "#define {D}", "#endif"],
        ["#if defined(PC_SIM)", "#define {D}", "#else", "#define {D}", "#endif"],
        ["#define M 2", "#if M * 2 > 3", "#define {D}", "#endif"], ["#if 1u", "#define {D}", "#endif"])),
    # Build options (outside.py gives them -D and -U, with the values the
    # conditions compare them with)
    Form("option-ifdef", "#ifdef, #ifndef, #if defined, #elif and #else on build options", build_option(
        ["#ifdef {O}", "#define {D}", "#endif"],
        ["#ifndef {O}", "#define {D}", "#else", "#define {D}", "#endif"],
        ["#if defined({O})", "#define {D}", "#define {D}", "#endif"],
        ["#if defined {O} && !defined({P})", "#define {D}", "#endif"],
        ["#if !defined({O}) || defined({P})", "#define {D}", "#else", "#define {D}", "#endif"],
        ["#ifdef {O}", "#define {D}", "#elif defined({P})", "#define {D}", "#else", "#define {D}", "#endif"],
        ["#ifdef {O}", "#ifndef {P}", "#define {D}", "#endif", "#define {D}", "#endif"])),
    Form("option-value", "#if on an option's value (`#if VARIANT == 2`, `#elif VARIANT > 1`)", build_option(
        ["#if {V} == 2", "#define {D}", "#elif {V} > 1", "#define {D}", "#else", "#define {D}", "#endif"],
        ["#if {V} == 2", "#define {D}", "#endif"],
        ["#if {V} > 1", "#define {D}", "#else", "#define {D}", "#endif"],
        ["#if {V} >= 2 && defined({O})", "#define {D}", "#endif"],
        ["#if defined({V}) && {V} != 1", "#define {D}", "#elif !{V}", "#define {D}", "#endif"],
        ["#if {V} == 0x3", "#define {D}", "#elif {V} < 03", "#define {D}", "#endif"],
        ["#if ({V} - 1) * 2 == 2", "#define {D}", "#endif"],
        ["#ifdef {O}", "#if {V} > 2", "#define {D}", "#else", "#define {D}", "#endif", "#endif"])),
    Form("option-same-entry", "one signal group, detector or index in each branch of an option",
         build_option(["#ifdef {O}", "#define {G}", "#else", "#define {name} {i}", "#endif"],
                      ["#if {V} == 2", "#define {T}", "#elif {V} > 2", "#define {name} {j}", "#else",
                       "#define {name} {j}", "#endif"],
                      ["#ifndef {O}", "#define {G}", "#else", "#define {g} {value}", "#endif"],
                      ["#if {V} == 1", "#define {G}", "#endif", "#if {V} != 1", "#define {name} {i}",
                       "#endif"])),
    Form("option-default", "an option the header gives a default (`#ifndef VARIANT`, `#define VARIANT 1`)",
         build_option(["#ifndef {V}", "#define {V} 1", "#endif", "#if {V} == 2", "#define {D}", "#else",
                       "#define {D}", "#endif"],
                      ["#if !defined({V})", "#define {V} 2", "#endif", "#if {V} > 1", "#define {D}",
                       "#endif"],
                      ["#ifdef {O}", "#undef {O}", "#endif", "#ifdef {O}", "#define {D}", "#endif"],
                      ["#ifdef {O}", "#define {V} 3", "#endif", "#if {V} == 3", "#define {D}", "#endif"])),
    Form("option-undef", "an option that takes a skeleton signal group or detector out, or gives it anew",
         build_option(["#ifdef {O}", "#undef {S}", "#endif"], ["#ifndef {O}", "#undef {U}", "#endif"],
                      ["#if {V} == 2", "#undef {S}", "#define {name} {i}", "#endif"])),
    Form("stray-else-endif", "#else, #elif or #endif without #if", insert(
        ["#else"], ["#endif"], ["#elif 1", "#define {D}"], ["#if 0", "#endif", "#endif"])),
    Form("unclosed-if", "an #if never closed", insert(
        ["#if 1", "#define {D}"], ["#ifdef BUILD_OPTION", "#define {D}"], ["#if 0"], at_end=True)),
    Form("undef", "#undef of a converted name (and of another spelling)", insert(
        ["#define {G}", "#undef {name}"], ["#undef {S}"], ["#define {T}", "/* vervallen */", "#undef {name}"],
        ["{pickS}#undef {alt}"], ["#undef {S}", "#define {name} {i}"], ["#undef {g}"])),
    Form("pragma-push-pop", "#pragma push_macro / pop_macro", insert(
        ['#pragma push_macro("{S}")', "#undef {name}", "#define {name} {i}", '#pragma pop_macro("{name}")'],
        ['#pragma push_macro("{S}")', "#undef {name}"],
        ['#pragma push_macro("AANTAL_FC")', "#undef AANTAL_FC", '#pragma pop_macro("AANTAL_FC")'],
        ["#define {G}", '#pragma push_macro("{name}")', "#undef {name}", '#pragma pop_macro("{name}")'])),
    # Values
    Form("octal-index", "an index with a leading 0 (`014`, `08`, `007`, `00`)", insert(
        ["#define {g} 014"], ["#define {g} 08"], ["#define {g} 007"], ["#define {g} 00"],
        ["#define {t} 010"], ["#define {t} 09"], ["#define {t} 0377"], index_base=40)),
    Form("index-notation", "hexadecimal, a suffix, a floating constant", insert(
        ["#define {g} 0x1F"], ["#define {g} 0X0c"], ["#define {g} 7u"], ["#define {t} 12L"],
        ["#define {g} 1e1"], index_base=40)),
    Form("value-more-tokens", "a value of more tokens (`7 8`, `12 +1`, `(3)`)", insert(
        ["#define {g} {i} 8"], ["#define {g} {i} +1"], ["#define {g} ({i})"], ["#define {t} {j}+0"],
        ["#define {g} {i} /* x */ 1"], ["#define {g} -{i}"], ["#define {g} {i};"])),
    Form("value-continuation", "a value continued with backslash-newline", insert(
        ["#define {g} {i} \\", "  + 1"], ["#define {g} \\", "  {i}"], ["#define {g} {i}\\", ""],
        ["#define {g} {i} \\   ", "  + 1"], ["#define {t} {j} \\\t", "/* vervolg */"],
        ["#define {g} {i} \\", "#define {D}"])),
    Form("continuation-in-name", "backslash-newline inside the name or inside `define`",
         continuation_in_name),
    Form("name-too-long", "`SG1000 5`, `SG0457`: SG and four digits or more", insert(
        ["#define SG1000 {i}"], ["#define SG0{gn}7"], ["#define SG12345 {i}"], ["#define {g}00 {i}"],
        index_base=60)),  # the conversion takes an index from the name: 0, 7, 45
    Form("neither-form-name", "SG names of neither form (`SGMAX`, `SG03_123`, `SG_X`)", insert(
        ["#define SGMAX {i}"], ["#define SG03_123 {j}"], ["#define SG_X 1"], ["#define SG3 {i}"],
        ["#define {g}_ {j}"], ["#define SGROEPEN 12"], ["#define {g}(x) x"], ["#define {g}"],
        ['#define {g} "{i}"'])),
    Form("duplicate-name", "a name given twice (SG03 and SG003; the same spelling again)", insert(
        ["#define {S} {value}"], ["#define {S} {i}"], ["{pickS}#define {alt} {value}"],
        ["{pickS}#define {alt} {i}"], ["#define {U} {value}"], ["{pickU}#define {alt} {j}"])),
    Form("duplicate-index", "an index given twice", insert(
        ["#define {g} {taken_i}"], ["#define {t} {taken_j}"], ["#define {G}", "#define {g} {value}"])),
    # Lines and bytes
    Form("lone-cr", "a lone CR inside a line", insert(
        ["#define {D}\r#define {D}"], ["/* fase */\r#define {D}"], ["#define {D}\r"], ["\r#define {D}"])),
    Form("cr-line-ends", "the whole header with lone CR line ends", whole_header(eol="\r")),
    Form("mixed-line-ends", "LF and CR LF line ends mixed", whole_header(eol=None)),
    Form("long-line", "a line past 65,535 characters with a define on it", long_line),
    Form("ctrl-z", "a Ctrl-Z byte followed by defines (or at the very end)", ctrl_z),
    Form("nul-bytes", "NUL bytes", insert(
        ["/* \x00 */"], ["#define {D}\x00"], ["#define {g}\x00 {i}"], ["\x00#define {D}"],
        ["#define {g} {i}\x00 /* x */"])),
    Form("bom", "a UTF-8 byte-order mark at the start", whole_header(bom=True)),
    Form("define-on-line-1", "the only signal group's define on line 1", only_group_on_line_one),
    # Spellings of the directive
    Form("digraph", "`%:define` and other digraph directives", insert(
        ["%:define {D}"], ["%:define SGMAX 1"], ["%: define {D}"], ["%:if 0", "#define {D}", "%:endif"],
        ["#if 0", "#define {D}", "%:else", "#define {D}", "#endif"])),
    Form("hash-spacing", "blanks around `define` (`# define`, `#  defineSG07 7`, `#\\fdefine`)", insert(
        ["# define {D}"], ["#  define {D}"], ["#\tdefine {D}"], ["#\fdefine {D}"], ["#  defineSG07 7"],
        ["   #define {D}"], ["#define\t{D}"], ["#\vdefine {D}"])),
    Form("trigraph", "trigraphs, which the compilers' default mode ignores", insert(
        ["??=define {D}"], ["#define {D} ??/", "#define {D}"])),
    # Literals
    Form("string-literals", "string and character literals holding `/*` or `#define`", insert(
        ['static const char *kruispunt = "/* K101";'], ['static const char *s = "#define {D}";'],
        ["static const char c = '#'; #define {D}"], ["int c = '/*';", "#define {D}", "/* */"],
        ['static const char *t = "\\"#define {D}";'])),
    Form("unterminated-string", "a quote never closed, or a string continued over lines", insert(
        ['static const char *s = "K101', "#define {D}"], ['#define NAAM "K101', "#define {D}"],
        ['static const char *s = "abc\\', '#define {D}";'], ["static char c = 'x", "#define {D}"])),
    Form("raw-string", "a define inside a raw string literal (GCC and Clang differ)", insert(
        ['static const char *r = R"(', "#define {D}", ')";'],
        ['static const char *r = R"x(', "#define {D}", ')x";'],
        ['static const char *r = u8R"(#define {D})";'])),
    # A header name <...> is one token to the compiler where it reads the
    # directive: a quote or /* in it begins nothing.
    Form("header-name", "a header name holding a quote or /* (`#if __has_include(<a\"b>) /*`)",
         insert(['#if __has_include(<a"b>) /*', "#endif", "#define {D}", "#if 0 */", "#endif"],
                ["#if __has_include(<a/*>)", "#endif", "#define {D}"])),
    # What GCC and Clang read differently: the header name of an #include in
    # a group left out, #pragma GCC poison, a comment past a #warning line.
    Form("header-name-either-way", "`#include <a/*>` in a group left out (GCC: a header name)",
         insert(["#if 0", "#include <a/*>", "#endif", "#define {D}", "#if 0", "*/", "#endif"])),
    Form("gcc-poison", "#pragma GCC poison of a signal group (GCC forgets it, Clang not)",
         insert(["#define {D}", "#pragma GCC poison {name}"], at_end=True)),
    Form("warning-comment", "a comment going on past a #warning line (Clang: the message)",
         insert(["#warning let op /*", "#define {D}", "*/"])),
    # Include guards
    Form("include-guard-ifndef", "#ifndef X / #define X around the whole header",
         include_guard("#ifndef KRUISDEF_H", "#  ifndef KRUISDEF_H")),
    Form("include-guard-if-not-defined", "#if !defined(X) / #define X around the whole header",
         include_guard("#if !defined(KRUISDEF_H)", "#if !defined KRUISDEF_H",
                       "#if ! defined ( KRUISDEF_H )")),
]
FORM_BY_NAME = {form.name: form for form in FORMS}
MIX = "mix"


def header_forms(number):
    """Which forms header `number` holds: three headers in four hold one form,
    in turn; the fourth holds two to four."""
    if number % 4 == 3:
        rng = random.Random(f"mix:{number}")
        return tuple(sorted(rng.sample([form.name for form in FORMS], rng.randint(2, 4))))
    return (FORMS[(number - number // 4) % len(FORMS)].name,)


def number_of_single(form_index, turn=0):
    """The number of the header that holds only FORMS[form_index], its turn-th."""
    single = turn * len(FORMS) + form_index
    return single // 3 * 4 + single % 3


def make_forms_header(seed, number):
    """Header number of the forms', as a Made."""
    forms = [FORM_BY_NAME[name] for name in header_forms(number)]
    rng = random.Random(f"{seed}:{number}")
    bases = [form.make.index_base for form in forms if getattr(form.make, "index_base", None)]
    header = Header(rng, max(bases) if bases else rng.choice([0, 0, 1]))
    for form in sorted(forms, key=lambda form: not getattr(form.make, "goes_first", False)):
        header.row = form.name
        if EXPECTATIONS[form.name].whole:
            header.whole_rows.add(form.name)
        form.make(header)
    header.row = "skeleton"
    if header.guard and header.group_on_line_one and not header.guard[2]:
        # A define on line 1 comes before the guard's #ifndef: no include
        # guard, and everything under it is undecided.
        header.guard_name = None
        header.whole_rows.add("not-a-guard")
    if header.whole_rows & {"not-a-guard", "stray-else-endif", "unclosed-if"}:
        # What a form requires may stand in a group that the compiler leaves
        # out or that the build decides.
        for block in header.blocks:
            block.must = False
    label = forms[0].name if len(forms) == 1 else MIX
    return header.render(label, "forms")
