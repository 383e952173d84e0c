#!/usr/bin/env python3
"""Runs the recipes of the README and of the manual page as they stand there
(doc_recipes.py says how the documents mark them), on the example controller
of examples/controller, and checks that each builds a controller with the
tables of examples/kruisdef.h, and that each refuses a header that a plain
conversion lets through (SG05 reusing index 1, SG11 written '# define'):
the build fails, says why, and leaves no conv.c.

  recipes_test.py inventory
        every recipe and the README's two commands are found, unambiguously,
        .ci/run looks for those two commands by the README's own lines, and
        the links between the README and doc/*.md lead to a file and heading
  recipes_test.py cmake --package-dir DIR --compiler cc
        the README's CMakeLists.txt, find_package(tabelsmid) from DIR
  recipes_test.py make --tool PATH --compiler cc
        the README's make rule, with the tool on PATH
  recipes_test.py man-page --tool PATH --package-dir DIR --compiler cc
        the manual page's shell rule, its check, and its tabelsmid_generate()
        in the README's CMakeLists.txt

The recipes that take this tree into a controller's build (add_subdirectory,
FetchContent) run in controller_test.py's mode embedded.

Exit 77 (skipped) when the compiler is not installed.
"""

import argparse
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import doc_recipes  # noqa: E402
from controller_test import (EXAMPLE, HEADER, UNCHANGED, check_program,  # noqa: E402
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

def controller_folder(scratch, name):
    """A folder as the README's recipes expect it: main.c, conv.h,
    conv_prologue.c and kruisdef.h."""
    folder = scratch / name
    folder.mkdir()
    for source in ("main.c", "conv.h", "conv_prologue.c"):
        shutil.copy(EXAMPLE / source, folder / source)
    shutil.copy(HEADER, folder / "kruisdef.h")
    return folder


def require_refusal(status, output, conv_c, findings, what):
    require(status != 0, f"{what} let the broken header through", output)
    for finding in findings:
        require(finding in output, f"{what} does not show the finding '{finding}'", output)
    require(not conv_c.exists(), f"{what} left conv.c behind", output)


def cmake_controller(scratch, name, cmakelists, args):
    """Builds a controller from a CMakeLists.txt that finds the tool through
    find_package(tabelsmid) in args.package_dir; checks its tables, then that
    the broken header fails the build with one story: the tool's findings,
    its line that conv.c is unchanged, and CMake's that conv.c was removed."""
    folder = controller_folder(scratch, name)
    (folder / "CMakeLists.txt").write_text(cmakelists)
    build = scratch / f"{name}-build"
    status, output = run(["cmake", "-S", str(folder), "-B", str(build),
                          f"-DCMAKE_C_COMPILER={args.compiler}", f"-Dtabelsmid_DIR={args.package_dir}"])
    require(status == 0, f"configuring {name} failed", output)
    status, output = run(["cmake", "--build", str(build)])
    require(status == 0, f"building {name} failed", output)
    check_program(build / "controller", HEADER)

    (folder / "kruisdef.h").write_bytes(BROKEN)
    status, output = run(["cmake", "--build", str(build)])
    require_refusal(status, output, build / "conv.c", GNU_FINDINGS, f"the build of {name}")
    require_one_story(output, UNCHANGED, 6)


def readme_cmake(scratch, args):
    recipe = doc_recipes.readme_recipes()["cmake-find-package"]
    cmake_controller(scratch, "controller", recipe, args)


def readme_make(scratch, args):
    folder = controller_folder(scratch, "controller")
    (folder / "Makefile").write_text(doc_recipes.readme_recipes()["make-rule"])
    environment = dict(os.environ, PATH=f"{pathlib.Path(args.tool).parent}{os.pathsep}{os.environ['PATH']}")

    status, output = run(["make", "-C", str(folder)], env=environment)
    require(status == 0, "the make rule failed", output)
    status, output = run([args.compiler, "-o", str(folder / "controller"),
                          str(folder / "main.c"), str(folder / "conv.c")])
    require(status == 0, "the conv.c of the make rule does not compile", output)
    check_program(folder / "controller", HEADER)

    (folder / "kruisdef.h").write_bytes(BROKEN)
    status, output = run(["make", "-C", str(folder)], env=environment)
    require_refusal(status, output, folder / "conv.c", GNU_FINDINGS, "the make rule")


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
