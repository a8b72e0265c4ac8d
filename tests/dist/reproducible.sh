#!/usr/bin/env bash
# The release of the commit at HEAD, built twice in fresh clones in two folders, one after the
# other, the second with other file times, time zone and umask: the exe and the zip must be the
# same bytes. The zip must hold what a player needs, in the form Notepad reads, under the
# exe's own version; a tree with changes must get no release and lose the one it has.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
commit=$(git rev-parse HEAD)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
passes=0
echo "the release of commit $commit$(git diff --quiet HEAD || echo ', without the changes not committed')"
check() {  # what, then the command that must succeed
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
    passes=$((passes + 1))
  else
    echo "FAIL: $what" >&2
    failures=$((failures + 1))
  fi
}

# HEAD is fetched as well: a detached HEAD may be on no branch that a clone copies.
clone() {
  git clone -q --no-hardlinks "$root" "$1"
  git -C "$1" fetch -q "$root" HEAD
  git -C "$1" checkout -q --detach "$commit"
}
release() {  # folder, umask, time zone
  if ! (cd "$1" && umask "$2" && TZ=$3 bash tools/dist.sh) >"$1.log" 2>&1; then
    cat "$1.log" >&2
    echo "FAIL: make dist in a fresh clone" >&2
    exit 1
  fi
}

first=$work/a
second=$work/second-folder-of-another-length
clone "$first"
release "$first" 022 UTC
# Other file times in the second clone, so that a file time reaching the release would show.
clone "$second"
find "$second" -path "$second/.git" -prune -o -exec touch -h -d '2001-02-03 04:05:06' {} +
release "$second" 077 UTC-10

version=$(sed -n 's/^project(Zandrel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
zip=dist/Zandrel-$version.zip
exe=build/dist/Zandrel.exe
for dir in "$first" "$second"; do
  echo "$(sha256sum <"$dir/$zip" | cut -d' ' -f1)  $zip, built in $(basename "$dir")"
  echo "$(sha256sum <"$dir/$exe" | cut -d' ' -f1)  Zandrel.exe, built in $(basename "$dir")"
done
check "the two zips are the same bytes" cmp "$first/$zip" "$second/$zip"
check "the two exes are the same bytes" cmp "$first/$exe" "$second/$exe"
check "the zip alone is in dist/" test "$(ls "$first/dist")" = "Zandrel-$version.zip"

# What a player unpacks.
out=$work/unpacked
mkdir "$out"
(cd "$out" && unzip -q "$first/$zip")
names=$(unzip -Z1 "$first/$zip" | tr '\n' ' ')
check "the entries, in order" \
  test "$names" = "Zandrel.exe ЧИТАЙМЕНЯ.txt LICENSE THIRD-PARTY-NOTICES.txt SHA256SUMS "
check "SHA256SUMS holds for the other files" \
  bash -c "cd '$out' && sha256sum --quiet -c SHA256SUMS && test \$(wc -l <SHA256SUMS) -eq 4"
check "the zip's exe is the one built" cmp "$out/Zandrel.exe" "$first/$exe"
for text in LICENSE:LICENSE THIRD-PARTY-NOTICES.txt:docs/THIRD-PARTY-NOTICES.txt; do
  check "${text%%:*} is the repository's ${text#*:}, with CR LF" \
    bash -c "test \$(tr -cd '\r' <'$out/${text%%:*}' | wc -c) -eq \$(wc -l <'${text#*:}') &&
             tr -d '\r' <'$out/${text%%:*}' | cmp -s - '${text#*:}'"
done
when=$(git log -1 --format=%ct "$commit")
stamp=$(TZ=UTC date -d "@$((when - when % 2))" +%Y%m%d.%H%M%S)
check "every entry has the commit's time" \
  test "$(zipinfo -T "$first/$zip" | awk '/^-/ { print $7 }' | sort -u)" = "$stamp"

# The guide: UTF-8 with a byte-order mark and CR LF line ends, for Notepad on Windows 7.
guide=$out/ЧИТАЙМЕНЯ.txt
check "the guide starts with the UTF-8 mark" test "$(head -c 3 "$guide" | od -An -tx1)" = " ef bb bf"
check "the guide is UTF-8" bash -c "iconv -f UTF-8 -t UTF-16 <'$guide' >/dev/null"
check "every line of the guide ends in CR LF" \
  test "$(tr -cd '\n' <"$guide" | wc -c)" -eq "$(grep -c $'\r$' "$guide")"
check "the guide has no CR but before LF" test "$(tr -cd '\r' <"$guide" | wc -c)" -eq \
  "$(tr -cd '\n' <"$guide" | wc -c)"

# The version: the zip's name, the exe's resource and the one place it is set agree.
strings=$(strings -el "$first/$exe")
for key in FileVersion ProductVersion; do
  check "the exe's $key is $version" \
    test "$(grep -A1 -x "$key" <<<"$strings" | tail -n 1)" = "$version"
done

# A tree with changes gets no release, and the one in dist/ stays as it was.
before=$(sha256sum <"$first/$zip")
for change in "echo changed >>'$first/README.md'" "touch '$first/src/base/new.cpp'"; do
  bash -c "$change"
  if (cd "$first" && bash tools/dist.sh) >"$work/dirty.log" 2>&1; then
    check "make dist refuses a tree after: $change" false
  else
    check "make dist refuses a tree after: $change" grep -q "not committed" "$work/dirty.log"
  fi
  check "the zip is kept after: $change" test "$(sha256sum <"$first/$zip")" = "$before"
  git -C "$first" checkout -q -- . && git -C "$first" clean -qfd
done

# The closing line in the form that test runners print.
echo "release: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
