#!/usr/bin/env python3
"""Differential test of `tabelsmid --check` and `--preprocess` against the C compiler's preprocessor.

The conversion reads kruisdef.h line by line; the controller's C compiler
reads the same file through the C preprocessor. Wherever `--check` passes a
header, the two must agree, whatever the build defines around it:

    For every header without #include that the compiler preprocesses without
    error (`CC -dM -E -undef -x c HEADER` exits 0; warnings are fine): if
    `tabelsmid --check HEADER` exits 0, then `tabelsmid HEADER X`, run in a
    folder without conv.c, exits 0 and appends exactly the statements that
    the compiler's reading implies, and nothing else; and so it does for
    the compiler's reading with random -D and -U of the names the header's
    conditions use (outside.py), each such run that the compiler accepts.

judging.py says how the compiler's reading becomes statements. The runs
with outside macros are made where they can tell something: where --check
passed, and where the readings agree without them (an outside macro that
changes the tables is what makes a finding there no false alarm).

The build may also give its options to the tool. `--preprocess -D.. -U..`
converts what `CC -dM -E -undef -x c -D.. -U..` keeps, and `--check -D..
-U..` passing a header promises that the plain conversion makes the tables
of the compiler's reading with those options (preprocessing.py says how
each run is judged). So every header that the compiler accepts is also run
with --preprocess, --check --preprocess and --strict --preprocess, in a
folder without conv.c;
and with each set of outside macros that the compiler accepts, with the
same options, also with --check, on the headers whose outside macros are
tried for --check anyway, on every header with a build option's form (the
forms of #ifdef, #if VARIANT == 2 and the like, whose outside macros take
values that choose between the branches) and, with --options-every N, on
one in N of the others. That keeps the compiler's runs some 10% above
those of --check alone; the tool runs three times as often.

The headers come from two generators, alternately: even numbers from the
list of forms (forms.py: a plausible kruisdef.h with one of the hand-made
forms put in, or a mix of two to four), odd numbers from the preprocessor's
grammar (grammar.py: random directive lines of every kind, spelled in every
way). Half and half: the forms hold each known hazard on purpose, some 14
times each in a normal run, and the grammar finds what nobody listed, in
combinations; neither gains much from more than a thousand headers in a run
that must stay short. Both are seeded and deterministic, so a header is
known by its number, and a longer run repeats the headers of a shorter one.
The compiler's side is cached in the build folder, keyed by the header's
bytes, the compiler's identity and its flags; the tool runs every time.

Besides the promise, --check's findings are judged (`--check
--format=msvc` gives each one's code and line) against what the form or the
generated line on that line may make it say (expectations.py, one table):

  - a violation: --check passes a header whose readings differ (or did not
    end normally); --check with options passes a header whose reading with
    them the plain conversion does not make; --preprocess converts
    otherwise than the compiler keeps, or writes conv.c where it refuses
    the header; --check --preprocess passes what --preprocess does not
    convert cleanly, or a name or an index given twice among what the
    compiler keeps; --strict --preprocess converts otherwise than
    --preprocess a header that --check --preprocess passes, or converts one
    that it flags;
  - missing: no finding on the lines of a form or line that requires one (a
    raw string, ## pasting, _Pragma, a Unicode blank, a tail after a
    directive's operands);
  - unexpected: a finding that nothing on its line may cause (on a wrong
    line, or caused by nothing in the header at all);
  - a false alarm: in a header whose readings agree under every outside
    macro tried, a finding that is not made there on purpose (a name or
    index given twice, a detector without its group, a condition the header
    does not decide, what the check cannot follow, a tail); --check
    --preprocess flags what --preprocess converts cleanly with nothing given
    twice;
  - a false refusal: --preprocess refuses a header on a line that holds
    nothing it may refuse (expectations.py, "refuse"), or for want of signal
    groups where the compiler keeps one;
  - status: --check's status is not the number of its findings (nor that of
    --preprocess the number of its messages).

Each of them fails the run.

  differential_test.py --tool BUILD/tabelsmid --compiler cc --work DIR
                       [--cache DIR] [--headers 2000] [--outside-runs 2] [--options-every 0]
                       [--seed 1] [--jobs 2]
  differential_test.py --self-check --tool BUILD/tabelsmid --compiler cc --work DIR
        judges stand-in tools with known faults (self_check.py)

Exit status: 0 passed, 1 failed, 77 skipped (no usable C compiler).
"""

import argparse
import collections
import functools
import hashlib
import json
import multiprocessing
import os
import shutil
import sys
import time

sys.dont_write_bytecode = True  # no compiled modules in the source tree
from compiler import COMPILER_FLAGS, HEADER_NAME, preprocess, run  # noqa: E402
from generators import make_header  # noqa: E402
import stand_ins  # noqa: E402
from judging import differences, judge_header  # noqa: E402
from outside import header_configurations  # noqa: E402
from preprocessing import (judge_check_preprocess, judge_check_with_options, judge_preprocess,  # noqa: E402
                           judge_strict_preprocess)

SKIPPED = 77
CACHE_FORMAT = "differential cache 2"
SHOWN_PER_CLASS = 2
# Tells a stand-in tool (stand_ins.py) which header it is given; the tool
# itself takes no notice.
HEADER_VARIABLE = stand_ins.HEADER_VARIABLE


# ------------------------------------------------------------------ running

def cache_key(data, flags):
    return hashlib.sha256(b"\0".join([data] + [flag.encode("utf-8", "surrogateescape")
                                               for flag in flags])).hexdigest()


Outcome = collections.namedtuple(
    "Outcome", "number label kind accepted error fresh outside_tried outside_accepted preprocessed refused "
    "verdict new_entries")

_worker = {}


def start_worker(settings, cache):
    _worker.update(settings, cache=cache)
    _worker["folder"] = os.path.join(settings["scratch"], "worker-%d" % os.getpid())
    os.makedirs(_worker["folder"], exist_ok=True)


def compile_cached(data, flags, new_entries):
    key = cache_key(data, flags)
    compiled = _worker["cache"].get(key)
    if compiled is None:
        compiled = preprocess(_worker["compiler"], _worker["folder"], flags)
        new_entries.append((key, compiled))
    return compiled


def run_tool(arguments, number):
    folder = _worker["folder"]
    conv_path = os.path.join(folder, "conv.c")
    if os.path.exists(conv_path):
        os.remove(conv_path)
    env = dict(os.environ)
    env[HEADER_VARIABLE] = json.dumps({"seed": _worker["seed"], "number": number,
                                       "outside_runs": _worker["outside_runs"]})
    status, output, _ = run(_worker["tool"] + arguments, folder, env)
    conv = None
    if os.path.exists(conv_path):
        with open(conv_path, "rb") as file:
            conv = file.read()
    return status, output.decode("latin-1"), conv


def examine(number):
    """Runs the compiler (unless cached), the tool, and the compiler with
    outside macros where they can tell something, on header number."""
    made = make_header(_worker["seed"], number)
    with open(os.path.join(_worker["folder"], HEADER_NAME), "wb") as file:
        file.write(made.data)
    new_entries = []
    base = compile_cached(made.data, [], new_entries)
    if base["status"] != 0:
        return Outcome(number, made.label, made.kind, False, base["error"], len(new_entries), 0, 0, 0, 0,
                       None, new_entries)
    check_status, check_output, _ = run_tool(["--check", "--format=msvc", HEADER_NAME], number)
    conv_status, _, conv = run_tool([HEADER_NAME, "X"], number)
    # Where --check flagged a header whose readings differ already, no outside
    # macro can make a violation or excuse a finding: its outside macros are
    # tried for the runs with options alone, on the headers that hold a
    # build option's form (and on one in --options-every of the others).
    for_check = check_status == 0 or not differences(base["macros"], conv_status, conv)
    every = _worker["options_every"]
    for_options = for_check or any(row.startswith("option-") for block in made.blocks for row in block.rows) \
        or (every > 0 and number // 2 % every == 0)
    outside_runs, tried = [], 0
    if for_options:
        for flags in header_configurations(made, _worker["seed"], number, _worker["outside_runs"]):
            tried += 1
            compiled = compile_cached(made.data, flags, new_entries)
            if compiled["status"] == 0:
                outside_runs.append((flags, compiled["macros"]))
    verdict = judge_header(made, base["macros"], outside_runs if for_check else [], check_status,
                           check_output, conv_status, conv)
    runs = [([], base["macros"])] + outside_runs if _worker["preprocess"] else []
    refused = sum(run_with_options(made, number, flags, macros, conv_status, conv, verdict.failures)
                  for flags, macros in runs)
    return Outcome(number, made.label, made.kind, True, "", len(new_entries), tried, len(outside_runs),
                   len(runs), refused, verdict, new_entries)


def run_with_options(made, number, flags, macros, conv_status, conv, failures):
    """Runs --preprocess, --check --preprocess and --strict --preprocess with
    flags (and, where there are any, --check), on header made whose reading
    by the compiler with them is macros; adds their failures to failures.
    Returns whether --preprocess refused the header."""
    status, output, written = run_tool(["--preprocess", "--format=msvc"] + flags + [HEADER_NAME, "X"], number)
    judged = judge_preprocess(made, flags, macros, status, output, written)
    options = ["--format=msvc"] + flags + [HEADER_NAME]
    checked, output, _ = run_tool(["--check", "--preprocess"] + options, number)
    failures += judged.failures + judge_check_preprocess(flags, macros, judged, checked, output)
    if checked is not None and checked >= 0:
        status, _, strict = run_tool(["--strict", "--preprocess"] + options + ["X"], number)
        failures += judge_strict_preprocess(flags, checked, written, status, strict)
    if flags:
        status, output, _ = run_tool(["--check"] + options, number)
        failures += judge_check_with_options(flags, macros, status, output, conv_status, conv)
    return judged.refused


class Cache:
    """The compiler's side, one JSON line per header and flags, in a file per
    compiler identity."""

    def __init__(self, folder, identity):
        os.makedirs(folder, exist_ok=True)
        self.path = os.path.join(folder, identity[:24] + ".jsonl")
        self.entries, self.new = {}, []
        if os.path.exists(self.path):
            with open(self.path, encoding="latin-1") as file:
                for line in file:
                    try:
                        entry = json.loads(line)
                        self.entries[entry.pop("key")] = entry
                    except (ValueError, KeyError):
                        pass  # a line cut short by an interrupted run

    def add(self, key, compiled):
        # Also for the runs still to come in this process: the self-check
        # judges many stand-ins on the same headers.
        self.entries[key] = compiled
        self.new.append(json.dumps(dict(compiled, key=key)) + "\n")

    def save(self):
        if self.new:
            descriptor = os.open(self.path, os.O_WRONLY | os.O_APPEND | os.O_CREAT, 0o644)
            try:
                os.write(descriptor, "".join(self.new).encode("latin-1"))
            finally:
                os.close(descriptor)
            self.new = []


class Summary:
    COLUMNS = ["headers", "rejected", "outside", "runs", "differ", "passed", "flagged", "preprocess",
               "refused", "violations", "missing", "unexpected", "false alarms", "false refusals"]
    KIND_COLUMNS = {"violation": "violations", "missing": "missing", "unexpected": "unexpected",
                    "false alarm": "false alarms", "status": "unexpected", "false refusal": "false refusals"}

    def __init__(self, row_names):
        self.rows = collections.OrderedDict((name, collections.Counter()) for name in row_names)
        self.failures = []  # (kind, key, number, label, lines)
        self.rejected_examples = collections.OrderedDict()  # row -> compiler's error
        self.fresh = self.total = 0

    def add(self, outcome):
        row = self.rows.setdefault(outcome.label, collections.Counter())
        row["headers"] += 1
        self.total += 1
        self.fresh += outcome.fresh
        if not outcome.accepted:
            row["rejected"] += 1
            self.rejected_examples.setdefault(outcome.label, outcome.error)
            return
        verdict = outcome.verdict
        row["outside"] += outcome.outside_tried > 0
        row["runs"] += outcome.outside_accepted
        row["differ"] += verdict.differ
        row["passed" if verdict.passed else "flagged"] += 1
        row["preprocess"] += outcome.preprocessed
        row["refused"] += outcome.refused
        for kind in {failure.kind for failure in verdict.failures}:
            row[self.KIND_COLUMNS[kind]] += 1
        for failure in verdict.failures:
            self.failures.append((failure.kind, failure.key, outcome.number, outcome.label, failure.lines))

    def failed(self):
        return bool(self.failures)

    def accepted(self):
        return sum(row["headers"] - row["rejected"] for row in self.rows.values())

    def count(self, column, labels=None):
        return sum(row[column] for label, row in self.rows.items() if labels is None or label in labels)

    def table(self):
        width = max(len(name) for name in self.rows) + 1

        def line(label, values):
            return label.ljust(width) + "".join(str(value).rjust(len(column) + 2)
                                                for column, value in zip(self.COLUMNS, values))

        lines = [line("headers of", self.COLUMNS)]
        total = collections.Counter()
        for name, row in self.rows.items():
            lines.append(line(name, [row[column] for column in self.COLUMNS]))
            total.update(row)
        lines.append(line("total", [total[column] for column in self.COLUMNS]))
        return "\n".join(lines)

    def classes(self):
        """The failures by kind and key: count, first header numbers."""
        grouped = collections.OrderedDict()
        for kind, key, number, label, lines in sorted(self.failures, key=lambda f: (f[0], f[1], f[2])):
            entry = grouped.setdefault((kind, key), [0, []])
            entry[0] += 1
            if len(entry[1]) < SHOWN_PER_CLASS and all(number != n for n, _, _ in entry[1]):
                entry[1].append((number, label, lines))
        return grouped


def run_differential(settings, numbers, cache, row_names):
    """Every header of numbers, judged; returns the Summary."""
    summary = Summary(row_names)
    os.makedirs(settings["scratch"], exist_ok=True)
    with multiprocessing.Pool(settings["jobs"], start_worker, (settings, cache.entries)) as pool:
        for outcome in pool.imap_unordered(examine, numbers, chunksize=8):
            for key, compiled in outcome.new_entries:
                cache.add(key, compiled)
            if len(cache.new) >= 1000:
                cache.save()
            summary.add(outcome)
    cache.save()
    return summary


def show_failures(summary, seed, folder):
    """Prints each class of failure with its first headers, which it writes
    to folder."""
    classes = summary.classes()
    if not classes:
        return
    os.makedirs(folder, exist_ok=True)
    print(f"\nFailures: {len(summary.failures)} in {len(classes)} classes; the first headers of each "
          f"written to {folder}:")
    for (kind, key), (count, examples) in classes.items():
        print(f"\n  {kind}: {key} ({count})")
        for number, label, lines in examples:
            path = os.path.join(folder, "%05d-%s.h" % (number, label))
            with open(path, "wb") as file:
                file.write(make_header(seed, number).data)
            print(f"    {path}")
            for line in lines[:8]:
                print(f"        {line}")
            if len(lines) > 8:
                print(f"        ... {len(lines) - 8} more")


# ------------------------------------------------------------------ compiler

def find_compiler(name, folder):
    """The compiler's path, its first --version line and a key for the cache,
    or None and why it cannot serve; folder is for a trial header."""
    path = shutil.which(name)
    if not path:
        return None, f"no C compiler '{name}' found on PATH (Debian: apt-get install gcc clang)"
    status, output, _ = run([path, "--version"], None)
    version = output.decode("latin-1")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, HEADER_NAME), "wb") as file:
        file.write(b"#define SG01 1\n#define SG02(x) x\n")
    probe = preprocess(path, folder)
    if status != 0 or probe["status"] != 0 or sorted(probe["macros"]) != [["SG01", "", "1"], ["SG02", "(x)", "x"]]:
        return None, f"'{path}' does not list macros with {' '.join(COMPILER_FLAGS)}: {probe['error']}"
    identity = hashlib.sha256("\n".join([CACHE_FORMAT, os.path.realpath(path), version]
                                        + COMPILER_FLAGS).encode()).hexdigest()
    first_line = version.splitlines()[0] if version.strip() else path
    return (path, first_line, identity), None


# ------------------------------------------------------------------ main

def row_names():
    from forms import FORMS, MIX
    return [form.name for form in FORMS] + [MIX, "grammar"]


def print_figures(summary, args, elapsed):
    forms = [name for name in summary.rows if name != "grammar"]
    print(f"tool: {args.tool}")
    print(f"headers: {summary.total} (seed {args.seed}), {summary.accepted()} accepted by the compiler; "
          f"compiler run {summary.fresh} times, the rest from the cache; {args.jobs} processes; "
          f"{elapsed:.1f} s")
    for title, labels in (("forms", forms), ("grammar", ["grammar"])):
        count = functools.partial(summary.count, labels=labels)
        print(f"  {title}: {count('headers')} headers, {count('headers') - count('rejected')} accepted, "
              f"{count('outside')} also with outside macros ({count('runs')} runs accepted), "
              f"{count('flagged')} flagged; --preprocess run {count('preprocess')} times, "
              f"{count('refused')} refused; {count('violations')} violations, {count('missing')} missing, "
              f"{count('unexpected')} unexpected, {count('false alarms')} false alarms, "
              f"{count('false refusals')} false refusals")
    print("\nColumns (headers): rejected by the compiler (left out); outside: also run with outside macros,\n"
          "runs: how many such runs the compiler accepted; differ: the conversion differs from the compiler's\n"
          "reading, with or without outside macros; passed/flagged: --check's status; preprocess: runs of\n"
          "--preprocess (without options and with each set of outside macros the compiler accepted), each\n"
          "with --check --preprocess and, with options, --check; refused: how many --preprocess refused;\n"
          "then the headers with a failure of each kind (see the top of differential_test.py).\n")
    print(summary.table())
    for form, error in summary.rejected_examples.items():
        print(f"rejected ({form}), e.g.: {error}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--tool", required=True, help="the built tabelsmid")
    parser.add_argument("--compiler", default="cc", help="the C compiler to judge by (default: cc)")
    parser.add_argument("--work", required=True, help="folder for scratch files and failing headers")
    parser.add_argument("--cache", help="folder of the compiler's cached results (default: WORK/../cache)")
    parser.add_argument("--headers", type=int, default=2000, help="how many headers (default: 2000)")
    parser.add_argument("--outside-runs", type=int, default=2,
                        help="runs with outside macros per header whose conditions name something (default: 2)")
    parser.add_argument("--options-every", type=int, default=0,
                        help="of the headers whose outside macros --check cannot use, one in N is run "
                             "with them for --preprocess and --check with options, besides every header "
                             "with a build option's form (default: 0, none)")
    parser.add_argument("--seed", default="1", help="the generators' seed (default: 1)")
    parser.add_argument("--jobs", type=int, default=2, help="processes in parallel (default: 2)")
    parser.add_argument("--self-check", action="store_true", help="judge stand-in tools with known faults")
    args = parser.parse_args()

    work = os.path.abspath(args.work)
    scratch = os.path.join(work, "scratch")
    for folder in (scratch, os.path.join(work, "failures")):
        shutil.rmtree(folder, ignore_errors=True)
    try:
        found, reason = find_compiler(args.compiler, scratch)
        if not found:
            print(f"SKIPPED: {reason}")
            return SKIPPED
        path, version, identity = found
        print(f"compiler: {version} ({path} {' '.join(COMPILER_FLAGS)})")
        settings = {"tool": [os.path.abspath(args.tool)], "compiler": path, "seed": args.seed,
                    "jobs": args.jobs, "scratch": scratch, "outside_runs": args.outside_runs,
                    "options_every": args.options_every, "preprocess": True}
        cache = Cache(args.cache or os.path.join(os.path.dirname(work), "cache"), identity)
        started = time.monotonic()
        if args.self_check:
            from self_check import self_check
            failures = self_check(settings, cache)
            for failure in failures:
                print("FAILED: " + failure)
            print(f"self-check: {'FAILED' if failures else 'passed'} in {time.monotonic() - started:.1f} s")
            return 1 if failures else 0
        summary = run_differential(settings, range(args.headers), cache, row_names())
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print_figures(summary, args, time.monotonic() - started)
    show_failures(summary, args.seed, os.path.join(work, "failures"))
    failed = summary.failed()
    if summary.accepted() * 2 < summary.total:
        print(f"\nFAILED: the compiler accepted only {summary.accepted()} of {summary.total} headers")
        failed = True
    print("\n" + ("FAILED" if failed else "passed"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
