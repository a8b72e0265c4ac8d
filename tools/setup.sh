#!/usr/bin/env bash
# Installs what the build and the tests need, on a Debian machine, as root.
# Does nothing when everything is already there.
set -euo pipefail

need=()
pkg_ok() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

# Build and unit tests (xxHash's header, and its xxhsum for independent digests; libcrypto for
# the native build's SHA-256); zlib for the release's zip writer and unzip to check what it
# writes; the fuzzers;
# Wine for the end-to-end layer with Wine's own fonts and the Russian locale's sources; the
# virtual display with its screenshot tools; the links, addresses and rates of the network
# namespaces that the LAN's tests and benchmarks make, and the LAN tests' plain senders.
for p in cmake ninja-build g++ libgtest-dev libbenchmark-dev clang-format libxxhash-dev xxhash \
         libssl-dev \
         zlib1g-dev unzip \
         clang libclang-rt-14-dev \
         g++-mingw-w64-i686-posix binutils-mingw-w64-i686 \
         wine wine64 wine32:i386 fonts-wine locales \
         xvfb xauth xdotool imagemagick \
         iproute2 python3; do
  pkg_ok "$p" || need+=("$p")
done
[ ${#need[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "missing packages: ${need[*]}; run this script as root to install them" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
apt-get update -q
apt-get install -y -q --no-install-recommends "${need[@]}"
