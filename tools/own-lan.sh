# Sourced by a script already in a network namespace of its own (unshare -rn): a bridge, br0,
# and computers on it, each a child network namespace held by a sleep of its own and linked to
# the bridge by a veth pair, v<i> on the bridge and e<i> in the computer with 10.77.0.<i>/24
# and a default route through it, so that 255.255.255.255 goes out there too. Nothing leaves
# the outer namespace.

# own_lan COUNT: computers 1 to COUNT; holders[i - 1] is computer i's holder, which the script
# ends by its pid.
own_lan() {
  local i pid
  ip link set lo up
  ip link add br0 type bridge
  ip link set br0 up
  for i in $(seq 1 "$1"); do
    unshare -n sleep 7200 &
    holders+=($!)
  done
  for i in $(seq 1 "$1"); do
    pid=${holders[$((i - 1))]}
    for _ in $(seq 1 200); do own_net "$pid" && break; sleep 0.05; done
    own_net "$pid" || { echo "computer $i: no network namespace of its own" >&2; exit 1; }
    ip link add "v$i" type veth peer name "e$i"
    ip link set "v$i" master br0 up
    ip link set "e$i" netns "$pid"
    nsenter -t "$pid" -n sh -c "ip link set lo up && ip link set e$i up &&
      ip addr add 10.77.0.$i/24 dev e$i && ip route add default dev e$i"
  done
}
# Whether the process is in a network namespace other than this script's.
own_net() { [ "$(readlink "/proc/$1/ns/net")" != "$(readlink /proc/self/ns/net)" ]; }
