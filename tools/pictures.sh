#!/usr/bin/env bash
# Takes the pictures of docs/ again, after `make win32`, on the build's Russian prefixes, each
# from the tool that shows its window:
#   demo        the demo of `make run` at 96 dpi (main-window, mods-tab, settings-tab, mods-drag,
#               mod-files) and at 144 dpi (main-window-144dpi, mod-files-144dpi);
#   comparison  tools/comparison-shots.sh (comparison, comparison-144dpi);
#   players     the LAN case of three computers, its second one's window (players).
# The groups named as arguments, or all of them. A group's pictures replace those in docs/ only
# once every one of them came.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/win32
stage=$root/build/pictures
# Settings of the shell would pick another prefix: a western one, or another screen.
unset ZANDREL_LOCALE ZANDREL_DPI

fail() {
  echo "pictures: $*" >&2
  exit 1
}
[ -f "$build/Zandrel.exe" ] || fail "no $build/Zandrel.exe: run make win32 first"

# The pictures of each group, by their names in docs/.
pictures_of() {
  case $1 in
    demo)
      echo main-window.png mods-tab.png settings-tab.png mods-drag.png mod-files.png \
        main-window-144dpi.png mod-files-144dpi.png
      ;;
    comparison) echo comparison.png comparison-144dpi.png ;;
    players) echo players.png ;;
    *) fail "no group $1: demo, comparison or players" ;;
  esac
}

# The demo at a dpi (96 or 144), then its pictures under their names in docs/, as made=name.
demo_at() {
  local dpi=$1 pair
  shift
  rm -f "$root"/build/demo-*.png
  if [ "$dpi" = 96 ]; then
    env -u DISPLAY bash "$root/tools/demo.sh"
  else
    env -u DISPLAY ZANDREL_DPI="$dpi" bash "$root/tools/demo.sh"
  fi
  for pair; do
    [ ! -e "$root/build/${pair%%=*}" ] || cp "$root/build/${pair%%=*}" "$stage/${pair#*=}"
  done
}

take() {
  case $1 in
    demo)
      demo_at 96 demo-launch.png=main-window.png demo-mods.png=mods-tab.png \
        demo-settings.png=settings-tab.png demo-drag.png=mods-drag.png \
        demo-files.png=mod-files.png
      demo_at 144 demo-launch-144dpi.png=main-window-144dpi.png \
        demo-files-144dpi.png=mod-files-144dpi.png
      ;;
    comparison) bash "$root/tools/comparison-shots.sh" "$stage" ;;
    players)
      ZANDREL_SHOT=$stage/players.png bash "$root/tests/e2e/own_lan.sh" "$build" \
        lan_three_launchers 3 || fail "the LAN case of three computers failed"
      ;;
  esac
}

groups=("$@")
[ ${#groups[@]} -gt 0 ] || groups=(demo comparison players)
for group in "${groups[@]}"; do pictures_of "$group" >/dev/null; done
"$root/tools/wine-prefix.sh" "$build"
for group in "${groups[@]}"; do
  rm -rf "$stage"
  mkdir -p "$stage"
  take "$group"
  pictures=($(pictures_of "$group"))
  for picture in "${pictures[@]}"; do
    [ "$(identify -format %m "$stage/$picture" 2>/dev/null)" = PNG ] ||
      fail "$group: no picture $picture came, docs/ keeps the old ones"
  done
  for picture in "${pictures[@]}"; do cp "$stage/$picture" "$root/docs/"; done
  echo "docs/ holds new pictures: ${pictures[*]}"
done
