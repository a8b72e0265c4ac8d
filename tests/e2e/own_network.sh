#!/usr/bin/env bash
# Runs a scenario in a network of its own: a namespace whose only link is a veth pair, d0 with
# 192.168.77.5/24, and so the only address that the launcher may show. Nothing is sent.
#
# Wine reads the adapters in its own server's processes, so the run gets its own copy of the
# prefix, whose server starts in here, and its own display. Exits 77 (skipped) where no
# namespace can be made.
set -euo pipefail
build=$(cd "$1" && pwd)
scenario=$2
tools=$(cd "$(dirname "$0")/../../tools" && pwd)
source "$(dirname "$0")/scenario.sh"

if [ "${3:-}" != inside ]; then
  dpi_prefix "$build" "$scenario"
  if ! unshare -rn true 2>/dev/null; then
    echo "cannot make a network namespace here: skipped" >&2
    exit 77
  fi
  exec unshare -rn "$0" "$build" "$scenario" inside
fi

source "$tools/wine-env.sh"
source "$tools/xvfb.sh"
source "$tools/own-run.sh"
one_link
own_run "$WINEPREFIX"
game="$run/game"
mkdir "$game"

fill_game_folder "$build" "$game"
run_driver "$build" "$game" "$scenario"
