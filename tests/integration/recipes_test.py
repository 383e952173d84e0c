#!/usr/bin/env python3
"""Runs the recipes of the README and of the manual page as they stand there
(doc_recipes.py says how the documents mark them), on the example controller
of examples/controller, and checks that each builds a controller with the
tables of examples/kruisdef.h, and that each refuses a header that a plain
conversion lets through (SG05 reusing index 1, SG11 written '# define'):
the build fails, says why, and leaves no conv.c. The recipes with build
options build from examples/kruisdef-opties.h the tables that the C
compiler reads in it with the options they give, and refuse it with an
index that PRIO gives twice.

  recipes_test.py inventory
        every recipe and the README's two commands are found, unambiguously,
        .ci/run looks for those two commands by the README's own lines, and
        the links between the README and doc/*.md lead to a file and heading
  recipes_test.py cmake --package-dir DIR --compiler cc
        the README's CMakeLists.txt, find_package(tabelsmid) from DIR, as it
        stands and with the call of the recipe with build options
  recipes_test.py make --tool PATH --compiler cc
        the make rules (the README's, and the one with build options with
        CPPFLAGS), with the tool on PATH
  recipes_test.py man-page --tool PATH --package-dir DIR --compiler cc
        the manual page's shell rules, its check, and its tabelsmid_generate()
        in the README's CMakeLists.txt

The recipes that take this tree into a controller's build (add_subdirectory,
FetchContent) run in controller_test.py's mode embedded.

Exit 77 (skipped) when the compiler is not installed.
"""

import argparse
import os
import pathlib
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import doc_recipes  # noqa: E402
from controller_test import (EXAMPLE, HEADER, OPTIONS_HEADER, UNCHANGED,  # noqa: E402
                             check_program, check_tables, compile_flags, compiler_tables,
                             require, require_one_story, run)

# The findings of --strict on the broken header, in the form GCC's users'
# editors read (the make rule's --format=gnu, and tabelsmid_generate's
# default with these compilers); the classic form for the manual page's rule.
BROKEN = doc_recipes.broken_header()
SG03_LINE = doc_recipes.header_line(BROKEN, b"#define SG03 ")
SG05_LINE = doc_recipes.header_line(BROKEN, b"#define SG05 ")
SG11_LINE = doc_recipes.header_line(BROKEN, b"# define SG11 ")
GNU_FINDINGS = [
    f"kruisdef.h:{SG05_LINE}: error: Index 1 is al gegeven aan signaalgroep 3 op regel {SG03_LINE}",
    f"kruisdef.h:{SG11_LINE}: error: Deze define wordt niet gelezen: '#' en 'define' moeten aaneen staan",
]
CLASSIC_FINDINGS = [
    f"kruisdef.h ({SG05_LINE}) : Index 1 is al gegeven aan signaalgroep 3 op regel {SG03_LINE}",
    f"kruisdef.h ({SG11_LINE}) : Deze define wordt niet gelezen: '#' en 'define' moeten aaneen staan",
]

BROKEN_OPTIONS = doc_recipes.broken_options_header()


def controller_folder(scratch, name, header=HEADER):
    """A folder as the README's recipes expect it: main.c, conv.h,
    conv_prologue.c and kruisdef.h (a copy of header)."""
    folder = scratch / name
    folder.mkdir()
    for source in ("main.c", "conv.h", "conv_prologue.c"):
        shutil.copy(EXAMPLE / source, folder / source)
    shutil.copy(header, folder / "kruisdef.h")
    return folder


def check_options_tables(program, folder, flags, compiler):
    """program has the tables that the compiler reads in the folder's header
    with the options flags, which must be some that change them."""
    header = folder / "kruisdef.h"
    expected = compiler_tables(header, flags, compiler)
    require(expected != compiler_tables(header, [], compiler),
            f"the recipe's options {flags} do not change the tables: it shows nothing")
    check_tables(program, expected, f"what {compiler} reads in {OPTIONS_HEADER.name} with {flags}")


def require_refusal(status, output, conv_c, findings, what):
    require(status != 0, f"{what} let the broken header through", output)
    for finding in findings:
        require(finding in output, f"{what} does not show the finding '{finding}'", output)
    require(not conv_c.exists(), f"{what} left conv.c behind", output)


def cmake_controller(scratch, name, cmakelists, args, options=False):
    """Builds a controller from a CMakeLists.txt that finds the tool through
    find_package(tabelsmid) in args.package_dir; checks its tables, then that
    the broken header fails the build with one story: the tool's findings,
    its line that conv.c is unchanged, and CMake's that conv.c was removed.
    With options, from the header with build options, whose tables must be
    those the compiler reads with the -D and -U of the controller's compile
    command."""
    folder = controller_folder(scratch, name, OPTIONS_HEADER if options else HEADER)
    (folder / "CMakeLists.txt").write_text(cmakelists)
    build = scratch / f"{name}-build"
    status, output = run(["cmake", "-S", str(folder), "-B", str(build),
                          f"-DCMAKE_C_COMPILER={args.compiler}", f"-Dtabelsmid_DIR={args.package_dir}",
                          "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON"])
    require(status == 0, f"configuring {name} failed", output)
    status, output = run(["cmake", "--build", str(build)])
    require(status == 0, f"building {name} failed", output)
    if options:
        check_options_tables(build / "controller", folder, compile_flags(build, "controller"),
                             args.compiler)
        broken, findings, errors = BROKEN_OPTIONS, [doc_recipes.options_finding(BROKEN_OPTIONS, "gnu")], 1
    else:
        check_program(build / "controller", HEADER)
        broken, findings, errors = BROKEN, GNU_FINDINGS, 6

    (folder / "kruisdef.h").write_bytes(broken)
    status, output = run(["cmake", "--build", str(build)])
    require_refusal(status, output, build / "conv.c", findings, f"the build of {name}")
    require_one_story(output, UNCHANGED, errors)


def readme_cmake(scratch, args):
    recipes = doc_recipes.readme_recipes()
    cmake_controller(scratch, "controller", recipes["cmake-find-package"], args)
    # The call with build options in place of the CMakeLists.txt's own,
    # after add_executable as the README says.
    cmakelists = recipes["cmake-find-package"]
    call = re.search(r"^tabelsmid_generate\(.*?\)[^\n]*\n", cmakelists, re.M | re.S)
    require(call is not None, "the README's CMakeLists.txt has no tabelsmid_generate()", cmakelists)
    cmake_controller(scratch, "options", cmakelists.replace(call.group(0), "")
                     + recipes["cmake-build-options"], args, options=True)


def readme_make(scratch, args):
    environment = dict(os.environ, PATH=f"{pathlib.Path(args.tool).parent}{os.pathsep}{os.environ['PATH']}")
    recipes = doc_recipes.readme_recipes()
    # (recipe, header, CPPFLAGS, broken header, its findings)
    for name, header, cppflags, broken, findings in [
            ("make-rule", HEADER, "", BROKEN, GNU_FINDINGS),
            ("make-build-options", OPTIONS_HEADER, "-DPRIO -DVERSIE=2 -O2", BROKEN_OPTIONS,
             [doc_recipes.options_finding(BROKEN_OPTIONS, "gnu")])]:
        folder = controller_folder(scratch, name, header)
        (folder / "Makefile").write_text(recipes[name])
        make = ["make", "-C", str(folder), f"CPPFLAGS={cppflags}"]
        status, output = run(make, env=environment)
        require(status == 0, f"the make rule {name} failed", output)
        status, output = run([args.compiler, "-o", str(folder / "controller"),
                              str(folder / "main.c"), str(folder / "conv.c")])
        require(status == 0, f"the conv.c of the make rule {name} does not compile", output)
        if header == HEADER:
            check_program(folder / "controller", HEADER)
        else:
            check_options_tables(folder / "controller", folder,
                                 [flag for flag in cppflags.split() if flag[:2] in ("-D", "-U")],
                                 args.compiler)

        (folder / "kruisdef.h").write_bytes(broken)
        status, output = run(make, env=environment)
        require_refusal(status, output, folder / "conv.c", findings, f"the make rule {name}")


def man_page(scratch, args):
    recipes = doc_recipes.man_page_recipes()
    environment = dict(os.environ, PATH=f"{pathlib.Path(args.tool).parent}{os.pathsep}{os.environ['PATH']}")

    folder = controller_folder(scratch, "shell")
    status, output = run(["sh", "-c", recipes["check"]], cwd=folder, env=environment)
    require(status == 0 and "0 meldingen" in output, "the manual page's check fails the example", output)
    status, output = run(["sh", "-c", recipes["shell-rule"]], cwd=folder, env=environment)
    require(status == 0, "the manual page's shell rule failed", output)
    status, output = run([args.compiler, "-o", str(folder / "controller"),
                          str(folder / "main.c"), str(folder / "conv.c")])
    require(status == 0, "the conv.c of the manual page's shell rule does not compile", output)
    check_program(folder / "controller", HEADER)

    (folder / "kruisdef.h").write_bytes(BROKEN)
    status, output = run(["sh", "-c", recipes["check"]], cwd=folder, env=environment)
    require(status == 6 and all(finding in output for finding in CLASSIC_FINDINGS),
            "the manual page's check does not report the broken header", output)
    status, output = run(["sh", "-c", recipes["shell-rule"]], cwd=folder, env=environment)
    require_refusal(status, output, folder / "conv.c", CLASSIC_FINDINGS, "the manual page's shell rule")

    # The shell rule with build options, with the options it gives.
    folder = controller_folder(scratch, "shell-options", OPTIONS_HEADER)
    rule = recipes["shell-rule-options"]
    status, output = run(["sh", "-c", rule], cwd=folder, env=environment)
    require(status == 0, "the manual page's shell rule with build options failed", output)
    status, output = run([args.compiler, "-o", str(folder / "controller"),
                          str(folder / "main.c"), str(folder / "conv.c")])
    require(status == 0, "the conv.c of the manual page's rule with options does not compile", output)
    check_options_tables(folder / "controller", folder,
                         [word for word in shlex.split(rule) if word[:2] in ("-D", "-U")], args.compiler)
    (folder / "kruisdef.h").write_bytes(BROKEN_OPTIONS)
    status, output = run(["sh", "-c", rule], cwd=folder, env=environment)
    require_refusal(status, output, folder / "conv.c", [doc_recipes.options_finding(BROKEN_OPTIONS, "classic")],
                    "the manual page's shell rule with build options")

    # Its tabelsmid_generate() in place of the README's.
    cmakelists = doc_recipes.readme_recipes()["cmake-find-package"]
    call = re.search(r"^tabelsmid_generate\(.*?\)[^\n]*\n", cmakelists, re.M | re.S)
    require(call is not None, "the README's CMakeLists.txt has no tabelsmid_generate()", cmakelists)
    cmake_controller(scratch, "generate",
                     cmakelists.replace(call.group(0), recipes["cmake-generate"]), args)


def inventory(_scratch, _args):
    """Finds every recipe, and the README's two commands where .ci/run
    looks for them (CI runs those two, in a fresh export of the tree)."""
    try:
        readme, man = doc_recipes.readme_recipes(), doc_recipes.man_page_recipes()
        commands = doc_recipes.readme_commands()
    except doc_recipes.RecipeError as error:
        require(False, str(error))
    ci = doc_recipes.CI_SCRIPT.read_text()
    for intro in doc_recipes.COMMAND_INTROS.values():
        require(f'"{intro}"' in ci, f".ci/run does not look for the README's line \"{intro}\"")
    broken = doc_recipes.broken_links()
    require(not broken, f"links that lead nowhere: {broken}")
    # The other recipes show --strict by refusing the broken header; CI runs
    # this one only on the example header, which passes either way.
    require("--strict" in commands["first"], "the README's first command does not use --strict",
            commands["first"])
    print(f"README: {', '.join(sorted(readme))}; manual page: {', '.join(sorted(man))}; "
          f"the two commands")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("mode", choices=["inventory", "cmake", "make", "man-page"])
    parser.add_argument("--compiler", default="cc")
    parser.add_argument("--package-dir", help="the directory of tabelsmidConfig.cmake")
    parser.add_argument("--tool", help="the tabelsmid executable")
    args = parser.parse_args()
    if args.mode != "inventory" and shutil.which(args.compiler) is None:
        print(f"SKIPPED: no {args.compiler} on this machine")
        sys.exit(77)
    modes = {"inventory": inventory, "cmake": readme_cmake, "make": readme_make, "man-page": man_page}
    with tempfile.TemporaryDirectory(prefix="tabelsmid-recipes-") as scratch:
        modes[args.mode](pathlib.Path(scratch), args)
    print(f"the recipes ({args.mode}) work as they stand")


if __name__ == "__main__":
    main()
