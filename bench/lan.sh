#!/usr/bin/env bash
# The players' window's figures, in a network of its own: a namespace (unshare -rn) whose one
# link is a veth pair, d0 with 192.168.77.5/24 and a default route, so that the launchers'
# announcements reach only each other. Wine reads the adapters in its own server, so the run
# has its own copy of the prefix, whose server starts in here, and its own display. Prints
# measure.exe's "lan" lines; nothing where no namespace can be made.
set -euo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
tools=$root/tools
if [ "${2:-}" != inside ]; then
  unshare -rn true 2>/dev/null || exit 0
  exec unshare -rn "$0" "$build" inside
fi
source "$tools/wine-env.sh"
source "$tools/xvfb.sh"
source "$tools/own-run.sh"
ip link set lo up
one_link
ip route add default dev d0
own_run "$WINEPREFIX"
"$tools/demo-folder.sh" "$run/game" "$build" >/dev/null
cp "$build/bench/measure.exe" "$run/game/"
export STANDIN_QUIET=1
start_xvfb
cd "$run/game"
"${in_wine[@]}" measure.exe lan 30 7 Zandrel.exe
