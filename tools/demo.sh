#!/usr/bin/env bash
# Makes a demo game folder and starts the launcher in it under Wine. Without a display it runs
# on a virtual one, writes a screenshot and prints its path.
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
  exec "${russian[@]}" wine Zandrel.exe
fi
start_xvfb
trap stop_xvfb EXIT
"${russian[@]}" wine Zandrel.exe &
launcher=$!
if ! timeout 30 bash -c 'until xdotool search --onlyvisible --name "^Zandrel$" >/dev/null 2>&1; do sleep 0.2; done'; then
  echo "the launcher's window did not show" >&2
  kill "$launcher" 2>/dev/null || true
  exit 1
fi
sleep 1  # let the first paint finish before the picture is taken
shot=$root/build/demo${ZANDREL_DPI:+-${ZANDREL_DPI}dpi}.png
eval "$(xdotool getwindowgeometry --shell "$(xdotool search --onlyvisible --name '^Zandrel$' | head -n 1)")"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$shot"
kill "$launcher" 2>/dev/null || true
wait "$launcher" 2>/dev/null || true
# Wine's desktop process holds the display until the prefix's server ends; ending the display
# first would make it complain.
timeout 15 wineserver -w || true
echo "screenshot: $shot"
