#!/usr/bin/env bash
# Fills a folder as a game folder for the demo and the benchmarks: the launcher, a stand-in
# game that shows its command line, mod archives (made by the tests' archive writer, under
# Wine), a patch file, both server lists, two save files with Cyrillic player names and
# settings from an earlier run.
set -euo pipefail
folder=$1
build=$2
source "$(dirname "$0")/wine-env.sh"

save() {  # save FILE NAME: a save file with a player name, as the game writes it
  { printf '\x01\x00\x00\x00'; printf '%s' "$2" | iconv -f UTF-8 -t UTF-16LE;
    printf '\x00\x00'; head -c 64 /dev/zero; } >"$1"
}
cp1251() { printf '%s' "$1" | iconv -f UTF-8 -t CP1251; }

rm -rf "$folder"
mkdir -p "$folder/Savegame"
cp "$build/Zandrel.exe" "$build/tests/e2e/Flatout2.exe" "$folder/"
for f in patch1 fo2b fo2c; do printf 'bfs' >"$folder/$f.bfs"; done
# The game's own fo2a.bfs by its header, and mod archives that share some of its files.
cp "$(dirname "$0")/../tests/data/fo2a-header.bin" "$folder/fo2a.bfs"
(cd "$folder" && "${in_wine[@]}" "$build/tests/e2e/demo_archives.exe")
printf 'patch1.bfs\r\nCars_Pack.bfs\r\nTracks_Winter.bfs' >"$folder/patch"
printf '10.0.0.5:23756\r\n10.0.0.7\r\nfast.example:23756\r\n' >"$folder/ServList_cn.txt"
printf '192.168.1.20\r\nlan party\r\n' >"$folder/ServList_morg.txt"
save "$folder/Savegame/player001.sav" "Вася"
save "$folder/Savegame/player002.sav" "Ёжик"
{ printf '1\r\n1\r\n-1\r\n'; cp1251 "1 (Вася)"; printf '\r\n-1\r\nServList_cn.txt\r\n30\r\n1\r\n1\r\n0\r\n\r\n'; } \
  >"$folder/config.cfg"
