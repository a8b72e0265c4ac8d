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

save() {  # save FILE NAME: a save file with a player name, as the game writes it
  { printf '\x01\x00\x00\x00'; printf '%s' "$2" | iconv -f UTF-8 -t UTF-16LE;
    printf '\x00\x00'; head -c 64 /dev/zero; } >"$1"
}

rm -rf "$demo"
mkdir -p "$demo/Savegame"
cp "$build/Zandrel.exe" "$build/tests/e2e/Flatout2.exe" "$demo/"
for f in patch1 fo2a fo2b fo2c Cars_Pack Tracks_Winter Sounds_HD; do printf 'bfs' >"$demo/$f.bfs"; done
printf 'patch1.bfs\r\nTracks_Winter.bfs' >"$demo/patch"
printf '10.0.0.5:23756\r\n10.0.0.7\r\nfast.example:23756\r\n' >"$demo/ServList_cn.txt"
printf '192.168.1.20\r\nlan party\r\n' >"$demo/ServList_morg.txt"
save "$demo/Savegame/player001.sav" "Вася"
save "$demo/Savegame/player002.sav" "Ёжик"

cd "$demo"
if [ -n "${DISPLAY:-}" ]; then
  exec wine Zandrel.exe
fi
start_xvfb
trap stop_xvfb EXIT
wine Zandrel.exe &
launcher=$!
if ! timeout 30 bash -c 'until xdotool search --onlyvisible --name "^Zandrel$" >/dev/null 2>&1; do sleep 0.2; done'; then
  echo "the launcher's window did not show" >&2
  kill "$launcher" 2>/dev/null || true
  exit 1
fi
sleep 1  # let the first paint finish before the picture is taken
shot=$root/build/demo.png
eval "$(xdotool getwindowgeometry --shell "$(xdotool search --onlyvisible --name '^Zandrel$' | head -n 1)")"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$shot"
kill "$launcher" 2>/dev/null || true
wait "$launcher" 2>/dev/null || true
echo "screenshot: $shot"
