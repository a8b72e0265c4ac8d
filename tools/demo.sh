#!/usr/bin/env bash
# Makes a demo game folder and starts the launcher in it under Wine. Without a display it runs
# on a virtual one, writes a screenshot of each tab and prints their paths.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/win32
demo=$root/build/demo
source "$root/tools/wine-env.sh"
source "$root/tools/xvfb.sh"
"$root/tools/wine-prefix.sh" "$build"

"$root/tools/demo-folder.sh" "$demo" "$build"

cd "$demo"
if [ -n "${DISPLAY:-}" ]; then
  exec "${in_wine[@]}" Zandrel.exe
fi
start_xvfb
trap stop_xvfb EXIT
"${in_wine[@]}" Zandrel.exe &
launcher=$!
if ! timeout 30 bash -c 'until xdotool search --onlyvisible --name "^Zandrel$" >/dev/null 2>&1; do sleep 0.2; done'; then
  echo "the launcher's window did not show" >&2
  kill "$launcher" 2>/dev/null || true
  exit 1
fi
sleep 1  # let the first paint finish before the picture is taken
window=$(xdotool search --onlyvisible --name '^Zandrel$' | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$window")"
scale() { echo $(($1 * ${ZANDREL_DPI:-96} / 96)); }
# The tabs' captions, in the window's pixels below Wine's own title bar of 20 pixels.
for tab in "launch 0" "mods 85" "settings 150"; do
  set -- $tab
  [ "$2" = 0 ] || xdotool mousemove --window "$window" "$(scale "$2")" "$((20 + $(scale 12)))" click 1
  sleep 0.5
  shot=$root/build/demo-$1${ZANDREL_DPI:+-${ZANDREL_DPI}dpi}.png
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$shot"
  echo "screenshot: $shot"
done
# A drag on the mods tab: the first mod pressed and moved below the last one, the picture taken
# while the button is held, then Esc cancels the drag.
xdotool mousemove --window "$window" "$(scale 80)" "$((20 + $(scale 12)))" click 1
sleep 0.3
xdotool mousemove --window "$window" "$(scale 80)" "$((20 + $(scale 41)))" mousedown 1
xdotool mousemove --window "$window" "$(scale 95)" "$((20 + $(scale 41)))"
xdotool mousemove --window "$window" "$(scale 85)" "$((20 + $(scale 78)))"
sleep 0.5
shot=$root/build/demo-drag${ZANDREL_DPI:+-${ZANDREL_DPI}dpi}.png
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$shot"
echo "screenshot: $shot"
xdotool key Escape mouseup 1
# The first mod's files: a click on its name on the mods tab, then its menu from the keyboard.
xdotool mousemove --window "$window" "$(scale 80)" "$((20 + $(scale 41)))" click 1
sleep 0.3
xdotool key Menu Up Return
if timeout 10 bash -c 'until xdotool search --onlyvisible --name "^Cars_Pack.bfs" >/dev/null 2>&1; do sleep 0.2; done'; then
  sleep 0.5
  files=$(xdotool search --onlyvisible --name '^Cars_Pack.bfs' | head -n 1)
  eval "$(xdotool getwindowgeometry --shell "$files")"
  shot=$root/build/demo-files${ZANDREL_DPI:+-${ZANDREL_DPI}dpi}.png
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$shot"
  echo "screenshot: $shot"
else
  echo "the mod files window did not show" >&2
fi
kill "$launcher" 2>/dev/null || true
wait "$launcher" 2>/dev/null || true
# Wine's desktop process holds the display until the prefix's server ends; ending the display
# first would make it complain.
timeout 15 wineserver -w || true
