#!/usr/bin/env bash
# Runs a scenario in the demo's game folder, made by tools/demo-folder.sh as `make run` and
# the benchmarks make it, in the build's prefix: what the demo shows after its own Wine calls.
set -euo pipefail
build=$(cd "$1" && pwd)
scenario=$2
tools=$(cd "$(dirname "$0")/../../tools" && pwd)
source "$(dirname "$0")/scenario.sh"
source "$tools/wine-env.sh"
source "$tools/xvfb.sh"

game=$(mktemp -d)
cleanup() {
  stop_xvfb
  rm -rf "$game"
}
trap cleanup EXIT
"$tools/demo-folder.sh" "$game" "$build"
run_driver "$build" "$game" "$scenario"
