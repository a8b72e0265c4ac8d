#!/usr/bin/env bash
# Runs one end-to-end scenario under Wine: a fresh game folder with the launcher, the stand-in
# game and "patch1.bfs", a virtual display of its own and the build's prefix.
set -euo pipefail
build=$1
scenario=$2
tools=$(cd "$(dirname "$0")/../../tools" && pwd)
source "$(dirname "$0")/scenario.sh"
dpi_prefix "$build" "$scenario"
source "$tools/wine-env.sh"
source "$tools/xvfb.sh"

game=$(mktemp -d)
cleanup() {
  # A run that has the prefix to itself (ZANDREL_ALONE=1, as tools/comparison-shots.sh runs)
  # lets Wine's desktop process end with the prefix's server before the display goes, which
  # it would otherwise report as a broken X connection.
  [ -z "${ZANDREL_ALONE:-}" ] || timeout 15 wineserver -w || true
  stop_xvfb
  rm -rf "$game"
}
trap cleanup EXIT
fill_game_folder "$build" "$game"
run_driver "$build" "$game" "$scenario"
