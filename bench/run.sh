#!/usr/bin/env bash
# Times tabelsmid against a plain awk conversion and against the I/O floor,
# on synthetic headers of 8 and 64 MiB, and its whole process on the example
# header against cat (also --check and --strict). Prints one table, after
# checking that the tool's conv.c is byte for byte the awk program's; then
# the time and peak memory of --check and --strict on 8, 64 and 256 MiB of
# each kind of header that make_header.py makes (a mix, detectors whose
# group never comes, comments and other defines), and the peak memory of
# --check, --strict and --preprocess on the hostile headers of
# make_hostile.py. Not a test: nothing fails on a slow machine.
#
# The floor is what any tool that transforms the header must pay: reading it
# into user space and writing an output of the tool's size from user space,
# in 64 KiB pieces, on the file system where the tool writes conv.c (dd, not
# cat, which copies inside the kernel).
#
#   bench/run.sh [--lf] [--keep] [BUILD_DIR]    (default build; headers with CR LF)
#
# The headers, outputs and timings go to BUILD_DIR/bench-data, which is
# removed at the end unless --keep is given (a next run then reuses the
# headers). Needs hyperfine, GNU time and python3.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
line_ends=--crlf
keep=
while [ $# -gt 0 ]; do
  case $1 in
    --lf) line_ends= ;;
    --keep) keep=yes ;;
    -*) echo "bench/run.sh: unknown option $1; usage: bench/run.sh [--lf] [--keep] [BUILD_DIR]" >&2
        exit 2 ;;
    *) break ;;
  esac
  shift
done

# What the measurements run on, checked before anything is made, with the
# Debian package that brings each.
missing=()
command -v hyperfine >/dev/null || missing+=(hyperfine)
/usr/bin/time --version >/dev/null 2>&1 || missing+=(time)    # GNU time, for the peak memory
command -v python3 >/dev/null || missing+=(python3)
if [ ${#missing[@]} -gt 0 ]; then
  echo "bench/run.sh needs hyperfine, GNU time (/usr/bin/time) and python3;" \
       "to install what is missing: apt-get install ${missing[*]}" >&2
  exit 1
fi

build=$(cd "${1:-$root/build}" && pwd)
tool=$build/tabelsmid
if [ ! -x "$tool" ]; then
  echo "bench/run.sh: no tool $tool; build it first: cmake --build $build --target tabelsmid" >&2
  exit 1
fi
scratch=$build/bench-data
if [ -z "$keep" ]; then trap 'rm -rf "$scratch"' EXIT; fi
mkdir -p "$scratch"
cd "$scratch"
runs=7

# median_seconds NAME COMMAND...: the median of $runs runs, conv.c removed before each.
median_seconds() {
  local name=$1; shift
  hyperfine --style none --runs "$runs" --warmup 1 --prepare 'rm -f conv.c copy.*' -i \
    --export-json "$name.json" "$*" >/dev/null 2>&1
  python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["median"])' "$name.json"
}

# peak_kib COMMAND...: its peak memory, whatever its exit status (a check
# that finds something ends with the number of its findings).
peak_kib() {
  rm -f conv.c
  { /usr/bin/time -f %M "$@" 2>&1 >/dev/null || true; } | tail -n 1
}

rows=()
for size in 8 64; do
  header=header-$size${line_ends:+-crlf}.h
  [ -f "$header" ] || python3 "$root/bench/make_header.py" "$header" "$size" $line_ends
  rm -f conv.c && "$tool" "$header" X && mv conv.c "reference-$size.c"
  awk -f "$root/bench/convert.awk" "$header" >"awk-$size.c"
  cmp "reference-$size.c" "awk-$size.c" || { echo "conv.c differs from awk's at $size MiB" >&2; exit 1; }
  tool_s=$(median_seconds tool-$size "$tool $header X")
  awk_s=$(median_seconds awk-$size "awk -f $root/bench/convert.awk $header" )
  floor_s=$(median_seconds floor-$size \
    "sh -c 'dd if=$header of=/dev/null bs=64K status=none && dd if=reference-$size.c of=copy.c bs=64K status=none'")
  memory=$(peak_kib "$tool" "$header" X)
  rows+=("$size MiB|$(stat -c %s "$header")|$tool_s|$awk_s|$floor_s|$memory")
done

# --check and --strict: peak memory and time on 8, 64 and 256 MiB of each
# kind of header (make_header.py --kind), the median of three runs each.
check_rows=()
for kind in mixed orphans comments; do
  for size in 8 64 256; do
    header=$kind-$size${line_ends:+-crlf}.h
    [ -f "$header" ] || python3 "$root/bench/make_header.py" "$header" "$size" $line_ends --kind "$kind"
    row="$kind|$size"
    for mode in --check --strict; do
      seconds=$(runs=3 median_seconds "check$mode-$kind-$size" "$tool $mode $header X")
      row+="|$seconds|$(peak_kib "$tool" $mode "$header" X)"
    done
    if [ "$kind" = comments ] && [ "$size" = 64 ]; then
      row+="|$(runs=3 median_seconds "plain-$kind-$size" "$tool $header X")"
    fi
    check_rows+=("$row")
  done
done

# What a hostile author could write to make the reading keep more: the peak
# memory of --check, --strict and --preprocess on 64 MiB of each kind
# (make_hostile.py), which must stay that of any other header.
hostile_rows=()
for kind in defines-on-one-line undefs-on-one-line pushes-on-one-line deep-nesting many-names \
            long-line long-comment nul-bytes splices; do
  header=hostile-$kind-64.h
  [ -f "$header" ] || python3 "$root/bench/make_hostile.py" "$header" 64 "$kind"
  row="$kind"
  for mode in --check --strict --preprocess; do
    row+="|$(peak_kib "$tool" $mode "$header" X)"
  done
  hostile_rows+=("$row")
done

cp "$root/examples/kruisdef.h" example.h
hyperfine -N --style none --warmup 20 --runs 500 --export-json example.json \
  "$tool example.h X" "$tool --check example.h" "$tool --strict example.h X" "cat example.h" \
  >/dev/null 2>&1
rm -f conv.c

python3 - "${rows[@]}" <<'PY'
import json, sys
print(f"{'input':<10}{'tabelsmid s':>12}{'MB/s':>8}{'awk s':>8}{'x awk':>7}{'floor s':>9}"
      f"{'/ floor':>9}{'peak KiB':>10}")
for row in sys.argv[1:]:
    name, size, tool, awk, floor, memory = row.split("|")
    size, tool, awk, floor = int(size), float(tool), float(awk), float(floor)
    print(f"{name:<10}{tool:>12.3f}{size / tool / 1e6:>8.0f}{awk:>8.3f}{awk / tool:>7.1f}"
          f"{floor:>9.3f}{tool / floor:>9.2f}{memory:>10}")
results = json.load(open("example.json"))["results"]
tool, check, strict, cat = (result["median"] * 1000 for result in results)
print(f"example header, whole process: tabelsmid {tool:.2f} ms, --check {check:.2f} ms, "
      f"--strict {strict:.2f} ms, cat {cat:.2f} ms; ratios to cat {tool / cat:.2f}, "
      f"{check / cat:.2f}, {strict / cat:.2f}")
PY

python3 - "${check_rows[@]}" <<'PY'
import sys
print()
print(f"{'header':<10}{'MiB':>5}{'--check s':>11}{'peak KiB':>10}{'--strict s':>12}{'peak KiB':>10}")
for row in sys.argv[1:]:
    fields = row.split("|")
    kind, size, check, check_kib, strict, strict_kib = fields[:6]
    print(f"{kind:<10}{size:>5}{float(check):>11.3f}{check_kib:>10}{float(strict):>12.3f}"
          f"{strict_kib:>10}")
    if len(fields) > 6:
        plain = float(fields[6])
        print(f"  (the plain conversion of it: {plain:.3f} s; --check takes "
              f"{float(check) / plain:.2f} times as long)")
PY

python3 - "${hostile_rows[@]}" <<'PY'
import sys
print()
print(f"{'hostile header, 64 MiB':<24}{'--check KiB':>13}{'--strict KiB':>14}{'--preprocess KiB':>18}")
for row in sys.argv[1:]:
    kind, check, strict, preprocess = row.split("|")
    print(f"{kind:<24}{check:>13}{strict:>14}{preprocess:>18}")
PY
