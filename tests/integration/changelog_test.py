#!/usr/bin/env python3
"""Checks the Debian changelog that packaging/deb/debian-changelog.cmake makes
from CHANGELOG.md when cpack builds the .deb: that CHANGELOG.md's newest
release is the project's version, that every release and item comes over
with the day of the week right, and that what would make a broken changelog
stops the package with a reason.

  changelog_test.py --cmake CMAKE --version 1.05
"""

import argparse
import datetime
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
SCRIPT = ROOT / "packaging" / "deb" / "debian-changelog.cmake"
CONTACT = "tabelsmid developers <developers@tabelsmid.invalid>"
HEADING = re.compile(r"^## (\S+) - (\d{4}-\d\d-\d\d \d\d:\d\d)$", re.M)

# A leap day and a January, where the day of the week counts the months of
# the year before; code spans and continuation lines.
SMALL = """# Changelog

Some words about this file.

## 2.0 - 2024-02-29 08:05

- `--x` does y,
  and z.
- Another.

## 1.0 - 2000-01-01 00:00

- First.
"""
SMALL_DEBIAN = f"""tabelsmid (2.0) unstable; urgency=medium

  * --x does y,
    and z.
  * Another.

 -- {CONTACT}  Thu, 29 Feb 2024 08:05:00 +0000

tabelsmid (1.0) unstable; urgency=medium

  * First.

 -- {CONTACT}  Sat, 01 Jan 2000 00:00:00 +0000
"""
# Changelogs that must stop the package, and what the reason says.
REFUSED = [
    ("## 2.0 - 2024-02-29 08:05\n\n- A.\n\n## 1.0 - 2024-03-01 00:00\n\n- B.\n",
     "is not older than the one above it"),
    ("## 2.0 - 2024-02-29 08:05\n\n- A.\nstray text\n", "neither a release heading"),
    ("## 2.0 - 2024-02-29 08:05\n\n## 1.0 - 2000-01-01 00:00\n\n- B.\n", "lists no change"),
]


def make(cmake, markdown, version, output):
    result = subprocess.run([cmake, f"-DCHANGELOG={markdown}", "-DPACKAGE=tabelsmid",
                             f"-DVERSION={version}", f"-DCONTACT={CONTACT}",
                             f"-DOUTPUT={output}", "-P", str(SCRIPT)],
                            capture_output=True, text=True)
    # CMake wraps its messages: the words, one space between them.
    return result.returncode, " ".join((result.stdout + result.stderr).split())


def require(condition, message, output=""):
    if not condition:
        print(f"FAILED: {message}\n{output}")
        sys.exit(1)


def check_project_changelog(cmake, version, scratch):
    markdown = ROOT / "CHANGELOG.md"
    output = scratch / "changelog"
    status, messages = make(cmake, markdown, version, output)
    require(status == 0, "the Debian changelog could not be made from CHANGELOG.md", messages)
    debian = output.read_text()
    text = markdown.read_text().replace("`", "")

    releases = HEADING.findall(text)
    require(releases and releases[0][0] == version,
            f"CHANGELOG.md's newest release is not {version}")
    for release, when in releases:
        date = datetime.datetime.strptime(when, "%Y-%m-%d %H:%M")
        require(f"tabelsmid ({release}) unstable; urgency=medium\n" in debian,
                f"the Debian changelog lacks release {release}", debian)
        require(f" -- {CONTACT}  {date.strftime('%a, %d %b %Y %H:%M:00 +0000')}\n" in debian,
                f"release {release} has not the date {when} as Debian writes it", debian)
    for item in re.findall(r"^- (.*(?:\n  .*)*)", text, re.M):
        debian_item = "  * " + item.replace("\n  ", "\n    ")
        require(debian_item in debian, f"the Debian changelog lacks the item:\n{item}", debian)
    # Only the maintainer lines may be longer, as Debian's own tools write them.
    long_lines = [line for line in debian.splitlines()
                  if len(line) > 80 and not line.startswith(" -- ")]
    require(not long_lines, "the Debian changelog has lines over 80 characters",
            "\n".join(long_lines))

    if shutil.which("dpkg-parsechangelog"):
        result = subprocess.run(["dpkg-parsechangelog", "-l", str(output), "--all"],
                                capture_output=True, text=True)
        require(result.returncode == 0 and not result.stderr,
                "dpkg-parsechangelog does not take the Debian changelog", result.stderr)

    status, messages = make(cmake, markdown, "0.01", output)
    require(status != 0 and "add a heading for 0.01" in messages,
            "a version without a release in CHANGELOG.md does not stop the package", messages)


def check_small_changelogs(cmake, scratch):
    markdown, output = scratch / "small.md", scratch / "small"
    markdown.write_text(SMALL)
    status, messages = make(cmake, markdown, "2.0", output)
    require(status == 0 and output.read_text() == SMALL_DEBIAN,
            "a small changelog does not come out as expected",
            messages + (output.read_text() if output.exists() else ""))
    for text, reason in REFUSED:
        markdown.write_text(text)
        status, messages = make(cmake, markdown, "2.0", output)
        require(status != 0 and reason in messages,
                f"a changelog was not refused with \"{reason}\":\n{text}", messages)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("--version", required=True, help="the project's version")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="tabelsmid-changelog-") as scratch:
        check_project_changelog(args.cmake, args.version, pathlib.Path(scratch))
        check_small_changelogs(args.cmake, pathlib.Path(scratch))
    print("the Debian changelog is made from CHANGELOG.md as it should be")


if __name__ == "__main__":
    main()
