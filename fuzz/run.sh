#!/usr/bin/env bash
# Runs both fuzz targets side by side for a bounded time, seeded from the
# end-to-end cases and fuzz/regressions/; fails when either finds a crash or a
# broken property, and copies each finding into fuzz/regressions/, from where
# every test run replays it (commit it with the fix).
#   fuzz/run.sh [BUILD_DIR] [SECONDS]     (defaults: build-fuzz 60)
# BUILD_DIR must be configured with clang and -DTABELSMID_FUZZ=ON.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build-fuzz}" && pwd)
seconds=${2:-60}
work=$build/fuzz-work
mkdir -p "$work/grammar-corpus" "$work/run-corpus"
rm -f "$work"/*_fuzz-crash-* "$work"/*_fuzz-leak-* "$work"/*_fuzz-timeout-* "$work"/*_fuzz-oom-*

# Seeds: every header of the cases whole (after the byte that sets the read
# size) for the whole run, and each of their lines for the grammar.
python3 - "$root/tests/cases" "$work" <<'PY'
import pathlib, sys
cases, work = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
for number, header in enumerate(sorted(cases.glob("*/before/*"))):
    if not header.is_file() or header.stat().st_size > 1 << 20:
        continue
    data = header.read_bytes()
    (work / "run-corpus" / f"seed-{number}").write_bytes(bytes([number % 16]) + data)
    for line_number, line in enumerate(data.splitlines(keepends=True)):
        (work / "grammar-corpus" / f"seed-{number}-{line_number}").write_bytes(line)
PY

# New inputs go to the first folder; the kept regressions are read as seeds.
run_target() {
  local name=$1 max_len=$2
  "$build/fuzz/${name}_fuzz" -dict="$root/fuzz/tabelsmid.dict" -max_total_time="$seconds" \
    -max_len="$max_len" -print_final_stats=1 -artifact_prefix="$work/${name}_fuzz-" \
    "$work/$name-corpus" "$root/fuzz/regressions/$name" >"$work/${name}_fuzz.log" 2>&1
}

run_target grammar 1024 & grammar=$!
run_target run 16384 & run=$!
failed=()
wait $grammar || failed+=(grammar)
wait $run || failed+=(run)
for name in grammar run; do
  log=$work/${name}_fuzz.log
  runs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$' || true)
  echo "fuzz/run.sh: ${name}_fuzz ran ${runs:-no} inputs in $seconds s"
  if [[ " ${failed[*]} " == *" $name "* ]]; then tail -n 40 "$log"; fi
  for finding in "$work/${name}_fuzz-"{crash,leak,timeout,oom}-*; do
    [ -e "$finding" ] || continue
    kept=$root/fuzz/regressions/$name/${finding#"$work/${name}_fuzz-"}
    cp "$finding" "$kept"
    echo "fuzz/run.sh: kept $kept"
  done
done
[ ${#failed[@]} -eq 0 ]
