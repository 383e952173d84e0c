#!/usr/bin/env python3
"""Formats a manual page with groff and fails on any warning, or when its
title line does not name the project's version.

  check_man_page.py doc/tabelsmid.1 [--version 1.05]   (exit 77, skipped, without groff)
"""

import argparse
import re
import shutil
import subprocess
import sys

parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
parser.add_argument("page")
parser.add_argument("--version", help="the version the title line (.TH) must show")
args = parser.parse_args()

if args.version:
    with open(args.page, encoding="utf-8") as page:
        title = next((line for line in page if line.startswith(".TH ")), "")
    if not re.search(rf'"tabelsmid {re.escape(args.version)}"', title):
        print(f"{args.page}: the title line does not show tabelsmid {args.version}: {title}")
        sys.exit(1)
if shutil.which("groff") is None:
    print("SKIPPED: no groff on this machine")
    sys.exit(77)
result = subprocess.run(["groff", "-man", "-Tutf8", "-ww", "-z", args.page],
                        capture_output=True, text=True)
if result.returncode != 0 or result.stderr:
    print(f"groff reports on {args.page}:\n{result.stderr}")
    sys.exit(1)
print(f"{args.page} formats without warnings")
