#!/usr/bin/env bash
# Builds the release, dist/Zandrel-<version>.zip: the exe, the players' guide, the licence, the
# notices of the parts built into the exe and their SHA-256 sums. A release is built from a
# commit, so a tree with changes is refused, and the same commit gives the same bytes wherever
# and whenever it is built.
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C TZ=UTC

fail() {
  echo "make dist: $*" >&2
  exit 1
}

git rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
  fail "not a git checkout; a release is built from a commit"
changes=$(git status --porcelain --untracked-files=all)
[ -z "$changes" ] ||
  fail "the tree has changes that are not committed; a release is built from a commit:
$changes"

cmake --preset dist >/dev/null
cmake --build --preset dist
cmake --preset native >/dev/null
cmake --build --preset native --target mkzip

exe=build/dist/Zandrel.exe
# The version is the one the exe's version resource carries: the fixed part's file version,
# after its signature FEEF04BD, as four 16-bit words minor, major, build, patch.
at=$(grep -obUaP '\xBD\x04\xEF\xFE' "$exe" | head -n 1 | cut -d: -f1)
[ -n "$at" ] || fail "$exe has no version resource"
read -r minor major build patch < <(od -An -tu2 -j $((at + 8)) -N 8 "$exe")
version=$major.$minor.$patch
[ "$build" -eq 0 ] || version=$version.$build

# Text for Notepad: CR LF line ends whatever the checkout has; the guide with a UTF-8 mark.
crlf() { sed -e '1s/^\xEF\xBB\xBF//' -e 's/\r$//' "$1" | awk '{ printf "%s\r\n", $0 }'; }

stage=build/dist/release
rm -rf "$stage"
mkdir -p "$stage" dist
cp "$exe" "$stage/Zandrel.exe"
{ printf '\xEF\xBB\xBF'; crlf docs/ЧИТАЙМЕНЯ.txt; } >"$stage/ЧИТАЙМЕНЯ.txt"
crlf LICENSE >"$stage/LICENSE"
crlf docs/THIRD-PARTY-NOTICES.txt >"$stage/THIRD-PARTY-NOTICES.txt"
files=(Zandrel.exe ЧИТАЙМЕНЯ.txt LICENSE THIRD-PARTY-NOTICES.txt)
(cd "$stage" && sha256sum "${files[@]}" | awk '{ printf "%s\r\n", $0 }' >SHA256SUMS)

# Every entry has the commit's time, so the zip tells when its source was made.
root=$PWD
when=$(git log -1 --format=%ct)
zip=dist/Zandrel-$version.zip
(cd "$stage" && "$root/build/native/tools/zip/mkzip" "$root/$zip" "$when" "${files[@]}" SHA256SUMS)
sha256sum "$zip" "$exe"
