#!/usr/bin/env bash
# Makes the build's Wine prefix once; later runs find it ready.
set -euo pipefail
build=${1:-$(cd "$(dirname "$0")/.." && pwd)/build}
source "$(dirname "$0")/wine-env.sh"
mkdir -p "$build"
exec 9>"$WINEPREFIX.lock"
flock -w 120 9
# A fresh prefix links the user's Desktop, Documents and the like to $HOME itself; the tests
# get folders of their own there instead, so that a shortcut never lands in the home folder.
own_folders() {
  local d
  for d in "$WINEPREFIX"/drive_c/users/*/{Desktop,Documents,Downloads,Music,Pictures,Videos,Templates}; do
    if [ -L "$d" ]; then rm "$d" && mkdir "$d"; fi
  done
}
has_own_desktop() {
  local d
  for d in "$WINEPREFIX"/drive_c/users/*/Desktop; do [ -L "$d" ] && return 1; done
  return 0
}
ready() {
  has_own_desktop &&
  grep -qs "\"LocaleName\"=\"$prefix_locale\"" "$WINEPREFIX/user.reg" &&
    grep -qs '"Managed"="N"' "$WINEPREFIX/user.reg" &&
    grep -qs "\"LogPixels\"=dword:$(printf '%08x' "$dpi")" "$WINEPREFIX/user.reg"
}
# A prefix made under other settings is made anew.
if ! ready; then
  rm -rf "$WINEPREFIX"
  "${wine_locale[@]}" wineboot -i >/dev/null 2>&1
  # The virtual display has no window manager: windows that Wine leaves to none do not wait
  # for one when they hide.
  "${in_wine[@]}" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  "${in_wine[@]}" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  wineserver -w
  own_folders
fi
# Wine's own Tahoma and the rest of its fonts, as players under Wine have them: Debian's Wine
# does not look for them in its data folder, and falls back to a wider font.
fonts="$WINEPREFIX/drive_c/windows/Fonts"
mkdir -p "$fonts"
for font in /usr/share/wine/fonts/*.ttf; do
  [ -e "$font" ] && ln -sf "$font" "$fonts/"
done
ready
