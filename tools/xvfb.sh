# Sourced: starts a virtual display of our own and sets DISPLAY; stop_xvfb ends it by pid.
#
# Our displays start one at a time, across every run on this machine: Xvfb takes the first
# number free in its own network namespace, so two starting at once in two namespaces (the
# computers of a LAN scenario) could both pick the same number, and one of them then ends.
start_xvfb() {
  local fifo log lock number
  fifo=$(mktemp -u)
  log="$fifo.log"
  mkfifo "$fifo"
  exec {lock}>>"${TMPDIR:-/tmp}/zandrel-xvfb.lock"
  flock -w 60 "$lock" || true
  # The display must not hold the lock: it would keep it as long as it runs.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" {lock}>&- >/dev/null 2>"$log" &
  xvfb_pid=$!
  if ! read -r -t 20 number <"$fifo"; then
    exec {lock}>&-
    echo "Xvfb did not start:" >&2
    cat "$log" >&2
    rm -f "$fifo" "$log"
    return 1
  fi
  exec {lock}>&-
  rm -f "$fifo" "$log"
  export DISPLAY=":$number"
}
stop_xvfb() {
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=
}
