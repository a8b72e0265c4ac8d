#!/usr/bin/env bash
# A game folder on a file system of its own under Wine, a tiny tmpfs: for full_disk_at_close
# filled up but for two pages, the launcher's digest file taking one of them and config.cfg's
# save at close running out of room in the other; for digests_in_a_read_only_folder mounted
# read-only, which no file attribute can make a folder for root.
#
# The run has a mount namespace of its own. The wineserver opens files for its clients, so it
# must see the mount: the run gets its own copy of the prefix, whose server starts in here,
# and its own display. Exits 77 (skipped) where no namespace or mount can be made.
set -euo pipefail
build=$(cd "$1" && pwd)
scenario=$2

if [ "${3:-}" != inside ]; then
  # Root can make a mount namespace directly; anyone else needs a user namespace for it.
  flags=-m
  [ "$(id -u)" -eq 0 ] || flags=-rm
  if ! unshare "$flags" true 2>/dev/null; then
    echo "cannot make a mount namespace here: skipped" >&2
    exit 77
  fi
  exec unshare "$flags" "$0" "$build" "$scenario" inside
fi

tools=$(cd "$(dirname "$0")/../../tools" && pwd)
source "$tools/wine-env.sh"
source "$tools/xvfb.sh"
source "$tools/own-run.sh"
source "$(dirname "$0")/scenario.sh"

own_run_cleanup() { umount "${game:-}" 2>/dev/null || true; }
own_run "$build/wine"
game="$run/game"
mkdir "$game"
if ! mount -t tmpfs -o size=4m zandrel-own-mount "$game"; then
  echo "cannot mount a tmpfs here: skipped" >&2
  exit 77
fi

fill_game_folder "$build" "$game"
: >"$game/ServList_morg.txt"
config() {
  printf -- '-1\r\n-1\r\n-1\r\n1\r\n-1\r\nServList_morg.txt\r\n\r\n0\r\n0\r\n0\r\n%s\r\n' "$1" \
    >"$game/config.cfg"
}

full_disk() {
  # Longer than the page left free, so that the save runs out of room part way.
  config "$(head -c 6000 /dev/zero | tr '\0' x)"
  local page free size
  page=$(getconf PAGESIZE)
  dd if=/dev/zero of="$game/filler" bs="$page" 2>/dev/null || true  # stops at ENOSPC
  size=$(stat -c %s "$game/filler")
  truncate -s $(((size / page - 2) * page)) "$game/filler"
  free=$(df -B1 --output=avail "$game" | tail -1 | tr -d ' ')
  if [ "$free" -ne $((2 * page)) ]; then
    echo "the folder has $free bytes free, not two pages of $page" >&2
    exit 1
  fi
}

read_only() {
  config ""
  printf alpha >"$game/a.bfs"
  printf beta >"$game/b.bfs"
  printf 'patch1.bfs\r\na.bfs\r\nb.bfs' >"$game/patch"
  mount -o remount,ro "$game"
}

case $scenario in
  full_disk_at_close) full_disk ;;
  digests_in_a_read_only_folder) read_only ;;
  *) echo "no such scenario here: $scenario" >&2; exit 1 ;;
esac
run_driver "$build" "$game" "$scenario"
