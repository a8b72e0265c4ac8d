#!/usr/bin/env bash
# Runs every benchmark and prints the README's "Measured" tables in its Markdown form: each
# figure beside its baseline from the same run. To add a figure, add a block that measures it
# and calls `row` (or `phase_row`, `call_row`) with what it found; the tables print at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/win32
source "$root/tools/wine-env.sh"
source "$root/tools/xvfb.sh"
"$root/tools/wine-prefix.sh" "$build"

rows=() phase_rows=() call_rows=()
# row FIGURE VALUE BASELINE UNIT GOAL: a line of the figures table; the ratio is VALUE over
# BASELINE, none without a baseline. UNIT is "ms" or "bytes".
row() {
  rows+=("$(awk -v f="$1" -v a="$2" -v b="$3" -v u="$4" -v g="$5" '
    function shown(v) {
      if (v == "") return ""
      if (u == "bytes") {
        s = sprintf("%.0f", v); t = ""
        while (length(s) > 3) { t = "," substr(s, length(s) - 2) t; s = substr(s, 1, length(s) - 3) }
        return s t " bytes"
      }
      if (v < 0.1) return sprintf("%.1f µs", v * 1000)
      return (v >= 100 ? sprintf("%.0f", v) : v >= 10 ? sprintf("%.1f", v) : sprintf("%.2f", v)) " ms"
    }
    BEGIN {
      r = b > 0 ? sprintf("%.2f", a / b) : ""
      printf "| %s | %s | %s | %s | %s |", f, shown(a), shown(b), r, g }')")
}
# phase_row PHASE ZANDREL PLAIN BARE: a line of the start-up phases table, in ms.
phase_row() {
  local cells=() v
  for v in "$2" "$3" "$4"; do cells+=("${v:+$v ms}"); done
  phase_rows+=("| $1 | ${cells[0]:-–} | ${cells[1]:-–} | ${cells[2]:-–} |")
}
# call_row CALL MICROSECONDS: a line of the per-archive calls table.
call_row() { call_rows+=("| $1 | $2 µs |"); }
# The value of a "name value" line; Wine's programs end their lines with CR LF.
value() { printf '%s\n' "$1" | tr -d '\r' | awk -v n="$2" '$1 == n { print $2 }'; }

# Native benchmarks, built optimised.
cmake -S "$root" -B "$root/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build/bench" --target benchmarks lanparty >/dev/null
csv=$("$root/build/bench/bench/benchmarks" --benchmark_format=csv --benchmark_repetitions=7 \
  --benchmark_report_aggregates_only=true 2>/dev/null)
# A native benchmark's median in ms, from the time unit it reports in.
ms() {
  printf '%s\n' "$csv" | awk -F, -v n="\"$1_median\"" '$1 == n {
    per = $5 == "s" ? 1e3 : $5 == "ms" ? 1 : $5 == "us" ? 1e-3 : 1e-6
    printf "%.6f", $4 * per }'
}

# Under Wine, in a demo game folder of its own.
folder=$(mktemp -d)
# Wine's desktop process holds the display until the prefix's server ends.
digests=$root/build/bench-digests  # 2 GiB of sparse archives, in the build folder
trap 'timeout 15 wineserver -w || true; stop_xvfb; rm -rf "$folder" "$digests"' EXIT
"$root/tools/demo-folder.sh" "$folder/game" "$build"
cp "$build/bench/"{minimal,minimal_marks,plain,plain_marks,plainlist,measure}.exe \
  "$build/Zandrel_marks.exe" "$folder/game/"
export STANDIN_QUIET=1
start_xvfb
cd "$folder/game"

# Start-up to the painted window waiting for input: the launcher, the plain build of its launch
# tab and a bare window, 31 rounds of one start of each in a shuffled order; the marks builds
# give the phases.
startup=$("${in_wine[@]}" measure.exe startup 31 Zandrel.exe plain.exe minimal.exe \
  Zandrel_marks.exe plain_marks.exe minimal_marks.exe)
row "start-up to the painted window waiting for input, beside the plain build of the launch tab (median of 31 starts, in rounds of shuffled order)" \
  "$(value "$startup" Zandrel)" "$(value "$startup" plain)" ms "≤ 1.05"
row "the same start-up, beside a bare window with one button" \
  "$(value "$startup" Zandrel)" "$(value "$startup" minimal)" ms ""
title() {
  case $1 in
    entry) echo "process creation to the exe's entry" ;;
    windows) echo "set-up and the main window" ;;
    create) echo '`FormCreate`' ;;
    editor) echo "the editor window" ;;
    controls) echo "the open page's controls" ;;
    show) echo "showing the main window" ;;
    paint) echo "first paint" ;;
    *) echo "$1" ;;
  esac
}
# In the order the launcher's phases run: each the median time since the end of the one before,
# the first since the process was created.
for mark in $(printf '%s\n' "$startup" | awk '$1 ~ /^Zandrel_marks\./ { print substr($1, 15) }'); do
  phase_row "$(title "$mark")" "$(value "$startup" "Zandrel_marks.$mark")" \
    "$(value "$startup" "plain_marks.$mark")" "$(value "$startup" "minimal_marks.$mark")"
done

# Idle CPU from the kernel's own count, in nanoseconds over all threads of each process; the
# median of three rounds of 20 s, both programs side by side.
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ s += $1 } END { print s }'; }
idle_round() {
  "${in_wine[@]}" Zandrel.exe &
  local launcher=$!
  "${in_wine[@]}" minimal.exe &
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
row "idle CPU over 20 s, beside a bare window with a 100 ms timer (median of 3)" \
  "$(value "$idle" Zandrel)" "$(value "$idle" minimal)" ms "≤ 1.1"

# Start-up with a 10 MB profile line in config.cfg, beside the demo folder's own start-up.
mkdir "$folder/huge"
cp Zandrel.exe measure.exe minimal.exe patch1.bfs ServList_*.txt "$folder/huge/"
{
  printf '2\r\n0\r\n-1\r\n'
  head -c 10000000 /dev/zero | tr '\0' p
  printf '\r\n-1\r\nServList_cn.txt\r\n\r\n0\r\n0\r\n0\r\n\r\n'
} >"$folder/huge/config.cfg"
huge=$(cd "$folder/huge" && "${in_wine[@]}" measure.exe startup 5 Zandrel.exe minimal.exe)
row 'start-up with a 10 MB profile line in `config.cfg`, beside the usual start-up (median of 5)' \
  "$(value "$huge" Zandrel)" "$(value "$startup" Zandrel)" ms ""

# The growth of the window-free operations, natively.
row "the mod merge, 20,000 against 10,000 archives" "$(ms LoadMods/20000)" "$(ms LoadMods/10000)" \
  ms "≤ 2.3"
row "the text list, 20,000 against 10,000 lines" "$(ms TextListLoad/20000)" \
  "$(ms TextListLoad/10000)" ms "≤ 2.3"

# The refresh of a folder with 10,000 mod archives, half of them in "patch", beside a plain list
# box filled with the folder's names; both windows open side by side, clicked in turn.
mkdir "$folder/many"
cp Zandrel.exe measure.exe plainlist.exe patch1.bfs config.cfg ServList_*.txt "$folder/many/"
(
  cd "$folder/many"
  printf 'patch1.bfs' >patch
  for i in $(seq 1 10000); do
    : >"mod_$i.bfs"
    [ $((i % 2)) = 0 ] && printf '\r\nmod_%d.bfs' "$i" >>patch
  done
)
refresh=$(cd "$folder/many" && "${in_wine[@]}" measure.exe refresh 7 Zandrel.exe plainlist.exe)
row "refresh of a folder of 10,000 archives, beside a plain list box filled with their names, under Wine (median of 7)" \
  "$(value "$refresh" Zandrel)" "$(value "$refresh" plainlist)" ms "≤ 2"

# The mod-set code, computed from nothing, against reading the same archives with ReadFile in
# 1 MiB blocks: 16 archives of 64 MiB, then 1,000 of 64 KiB. The system's cost of each call
# made per archive comes from the small ones. The folders go away with the run's own.
mkdir "$folder/gib"
for i in $(seq 1 16); do head -c 64M /dev/urandom >"$folder/gib/mod_$i.bfs"; done
modset=$(cd "$folder/gib" && "${in_wine[@]}" "$folder/game/measure.exe" modset 7)
# The same GiB's piece lists, SHA-256 from the system as a sharer takes them: at least the
# 119 MB/s of a 1 Gbit link.
pieces=$(cd "$folder/gib" && "${in_wine[@]}" "$folder/game/measure.exe" pieces 3)
rm -rf "$folder/gib"
row 'the mod-set code of 16 archives of 64 MiB, none known yet, against reading them with `ReadFile` in 1 MiB blocks, under Wine (median of 7)' \
  "$(value "$modset" modset)" "$(value "$modset" readfile)" ms "≤ 1.2"
mkdir "$folder/small"
for i in $(seq 1 1000); do head -c 64K /dev/urandom >"$folder/small/mod_$i.bfs"; done
small=$(cd "$folder/small" && "${in_wine[@]}" "$folder/game/measure.exe" modset 11)
row "the same for 1,000 archives of 64 KiB (median of 11)" \
  "$(value "$small" modset)" "$(value "$small" readfile)" ms "≤ 1.2"
row 'the same code, beside `ReadFile` of the same archives on a thread of its own, as the code'"'"'s worker reads them' \
  "$(value "$small" modset)" "$(value "$small" readthread)" ms ""
pieces_rate=$(awk -v t="$(value "$pieces" pieces)" \
  'BEGIN { printf "%.0f", (t > 0 ? 1073.741824 / (t / 1000) : 0) }')
row "the piece lists of the 16 archives of 64 MiB, SHA-256 of each piece from the system (CNG), against reading them with \`ReadFile\` in 1 MiB blocks, under Wine: $pieces_rate MB/s (median of 3)" \
  "$(value "$pieces" pieces)" "$(value "$pieces" readfile)" ms "≥ 119 MB/s (≤ 9.0 s)"
calls=$(cd "$folder/small" && "${in_wine[@]}" "$folder/game/measure.exe" calls 11)
rm -rf "$folder/small"
call_title() {
  case $1 in
    fullpath) echo '`GetFullPathNameW` (the full path of a name)' ;;
    attributes) echo '`GetFileAttributesExW` (the stamp the cache checks)' ;;
    open) echo '`CreateFileW` and `CloseHandle`' ;;
    handleinfo) echo 'the same with `GetFileInformationByHandle`' ;;
    sizetime) echo 'the same with `GetFileSizeEx` and `GetFileTime` (the reader'"'"'s stamp)' ;;
    handleinfoex) echo 'the same with `GetFileInformationByHandleEx`, basic and standard' ;;
    find) echo '`FindFirstFileW`/`FindNextFileW`, per entry (the listing)' ;;
    *) echo "$1" ;;
  esac
}
for call in $(printf '%s\n' "$calls" | awk '$1 ~ /^calls\./ { print substr($1, 7) }'); do
  call_row "$(call_title "$call")" "$(value "$calls" "calls.$call")"
done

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
checkmark=$(cd "$folder/marks" && "${in_wine[@]}" measure.exe checkmark 7 Zandrel.exe)
row "a check mark among 1,000 checked archives whose digests are known, to the new code in the status bar, under Wine (median of 7)" \
  "$(value "$checkmark" checkmark)" "" ms "< 100 ms"

# The make-up of the same 1,000 archives copied from the mod list's menu, beside the check mark
# to the code, which runs the same pass over the archives.
makeup=$(cd "$folder/marks" && "${in_wine[@]}" measure.exe makeup 7 Zandrel.exe)
row "the make-up of the same 1,000 archives copied from the mod list's menu, beside the check mark to the code (median of 7)" \
  "$(value "$makeup" makeup)" "$(value "$checkmark" checkmark)" ms "< 50 ms"
[ -n "$(ms MakeupCompare/2000)" ] && row "the make-up's comparison, 2,000 against 1,000 archives" \
  "$(ms MakeupCompare/2000)" "$(ms MakeupCompare/1000)" ms "≤ 2.3"
[ -n "$(ms MakeupCompare/1000)" ] && row "the make-up's comparison of 1,000 archives" \
  "$(ms MakeupCompare/1000)" "" ms "< 50 ms"
[ -n "$(ms LanMakeupCompare/1000/real_time)" ] && row "the same make-up asked of another launcher over loopback and compared, beside its comparison from the clipboard" \
  "$(ms LanMakeupCompare/1000/real_time)" "$(ms MakeupCompare/1000)" ms "< 100 ms"
[ -n "$(ms FetchArchive/real_time)" ] && row "an archive of 1 GiB fetched from another launcher over loopback, size and digest checked, beside a plain socket copy of its bytes saved the same way (flushed, then moved into place)" \
  "$(ms FetchArchive/real_time)" "$(ms PlainSocketCopy/real_time)" ms "≤ 1.43 (≥ 0.7× its speed)"

# A start to the code over 16 checked archives of 128 MiB whose digests are on file, beside one
# over as many empty archives with theirs, and the same 2 GiB without the file; the marks build
# counts the files its readers opened and the bytes they read. Sparse: with the file nothing is
# read, and without it the read goes at the speed of the system's cache, as a second start would.
rm -rf "$digests"
mkdir -p "$digests/empty" "$digests/gib"
cp measure.exe "$digests/"
for d in empty gib; do
  cp Zandrel_marks.exe patch1.bfs config.cfg ServList_*.txt "$digests/$d/"
  printf 'patch1.bfs' >"$digests/$d/patch"
  for i in $(seq 1 16); do printf '\r\nmod_%d.bfs' "$i" >>"$digests/$d/patch"; done
done
for i in $(seq 1 16); do
  : >"$digests/empty/mod_$i.bfs"
  truncate -s 128M "$digests/gib/mod_$i.bfs"
done
codestart=$(cd "$digests" && "${in_wine[@]}" measure.exe startcode 11 empty gib gib:nofile)
rm -rf "$digests"
read_by() {
  echo "opened $(value "$codestart" "$1.opened") files, read $(value "$codestart" "$1.bytes") bytes"
}
row "start-up to the code over 2 GiB in 16 archives whose digests are on file ($(read_by gib)), beside as many empty archives with theirs ($(read_by empty)), under Wine (median of 11)" \
  "$(value "$codestart" gib)" "$(value "$codestart" empty)" ms "≤ 1.1"
row "the same 2 GiB without the digest file ($(read_by gib-nofile))" \
  "$(value "$codestart" gib-nofile)" "$(value "$codestart" empty)" ms ""

source "$root/bench/headers.sh"
header_rows

# The players' window, in a network namespace of its own (bench/lan.sh): idle with the window
# open beside a launcher with it closed, and a second launcher's row after its window opens.
lan=$(bash "$root/bench/lan.sh" "$build")
if [ -n "$lan" ]; then
  row "idle CPU over 30 s with the players' window open, beside a launcher with it closed, under Wine" \
    "$(value "$lan" open)" "$(value "$lan" closed)" ms "≤ 30 ms more"
  row "from a second launcher's players' window opening to its row in the first's, beside one announcement period (median of 7)" \
    "$(value "$lan" row)" 2000 ms "≤ 1.05"
fi

# The LAN party, natively in namespaces of its own (bench/lanparty.sh): an archive of 512 MiB
# from one launcher to N at once, every link limited to the same rate R both ways.
party=$(bash "$root/bench/lanparty.sh" "$root/build/bench/bench/lanparty" "$root/build/lanparty")
if [ -n "$party" ]; then
  archive=$(value "$party" archive)
  # MB/s of the archive in that many ms.
  rate_of() { awk -v b="$archive" -v t="$1" 'BEGIN { printf "%.1f", (t > 0 ? b / t / 1000 : 0) }'; }
  rate=$(value "$party" rate)
  cpu=$(awk -v c="$(value "$party" plain_cpu_ms)" -v t="$(value "$party" plain_ms)" \
    'BEGIN { printf "%.0f", (t > 0 ? 100 * c / t : 0) }')
  row "the archive of 512 MiB as a plain socket copy between two computers whose links tbf limits to R = $rate Mbit/s each way, in network namespaces of the bench's own, beside its time at R: $(rate_of "$(value "$party" plain_ms)") MB/s, both ends taking $cpu % of one core" \
    "$(value "$party" plain_ms)" "$(value "$party" ideal_ms)" ms "≤ 1.11 (≥ 0.9 R)"
  row "one launcher fetching it from another over the same links (N = 1), beside its time at R: $(rate_of "$(value "$party" party1_ms)") MB/s" \
    "$(value "$party" party1_ms)" "$(value "$party" ideal_ms)" ms "≤ 1.18 (≥ 0.85 R)"
  for n in 4 16 32; do
    whole=$(value "$party" "party${n}_whole")
    faulty=$(value "$party" "party${n}_faulty")
    fault=$(printf '%s\n' "$party" | awk -v n="party${n}_fault" '$1 == n { sub(/^[^ ]+ /, ""); print; exit }')
    said="$whole of $n fetched it whole"
    [ "${faulty:-0}" = 0 ] || said="$said, $faulty did not: «$fault»"
    goal=""
    [ "$n" = 16 ] && goal="≤ 1.5"
    row "N = $n launchers fetching it from one at once, from the first start to the last end of those that fetched it whole ($said), beside N = 1" \
      "$(value "$party" "party${n}_ms")" "$(value "$party" party1_ms)" ms "$goal"
    row "the sharer's bytes on its link for N = $n, beside the archive's" \
      "$(value "$party" "party${n}_sent")" "$archive" bytes "$goal"
  done
  cut=$(awk -v c="$(value "$party" cut_at)" -v b="$archive" 'BEGIN { printf "%.1f", 100 * c / b }')
  row "a fetch ended by its pid at 90 % (its $cut % done) and started again: the sharer's bytes for the second start, beside the archive's" \
    "$(value "$party" resume_sent)" "$archive" bytes "≤ 0.12"
fi

row '`Zandrel.exe` against the bare window built the same way' \
  "$(stat -c %s "$build/Zandrel.exe")" "$(stat -c %s "$build/bench/minimal.exe")" bytes "≤ 340 KB"

echo "| figure | Zandrel | baseline | ratio | goal |"
echo "|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"
echo
echo "| start-up phase | Zandrel | plain build | bare window |"
echo "|---|---|---|---|"
printf '%s\n' "${phase_rows[@]}"
echo
echo "| call, per archive, under Wine (median of 11 rounds over the 1,000 archives) | cost |"
echo "|---|---|"
printf '%s\n' "${call_rows[@]}"
