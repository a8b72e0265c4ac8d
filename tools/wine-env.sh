# Sourced: the Wine settings of the build's own prefix, never the user's.
# Needs $build, the build folder that holds the prefixes. ZANDREL_DPI picks a prefix whose
# screen has that many pixels per inch (96 when unset); ZANDREL_LOCALE=western one with a
# western locale, where Wine's code page is 1252 (Russian when unset).
dpi=${ZANDREL_DPI:-96}
export WINEPREFIX="$build/wine"
[ "$dpi" = 96 ] || WINEPREFIX+="-dpi$dpi"
[ "${ZANDREL_LOCALE:-}" != western ] || WINEPREFIX+="-western"
export WINEARCH=win32
export WINEDEBUG=-all
# No Mono or Gecko prompts; no menu builder, so that nothing Wine does lands among the
# machine's desktop entries.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Russian settings, as the players have: code page 1251, dd.MM.yyyy dates. They go to Wine
# alone, through in_wine below, and the shell keeps its own. The locale is made once
# into the build folder, so that no machine needs it installed: without it Wine gives a file
# name outside 1251 no name on the Linux side.
if [ ! -d "$build/locale/ru_RU.UTF-8" ]; then
  mkdir -p "$build"
  locale_tmp=$(mktemp -d "$build/locale.XXXXXX")
  localedef -i ru_RU -f UTF-8 "$locale_tmp/ru_RU.UTF-8" >/dev/null 2>&1 || true
  mv -T "$locale_tmp" "$build/locale" 2>/dev/null || rm -rf "$locale_tmp"  # another run won
fi
russian=(env "LOCPATH=$build/locale" LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8)
# Every Wine program runs as `"${in_wine[@]}" x.exe`, in its prefix's one locale: Wine writes
# the locale it starts in into the prefix, so a single call under other settings turns a
# Russian prefix into a US one (dates M/d/yyyy), and the next test run makes it anew.
if [ "${ZANDREL_LOCALE:-}" = western ]; then
  prefix_locale=en-US
  wine_locale=(env LANG=C.UTF-8 LC_ALL=C.UTF-8)
else
  prefix_locale=ru-RU
  wine_locale=("${russian[@]}")
fi
in_wine=("${wine_locale[@]}" wine)
# A bare `wine` in a script that sourced this would run under the shell's settings: a launcher
# started soon after in the prefix then shows today as a US date (a picture of the settings tab
# once did). It fails instead; in_wine's `env` finds the real one.
wine() {
  echo "wine $*: start Wine programs as \"\${in_wine[@]}\", in the prefix's own locale" >&2
  return 1
}
# A copy of the build's prefix for a run of its own. A server of the shared prefix that is still
# ending may be saving the registry (a temporary file, then a rename), so a copy that saw such a
# file vanish is made again, a few times at most.
copy_prefix() {
  for _ in 1 2 3 4 5; do
    rm -rf "$2"
    cp -a "$1" "$2" 2>/dev/null && return 0
  done
  rm -rf "$2"
  cp -a "$1" "$2"
}
