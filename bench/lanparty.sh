#!/usr/bin/env bash
# The LAN party's figures, natively, in a network of its own: an outer namespace (unshare -rn)
# holds a bridge, and each computer is a child network namespace on it (tools/own-lan.sh), e<i>
# with 10.77.0.<i>/24. Both ends of every link are limited to the same rate by tbf, so that
# each computer sends and receives at most that rate. Computer 1 runs one launcher's sharing
# side (bench/lanparty.cpp) with an archive of random bytes, the others its fetching side, each
# in a game folder of its own, all started at once. The sharer's bytes are counted on its link:
# e1's transmitted bytes, as its namespace's /proc/net/dev gives them (sysfs would show this
# machine's links). Prints "name value" lines; nothing where no namespace can be made.
#
#   lanparty.sh PROGRAM FOLDER [COUNTS]
#
# PROGRAM is the built bench/lanparty, FOLDER a folder for the run's files, removed at the end
# (the archive and a copy for each fetcher: some 17 GiB for 32), COUNTS the numbers of fetchers
# ("1 4 16 32"). LANPARTY_RATE sets the rate in Mbit/s, LANPARTY_MIB the archive's size.
set -euo pipefail
program=$(realpath "$1")
work=$2
counts=${3:-1 4 16 32}
rate=${LANPARTY_RATE:-200}
mib=${LANPARTY_MIB:-512}
if [ "${4:-}" != inside ]; then
  unshare -rn true 2>/dev/null || exit 0
  exec unshare -rn "$0" "$program" "$work" "$counts" inside
fi

most=0
for n in $counts; do [ "$n" -gt "$most" ] && most=$n; done
holders=()
# The script's own children that still run, each by its pid: the computers' holders and
# programs.
cleanup() {
  for pid in $(jobs -p); do kill -KILL "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
rm -rf "$work"
mkdir -p "$work/share"

# The computers (tools/own-lan.sh), 1 the sharer, every link shaped at both ends: tbf's bucket
# holds some 5 ms at the rate, and its queue 20 ms more.
source "$(dirname "$0")/../tools/own-lan.sh"
own_lan $((most + 1))
tbf=(root tbf rate "${rate}mbit" burst $((rate * 640)) latency 20ms)
for i in $(seq 1 $((most + 1))); do
  tc qdisc add dev "v$i" "${tbf[@]}"
  nsenter -t "${holders[$((i - 1))]}" -n tc qdisc add dev "e$i" "${tbf[@]}"
done
# A computer's command, in its namespace and folder, in place of the shell that runs it: it is
# started in the background, so that $! is the command's own pid.
on() {
  local i=$1 folder=$2
  shift 2
  exec nsenter -t "${holders[$((i - 1))]}" -n sh -c 'cd "$1" && shift && exec "$@"' sh "$folder" "$@"
}
own() { echo "10.77.0.$1/24"; }
sent() {
  nsenter -t "${holders[0]}" -n sed 's/:/ /' /proc/net/dev | awk '$1 == "e1" { print $10 }'
}
# The value of a "name value" line of a log; empty until it is there.
value() { awk -v n="$2" '$1 == n { v = $2 } END { print v }' "$1" 2>/dev/null; }
# Waits, at most that many seconds, until the log has the line.
wait_line() {
  local end=$((SECONDS + $3))
  until [ -n "$(value "$1" "$2")" ]; do
    [ $SECONDS -lt $end ] || { echo "no \"$2\" in $1 in $3 s" >&2; cat "$1" >&2; exit 1; }
    sleep 0.2
  done
}

archive=$((mib * 1024 * 1024))
head -c "$archive" /dev/urandom >"$work/share/party.bfs"
on 1 "$work/share" "$program" share "$(own 1)" party.bfs >"$work/sharer.log" &
wait_line "$work/sharer.log" ready 300
echo "rate $rate"
echo "archive $archive"
echo "ideal_ms $((archive * 8 / rate / 1000))"

# The baseline: the archive's bytes alone from the sharer's computer to the first fetcher's,
# saved the same way.
mkdir "$work/copy"
on 1 "$work/share" "$program" send 34000 party.bfs >"$work/send.log" &
sender=$!
wait_line "$work/send.log" ready 30
on 2 "$work/copy" "$program" receive 10.77.0.1 34000 copied.bfs >"$work/receive.log" &
wait $! $sender
rm -rf "$work/copy"
echo "plain_ms $(($(value "$work/receive.log" ended) - $(value "$work/receive.log" began)))"
echo "plain_cpu_ms $(($(value "$work/send.log" cpu_ms) + $(value "$work/receive.log" cpu_ms)))"

# Fetcher i in its own folder, fresh unless told to go on; its pid in fetcher.
start_fetcher() {
  local i=$1
  [ "${2:-}" = again ] || { rm -rf "$work/f$i"; mkdir "$work/f$i"; }
  on $((i + 1)) "$work/f$i" "$program" fetch "$(own $((i + 1)))" 10.77.0.1 >"$work/f$i.log" 2>&1 &
  fetcher=$!
}
# Waits for each fetcher's end line, then ends them, by pid.
end_fetchers() {
  local n=$1 i
  shift
  for i in $(seq 1 "$n"); do
    local end=$((SECONDS + 1800))
    until grep -qE '^(done|fault) ' "$work/f$i.log"; do
      [ $SECONDS -lt $end ] || { echo "fetcher $i did not end" >&2; exit 1; }
      sleep 0.2
    done
  done
  party_sent=$(($(sent) - before))
  kill -TERM "$@" 2>/dev/null || true
  wait "$@" 2>/dev/null || true
}

# All n at once: the first start to the last end of those that fetched the archive whole, the
# sharer's bytes, and how many did.
for n in $counts; do
  party=()
  before=$(sent)
  for i in $(seq 1 "$n"); do
    start_fetcher "$i"
    party+=($fetcher)
  done
  end_fetchers "$n" "${party[@]}"
  first='' last='' whole=0
  for i in $(seq 1 "$n"); do
    log=$work/f$i.log
    b=$(value "$log" began)
    [ -n "$b" ] && { [ -z "$first" ] || [ "$b" -lt "$first" ]; } && first=$b
    [ "$(value "$log" bytes)" = "$archive" ] && ! grep -q '^fault ' "$log" || continue
    whole=$((whole + 1))
    e=$(value "$log" ended)
    { [ -z "$last" ] || [ "$e" -gt "$last" ]; } && last=$e
  done
  echo "party${n}_ms $((${last:-0} - ${first:-0}))"
  echo "party${n}_sent $party_sent"
  echo "party${n}_whole $whole"
  # Those that did not, and the first one's reason, in UTF-8.
  faults=$(grep -ah '^fault ' "$work"/f*.log | iconv -f cp1251 -t utf-8 || true)
  echo "party${n}_faulty $(printf '%s' "$faults" | grep -c . || true)"
  [ -z "$faults" ] || echo "party${n}_fault $(printf '%s\n' "$faults" | head -1 | cut -d' ' -f2-)"
  rm -rf "$work"/f*
done

# One fetcher ended by its pid at 90 %, then started again in the same folder: the sharer's
# bytes for the second start.
start_fetcher 1
wait_line "$work/f1.log" total 60
total=$(value "$work/f1.log" total)
end=$((SECONDS + 1800))
until [ "$(value "$work/f1.log" progress)" -ge $((total * 9 / 10)) ] 2>/dev/null; do
  [ $SECONDS -lt $end ] || { echo "the fetch to be cut did not reach 90 %" >&2; exit 1; }
  sleep 0.05
done
kill -KILL "$fetcher"
wait "$fetcher" 2>/dev/null || true
echo "cut_at $(value "$work/f1.log" progress)"
before=$(sent)
start_fetcher 1 again
end_fetchers 1 "$fetcher"
echo "resume_sent $party_sent"
echo "resume_bytes $(value "$work/f1.log" bytes)"
