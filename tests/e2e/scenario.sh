# Sourced by the end-to-end scripts, which set tools to the tools folder: the prefix of a
# high-dpi scenario, the game folder and the driver's run of one scenario (after
# tools/wine-env.sh and tools/xvfb.sh).

# Scenarios named dpi<N>_... run on a screen of N pixels per inch, and those named cp1252_...
# with a western locale, where Wine's code page is 1252; each kind in a prefix of its own.
dpi_prefix() {
  local build=$1 scenario=$2
  if [[ $scenario =~ ^dpi([0-9]+)_ ]]; then
    export ZANDREL_DPI=${BASH_REMATCH[1]}
    "$tools/wine-prefix.sh" "$build"
  elif [[ $scenario == cp1252_* ]]; then
    export ZANDREL_LOCALE=western
    "$tools/wine-prefix.sh" "$build"
  fi
}

# The launcher, the stand-in game and "patch1.bfs" in a game folder.
fill_game_folder() {
  local build=$1 game=$2
  cp "$build/Zandrel.exe" "$build/tests/e2e/Flatout2.exe" "$game/"
  printf 'bfs' >"$game/patch1.bfs"
}

# Runs the scenario in the game folder, on a virtual display of its own; its status is the
# driver's.
run_driver() {
  local build=$1 game=$2 scenario=$3
  export STANDIN_QUIET=1
  start_xvfb
  cd "$game"
  timeout 100 "${in_wine[@]}" "$build/tests/e2e/driver.exe" "$scenario"
}
