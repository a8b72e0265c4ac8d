#!/usr/bin/env bash
# A real full disk under Wine: the game folder is a tiny tmpfs, filled up but for one page,
# and the launcher saves config.cfg there at close (scenario full_disk_at_close).
#
# The run has a mount namespace of its own. The wineserver opens files for its clients, so it
# must see the mount: the run gets its own copy of the prefix, whose server starts in here,
# and its own display. Exits 77 (skipped) where no namespace or mount can be made.
set -euo pipefail
build=$(cd "$1" && pwd)

if [ "${2:-}" != inside ]; then
  # Root can make a mount namespace directly; anyone else needs a user namespace for it.
  flags=-m
  [ "$(id -u)" -eq 0 ] || flags=-rm
  if ! unshare "$flags" true 2>/dev/null; then
    echo "cannot make a mount namespace here: skipped" >&2
    exit 77
  fi
  exec unshare "$flags" "$0" "$build" inside
fi

tools=$(cd "$(dirname "$0")/../../tools" && pwd)
source "$tools/wine-env.sh"
source "$tools/xvfb.sh"
source "$(dirname "$0")/scenario.sh"

run=$(mktemp -d)
game="$run/game"
mkdir "$game"
# Set before the trap, so that the clean-up never reaches the build's shared prefix.
export WINEPREFIX="$run/prefix"
cleanup() {
  cd /
  # The server of this run's own prefix only; it must be gone before the folder can go.
  wineserver -k 2>/dev/null && wineserver -w
  stop_xvfb
  umount "$game" 2>/dev/null || true
  rm -rf "$run"
}
trap cleanup EXIT

cp -a "$build/wine" "$WINEPREFIX"
if ! mount -t tmpfs -o size=1m zandrel-full-disk "$game"; then
  echo "cannot mount a tmpfs here: skipped" >&2
  exit 77
fi

fill_game_folder "$build" "$game"
: >"$game/ServList_morg.txt"
# Longer than the page left free, so that the save runs out of room part way.
extra=$(head -c 6000 /dev/zero | tr '\0' x)
printf -- '-1\r\n-1\r\n-1\r\n1\r\n-1\r\nServList_morg.txt\r\n\r\n0\r\n0\r\n0\r\n%s\r\n' "$extra" \
  >"$game/config.cfg"

page=$(getconf PAGESIZE)
dd if=/dev/zero of="$game/filler" bs="$page" 2>/dev/null || true  # stops at ENOSPC
size=$(stat -c %s "$game/filler")
truncate -s $(((size / page - 1) * page)) "$game/filler"
free=$(df -B1 --output=avail "$game" | tail -1 | tr -d ' ')
if [ "$free" -ne "$page" ]; then
  echo "the folder has $free bytes free, not one page of $page" >&2
  exit 1
fi

run_driver "$build" "$game" full_disk_at_close
