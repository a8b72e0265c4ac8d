#!/usr/bin/env bash
# Runs every benchmark and prints one table: each figure beside its baseline from the same run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/win32
source "$root/tools/wine-env.sh"
source "$root/tools/xvfb.sh"
"$root/tools/wine-prefix.sh" "$build"

# Native benchmarks, built optimised.
cmake -S "$root" -B "$root/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build/bench" --target benchmarks >/dev/null
csv=$("$root/build/bench/bench/benchmarks" --benchmark_format=csv --benchmark_repetitions=7 \
  --benchmark_report_aggregates_only=true 2>/dev/null)
ns() { printf '%s\n' "$csv" | awk -F, -v n="\"$1_median\"" '$1 == n { print $4 }'; }

# Under Wine, in a demo game folder of its own.
folder=$(mktemp -d)
# Wine's desktop process holds the display until the prefix's server ends.
trap 'timeout 15 wineserver -w || true; stop_xvfb; rm -rf "$folder"' EXIT
"$root/tools/demo-folder.sh" "$folder/game" "$build"
cp "$build/bench/minimal.exe" "$build/bench/minimal_marks.exe" "$build/bench/measure.exe" \
  "$build/Zandrel_marks.exe" "$folder/game/"
export STANDIN_QUIET=1
start_xvfb
cd "$folder/game"
# Each figure the median of 21 interleaved starts; the marks builds give the phases.
startup=$("${russian[@]}" wine measure.exe startup 21 Zandrel.exe minimal.exe Zandrel_marks.exe \
  minimal_marks.exe)

# Idle CPU from the kernel's own count, in nanoseconds over all threads of each process; the
# median of three rounds of 20 s, both programs side by side.
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ s += $1 } END { print s }'; }
idle_round() {
  "${russian[@]}" wine Zandrel.exe &
  local launcher=$!
  "${russian[@]}" wine minimal.exe &
  local minimal=$!
  timeout 30 bash -c 'until xdotool search --onlyvisible --name "^(Zandrel|Minimal)$" | sed -n 2p | grep -q .; do sleep 0.2; done'
  sleep 1  # past the first paint
  local a0 b0 a1 b1
  a0=$(cpu_ns $launcher) b0=$(cpu_ns $minimal)
  sleep 20
  a1=$(cpu_ns $launcher) b1=$(cpu_ns $minimal)
  kill $launcher $minimal
  wait $launcher $minimal 2>/dev/null || true
  echo "$((a1 - a0)) $((b1 - b0))"
}
rounds=$(for i in 1 2 3; do idle_round; done)
idle=$(printf '%s\n' "$rounds" | awk '{ r[NR] = $2 > 0 ? $1 / $2 : 0; a[NR] = $1; b[NR] = $2 }
  END { m = 1; for (i = 1; i <= NR; i++) { n = 0; for (j = 1; j <= NR; j++) n += r[j] < r[i];
          if (n == 1) m = i }
        printf "Zandrel %.1f\nminimal %.1f\n", a[m] / 1e6, b[m] / 1e6 }')

# The refresh of a folder with 10,000 mod archives, half of them in "patch".
mkdir "$folder/many"
cp Zandrel.exe measure.exe patch1.bfs config.cfg ServList_*.txt "$folder/many/"
(
  cd "$folder/many"
  printf 'patch1.bfs' >patch
  for i in $(seq 1 10000); do
    : >"mod_$i.bfs"
    [ $((i % 2)) = 0 ] && printf '\r\nmod_%d.bfs' "$i" >>patch
  done
)
refresh=$(cd "$folder/many" && "${russian[@]}" wine measure.exe refresh 5 Zandrel.exe)
value() { printf '%s\n' "$1" | awk -v n="$2" '$1 == n { print $2 }'; }

# The mod-set code of 1 GiB of archives, 16 of 64 MiB, against reading them with ReadFile; the
# folder goes away with the run's own.
mkdir "$folder/gib"
for i in $(seq 1 16); do head -c 64M /dev/urandom >"$folder/gib/mod_$i.bfs"; done
modset=$(cd "$folder/gib" && "${russian[@]}" wine "$folder/game/measure.exe" modset 5)
rm -rf "$folder/gib"

# A check mark in a list of 1,000 checked archives whose digests are known: the time until the
# status bar shows the new code.
mkdir "$folder/marks"
cp Zandrel.exe measure.exe patch1.bfs config.cfg ServList_*.txt "$folder/marks/"
(
  cd "$folder/marks"
  printf 'patch1.bfs' >patch
  for i in $(seq 1 1000); do
    printf 'mod %d' "$i" >"mod_$i.bfs"
    printf '\r\nmod_%d.bfs' "$i" >>patch
  done
)
checkmark=$(cd "$folder/marks" && "${russian[@]}" wine measure.exe checkmark 7 Zandrel.exe)

# The make-up of the same 1,000 archives copied from the mod list's menu, beside the check mark
# to the code, which runs the same pass over the archives.
makeup=$(cd "$folder/marks" && "${russian[@]}" wine measure.exe makeup 7 Zandrel.exe)

source "$root/bench/headers.sh"

# Start-up with a 10 MB profile line in config.cfg, beside the demo folder's own start-up.
mkdir "$folder/huge"
cp Zandrel.exe measure.exe minimal.exe patch1.bfs ServList_*.txt "$folder/huge/"
{
  printf '2\r\n0\r\n-1\r\n'
  head -c 10000000 /dev/zero | tr '\0' p
  printf '\r\n-1\r\nServList_cn.txt\r\n\r\n0\r\n0\r\n0\r\n\r\n'
} >"$folder/huge/config.cfg"
huge=$(cd "$folder/huge" && wine measure.exe startup 5 Zandrel.exe minimal.exe)

row() {  # row FIGURE VALUE BASELINE GOAL
  awk -v f="$1" -v a="$2" -v b="$3" -v g="$4" 'BEGIN {
    r = b > 0 ? sprintf("%.2f", a / b) : (a > 0 ? "inf" : "1.00")
    printf "| %-38s | %12s | %12s | %6s | %-6s |\n", f, a, b, r, g }'
}
echo "| figure                                 |      Zandrel |     baseline |  ratio | goal   |"
echo "|----------------------------------------|--------------|--------------|--------|--------|"
row "start-up to a shown window, median ms" "$(value "$startup" Zandrel)" "$(value "$startup" minimal)" "<=1.45"
row "idle CPU over 20 s (median of 3), ms" "$(value "$idle" Zandrel)" "$(value "$idle" minimal)" "<=1.1"
row "start-up, 10 MB profile line, ms" "$(value "$huge" Zandrel)" "$(value "$startup" Zandrel)" "-"
for b in LoadMods TextListLoad; do
  [ -n "$(ns "$b/20000")" ] && row "$b 20000 vs 10000, ns" "$(ns "$b/20000")" "$(ns "$b/10000")" "<=2.3"
done
printf '| %-38s | %12s | %12s | %6s | %-6s |\n' "refresh of 10,000 archives, median ms" \
  "$(value "$refresh" refresh)" "-" "-" "-"
row "mod-set code of 1 GiB vs ReadFile, ms" "$(value "$modset" modset)" "$(value "$modset" readfile)" "<=1.3"
row "check mark to code, 1,000 archives, ms" "$(value "$checkmark" checkmark)" "100" "<1"
row "make-up copy, 1,000 archives, ms" "$(value "$makeup" makeup)" "$(value "$checkmark" checkmark)" "<50ms"
[ -n "$(ns MakeupCompare/2000)" ] && row "make-up compare 2000 vs 1000, ns" "$(ns MakeupCompare/2000)" "$(ns MakeupCompare/1000)" "<=2.3"
[ -n "$(ns MakeupCompare/1000)" ] && row "make-up compare 1,000 vs 50 ms, ns" "$(ns MakeupCompare/1000)" "50000000" "<1"
header_rows
row "exe size, bytes" "$(stat -c %s "$build/Zandrel.exe")" "$(stat -c %s "$build/bench/minimal.exe")" "<=340KB"

# Start-up by phase, from the marks builds, in the order the phases run: each the median time
# since the end of the one before, the first since the process was created.
echo
echo "| start-up phase, median ms              |      Zandrel |     baseline |"
echo "|----------------------------------------|--------------|--------------|"
title() {
  case $1 in
    entry) echo "process creation to the exe's entry" ;;
    windows) echo "set-up and the main window" ;;
    create) echo "FormCreate" ;;
    editor) echo "the editor window" ;;
    controls) echo "the open page's controls" ;;
    show) echo "showing the main window" ;;
    paint) echo "first paint" ;;
    *) echo "$1" ;;
  esac
}
for mark in $(printf '%s\n' "$startup" | awk '$1 ~ /^Zandrel_marks\./ { print substr($1, 15) }'); do
  a=$(value "$startup" "Zandrel_marks.$mark") b=$(value "$startup" "minimal_marks.$mark")
  printf '| %-38s | %12s | %12s |\n' "$(title "$mark")" "$a" "${b:--}"
done
