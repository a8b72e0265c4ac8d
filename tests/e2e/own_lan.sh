#!/usr/bin/env bash
# Runs a scenario on several computers of one LAN of its own, one run of the driver each in its
# role 1..N; the role given as a fourth argument runs the plain sender lan_sender.py instead.
# An outer namespace (unshare -rnm) holds a bridge, and each computer is a child network
# namespace linked to it by a veth pair, e<i> with 10.77.0.<i>/24 and a default route through
# it, so that 255.255.255.255 goes out too; the sender's computer has 10.78.0.<i>/24 beside it,
# off the others' subnet. Nothing leaves the outer namespace. A size given
# as a fifth argument (after a sender role, 0 for none) puts role 2's game folder on a tmpfs
# of that size, in the run's own mount namespace.
#
# ZANDREL_LAN_SENDER names another plain sender of this folder for the sender's role, and
# ZANDREL_LAN_RATE (as tc gives rates: 80mbit) limits every link to that rate both ways, as a
# switch's ports do. The bytes each computer sent and received on its link, as it counts them,
# are written every 0.2 s to sent<i> and received<i> in the shared folder, each "<count>
# <bytes>", the count going up with each writing.
#
# Wine reads the adapters in its own server, so each computer has its own copy of the
# prefix (the western one for a cp1252_ scenario), whose server starts in its namespace, and
# its own display. They share one folder for their turns. Exits 77 (skipped) where no
# namespace can be made.
set -euo pipefail
build=$(cd "$1" && pwd)
scenario=$2
computers=$3
here=$(cd "$(dirname "$0")" && pwd)
tools=$(cd "$here/../../tools" && pwd)

if [ "${4:-}" = computer ]; then
  # One computer, inside its namespace: $5 its role, $6 the run's folder, $7 the sender's role,
  # $8 the size of role 2's own disk.
  role=$5
  run=$6
  disk=${8:-}
  if [ "$role" = "${7:-}" ]; then
    exec timeout 100 python3 "$here/${ZANDREL_LAN_SENDER:-lan_sender.py}" "10.77.0.$role" \
      "10.78.0.$role" "$run/shared" \
      >"$run/driver$role.log" 2>&1
  fi
  source "$here/scenario.sh"
  source "$tools/wine-env.sh"
  source "$tools/xvfb.sh"
  export WINEPREFIX="$run/prefix$role"
  cleanup() {
    cd /
    wineserver -k 2>/dev/null && wineserver -w
    stop_xvfb
  }
  trap cleanup EXIT
  game="$run/game$role"
  mkdir "$game"
  if [ "$role" = 2 ] && [ -n "$disk" ]; then
    mount -t tmpfs -o "size=$disk" zandrel-own-disk "$game"
  fi
  fill_game_folder "$build" "$game"
  export ZANDREL_LAN_ROLE=$role ZANDREL_LAN_SHARED="$run/shared"
  run_driver "$build" "$game" "$scenario" >"$run/driver$role.log" 2>&1
  exit
fi

if [ "${4:-}" != inside ]; then
  # A cp1252_ or dpi<N>_ scenario's own prefix, made before the namespaces; every computer's
  # prefix is then a copy of it, and its settings go with the environment.
  source "$here/scenario.sh"
  dpi_prefix "$build" "$scenario"
  if ! unshare -rnm true 2>/dev/null; then
    echo "cannot make a network namespace here: skipped" >&2
    exit 77
  fi
  exec unshare -rnm "$0" "$build" "$scenario" "$computers" inside "${4:-}" "${5:-}"
fi
sender=${5:-}
disk=${6:-}

source "$tools/wine-env.sh"
shared_prefix=$WINEPREFIX
run=$(mktemp -d)
mkdir "$run/shared"
holders=()
cleanup() {
  for pid in "${holders[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  umount "$run/game2" 2>/dev/null || true
  rm -rf "$run"
}
trap cleanup EXIT

source "$tools/own-lan.sh"
own_lan "$computers"
for i in $(seq 1 "$computers"); do
  if [ -n "${ZANDREL_LAN_RATE:-}" ]; then
    limit=(root tbf rate "$ZANDREL_LAN_RATE" burst 64kb latency 100ms)
    tc qdisc add dev "v$i" "${limit[@]}"
    nsenter -t "${holders[$((i - 1))]}" -n tc qdisc add dev "e$i" "${limit[@]}"
  fi
  if [ "$i" = "$sender" ]; then
    # A second address, off every launcher's subnet, on the same link.
    nsenter -t "${holders[$((i - 1))]}" -n ip addr add "10.78.0.$i/24" dev "e$i"
  else
    copy_prefix "$shared_prefix" "$run/prefix$i"
  fi
done

# Each computer's count of its link, e<i> in its namespace's /proc/net/dev (this namespace's
# /sys would show the machine's links).
(
  count=0
  while :; do
    count=$((count + 1))
    for i in $(seq 1 "$computers"); do
      read -r received sent < <(nsenter -t "${holders[$((i - 1))]}" -n sed 's/:/ /' /proc/net/dev |
        awk -v e="e$i" '$1 == e { print $2, $10 }')
      echo "$count $sent" >"$run/shared/sent$i.new"
      echo "$count $received" >"$run/shared/received$i.new"
      mv "$run/shared/sent$i.new" "$run/shared/sent$i"
      mv "$run/shared/received$i.new" "$run/shared/received$i"
    done
    sleep 0.2
  done
) &
holders+=($!)

drivers=()
for i in $(seq 1 "$computers"); do
  nsenter -t "${holders[$((i - 1))]}" -n "$0" "$build" "$scenario" "$computers" computer "$i" \
    "$run" "$sender" "$disk" &
  drivers+=($!)
done
status=0
for i in $(seq 1 "$computers"); do
  wait "${drivers[$((i - 1))]}" || status=1
  echo "--- computer $i (10.77.0.$i)"
  cat "$run/driver$i.log"
done
exit $status
