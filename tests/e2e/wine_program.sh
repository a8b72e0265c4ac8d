#!/usr/bin/env bash
# Runs one console program of the build under Wine in the build's prefix, on a virtual display
# of its own: PROGRAM.exe and its arguments after the build folder.
set -euo pipefail
build=$1
shift
tools=$(cd "$(dirname "$0")/../../tools" && pwd)
source "$tools/wine-env.sh"
source "$tools/xvfb.sh"
trap stop_xvfb EXIT
start_xvfb
timeout 100 "${in_wine[@]}" "$@"
