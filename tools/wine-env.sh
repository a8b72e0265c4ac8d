# Sourced: the Wine settings of the build's own prefix, never the user's.
# Needs $build, the build folder that holds the prefix.
export WINEPREFIX="$build/wine"
export WINEARCH=win32
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# Russian settings, as the players have: code page 1251, dd.MM.yyyy dates.
export LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8
