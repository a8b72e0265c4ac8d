#!/usr/bin/env bash
# Fuzzes every harness at once for SECONDS each, starting from its committed corpus, then
# prints the executions and findings per harness. New inputs go to build/fuzz/corpus/<harness>
# and findings to build/fuzz/findings/<harness>; the committed corpus is only read.
# Exits non-zero when anything was found.
set -euo pipefail

seconds=${1:?usage: tools/fuzz.sh SECONDS}
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build/fuzz
cd "$root"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz >/dev/null

harnesses=()
for dir in fuzz/corpus/*/; do harnesses+=("$(basename "$dir")"); done

# Every save is flushed; in memory that costs the settings harness nothing.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ]; then export TMPDIR=/dev/shm; fi

# An input that takes longer than this is a finding: every parser's time is bounded.
timeout=5
# Room for the archive headers whose shape, not their size, costs time.
declare -A max_len=([bfs]=1048576)

# Absolute paths throughout: the settings harness works inside a temporary game folder.
declare -A pids
for h in "${harnesses[@]}"; do
  mkdir -p "$out/corpus/$h" "$out/findings/$h"
  "$out/fuzz/$h" -max_total_time="$seconds" -timeout="$timeout" ${max_len[$h]:+-max_len=${max_len[$h]}} \
    -print_final_stats=1 \
    -artifact_prefix="$out/findings/$h/" "$out/corpus/$h" "$root/fuzz/corpus/$h" \
    >"$out/$h.log" 2>&1 &
  pids[$h]=$!
done

total=0
printf '%-14s %14s %9s\n' harness executions findings
for h in "${harnesses[@]}"; do
  wait "${pids[$h]}" || true
  runs=$(grep -o 'number_of_executed_units: [0-9]*' "$out/$h.log" | grep -o '[0-9]*$' || true)
  found=$(grep -c 'Test unit written to' "$out/$h.log" || true)
  total=$((total + found))
  printf '%-14s %14s %9d\n' "$h" "${runs:-?}" "$found"
done
[ "$total" -eq 0 ] || { echo "findings in $out/findings; logs in $out/*.log" >&2; exit 1; }
