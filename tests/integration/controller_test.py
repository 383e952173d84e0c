#!/usr/bin/env python3
"""Builds the example controller of examples/controller against the tool and
checks that the conversion tables it prints are what kruisdef.h defines, and
for the header with build options, kruisdef-opties.h, what the C compiler
reads in it with the options of each configuration built.

  controller_test.py cmake --package-dir DIR --compiler gcc
        find_package(tabelsmid) from DIR (a build tree or an install's
        lib/cmake/tabelsmid); also checks that a second build gives the same
        conv.c and that a bad header fails the build with the tool's message,
        its line that conv.c is unchanged and CMake's that it was removed;
        that controller-opties has the tables of the header with its compile
        definitions (DEFINES_FROM) and controller-basis those of VERSIE=1
        (DEFINES); and that another list of options, or another build type
        where an option depends on it, makes conv.c again
  controller_test.py cmake --install-from BUILD_DIR --compiler gcc
        the same after `cmake --install BUILD_DIR` into a scratch prefix, whose
        files are checked too
  controller_test.py make --tool PATH --compiler gcc
        the Makefile of the example, the same checks, with its output out of
        the source folder; the header with build options with three CPPFLAGS
        one after the other, each giving the tables the compiler reads with
        them; and which tool it takes when TABELSMID is not given
  controller_test.py embedded --how add_subdirectory --compiler gcc
        a parent project that takes in this tree as the README's recipes do
        (its CMakeLists.txt with add_subdirectory, or FetchContent with
        FETCHCONTENT_SOURCE_DIR_TABELSMID naming this tree, in place of
        find_package), builds the example with tabelsmid_generate(), and
        has of this project only the tool: no tests, replay programs, CTest
        targets, install rules or cpack
  controller_test.py embedded --how FetchContent-clone --compiler gcc
        the README's FetchContent recipe with this tree's git repository as
        its GIT_REPOSITORY: the commit its GIT_TAG names must exist, and
        build a working controller (skipped without git, or in a copy of
        the tree without its history)
  controller_test.py generate --package-dir DIR
        tabelsmid_generate() on its own: a HEADER or PROLOGUE that does not
        exist fails the configuration with its name, one that the build
        makes does not; so do DEFINES and DEFINES_FROM that the tool cannot
        take; a failed conversion ends with CMake's line that conv.c was
        removed, after the tool's own; DEFINES_FROM gives the tool the
        definitions in the order of the compiler's command line; with Ninja
        Multi-Config, each configuration built gets its own tables

Exit 77 (skipped) when the compiler is not installed.
"""

import argparse
import json
import os
import pathlib
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

import doc_recipes

ROOT = pathlib.Path(__file__).resolve().parents[2]
EXAMPLE = ROOT / "examples" / "controller"
HEADER = ROOT / "examples" / "kruisdef.h"
OPTIONS_HEADER = ROOT / "examples" / "kruisdef-opties.h"
# Headers the build must refuse, and the message that says why, in the form
# that GCC's users' editors read (tabelsmid_generate's default with these
# compilers, and the Makefile's): a malformed define, and (refused by the
# strict mode only) an index given twice.
BAD_HEADERS = [
    (b"/* kruisdef.h */\n#define SG01 1\n#define SG01_1 2\n#define SG02 1000\n",
     ":4: error: signaal index is maximaal 999"),
    (b"/* kruisdef.h */\n#define SG01 1\n#define SG01_1 2\n#define SG02 1\n",
     ":4: error: Index 1 is al gegeven aan signaalgroep 1 op regel 2"),
]
DEFINE = re.compile(r"^\s*#define\s*SG(\d{2,3})(?:_(\d{1,2}))?\s+(\d+)\s*(?:/\*.*)?$")


TABLES = ("convSGItoSGN", "convDTItoSGN", "convDTItoDTN")


def tables_text(entries):
    """The non-zero table entries, in the order the example program prints
    them, of (table, index, value) filled one after the other."""
    tables = {name: {} for name in TABLES}
    for name, index, value in entries:
        tables[name][index] = value
    return "".join(f"{name}[{index}] = {value}\n"
                   for name, table in tables.items()
                   for index, value in sorted(table.items()) if value != 0)


def entries_of(group, detector, index):
    if detector is None:
        return [("convSGItoSGN", index, int(group))]
    return [("convDTItoSGN", index, int(group)), ("convDTItoDTN", index, int(detector))]


def expected_tables(header):
    """The non-zero table entries that header defines, worked out here from
    its defines alone, in the order the example program prints them."""
    entries = []
    for line in header.read_text().splitlines():
        match = DEFINE.match(line)
        if match:
            entries += entries_of(match.group(1), match.group(2), int(match.group(3)))
    return tables_text(entries)


MACRO = re.compile(r"^#define SG(\d{2,3})(?:_(\d{1,2}))? (.*)$")


def integer_constant(text):
    """The value of a C integer constant (decimal, octal or hexadecimal, with
    u and l suffixes, in parentheses or not), or None."""
    text = text.strip()
    while text.startswith("(") and text.endswith(")"):
        text = text[1:-1].strip()
    match = re.fullmatch(r"(0[xX][0-9a-fA-F]+|0[0-7]*|[1-9][0-9]*)[uUlL]*", text)
    if not match:
        return None
    digits = match.group(1)
    return int(digits, 16 if digits[:2] in ("0x", "0X") else 8 if digits[0] == "0" else 10)


def compiler_tables(header, flags, compiler):
    """The table entries of the signal-group and detector macros that the C
    compiler keeps of header with the options flags (-D, -U)."""
    result = subprocess.run([compiler, "-undef", "-dM", "-E", "-x", "c", *flags, str(header)],
                            capture_output=True, text=True)
    require(result.returncode == 0, f"{compiler} does not read {header} with {flags}", result.stderr)
    entries = []
    for line in result.stdout.splitlines():
        match = MACRO.match(line)
        if match:
            index = integer_constant(match.group(3))
            require(index is not None, f"{compiler} reads {line}: no index", result.stdout)
            entries += entries_of(match.group(1), match.group(2), index)
    return tables_text(entries)


def conv_c_tables(conv_c):
    """The table entries that the statements of a conv.c fill."""
    statements = re.findall(r"^\s*(conv\w+)\[(\d+)\] = (\d+);", conv_c.read_text(), re.M)
    return tables_text([(name, int(index), int(value)) for name, index, value in statements])


def run(command, **options):
    result = subprocess.run(command, capture_output=True, text=True, **options)
    return result.returncode, result.stdout + result.stderr


def require(condition, message, output=""):
    if not condition:
        print(f"FAILED: {message}\n{output}")
        sys.exit(1)


def check_program(program, header):
    check_tables(program, expected_tables(header), "the header's defines")


def check_tables(program, expected, what):
    """program prints the tables expected, which are what."""
    status, output = run([str(program)])
    require(status == 0, f"the controller program {program.name} failed", output)
    require(expected.count("\n") > 40, f"{what}: too few table entries to prove much")
    require(output == expected, f"the tables of {program.name} differ from {what}",
            f"expected:\n{expected}\nprinted:\n{output}")
    return output


def compile_flags(build, target):
    """The -D and -U options with which the build compiles target's main.c,
    from compile_commands.json (CMAKE_EXPORT_COMPILE_COMMANDS)."""
    commands = json.loads((build / "compile_commands.json").read_text())
    entry = [command for command in commands if f"/{target}.dir/" in command["command"]
             and command["file"].endswith("main.c")]
    require(len(entry) == 1, f"compile_commands.json has no one command for main.c of {target}",
            json.dumps(commands, indent=1))
    return [word for word in shlex.split(entry[0]["command"]) if word[:2] in ("-D", "-U")]


INSTALLED_FILES = ["bin/tabelsmid", "share/man/man1/tabelsmid.1", "share/doc/tabelsmid/README.md",
                   "share/doc/tabelsmid/LICENSE"]


def install(scratch, build_dir):
    """Installs build_dir into a scratch prefix: returns its package directory."""
    prefix = scratch / "prefix"
    # Under umask 002, as on a group-shared machine: the install rules, not
    # the umask, give the modes.
    status, output = run(["cmake", "--install", build_dir, "--prefix", str(prefix)],
                         preexec_fn=lambda: os.umask(0o002))
    require(status == 0, "cmake --install failed", output)
    for name in INSTALLED_FILES:
        require((prefix / name).is_file(), f"the install lacks {name}")
    modes = {str(path.relative_to(scratch)): oct(path.stat().st_mode & 0o777)
             for path in [prefix, *prefix.rglob("*")]}
    wrong = {name: mode for name, mode in modes.items()
             if mode != ("0o755" if name.endswith("bin/tabelsmid") or (scratch / name).is_dir()
                         else "0o644")}
    require(not wrong, f"installed with other modes than 0755 and 0644: {wrong}")
    documents = prefix / "share" / "doc" / "tabelsmid"
    for document in [documents / "README.md", *documents.glob("doc/*.md")]:
        for link in re.findall(r"\]\(([^)#:]+)(?:#[^)]*)?\)", document.read_text()):
            require((document.parent / link).is_file(),
                    f"the installed {document.relative_to(prefix)} links {link}, which the install lacks")
    status, output = run([str(prefix / "bin" / "tabelsmid")])
    require(status == 1 and "gebruik   : TABELSMID <invoer> <uitvoer>" in output,
            "the installed tool does not answer with its usage text", output)
    configs = list(prefix.glob("lib*/**/cmake/tabelsmid/tabelsmidConfig.cmake"))
    require(len(configs) == 1, "the install lacks tabelsmidConfig.cmake")
    return configs[0].parent


def cmake_build(scratch, args):
    if args.install_from:
        args.package_dir = install(scratch, args.install_from)
    build = scratch / "build"
    configure = ["cmake", "-S", str(EXAMPLE), "-B", str(build), f"-DCMAKE_C_COMPILER={args.compiler}",
                 f"-Dtabelsmid_DIR={args.package_dir}", "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON"]
    status, output = run(configure)
    require(status == 0, "configuring the controller failed", output)

    def build_once():
        status, output = run(["cmake", "--build", str(build)])
        return status, output

    status, output = build_once()
    require(status == 0, "building the controller failed", output)
    require("warning" not in output.lower(), "compiling the generated conv.c warned", output)
    check_program(build / "controller", HEADER)

    first = (build / "conv.c").read_bytes()
    os.utime(HEADER)  # the header changed: conv.c is made again, not appended to
    status, output = build_once()
    require(status == 0 and "Generating" in output, "the rebuild did not regenerate conv.c", output)
    require((build / "conv.c").read_bytes() == first, "a second build gave another conv.c")

    cmake_build_options(build, configure, args.compiler)

    for number, (text, message) in enumerate(BAD_HEADERS):
        bad = scratch / f"bad-kruisdef-{number}.h"
        bad.write_bytes(text)
        status, output = run(configure + [f"-DKRUISDEF={bad}"])
        require(status == 0, "reconfiguring with another header failed", output)
        status, output = build_once()
        require(status != 0, f"a bad header did not fail the build ({message})", output)
        require(f"{bad}{message}" in output,
                "the failed build does not show the tool's message", output)
        require_one_story(output, UNCHANGED, 1)
        require(not (build / "conv.c").exists(), "a failed conversion left conv.c behind")


def cmake_build_options(build, configure, compiler):
    """The header with build options in the example's two configurations,
    then with other options: each time the tables of controller-opties are
    those that its compiler reads in the header with its compile
    definitions, as compile_commands.json gives them."""
    def check_opties(what, required_flags):
        flags = compile_flags(build, "controller-opties")
        # Release's -DNDEBUG comes with the flags of the build type, not the
        # definitions: the tool does not get it, and the header does not use it.
        require([flag for flag in flags if flag != "-DNDEBUG"] == required_flags, f"{what}: controller-opties is compiled with {flags}, "
                                         f"not {required_flags}")
        return check_tables(build / "controller-opties",
                            compiler_tables(OPTIONS_HEADER, flags, compiler),
                            f"what {compiler} reads in {OPTIONS_HEADER.name} with {flags} ({what})")

    def build_again(what, options):
        status, output = run(configure + options)
        require(status == 0, f"configuring with {options} failed", output)
        status, output = run(["cmake", "--build", str(build)])
        require(status == 0, f"building with {options} failed", output)
        return output

    seen = [check_opties("the example's options", ["-DPRIO", "-DVERSIE=2"])]
    basis = check_tables(build / "controller-basis",
                         compiler_tables(OPTIONS_HEADER, ["-DVERSIE=1"], compiler),
                         f"what {compiler} reads in {OPTIONS_HEADER.name} with -DVERSIE=1")
    require(basis != seen[0], "the two configurations of the header have the same tables")
    # An edit of the list; an option for the build type Debug only, built
    # as Debug and then as Release; each time conv.c is made again.
    steps = [("OPTIES=VERSIE=2", ["-DOPTIES=VERSIE=2"], ["-DVERSIE=2"]),
             ("PRIO in Debug", ["-DOPTIES=$<$<CONFIG:Debug>:PRIO>;VERSIE=2", "-DCMAKE_BUILD_TYPE=Debug"],
              ["-DPRIO", "-DVERSIE=2"]),
             ("PRIO in Debug, built as Release", ["-DCMAKE_BUILD_TYPE=Release"], ["-DVERSIE=2"])]
    for what, options, flags in steps:
        output = build_again(what, options)
        require(f"Generating {build}/opties/conv.c" in output,
                f"{what}: the new options did not make conv.c again", output)
        seen.append(check_opties(what, flags))
        require(seen[-1] != seen[-2], f"{what}: the tables did not change with the options")
    status, output = run(["cmake", "--build", str(build)])
    require(status == 0 and "Generating" not in output,
            "a build with the options unchanged made conv.c again", output)


UNCHANGED = "Tabelsmid: conv.c is niet gewijzigd"
INCOMPLETE = "Tabelsmid: conv.c is aangevuld, maar niet volledig: 1 fout"


def require_one_story(output, tool_line, status):
    """A failed tabelsmid_generate() ends with the tool's own line on what it
    did to conv.c, then CMake's on what became of conv.c after it."""
    story = re.sub(r"\s+", " ", output)
    require(f"{tool_line} CMake Error at " in story,
            f"the tool's last line, \"{tool_line}\", is not followed by CMake's", output)
    require(f"tabelsmid ended with status {status}: conv.c removed, so that no build uses it" in story,
            "CMake's last line does not say that conv.c was removed, with the tool's status", output)


# tabelsmid_generate() in a project without a compiler: (what the call gets,
# what is made before it, the text of a failed configuration or None).
GENERATE_PROJECT = """cmake_minimum_required(VERSION 3.17)
project(tables NONE)
find_package(tabelsmid REQUIRED)
{before}
tabelsmid_generate(OUTPUT ${{CMAKE_CURRENT_BINARY_DIR}}/conv.c {arguments})
add_custom_target(tables ALL DEPENDS ${{CMAKE_CURRENT_BINARY_DIR}}/conv.c)
"""
MADE_HEADER = """add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/made.h
                   COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/kruisdef.h made.h)"""
GENERATE_CASES = [
    ("PROLOGUE conv_prologue.c HEADER kruisdef.hh STRICT", "",
     "tabelsmid_generate: HEADER {folder}/kruisdef.hh does not exist"),
    ("PROLOGUE conv_prolog.c HEADER kruisdef.h STRICT", "",
     "tabelsmid_generate: PROLOGUE {folder}/conv_prolog.c does not exist"),
    ("PROLOGUE conv_prologue.c HEADER headers STRICT", "",
     "tabelsmid_generate: HEADER {folder}/headers is a folder, not a file"),
    ("PROLOGUE conv_prologue.c HEADER ${CMAKE_CURRENT_BINARY_DIR}/made.h STRICT", MADE_HEADER, None),
    # The build's options where the tool cannot take them.
    ("PROLOGUE conv_prologue.c HEADER kruisdef.h DEFINES PRIO", "",
     "tabelsmid_generate: DEFINES needs PREPROCESS (or STRICT): without them the tool converts "
     "every define, whatever the options say"),
    ("PROLOGUE conv_prologue.c HEADER kruisdef.h LABEL CONV.C DEFINES_FROM tables", "",
     "tabelsmid_generate: DEFINES_FROM needs PREPROCESS (or STRICT)"),
    ("PROLOGUE conv_prologue.c HEADER kruisdef.h PREPROCESS DEFINES VERSIE=2 -DPRIO", "",
     "tabelsmid_generate: DEFINES takes NAME or NAME=VALUE, not -DPRIO"),
    ("PROLOGUE conv_prologue.c HEADER kruisdef.h STRICT DEFINES_FROM", "",
     "tabelsmid_generate: DEFINES_FROM names a target"),
    ("PROLOGUE conv_prologue.c HEADER kruisdef.h PREPROCESS DEFINES_FROM controler", "",
     'Target "controler" not found'),
]


def generate_cases(scratch, args):
    for number, (arguments, before, failure) in enumerate(GENERATE_CASES):
        folder, build = scratch / f"case-{number}", scratch / f"case-{number}-build"
        folder.mkdir()
        (folder / "headers").mkdir()
        shutil.copy(EXAMPLE / "conv_prologue.c", folder)
        shutil.copy(HEADER, folder / "kruisdef.h")
        (folder / "CMakeLists.txt").write_text(GENERATE_PROJECT.format(before=before, arguments=arguments))
        status, output = run(["cmake", "-S", str(folder), "-B", str(build),
                              f"-Dtabelsmid_DIR={args.package_dir}"])
        if failure:
            expected = failure.format(folder=folder)
            require(status != 0 and expected in re.sub(r"\s+", " ", output),
                    f"tabelsmid_generate({arguments}) did not fail the configuration with "
                    f"\"{expected}\"", output)
            continue
        require(status == 0, f"tabelsmid_generate({arguments}) failed the configuration", output)
        status, output = run(["cmake", "--build", str(build)])
        require(status == 0 and (build / "conv.c").read_bytes().endswith(b"/* convFillTables */\r\n\r\n"),
                f"tabelsmid_generate({arguments}) did not make conv.c", output)

    # Without STRICT, a malformed define that the check before conversion does
    # not reach: the tool appends what it can and says conv.c lacks the rest.
    # Built with Ninja where there is one: make deletes the output of a failed
    # rule by itself, Ninja leaves it to tabelsmid_generate.
    folder, build = scratch / "case-0", scratch / "case-incomplete"
    (folder / "kruisdef.h").write_bytes(BAD_HEADERS[0][0])
    (folder / "CMakeLists.txt").write_text(GENERATE_PROJECT.format(
        before="", arguments="PROLOGUE conv_prologue.c HEADER kruisdef.h"))
    generator = ["-G", "Ninja"] if shutil.which("ninja") else []
    status, output = run(["cmake", "-S", str(folder), "-B", str(build),
                          f"-Dtabelsmid_DIR={args.package_dir}"] + generator)
    require(status == 0, "configuring the project failed", output)
    status, output = run(["cmake", "--build", str(build)])
    require(status != 0 and BAD_HEADERS[0][1] in output, "a malformed define did not fail the build",
            output)
    require_one_story(output, INCOMPLETE, 1)
    require(not (build / "conv.c").exists(), "a failed conversion left conv.c behind")

    generate_definitions(scratch, args)


# tabelsmid_generate(... DEFINES_FROM user) for a program user, and the C
# compiler's reading of the header with the options it compiles user with.
DEFINITIONS_PROJECT = """cmake_minimum_required(VERSION 3.17)
project(tables C)
find_package(tabelsmid REQUIRED)
tabelsmid_generate(OUTPUT ${{CMAKE_CURRENT_BINARY_DIR}}/conv.c PROLOGUE conv_prologue.c
                   HEADER kruisdef.h PREPROCESS DEFINES_FROM user {defines})
add_executable(user main.c)
target_compile_definitions(user PRIVATE {definitions})
add_custom_target(tables ALL DEPENDS ${{CMAKE_CURRENT_BINARY_DIR}}/conv.c)
"""


def generate_definitions(scratch, args):
    """DEFINES_FROM gives the tool the target's definitions as the compiler
    gets them: a name given twice keeps the value the compiler keeps
    (CMake's command line has them sorted, VERSIE=1 before VERSIE=2). With
    Ninja Multi-Config, one conv.c for all configurations and options of one
    configuration in DEFINES_FROM and in DEFINES, each build has the tables
    of the configuration built, and a build of the same one again leaves
    conv.c as it is."""
    folder = scratch / "definitions"
    folder.mkdir()
    shutil.copy(EXAMPLE / "conv_prologue.c", folder)
    shutil.copy(OPTIONS_HEADER, folder / "kruisdef.h")
    (folder / "main.c").write_text("int main(void) { return 0; }\n")
    configure = ["cmake", "-S", str(folder), f"-Dtabelsmid_DIR={args.package_dir}"]

    (folder / "CMakeLists.txt").write_text(DEFINITIONS_PROJECT.format(definitions="VERSIE=2 PRIO VERSIE=1", defines=""))
    build = scratch / "definitions-build"
    status, output = run(configure + ["-B", str(build), "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON"])
    require(status == 0, "configuring the project failed", output)
    status, output = run(["cmake", "--build", str(build)])
    require(status == 0, "building the project failed", output)
    flags = compile_flags(build, "user")
    require(flags == ["-DPRIO", "-DVERSIE=1", "-DVERSIE=2"],
            f"CMake no longer compiles with the definitions sorted: {flags}; "
            "tabelsmidGenerateRun.cmake must give them in the new order")
    expected = compiler_tables(folder / "kruisdef.h", flags, "cc")
    require(conv_c_tables(build / "conv.c") == expected,
            f"conv.c does not have the tables that cc reads with {flags}",
            (build / "conv.c").read_text())

    if shutil.which("ninja") is None:
        print("no ninja on this machine: Ninja Multi-Config left out")
        return
    (folder / "CMakeLists.txt").write_text(
        DEFINITIONS_PROJECT.format(definitions="$<$<CONFIG:Debug>:PRIO>",
                                   defines="DEFINES $<$<CONFIG:Release>:VERSIE=2> FASEN=4"))
    build = scratch / "multi-config-build"
    status, output = run(configure + ["-B", str(build), "-G", "Ninja Multi-Config"])
    require(status == 0, "configuring the project for Ninja Multi-Config failed", output)
    tables = []
    for config, flags in [("Debug", ["-DPRIO", "-DFASEN=4"]), ("Release", ["-DVERSIE=2", "-DFASEN=4"]),
                          ("Debug", ["-DPRIO", "-DFASEN=4"])]:
        status, output = run(["cmake", "--build", str(build), "--config", config])
        require(status == 0 and "warning" not in output.lower(),
                f"building {config} with Ninja Multi-Config failed or warned", output)
        tables.append(conv_c_tables(build / "conv.c"))
        require(tables[-1] == compiler_tables(folder / "kruisdef.h", flags, "cc"),
                f"the conv.c of {config} does not have the tables that cc reads with {flags}",
                (build / "conv.c").read_text())
    require(tables[0] != tables[1], "the configurations have the same tables")
    made = (build / "conv.c").stat().st_mtime_ns
    status, output = run(["cmake", "--build", str(build), "--config", "Debug"])
    require(status == 0 and (build / "conv.c").stat().st_mtime_ns == made,
            "a build of the same configuration again wrote conv.c again", output)


# The parent project: the README's CMakeLists.txt of a controller, with the
# README's recipe for taking in this tree in place of its find_package line,
# and a test and an install rule of its own. Its folder holds the example's
# sources and header, and third_party/tabelsmid, which is this tree.
def parent_cmakelists(how):
    recipes = doc_recipes.readme_recipes()
    cmakelists = recipes["cmake-find-package"]
    find_package = re.search(r"^find_package\(tabelsmid\b[^\n]*\n", cmakelists, re.M)
    require(find_package is not None, "the README's CMakeLists.txt has no find_package(tabelsmid)",
            cmakelists)
    take_in = recipes["cmake-add-subdirectory" if how == "add_subdirectory" else "cmake-fetchcontent"]
    if how == "FetchContent-clone":
        url = re.search(r"^\s*GIT_REPOSITORY\s+(\S+)", take_in, re.M)
        require(url is not None, "the README's FetchContent recipe names no GIT_REPOSITORY", take_in)
        take_in = take_in[:url.start(1)] + str(ROOT) + take_in[url.end(1):]
    cmakelists = cmakelists.replace(find_package.group(0), take_in)
    # Testing enabled before this tree comes in, so that tests it brought along would show.
    cmakelists = re.sub(r"^(project\([^\n]*\n)", r"\1enable_testing()\n", cmakelists, count=1, flags=re.M)
    return cmakelists + """add_test(NAME parent.controller COMMAND controller)
install(TARGETS controller DESTINATION bin)
"""


def parent_folder(scratch, how):
    parent = scratch / "parent"
    parent.mkdir()
    for source in ("main.c", "conv.h", "conv_prologue.c"):
        shutil.copy(EXAMPLE / source, parent / source)
    shutil.copy(HEADER, parent / "kruisdef.h")
    (parent / "third_party").mkdir()
    (parent / "third_party" / "tabelsmid").symlink_to(ROOT, target_is_directory=True)
    (parent / "CMakeLists.txt").write_text(parent_cmakelists(how))
    return parent


def configured_targets(build):
    """The names of the targets a configured build defines, from CMake's
    file API (asked for before configuring)."""
    reply = build / ".cmake" / "api" / "v1" / "reply"
    index = json.loads(max(reply.glob("index-*.json")).read_text())
    codemodel = next(item for item in index["objects"] if item["kind"] == "codemodel")
    model = json.loads((reply / codemodel["jsonFile"]).read_text())
    return sorted(target["name"] for target in model["configurations"][0]["targets"])


def pinned_commit_or_skip():
    """The commit that the README's FetchContent recipe pins, when this tree
    has the git history to hold it; exits 77 (skipped) when it has none."""
    recipe = doc_recipes.readme_recipes()["cmake-fetchcontent"]
    tag = re.search(r"^\s*GIT_TAG\s+(\S+?)\)?\s*$", recipe, re.M)
    require(tag is not None, "the README's FetchContent recipe names no GIT_TAG", recipe)
    if shutil.which("git") is None:
        print("SKIPPED: no git on this machine")
        sys.exit(77)
    # An export of the tree (git archive) may stand inside another clone,
    # whose history git would find from here: this tree must be the clone.
    status, top = run(["git", "-C", str(ROOT), "rev-parse", "--show-toplevel"])
    status_shallow, shallow = run(["git", "-C", str(ROOT), "rev-parse", "--is-shallow-repository"])
    if status != 0 or pathlib.Path(top.strip()).resolve() != ROOT.resolve() or \
            status_shallow != 0 or shallow.strip() != "false":
        print(f"SKIPPED: {ROOT} is not a git clone with its whole history")
        sys.exit(77)
    status, output = run(["git", "-C", str(ROOT), "cat-file", "-e", f"{tag.group(1)}^{{commit}}"])
    require(status == 0, f"the README's FetchContent recipe pins {tag.group(1)}, "
                         f"which is no commit of this repository", output)
    return tag.group(1)


def embedded_build(scratch, args):
    pinned = pinned_commit_or_skip() if args.how == "FetchContent-clone" else None
    build, prefix = scratch / "build", scratch / "prefix"
    parent = parent_folder(scratch, args.how)
    query = build / ".cmake" / "api" / "v1" / "query" / "codemodel-v2"
    query.parent.mkdir(parents=True)
    query.touch()
    configure = ["cmake", "-S", str(parent), "-B", str(build), f"-DCMAKE_C_COMPILER={args.compiler}"]
    if args.how == "FetchContent":
        configure.append(f"-DFETCHCONTENT_SOURCE_DIR_TABELSMID={ROOT}")  # nothing is downloaded
    status, output = run(configure)
    require(status == 0, "configuring the parent project failed", output)
    if pinned:
        status, fetched = run(["git", "-C", str(build / "_deps" / "tabelsmid-src"), "rev-parse", "HEAD"])
        require(status == 0 and fetched.strip() == pinned,
                f"FetchContent did not build the pinned commit {pinned}", fetched)

    targets = configured_targets(build)
    require(targets == ["controller", "tabelsmid", "tabelsmid_core"],
            f"the parent's build has other targets than the tool's: {targets}")
    require(not (build / "CPackConfig.cmake").exists(),
            "the parent's build got this project's cpack configuration")

    status, output = run(["cmake", "--build", str(build)])
    require(status == 0, "building the parent project failed", output)
    check_program(build / "controller", HEADER)

    status, output = run(["ctest", "--test-dir", str(build), "-N"])
    require(status == 0 and "Total Tests: 1\n" in output and "parent.controller" in output,
            "the parent's build has tests other than its own", output)

    status, output = run(["cmake", "--install", str(build), "--prefix", str(prefix)])
    require(status == 0, "installing the parent project failed", output)
    installed = sorted(str(path.relative_to(prefix)) for path in prefix.rglob("*")
                       if not path.is_dir())
    require(installed == ["bin/controller"],
            f"the parent's install holds more than its own program: {installed}")


def make_build(scratch, args):
    """The Makefile in the example's own folder, its output in a scratch
    folder: the sources must stay as they are."""
    out = scratch / "out"
    sources = sorted(EXAMPLE.rglob("*"))
    variables = [f"CC={args.compiler}", f"TABELSMID={args.tool}", f"OUT={out}"]
    status, output = run(["make", "-C", str(EXAMPLE), f"KRUISDEF={HEADER}"] + variables)
    require(status == 0, "make failed", output)
    check_program(out / "controller", HEADER)
    require(sorted(EXAMPLE.rglob("*")) == sources, "make wrote into the example's folder")

    first = (out / "conv.c").read_bytes()
    os.utime(HEADER)
    status, output = run(["make", "-C", str(EXAMPLE), f"KRUISDEF={HEADER}"] + variables)
    require(status == 0 and (out / "conv.c").read_bytes() == first,
            "a second make gave another conv.c", output)

    for number, (text, message) in enumerate(BAD_HEADERS):
        bad = scratch / f"bad-kruisdef-{number}.h"
        bad.write_bytes(text)
        status, output = run(["make", "-C", str(EXAMPLE), f"KRUISDEF={bad}"] + variables)
        require(status != 0, f"a bad header did not fail make ({message})", output)
        require(f"{bad}{message}" in output,
                "the failed make does not show the tool's message", output)
        require(not (out / "conv.c").exists(), "a failed conversion left conv.c behind")


def make_build_options(scratch, args):
    """The Makefile on the header with build options, with three CPPFLAGS
    one after the other in one output folder: each make gives the tables
    that the compiler reads with them, a make with the same ones does not
    make conv.c again, and an index that PRIO gives twice fails only the
    build with PRIO."""
    out = scratch / "out-opties"
    variables = [f"CC={args.compiler}", f"TABELSMID={args.tool}", f"OUT={out}"]

    def make(header, cppflags):
        return run(["make", "-C", str(EXAMPLE), f"KRUISDEF={header}", f"CPPFLAGS={cppflags}"]
                   + variables)

    seen = []
    for cppflags in ("-DPRIO", "-O2", "-DPRIO -DVERSIE=2"):
        status, output = make(OPTIONS_HEADER, cppflags)
        require(status == 0, f"make CPPFLAGS='{cppflags}' failed", output)
        flags = [flag for flag in cppflags.split() if flag[:2] in ("-D", "-U")]
        seen.append(check_tables(out / "controller", compiler_tables(OPTIONS_HEADER, flags, args.compiler),
                                 f"what {args.compiler} reads in {OPTIONS_HEADER.name} with {flags}"))
        require(len(seen) == 1 or seen[-1] != seen[-2],
                f"make CPPFLAGS='{cppflags}': the tables did not change with the options")
    status, output = make(OPTIONS_HEADER, "-DPRIO -DVERSIE=2")
    require(status == 0 and "conv_prologue.c" not in output,
            "a make with the same options made conv.c again", output)

    bad = scratch / "kruisdef.h"
    bad.write_bytes(doc_recipes.broken_options_header())
    status, output = make(bad, "")
    require(status == 0, "a header whose fault is under PRIO failed a build without PRIO", output)
    status, output = make(bad, "-DPRIO")
    require(status != 0 and doc_recipes.options_finding(bad.read_bytes(), "gnu") in output,
            "an index that PRIO gives twice did not fail the build with PRIO", output)
    require(not (out / "conv.c").exists(), "a failed conversion left conv.c behind")


def make_finds_the_tool(scratch, args):
    """Without TABELSMID the Makefile takes the tool built in the tree's
    build/ folder, else the one on PATH, else stops and says what to do."""
    tree = scratch / "tree"
    shutil.copytree(EXAMPLE, tree / "examples" / "controller")
    shutil.copy(HEADER, tree / "examples" / "kruisdef.h")
    built, on_path = tree / "build" / "tabelsmid", scratch / "bin" / "tabelsmid"
    # PATH holds the commands that make conv.c and, where wanted, the tool.
    (scratch / "bin").mkdir()
    for name in ["make", "cp", "mkdir", "rm", "rmdir"]:
        (scratch / "bin" / name).symlink_to(shutil.which(name))
    built.parent.mkdir()
    for tool in (built, on_path):
        tool.symlink_to(pathlib.Path(args.tool).resolve())

    def make_in_tree():
        environment = {"PATH": str(scratch / "bin")}
        folder = str(tree / "examples" / "controller")
        run(["make", "-C", folder, "clean"], env=environment)
        return run(["make", "-C", folder, "build/conv.c"], env=environment)

    status, output = make_in_tree()
    require(status == 0 and f"&& {built} " in output, "make did not take build/tabelsmid", output)
    built.unlink()
    status, output = make_in_tree()
    require(status == 0 and f"&& {on_path} " in output, "make did not take tabelsmid on PATH", output)
    on_path.unlink()
    status, output = make_in_tree()
    require(status != 0 and "no tabelsmid" in output and "make TABELSMID=" in output,
            "make without a tool does not say what to do", output)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("mode", choices=["cmake", "make", "embedded", "generate"])
    parser.add_argument("--compiler", default="cc")
    parser.add_argument("--package-dir", help="for cmake: the directory of tabelsmidConfig.cmake")
    parser.add_argument("--install-from", help="for cmake: the tabelsmid build to install first")
    parser.add_argument("--tool", help="for make: the tabelsmid executable")
    parser.add_argument("--how", choices=["add_subdirectory", "FetchContent", "FetchContent-clone"],
                        default="add_subdirectory",
                        help="for embedded: how the parent project takes in this tree")
    args = parser.parse_args()
    if shutil.which(args.compiler) is None:
        print(f"SKIPPED: no {args.compiler} on this machine")
        sys.exit(77)
    with tempfile.TemporaryDirectory(prefix="tabelsmid-controller-") as scratch:
        if args.mode == "cmake":
            cmake_build(pathlib.Path(scratch), args)
        elif args.mode == "embedded":
            embedded_build(pathlib.Path(scratch), args)
        elif args.mode == "generate":
            generate_cases(pathlib.Path(scratch), args)
        else:
            make_build(pathlib.Path(scratch), args)
            make_build_options(pathlib.Path(scratch), args)
            make_finds_the_tool(pathlib.Path(scratch), args)
    print("the controller's tables are those of the header")


if __name__ == "__main__":
    main()
