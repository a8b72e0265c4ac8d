# Sourced: the Wine settings of the build's own prefix, never the user's.
# Needs $build, the build folder that holds the prefixes. ZANDREL_DPI picks a prefix whose
# screen has that many pixels per inch (96 when unset).
dpi=${ZANDREL_DPI:-96}
if [ "$dpi" = 96 ]; then export WINEPREFIX="$build/wine"; else export WINEPREFIX="$build/wine-dpi$dpi"; fi
export WINEARCH=win32
export WINEDEBUG=-all
# No Mono or Gecko prompts; no menu builder, so that nothing Wine does lands among the
# machine's desktop entries.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# The Russian locale of the C library, made for the build (see wine-prefix.sh): without it Wine
# cannot name Unix files with letters beyond ASCII, such as a desktop shortcut's.
export LOCPATH="$build/locale"
# Russian settings, as the players have: code page 1251, dd.MM.yyyy dates. The shell itself
# may lack that locale, which is no matter to Wine.
{ export LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8; } 2>/dev/null
