#!/usr/bin/env bash
# Runs one end-to-end scenario under Wine: a fresh game folder with the launcher, the stand-in
# game and "patch1.bfs", a virtual display of its own and the build's prefix.
set -euo pipefail
build=$1
scenario=$2
tools=$(cd "$(dirname "$0")/../../tools" && pwd)
# Scenarios named dpi<N>_... run on a screen of N pixels per inch, in a prefix of their own.
if [[ $scenario =~ ^dpi([0-9]+)_ ]]; then
  export ZANDREL_DPI=${BASH_REMATCH[1]}
  "$tools/wine-prefix.sh" "$build"
fi
source "$tools/wine-env.sh"
source "$tools/xvfb.sh"

game=$(mktemp -d)
cleanup() {
  stop_xvfb
  rm -rf "$game"
}
trap cleanup EXIT
cp "$build/Zandrel.exe" "$build/tests/e2e/Flatout2.exe" "$game/"
printf 'bfs' >"$game/patch1.bfs"
export STANDIN_QUIET=1

start_xvfb
cd "$game"
timeout 100 "${russian[@]}" wine "$build/tests/e2e/driver.exe" "$scenario"
