# Sourced, after tools/wine-env.sh and tools/xvfb.sh, by a script already in namespaces of its
# own: its network's one link, and a run folder with its own copy of a prefix.

# A veth pair, d0 with 192.168.77.5/24 and d1, both up: the only address that this network
# has besides loopback.
one_link() {
  ip link add d0 type veth peer name d1
  ip link set d0 up
  ip link set d1 up
  ip addr add 192.168.77.5/24 dev d0
}

# A fresh folder $run holding a copy of the prefix given, which Wine uses from here on: Wine
# reads the adapters and opens files in its own server, which must start in here. At exit the
# copy's server and the display end, own_run_cleanup runs if the script has one, and the
# folder goes.
own_run() {
  local shared=$1
  run=$(mktemp -d)
  # Set before the trap, so that the clean-up never reaches the shared prefix.
  export WINEPREFIX="$run/prefix"
  trap end_own_run EXIT
  copy_prefix "$shared" "$WINEPREFIX"
}
end_own_run() {
  cd /
  # The server of this run's own prefix only; it must be gone before the folder can go.
  wineserver -k 2>/dev/null && wineserver -w
  stop_xvfb
  if declare -F own_run_cleanup >/dev/null; then own_run_cleanup; fi
  rm -rf "$run"
}
